#ifndef VORN_PRESENTATION_PAGE_PAGE_HEAD_H_
#define VORN_PRESENTATION_PAGE_PAGE_HEAD_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

/// Writes a self-contained page's opening up to and including "<body>\n": the document type,
/// the meta tags, the escaped `title` and the page's own style sheet.
void appendPageHead(std::string& out, std::string_view title, std::string_view style);

/// Draws the input's SVG straight into the page being written, its surrounding white space
/// left out; the errors name the page kind `page` ("html", "video").
base::Status appendPageDrawing(std::string& out, const RenderInput* input, std::string_view page);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_PAGE_PAGE_HEAD_H_
