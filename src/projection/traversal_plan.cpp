/*
 * Turns a traversal request into a plan and renders a plan as text. The entry point audits the
 * projection first and then dispatches on the request's kind to a builder; callers that already
 * hold an accepted projection can start at the dispatch. Stage names come from a table indexed by
 * the enum's value, and the text listing uses those names.
 */
#include "projection/traversal_plan.h"

#include <utility>

#include "projection/audit.h"
#include "projection/traversal_stages.h"

namespace vorn::projection {

namespace {

// Entry i names the stage kind whose value is i, so the order must follow the enum. A new kind
// needs its name at the same position, or the names after it shift.
constexpr std::array<std::string_view, kTraversalStageKindCount> kStageKindNames = {
    "authored_intent",
    "objectives",
    "vorn_lifecycle",
    "identity_continuity",
    "drift",
    "healthy_envelope",
    "signals",
    "metrics",
    "reflex_behavior",
    "reflex_safety",
    "workload_lifecycle",
    "realization_topology",
    "policy_relationships",
    "metadata",
    "operations",
    "established_execution",
    "execution_awareness",
    "bounded_adaptation",
    "ignition",
    "scoped_execution",
    "movement_execution",
    "readiness_continuity",
    "acceptance",
    "recovery_hold",
    "decay_retirement",
    "continued_life",
    "operational_bounds",
    "structural_relationships",
    "evidence_relationships",
    "adaptive_relationships",
    "lifecycle_relationships",
    "continuity_relationships",
    "proof_relationships",
    "diagnostics",
    "security",
    "execution_surfaces",
    "economics",
};

// Casts each index back to a kind, which relies on the enum's values running from 0 without gaps.
constexpr std::array<TraversalStageKind, kTraversalStageKindCount> makeAllKinds() {
  std::array<TraversalStageKind, kTraversalStageKindCount> kinds{};
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<TraversalStageKind>(i);
  return kinds;
}

constexpr std::array<TraversalStageKind, kTraversalStageKindCount> kAllKinds = makeAllKinds();

// Stops the build when Economics is no longer the value just below the count, which the two tables
// above depend on.
static_assert(static_cast<size_t>(TraversalStageKind::Economics) + 1 == kTraversalStageKindCount);

// For label "nodes" and identifiers a and b this appends " | nodes: a b". An empty list adds
// nothing, not even its label.
void appendListing(std::string& out, std::string_view label, const std::vector<base::SharedText>& ids) {
  if (ids.empty()) return;
  out.append(" | ").append(label).append(":");
  for (const auto& id : ids) out.append(" ").append(id);
}

}  // namespace

// A value outside the table yields an empty view instead of reading past the end.
std::string_view traversalStageKindName(TraversalStageKind kind) {
  size_t index = static_cast<size_t>(kind);
  return index < kStageKindNames.size() ? kStageKindNames[index] : std::string_view();
}

const std::array<TraversalStageKind, kTraversalStageKindCount>& allTraversalStageKinds() { return kAllKinds; }

base::Result<TraversalPlan> BuildTraversalPlan(VornExecutionProjection* projection,
                                               const TraversalRequest& request) {
  if (projection == nullptr) return base::Error("projection traversal plan: projection is nil");
  // The audit also re-establishes the integrity properties every stage builder relies on.
  auto audit = AuditPhase3Acceptance(projection);
  // An audit failure ends here with context added to its error, so no builder sees a projection
  // that was not accepted.
  if (!audit.ok()) return std::move(audit).error().wrap("projection traversal plan: phase-3 acceptance");

  return buildTraversalPlanOfAccepted(*projection, request);
}

// Runs no audit of its own: the projection must already be accepted. Kinds without a case go to
// the focused builder, which returns an error for those it has no lens for.
base::Result<TraversalPlan> buildTraversalPlanOfAccepted(const VornExecutionProjection& accepted,
                                                         const TraversalRequest& request) {
  switch (request.Kind) {
    case TraversalKind::Life:
      return buildLifeTraversalPlan(accepted, request);
    case TraversalKind::Semantic:
      return buildSemanticTraversalPlan(accepted, request);
    case TraversalKind::Relationships:
      return buildRelationshipsTraversalPlan(accepted, request);
    case TraversalKind::Lifecycle:
      return buildLifecycleTraversalPlan(accepted, request);
    case TraversalKind::Adaptation:
      return buildAdaptationTraversalPlan(accepted, request);
    case TraversalKind::Proof:
      return buildProofTraversalPlan(accepted, request);
    case TraversalKind::Diagnostics:
      return buildDiagnosticsTraversalPlan(accepted, request);
    default:
      // The audit has just checked the projection's integrity.
      return buildFocusedTraversalPlanOfIntact(accepted, request);
  }
}

// Writes a header line, then one line per stage in plan order, such as "objectives | nodes: a b".
// Identifiers appear in the order the stage holds them, so a change in a builder's ordering
// changes this text.
std::string traversalPlanListing(const TraversalPlan& plan) {
  std::string out;
  size_t size = 32;
  for (const auto& stage : plan.Stages) {
    // An estimate to limit regrowth, not a bound. The 32 covers the stage name, labels and newline
    // in short cases: "objectives | nodes:" and its newline take 20. Each identifier adds one for
    // the space before it.
    size += 32;
    for (const auto* list : {&stage.NodeIDs, &stage.RelationshipIDs, &stage.TransitionIDs, &stage.LoopIDs,
                             &stage.DiagnosticCodes}) {
      for (const auto& id : *list) size += id.size() + 1;
    }
  }
  out.reserve(size);
  out.append("plan ").append(traversalKindName(plan.Request.Kind));
  if (!plan.Request.Selector.empty()) out.append(" selector ").append(plan.Request.Selector);
  out.append("\n");
  for (const auto& stage : plan.Stages) {
    out.append(traversalStageKindName(stage.Kind));
    appendListing(out, "nodes", stage.NodeIDs);
    appendListing(out, "relationships", stage.RelationshipIDs);
    appendListing(out, "transitions", stage.TransitionIDs);
    appendListing(out, "loops", stage.LoopIDs);
    appendListing(out, "diagnostics", stage.DiagnosticCodes);
    out.append("\n");
  }
  return out;
}

}  // namespace vorn::projection
