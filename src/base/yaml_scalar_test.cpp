/*
 * Checks scalar resolution, the quick text test and the tag helpers, mostly through tables of
 * input and expected result. The first test fixes what each spelling resolves to. The second holds
 * plainScalarIsPlainlyText against resolvePlainScalar over many generated strings, so the two
 * cannot drift apart unnoticed. The last covers tag names in both directions, from tag to kind and
 * from value to tag.
 */
#include "base/yaml_scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/time_test_support.h"

namespace vorn::base {
namespace {

// The table pins the borders between readings as well as typical spellings. Eighteen nines is the
// longest input for the digits-only path, and one more takes the general integer path.
// 18446744073709551615 is the last Uint, and its successor is a float. Spellings just outside a
// form, such as "0o8" or "1e", must come back as text.
TEST(YamlScalarResolutionTest, PlainScalarResolution) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string written;
    // For input that no reading accepts, this is the written text itself as a string value.
    Value want;
  } cases[] = {
      // null
      {"", Value()},
      {"~", Value()},
      {"null", Value()},
      {"Null", Value()},
      {"NULL", Value()},
      {"nULL", Value("nULL")},
      // booleans: only the six spellings
      {"true", Value(true)},
      {"True", Value(true)},
      {"TRUE", Value(true)},
      {"false", Value(false)},
      {"False", Value(false)},
      {"FALSE", Value(false)},
      {"yes", Value("yes")},
      {"no", Value("no")},
      {"on", Value("on")},
      {"off", Value("off")},
      {"tRUE", Value("tRUE")},
      // integers
      {"42", Value(42)},
      {"-17", Value(-17)},
      {"+5", Value(5)},
      {"0", Value(0)},
      {"-0", Value(0)},
      {"007", Value(7)},
      {"0o17", Value(15)},
      {"0x1F", Value(31)},
      {"0xff", Value(255)},
      {"999999999999999999", Value(int64_t{999999999999999999})},
      {"1000000000000000000", Value(int64_t{1000000000000000000})},
      {"9223372036854775807", Value(std::numeric_limits<int64_t>::max())},
      {"-9223372036854775808", Value(std::numeric_limits<int64_t>::min())},
      {"9223372036854775808", Value(Uint{9223372036854775808u})},
      {"18446744073709551615", Value(Uint{18446744073709551615u})},
      {"0xFFFFFFFFFFFFFFFF", Value(Uint{18446744073709551615u})},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"0x1FFFFFFFFFFFFFFFF", Value("0x1FFFFFFFFFFFFFFFF")},
      {"0o8", Value("0o8")},
      {"0x", Value("0x")},
      {"-0x1F", Value("-0x1F")},
      {"1_000", Value("1_000")},
      {"0b101", Value("0b101")},
      // floats
      {"1.5", Value(1.5)},
      {".5", Value(0.5)},
      {"-.5", Value(-0.5)},
      {"1.", Value(1.0)},
      {"1e3", Value(1000.0)},
      {"+1.0", Value(1.0)},
      {"-2.5E-3", Value(-0.0025)},
      {"1.0e+2", Value(100.0)},
      {"1e-400", Value(0.0)},
      {".inf", Value(inf)},
      {".Inf", Value(inf)},
      {"+.INF", Value(inf)},
      {"-.inf", Value(-inf)},
      {"1e400", Value("1e400")},
      {"1e", Value("1e")},
      {".", Value(".")},
      {"1.2.3", Value("1.2.3")},
      {".infinity", Value(".infinity")},
      {"+.nan", Value("+.nan")},
      {"1,000", Value("1,000")},
      // dates and times
      {"2024-01-15", Value(dateOnly(2024, 1, 15))},
      {"2024-02-29", Value(dateOnly(2024, 2, 29))},
      {"2000-02-29", Value(dateOnly(2000, 2, 29))},
      {"1900-02-29", Value("1900-02-29")},
      {"2023-02-29", Value("2023-02-29")},
      {"2024-02-30", Value("2024-02-30")},
      {"2024-13-40", Value("2024-13-40")},
      {"2024-00-10", Value("2024-00-10")},
      {"2024-1-5", Value(dateOnly(2024, 1, 5))},
      {"2024-01-15T10:00:00.5Z", Value(inUTC(dateTime(2024, 1, 15, 10, 0, 0, 500000000)))},
      {"2024-01-15t10:00:00Z", Value(inUTC(dateTime(2024, 1, 15, 10, 0, 0)))},
      {"2024-01-15 10:00:00", Value(dateTime(2024, 1, 15, 10, 0, 0))},
      {"2024-01-15  9:30:00 Z", Value(inUTC(dateTime(2024, 1, 15, 9, 30, 0)))},
      {"2024-01-15T10:00:00+01:00", Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0), 3600))},
      {"2024-01-15T10:00:00-05", Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0), -18000))},
      {"2024-01-15 10:00:00.123456789123 -05:30",
       Value(withOffset(dateTime(2024, 1, 15, 10, 0, 0, 123456789), -19800))},
      {"2024-01-15T10:00:00+00:00", Value(inUTC(dateTime(2024, 1, 15, 10, 0, 0)))},
      {"2024-01-15T25:00:00Z", Value("2024-01-15T25:00:00Z")},
      {"2024-01-15T10:60:00Z", Value("2024-01-15T10:60:00Z")},
      {"2024-01-15T10:00Z", Value("2024-01-15T10:00Z")},
      {"2024-01-15T10:00:00.Z", Value("2024-01-15T10:00:00.Z")},
      {"2024-01-15 later", Value("2024-01-15 later")},
      {"24-01-15", Value("24-01-15")},
      // text
      {"hello world", Value("hello world")},
      {"+", Value("+")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolvePlainScalar(c.written), c.want) << c.written << " -> " << defaultText(resolvePlainScalar(c.written));
  }
  // Not-a-number is unequal even to itself, so these spellings cannot sit in the table and are
  // tested with isnan.
  for (const char* spelling : {".nan", ".NaN", ".NAN"}) {
    Value v = resolvePlainScalar(spelling);
    // isFloat comes first so that asFloat is reached only for a float value.
    EXPECT_TRUE(v.isFloat() && std::isnan(v.asFloat())) << spelling;
  }
  // Zero and negative zero compare equal, so only the sign bit shows that an underflow keeps its
  // minus sign.
  EXPECT_TRUE(std::signbit(resolvePlainScalar("-1e-400").asFloat()));
}

// The check runs one way: a true answer must mean that resolution returns the same text, while a
// false answer is accepted without further question. The tails complete real words and numbers for
// some first bytes, such as 'n' with "ull", '.' with "nf" and '2' with "024-01-15".
TEST(YamlScalarResolutionTest, PlainlyTextOnlyWhereResolutionGivesTheTextItself) {
  // Every first byte, before the tails that make the other kinds: the quick answer may say
  // "not sure", never "text" for what resolves to something else.
  const std::string tails[] = {"", "1", "0:00", "ull", "ULL", "ul", "rue", "RUE", "alse", "ALSE", "ame", "nf", "an", "x y", "024-01-15"};
  // Counts the strings judged plain text. Without it, a function that always returned false would
  // pass the sweep.
  int plainly = 0;
  for (int b = 1; b < 256; ++b) {
    for (const std::string& tail : tails) {
      // Values from 128 up stand for bytes outside ASCII, which the quick test answers as text
      // without consulting its masks.
      const std::string s = std::string(1, static_cast<char>(b)) + tail;
      if (!plainScalarIsPlainlyText(s)) continue;
      ++plainly;
      const Value v = resolvePlainScalar(s);
      // Stops the test here on a wrong kind, before asString is called on a value that is not a
      // string.
      ASSERT_TRUE(v.isString()) << s;
      EXPECT_EQ(v.asString(), s);
    }
  }
  EXPECT_GT(plainly, 0);
  // Each of these resolves to something other than text, the empty string to null, so a true
  // answer would be wrong.
  for (std::string_view s : {"", "~", "null", "NULL", "true", "False", "12", "-1", ".5", "+3", "2024-01-15"}) {
    EXPECT_FALSE(plainScalarIsPlainlyText(s)) << s;
  }
  // Here false would be permitted but imprecise. "nginx", "type", "falsey" and "~x" share a first
  // byte with a null or boolean and must be cleared by the slower word comparison; "falsey" also
  // shows that a mere prefix match is not enough. "gpu_utilization", "Ready", "_x" and "/a" are
  // settled by the first byte.
  for (std::string_view s : {"name", "nginx", "type", "falsey", "~x", "gpu_utilization", "Ready", "_x", "/a"}) {
    EXPECT_TRUE(plainScalarIsPlainlyText(s)) << s;
  }
}

// Classification and shortening differ on purpose for "binary": its kind is Other, yet it still
// gets the "!!" form. "tag:yaml.org,2002" lacks the final colon, so it does not count as having
// the standard prefix and is returned unchanged.
TEST(YamlScalarResolutionTest, TagNames) {
  struct Case {
    std::string tag;
    YamlTag kind;
    std::string shortForm;
  } cases[] = {
      {"", YamlTag::None, ""},
      {"!", YamlTag::NonSpecific, "!"},
      {"tag:yaml.org,2002:str", YamlTag::Str, "!!str"},
      {"tag:yaml.org,2002:int", YamlTag::Int, "!!int"},
      {"tag:yaml.org,2002:timestamp", YamlTag::Timestamp, "!!timestamp"},
      {"tag:yaml.org,2002:map", YamlTag::Map, "!!map"},
      {"tag:yaml.org,2002:binary", YamlTag::Other, "!!binary"},
      {"!foo", YamlTag::Other, "!foo"},
      {"tag:yaml.org,2002", YamlTag::Other, "tag:yaml.org,2002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyYamlTag(c.tag), c.kind) << c.tag;
    EXPECT_EQ(shortYamlTag(c.tag), c.shortForm) << c.tag;
  }
  // Signed and unsigned integers share one tag, so the split at the signed 64-bit limit does not
  // show in it.
  EXPECT_EQ(yamlTagOfKind(Value(Uint{1})), "!!int");
  EXPECT_EQ(yamlTagOfKind(Value("x")), "!!str");
  EXPECT_EQ(yamlTagOfKind(Value()), "!!null");
  EXPECT_EQ(yamlTagOfKind(Value(List{})), "!!seq");
  EXPECT_EQ(yamlTagOfKind(Value(Mapping{})), "!!map");
}

}  // namespace
}  // namespace vorn::base
