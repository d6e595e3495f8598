#ifndef VORN_PRESENTATION_RICH_RICH_SECTIONS_H_
#define VORN_PRESENTATION_RICH_RICH_SECTIONS_H_

// Line tests and blocks of the lifecycle, adaptation, awareness, response and contract section
// renderers (the renderers themselves are declared in rich_cascade.h).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// Lifecycle and adaptation sections.

/// The header colour of a lifecycle stage section, by its heading.
std::string_view rtLifecycleSectionColor(std::string_view name);
/// One line of the workload life tree, whole in the style its words call for (no line end).
std::string rtStyleLifecycleTreeLine(std::string_view line);
/// Whether the line at index is one of the fixed group labels of a lifecycle stage.
bool rtLifecycleGroupHeading(const std::vector<std::string>& lines, size_t index);
/// Writes a lifecycle group label, bold at two spaces, and an empty line.
void rtWriteLifecycleGroupHeading(std::string& out, std::string_view line);
/// Whether the line at index introduces the deeper state transition under it.
bool rtLifecycleTransitionStatement(const std::vector<std::string>& lines, size_t index);
/// Writes the lead sentence of a transition, bold white at its own indentation.
void rtWriteLifecycleTransitionLead(std::string& out, std::string_view line);
/// Whether the line names a state transition ("from → to").
bool rtLifecycleStateTransition(std::string_view line);
/// A state transition, bold in the colour of where it leads (no line end).
std::string rtStyleLifecycleStateTransition(std::string_view line);
/// The colour of a state transition by the states it joins.
std::string_view rtLifecycleTransitionColor(std::string_view text);

// Awareness composition and response class sections.

/// Lines gathered under one awareness block title (untitled when name is empty).
struct rtVisualGroup {
  std::string name;
  std::vector<std::string> lines;
};

/// Lines gathered under one response class title.
struct rtResponseBlock {
  std::string name;
  std::vector<std::string> lines;
};

/// Splits lines at the four awareness block titles; blank lines stay inside their group.
std::vector<rtVisualGroup> rtSplitMajorVisualGroups(const std::vector<std::string>& lines);
/// Writes lines with family subheadings as "├─ " rows at six spaces and lens hints boxed.
void rtRenderNestedVisualGroups(std::string& out, const std::vector<std::string>& lines,
                                std::string_view colour);
/// Writes the RUNTIME, SDK and PROVIDER badges when a line names all three sources.
void rtRenderEvidenceSourceBadges(std::string& out, const std::vector<std::string>& lines);
/// Splits lines at the response class titles; lines before the first title are left out.
std::vector<rtResponseBlock> rtSplitResponseBlocks(const std::vector<std::string>& lines);
/// Writes the three fixed response class cards side by side.
void rtResponseClassCards(std::string& out);
/// The top, middle and bottom rows of one rounded card with a centred bold title.
std::array<std::string, 3> rtSingleCardLines(std::string_view title, std::string_view colour,
                                             int width);
/// Writes one response class block on a rail in the class colour.
void rtRenderResponseBlock(std::string& out, std::string_view title,
                           const std::vector<std::string>& lines);

// Outcome, workload, realization, identity, boundary and constraint sections.

/// Whether the line states an authored outcome (a bound, or the continuity mode).
bool rtLooksLikeOutcomeFact(std::string_view line);
/// Whether the line binds a workload to an authorized realization.
bool rtLooksLikeBindingStatement(std::string_view line);
/// What a binding statement binds, in its own letter case; "EXECUTION" when it names nothing.
std::string rtBindingSubject(std::string_view line);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_SECTIONS_H_
