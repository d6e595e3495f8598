/*
 * Renders the lifecycle and adaptation sections of the rich terminal view by appending coloured
 * lines to the caller's string. Each renderer writes a section header first and then either works
 * paragraph by paragraph or picks a style for each line from the words in it. Small predicates and
 * style helpers make those choices, mostly as ordered chains of tests in which the first match
 * wins, so moving a test can change a colour. Styled text written here is closed by a reset before
 * the line ends.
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
using base::containsAny;
using base::trimSpace;

// Compares whole strings and respects case, so callers trim first and convert to upper case where
// case should not matter.
bool equalsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

/// A whole-line style: the escape sequences written before the raw line.
std::string boldIn(std::string_view colour) {
  std::string style(rtBold);
  style.append(colour);
  return style;
}

// The line goes out untrimmed, which keeps its indentation, and the reset comes before the line
// break so that the style cannot run on into the next line.
void writeStyledRaw(std::string& out, std::string_view style, std::string_view line) {
  out.append(style).append(line).append(rtReset).append("\n");
}

// The adaptation glance and return sections write every non-blank line whole in one style;
// blank lines stay and one empty line closes the section.
template <typename StyleOf>
void writeWholeLineStyles(std::string& out, const std::vector<std::string>& lines, StyleOf styleOf) {
  for (const std::string& line : lines) {
    if (rtBlank(line)) {
      out.append("\n");
      continue;
    }
    // The style function gets the untrimmed line and does its own trimming for exact matches.
    writeStyledRaw(out, styleOf(line), line);
  }
  // Written for an empty body too, which therefore gives the header followed by one empty line.
  out.append("\n");
}

// A line that names both REFLEX SAFETY and OPERATIONAL OVERRIDE is amber, because the safety test
// comes first. SCOPED, MOVEMENT and DECAY must be the whole trimmed line in capitals, so a row
// naming all three side by side falls through to white. The other phrases may stand anywhere in
// the line and in any case.
std::string adaptationGlanceStyle(std::string_view line) {
  std::string_view exact = trimSpace(line);
  std::string upper = base::toUpper(exact);
  if (contains(upper, "REFLEX SAFETY")) return boldIn(rtAmber);
  if (contains(upper, "OPERATIONAL OVERRIDE")) return boldIn(rtBlue);
  if (exact == "SCOPED") return boldIn(rtCyan);
  if (exact == "MOVEMENT") return boldIn(rtBlue);
  if (exact == "DECAY") return boldIn(rtRed);
  if (containsAny(upper, {"REFLEX EVALUATION", "AUTHORIZED RESPONSE"})) return boldIn(rtViolet);
  if (containsAny(upper, {"HEALTHY EXPECTATION", "VERIFIED SUCCESS", "CONTINUED VORN LIFE"})) {
    return boldIn(rtGreen);
  }
  if (containsAny(upper, {"MEANINGFUL DEPARTURE", "FAILURE /", "UNCERTAINTY"})) return boldIn(rtOrange);
  if (containsAny(upper, {"EXECUTION EVIDENCE", "OUTCOME EVIDENCE"})) return boldIn(rtCyan);
  return std::string(rtWhite);
}

// Headline phrases are looked for in the upper-cased text and match in any case, while the short
// step names are compared as written: "readiness" is bold cyan but "Readiness" is white. A step
// name that shares its line with a glyph, as in "│     rollback / hold", is no exact match either
// and stays white.
std::string adaptationReturnStyle(std::string_view line) {
  std::string_view exact = trimSpace(line);
  std::string upper = base::toUpper(exact);
  if (contains(upper, "SCOPED RESPONSE")) return boldIn(rtCyan);
  if (contains(upper, "MOVEMENT RESPONSE")) return boldIn(rtBlue);
  if (contains(upper, "DECAY RESPONSE")) return boldIn(rtRed);
  if (exact == "readiness") return boldIn(rtCyan);
  if (equalsAny(exact, {"continuity", "acceptance"})) return boldIn(rtGreen);
  if (equalsAny(exact, {"continued execution", "verified continuation"}) ||
      contains(upper, "CONTINUED VORN LIFE")) {
    return boldIn(rtGreen);
  }
  if (equalsAny(exact, {"failure /", "uncertainty"})) return boldIn(rtOrange);
  // These holding outcomes are amber without bold, unlike the other matches in this chain.
  if (equalsAny(exact, {"rollback / hold", "corrective re-entry", "conservative hold"})) {
    return std::string(rtAmber);
  }
  if (exact == "outcome evidence") return boldIn(rtCyan);
  return std::string(rtWhite);
}

// Most words are looked for anywhere in the line, because tree glyphs may stand before them. The
// order decides when a line holds several: "readiness before cutover" is cyan through the
// readiness test, and a scoped correction line stays bold cyan even if it also mentions readiness.
std::string lifecycleTreeStyle(std::string_view trimmed) {
  std::string lower = base::toLower(trimmed);
  std::string upper = base::toUpper(trimmed);
  if (contains(upper, "CURRENT VORN EXECUTION")) return boldIn(rtWhite);
  if (contains(lower, "scoped correction")) return boldIn(rtCyan);
  if (contains(lower, "movement required") || contains(upper, "CANDIDATE EXECUTION")) {
    return boldIn(rtBlue);
  }
  if (contains(lower, "workload preparation")) return std::string(rtBlue);
  if (contains(lower, "readiness")) return std::string(rtCyan);
  if (contains(lower, "continuity")) return boldIn(rtGreen);
  if (contains(lower, "cutover")) return std::string(rtGreen);
  if (contains(lower, "acceptance") || contains(upper, "CONTINUED VORN LIFE")) return boldIn(rtGreen);
  if (contains(lower, "superseded execution")) return std::string(rtRed);
  // Here the word must be the whole line, so "decay drains", or a branch glyph before the word,
  // leaves the line white.
  if (trimmed == "decay") return boldIn(rtRed);
  return std::string(rtWhite);
}

}  // namespace

// Case and outer spaces are ignored, but a doubled space inside the name is not, and an unknown
// name gets white. The result is a view of a palette constant and not of the local heading, which
// dies on return.
std::string_view rtLifecycleSectionColor(std::string_view name) {
  std::string heading = base::toUpper(trimSpace(name));
  if (equalsAny(heading, {"CREATION + IGNITION", "CONTINUATION IN PLACE"})) return rtCyan;
  if (heading == "CANDIDATE PREPARATION") return rtBlue;
  if (equalsAny(heading, {"READINESS + CONTINUITY", "CUTOVER + ACCEPTANCE", "CONTINUED LIFE"})) {
    return rtGreen;
  }
  if (equalsAny(heading, {"FAILURE + UNCERTAINTY", "SUPERSESSION + DECAY"})) return rtRed;
  return rtWhite;
}

std::string rtStyleLifecycleTreeLine(std::string_view line) {
  std::string_view trimmed = trimSpace(line);
  if (trimmed.empty()) return {};
  std::string styled = lifecycleTreeStyle(trimmed);
  // The untrimmed line is appended, so indentation and branch glyphs take the same colour as the
  // words.
  styled.append(line).append(rtReset);
  return styled;
}

// The spelling must match exactly after trimming, case included. An index past the end is answered
// with false, so callers need no bounds check.
bool rtLifecycleGroupHeading(const std::vector<std::string>& lines, size_t index) {
  if (index >= lines.size()) return false;
  return equalsAny(trimSpace(lines[index]),
                   {"Before cutover", "After cutover", "Scoped correction failure",
                    "Conservative hold + corrective re-entry", "If retirement cannot be proved safe"});
}

// Replaces the source indentation with two spaces and adds an empty line of its own, so a blank
// line after the heading in the source shows up as a second one.
void rtWriteLifecycleGroupHeading(std::string& out, std::string_view line) {
  out.append("  ").append(rtBold).append(rtWhite).append(trimSpace(line)).append(rtReset);
  out.append("\n\n");
}

bool rtLifecycleTransitionStatement(const std::vector<std::string>& lines, size_t index) {
  // Adding to the index rather than subtracting from size() keeps an empty vector from wrapping
  // around to a huge value. The last line has no successor and can never be a lead.
  if (index + 1 >= lines.size()) return false;
  std::string_view trimmed = trimSpace(lines[index]);
  if (trimmed.empty() || contains(trimmed, "→")) return false;
  const std::string& next = lines[index + 1];
  // The arrow line must be strictly deeper: "  lead" above "    a → b" qualifies, as 4 > 2, while
  // an arrow line at the same depth does not.
  return !rtBlank(next) && rtIndentation(next) > rtIndentation(lines[index]) && contains(next, "→");
}

void rtWriteLifecycleTransitionLead(std::string& out, std::string_view line) {
  // Indentation is written before the escape sequences, so only the words are styled.
  rtAppendSpaces(out, rtIndentation(line));
  out.append(rtBold).append(rtWhite).append(trimSpace(line)).append(rtReset).append("\n");
}

bool rtLifecycleStateTransition(std::string_view line) { return contains(trimSpace(line), "→"); }

std::string rtStyleLifecycleStateTransition(std::string_view line) {
  std::string_view trimmed = trimSpace(line);
  std::string styled;
  rtAppendSpaces(styled, rtIndentation(line));
  styled.append(rtBold).append(rtLifecycleTransitionColor(trimmed)).append(trimmed).append(rtReset);
  return styled;
}

// Special cases come before the general targets. "degraded hold → current" is amber and "accepted
// → current" green, and only what remains, such as "candidate → current", reaches the cyan of "→
// current". A transition that fits no test, such as "cutover → accepted", is white.
std::string_view rtLifecycleTransitionColor(std::string_view text) {
  std::string lower = base::toLower(text);
  if (contains(lower, "degraded hold")) return rtAmber;
  if (containsAny(lower, {"→ retired", "→ decay"})) return rtRed;
  if (containsAny(lower, {"accepted → current", "ready → cutover"})) return rtGreen;
  if (contains(lower, "candidate → ready")) return rtCyan;
  if (contains(lower, "→ candidate")) return rtBlue;
  if (contains(lower, "→ current")) return rtCyan;
  return rtWhite;
}

void rtRenderLifecycleIntroSection(std::string& out, std::string_view name,
                                   const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  // An empty body gives no paragraphs and so the header alone; there is no closing line as in the
  // workload and detail renderers.
  std::vector<std::vector<std::string>> paragraphs = rtParagraphGroups(lines);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    // The second paragraph is the one that nests workload life inside Vorn life.
    if (i == 1) {
      rtWriteColoredParagraph(out, paragraphs[i], rtGreen, true);
    } else {
      rtWriteNarrative(out, paragraphs[i]);
    }
  }
}

void rtRenderLifecycleWorkloadSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  for (const std::string& line : split.rest) {
    if (rtBlank(line)) {
      out.append("\n");
    } else if (rtFlowOnly(trimSpace(line))) {
      // Only a line made of flow glyphs alone is redrawn here. A glyph followed by words goes to
      // the tree styling and is kept as written.
      rtAppendStyledFlow(out, line).append("\n");
    } else {
      out.append(rtStyleLifecycleTreeLine(line)).append("\n");
    }
  }
  out.append("\n");
}

void rtRenderLifecycleDetailSection(std::string& out, std::string_view name,
                                    const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtLifecycleSectionColor(name));
  rtLeadSplit split = rtLeadingNarrative(lines);
  rtWriteNarrative(out, split.lead);
  const std::vector<std::string>& rest = split.rest;
  // The loop needs the index because two of the tests look at a line within its list. They are
  // given rest and not lines, since i counts from the end of the lead.
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& line = rest[i];
    if (rtBlank(line)) {
      out.append("\n");
    } else if (rtIsLensHint(line)) {
      rtRenderLensHint(out, line);
    } else if (rtLifecycleGroupHeading(rest, i)) {
      // Tested before the transition lead, because a group heading directly above a deeper arrow
      // line would pass that test as well.
      rtWriteLifecycleGroupHeading(out, line);
    } else if (rtLifecycleTransitionStatement(rest, i)) {
      rtWriteLifecycleTransitionLead(out, line);
    } else if (rtLifecycleStateTransition(line)) {
      out.append(rtStyleLifecycleStateTransition(line)).append("\n");
    } else {
      rtAppendStyledLine(out, line).append("\n");
    }
  }
  out.append("\n");
}

void rtRenderLivingAdaptation(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtWhite);
  for (const std::vector<std::string>& paragraph : rtParagraphGroups(lines)) {
    // The highlighted paragraph is found by its wording, so a change to that sentence in the
    // source text turns the highlight off without an error and the paragraph is written as plain
    // narrative.
    if (!rtParagraphContains(paragraph, "the vorn does not react to metrics with arbitrary actions")) {
      rtWriteNarrative(out, paragraph);
      continue;
    }
    for (const std::string& line : paragraph) {
      out.append(rtBold).append(rtCyan).append(line).append(rtReset).append("\n");
    }
    out.append("\n");
  }
}

void rtRenderAdaptationGlance(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtCyan);
  // Glyph-only lines are not redrawn here as they are in the workload section: they match no
  // phrase and stay white as written.
  writeWholeLineStyles(out, lines, adaptationGlanceStyle);
}

void rtRenderAdaptationReturn(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width) {
  rtSectionHeader(out, name, width, rtGreen);
  writeWholeLineStyles(out, lines, adaptationReturnStyle);
}

}  // namespace vorn::presentation
