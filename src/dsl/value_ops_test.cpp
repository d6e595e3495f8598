/*
 * Checks the helpers that read loosely typed values: text lookup over several keys, conversion of
 * mappings to text keys, copying, window durations and comparison glyphs. Most tests walk a table
 * of inputs and expected results, and the mapping tests compare whole values built with mapOf. The
 * failure cases pin the exact error text, including whether it quotes the input trimmed or as
 * written.
 */
#include "dsl/value_ops.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/text.h"

namespace vorn::dsl {
namespace {

using base::List;
using base::Mapping;
using base::Value;

// Entries go in as listed, and the clone test relies on that order being kept.
Mapping mapOf(std::initializer_list<std::pair<std::string, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return m;
}

TEST(GetStringAny, FirstNonNullAsText) {
  // A key that is present but null counts as missing, so the search moves on from "action" to
  // "do".
  const Mapping m = mapOf({{"action", nullptr}, {"do", "Scale"}});
  EXPECT_EQ(getStringAny(&m, {"action", "do"}), "Scale");
  EXPECT_EQ(getStringAny(&m, {"verb", "other"}), "");
  EXPECT_EQ(getStringAny(nullptr, {"do"}), "");

  struct Case {
    Value value;
    std::string want;
  };
  // A date without a time still prints in full, as midnight UTC, which the table below expects.
  base::Time day;
  day.year = 2024;
  day.month = 1;
  day.day = 2;
  day.dateOnly = true;
  const Case cases[] = {
      {Value(5), "5"},
      {Value("  kept as written "), "  kept as written "},
      {Value(1.5), "1.5"},
      {Value(false), "false"},
      {Value(day), "2024-01-02 00:00:00 +0000 UTC"},
      {Value(List{Value("a"), Value(2)}), "[a 2]"},
  };
  // Each value is read through both getters. The trimmed one must give the trimmed form of the
  // same text, so one expected column serves both.
  for (const Case& c : cases) {
    const Mapping held = mapOf({{"k", c.value}});
    EXPECT_EQ(getStringAny(&held, {"k"}), c.want);
    EXPECT_EQ(getTrimmedStringAny(&held, {"k"}), base::trimSpace(c.want));
  }
  EXPECT_EQ(getTrimmedStringAny(&m, {"action", "do"}), "Scale");
  EXPECT_EQ(getTrimmedStringAny(nullptr, {"do"}), "");
}

TEST(ToStringAnyMap, MappingKindsOnly) {
  // A list, a text, a null and a number are not mappings, so the result is absent instead of an
  // empty mapping.
  for (const Value& v : {Value(List{Value(1)}), Value("text"), Value(nullptr), Value(3)}) {
    EXPECT_FALSE(toStringAnyMap(&v).has_value()) << base::defaultText(v);
  }
  EXPECT_FALSE(toStringAnyMap(nullptr).has_value());

  const Value numeric(base::AnyMap{{Value(1), Value("one")}, {Value(2), Value("two")}});
  auto got = toStringAnyMap(&numeric);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, mapOf({{"1", "one"}, {"2", "two"}}));

  // Keys read as trimmed default text; blank keys are dropped; nested mappings get text keys;
  // of two keys with one text the first is kept.
  const Value mixed(base::AnyMap{
      {Value(" a "), Value(base::AnyMap{{Value(true), Value(1)}})},
      {Value("  "), Value("dropped")},
      {Value(nullptr), Value("nil key")},
      {Value(1), Value("int")},
      {Value("1"), Value("text")},
  });
  got = toStringAnyMap(&mixed);
  ASSERT_TRUE(got.has_value());
  // Five entries become three. The blank key is gone, the null key reads as "<nil>", and the
  // integer 1 and the text "1" collide, so the earlier value "int" stays.
  EXPECT_EQ(*got, mapOf({{"a", mapOf({{"true", 1}})}, {"<nil>", "nil key"}, {"1", "int"}}));

  const Value strings(base::StringMap{{"k", "v"}});
  got = toStringAnyMap(&strings);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, mapOf({{"k", "v"}}));

  const Value textKeyed(mapOf({{"k", List{Value(1)}}}));
  got = toStringAnyMap(&textKeyed);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, textKeyed.asMap());
}

TEST(CloneAnyMap, DeepCopyIsIndependent) {
  EXPECT_FALSE(cloneAnyMap(nullptr).has_value());
  const Mapping source =
      mapOf({{"rules", List{Value(mapOf({{"id", "a"}})), Value(mapOf({{"id", "b"}}))}},
             {"n", 1}});
  auto copy = cloneAnyMap(&source);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, source);
  // Changes a mapping inside a list inside the copy, the deepest level here, so a copy that shared
  // anything on the way down would show the change in the source.
  copy->find("rules")->asList()[0].asMap().set("id", Value("changed"));
  EXPECT_EQ(source.find("rules")->asList()[0].asMap().find("id")->asString(), "a");
  EXPECT_EQ(copy->entries().front().first, "rules");  // document order kept
}

TEST(CoerceAny, EveryNestedMappingGetsTextKeys) {
  // Puts number-keyed mappings inside a list and inside another mapping, since conversion has to
  // descend through both. The key 7 becomes "7" and 2.5 becomes "2.5", while plain values pass
  // unchanged.
  const Value nested(List{
      Value(base::AnyMap{{Value(7), Value(base::StringMap{{"x", "y"}})}}),
      Value(mapOf({{"inner", Value(base::AnyMap{{Value(2.5), Value(nullptr)}})}})),
      Value("plain"),
  });
  const Value want(List{
      Value(mapOf({{"7", mapOf({{"x", "y"}})}})),
      Value(mapOf({{"inner", mapOf({{"2.5", nullptr}})}})),
      Value("plain"),
  });
  EXPECT_EQ(coerceAny(nested), want);
  EXPECT_EQ(coerceAny(Value(4)), Value(4));
  // cloneAny leaves other mapping kinds as they are.
  const Value any(base::AnyMap{{Value(1), Value(2)}});
  EXPECT_TRUE(cloneAny(any).isAnyMap());
}

TEST(ParseWindowSeconds, WholePositiveSeconds) {
  struct Case {
    std::string_view text;
    int64_t want;
  };
  // Units may be combined or fractional as long as the total is whole seconds: 1h30m is 3600 +
  // 1800 = 5400, and 1.5m is 90.
  const Case cases[] = {{"5m", 300}, {"1h30m", 5400}, {"1.5m", 90}, {"  90s ", 90}, {"1000ms", 1},
                        {"2h", 7200}};
  for (const Case& c : cases) {
    auto got = parseWindowSeconds(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseWindowSeconds, Rejections) {
  struct Case {
    std::string_view text;
    std::string want;
  };
  // The first two fail because 1.5 seconds leaves a remainder, and the message quotes the text
  // with its outer spaces. A bare "0" parses without a unit and is refused only for not being
  // positive, whereas "30" already fails in the duration parser. Days are not a known unit.
  const Case cases[] = {
      {"1500ms", R"(duration "1500ms" cannot be represented as whole seconds)"},
      {" 1500ms ", R"(duration " 1500ms " cannot be represented as whole seconds)"},
      {"0s", "duration must be greater than zero"},
      {"0", "duration must be greater than zero"},
      {"-5s", "duration must be greater than zero"},
      {"30", R"(time: missing unit in duration "30")"},
      {"5d", R"(time: unknown unit "d" in duration "5d")"},
      {"", R"(time: invalid duration "")"},
  };
  for (const Case& c : cases) {
    auto got = parseWindowSeconds(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().message(), c.want);
  }
}

TEST(NormalizeOperatorGlyphs, ReplacesOnlyComparisonGlyphs) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // The literal before "90" is split because a hex escape would otherwise take the digits 9 and 0
  // as part of itself. The glyphs that must stay share a lead byte with replaced ones, so matching
  // on the first byte alone would break them.
  const Case cases[] = {
      {"gpu \xE2\x89\xA5 90", "gpu >= 90"},
      {"gpu\xEF\xBC\x9E" "90", "gpu>90"},
      {"loss \xE2\x89\xA4 1", "loss <= 1"},
      {"a \xE2\x80\xBA b \xE2\x8C\xAA c \xE2\x9D\xAF d \xEF\xBC\x9C e", "a > b > c > d < e"},
      {"keep \xE2\x80\xB9 and \xE2\x89\xA0", "keep \xE2\x80\xB9 and \xE2\x89\xA0"},  // ‹ and ≠
      {"\xE2\x82\xAC \xEF\xBC\xA1", "\xE2\x82\xAC \xEF\xBC\xA1"},  // € and fullwidth A
      {"\xE2\x89", "\xE2\x89"},  // truncated sequence passes through
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeOperatorGlyphs(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace vorn::dsl
