#include "presentation/rich/rich_cascade.h"

#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_terminal.h"

namespace vorn::presentation {

void rtRenderGenericSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width) {
  // Sections of the perspective texts are styled line by line under a plain white header
  // until each of them has a renderer of its own.
  rtRenderCalm(out, name, lines, width, rtWhite);
}

}  // namespace vorn::presentation
