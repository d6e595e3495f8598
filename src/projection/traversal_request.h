#ifndef VORN_PROJECTION_TRAVERSAL_REQUEST_H_
#define VORN_PROJECTION_TRAVERSAL_REQUEST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorn::projection {

/// The perspective from which the accepted projection is traversed: the whole life (no lens)
/// or one of the seventeen lens words.
enum class TraversalKind : uint8_t {
  Life,
  // Primary perspectives.
  Semantic,
  Relationships,
  Lifecycle,
  Adaptation,
  // Focused perspectives.
  Objective,
  Workload,
  Evidence,
  Drift,
  Reflex,
  Continuity,
  Recovery,
  Resources,
  Policy,
  Economics,
  Security,
  Proof,
  Diagnostics,
};

/// The kind's own lower-case word ("life", "semantic", ..., "diagnostics").
std::string_view traversalKindName(TraversalKind kind);

/// One parsed lens: the perspective, and for the workload perspective the named workload.
struct TraversalRequest {
  TraversalKind Kind = TraversalKind::Life;
  std::string Selector;

  friend bool operator==(const TraversalRequest&, const TraversalRequest&) = default;
};

/// Reads the lens text of the life command ("" for no lens, "drift", "workload:<name>").
base::Result<TraversalRequest> ParseTraversalRequest(std::string_view lens);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_TRAVERSAL_REQUEST_H_
