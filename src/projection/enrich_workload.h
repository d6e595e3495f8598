#ifndef VORN_PROJECTION_ENRICH_WORKLOAD_H_
#define VORN_PROJECTION_ENRICH_WORKLOAD_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "projection/projection.h"

namespace vorn::projection {

// The texts and relationship choices of the workload execution topology and of the realization
// envelopes it projects; `EnrichWorkloadExecutionTopology` and
// `enrichAuthoredRealizationRelationships` themselves are declared in enrich.h.

/// The trimmed non-blank items of `list`, in order.
std::vector<std::string> nonEmptyProjectionStrings(const std::vector<std::string>& list);
/// One line describing a GPU execution profile: model, mode, pool and cost tier.
std::string gpuProfileSummary(const manifest::GPUExecutionProfileSpec& profile);
/// One line describing a workload's GPU claim: priority, reclaimability, preference, continuity.
std::string gpuClaimSummary(const manifest::GPUWorkloadClaimSpec& claim);
/// The non-blank of kind, action and target, joined by one space.
std::string policySummary(std::string_view kind, std::string_view target, std::string_view action);
/// The relationship by which a policy action ties a workload it names.
RelationshipKind workloadPolicyRelationshipKind(std::string_view action,
                                                const std::map<std::string, std::string>& params);
/// The summary of a workload's relationship of kind `relationshipKind` to a policy.
std::string workloadPolicyRelationshipSummary(std::string_view relationshipKind, std::string_view kind,
                                              std::string_view target, std::string_view action);
/// The display name of a policy node; may be blank.
std::string policyParticipantName(std::string_view target, std::string_view action,
                                  const std::map<std::string, std::string>& params);
/// One line describing a reflex rule: intent type, verb and reason, joined by " · ".
std::string reflexSummary(const dsl::WorkloadLifecycleRule& rule);

/// Adds the authored locality, cloud networks and subnets that bound the network execution node.
void appendNetworkTopologyRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                        const manifest::NetworkSpec& network);
/// Adds the preferred and backup service paths the network execution node carries.
void appendNetworkPathRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                    const manifest::NetworkSpec& network);
/// Adds the default-egress boundary that protects the network execution node.
void appendNetworkSecurityRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                        const manifest::NetworkSpec& network);
/// Whether a policy that names no workload takes part in GPU realization.
bool policyParticipatesInGPURealization(std::string_view kind, std::string_view target);
/// The relationship by which GPU realization takes part in a workload-free policy.
RelationshipKind realizationPolicyRelationshipKind(std::string_view kind, std::string_view action);
/// The name a workload-free GPU policy is known by in realization; may be empty.
std::string realizationPolicyParticipantName(std::string_view kind, std::string_view action);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ENRICH_WORKLOAD_H_
