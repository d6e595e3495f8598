/*
 * Checks the text writers through tables of inputs and exact outputs, then the formatter built on
 * them. The quoting and number tests call their functions directly, so a failure there points to
 * the writer and not to verb handling. The formatter tests cover verbs, padding, rounding, misuse
 * and decoded values in turn. Unprintable and non-ASCII text is mostly spelled as byte escapes,
 * which keeps the tested bytes visible.
 */
#include "base/format.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/value.h"

namespace vorn::base {
namespace {

TEST(Quote, EscapesEachClass) {
  struct Case {
    std::string_view input;
    std::string_view want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x01\x1b\x1f\x7f", 5), R"("\x00\x01\x1b\x1f\x7f")"},
      {"\xff", R"("\xff")"},                       // invalid byte
      {"a\xc3", R"("a\xc3")"},                     // truncated sequence
      {"\xe2\x82x", R"("\xe2\x82x")"},
      {"\xc0\x80", R"("\xc0\x80")"},               // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},       // surrogate
      {"\xc2\x85", R"("\u0085")"},                 // C1 control
      {"\xc2\xa0", R"("\u00a0")"},                 // no-break space
      {"\xc2\xad", R"("\u00ad")"},                 // soft hyphen
      {"\xe2\x80\xa8", R"("\u2028")"},             // line separator
      {"\xee\x80\x80", R"("\ue000")"},             // private use
      {"\xef\xbb\xbf", R"("\ufeff")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},     // language tag
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},     // supplementary private use
      {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", "\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\""},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},        // an encoded U+FFFD is printable
      {"e\xcc\x81", "\"e\xcc\x81\""},              // combining mark
  };
  for (const auto& c : cases) {
    // PrintToString makes the input readable in a failure message even when it holds control or
    // invalid bytes.
    EXPECT_EQ(quote(c.input), c.want) << testing::PrintToString(std::string(c.input));
  }
  // appendQuoted must add to what the string already holds, not replace it.
  std::string out = "x=";
  appendQuoted(out, "y");
  EXPECT_EQ(out, "x=\"y\"");
}

// Only the first letter is lowered: an abbreviation inside keeps its capitals.
TEST(ErrnoText, TheSystemsWordsFirstLetterLowered) {
  EXPECT_EQ(errnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(errnoText(ENOSPC), "no space left on device");
  EXPECT_EQ(errnoText(ENOCSI), "no CSI structure available");
  // A number the system has no description for falls back to the number itself.
  EXPECT_EQ(errnoText(99999), "errno 99999");
}

TEST(FloatText, DefaultForm) {
  struct Case {
    double input;
    std::string_view want;
  };
  // Neighbours on both sides of each switch to exponent form are listed: 999999 and 1000000,
  // 0.0001 and 0.00001. The sum 0.1 + 0.2 needs 17 digits to read back as the same value, so its
  // rounding error must show.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {2, "2"},
      {0.5, "0.5"},
      {100000, "100000"},
      {123456, "123456"},
      {999999, "999999"},
      {123456.7, "123456.7"},
      {1000000, "1e+06"},
      {1234567, "1.234567e+06"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {1.5e-05, "1.5e-05"},
      {-1.5e-05, "-1.5e-05"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendFloatDefault(out, c.input);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

TEST(FloatText, PlainForm) {
  struct Case {
    double input;
    std::string_view want;
  };
  // Values that the default form writes with an exponent, such as 1000000 and 0.00001, must be
  // spelled out here.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {3.0, "3"},
      {0.5, "0.5"},
      {-2.25, "-2.25"},
      {1000000, "1000000"},
      {0.00001, "0.00001"},
      {1.5e-7, "0.00000015"},
      {1e21, "1000000000000000000000"},
      {123456789012.5, "123456789012.5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendFloatPlain(out, c.input);
    EXPECT_EQ(out, c.want) << c.want;
  }
  std::string tiny;
  appendFloatPlain(tiny, 5e-324);
  // The single digit 5 has decimal exponent -324, so 323 zeros come between the point and the
  // digit.
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "5");
  std::string huge;
  appendFloatPlain(huge, 1.7976931348623157e308);
  // The largest double has 17 shortest digits and 309 places before the point, which leaves 292
  // zeros to add.
  EXPECT_EQ(huge, "17976931348623157" + std::string(292, '0'));
}

TEST(FloatText, JsonForm) {
  struct Case {
    double input;
    std::string_view want;
  };
  // The limits differ from the default form: 1e-6 and 1e20 are still plain, 1e-7 and 1e21 are not.
  // A one-digit exponent gets no leading zero. NaN and infinities are absent because callers have
  // to reject them beforehand.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {0.5, "0.5"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-1e-7, "-1e-7"},
      {1e-100, "1e-100"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {1000000, "1000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendFloatJSON(out, c.input);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

TEST(IntegerText, Extremes) {
  std::string out;
  // The most negative value has no positive counterpart, so a writer that negated first would fail
  // here.
  appendInt(out, std::numeric_limits<int64_t>::min());
  out.push_back(' ');
  appendInt(out, 0);
  out.push_back(' ');
  appendUint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 0 18446744073709551615");
}

TEST(Format, Verbs) {
  const std::vector<std::string> list = {"a", "b c"};
  const std::vector<std::string> empty;
  const Error err("dsl emit: missing intent");
  EXPECT_EQ(format("plain"), "plain");
  EXPECT_EQ(format("%s and %s", "a", std::string("b")), "a and b");
  EXPECT_EQ(format("%s=%s", std::string_view("k"), 5), "k=5");
  // The last number exceeds the signed range and comes out right only if the argument keeps its
  // unsigned kind.
  EXPECT_EQ(format("%d %d %d", 42, int64_t{-7}, uint64_t{18446744073709551615u}),
            "42 -7 18446744073709551615");
  // The float 1000000.0 takes the default float form and gains an exponent, while the integer
  // prints as plain decimal digits.
  EXPECT_EQ(format("%v %v %v", 1000000.0, 0.5, -3), "1e+06 0.5 -3");
  EXPECT_EQ(format("%s", 1.5e-05), "1.5e-05");
  EXPECT_EQ(format("%v/%t/%t", true, false, true), "true/false/true");
  // Elements are joined without quotes, so "b c" cannot be told from two elements; the "%q" case
  // below keeps the boundaries.
  EXPECT_EQ(format("%v", list), "[a b c]");
  EXPECT_EQ(format("%v", empty), "[]");
  EXPECT_EQ(format("%q", list), R"(["a" "b c"])");
  EXPECT_EQ(format("%q and %q", "x\ny", ""), R"("x\ny" and "")");
  // Under "%w" the error contributes its message, just as under "%v".
  EXPECT_EQ(format("dsl compile: %w", err), "dsl compile: dsl emit: missing intent");
  EXPECT_EQ(format("%v|%s", err, err), "dsl emit: missing intent|dsl emit: missing intent");
  // "%%" must not use up an argument: 5 still reaches "%d".
  EXPECT_EQ(format("100%% of %d%%", 5), "100% of 5%");
  EXPECT_EQ(errorf("workload %q: %d replicas", "api", 3).message(), "workload \"api\": 3 replicas");
}

TEST(Format, WidthPadsByCodePoints) {
  // The letter is two bytes but one code point, so 11 spaces are due; counting bytes would give
  // 10.
  EXPECT_EQ(format("%-12s|", "\xc3\xa9"), "\xc3\xa9           |");
  EXPECT_EQ(format("%12s|", "ab"), "          ab|");
  EXPECT_EQ(format("%-5v|%5v|", 42, true), "42   | true|");
  EXPECT_EQ(format("%-20s %s", "life", "x"), "life                 x");
  // Width is a minimum, so longer text is not cut.
  EXPECT_EQ(format("%-3s|", "abcdef"), "abcdef|");
  // The star takes 6 from the arguments. The text is two code points in six bytes, so four spaces
  // follow, where a byte count would add none.
  EXPECT_EQ(format("%-*s|", 6, "\xe6\x97\xa5\xe6\x9c\xac"), "\xe6\x97\xa5\xe6\x9c\xac    |");
  EXPECT_EQ(format("%*s|", 4, "ab"), "  ab|");
  // A negative star width means left justification with its absolute value.
  EXPECT_EQ(format("%*s|", -4, "ab"), "ab  |");
  // The quotes count towards the width: three characters and three spaces make six.
  EXPECT_EQ(format("%-6q|", "a"), "\"a\"   |");
  // The most negative width must not overflow when it turns into left justification.
  EXPECT_EQ(format("%*s|", std::numeric_limits<int64_t>::min(), "a").substr(0, 3), "a  ");
}

TEST(Format, FixedDecimalsRoundTheExactValue) {
  struct Case {
    std::string_view fmt;
    double input;
    std::string_view want;
  };
  // Rounding works on the stored binary value and not on the decimal literal, which decides 0.35
  // and 0.45. Exact halves go to the even digit, so 2.5 gives "2" and 3.5 gives "4". A negative
  // number that rounds to zero keeps its sign.
  const Case cases[] = {
      {"%.1f", 88.0, "88.0"},
      {"%.1f", 1234.56, "1234.6"},
      {"%.1f", 0.25, "0.2"},   // exactly half: to even
      {"%.1f", 0.75, "0.8"},
      {"%.1f", 0.35, "0.3"},   // just below half in binary
      {"%.1f", 0.45, "0.5"},   // just above half in binary
      {"%.0f", 2.5, "2"},
      {"%.0f", 3.5, "4"},
      {"%.0f", 1599.5, "1600"},
      {"%.0f", -0.4, "-0"},
      {"%.1f", -12.25, "-12.2"},
      {"%.2f", 1e21, "1000000000000000000000.00"},
      {"%f", 1.5, "1.500000"},
      {"%.1f", std::nan(""), "NaN"},
      {"%.1f", std::numeric_limits<double>::infinity(), "+Inf"},
      {"%.0f", -std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format(c.fmt, c.input), c.want) << c.fmt << " " << c.want;
  }
}

TEST(Format, FaultsAreVisible) {
  // The kind names come from kindName, so these tests check where a name appears without fixing
  // its wording.
  const std::string text(kindName(Value::Kind::String));
  const std::string integer(kindName(Value::Kind::Int));
  const std::string floating(kindName(Value::Kind::Float));
  EXPECT_EQ(format("%s %d", "a"), "a %!d(MISSING)");
  EXPECT_EQ(format("%v"), "%!v(MISSING)");
  EXPECT_EQ(format("%d", "x"), "%!d(" + text + ")");
  EXPECT_EQ(format("%d", 1.5), "%!d(" + floating + ")");
  // An integer is not converted for "%f"; the caller has to pass a double.
  EXPECT_EQ(format("%.1f", 3), "%!f(" + integer + ")");
  EXPECT_EQ(format("%w", "not an error"), "%!w(" + text + ")");
  EXPECT_EQ(format("%t", 1), "%!t(" + integer + ")");
  // An unsupported verb is reported in the same way as an unsuitable argument, with the argument's
  // kind.
  EXPECT_EQ(format("%x", "a"), "%!x(" + text + ")");
  EXPECT_EQ(format("a", 1), "a%!(EXTRA " + integer + "=1)");
  // Surplus arguments are listed in order, separated by commas, after the normal text.
  EXPECT_EQ(format("%s", "a", "b", 2), "a%!(EXTRA " + text + "=b, " + integer + "=2)");
  // A literal percent sign has to be doubled; a single one at the end is reported as a conversion
  // without a verb.
  EXPECT_EQ(format("50%"), "50%!(NOVERB)");
}

TEST(Format, DecodedValues) {
  const Value text("gpu");
  const Value integer(int64_t{-3});
  const Value big(Uint{18446744073709551615u});
  const Value floating(1000000.0);
  const Value flag(true);
  const Value null;
  const Value names(List{Value("a"), Value("b")});
  // Decoded scalars print like the plain arguments of their kind, and a null value prints as
  // "<nil>".
  EXPECT_EQ(format("%v %v %v %v %v %v", text, integer, big, floating, flag, null),
            "gpu -3 18446744073709551615 1e+06 true <nil>");
  EXPECT_EQ(format("%s|%-6v|", text, integer), "gpu|-3    |");
  EXPECT_EQ(format("%d %d", integer, big), "-3 18446744073709551615");
  EXPECT_EQ(format("%t", flag), "true");
  // 2.25 is exactly representable, so this is a true half and goes to the even digit.
  EXPECT_EQ(format("%.1f", Value(2.25)), "2.2");
  EXPECT_EQ(format("%q %q", text, names), R"("gpu" ["a" "b"])");
  EXPECT_EQ(format("got %T", names), "got " + std::string(kindName(Value::Kind::List)));
  // A decoded string and a plain text argument must report the same kind name.
  EXPECT_EQ(format("%T %T", text, "plain"),
            std::string(kindName(Value::Kind::String)) + " " + std::string(kindName(Value::Kind::String)));
  // The fault names the kind held inside the value, not the wrapper around it.
  EXPECT_EQ(format("%d", text), "%!d(" + std::string(kindName(Value::Kind::String)) + ")");
}

}  // namespace
}  // namespace vorn::base
