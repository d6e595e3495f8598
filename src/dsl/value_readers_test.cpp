/*
 * Pins down how the lenient readers turn loosely typed values into text, integers, switches, lists
 * and maps. The key-searching readers are mostly tested by putting the value under one key and a
 * recognisable fallback under a later one, so a single result shows both the conversion and
 * whether the search stopped there. The converters are called directly on a value, with attention
 * to the difference between an absent result and an empty one. Apart from the mapOf helper the
 * tests share nothing, so their order does not matter.
 */
#include "dsl/value_readers.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace vorn::dsl {
namespace {

using base::List;
using base::Mapping;
using base::Value;

// Lets a test write a mapping as a literal by setting the entries one at a time. An entry given as
// nullptr is still a present key holding null, which some readers treat differently from a missing
// key.
Mapping mapOf(std::initializer_list<std::pair<std::string, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return m;
}

TEST(GetString, FirstTextWinsAndBlankStopsTheSearch) {
  const Mapping both = mapOf({{"nic_bw", "10g"}, {"nic_bandwidth", "25g"}});
  EXPECT_EQ(getString(&both, {"nic_bw", "nic_bandwidth"}), "10g");

  // A number is not text, so getString passes over 100 and trims the second value to "25g".
  // getScalarStringAny takes any non-null value, so it stops at the first key with "100".
  const Mapping numberFirst = mapOf({{"nic_bw", 100}, {"nic_bandwidth", " 25g "}});
  EXPECT_EQ(getString(&numberFirst, {"nic_bw", "nic_bandwidth"}), "25g");
  EXPECT_EQ(getScalarStringAny(&numberFirst, {"nic_bw", "nic_bandwidth"}), "100");

  // A blank text still ends the search: "   " trims to nothing and "x" under the second key is not
  // used.
  const Mapping blankFirst = mapOf({{"a", "   "}, {"b", "x"}});
  EXPECT_EQ(getString(&blankFirst, {"a", "b"}), "");

  // A null mapping and a missing key give the same blank result, so a caller cannot tell them
  // apart or from a blank text.
  EXPECT_EQ(getString(nullptr, {"a"}), "");
  EXPECT_EQ(getString(&blankFirst, {"missing"}), "");
}

TEST(GetScalarStringAny, DefaultTextOfFirstNonNull) {
  struct Case {
    Value value;
    std::string want;
  };
  // The entries go in as b, then a, while the wanted text lists a first, which shows that the
  // default text orders mapping keys.
  Mapping inner = mapOf({{"b", 2}, {"a", "x"}});
  // The last row matters for the search as well as the text: a blank string is non-null, so it
  // wins with an empty result instead of giving way to "other".
  const Case cases[] = {
      {Value(inner), "map[a:x b:2]"},
      {Value(List{Value("a"), Value(1)}), "[a 1]"},
      {Value(1000000.0), "1e+06"},
      {Value(2.0), "2"},
      {Value(true), "true"},
      {Value("  padded  "), "padded"},
      {Value("   "), ""},
  };
  for (const Case& c : cases) {
    // The null under "first" must be skipped, and "other" would appear if the search ran past "k".
    const Mapping m = mapOf({{"first", nullptr}, {"k", c.value}, {"later", "other"}});
    EXPECT_EQ(getScalarStringAny(&m, {"first", "k", "later"}), c.want) << c.want;
  }
}

TEST(GetInt, Conversions) {
  struct Case {
    Value value;
    int64_t want;
  };
  // Fractions are cut toward zero, so 42.9 gives 42 and -42.9 gives -42. Text must be a plain
  // signed integer, hence "4.2e1" gives 0 and not 42. Text out of range goes to the nearer limit,
  // but a floating value out of range gives the minimum whatever its sign, so 1e300 and NaN both
  // end there.
  const Case cases[] = {
      {Value(42), 42},
      {Value("42"), 42},
      {Value("  42  "), 42},
      {Value("+7"), 7},
      {Value("-7"), -7},
      {Value(42.9), 42},
      {Value(-42.9), -42},
      {Value("4.2e1"), 0},
      {Value("web"), 0},
      {Value(""), 0},
      {Value("99999999999999999999"), std::numeric_limits<int64_t>::max()},
      {Value("-99999999999999999999"), std::numeric_limits<int64_t>::min()},
      {Value("9223372036854775807"), std::numeric_limits<int64_t>::max()},
      {Value("-9223372036854775808"), std::numeric_limits<int64_t>::min()},
      {Value(1e300), std::numeric_limits<int64_t>::min()},
      {Value(std::nan("")), std::numeric_limits<int64_t>::min()},
      {Value(-INFINITY), std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    // The fallback 5 separates a failed reading from a skipped key: "web" must give 0, because
    // unreadable text still settles the search.
    const Mapping m = mapOf({{"k", c.value}, {"next", 5}});
    EXPECT_EQ(getInt(&m, {"k", "next"}), c.want) << base::defaultText(c.value);
  }
  // Kinds without an integer reading pass to the next key.
  for (const Value& skipped : {Value(true), Value(nullptr), Value(base::Uint{1}), Value(List{})}) {
    // An unsigned value belongs to the skipped kinds even though it is a whole number; the wanted
    // result is 5, not 1.
    const Mapping m = mapOf({{"k", skipped}, {"next", 5}});
    EXPECT_EQ(getInt(&m, {"k", "next"}), 5) << base::defaultText(skipped);
    EXPECT_EQ(getInt(&m, {"k"}), 0);
  }
}

TEST(GetBool, LenientSwitch) {
  struct Case {
    Value value;
    bool want;
  };
  // Only certain words count as on, compared after trimming and ignoring case, so "on" and "true!"
  // read as false and not as errors. Numbers are compared with zero without being cut to an
  // integer first, which is why 0.5 is true.
  const Case cases[] = {
      {Value(true), true},       {Value(false), false},       {Value("Enabled"), true},
      {Value(" YES "), true},    {Value("1"), true},          {Value("on"), false},
      {Value("true!"), false},   {Value(2), true},            {Value(0), false},
      {Value(0.0), false},       {Value(0.5), true},
  };
  for (const Case& c : cases) {
    // The fallback is true so that each false row also proves that the search stopped at "k".
    const Mapping m = mapOf({{"k", c.value}, {"next", true}});
    EXPECT_EQ(getBool(&m, {"k", "next"}), c.want) << base::defaultText(c.value);
  }
  // Null and a list are passed over, unlike unknown text, which would have ended the search with
  // false.
  const Mapping skipped = mapOf({{"k", nullptr}, {"l", List{}}, {"next", true}});
  EXPECT_TRUE(getBool(&skipped, {"k", "l", "next"}));
  EXPECT_FALSE(getBool(&skipped, {"k", "l"}));
  EXPECT_FALSE(getBool(nullptr, {"k"}));
}

TEST(GetOptionalBool, AuthoredValuesAndErrors) {
  struct Case {
    Value value;
    std::optional<bool> want;
    std::string error;
  };
  // Matching ignores outer blanks and case, yet the error quotes the text as written, so " maybe "
  // keeps its spaces. The number 1 is refused here although getBool accepts numbers. Null is
  // reported without a kind name.
  const Case cases[] = {
      {Value(true), true, ""},
      {Value(false), false, ""},
      {Value("  NO  "), false, ""},
      {Value("Disabled"), false, ""},
      {Value("0"), false, ""},
      {Value("enabled"), true, ""},
      {Value("Yes"), true, ""},
      {Value("maybe"), std::nullopt, R"(enabled has invalid boolean value "maybe")"},
      {Value(" maybe "), std::nullopt, R"(enabled has invalid boolean value " maybe ")"},
      {Value(1), std::nullopt, "enabled must be a boolean; got " +
                                   std::string(base::kindName(Value::Kind::Int))},
      {Value(List{}), std::nullopt, "enabled must be a boolean; got " +
                                        std::string(base::kindName(Value::Kind::List))},
      {Value(nullptr), std::nullopt, "enabled must be a boolean"},
  };
  for (const Case& c : cases) {
    // The valid fallback must not rescue a bad value: the first key present decides, even when it
    // holds null.
    const Mapping m = mapOf({{"enabled", c.value}, {"fallback", true}});
    auto got = getOptionalBool(&m, {"enabled", "fallback"});
    // An empty error text marks a row that should succeed.
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << got.error().message();
      EXPECT_EQ(*got, c.want) << base::defaultText(c.value);
    } else {
      ASSERT_FALSE(got.ok()) << base::defaultText(c.value);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
  // With no key present the call succeeds with an empty optional, which keeps "not written"
  // distinct from an explicit false.
  const Mapping none = mapOf({{"other", true}});
  auto absent = getOptionalBool(&none, {"enabled", "on"});
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
  auto second = getOptionalBool(&none, {"enabled", "other"});
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, std::optional<bool>(true));
}

TEST(ValueConverters, Slices) {
  // Null turns into the text "<nil>", which is not blank and so survives, while " " is dropped.
  // Five elements therefore give four texts.
  const List texts{Value("a"), Value(" "), Value(3), Value(nullptr), Value(" b ")};
  EXPECT_EQ(toStringSlice(texts), (std::vector<std::string>{"a", "3", "<nil>", "b"}));
  EXPECT_TRUE(toStringSlice(List{}).empty());

  const Value list(texts);
  EXPECT_EQ(toStringSliceAny(&list), (std::vector<std::string>{"a", "3", "<nil>", "b"}));
  // An empty list is still a list, so the result is present and empty; text or a null pointer
  // gives an absent result.
  const Value empty(List{});
  ASSERT_TRUE(toStringSliceAny(&empty).has_value());
  EXPECT_TRUE(toStringSliceAny(&empty)->empty());
  const Value text("a");
  EXPECT_FALSE(toStringSliceAny(&text).has_value());
  EXPECT_FALSE(toStringSliceAny(nullptr).has_value());

  // Unreadable text stays in the result as 0, but the boolean, null and unsigned elements are
  // dropped. Seven elements become four, so positions in the result need not match those in the
  // list.
  const Value ints(List{Value(80), Value("443"), Value("web"), Value(true), Value(8.9),
                        Value(nullptr), Value(base::Uint{1})});
  EXPECT_EQ(toIntSlice(&ints), (std::vector<int64_t>{80, 443, 0, 8}));
  EXPECT_FALSE(toIntSlice(&text).has_value());
}

TEST(ValueConverters, StringMap) {
  // An empty mapping counts as absent, unlike the empty list above.
  const Value empty{Mapping{}};
  EXPECT_FALSE(toStringMap(&empty).has_value());
  // Values keep their outer blanks here: " r1 " is not trimmed, in contrast to the slice
  // converters.
  const Value held(mapOf({{"zone", nullptr}, {"rack", " r1 "}, {"n", 2}}));
  auto got = toStringMap(&held);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (std::map<std::string, std::string>{{"zone", "<nil>"}, {"rack", " r1 "}, {"n", "2"}}));
  const Value list(List{Value("a")});
  EXPECT_FALSE(toStringMap(&list).has_value());
  // A mapping with arbitrary keys is refused even though it is not empty.
  const Value anyKeyed(base::AnyMap{{Value(1), Value("a")}});
  EXPECT_FALSE(toStringMap(&anyKeyed).has_value());
}

TEST(ParseWorkloadKind, AcceptedAndRejected) {
  using manifest::WorkloadKind;
  struct Case {
    std::string_view text;
    WorkloadKind want;
  };
  // Short forms such as "lb", "db" and "gw" lead to the same kinds as the full words, after
  // trimming and without regard to case.
  const Case cases[] = {
      {"  LB ", WorkloadKind::LoadBalancer}, {"loadbalancer", WorkloadKind::LoadBalancer},
      {"VM", WorkloadKind::VM},              {"db", WorkloadKind::Database},
      {"Database", WorkloadKind::Database},  {"gw", WorkloadKind::Gateway},
      {"gateway", WorkloadKind::Gateway},    {"cache", WorkloadKind::Cache},
      {"cluster", WorkloadKind::Cluster},    {"process", WorkloadKind::Process},
      {"container", WorkloadKind::Container},
  };
  for (const Case& c : cases) {
    WorkloadKindResult got = parseWorkloadKind(c.text);
    EXPECT_EQ(got.kind, c.want) << c.text;
    EXPECT_FALSE(got.error.has_value()) << c.text;
  }
  // The error quotes the original text, so " Service " keeps its blanks and capital. A blank
  // inside the text is not removed, which is why "load balancer" is unknown.
  const std::pair<std::string_view, std::string_view> rejected[] = {
      {"service", R"(unknown workload kind "service")"},
      {" Service ", R"(unknown workload kind " Service ")"},
      {"", R"(unknown workload kind "")"},
      {"load balancer", R"(unknown workload kind "load balancer")"},
  };
  for (const auto& [bad, want] : rejected) {
    WorkloadKindResult got = parseWorkloadKind(bad);
    EXPECT_EQ(got.kind, WorkloadKind::Unspecified);
    ASSERT_TRUE(got.error.has_value());
    EXPECT_EQ(got.error->message(), want);
  }
}

TEST(ParseUint32, DigitsOnlyWithinRange) {
  struct Case {
    std::string_view text;
    uint32_t want;
  };
  // 4294967295 is the largest 32-bit value; one more gives 0 and does not stop at the limit as
  // getInt does. Signs, separators and inner blanks reject the whole text, so "1 2" gives 0 and
  // not 1.
  const Case cases[] = {
      {"007", 7},    {" 42 ", 42},         {"4294967295", 4294967295u}, {"4294967296", 0},
      {"+5", 0},     {"-1", 0},            {"1_000", 0},                {"", 0},
      {"   ", 0},    {"99999999999999999999999", 0}, {"1 2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseUint32(c.text), c.want) << c.text;
}

TEST(NormalizeTelemetryKind, LowerAndTrim) {
  EXPECT_EQ(normalizeTelemetryKind("  Derived "), "derived");
  EXPECT_EQ(normalizeTelemetryKind("   "), "");
  EXPECT_EQ(normalizeTelemetryKind("Gauge"), "gauge");
}

TEST(MapAtListAt, OnlyTheirOwnKinds) {
  const Mapping m = mapOf({{"net", mapOf({{"a", 1}})},
                           {"list", List{Value(1)}},
                           {"text", "x"},
                           {"any", base::AnyMap{{Value(1), Value(2)}}}});
  // Asserted, not merely expected, because the next line dereferences the pointer.
  ASSERT_NE(mapAt(&m, "net"), nullptr);
  EXPECT_EQ(mapAt(&m, "net")->size(), 1u);
  EXPECT_EQ(mapAt(&m, "list"), nullptr);
  // A mapping with arbitrary keys does not count as a text-keyed one, so it gives nullptr like a
  // list does.
  EXPECT_EQ(mapAt(&m, "any"), nullptr);
  EXPECT_EQ(mapAt(&m, "missing"), nullptr);
  EXPECT_EQ(mapAt(nullptr, "net"), nullptr);
  ASSERT_NE(listAt(&m, "list"), nullptr);
  EXPECT_EQ(listAt(&m, "net"), nullptr);
  EXPECT_EQ(listAt(nullptr, "list"), nullptr);
}

}  // namespace
}  // namespace vorn::dsl
