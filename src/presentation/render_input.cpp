/*
 * Builds the render input for a model: it maps the traversal kind to a render kind and attaches
 * the composition for life, adaptation or focused runs.
 */
#include "presentation/render_input.h"

#include <memory>
#include <utility>

#include "base/format.h"
#include "presentation/adaptation/adaptation_composition.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/life/life_composition.h"

namespace vorn::presentation {

// A failed kind lookup or composition build returns its error at once, so no half-filled input
// gets out. The other kinds leave all three composition pointers null.
base::Result<RenderInput> NewRenderInput(const Model* model) {
  if (model == nullptr) return base::Error("presentation render: model is nil");
  VORN_TRY(RenderKind kind, renderKindForTraversal(model->Traversal.Kind));
  RenderInput input;
  input.Kind = kind;
  // Stores the caller's pointer, not a copy, so the model must outlive the input.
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
