/*
 * Table-driven checks of the pattern scanners: match lengths at a position, deletion of style
 * sequences, and detection of adjacent white space. The palette constants from the primitives
 * header are run through the same scanner, which ties the two together.
 */
#include "presentation/rich/rich_pattern.h"

#include <gtest/gtest.h>

#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {
namespace {

TEST(AnsiEscapeMatch, RecognisesOnlyWholeStyleSequences) {
  struct Case {
    std::string text;
    size_t pos;
    size_t want;
  };
  // Lengths are in bytes and include the escape and the final letter: the colour case is 2 for the
  // opening, 15 for the parameters and 1 for "m", giving 18.
  const Case cases[] = {
      {"\x1b[0m", 0, 4},
      {"\x1b[38;2;91;211;236m", 0, 18},
      {"\x1b[m", 0, 3},                // an empty parameter run still matches
      {"ab\x1b[1mcd", 2, 4},
      {"ab\x1b[1mcd", 0, 0},            // no sequence starts at the first character
      {"\x1b[1", 0, 0},                 // unterminated
      {"\x1b(0m", 0, 0},                // not a bracket
      {"\x1b[2J", 0, 0},                // cursor control is not a style sequence
      {"\x1b[1;2Hm", 0, 0},             // a letter inside the parameters
      {"\x1b", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansiEscapeMatchLength(c.text, c.pos), c.want) << c.text;
  }
}

TEST(AnsiEscapeMatch, DeletesEveryPaletteSequenceAndKeepsStrayEscapes) {
  for (std::string_view seq : {rtReset, rtBold, rtUnderline, rtCyan, rtWhite, rtMuted, rtGreen, rtBlue,
                               rtViolet, rtRed, rtOrange, rtAmber}) {
    // A match as long as the constant shows that it is exactly one style sequence with nothing
    // after it. A palette entry holding two sequences would fail here.
    EXPECT_EQ(ansiEscapeMatchLength(seq, 0), seq.size());
    std::string styled = std::string(seq) + "text" + std::string(rtReset);
    EXPECT_EQ(deleteAnsiEscapes(styled), "text");
  }
  // The literals are split after \x1b because a following "b" is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(deleteAnsiEscapes("a\x1b" "b\x1b[1mc\x1b[2Jd"), "a\x1b" "bc\x1b[2Jd");
}

TEST(MultiSpaceMatch, NeedsTwoNarrowSpacesInARow) {
  struct Case {
    std::string text;
    bool want;
  };
  const Case cases[] = {
      {"label  value", true},
      {"one two three", false},
      {"label\tvalue", false},
      {"label\t value", true},
      {"a\r\nb", true},
      {"a\f\fb", true},
      {"a\v\vb", false},                 // vertical tab is outside the class
      {"a\u00a0\u00a0b", false},         // so are Unicode spaces
      {"trailing  ", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(multiSpaceMatch(c.text), c.want) << c.text;
}

// Runs both scanners over one table, so each text states its visible form and its space result
// together. Note that multiSpaceMatch sees the raw text, before any sequence is deleted.
TEST(PresentationPatterns, StyleSequencesAndSpaceRuns) {
  struct Case {
    std::string text;
    std::string visible;
    bool multiSpace;
  };
  const Case cases[] = {
      {"\x1b[0m", "", false},
      {"\x1b[1mbold\x1b[0m", "bold", false},
      {"\x1b[38;2;10;20;30mcolour\x1b[4m", "colour", false},
      {"\x1b[m", "", false},
      {"\x1b[1;2", "\x1b[1;2", false},
      {"\x1b(1m", "\x1b(1m", false},
      {"\x1b[1xm", "\x1b[1xm", false},
      {"\x1b", "\x1b", false},
      {"label  value", "label  value", true},
      {"one two three", "one two three", false},
      {"one\ttab", "one\ttab", false},
      {"a \tb", "a \tb", true},
      {"a\r\nb", "a\r\nb", true},
      {"a\f\fb", "a\f\fb", true},
      {"a\v\vb", "a\v\vb", false},
      {"a\xc2\xa0\xc2\xa0" "b", "a\xc2\xa0\xc2\xa0" "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deleteAnsiEscapes(c.text), c.visible) << c.text;
    EXPECT_EQ(multiSpaceMatch(c.text), c.multiSpace) << c.text;
  }
}

}  // namespace
}  // namespace vorn::presentation
