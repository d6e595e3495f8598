#ifndef VORN_PRESENTATION_RICH_RICH_LIFE_H_
#define VORN_PRESENTATION_RICH_RICH_LIFE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// Renderers of the life sections that draw their own diagrams, panels and cards. Each appends
// one section to out from the section's raw lines (connector included) and never fails.

/// VORN LIFE AT A GLANCE: the fixed life diagram with the continuity and response counts set in.
void rtRenderGlance(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                    int width);
/// HOW THE VORN KNOWS: the evidence chain with its count and departure details.
void rtRenderAwareness(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                       int width);
/// WHAT THIS VORN PRESERVES: the lead paragraph and one panel or list per subsection.
void rtRenderPreservation(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width);
/// WHERE THE CONTRACT LIVES: the lead paragraph and the realization, binding and policy blocks.
void rtRenderContractLives(std::string& out, std::string_view name,
                           const std::vector<std::string>& lines, int width);
/// HOW THE VORN RESPONDS: the authorized response fork, its three cards and the class facts.
void rtRenderResponse(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                      int width);
/// CHANGE WITHOUT LOSING THE VORN: the lead paragraph and the fixed transition diagram.
void rtRenderTransition(std::string& out, std::string_view name,
                        const std::vector<std::string>& lines, int width);
/// BOUNDED AUTONOMY: the evaluation box with safety and override facts in two columns.
void rtRenderBounds(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                    int width);
/// CONTINUED VORN LIFE: the continued references, the closing loop and the label box.
void rtRenderContinuation(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width, std::string_view label);

/// Writes one rounded panel whose inner width follows its widest row (at least 46).
void rtFactPanel(std::string& out, std::string_view glyph, std::string_view title,
                 const std::vector<std::string>& lines, std::string_view colour);
/// The run of ASCII digits that starts the trimmed text, or the empty text.
std::string rtLeadingCount(std::string_view text);
/// Writes the SCOPED, MOVEMENT and DECAY cards side by side.
void rtResponseCards(std::string& out, std::string_view scoped, std::string_view movement,
                     std::string_view decay);
/// The four styled lines of one response card.
std::vector<std::string> rtCardLines(std::string_view title, std::string_view value,
                                     std::string_view colour, int width);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_LIFE_H_
