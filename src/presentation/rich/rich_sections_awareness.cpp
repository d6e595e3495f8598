/*
 * Renders the awareness composition and response sections of the rich terminal output. Both
 * renderers follow one path: section header, lead paragraph, then the remaining lines split at
 * fixed titles and drawn group by group in the colour of the title. The response renderer also
 * draws a fixed diagram and three class cards between the lead and the blocks, whatever the lines
 * say. No state is kept between calls; everything is appended in order to the caller's string, so
 * the order of calls is the order on screen.
 */
#include <algorithm>
#include <initializer_list>

#include "base/text.h"
#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_sections.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::trimSpace;

// Titles are matched exactly after trimming, including letter case and the middle dot. A heading
// worded differently becomes an ordinary line of the group above it.
constexpr std::string_view kNamedDrift = "NAMED DRIFT";
constexpr std::string_view kHealthyBaselines = "HEALTHY BASELINES";
constexpr std::string_view kSignalsUsed = "SIGNALS USED BY EXECUTION";
constexpr std::string_view kMeasuredValues = "MEASURED VALUES · EVIDENCE";

// These serve both as the titles that split the response text and as the labels on the cards, so
// changing one changes both.
constexpr std::string_view kScopedCorrection = "SCOPED CORRECTION";
constexpr std::string_view kMovement = "MOVEMENT";
constexpr std::string_view kDecay = "DECAY";

// Columns between the two borders of a card. "SCOPED CORRECTION" takes 17 of the 18, and a longer
// label would push the right border out, because centring does not cut text.
constexpr int kCardWidth = 18;

bool isAwarenessTitle(std::string_view trimmed) {
  return trimmed == kNamedDrift || trimmed == kHealthyBaselines || trimmed == kSignalsUsed ||
         trimmed == kMeasuredValues;
}

bool isResponseClassTitle(std::string_view trimmed) {
  return trimmed == kScopedCorrection || trimmed == kMovement || trimmed == kDecay;
}

std::string_view awarenessGroupColor(std::string_view title) {
  if (title == kNamedDrift) return rtOrange;
  if (title == kHealthyBaselines) return rtGreen;
  if (title == kSignalsUsed) return rtBlue;
  // Measured values take this colour; untitled groups are drawn elsewhere and do not reach this
  // function.
  return rtCyan;
}

std::string_view responseBlockColor(std::string_view title) {
  if (title == kDecay) return rtRed;
  if (title == kMovement) return rtBlue;
  if (title == kScopedCorrection) return rtCyan;
  // Reached only when a caller passes a title other than the three classes, which
  // rtSplitResponseBlocks does not produce.
  return rtWhite;
}

void appendBadge(std::string& out, std::string_view word) {
  out.append(rtCyan).append(rtBold).append("[ ").append(word).append(" ]").append(rtReset);
}

/// A title followed by a heavy rule of at least `least` glyphs, padded toward `span`.
size_t ruleLength(std::string_view title, size_t span, size_t least) {
  // Counts code points because the middle dot in one title is two bytes. "MEASURED VALUES ·
  // EVIDENCE" has 26, which leaves 16 of a span of 42.
  size_t n = base::runeCount(title);
  // Adding before comparing keeps the unsigned subtraction from wrapping on a title longer than
  // the span. With span 42 and least 6, a title of 36 still gets 42 - 36 = 6, and from 37 on the
  // minimum applies.
  return n + least > span ? least : span - n;
}

void writeAwarenessGroup(std::string& out, const rtVisualGroup& group) {
  std::string_view colour = awarenessGroupColor(group.name);
  out.append("\n");
  out.append("    ").append(colour).append("┏━━ ").append(rtBold).append(group.name).append(rtReset);
  // The reset after the bold title also cleared the colour, so it is set again for the rule.
  out.append(colour).append(" ");
  rtAppendRepeat(out, "━", ruleLength(group.name, 42, 6));
  out.append(rtReset).append("\n\n");
  if (group.name == kMeasuredValues) rtRenderEvidenceSourceBadges(out, group.lines);
  rtRenderNestedVisualGroups(out, group.lines, colour);
  out.append("    ").append(colour).append("┗");
  rtAppendRepeat(out, "━", 52);
  out.append(rtReset).append("\n");
}

}  // namespace

std::vector<rtVisualGroup> rtSplitMajorVisualGroups(const std::vector<std::string>& lines) {
  std::vector<rtVisualGroup> groups;
  for (const std::string& line : rtTrimOuterBlank(lines)) {
    std::string_view trimmed = trimSpace(line);
    if (isAwarenessTitle(trimmed)) {
      // A repeated title starts another group, and a title with no lines under it still gives an
      // empty one. The text is copied because the view points into a line that lasts only as long
      // as the loop.
      groups.push_back(rtVisualGroup{std::string(trimmed), {}});
      continue;
    }
    // The first line is never blank, so a blank line always has a group to join.
    if (groups.empty()) groups.emplace_back();
    groups.back().lines.push_back(line);
  }
  return groups;
}

void rtRenderNestedVisualGroups(std::string& out, const std::vector<std::string>& lines,
                                std::string_view colour) {
  // The order of the tests matters: a line that is both a lens hint and a subheading is drawn as a
  // hint. The subheading test takes the whole list and the index, not the line alone. Flow-only
  // lines reach the last branch, where rtAppendStyledLine adds nothing, so they show as empty
  // lines.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (rtBlank(line)) {
      out.append("\n");
    } else if (rtIsLensHint(line)) {
      rtRenderLensHint(out, line);
    } else if (rtGenericSubheading(lines, i)) {
      out.append("      ").append(colour).append("├─ ").append(rtReset);
      out.append(rtBold).append(rtUnderline).append(rtWhite).append(trimSpace(line)).append(rtReset);
      out.append("\n");
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
}

void rtRenderEvidenceSourceBadges(std::string& out, const std::vector<std::string>& lines) {
  // All three words must stand in the same line, in any letter case; spread over several lines
  // they do not count. Without such a line nothing is written, not even the spacing.
  bool namesAllSources = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    std::string lower = base::toLower(line);
    return contains(lower, "runtime") && contains(lower, "sdk") && contains(lower, "provider");
  });
  if (!namesAllSources) return;
  out.append("      ");
  appendBadge(out, "RUNTIME");
  out.append("  ");
  appendBadge(out, "SDK");
  out.append("  ");
  appendBadge(out, "PROVIDER");
  out.append("\n\n");
}

std::vector<rtResponseBlock> rtSplitResponseBlocks(const std::vector<std::string>& lines) {
  std::vector<rtResponseBlock> blocks;
  for (const std::string& line : lines) {
    std::string_view trimmed = trimSpace(line);
    if (isResponseClassTitle(trimmed)) {
      blocks.push_back(rtResponseBlock{std::string(trimmed), {}});
    } else if (!blocks.empty()) {
      // Blank lines are kept, also at the end of a block, and the renderer draws each as a bare
      // piece of rail.
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

std::array<std::string, 3> rtSingleCardLines(std::string_view title, std::string_view colour,
                                             int width) {
  // A negative width would turn into a huge count when converted to size_t, so it becomes 0.
  size_t span = width > 0 ? static_cast<size_t>(width) : 0;
  std::array<std::string, 3> rows;
  rows[0].append(colour).append("╭");
  rtAppendRepeat(rows[0], "─", span);
  rows[0].append("╮").append(rtReset);
  // The reset and second colour keep the border in normal weight and only the title bold. Each row
  // ends in a reset, so cards can be joined side by side.
  rows[1].append(colour).append("│").append(rtReset).append(rtBold).append(colour);
  rows[1].append(rtCenterVisible(title, width)).append(rtReset).append(colour).append("│").append(rtReset);
  rows[2].append(colour).append("╰");
  rtAppendRepeat(rows[2], "─", span);
  rows[2].append("╯").append(rtReset);
  return rows;
}

void rtResponseClassCards(std::string& out) {
  const std::array<std::array<std::string, 3>, 3> cards = {
      rtSingleCardLines(kScopedCorrection, rtCyan, kCardWidth),
      rtSingleCardLines(kMovement, rtBlue, kCardWidth),
      rtSingleCardLines(kDecay, rtRed, kCardWidth),
  };
  // Cards are written a row at a time across all three, since terminal output runs line by line.
  // Each row is 3 × (2 + 20) = 66 columns wide.
  for (size_t row = 0; row < 3; ++row) {
    for (const std::array<std::string, 3>& card : cards) out.append("  ").append(card[row]);
    out.append("\n");
  }
}

void rtRenderResponseBlock(std::string& out, std::string_view title,
                           const std::vector<std::string>& lines) {
  std::string_view colour = responseBlockColor(title);
  out.append("  ").append(colour).append("┏━━ ").append(rtBold).append(title).append(rtReset);
  out.append(colour).append(" ");
  // MOVEMENT, with 8 letters, gets a rule of 48 - 8 = 40 glyphs.
  rtAppendRepeat(out, "━", ruleLength(title, 48, 8));
  out.append(rtReset).append("\n");
  for (const std::string& line : lines) {
    std::string_view trimmed = trimSpace(line);
    out.append("  ").append(colour);
    if (trimmed.empty()) {
      out.append("┃").append(rtReset);
    } else if (base::startsWith(trimmed, "→")) {
      out.append("┃  ").append(rtBold).append(colour).append(trimmed).append(rtReset);
    } else if (base::startsWith(base::toLower(trimmed), "because ")) {
      out.append("┃  ").append(rtMuted).append(trimmed).append(rtReset);
    } else {
      // The text is passed without its indentation, so rtAppendStyledLine styles it as an
      // unindented line. The reset first ends the rail colour.
      rtAppendStyledLine(out.append("┃  ").append(rtReset), trimmed);
    }
    out.append("\n");
  }
  out.append("  ").append(colour).append("┗");
  rtAppendRepeat(out, "━", 54);
  out.append(rtReset).append("\n\n");
}

void rtRenderAwarenessComposition(std::string& out, std::string_view name,
                                  const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtCyan);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  // The block titles are all capitals, so one that follows the lead text ends the lead and opens
  // the rest. At most one group is untitled, and it comes first: it holds the lines before the
  // first title.
  for (const rtVisualGroup& group : rtSplitMajorVisualGroups(split.rest)) {
    if (group.name.empty()) {
      rtRenderStructuredLines(out, group.lines, rtWhite);
    } else {
      writeAwarenessGroup(out, group);
    }
  }
  out.append("\n");
}

void rtRenderGenericResponseSection(std::string& out, std::string_view name,
                                    const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtViolet);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);

  rtAppendSpaces(out, 23);
  out.append(rtBold).append(rtViolet).append("◆ AUTHORIZED RESPONSE").append(rtReset).append("\n");
  rtAppendSpaces(out, 32);
  out.append(rtMuted).append("│").append(rtReset).append("\n");
  rtAppendSpaces(out, 14);
  // The corner, the cross and the far corner stand at columns 14, 31 and 48, each 16 dashes apart.
  // The arrows below use the same indentation and gaps and must change with them.
  out.append(rtMuted).append("┌");
  rtAppendRepeat(out, "─", 16);
  out.append("┼");
  rtAppendRepeat(out, "─", 16);
  out.append("┐").append(rtReset).append("\n");
  rtAppendSpaces(out, 14);
  // The arrow colours follow the cards from left to right. Each new foreground colour replaces the
  // one before, so a single reset at the end is enough.
  out.append(rtCyan).append("▼");
  rtAppendSpaces(out, 16);
  out.append(rtBlue).append("▼");
  rtAppendSpaces(out, 16);
  out.append(rtRed).append("▼").append(rtReset).append("\n\n");

  rtResponseClassCards(out);
  out.append("\n");
  // Lines between the lead and the first class title, such as a row of counts, are not drawn,
  // because the splitter leaves them out.
  for (const rtResponseBlock& block : rtSplitResponseBlocks(split.rest)) {
    rtRenderResponseBlock(out, block.name, block.lines);
  }
  out.append("\n");
}

}  // namespace vorn::presentation
