/*
 * Checks how a contract document becomes a canonical tree plus a flat map of text facts, working
 * up from the lookup tables to whole files on disk. Token and name tests run first, then Normalize
 * on mappings built in memory, then ParseBytes on YAML text and Parse on files in a temporary
 * directory. Expected trees are compared as values, and key order is checked separately through
 * the list that keysOf returns. The last tests run Parse in a child process, because they need a
 * time limit, a second thread or a bounded address space, and there the child's exit code carries
 * the verdict.
 */
#include "dsl/contract_reader.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "base/exhausted_memory_test_support.h"
#include "base/sanitizer.h"
#include "base/temp_dir_test_support.h"
#include "base/text.h"

namespace vorn::dsl {
namespace {

using base::List;
using base::TempDir;
using base::Mapping;
using base::Value;
using Meta = std::map<std::string, std::string>;

// Entries are set one after another in the order written, so a test can state the document order
// that keysOf is later expected to return.
Mapping mapOf(std::initializer_list<std::pair<std::string, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return m;
}

// Follows the mapping's own entry order, so comparing the returned list checks the order of the
// keys as well as their presence.
std::vector<std::string> keysOf(const Mapping& m) {
  std::vector<std::string> keys;
  for (const auto& entry : m.entries()) keys.push_back(entry.first);
  return keys;
}

// The result refers into `m`, so calls can be nested to walk down a tree, and the NormalizeResult
// that owns the tree must outlive the reference.
const Mapping& mapIn(const Mapping& m, std::string_view key) {
  const Value* v = m.find(key);
  EXPECT_NE(v, nullptr) << key;
  EXPECT_TRUE(v != nullptr && v->isMap()) << key;
  return v->asMap();
}

// Fields not set here keep their defaults. ToString still writes such a date as a full timestamp,
// for example "2024-01-15T00:00:00Z" in quotes.
base::Time midnight(int32_t year, uint8_t month, uint8_t day) {
  base::Time t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.dateOnly = true;
  return t;
}

// ---- Tables ----

TEST(ContractTables, TopLevelKeysAndAliases) {
  // The accepted keys are spelled out rather than taken from the reader, so dropping one from its
  // table fails here by name.
  for (std::string_view key :
       {"vorn", "intent", "zone", "role", "lineage", "datacenter", "continuity", "objectives",
        "lifecycle", "operations", "identity", "placement", "bindings", "workloads", "resources",
        "network", "security", "reflex", "telemetry", "policies", "policy", "policy_set",
        "metadata", "fabric", "roce", "drops", "drop_accounting", "rules", "demo", "on_command",
        "on_timer", "on_condition_file"}) {
    EXPECT_TRUE(isTopLevelKey(key)) << key;
  }
  // These are near misses. "meta" is an alias that becomes "metadata" before this check, "Intent"
  // shows that the lookup does not fold case, so callers must pass the canonical form, and
  // "to_fqdns" shows that being canonical does not make a key top-level.
  for (std::string_view key : {"vorn_id", "meta", "Intent", "", "domain", "to_fqdns"}) {
    EXPECT_FALSE(isTopLevelKey(key)) << key;
  }
  // The sizes pin the number of rows, so adding or removing an alias means changing these numbers
  // too.
  EXPECT_EQ(keyAliases().size(), 25u);
  EXPECT_EQ(telemetryNameAliases().size(), 6u);
  EXPECT_EQ(continuityAliases().size(), 3u);
  for (std::string_view name :
       {"peer_intent_mismatch", "drift_missing_membrane", "drop_packets", "drop_bytes"}) {
    EXPECT_TRUE(isBuiltinDerivedName(name)) << name;
  }
  // A canonical observable name is not necessarily a derived one; this difference decides whether
  // a metric is given the kind "derived".
  EXPECT_FALSE(isBuiltinDerivedName("gpu_utilization"));
}

TEST(CanonicalizeToken, TrimLowerAndDictionary) {
  struct Case {
    std::string_view token;
    // Null means trimming and lower-casing with no alias lookup, as in the row where "GPU" gives
    // "gpu" instead of "gpu_utilization".
    const TokenDictionary* dictionary;
    std::string want;
  };
  // The first row goes from "  MBB " to "MBB" by trimming, to "mbb" by lower-casing and then to
  // "make_before_break" by lookup, so the dictionary needs only lower-case tokens. Lookup matches
  // whole tokens: "Drop" becomes "deny", while "drops", a top-level key of its own, stays as it
  // is.
  const Case cases[] = {
      {"  MBB ", &continuityAliases(), "make_before_break"},
      {"Disruptive", &continuityAliases(), "disruptive"},
      {"Snapshot_And_Restore", &continuityAliases(), "snapshot_and_restore"},
      {"   ", &continuityAliases(), ""},
      {"GPU", &telemetryNameAliases(), "gpu_utilization"},
      {"Idle_Time", &telemetryNameAliases(), "idle"},
      {"GPU", nullptr, "gpu"},
      {"\xC3\x89TAT", nullptr, "\xC3\xA9tat"},  // Unicode lower case
      {"cg", &keyAliases(), "cgroup_path"},
      {"Host", &keyAliases(), "to_fqdns"},
      {"Drop", &keyAliases(), "deny"},
      {"Permit", &keyAliases(), "allow"},
      {"drops", &keyAliases(), "drops"},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalizeToken(c.token, c.dictionary), c.want) << c.token;
  EXPECT_EQ(canonicalObservableName(" Throughput "), "bandwidth");
}

// The view and the in-place rewrite give what canonicalObservableName gives; a name that is
// canonical already is viewed where it is and left in its own buffer.
TEST(CanonicalObservableName, ViewAndRewriteAgreeWithTheCopy) {
  struct Case {
    std::string name;
    std::string want;
    bool asItIs;  // canonical already: viewed in place, never rewritten
  };
  // The long first name exceeds the inline buffer of common std::string implementations and "q0"
  // fits in it, so the address checks cover both heap and inline storage. The blank name
  // canonicalises to an empty one and therefore counts as changed, unlike the name that is empty
  // from the start.
  const Case cases[] = {
      {"queue_depth_w00001_long_name", "queue_depth_w00001_long_name", true},
      {"q0", "q0", true},
      {"", "", true},
      {"gpu", "gpu_utilization", false},
      {"bw", "bandwidth", false},
      {" Throughput ", "bandwidth", false},
      {"GPU_Util", "gpu_utilization", false},
      {"Queue_Depth_W00001_Long_Name", "queue_depth_w00001_long_name", false},
      {"   ", "", false},
      {"\xC3\x89tat", "\xC3\xA9tat", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicalObservableName(c.name), c.want) << c.name;
    // The returned view may point into this string, so it has to live as long as the view is used.
    std::string scratch;
    const std::string_view view = canonicalObservableNameView(c.name, scratch);
    EXPECT_EQ(view, c.want) << c.name;
    // Equal text is not enough here: the same address proves that nothing was copied, and a
    // different one proves that the view comes from the alias table or from scratch.
    EXPECT_EQ(view.data() == c.name.data(), c.asItIs) << c.name;
    std::string rewritten = c.name;
    // Taken before the rewrite so the two addresses can be compared. A name that does change may
    // or may not reuse its buffer, so the address is checked for canonical names alone.
    const char* before = rewritten.data();
    canonicalizeObservableName(rewritten);
    EXPECT_EQ(rewritten, c.want) << c.name;
    if (c.asItIs) {
      EXPECT_EQ(rewritten.data(), before) << c.name;
    }
  }
}

TEST(ToString, TextForms) {
  base::Time withFraction;
  withFraction.year = 2024;
  withFraction.month = 1;
  withFraction.day = 15;
  withFraction.hour = 10;
  withFraction.minute = 30;
  // Half a second in nanoseconds, expected as ".5" with the trailing zeros dropped.
  withFraction.nanos = 500000000;
  withFraction.zone = base::Time::Zone::UTC;
  struct Case {
    Value value;
    std::string want;
  };
  // Strings come back exactly as they are, spaces included, while numbers are written without an
  // exponent even at 1e21 or 0.00001. In JSON the keys are sorted, so "a" precedes "z" although
  // "z" was set first, and the characters <, > and & are escaped. A mapping with non-string keys
  // has no text form and gives an empty string, and one such mapping inside a list empties the
  // text of the whole list.
  const Case cases[] = {
      {Value("  as written "), "  as written "},
      {Value(-42), "-42"},
      {Value(true), "true"},
      {Value(1.5), "1.5"},
      {Value(3.0), "3"},
      {Value(1e21), "1000000000000000000000"},
      {Value(0.00001), "0.00001"},
      {Value(std::nan("")), "NaN"},
      {Value(HUGE_VAL), "+Inf"},
      {Value(-HUGE_VAL), "-Inf"},
      {Value(nullptr), "null"},
      {Value(base::Uint{18446744073709551615u}), "18446744073709551615"},
      {Value(List{Value("a"), Value("b")}), R"(["a","b"])"},
      {Value(mapOf({{"z", 1}, {"a", "x<y&z>"}})), R"({"a":"x\u003cy\u0026z\u003e","z":1})"},
      {Value(midnight(2024, 1, 15)), R"("2024-01-15T00:00:00Z")"},
      {Value(withFraction), R"("2024-01-15T10:30:00.5Z")"},
      {Value(base::AnyMap{{Value(1), Value("a")}}), ""},
      {Value(List{Value(base::AnyMap{{Value(1), Value("a")}})}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToString(c.value), c.want) << c.want;
}

// ---- Normalize ----

TEST(Normalize, TopLevelKeysAndUnknownKeysAsMeta) {
  // Mixes accepted keys, aliases and unknown keys. "meta" becomes "metadata" and enters the tree,
  // while "domain" becomes "to_fqdns", which is not a top-level key, so it ends up among the
  // facts.
  const Mapping document = mapOf({
      {"Intent", "serve"},
      {"  zone ", "eu-1"},
      {"meta", mapOf({{"Owner", "team"}})},
      {"domain", "example.com"},
      {"vorn_id", "v-1"},
      {"label", "  text kept  "},
      {"ratio", 1.5},
      {"tags", List{Value("a"), Value("b")}},
      {"extra", mapOf({{"z", 1}, {"a", "b"}})},
      {"released", midnight(2024, 1, 15)},
      {"nothing", nullptr},
  });
  NormalizeResult got = Normalize(document);
  // Accepted keys keep the order of the document, here Intent, zone and meta, under their
  // canonical names.
  EXPECT_EQ(keysOf(got.Canon), (std::vector<std::string>{"intent", "zone", "metadata"}));
  EXPECT_EQ(got.Canon.find("intent")->asString(), "serve");
  EXPECT_EQ(got.Canon.find("zone")->asString(), "eu-1");
  EXPECT_EQ(mapIn(got.Canon, "metadata"), mapOf({{"owner", "team"}}));
  // Unknown keys are recorded under "dsl." and their canonical form. Trimming and lower-casing
  // apply to keys and not to values, so the label keeps its outer spaces, and a null value is
  // still recorded, as "null".
  EXPECT_EQ(got.Meta, (Meta{
                          {"dsl.to_fqdns", "example.com"},
                          {"dsl.vorn_id", "v-1"},
                          {"dsl.label", "  text kept  "},
                          {"dsl.ratio", "1.5"},
                          {"dsl.tags", R"(["a","b"])"},
                          {"dsl.extra", R"({"a":"b","z":1})"},
                          {"dsl.released", R"("2024-01-15T00:00:00Z")"},
                          {"dsl.nothing", "null"},
                      }));
}

TEST(Normalize, HandedOverDocumentNormalisesAsACopiedOne) {
  // Puts renamed keys, nested lists, facts and repeated keys into one document, because a value
  // moved out too early would show as a difference in one of these places.
  const Mapping document = mapOf({
      {"Intent", "serve"},
      {"extra", mapOf({{"Z", 1}, {"a", List{Value("b"), Value(mapOf({{"K", 2}}))}}})},
      {"Reflex", mapOf({{"continuity", "MBB"},
                        {"rules", List{Value(mapOf({{"Meta", mapOf({{"continuity", "make before break"}})}})),
                                       Value("loose"), Value(List{Value(mapOf({{"CG", "/a"}}))})}}})},
      {"telemetry", mapOf({{"Domain", "gpu"}, {"metrics", List{Value(mapOf({{"Name", "GPU Util"}}))}}})},
      {"security", mapOf({{"Enforce", true}, {"drops", List{Value(mapOf({{"name", " x "}, {"match", "y"}}))}}})},
      {"network", mapOf({{"domain", "example.com"}, {"host", "later.example.com"}, {"IFACE", "eth0"}})},
      {"intent", "second"},
  });
  NormalizeResult copied = Normalize(document);
  // Normalize may empty what it is handed, so it gets a copy. The const document has already been
  // normalised through the copying overload.
  Mapping handed = document;
  NormalizeResult moved = Normalize(std::move(handed));
  EXPECT_EQ(moved.Canon, copied.Canon);
  EXPECT_EQ(keysOf(moved.Canon), keysOf(copied.Canon));
  EXPECT_EQ(moved.Meta, copied.Meta);
  // Without this, two empty fact maps would agree and the comparison above would prove nothing.
  EXPECT_FALSE(copied.Meta.empty());
}

TEST(Normalize, KeysSharingACanonicalFormKeepTheFirst) {
  // Each pair has different spellings that meet in one canonical key: "cidr" and "subnet" both
  // become "to_cidrs", and "tcp_ports" and "udp_ports" both become "ports". The values are not
  // merged, so port 80 stays and port 53 is dropped.
  const Mapping document = mapOf({
      {"Zone", "first"},
      {"zone", "second"},
      {"Owner", "first owner"},
      {"owner", "second owner"},
      {"network", mapOf({
                      {"cidr", List{Value("10.0.0.0/8")}},
                      {"subnet", List{Value("192.168.0.0/16")}},
                      {"Name", "first"},
                      {"name", "second"},
                  })},
      {"workloads", List{Value(mapOf({{"tcp_ports", List{Value(80)}},
                                      {"udp_ports", List{Value(53)}},
                                      {"cg", "/a"},
                                      {"cgroup", "/b"}}))}},
  });
  NormalizeResult got = Normalize(document);
  EXPECT_EQ(got.Canon.find("zone")->asString(), "first");
  // First wins among the facts as well: "Owner" and "owner" share the key "dsl.owner", and the
  // later value does not replace the earlier one.
  EXPECT_EQ(got.Meta.at("dsl.owner"), "first owner");
  EXPECT_EQ(mapIn(got.Canon, "network"),
            mapOf({{"to_cidrs", List{Value("10.0.0.0/8")}}, {"name", "first"}}));
  const Mapping& workload = got.Canon.find("workloads")->asList()[0].asMap();
  EXPECT_EQ(workload, mapOf({{"ports", List{Value(80)}}, {"cgroup_path", "/a"}}));
}

TEST(Normalize, KeepsTheFirstOfRenamedKeysInALargeMapping) {
  // More entries than are compared pair by pair: the later key renamed onto an earlier one goes.
  Mapping workload;
  // The two colliding keys stand at opposite ends with twenty others between them, so a check of
  // neighbouring entries alone would miss the clash.
  workload.set("cg", "/a");
  for (int i = 0; i < 20; ++i) workload.set("k" + std::to_string(i), i);
  workload.set("cgroup", "/b");
  const Mapping document = mapOf({{"workloads", List{Value(workload)}}});
  NormalizeResult got = Normalize(document);
  const Mapping& canon = got.Canon.find("workloads")->asList()[0].asMap();
  // 22 entries go in: "cg", twenty numbered keys and "cgroup". The last folds onto the first,
  // which leaves 21, with the renamed key still in front.
  EXPECT_EQ(canon.size(), 21u);
  EXPECT_EQ(keysOf(canon).front(), "cgroup_path");
  EXPECT_EQ(canon.find("cgroup_path")->asString(), "/a");
}

TEST(Normalize, AliasesAtDepthAndDomainUnderTelemetry) {
  const Mapping document = mapOf({
      {"telemetry", mapOf({
                        {"Domain", "t"},
                        {"metrics", List{Value(mapOf({{"name", "x"}, {"Domain", "gpu"}, {"meta", Mapping{}}}))}},
                        {"drift", mapOf({{"gpu_idle", mapOf({{"domain", "d"}})}})},
                    })},
      {"network", mapOf({{"Domain", "example.com"}, {"iface", "eth0"}})},
      {"security", mapOf({{"domain", "a.example"}, {"Block", List{}}, {"permit", List{}}})},
      {"workloads", List{Value(List{Value(mapOf({{"devices", List{Value(0)}}, {"QPS", 4}}))})}},
      {"resources", base::AnyMap{{Value(1), Value(mapOf({{"host", "kept"}}))}}},
  });
  NormalizeResult got = Normalize(document);
  const Mapping& telemetry = mapIn(got.Canon, "telemetry");
  // Inside telemetry "domain" keeps its name at every depth tried here: directly below it, in a
  // metric and under drift. Under network and security the same key becomes "to_fqdns".
  EXPECT_EQ(keysOf(telemetry), (std::vector<std::string>{"domain", "metrics", "drift"}));
  EXPECT_EQ(keysOf(telemetry.find("metrics")->asList()[0].asMap()),
            (std::vector<std::string>{"name", "domain", "metadata"}));
  EXPECT_EQ(mapIn(mapIn(telemetry, "drift"), "gpu_idle"), mapOf({{"domain", "d"}}));
  EXPECT_EQ(keysOf(mapIn(got.Canon, "network")), (std::vector<std::string>{"to_fqdns", "interface"}));
  EXPECT_EQ(keysOf(mapIn(got.Canon, "security")),
            (std::vector<std::string>{"to_fqdns", "deny", "allow"}));
  // The workload sits in a list within a list, so renaming has to descend through nested lists to
  // reach it.
  const Mapping& nested = got.Canon.find("workloads")->asList()[0].asList()[0].asMap();
  EXPECT_EQ(keysOf(nested), (std::vector<std::string>{"device_ids", "qp_count"}));
  // A mapping with keys of other kinds is carried over untouched.
  EXPECT_EQ(*got.Canon.find("resources"), Value(base::AnyMap{{Value(1), Value(mapOf({{"host", "kept"}}))}}));
  // The four top-level keys are all accepted and none of the values yields a fact, so the map
  // stays empty.
  EXPECT_TRUE(got.Meta.empty());
}

TEST(Normalize, RepeatedShapesAndTheirExceptions) {
  // Mappings in the same place (same depth, same position in their parents, or items of lists)
  // share what their keys' canonical forms are only where the keys and their reading match:
  // an item that differs from the one before, and a key read differently inside telemetry.
  const Mapping document = mapOf({
      {"telemetry", mapOf({{"metrics", List{}}, {"signals", mapOf({{"Domain", "t"}})}})},
      {"network", mapOf({{"name", "n"}, {"x", mapOf({{"Domain", "example.com"}})}})},
      {"workloads", List{Value(mapOf({{"name", "a"}, {"cg", "/a"}})), Value(mapOf({{"name", "b"}, {"cgroup", "/b"}})),
                         Value(mapOf({{"Name", "c"}, {"cg", "/c"}})), Value(mapOf({{"name", "d"}, {"cg", "/d"}})),
                         Value(mapOf({{"name", "e"}, {"cgroup_path", "/e"}, {"Cgroup", "/e2"}}))}},
  });
  NormalizeResult got = Normalize(document);
  // "signals" and "x" are both the second entry of a parent at the same depth and both hold the
  // single key "Domain", yet their results differ. Reusing the first result for the second would
  // turn "to_fqdns" into "domain".
  EXPECT_EQ(keysOf(mapIn(mapIn(got.Canon, "telemetry"), "signals")), (std::vector<std::string>{"domain"}));
  EXPECT_EQ(keysOf(mapIn(mapIn(got.Canon, "network"), "x")), (std::vector<std::string>{"to_fqdns"}));
  const base::List& workloads = got.Canon.find("workloads")->asList();
  ASSERT_EQ(workloads.size(), 5u);
  // The five items spell the same two keys in different ways, and the last has both "cgroup_path"
  // and "Cgroup", which must still give one entry.
  for (const Value& workload : workloads) {
    EXPECT_EQ(keysOf(workload.asMap()), (std::vector<std::string>{"name", "cgroup_path"}));
  }
  EXPECT_EQ(workloads[2].asMap().find("name")->asString(), "c");
  EXPECT_EQ(workloads[4].asMap().find("cgroup_path")->asString(), "/e");
}

TEST(Normalize, TelemetryMetricNamesAndDerivedKind) {
  // Covers metric names that are aliases, derived, non-string or blank, combined with a kind that
  // is missing, blank, set or not a string.
  const Mapping document = mapOf({{"telemetry", mapOf({
      {"metrics", List{
          Value(mapOf({{"name", "GPU_Util"}})),
          Value(mapOf({{"name", "drop_packets"}})),
          Value(mapOf({{"name", " Drop_Bytes "}, {"kind", "  "}})),
          Value(mapOf({{"name", "drop_packets"}, {"kind", "Gauge"}})),
          Value(mapOf({{"name", "peer_intent_mismatch"}, {"kind", 5}})),
          Value(mapOf({{"name", 42}, {"kind", "x"}})),
          Value(mapOf({{"name", "   "}})),
          Value("not a mapping"),
      }},
      {"signals", List{Value(mapOf({{"name", "GPU_Util"}}))}},
  })}});
  NormalizeResult got = Normalize(document);
  const Mapping& telemetry = mapIn(got.Canon, "telemetry");
  const List& metrics = telemetry.find("metrics")->asList();
  // A derived name gets the kind "derived" when its kind is missing, blank or not a string, while
  // a real text such as "Gauge" is kept with its case. "gpu_utilization" is not derived and gains
  // no kind. Names that are numbers or blank, and items that are not mappings, pass through
  // unchanged.
  const List want{
      Value(mapOf({{"name", "gpu_utilization"}})),
      Value(mapOf({{"name", "drop_packets"}, {"kind", "derived"}})),
      Value(mapOf({{"name", "drop_bytes"}, {"kind", "derived"}})),
      Value(mapOf({{"name", "drop_packets"}, {"kind", "Gauge"}})),
      Value(mapOf({{"name", "peer_intent_mismatch"}, {"kind", "derived"}})),
      Value(mapOf({{"name", 42}, {"kind", "x"}})),
      Value(mapOf({{"name", "   "}})),
      Value("not a mapping"),
  };
  EXPECT_EQ(metrics, want);
  // Canonical names apply to the items of "metrics" and not to the neighbouring "signals" list,
  // where the spelling stays as written.
  EXPECT_EQ(telemetry.find("signals")->asList()[0], Value(mapOf({{"name", "GPU_Util"}})));
}

TEST(Normalize, ReflexContinuityFacts) {
  struct Case {
    Value continuity;
    Meta want;
  };
  // A blank text gives a fact under a different key, continuity_raw, with an empty value, so it
  // can be told apart from a missing entry. A number or null gives no fact at all.
  const Case cases[] = {
      {Value("MBB"), {{"dsl.reflex.continuity", "make_before_break"}}},
      {Value(" make_before_break "), {{"dsl.reflex.continuity", "make_before_break"}}},
      {Value("snapshot_and_restore"), {{"dsl.reflex.continuity", "snapshot_and_restore"}}},
      {Value("   "), {{"dsl.reflex.continuity_raw", ""}}},
      {Value(5), {}},
      {Value(nullptr), {}},
  };
  for (const Case& c : cases) {
    NormalizeResult got = Normalize(mapOf({{"reflex", mapOf({{"continuity", c.continuity}})}}));
    EXPECT_EQ(got.Meta, c.want) << base::defaultText(c.continuity);
  }

  // Rule continuity is read from the rule's metadata, under either spelling of that key, and not
  // from the rule itself, so rule "f" gives nothing. Unlike the value directly under reflex, a
  // blank one in a rule leaves no fact.
  const Mapping rules = mapOf({{"reflex", mapOf({{"rules", List{
      Value(mapOf({{"id", "a"}, {"meta", mapOf({{"continuity", "mbb"}})}})),
      Value("not a rule"),
      Value(mapOf({{"id", "c"}, {"Metadata", mapOf({{"Continuity", "Disruptive"}})}})),
      Value(mapOf({{"id", "d"}, {"meta", mapOf({{"continuity", "  "}})}})),
      Value(mapOf({{"id", "e"}, {"meta", mapOf({{"continuity", true}})}})),
      Value(mapOf({{"id", "f"}, {"continuity", "mbb"}})),
  }}})}});
  // The number in the key is the position in the whole list, counting items that are not rules:
  // "c" follows a plain string at position 1 and is therefore number 2.
  EXPECT_EQ(Normalize(rules).Meta, (Meta{{"dsl.reflex.rules.0.continuity", "make_before_break"},
                                         {"dsl.reflex.rules.2.continuity", "disruptive"}}));
}

TEST(Normalize, SecurityFacts) {
  const Mapping document = mapOf({{"security", mapOf({
      {"enforce", true},
      {"drops", List{
          Value(mapOf({{"name", " Telnet "}, {"match", " tcp dport 23 "}})),
          Value(mapOf({{"name", "blank"}, {"match", "  "}})),
          Value(mapOf({{"name", 5}, {"match", "number name"}})),
          Value(mapOf({{"name", "ssh"}})),
          Value("not a drop"),
          Value(mapOf({{"name", "Telnet"}, {"match", "later"}})),
      }},
  })}});
  // Drop names are trimmed but keep their case, and they form part of the key. " Telnet " and
  // "Telnet" thus share one fact, and here the later match replaces "tcp dport 23", the reverse of
  // the rule for repeated mapping keys. A blank or missing match, or a name that is not a string,
  // gives no fact.
  EXPECT_EQ(Normalize(document).Meta, (Meta{{"dsl.security.enforce", "true"},
                                            {"dsl.security.drops.Telnet.match", "later"}}));
  // Enforcement is recorded for the boolean true alone; the text "true" and the number 1 do not
  // count.
  for (const Value& notTrue : {Value("true"), Value(false), Value(1)}) {
    const Mapping m = mapOf({{"security", mapOf({{"enforce", notTrue}})}});
    EXPECT_TRUE(Normalize(m).Meta.empty()) << base::defaultText(notTrue);
  }
  // A fact overwrites an unknown top-level key that happens to share its meta key.
  const Mapping clash = mapOf({{"security.enforce", "no"}, {"security", mapOf({{"enforce", true}})}});
  EXPECT_EQ(Normalize(clash).Meta, (Meta{{"dsl.security.enforce", "true"}}));
}

// ---- Parse ----

std::string errorOf(std::string_view yaml) {
  auto got = ParseBytes(yaml);
  // The marker for success cannot be mistaken for an expected error, since those begin with "dsl:
  // ".
  return got.ok() ? std::string("<ok>") : got.error().message();
}

TEST(ParseBytes, DocumentRules) {
  struct Case {
    std::string_view yaml;
    std::string want;
  };
  const Case cases[] = {
      {"", "dsl: parse yaml: EOF"},
      {"# only a comment\n\n   \n", "dsl: parse yaml: EOF"},
      // A tab that starts a blank or comment line leaves the file without a document too.
      {"\t", "dsl: parse yaml: EOF"},
      {"   # c\n\t# d\n", "dsl: parse yaml: EOF"},
      {"\xEF\xBB\xBF\n\n \t \r\n\t\n", "dsl: parse yaml: EOF"},
      // Only a file of such lines: elsewhere the tab is the reader's error, as is a control
      // character in a comment.
      {"\t\na: 1\n", "dsl: parse yaml: yaml: line 1: found character that cannot start any token"},
      {"\t# a\x01\n", "dsl: parse yaml: yaml: line 1: control characters are not allowed"},
      {"---\n", "dsl: empty document"},
      {"~\n", "dsl: empty document"},
      {"null\n", "dsl: empty document"},
      {"a: 1\n---\nb: 2\n", "dsl: multiple YAML documents are not allowed"},
      {"a: 1\n---\n", "dsl: multiple YAML documents are not allowed"},
      {"a: 1\n--- ~\n", "dsl: multiple YAML documents are not allowed"},
      {"- a\n- b\n", "dsl: parse yaml: yaml: line 1: cannot decode !!seq into a mapping"},
      {"# c\n---\nhello\n", "dsl: parse yaml: yaml: line 3: cannot decode !!str into a mapping"},
      {"--- 42\n", "dsl: parse yaml: yaml: line 1: cannot decode !!int into a mapping"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.yaml), c.want) << c.yaml;

  // The reader's own wording follows the prefix.
  for (std::string_view bad : {"a: 1\na: 2\n", "a: [\n", "zone: eu\n  bad indent: x\n"}) {
    // Checks the prefix alone, leaving the rest of the wording to the YAML reader. The repeated
    // "a" is refused here, before normalising, whereas "Zone" and "zone" differ as YAML keys and
    // meet only in Normalize.
    EXPECT_TRUE(base::startsWith(errorOf(bad), "dsl: parse yaml: ")) << bad << errorOf(bad);
  }
  // A broken second document is reported with a prefix of its own instead of the message about
  // multiple documents.
  EXPECT_TRUE(base::startsWith(errorOf("a: 1\n---\nb: [\n"), "dsl: parse yaml (extra doc): "))
      << errorOf("a: 1\n---\nb: [\n");
}

TEST(ParseBytes, AcceptedDocuments) {
  // An empty mapping is a valid contract with nothing in it, unlike a null document, which is an
  // error.
  auto empty = ParseBytes("{}\n");
  ASSERT_TRUE(empty.ok()) << empty.error().message();
  EXPECT_TRUE(empty->Canon.empty());
  EXPECT_TRUE(empty->Meta.empty());

  auto got = ParseBytes(
      "# contract\n"
      "Intent: serve\n"
      "\" zone \": eu-1\n"
      "ratio: 1.50\n"
      "released: 2024-01-15\n"
      "quoted: \"2024-01-15\"\n"
      "tags: [a, b]\n"
      "nothing: null\n"
      "telemetry:\n"
      "  metrics:\n"
      "    - name: GPU_Util\n"
      "      Domain: gpu\n"
      "reflex:\n"
      "  continuity: MBB\n");
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(keysOf(got->Canon), (std::vector<std::string>{"intent", "zone", "telemetry", "reflex"}));
  // The unquoted date is decoded as a time and written as a quoted timestamp, while the quoted one
  // stays plain text. The ratio 1.50 is decoded as a number, so its trailing zero is lost.
  EXPECT_EQ(got->Meta, (Meta{{"dsl.ratio", "1.5"},
                             {"dsl.released", R"("2024-01-15T00:00:00Z")"},
                             {"dsl.quoted", "2024-01-15"},
                             {"dsl.tags", R"(["a","b"])"},
                             {"dsl.nothing", "null"},
                             {"dsl.reflex.continuity", "make_before_break"}}));
  const Mapping& metric = mapIn(got->Canon, "telemetry").find("metrics")->asList()[0].asMap();
  EXPECT_EQ(metric, mapOf({{"name", "gpu_utilization"}, {"domain", "gpu"}}));

  // Top-level keys written as other scalars read as their text.
  auto numericKey = ParseBytes("1: one\nzone: z\n");
  // The key 1 is a YAML integer, yet the document is still accepted as a mapping with string keys.
  ASSERT_TRUE(numericKey.ok()) << numericKey.error().message();
  EXPECT_EQ(numericKey->Meta, (Meta{{"dsl.1", "one"}}));
}

TEST(Parse, ReadsFilesAndReportsReadFailures) {
  TempDir dir;
  const std::string good = dir.write("good.vorn", "zone: eu\nowner: me\n");
  auto got = Parse(good);
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(got->Canon.find("zone")->asString(), "eu");
  EXPECT_EQ(got->Meta, (Meta{{"dsl.owner", "me"}}));

  // Larger than one read chunk.
  std::string big = "zone: eu\nnote: \"";
  big.append(200000, 'x');
  big.append("\"\n");
  auto large = Parse(dir.write("big.vorn", big));
  ASSERT_TRUE(large.ok()) << large.error().message();
  // The exact length shows that no bytes were lost or repeated where one read ends and the next
  // begins.
  EXPECT_EQ(large->Meta.at("dsl.note").size(), 200000u);

  const std::string missing = dir.path() + "/missing.vorn";
  auto absent = Parse(missing);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().message(), "dsl: read file: open " + missing + ": no such file or directory");

  // A directory can be opened but not read, so the message names the read step, where the missing
  // file above fails at the open step.
  const std::string folder = dir.mkdir("folder.vorn");
  auto directory = Parse(folder);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().message(), "dsl: read file: read " + folder + ": is a directory");

  // The path goes through a regular file as if it were a directory, which the system reports
  // differently from a missing file.
  auto notDir = Parse(good + "/inner.vorn");
  ASSERT_FALSE(notDir.ok());
  EXPECT_EQ(notDir.error().message(),
            "dsl: read file: open " + good + "/inner.vorn: not a directory");

  // The explicit length keeps the NUL inside the string; without it the literal would end at "a".
  // The message must carry the full three-byte path.
  const std::string withNul("a\0b", 3);
  auto nul = Parse(withNul);
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().message(), "dsl: read file: open " + withNul + ": invalid argument");

  auto twoDocs = Parse(dir.write("two.vorn", "zone: a\n---\n"));
  ASSERT_FALSE(twoDocs.ok());
  EXPECT_EQ(twoDocs.error().message(), "dsl: multiple YAML documents are not allowed");
}

// 64 MiB, or 67108864 bytes. It has to equal the reader's own limit, because the tests below probe
// exactly this size and one byte more.
constexpr size_t kCap = size_t{64} << 20;

std::string tooLarge(const std::string& path) { return "dsl: read file: read " + path + ": file too large"; }

// Parses `path` in a child under a time limit, since a reader without a cap would read a device
// that never ends until memory ran out, and expects the error message to begin with `want`. With
// `feed`, the path is a FIFO that a thread of the child fills with that many bytes. With
// `addressRoom`, the child's address space is limited to what it has mapped and that much more.
void expectParseInChild(const std::string& path, const std::string& want, std::optional<size_t> feed = std::nullopt,
                        std::optional<size_t> addressRoom = std::nullopt) {
  // Runs in the process that EXPECT_EXIT starts, so the alarm, the address limit and the thread do
  // not touch the test runner.
  auto child = [&] {
    // If Parse hangs, the alarm signal ends the child after 60 seconds, which is not an exit with
    // code 0 and so fails the test.
    alarm(60);
    std::thread writer;
    if (feed) {
      writer = std::thread([&] {
        // Opening a FIFO for writing blocks until someone opens it for reading, hence the separate
        // thread started before Parse. A failed open leaves nothing to send.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string chunk(65536, '\0');
        for (size_t left = fd < 0 ? 0 : *feed; left > 0;) {
          // A write may take fewer bytes than offered, so the count returned is what is
          // subtracted. The feed should not exceed what Parse reads, at most kCap + 1, since
          // writing to a pipe with no reader raises a signal that ends the child by default.
          const ssize_t n = ::write(fd, chunk.data(), std::min(left, chunk.size()));
          if (n <= 0) break;
          left -= static_cast<size_t>(n);
        }
        ::close(fd);
      });
    }
    if (addressRoom) {
      // Measured just before Parse, so the room given is counted on top of everything the child
      // has mapped by then.
      const rlim_t limit = base::mappedBytes() + *addressRoom;
      const struct rlimit bound {limit, limit};
      // Code 2 separates a limit that could not be set from code 1, a message that did not match.
      if (setrlimit(RLIMIT_AS, &bound) != 0) std::_Exit(2);
    }
    auto got = Parse(path);
    if (writer.joinable()) writer.join();
    const std::string message = got.ok() ? "no error" : got.error().message();
    // The exit code tells only pass or fail, so the message is printed to show in the failure
    // output what Parse really returned.
    std::fprintf(stderr, "%s\n", message.c_str());
    // rfind with position 0 is a test for a prefix. _Exit leaves at once, without running exit
    // handlers or static destructors in the child.
    std::_Exit(message.rfind(want, 0) == 0 ? 0 : 1);
  };
  // The empty pattern accepts any error output, so the exit code alone decides.
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "") << path;
}

TEST(ParseDeathTest, AFileLongerThanTheCapIsRefused) {
  TempDir dir;
  // Writing the file yields a path inside the temporary directory; the file is then removed so
  // that a link to the endless device can take its name.
  const std::string endless = dir.write("endless.vorn", "");
  ASSERT_EQ(std::remove(endless.c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", endless.c_str()), 0);
  // Sparse files say their size without holding it.
  const std::string over = dir.write("over.vorn", "");
  const std::string full = dir.write("full.vorn", "");
  // Extends the empty files to 67108865 and 67108864 bytes, one above the cap and one exactly on
  // it.
  if (truncate(over.c_str(), static_cast<off_t>(kCap + 1)) != 0 ||
      truncate(full.c_str(), static_cast<off_t>(kCap)) != 0) {
    GTEST_SKIP() << "no sparse files here";
  }
  const std::string fifo = dir.write("fifo.vorn", "");
  ASSERT_EQ(std::remove(fifo.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // A regular file is refused by its size, before any byte is read.
  expectParseInChild(over, tooLarge(over));
  // A file of exactly the cap is read, and then fails as the document it is.
  expectParseInChild(full, "dsl: parse yaml: ");
  // A file of unknown size is read up to the cap and one byte.
  expectParseInChild(fifo, "dsl: parse yaml: ", kCap);
  // The extra byte is what tells a stream that is too long from one that just fits. The FIFO can
  // serve again because each child opens it anew.
  expectParseInChild(fifo, tooLarge(fifo), kCap + 1);
  // The room in the plain build is 64 + 32 + 16 = 112 MiB: the full buffer, the half-size one it
  // is copied from and some slack. A buffer doubled to 128 MiB would not fit, and the message
  // would then differ from the expected one.
  if (base::kAddressSanitizer) {
    // The sanitizer's allocator maps room of its own, so the address space is left unbounded.
    expectParseInChild(endless, tooLarge(endless));
  } else {
    // Its buffer grows to the cap and one byte, and no further: there is room for that buffer
    // and the half-size one it grows from, not for one that doubled past the cap.
    expectParseInChild(endless, tooLarge(endless), std::nullopt, kCap + kCap / 2 + (size_t{16} << 20));
  }
}

TEST(ParseDeathTest, NoMemoryForTheFileIsAReadFailure) {
  // The sanitizer's allocator stops the process rather than failing the allocation, so only
  // the plain build can see the reader give up.
  if (base::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer stops at a failed allocation";
  TempDir dir;
  const std::string full = dir.write("full.vorn", "");
  if (truncate(full.c_str(), static_cast<off_t>(kCap)) != 0) GTEST_SKIP() << "no sparse files here";
  // The file needs 64 MiB and the child may map 32 MiB more, so the buffer cannot be obtained. The
  // failure has to come back as an ordinary read error instead of ending the process.
  expectParseInChild(full, "dsl: read file: read " + full + ": cannot allocate memory", std::nullopt,
                     kCap / 2);
}

}  // namespace
}  // namespace vorn::dsl
