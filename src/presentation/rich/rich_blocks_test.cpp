/*
 * Pins the exact bytes and visible widths of the rich text blocks, along with the line tests that
 * choose between them. Expected strings are written in a short notation that tok expands: letters
 * in braces for styles, and counts in angle quotes for repeated characters or spaces. Both sides
 * pass through showEscapes before they are compared. Tests of combined output build their
 * expectation with the block functions themselves, so they check grouping and order while the
 * earlier tests check the drawing.
 */
#include "presentation/rich/rich_blocks.h"

#include <gtest/gtest.h>

#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::splitLines;
using testing::tok;
using Lines = std::vector<std::string>;

// The input has spaces on both sides, but the text row starts one column after the border. The
// text is 36 columns wide, so 10 spaces fill the row to 46.
TEST(RichLensHint, DrawsTheBoxAroundTheTrimmedLine) {
  std::string out;
  rtRenderLensHint(out, "    vorn life x.vorn --lens=workload:llm  ");
  EXPECT_EQ(showEscapes(out),
            showEscapes(tok("\n"
                            "    {b}╭«47*─»╮{0}\n"
                            "    {b}│ {0}{B}{b}↳ EXPLORE THIS PERSPECTIVE{0}«20»{b}│{0}\n"
                            "    {b}│ {0}{w}vorn life x.vorn --lens=workload:llm{0}«10»{b}│{0}\n"
                            "    {b}╰«47*─»╯{0}\n")));
}

TEST(RichLensHint, RowsStay53WideUntilTheTextPassesTheBox) {
  struct Case {
    size_t length;
    size_t textRowWidth;
  };
  // The row is 4 columns of indentation, a border and a space, the text, its padding and the
  // closing border. At 45 the padding is 1 and the sum 53. At 46 the padding stays 1, so the row
  // grows to 54, and 60 gives 68.
  const Case cases[] = {{6, 53}, {45, 53}, {46, 54}, {60, 68}};
  for (const Case& c : cases) {
    std::string out;
    // The marker itself is six characters long, so a case length below 6 would wrap around in the
    // unsigned subtraction.
    rtRenderLensHint(out, "--lens" + std::string(c.length - 6, 'x'));
    Lines rows = splitLines(out);
    // One empty row before the box, four box rows, and the empty piece after the final line break.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rtVisibleWidth(rows[1]), 53u);
    EXPECT_EQ(rtVisibleWidth(rows[2]), 53u);
    EXPECT_EQ(rtVisibleWidth(rows[3]), c.textRowWidth) << c.length;
    EXPECT_EQ(rtVisibleWidth(rows[4]), 53u);
  }
  EXPECT_TRUE(rtIsLensHint("   see --lens=lifecycle"));
  EXPECT_FALSE(rtIsLensHint("   see -- lens"));
}

TEST(RichPanel, InnerWidthFollowsTheWidestRow) {
  struct Case {
    size_t rowWidth;
    size_t inner;
  };
  // The title row "◆ T" is 3 wide; rows up to 50 keep the minimum of 54.
  const Case cases[] = {{0, 54}, {10, 54}, {50, 54}, {51, 55}, {70, 74}};
  for (const Case& c : cases) {
    std::string out;
    // The blank entries must add no row and the spaces around the text must add no width, so the
    // cases depend on trimming.
    Lines lines = {"", "   " + std::string(c.rowWidth, 'r') + "   ", "   "};
    if (c.rowWidth == 0) lines = {};
    rtHighVoltagePanel(out, "◆", "T", lines, rtGreen);
    Lines rows = splitLines(out);
    // Top border, title, bottom border and the empty piece after the last line break make 4; the
    // one non-blank line makes 5.
    ASSERT_EQ(rows.size(), c.rowWidth == 0 ? 4u : 5u);
    // Stops before the trailing empty piece, which has no width to check. The 6 columns beyond the
    // inner width are the indentation of 4 and the two borders.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
      EXPECT_EQ(rtVisibleWidth(rows[i]), c.inner + 6) << c.rowWidth << " row " << i;
    }
  }
  // The glyph and its space count toward the title row.
  std::string out;
  rtHighVoltagePanel(out, "◇", std::string(50, 'T'), {}, rtBlue);
  // Two columns of glyph and space plus 50 letters make 52, and the margin of 4 brings the inner
  // width to 56.
  EXPECT_EQ(rtVisibleWidth(splitLines(out)[0]), 56u + 6u);
}

// Each row adds up to 54 between the borders: one space, the text and the padding, as in 1 + 7 +
// 46 for the title. The gap inside "alpha  1" survives, since only the ends are trimmed.
TEST(RichPanel, WritesTitleBoldAndRowsWhite) {
  std::string out;
  rtHighVoltagePanel(out, "◆", "Title", {"    alpha  1", "", "beta"}, rtAmber);
  EXPECT_EQ(showEscapes(out),
            showEscapes(tok("    {a}┏«54*━»┓{0}\n"
                            "    {a}┃{0} {B}{a}◆ Title{0}«46»{a}┃{0}\n"
                            "    {a}┃{0} {w}alpha  1{0}«45»{a}┃{0}\n"
                            "    {a}┃{0} {w}beta{0}«49»{a}┃{0}\n"
                            "    {a}┗«54*━»┛{0}\n")));
  testing::expectBoxesClose(splitLines(out));
}

TEST(RichParagraphs, GroupsRunsOfNonBlankLines) {
  // An empty string and a single space both count as blank, so the two together still separate
  // just two groups.
  auto groups = rtParagraphGroups({"", "  a", "  b", "", " ", "c", "", ""});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (Lines{"  a", "  b"}));
  EXPECT_EQ(groups[1], (Lines{"c"}));
  EXPECT_TRUE(rtParagraphGroups({"", "  "}).empty());
  // The phrase crosses the line break and differs in letter case, and is still found because the
  // second line has no indentation.
  EXPECT_TRUE(rtParagraphContains({"  Identity is not", "deployment METADATA"},
                                  "is not deployment metadata"));
  // The second line's indentation stands between the words once the lines are joined.
  EXPECT_FALSE(rtParagraphContains({"  Identity is not", "  deployment metadata"},
                                   "is not deployment metadata"));
}

TEST(RichParagraphs, EmphasisedAndColouredParagraphs) {
  std::string out;
  // Indentation stays outside the style codes here, so the underline starts at the first letter.
  rtWriteHighVoltageParagraph(out, {"", "  First line", "    second", ""}, rtCyan);
  EXPECT_EQ(showEscapes(out), showEscapes(tok("  {B}{c}{U}First line{0}\n"
                                              "    {B}{c}{U}second{0}\n"
                                              "\n")));
  out.clear();
  // Here the indentation sits inside the colour codes. The inner blank line is kept and the outer
  // ones are dropped.
  rtWriteColoredParagraph(out, {"", "  one", "", "  two", ""}, rtGreen, true);
  EXPECT_EQ(showEscapes(out), showEscapes(tok("{B}{g}  one{0}\n\n{B}{g}  two{0}\n\n")));
  out.clear();
  rtWriteColoredParagraph(out, {"  one"}, rtGreen, false);
  EXPECT_EQ(showEscapes(out), showEscapes(tok("{g}  one{0}\n\n")));
  out.clear();
  // With nothing left after trimming, even the closing empty line is left out.
  rtWriteColoredParagraph(out, {"", " "}, rtGreen, false);
  EXPECT_EQ(out, "");
}

TEST(RichParagraphs, OpeningSentenceBecomesAtMostThreeLines) {
  const std::string sentence = "Reflex rules are not policies.";
  std::string out;
  // The sentence begins on the first line and ends on the second. The three spaces in "After it
  // and more." are the joining space plus the third line's indentation of two.
  rtWriteHighVoltageOpeningSentence(
      out, {"  Before it. Reflex rules are not", "policies. After it", "  and more."}, sentence,
      rtViolet);
  EXPECT_EQ(showEscapes(out), showEscapes(tok("{w}Before it.{0}\n"
                                              "{B}{v}{U}Reflex rules are not policies.{0}\n"
                                              "{w}After it   and more.{0}\n"
                                              "\n")));
  out.clear();
  rtWriteHighVoltageOpeningSentence(out, {"Reflex rules are not policies."}, sentence, rtViolet);
  EXPECT_EQ(showEscapes(out), showEscapes(tok("{B}{v}{U}Reflex rules are not policies.{0}\n\n")));
  // Letter case must match; otherwise the paragraph is plain narrative.
  out.clear();
  rtWriteHighVoltageOpeningSentence(out, {"  reflex rules are not policies."}, sentence, rtViolet);
  // The narrative path receives the original lines, so the indentation that the joined form trims
  // is still there.
  EXPECT_EQ(showEscapes(out), showEscapes(tok("{w}  reflex rules are not policies.{0}\n\n")));
}

// Capitals may be mixed with signs and digits, but a line with no letters, such as an arrow and a
// number, is not a node.
TEST(RichLineTests, VisualNodeLineAndSubheading) {
  EXPECT_TRUE(rtVisualNodeLine("   NAMED DRIFT  "));
  EXPECT_TRUE(rtVisualNodeLine("MEASURED VALUES · EVIDENCE (3)"));
  EXPECT_FALSE(rtVisualNodeLine("Named drift"));
  EXPECT_FALSE(rtVisualNodeLine("  ──▶ 42  "));
  EXPECT_FALSE(rtVisualNodeLine(""));

  struct Case {
    Lines lines;
    size_t index;
    bool want;
  };
  // A deeper next line or capitals can each make a title, and a final period rules out both.
  // Capitals count up to an indentation of 4 and fail at 5. Blank text and an index past the end
  // give false.
  const Case cases[] = {
      {{"  Detailed lifecycle", "    vorn life x --lens=lifecycle"}, 0, true},
      {{"  Ends with a dot.", "      deeper"}, 0, false},
      {{"  label", "  same depth"}, 0, false},
      {{"  label", "", "      deeper after blank"}, 0, false},
      {{"x", "    NAMED DRIFT"}, 1, true},
      {{"x", "     NAMED DRIFT"}, 1, false},
      {{"    NAMED DRIFT", "  shallower"}, 0, true},
      {{"   "}, 0, false},
      {{"A"}, 1, false},
  };
  for (const Case& c : cases) {
    // The failure message prints the first line, so every case needs at least one.
    EXPECT_EQ(rtGenericSubheading(c.lines, c.index), c.want) << c.lines[0] << " @" << c.index;
  }
}

TEST(RichRoles, ColourAndGlyphTestTheirOwnOrder) {
  struct Case {
    std::string text;
    std::string_view colour;
    std::string_view glyph;
  };
  // Mixed texts show the order of the tests: "EVIDENCE DRIFT" takes its colour from drift and its
  // glyph from evidence. The lower-case entry shows that letter case is ignored, and the last one
  // falls through to both defaults.
  const Case cases[] = {
      {"EVIDENCE DRIFT", rtOrange, "●"},
      {"meaningful departure", rtOrange, "◈"},
      {"REFLEX EVALUATION", rtViolet, "◆"},
      {"AUTONOMOUS RESPONSE", rtViolet, "◆"},
      {"REFLEX SAFETY", rtViolet, "◆"},
      {"OPERATIONAL BOUNDS", rtAmber, "◆"},
      {"EXECUTION AWARENESS", rtCyan, "●"},
      {"REALIZATION CONTRACT", rtBlue, "◇"},
      {"NETWORK + POLICY CONTRACT", rtBlue, "◇"},
      {"HEALTHY BASELINES", rtGreen, "◆"},
      {"OUTCOMES TO PRESERVE", rtGreen, "◆"},
      {"CONTINUITY", rtGreen, "◆"},
      {"AUTHORED WILL", rtWhite, "◆"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showEscapes(rtRoleColor(c.text)), showEscapes(c.colour)) << c.text;
    EXPECT_EQ(rtRoleGlyph(c.text), c.glyph) << c.text;
  }
}

TEST(RichStructuredLines, MarksSubheadingsAndBoxesLensHints) {
  // One line for every form: a title made by the deeper line below it, a boxed hint, a blank, a
  // flow line, prose, a title in capitals and a labelled value.
  const Lines lines = {"  Detailed lifecycle",
                       "    vorn life x.vorn --lens=lifecycle",
                       "",
                       "      │",
                       "  Prose that ends.",
                       "  EXECUTION EVIDENCE",
                       "    key: value"};
  std::string out;
  rtRenderStructuredLines(out, lines, rtGreen);
  std::string hint;
  // The hint brings its own leading empty line, so none is added between it and the subheading.
  rtRenderLensHint(hint, lines[1]);
  EXPECT_EQ(showEscapes(out),
            showEscapes(tok("    {g}├─ {0}{B}{U}{w}Detailed lifecycle{0}\n") + hint +
                        tok("\n"
                            "      {c}┃{0}\n"
                            "  {w}Prose that ends.{0}\n"
                            "    {g}├─ {0}{B}{U}{w}EXECUTION EVIDENCE{0}\n"
                            "    {b}key:{0}{w} value{0}\n")));
}

TEST(RichStructuredSection, HeaderInRoleColourThenLinesThenOneEmptyLine) {
  std::string out;
  // The width must reach the header unchanged, since the expected header is drawn with the same
  // 78.
  rtRenderGenericStructuredSection(out, "AUTONOMOUS RESPONSE", {"  Reflexes act."}, 78);
  std::string want;
  rtSectionHeader(want, "AUTONOMOUS RESPONSE", 78, rtViolet);
  want.append(tok("  {w}Reflexes act.{0}\n\n"));
  EXPECT_EQ(showEscapes(out), showEscapes(want));
}

TEST(RichFacts, AlignedFactLines) {
  struct Case {
    std::string line;
    bool want;
  };
  // The gap needs two whitespace characters: two tabs pass and one does not. The trailing spaces
  // of the single-tab case are trimmed and cannot supply it. A switch word must end the line, so
  // "falsey" and a final period both fail.
  const Case cases[] = {
      {"    adaptation enabled", true},
      {"    adaptation enabled.", false},
      {"    service      inference", true},
      {"    label\tvalue  ", false},
      {"    label\t\tvalue", true},
      {"    freeze reflex TRUE", true},
      {"    freeze reflex false", true},
      {"    freeze reflex falsey", false},
      {"    a sentence with single spaces", false},
      {"     ", false},
      {"enabled", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rtLooksLikeAlignedFact(c.line), c.want) << c.line;
}

TEST(RichFacts, RunsBecomePanelsSplitByBlankLinesAndHints) {
  // The first line stays prose although a deeper line follows, because it ends with a period.
  const Lines lines = {"  Current permission.",
                       "    adaptation    enabled",
                       "    economics     enabled",
                       "",
                       "    freeze reflex false",
                       "    see --lens=policy",
                       "    rebind   true",
                       "",
                       "",
                       "  Closing words."};
  std::string out;
  rtRenderFactRuns(out, lines, "CURRENT", rtAmber);
  std::string want = tok("  {w}Current permission.{0}\n");
  // The two facts share one panel, and the blank line after them closes it.
  rtHighVoltagePanel(want, "◆", "CURRENT", {lines[1], lines[2]}, rtAmber);
  want.append("\n");
  rtHighVoltagePanel(want, "◆", "CURRENT", {lines[4]}, rtAmber);
  want.append("\n");
  // The hint interrupts the facts: it closes the panel before it and the next fact starts a new
  // one.
  rtRenderLensHint(want, lines[5]);
  rtHighVoltagePanel(want, "◆", "CURRENT", {lines[6]}, rtAmber);
  want.append("\n");
  // The first blank after a run only closes the panel; the second is an empty line.
  want.append("\n");
  want.append(tok("  {w}Closing words.{0}\n"));
  EXPECT_EQ(showEscapes(out), showEscapes(want));
}

TEST(RichFacts, SubheadingsInFactRunsUseThePanelColour) {
  std::string out;
  // "Group" is no fact, but the deeper line below makes it a subheading, written before the panel
  // opens.
  rtRenderFactRuns(out, {"  Group", "    a  b"}, "T", rtWhite);
  std::string want = tok("    {w}├─ {0}{B}{U}{w}Group{0}\n");
  rtHighVoltagePanel(want, "◆", "T", {"    a  b"}, rtWhite);
  want.append("\n");
  EXPECT_EQ(showEscapes(out), showEscapes(want));
  out.clear();
  // Empty input must not leave an empty panel behind.
  rtRenderFactRuns(out, {}, "T", rtWhite);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace vorn::presentation
