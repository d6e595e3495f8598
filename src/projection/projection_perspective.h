#ifndef VORN_PROJECTION_PROJECTION_PERSPECTIVE_H_
#define VORN_PROJECTION_PROJECTION_PERSPECTIVE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "projection/projection.h"

namespace vorn::projection {

/// The region a focused lens looks from ("policy", "reflex", "evidence", "security", "workload",
/// "objective", "resources", "economics", "lifecycle", "continuity"); compared as exact bytes.
using PerspectiveKind = std::string;

/// Perspective kinds.
inline constexpr char kPerspectiveKindPolicy[] = "policy";
inline constexpr char kPerspectiveKindReflex[] = "reflex";
inline constexpr char kPerspectiveKindEvidence[] = "evidence";
inline constexpr char kPerspectiveKindSecurity[] = "security";
inline constexpr char kPerspectiveKindWorkload[] = "workload";
inline constexpr char kPerspectiveKindObjective[] = "objective";
inline constexpr char kPerspectiveKindResources[] = "resources";
inline constexpr char kPerspectiveKindEconomics[] = "economics";
inline constexpr char kPerspectiveKindLifecycle[] = "lifecycle";
inline constexpr char kPerspectiveKindContinuity[] = "continuity";

/// The seed nodes of one perspective and their connected closure; every list sorted by bytes.
struct ProjectionPerspective {
  PerspectiveKind Kind;
  std::vector<std::string> SeedNodeIDs;
  std::vector<std::string> NodeIDs;
  std::vector<std::string> RelationshipIDs;
  std::vector<std::string> TransitionIDs;
  std::vector<std::string> LoopIDs;

  friend bool operator==(const ProjectionPerspective&, const ProjectionPerspective&) = default;
};

/// Checks the projection's integrity, then takes the kind's seeds and their closure over
/// relationships, transitions (through endpoints and triggers) and loops. A run does not call
/// it: a focused plan needs only the seeds (perspectiveSeedNodes) and walks outward from them
/// itself, so the whole closure would be built for nothing.
base::Result<ProjectionPerspective> BuildProjectionPerspective(const VornExecutionProjection* projection,
                                                               std::string_view kind);

/// The identifiers of the kind's seed nodes, sorted by bytes.
base::Result<std::vector<std::string>> perspectiveSeedNodes(const VornExecutionProjection& projection,
                                                            std::string_view kind);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_PROJECTION_PERSPECTIVE_H_
