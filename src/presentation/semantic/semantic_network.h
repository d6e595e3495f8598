#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_NETWORK_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_NETWORK_H_

#include <string_view>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

// Lookups of the NETWORK + POLICY CONTRACT and WORKLOAD LIFE writers. Results point into the
// model, which outlives the text being written.

/// The workload names of the system's own vocabulary that NETWORK + POLICY CONTRACT and the
/// semantic drawing's workload columns speak of, in the order they are written.
inline constexpr std::string_view kSemanticFixedWorkloads[] = {"inference-engine", "embedding-worker",
                                                               "checkpoint-manager"};
/// The fixed workload names the contract declares (a workload node of exactly that trimmed
/// name), in their fixed order.
std::vector<std::string_view> semanticDeclaredFixedWorkloads(const Model& model);
/// Every policy of every network-policy facet of the model, in model order, repeats kept.
std::vector<const PolicySemanticFacet*> semanticPolicies(const Model& model);
/// The first claim whose trimmed workload equals the trimmed workload exactly; null without one.
const GPUClaimFacet* semanticGPUClaim(const RealizationFacet* facet, std::string_view workload);
/// The first policy of that action and target (exact, trimmed) naming the workload in its
/// workload or workloads; a blank workload matches any. Null without one.
const PolicySemanticFacet* semanticPolicy(const std::vector<const PolicySemanticFacet*>& policies,
                                          std::string_view action, std::string_view target,
                                          std::string_view workload);
/// The first policy of that action and reason (exact, trimmed); null without one.
const PolicySemanticFacet* semanticPolicyByReason(const std::vector<const PolicySemanticFacet*>& policies,
                                                  std::string_view action, std::string_view reason);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_NETWORK_H_
