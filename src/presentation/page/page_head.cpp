#include "presentation/page/page_head.h"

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
  out.append(style);
  out.append(
      "  </style>\n"
      "</head>\n"
      "<body>\n");
}

}  // namespace vorn::presentation
