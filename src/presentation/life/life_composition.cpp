/*
 * Sorts the stages of a life model into one slot per kind, then derives from the slots a narrative
 * of movements and a synthesis of reference lists. BuildLifeComposition drives this: it rejects a
 * missing model or another traversal kind, fills the slots, and only then runs the two builders,
 * which read the slots as they stand. Both pick references through selectStageMoments, except that
 * the reflex response lists filter by facet type. Slots, movement stages and narrative moments all
 * point into the model.
 */
#include "presentation/life/life_composition.h"

#include <string>
#include <string_view>

#include "base/format.h"
#include "base/text.h"
#include "projection/id_table.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

// The slot of the composition that a stage of this kind fills; null for kinds the life ignores.
const Stage** lifeSlotForKind(LifeComposition& c, TraversalStageKind kind) {
  switch (kind) {
    case TraversalStageKind::AuthoredIntent: return &c.AuthoredIntent;
    case TraversalStageKind::Objectives: return &c.Objectives;
    case TraversalStageKind::VornLifecycle: return &c.VornLifecycle;
    case TraversalStageKind::IdentityContinuity: return &c.IdentityContinuity;
    case TraversalStageKind::ReflexBehavior: return &c.ReflexBehavior;
    case TraversalStageKind::ReflexSafety: return &c.ReflexSafety;
    case TraversalStageKind::WorkloadLifecycle: return &c.WorkloadLifecycle;
    case TraversalStageKind::ExecutionSurfaces: return &c.ExecutionSurfaces;
    case TraversalStageKind::RealizationTopology: return &c.RealizationTopology;
    case TraversalStageKind::PolicyRelationships: return &c.PolicyRelationships;
    case TraversalStageKind::Metadata: return &c.Metadata;
    case TraversalStageKind::Operations: return &c.Operations;
    case TraversalStageKind::EstablishedExecution: return &c.EstablishedExecution;
    // The one case where the slot's name differs from the kind's.
    case TraversalStageKind::ExecutionAwareness: return &c.Evidence;
    case TraversalStageKind::HealthyEnvelope: return &c.HealthyEnvelope;
    case TraversalStageKind::Drift: return &c.Drift;
    case TraversalStageKind::BoundedAdaptation: return &c.BoundedAdaptation;
    case TraversalStageKind::ScopedExecution: return &c.ScopedExecution;
    case TraversalStageKind::MovementExecution: return &c.MovementExecution;
    case TraversalStageKind::ReadinessContinuity: return &c.ReadinessContinuity;
    case TraversalStageKind::Acceptance: return &c.Acceptance;
    case TraversalStageKind::RecoveryHold: return &c.RecoveryHold;
    case TraversalStageKind::DecayRetirement: return &c.DecayRetirement;
    case TraversalStageKind::ContinuedLife: return &c.ContinuedLife;
    case TraversalStageKind::OperationalBounds: return &c.OperationalBounds;
    // A stage of another kind is passed over by the caller without an error.
    default: return nullptr;
  }
}

// Canonical identifiers already taken by one list; an empty identifier is never recorded. The
// identifiers are viewed in the model's own references, which outlive the list being made.
class LifeSeenIDs {
 public:
  // Whether the reference may join the list, recording its identifier when it does.
  bool admit(const Reference& reference) {
    // References without an identifier cannot be recognised as duplicates, so each one is
    // admitted.
    if (reference.CanonicalID().empty()) return true;
    return seen_.insert(reference.CanonicalID(), 0).second;
  }

 private:
  // One flat table: the life kind admits every reference of the model, tens of thousands.
  projection::IDTable seen_;
};

}  // namespace

std::string_view lifeNarrativeMovementKindName(LifeNarrativeMovementKind kind) {
  switch (kind) {
    case LifeNarrativeMovementKind::Preservation: return "preservation";
    case LifeNarrativeMovementKind::Execution: return "execution";
    case LifeNarrativeMovementKind::Awareness: return "awareness";
    case LifeNarrativeMovementKind::Response: return "response";
    case LifeNarrativeMovementKind::Transition: return "transition";
    case LifeNarrativeMovementKind::BoundedAutonomy: return "bounded_autonomy";
    case LifeNarrativeMovementKind::Continuation: return "continuation";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "";
}

base::Result<LifeComposition> BuildLifeComposition(const Model* model) {
  if (model == nullptr) return base::Error("presentation life composition: model is nil");
  if (model->Traversal.Kind != projection::TraversalKind::Life) {
    return base::errorf("presentation life composition: traversal kind %q is not life",
                        projection::traversalKindName(model->Traversal.Kind));
  }
  LifeComposition composition;
  for (const Stage& stage : model->Stages) {
    // The loop variable must stay a reference, because its address is kept. A later stage of the
    // same kind overwrites the slot: with two Drift stages, only the second is seen by the
    // builders below.
    if (const Stage** slot = lifeSlotForKind(composition, stage.Kind)) *slot = &stage;
  }
  // Must come after the loop, since the builders copy the slot pointers when called. A slot filled
  // later would be missing from both results.
  composition.Narrative = buildLifeNarrative(composition);
  composition.Synthesis = buildLifeSynthesis(composition);
  return composition;
}

LifeNarrativeMovement lifeNarrativeMovement(LifeNarrativeMovementKind kind, const std::vector<const Stage*>& slots) {
  LifeNarrativeMovement movement;
  movement.Kind = kind;
  for (const Stage* stage : slots) {
    if (stage != nullptr) movement.Stages.push_back(stage);
  }
  return movement;
}

void selectLifeNarrativeMoments(LifeNarrative& narrative) {
  // Moments are computed once from Stages, so a change to a movement's stages needs another call.
  // A new movement must be added to this list, or its moments stay empty.
  for (LifeNarrativeMovement* movement :
       {&narrative.Preservation, &narrative.Execution, &narrative.Awareness, &narrative.Response,
        &narrative.Transition, &narrative.BoundedAutonomy, &narrative.Continuation}) {
    movement->Moments = lifeNarrativeMoments(movement->Stages);
  }
}

LifeNarrative buildLifeNarrative(const LifeComposition& c) {
  using K = LifeNarrativeMovementKind;
  LifeNarrative narrative;
  narrative.Preservation =
      lifeNarrativeMovement(K::Preservation, {c.AuthoredIntent, c.Objectives, c.VornLifecycle, c.IdentityContinuity});
  narrative.Execution = lifeNarrativeMovement(K::Execution, {c.WorkloadLifecycle, c.ExecutionSurfaces,
                                                             c.RealizationTopology, c.PolicyRelationships,
                                                             c.EstablishedExecution});
  narrative.Awareness = lifeNarrativeMovement(K::Awareness, {c.Evidence, c.HealthyEnvelope, c.Drift});
  // A stage may serve several movements: MovementExecution is also in Transition, and
  // DecayRetirement is in Transition and Continuation as well. Identifiers are therefore unique
  // within one movement, not across the narrative.
  narrative.Response = lifeNarrativeMovement(K::Response, {c.ReflexBehavior, c.BoundedAdaptation, c.ScopedExecution,
                                                           c.MovementExecution, c.DecayRetirement});
  narrative.Transition = lifeNarrativeMovement(
      K::Transition, {c.MovementExecution, c.ReadinessContinuity, c.Acceptance, c.RecoveryHold, c.DecayRetirement});
  narrative.BoundedAutonomy =
      lifeNarrativeMovement(K::BoundedAutonomy, {c.ReflexSafety, c.Operations, c.OperationalBounds});
  narrative.Continuation =
      lifeNarrativeMovement(K::Continuation, {c.Acceptance, c.RecoveryHold, c.DecayRetirement, c.ContinuedLife});
  selectLifeNarrativeMoments(narrative);
  return narrative;
}

LifeSynthesis buildLifeSynthesis(const LifeComposition& c) {
  LifeSynthesis s;
  s.AuthoredWill = lifeStageMoments({c.AuthoredIntent});
  s.Objectives = lifeStageMoments({c.Objectives});
  s.Lifecycle = lifeStageMoments({c.VornLifecycle});
  s.Identity = lifeStageMoments({c.IdentityContinuity});
  // Passing both stages in one call removes duplicates across them; two separate calls would let
  // an identifier shared by both stages appear twice.
  s.Workloads = lifeStageMoments({c.WorkloadLifecycle, c.ExecutionSurfaces});
  s.Realization = lifeStageMoments({c.RealizationTopology});
  s.Policy = lifeStageMoments({c.PolicyRelationships});
  s.Established = lifeStageMoments({c.EstablishedExecution});
  s.Evidence = lifeStageMoments({c.Evidence});
  s.HealthyExpectation = lifeStageMoments({c.HealthyEnvelope});
  s.Drift = lifeStageMoments({c.Drift});
  // The three response lists split the ReflexBehavior stage by facet type and do not read the
  // ScopedExecution, MovementExecution or DecayRetirement slots. A reflex of any other type enters
  // none of them.
  s.ScopedResponses = lifeReflexMoments(c.ReflexBehavior, "scoped");
  s.MovementResponses = lifeReflexMoments(c.ReflexBehavior, "movement");
  s.DecayResponses = lifeReflexMoments(c.ReflexBehavior, "decay");
  s.ReflexSafety = lifeStageMoments({c.ReflexSafety});
  s.OperationalPermission = lifeStageMoments({c.Operations, c.OperationalBounds});
  s.ReadinessContinuity = lifeStageMoments({c.ReadinessContinuity});
  s.Acceptance = lifeStageMoments({c.Acceptance});
  s.FailureConsequences = lifeStageMoments({c.RecoveryHold});
  s.ContinuedLife = lifeStageMoments({c.ContinuedLife});
  return s;
}

namespace {

// The propositional, non-relationship references of the stages (nulls skipped), each non-empty
// canonical identifier once; `whole` is set to the one stage all of them come from when they are
// every reference of that stage.
std::vector<const Reference*> selectStageMoments(const std::vector<const Stage*>& stages, const Stage** whole) {
  std::vector<const Reference*> moments;
  LifeSeenIDs seen;
  const Stage* only = nullptr;
  bool everyReference = true;
  for (const Stage* stage : stages) {
    if (stage == nullptr || stage->References.empty()) continue;
    // A second stage with references finds `only` already set and turns the flag off for good.
    // Null and empty stages were skipped above, so {null, A, empty} still counts as coming from A
    // alone.
    everyReference = everyReference && only == nullptr;
    only = stage;
    for (const Reference& reference : stage->References) {
      // The order of these tests matters: admit records the identifier, so it runs last. A
      // relationship with identifier "r1" is rejected without using it up, and a later eligible
      // reference "r1" is still taken.
      if (!reference.Proposition().has_value() || reference.Kind() == kReferenceKindRelationship ||
          !seen.admit(reference)) {
        // One rejected reference is enough to rule out handing over the stage's list, which would
        // bring that reference back.
        everyReference = false;
        continue;
      }
      moments.push_back(&reference);
    }
  }
  // Also null when no stage had any references, because `only` was never set.
  if (whole != nullptr) *whole = everyReference ? only : nullptr;
  return moments;
}

}  // namespace

LifeMomentList lifeStageMoments(const std::vector<const Stage*>& stages) {
  const Stage* whole = nullptr;
  const std::vector<const Reference*> picked = selectStageMoments(stages, &whole);
  // Nothing was filtered out, so the stage's own list equals the picked one, element for element
  // and in the same order.
  if (whole != nullptr) return whole->References;
  std::vector<Reference> moments;
  moments.reserve(picked.size());
  for (const Reference* reference : picked) moments.push_back(*reference);
  return moments;
}

std::vector<const Reference*> lifeNarrativeMoments(const std::vector<const Stage*>& stages) {
  // Pointers are all that is returned, so there is no list to share and the whole-stage result is
  // not asked for.
  return selectStageMoments(stages, nullptr);
}

std::vector<Reference> lifeReflexMoments(const Stage* stage, std::string_view reflexType) {
  std::vector<Reference> moments;
  if (stage == nullptr) return moments;
  const std::string_view want = base::trimSpace(reflexType);
  // A blank type selects nothing; without this check it would match every reflex whose own type is
  // blank.
  if (want.empty()) return moments;
  LifeSeenIDs seen;
  // Relationships stay in: a reflex facet, not the element kind, decides a response.
  for (const Reference& reference : stage->References) {
    // The proposition is tested first because the reflex facet is read through it.
    if (!reference.Proposition().has_value() || !reference.Proposition()->Reflex().has_value()) continue;
    if (base::trimSpace(reference.Proposition()->Reflex()->Type) != want) continue;
    // Admission comes after the type test, so a reflex of another type does not claim its
    // identifier. If "r1" occurs first as "decay" and then as "scoped", a request for "scoped"
    // still returns the second.
    if (!seen.admit(reference)) continue;
    moments.push_back(reference);
  }
  return moments;
}

}  // namespace vorn::presentation
