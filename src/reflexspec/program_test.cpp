/*
 * Exercises the program record's serialized forms: the ordered metadata map, the stable bytes, the
 * hash computed over a program, and the JSON tree of single records. Expected texts are written
 * out literally, so a change in member order, escaping or omission of empty fields shows up as a
 * failed comparison. Small builders make the programs, a helper unwraps the stable bytes, and the
 * tests then compare text or call ComputeHash and read the Hash field it fills. The hash tests
 * rest on two rules: the stored hash never feeds the stable bytes, and neither does the order in
 * which metadata was added. Values that JSON cannot hold must fail without disturbing a stored
 * hash.
 */
#include "reflexspec/program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/json.h"

namespace vorn::reflexspec {
namespace {

// A failure is recorded without ending the caller's test, and the empty string returned then
// cannot match an expected JSON text, so the comparison that follows fails too.
std::string stableBytes(const Program& p) {
  auto bytes = p.StableBytes();
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  return bytes.ok() ? *bytes : std::string();
}

// The condition's BoolValue is set to false and not left out. This lets the tests tell a present
// false from an absent value in the written form.
Program oneBooleanRule() {
  Program p;
  CompiledRule r;
  r.ID = "r1";
  r.When = {.Kind = "boolean", .Metric = "ready", .Op = "==", .BoolValue = false};
  r.Do = "restart";
  p.Rules.push_back(r);
  return p;
}

// The keys of a meta map, in the order it holds them, each with its value's text.
std::string held(const MetaMap& meta) {
  std::string out;
  for (const auto& [key, value] : meta) out.append(key).append("=").append(value.asString()).append(" ");
  return out;
}

// Whatever the order and the way entries come in, each key is held once, in byte order, with
// the value std::map would hold for it.
TEST(MetaMap, HoldsEachKeyOnceInByteOrder) {
  using base::Value;
  // The key b comes twice and its first value, 1, is the one kept. Upper case B is byte 0x42 and
  // sorts before a, which is 0x61.
  MetaMap meta = {{"b", Value("1")}, {"a", Value("2")}, {"b", Value("3")}, {"B", Value("4")}};
  EXPECT_EQ(held(meta), "B=4 a=2 b=1 ");
  // The bool in second tells whether a key was added. Both emplace and insert_or_assign give false
  // for a held key, but emplace leaves the old value while insert_or_assign replaces it, so B
  // changes from 4 to 7.
  EXPECT_FALSE(meta.emplace("a", Value("5")).second);
  EXPECT_TRUE(meta.emplace("c", Value("6")).second);
  EXPECT_FALSE(meta.insert_or_assign("B", Value("7")).second);
  // The subscript adds the missing key in its sorted place, between a and b, and not at the end.
  meta["ab"] = Value("8");
  EXPECT_EQ(held(meta), "B=7 a=2 ab=8 b=1 c=6 ");
  // Held keys win over new ones, and the first of two new ones is kept.
  meta.emplaceAll({{"d", Value("9")}, {"a", Value("x")}, {"d", Value("y")}, {"", Value("z")}});
  // The empty key is a legal key and sorts before the others, so the text starts with a bare
  // equals sign. The held a keeps 2 against x, and of the two new d entries 9 wins over y.
  EXPECT_EQ(held(meta), "=z B=7 a=2 ab=8 b=1 c=6 d=9 ");
  // The count returned is 1 for a key that was held and 0 once it is gone, so erasing twice is
  // harmless.
  EXPECT_EQ(meta.erase("ab"), 1u);
  EXPECT_EQ(meta.erase("ab"), 0u);
  EXPECT_EQ(meta.count("a"), 1u);
  // The key aa would sit between a and b. A sorted search that took the nearest entry without
  // comparing its key would return b here.
  EXPECT_EQ(meta.find("aa"), meta.end());
  EXPECT_EQ(meta.at("c"), Value("6"));
  // The cast discards the result explicitly; only the exception for a missing key matters.
  EXPECT_THROW(static_cast<void>(meta.at("e")), std::out_of_range);
  EXPECT_EQ(held(meta), "=z B=7 a=2 b=1 c=6 d=9 ");
  // Equality goes by content: the right side lists the same six entries in another order and must
  // still compare equal.
  EXPECT_EQ(meta, (MetaMap{{"d", Value("9")}, {"c", Value("6")}, {"b", Value("1")}, {"a", Value("2")},
                           {"B", Value("7")}, {"", Value("z")}}));
}

// Copies of a mapping's entries join the held ones the same way, a few or many at a time.
TEST(MetaMap, EmplacesCopiesOfAMapping) {
  using base::Value;
  struct Case {
    size_t count;  // entries k0, k1, ... of the mapping, in reverse order, each valued "new"
    std::string want;
  } cases[] = {
      {3, "k0=held k1=new k2=new m=held "},
      {10, "k0=held k1=new k2=new k3=new k4=new k5=new k6=new k7=new k8=new k9=new m=held "},
  };
  // The two sizes, 3 and 10, put the same expectations on a short and a longer batch, so a
  // different way of merging larger batches could not give a different result.
  for (const Case& c : cases) {
    base::Mapping m;
    // Testing i before the decrement lets the unsigned counter end at zero without an extra round:
    // a count of 3 sets k2, k1, k0.
    for (size_t i = c.count; i-- > 0;) m.set("k" + std::to_string(i), Value("new"));
    // The held k0 collides with one incoming key and must keep its value, while m sorts after the
    // k keys and so has to end up behind the new entries.
    MetaMap meta = {{"m", Value("held")}, {"k0", Value("held")}};
    meta.reserve(meta.size() + m.size());
    meta.emplaceCopies(m);
    EXPECT_EQ(held(meta), c.want) << c.count;
    // The mapping is copied from and not drained, so its size is the same afterwards.
    EXPECT_EQ(m.size(), c.count);
  }
}

TEST(StableBytes, EmptyProgram) {
  Program p;
  // Version, hash and demo are written even when empty, while lists and metadata without entries
  // are left out altogether.
  EXPECT_EQ(stableBytes(p), R"({"version":1,"hash":"","demo":{}})");
  ASSERT_TRUE(p.ComputeHash().ok());
  // The literal digest pins the hash of an empty program. A change in the stable bytes or in the
  // way they are hashed would invalidate hashes computed earlier, and this line would show it.
  EXPECT_EQ(p.Hash, "75d9e138cfbdce8c9ce29104bcff5f4fb75d47b45ed3db769fdfa997dd816c70");
}

TEST(StableBytes, OneBooleanRule) {
  Program p = oneBooleanRule();
  // The member bool_value appears although it is false, because it is left out by absence and not
  // by value. The window and the rule's metadata are unset and do not appear.
  EXPECT_EQ(
      stableBytes(p),
      R"({"version":1,"hash":"","demo":{},"rules":[{"id":"r1","when":{"kind":"boolean","metric":"ready","op":"==","bool_value":false},"do":"restart"}]})");
  ASSERT_TRUE(p.ComputeHash().ok());
  EXPECT_EQ(p.Hash, "da7759eb00d25d9c86b76e4c3b634e85e95c32e92841657d13a3d2257e53838f");
}

// The hash cannot depend on itself: the stable bytes write the hash member as an empty string
// whatever the record holds. Otherwise computing it a second time would give another result.
TEST(StableBytes, IgnoresStoredHash) {
  Program p = oneBooleanRule();
  ASSERT_TRUE(p.ComputeHash().ok());
  const std::string hash = p.Hash;
  const std::string bytes = stableBytes(p);
  Program q = oneBooleanRule();
  q.Hash = "something else";
  EXPECT_EQ(stableBytes(q), bytes);
  ASSERT_TRUE(q.ComputeHash().ok());
  EXPECT_EQ(q.Hash, hash);
  // This run starts with Hash already filled by the first one, and must reproduce the same value.
  ASSERT_TRUE(p.ComputeHash().ok());
  EXPECT_EQ(p.Hash, hash);

  // The record's own tree carries the stored hash.
  auto written = base::writeJson(recordToJson(p));
  ASSERT_TRUE(written.ok());
  // The search text includes the closing quote, so the stored hash has to be the member's whole
  // value and not just its beginning.
  EXPECT_NE(written->find(R"("hash":")" + hash + "\""), std::string::npos);
}

// Every list filled, empty fields left out, maps in key byte order, HTML-sensitive glyphs
// escaped.
TEST(StableBytes, FullProgram) {
  Program p;
  p.Hash = "stale";
  p.Demo.OnCommand = {"fail_over"};
  // No ID is given here, so the expected rule has no id member.
  p.Demo.OnCommandRules = {{.Command = "scale_out", .Do = "scale_out"}};
  p.Demo.OnTimer = {{.ID = "t1", .EverySec = 30, .Do = "restart"}};
  // An ID of 0 counts as unset and is left out, while 7 is written. The second signal has no kind,
  // and that member disappears in the same way.
  p.Signals = {{.Name = "gpu_utilization", .ID = 0, .Kind = "metric"},
               {.Name = "ready", .ID = 7, .Meta = {{"unit", base::Value("bool")}}}};
  // The empty Expect is left out of the bytes. Serialization does not validate: Validate would
  // refuse this baseline.
  p.Baselines = {{.Signal = "gpu_utilization", .Expect = ""}};
  // A ForSec of 0 is left out like an empty string, and the > in the condition is written as an
  // escape.
  p.Drifts = {{.Name = "hot", .When = "gpu_utilization > 90", .ForSec = 0, .Severity = "high"}};
  CompiledRule threshold;
  threshold.ID = "r1";
  threshold.When = {
      .Kind = "threshold", .Metric = "gpu_utilization", .Op = ">", .Value = "90", .WindowSec = 300};
  threshold.Do = "reroute";
  threshold.Meta = {{"z", base::Value(1)}, {"a", base::Value("x&y")}};
  CompiledRule expression;
  expression.ID = "r2";
  expression.When = {.Kind = "expression", .ExprRaw = "a > 1 AND b < 2"};
  expression.Do = "decay";
  p.Rules = {threshold, expression};
  base::Mapping throttle;
  // These keys are set out of order on purpose. The expected text has effective_execution_verb,
  // execution_profile, semantic_verb, so sorting must reach mappings nested inside metadata values
  // too.
  throttle.set("semantic_verb", "throttle");
  throttle.set("effective_execution_verb", "reroute");
  throttle.set("execution_profile", "low");
  base::Mapping semantics;
  semantics.set("throttle", base::Value(std::move(throttle)));
  p.Meta["verb_semantics"] = base::Value(std::move(semantics));

  EXPECT_EQ(
      stableBytes(p),
      R"({"version":1,"hash":"","demo":{"on_command":["fail_over"],)"
      R"("on_command_rules":[{"command":"scale_out","do":"scale_out"}],)"
      R"("on_timer":[{"id":"t1","every_sec":30,"do":"restart"}]},)"
      R"("signals":[{"name":"gpu_utilization","kind":"metric"},{"name":"ready","id":7,"meta":{"unit":"bool"}}],)"
      R"("baselines":[{"signal":"gpu_utilization"}],)"
      R"("drifts":[{"name":"hot","when":"gpu_utilization \u003e 90","severity":"high"}],)"
      R"("rules":[{"id":"r1","when":{"kind":"threshold","metric":"gpu_utilization","op":"\u003e","value":"90","window_sec":300},"do":"reroute","meta":{"a":"x\u0026y","z":1}},)"
      R"({"id":"r2","when":{"kind":"expression","expr_raw":"a \u003e 1 AND b \u003c 2"},"do":"decay"}],)"
      R"("meta":{"verb_semantics":{"throttle":{"effective_execution_verb":"reroute","execution_profile":"low","semantic_verb":"throttle"}}}})");
  // Taking the stable bytes leaves the stored hash untouched; only ComputeHash replaces it.
  EXPECT_EQ(p.Hash, "stale");
}

// Builds a mapping value with its entries set in the order given, so a test can choose an order
// that differs from the sorted one. Elements of an initializer list are const, hence each entry is
// copied, and only the finished mapping is moved.
base::Value mappingOf(std::initializer_list<std::pair<const char*, base::Value>> entries) {
  base::Mapping m;
  for (const auto& [key, value] : entries) m.set(key, value);
  return base::Value(std::move(m));
}

// Pins the text form of each metadata value type, since a different but equivalent spelling would
// change the hash. A whole double such as 1000000.0 is written without fraction or exponent, a
// tiny one as 1e-7, and a UTC time as a quoted string ending in Z.
TEST(StableBytes, MetadataValues) {
  struct Case {
    base::Value value;
    std::string want;
  } cases[] = {
      {base::Value(0.5), "0.5"},
      {base::Value(1000000.0), "1000000"},
      {base::Value(0.0000001), "1e-7"},
      {base::Value(-3), "-3"},
      {base::Value(true), "true"},
      {base::Value(nullptr), "null"},
      {base::Value(base::List{}), "[]"},
      {base::Value("a<b>&\"c\"\n"), R"("a\u003cb\u003e\u0026\"c\"\n")"},
      {base::Value(base::Time{.year = 2024,
                              .month = 1,
                              .day = 15,
                              .hour = 10,
                              .minute = 30,
                              .zone = base::Time::Zone::UTC}),
       R"("2024-01-15T10:30:00Z")"},
      // Mappings of text, in key byte order whatever order they were built in.
      {mappingOf({{"b", base::Value("x<y")}, {"a", base::Value("1")}, {"B", base::Value("")}}),
       R"({"B":"","a":"1","b":"x\u003cy"})"},
      {mappingOf({}), "{}"},
      {mappingOf({{"b", base::Value("t")}, {"a", base::Value(2)}}), R"({"a":2,"b":"t"})"},
  };
  for (const Case& c : cases) {
    Program p;
    // The value is the sole metadata entry of an empty program, so the text around it is fixed and
    // a mismatch can come only from the value's own form.
    p.Meta["k"] = c.value;
    EXPECT_EQ(stableBytes(p), R"({"version":1,"hash":"","demo":{},"meta":{"k":)" + c.want + "}}")
        << c.want;
  }
}

// Authored metadata arrives in document order; the hash must not depend on it.
TEST(ComputeHash, StableUnderMetadataKeyOrder) {
  // Builds the same content twice with entries added in opposite orders. Values must belong to
  // their keys and not to their positions, or the two programs would really differ.
  auto build = [](bool reversed) {
    Program p = oneBooleanRule();
    const char* keys[] = {"b", "a", "B", "_", "a.b", "a-b"};
    base::Mapping nested;
    MetaMap& meta = p.Rules[0].Meta;
    for (int i = 0; i < 6; ++i) {
      // Reversed, i = 0 gives k = 5, so a-b is added first, yet it still carries the value 5, and
      // b still carries 0.
      const int k = reversed ? 5 - i : i;
      nested.set(keys[k], base::Value(k));
      meta[keys[k]] = base::Value(keys[k]);
    }
    base::Mapping inList;
    // Both keys hold 1, so swapping their names changes the order of insertion and nothing else.
    inList.set(reversed ? "y" : "x", base::Value(1));
    inList.set(reversed ? "x" : "y", base::Value(1));
    meta["nested"] = base::Value(std::move(nested));
    base::StringMap facts = {{"dsl.reflex.b", "2"}, {"dsl.reflex.a", "1"}};
    // The string map keeps its entries in a sequence that can be indexed, so swapping two of them
    // changes the order without changing the content.
    if (reversed) std::swap(facts[0], facts[1]);
    p.Meta["dsl_reflex_meta"] = base::Value(std::move(facts));
    p.Meta["list"] = base::Value(base::List{base::Value(std::move(inList))});
    return p;
  };
  Program forward = build(false);
  Program reversed = build(true);
  const std::string bytes = stableBytes(forward);
  EXPECT_EQ(stableBytes(reversed), bytes);
  // Byte order puts B (0x42) before _ (0x5F) before a (0x61). The key a is a prefix of the next
  // two and comes first, then a-b precedes a.b because - is 0x2D and the dot is 0x2E.
  EXPECT_NE(bytes.find(R"("meta":{"B":"B","_":"_","a":"a","a-b":"a-b","a.b":"a.b","b":"b",)"
                       R"("nested":{"B":2,"_":3,"a":1,"a-b":5,"a.b":4,"b":0}})"),
            std::string::npos)
      << bytes;
  // Here sorting has to reach a string map and also a mapping that sits inside a list.
  EXPECT_NE(bytes.find(R"("meta":{"dsl_reflex_meta":{"dsl.reflex.a":"1","dsl.reflex.b":"2"},)"
                       R"("list":[{"x":1,"y":1}]})"),
            std::string::npos)
      << bytes;
  ASSERT_TRUE(forward.ComputeHash().ok());
  ASSERT_TRUE(reversed.ComputeHash().ok());
  EXPECT_EQ(forward.Hash, reversed.Hash);
  EXPECT_EQ(forward.Hash.size(), 64u);
}

TEST(ComputeHash, UnwritableMetadataFails) {
  struct Case {
    std::string name;
    base::Value value;
  } cases[] = {
      {"non-text keys", base::Value(base::AnyMap{{base::Value(1), base::Value("a")}})},
      {"nested non-text keys",
       base::Value(base::List{base::Value(base::AnyMap{{base::Value(1), base::Value("a")}})})},
      {"nan", base::Value(std::numeric_limits<double>::quiet_NaN())},
      {"infinity", base::Value(std::numeric_limits<double>::infinity())},
      {"year", base::Value(base::Time{.year = 10000, .zone = base::Time::Zone::UTC})},
  };
  for (const Case& c : cases) {
    Program p = oneBooleanRule();
    base::Mapping holder;
    // The bad value lies inside a mapping inside the rule's metadata, so the failure has to travel
    // up through the nesting to the whole program.
    holder.set("inner", c.value);
    p.Rules[0].Meta["params"] = base::Value(std::move(holder));
    p.Hash = "kept";
    EXPECT_FALSE(p.StableBytes().ok()) << c.name;
    EXPECT_FALSE(p.ComputeHash().ok()) << c.name;
    // A failed computation must leave the previous hash in place and not clear it or store part of
    // a new one.
    EXPECT_EQ(p.Hash, "kept") << c.name;
    // The record tree cannot be written either.
    EXPECT_FALSE(base::writeJson(recordToJson(p)).ok()) << c.name;
  }
}

// The events read as the value's own tree: the same members in the same order, and a NaN leaf
// in place of a value that cannot be encoded.
TEST(WriteMetaValue, ReadsAsTheValueTree) {
  // The integer 18446744073709551615 is 2^64 - 1, which does not fit a signed 64-bit integer. The
  // last value holds the key a twice, so both ways of writing must agree on how a repeated key is
  // treated.
  const base::Value values[] = {
      base::Value(nullptr),
      base::Value(true),
      base::Value(-3),
      base::Value(base::Uint{18446744073709551615ull}),
      base::Value(0.25),
      base::Value("a<b"),
      base::Value(base::Time{.year = 2024, .month = 2, .day = 3, .zone = base::Time::Zone::UTC}),
      base::Value(base::List{base::Value(1), mappingOf({{"z", base::Value("t")}, {"a", base::Value(base::List{})}})}),
      mappingOf({{"b", base::Value(2)}, {"a", mappingOf({{"y", base::Value("1")}, {"x", base::Value(nullptr)}})}}),
      base::Value(base::StringMap{{"b", "2"}, {"a", "1"}, {"a", "3"}}),
  };
  for (const base::Value& value : values) {
    // The value is written as events into a tree writer and, separately, converted by valueToJson.
    // Comparing the two serialized texts also checks member order.
    base::JsonTreeWriter tree;
    writeMetaValue(tree, value);
    auto want = base::valueToJson(value);
    ASSERT_TRUE(want.ok());
    auto got = base::writeJson(tree.done());
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, *base::writeJson(*want));
  }
  const base::Value unwritable[] = {
      base::Value(std::numeric_limits<double>::infinity()),
      base::Value(base::List{base::Value(1), base::Value(base::AnyMap{{base::Value(1), base::Value("a")}})}),
      mappingOf({{"t", base::Value(base::Time{.year = -1})}}),
  };
  // The NaN replaces the whole value and not just the part that cannot be encoded: the list
  // holding 1 and a map with a numeric key comes out as one Float leaf, with no list around it. As
  // JSON has no NaN, writing such a tree then fails.
  for (const base::Value& value : unwritable) {
    base::JsonTreeWriter tree;
    writeMetaValue(tree, value);
    const base::Json leaf = tree.done();
    ASSERT_EQ(leaf.kind(), base::Json::Kind::Float);
    EXPECT_TRUE(std::isnan(leaf.asFloat()));
  }
}

// Shows for each record which members are written even when empty. A default timer rule keeps
// every_sec and do, whereas a default command rule keeps only command. A signal ID of 0 is
// dropped, but 4294967295, the largest unsigned 32-bit value, is written in full and not as a
// negative number.
TEST(RecordToJson, OptionalMembers) {
  struct Case {
    base::Json json;
    std::string want;
  } cases[] = {
      {recordToJson(
           CompiledWhen{.Kind = "boolean", .Metric = "ready", .Op = "!=", .BoolValue = true}),
       R"({"kind":"boolean","metric":"ready","op":"!=","bool_value":true})"},
      {recordToJson(CompiledWhen{.Kind = "threshold", .Metric = "a", .Op = "<=", .Value = "1"}),
       R"({"kind":"threshold","metric":"a","op":"\u003c=","value":"1"})"},
      {recordToJson(Signal{.Name = "s", .ID = 0}), R"({"name":"s"})"},
      {recordToJson(Signal{.Name = "", .ID = 4294967295u}), R"({"name":"","id":4294967295})"},
      {recordToJson(Baseline{.Signal = "s"}), R"({"signal":"s"})"},
      {recordToJson(Drift{.Name = "", .When = ""}), R"({"name":"","when":""})"},
      {recordToJson(CommandRule{}), R"({"command":""})"},
      {recordToJson(TimerRule{}), R"({"every_sec":0,"do":""})"},
      {recordToJson(CompiledRule{}), R"({"id":"","when":{"kind":""},"do":""})"},
      {recordToJson(DemoProgram{}), "{}"},
  };
  for (const Case& c : cases) {
    auto written = base::writeJson(c.json);
    ASSERT_TRUE(written.ok()) << c.want;
    EXPECT_EQ(*written, c.want);
  }
}

}  // namespace
}  // namespace vorn::reflexspec
