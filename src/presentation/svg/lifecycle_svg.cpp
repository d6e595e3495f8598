/*
 * Draws the lifecycle picture as blocks stacked down the page of one shared renderer. The accepted
 * text is split into sections first; a fixed map follows, then a pass over the sections in which
 * the title picks one of three layouts. The renderer's cursor r.y ties the steps together: a
 * layout writes its heading and optional band, reads r.y as its top, places shapes at offsets from
 * it and finally moves r.y below itself. Reading the cursor too early, or not advancing it, would
 * make neighbouring blocks overlap.
 */
#include "presentation/svg/lifecycle_svg.h"

#include <algorithm>

#include "base/text.h"
#include "presentation/lifecycle/lifecycle_text.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

using base::containsAny;

constexpr std::string_view kCentred = kLifeSVGCentred;

// A workload card is 330 wide, a ladder step 760.
constexpr double kCardNameWidth = lifeSVGCentredRoom(330);
constexpr double kStepLineWidth = lifeSVGCentredRoom(760);

// Acceptance, continuation and readiness words win over failure and hold: a line that fails and
// then continues ends in continued life.
std::string_view ladderTone(std::string_view line) {
  // Words match as substrings of the upper-cased line, so "continuity-sensitive" hits CONTINU.
  // "readiness" does not contain READY and, with no other match, falls through to node-move.
  const std::string upper = base::toUpper(line);
  if (containsAny(upper, {"ACCEPT", "CONTINU", "READY"})) return "node node-good";
  if (containsAny(upper, {"FAIL", "HOLD"})) return "node node-recovery";
  return "node node-move";
}

void renderLadder(lifeSVGRenderer& r, const std::vector<std::string>& paragraph) {
  const std::vector<std::string> cleaned = lifeSVGCleanGroup(paragraph);
  // A paragraph that cleans to nothing leaves no surface and no gap, because r.y stays where it
  // was.
  if (cleaned.empty()) return;
  const double n = static_cast<double>(cleaned.size());
  const double c = r.y;
  // The last box ends 104 × n + 2 below the top; the surface keeps a 24-unit margin below it so a
  // long ladder never runs into what is drawn next.
  const double height = std::max(130 + 52 * n, 104 * n + 26);
  // One line gives a height of 182 from the first formula, two lines give 234 from both, and three
  // give 338 from the second against 286.
  r.rect("section-surface-blue", 208, c, 1184, height, 20);
  for (size_t i = 0; i < cleaned.size(); ++i) {
    // Boxes are 58 high and start 104 apart, which leaves 46 units between them; the connector
    // covers 33 of these and ends 13 above the next box.
    const double b = c + 48 + 104 * static_cast<double>(i);
    r.rect(ladderTone(cleaned[i]), 420, b, 760, 58, 14);
    r.text(lifeSVGShortenToWidth(cleaned[i], "copy-hi", kStepLineWidth), "copy-hi", kCentred, 800, b + 36);
    if (i + 1 < cleaned.size()) r.line("spine", 800, b + 58, 800, b + 91);
  }
  r.y = c + height + 24;
}

// The heading without the axis band, then the section's paragraphs.
std::vector<std::vector<std::string>> headedGroups(lifeSVGRenderer& r, std::string_view title,
                                                   const std::vector<std::string>& lines) {
  // The heading is written even when the lines hold no paragraph. It moves r.y, so callers must
  // read their top coordinate after this call.
  r.sectionTitle(base::trimSpace(title), "");
  return lifeSVGAcceptedGroups(lines);
}

}  // namespace

void renderLifecycleSVG(lifeSVGRenderer& r) {
  std::vector<lifeSVGAcceptedSection> sections;
  // A false result ends the drawing before the map, leaving just what the call itself drew.
  if (!acceptedAxisComposition(r, "LIFECYCLE", &RenderLifecycleText, &sections)) return;
  renderLifecycleNativeMap(r);
  for (const lifeSVGAcceptedSection& section : sections) {
    // The native map already covers this section. Skipping it ahead of the bridge also avoids a
    // bridge that leads to nothing.
    if (lifeSVGSectionEquals(section.Title, "LIFECYCLE AT A GLANCE")) continue;
    r.renderSectionBridge();
    renderLifecycleComposedSection(r, section.Title, section.Lines);
  }
}

void renderLifecycleNativeMap(lifeSVGRenderer& r) {
  r.sectionTitle("LIFECYCLE AT A GLANCE",
                 "Creation, continuation, movement, readiness, acceptance, failure consequence, and retirement "
                 "remain changes inside one Vorn life.");
  const double c = r.y;
  r.node("node node-authored", 650, c, 300, 76, 18, "CURRENT EXECUTION", 800, c + 46);
  // Slanted paths join edge centres: from 650 + 150 = 800 at the upper node's bottom, c + 76, to
  // 370 + 150 = 520 at the lower node's top, c + 132.
  r.line("path", 800, c + 76, 520, c + 132);
  r.line("path", 800, c + 76, 1080, c + 132);
  r.node("node node-reflex", 370, c + 132, 300, 76, 18, "SCOPED CORRECTION", 520, c + 178);
  r.node("node node-move", 930, c + 132, 300, 76, 18, "MOVEMENT REQUIRED", 1080, c + 178);
  r.node("node node-good", 370, c + 260, 300, 76, 18, "CONTINUED EXECUTION", 520, c + 306);
  // Spines in this map stop 8 units above the next node, here 252 against 260, while the slanted
  // paths reach their target's top edge.
  r.line("spine", 520, c + 208, 520, c + 252);
  r.node("node node-move", 930, c + 260, 300, 76, 18, "CANDIDATE EXECUTION", 1080, c + 306);
  r.line("spine", 1080, c + 208, 1080, c + 252);
  // The label sits 32 below the node's top instead of 46, which makes room for the second line at
  // c + 445.
  r.node("node node-good", 930, c + 388, 300, 76, 18, "READINESS + CONTINUITY", 1080, c + 420);
  r.text("candidate proves safe continuation", "micro", kCentred, 1080, c + 445);
  r.line("spine", 1080, c + 336, 1080, c + 380);
  r.node("node node-good", 930, c + 516, 300, 76, 18, "ACCEPTANCE", 1080, c + 562);
  r.line("spine", 1080, c + 464, 1080, c + 508);
  r.line("path", 1080, c + 592, 800, c + 648);
  r.node("node node-recovery", 650, c + 648, 300, 76, 18, "FAILURE / UNCERTAINTY", 800, c + 680);
  r.text("rollback · hold · corrective re-entry", "micro", kCentred, 800, c + 705);
  r.line("path", 1080, c + 592, 1170, c + 648);
  r.node("node node-decay", 1020, c + 648, 300, 76, 18, "SUPERSESSION + DECAY", 1170, c + 680);
  r.text("retire only after safe continuation", "micro", kCentred, 1170, c + 705);
  // The three dashed lines meet at the frame's top centre, 540 + 260 = 800, so a moved frame needs
  // all three ends moved too.
  r.line("path-dash", 520, c + 336, 800, c + 796);
  r.line("path-dash", 800, c + 724, 800, c + 796);
  r.line("path-dash", 1170, c + 724, 800, c + 796);
  r.node("frame-hi", 540, c + 796, 520, 78, 20, "CONTINUED VORN LIFE", 800, c + 843);
  // The frame ends at c + 874, which leaves 40 units before the next block.
  r.y = c + 914;
}

void renderLifecycleComposedSection(lifeSVGRenderer& r, std::string_view title,
                                    const std::vector<std::string>& lines) {
  const std::string_view trimmed = base::trimSpace(title);
  // Tested first, so a title holding both phrases gets the workload diagram. A title with neither
  // still gets drawn, by the phase layout.
  if (lifeSVGSectionContains(trimmed, "WORKLOAD LIFE WITHIN THE VORN")) {
    renderLifecycleWorkloadComposition(r, trimmed, lines);
  } else if (lifeSVGSectionContains(trimmed, "SUPERSESSION + DECAY")) {
    renderLifecycleSupersessionComposition(r, trimmed, lines);
  } else {
    renderLifecyclePhaseComposition(r, trimmed, lines);
  }
}

std::vector<std::string> lifeSVGLifecycleWorkloadNames(const std::vector<std::string>& lines, size_t limit) {
  std::vector<std::string> names;
  // If no line holds the marker, this index runs to the end, the second loop never starts and the
  // result is empty.
  size_t i = 0;
  while (i < lines.size() && !base::contains(lines[i], "workload execution carried inside Vorn life")) ++i;
  // The names follow as one run of tree items, the last one closing the tree.
  for (++i; i < lines.size() && names.size() < limit; ++i) {
    const std::string_view item = base::trimSpace(lines[i]);
    // The first line that is not an item ends the run, so later branches of the same tree are not
    // taken for workloads.
    if (!base::startsWith(item, "├─ ") && !base::startsWith(item, "└─ ")) break;
    // One length serves both prefixes: in UTF-8 each box glyph takes three bytes, so either prefix
    // is 3 + 3 + 1 = 7 bytes.
    const std::string_view name = base::trimSpace(item.substr(std::string_view("├─ ").size()));
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

void renderLifecycleWorkloadComposition(lifeSVGRenderer& r, std::string_view title,
                                        const std::vector<std::string>& lines) {
  const std::vector<std::vector<std::string>> groups = headedGroups(r, title, lines);
  if (!groups.empty()) renderComposedNarrativeBand(r, groups.front(), "section-surface-blue");
  const double c = r.y;
  r.rect("section-surface-blue", 168, c, 1264, 700, 24);
  r.text("CURRENT VORN EXECUTION", "node-title", {}, 200, c + 48);
  // Three is what fits: cards start 390 apart, so a fourth would span 1396 to 1726, past the
  // surface's right edge at 1432.
  const std::vector<std::string> workloads = lifeSVGLifecycleWorkloadNames(lines, 3);
  for (size_t i = 0; i < workloads.size(); ++i) {
    const double x = 226 + 390 * static_cast<double>(i);
    r.node("node node-authored", x, c + 92, 330, 72, 16,
           lifeSVGShortenToWidth(workloads[i], "node-title", kCardNameWidth), x + 165, c + 136);
  }
  r.node("node node-reflex", 258, c + 230, 390, 70, 16, "SCOPED CORRECTION", 453, c + 273);
  r.node("node node-move", 952, c + 230, 390, 70, 16, "MOVEMENT REQUIRED", 1147, c + 273);
  for (size_t i = 0; i < workloads.size(); ++i) {
    // The card's centre, 226 + 165 = 391 for the first one.
    const double x = 391 + 390 * static_cast<double>(i);
    r.line("path-dash", x, c + 164, 453, c + 230);
    r.line("path-dash", x, c + 164, 1147, c + 230);
  }
  r.node("node node-good", 263, c + 350, 380, 66, 16, "REMAINS IN CURRENT EXECUTION", 453, c + 391);
  r.line("spine", 453, c + 300, 453, c + 342);
  r.node("node node-move", 932, c + 350, 420, 66, 16, "CANDIDATE EXECUTION", 1142, c + 391);
  // The slight slant joins two nodes with different centres, 952 + 195 = 1147 and 932 + 210 =
  // 1142.
  r.line("spine", 1147, c + 300, 1142, c + 342);
  r.line("spine", 1142, c + 416, 360, c + 460);
  constexpr std::string_view phases[] = {"WORKLOAD PREPARATION", "READINESS", "CONTINUITY", "CUTOVER",
                                         "ACCEPTANCE"};
  // Five boxes of 200 with gaps of 20 span 260 to 1340. The arrow covers 15 units of a gap at half
  // the box height, 468 + 29 = 497.
  for (int i = 0; i < 5; ++i) {
    r.rect("node node-good", 260 + 220 * i, c + 468, 200, 58, 14);
    r.text(phases[i], "micro", kCentred, 360 + 220 * i, c + 504);
    if (i < 4) r.line("spine", 460 + 220 * i, c + 497, 475 + 220 * i, c + 497);
  }
  r.line("spine", 800, c + 526, 800, c + 578);
  r.node("frame-hi", 500, c + 586, 600, 72, 18, "CONTINUED VORN LIFE", 800, c + 630);
  r.y = c + 728;
}

void renderLifecycleSupersessionComposition(lifeSVGRenderer& r, std::string_view title,
                                            const std::vector<std::string>& lines) {
  const std::vector<std::vector<std::string>> groups = headedGroups(r, title, lines);
  if (!groups.empty()) renderComposedNarrativeBand(r, groups.front(), "section-surface-amber");
  const double c = r.y;
  r.rect("section-surface-amber", 168, c, 1264, 510, 24);
  r.node("node node-decay", 560, c + 44, 480, 68, 16, "SUPERSEDED EXECUTION", 800, c + 86);
  r.line("spine", 800, c + 112, 800, c + 148);
  r.node("node node-decay", 630, c + 156, 340, 62, 15, "DECAY", 800, c + 195);
  r.line("path", 800, c + 218, 540, c + 274);
  r.line("path", 800, c + 218, 1060, c + 274);
  r.node("node node-good", 370, c + 274, 340, 66, 16, "SAFE", 540, c + 315);
  r.node("node node-recovery", 890, c + 274, 340, 66, 16, "UNCERTAIN", 1060, c + 315);
  r.node("node node-good", 370, c + 392, 340, 66, 16, "RETIREMENT", 540, c + 433);
  r.line("spine", 540, c + 340, 540, c + 384);
  // As the node carries two lines of text, its label sits 31 below the top instead of 41.
  r.node("node node-recovery", 890, c + 392, 340, 66, 16, "CONSERVATIVE HOLD", 1060, c + 423);
  r.text("preserve state → corrective re-entry", "micro", kCentred, 1060, c + 445);
  r.line("spine", 1060, c + 340, 1060, c + 384);
  r.y = c + 538;
}

void renderLifecyclePhaseComposition(lifeSVGRenderer& r, std::string_view title,
                                     const std::vector<std::string>& lines) {
  const std::vector<std::vector<std::string>> groups = headedGroups(r, title, lines);
  // The heading is already drawn by now, so a section without paragraphs still shows its title.
  if (groups.empty()) return;
  // A lone paragraph becomes the ladder itself; as a band it would leave the section without any
  // boxes.
  if (groups.size() == 1) {
    renderLadder(r, groups.front());
    return;
  }
  renderComposedNarrativeBand(r, groups.front(), "section-surface-blue");
  for (size_t i = 1; i < groups.size(); ++i) renderLadder(r, groups[i]);
}

}  // namespace vorn::presentation
