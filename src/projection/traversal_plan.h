#ifndef VORN_PROJECTION_TRAVERSAL_PLAN_H_
#define VORN_PROJECTION_TRAVERSAL_PLAN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/shared_text.h"
#include "projection/projection.h"
#include "projection/traversal_request.h"

namespace vorn::projection {

/// What one stage of a traversal means; later stages choose wording and slots by it.
enum class TraversalStageKind : uint8_t {
  // The fifteen authored-meaning stages, in their plan order.
  AuthoredIntent,          // "authored_intent"
  Objectives,              // "objectives"
  VornLifecycle,           // "vorn_lifecycle"
  IdentityContinuity,      // "identity_continuity"
  Drift,                   // "drift"
  HealthyEnvelope,         // "healthy_envelope"
  Signals,                 // "signals"
  Metrics,                 // "metrics"
  ReflexBehavior,          // "reflex_behavior"
  ReflexSafety,            // "reflex_safety"
  WorkloadLifecycle,       // "workload_lifecycle"
  RealizationTopology,     // "realization_topology"
  PolicyRelationships,     // "policy_relationships"
  Metadata,                // "metadata"
  Operations,              // "operations"
  // Execution stages.
  EstablishedExecution,    // "established_execution"
  ExecutionAwareness,      // "execution_awareness"
  BoundedAdaptation,       // "bounded_adaptation"
  Ignition,                // "ignition"
  ScopedExecution,         // "scoped_execution"
  MovementExecution,       // "movement_execution"
  ReadinessContinuity,     // "readiness_continuity"
  Acceptance,              // "acceptance"
  RecoveryHold,            // "recovery_hold"
  DecayRetirement,         // "decay_retirement"
  ContinuedLife,           // "continued_life"
  OperationalBounds,       // "operational_bounds"
  // Relationship classes.
  StructuralRelationships,  // "structural_relationships"
  EvidenceRelationships,    // "evidence_relationships"
  AdaptiveRelationships,    // "adaptive_relationships"
  LifecycleRelationships,   // "lifecycle_relationships"
  ContinuityRelationships,  // "continuity_relationships"
  ProofRelationships,       // "proof_relationships"
  // Whole-projection and focused entrance stages.
  Diagnostics,        // "diagnostics"
  Security,           // "security"
  ExecutionSurfaces,  // "execution_surfaces"
  Economics,          // "economics"
};

/// Number of stage kinds.
inline constexpr size_t kTraversalStageKindCount = 37;

/// The stage kind's own lower snake-case word ("authored_intent", ..., "economics").
std::string_view traversalStageKindName(TraversalStageKind kind);

/// Every stage kind in declaration order (for tables and tests).
const std::array<TraversalStageKind, kTraversalStageKindCount>& allTraversalStageKinds();

/// One stage of a traversal: its meaning and the projection elements it visits.
struct TraversalStage {
  TraversalStageKind Kind = TraversalStageKind::AuthoredIntent;
  std::vector<base::SharedText> NodeIDs;
  std::vector<base::SharedText> RelationshipIDs;
  std::vector<base::SharedText> TransitionIDs;
  std::vector<base::SharedText> LoopIDs;
  /// A code stands for every diagnostic that bears it and is listed once.
  std::vector<base::SharedText> DiagnosticCodes;

  friend bool operator==(const TraversalStage&, const TraversalStage&) = default;
};

/// The ordered stages in which one perspective visits the accepted projection.
struct TraversalPlan {
  TraversalRequest Request;
  std::vector<TraversalStage> Stages;

  friend bool operator==(const TraversalPlan&, const TraversalPlan&) = default;
};

/// Plans the perspective of `request` over the projection. Re-runs the acceptance audit first,
/// which removes and re-adds the projection's acceptance diagnostics with the same result; that
/// is the only change made to the projection.
base::Result<TraversalPlan> BuildTraversalPlan(VornExecutionProjection* projection,
                                               const TraversalRequest& request);

/// The same plan over a projection exactly as BuildVornExecutionProjection accepted it: the build
/// ended with the acceptance audit, and auditing again would change nothing, so it is not re-run.
base::Result<TraversalPlan> buildTraversalPlanOfAccepted(const VornExecutionProjection& projection,
                                                         const TraversalRequest& request);

/// A compact listing of a plan for comparing against expected files: the request on the first
/// line, then one line per stage with its kind and each non-empty list.
std::string traversalPlanListing(const TraversalPlan& plan);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_TRAVERSAL_PLAN_H_
