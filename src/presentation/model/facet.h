#ifndef VORN_PRESENTATION_MODEL_FACET_H_
#define VORN_PRESENTATION_MODEL_FACET_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// Facet builders. Each reads the facts of one reference (in byte order of their keys) and looks
// values up by key shape; none fails and none changes its inputs. The forms taking an index
// answer the same and serve the Vorn's own node, whose facts are many.

// ---- Facets of the whole Vorn, read from the carrier's flattened manifest ----

/// The Vorn's intent, zone, role, lineage and continuity.
AuthoredWillFacet authoredWillFacet(const PresentationFactIndex& facts);
/// The outcomes the Vorn preserves.
ObjectiveFacet objectiveFacet(const PresentationFactIndex& facts);
/// The Vorn's service, namespace, trust domain, lineage and execution scope.
IdentityFacet identityFacet(const PresentationFactIndex& facts);
/// The Vorn's metadata envelope.
MetadataFacet metadataFacet(const PresentationFactIndex& facts);
/// The Vorn's operational switches.
OperationsFacet operationsFacet(const PresentationFactIndex& facts);

// ---- Participants ----

/// An observable's name and, as asked, its kind, source, scope, domain and metric identifier.
ObservationFacet observationFacet(const std::vector<PresentationFact>& facts, bool withDetails, bool withMetric,
                                  const Reference& reference);
/// The same from facts whose leaves are read already.
ObservationFacet observationFacet(const PresentationFactLeaves& leaves, bool withDetails, bool withMetric,
                                  const Reference& reference);
/// A participant's structure kind, trimmed name and the given attributes; no realization or policy.
ResourceFacet resourceFacet(const base::SharedText& name, PresentationFactList facts, const Reference& reference);
/// The Vorn's network topology, CIDR, layer-7 and route intent; none for no facts.
std::optional<NetworkPolicyFacet> networkPolicyFacet(const std::vector<PresentationFact>& facts);
/// The same, read through an index of the facts.
std::optional<NetworkPolicyFacet> networkPolicyFacet(const PresentationFactIndex& facts);
/// One authored policy; none without both an action and a target.
std::optional<PolicySemanticFacet> policySemanticFacet(const std::vector<PresentationFact>& facts);
/// The same, read through an index of the facts.
std::optional<PolicySemanticFacet> policySemanticFacet(const PresentationFactIndex& facts);
/// The facts of a policy except those whose whole key names one of the policy's own fields.
std::vector<PresentationFact> policySemanticParameters(const std::vector<PresentationFact>& facts);
/// The same, read through an index of the facts.
std::vector<PresentationFact> policySemanticParameters(const PresentationFactIndex& facts);
/// A comma-separated text as its trimmed, non-blank parts in order.
std::vector<std::string> splitPresentationValues(std::string_view text);
/// The Vorn's authorised realization: resources, GPU profiles and claims, sharing, NIC and RoCE.
RealizationFacet realizationFacet(const std::vector<PresentationFact>& facts);
/// The same, read through an index of the facts.
RealizationFacet realizationFacet(const PresentationFactIndex& facts);
/// A safety control or bound with its value and effect; none when all three are empty.
std::optional<ControlFacet> controlFacet(const base::SharedText& name, const std::vector<PresentationFact>& facts);
/// The same, read through an index of the facts.
std::optional<ControlFacet> controlFacet(const base::SharedText& name, const PresentationFactIndex& facts);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACET_H_
