/*
 * Checks the lifecycle drawing by searching the markup that a renderer collects in r.out for exact
 * rectangles, lines and labels, and by comparing where the cursor r.y ends. Expected coordinates
 * are built from the block's top, mostly 102, the height a heading takes from a cursor at zero, or
 * 258 once a narrative band follows it. Counts of elements back up the searches, since a search
 * alone would not notice extra shapes. A change to a layout offset therefore has to be repeated
 * here.
 */
#include "presentation/svg/lifecycle_svg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/svg/perspective_svg_test_support.h"

namespace vorn::presentation {
namespace {

using svgtest::countOf;
using svgtest::lineAt;
using svgtest::rectAt;
using svgtest::textAt;

// The end of a centred text's opening tag, for an expectation that spells out the element by hand.
const std::string kMiddle = " text-anchor=\"middle\">";

std::string centredText(double x, double y, std::string_view cls, std::string_view label) {
  return textAt(x, y, cls, label, true);
}

TEST(LifecycleSVG, NativeMapPlacesItsFixedChangesBelowTheHeading) {
  lifeSVGRenderer r(nullptr);
  // A start other than zero shows that the map is placed relative to the cursor: 10 + 102 = 112.
  r.y = 10;
  renderLifecycleNativeMap(r);
  const double c = 112;  // below the 102-unit heading
  EXPECT_NE(r.out.find(">LIFECYCLE AT A GLANCE</text>"), std::string::npos);
  EXPECT_NE(r.out.find("Creation, continuation, movement, readiness, acceptance, failure consequence, and retirement "
                       "remain changes inside one Vorn life."),
            std::string::npos);
  // A sample of the map rather than the whole of it: nodes, both two-line labels' offsets, a solid
  // branch, a dashed one and the closing frame.
  for (const std::string& want : {
           rectAt(650, c, 300, 76, 18, "node node-authored"),
           centredText(800, c + 46, "node-title", "CURRENT EXECUTION"),
           lineAt("path", 800, c + 76, 1080, c + 132),
           centredText(1080, c + 420, "node-title", "READINESS + CONTINUITY"),
           centredText(1080, c + 445, "micro", "candidate proves safe continuation"),
           centredText(800, c + 705, "micro", "rollback · hold · corrective re-entry"),
           rectAt(1020, c + 648, 300, 76, 18, "node node-decay"),
           lineAt("path-dash", 520, c + 336, 800, c + 796),
           rectAt(540, c + 796, 520, 78, 20, "frame-hi"),
           centredText(800, c + 843, "node-title", "CONTINUED VORN LIFE"),
       }) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
  }
  // One rectangle for each of the ten nodes, so the heading and its subtitle add none.
  EXPECT_EQ(countOf(r.out, "<rect "), 10u);
  EXPECT_DOUBLE_EQ(r.y, c + 914);
}

TEST(LifecycleSVG, SectionTitleChoosesTheComposition) {
  struct Case {
    std::string title;
    std::string marker;
  };
  // The second title shows that case and outer spaces do not matter, the third that the workload
  // phrase wins when both are present, and the fourth that other titles fall to the ladder.
  const std::vector<Case> cases = {
      {"WORKLOAD LIFE WITHIN THE VORN", "REMAINS IN CURRENT EXECUTION"},
      {"  supersession + decay of old generations ", "SUPERSEDED EXECUTION"},
      {"SUPERSESSION + DECAY AND WORKLOAD LIFE WITHIN THE VORN", "REMAINS IN CURRENT EXECUTION"},
      {"READINESS + CONTINUITY", "section-surface-blue"},
  };
  for (const Case& tc : cases) {
    lifeSVGRenderer r(nullptr);
    // One line makes one paragraph, which is enough for the phase layout to draw a ladder and so
    // its blue surface.
    renderLifecycleComposedSection(r, tc.title, {"  first line of the section"});
    EXPECT_NE(r.out.find(tc.marker), std::string::npos) << tc.title;
    const bool workload = tc.marker == "REMAINS IN CURRENT EXECUTION";
    // The blue surface also occurs in the workload diagram, so finding the marker is not enough;
    // these two checks rule out the diagrams that were not chosen.
    EXPECT_EQ(r.out.find("SUPERSEDED EXECUTION") != std::string::npos, tc.marker == "SUPERSEDED EXECUTION") << tc.title;
    EXPECT_EQ(r.out.find("REMAINS IN CURRENT EXECUTION") != std::string::npos, workload) << tc.title;
    // The heading is the trimmed title, without the axis band.
    EXPECT_EQ(r.out.find("axis-section-band"), std::string::npos);
    // Position zero means the heading is the first thing written. Its text keeps the title's own
    // case, although the choice of layout ignores case.
    EXPECT_EQ(r.out.find("<text x=\"88.0\" y=\"24.0\" class=\"section\">" + std::string(base::trimSpace(tc.title)) +
                         "</text>"),
              0u)
        << tc.title;
  }
}

TEST(LifecycleSVG, DiagramsWithoutLinesSitDirectlyBelowTheirHeading) {
  lifeSVGRenderer workload(nullptr);
  // Without lines there is no narrative band, so the diagram's top is the heading's 102.
  renderLifecycleWorkloadComposition(workload, "WORKLOAD LIFE WITHIN THE VORN", {});
  EXPECT_NE(workload.out.find(rectAt(168, 102, 1264, 700, 24, "section-surface-blue")), std::string::npos);
  // No workload listed: no workload card and no dashed line from one.
  EXPECT_EQ(countOf(workload.out, "node node-authored"), 0u);
  EXPECT_EQ(countOf(workload.out, "path-dash"), 0u);
  // A phase box, its label, then the arrow to the next box.
  EXPECT_NE(workload.out.find(rectAt(480, 570, 200, 58, 14, "node node-good") +
                              centredText(580, 606, "micro", "READINESS") + lineAt("spine", 680, 599, 695, 599)),
            std::string::npos);
  // Four connectors between the diagram's levels and four arrows between the five phase boxes.
  EXPECT_EQ(countOf(workload.out, "class=\"spine\""), 4u + 4u);
  EXPECT_NE(workload.out.find(centredText(800, 732, "node-title", "CONTINUED VORN LIFE")), std::string::npos);
  EXPECT_DOUBLE_EQ(workload.y, 102 + 728);

  lifeSVGRenderer supersession(nullptr);
  renderLifecycleSupersessionComposition(supersession, "SUPERSESSION + DECAY", {});
  EXPECT_NE(supersession.out.find(rectAt(168, 102, 1264, 510, 24, "section-surface-amber")), std::string::npos);
  EXPECT_NE(supersession.out.find(centredText(1060, 102 + 445, "micro", "preserve state → corrective re-entry")),
            std::string::npos);
  EXPECT_DOUBLE_EQ(supersession.y, 102 + 538);
}

// The lines of a workload-life section as the lifecycle text writes them, for the names given.
std::vector<std::string> workloadLifeLines(const std::vector<std::string>& names) {
  // This paragraph ends at the blank line, so it alone goes into the narrative band; the tree
  // below feeds the workload cards.
  std::vector<std::string> lines = {"  Workload execution remains nested inside Vorn life.", "",
                                    "  CURRENT VORN EXECUTION"};
  // Without names the marker line is left out as well, so the parser has no place to start.
  if (!names.empty()) {
    lines.push_back("          │");
    lines.push_back("          │   workload execution carried inside Vorn life");
    for (size_t i = 0; i < names.size(); ++i) {
      // The last name closes the tree with its own glyph, which makes the parser meet both
      // prefixes as soon as there are two names.
      lines.push_back(std::string("          ") + (i + 1 == names.size() ? "└─ " : "├─ ") + names[i]);
    }
  }
  // The final line starts with an item prefix too. It would be read as a workload if the parser
  // went on past the bare "│" that ends the run.
  for (const char* line : {"          │", "          └── scoped correction",
                           "                 └─ affected workload remains inside current execution"}) {
    lines.emplace_back(line);
  }
  return lines;
}

TEST(LifecycleSVG, WorkloadNamesAreTheFirstThreeTheSectionLists) {
  struct Case {
    std::vector<std::string> listed;
    std::vector<std::string> want;
  };
  // The counts run below, at and beyond what matters for a limit of three: none, one, two, and
  // five cut to the first three.
  const std::vector<Case> cases = {
      {{}, {}},  // the scoped correction's own tree item is no workload
      {{"solo"}, {"solo"}},
      {{"a", "b"}, {"a", "b"}},
      {{"a", "b", "c", "d", "e"}, {"a", "b", "c"}},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(lifeSVGLifecycleWorkloadNames(workloadLifeLines(tc.listed), 3), tc.want) << tc.listed.size();
  }
}

TEST(LifecycleSVG, WorkloadCardsNameTheContractsWorkloads) {
  lifeSVGRenderer r(nullptr);
  // Lower-case letters are narrower on the whole: 29 characters of this name fit before the
  // ellipsis, against 23 of the capitals below.
  const std::string longName = "multilingual-embedding-reranker-with-long-context";
  // 26 capitals fit a count of 26 characters, but not the card's width.
  const std::string capitals = "WAREHOUSE-DEMAND-FORECASTS";
  renderLifecycleWorkloadComposition(r, "WORKLOAD LIFE WITHIN THE VORN",
                                     workloadLifeLines({longName, "router", capitals}));
  // The first paragraph's band comes first: 102 + 128 + 28.
  const double c = 258;
  // A name wider than its card is shortened by its width to the card's 330 − 12 units, with a
  // trailing ellipsis.
  EXPECT_NE(r.out.find(rectAt(226, c + 92, 330, 72, 16, "node node-authored") +
                       centredText(391, c + 136, "node-title", "multilingual-embedding-rerank…")),
            std::string::npos);
  // The second card starts at 226 + 390 = 616 and its centre is 616 + 165 = 781. A short name
  // stays as it is.
  EXPECT_NE(r.out.find(rectAt(616, c + 92, 330, 72, 16, "node node-authored") +
                       centredText(781, c + 136, "node-title", "router")),
            std::string::npos);
  EXPECT_NE(r.out.find(rectAt(1006, c + 92, 330, 72, 16, "node node-authored") +
                       centredText(1171, c + 136, "node-title", "WAREHOUSE-DEMAND-FORECA…")),
            std::string::npos);
  // One card per name; the class is used for nothing else in this diagram.
  EXPECT_EQ(countOf(r.out, "node node-authored"), 3u);
  // Each card's two dashed lines, the one to scoped correction first.
  EXPECT_NE(r.out.find(lineAt("path-dash", 781, c + 164, 453, c + 230) +
                       lineAt("path-dash", 781, c + 164, 1147, c + 230)),
            std::string::npos);
  EXPECT_EQ(countOf(r.out, "path-dash"), 6u);
  // The full names must not turn up anywhere, which also shows that the tree's lines are not
  // printed as text beside the cards.
  EXPECT_EQ(r.out.find(longName), std::string::npos);
  EXPECT_EQ(r.out.find(capitals), std::string::npos);
  EXPECT_DOUBLE_EQ(r.y, c + 728);
}

TEST(LifecycleSVG, DiagramsDrawOnlyTheirFirstParagraph) {
  // Blank lines separate the paragraphs, so this gives three groups, of which both diagrams should
  // use the first.
  const std::vector<std::string> lines = {"  First paragraph tells the story.", "", "  second paragraph", "",
                                          "  third paragraph"};
  lifeSVGRenderer workload(nullptr);
  renderLifecycleWorkloadComposition(workload, "WORKLOAD LIFE WITHIN THE VORN", lines);
  lifeSVGRenderer supersession(nullptr);
  renderLifecycleSupersessionComposition(supersession, "SUPERSESSION + DECAY", lines);
  // Both layouts share this rule, so one loop checks them together.
  for (const lifeSVGRenderer* r : {&workload, &supersession}) {
    EXPECT_NE(r->out.find("First paragraph tells the story."), std::string::npos);
    EXPECT_EQ(r->out.find("second paragraph"), std::string::npos);
    EXPECT_EQ(r->out.find("third paragraph"), std::string::npos);
  }
  // The band sits between heading and diagram: 74 + 27 is below its 128-unit minimum.
  EXPECT_NE(workload.out.find(rectAt(88, 102, 1424, 128, 20, "section-surface-blue")), std::string::npos);
  // The diagram starts 28 units below the band: 102 + 128 + 28 = 258.
  EXPECT_NE(workload.out.find(rectAt(168, 102 + 128 + 28, 1264, 700, 24, "section-surface-blue")), std::string::npos);
  EXPECT_NE(supersession.out.find(rectAt(88, 102, 1424, 128, 20, "section-surface-amber")), std::string::npos);
}

TEST(LifecycleSVG, PhaseLadderDrawsOneToneBoxPerLine) {
  lifeSVGRenderer r(nullptr);
  // The first line holds both a failure word and a continuing one and must get the good tone; the
  // second holds just "hold", plus characters that need escaping.
  renderLifecyclePhaseComposition(r, "FAILURE + UNCERTAINTY",
                                  {"  failure / uncertainty then continued life", "    rollback <hold> & wait"});
  EXPECT_EQ(r.out.find("axis-body-hi"), std::string::npos) << "a single paragraph draws no band";
  const double c = 102;
  // With two lines both height formulas agree: 130 + 52 × 2 and 104 × 2 + 26 are each 234.
  EXPECT_NE(r.out.find(rectAt(208, c, 1184, 130 + 52 * 2, 20, "section-surface-blue")), std::string::npos);
  // The label's y is the box top plus 36: 102 + 48 + 36 = 186. Joining the strings also checks the
  // order of box, label and connector.
  EXPECT_NE(r.out.find(rectAt(420, c + 48, 760, 58, 14, "node node-good") + "<text x=\"800.0\" y=\"186.0\" "
                       "class=\"copy-hi\"" + kMiddle + "failure / uncertainty then continued life</text>\n" +
                       lineAt("spine", 800, c + 106, 800, c + 139)),
            std::string::npos);
  // The second box lies one step of 104 lower, at 48 + 104 = 152.
  EXPECT_NE(r.out.find(rectAt(420, c + 152, 760, 58, 14, "node node-recovery")), std::string::npos);
  EXPECT_NE(r.out.find(">rollback &lt;hold&gt; &amp; wait</text>"), std::string::npos);
  // Two boxes need one connector; nothing hangs below the last.
  EXPECT_EQ(countOf(r.out, "class=\"spine\""), 1u);
  EXPECT_DOUBLE_EQ(r.y, c + 234 + 24);
}

TEST(LifecycleSVG, LadderToneFollowsTheLinesWords) {
  struct Case {
    std::string line;
    std::string tone;
  };
  // The lines carry inflected forms on purpose, since the tone depends on parts of words. "decay
  // failed, then continued" checks the precedence of the good tone.
  const std::vector<Case> cases = {
      {"accepted generation becomes current", "node node-good"},
      {"the candidate is ready", "node node-good"},
      {"readiness gates replacement", "node node-move"},  // READINESS does not hold READY
      {"continuity-sensitive cutover", "node node-good"},
      {"failed decay", "node node-recovery"},
      {"conservative hold of state", "node node-recovery"},
      {"decay failed, then continued", "node node-good"},
      {"movement prepares a candidate", "node node-move"},
  };
  for (const Case& tc : cases) {
    lifeSVGRenderer r(nullptr);
    renderLifecyclePhaseComposition(r, "PHASE", {tc.line});
    // A lone line puts its box at 102 + 48 = 150, so the tone is the one thing that varies between
    // cases.
    EXPECT_NE(r.out.find(rectAt(420, 150, 760, 58, 14, tc.tone)), std::string::npos) << tc.line;
  }
}

TEST(LifecycleSVG, PhaseSectionBandsItsFirstParagraphAndLaddersTheRest) {
  lifeSVGRenderer r(nullptr);
  const std::string longLine(200, 'x');
  // Five paragraphs: the first becomes the band, the next two become ladders of three steps and
  // one, and the last two lines hold glyphs without words.
  renderLifecyclePhaseComposition(r, "CANDIDATE PREPARATION",
                                  {"  When continuation requires movement, it prepares.", "", "  one", "  two",
                                   "  three", "", "  " + longLine, "", "  ├─ ", "  │"});
  EXPECT_NE(r.out.find(rectAt(88, 102, 1424, 128, 20, "section-surface-blue")), std::string::npos);
  const double first = 102 + 128 + 28;
  // Three boxes need more than 130 + 52 × 3: the surface keeps 24 units below the last box.
  EXPECT_NE(r.out.find(rectAt(208, first, 1184, 104 * 3 + 26, 20, "section-surface-blue")), std::string::npos);
  // The next ladder starts after the first one's height of 338 and a gap of 24: 258 + 338 + 24 =
  // 620.
  const double second = first + 104 * 3 + 26 + 24;
  // A single step takes the other height formula, 130 + 52 = 182, as 104 + 26 would be less.
  EXPECT_NE(r.out.find(rectAt(208, second, 1184, 182, 20, "section-surface-blue")), std::string::npos);
  // A line wider than its step is shortened to the step's 760 − 12 units: 82 x (8.9 units each)
  // and "…".
  EXPECT_NE(r.out.find(">" + longLine.substr(0, 82) + "…</text>"), std::string::npos);
  // The paragraph of glyphs alone cleans to nothing and draws nothing.
  EXPECT_DOUBLE_EQ(r.y, second + 182 + 24);
  // In drawing order: the band, the first ladder's surface and its three boxes, then the second
  // ladder's surface and its box.
  EXPECT_EQ(countOf(r.out, "<rect "), 1u + 1u + 3u + 1u + 1u);

  // A section without lines keeps its heading, so the cursor still moves by 102 although no box is
  // drawn.
  lifeSVGRenderer empty(nullptr);
  renderLifecyclePhaseComposition(empty, "CONTINUED LIFE", {});
  EXPECT_DOUBLE_EQ(empty.y, 102);
  EXPECT_EQ(countOf(empty.out, "<rect "), 0u);
}

TEST(LifecycleSVG, FailedTextDrawsOnlyTheErrorPanel) {
  lifeSVGRenderer r(nullptr);
  // With a renderer built on nullptr the accepted text cannot be had, so drawing stops at the
  // panel. The absent "CURRENT EXECUTION" shows that the fixed map, which needs no text, is held
  // back too.
  renderLifecycleSVG(r);
  EXPECT_NE(r.out.find(">LIFECYCLE COMPOSITION</text>"), std::string::npos);
  EXPECT_EQ(r.out.find("CURRENT EXECUTION"), std::string::npos);
}

}  // namespace
}  // namespace vorn::presentation
