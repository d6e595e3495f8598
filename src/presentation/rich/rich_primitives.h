#ifndef VORN_PRESENTATION_RICH_RICH_PRIMITIVES_H_
#define VORN_PRESENTATION_RICH_RICH_PRIMITIVES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

/// Resets every terminal style.
inline constexpr std::string_view rtReset = "\x1b[0m";
/// Bold text.
inline constexpr std::string_view rtBold = "\x1b[1m";
/// Underlined text.
inline constexpr std::string_view rtUnderline = "\x1b[4m";

// The life palette: the only nine foreground colours the rich terminal writes.
/// Frame, evidence and scoped response colour.
inline constexpr std::string_view rtCyan = "\x1b[38;2;91;211;236m";
/// Body text colour.
inline constexpr std::string_view rtWhite = "\x1b[38;2;238;242;247m";
/// Rails, rules and quiet detail.
inline constexpr std::string_view rtMuted = "\x1b[38;2;132;146;166m";
/// Health, continuity and preservation.
inline constexpr std::string_view rtGreen = "\x1b[38;2;112;220;158m";
/// Realization, policy and movement.
inline constexpr std::string_view rtBlue = "\x1b[38;2;116;170;255m";
/// Reflex evaluation and response.
inline constexpr std::string_view rtViolet = "\x1b[38;2;204;143;255m";
/// Decay and failure.
inline constexpr std::string_view rtRed = "\x1b[38;2;244;113;116m";
/// Departures and drift.
inline constexpr std::string_view rtOrange = "\x1b[38;2;245;151;87m";
/// Safety bounds and rollback.
inline constexpr std::string_view rtAmber = "\x1b[38;2;245;199;92m";

/// One section of accepted text: its trimmed heading and every line up to the next heading.
struct rtSection {
  std::string name;
  std::vector<std::string> lines;
};

/// A titled run of non-blank lines inside a life section (untitled when name is empty).
struct rtSubsectionGroup {
  std::string name;
  std::vector<std::string> lines;
};

/// On-screen width: code points left after every terminal style sequence is deleted.
size_t rtVisibleWidth(std::string_view text);
/// Appends n spaces.
void rtAppendSpaces(std::string& out, size_t n);
/// Appends n copies of a glyph.
void rtAppendRepeat(std::string& out, std::string_view glyph, size_t n);
/// Number of space characters at the start of a line (tabs do not count).
size_t rtIndentation(std::string_view line);
/// Whether the line is empty once white space is trimmed.
bool rtBlank(std::string_view line);

/// Writes the two-line section header that opens every rich section.
void rtSectionHeader(std::string& out, std::string_view name, int width, std::string_view colour);
/// Writes the spine that stands between two sections.
void rtRenderLifeSpine(std::string& out, int width);
/// Writes one row of the title frame between its heavy bars.
void rtFrameLine(std::string& out, std::string_view content, int innerWidth, bool centred);
/// The text with one space between consecutive code points.
std::string rtSpaced(std::string_view text);
/// Writes one bold diagram node line.
void rtNode(std::string& out, std::string_view glyph, std::string_view label, std::string_view colour,
            size_t indent);
/// Writes a two-line downward connector in one colour.
void rtDownColor(std::string& out, size_t indent, std::string_view colour);
/// The text padded with spaces to the width, centred by visible width (extra space on the right).
std::string rtCenterVisible(std::string_view text, int width);
/// Writes a paragraph in white followed by an empty line.
void rtWriteNarrative(std::string& out, const std::vector<std::string>& lines);
/// Writes one bold line in the colour, keeping its indentation.
void rtWriteEmphasizedLine(std::string& out, std::string_view line, std::string_view colour,
                           bool underline);
/// The styled form of one line of accepted text, without line end.
std::string rtStyleLine(std::string_view line);
/// Appends rtStyleLine of the line to `out`; returns `out`.
std::string& rtAppendStyledLine(std::string& out, std::string_view line);
/// The whole text styled line by line; its line ends are kept as they are.
std::string rtStyleFallback(std::string_view text);
/// Appends the styled form of a flow-only line, without line end, to `out`; returns `out`.
std::string& rtAppendStyledFlow(std::string& out, std::string_view line);

/// A section's lead paragraph and the lines after it.
struct rtLeadSplit {
  std::vector<std::string> lead;
  std::vector<std::string> rest;
};
/// Splits the lead paragraph of a section from the rest at its first blank or diagram line.
rtLeadSplit rtLeadingNarrative(const std::vector<std::string>& lines);
/// The lines without blank lines at both ends.
std::vector<std::string> rtTrimOuterBlank(const std::vector<std::string>& lines);
/// The lines without outer blank lines and without trailing flow-only lines (the connector).
std::vector<std::string> rtSectionBody(const std::vector<std::string>& lines);

/// Whether the trimmed line holds a letter and no lower-case letter.
bool rtVisualNodeLine(std::string_view line);
/// Whether the line opens a section: unindented, with a letter and no lower-case letter.
bool rtMajorHeading(std::string_view line);
/// Whether the text is made only of flow glyphs and white space (and is not empty).
bool rtFlowOnly(std::string_view text);
/// Whether the text belongs to a diagram.
bool rtDiagramish(std::string_view text);

/// The first trimmed line holding the phrase (letter case ignored), or the empty text.
std::string rtFindContaining(const std::vector<std::string>& lines, std::string_view phrase);
/// One side of the line's first " · ": the part before it when it names the word, else the part after.
std::string rtAfterDotOrWhole(std::string_view line, std::string_view word);
/// The text between the prefix and the next ")", trimmed; empty when either is missing.
std::string rtParenCount(std::string_view text, std::string_view prefix);
/// The three response class counts of the lines ("—" for a class without a count).
struct rtCounts {
  std::string scoped;
  std::string movement;
  std::string decay;
};
/// Reads the SCOPED(n), MOVEMENT(n) and DECAY(n) counts; a later line wins class by class.
rtCounts rtResponseCounts(const std::vector<std::string>& lines);
/// The response class titles and count sentences, as written.
std::vector<std::string> rtResponseFacts(const std::vector<std::string>& lines);
/// Reflex safety facts and operational override facts of a bounds section.
struct rtBoundFactLists {
  std::vector<std::string> safety;
  std::vector<std::string> override;
};
/// Sorts the trimmed fact lines of a bounds section into safety and override facts.
rtBoundFactLists rtBoundFacts(const std::vector<std::string>& lines);

/// Writes two columns of styled entries, the left padded to the width.
void rtTwoColumns(std::string& out, const std::vector<std::string>& left,
                  const std::vector<std::string>& right, int width);
/// The titled runs of a life section's lines.
std::vector<rtSubsectionGroup> rtSubsectionGroups(const std::vector<std::string>& lines);
/// Writes the workload protection + binding block.
void rtRenderBindingPanel(std::string& out, const std::vector<std::string>& lines);
/// The border glyphs of a closed panel.
struct rtPanelGlyphs {
  std::string_view horizontal;
  std::string_view vertical;
  std::string_view topLeft;
  std::string_view topRight;
  std::string_view bottomLeft;
  std::string_view bottomRight;
};
/// Writes a closed panel in the colour: the head row bold, then the non-blank lines trimmed, in
/// white, inside a border at least `minimumInner` wide and four wider than the widest row.
void rtWritePanel(std::string& out, std::string head, const std::vector<std::string>& lines,
                  std::string_view colour, const rtPanelGlyphs& glyphs, size_t minimumInner);
/// Writes an open cyan box holding the non-blank lines, trimmed.
void rtAuthorityStatement(std::string& out, const std::vector<std::string>& lines);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_PRIMITIVES_H_
