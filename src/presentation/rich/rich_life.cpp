/*
 * Turns parsed report sections into coloured terminal text by appending to a string the caller
 * owns, with no state kept between calls. A section renderer writes its header first, then usually
 * splits the lines into a leading narrative and the rest. The rest is searched for single facts,
 * split into titled groups, or ignored where the diagram is fixed. Rows are built strictly left to
 * right, so the order of the appends is the layout. The width argument of a section renderer
 * reaches only its header; diagrams, cards and boxes use fixed columns.
 */
#include "presentation/rich/rich_life.h"

#include <algorithm>

#include "base/text.h"
#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// The muted bar at column 6 that carries the glance diagram down its left side.
void glanceRail(std::string& out) {
  // No line end is written, so the caller has to finish the row. Counting from 0, the bar sits in
  // column 6 and the next text starts at column 7; an offset of 19 passed to indentedText after
  // the rail therefore lands in column 26.
  rtAppendSpaces(out, 6);
  out.append(rtMuted).append("│").append(rtReset);
}

// A line of n spaces followed by one coloured text.
void indentedText(std::string& out, size_t spaces, std::string_view colour, std::string_view text) {
  // The line end comes with the text, so this can only be the last piece of a row. After
  // glanceRail the spaces count from the rail, not from the left edge.
  rtAppendSpaces(out, spaces);
  out.append(colour).append(text).append(rtReset).append("\n");
}

// The first line whose trimmed text holds a decimal count directly followed by the phrase.
std::string findCountedPhrase(const std::vector<std::string>& lines, std::string_view phrase) {
  // The phrase has to be passed in lower case, because it is compared with a lower-cased copy of
  // each line. The result is the trimmed line in its own spelling, and is empty when no line
  // qualifies.
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    std::string lower = base::toLower(text);
    // A hit without a digit before it does not rule out the line, so the search resumes one byte
    // further on and a later hit can still qualify.
    for (size_t at = lower.find(phrase); at != std::string::npos; at = lower.find(phrase, at + 1)) {
      // The phrase brings its own leading space, so the byte before the hit is the last digit of
      // the count. In "2 healthy expectations" the phrase " healthy expectation" is found at 1 and
      // byte 0 is '2'. In "Evidence → healthy expectation" that byte belongs to the arrow, so the
      // line is passed over. The check for at > 0 keeps the index from wrapping below zero.
      if (at > 0 && lower[at - 1] >= '0' && lower[at - 1] <= '9') return std::string(text);
    }
  }
  return {};
}

// A titled list whose rows are the group's lines, trimmed and flattened to six spaces.
void writeFlatList(std::string& out, std::string_view heading, std::string_view colour,
                   const std::vector<std::string>& lines) {
  out.append("    ").append(rtBold).append(colour).append(heading).append(rtReset).append("\n");
  // Blank lines are not filtered here; one that is still in the group becomes a row of its own.
  for (const std::string& line : lines) {
    rtAppendSpaces(out, 6);
    rtAppendStyledLine(out, trimSpace(line)).append("\n");
  }
  out.append("\n");
}

// A group with a title this renderer does not know: its lines keep their own indentation.
void writeOtherGroup(std::string& out, std::string_view name, const std::vector<std::string>& lines) {
  // Lines that stand before the first subsection title arrive with an empty name. They get no
  // heading, but the closing blank row is still written.
  if (!name.empty()) {
    out.append("    ").append(rtBold).append(rtWhite).append(name).append(rtReset).append("\n");
  }
  for (const std::string& line : lines) rtAppendStyledLine(out, line).append("\n");
  out.append("\n");
}

}  // namespace

// Unlike the other section renderers this one does not split off a narrative: the input supplies
// only the continuity text and three counts, and all other rows are fixed. An empty input
// therefore still draws the full diagram.
void rtRenderGlance(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                    int width) {
  std::string continuity = rtFindContaining(lines, "continuity:");
  if (continuity.empty()) continuity = "continuity preserved";
  rtCounts counts = rtResponseCounts(lines);

  rtSectionHeader(out, name, width, rtCyan);
  rtNode(out, "◆", "AUTHORED EXECUTION CONTRACT", rtWhite, 2);
  glanceRail(out);
  indentedText(out, 2, rtGreen, "outcomes remain invariant");
  glanceRail(out);
  indentedText(out, 2, rtGreen, continuity);
  rtDownColor(out, 6, rtCyan);
  rtNode(out, "◉", "WORKLOAD EXECUTION INSIDE VORN LIFE", rtWhite, 2);
  rtDownColor(out, 6, rtCyan);
  rtNode(out, "◇", "AUTHORIZED REALIZATION + POLICY BOUNDS", rtBlue, 2);
  rtDownColor(out, 6, rtCyan);
  rtNode(out, "◉", "EXECUTION EVIDENCE", rtCyan, 2);
  // The rail writes no line end, so a row that holds nothing else needs one appended.
  glanceRail(out);
  out.append("\n");
  rtAppendSpaces(out, 6);
  out.append(rtMuted).append("├────").append(rtReset).append(" ");
  out.append(rtGreen).append("● HEALTHY EXPECTATION").append(rtReset).append("\n");
  glanceRail(out);
  indentedText(out, 16, rtOrange, "departure");
  glanceRail(out);
  indentedText(out, 19, rtOrange, "▼");
  glanceRail(out);
  indentedText(out, 13, rtOrange, "◈ MEANINGFUL DEPARTURE");
  glanceRail(out);
  indentedText(out, 19, rtViolet, "▼");
  glanceRail(out);
  rtAppendSpaces(out, 14);
  out.append(rtBold).append(rtViolet).append("◆ REFLEX EVALUATION").append(rtReset).append("\n");
  glanceRail(out);
  indentedText(out, 19, rtMuted, "│");
  glanceRail(out);
  // Eight spaces after the rail put the left corner in column 15 and the junction eleven columns
  // later, in column 26, right under the stem drawn with offset 19. Moving one of these offsets
  // means moving the others with it.
  indentedText(out, 8, rtMuted, "┌──────────┼──────────┐");
  glanceRail(out);
  // The arrowheads fall in columns 15, 26 and 37, under the corners and junction of the fork: each
  // gap of 10 plus the arrowhead itself makes a step of 11. A new colour replaces the one before,
  // so one reset at the end is enough.
  rtAppendSpaces(out, 8);
  out.append(rtCyan).append("▼");
  rtAppendSpaces(out, 10);
  out.append(rtBlue).append("▼");
  rtAppendSpaces(out, 10);
  out.append(rtRed).append("▼").append(rtReset).append("\n");
  glanceRail(out);
  rtAppendSpaces(out, 4);
  // The counts are inserted as text without padding, so a count of two digits pushes the labels to
  // its right by one column.
  out.append(rtBold).append(rtCyan).append("SCOPED ").append(counts.scoped).append(rtReset);
  out.append("   ").append(rtBold).append(rtBlue).append("MOVEMENT ").append(counts.movement);
  out.append(rtReset).append("   ").append(rtBold).append(rtRed).append("DECAY ");
  out.append(counts.decay).append(rtReset).append("\n");
  glanceRail(out);
  indentedText(out, 19, rtCyan, "│");
  glanceRail(out);
  rtAppendSpaces(out, 7);
  out.append(rtCyan).append("READINESS").append(rtReset).append(" ");
  out.append(rtMuted).append("→").append(rtReset).append(" ");
  out.append(rtGreen).append("CONTINUITY").append(rtReset).append(" ");
  out.append(rtMuted).append("→").append(rtReset).append(" ");
  out.append(rtGreen).append("ACCEPTANCE").append(rtReset).append("\n");
  glanceRail(out);
  rtAppendSpaces(out, 18);
  out.append("╱");
  rtAppendSpaces(out, 10);
  out.append("╲").append("\n");
  glanceRail(out);
  rtAppendSpaces(out, 11);
  out.append(rtWhite).append("continue").append(rtReset).append("   ");
  out.append(rtAmber).append("rollback/hold").append(rtReset).append("\n");
  // The corner is written at column 6 in place of a rail, which ends the bar. Thirty dashes then
  // fill columns 7 to 36 and bring the arrow to column 37.
  rtAppendSpaces(out, 6);
  out.append(rtMuted).append("└");
  rtAppendRepeat(out, "─", 30);
  out.append("↘");
  rtAppendSpaces(out, 6);
  out.append("↙").append(rtReset).append("\n");
  rtAppendSpaces(out, 32);
  out.append(rtBold).append(rtGreen).append("◎ CONTINUED VORN LIFE").append(rtReset).append("\n");
  out.append("\n");
}

void rtRenderAwareness(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                       int width) {
  rtSectionHeader(out, name, width, rtGreen);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  const std::vector<std::string>& rest = split.rest;
  // All details are looked up before drawing, and a lookup that finds nothing gives an empty
  // string. That drops only the detail row; the chain of stages is drawn in full either way. Lines
  // that match none of the lookups do not appear in the output.
  std::string evidence = rtFindContaining(rest, "execution evidence surface");
  // A plain search for the phrase would also match the flow line that names healthy expectations
  // without counting them, so this lookup demands a digit in front.
  std::string healthy = findCountedPhrase(rest, " healthy expectation");
  std::string departure = rtFindContaining(rest, "authored named departure");

  rtNode(out, "◉", "EXECUTION EVIDENCE", rtCyan, 4);
  if (!evidence.empty()) {
    std::string_view shown = evidence;
    // Only the part before the first separator belongs to the evidence row; without a separator
    // the whole line is shown. The view points into evidence, which outlives its use here.
    if (size_t dot = shown.find(" · "); dot != std::string_view::npos) shown = shown.substr(0, dot);
    indentedText(out, 8, rtMuted, shown);
  }
  rtDownColor(out, 8, rtCyan);
  rtNode(out, "●", "HEALTHY EXPECTATION", rtGreen, 4);
  if (!healthy.empty()) indentedText(out, 8, rtMuted, rtAfterDotOrWhole(healthy, "healthy"));
  indentedText(out, 8, rtOrange, "departure recognized");
  rtDownColor(out, 8, rtOrange);
  rtNode(out, "◈", "MEANINGFUL DEPARTURE", rtOrange, 4);
  if (!departure.empty()) {
    // The tag needs a number, so a departure line such as "several authored named departures"
    // skips it and shows only its text. The wording of the tag is fixed and stays plural for a
    // count of 1.
    std::string count = rtLeadingCount(departure);
    if (!count.empty()) {
      indentedText(out, 8, rtMuted, "│");
      rtAppendSpaces(out, 8);
      out.append(rtOrange).append("├──╼ ").append(rtReset);
      out.append(rtOrange).append(rtBold).append("[ ").append(count).append(" NAMED DEPARTURES");
      out.append(" ]").append(rtReset).append("\n");
    }
    indentedText(out, 8, rtWhite, departure);
  }
  rtDownColor(out, 8, rtViolet);
  rtNode(out, "◆", "REFLEX EVALUATION", rtViolet, 4);
  std::string flow = rtFindContaining(rest, "evidence → healthy expectation");
  // The blank row belongs to the flow line and is written only together with it, so a section
  // without one does not end in two empty rows.
  if (!flow.empty()) {
    out.append("\n");
    indentedText(out, 4, rtCyan, flow);
  }
  out.append("\n");
}

void rtRenderPreservation(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  // Groups are drawn in the order they come in, and a title must match exactly to get its own
  // layout. Any other title, and the untitled group, falls through to writeOtherGroup, so its
  // lines are still shown.
  for (const rtSubsectionGroup& group : rtSubsectionGroups(split.rest)) {
    if (group.name == "Execution life") {
      writeFlatList(out, "◇ EXECUTION LIFE", rtBlue, group.lines);
    } else if (group.name == "Authored execution") {
      rtFactPanel(out, "◆", group.name, group.lines, rtCyan);
      out.append("\n");
      rtDownColor(out, 8, rtGreen);
      out.append("\n");
    } else if (group.name == "Stable execution identity") {
      writeFlatList(out, "● STABLE EXECUTION IDENTITY", rtWhite, group.lines);
    } else if (group.name == "Outcomes that remain invariant") {
      rtFactPanel(out, "◆", group.name, group.lines, rtGreen);
      out.append("\n");
    } else {
      writeOtherGroup(out, group.name, group.lines);
    }
  }
}

void rtRenderContractLives(std::string& out, std::string_view name,
                           const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtBlue);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  // Connectors are written as part of the branch above them, so a missing group takes its arrow
  // along and the remaining blocks still follow one another.
  for (const rtSubsectionGroup& group : rtSubsectionGroups(split.rest)) {
    if (group.name == "Authorized realization") {
      writeFlatList(out, "◇ AUTHORIZED REALIZATION", rtBlue, group.lines);
      rtDownColor(out, 8, rtCyan);
      out.append("\n");
    } else if (group.name == "Workload execution surfaces") {
      writeFlatList(out, "● WORKLOAD EXECUTION SURFACES", rtWhite, group.lines);
      rtDownColor(out, 8, rtCyan);
      out.append("\n");
    } else if (group.name == "Workload protection + binding") {
      rtRenderBindingPanel(out, group.lines);
      out.append("\n");
      rtDownColor(out, 8, rtGreen);
      out.append("\n");
    } else if (group.name == "Network realization + policy bounds") {
      writeFlatList(out, "◇ NETWORK + POLICY BOUNDS", rtBlue, group.lines);
    } else if (group.name.empty()) {
      // Untitled lines are boxed as a statement here, whereas rtRenderPreservation prints them
      // plainly. This branch has to stay ahead of the final else, which would accept an empty name
      // too.
      rtAuthorityStatement(out, group.lines);
      out.append("\n");
    } else {
      writeOtherGroup(out, group.name, group.lines);
    }
  }
}

void rtRenderResponse(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                      int width) {
  rtSectionHeader(out, name, width, rtViolet);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  // The counts come from the same lines that are listed below the cards, so a count shown on a
  // card can appear again among the facts.
  rtCounts counts = rtResponseCounts(split.rest);
  rtAppendSpaces(out, 23);
  out.append(rtBold).append(rtViolet).append("◆ AUTHORIZED RESPONSE").append(rtReset).append("\n");
  indentedText(out, 32, rtMuted, "│");
  indentedText(out, 14, rtMuted, "┌────────────────┼────────────────┐");
  rtAppendSpaces(out, 14);
  out.append(rtCyan).append("▼");
  rtAppendSpaces(out, 16);
  out.append(rtBlue).append("▼");
  rtAppendSpaces(out, 16);
  out.append(rtRed).append("▼").append(rtReset).append("\n");
  out.append("\n");
  rtResponseCards(out, counts.scoped, counts.movement, counts.decay);
  out.append("\n");
  for (const std::string& fact : rtResponseFacts(split.rest)) {
    rtAppendStyledLine(out, fact).append("\n");
  }
  out.append("\n");
}

void rtResponseCards(std::string& out, std::string_view scoped, std::string_view movement,
                     std::string_view decay) {
  // An inner width of 14 plus two borders makes a card 16 columns wide. With the indent of 7 and
  // gaps of 3 the cards start at columns 7, 26 and 45.
  std::vector<std::string> s = rtCardLines("SCOPED", scoped, rtCyan, 14);
  std::vector<std::string> m = rtCardLines("MOVEMENT", movement, rtBlue, 14);
  std::vector<std::string> d = rtCardLines("DECAY", decay, rtRed, 14);
  // A terminal cannot go back up, so the cards are interleaved row by row. The bound of 4 has to
  // match the number of lines rtCardLines returns, as the vectors are indexed without a check.
  for (size_t i = 0; i < 4; ++i) {
    rtAppendSpaces(out, 7);
    out.append(s[i]);
    rtAppendSpaces(out, 3);
    out.append(m[i]);
    rtAppendSpaces(out, 3);
    out.append(d[i]).append("\n");
  }
}

std::vector<std::string> rtCardLines(std::string_view title, std::string_view value,
                                     std::string_view colour, int width) {
  // A negative width would turn into a huge unsigned repeat count for the border, so it is taken
  // as 0.
  size_t inner = width > 0 ? static_cast<size_t>(width) : 0;
  auto border = [&](std::string_view left, std::string_view right) {
    std::string line(colour);
    line.append(left);
    rtAppendRepeat(line, "─", inner);
    line.append(right).append(rtReset);
    return line;
  };
  // The reset after each border keeps bold off the frame, and the colour has to be set again for
  // the right border because the reset cleared it. A text wider than the card is not cut: it
  // pushes the right border of its own row outwards.
  auto row = [&](std::string_view text) {
    std::string line(colour);
    line.append("│").append(rtReset).append(rtBold).append(colour);
    line.append(rtCenterVisible(text, width)).append(rtReset);
    line.append(colour).append("│").append(rtReset);
    return line;
  };
  return {border("╭", "╮"), row(title), row(value), border("╰", "╯")};
}

void rtRenderTransition(std::string& out, std::string_view name,
                        const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtBlue);
  // Only the narrative is taken from the input. The flow lines after it are dropped, because the
  // diagram below draws the whole flow itself.
  rtWriteNarrative(out, rtLeadingNarrative(lines).lead);

  rtAppendSpaces(out, 4);
  out.append(rtBold).append(rtWhite).append("CURRENT EXECUTION ●").append(rtReset).append(rtMuted);
  // The bullet stands in column 22, so 28 dashes fill columns 23 to 50 and the corner lands in
  // column 51. The next row repeats the same 22 and 28 to place its two bars under the bullet and
  // the corner.
  rtAppendRepeat(out, "─", 28);
  out.append("┐").append(rtReset).append("\n");
  rtAppendSpaces(out, 22);
  out.append(rtMuted).append("│");
  rtAppendSpaces(out, 28);
  out.append("│").append(rtReset).append("\n");
  rtAppendSpaces(out, 22);
  out.append(rtMuted).append("└────").append(rtReset).append(" ");
  out.append(rtBold).append(rtBlue).append("candidate execution ○").append(rtReset).append("\n");
  indentedText(out, 38, rtCyan, "│");
  indentedText(out, 34, rtCyan, "readiness");
  indentedText(out, 38, rtCyan, "│");
  indentedText(out, 34, rtGreen, "continuity");
  indentedText(out, 38, rtGreen, "│");
  indentedText(out, 34, rtGreen, "acceptance");
  rtAppendSpaces(out, 35);
  out.append(rtMuted).append("╱");
  rtAppendSpaces(out, 8);
  out.append("╲").append(rtReset).append("\n");
  rtAppendSpaces(out, 28);
  out.append(rtGreen).append("continue").append(rtReset);
  rtAppendSpaces(out, 6);
  out.append(rtRed).append("failure / uncertainty").append(rtReset).append("\n");
  indentedText(out, 50, rtAmber, "│");
  indentedText(out, 45, rtAmber, "rollback / hold");
  indentedText(out, 50, rtAmber, "│");
  indentedText(out, 42, rtAmber, "corrective re-entry");
  out.append("\n");
}

void rtRenderBounds(std::string& out, std::string_view name, const std::vector<std::string>& lines,
                    int width) {
  rtSectionHeader(out, name, width, rtAmber);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  rtBoundFactLists facts = rtBoundFacts(split.rest);

  rtAppendSpaces(out, 25);
  out.append(rtBold).append(rtViolet).append("◆ REFLEX EVALUATION").append(rtReset).append("\n");
  indentedText(out, 34, rtMuted, "│");
  // The left corner is in column 19, the junction in column 34 under the stem, and the right
  // corner in column 49; the 29 spaces in the next row keep its second bar in column 49.
  indentedText(out, 19, rtMuted, "┌──────────────┴──────────────┐");
  rtAppendSpaces(out, 19);
  out.append(rtMuted).append("│");
  rtAppendSpaces(out, 29);
  out.append("│").append(rtReset).append("\n");

  // Each column starts with its heading, so both headings appear even when no facts were found.
  std::vector<std::string> left;
  left.push_back(std::string(rtBold).append(rtAmber).append("REFLEX SAFETY").append(rtReset));
  for (const std::string& fact : facts.safety) {
    left.push_back(std::string(rtAmber).append(fact).append(rtReset));
  }
  std::vector<std::string> right;
  right.push_back(std::string(rtBold).append(rtBlue).append("OPERATIONAL OVERRIDE").append(rtReset));
  for (const std::string& fact : facts.override) {
    right.push_back(std::string(rtBlue).append(fact).append(rtReset));
  }
  // The lists may differ in length and their entries already carry colour codes, so the helper has
  // to fill the gaps and pad by visible width. The left column is 32 wide.
  rtTwoColumns(out, left, right, 32);

  indentedText(out, 19, rtMuted, "└──────────────┬──────────────┘");
  indentedText(out, 34, rtMuted, "│");
  indentedText(out, 27, rtMuted, "bounds whether / how");
  indentedText(out, 29, rtMuted, "response may act");
  indentedText(out, 34, rtViolet, "▼");
  rtAppendSpaces(out, 25);
  out.append(rtBold).append(rtViolet).append("◆ AUTHORIZED RESPONSE").append(rtReset).append("\n");
  out.append("\n");
}

void rtRenderContinuation(std::string& out, std::string_view name,
                          const std::vector<std::string>& lines, int width, std::string_view label) {
  rtSectionHeader(out, name, width, rtGreen);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  for (const std::string& line : split.rest) {
    std::string_view text = trimSpace(line);
    // The closing loop below draws the contract flow again, so its text form is left out wherever
    // the phrase occurs in the line. Blank lines are dropped too, which packs the references
    // together. The test uses the trimmed text, but the line is printed with its own indentation.
    if (text.empty() || base::contains(text, "authored contract →")) continue;
    rtAppendStyledLine(out, line).append("\n");
  }
  out.append("\n");
  rtAppendSpaces(out, 25);
  out.append(rtBold).append(rtGreen).append("◎ CONTINUED VORN LIFE").append(rtReset).append("\n");
  indentedText(out, 34, rtMuted, "│");
  indentedText(out, 25, rtWhite, "authored contract");
  indentedText(out, 34, rtCyan, "↓");
  indentedText(out, 26, rtWhite, "execution truth");
  indentedText(out, 34, rtCyan, "↓");
  indentedText(out, 27, rtAmber, "bounded change");
  indentedText(out, 34, rtGreen, "↓");
  rtAppendSpaces(out, 25);
  out.append(rtBold).append(rtGreen).append("continued life ─────↺").append(rtReset).append("\n");
  // Without a label the output ends at the loop, with no blank row and no empty box.
  if (label.empty()) return;

  out.append("\n");
  rtAppendSpaces(out, 20);
  out.append(rtGreen).append("┏");
  rtAppendRepeat(out, "━", 48);
  out.append("┓").append(rtReset).append("\n");
  rtAppendSpaces(out, 20);
  out.append(rtGreen).append("┃").append(rtReset).append(rtBold).append(rtWhite);
  // The label is centred in the 48 columns between the borders but not shortened. One of 50
  // columns moves the right border of this row two columns past the corners.
  out.append(rtCenterVisible(label, 48)).append(rtReset);
  out.append(rtGreen).append("┃").append(rtReset).append("\n");
  // Styled before centring, which works because only visible columns are counted: 19 for the name
  // and 21 for the rest make 40, leaving 4 spaces on each side of 48.
  std::string anchor(rtGreen);
  anchor.append("CONTINUED VORN LIFE").append(rtReset).append(rtMuted);
  anchor.append("  •  remains the Vorn").append(rtReset);
  rtAppendSpaces(out, 20);
  out.append(rtGreen).append("┃").append(rtReset).append(rtCenterVisible(anchor, 48));
  out.append(rtGreen).append("┃").append(rtReset).append("\n");
  rtAppendSpaces(out, 20);
  out.append(rtGreen).append("┗");
  rtAppendRepeat(out, "━", 48);
  out.append("┛").append(rtReset).append("\n");
}

void rtFactPanel(std::string& out, std::string_view glyph, std::string_view title,
                 const std::vector<std::string>& lines, std::string_view colour) {
  static constexpr rtPanelGlyphs kRounded{"─", "│", "╭", "╮", "╰", "╯"};
  // 46 is the smallest inner width, not a fixed one; a longer row widens the whole panel. The
  // title is upper-cased here, so callers can pass the group name as it was matched.
  rtWritePanel(out, std::string(glyph).append(" ").append(base::toUpper(title)), lines, colour, kRounded, 46);
}

std::string rtLeadingCount(std::string_view text) {
  std::string_view trimmed = trimSpace(text);
  size_t n = 0;
  while (n < trimmed.size() && trimmed[n] >= '0' && trimmed[n] <= '9') ++n;
  // Copied into a string because the view refers to the caller's text. If the first character is
  // not a digit, n is still 0 and the result is empty, which rtRenderAwareness reads as having no
  // count.
  return std::string(trimmed.substr(0, n));
}

}  // namespace vorn::presentation
