/*
 * Draws at-a-glance diagrams and relationship sections as styled terminal text appended to the
 * caller's string. Each section renderer writes its header first, then works either line by line
 * or on paragraphs from rtParagraphGroups, choosing a style by the words it finds. The tests run
 * in a fixed order and the first match wins, so their order is part of the result. No state is
 * kept between calls, and the helpers that return a styled line leave the line end to their
 * caller.
 */
#include "presentation/rich/rich_glance.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::containsAny;
using base::startsWith;
using base::trimSpace;

// Lines are joined untrimmed, so their indentation stays in the result. A phrase split over two
// indented lines therefore does not match: "  Identity is not" and "  deployment metadata." join
// with three spaces before "deployment".
std::string joinedLower(const std::vector<std::string>& lines) {
  return base::toLower(base::join(lines, " "));
}

// Writes the indentation, the style, the trimmed line and a reset, then a line end.
void writeStyledTrimmed(std::string& out, std::string_view line, std::string_view style) {
  // The indentation is written before the style begins, so an underline or other visible style
  // would not reach into the margin.
  rtAppendSpaces(out, rtIndentation(line));
  out.append(style).append(trimSpace(line)).append(rtReset).append("\n");
}

void renderTree(std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // A blank line becomes a bare newline with no style codes, which keeps the spacing of the
    // tree.
    if (!rtBlank(line)) out.append(rtStyleTreeLine(line));
    out.append("\n");
  }
}

// Classifies each line on its own as blank, flow, node or detail. Flow and node tests get the
// trimmed text, but the flow writer gets the whole line because it has to reproduce the
// indentation.
void renderChain(std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    if (text.empty()) {
      out.append("\n");
    } else if (rtFlowOnly(text)) {
      rtAppendStyledFlow(out, line).append("\n");
    } else if (rtVisualNodeLine(text)) {
      rtAppendSpaces(out, rtIndentation(line));
      // One role lookup on the node text gives both colour and glyph, so NAMED DRIFT gets
      // amber-like emphasis from its role and not from its place in the chain.
      out.append(rtBold).append(rtRoleColor(text)).append(rtRoleGlyph(text)).append(" ");
      out.append(text).append(rtReset).append("\n");
    } else {
      // The detail text stands two columns deeper than the node text above it.
      rtAppendSpaces(out, rtIndentation(line));
      // The muted style covers just the two extra spaces, and white replaces it before the text
      // starts.
      out.append(rtMuted).append("  ").append(rtWhite).append(text).append(rtReset).append("\n");
    }
  }
}

}  // namespace

void rtRenderGenericChain(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtCyan);
  // One branch glyph anywhere switches the whole body to tree drawing. The plain bar │ is not
  // tested because chains use it too, as the flow between two nodes.
  bool tree = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return contains(line, "├") || contains(line, "└");
  });
  if (tree) {
    renderTree(out, lines);
  } else {
    renderChain(out, lines);
  }
  out.append("\n");
}

// Picks one colour for the whole line, indentation and tree glyphs included. Since the first match
// wins, a line holding both CONTINUITY and "binds to:" is green and not blue. Bold is decided
// separately, so LIVING VORN EXECUTION is bold while keeping the default white.
std::string rtStyleTreeLine(std::string_view line) {
  if (rtBlank(line)) return {};
  std::string_view text = trimSpace(line);
  std::string upper = base::toUpper(text);
  std::string lower = base::toLower(text);
  std::string_view colour = rtWhite;
  if (containsAny(upper, {"CONTINUITY", "SAME AUTHORED EXECUTION"}) ||
      contains(lower, "preserves:")) {
    colour = rtGreen;
  } else if (contains(upper, "POLICY-BOUNDED CHANGE")) {
    colour = rtAmber;
  } else if (contains(upper, "REALIZATION RELATIONSHIPS") ||
             containsAny(lower, {"binds to:", "constrained by:", "protected by:"})) {
    colour = rtBlue;
  } else if (contains(upper, "WORKLOAD RELATIONSHIPS")) {
    colour = rtGreen;
  }
  std::string out;
  // The extra 32 bytes leave room for style codes; this is a capacity hint and does not limit the
  // result.
  out.reserve(line.size() + 32);
  if (rtTreeGroupHeading(text)) out.append(rtBold);
  out.append(colour).append(line).append(rtReset);
  return out;
}

// Looks for the group names inside the upper-cased text, so a leading branch glyph or small
// letters do not prevent a match. CONTINUITY alone is not enough; the full CONTINUITY
// RELATIONSHIPS is needed.
bool rtTreeGroupHeading(std::string_view text) {
  return containsAny(base::toUpper(text),
                     {"WORKLOAD RELATIONSHIPS", "REALIZATION RELATIONSHIPS", "POLICY-BOUNDED CHANGE",
                      "CONTINUITY RELATIONSHIPS", "LIVING VORN EXECUTION", "SAME AUTHORED EXECUTION"});
}

void rtRenderConnectedExecutionSection(std::string& out, std::string_view name,
                                       const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtCyan);
  // No newline is added here because the paragraph writers end each paragraph with a blank line
  // themselves.
  for (const std::vector<std::string>& paragraph : rtParagraphGroups(lines)) {
    std::string joined = joinedLower(paragraph);
    // Tested before the workload phrase, so a paragraph holding both would be cyan.
    if (contains(joined, "identity is not deployment metadata")) {
      rtWriteHighVoltageParagraph(out, paragraph, rtCyan);
    } else if (contains(joined, "workload relationships remain inside vorn life")) {
      rtWriteHighVoltageParagraph(out, paragraph, rtGreen);
    } else {
      rtWriteNarrative(out, paragraph);
    }
  }
}

bool rtIsRelationshipDriftFamily(const std::vector<std::string>& lines, size_t index) {
  static constexpr std::array<std::string_view, 7> kFamilies = {
      "Quality drift",        "GPU execution drift",          "Economics drift", "Fabric drift",
      "Evidence + adaptation drift", "Continuity + readiness drift", "Stability"};
  // Checked before the line is read, so an index at or past the end gives false.
  if (index >= lines.size()) return false;
  std::string_view text = trimSpace(lines[index]);
  // The trimmed line must equal a family title, letter case included; "fabric drift" and "QUALITY
  // DRIFT" stay ordinary lines.
  return std::find(kFamilies.begin(), kFamilies.end(), text) != kFamilies.end();
}

std::string_view rtRelationshipDriftFamilyColor(std::string_view title) {
  // Ignores letter case, unlike the family test, so "STABILITY" is green here although it would
  // not be recognised as a family title.
  return base::equalFold(trimSpace(title), "Stability") ? rtGreen : rtAmber;
}

std::string rtStyleRelationshipDerivationLine(std::string_view line) {
  if (rtBlank(line)) return {};
  std::string_view text = trimSpace(line);
  std::string out;
  out.reserve(line.size() + 32);
  // Must come before the condition words: "← derived from queue_pressure" contains "_pressure" and
  // would otherwise become bold cyan.
  if (startsWith(text, "← derived from")) {
    rtAppendSpaces(out, rtIndentation(line));
    out.append(rtMuted).append(text).append(rtReset);
    return out;
  }
  // The words are found anywhere in the lowered text, so "peer_intent_MISMATCH_Risk" matches
  // through "_risk". The original letter case is what gets written.
  if (containsAny(base::toLower(text),
                  {"_drift", "_pressure", "_risk", "_failed", "_degraded", "_congestion"})) {
    rtAppendSpaces(out, rtIndentation(line));
    out.append(rtBold).append(rtCyan).append(text).append(rtReset);
    return out;
  }
  return rtStyleLine(line);
}

void rtRenderAwarenessRelationshipSection(std::string& out, std::string_view name,
                                          const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtCyan);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (rtBlank(line)) {
      out.append("\n");
      continue;
    }
    if (rtIsRelationshipDriftFamily(lines, i)) {
      std::string_view title = trimSpace(line);
      std::string_view colour = rtRelationshipDriftFamilyColor(title);
      // Title and rule together fill 38 columns, with at least 8 marks: a title of 19 characters
      // gets 19, and one of 27 gets 11. The cast keeps the subtraction signed, so a title longer
      // than 38 goes negative and is raised to 8.
      int rule = std::max(38 - static_cast<int>(base::runeCount(title)), 8);
      // This blank line is added to any the body already has, so a title after a blank line stands
      // below two.
      out.append("\n");
      out.append("    ").append(colour).append("┏━━ ").append(rtBold).append(rtUnderline);
      // The reset ends bold and underline after the title but also clears the colour, which is why
      // the colour is written again for the rule.
      out.append(title).append(rtReset).append(colour).append(" ");
      rtAppendRepeat(out, "━", static_cast<size_t>(rule));
      out.append(rtReset).append("\n");
      continue;
    }
    out.append(rtStyleRelationshipDerivationLine(line)).append("\n");
  }
  out.append("\n");
}

// The relation prefixes are tested before the position, so a paragraph opening with "← triggered
// by" is muted and not bold. Position counts skipped blank lines, so the bold title appears only
// when the very first line holds text.
void rtRenderRelationshipRuleParagraph(std::string& out, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string_view text = trimSpace(line);
    if (text.empty()) continue;
    if (startsWith(text, "← triggered by")) {
      writeStyledTrimmed(out, line, rtMuted);
    } else if (startsWith(text, "→ acts on")) {
      writeStyledTrimmed(out, line, rtCyan);
    } else if (i > 0) {
      writeStyledTrimmed(out, line, rtWhite);
    } else {
      // The two codes are joined in a local string because the helper takes a single style view,
      // and the string outlives that call.
      std::string style(rtBold);
      style.append(rtWhite);
      writeStyledTrimmed(out, line, style);
    }
  }
  out.append("\n");
}

// Replaces the indentation of the paragraph with four columns, then draws a figure at fixed
// columns that depends on neither the text nor the section width. Nothing follows its last line
// end, so no blank line closes it.
void rtRenderRelationshipHandoff(std::string& out, const std::vector<std::string>& lines) {
  out.append("\n");
  for (const std::string& line : lines) {
    if (rtBlank(line)) continue;
    out.append("    ").append(rtBold).append(rtViolet).append(trimSpace(line)).append(rtReset);
    out.append("\n");
  }
  out.append("\n");
  rtAppendSpaces(out, 27);
  out.append(rtViolet).append("◆ BOUNDED RESPONSE").append(rtReset).append("\n");
  rtAppendSpaces(out, 34);
  out.append(rtCyan).append("┃").append(rtReset).append("\n");
  rtAppendSpaces(out, 34);
  out.append(rtGreen).append("▼").append(rtReset).append("\n");
  rtAppendSpaces(out, 27);
  out.append(rtBold).append(rtGreen).append("CONTINUITY + VORN LIFE").append(rtReset).append("\n");
}

void rtRenderResponseRelationshipSection(std::string& out, std::string_view name,
                                         const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtViolet);
  for (const std::vector<std::string>& paragraph : rtParagraphGroups(lines)) {
    std::string joined = joinedLower(paragraph);
    // Tested before the hand-off phrase, so a paragraph with both is treated as the opening and
    // draws no figure.
    if (contains(joined, "reflex rules are not policies")) {
      rtWriteHighVoltageOpeningSentence(
          out, paragraph, "Reflex rules are not policies; they are the Vorn's autonomous execution behavior.",
          rtViolet);
    } else if (contains(joined, "reflex behavior does not end execution")) {
      rtRenderRelationshipHandoff(out, paragraph);
    } else {
      rtRenderRelationshipRuleParagraph(out, paragraph);
    }
  }
}

void rtRenderContinuityRelationshipSection(std::string& out, std::string_view name,
                                           const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtGreen);
  for (const std::vector<std::string>& paragraph : rtParagraphGroups(lines)) {
    if (contains(joinedLower(paragraph), "they describe how this vorn's execution remains connected")) {
      rtWriteHighVoltageParagraph(out, paragraph, rtGreen);
    } else {
      rtRenderStructuredLines(out, paragraph, rtGreen);
      // The structured writer leaves no blank line after its lines, so the gap between paragraphs
      // is added here; the emphasised branch gets its gap from its own writer.
      out.append("\n");
    }
  }
}

}  // namespace vorn::presentation
