/*
 * Adds the lifecycle part of a projection: states of an execution and the transitions between
 * them, taken from fixed tables and selected by the reflex classes and authored decay in the
 * semantics. The current state goes in first, whatever the semantics hold; movement, scoped and
 * decay rows follow where they apply. Each row passes through a helper that derives its ID and
 * appends it if missing. Finally the projection itself is searched for the full movement ladder,
 * and the continuity loop is added when it is found.
 */
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "projection/enrich.h"

namespace vorn::projection {

namespace {

// A runtime-capable lifecycle node as the mechanism that realises it names it.
struct LifecycleNodeSpec {
  // Prefix of the identifier, as in lifecycle:current. It is kept apart from kind, which goes into
  // Node.Kind and is spelled differently: lifecycle_state for the same row.
  std::string_view kindWord;
  std::string_view part;
  std::string_view kind;
  std::string_view name;
  std::string_view summary;
  std::string_view authority;
  std::string_view source;
};

// A runtime-capable lifecycle transition; `from` and `to` are node identifiers.
struct LifecycleTransitionSpec {
  std::string_view part;
  // A complete identifier, copied as it stands, whereas part still goes through projectionID. Both
  // ends must match what addNode derives from the node tables, or the transition leads to no node.
  std::string_view from;
  std::string_view to;
  std::string_view kind;
  std::string_view summary;
  std::string_view authority;
  std::string_view source;
};

constexpr LifecycleNodeSpec kCurrent{"lifecycle",
                                     "current",
                                     kNodeKindLifecycleState,
                                     "current",
                                     "current Vorn execution locus",
                                     kAuthorityApplySM,
                                     "ApplySM execution lifecycle"};

// Row order is append order and so decides the positions of these nodes in the projection.
constexpr LifecycleNodeSpec kMovementNodes[] = {
    {"generation", "candidate", kNodeKindGeneration, "candidate", "candidate execution generation", kAuthorityApplySM,
     "ApplySM movement ladder"},
    {"lifecycle", "ready", kNodeKindLifecycleState, "ready", "candidate generation satisfies cutover readiness",
     kAuthorityMembrane, "MembraneCutoverReadiness.IsReadyForCutover"},
    {"lifecycle", "cutover", kNodeKindLifecycleState, "cutover", "execution steering moves to candidate generation",
     kAuthorityApplySM, "ApplySM.PhaseCutover"},
    {"lifecycle", "accepted", kNodeKindLifecycleState, "accepted", "candidate generation accepted as execution result",
     kAuthorityApplySM, "FinalizeAcceptance"},
};

// The rows form a ring: each starts where the previous one ends, and the last returns to
// lifecycle:current. The same order becomes the loop's member list, so a row added here also
// becomes a condition for the loop.
constexpr LifecycleTransitionSpec kMovementTransitions[] = {
    {"prepare-candidate", "lifecycle:current", "generation:candidate", kTransitionKindPrepare,
     "movement prepares a candidate execution generation", kAuthorityApplySM,
     "ApplySM movement PrepareGeneration path"},
    {"candidate-ready", "generation:candidate", "lifecycle:ready", kTransitionKindReadiness,
     "candidate workloads converge before continuity-sensitive cutover", kAuthorityMembrane,
     "MembraneCutoverReadiness.IsReadyForCutover"},
    {"ready-cutover", "lifecycle:ready", "lifecycle:cutover", kTransitionKindCutover,
     "ready candidate becomes the steered execution generation", kAuthorityApplySM, "ApplySM.PhaseCutover"},
    {"cutover-accepted", "lifecycle:cutover", "lifecycle:accepted", kTransitionKindAcceptance,
     "post-cutover verification closes in acceptance", kAuthorityApplySM, "FinalizeAcceptance"},
    {"accepted-current", "lifecycle:accepted", "lifecycle:current", kTransitionKindMovement,
     "accepted generation becomes continuing Vorn execution", kAuthorityMembrane,
     "Membrane.ApplyLocal movement acceptance"},
};

// Starts and ends in the same state, so it needs no node besides lifecycle:current, and it takes
// no part in the continuity loop.
constexpr LifecycleTransitionSpec kScopedAdaptation{
    "scoped-adaptation",
    "lifecycle:current",
    "lifecycle:current",
    kTransitionKindScoped,
    "scoped adaptation changes the current execution locus without generation movement",
    kAuthorityApplySM,
    "ApplySM scoped ladder"};

constexpr LifecycleNodeSpec kDecayNodes[] = {
    {"lifecycle", "decay", kNodeKindLifecycleState, "decay", "Vorn execution enters local decay", kAuthorityApplySM,
     "ApplySM decay ladder"},
    {"lifecycle", "retired", kNodeKindLifecycleState, "retired", "local execution artifacts retired",
     kAuthorityWorkloadRuntime, "WorkloadSM.Retire"},
};

// The closure step looks up transition:current-decay to attach decay reflexes, so renaming that
// part breaks the lookup.
constexpr LifecycleTransitionSpec kDecayTransitions[] = {
    {"current-decay", "lifecycle:current", "lifecycle:decay", kTransitionKindDecay,
     "old or no-longer-needed execution enters decay", kAuthorityApplySM, "ApplySM decay ladder"},
    {"decay-retired", "lifecycle:decay", "lifecycle:retired", kTransitionKindGC,
     "decay drains and retires local execution artifacts", kAuthorityMembrane, "Membrane workload drain/retire path"},
};

void addNode(VornExecutionProjection& projection, const LifecycleNodeSpec& shape) {
  Node node;
  node.ID = projectionID(shape.kindWord, {shape.part});
  node.Kind = shape.kind;
  node.Name = shape.name;
  node.Summary = shape.summary;
  // The conversions are spelled out because a string_view does not turn into a std::string
  // implicitly.
  node.Proof = Proof{kProofLevelRuntimeCapable, std::string(shape.authority), std::string(shape.source)};
  appendProjectionNodeIfMissing(projection, std::move(node));
}

void addTransition(VornExecutionProjection& projection, const LifecycleTransitionSpec& shape) {
  Transition transition;
  transition.ID = projectionID("transition", {shape.part});
  transition.From = shape.from;
  transition.To = shape.to;
  transition.Kind = shape.kind;
  transition.Summary = shape.summary;
  transition.Proof = Proof{kProofLevelRuntimeCapable, std::string(shape.authority), std::string(shape.source)};
  appendProjectionTransitionIfMissing(projection, std::move(transition));
}

}  // namespace

// Both pointers are checked before anything is added, so a null argument leaves the projection
// untouched.
base::Status EnrichLifecycleTopology(VornExecutionProjection* projection,
                                     const dsl::VornLifecycleSemantics* semantics) {
  if (projection == nullptr) return base::Error("projection lifecycle topology: projection is nil");
  if (semantics == nullptr) return base::Error("projection lifecycle topology: vorn lifecycle semantics is nil");

  // Added even when there are no rules, since the closure step fails without this state.
  addNode(*projection, kCurrent);
  // Only whether the list is empty matters here; the rules themselves are not read.
  if (!semantics->Reflexes.Movement.empty()) {
    for (const auto& shape : kMovementNodes) addNode(*projection, shape);
    for (const auto& shape : kMovementTransitions) addTransition(*projection, shape);
  }
  if (!semantics->Reflexes.Scoped.empty()) addTransition(*projection, kScopedAdaptation);
  // Authored decay brings these rows even with no decay rule, and a rule brings them even when
  // decay is not authored.
  if (semantics->Continuity.Decay.Present || !semantics->Reflexes.Decay.empty()) {
    for (const auto& shape : kDecayNodes) addNode(*projection, shape);
    for (const auto& shape : kDecayTransitions) addTransition(*projection, shape);
  }

  // The IDs are derived exactly as in addTransition, so they match the appended transitions.
  std::vector<std::string> ladder;
  ladder.reserve(std::size(kMovementTransitions));
  for (const auto& shape : kMovementTransitions) ladder.push_back(projectionID("transition", {shape.part}));
  // Asks the projection, not the movement list, so a ladder that was already there also gets its
  // loop.
  if (projectionHasAllTransitions(*projection, ladder)) {
    Loop loop;
    loop.ID = projectionID("loop", {"execution-continuity"});
    loop.Kind = kLoopKindContinuity;
    loop.Members = std::move(ladder);
    loop.Summary = "Vorn execution may move through candidate readiness, cutover, acceptance, and continued execution";
    loop.Proof = Proof{kProofLevelRuntimeCapable, kAuthorityApplySM, "ApplySM movement lifecycle"};
    appendProjectionLoopIfMissing(*projection, std::move(loop));
  }
  return base::Ok();
}

}  // namespace vorn::projection
