#ifndef VORN_PROJECTION_ENRICH_ADAPTATION_H_
#define VORN_PROJECTION_ENRICH_ADAPTATION_H_

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "dsl/vorn_lifecycle.h"
#include "projection/projection.h"

namespace vorn::projection {

// The pieces of the adaptation topology; `EnrichAdaptationTopology` itself is declared in enrich.h.

/// One line describing a Vorn reflex: intent type, verb, "scope=" and scope, reason, joined by " · ".
std::string adaptationReflexSummary(const dsl::VornLifecycleRule& rule);

/// The node identifier of one endpoint of a lifecycle relationship, chosen by its kind word.
base::Result<std::string> adaptationLifecycleEndpointID(std::string_view kind, std::string_view name);

/// The two endpoint nodes (source, target); fails unless both exist, naming the relationship
/// family in the message.
base::Result<std::pair<const Node*, const Node*>> requireAdaptationProjectionEndpoints(
    const VornExecutionProjection& projection, std::string_view source, std::string_view target,
    std::string_view family);

/// Adds an observable node holding one authored membership, or adds that membership to the
/// observable node already holding the identifier (at most one membership per kind).
void appendProjectionObservableMembership(VornExecutionProjection& projection, std::string_view kind,
                                          std::string_view level, std::string_view authority,
                                          std::string_view sourcePath, Node node);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ENRICH_ADAPTATION_H_
