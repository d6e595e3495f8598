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
    "precedes", "requires_readiness", "supersedes", projection::kRelationshipKindPreservesLineage,
    projection::kRelationshipKindClosesWith, "recovers"};
constexpr std::array<std::string_view, 3> kExecutionProofRelationshipKinds = {"proves", "carries", "materializes"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

}  // namespace

bool isContinuityLifeRelationshipKind(std::string_view kind) { return listed(kContinuityLifeRelationshipKinds, kind); }

bool isExecutionProofRelationshipKind(std::string_view kind) { return listed(kExecutionProofRelationshipKinds, kind); }

std::string_view renderKindName(RenderKind kind) {
  switch (kind) {
    case RenderKind::Life: return "life";
    case RenderKind::Focused: return "focused";
    case RenderKind::Semantic: return "semantic";
    case RenderKind::Lifecycle: return "lifecycle";
    case RenderKind::Adaptation: return "adaptation";
    case RenderKind::Relationships: return "relationships";
  }
  return {};
}

base::Result<RenderKind> renderKindForTraversal(TraversalKind kind) {
  switch (kind) {
    case TraversalKind::Life: return RenderKind::Life;
    case TraversalKind::Semantic: return RenderKind::Semantic;
    case TraversalKind::Relationships: return RenderKind::Relationships;
    case TraversalKind::Lifecycle: return RenderKind::Lifecycle;
    case TraversalKind::Adaptation: return RenderKind::Adaptation;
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
      return RenderKind::Focused;
  }
  return base::errorf("presentation render: unsupported traversal kind %q", projection::traversalKindName(kind));
}

base::Result<RenderInput> NewRenderInput(const Model* model) {
  if (model == nullptr) return base::Error("presentation render: model is nil");
  VORN_TRY(RenderKind kind, renderKindForTraversal(model->Traversal.Kind));
  RenderInput input;
  input.Kind = kind;
  input.Model = model;
  if (input.Kind == RenderKind::Life) {
    VORN_TRY(LifeComposition life, BuildLifeComposition(model));
    input.Life = std::make_shared<const LifeComposition>(std::move(life));
  }
  if (input.Kind == RenderKind::Adaptation) {
    VORN_TRY(AdaptationComposition adaptation, BuildAdaptationComposition(model));
    input.Adaptation = std::make_shared<const AdaptationComposition>(std::move(adaptation));
  }
  if (input.Kind == RenderKind::Focused) {
    VORN_TRY(FocusedComposition focused, BuildFocusedComposition(model));
    input.Focused = std::make_shared<const FocusedComposition>(std::move(focused));
  }
  return input;
}

}  // namespace vorn::presentation
