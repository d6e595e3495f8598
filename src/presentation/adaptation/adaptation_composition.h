#ifndef VORN_PRESENTATION_ADAPTATION_ADAPTATION_COMPOSITION_H_
#define VORN_PRESENTATION_ADAPTATION_ADAPTATION_COMPOSITION_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

/// One reflex told as a cause: what triggers it, the evidence and healthy expectations behind
/// those triggers, the workloads it acts on and the continuity it preserves. Every list holds
/// copies of endpoint node references, each canonical identifier once, in first-found order.
struct AdaptationStory {
  Reference Reflex;
  std::vector<Reference> Triggers;
  std::vector<Reference> Evidence;
  std::vector<Reference> HealthyExpectations;
  std::vector<Reference> Workloads;
  std::vector<Reference> Continuity;
};

/// The adaptation perspective's view of its model: one slot per stage kind (the last stage of a
/// kind fills it; null when the model has none) and one causal story per reflex. The slots point
/// into the model's stages, so the model must outlive the composition unchanged.
struct AdaptationComposition {
  const Stage* EstablishedExecution = nullptr;
  const Stage* Objectives = nullptr;
  /// The execution_awareness stage.
  const Stage* Evidence = nullptr;
  const Stage* HealthyEnvelope = nullptr;
  const Stage* Drift = nullptr;
  /// The reflex_behavior stage.
  const Stage* ReflexEvaluation = nullptr;
  const Stage* ReflexSafety = nullptr;
  /// The operations stage.
  const Stage* OperationalBounds = nullptr;
  const Stage* BoundedAdaptation = nullptr;
  const Stage* ScopedExecution = nullptr;
  const Stage* MovementExecution = nullptr;
  const Stage* ReadinessContinuity = nullptr;
  const Stage* Acceptance = nullptr;
  const Stage* RecoveryHold = nullptr;
  const Stage* DecayRetirement = nullptr;
  const Stage* ContinuedLife = nullptr;
  std::vector<AdaptationStory> Stories;
};

/// Files the stages of an adaptation model into the composition and tells one story per reflex;
/// fails for no model or a model of another traversal kind.
base::Result<AdaptationComposition> BuildAdaptationComposition(const Model* model);

/// The causal stories of the composition's reflex stage, in that stage's order; empty when the
/// reflex or bounded adaptation stage is missing.
base::Result<std::vector<AdaptationStory>> buildAdaptationStories(const Model* model,
                                                                  const AdaptationComposition* composition);

/// Every reference of the model by canonical identifier: the first one seen, unless a later one
/// carries a proposition and the first does not. Keys and pointers into the model.
std::unordered_map<std::string_view, const Reference*> adaptationReferenceIndex(const Model& model);

/// The stage's relationship references that carry a structure, in stage order; none for no stage.
std::vector<const Reference*> adaptationCanonicalRelationships(const Stage& stage);

/// Appends a copy of the reference unless `seen` already holds its canonical identifier, which
/// it then records; `seen` holds exactly the identifiers of `list`.
void appendUniqueAdaptationReference(std::vector<Reference>& list, std::unordered_set<std::string>& seen,
                                     const Reference& reference);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_ADAPTATION_ADAPTATION_COMPOSITION_H_
