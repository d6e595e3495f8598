#ifndef VORN_PRESENTATION_PAGE_HTML_PAGE_H_
#define VORN_PRESENTATION_PAGE_HTML_PAGE_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

// A self-contained page around the drawing: one inline style sheet and one inline script, no
// fetched resource. Contract text reaches the page only inside the drawing, which escaped it;
// the page's own titles are escaped here, and the script and style sheet hold no contract text.

/// The surface name and surface label of a render kind for the HTML page.
struct lifeHTMLSurface {
  /// The surface name shown in the title, chrome bar and heading.
  std::string_view Name;
  /// The label of the header's pill.
  std::string_view Label;
};

/// The dark HTML page embedding the drawing of the render input.
base::Result<std::string> RenderLifeHTML(const RenderInput* input);
/// RenderLifeHTML of an input the caller holds.
base::Result<std::string> RenderLifeHTML(const RenderInput& input);
/// The page's surface name and label of a render kind; empty texts for another kind.
lifeHTMLSurface lifeHTMLSurfaceIdentity(RenderKind kind);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_PAGE_HTML_PAGE_H_
