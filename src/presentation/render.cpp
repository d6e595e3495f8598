/*
 * Chooses the writer for a render input. RenderText turns the input into plain text by its kind;
 * RenderPresentation then takes that text together with the same input and returns the final
 * output. The lens and drawing checks tell a caller beforehand whether a requested presentation
 * can be kept.
 */
#include "presentation/render.h"

#include <utility>

#include "base/format.h"
#include "presentation/adaptation/adaptation_text.h"
#include "presentation/focused/focused_text.h"
#include "presentation/life/life_text.h"
#include "presentation/lifecycle/lifecycle_text.h"
#include "presentation/page/html_page.h"
#include "presentation/page/motion_page.h"
#include "presentation/relationships/relationships_text.h"
#include "presentation/rich/rich_terminal.h"
#include "presentation/semantic/semantic_text.h"
#include "presentation/svg/life_svg.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

// The switch has no default; a value outside the enum falls through to an empty view.
std::string_view lifePresentationName(LifePresentation presentation) {
  switch (presentation) {
    case LifePresentation::Rich: return "rich";
    case LifePresentation::Plain: return "plain";
    case LifePresentation::Html: return "html";
    case LifePresentation::Svg: return "svg";
    case LifePresentation::Video: return "video";
  }
  return {};
}

bool renderKindHasDrawing(RenderKind kind) {
  switch (kind) {
    case RenderKind::Life:
    case RenderKind::Semantic:
    case RenderKind::Relationships:
    case RenderKind::Lifecycle:
    case RenderKind::Adaptation:
      return true;
    case RenderKind::Focused:
      return false;
  }
  return false;
}

// A lens that does not parse gives false, not an error. The text must equal the traversal's own
// name, and its render kind must have a drawing: "drift" is spelled right but leads to the focused
// kind, so it gives false.
bool lensKeepsPresentation(std::string_view lens) {
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest(lens);
  if (!request.ok()) return false;
  // The lens as typed, not its parsed kind: "Semantic" and "semantic:" read the semantic
  // perspective but print it as plain text.
  const projection::TraversalKind kind = request->Kind;
  // Life has the empty lens as its word, so typing out a name for it does not match.
  const std::string_view word =
      kind == projection::TraversalKind::Life ? std::string_view() : projection::traversalKindName(kind);
  if (lens != word) return false;
  base::Result<RenderKind> renderKind = renderKindForTraversal(kind);
  return renderKind.ok() && renderKindHasDrawing(*renderKind);
}

base::Result<std::string> RenderText(const RenderInput& input) {
  switch (input.Kind) {
    case RenderKind::Life: return RenderLifeText(&input);
    case RenderKind::Focused: return RenderFocusedText(&input);
    case RenderKind::Semantic: return RenderSemanticText(&input);
    case RenderKind::Lifecycle: return RenderLifecycleText(&input);
    case RenderKind::Adaptation: return RenderAdaptationText(&input);
    case RenderKind::Relationships: return RenderRelationshipsText(&input);
  }
  return std::string();
}

// Plain and Rich use the text; Svg, Html and Video ignore it and draw from the input, so text and
// input should describe the same run.
base::Result<std::string> RenderPresentation(const RenderInput& input, std::string text,
                                             LifePresentation presentation) {
  switch (presentation) {
    case LifePresentation::Plain: return text;
    case LifePresentation::Rich: return RenderRichTerminal(text, false, 0);
    case LifePresentation::Svg: return RenderLifeSVG(&input);
    case LifePresentation::Html: return RenderLifeHTML(&input);
    case LifePresentation::Video: return RenderLifeVideo(&input);
  }
  // Reached just for a value outside the enum, as each named presentation returns above.
  return base::errorf("unknown presentation mode %q", lifePresentationName(presentation));
}

}  // namespace vorn::presentation
