/*
 * Pins the behaviour of the UTF-8 and ASCII text helpers, from decoding and encoding single runes
 * up to case mapping, folding, trimming, padding, splitting and searching. The larger cases sit in
 * tables of input and expected result that a loop feeds to the helper; the tests share no state
 * and can run in any order. One rule runs through many of them: a byte that is not valid UTF-8
 * counts as one rune and is kept as it stands. Several helpers are also checked against one
 * another, so that a shortcut in one cannot drift from the rest.
 */
#include "base/text.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vorn::base {
namespace {

TEST(DecodeRune, ValidAndInvalidSequences) {
  struct Case {
    std::string_view input;
    char32_t rune;
    // Bytes to advance past the rune. An invalid sequence advances by one, so decoding resumes at
    // the very next byte; an encoded U+FFFD yields the same rune with width 3, and the width is
    // what tells the two apart.
    size_t width;
    bool valid;
  };
  const Case cases[] = {
      {"a", 'a', 1, true},
      {"\xc3\xa9", 0xE9, 2, true},
      {"\xe2\x82\xac", 0x20AC, 3, true},
      {"\xf0\x9f\x98\x80", 0x1F600, 4, true},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
      {"\xef\xbf\xbd", 0xFFFD, 3, true},  // an encoded U+FFFD is valid
      {"\xc0\x80", 0xFFFD, 1, false},      // overlong two-byte NUL
      {"\xc1\xbf", 0xFFFD, 1, false},      // overlong
      {"\xe0\x80\x80", 0xFFFD, 1, false},  // overlong three-byte
      {"\xf0\x8f\xbf\xbf", 0xFFFD, 1, false},  // overlong four-byte
      {"\xed\xa0\x80", 0xFFFD, 1, false},  // surrogate U+D800
      {"\xed\xbf\xbf", 0xFFFD, 1, false},  // surrogate U+DFFF
      {"\xf4\x90\x80\x80", 0xFFFD, 1, false},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0xFFFD, 1, false},
      {"\xff", 0xFFFD, 1, false},
      {"\x80", 0xFFFD, 1, false},          // lone continuation byte
      {"\xe2\x82", 0xFFFD, 1, false},      // truncated
      {"\xe2\x82x", 0xFFFD, 1, false},
      {"\xf0\x9f\x98", 0xFFFD, 1, false},
  };
  for (const auto& c : cases) {
    DecodedRune r = decodeRune(c.input, 0);
    EXPECT_EQ(r.rune, c.rune) << testing::PrintToString(std::string(c.input));
    EXPECT_EQ(r.width, c.width) << testing::PrintToString(std::string(c.input));
    EXPECT_EQ(isValidRuneAt(c.input, 0, r), c.valid) << testing::PrintToString(std::string(c.input));
    // This checks the whole text, not just offset 0. It can share the column because a valid row
    // holds exactly one rune with nothing after it.
    EXPECT_EQ(isValidUTF8(c.input), c.valid) << testing::PrintToString(std::string(c.input));
  }
}

// A broken sequence is not counted as a unit: the truncated pair e2 82 makes two runes and the
// encoded surrogate ed a0 80 makes three, in step with decodeRune's width of 1.
TEST(RuneCount, InvalidBytesCountOneEach) {
  EXPECT_EQ(runeCount(""), 0u);
  EXPECT_EQ(runeCount("abc"), 3u);
  EXPECT_EQ(runeCount("h\xc3\xa9llo"), 5u);
  EXPECT_EQ(runeCount("\xe6\x97\xa5\xe6\x9c\xac"), 2u);
  // The literal is split because a hex escape takes in every hex digit after it, so an unbroken
  // \xffb would be read as one escape.
  EXPECT_EQ(runeCount("a\xff" "b"), 3u);
  EXPECT_EQ(runeCount("\xe2\x82"), 2u);
  EXPECT_EQ(runeCount("\xed\xa0\x80"), 3u);
}

// The rows sit on the edges where the encoded length changes: 0x7FF is the last two-byte rune,
// 0x800 the first of three, 0xFFFF the last of three and 0x10000 the first of four. Surrogates and
// values past 0x10FFFF come out as the three bytes of U+FFFD.
TEST(AppendRune, EncodesAndReplacesUnencodable) {
  struct Case {
    char32_t rune;
    std::string_view want;
  };
  const Case cases[] = {
      {'A', "A"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0xDFFF, "\xef\xbf\xbd"},
      {0x110000, "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendRune(out, c.rune);
    EXPECT_EQ(out, c.want) << std::hex << static_cast<uint32_t>(c.rune);
  }
}

// The classes are not complements of each other. U+0020 is both space and printable, U+3000 is
// space but not printable, and U+0301 is printable without being a letter.
TEST(UnicodeClasses, FromTheCharacterDatabase) {
  EXPECT_TRUE(isSpace(' '));
  EXPECT_TRUE(isSpace('\t'));
  EXPECT_TRUE(isSpace('\v'));
  EXPECT_TRUE(isSpace(0x85));
  EXPECT_TRUE(isSpace(0xA0));
  EXPECT_TRUE(isSpace(0x2028));
  EXPECT_TRUE(isSpace(0x3000));
  EXPECT_FALSE(isSpace(0x200B));  // zero width space is not White_Space
  EXPECT_FALSE(isSpace(0xFEFF));
  EXPECT_FALSE(isSpace('x'));

  EXPECT_TRUE(isLetter(0xE9));
  EXPECT_TRUE(isLetter(0x65E5));
  EXPECT_FALSE(isLetter('1'));
  EXPECT_FALSE(isLetter(0x0301));  // combining mark
  EXPECT_TRUE(isLower(0xDF));
  EXPECT_FALSE(isLower(0x01C5));  // title case is neither
  EXPECT_FALSE(isUpper(0x01C5));
  EXPECT_TRUE(isUpper(0xC9));
  EXPECT_TRUE(isDigit(0x0663));  // Arabic-Indic digit three
  EXPECT_FALSE(isDigit(0x00B2));  // superscript two is No

  EXPECT_TRUE(isPrintable(' '));
  EXPECT_TRUE(isPrintable(0xE9));
  EXPECT_TRUE(isPrintable(0x0301));
  EXPECT_TRUE(isPrintable(0xFFFD));
  EXPECT_TRUE(isPrintable(0x1F600));
  EXPECT_FALSE(isPrintable(0xA0));    // a space other than U+0020
  EXPECT_FALSE(isPrintable(0x3000));
  EXPECT_FALSE(isPrintable(0xAD));    // format character
  EXPECT_FALSE(isPrintable(0x2028));  // line separator
  EXPECT_FALSE(isPrintable(0xE000));  // private use
  EXPECT_FALSE(isPrintable(0x85));    // control
  EXPECT_FALSE(isPrintable(0x0378));  // unassigned
}

// One rune maps to one rune, but the byte length may change: the Kelvin sign takes three bytes and
// its lower case k takes one. Offsets into the input therefore do not carry over to the result.
TEST(CaseMapping, SimpleOneToOneMappings) {
  struct Case {
    std::string_view input;
    std::string_view lower;
    std::string_view upper;
  };
  const Case cases[] = {
      {"Hello World", "hello world", "HELLO WORLD"},
      {"\xc3\x80\xc3\x89\xc3\x8e", "\xc3\xa0\xc3\xa9\xc3\xae", "\xc3\x80\xc3\x89\xc3\x8e"},  // ÀÉÎ
      {"\xc4\xb0", "i", "\xc4\xb0"},            // İ lowers to plain i, not i + dot
      {"\xc3\x9f", "\xc3\x9f", "\xc3\x9f"},     // ß has no simple upper case
      {"\xef\xac\x81", "\xef\xac\x81", "\xef\xac\x81"},  // ﬁ ligature stays
      {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x83", "\xce\xa3\xce\x91\xce\xa3"},  // ΣΑΣ, no final sigma
      {"\xc7\x85", "\xc7\x86", "\xc7\x84"},     // ǅ
      {"A\xff" "b\xe2\x82" "C", "a\xff" "b\xe2\x82" "c", "A\xff" "B\xe2\x82" "C"},  // invalid bytes kept
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "\xf0\x90\x90\x80"},  // Deseret 𐐀
      // Only the letters move, whether the text is all ASCII or not.
      {"", "", ""},
      {"@AZ[`az{09\x7f\t", "@az[`az{09\x7f\t", "@AZ[`AZ{09\x7f\t"},
      {"Q\xe2\x84\xaaz", "qkz", "Q\xe2\x84\xaaZ"},  // Kelvin sign lowers to ASCII k
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toLower(c.input), c.lower) << c.input;
    EXPECT_EQ(toUpper(c.input), c.upper) << c.input;
  }
  // The ends hold U+3000 and U+00A0 beside plain spaces, so trimming has to go by runes; the space
  // between the words stays.
  EXPECT_EQ(lowerTrim(" \xe3\x80\x80 Inference ENGINE\xc2\xa0"), "inference engine");
}

// Folding compares rune by rune, so ß never matches the two letters SS. The last row matters
// because an invalid byte decodes to U+FFFD and still must not equal an encoded one.
TEST(EqualFold, SimpleFolding) {
  struct Case {
    std::string_view a, b;
    bool want;
  };
  const Case cases[] = {
      {"GPU", "gpu", true},
      {"\xcf\x83", "\xcf\x82", true},   // σ and final ς
      {"\xce\xa3", "\xcf\x82", true},   // Σ and ς
      {"\xe2\x84\xaa", "k", true},      // Kelvin sign
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89", true},
      {"Stra\xc3\x9f" "e", "STRASSE", false},  // full folding would match; simple does not
      {"\xc4\xb0", "i", false},
      {"ab", "abc", false},
      {"", "", true},
      {"\xff", "\xff", true},
      {"\xff", "\xfe", false},
      {"\xff", "\xef\xbf\xbd", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalFold(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // The same pair the other way round: the answer must not depend on which side holds the longer
    // encoding.
    EXPECT_EQ(equalFold(c.b, c.a), c.want) << c.b << " vs " << c.a;
    // Keys must agree exactly when equalFold does, or a lookup by foldKey would merge or separate
    // texts that the direct comparison treats otherwise.
    EXPECT_EQ(foldKey(c.a) == foldKey(c.b), c.want) << c.a << " vs " << c.b;
  }
}

// lowersTo answers as a comparison with toLower does, the ASCII shortcut included.
TEST(LowersTo, AgreesWithToLower) {
  // Besides letter case, the texts cover one letter too few, one too many, and runes whose lower
  // case is shorter. The three-byte Kelvin sign must match the one-byte "k", so unequal byte
  // lengths alone do not prove a mismatch.
  const std::string_view texts[] = {"throttle", "THROTTLE", "ThRoTtLe", "throttl", "throttles",
                                    "\xe2\x84\xaa", "\xc4\xb0", "I", "tru\xc3\xa9", "",
                                    "TRUE", "t rue", "\xff"};
  const std::string_view words[] = {"throttle", "k", "i", "true", ""};
  for (std::string_view text : texts) {
    for (std::string_view word : words) {
      EXPECT_EQ(lowersTo(text, word), toLower(text) == word) << text << " / " << word;
    }
  }
  EXPECT_TRUE(equalAsciiIgnoringCase("AnD", "and"));
  EXPECT_TRUE(equalAsciiIgnoringCase("or", "OR"));
  EXPECT_FALSE(equalAsciiIgnoringCase("[", "{"));  // 0x5b and 0x7b differ by the case bit alone
  EXPECT_FALSE(equalAsciiIgnoringCase("and", "an"));
}

// Trimming stops at the first rune from either end that is not white space, so a space shielded by
// a truncated sequence stays in place.
TEST(TrimSpace, UnicodeWhiteSpace) {
  struct Case {
    std::string_view input, want;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" \t x y \n", "x y"},
      {"\xc2\xa0x\xc2\xa0", "x"},          // U+00A0
      {"\xe3\x80\x80x\xe3\x80\x80", "x"},  // U+3000
      {"\xc2\x85x\xe2\x80\xa8", "x"},      // U+0085, U+2028
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // U+200B is not white space
      {"\xc3\xa9 ", "\xc3\xa9"},
      {" \xff ", "\xff"},
      {" x \xe3\x80", "x \xe3\x80"},       // a truncated sequence is not white space
      {"\x80\x80 ", "\x80\x80"},
      // Each end is looked at on its own; control bytes and DEL are not white space.
      {"x ", "x"},
      {"\vx", "x"},
      {"\x01x\x1f", "\x01x\x1f"},
      {"\x7f", "\x7f"},
      {"!~", "!~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimSpace(c.input), c.want) << testing::PrintToString(std::string(c.input));
  }
}

// The width counts runes, not bytes or screen columns: é is two bytes but one rune, so two spaces
// bring it to 3. Text already at or over the width comes back whole, never cut.
TEST(Padding, CountsCodePoints) {
  EXPECT_EQ(padRight("\xc3\xa9", 3), "\xc3\xa9  ");
  EXPECT_EQ(padRight("abc", 5), "abc  ");
  EXPECT_EQ(padRight("abcdef", 3), "abcdef");
  EXPECT_EQ(padRight("", 2), "  ");
  EXPECT_EQ(padLeft("\xe6\x97\xa5\xe6\x9c\xac", 4), "  \xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_EQ(padLeft("abc", 3), "abc");
  EXPECT_EQ(padLeft("\xff", 2), " \xff");
}

// A text with n separators gives n + 1 parts, so the empty text gives one empty part rather than
// none.
TEST(Split, KeepsEmptyParts) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split("a,b,,c", ","), (V{"a", "b", "", "c"}));
  EXPECT_EQ(split("", ","), (V{""}));
  EXPECT_EQ(split(",", ","), (V{"", ""}));
  EXPECT_EQ(split("a::b::", "::"), (V{"a", "b", ""}));
  EXPECT_EQ(split("abc", "x"), (V{"abc"}));
  // An empty separator splits between runes, and an invalid byte becomes a part of its own.
  EXPECT_EQ(split("a\xc3\xa9\xff", ""), (V{"a", "\xc3\xa9", "\xff"}));
}

// Unlike split, a run of white space of any length is one boundary and the ends produce no empty
// parts, so blank text gives an empty list.
TEST(Fields, SplitsAroundWhiteSpaceRuns) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(fields("  a \xe3\x80\x80" "b\t\tc\n"), (V{"a", "b", "c"}));
  EXPECT_EQ(fields(""), V{});
  EXPECT_EQ(fields(" \t "), V{});
  EXPECT_EQ(fields("a\xe2\x80\x8b" "b"), (V{"a\xe2\x80\x8b" "b"}));
  EXPECT_EQ(fields("x\xc2\xa0y"), (V{"x", "y"}));
}

TEST(TextHelpers, JoinSearchReplace) {
  EXPECT_EQ(join({"a", "b", "c"}, " \xc2\xb7 "), "a \xc2\xb7 b \xc2\xb7 c");
  EXPECT_EQ(join({}, ","), "");
  EXPECT_EQ(join({"", ""}, ","), ",");
  EXPECT_TRUE(startsWith("workload:x", "workload:"));
  EXPECT_FALSE(startsWith("work", "workload"));
  EXPECT_TRUE(endsWith("a.vorn", ".vorn"));
  EXPECT_FALSE(endsWith("vorn", ".vorn"));
  EXPECT_TRUE(contains("--lens=life", "lens"));
  EXPECT_FALSE(contains("abc", "abd"));
  EXPECT_TRUE(contains("abc", ""));
  EXPECT_TRUE(startsWithAny("workload:x", {"drift:", "workload:"}));
  EXPECT_FALSE(startsWithAny("work", {"workload", "x"}));
  // With no candidates nothing can match, whereas an empty needle, as in the contains check above,
  // is found in any text.
  EXPECT_FALSE(startsWithAny("work", {}));
  EXPECT_TRUE(containsAny("SCOPED CORRECTION", {"MOVEMENT", "CORRECT"}));
  EXPECT_FALSE(containsAny("abc", {"abd", "x"}));
  EXPECT_FALSE(containsAny("abc", {}));
  // Matches are taken from the left without overlap: the first two letters become b and the single
  // a left over no longer matches, which gives "ba".
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceAll("a/b:c/d", "/", "-"), "a-b:c-d");
  EXPECT_EQ(replaceAll("a.b.c", ".", ""), "abc");
  EXPECT_EQ(replaceAll("abc", "x", "y"), "abc");
  // An empty pattern matches before each character and once more at the end.
  EXPECT_EQ(replaceAll("ab", "", "-"), "-a-b-");
}

TEST(AsciiTextTest, FindsAByteBeyondASCIIAnywhere) {
  EXPECT_TRUE(isAsciiText(""));
  EXPECT_TRUE(isAsciiText("relationship:workload-a:binds:gpu-profile:h100\x7f"));
  // The lengths fall on and around multiples of eight, so both whole words and leftover bytes are
  // exercised. 0x80 and 0xff are the lowest and highest bytes beyond ASCII.
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 17u}) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\x80';
      EXPECT_FALSE(isAsciiText(text)) << length << " " << at;
      text[at] = '\xff';
      EXPECT_FALSE(isAsciiText(text)) << length << " " << at;
    }
  }
}

// Every byte value in every position of words read whole and of the bytes after them.
TEST(IsAsciiLowerCaseText, EveryByteInEveryPlace) {
  EXPECT_TRUE(isAsciiLowerCaseText(""));
  // The test is for the absence of capitals, not the presence of small letters: digits, spaces and
  // the neighbours of both letter ranges pass.
  EXPECT_TRUE(isAsciiLowerCaseText("queue_depth_w00001 @[`{\x7f"));
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 17u}) {
    for (size_t at = 0; at < length; ++at) {
      // The counter is an int because one of char's width could never reach 256 and the loop would
      // not end.
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        const bool want = byte < 0x80 && !(byte >= 'A' && byte <= 'Z');
        EXPECT_EQ(isAsciiLowerCaseText(text), want) << length << " " << at << " " << byte;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::base
