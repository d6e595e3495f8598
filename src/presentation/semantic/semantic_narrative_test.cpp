/*
 * Checks the narrative layout from its smallest pieces up to whole blocks. Word wrapping, column
 * layout and fact lines are each tested alone, and the block renderer is then compared against
 * exact output text, blank lines included. Most checks are tables of named cases whose name is
 * printed on failure. The last test looks at control characters, which must not reach the output
 * as they stand.
 */
#include "presentation/semantic/semantic_narrative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/semantic/semantic_test_support.h"

namespace vorn::presentation {
namespace {

using semantictest::lines;

std::string words(size_t count, std::string_view word) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(' ');
    out.append(word);
  }
  return out;
}

// Covers both sides of the limit, the lowest width, blank input, mixed white space, an overlong
// word and multi-byte text.
TEST(NarrativeWrappedLines, FillsGreedilyByBytes) {
  // 19 words of "abc" joined by spaces: 19*3 + 18 = 75 bytes; "abcd" instead of one makes 76.
  const std::string exact = "abcd " + words(18, "abc");
  ASSERT_EQ(exact.size(), 76u);
  struct Case {
    std::string name;
    std::string text;
    size_t width;
    std::vector<std::string> want;
  };
  // At width 5 the limit becomes 20: four words of 4 bytes with three spaces make 19, and a fifth
  // would make 24. In the last case each word has 6 characters of 3 bytes, so the two need 37
  // bytes and are split, although their 13 characters would fit.
  const std::vector<Case> cases = {
      {"exactly the limit stays whole", exact, 76, {exact}},
      {"one more word moves down", exact + " x", 76, {exact, "x"}},
      {"blank text gives nothing", " \t\n ", 76, {}},
      {"a width below 20 wraps at 20", "aaaa bbbb cccc dddd eeee", 5, {"aaaa bbbb cccc dddd", "eeee"}},
      {"line ends and runs of white space separate words", "  one\ntwo \t three  ", 76, {"one two three"}},
      {"a long word stands alone uncut",
       "a " + std::string(90, 'w') + " b",
       76,
       {"a", std::string(90, 'w'), "b"}},
      {"multi-byte words are measured in bytes", "≥≥≥≥≥≥ ≥≥≥≥≥≥", 20, {"≥≥≥≥≥≥", "≥≥≥≥≥≥"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(narrativeWrappedLines(c.text, c.width), c.want) << c.name;
  }
}

TEST(NarrativeColumnLines, AlignsColumnsAtWidestBytesPlusFour) {
  struct Case {
    std::string name;
    std::vector<std::string> entries;
    int columns;
    std::vector<std::string> want;
  };
  // In the multi-byte case the widest entry has 4 bytes, so the width is 8. The first entry has 2
  // characters and gets 6 spaces, while "b" gets 7.
  const std::vector<Case> cases = {
      {"three entries in two columns", {"a", "bbb", "cc"}, 2, {"a      bbb", "cc"}},
      {"columns below one count as one", {"a", "b"}, 0, {"a", "b"}},
      {"equal and blank entries are dropped", {"x", " ", "x", "y"}, 2, {"x    y"}},
      // The widest entry is 4 bytes but 2 characters, so the gap after it is wider.
      {"byte width, character padding", {"≥a", "b", "c"}, 3, {"≥a      b       c"}},
      {"no entries", {}, 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(narrativeColumnLines(c.entries, c.columns), c.want) << c.name;
  }
}

TEST(NarrativeFactGroupLines, PadsLabelsToTwentyCharacters) {
  // The entries are 20 + 1 + 3 = 24 and 20 + 1 + 4 = 25 characters long. The width is 25 + 4 = 29,
  // which leaves 5 spaces after "api".
  FactGroup group{{{"Service", "api"}, {"Namespace", "prod"}}, 2};
  EXPECT_EQ(narrativeFactGroupLines(group),
            std::vector<std::string>{"Service              api     Namespace            prod"});

  // One row each for a lone label, a lone value, nothing at all, and a label longer than its
  // column.
  FactGroup partial{{{" Label ", "  "}, {"", "lonely value"}, {" ", " "}, {std::string(22, 'L'), "v"}}, 1};
  // The outer parentheses keep the comma between the list's elements from splitting the macro's
  // arguments.
  EXPECT_EQ(narrativeFactGroupLines(partial),
            (std::vector<std::string>{"Label", "lonely value", std::string(22, 'L') + " v"}));
}

TEST(RenderNarrativeBlock, LaysOutParagraphsFactsAndHint) {
  struct Case {
    std::string name;
    NarrativeBlock block;
    bool want;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"paragraphs, two-column facts, hint",
       {{"First paragraph.", "Second paragraph."},
        {{{{"Service", "api"}, {"Namespace", "prod"}, {"Lineage", "l/1"}}, 2}},
        NarrativeLensHint{"Detailed lifecycle", "--lens lifecycle"}},
       true,
       lines({"  First paragraph.", "", "  Second paragraph.", "",
              "    Service              api     Namespace            prod", "    Lineage              l/1", "",
              "  Detailed lifecycle", "    --lens lifecycle"})},
      {"repeated and blank paragraphs print once, with no stray blank line",
       {{"  Same.", "   ", "Same."}, {}, std::nullopt},
       true,
       lines({"  Same."})},
      {"a hint alone has no blank line before it",
       {{}, {}, NarrativeLensHint{" Label ", " --lens x "}},
       true,
       lines({"  Label", "    --lens x"})},
      {"a hint with a command only",
       {{"Prose."}, {}, NarrativeLensHint{"", "--lens x"}},
       true,
       lines({"  Prose.", "", "    --lens x"})},
      {"empty after cleaning writes nothing",
       {{" "}, {{{{" ", ""}}, 2}}, NarrativeLensHint{" ", " "}},
       false,
       ""},
      {"a 90-byte word prints alone on a 92-byte line",
       {{std::string(90, 'w')}, {}, std::nullopt},
       true,
       "  " + std::string(90, 'w') + "\n"},
  };
  for (const Case& c : cases) {
    // Starting from text that is already there shows that the renderer appends, and that a block
    // with nothing to write leaves the output untouched.
    std::string out = "head\n";
    EXPECT_EQ(renderNarrativeBlock(out, c.block), c.want) << c.name;
    EXPECT_EQ(out, "head\n" + c.text) << c.name;
  }
}

TEST(RenderNarrativeBlock, EscapesControlCharactersInContractText) {
  std::string out;
  // The hex escape ends at the bracket, which is not a hex digit. Control characters stand in a
  // paragraph, a label and a value, so both the paragraph path and the fact path are covered.
  ASSERT_TRUE(renderNarrativeBlock(out, {{"evil\x1b[2Jname here"}, {{{{"Lab\x07", "v\x1b"}}, 1}}, std::nullopt}));
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  // Line ends inside a paragraph are white space, not text.
  out.clear();
  ASSERT_TRUE(renderNarrativeBlock(out, {{"one\ntwo"}, {}, std::nullopt}));
  EXPECT_EQ(out, "  one two\n");
}

}  // namespace
}  // namespace vorn::presentation
