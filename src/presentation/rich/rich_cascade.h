#ifndef VORN_PRESENTATION_RICH_RICH_CASCADE_H_
#define VORN_PRESENTATION_RICH_RICH_CASCADE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

/// Writes a section that is not one of the nine life sections.
void rtRenderGenericSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_CASCADE_H_
