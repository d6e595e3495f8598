#ifndef VORN_PRESENTATION_MODEL_RENDER_INPUT_H_
#define VORN_PRESENTATION_MODEL_RENDER_INPUT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/model.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

// The compositions are built by their perspectives, above the model; the render input only
// carries them.
struct LifeComposition;
struct AdaptationComposition;
struct FocusedComposition;

/// Which text renderer a perspective uses.
enum class RenderKind : uint8_t { Life, Focused, Semantic, Lifecycle, Adaptation, Relationships };

/// The render kind's own word: "life", "focused", "semantic", "lifecycle", "adaptation" or
/// "relationships".
std::string_view renderKindName(RenderKind kind);

/// What every renderer receives: the model, its render kind and at most one composition.
struct RenderInput {
  RenderKind Kind = RenderKind::Life;
  /// The run's model; never absent in an input made by NewRenderInput.
  const presentation::Model* Model = nullptr;
  /// Set for the kind life only.
  std::shared_ptr<const LifeComposition> Life;
  /// Set for the kind adaptation only.
  std::shared_ptr<const AdaptationComposition> Adaptation;
  /// Set for the kind focused only.
  std::shared_ptr<const FocusedComposition> Focused;
};

/// The render kind of a traversal kind: each primary kind and life to itself, every focused lens
/// to focused.
base::Result<RenderKind> renderKindForTraversal(projection::TraversalKind kind);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_RENDER_INPUT_H_
