/*
 * Completes the projection for adaptive execution by joining reflexes, recovery paths and authored
 * bounds to lifecycle transitions. EnrichAdaptiveExecutionClosure drives it: it adds the ignition
 * paths, attaches reflexes as triggers, adds the recovery transitions that the reflex classes and
 * decay call for, then attaches bounds and reports unclassified reflexes. All of this works on one
 * shared projection, in which the lifecycle and adaptation steps must already have placed the
 * nodes and entry transitions it looks up. A missing prerequisite is returned as an error, while
 * input that cannot be mapped becomes a diagnostic.
 */
#include "projection/enrich_closure.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "projection/enrich.h"

namespace vorn::projection {

namespace {

// These literals serve as transition ends and lookup keys and must equal what projectionID yields
// for the same nodes. The node made from part "degraded_hold", for instance, must be
// lifecycle:degraded_hold, or transitions would point to an identifier no node has.
constexpr char kCurrentID[] = "lifecycle:current";
constexpr char kCandidateID[] = "generation:candidate";
constexpr char kCutoverID[] = "lifecycle:cutover";
constexpr char kDecayID[] = "lifecycle:decay";
constexpr char kUninitializedID[] = "lifecycle:uninitialized";
constexpr char kDegradedHoldID[] = "lifecycle:degraded_hold";
constexpr char kBoundsSource[] = "VornLifecycle.Relationships.TransitionBounds";

// Shared by the lifecycle nodes and transitions made here, which therefore differ in their proof
// by source alone.
Proof applySMProof(std::string_view source) {
  return Proof{kProofLevelRuntimeCapable, kAuthorityApplySM, std::string(source)};
}

// part forms the identifier and name is the display text; they may differ, as with "degraded_hold"
// and "degraded hold".
void addLifecycleNode(VornExecutionProjection& projection, std::string_view part, std::string_view name,
                      std::string_view summary, std::string_view source) {
  Node node;
  node.ID = projectionID("lifecycle", {part});
  node.Kind = kNodeKindLifecycleState;
  node.Name = name;
  node.Summary = summary;
  node.Proof = applySMProof(source);
  appendProjectionNodeIfMissing(projection, std::move(node));
}

void addUninitializedNode(VornExecutionProjection& projection) {
  addLifecycleNode(projection, "uninitialized", "uninitialized",
                   "Vorn execution has not yet established a current execution locus",
                   "ProposalEngine first_launch / ApplySM bootstrap path");
}

// Called from both the movement and the decay recovery, since either can be present without the
// other; whichever runs first makes the node.
void addDegradedHoldNode(VornExecutionProjection& projection) {
  addLifecycleNode(projection, "degraded_hold", "degraded hold",
                   "execution remains conservatively held because restoration is not yet proven",
                   "ApplySM RollbackDegradedHold");
}

// Does not check that from and to exist. Callers look up or add both nodes before they call it.
void addTransition(VornExecutionProjection& projection, std::string_view part, std::string_view from,
                   std::string_view to, std::string_view kind, std::string_view summary, std::string_view source) {
  Transition transition;
  transition.ID = projectionID("transition", {part});
  transition.From = from;
  transition.To = to;
  transition.Kind = kind;
  transition.Summary = summary;
  transition.Proof = applySMProof(source);
  appendProjectionTransitionIfMissing(projection, std::move(transition));
}

// A reflex class and the transition through which its reflexes enter the lifecycle.
struct ReflexClassEntry {
  // Used in the error texts to name the class.
  std::string_view word;
  // Refers to the list inside the semantics without copying it, so an entry must not outlive them.
  const std::vector<dsl::VornLifecycleRule>& rules;
  std::string_view transitionPart;
};

}  // namespace

// Each class feeds one entry transition: movement goes to prepare-candidate, scoped to
// scoped-adaptation, decay to current-decay. An error ends the walk at once, and triggers attached
// before it stay in the projection.
base::Status attachAdaptiveReflexTriggers(VornExecutionProjection& projection,
                                          const dsl::VornLifecycleSemantics& semantics) {
  const ReflexClassEntry classes[] = {
      {"movement", semantics.Reflexes.Movement, "prepare-candidate"},
      {"scoped", semantics.Reflexes.Scoped, "scoped-adaptation"},
      {"decay", semantics.Reflexes.Decay, "current-decay"},
  };
  // The reflex identifiers are only looked up and copied as triggers: one buffer serves them all.
  std::string reflexID;
  for (const auto& entry : classes) {
    // A class without rules does not need its entry transition, so the lookup must come after this
    // test.
    if (entry.rules.empty()) continue;
    std::string transitionID = projectionID("transition", {entry.transitionPart});
    if (!projectionHasTransition(projection, transitionID)) {
      return base::errorf("projection adaptive execution: %s entry transition %q is missing", entry.word, transitionID);
    }
    for (const auto& rule : entry.rules) {
      std::string_view id = base::trimSpace(rule.ID);
      // A blank identifier names no node, so the rule is passed over rather than reported as
      // missing.
      if (id.empty()) continue;
      // The trimmed identifier is normalised the same way as the node's: " throttle-a " gives
      // reflex:throttle-a.
      assignProjectionID(reflexID, "reflex", {id});
      if (!projectionHasNode(projection, reflexID)) {
        return base::errorf(
            "projection adaptive execution: %s reflex node %q is missing; run EnrichAdaptationTopology first",
            entry.word, reflexID);
      }
      appendTransitionTriggerIfMissing(projection, transitionID, reflexID);
    }
  }
  return base::Ok();
}

// Checks all three existing ends before adding anything, so a failure here adds no part of the
// recovery paths.
base::Status enrichMovementRecoveryTopology(VornExecutionProjection& projection) {
  for (std::string_view endpoint : {kCurrentID, kCandidateID, kCutoverID}) {
    if (!projectionHasNode(projection, endpoint)) {
      return base::errorf("projection adaptive execution: movement recovery endpoint %q is missing", endpoint);
    }
  }
  // Comes before the transitions because two of them start or end at this node.
  addDegradedHoldNode(projection);
  // The two rollbacks differ in where they start: before cutover the candidate returns to current,
  // after it the cutover state does.
  addTransition(projection, "rollback-new-only", kCandidateID, kCurrentID, kTransitionKindRollback,
                "pre-cutover movement failure discards only the candidate generation", "ApplySM RollbackNewOnly");
  addTransition(projection, "rollback-cutback", kCutoverID, kCurrentID, kTransitionKindRollback,
                "post-cutover failure may cut execution back to the previously safe generation",
                "ApplySM RollbackCutback");
  addTransition(projection, "movement-degraded-hold", kCutoverID, kDegradedHoldID, kTransitionKindHold,
                "unresolved movement failure enters conservative degraded hold", "ApplySM RollbackDegradedHold");
  // Leads from the hold back to the candidate, so a held movement has a way into the normal path
  // again.
  addTransition(projection, "corrective-movement", kDegradedHoldID, kCandidateID, kTransitionKindRecovery,
                "external or corrective reflex may re-enter the existing movement lifecycle",
                "ProposalEngine external reflex -> ApplySM movement path");
  return base::Ok();
}

// Checks only the decay node; the current node, the other end of the rollback, was already checked
// by EnrichAdaptiveExecutionClosure.
base::Status enrichDecayRecoveryTopology(VornExecutionProjection& projection) {
  if (!projectionHasNode(projection, kDecayID)) {
    return base::errorf("projection adaptive execution: decay lifecycle node %q is missing", kDecayID);
  }
  addTransition(projection, "decay-rollback", kDecayID, kCurrentID, kTransitionKindRollback,
                "failed decay may preserve or restore continuing execution rather than claim retirement",
                "ApplySM decay rollback path");
  addDegradedHoldNode(projection);
  addTransition(projection, "decay-degraded-hold", kDecayID, kDegradedHoldID, kTransitionKindHold,
                "uncertain decay does not claim successful retirement or garbage collection",
                "ApplySM RollbackDegradedHold");
  return base::Ok();
}

// Accepts relationships from kind "bound" to kind "transition", compared after trimming. Entries
// of other kinds, or with a blank end, are skipped without a diagnostic.
void attachPhase2TransitionBounds(VornExecutionProjection& projection,
                                  const std::vector<dsl::VornLifecycleRelationship>& relationships) {
  // Only the movement and scoped entries take bounds; current-decay is not among them.
  const std::string adaptiveEntries[] = {projectionID("transition", {"prepare-candidate"}),
                                         projectionID("transition", {"scoped-adaptation"})};
  for (const auto& relationship : relationships) {
    if (base::trimSpace(relationship.FromKind) != "bound" || base::trimSpace(relationship.ToKind) != "transition") {
      continue;
    }
    std::string key(base::trimSpace(relationship.From));
    std::string target(base::trimSpace(relationship.To));
    if (key.empty() || target.empty()) continue;
    // "adaptation" is the one target with a mapping. Any other, such as "retirement", is recorded
    // as an info diagnostic and attached nowhere.
    if (target != "adaptation") {
      projection.Diagnostics.push_back(Diagnostic{
          kDiagnosticSeverityInfo, "adaptive_execution_transition_bound_unmapped",
          base::format("Phase-2 bound %q targets semantic transition %q; no direct Phase-3 transition mapping was "
                       "inferred",
                       key, target),
          Proof{kProofLevelManifestProjected, kAuthorityManifest, kBoundsSource}});
      continue;
    }
    for (const std::string& transitionID : adaptiveEntries) {
      // An entry transition may be absent here without an error, in which case the bound goes to
      // the other one if that exists.
      if (!projectionHasTransition(projection, transitionID)) continue;
      TransitionBound bound;
      // The transition identifier is part of the bound's own, so one key, such as
      // reflex.safety.require_fresh_evidence, gives two distinct bounds when both entries exist.
      bound.ID = projectionID("transition-bound", {key, "adaptation", transitionID});
      bound.Bound = key;
      bound.SemanticTarget = target;
      bound.Summary = "Phase-2 authored bound constrains adaptive transition entry";
      bound.Proof = Proof{kProofLevelManifestProjected, kAuthorityManifest, kBoundsSource};
      appendTransitionBoundIfMissing(projection, transitionID, std::move(bound));
    }
  }
}

// Run after EnrichLifecycleTopology and EnrichAdaptationTopology. Null arguments and a missing
// current node are refused before the projection is changed; later errors leave the elements added
// up to that point.
base::Status EnrichAdaptiveExecutionClosure(VornExecutionProjection* projection,
                                            const dsl::VornLifecycleSemantics* semantics) {
  if (projection == nullptr) return base::Error("projection adaptive execution: projection is nil");
  if (semantics == nullptr) return base::Error("projection adaptive execution: vorn lifecycle semantics is nil");
  if (!projectionHasNode(*projection, kCurrentID)) {
    return base::errorf(
        "projection adaptive execution: lifecycle current node %q is missing; run EnrichLifecycleTopology first",
        kCurrentID);
  }

  addUninitializedNode(*projection);
  // This and the next transition join the same two nodes with the same kind; their identifiers
  // keep them apart as two ways to start.
  addTransition(*projection, "relay-ignition", kUninitializedID, kCurrentID, kTransitionKindIgnition,
                "relay bootstrap may establish the first current Vorn execution",
                "ProposalEngine first_launch bootstrap gate");
  addTransition(*projection, "vorn-ignition", kUninitializedID, kCurrentID, kTransitionKindIgnition,
                "another Vorn may establish execution through an ignition handoff",
                "ProposalEngine ignition_handoff gate");

  VORN_CHECK(attachAdaptiveReflexTriggers(*projection, *semantics));
  const dsl::VornLifecycleReflexes& reflexes = semantics->Reflexes;
  if (!reflexes.Movement.empty()) VORN_CHECK(enrichMovementRecoveryTopology(*projection));
  // Starts and ends at the current node, because a scoped adaptation does not move execution to
  // another one.
  if (!reflexes.Scoped.empty()) {
    addTransition(*projection, "scoped-rollback", kCurrentID, kCurrentID, kTransitionKindRollback,
                  "failed scoped adaptation rolls back while preserving the current execution locus",
                  "ApplySM scoped rollback path");
  }
  // Either an authored decay or a decay reflex calls for the recovery paths, and both then require
  // the lifecycle:decay node.
  if (semantics->Continuity.Decay.Present || !reflexes.Decay.empty()) {
    VORN_CHECK(enrichDecayRecoveryTopology(*projection));
  }

  attachPhase2TransitionBounds(*projection, semantics->Relationships.TransitionBounds);

  // These rules have no entry in the class table, so they trigger nothing; the warning keeps them
  // visible. It is appended without a search for an equal one, unlike the IfMissing calls above.
  for (const auto& rule : reflexes.Unclassified) {
    std::string_view id = base::trimSpace(rule.ID);
    if (id.empty()) continue;
    projection->Diagnostics.push_back(Diagnostic{
        kDiagnosticSeverityWarning, "adaptive_execution_unclassified_reflex",
        base::format("reflex %q has no Phase-2 execution classification; Phase 3.6 did not attach it to a lifecycle "
                     "transition",
                     id),
        Proof{kProofLevelCompiled, kAuthorityReflexProgram, "VornLifecycle.Reflexes.Unclassified"}});
  }
  return base::Ok();
}

}  // namespace vorn::projection
