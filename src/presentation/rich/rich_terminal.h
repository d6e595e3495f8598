#ifndef VORN_PRESENTATION_RICH_RICH_TERMINAL_H_
#define VORN_PRESENTATION_RICH_RICH_TERMINAL_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {

/// Restyles accepted text as 24-bit colour terminal output; never fails (width 0 means 78).
std::string RenderRichTerminal(std::string_view text, bool passThrough, int width);

/// The title, label and sections of accepted text.
struct rtParsed {
  std::string title;
  std::string label;
  std::vector<rtSection> sections;
};

/// Reads accepted text back into its title line, label line and heading sections.
rtParsed rtParse(std::string_view text);

/// Writes the six-line title frame.
void rtRenderIdentity(std::string& out, std::string_view title, std::string_view label, int width);

/// Writes the LIVING EXECUTION section: its header and its body styled line by line.
void rtRenderCalm(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                  int width, std::string_view colour);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_TERMINAL_H_
