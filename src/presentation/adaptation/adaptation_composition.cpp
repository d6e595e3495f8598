/*
 * Sorts the stages of an adaptation model into named slots, then walks the relationships of the
 * bounded adaptation stage to tell a causal story per reflex. The slots are filled first, because
 * the story builder takes its reflex and bounded adaptation stages from them. It then makes two
 * lookups, from identifier to reference over the whole model and from endpoint to edges within the
 * one stage, and follows them outward from the reflex. Both lookups hold views and pointers into
 * the model, while the finished stories hold copies.
 */
#include "presentation/adaptation/adaptation_composition.h"

#include <string_view>

#include "base/format.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

// The slot of the composition that a stage of this kind fills; null for kinds adaptation ignores.
const Stage** adaptationSlotForKind(AdaptationComposition& c, TraversalStageKind kind) {
  switch (kind) {
    case TraversalStageKind::EstablishedExecution: return &c.EstablishedExecution;
    case TraversalStageKind::Objectives: return &c.Objectives;
    case TraversalStageKind::ExecutionAwareness: return &c.Evidence;
    case TraversalStageKind::HealthyEnvelope: return &c.HealthyEnvelope;
    case TraversalStageKind::Drift: return &c.Drift;
    case TraversalStageKind::ReflexBehavior: return &c.ReflexEvaluation;
    case TraversalStageKind::ReflexSafety: return &c.ReflexSafety;
    // The OperationalBounds kind is a different enumerator and ends in the default branch, so a
    // stage of that kind leaves this slot alone.
    case TraversalStageKind::Operations: return &c.OperationalBounds;
    case TraversalStageKind::BoundedAdaptation: return &c.BoundedAdaptation;
    case TraversalStageKind::ScopedExecution: return &c.ScopedExecution;
    case TraversalStageKind::MovementExecution: return &c.MovementExecution;
    case TraversalStageKind::ReadinessContinuity: return &c.ReadinessContinuity;
    case TraversalStageKind::Acceptance: return &c.Acceptance;
    case TraversalStageKind::RecoveryHold: return &c.RecoveryHold;
    case TraversalStageKind::DecayRetirement: return &c.DecayRetirement;
    case TraversalStageKind::ContinuedLife: return &c.ContinuedLife;
    default: return nullptr;
  }
}

// Relationships of one kind grouped by the identifier of one endpoint, each group in
// relationship order, so a story looks up its edges instead of scanning them all per reflex.
using AdaptationEdges = std::unordered_map<std::string_view, std::vector<const Reference*>>;

// Each group is keyed by the endpoint a story already knows when it asks. Triggers and derives are
// walked backwards, from target to source; the other three are walked forwards. For "x derives d",
// looking up d yields the edge whose source is x.
struct AdaptationEdgeIndex {
  AdaptationEdges TriggersByTarget;
  AdaptationEdges DerivesByTarget;
  AdaptationEdges ComparedBySource;
  AdaptationEdges ActsOnBySource;
  AdaptationEdges PreservesBySource;
};

// Appends in a single pass, so a group keeps the order of the input. The structure is dereferenced
// unchecked: the input must come from adaptationCanonicalRelationships, which keeps only
// references that have one. Other kinds are dropped, and a kind must match in full, so
// preserves_lineage does not count as preserves.
AdaptationEdgeIndex indexAdaptationEdges(const std::vector<const Reference*>& relationships) {
  AdaptationEdgeIndex index;
  for (const Reference* relationship : relationships) {
    const CanonicalStructure& s = *relationship->Structure();
    if (s.Kind == projection::kRelationshipKindTriggers) {
      index.TriggersByTarget[s.ToCanonicalID].push_back(relationship);
    } else if (s.Kind == projection::kRelationshipKindDerives) {
      index.DerivesByTarget[s.ToCanonicalID].push_back(relationship);
    } else if (s.Kind == projection::kRelationshipKindComparedAgainst) {
      index.ComparedBySource[s.FromCanonicalID].push_back(relationship);
    } else if (s.Kind == projection::kRelationshipKindActsOn) {
      index.ActsOnBySource[s.FromCanonicalID].push_back(relationship);
    } else if (s.Kind == projection::kRelationshipKindPreserves) {
      index.PreservesBySource[s.FromCanonicalID].push_back(relationship);
    }
  }
  return index;
}

// One story list under construction with the identifiers it already holds.
struct AdaptationStoryList {
  std::vector<Reference>* List;
  // Belongs to one list only, so the same node may still appear in two different lists of a story.
  std::unordered_set<std::string> Seen;

  // Adds the index entry of `id`; an endpoint that no stage references adds nothing.
  void addEndpoint(const std::unordered_map<std::string_view, const Reference*>& index, std::string_view id) {
    auto found = index.find(id);
    if (found == index.end()) return;
    appendUniqueAdaptationReference(*List, Seen, *found->second);
  }
};

// The relationships of the edge group keyed by `id`, or none.
const std::vector<const Reference*>& adaptationEdgesOf(const AdaptationEdges& edges, std::string_view id) {
  // The static vector outlives the call, so a miss can return a reference to it; a local one would
  // dangle.
  static const std::vector<const Reference*> kNone;
  auto found = edges.find(id);
  return found == edges.end() ? kNone : found->second;
}

}  // namespace

base::Result<AdaptationComposition> BuildAdaptationComposition(const Model* model) {
  if (model == nullptr) return base::Error("presentation adaptation composition: model is nil");
  if (model->Traversal.Kind != projection::TraversalKind::Adaptation) {
    return base::errorf("presentation adaptation composition: traversal kind %q is not adaptation",
                        projection::traversalKindName(model->Traversal.Kind));
  }
  AdaptationComposition composition;
  for (const Stage& stage : model->Stages) {
    // Plain assignment lets a later stage replace an earlier one: with drift stages at positions 0
    // and 2, the slot ends at 2. The loop variable must stay a reference, since its address is
    // what the slot keeps.
    if (const Stage** slot = adaptationSlotForKind(composition, stage.Kind)) *slot = &stage;
  }
  VORN_TRY(composition.Stories, buildAdaptationStories(model, &composition));
  return composition;
}

std::unordered_map<std::string_view, const Reference*> adaptationReferenceIndex(const Model& model) {
  std::unordered_map<std::string_view, const Reference*> index;
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      // Without this skip, all references lacking an identifier would compete for one empty key.
      if (reference.CanonicalID().empty()) continue;
      auto [entry, added] = index.try_emplace(reference.CanonicalID().view(), &reference);
      // An entry is replaced at most once, because afterwards it has a proposition and the test
      // fails. The key keeps viewing the first reference's identifier, which has the same text.
      if (!added && !entry->second->Proposition().has_value() && reference.Proposition().has_value()) {
        entry->second = &reference;
      }
    }
  }
  return index;
}

std::vector<const Reference*> adaptationCanonicalRelationships(const Stage& stage) {
  std::vector<const Reference*> relationships;
  for (const Reference& reference : stage.References) {
    // The kind alone does not guarantee a structure, and the edge index relies on one being there.
    if (reference.Kind() == kReferenceKindRelationship && reference.Structure().has_value()) {
      relationships.push_back(&reference);
    }
  }
  return relationships;
}

void appendUniqueAdaptationReference(std::vector<Reference>& list, std::unordered_set<std::string>& seen,
                                     const Reference& reference) {
  // One insert both tests and records the identifier. The set owns its strings, so it does not
  // depend on how long the reference lives.
  if (!seen.insert(reference.CanonicalID().str()).second) return;
  list.push_back(reference);
}

base::Result<std::vector<AdaptationStory>> buildAdaptationStories(const Model* model,
                                                                  const AdaptationComposition* composition) {
  if (model == nullptr) return base::Error("presentation adaptation stories: model is nil");
  if (composition == nullptr) return base::Error("presentation adaptation stories: composition is nil");
  std::vector<AdaptationStory> stories;
  if (composition->ReflexEvaluation == nullptr || composition->BoundedAdaptation == nullptr) return stories;

  const std::unordered_map<std::string_view, const Reference*> index = adaptationReferenceIndex(*model);
  const std::vector<const Reference*> relationships = adaptationCanonicalRelationships(*composition->BoundedAdaptation);
  // With no relationships at all there are no stories, not stories with empty lists. Once the
  // stage has at least one, a reflex without edges of its own still gets an empty story.
  if (relationships.empty()) return stories;
  const AdaptationEdgeIndex edges = indexAdaptationEdges(relationships);

  for (const Reference& reflex : composition->ReflexEvaluation->References) {
    // The order matters: the second test dereferences the proposition that the first one checks.
    if (!reflex.Proposition().has_value() || !reflex.Proposition()->Reflex().has_value()) continue;
    AdaptationStory story;
    story.Reflex = reflex;

    AdaptationStoryList triggers{&story.Triggers, {}};
    for (const Reference* r : adaptationEdgesOf(edges.TriggersByTarget, reflex.CanonicalID())) {
      triggers.addEndpoint(index, r->Structure()->FromCanonicalID);
    }
    AdaptationStoryList evidence{&story.Evidence, {}};
    // Walks the trigger list just completed, so evidence is ordered by trigger first and by
    // derives edge second. A trigger missing from the index never entered the list, and its
    // evidence is not followed.
    for (const Reference& trigger : story.Triggers) {
      for (const Reference* r : adaptationEdgesOf(edges.DerivesByTarget, trigger.CanonicalID())) {
        evidence.addEndpoint(index, r->Structure()->FromCanonicalID);
      }
    }
    AdaptationStoryList healthy{&story.HealthyExpectations, {}};
    // Starts from the evidence and not from the triggers: a trigger that is compared against a
    // baseline adds no expectation unless it is evidence too.
    for (const Reference& observed : story.Evidence) {
      for (const Reference* r : adaptationEdgesOf(edges.ComparedBySource, observed.CanonicalID())) {
        healthy.addEndpoint(index, r->Structure()->ToCanonicalID);
      }
    }
    AdaptationStoryList workloads{&story.Workloads, {}};
    for (const Reference* r : adaptationEdgesOf(edges.ActsOnBySource, reflex.CanonicalID())) {
      workloads.addEndpoint(index, r->Structure()->ToCanonicalID);
    }
    AdaptationStoryList continuity{&story.Continuity, {}};
    for (const Reference* r : adaptationEdgesOf(edges.PreservesBySource, reflex.CanonicalID())) {
      continuity.addEndpoint(index, r->Structure()->ToCanonicalID);
    }
    // The move comes last because the list helpers above point into this local story.
    stories.push_back(std::move(story));
  }
  return stories;
}

}  // namespace vorn::presentation
