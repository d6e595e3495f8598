/*
 * Pins the reader with tables of input and wanted result, and the drawing functions by the exact
 * SVG they write and the y they leave behind. The parsing, grouping and wrapping tests call pure
 * functions, so their cases do not depend on order. The drawing tests build a renderer, set or
 * read its y, and check that nothing is written when there is nothing to show. Heights and y
 * values follow from the spacing constants of the drawing functions, so a change there has to be
 * carried over here.
 */
#include "presentation/svg/svg_text_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation {
namespace {

using Sections = std::vector<lifeSVGAcceptedSection>;

// Covers what the parser passes over as well as what it keeps: title and label lines, blank runs,
// carriage returns and text before the first heading.
TEST(LifeSVGReader, ReadsSectionsOfAcceptedText) {
  struct Case {
    const char* name;
    const char* text;
    // Each entry is a title followed by its lines, and an empty list of lines is a heading with
    // nothing under it.
    Sections want;
  };
  // The blank-run case turns three blank lines between "  one" and "  two" into a single empty
  // string, and drops the blanks before the next heading and at the end. The label cases differ
  // only by capitals: "my-vorn" is passed over, while "GPU-FABRIC-01" reads as a heading and
  // becomes a section without lines.
  const Case cases[] = {
      {"title, label and one section",
       "VORN LIFE · LIFECYCLE\nmy-vorn\n\nEXECUTION LIFE\n  first line\n    second line\n",
       {{"EXECUTION LIFE", {"  first line", "    second line"}}}},
      {"crlf line ends",
       "VORN LIFE · LIFECYCLE\r\nmy-vorn\r\n\r\nEXECUTION LIFE\r\n  first line\r\n",
       {{"EXECUTION LIFE", {"  first line"}}}},
      {"blank runs collapse, trailing blanks go",
       "VORN LIFE\nv\nA\n  one\n\n\n\n  two   \t\n\n\nB\n\n  three\n\n",
       {{"A", {"  one", "", "  two"}}, {"B", {"  three"}}}},
      {"label in capitals opens its own section",
       "VORN LIFE · SEMANTIC\nGPU-FABRIC-01\n\nAUTHORED WILL\n  intent\n",
       {{"GPU-FABRIC-01", {}}, {"AUTHORED WILL", {"  intent"}}}},
      {"lower-case label dropped without title line",
       "my-vorn\n  before any heading\nHEADING\n  x\n",
       {{"EXECUTION COMPOSITION", {"  before any heading"}}, {"HEADING", {"  x"}}}},
      {"indented capitals stay a line", "VORN LIFE\nv\nTOP\n  NOT A HEADING\n", {{"TOP", {"  NOT A HEADING"}}}},
      {"heading test ignores non-ASCII letters and symbols",
       "VORN LIFE\nv\nÉTAPE · 2 → DONE\n  x\nÉtape\n  y\n",
       {{"ÉTAPE · 2 → DONE", {"  x", "Étape", "  y"}}}},
      {"symbols alone are no heading", "VORN LIFE\nv\n↓ · 12\n", {{"EXECUTION COMPOSITION", {"↓ · 12"}}}},
      {"nothing but title and label", "VORN LIFE · X\nlabel\n\n", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sections got = lifeSVGParseAcceptedComposition(c.text);
    // Stops the test on a different count, because the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Title and lines are compared apart, so a failure tells which of the two differs.
      EXPECT_EQ(got[i].Title, c.want[i].Title);
      EXPECT_EQ(got[i].Lines, c.want[i].Lines);
    }
  }
}

TEST(LifeSVGReader, HeadingAndTitleTests) {
  EXPECT_TRUE(lifeSVGAcceptedHeading("HEALTHY ENVELOPE"));
  // Digits, dashes and symbols are neutral: one capital is enough as long as no lower-case letter
  // appears.
  EXPECT_TRUE(lifeSVGAcceptedHeading("A-1 ·"));
  EXPECT_FALSE(lifeSVGAcceptedHeading(" HEALTHY"));
  EXPECT_FALSE(lifeSVGAcceptedHeading("\tHEALTHY"));
  // A single lower-case letter at the end is enough to reject the line.
  EXPECT_FALSE(lifeSVGAcceptedHeading("HEALTHy"));
  // Without lower-case letters but also without a capital, so it is no heading.
  EXPECT_FALSE(lifeSVGAcceptedHeading("12 · 34"));
  EXPECT_FALSE(lifeSVGAcceptedHeading("   "));

  EXPECT_TRUE(lifeSVGSectionEquals("  Execution Life ", "EXECUTION LIFE"));
  EXPECT_FALSE(lifeSVGSectionEquals("EXECUTION LIFE", "EXECUTION LIVES"));
  EXPECT_TRUE(lifeSVGSectionContains("network + policy contract", " POLICY "));
  // Containment runs one way: the title must hold the key, and a key longer than the title does
  // not match.
  EXPECT_FALSE(lifeSVGSectionContains("POLICY", "NETWORK + POLICY"));
}

TEST(LifeSVGReader, GroupsAndCleaning) {
  // The input has blanks at the start, doubled in the middle and at the end, none of which may
  // produce an empty group.
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups({"", "a", "  b", "", "", "c", ""});
  ASSERT_EQ(groups.size(), 2u);
  // The indent of "  b" survives, since grouping does not clean the lines.
  EXPECT_EQ(groups[0], (std::vector<std::string>{"a", "  b"}));
  EXPECT_EQ(groups[1], (std::vector<std::string>{"c"}));
  EXPECT_TRUE(lifeSVGAcceptedGroups({"", "  "}).empty());

  // The strip ends at "fact", so the later arrow and the closing bar remain part of the text.
  EXPECT_EQ(lifeSVGCleanAcceptedLine("   │   ├── ▼ → fact → end │"), "fact → end │");
  EXPECT_EQ(lifeSVGCleanAcceptedLine("  └─┬┼ ╱╲↓ text  "), "text");
  // A line of connectors alone cleans to an empty string, which is what lets the group cleaning
  // below drop it.
  EXPECT_EQ(lifeSVGCleanAcceptedLine("│ │ │"), "");
  EXPECT_EQ(lifeSVGCleanGroup({"│", "  ├── a", "b  "}), (std::vector<std::string>{"a", "b"}));
}

TEST(LifeSVGReader, NarrativeGroups) {
  struct Case {
    std::vector<std::string> group;
    bool want;
  };
  // The short groups turn on one feature each: a final full stop, a colon after the tree glyphs
  // are stripped, or an inner word with spaces around it. The last two stand on either side of the
  // word threshold, 7 + 7 = 14 against 7 + 6 = 13, and the bar that opens their second line is not
  // counted.
  const Case cases[] = {
      {{}, false},
      {{"Three short words."}, true},
      {{"Three short words"}, false},
      {{"  ├── a list ends:"}, true},
      {{"the execution of x"}, true},
      {{"the Vorn keeps going"}, true},
      {{"the vorn keeps going"}, false},
      {{"one two three four five six seven", "│ eight nine ten eleven twelve thirteen fourteen"}, true},
      {{"one two three four five six seven", "│ eight nine ten eleven twelve thirteen"}, false},
  };
  for (const Case& c : cases) {
    // An empty group has no first line to print, hence the guard in the failure message.
    EXPECT_EQ(lifeSVGLooksLikeNarrativeGroup(c.group), c.want) << (c.group.empty() ? "" : c.group.front());
  }
}

// Exercises the two limits apart and together: a huge room leaves only the character count to
// bind, and a room of ten characters binds before a count of 30. The final check gives 11.5 mono
// characters of room, enough for the eleven of "  WWWW WWWW".
TEST(LifeSVGReader, WrapsAtWidth) {
  // micro is mono: 7.8 units a character; `ten` holds ten of them.
  const double mono = 1233.0 / 2048 * 13;
  // The extra half character puts the room at about 82.2 units, between ten characters (78.3) and
  // eleven (86.1), so rounding cannot decide a case.
  const double ten = 10.5 * mono;
  // Leading and trailing spaces are there to show that a diagram line that fits comes back
  // untouched, not split into words and joined again.
  const std::string diagram = "  a → b " + std::string(200, 'x') + "   ";
  // Forty characters exceed the count of 30, but not the huge room it is tested with.
  const std::string longWord = std::string(40, 'w');
  struct Case {
    std::string line;
    int width;
    double room;
    std::vector<std::string> want;
  };
  // In the first case five words and the indent take 2 + 24 = 26 characters, and a sixth would
  // make 31 against a limit of 30. In the narrow cases the mark counts as well: "acts: ab-…" is
  // exactly ten characters, and "  cdefghi…" is ten with its indent.
  const std::vector<Case> cases = {
      {"  abcd abcd abcd abcd abcd abcd abcd", 30, 1e9, {"  abcd abcd abcd abcd abcd", "    abcd abcd"}},
      // The limit never drops below 24 characters past the indent.
      {"aaaa bbbb cccc dddd eeee ffff", 10, 1e9, {"aaaa bbbb cccc dddd eeee", "  ffff"}},
      // Characters are code points, not bytes.
      {"ééééééééééé ééééééééééé éé", 24, 1e9, {"ééééééééééé ééééééééééé", "  éé"}},
      {"a   b\t c   ", 40, 1e9, {"a b c"}},
      {"   ", 40, 1e9, {""}},
      {"x", 0, ten, {"x"}},
      // A diagram line stays whole while it fits its room, and is broken like prose when not.
      {diagram, 30, 1e9, {diagram}},
      {"a → bbbbbbbb", 30, ten, {"a →", "  bbbbbbbb"}},
      // A word longer than the count but within the room keeps its own line, whole.
      {"a " + longWord + " b", 30, 1e9, {"a", "  " + longWord, "  b"}},
      // A word wider than the room is broken at it, each piece marked, the rest indented.
      {"acts: ab-cdefghijklmnop", 30, ten, {"acts: ab-…", "  cdefghi…", "  jklmnop"}},
      {"x reroute-on-latency-regression",
       30,
       ten,
       {"x", "  reroute…", "  -on-…", "  latency…", "  -regres…", "  sion"}},
      // The room binds before the count does.
      {"abcd efgh ijkl", 30, ten, {"abcd efgh", "  ijkl"}},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(lifeSVGWrapAcceptedLine(tc.line, tc.width, "micro", tc.room), tc.want) << tc.line;
    // The wanted strings pin where a line breaks; this measures the pieces too, so that indent and
    // break mark are shown to fit within the room.
    for (const std::string& piece : lifeSVGWrapAcceptedLine(tc.line, tc.width, "micro", tc.room)) {
      if (tc.line != diagram) {
        EXPECT_LE(lifeSVGTextWidth(piece, "micro"), tc.room) << piece;
      }
    }
  }
  // The continuation lines may be drawn in a class of their own: here a mono one after a sans
  // first line, whose capitals leave room for fewer characters.
  EXPECT_EQ(lifeSVGWrapAcceptedLine("WWWW WWWW WWWW", 30, "node-title", 11.5 * mono, "micro"),
            (std::vector<std::string>{"WWWW", "  WWWW WWWW"}));
}

TEST(LifeSVGReader, ReadsReflexSafetyGates) {
  using Check = lifeSVGSafetyCheck;
  struct Case {
    const char* line;
    std::optional<Check> check;  // none: the line states no check
    // Compared only when a check is wanted; the rows without one carry false as a filler.
    bool inForce;
  };
  // The values differ by kind of check: a lag of "0" is in force because any value counts, while a
  // flag needs "true" in any letter case. The last rows hold label words that do not open the line
  // or are not in the label's exact order, and must give no result.
  const Case cases[] = {
      // The adaptation text writes every authored value after a colon; a flag authored off is no check in force.
      {"require fresh evidence: true", Check::EvidenceFreshness, true},
      {"stop on oscillation: false", Check::Oscillation, false},
      {"max evaluation lag: 15s", Check::EvaluationTimeliness, true},
      {"freeze unresolved drift: until the drift report is signed off", Check::UnresolvedDrift, true},
      // The semantic text writes its facts label and value apart, in sentence case.
      {"Require fresh evidence true", Check::EvidenceFreshness, true},
      {"Stop on oscillation   TRUE", Check::Oscillation, true},
      {"Max evaluation lag   0", Check::EvaluationTimeliness, true},
      {"max evaluation lag:", Check::EvaluationTimeliness, false},
      // Operational switches and prose are no reflex safety check, even where they share words.
      {"freeze on unresolved drift: true", std::nullopt, false},
      {"adaptation enabled: true", std::nullopt, false},
      {"Fresh execution evidence is required before new adaptation proceeds.", std::nullopt, false},
      {"If the freeze unresolved drift rule holds", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<lifeSVGSafetyGate> got = lifeSVGReadSafetyGate(c.line);
    // Both sides must agree on whether there is a check before either optional is dereferenced
    // below.
    ASSERT_EQ(got.has_value(), c.check.has_value()) << c.line;
    if (!got.has_value()) continue;
    EXPECT_EQ(got->Check, *c.check) << c.line;
    EXPECT_EQ(got->InForce, c.inForce) << c.line;
  }
}

TEST(LifeSVGReader, NarrativeBandHeights) {
  // The band does not read the render input, so a null one is enough here.
  lifeSVGRenderer r(nullptr);
  r.y = 100;
  // Both lines clean to nothing, so neither output nor y may change.
  renderComposedNarrativeBand(r, {"│", "  "}, "section-surface");
  EXPECT_EQ(r.String(), "");
  EXPECT_EQ(r.y, 100);

  renderComposedNarrativeBand(r, {"  ├── A short line."}, "section-surface");
  EXPECT_EQ(r.String(),
            "<rect x=\"88.0\" y=\"100.0\" width=\"1424.0\" height=\"128.0\" rx=\"20.0\" class=\"section-surface\"/>\n"
            "<circle cx=\"122.0\" cy=\"138.0\" r=\"6.0\" class=\"dot\"/>\n"
            "<text x=\"150.0\" y=\"143.0\" class=\"axis-body-hi\" xml:space=\"preserve\">A short line.</text>\n");
  // 100 for the top, 128 for the minimum height and 28 for the gap below.
  EXPECT_EQ(r.y, 256);

  // The output is emptied so that the searches below can match only the second band.
  r.out.clear();
  r.y = 0;
  std::string words;
  // Ten words take 89 characters and an eleventh would make 98, over the 94 allowed. With the
  // two-space indent ten words take 91, so each of the three pieces holds ten.
  for (int i = 0; i < 30; ++i) words.append("abcdefgh ");
  // 270 characters wrap at 94 into three pieces; continuation pieces keep their two spaces.
  renderComposedNarrativeBand(r, {words}, "section-surface-blue");
  // Three pieces need 74 + 3 * 27 = 155, which is above the minimum height.
  EXPECT_NE(r.String().find("height=\"155.0\""), std::string::npos);
  EXPECT_NE(r.String().find("xml:space=\"preserve\">  abcdefgh"), std::string::npos);
  EXPECT_EQ(r.y, 183);
}

TEST(LifeSVGReader, AxisSectionAndErrorPanel) {
  lifeSVGRenderer r(nullptr);
  renderAxisSection(r, "NOTHING", {}, "node");
  EXPECT_EQ(r.String(), "");
  // An empty section must not move y, or a gap would show where nothing was drawn.
  EXPECT_EQ(r.y, 0);

  // The empty second line still takes a slot, so the height is 2 * 28 + 96 = 152.
  renderAxisSection(r, "TWO", {"a", ""}, "node-good");
  EXPECT_NE(r.String().find("height=\"152.0\" rx=\"18.0\" class=\"node node-good\""), std::string::npos);
  // The heading moves y from 0 to 102 before the panel starts; 34 is the gap below the panel.
  EXPECT_EQ(r.y, 102 + 152 + 34);

  lifeSVGRenderer e(nullptr);
  // The message holds an angle bracket, an ampersand and quotes to show that it is escaped before
  // it enters the SVG.
  renderAxisError(e, "LIFECYCLE COMPOSITION", base::Error("presentation lifecycle render: <boom> & \"x\""));
  EXPECT_EQ(
      e.String(),
      "<text x=\"88.0\" y=\"24.0\" class=\"section\">LIFECYCLE COMPOSITION</text>\n"
      "<line x1=\"88.0\" y1=\"72.0\" x2=\"1512.0\" y2=\"72.0\" class=\"divider\"/>\n"
      "<rect x=\"88.0\" y=\"102.0\" width=\"1424.0\" height=\"124.0\" rx=\"18.0\" class=\"node node-recovery\"/>\n"
      "<text x=\"114.0\" y=\"141.0\" class=\"node-title\">LIFECYCLE COMPOSITION</text>\n"
      "<text x=\"114.0\" y=\"178.0\" class=\"copy\">• presentation lifecycle render: &lt;boom&gt; &amp; "
      "&#34;x&#34;</text>\n");
  // 102 after the heading, 124 for a panel of one line and 34 for the gap.
  EXPECT_EQ(e.y, 260);
}

TEST(LifeSVGReader, AcceptedAxisComposition) {
  const Model model;
  RenderInput input;
  // The kind is set so that the first renderer below can tell that it was handed this very kind of
  // input.
  input.Kind = RenderKind::Lifecycle;
  input.Model = &model;

  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    lifeSVGTextRenderer renderer;
    bool ok;
    // Null for the case that succeeds, and read only in the failing branch.
    const char* panelLine;
  };
  const Case cases[] = {
      {"text read",
       [](const RenderInput* in) -> base::Result<std::string> {
         if (in == nullptr || in->Kind != RenderKind::Lifecycle) return base::Error("wrong input");
         return std::string("VORN LIFE · LIFECYCLE\nv\n\nEXECUTION LIFE\n  x\n");
       },
       true, nullptr},
      {"renderer fails",
       [](const RenderInput*) -> base::Result<std::string> {
         return base::Error("presentation lifecycle render: model is nil");
       },
       false, "• presentation lifecycle render: model is nil"},
      {"empty text", [](const RenderInput*) -> base::Result<std::string> { return std::string("VORN LIFE\nv\n"); },
       false, "• accepted Phase-4.4 composition is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lifeSVGRenderer r(&input);
    std::vector<lifeSVGAcceptedSection> sections;
    EXPECT_EQ(acceptedAxisComposition(r, "LIFECYCLE", c.renderer, &sections), c.ok);
    if (c.ok) {
      ASSERT_EQ(sections.size(), 1u);
      EXPECT_EQ(sections[0].Title, "EXECUTION LIFE");
      // Success draws nothing: the caller gets the sections and an untouched page.
      EXPECT_EQ(r.String(), "");
    } else {
      EXPECT_TRUE(sections.empty());
      EXPECT_NE(r.String().find("class=\"node-title\">LIFECYCLE COMPOSITION</text>"), std::string::npos);
      EXPECT_NE(r.String().find(c.panelLine), std::string::npos);
      // Both failures show a one-line panel starting from y 0, hence the same end as in the error
      // panel test.
      EXPECT_EQ(r.y, 260);
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
