/*
 * Builds styled terminal text out of plain report lines. One group of functions appends coloured
 * lines, frames, columns and panels to a string the caller owns; another classifies lines by their
 * glyphs, letter case or wording, and splits or filters them into the lists that the writers take.
 * Layout depends on rtVisibleWidth, which leaves style sequences out of the count, so padding is
 * worked out from what is seen and not from byte length. No state is kept between calls, and a
 * style is normally closed with rtReset by the function that opened it.
 */
#include "presentation/rich/rich_primitives.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "presentation/rich/rich_pattern.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::trimSpace;

constexpr std::string_view kDotSeparator = " · ";
constexpr std::string_view kArrowSeparator = " → ";

bool isFlowGlyph(char32_t r) {
  switch (r) {
    case U'←':
    case U'↑':
    case U'→':
    case U'↓':
    case U'↺':
    case U'─':
    case U'│':
    case U'▲':
    case U'▼':
      return true;
    default:
      return false;
  }
}

void appendTrimmed(std::vector<std::string>& out, std::string_view line) {
  out.emplace_back(trimSpace(line));
}

// Copies the half-open range [from, to). Callers must keep from <= to <= lines.size(), since
// nothing is checked here.
std::vector<std::string> slice(const std::vector<std::string>& lines, size_t from, size_t to) {
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                  lines.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

// Counts one column for each decoded character outside style sequences, so "\x1b[1mab\x1b[0m" has
// width 2. Characters that a terminal draws two columns wide still count as one, and an escape
// that starts no style sequence is counted too.
size_t rtVisibleWidth(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = ansiEscapeMatchLength(text, i);
    if (n > 0) {
      i += n;
      continue;
    }
    i += base::decodeRune(text, i).width;
    ++count;
  }
  return count;
}

void rtAppendSpaces(std::string& out, size_t n) { out.append(n, ' '); }

void rtAppendRepeat(std::string& out, std::string_view glyph, size_t n) {
  for (size_t i = 0; i < n; ++i) out.append(glyph);
}

// Only leading spaces count. A line indented with a tab has indentation 0 here.
size_t rtIndentation(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

bool rtBlank(std::string_view line) { return trimSpace(line).empty(); }

void rtSectionHeader(std::string& out, std::string_view name, int width, std::string_view colour) {
  // The rule takes what the name leaves: width 80 and a 10-character name give 62. The minimum of
  // 8 also keeps the value from going negative before the cast to size_t. The name is measured
  // with runeCount, so style sequences inside it would shorten the rule.
  int rule = width - static_cast<int>(base::runeCount(name)) - 8;
  if (rule < 8) rule = 8;
  out.append("\n");
  out.append(colour).append(rtBold).append("◆  ").append(name).append(rtReset);
  out.append("  ").append(rtMuted);
  rtAppendRepeat(out, "━", static_cast<size_t>(rule));
  out.append(rtReset).append("\n");
  out.append(rtMuted).append("   ━━━").append(rtReset).append("\n");
  out.append("\n");
}

void rtRenderLifeSpine(std::string& out, int width) {
  // All four glyphs share this indent, which keeps the spine vertical: width 80 gives 40, and
  // narrow widths stop at 12.
  size_t s = static_cast<size_t>(std::max(width / 2, 12));
  out.append("\n");
  rtAppendSpaces(out, s);
  out.append(rtMuted).append("┃").append(rtReset).append("\n");
  rtAppendSpaces(out, s);
  out.append(rtCyan).append(rtBold).append("◆").append(rtReset).append("\n");
  rtAppendSpaces(out, s);
  out.append(rtCyan).append("┃").append(rtReset).append("\n");
  rtAppendSpaces(out, s);
  out.append(rtCyan).append("▼").append(rtReset).append("\n");
}

// Writes one framed row, padding the content to innerWidth columns. With innerWidth 20 and 5
// visible characters the gap is 15: left-aligned that is 1 space before and 14 after, centred it
// is 7 and 8. Content is never cut, so longer content pushes the right border outwards.
void rtFrameLine(std::string& out, std::string_view content, int innerWidth, bool centred) {
  int gap = innerWidth - static_cast<int>(rtVisibleWidth(content));
  // Both clamps matter because the paddings are cast to size_t, where a negative value would
  // become a huge space count.
  if (gap < 0) gap = 0;
  int left = 1;
  int right = gap - 1;
  if (centred) {
    left = gap / 2;
    right = gap - left;
  }
  if (right < 0) right = 0;
  out.append(rtCyan).append("┃").append(rtReset);
  rtAppendSpaces(out, static_cast<size_t>(left));
  out.append(content);
  rtAppendSpaces(out, static_cast<size_t>(right));
  out.append(rtCyan).append("┃").append(rtReset).append("\n");
}

// Puts a space between characters, turning "ABC" into "A B C". It steps by whole decoded
// characters so multi-byte ones stay intact. A style sequence in the text would be broken apart,
// so styling has to be added afterwards.
std::string rtSpaced(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    size_t width = base::decodeRune(text, i).width;
    if (i > 0) out.push_back(' ');
    out.append(text.substr(i, width));
    i += width;
  }
  return out;
}

void rtNode(std::string& out, std::string_view glyph, std::string_view label, std::string_view colour,
            size_t indent) {
  rtAppendSpaces(out, indent);
  out.append(rtBold).append(colour).append(glyph).append(" ").append(label).append(rtReset);
  out.append("\n");
}

// The colour stays open across the line break and the second indent, and is reset only after the
// arrow head.
void rtDownColor(std::string& out, size_t indent, std::string_view colour) {
  rtAppendSpaces(out, indent);
  out.append(colour).append("│").append("\n");
  rtAppendSpaces(out, indent);
  out.append("▼").append(rtReset).append("\n");
}

std::string rtCenterVisible(std::string_view text, int width) {
  int visible = static_cast<int>(rtVisibleWidth(text));
  // Text that already fills the width comes back unchanged, which also keeps the paddings below
  // from being negative. An odd remainder goes to the right: 3 visible characters in width 10 get
  // 3 spaces before and 4 after.
  if (visible >= width) return std::string(text);
  int left = (width - visible) / 2;
  int right = width - visible - left;
  std::string out;
  out.reserve(text.size() + static_cast<size_t>(width));
  rtAppendSpaces(out, static_cast<size_t>(left));
  out.append(text);
  rtAppendSpaces(out, static_cast<size_t>(right));
  return out;
}

// Outer blank lines are dropped and inner ones kept as bare line breaks. The closing blank line is
// written only when there was some text, so empty input adds nothing.
void rtWriteNarrative(std::string& out, const std::vector<std::string>& lines) {
  std::vector<std::string> body = rtTrimOuterBlank(lines);
  for (const std::string& line : body) {
    if (rtBlank(line)) {
      out.append("\n");
      continue;
    }
    out.append(rtWhite).append(line).append(rtReset).append("\n");
  }
  if (!body.empty()) out.append("\n");
}

void rtWriteEmphasizedLine(std::string& out, std::string_view line, std::string_view colour,
                           bool underline) {
  if (rtBlank(line)) return;
  // The indent is written before any style is opened, so an underline covers the text alone.
  rtAppendSpaces(out, rtIndentation(line));
  out.append(rtBold).append(colour);
  if (underline) out.append(rtUnderline);
  out.append(trimSpace(line)).append(rtReset).append("\n");
}

// Picks one of three styles for a line and adds no line break. Blank lines and lines made only of
// flow glyphs append nothing, not even their indent. The order of the tests matters: the heading
// test needs a line without a colon, so labelled lines fall through to the next one.
std::string& rtAppendStyledLine(std::string& out, std::string_view line) {
  std::string_view text = trimSpace(line);
  if (text.empty() || rtFlowOnly(text)) return out;
  size_t indent = rtIndentation(line);
  rtAppendSpaces(out, indent);
  size_t colon = text.find(':');
  // A heading is a line indented by at most 2 spaces, with no colon and no closing full stop. It
  // is set in bold.
  if (indent <= 2 && !base::endsWith(text, ".") && colon == std::string_view::npos) {
    out.append(rtBold).append(rtWhite).append(text).append(rtReset);
    return out;
  }
  // A short label is coloured apart from its value: "State: ready" becomes a blue "State:" and a
  // white " ready". The limit of 34 characters includes the colon, so a long sentence that happens
  // to contain one stays plain white.
  if (colon != std::string_view::npos && colon > 0 &&
      base::runeCount(text.substr(0, colon + 1)) <= 34) {
    out.append(rtBlue).append(text.substr(0, colon + 1)).append(rtReset);
    out.append(rtWhite).append(text.substr(colon + 1)).append(rtReset);
    return out;
  }
  out.append(rtWhite).append(text).append(rtReset);
  return out;
}

std::string rtStyleLine(std::string_view line) {
  std::string out;
  rtAppendStyledLine(out, line);
  return out;
}

std::string rtStyleFallback(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  std::vector<std::string_view> lines = base::split(text, "\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    // The break is written even when the line itself yields nothing, so dropped flow lines remain
    // as empty lines and the line count holds.
    if (i > 0) out.append("\n");
    rtAppendStyledLine(out, lines[i]);
  }
  return out;
}

// Counterpart of rtAppendStyledLine for flow lines, which that function drops. A lone arrow or bar
// is swapped for its heavier glyph; other text is kept as it is, in the same colour.
std::string& rtAppendStyledFlow(std::string& out, std::string_view line) {
  std::string_view text = trimSpace(line);
  rtAppendSpaces(out, rtIndentation(line));
  out.append(rtCyan);
  if (text == "↓" || text == "▼") {
    out.append("▼");
  } else if (text == "│") {
    out.append("┃");
  } else {
    out.append(text);
  }
  out.append(rtReset);
  return out;
}

// Splits the lines into opening prose and the remainder, at the first blank line or the first
// diagram line, whichever comes first. A blank separator is discarded, while a diagram line
// becomes the start of rest. With neither, everything is lead and rest stays empty.
rtLeadSplit rtLeadingNarrative(const std::vector<std::string>& lines) {
  std::vector<std::string> all = rtTrimOuterBlank(lines);
  rtLeadSplit split;
  for (size_t i = 0; i < all.size(); ++i) {
    if (rtBlank(all[i])) {
      split.lead = rtTrimOuterBlank(slice(all, 0, i));
      split.rest = rtTrimOuterBlank(slice(all, i + 1, all.size()));
      return split;
    }
    // The first line always belongs to the lead, even if it looks like a diagram, so a non-empty
    // input never gives an empty lead.
    if (i > 0 && rtDiagramish(trimSpace(all[i]))) {
      split.lead = rtTrimOuterBlank(slice(all, 0, i));
      split.rest = rtTrimOuterBlank(slice(all, i, all.size()));
      return split;
    }
  }
  split.lead = std::move(all);
  return split;
}

std::vector<std::string> rtTrimOuterBlank(const std::vector<std::string>& lines) {
  size_t begin = 0;
  size_t end = lines.size();
  while (begin < end && rtBlank(lines[begin])) ++begin;
  while (end > begin && rtBlank(lines[end - 1])) --end;
  return slice(lines, begin, end);
}

std::vector<std::string> rtSectionBody(const std::vector<std::string>& lines) {
  std::vector<std::string> body = rtTrimOuterBlank(lines);
  // Strips blank and flow-only lines from the end, so a section does not finish on a connector
  // that leads nowhere. Connectors between text lines are kept.
  while (!body.empty()) {
    std::string_view last = trimSpace(body.back());
    if (!last.empty() && !rtFlowOnly(last)) break;
    body.pop_back();
  }
  return rtTrimOuterBlank(body);
}

// True for text with at least one letter and no lower-case one: "NODE 2" passes, while "Node 2"
// and "42" do not. Bytes that do not decode to a valid character are stepped over without
// affecting the result.
bool rtVisualNodeLine(std::string_view line) {
  std::string_view text = trimSpace(line);
  bool letter = false;
  size_t i = 0;
  while (i < text.size()) {
    base::DecodedRune r = base::decodeRune(text, i);
    if (base::isValidRuneAt(text, i, r)) {
      if (base::isLower(r.rune)) return false;
      if (base::isLetter(r.rune)) letter = true;
    }
    i += r.width;
  }
  return letter;
}

// The heading must start in the first column; the same capitals when indented are only a node
// line.
bool rtMajorHeading(std::string_view line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return false;
  return rtVisualNodeLine(line);
}

// White space is accepted beside the glyphs, so a non-empty string of spaces alone also returns
// true. Callers here trim first and test for empty text separately.
bool rtFlowOnly(std::string_view text) {
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size()) {
    base::DecodedRune r = base::decodeRune(text, i);
    if (!base::isValidRuneAt(text, i, r)) return false;
    if (!isFlowGlyph(r.rune) && !base::isSpace(r.rune)) return false;
    i += r.width;
  }
  return true;
}

// Looks for a marker anywhere in the text, unlike rtFlowOnly, which needs the whole text to be
// glyphs. The phrases are case-sensitive: "SCOPED(3)" counts as a diagram, "scoped(3)" does not.
bool rtDiagramish(std::string_view text) {
  static constexpr std::array<std::string_view, 14> kGlyphs = {
      "│", "├", "└", "┌", "┐", "┬", "┴", "─", "╱", "╲", "▼", "↓", "→", "↺"};
  static constexpr std::array<std::string_view, 5> kPhrases = {
      "AUTHORIZED RESPONSE", "REFLEX EVALUATION", "SCOPED(", "MOVEMENT(", "DECAY("};
  for (std::string_view glyph : kGlyphs) {
    if (contains(text, glyph)) return true;
  }
  for (std::string_view phrase : kPhrases) {
    if (contains(text, phrase)) return true;
  }
  return false;
}

// Ignores case when comparing but returns the first matching line trimmed and in its own case. An
// empty result means no match.
std::string rtFindContaining(const std::vector<std::string>& lines, std::string_view phrase) {
  std::string wanted = base::toLower(phrase);
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    if (contains(base::toLower(text), wanted)) return std::string(text);
  }
  return {};
}

// Chooses a side of the first dot separator: the part before it if that contains word, otherwise
// everything after it. "Scoped · 3 active" gives "Scoped" for "scoped" and "3 active" for "decay".
// Only the line is lower-cased, so word must be passed in lower case.
std::string rtAfterDotOrWhole(std::string_view line, std::string_view word) {
  size_t dot = line.find(kDotSeparator);
  if (dot == std::string_view::npos) return std::string(line);
  std::string_view before = line.substr(0, dot);
  if (contains(base::toLower(before), word)) return std::string(before);
  return std::string(line.substr(dot + kDotSeparator.size()));
}

// The prefix must include its opening bracket: "SCOPED( 3 )" with "SCOPED(" gives "3". A missing
// prefix or closing bracket gives an empty string, the same as empty brackets.
std::string rtParenCount(std::string_view text, std::string_view prefix) {
  size_t at = text.find(prefix);
  if (at == std::string_view::npos) return {};
  size_t from = at + prefix.size();
  size_t close = text.find(')', from);
  if (close == std::string_view::npos) return {};
  return std::string(trimSpace(text.substr(from, close - from)));
}

rtCounts rtResponseCounts(const std::vector<std::string>& lines) {
  // A dash remains for any count that is not found. Empty results never overwrite a value, and
  // when several lines carry the same count the last one wins.
  rtCounts counts{"—", "—", "—"};
  for (const std::string& line : lines) {
    std::string upper = base::toUpper(line);
    if (std::string n = rtParenCount(upper, "SCOPED("); !n.empty()) counts.scoped = n;
    if (std::string n = rtParenCount(upper, "MOVEMENT("); !n.empty()) counts.movement = n;
    if (std::string n = rtParenCount(upper, "DECAY("); !n.empty()) counts.decay = n;
  }
  return counts;
}

std::vector<std::string> rtResponseFacts(const std::vector<std::string>& lines) {
  std::vector<std::string> facts;
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    if (text.empty() || rtDiagramish(text)) continue;
    if (contains(text, "authored behavior") || text == "Scoped correction" || text == "Movement" ||
        text == "Decay") {
      // The line is stored with its indentation, though it was matched on its trimmed text.
      facts.push_back(line);
    }
  }
  return facts;
}

rtBoundFactLists rtBoundFacts(const std::vector<std::string>& lines) {
  rtBoundFactLists facts;
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    if (text.empty() || rtDiagramish(text)) continue;
    std::string lower = base::toLower(text);
    // Explanatory sentences are dropped before sorting, so they land in neither list even if they
    // contain one of the phrases below. Safety is tested before override, so a line matching both
    // goes to safety alone.
    if (contains(lower, "bounds whether") || contains(lower, "response may act")) continue;
    if (contains(lower, "fresh evidence") || contains(lower, "evaluation lag") ||
        contains(lower, "oscillation") || contains(lower, "freeze unresolved drift")) {
      appendTrimmed(facts.safety, text);
    } else if (contains(lower, "enabled:") || contains(lower, "currently unfrozen:") ||
               contains(lower, "freeze on unresolved")) {
      appendTrimmed(facts.override, text);
    }
  }
  return facts;
}

// Prints the lists side by side, with empty cells once the shorter one runs out. For width 30, a
// left cell of 12 visible characters gets 18 spaces; a cell too long for the column still gets 2,
// which moves its divider to the right.
void rtTwoColumns(std::string& out, const std::vector<std::string>& left,
                  const std::vector<std::string>& right, int width) {
  size_t rows = std::max(left.size(), right.size());
  for (size_t i = 0; i < rows; ++i) {
    std::string_view l = i < left.size() ? std::string_view(left[i]) : std::string_view();
    std::string_view r = i < right.size() ? std::string_view(right[i]) : std::string_view();
    int pad = width - static_cast<int>(rtVisibleWidth(l));
    if (pad < 2) pad = 2;
    out.append("      │  ").append(l);
    rtAppendSpaces(out, static_cast<size_t>(pad));
    out.append("│  ").append(r).append("\n");
  }
}

std::vector<rtSubsectionGroup> rtSubsectionGroups(const std::vector<std::string>& lines) {
  static constexpr std::array<std::string_view, 8> kTitles = {
      "Execution life",
      "Authored execution",
      "Authorized realization",
      "Stable execution identity",
      "Workload execution surfaces",
      "Workload protection + binding",
      "Outcomes that remain invariant",
      "Network realization + policy bounds"};
  std::vector<rtSubsectionGroup> groups;
  for (const std::string& line : rtTrimOuterBlank(lines)) {
    std::string_view text = trimSpace(line);
    if (text.empty()) continue;
    // A title must match exactly, case included, after trimming. A title that appears twice opens
    // two groups.
    if (std::find(kTitles.begin(), kTitles.end(), text) != kTitles.end()) {
      groups.push_back(rtSubsectionGroup{std::string(text), {}});
      continue;
    }
    // Text ahead of the first title goes into a group without a title, so no line is lost and
    // back() always has a group to return.
    if (groups.empty()) groups.push_back(rtSubsectionGroup{});
    groups.back().lines.push_back(line);
  }
  return groups;
}

// Draws each line as a small tree. "api → token · sealed · continuity kept" becomes the subject
// "api" with the branches "token", "sealed" and "continuity kept", the last in green. The arrow is
// looked for only in the part before the first dot separator.
void rtRenderBindingPanel(std::string& out, const std::vector<std::string>& lines) {
  out.append("    ").append(rtBold).append(rtGreen).append("◆ WORKLOAD PROTECTION + BINDING");
  out.append(rtReset).append("\n\n");
  for (const std::string& line : lines) {
    std::string_view text = trimSpace(line);
    if (text.empty()) continue;
    std::vector<std::string_view> parts = base::split(text, kDotSeparator);
    std::string_view first = parts.front();
    std::string_view subject = first;
    std::string_view item;
    if (size_t arrow = first.find(kArrowSeparator); arrow != std::string_view::npos) {
      subject = trimSpace(first.substr(0, arrow));
      item = trimSpace(first.substr(arrow + kArrowSeparator.size()));
    }
    out.append("      ").append(rtBold).append(rtWhite).append("● ").append(subject);
    out.append(rtReset).append("\n");
    if (!item.empty()) {
      out.append("        ").append(rtGreen).append("├─ ").append(rtReset);
      out.append(rtWhite).append(item).append(rtReset).append("\n");
    }
    for (size_t i = 1; i < parts.size(); ++i) {
      bool last = i + 1 == parts.size();
      bool continuity = contains(base::toLower(parts[i]), "continuity");
      out.append("        ").append(rtGreen).append(last ? "└─ " : "├─ ").append(rtReset);
      out.append(continuity ? rtGreen : rtWhite).append(parts[i]).append(rtReset).append("\n");
    }
    out.append("\n");
  }
}

void rtWritePanel(std::string& out, std::string head, const std::vector<std::string>& lines,
                  std::string_view colour, const rtPanelGlyphs& glyphs, size_t minimumInner) {
  std::vector<std::string> rows;
  rows.reserve(lines.size() + 1);
  rows.push_back(std::move(head));
  for (const std::string& line : lines) {
    if (!rtBlank(line)) appendTrimmed(rows, line);
  }
  size_t inner = minimumInner;
  // The 4 extra columns guarantee that the row padding below is at least 3, so its unsigned
  // subtraction cannot wrap.
  for (const std::string& row : rows) inner = std::max(inner, rtVisibleWidth(row) + 4);
  out.append("    ").append(colour).append(glyphs.topLeft);
  rtAppendRepeat(out, glyphs.horizontal, inner);
  out.append(glyphs.topRight).append(rtReset).append("\n");
  for (size_t i = 0; i < rows.size(); ++i) {
    out.append("    ").append(colour).append(glyphs.vertical).append(rtReset).append(" ");
    if (i == 0) {
      out.append(rtBold).append(colour);
    } else {
      out.append(rtWhite);
    }
    out.append(rows[i]).append(rtReset);
    // The space after the border is the 1 taken off here. With inner 14 and 10 visible characters
    // the row is 1 + 10 + 3, matching the horizontal border.
    rtAppendSpaces(out, inner - rtVisibleWidth(rows[i]) - 1);
    out.append(colour).append(glyphs.vertical).append(rtReset).append("\n");
  }
  out.append("    ").append(colour).append(glyphs.bottomLeft);
  rtAppendRepeat(out, glyphs.horizontal, inner);
  out.append(glyphs.bottomRight).append(rtReset).append("\n");
}

void rtAuthorityStatement(std::string& out, const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (!rtBlank(line)) appendTrimmed(rows, line);
  }
  // Without any text there is no box at all, not an empty one.
  if (rows.empty()) return;
  // The top border leaves its colour open: every row sets its own colour again.
  out.append("    ").append(rtCyan).append("┌─");
  rtAppendRepeat(out, "─", 54);
  out.append("\n");
  // Rows have no right border, so they need no padding and may run past the 54-glyph rule.
  for (const std::string& row : rows) {
    out.append("    ").append(rtCyan).append("│ ").append(rtReset);
    out.append(rtBold).append(rtWhite).append(row).append(rtReset).append("\n");
  }
  out.append("    ").append(rtCyan).append("└─");
  rtAppendRepeat(out, "─", 54);
  out.append(rtReset).append("\n");
}

}  // namespace vorn::presentation
