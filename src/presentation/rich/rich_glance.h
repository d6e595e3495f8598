#ifndef VORN_PRESENTATION_RICH_RICH_GLANCE_H_
#define VORN_PRESENTATION_RICH_RICH_GLANCE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// At-a-glance diagrams of the perspective texts and the relationship sections of the
// relationships text. Each renderer writes its section header and its prepared body.

/// An at-a-glance section: a chain of coloured nodes, or a coloured tree when it holds tree glyphs.
void rtRenderGenericChain(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width);
/// CONNECTED EXECUTION: its identity and workload paragraphs emphasised.
void rtRenderConnectedExecutionSection(std::string& out, std::string_view name,
                                       const std::vector<std::string>& lines, int width);
/// Awareness relationships: drift families framed, derivation lines muted.
void rtRenderAwarenessRelationshipSection(std::string& out, std::string_view name,
                                          const std::vector<std::string>& lines, int width);
/// Response relationships: the opening sentence, one paragraph per reflex and the hand-off.
void rtRenderResponseRelationshipSection(std::string& out, std::string_view name,
                                         const std::vector<std::string>& lines, int width);
/// Continuity relationships: the key paragraph emphasised, the rest as structured lines.
void rtRenderContinuityRelationshipSection(std::string& out, std::string_view name,
                                           const std::vector<std::string>& lines, int width);

/// One tree line in the colour its words name, bold for a group heading; no line end.
std::string rtStyleTreeLine(std::string_view line);
/// Whether the text names one of the tree's groups.
bool rtTreeGroupHeading(std::string_view text);
/// Whether the line at index is a drift family title.
bool rtIsRelationshipDriftFamily(const std::vector<std::string>& lines, size_t index);
/// The frame colour of a drift family: green for stability, amber otherwise.
std::string_view rtRelationshipDriftFamilyColor(std::string_view title);
/// One line of an awareness relationship: muted derivation, cyan condition, or plain styling.
std::string rtStyleRelationshipDerivationLine(std::string_view line);
/// Writes one reflex with its trigger and target relations.
void rtRenderRelationshipRuleParagraph(std::string& out, const std::vector<std::string>& lines);
/// Writes the closing hand-off paragraph and the fixed figure that leads to continuity.
void rtRenderRelationshipHandoff(std::string& out, const std::vector<std::string>& lines);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_GLANCE_H_
