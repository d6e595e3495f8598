/*
 * Checks two things: the JSON text of the reflex records, and that TextMap behaves like the
 * std::map it replaces. The map tests build the same entries both ways and compare contents,
 * lookups and written form, with std::map as the reference. The record tests compare text byte for
 * byte, so key names, key order and omitted keys are all fixed.
 */
#include "manifest/reflex_section.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::manifest {
namespace {

std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  // Returning the error as text lets the caller's comparison fail with the reason in view.
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(ReflexSectionJson, EmptyRecords) {
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  const Case cases[] = {
      {"section", recordToJson(ReflexSection{}), R"({})"},
      {"rule", recordToJson(ReflexRuleSpec{}), R"({"id":"","when":"","then":{"action":""}})"},
      {"timer", recordToJson(ReflexTimerOp{}), R"({"every":"","do":""})"},
      {"demo", recordToJson(ReflexDemoSpec{}), R"({})"},
      {"safety", recordToJson(ReflexSafetySpec{}), R"({})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

// A rule's parameters are held once per key and in byte order, however they were given, and
// written as the std::map they stand for is written.
TEST(TextMap, HoldsAndWritesAsTheMapItStandsFor) {
  // Key b is given twice and the first value, "1", is kept, so four entries become three. Order is
  // by byte, which puts "B" before "a".
  const TextMap given = {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"B", "4"}};
  const std::map<std::string, std::string> map = {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"B", "4"}};
  EXPECT_EQ(given, TextMap(map));
  EXPECT_EQ(given.size(), 3u);
  ASSERT_NE(given.find("b"), given.end());
  EXPECT_EQ(given.find("b")->second, "1");
  EXPECT_EQ(given.find("ab"), given.end());
  EXPECT_EQ(given.count("B"), 1u);
  // Written on its own, the TextMap forms the whole object; the std::map is written below as a
  // field, to show the same members in the same order.
  base::JsonTreeWriter tree;
  tree.write(given);
  EXPECT_EQ(encoded(tree.done()), R"({"B":"4","a":"2","b":"1"})");
  EXPECT_EQ(encoded(base::JsonObject().field("m", map).done()), R"({"m":{"B":"4","a":"2","b":"1"}})");
}

// Entries taken in assignment order hold what assigning them in turn through std::map's
// operator[] holds: the last value of each key, in byte order; a large map is looked up as a
// small one is.
TEST(TextMap, AssignedEntriesHoldWhatAStdMapAssignedInTurnHolds) {
  using Entries = std::vector<TextMap::value_type>;
  Entries many;
  // 17 and 40 share no factor, so i * 17 % 40 hits 0 to 39 once apiece but out of order: 0, 17,
  // 34, 11 and so on. With k7 repeated below there are 41 entries, enough to take the merging
  // branch of the sort rather than the in-place one, and the 40 distinct keys make find use binary
  // search. k7 first gets "31" and must end as "last".
  for (int i = 0; i < 40; ++i) many.emplace_back("k" + std::to_string((i * 17) % 40), std::to_string(i));
  many.emplace_back("k7", "last");
  struct Case {
    const char* name;
    Entries first;
    Entries then;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"sorted once", {{"a", "1"}, {"b", "2"}}, {}},
      {"unsorted with repeats", {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"B", "4"}, {"a", "5"}}, {}},
      {"a later assignment replaces an earlier one", {{"a", "1"}, {"c", "2"}}, {{"c", "3"}, {"b", "4"}}},
      {"added to an empty map", {}, {{"z", "1"}, {"z", "2"}}},
      {"many", many, {{"k0", "again"}, {"k99", "new"}}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> want;
    for (const auto& [k, v] : c.first) want[k] = v;
    for (const auto& [k, v] : c.then) want[k] = v;
    // Loading in two steps exercises both the building of a map and assignment over one that may
    // already hold entries. For {a:1, c:2} followed by {c:3, b:4} the result is {a:1, b:4, c:3}.
    TextMap got = TextMap::fromAssigned(c.first);
    got.assign(c.then);
    EXPECT_EQ(got, TextMap(want)) << c.name;
    for (const auto& [k, v] : want) {
      // The assertion has to come first, since the next line dereferences the iterator and end()
      // must not be dereferenced.
      ASSERT_NE(got.find(k), got.end()) << c.name << " " << k;
      EXPECT_EQ(got.find(k)->second, v) << c.name << " " << k;
    }
    // In the large map these probe the edges of the search: "" and "k" sort before the first key,
    // "k100" falls between k10 and k11, and "zz" lies past the last.
    for (std::string_view absent : {"", "k", "k100", "zz"}) {
      if (want.count(std::string(absent)) == 0) {
        EXPECT_EQ(got.find(absent), got.end()) << c.name << " " << absent;
      }
    }
  }
}

TEST(ReflexSectionJson, FullyPopulatedSectionKeepsDeclarationOrder) {
  ReflexSection s;
  s.TelemetryHooks = {"gpu_util"};
  s.ReflexConditions = {"gpu_util > 90"};
  s.EnableReroute = true;
  s.EnableClone = true;
  s.EnableDecay = true;
  s.EnableMigrate = true;
  s.EnableGC = true;
  s.EnableReplay = true;
  s.Thresholds = {{"util", 90}, {"lag", -1}};
  s.IntervalSec = 15;
  s.Demo = ReflexDemoSpec{{"clone api"}, {ReflexTimerOp{"30s", "decay api"}}};
  s.Rules = {ReflexRuleSpec{"hot", "gpu_util > 90", "2m", "queue_depth > 10",
                            ReflexActionSpec{"clone", {{"target", "api"}}}, {{"class", "movement"}}}};
  s.Labels = {{"owner", "ml"}};
  // The first guard is an optional holding false, and it must still be written; the plain enable
  // flags, by contrast, are left out when false.
  s.Safety = ReflexSafetySpec{false, "5s", true, "freeze"};
  EXPECT_EQ(encoded(recordToJson(s)),
            R"({"telemetry_hooks":["gpu_util"],"reflex_conditions":["gpu_util \u003e 90"],)"
            R"("enable_reroute":true,"enable_clone":true,"enable_decay":true,"enable_migrate":true,)"
            R"("enable_gc":true,"enable_replay":true,"thresholds":{"lag":-1,"util":90},)"
            R"("interval_sec":15,)"
            R"("demo":{"on_command":["clone api"],"on_timer":[{"every":"30s","do":"decay api"}]},)"
            R"("rules":[{"id":"hot","when":"gpu_util \u003e 90","for":"2m",)"
            R"("and":"queue_depth \u003e 10","then":{"action":"clone","params":{"target":"api"}},)"
            R"("meta":{"class":"movement"}}],)"
            R"("labels":{"owner":"ml"},)"
            R"("safety":{"require_fresh_evidence":false,"max_evaluation_lag":"5s",)"
            R"("stop_on_oscillation":true,"freeze_on_unresolved_drift":"freeze"}})");
}

}  // namespace
}  // namespace vorn::manifest
