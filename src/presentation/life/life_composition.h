#ifndef VORN_PRESENTATION_LIFE_LIFE_COMPOSITION_H_
#define VORN_PRESENTATION_LIFE_LIFE_COMPOSITION_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

/// The kind of one of the seven narrative movements of a life.
enum class LifeNarrativeMovementKind : uint8_t {
  Preservation,
  Execution,
  Awareness,
  Response,
  Transition,
  BoundedAutonomy,
  Continuation,
};

/// The movement kind's own lower snake-case word ("preservation", ..., "bounded_autonomy", ...).
std::string_view lifeNarrativeMovementKindName(LifeNarrativeMovementKind kind);

/// One narrative movement: its present stages in their fixed order and their moments.
struct LifeNarrativeMovement {
  LifeNarrativeMovementKind Kind = LifeNarrativeMovementKind::Preservation;
  /// Stages of the model, in the movement's slot order; absent slots left out.
  std::vector<const Stage*> Stages;
  /// The stages' propositional, non-relationship references, each canonical id once; they point
  /// into the model's stages like the slots do.
  std::vector<const Reference*> Moments;
};

/// The references of one synthesis list; shared with the stage when they are all of its
/// references, so the common case copies nothing.
using LifeMomentList = SharedList<Reference>;

/// The seven movements of a life, in the order its text tells them.
struct LifeNarrative {
  LifeNarrativeMovement Preservation;
  LifeNarrativeMovement Execution;
  LifeNarrativeMovement Awareness;
  LifeNarrativeMovement Response;
  LifeNarrativeMovement Transition;
  LifeNarrativeMovement BoundedAutonomy;
  LifeNarrativeMovement Continuation;
};

/// The twenty reference lists from which the life text and the whole-life drawing are made.
struct LifeSynthesis {
  LifeMomentList AuthoredWill;
  LifeMomentList Objectives;
  LifeMomentList Lifecycle;
  LifeMomentList Identity;
  LifeMomentList Workloads;
  LifeMomentList Realization;
  LifeMomentList Policy;
  LifeMomentList Established;
  LifeMomentList Evidence;
  LifeMomentList HealthyExpectation;
  LifeMomentList Drift;
  LifeMomentList ScopedResponses;
  LifeMomentList MovementResponses;
  LifeMomentList DecayResponses;
  LifeMomentList ReflexSafety;
  LifeMomentList OperationalPermission;
  LifeMomentList ReadinessContinuity;
  LifeMomentList Acceptance;
  LifeMomentList FailureConsequences;
  LifeMomentList ContinuedLife;
};

/// The whole-Vorn view of a life model: one slot per stage kind (the last stage of a kind fills
/// it; null when the model has none), the narrative movements and the synthesis. The slots point
/// into the model's stages, so the model must outlive the composition unchanged.
struct LifeComposition {
  const Stage* AuthoredIntent = nullptr;
  const Stage* Objectives = nullptr;
  const Stage* VornLifecycle = nullptr;
  const Stage* IdentityContinuity = nullptr;
  const Stage* ReflexBehavior = nullptr;
  const Stage* ReflexSafety = nullptr;
  const Stage* WorkloadLifecycle = nullptr;
  const Stage* ExecutionSurfaces = nullptr;
  const Stage* RealizationTopology = nullptr;
  const Stage* PolicyRelationships = nullptr;
  const Stage* Metadata = nullptr;
  const Stage* Operations = nullptr;
  const Stage* EstablishedExecution = nullptr;
  /// The execution_awareness stage.
  const Stage* Evidence = nullptr;
  const Stage* HealthyEnvelope = nullptr;
  const Stage* Drift = nullptr;
  const Stage* BoundedAdaptation = nullptr;
  const Stage* ScopedExecution = nullptr;
  const Stage* MovementExecution = nullptr;
  const Stage* ReadinessContinuity = nullptr;
  const Stage* Acceptance = nullptr;
  const Stage* RecoveryHold = nullptr;
  const Stage* DecayRetirement = nullptr;
  const Stage* ContinuedLife = nullptr;
  const Stage* OperationalBounds = nullptr;

  /// Always set by BuildLifeComposition.
  std::optional<LifeNarrative> Narrative;
  /// Always set by BuildLifeComposition.
  std::optional<LifeSynthesis> Synthesis;
};

/// Files the stages of a life model into the composition; fails for no model or another kind.
base::Result<LifeComposition> BuildLifeComposition(const Model* model);

/// The seven movements made from the composition's slots.
LifeNarrative buildLifeNarrative(const LifeComposition& c);
/// A movement holding the present slots in order, with no moments yet.
LifeNarrativeMovement lifeNarrativeMovement(LifeNarrativeMovementKind kind, const std::vector<const Stage*>& slots);
/// Sets every movement's moments from its stages.
void selectLifeNarrativeMoments(LifeNarrative& narrative);
/// The twenty lists distilled from the composition's slots.
LifeSynthesis buildLifeSynthesis(const LifeComposition& c);

/// The propositional, non-relationship references of the stages (nulls skipped), each non-empty
/// canonical identifier once, in stage then reference order.
LifeMomentList lifeStageMoments(const std::vector<const Stage*>& stages);
/// The moments of a movement's stages, by the same rule as lifeStageMoments, pointing into them.
std::vector<const Reference*> lifeNarrativeMoments(const std::vector<const Stage*>& stages);
/// Copies of the stage's references whose reflex facet type, trimmed, is exactly the trimmed
/// reflex type; each non-empty canonical identifier once.
std::vector<Reference> lifeReflexMoments(const Stage* stage, std::string_view reflexType);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_LIFE_LIFE_COMPOSITION_H_
