/*
 * Checks the screens both as exact bytes, where styling codes and spacing matter, and as the text
 * a reader sees, where only layout matters. For layout, `visible` strips the escape sequences and
 * `lines` cuts the rest into rows, whose widths are counted in characters rather than bytes. The
 * functions under test append to the string they are given, so a test either starts with an empty
 * string or clears it between calls.
 */
#include "screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"

namespace vorn::app {
namespace {

// The text a reader sees: escape sequences removed.
std::string visible(std::string_view s) {
  std::string out;
  // The loop's own increment steps over the closing 'm' that the inner scan stops at. A sequence
  // without an 'm' swallows the rest of the text.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && s[i] != 'm') ++i;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  // A text ending in a line end yields one more, empty row, which row counts must include. The
  // parts are copied because callers pass temporaries that the views would not outlive.
  for (std::string_view part : base::split(s, "\n")) out.emplace_back(part);
  return out;
}

TEST(QvrStyleTest, WritesCodesInOrderAndSkipsEmptyText) {
  EXPECT_EQ(qvrStyle("SEMANTIC", {kQvrMagenta, kQvrBold}), "\x1b[35m\x1b[1mSEMANTIC\x1b[0m");
  EXPECT_EQ(qvrStyle("EXPLORE", {kQvrBold, kQvrCyan}), "\x1b[1m\x1b[36mEXPLORE\x1b[0m");
  EXPECT_EQ(qvrStyle("", {kQvrBold, kQvrRed}), "");
  // Without codes the reset is still written; only an empty text suppresses it.
  EXPECT_EQ(qvrStyle("x", {}), "x\x1b[0m");
}

TEST(QvrCenterTest, PadsByCharacters) {
  struct Case {
    std::string text;
    size_t width;
    std::string want;
  };
  // Padding is the width less the character count, halved downwards for the left side: "·" in 4
  // leaves 3 spaces, 1 left and 2 right. Counting its two bytes would leave only 2.
  const std::vector<Case> cases = {
      {"ab", 6, "  ab  "},
      {"abc", 6, " abc  "},  // the odd space goes right
      {"·", 4, " ·  "},      // one character, two bytes
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdefg"},
      {"", 3, "   "},
  };
  for (const Case& c : cases) EXPECT_EQ(qvrCenter(c.text, c.width), c.want) << c.text;
}

TEST(QvrRuleTest, FillsTheScreenWidthWithAtLeastThreeBars) {
  std::string out;
  qvrRule(out, " Enter QVR ");
  // The title is trimmed and upper-cased before it is measured. "ENTER QVR" has 9 characters, so
  // the diamond, two spaces, title and two spaces take 14, leaving 90 bars of the 104.
  EXPECT_EQ(out, "\x1b[1m\x1b[36m◆  ENTER QVR  " + [] {
    std::string bars;
    for (int i = 0; i < 90; ++i) bars += "━";
    return bars;
  }() + "\x1b[0m\n");

  // From a title of 96 characters on, the line outgrows the screen and keeps three bars.
  for (size_t titleWidth : {96u, 97u, 100u, 150u}) {
    std::string rule;
    qvrRule(rule, std::string(titleWidth, 'x'));
    const std::string text = visible(rule);
    const size_t chars = base::runeCount(text) - 1;  // without the line end
    EXPECT_EQ(chars, std::max<size_t>(104, 1 + 2 + titleWidth + 2 + 3)) << titleWidth;
    EXPECT_TRUE(base::endsWith(text, "X  ━━━\n")) << text;
  }
}

TEST(QvrPrintOptionTest, PadsNamesToTheColumnWithAtLeastTwoSpaces) {
  struct Case {
    std::string name;
    size_t spaces;
  };
  // Descriptions start 24 characters after the name begins: 5 + 19 for "drift", 15 + 9 for the
  // workload option. A name of 23 would leave one space, so the minimum of two pushes its
  // description to 25. The arrows count as two characters, not six bytes.
  const std::vector<Case> cases = {{"drift", 19}, {"workload:<name>", 9}, {std::string(22, 'n'), 2},
                                   {std::string(23, 'n'), 2}, {std::string(30, 'n'), 2},
                                   {"→→", 22}};
  for (const Case& c : cases) {
    std::string out;
    qvrPrintOption(out, c.name, "meaning");
    EXPECT_EQ(out, "  \x1b[1m\x1b[32m" + c.name + "\x1b[0m" + std::string(c.spaces, ' ') +
                       "\x1b[2mmeaning\x1b[0m\n")
        << c.name;
  }
}

TEST(QvrPrintCommandTest, BlankDescriptionPrintsOneLine) {
  std::string out;
  qvrPrintCommand(out, "vorn life", " \t");
  EXPECT_EQ(out, "  \x1b[1m\x1b[32mvorn life\x1b[0m\n");
  // A description of blanks alone counts as none, but one with text keeps its outer spaces, as the
  // next case shows.
  out.clear();
  qvrPrintCommand(out, "vorn life", " spaced ");
  EXPECT_EQ(out, "  \x1b[1m\x1b[32mvorn life\x1b[0m\n      \x1b[2m spaced \x1b[0m\n");
}

TEST(QvrPrintMastheadTest, SubtitleRowKeepsTheBoxWidth) {
  // A subtitle of 100 is the longest that fits, since the row spends 4 further characters on its
  // frame and indent.
  for (size_t width : {0u, 1u, 59u, 99u, 100u}) {
    std::string out;
    qvrPrintMasthead(out, std::string(width, 's'));
    const std::vector<std::string> rows = lines(visible(out));
    ASSERT_EQ(rows.size(), 8u);  // seven lines and the empty rest after the last line end
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(base::runeCount(rows[i]), 104u) << i << rows[i];
  }
  std::string out;
  qvrPrintMasthead(out, std::string(120, 's'));
  // Row 5 holds the subtitle; it grows to 124 characters instead of losing text.
  EXPECT_EQ(base::runeCount(lines(visible(out))[5]), 2u + 2 + 120) << "a long subtitle is not cut";
}

TEST(QvrPrintCenteredStyledTest, NeverPadsOnTheRight) {
  struct Case {
    size_t width;
    size_t left;
  };
  // The left padding is half of 104 less the plain width, rounded down: 65 leaves 39, hence 19.
  // From 103 on it is zero, and wider text must not make the subtraction wrap.
  for (const Case& c : std::vector<Case>{{1, 51}, {8, 48}, {65, 19}, {103, 0}, {104, 0}, {200, 0}}) {
    std::string out;
    const std::string plain(c.width, 'p');
    // The angle brackets stand in for styling: they are printed but must not shift the line,
    // because only the plain text is measured.
    qvrPrintCenteredStyled(out, plain, "<" + plain + ">");
    EXPECT_EQ(out, std::string(c.left, ' ') + "<" + plain + ">\n") << c.width;
  }
}

TEST(ScreensTest, EntranceCaptionsStandUnderTheirLenses) {
  std::string out;
  PrintLifeEntrance(out);
  const std::vector<std::string> rows = lines(visible(out));
  size_t lensRow = 0;
  while (lensRow < rows.size() && !base::startsWith(rows[lensRow], "  --lens=semantic")) ++lensRow;
  // Guards both row accesses below, including the case where the search ran off the end.
  ASSERT_LT(lensRow + 1, rows.size());
  const std::string& lens = rows[lensRow];
  const std::string& caption = rows[lensRow + 1];
  // Columns start at characters 3, 29, 59 and 85 (byte offsets here: the rows are ASCII).
  for (size_t column : {2u, 28u, 58u, 84u}) {
    EXPECT_EQ(lens.substr(column, 7), "--lens=") << column;
    EXPECT_NE(caption[column], ' ') << column;
    // A blank just before the column proves that the caption starts there rather than merely
    // covering it.
    EXPECT_EQ(caption[column - 1], ' ') << column;
  }
  EXPECT_EQ(caption, "  authored meaning          connected execution           continued life"
                     "            bounded response");
}

TEST(ScreensTest, ErrorLines) {
  std::string out;
  PrintLifeRuntimeError(out, base::Error("build Vorn life traversal: boom"));
  EXPECT_EQ(out, "\x1b[1m\x1b[31mQVR · ERROR\x1b[0m build Vorn life traversal: boom\n");

  out.clear();
  PrintRootUsageError(out, base::Error("unknown command \"x\""));
  EXPECT_EQ(out,
            "\x1b[1m\x1b[31mQUORVANE · ERROR\x1b[0m unknown command \"x\"\n\n  \x1b[2mRun `vorn "
            "--help` to enter QVR · Vorn Life Surface.\x1b[0m\n");
}

// Every error line shows the message's controls as escapes: none can drive the terminal or
// reorder the line.
TEST(ScreensTest, ErrorLinesEscapeTheirMessage) {
  const std::vector<void (*)(std::string&, const base::Error&)> screens = {
      PrintLifeUsageError, PrintLifeRuntimeError, PrintRootUsageError};
  // Mixes characters that reorder or break a line, terminal controls and malformed UTF-8. The byte
  // 0xff decodes to nothing and is shown as a byte escape, while 0xc2 0x9b is a valid encoding of
  // the control U+009B and is shown by its code point.
  const base::Error error("open mis\u202esing.vorn\x1b]0;title\x07 \u2066\u2028 \xff\xc2\x9b");
  for (auto* screen : screens) {
    std::string out;
    screen(out, error);
    EXPECT_NE(out.find(" open mis\\u202esing.vorn\\x1b]0;title\\x07 \\u2066\\u2028 \\xff\\u009b\n"),
              std::string::npos)
        << out;
    // The bell can be checked for absence in the whole output; the escape byte cannot, because the
    // screens' own styling uses it.
    EXPECT_EQ(out.find('\x07'), std::string::npos);
  }
}

TEST(ScreensTest, EveryScreenEndsWithOneLineEnd) {
  const std::vector<void (*)(std::string&)> screens = {PrintRootHelp, PrintLifeHelp,
                                                       PrintLifeEntrance};
  for (auto* screen : screens) {
    std::string out;
    screen(out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_NE(out[out.size() - 2], '\n');
    // Styling is removed first, since a reset sequence after a trailing space would hide it from
    // this check.
    for (const std::string& row : lines(visible(out))) {
      EXPECT_FALSE(!row.empty() && row.back() == ' ') << "trailing space: " << row;
    }
  }
}

}  // namespace
}  // namespace vorn::app
