/*
 * Turns lines of perspective text into styled terminal blocks and classifies lines so that the
 * right block is chosen. Two walkers drive the rest: rtRenderStructuredLines picks a form line by
 * line, while rtRenderFactRuns also collects neighbouring facts into one panel. Both test for a
 * lens hint first and use rtGenericSubheading, which looks at the following line, so they pass the
 * whole list and an index. Nothing is kept between calls; the output string is the only thing that
 * grows.
 */
#include "presentation/rich/rich_blocks.h"

#include <algorithm>

#include "base/text.h"
#include "presentation/rich/rich_pattern.h"
#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::containsAny;
using base::trimSpace;

// A box row is one space plus 46 columns of text, which equals the 47 dashes of the border. The
// title row fits the same sum: 26 columns of words and 20 spaces.
constexpr size_t kLensHintTextWidth = 46;
// A lower limit only: rtWritePanel widens the panel when a row needs more room.
constexpr size_t kPanelMinimumInner = 54;

// Lines are joined untrimmed, so the indentation of a later line stays between the words and can
// break up a phrase.
std::string joinedLower(const std::vector<std::string>& lines) {
  return base::toLower(base::join(lines, " "));
}

}  // namespace

bool rtIsLensHint(std::string_view line) { return contains(trimSpace(line), "--lens"); }

void rtRenderLensHint(std::string& out, std::string_view line) {
  std::string_view text = trimSpace(line);
  // Counted in runes, not bytes, so that a multi-byte character does not shorten the padding.
  size_t n = base::runeCount(text);
  out.append("\n");
  out.append("    ").append(rtBlue).append("╭");
  rtAppendRepeat(out, "─", 47);
  out.append("╮").append(rtReset).append("\n");
  out.append("    ").append(rtBlue).append("│ ").append(rtReset);
  out.append(rtBold).append(rtBlue).append("↳ EXPLORE THIS PERSPECTIVE").append(rtReset);
  rtAppendSpaces(out, 20);
  out.append(rtBlue).append("│").append(rtReset).append("\n");
  out.append("    ").append(rtBlue).append("│ ").append(rtReset);
  out.append(rtWhite).append(text).append(rtReset);
  // A text too long for the box keeps one space before the border and pushes it outward.
  rtAppendSpaces(out, n < kLensHintTextWidth ? kLensHintTextWidth - n : 1);
  out.append(rtBlue).append("│").append(rtReset).append("\n");
  out.append("    ").append(rtBlue).append("╰");
  rtAppendRepeat(out, "─", 47);
  out.append("╯").append(rtReset).append("\n");
}

void rtHighVoltagePanel(std::string& out, std::string_view glyph, std::string_view title,
                        const std::vector<std::string>& lines, std::string_view colour) {
  static constexpr rtPanelGlyphs kHeavy{"━", "┃", "┏", "┓", "┗", "┛"};
  std::string head(glyph);
  head.append(" ").append(title);
  rtWritePanel(out, std::move(head), lines, colour, kHeavy, kPanelMinimumInner);
}

// Several blank lines in a row close one group and add no empty ones, because a group is stored
// only when it holds a line.
std::vector<std::vector<std::string>> rtParagraphGroups(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> groups;
  std::vector<std::string> current;
  for (const std::string& line : rtTrimOuterBlank(lines)) {
    if (rtBlank(line)) {
      if (!current.empty()) groups.push_back(std::move(current));
      // A moved-from string vector has no promised content, so it is cleared before it is filled
      // again.
      current.clear();
      continue;
    }
    current.push_back(line);
  }
  // The outer blank lines are gone, so no blank line closes the last group and it is stored here.
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

bool rtParagraphContains(const std::vector<std::string>& lines, std::string_view phrase) {
  return contains(joinedLower(lines), base::toLower(phrase));
}

void rtWriteHighVoltageParagraph(std::string& out, const std::vector<std::string>& lines,
                                 std::string_view colour) {
  for (const std::string& line : rtTrimOuterBlank(lines)) {
    rtWriteEmphasizedLine(out, line, colour, true);
  }
  out.append("\n");
}

void rtWriteHighVoltageOpeningSentence(std::string& out, const std::vector<std::string>& lines,
                                       std::string_view sentence, std::string_view colour) {
  // This string must outlive the views below, which all point into it. Joining first lets the
  // sentence be found even when it runs across a line break.
  std::string joined = base::join(rtTrimOuterBlank(lines), " ");
  std::string_view text = trimSpace(joined);
  // Searching for an empty string would succeed at position 0, so an empty sentence is sent to the
  // narrative path instead. The search respects letter case and takes the first occurrence.
  size_t at = sentence.empty() ? std::string_view::npos : text.find(sentence);
  if (at == std::string_view::npos) {
    rtWriteNarrative(out, lines);
    return;
  }
  std::string_view before = trimSpace(text.substr(0, at));
  std::string_view after = trimSpace(text.substr(at + sentence.size()));
  if (!before.empty()) out.append(rtWhite).append(before).append(rtReset).append("\n");
  rtWriteEmphasizedLine(out, sentence, colour, true);
  if (!after.empty()) out.append(rtWhite).append(after).append(rtReset).append("\n");
  out.append("\n");
}

void rtWriteColoredParagraph(std::string& out, const std::vector<std::string>& lines,
                             std::string_view colour, bool bold) {
  std::vector<std::string> body = rtTrimOuterBlank(lines);
  for (const std::string& line : body) {
    // Blank lines inside the paragraph stay as bare line breaks with no colour codes.
    if (rtBlank(line)) {
      out.append("\n");
      continue;
    }
    if (bold) out.append(rtBold);
    out.append(colour).append(line).append(rtReset).append("\n");
  }
  // A paragraph of blank lines trims down to nothing and then writes nothing, not even the closing
  // empty line.
  if (!body.empty()) out.append("\n");
}

bool rtGenericSubheading(const std::vector<std::string>& lines, size_t index) {
  if (index >= lines.size()) return false;
  const std::string& line = lines[index];
  std::string_view text = trimSpace(line);
  if (text.empty() || base::endsWith(text, ".")) return false;
  size_t indent = rtIndentation(line);
  // Only the line directly below counts. With "  label", then a blank, then a deeper line, this
  // test fails and the line must pass as capitals instead.
  if (index + 1 < lines.size()) {
    const std::string& next = lines[index + 1];
    if (!rtBlank(next) && rtIndentation(next) > indent) return true;
  }
  return indent <= 4 && rtVisualNodeLine(text);
}

// The first group with a match wins and words match as substrings, so HEALTHY counts as HEALTH.
// The order decides mixed headings: "REFLEX SAFETY" is violet because REFLEX is tested before
// SAFETY.
std::string_view rtRoleColor(std::string_view text) {
  std::string upper = base::toUpper(text);
  if (containsAny(upper, {"DEPARTURE", "DRIFT"})) return rtOrange;
  if (containsAny(upper, {"REFLEX", "RESPONSE"})) return rtViolet;
  if (containsAny(upper, {"SAFETY", "BOUND"})) return rtAmber;
  if (containsAny(upper, {"EVIDENCE", "AWARENESS"})) return rtCyan;
  if (containsAny(upper, {"REALIZATION", "NETWORK", "POLICY"})) return rtBlue;
  if (containsAny(upper, {"HEALTH", "CONTINUITY", "PRESERVE", "OUTCOME"})) return rtGreen;
  return rtWhite;
}

// Evidence is tested before drift here, the reverse of rtRoleColor, so "EVIDENCE DRIFT" takes the
// evidence glyph with the drift colour.
std::string_view rtRoleGlyph(std::string_view text) {
  std::string upper = base::toUpper(text);
  if (containsAny(upper, {"EVIDENCE", "AWARENESS"})) return "●";
  if (containsAny(upper, {"DEPARTURE", "DRIFT"})) return "◈";
  // Returns the same glyph as the fallback, yet the place matters: "NETWORK RESPONSE" stops here
  // and does not go on to the network glyph.
  if (containsAny(upper, {"REFLEX", "RESPONSE"})) return "◆";
  if (containsAny(upper, {"REALIZATION", "NETWORK", "POLICY"})) return "◇";
  return "◆";
}

// The colour marks just the branch; the text is bold, underlined white. The line's own indentation
// is replaced by a fixed four columns.
void rtWriteSubheadingRow(std::string& out, std::string_view line, std::string_view colour) {
  out.append("    ").append(colour).append("├─ ").append(rtReset);
  out.append(rtBold).append(rtUnderline).append(rtWhite).append(trimSpace(line));
  out.append(rtReset).append("\n");
}

void rtRenderStructuredLines(std::string& out, const std::vector<std::string>& lines,
                             std::string_view colour) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string_view text = trimSpace(line);
    if (text.empty()) {
      out.append("\n");
    } else if (rtIsLensHint(line)) {
      rtRenderLensHint(out, line);
    } else if (rtFlowOnly(text)) {
      rtAppendStyledFlow(out, line).append("\n");
    } else if (rtGenericSubheading(lines, i)) {
      rtWriteSubheadingRow(out, line, colour);
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
}

void rtRenderGenericStructuredSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width) {
  std::string_view colour = rtRoleColor(name);
  rtSectionHeader(out, name, width, colour);
  rtRenderStructuredLines(out, lines, colour);
  out.append("\n");
}

// The line is trimmed first, so indentation is not taken for the gap between label and value. The
// leading space in the endings demands a word before the switch: "adaptation enabled" passes,
// "enabled" alone does not.
bool rtLooksLikeAlignedFact(std::string_view line) {
  std::string_view text = trimSpace(line);
  if (text.empty() || base::endsWith(text, ".")) return false;
  if (multiSpaceMatch(text)) return true;
  std::string lower = base::toLower(text);
  return base::endsWith(lower, " enabled") || base::endsWith(lower, " true") ||
         base::endsWith(lower, " false");
}

void rtRenderFactRuns(std::string& out, const std::vector<std::string>& lines,
                      std::string_view panelTitle, std::string_view colour) {
  std::vector<std::string> run;
  // Does nothing on an empty run, so every boundary can call it without a check and no empty panel
  // is drawn.
  auto flush = [&]() {
    if (run.empty()) return;
    rtHighVoltagePanel(out, "◆", panelTitle, run, colour);
    out.append("\n");
    run.clear();
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (rtBlank(line)) {
      // The flush already ends with an empty line, which stands in for this blank one. A blank
      // with no open run is written as it is.
      if (!run.empty()) {
        flush();
      } else {
        out.append("\n");
      }
      continue;
    }
    if (rtIsLensHint(line)) {
      flush();
      rtRenderLensHint(out, line);
      continue;
    }
    // Facts come before subheadings, so an aligned pair stays in its panel even when a deeper line
    // follows it.
    if (rtLooksLikeAlignedFact(line)) {
      run.push_back(line);
      continue;
    }
    flush();
    if (rtGenericSubheading(lines, i)) {
      rtWriteSubheadingRow(out, line, colour);
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
  // Closes a run that reaches the last line.
  flush();
}

}  // namespace vorn::presentation
