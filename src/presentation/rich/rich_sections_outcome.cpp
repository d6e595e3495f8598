/*
 * Appends six kinds of report section to a caller's string as coloured terminal text. Each
 * renderer writes a header in its own colour, and four of them then split off the leading
 * narrative and print it before the rest. The body goes either to a shared layout helper or
 * through a loop that sorts lines by kind, where the first matching branch wins, so the order of
 * the tests decides how a line looks. No state survives from one call to the next.
 */
#include <algorithm>

#include "base/text.h"
#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_pattern.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_sections.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::trimSpace;

constexpr std::string_view kBoundTo = " is bound to ";

// The rule shares 42 columns with the name but keeps at least 8: "llm-engine" has 10 characters
// and gets 42 - 10 = 32, while a name of 34 or more gets 8. Testing n + 8 first keeps the unsigned
// subtraction from wrapping on long names.
void writeWorkloadBar(std::string& out, std::string_view line) {
  std::string_view name = trimSpace(line);
  size_t n = base::runeCount(name);
  out.append("\n");
  out.append("    ").append(rtGreen).append("┏━━ ").append(rtBold).append(rtWhite).append("● ");
  out.append(name).append(rtReset).append(rtGreen).append(" ");
  rtAppendRepeat(out, "━", n + 8 > 42 ? 8 : 42 - n);
  out.append(rtReset).append("\n");
}

}  // namespace

// A bound sign or the phrase "make before break" is enough alone. "continuity" also needs a run of
// spaces as in a table row, tested on the trimmed line so that the indent does not count as that
// gap.
bool rtLooksLikeOutcomeFact(std::string_view line) {
  std::string_view trimmed = trimSpace(line);
  if (trimmed.empty()) return false;
  if (contains(trimmed, "≥") || contains(trimmed, "≤")) return true;
  std::string lower = base::toLower(trimmed);
  if (contains(lower, "make before break")) return true;
  return contains(lower, "continuity") && multiSpaceMatch(trimmed);
}

bool rtLooksLikeBindingStatement(std::string_view line) {
  std::string lower = base::toLower(line);
  return contains(lower, kBoundTo) && contains(lower, "authorized");
}

// Does not look for "authorized", so a caller tests the line with rtLooksLikeBindingStatement
// first. With nothing before the phrase, or no phrase at all, the subject falls back to
// "EXECUTION".
std::string rtBindingSubject(std::string_view line) {
  // Lower-casing can change a character's byte length, so the phrase is found in a lower-cased
  // copy that remembers where each of its bytes came from in the line.
  std::string lower;
  std::vector<size_t> origin;
  lower.reserve(line.size());
  origin.reserve(line.size() + 1);
  size_t i = 0;
  while (i < line.size()) {
    base::DecodedRune r = base::decodeRune(line, i);
    size_t before = lower.size();
    if (base::isValidRuneAt(line, i, r)) {
      base::appendRune(lower, base::toLowerRune(r.rune));
    } else {
      // Undecodable bytes are copied unchanged, so they stay in the subject.
      lower.append(line.substr(i, r.width));
    }
    // Records one source offset per byte written. In "ȺȺ-engine is bound to ..." each Ⱥ grows from
    // 2 bytes to 3, so the phrase is found at byte 13 of the copy and origin[13] gives 11, the
    // right place to cut the line.
    origin.insert(origin.end(), lower.size() - before, i);
    i += r.width;
  }
  size_t at = lower.find(kBoundTo);
  if (at == std::string::npos || at == 0) return "EXECUTION";
  return std::string(trimSpace(line.substr(0, origin[at])));
}

void rtRenderOutcomeSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtGreen);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);

  // Outcome facts are gathered only from the run that opens the remaining lines: the first
  // prose line, or a blank line after a fact, ends it for good.
  std::vector<std::string> facts;
  std::vector<std::string> others;
  bool window = true;
  // Lens hints leave the window as it is, and blank lines are not copied to others, so the lines
  // below the panel close up.
  for (const std::string& line : split.rest) {
    if (rtBlank(line)) {
      if (!facts.empty()) window = false;
    } else if (rtIsLensHint(line)) {
      others.push_back(line);
    } else if (window && rtLooksLikeOutcomeFact(line)) {
      facts.push_back(line);
    } else {
      others.push_back(line);
      window = false;
    }
  }
  if (!facts.empty()) {
    rtHighVoltagePanel(out, "◆", "AUTHORED OUTCOMES · REMAIN INVARIANT", facts, rtGreen);
    out.append("\n");
  }
  rtRenderStructuredLines(out, others, rtGreen);
}

void rtRenderWorkloadSection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  rtLeadSplit split = rtLeadingNarrative(lines);
  if (rtParagraphContains(split.lead, "workload execution remains inside vorn life")) {
    // The check above matches regardless of letter case, but the sentence is looked up as spelled
    // here; when it is not found the paragraph comes out as ordinary prose.
    rtWriteHighVoltageOpeningSentence(out, split.lead, "Workload execution remains inside Vorn life.",
                                      rtGreen);
  } else {
    rtWriteNarrative(out, split.lead);
  }
  const std::vector<std::string>& rest = split.rest;
  // Walks by index because whether a line is a subheading depends on the lines after it.
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& line = rest[i];
    if (rtBlank(line)) {
      out.append("\n");
    } else if (rtIsLensHint(line)) {
      rtRenderLensHint(out, line);
    } else if (rtGenericSubheading(rest, i) && !rtVisualNodeLine(line)) {
      writeWorkloadBar(out, line);
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
  out.append("\n");
}

// No leading narrative is split off, so a binding statement on the very first line still gets its
// panel.
void rtRenderRealizationSection(std::string& out, std::string_view name,
                                const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtBlue);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string_view trimmed = trimSpace(line);
    if (trimmed.empty()) {
      out.append("\n");
    } else if (rtIsLensHint(line)) {
      rtRenderLensHint(out, line);
    } else if (rtLooksLikeBindingStatement(trimmed)) {
      // Bindings are tested before subheadings, so a binding statement with deeper lines beneath
      // it becomes a panel, not a marked title.
      std::string title = "AUTHORIZED BINDING · ";
      title.append(rtBindingSubject(trimmed));
      rtHighVoltagePanel(out, "◇", title, {std::string(trimmed)}, rtBlue);
      out.append("\n");
    } else if (rtGenericSubheading(lines, i)) {
      out.append("    ").append(rtBold).append(rtBlue).append("◇ ").append(trimmed).append(rtReset);
      out.append("\n");
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
  out.append("\n");
}

void rtRenderIdentitySection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  rtRenderFactRuns(out, split.rest, "STABLE VORN IDENTITY", rtWhite);
}

void rtRenderBoundarySection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtBlue);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  rtRenderNestedVisualGroups(out, split.rest, rtBlue);
  out.append("\n");
}

// The opening prose is passed on with the other lines, so it is styled line by line and not as a
// lead paragraph.
void rtRenderGenericConstraintSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtAmber);
  rtRenderFactRuns(out, lines, "CURRENT OPERATIONAL PERMISSION", rtAmber);
  out.append("\n");
}

}  // namespace vorn::presentation
