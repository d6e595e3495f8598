/*
 * Checks the drawing of the adaptation view by rendering pieces into fresh renderers and comparing
 * the produced SVG text with exact coordinates, classes and strings. A test hands over a title
 * with indented text lines, or a parsed story, and then looks for expected elements in the
 * renderer's `out` and often for the final cursor in `y`. Positions are derived from the cursor at
 * the start, so a changed height moves the expectations for everything drawn below it. The parser
 * and the caption builder are also tested alone, since their results decide which column, colour
 * or caption the drawing gets.
 */
#include "presentation/svg/adaptation_svg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/svg/perspective_svg_test_support.h"

namespace vorn::presentation {
namespace {

using svgtest::allDrawnTexts;
using svgtest::countOf;
using svgtest::DrawnText;
using svgtest::lineAt;
using svgtest::rectAt;
using svgtest::textAt;

// Keeps the texts whose parsed x equals `x` exactly. There is no tolerance, so this suits columns
// at plain coordinates such as 264 and 896, and it tells two columns apart when their rows share
// the same baselines.
std::vector<DrawnText> drawnTexts(std::string_view svg, double x) {
  std::vector<DrawnText> at;
  for (DrawnText& t : allDrawnTexts(svg)) {
    if (t.x == x) at.push_back(std::move(t));
  }
  return at;
}

// What the text elements standing at `x` read, in document order.
std::vector<std::string> drawnRows(std::string_view svg, double x) {
  std::vector<std::string> rows;
  for (DrawnText& t : drawnTexts(svg, x)) rows.push_back(std::move(t.text));
  return rows;
}

// A new renderer starts at cursor 0, so the heading puts the first node at 102. Box texts are
// centred: 815 + 260 / 2 = 945 for the departure node, and 352 + 430 / 2 = 567 and 818 + 430 / 2 =
// 1033 for the two caption frames.
TEST(AdaptationSVG, NativeMapAndResponseDiagramGeometry) {
  lifeSVGRenderer r(nullptr);
  renderAdaptationNativeMap(r, "evidence freshness · timeliness · oscillation · unresolved drift");
  const double c = 102;
  EXPECT_NE(r.out.find(rectAt(815, c, 260, 76, 16, "node node-departure") +
                       textAt(945, c + 45, "node-title", "MEANINGFUL DEPARTURE", true)),
            std::string::npos);
  // Each caption wraps inside its 430-wide frame (44 characters), and both frames grow by the
  // one extra line, 18 units, as does everything below them.
  const double b = c + 136;
  // Both captions sit on the 44-character limit. The left breaks after "timeliness ·" because the
  // next word would make 45, while the right's first line is exactly 44 and still fits. The
  // connector starts at the frame's grown bottom edge, b + 104, so it would detach if only the
  // frame grew.
  for (const std::string& want : {
           rectAt(352, b, 430, 104, 18, "node node-reflex"),
           textAt(567, b + 61, "micro", "evidence freshness · timeliness ·", true),
           textAt(567, b + 79, "micro", "oscillation · unresolved drift", true),
           rectAt(818, b, 430, 104, 18, "node node-warn"),
           textAt(1033, b + 61, "micro", "current operational authority bounds whether", true),
           textAt(1033, b + 79, "micro", "response may act", true),
           lineAt("path", 567, b + 104, 800, b + 168),
       }) {
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
  }
  // The 18 is added once although both captions wrap, because the frames stand side by side and
  // share the height of the longer one. With c = 102 this gives g = 680.
  const double g = c + 136 + 18 + 150 + 132 + 142;
  EXPECT_NE(r.out.find(textAt(800, g + 35, "node-title", "READINESS → CONTINUITY → ACCEPTANCE", true)),
            std::string::npos);
  EXPECT_NE(r.out.find(rectAt(500, g + 140, 600, 78, 20, "frame-hi")), std::string::npos);
  EXPECT_DOUBLE_EQ(r.y, 920 + 18) << "heading and map advance the cursor by 920 and the captions' extra line";

  lifeSVGRenderer d(nullptr);
  // A start other than 0 shows that the diagram is placed relative to the cursor: the DECAY node
  // at 136 is 126 below it. Searching for rectangle and label as one string also requires the
  // label to follow its box directly.
  d.y = 10;
  renderAdaptationAuthorizedResponseComposition(d);
  EXPECT_NE(d.out.find(rectAt(998, 136, 340, 70, 16, "node node-decay") + textAt(1168, 179, "node-title", "DECAY", true)),
            std::string::npos);
  EXPECT_DOUBLE_EQ(d.y, 10 + 238);
}

// The titles show how the choice is made: letter case does not matter, the phrase may stand inside
// a longer title, and a title holding both phrases goes to the living adaptation, so the order of
// the checks counts. A title with no known phrase falls back to the plain composition.
TEST(AdaptationSVG, SectionTitleChoosesTheComposition) {
  struct Case {
    std::string title;
    std::string kicker;
  };
  const std::vector<Case> cases = {
      {"LIVING ADAPTATION", "ADAPTATION · ORIENTATION"},
      {"the bounded autonomy of it", "ADAPTATION · GOVERNANCE"},
      {"BOUNDED AUTONOMY AND LIVING ADAPTATION", "ADAPTATION · ORIENTATION"},
      {"EXECUTION RECOGNIZES CHANGE", "ADAPTATION · CAUSAL RESPONSE"},
      {"ADAPTATION RETURNS TO EXECUTION", "ADAPTATION · RETURN"},
      {"GPU-FABRIC-USE2", "ADAPTATION"},
  };
  for (const Case& tc : cases) {
    lifeSVGRenderer r(nullptr);
    renderAdaptationComposedSection(r, tc.title, {});
    // The closing tag is part of the search, so the fallback's bare "ADAPTATION" cannot be
    // satisfied by a longer kicker such as "ADAPTATION · RETURN".
    EXPECT_NE(r.out.find("class=\"axis-section-kicker\">" + tc.kicker + "</text>"), std::string::npos) << tc.title;
  }
  // A fallback section without lines draws its title alone.
  lifeSVGRenderer bare(nullptr);
  renderAdaptationComposedSection(bare, "GPU-FABRIC-USE2", {});
  // 108 is where the title block leaves the cursor on a new renderer, and the tests below use it
  // as the top of a section's body.
  EXPECT_DOUBLE_EQ(bare.y, 108);
}

TEST(AdaptationSVG, BoundedAutonomyColumnsHoldTheirOwnKind) {
  const std::string longFreeze =
      "freeze unresolved drift: until the on-call engineer has reviewed the drift report and signed off the "
      "rollback plan";
  struct Case {
    const char* name;
    std::vector<std::string> facts;
    std::vector<std::string> left;   // rows under REFLEX SAFETY, x 264
    std::vector<std::string> right;  // rows under OPERATIONAL OVERRIDE, x 896
    double columnHeight;
  };
  // Both columns share one height, 100 + 25 for each row of the fuller column but at least 210:
  // six rows on the right give 250, while three rows would need only 175 and stay at 210. The
  // column follows the label and not the value, so "stop on oscillation: false" stays left.
  // "freeze on unresolved drift" is a switch and goes right, although "freeze unresolved drift" is
  // a check and goes left.
  const std::vector<Case> cases = {
      {"no facts", {}, {}, {}, 210},
      {"operational switches alone stay right",
       {"adaptation enabled: true", "economics enabled: true"},
       {},
       {"adaptation enabled: true", "economics enabled: true"},
       210},
      {"each kind in its column, interleaved in the text",
       {"adaptation enabled: true", "require fresh evidence: true", "freeze on unresolved drift: true",
        "stop on oscillation: false", "freeze reflex: false", "max evaluation lag: 15s", "economics enabled: false",
        "freeze profile rebind: false", "freeze preemption: false"},
       {"require fresh evidence: true", "stop on oscillation: false", "max evaluation lag: 15s"},
       {"adaptation enabled: true", "freeze on unresolved drift: true", "freeze reflex: false",
        "economics enabled: false", "freeze profile rebind: false", "freeze preemption: false"},
       250},
      // A value wraps at the column's room as its bold face draws it; a continuation stands two in.
      {"a long value wraps and the column grows by its rows",
       {longFreeze, "adaptation enabled: true"},
       {"freeze unresolved drift: until the on-call engineer has",
        "  reviewed the drift report and signed off the", "  rollback plan"},
       {"adaptation enabled: true"},
       210},
  };
  for (const Case& tc : cases) {
    // The facts are wrapped in the headings and closing words of the text's own diagram. Comparing
    // the rows of each column exactly then proves that none of this framing is taken for a fact.
    std::vector<std::string> lines = {"                    REFLEX EVALUATION", "     REFLEX SAFETY     OPERATIONAL OVERRIDE",
                                      ""};
    for (const std::string& fact : tc.facts) lines.push_back("     " + fact);
    lines.insert(lines.end(), {"", "   bounds whether / how", "     response may act", "  AUTHORIZED RESPONSE"});
    lifeSVGRenderer r(nullptr);
    renderAdaptationBoundedAutonomyComposition(r, "BOUNDED AUTONOMY", lines);
    // The vertical chain is top 108, columns at 278, and the response node region 58 below the
    // columns. With 210-high columns d is 546, the surface ends at 722 and the cursor stops 28
    // lower, at 750.
    const double top = 108;
    const double c = top + 170;
    const double d = c + tc.columnHeight + 58;
    EXPECT_NE(r.out.find(rectAt(158, top, 1284, d + 176 - top, 24, "section-surface-purple")), std::string::npos)
        << tc.name;
    EXPECT_NE(r.out.find(rectAt(238, c, 520, tc.columnHeight, 18, "node node-reflex")), std::string::npos) << tc.name;
    EXPECT_NE(r.out.find(rectAt(870, c, 520, tc.columnHeight, 18, "node node-warn")), std::string::npos) << tc.name;
    EXPECT_EQ(drawnRows(r.out, 264), tc.left) << tc.name;
    EXPECT_EQ(drawnRows(r.out, 896), tc.right) << tc.name;
    // Rows are counted across facts, so a wrapped continuation takes a full 25-unit step and
    // pushes the following fact down instead of overlapping it.
    for (double x : {264.0, 896.0}) {
      const std::vector<DrawnText> column = drawnTexts(r.out, x);
      for (size_t k = 0; k < column.size(); ++k) {
        EXPECT_DOUBLE_EQ(column[k].y, c + 78 + 25 * static_cast<double>(k)) << tc.name << " " << column[k].text;
      }
    }
    // The input also contains these words, so a count of one shows that the diagram's own label is
    // drawn and the text's copy is dropped.
    EXPECT_EQ(countOf(r.out, ">AUTHORIZED RESPONSE</text>"), 1u);
    EXPECT_DOUBLE_EQ(r.y, d + 204);
  }
  // A value's continuation is drawn in the value's highlight.
  lifeSVGRenderer r(nullptr);
  // The third row stands at 278 + 78 + 2 × 25 = 406. The two leading spaces that indent it survive
  // because the element preserves white space.
  renderAdaptationBoundedAutonomyComposition(r, "BOUNDED AUTONOMY", {"     " + longFreeze});
  EXPECT_NE(r.out.find("<text x=\"264.0\" y=\"406.0\" class=\"copy-hi\" xml:space=\"preserve\"><tspan fill=\"#9ff5e8\" "
                       "font-weight=\"800\">  rollback plan</tspan></text>\n"),
            std::string::npos);
}

// Three forms are told apart. A label with a value is split into two spans, with the run of spaces
// after the colon reduced to one, the trailing space dropped and markup characters escaped. A
// label with nothing after its colon, and a fact without a colon, are written as one plain run
// whose inner spacing is kept.
TEST(AdaptationSVG, GovernanceFactForms) {
  lifeSVGRenderer r(nullptr);
  renderAdaptationGovernanceFact(r, "max <lag>:  15s & more ", 264, 300);
  renderAdaptationGovernanceFact(r, "label:", 264, 325);
  renderAdaptationGovernanceFact(r, "no colon  here", 264, 350);
  EXPECT_EQ(r.out,
            "<text x=\"264.0\" y=\"300.0\" class=\"copy-hi\" xml:space=\"preserve\"><tspan>max &lt;lag&gt;:</tspan>"
            "<tspan fill=\"#9ff5e8\" font-weight=\"800\"> 15s &amp; more</tspan></text>\n"
            "<text x=\"264.0\" y=\"325.0\" class=\"copy-hi\" xml:space=\"preserve\">label:</text>\n"
            "<text x=\"264.0\" y=\"350.0\" class=\"copy-hi\" xml:space=\"preserve\">no colon  here</text>\n");
}

// A fact wider than its column wraps onto lines 25 apart, the label on the first alone, every
// line within the column; a column grows by the lines its facts take.
TEST(AdaptationSVG, GovernanceFactsWrapInsideTheirColumn) {
  const std::string value =
      "hold every autonomous response until the retail-ml on-call engineer has acknowledged the unresolved drift "
      "in the storefront incident channel and the change board has reviewed it";
  const std::string fact = "freeze unresolved drift: " + value;
  lifeSVGRenderer r(nullptr);
  const size_t lines = renderAdaptationGovernanceFact(r, fact, 264, 300);
  // The counting function must agree with the drawing function, because the count sets the column
  // height before the rows fill it; a mismatch would let text run past the frame.
  EXPECT_EQ(lines, lifeSVGAdaptationGovernanceFactLines(fact));
  // Five lines is the first count at which 100 + 25 a line, here 225, exceeds the 210 minimum, so
  // the column check at the end really exercises growth.
  ASSERT_GE(lines, 5u);
  const std::vector<std::string> drawn = svgtest::splitLines(r.out);
  ASSERT_EQ(drawn.size(), lines);
  std::vector<std::string> words;
  for (size_t k = 0; k < lines; ++k) {
    const std::string head = base::format("<text x=\"264.0\" y=\"%d.0\" class=\"copy-hi\" xml:space=\"preserve\">",
                                          static_cast<int>(300 + 25 * k));
    ASSERT_EQ(drawn[k].rfind(head, 0), 0u) << drawn[k];
    std::string rest = drawn[k].substr(head.size());
    double width = 0;
    // The label takes room on the first line only, so its width is added there and continuation
    // lines may use the whole column for the value.
    if (k == 0) {
      const std::string label = "<tspan>freeze unresolved drift:</tspan>";
      ASSERT_EQ(rest.rfind(label, 0), 0u) << rest;
      rest = rest.substr(label.size());
      width += lifeSVGTextWidth("freeze unresolved drift:", "copy-hi");
    }
    const std::string open = "<tspan fill=\"#9ff5e8\" font-weight=\"800\">";
    ASSERT_EQ(rest.rfind(open, 0), 0u) << rest;
    const std::string piece = rest.substr(open.size(), rest.find("</tspan>") - open.size());
    // The bold value is measured a size larger, as the node title, which no line passes.
    width += lifeSVGTextWidth(piece, "node-title");
    // The text starts at 264 in a column whose left edge is 238, which uses 26 of its 520 units.
    // With 6 more kept free, a line may measure at most 488.
    EXPECT_LE(width, 520 - 26 - 6) << piece;
    // Splitting into words drops the indent of continuation lines, so the joined result can be
    // compared with the unwrapped value to reveal a lost, repeated or reordered word.
    for (std::string_view word : base::fields(piece)) words.emplace_back(word);
  }
  EXPECT_EQ(base::join(words, " "), value) << "every word drawn once, in order";

  // Alone in a column, the fact takes it to 100 + 25 a line.
  lifeSVGRenderer column(nullptr);
  renderAdaptationBoundedAutonomyComposition(column, "BOUNDED AUTONOMY", {"     " + fact});
  EXPECT_NE(
      column.out.find(base::format("width=\"520.0\" height=\"%d.0\" rx=\"18.0\"", static_cast<int>(100 + 25 * lines))),
      std::string::npos);
}

// A story's columns draw every piece of every line and are as tall as the longest of them:
// 116 and 20 a piece and 5 a line.
TEST(AdaptationSVG, StoryColumnsHoldEveryWrappedLine) {
  lifeSVGAdaptationStory story;
  story.Title = "reroute-retrieval-augmented-generation-on-latency-regression";
  // At 29 characters a row the condition breaks into "drop_packets > 5000 AND", "packet_loss > 0.1
  // ·" and "sustained 30s". The last entry has no spaces to break at, so it is split after an
  // underscore and the break is marked with an ellipsis.
  story.Departure = {"drop_packets > 5000 AND packet_loss > 0.1 · sustained 30s", "packet_loss",
                     "retrieval_augmented_generation_latency_regression_under_load"};
  story.Response = {"response: reroute"};
  lifeSVGRenderer r(nullptr);
  renderAdaptationCausalStory(r, "MOVEMENT", story);
  // Three pieces, one, and three for the name broken between its parts: 116 + 20 × 7 + 5 × 3.
  const double g = 116 + 20 * 7 + 5 * 3;
  // The height comes to 271. The columns start 112 below the card's top and the card ends 30 below
  // them, hence 142 + 271 = 413 for the whole card.
  EXPECT_NE(r.out.find(rectAt(768, 112, 286, g, 16, "node node-departure")), std::string::npos);
  EXPECT_NE(r.out.find(rectAt(158, 0, 1284, 142 + g, 22, "section-surface-purple")), std::string::npos);
  EXPECT_NE(r.out.find(">  sustained 30s</text>"), std::string::npos);
  EXPECT_NE(r.out.find(">retrieval_augmented_…</text>"), std::string::npos);
  // Seven pieces belong to the departure and one to the response; the empty evidence and healthy
  // columns add none.
  EXPECT_EQ(countOf(r.out, "class=\"axis-detail\""), 7u + 1u);
  // The title keeps to its node's 500 − 12 units.
  EXPECT_NE(
      r.out.find(textAt(434, 61, "axis-group-label", "reroute-retrieval-augmented-generation-on-latency-regr…", true)),
      std::string::npos);
}

TEST(AdaptationSVG, ReturnCompositionColumnsHoldEveryStep) {
  std::vector<std::string> seven;
  for (int i = 0; i < 7; ++i) seven.push_back("  opening line " + std::to_string(i));
  lifeSVGRenderer noBand(nullptr);
  renderAdaptationReturnComposition(noBand, "ADAPTATION RETURNS TO EXECUTION", seven);
  EXPECT_EQ(noBand.out.find("axis-body-hi"), std::string::npos) << "seven lines draw no opening band, one group no closing";
  // The three surfaces are 1376 / 3 wide with gaps of 24, and a step node is inset by 42 on both
  // sides, which leaves 1124 / 3. Steps are 46 high and 62 apart from f + 128, so the tenth ends
  // at 128 + 62 × 9 + 46 = 732.
  const double f = 108;
  // Ten movement steps end 732 below the top; the surfaces hold them with a 24-unit margin.
  EXPECT_NE(noBand.out.find(rectAt(570.6666666, f, 1376.0 / 3, 756, 20, "section-surface-green")), std::string::npos);
  EXPECT_NE(noBand.out.find(rectAt(570.6666666 + 42, f + 128 + 62 * 7, 1124.0 / 3, 46, 12, "node node-recovery")),
            std::string::npos);
  EXPECT_NE(noBand.out.find(rectAt(1053.333333 + 42, f + 128 + 62 * 2, 1124.0 / 3, 46, 12, "node node-decay")),
            std::string::npos);
  // The columns hold four, ten and five steps, and a connector joins each step to the next, so
  // every column has one connector fewer than it has steps.
  EXPECT_EQ(countOf(noBand.out, "class=\"micro\""), 4u + 10u + 5u);
  EXPECT_EQ(countOf(noBand.out, "class=\"spine\""), 3u + 9u + 4u);
  EXPECT_DOUBLE_EQ(noBand.y, f + 756 + 30);

  lifeSVGRenderer bands(nullptr);
  // Blank lines split the text into three groups: the first becomes the opening band, the last the
  // closing band.
  renderAdaptationReturnComposition(bands, "ADAPTATION RETURNS TO EXECUTION",
                                    {"  Opening.", "", "  SCOPED RESPONSE", "", "  Changed execution returns to the "
                                     "lifecycle truth already carried by this Vorn."});
  EXPECT_EQ(countOf(bands.out, "axis-body-hi"), 2u);
  // The middle group is the text's own diagram: only the fixed column title shows it.
  EXPECT_EQ(countOf(bands.out, "SCOPED RESPONSE"), 1u);
}

TEST(AdaptationSVG, StoryParserReadsEachBlockBelowAnArrowAsTheNextStep) {
  using Lines = std::vector<std::string>;
  const Lines closing = {"              │", "              ├─ Reflex Safety bounds response",
                         "              └─ Operational Override bounds current permission"};
  struct Case {
    const char* name;
    Lines lines;
    Lines evidence, healthy, departure, response;
  };
  // An arrow ends a block, the "execution evidence" and "healthy expectation" markers name theirs,
  // and the title's second appearance starts the response. A condition written beside an arrow
  // joins the departure, but only once if it repeats the name above it: "latency_regression" is
  // kept once, while "gpu_healthy" and "gpu_healthy == false" both stay. Words such as "drift"
  // inside an expectation do not move it.
  const std::vector<Case> cases = {
      {"a drift after a healthy expectation, named again as the condition",
       {"    reroute", "        execution evidence", "          p99_ms", "              │", "              ▼",
        "        healthy expectation", "          p99_ms: < 40", "              │", "              ▼",
        "        latency_regression", "              │  latency_regression", "              ▼", "        reroute",
        "          response: reroute", "          path set: backup"},
       {"p99_ms"},
       {"p99_ms: < 40"},
       {"latency_regression"},
       {"response: reroute", "path set: backup"}},
      {"a drift straight after the evidence",
       {"    shed", "        execution evidence", "          queue_depth", "              │", "              ▼",
        "        queue_backlog", "              │  queue_backlog", "              ▼", "        shed",
        "          response: restart"},
       {"queue_depth"},
       {},
       {"queue_backlog"},
       {"response: restart"}},
      {"no evidence and no expectation",
       {"    restart", "              │", "              ▼", "        gpu_healthy", "              │  gpu_healthy == false",
        "              ▼", "        restart", "          response: restart"},
       {},
       {},
       {"gpu_healthy", "gpu_healthy == false"},
       {"response: restart"}},
      {"an expectation naming what departs stays an expectation",
       {"    scale", "        healthy expectation", "          replicas_available: >= 2",
        "          drift_budget_required: < 3", "              │", "              ▼", "        capacity_drift",
        "              │  capacity_drift == true · sustained 5m", "              ▼", "        scale", "          p: 1"},
       {},
       {"replicas_available: >= 2", "drift_budget_required: < 3"},
       {"capacity_drift", "capacity_drift == true · sustained 5m"},
       {"p: 1"}},
      {"a condition without a named departure still departs",
       {"    hold", "        healthy expectation", "          p99_ms: < 40", "              │  p99_ms > 60",
        "              ▼", "        hold", "          response: hold"},
       {},
       {"p99_ms: < 40"},
       {"p99_ms > 60"},
       {"response: hold"}},
      {"no markers and no arrows: everything before the repeated title departs",
       {"restart", "gpu_healthy", "gpu == false"},
       {},
       {},
       {"gpu_healthy", "gpu == false"},
       {}},
  };
  for (const Case& tc : cases) {
    Lines lines = tc.lines;
    // Every case ends with the same branch lines, which must land in Bounded without their drawing
    // characters and must not leak into the response, even when the story has no arrows.
    lines.insert(lines.end(), closing.begin(), closing.end());
    const lifeSVGAdaptationStory story = lifeSVGParseAdaptationStory(lines);
    EXPECT_EQ(story.Title, lifeSVGCleanAcceptedLine(tc.lines.front())) << tc.name;
    EXPECT_EQ(story.Evidence, tc.evidence) << tc.name;
    EXPECT_EQ(story.Healthy, tc.healthy) << tc.name;
    EXPECT_EQ(story.Departure, tc.departure) << tc.name;
    EXPECT_EQ(story.Response, tc.response) << tc.name;
    EXPECT_EQ(story.Bounded, (Lines{"Reflex Safety bounds response", "Operational Override bounds current permission"}))
        << tc.name;
  }
  // Without lines, or with lines made only of drawing characters, there is nothing to take as a
  // title and the parser returns an empty one instead of failing.
  EXPECT_TRUE(lifeSVGParseAdaptationStory({}).Title.empty());
  EXPECT_TRUE(lifeSVGParseAdaptationStory({"   │", "   ▼"}).Title.empty());
}

TEST(AdaptationSVG, StoriesTakeTheColourOfTheirClass) {
  struct Case {
    std::string line;
    std::string cls;
    bool ok;
  };
  // A class name is matched whole, after trimming and without regard to case, so "SCOPED" alone is
  // refused and the returned name is the upper-case form.
  for (const Case& tc : std::vector<Case>{{" scoped correction ", "SCOPED CORRECTION", true},
                                          {"SCOPED", "", false},
                                          {"decay", "DECAY", true}}) {
    EXPECT_EQ(lifeSVGAdaptationResponseClass(tc.line), std::make_pair(tc.cls, tc.ok)) << tc.line;
  }
  lifeSVGRenderer r(nullptr);
  // The current class carries over from group to group. The first story comes before any class
  // line and gets the reflex colour; the "DECAY" group draws a band and switches the colour for
  // the story after it.
  renderAdaptationStoriesComposition(r, "EXECUTION RECOGNIZES CHANGE",
                                     {"  first-story", "    execution evidence", "      a", "      b", "      c",
                                      "      d", "", "  DECAY", "    Retire safely.", "", "  decay-story",
                                      "    response: drain"});
  // No prose first group: the diagram follows the title directly.
  EXPECT_NE(r.out.find(rectAt(550, 108, 500, 68, 16, "node node-reflex")), std::string::npos);
  // The diagram advances the cursor by 238, so the first card starts at 346. Its four evidence
  // lines need 116 + 4 × 25 = 216, and the card 142 more.
  const double story = 108 + 238;
  // Four evidence lines: G = 216 and a 358-high card.
  EXPECT_NE(r.out.find(rectAt(158, story, 1284, 358, 22, "section-surface-purple") +
                       rectAt(184, story + 24, 500, 58, 14, "node node-reflex")),
            std::string::npos);
  const double band = story + 382;
  EXPECT_NE(r.out.find(rectAt(140, band, 1320, 122, 20, "axis-section-band") +
                       rectAt(166, band + 20, 430, 62, 15, "node node-decay")),
            std::string::npos);
  const double decayStory = band + 144;
  EXPECT_NE(r.out.find(rectAt(184, decayStory + 24, 500, 58, 14, "node node-decay")), std::string::npos);
  // One line would need only 141, so the columns of this story show the minimum height of 190.
  EXPECT_NE(r.out.find(rectAt(1072, decayStory + 112, 370, 190, 16, "node node-decay")), std::string::npos);

  lifeSVGRenderer empty(nullptr);
  renderAdaptationStoriesComposition(empty, "EXECUTION RECOGNIZES CHANGE", {});
  EXPECT_EQ(empty.out.find("AUTHORIZED RESPONSE"), std::string::npos);
}

// A line that fits takes 25 units, and only five of the seven fit into 190; the rest are left out.
// A caller that must show every line has to size the column from its lines first, as the story
// card does.
TEST(AdaptationSVG, RailFacetStopsAtItsHeight) {
  lifeSVGRenderer r(nullptr);
  renderAdaptationRailFacet(r, "EXECUTION EVIDENCE", {"1", "2", "3", "4", "5", "6", "7"}, "node-evidence", 184, 0, 286,
                            190);
  EXPECT_EQ(countOf(r.out, "class=\"axis-detail\""), 5u);
}

TEST(AdaptationSVG, RailFacetWrapsInsideItsInset) {
  // Wrapping keeps 18 units clear on either side: (width − 36) / 8.5 characters.
  struct Case {
    double width;
    std::string line;
    std::vector<std::string> want;
  };
  // Room is rounded down to whole characters: 286 gives 29, 262 gives 26 and 370 gives 39. In the
  // third case "gpu_utilization: 55% to" has 23 characters and adding " 85%" would make 27, so the
  // break falls before it.
  const std::vector<Case> cases = {
      {286, "gpu_healthy == false · sustained 30s", {"gpu_healthy == false ·", "  sustained 30s"}},  // 29
      {286, "aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb cccc dddd eeee ffff"}},                      // 29 fit
      {262, "gpu_utilization: 55% to 85% sustained", {"gpu_utilization: 55% to", "  85% sustained"}},  // 26
      {370, "reduction target: scale down to one replica", {"reduction target: scale down to one", "  replica"}},
  };
  for (const Case& tc : cases) {
    lifeSVGRenderer r(nullptr);
    renderAdaptationRailFacet(r, "T", {tc.line}, "node-good", 0, 0, tc.width, 190);
    std::vector<std::string> got;
    // The column title is written without this attribute, so the loop collects only the wrapped
    // lines, in the order they are drawn.
    for (size_t at = r.out.find("xml:space=\"preserve\">"); at != std::string::npos;
         at = r.out.find("xml:space=\"preserve\">", at + 1)) {
      const size_t start = at + std::string_view("xml:space=\"preserve\">").size();
      got.push_back(r.out.substr(start, r.out.find("</text>", start) - start));
    }
    EXPECT_EQ(got, tc.want) << tc.width << " " << tc.line;
  }
}

TEST(AdaptationSVG, SafetyCaptionNamesOnlyTheChecksInForce) {
  struct Case {
    const char* name;
    std::vector<lifeSVGAcceptedSection> sections;
    std::string want;
  };
  // A check is in force when its value is anything but "false", so "30m" and "15s" count as much
  // as "true". The caption keeps its own fixed order, and the operational switch "freeze on
  // unresolved drift" does not count as the drift check. The result for all four is the caption
  // the map test wraps.
  const std::vector<Case> cases = {
      {"no bounded-autonomy section", {{"LIVING ADAPTATION", {"  require fresh evidence: true"}}},
       "no safety check in force"},
      {"switches alone", {{"BOUNDED AUTONOMY", {"     adaptation enabled: true", "     freeze on unresolved drift: true"}}},
       "no safety check in force"},
      {"flags authored off", {{"BOUNDED AUTONOMY", {"     require fresh evidence: false", "     stop on oscillation: false"}}},
       "no safety check in force"},
      {"in the checks' order, whatever the text's",
       {{"BOUNDED AUTONOMY",
         {"     freeze unresolved drift: 30m", "     stop on oscillation: false", "     require fresh evidence: true"}}},
       "evidence freshness · unresolved drift"},
      {"all four",
       {{"BOUNDED AUTONOMY",
         {"     require fresh evidence: true", "     max evaluation lag: 15s", "     stop on oscillation: true",
          "     freeze unresolved drift: 30m"}}},
       "evidence freshness · timeliness · oscillation · unresolved drift"},
  };
  for (const Case& tc : cases) EXPECT_EQ(lifeSVGAdaptationSafetyCaption(tc.sections), tc.want) << tc.name;
}

}  // namespace
}  // namespace vorn::presentation
