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

/// The render input of a model, with the composition its render kind needs.
base::Result<RenderInput> NewRenderInput(const Model* model);

/// The render kind of a traversal kind: each primary kind and life to itself, every focused lens
/// to focused.
base::Result<RenderKind> renderKindForTraversal(projection::TraversalKind kind);

/// Relationship kinds of the relationships text's continuity and life section.
bool isContinuityLifeRelationshipKind(std::string_view kind);
/// Relationship kinds of the relationships text's execution proof section.
bool isExecutionProofRelationshipKind(std::string_view kind);

// The two fixed text patterns (a terminal style sequence, and a run of two or more of tab, LF,
// FF, CR and space) are the scanners of presentation/rich/rich_pattern.h:
// ansiEscapeMatchLength, deleteAnsiEscapes and multiSpaceMatch.

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_RENDER_INPUT_H_
