#ifndef VORN_PRESENTATION_RICH_RICH_BLOCKS_H_
#define VORN_PRESENTATION_RICH_RICH_BLOCKS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// Blocks shared by the section renderers of the perspective texts. Each appends to the run's
// output and never fails. The flow-line styling they use is rtAppendStyledFlow (rich_primitives.h).

/// Whether the trimmed line points to a lens.
bool rtIsLensHint(std::string_view line);
/// Draws the boxed "explore this perspective" hint around the trimmed line.
void rtRenderLensHint(std::string& out, std::string_view line);
/// Draws a heavy panel: a bold title row (glyph, space, title), then every non-blank line trimmed.
void rtHighVoltagePanel(std::string& out, std::string_view glyph, std::string_view title,
                        const std::vector<std::string>& lines, std::string_view colour);
/// The runs of non-blank lines, outer blank lines dropped; lines keep their indentation.
std::vector<std::vector<std::string>> rtParagraphGroups(const std::vector<std::string>& lines);
/// Whether the lines joined with one space hold the phrase, letter case ignored.
bool rtParagraphContains(const std::vector<std::string>& lines, std::string_view phrase);
/// Writes every line bold, underlined and in the colour, then one empty line.
void rtWriteHighVoltageParagraph(std::string& out, const std::vector<std::string>& lines,
                                 std::string_view colour);
/// Writes the paragraph as at most three lines with the sentence emphasised, or as narrative
/// when the sentence is not in it.
void rtWriteHighVoltageOpeningSentence(std::string& out, const std::vector<std::string>& lines,
                                       std::string_view sentence, std::string_view colour);
/// Writes every line in the colour (bold when asked), keeping indentation, then one empty line.
void rtWriteColoredParagraph(std::string& out, const std::vector<std::string>& lines,
                             std::string_view colour, bool bold);
/// Whether the line at index titles what follows it: deeper lines after it, or all capitals
/// at an indentation of at most four.
bool rtGenericSubheading(const std::vector<std::string>& lines, size_t index);
/// The colour a heading or node text takes by the role its words name.
std::string_view rtRoleColor(std::string_view text);
/// The glyph a node text takes by the role its words name.
std::string_view rtRoleGlyph(std::string_view text);
/// Writes lines with subheadings marked, flow lines and lens hints drawn, the rest styled.
void rtRenderStructuredLines(std::string& out, const std::vector<std::string>& lines,
                             std::string_view colour);
/// The last resort of the cascade: a header in the heading's role colour and structured lines.
void rtRenderGenericStructuredSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width);
/// Whether the line is an aligned label and value, or a switch that ends enabled, true or false.
bool rtLooksLikeAlignedFact(std::string_view line);
/// Writes the lines with every run of aligned facts gathered into a heavy panel.
void rtRenderFactRuns(std::string& out, const std::vector<std::string>& lines,
                      std::string_view panelTitle, std::string_view colour);
/// Writes the marked subheading row "├─ " used by structured lines and fact runs.
void rtWriteSubheadingRow(std::string& out, std::string_view line, std::string_view colour);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_BLOCKS_H_
