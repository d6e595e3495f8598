/*
 * Checks the JSON writer and the conversion from decoded values by comparing exact output bytes
 * and exact error messages. Most tests run a table of cases, and the helper below turns a tree
 * into text for them. The conversion test goes through the writer too, so a change in escaping or
 * number format shows up there as well. One test builds a very deep tree and has to take it apart
 * by hand.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorn::base {
namespace {

std::string bytesOf(const Json& j) {
  auto r = writeJson(j);
  // The message is evaluated only when the check fails, so error() is not called on a good result.
  // A failure is recorded, and the empty text returned then lets the caller's loop go on.
  EXPECT_TRUE(r.ok()) << r.error().message();
  return r.ok() ? *r : std::string();
}

// The integer limits show that integers stay exact: 18446744073709551615 has no exact double. The
// float cases sit on both sides of the switch to exponent form, which happens at 1e21 and below
// 1e-6.
TEST(WriteJsonTest, Bytes) {
  struct Case {
    const char* name;
    Json json;
    std::string want;
  } cases[] = {
      {"null", Json(), "null"},
      {"true", Json(true), "true"},
      {"false", Json(false), "false"},
      {"int", Json(int64_t{-42}), "-42"},
      {"int min", Json(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {"uint max", Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {"float", Json(1.5), "1.5"},
      {"float zero", Json(0.0), "0"},
      {"float whole", Json(3.0), "3"},
      {"float plain below 1e21", Json(1e20), "100000000000000000000"},
      {"float 1e21", Json(1e21), "1e+21"},
      {"float 1e-6", Json(0.000001), "0.000001"},
      {"float 1e-7", Json(1e-7), "1e-7"},
      {"empty text", Json(""), "\"\""},
      {"empty array", Json(JsonArray{}), "[]"},
      {"empty object", Json(JsonMembers{}), "{}"},
      {"array", Json(JsonArray{Json(1), Json("a"), Json(), Json(JsonArray{})}), "[1,\"a\",null,[]]"},
      {"object keeps member order",
       Json(JsonMembers{{"z", Json(1)}, {"a", Json(JsonMembers{{"k", Json(true)}})}, {"m", Json(JsonArray{})}}),
       "{\"z\":1,\"a\":{\"k\":true},\"m\":[]}"},
      {"member names escaped", Json(JsonMembers{{"a<b", Json(1)}}), "{\"a\\u003cb\":1}"},
  };
  for (const auto& c : cases) EXPECT_EQ(bytesOf(c.json), c.want) << c.name;
}

// Inputs made only of plain bytes take the one-step copy and the others the escaping loop. The NUL
// case passes its length, 5, because a plain literal would end at the NUL.
TEST(WriteJsonTest, StringEscapes) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"plain text then \n", "\"plain text then \\n\""},
      {"quote \" backslash \\", "\"quote \\\" backslash \\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x0b", "\"\\u0001\\u001f\\u000b\""},
      {"\x7f", "\"\x7f\""},
      {"<a href=\"x\">&amp;</a>", "\"\\u003ca href=\\\"x\\\"\\u003e\\u0026amp;\\u003c/a\\u003e\""},
      {"line\xe2\x80\xa8para\xe2\x80\xa9", "\"line\\u2028para\\u2029\""},
      {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x9a\x80", "\"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x9a\x80\""},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // a real U+FFFD stays as it is
      {"bad\xff", "\"bad\\ufffd\""},
      {"\xc3", "\"\\ufffd\""},
      {"\xe2\x82x", "\"\\ufffd\\ufffdx\""},
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // an encoded surrogate is invalid
  };
  for (const auto& c : cases) {
    // Appended after what the text already holds.
    std::string out = "[";
    // Starting from "[" shows that the literal is added at the end and leaves earlier text alone.
    appendJsonString(out, c.in);
    EXPECT_EQ(out, "[" + c.want) << c.in;
    EXPECT_EQ(bytesOf(Json(c.in)), c.want);
  }
}

TEST(WriteJsonTest, NonFiniteFloatsFail) {
  struct Case {
    double d;
    const char* want;
  } cases[] = {
      {std::nan(""), "json: unsupported value: NaN"},
      {std::numeric_limits<double>::infinity(), "json: unsupported value: +Inf"},
      {-std::numeric_limits<double>::infinity(), "json: unsupported value: -Inf"},
  };
  for (const auto& c : cases) {
    // The bad number sits inside an object inside an array, so the error has to come up through
    // two open levels, after part of the text has been written.
    auto r = writeJson(Json(JsonArray{Json(1), Json(JsonMembers{{"x", Json(c.d)}})}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.want);

    std::string out = "keep";
    EXPECT_FALSE(appendJson(out, Json(c.d)).ok());
    EXPECT_EQ(out, "keep");
  }
}

TEST(WriteJsonTest, DeepTreeDoesNotRecurse) {
  Json j(JsonArray{});
  for (int i = 0; i < 100000; ++i) {
    JsonArray wrap;
    // Moved, not copied: a copy would duplicate the whole tree built so far on every turn, and
    // would recurse through it.
    wrap.push_back(std::move(j));
    j = Json(std::move(wrap));
  }
  auto r = writeJson(j);
  ASSERT_TRUE(r.ok());
  // The first empty array plus 100000 wrappers make 100001 arrays, each written as two brackets
  // with no commas.
  EXPECT_EQ(r->size(), 2u * 100001);
  // Take the tree apart level by level: its own destructor would recurse.
  while (!j.asArray().empty()) {
    // The child is moved out first because it lives in the array that the assignment to `j`
    // replaces.
    Json inner = std::move(j.asArray()[0]);
    j = std::move(inner);
  }
}

// Keys are set out of order to show the sorting: "A" comes first in the output because upper case
// precedes lower case in byte order. The string map is given as q, p and has to come out as p, q.
TEST(ValueToJsonTest, EncodesDecodedValues) {
  Mapping inner;
  inner.set("b", Value(2.5));
  inner.set("a", Value(List{Value(), Value(true), Value(Uint{18446744073709551615u})}));
  Mapping outer;
  outer.set("z<", Value("x&y"));
  outer.set("m", Value(inner));
  outer.set("A", Value(StringMap{{"q", "1"}, {"p", "2"}}));
  Time t;
  t.year = 2024;
  t.month = 1;
  t.day = 15;
  // A date without a time of day is expected as midnight UTC.
  t.dateOnly = true;
  outer.set("t", Value(t));
  Time off;
  off.year = 2024;
  off.month = 1;
  off.day = 15;
  off.hour = 10;
  // A quarter of a second: trailing zeros of the fraction are dropped, so ".25" is expected, and
  // the offset of 3600 seconds reads "+01:00".
  off.nanos = 250000000;
  off.zone = Time::Zone::Offset;
  off.offsetSeconds = 3600;
  outer.set("u", Value(off));

  auto j = valueToJson(Value(outer));
  ASSERT_TRUE(j.ok()) << j.error().message();
  EXPECT_EQ(bytesOf(*j),
            "{\"A\":{\"p\":\"2\",\"q\":\"1\"},"
            "\"m\":{\"a\":[null,true,18446744073709551615],\"b\":2.5},"
            "\"t\":\"2024-01-15T00:00:00Z\",\"u\":\"2024-01-15T10:00:00.25+01:00\","
            "\"z\\u003c\":\"x\\u0026y\"}");
}

TEST(ValueToJsonTest, Failures) {
  Time far;
  // The first year above the accepted range.
  far.year = 10000;
  far.dateOnly = true;
  struct Case {
    const char* name;
    Value value;
    std::string want;
  } cases[] = {
      {"any-key map", Value(List{Value(AnyMap{{Value(1), Value("a")}})}),
       "json: unsupported type: map[interface {}]interface {}"},
      {"nan", Value(std::nan("")), "json: unsupported value: NaN"},
      {"infinity in a mapping", Value(Mapping()), ""},
      {"year past 9999", Value(far),
       "json: error calling MarshalJSON for type time.Time: Time.MarshalJSON: year outside of range [0,9999]"},
  };
  // Fills in the "infinity in a mapping" row, whose value and expected text are left empty in the
  // table. The index ties this to the row's position, so it must change if rows are added before
  // it or reordered.
  cases[2].value.asMap().set("x", Value(-std::numeric_limits<double>::infinity()));
  cases[2].want = "json: unsupported value: -Inf";
  for (const auto& c : cases) {
    auto r = valueToJson(c.value);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().message(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace vorn::base
