#include "presentation/model/render_input.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "presentation/adaptation/adaptation_composition.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/life/life_composition.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;

constexpr std::array<std::string_view, 6> kContinuityLifeRelationshipKinds = {
    "precedes", "requires_readiness", "supersedes", "preserves_lineage", "closes_with", "recovers"};
constexpr std::array<std::string_view, 3> kExecutionProofRelationshipKinds = {"proves", "carries", "materializes"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

}  // namespace

bool isContinuityLifeRelationshipKind(std::string_view kind) { return listed(kContinuityLifeRelationshipKinds, kind); }

bool isExecutionProofRelationshipKind(std::string_view kind) { return listed(kExecutionProofRelationshipKinds, kind); }

base::Result<RenderKind> renderKindForTraversal(TraversalKind kind) {
  switch (kind) {
    case TraversalKind::Life: return RenderKind(kRenderKindLife);
    case TraversalKind::Semantic: return RenderKind(kRenderKindSemantic);
    case TraversalKind::Relationships: return RenderKind(kRenderKindRelationships);
    case TraversalKind::Lifecycle: return RenderKind(kRenderKindLifecycle);
    case TraversalKind::Adaptation: return RenderKind(kRenderKindAdaptation);
    case TraversalKind::Objective:
    case TraversalKind::Workload:
    case TraversalKind::Evidence:
    case TraversalKind::Drift:
    case TraversalKind::Reflex:
    case TraversalKind::Continuity:
    case TraversalKind::Recovery:
    case TraversalKind::Resources:
    case TraversalKind::Policy:
    case TraversalKind::Economics:
    case TraversalKind::Security:
    case TraversalKind::Proof:
    case TraversalKind::Diagnostics:
      return RenderKind(kRenderKindFocused);
  }
  return base::errorf("presentation render: unsupported traversal kind %q", projection::traversalKindName(kind));
}

base::Result<RenderInput> NewRenderInput(const Model* model) {
  if (model == nullptr) return base::Error("presentation render: model is nil");
  VORN_TRY(RenderKind kind, renderKindForTraversal(model->Traversal.Kind));
  RenderInput input;
  input.Kind = std::move(kind);
  input.Model = model;
  if (input.Kind == kRenderKindLife) {
    VORN_TRY(LifeComposition life, BuildLifeComposition(model));
    input.Life = std::make_shared<const LifeComposition>(std::move(life));
  }
  if (input.Kind == kRenderKindAdaptation) {
    VORN_TRY(AdaptationComposition adaptation, BuildAdaptationComposition(model));
    input.Adaptation = std::make_shared<const AdaptationComposition>(std::move(adaptation));
  }
  if (input.Kind == kRenderKindFocused) {
    VORN_TRY(FocusedComposition focused, BuildFocusedComposition(model));
    input.Focused = std::make_shared<const FocusedComposition>(std::move(focused));
  }
  return input;
}

}  // namespace vorn::presentation
