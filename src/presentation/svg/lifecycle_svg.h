#ifndef VORN_PRESENTATION_SVG_LIFECYCLE_SVG_H_
#define VORN_PRESENTATION_SVG_LIFECYCLE_SVG_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

// The lifecycle drawing: a fixed map of one Vorn life's changes, then every section of the accepted
// lifecycle text as the workload-life diagram, the supersession diagram or a ladder of its lines.

/// Draws the whole lifecycle body from the accepted lifecycle text.
void renderLifecycleSVG(lifeSVGRenderer& renderer);
/// Draws the fixed at-a-glance map of the lifecycle; advances the cursor by 914.
void renderLifecycleNativeMap(lifeSVGRenderer& renderer);
/// Draws one accepted section as the composition its title selects.
void renderLifecycleComposedSection(lifeSVGRenderer& renderer, std::string_view title,
                                    const std::vector<std::string>& lines);
/// The first `limit` workload names the lines of a workload-life section list under "workload
/// execution carried inside Vorn life", in their order.
std::vector<std::string> lifeSVGLifecycleWorkloadNames(const std::vector<std::string>& lines, size_t limit);
/// Draws a section's heading, first paragraph and the workload-life diagram, whose cards name
/// the first three workloads the section lists.
void renderLifecycleWorkloadComposition(lifeSVGRenderer& renderer, std::string_view title,
                                        const std::vector<std::string>& lines);
/// Draws a section's heading, first paragraph and the fixed supersession diagram.
void renderLifecycleSupersessionComposition(lifeSVGRenderer& renderer, std::string_view title,
                                            const std::vector<std::string>& lines);
/// Draws a section's heading and its paragraphs as a narrative band and ladders of toned boxes.
void renderLifecyclePhaseComposition(lifeSVGRenderer& renderer, std::string_view title,
                                     const std::vector<std::string>& lines);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_LIFECYCLE_SVG_H_
