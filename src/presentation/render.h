#ifndef VORN_PRESENTATION_RENDER_H_
#define VORN_PRESENTATION_RENDER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

// Which writer a run ends in: the text writer of the render kind, then the presentation asked
// for. Only the life and the four primary perspectives have a drawing, and so an SVG, an HTML
// and a motion page; every other perspective is printed as plain text.

/// How a life run presents its result.
enum class LifePresentation : uint8_t { Rich, Plain, Html, Svg, Video };

/// The presentation's own word: "rich", "plain", "html", "svg" or "video".
std::string_view lifePresentationName(LifePresentation presentation);

/// Whether the render kind has a drawing: life, semantic, relationships, lifecycle, adaptation.
bool renderKindHasDrawing(RenderKind kind);

/// Whether a trimmed lens keeps the presentation asked for: no lens, or a perspective with a
/// drawing written exactly as its own lower-case word; any other lens prints plain text.
bool lensKeepsPresentation(std::string_view lens);

/// The plain text of the render kind's own text writer; empty for a kind without one.
base::Result<std::string> RenderText(const RenderInput& input);

/// The output of a run in its presentation: the text as written, the text restyled for the
/// terminal, or the drawing, its HTML page or its motion page made from the render input.
base::Result<std::string> RenderPresentation(const RenderInput& input, std::string text,
                                             LifePresentation presentation);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RENDER_H_
