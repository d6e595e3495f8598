/*
 * Writes the two parts an HTML page here is built from, the opening up to the body and the
 * drawing, by appending both to one caller-owned string.
 */
#include "presentation/page/page_head.h"

#include "base/format.h"
#include "base/text.h"
#include "presentation/svg/life_svg.h"
#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

void appendPageHead(std::string& out, std::string_view title, std::string_view style) {
  out.append(
      "<!doctype html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "  <meta charset=\"utf-8\">\n"
      "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "  <meta name=\"color-scheme\" content=\"dark\">\n"
      "  <title>");
  appendLifeSVGEscaped(out, title);
  out.append("</title>\n  <style>\n");
  // Unlike the title, the style goes in unescaped, as HTML does not decode entities inside a style
  // element.
  out.append(style);
  out.append(
      "  </style>\n"
      "</head>\n"
      "<body>\n");
}

base::Status appendPageDrawing(std::string& out, const RenderInput* input, std::string_view page) {
  // An offset, not a pointer, since appending may move the string's buffer.
  const size_t start = out.size();
  base::Status drawn = AppendLifeSVG(out, input);
  if (!drawn.ok()) return base::errorf("presentation life %s: render svg: %w", page, drawn.error());
  const std::string_view whole = std::string_view(out).substr(start);
  const std::string_view svg = base::trimSpace(whole);
  if (svg.empty()) return base::errorf("presentation life %s: rendered svg is empty", page);
  // Both numbers are taken before the erase shifts the text that svg views. With start 100 and
  // "\n<svg/>\n" drawn, lead is 1 and size 6: the erase leaves 107 bytes, the resize 106.
  const size_t lead = static_cast<size_t>(svg.data() - whole.data());
  const size_t size = svg.size();
  if (lead > 0) out.erase(start, lead);
  out.resize(start + size);
  return base::Ok();
}

}  // namespace vorn::presentation
