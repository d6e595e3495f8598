/*
 * Checks the rich renderer in two ways. Golden tests render sample fixtures, compare them with
 * stored output and measure the frame, header and spine geometry. The other tests feed short texts
 * and check width limits, unchanged returns, parsing, section dispatch and the escaping of control
 * characters. Most expected output is written in the notation that `tok` expands with the palette
 * constants of the renderer, so a changed colour value shows in the golden files rather than in
 * those expectations.
 */
#include "presentation/rich/rich_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "base/expected_file_test_support.h"
#include "base/text.h"
#include "presentation/rich/rich_pattern.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::splitLines;
using testing::tok;
using testing::expectBoxesClose;
using testing::expectOnlyPaletteEscapes;

constexpr std::array<std::string_view, 3> kLifeSamples = {"life_full", "life_minimal", "life_partial"};

TEST(RichTerminalGolden, LifeSamplesRenderLineByLine) {
  for (std::string_view sample : kLifeSamples) {
    SCOPED_TRACE(std::string(sample));
    std::string text = testing::readFixture(std::string(sample) + ".txt");
    // `readFixture` gives an empty string for a file it cannot open, so a missing sample stops
    // here instead of being rendered as blank text.
    ASSERT_FALSE(text.empty());
    base::expected_file::expectMatches(RenderRichTerminal(text, false, 0),
                                       testing::fixturePath(std::string(sample) + ".rich"));
  }
}

TEST(RichTerminalGolden, LifeSamplesKeepTheFrameRules) {
  for (std::string_view sample : kLifeSamples) {
    SCOPED_TRACE(std::string(sample));
    std::string out = RenderRichTerminal(testing::readFixture(std::string(sample) + ".txt"), false, 0);
    expectOnlyPaletteEscapes(out);
    // This is an assertion because the `pop_back` below may drop the last part only when the
    // output ends with a line end.
    ASSERT_TRUE(base::endsWith(out, "\n"));
    EXPECT_FALSE(base::endsWith(out, "\n\n"));
    std::vector<std::string> lines = splitLines(out);
    lines.pop_back();  // the empty part after the final line end
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rtVisibleWidth(lines[i]), 78u) << "frame row " << i + 1;
    for (const std::string& line : lines) {
      std::string plain = deleteAnsiEscapes(line);
      // A header has three columns before the name and two after it, and its rule fills 78 - name
      // - 8. The name cancels out: 3 + 2 + 70 = 75 for any name that leaves room for a rule.
      if (base::startsWith(plain, "◆  ")) {
        EXPECT_EQ(rtVisibleWidth(line), 75u) << plain;  // header rule
      }
      // A line holding just one of these glyphs is taken as part of the spine: 39 spaces and the
      // glyph make 40 cells.
      if (base::trimSpace(plain) == "◆" || base::trimSpace(plain) == "┃") {
        EXPECT_EQ(rtVisibleWidth(line), 40u);  // spine at column 39
      }
    }
    expectBoxesClose(lines);
  }
  // Without long contract values nothing runs past the 78 columns.
  std::string minimal = RenderRichTerminal(testing::readFixture("life_minimal.txt"), false, 0);
  for (const std::string& line : splitLines(minimal)) {
    EXPECT_LE(rtVisibleWidth(line), 78u) << deleteAnsiEscapes(line);
  }
}

TEST(RichTerminal, WidthIsClampedToTheFrameRange) {
  const std::string text = testing::readFixture("life_partial.txt");
  struct Case {
    int width;
    size_t frame;
  };
  // The cases cover the default (0 and -5), values outside the range (10, 63 and 200), both limits
  // and one width between them.
  const Case cases[] = {{0, 78}, {-5, 78}, {10, 64}, {63, 64}, {64, 64}, {90, 90}, {104, 104}, {200, 104}};
  for (const Case& c : cases) {
    std::string out = RenderRichTerminal(text, false, c.width);
    std::vector<std::string> lines = splitLines(out);
    EXPECT_EQ(rtVisibleWidth(lines[0]), c.frame) << c.width;
    EXPECT_EQ(rtVisibleWidth(lines[5]), c.frame) << c.width;
    // The spine is indented by half the width, so 90 gives 45 spaces. The line ends around it in
    // the search make the match a whole line.
    std::string spine = std::string(c.frame / 2, ' ') + tok("{c}{B}◆{0}");
    EXPECT_NE(out.find("\n" + spine + "\n"), std::string::npos) << c.width;
    expectBoxesClose(lines);
  }
}

TEST(RichTerminal, PassThroughAndBlankTextComeBackUnchanged) {
  // This text has a heading and CR LF line ends, so it would change if the flag were tested after
  // parsing or line end conversion.
  EXPECT_EQ(RenderRichTerminal("VORN LIFE\r\nx\r\nLIVING EXECUTION\r\n", true, 0),
            "VORN LIFE\r\nx\r\nLIVING EXECUTION\r\n");
  EXPECT_EQ(RenderRichTerminal(" \n\t\r\n", false, 0), " \n\t\r\n");
  EXPECT_EQ(RenderRichTerminal("", false, 0), "");
}

TEST(RichTerminal, TextWithoutHeadingsIsStyledLineByLine) {
  // The input has no final line end and neither has the result: the fallback does not add one,
  // unlike the path with sections.
  EXPECT_EQ(RenderRichTerminal("VORN LIFE\nlabel\n  body: x\n  more", false, 0),
            tok("{B}{w}VORN LIFE{0}\n{B}{w}label{0}\n  {b}body:{0}{w} x{0}\n  {B}{w}more{0}"));
  // a heading on line 2 is the label, not a section
  EXPECT_EQ(RenderRichTerminal("TITLE\nHEADING\n", false, 0), tok("{B}{w}TITLE{0}\n{B}{w}HEADING{0}\n"));
}

TEST(RichTerminal, EndsWithExactlyOneLineEnd) {
  // The blank lines that end the last section collapse into a single line end.
  std::string out = RenderRichTerminal("T\nL\nSOME SECTION\n  a\n\n\n\n", false, 0);
  EXPECT_TRUE(base::endsWith(out, tok("  {B}{w}a{0}\n"))) << showEscapes(out);
  // A section without a body ends with its header, so the blank line below the short rule is
  // removed too.
  out = RenderRichTerminal("T\nL\nSOME SECTION", false, 0);
  EXPECT_TRUE(base::endsWith(out, tok("{m}   ━━━{0}\n"))) << showEscapes(out);
}

TEST(RichTerminal, BlankLabelStillGivesItsFrameRow) {
  std::vector<std::string> lines = splitLines(RenderRichTerminal("VORN LIFE\n\nLIVING EXECUTION\n  a\n", false, 0));
  // Row 3 follows the top edge, the title and the empty row. The 76 inner cells split into 38 and
  // 38 because the style codes around the empty label take no width.
  EXPECT_EQ(lines[3], tok("{c}┃{0}«38»{B}{w}{0}«38»{c}┃{0}"));
}

TEST(RichTerminal, SectionsAreDispatchedByTheirExactHeading) {
  // The input holds a line before the first heading, a heading with trailing spaces, one with a
  // doubled inner space and one in lower case.
  std::string out = RenderRichTerminal(
      "T\nL\n  hidden words\nLIVING EXECUTION   \n  a\nLIVING  EXECUTION\n  b\nliving execution\n  c\n", false, 0);
  EXPECT_EQ(out.find("hidden"), std::string::npos);
  EXPECT_NE(out.find(tok("{c}{B}◆  LIVING EXECUTION{0}  {m}«54*━»{0}")), std::string::npos);
  // White is the generic header colour, while the exact heading above is drawn in cyan.
  EXPECT_NE(out.find(tok("{w}{B}◆  LIVING  EXECUTION{0}")), std::string::npos);
  // The lower-case line is not a heading, so it stays in the body of the section before it.
  EXPECT_NE(out.find(tok("    {w}├─ {0}{B}{U}{w}living execution{0}\n  {B}{w}c{0}\n")), std::string::npos)
      << showEscapes(out);
  EXPECT_EQ(out.find("◆  living"), std::string::npos);

  // two headings in a row: the first section has no lines but still draws its fixed parts
  out = RenderRichTerminal("T\nL\nHOW THE VORN RESPONDS\nBOUNDED AUTONOMY\n", false, 0);
  EXPECT_NE(out.find(tok("{B}{c}«6»—«7»{0}")), std::string::npos);
  EXPECT_NE(out.find(tok("{a}{B}◆  BOUNDED AUTONOMY{0}")), std::string::npos);
}

TEST(RichTerminal, OtherSectionsAreStyledLineByLine) {
  std::string out = RenderRichTerminal(
      "VORN LIFE · SEMANTIC\nsvc\nSEMANTIC OVERVIEW\n  Intro line.\n    │\n\n  key: value\n\n        ↓\n\nOTHER\n\tx\n",
      false, 0);
  // The rules follow 78 - name - 8: 17 characters give 53 and 5 give 65. The arrow that closes the
  // first section is absent from its body, and the spine follows instead.
  std::string want = tok("\n{w}{B}◆  SEMANTIC OVERVIEW{0}  {m}«53*━»{0}\n{m}   ━━━{0}\n\n"
                         "  {w}Intro line.{0}\n«4»{c}┃{0}\n\n  {b}key:{0}{w} value{0}\n\n"
                         "\n«39»{m}┃{0}\n«39»{c}{B}◆{0}\n«39»{c}┃{0}\n«39»{c}▼{0}\n"
                         "\n{w}{B}◆  OTHER{0}  {m}«65*━»{0}\n{m}   ━━━{0}\n\n{B}{w}x{0}\n");
  ASSERT_TRUE(base::endsWith(out, want)) << showEscapes(out);
  EXPECT_NE(out.find(tok("{B}{c}V O R N   L I F E   ·   S E M A N T I C{0}")), std::string::npos);
}

TEST(RichParse, ReadsTitleLabelAndSections) {
  // The blank line after the label belongs to no section and disappears. The final line end gives
  // SECOND its one empty line.
  rtParsed parsed = rtParse("  VORN LIFE \r\n  label  \r\n\r\nFIRST\r\n  a\r\nSECOND\r\n");
  EXPECT_EQ(parsed.title, "VORN LIFE");
  EXPECT_EQ(parsed.label, "label");
  ASSERT_EQ(parsed.sections.size(), 2u);
  EXPECT_EQ(parsed.sections[0].name, "FIRST");
  EXPECT_EQ(parsed.sections[0].lines, (std::vector<std::string>{"  a"}));
  EXPECT_EQ(parsed.sections[1].lines, (std::vector<std::string>{""}));

  parsed = rtParse("ONLY");
  EXPECT_EQ(parsed.title, "ONLY");
  EXPECT_EQ(parsed.label, "");
  EXPECT_TRUE(parsed.sections.empty());
}

TEST(RichControls, ContractTextCannotDriveTheTerminal) {
  std::string text = testing::readFixture("life_full.txt");
  // The values carry a window title sequence, a screen clear, a carriage return and a C1 control.
  // The last literal is split because "31" would otherwise be read as more digits of the hex
  // escape.
  text = base::replaceAll(text, "inference-engine · embedding-service",
                          "evil\x1b]0;owned\x07name\x1b[2J · odd\rname · c1\xc2\x9b" "31m");
  // The second line is the label, so this puts an escape into the title frame as well.
  text = base::replaceAll(text, "VORN LIFE\ninference-fabric\n", "VORN LIFE\nfab\x1b[5mric\n");
  std::string out = RenderRichTerminal(text, false, 0);
  expectOnlyPaletteEscapes(out);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
  // Finding the visible forms also proves that the replacements above matched text in the fixture.
  EXPECT_NE(out.find("evil\\x1b]0;owned\\x07name\\x1b[2J · odd\\x0dname · c1\\u009b31m"), std::string::npos);
  EXPECT_NE(out.find("fab\\x1b[5mric"), std::string::npos);
  expectBoxesClose(splitLines(out));  // the visible escape counts in the label box's centring
}

}  // namespace
}  // namespace vorn::presentation
