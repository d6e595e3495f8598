/*
 * These tests compile small YAML contracts into reflex programs and compare the results with
 * pinned fields, error texts, hashes and serialised bytes. The compiler tests parse a contract,
 * pass its tree and meta map to BuildReflexProgram and look at the program that comes back. The
 * condition tests skip the YAML and call the splitter, the form parsers, the rule compiler and its
 * cache directly. Between them they cover the ways a condition window reaches a rule: inline in
 * the when text, from the for field, or from both. Error texts are mostly compared in full, so
 * rewording a message in the compiler means changing the matching row here.
 */
#include "dsl/reflex_compile.h"

#include <gtest/gtest.h>

#include "dsl/contract_reader.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Value;
using reflexspec::CompiledWhen;
using reflexspec::Program;

// Runs both stages, parsing and compiling, and hands on the error of whichever fails. EXPECT_TRUE
// does not stop the function, so the return after it is needed to keep a failed parse from being
// dereferenced.
base::Result<Program> compileText(std::string_view yaml) {
  auto normalized = ParseBytes(yaml);
  EXPECT_TRUE(normalized.ok()) << normalized.error().message();
  if (!normalized.ok()) return std::move(normalized).error();
  return BuildReflexProgram(normalized->Canon, normalized->Meta);
}

// For contracts that must compile. On failure the test is marked failed and goes on with an empty
// Program, so callers that index rules, timers or command rules first assert the size of the list.
Program mustCompile(std::string_view yaml) {
  auto program = compileText(yaml);
  EXPECT_TRUE(program.ok()) << program.error().message();
  if (!program.ok()) return Program{};
  return std::move(program).value();
}

// For contracts that must fail to compile. When one compiles after all, the empty string returned
// also fails the caller's comparison with the wanted text. A contract that does not even parse
// fails the test inside compileText, so a YAML slip in a row does not pass as a compile error.
std::string compileError(std::string_view yaml) {
  auto program = compileText(yaml);
  EXPECT_FALSE(program.ok());
  return program.ok() ? std::string() : program.error().message();
}

// Returns a reference into `meta`, so the program that owns the map has to outlive its use. The
// static empty mapping gives the failure path something valid to refer to; the failure is recorded
// and the test continues.
const Mapping& mapAt(const reflexspec::MetaMap& meta, const std::string& key) {
  static const Mapping kEmpty;
  auto it = meta.find(key);
  if (it == meta.end() || !it->second.isMap()) {
    ADD_FAILURE() << "no mapping under " << key;
    return kEmpty;
  }
  return it->second.asMap();
}

// Gives the marker "<absent>" both for a missing key and for a value that is not a string. That
// keeps them apart from a stored empty string, which VerbSemanticsHelpers expects for a verb with
// no authored text.
std::string textAt(const Mapping& m, std::string_view key) {
  const Value* v = m.find(key);
  return v != nullptr && v->isString() ? v->asString() : "<absent>";
}

std::string textAt(const reflexspec::MetaMap& meta, const std::string& key) {
  auto it = meta.find(key);
  return it != meta.end() && it->second.isString() ? it->second.asString() : "<absent>";
}

// An empty contract still gets a full 64-digit lower-case hexadecimal hash, yet the stable bytes
// show the hash field as empty. The serialised form therefore does not depend on the hash stored
// in the program.
TEST(ReflexCompileTest, ContractWithoutReflexSectionIsVersionOneWithEmptyDemoAndHash) {
  Program program = mustCompile("name: v\n");
  EXPECT_EQ(program.Version, 1u);
  EXPECT_TRUE(program.Rules.empty());
  EXPECT_TRUE(program.Meta.empty());
  EXPECT_EQ(program.Hash.size(), 64u);
  EXPECT_EQ(program.Hash.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(*program.StableBytes(), R"({"version":1,"hash":"","demo":{}})");
}

// Pins the exact field order and which fields are left out. The rule has no window and no
// metadata, and neither shows up, while bool_value is written although it is false.
TEST(ReflexCompileTest, BooleanRuleSerialisesToItsStableForm) {
  Program program = mustCompile(R"(
reflex:
  rules:
    - id: r1
      when: ready == false
      do: restart
)");
  EXPECT_EQ(*program.StableBytes(),
            R"({"version":1,"hash":"","demo":{},"rules":[{"id":"r1","when":{"kind":"boolean","metric":"ready","op":"==","bool_value":false},"do":"restart"}]})");
}

// Keys are chosen by the prefix "dsl.reflex." with its closing dot: "dsl.reflexes.x" shares the
// letters but not the dot and stays out. When no key matches, dsl_reflex_meta is missing
// altogether instead of being an empty map.
TEST(ReflexCompileTest, ReflexFactsOfTheMetaMapAreCopiedUnchanged) {
  Mapping canon;
  std::map<std::string, std::string> meta = {{"dsl.reflex.continuity", "make_before_break"},
                                             {"dsl.reflex.rules.0.continuity", "mbb"},
                                             {"dsl.reflexes.x", "no"},
                                             {"dsl.security.enforce", "no"}};
  auto program = BuildReflexProgram(canon, meta);
  ASSERT_TRUE(program.ok()) << program.error().message();
  const Value& facts = program->Meta.at("dsl_reflex_meta");
  ASSERT_TRUE(facts.isStringMap());
  EXPECT_EQ(facts.asStringMap(),
            (base::StringMap{{"dsl.reflex.continuity", "make_before_break"},
                             {"dsl.reflex.rules.0.continuity", "mbb"}}));

  auto without = BuildReflexProgram(canon, {{"dsl.security.enforce", "no"}});
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(without->Meta.count("dsl_reflex_meta"), 0u);
}

// Four on_command entries give three commands: names are lower-cased with underscores, the number
// becomes text, null becomes "<nil>", and the blank one is dropped. Among the command rules the
// plain text entry is skipped, so the rule with id c2 lands at index 1.
TEST(ReflexCompileTest, DemoCommandsAndCommandRules) {
  Program program = mustCompile(R"(
reflex:
  demo:
    on_command: [Fail Over, 5, null, "  "]
    on_command_rules:
      - command: Scale Out
      - just text
      - command: " Slow Down "
        do: Throttle
        id: c2
        meta: {verb_semantic: old, owner: ops}
)");
  EXPECT_EQ(program.Demo.OnCommand, (std::vector<std::string>{"fail_over", "5", "<nil>"}));
  ASSERT_EQ(program.Demo.OnCommandRules.size(), 2u);
  const reflexspec::CommandRule& plain = program.Demo.OnCommandRules[0];
  EXPECT_EQ(plain.Command, "scale_out");
  // The first command rule has no do, so its verb is taken from the command itself.
  EXPECT_EQ(plain.Do, "scale_out");
  EXPECT_TRUE(plain.Meta.empty());
  const reflexspec::CommandRule& throttle = program.Demo.OnCommandRules[1];
  EXPECT_EQ(throttle.ID, "c2");
  EXPECT_EQ(throttle.Command, "slow_down");
  EXPECT_EQ(throttle.Do, "throttle");
  EXPECT_EQ(textAt(throttle.Meta, "semantic_verb"), "throttle");
  EXPECT_EQ(textAt(throttle.Meta, "effective_execution_verb"), "reroute");
  EXPECT_EQ(textAt(throttle.Meta, "execution_profile"), "low");
  EXPECT_EQ(textAt(throttle.Meta, "owner"), "ops");
  // For a verb that has semantics, an authored verb_semantic key is removed while unrelated keys
  // such as owner stay.
  EXPECT_EQ(throttle.Meta.count("verb_semantic"), 0u);

  const Mapping& semantics = mapAt(program.Meta, "verb_semantics");
  // Of the two compiled commands, throttle alone has semantics to record; scale_out adds no entry.
  ASSERT_EQ(semantics.size(), 1u);
  const Value* entry = semantics.find("throttle");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isMap());
  EXPECT_EQ(textAt(entry->asMap(), "semantic_verb"), "throttle");
  EXPECT_EQ(textAt(entry->asMap(), "effective_execution_verb"), "reroute");
  EXPECT_EQ(textAt(entry->asMap(), "execution_profile"), "low");
}

// Intervals become whole seconds by dropping the fraction, so 1.5s gives 1. The first timer shows
// two spellings side by side: Do holds the canonical snapshot_and_restore, while semantic_verb and
// the key under verb_semantics keep the authored words in lower case, "snap restore".
TEST(ReflexCompileTest, DemoTimers) {
  Program program = mustCompile(R"(
reflex:
  demo:
    on_timer:
      - {every: 90s, do: Snap Restore, id: t1}
      - {every: 1.5s, do: ping}
)");
  ASSERT_EQ(program.Demo.OnTimer.size(), 2u);
  EXPECT_EQ(program.Demo.OnTimer[0].EverySec, 90);
  EXPECT_EQ(program.Demo.OnTimer[0].ID, "t1");
  EXPECT_EQ(program.Demo.OnTimer[0].Do, "snapshot_and_restore");
  EXPECT_EQ(textAt(program.Demo.OnTimer[0].Meta, "semantic_verb"), "snap restore");
  EXPECT_EQ(textAt(program.Demo.OnTimer[0].Meta, "effective_execution_verb"), "snapshot_and_restore");
  EXPECT_EQ(program.Demo.OnTimer[0].Meta.count("execution_profile"), 0u);
  EXPECT_EQ(program.Demo.OnTimer[1].EverySec, 1);
  EXPECT_EQ(program.Demo.OnTimer[1].Do, "ping");
  EXPECT_TRUE(program.Demo.OnTimer[1].Meta.empty());
  EXPECT_NE(mapAt(program.Meta, "verb_semantics").find("snap restore"), nullptr);
}

// Positions in the messages count skipped entries too, so the rule after the plain text is number
// 1. An interval of 30 without a unit is unreadable, whereas 0 is read and then refused for not
// being positive. An interval of 500ms passes that check, is cut to 0 seconds, and is caught later
// by program validation, which explains its different prefix.
TEST(ReflexCompileTest, DemoErrors) {
  struct Case {
    const char* yaml;
    const char* want;  // a prefix when it ends in ": "
  };
  const Case cases[] = {
      {"reflex:\n  demo:\n    on_command_rules: [text, {do: x}]\n",
       "dsl reflex.demo.on_command_rules[1]: missing command"},
      {"reflex:\n  demo:\n    on_timer: [{do: x}]\n", "dsl reflex.demo.on_timer[0]: missing every"},
      {"reflex:\n  demo:\n    on_timer: [{every: 30, do: x}]\n",
       "dsl reflex.demo.on_timer[0]: invalid every=\"30\": "},
      {"reflex:\n  demo:\n    on_timer: [{every: -5s, do: x}]\n",
       "dsl reflex.demo.on_timer[0]: every must be > 0"},
      {"reflex:\n  demo:\n    on_timer: [{every: 0, do: x}]\n",
       "dsl reflex.demo.on_timer[0]: every must be > 0"},
      {"reflex:\n  demo:\n    on_timer: [{every: 5s}]\n", "dsl reflex.demo.on_timer[0]: missing do"},
      {"reflex:\n  demo:\n    on_timer: [{every: 500ms, do: x}]\n",
       "dsl reflex compile: validate program: reflex: demo.on_timer[0] every_sec must be > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    const std::string got = compileError(c.yaml);
    const std::string_view want = c.want;
    // A wanted text ending in ": " leaves the reason after it open, because that part comes from
    // the duration reader; it must still be there. The size test comes first because subtracting 2
    // from a shorter length would wrap around.
    if (want.size() >= 2 && want.substr(want.size() - 2) == ": ") {
      EXPECT_EQ(got.substr(0, want.size()), want) << got;
      EXPECT_GT(got.size(), want.size());
    } else {
      EXPECT_EQ(got, want);
    }
  }
}

// Follows a rule through splitting, form detection and the renaming of metrics. gpu_util and GPU
// both come out as gpu_utilization, bw as bandwidth and Loss as packet_loss, inside expressions as
// well as in the Metric field.
TEST(ReflexCompileTest, RuleConditionForms) {
  struct Case {
    const char* rule;  // YAML lines of one rule, indented by six spaces
    CompiledWhen want;
  };
  auto boolean = [](std::string metric, std::string op, bool value, int64_t window = 0) {
    CompiledWhen w;
    w.Kind = "boolean";
    w.Metric = std::move(metric);
    w.Op = std::move(op);
    w.BoolValue = value;
    w.WindowSec = window;
    return w;
  };
  auto threshold = [](std::string metric, std::string op, std::string value, int64_t window = 0) {
    CompiledWhen w;
    w.Kind = "threshold";
    w.Metric = std::move(metric);
    w.Op = std::move(op);
    w.Value = std::move(value);
    w.WindowSec = window;
    return w;
  };
  auto expression = [](std::string raw) {
    CompiledWhen w;
    w.Kind = "expression";
    w.ExprRaw = std::move(raw);
    return w;
  };
  // An inline window and a for field may both be given when they agree, as in the second row where
  // each says 5m, or 300 seconds. Spacing matters less for booleans than for thresholds:
  // "ready==false" is accepted because the boolean form is cut at the bare operator. An and text
  // makes the whole condition an expression, since the joined text then holds the word AND.
  const Case cases[] = {
      {"when: gpu_utilization > 90 FOR 5m", threshold("gpu_utilization", ">", "90", 300)},
      {"when: gpu_utilization > 90 for 5m\n      for: 5m", threshold("gpu_utilization", ">", "90", 300)},
      {"when: gpu_util > 90\n      for: 2m", threshold("gpu_utilization", ">", "90", 120)},
      {"when: \"GPU \xE2\x89\xA5 90\"", threshold("gpu_utilization", ">=", "90")},
      {"when: bw <  10   mbps", threshold("bandwidth", "<", "10 mbps")},
      {"when: ready == TRUE", boolean("ready", "==", true)},
      {"when: ready==false", boolean("ready", "==", false)},
      {"when: ready != false for 30s", boolean("ready", "!=", false, 30)},
      {"when: a > 1\n      and: b < 2", expression("a > 1 AND b < 2")},
      {"when: a > 1 for 1m\n      and: Loss > 0.5", [&] {
         // The expression helper takes no window, so it is set by hand. The inline 1m is split off
         // the when text before the and text is appended, which is how its 60 seconds survive on
         // an expression.
         CompiledWhen w = expression("a > 1 AND packet_loss > 0.5");
         w.WindowSec = 60;
         return w;
       }()},
      {"when: a > 1 or Loss > 2", expression("a > 1 OR packet_loss > 2")},
      {"when: idle", expression("idle")},
      // Two markers: the form parser sees the first, its window replaced by the trailing one.
      {"when: a > 1 for 10s for 20s", threshold("a", ">", "1", 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string yaml = "telemetry:\n  metrics: [gpu_util, ready, bw, a, b, loss, idle]\n"
                       "reflex:\n  rules:\n    - id: r1\n      do: restart\n      ";
    // The YAML so far ends in the indentation of a rule field, so the first line of a row
    // continues it directly. Any further line in a row has to bring its own six spaces.
    yaml.append(c.rule).append("\n");
    Program program = mustCompile(yaml);
    ASSERT_EQ(program.Rules.size(), 1u);
    const CompiledWhen& got = program.Rules[0].When;
    EXPECT_EQ(got.Kind, c.want.Kind);
    EXPECT_EQ(got.Metric, c.want.Metric);
    EXPECT_EQ(got.Op, c.want.Op);
    EXPECT_EQ(got.Value, c.want.Value);
    EXPECT_EQ(got.WindowSec, c.want.WindowSec);
    EXPECT_EQ(got.BoolValue, c.want.BoolValue);
    EXPECT_EQ(got.ExprRaw, c.want.ExprRaw);
  }
}

// Errors found while compiling a rule name its position in the list and, once known, its id. Those
// found when the finished program is validated carry the "validate program" prefix instead.
TEST(ReflexCompileTest, RuleErrors) {
  struct Case {
    const char* rules;  // the YAML value of reflex.rules
    const char* want;
  };
  // The id 7 and the text " 7" collide because both are compared as trimmed text. A window on the
  // and text is read before it is refused, so 0s there reports the bad duration and 5s the
  // misplaced window. Neither "ready >= true" nor "a>90" fits a simple form, so compileWhen passes
  // both on as expressions, and validation is what rejects them.
  const Case cases[] = {
      {"[{when: a > 1, do: x}]", "dsl reflex.rules[0]: missing id"},
      {"[{id: \"  \", when: a > 1, do: x}]", "dsl reflex.rules[0]: missing id"},
      {"[{id: null, when: a > 1, do: x}]", "dsl reflex.rules[0]: missing id"},
      {"[{id: 7, when: \" a > 1 \", do: x}, {id: \" 7\", when: a > 2, do: y}]",
       "dsl reflex compile: validate program: reflex: duplicate rule id \"7\""},
      {"[text, {id: r2, do: x}]", "dsl reflex.rules[1] id=\"r2\": missing when"},
      {"[{id: r1, when: a > 1}]", "dsl reflex.rules[0] id=\"r1\": missing do/then.action"},
      {"[{id: r1, when: a > 1, then: {params: {x: 1}}}]",
       "dsl reflex.rules[0] id=\"r1\": missing do/then.action"},
      {"[{id: r1, when: a > 1 for 5m, for: 10m, do: x}]",
       "dsl reflex.rules[0] id=\"r1\": conflicting condition windows: when specifies 300s but for "
       "specifies 600s"},
      {"[{id: r1, when: a > 1 for 1500ms, do: x}]",
       "dsl reflex.rules[0] id=\"r1\": invalid inline condition window: duration \"1500ms\" cannot "
       "be represented as whole seconds"},
      {"[{id: r1, when: a > 1, for: 0s, do: x}]",
       "dsl reflex.rules[0] id=\"r1\": invalid for value \"0s\": duration must be greater than zero"},
      {"[{id: r1, when: a > 1, and: b < 2 for 5s, do: x}]",
       "dsl reflex.rules[0] id=\"r1\": and condition must not declare its own window of 5s; use the "
       "rule-level for field"},
      {"[{id: r1, when: a > 1, and: b < 2 for 0s, do: x}]",
       "dsl reflex.rules[0] id=\"r1\": invalid and condition window: duration must be greater than "
       "zero"},
      {"[{id: r1, when: ready >= true, do: x}]",
       "dsl reflex compile: validate program: reflex: rule \"r1\" when.expression invalid: boolean "
       "condition \"ready >= true\" supports only == or !="},
      {"[{id: r1, when: a>90, do: x}]",
       "dsl reflex compile: validate program: reflex: rule \"r1\" when.expression invalid: "
       "comparison operators must be surrounded by spaces in \"a>90\""},
      {"[{id: r1, when: {a: 1}, do: x}]",
       "dsl reflex compile: validate program: reflex: rule \"r1\" when.expression invalid: "
       "condition atom \"map[a:1]\" has an invalid observable name"},
      {"[{id: r1, when: a > 1, do: x}, {id: r1, when: a > 2, do: y}]",
       "dsl reflex compile: validate program: reflex: duplicate rule id \"r1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    std::string yaml = "reflex:\n  rules: ";
    yaml.append(c.rules).append("\n");
    EXPECT_EQ(compileError(yaml), c.want);
  }
}

// The first rule sets the same key in params and meta to show which one wins; the second has both
// a do and a then.action, and do wins.
TEST(ReflexCompileTest, ParametersMetadataAndVerbSemantics) {
  Program program = mustCompile(R"(
reflex:
  rules:
    - id: move
      when: a > 1
      then: {action: Reroute, params: {target: b, action_params: p, weight: 2}}
      meta: {target: a, verb_semantic: kept}
    - id: snap
      when: a > 2
      do: Snapshot Restore
      then: {action: ignored}
      meta: {semantic_verb: authored, verb_semantic: dropped}
)");
  ASSERT_EQ(program.Rules.size(), 2u);
  const reflexspec::CompiledRule& move = program.Rules[0];
  EXPECT_EQ(move.Do, "reroute");
  // Parameters are copied one by one into the rule's metadata, but an authored meta key is kept:
  // target stays "a" here, and the parameter's "b" is found under action_params.
  EXPECT_EQ(textAt(move.Meta, "target"), "a");
  EXPECT_EQ(move.Meta.at("weight"), Value(2));
  const Mapping& params = mapAt(move.Meta, "action_params");
  EXPECT_EQ(textAt(params, "target"), "b");
  // A parameter that is itself called action_params does not replace the mapping of that name; it
  // is kept as an entry inside it, which makes three entries with target and weight.
  EXPECT_EQ(textAt(params, "action_params"), "p");
  EXPECT_EQ(params.size(), 3u);
  // A verb without semantics leaves the authored verb_semantic key alone.
  EXPECT_EQ(textAt(move.Meta, "verb_semantic"), "kept");
  EXPECT_EQ(move.Meta.count("semantic_verb"), 0u);

  const reflexspec::CompiledRule& snap = program.Rules[1];
  EXPECT_EQ(snap.Do, "snapshot_and_restore");
  // The authored semantic_verb gives way to the computed one, unlike ordinary metadata keys, which
  // win over parameters.
  EXPECT_EQ(textAt(snap.Meta, "semantic_verb"), "snapshot restore");
  EXPECT_EQ(textAt(snap.Meta, "effective_execution_verb"), "snapshot_and_restore");
  EXPECT_EQ(snap.Meta.count("verb_semantic"), 0u);
  // No action_params mapping is added when then holds no params.
  EXPECT_EQ(snap.Meta.count("action_params"), 0u);

  const Mapping& semantics = mapAt(program.Meta, "verb_semantics");
  ASSERT_EQ(semantics.size(), 1u);
  const Value* entry = semantics.find("snapshot restore");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(textAt(entry->asMap(), "effective_execution_verb"), "snapshot_and_restore");
}

// The nested mapping has a number as its key. The error comes from the hash step and not from
// validation, and the words after the prefix are left open.
TEST(ReflexCompileTest, RuleMetadataThatCannotBeEncodedFailsTheHash) {
  const std::string got = compileError(R"(
reflex:
  rules:
    - id: r1
      when: a > 1
      do: x
      meta: {nested: {1: a}}
)");
  const std::string prefix = "dsl reflex compile: compute program hash: ";
  EXPECT_EQ(got.substr(0, prefix.size()), prefix) << got;
}

TEST(ReflexCompileTest, VerbSemanticsHelpers) {
  reflexspec::MetaMap rule = {{"verb_semantic", Value("x")}};
  weldRuleVerbSemantic(rule, "  ", "", "");
  EXPECT_EQ(rule.size(), 1u);  // nothing without a verb
  weldRuleVerbSemantic(rule, "Fail Over", "fail_over", "");
  EXPECT_EQ(rule.size(), 1u);  // nothing for a verb without semantics

  // A value under verb_semantics that is not a mapping is replaced by one instead of making the
  // merge fail.
  reflexspec::MetaMap program = {{"verb_semantics", Value("not a mapping")}};
  // With no authored text the entry is keyed by the verb, and its semantic_verb stays an empty
  // string.
  mergeProgramVerbSemantic(program, "", "snapshot_and_restore", "clone_then_switch_then_decay");
  const Mapping& semantics = mapAt(program, "verb_semantics");
  const Value* entry = semantics.find("snapshot_and_restore");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(textAt(entry->asMap(), "semantic_verb"), "");
  EXPECT_EQ(textAt(entry->asMap(), "effective_execution_verb"), "snapshot_and_restore");
}

// The last marker wins, so "a > 1 for 1m for 1h30m" yields 3600 + 1800 = 5400 seconds and leaves
// the first window in the condition. "format" holds the letters but not the spaces around them.
// The last row puts multi-byte letters before the marker, where the cut must still fall at the
// right byte.
TEST(ReflexConditionTest, SplitTrailingWhenWindow) {
  struct Case {
    const char* text;
    const char* condition;
    int64_t window;
    bool found;
  };
  const Case cases[] = {
      {"  ", "", 0, false},
      {"a > 1", "a > 1", 0, false},
      {" a > 1 FoR 90s ", "a > 1", 90, true},
      {"a > 1 for 1m for 1h30m", "a > 1 for 1m", 5400, true},
      {"format > 1", "format > 1", 0, false},
      {"\xC3\x89t\xC3\xA9 > 1 for 1m", "\xC3\x89t\xC3\xA9 > 1", 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = splitTrailingWhenWindow(c.text);
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got->Condition, c.condition);
    EXPECT_EQ(got->WindowSec, c.window);
    EXPECT_EQ(got->Found, c.found);
  }
  // Text after a marker that is no duration is an error here, whereas the form parsers answer the
  // same input with no form at all.
  auto bad = splitTrailingWhenWindow("a > 1 for soon");
  EXPECT_FALSE(bad.ok());
}

TEST(ReflexConditionTest, CompileCacheGivesTheUncachedConditionPerThreeTexts) {
  struct Case {
    const char* when;
    const char* andText;
    const char* forText;
  };
  // Triples that differ only in where one text ends and the next begins must not share a
  // result; errors are kept like conditions.
  const Case cases[] = {
      {"gpu > 1", "", ""},
      {"gpu > 1", "", "30s"},
      {"gpu > 1 for 1m", "", "30s"},
      {"gpu > 1 for 1m", "", ""},
      {"gpu", "> 1", ""},
      {"gpu > ", "1", ""},
      {"gpu > 1", "3", "0s"},
      {"gpu > 1", "temp < 2", ""},
      {"gpu > 1 AND temp < 2", "", ""},
      {"gpu > 1", "temp < 2 for 5s", ""},
      {"gpu > 1", "", "soon"},
      {"ready", "", ""},
  };
  // Joined end to end, the texts "gpu > 1", "", "30s" and "gpu > 1", "3", "0s" are the same
  // characters, yet the first is a threshold with a 30-second window and the second an error for
  // its zero window. A cache key made by plain joining would mix them up.
  TelemetryExpressionCache cache;
  // The second pass puts the same questions to the same cache, so an answer it has kept is
  // compared with a fresh compile as well as the first one.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.when) + "|" + c.andText + "|" + c.forText);
      auto want = compileRuleWhen(c.when, c.andText, c.forText);
      auto got = cache.ruleCondition(c.when, c.andText, c.forText);
      ASSERT_EQ(got.ok(), want.ok());
      if (!want.ok()) {
        EXPECT_EQ(got.error().message(), want.error().message());
        // A failed result holds no condition, so the field comparisons below have to be skipped.
        continue;
      }
      EXPECT_EQ(got->Kind, want->Kind);
      EXPECT_EQ(got->Metric, want->Metric);
      EXPECT_EQ(got->Op, want->Op);
      EXPECT_EQ(got->Value, want->Value);
      EXPECT_EQ(got->WindowSec, want->WindowSec);
      EXPECT_EQ(got->BoolValue, want->BoolValue);
      EXPECT_EQ(got->ExprRaw, want->ExprRaw);
    }
  }
}

// These parsers take text whose spacing and glyphs are already normalised, and they answer an
// unfit text with no value instead of an error. compileWhen relies on that to fall back to an
// expression.
TEST(ReflexConditionTest, FormParsers) {
  // Boolean form.
  auto b = parseBooleanWhen("ready != False");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Metric, "ready");
  // The negation is kept as written: "ready != False" is not turned into "ready == true".
  EXPECT_EQ(b->Op, "!=");
  EXPECT_FALSE(b->Value);
  // The operator is found, but nothing stands before it, and an empty metric gives no form.
  EXPECT_FALSE(parseBooleanWhen("== true").has_value());
  EXPECT_FALSE(parseBooleanWhen("ready == yes").has_value());
  EXPECT_FALSE(parseBooleanWhen("ready == true for 0s").has_value());
  EXPECT_FALSE(parseBooleanWhen("ready == true for soon").has_value());
  auto windowed = parseBooleanWhen("ready == true for 1500ms");
  ASSERT_TRUE(windowed.has_value());
  EXPECT_EQ(windowed->WindowSec, 1);  // truncated toward zero

  // Threshold form.
  auto t = parseThresholdWhen("gpu >= 90 for 1m");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->Metric, "gpu");
  EXPECT_EQ(t->Op, ">=");
  EXPECT_EQ(t->Value, "90");
  EXPECT_EQ(t->WindowSec, 60);
  // A boolean literal in any letter case ends the threshold search, so such a condition does not
  // turn into a threshold that compares with the text "TRUE".
  EXPECT_FALSE(parseThresholdWhen("gpu >= TRUE").has_value());
  EXPECT_FALSE(parseThresholdWhen("a > 1 AND b > 2").has_value());
  EXPECT_FALSE(parseThresholdWhen("gpu>90").has_value());
  // Here " > " occurs twice, so the text does not split into exactly two parts, and none of the
  // other operators is present. With "a > 1 < 2" each operator occurs once; " > " is tried before
  // " < ", which gives the metric "a" and the value "1 < 2".
  EXPECT_FALSE(parseThresholdWhen("a > 1 > 2").has_value());
  // Two pieces under a later operator still make a threshold.
  auto later = parseThresholdWhen("a > 1 < 2");
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->Op, ">");
  EXPECT_EQ(later->Value, "1 < 2");

  // The text is cut at white space, tabs included, and whole words are compared. That is why
  // "band" and "order" do not count although they contain the letters.
  EXPECT_TRUE(telemetryExpressionHasLogicalOperator("a OR b"));
  EXPECT_TRUE(telemetryExpressionHasLogicalOperator("a\tAnd b"));
  EXPECT_FALSE(telemetryExpressionHasLogicalOperator("band > order"));
}

// Normalising has to come before form detection, because a threshold operator is matched with
// exactly one space on each side. The tab, the run of spaces and the full-width sign all reduce to
// "gpu > 90".
TEST(ReflexConditionTest, CompileWhenNormalisesSpacingAndGlyphs) {
  CompiledWhen w = compileWhen("  gpu\t\xEF\xBC\x9E   90  ");
  EXPECT_EQ(w.Kind, "threshold");
  EXPECT_EQ(w.Metric, "gpu");
  EXPECT_EQ(w.Op, ">");
  CompiledWhen e = compileWhen("a > 1\tor  b");
  EXPECT_EQ(e.Kind, "expression");
  EXPECT_EQ(e.ExprRaw, "a > 1 or b");  // canonical case comes later, with the rule's telemetry
  // An expression leaves compileWhen with no window; compileRuleWhen sets it afterwards from the
  // for field or the inline window.
  EXPECT_EQ(e.WindowSec, 0);
}

// The sample mixes spellings on purpose: gpu, gpu_util and GPU all mean one observable, so its
// metric, signal and baseline entries have to meet. In a raw string the escape for the
// greater-or-equal sign stays as typed, and the YAML reader decodes it inside the quoted text.
constexpr std::string_view kContract = R"(
name: edge
telemetry:
  metrics:
    - {name: gpu, id: 7, kind: Gauge, meta: {unit: percent}}
    - bw
  signals:
    gpu_util: {source: dcgm, scope: node}
    loss: 3
  baselines:
    GPU: "< 80"
  drift:
    hot: {when: "GPU \u2265 95", for: 2m, severity: high}
reflex:
  demo:
    on_command: [Fail Over]
    on_timer: [{every: 1m, do: throttle, id: heartbeat}]
  rules:
    - id: cool
      when: gpu_util > 90 for 5m
      then: {action: Throttle, params: {profile: low, max: 3}}
      meta: {owner: ops, tier: 1, extra: {b: 2, a: 1}}
    - id: heal
      when: hot
      and: Loss > 0.5
      do: snap restore
)";

// The same contract with every rule's metadata keys (and nested keys) written in another order.
constexpr std::string_view kContractReordered = R"(
name: edge
telemetry:
  metrics:
    - {name: gpu, id: 7, kind: Gauge, meta: {unit: percent}}
    - bw
  signals:
    gpu_util: {source: dcgm, scope: node}
    loss: 3
  baselines:
    GPU: "< 80"
  drift:
    hot: {when: "GPU \u2265 95", for: 2m, severity: high}
reflex:
  demo:
    on_command: [Fail Over]
    on_timer: [{every: 1m, do: throttle, id: heartbeat}]
  rules:
    - id: cool
      when: gpu_util > 90 for 5m
      then: {action: Throttle, params: {max: 3, profile: low}}
      meta: {extra: {a: 1, b: 2}, tier: 1, owner: ops}
    - id: heal
      when: hot
      and: Loss > 0.5
      do: snap restore
)";

// Compiles the sample and checks the result field by field, then checks its hash: unchanged when
// the contract is compiled again or its metadata keys are reordered, different when a metadata
// value changes.
TEST(ReflexCompileTest, ContractCompilesToOneStableProgram) {
  auto normalized = ParseBytes(kContract);
  ASSERT_TRUE(normalized.ok()) << normalized.error().message();
  auto contract = ExtractTelemetryContract(normalized->Canon, normalized->Meta);
  ASSERT_TRUE(contract.ok()) << contract.error().message();
  auto program = BuildReflexProgram(normalized->Canon, normalized->Meta);
  ASSERT_TRUE(program.ok()) << program.error().message();

  // Observables merged by name and sorted; the signal's source joins the metric's identifier.
  ASSERT_EQ(program->Signals.size(), 3u);
  // Four declarations give three signals, because gpu and gpu_util are one observable. The
  // positions follow the sorted canonical names and not the order in the contract.
  EXPECT_EQ(program->Signals[0].Name, "bandwidth");
  EXPECT_EQ(program->Signals[1].Name, "gpu_utilization");
  EXPECT_EQ(program->Signals[1].ID, 7u);
  EXPECT_EQ(program->Signals[1].Kind, "gauge");
  EXPECT_EQ(program->Signals[1].Source, "dcgm");
  EXPECT_EQ(program->Signals[1].Scope, "node");
  EXPECT_EQ(program->Signals[2].Name, "packet_loss");
  // The contract writes this signal as a bare "loss: 3", and the number is taken as its
  // identifier.
  EXPECT_EQ(program->Signals[2].ID, 3u);
  ASSERT_EQ(program->Drifts.size(), 1u);
  EXPECT_EQ(program->Drifts[0].When, "gpu_utilization >= 95");
  EXPECT_EQ(program->Drifts[0].ForSec, 120);

  ASSERT_EQ(program->Rules.size(), 2u);
  EXPECT_EQ(program->Rules[0].When.Metric, "gpu_utilization");
  EXPECT_EQ(program->Rules[0].When.WindowSec, 300);
  EXPECT_EQ(program->Rules[0].Do, "throttle");
  // Do keeps the authored throttle, while the verb it is carried out as stands in the metadata.
  EXPECT_EQ(textAt(program->Rules[0].Meta, "effective_execution_verb"), "reroute");
  EXPECT_EQ(program->Rules[0].Meta.at("max"), Value(3));
  EXPECT_EQ(program->Rules[1].When.ExprRaw, "hot AND packet_loss > 0.5");
  EXPECT_EQ(program->Rules[1].Do, "snapshot_and_restore");

  // Every telemetry reference is canonical as built: making them canonical again changes nothing
  // the hash is taken over.
  Program canonicalAgain = *program;
  // Works in place, hence the copy: the original has to stay as built for the comparison.
  CanonicalizeProgramTelemetryReferences(canonicalAgain);
  EXPECT_EQ(*canonicalAgain.StableBytes(), *program->StableBytes());

  const std::string hash = program->Hash;
  EXPECT_EQ(hash.size(), 64u);
  auto again = BuildReflexProgram(normalized->Canon, normalized->Meta);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->Hash, hash);

  auto reordered = ParseBytes(kContractReordered);
  ASSERT_TRUE(reordered.ok());
  auto reorderedProgram = BuildReflexProgram(reordered->Canon, reordered->Meta);
  ASSERT_TRUE(reorderedProgram.ok()) << reorderedProgram.error().message();
  // Equal hashes alone would not show where two programs differ, so the bytes are compared too.
  EXPECT_EQ(reorderedProgram->Hash, hash);
  EXPECT_EQ(*reorderedProgram->StableBytes(), *program->StableBytes());

  // A changed metadata value changes the hash.
  std::string changed(kContract);
  // The replacement covers the seven characters of "tier: 1", which occur once in the sample. If
  // that text were edited away, find would return npos and replace would throw, so the sample and
  // this line have to change together.
  changed.replace(changed.find("tier: 1"), 7, "tier: 2");
  auto changedNormalized = ParseBytes(changed);
  ASSERT_TRUE(changedNormalized.ok());
  auto changedProgram = BuildReflexProgram(changedNormalized->Canon, changedNormalized->Meta);
  ASSERT_TRUE(changedProgram.ok());
  EXPECT_NE(changedProgram->Hash, hash);
}

// The words after the common prefix name the stage that failed. A list in place of the telemetry
// mapping is caught while the contract is extracted, whereas the identifiers 3 and 4 for the same
// name x clash when the contract is applied to the program.
TEST(ReflexCompileTest, TelemetryErrorsCarryTheCompilerPrefix) {
  EXPECT_EQ(compileError("telemetry: [a]\n"),
            "dsl reflex compile: extract telemetry contract: dsl telemetry: must be a mapping/object");
  EXPECT_EQ(compileError("telemetry:\n  metrics: [{name: x, id: 3}]\n  signals: [{name: x, id: 4}]\n"),
            "dsl reflex compile: apply telemetry contract: dsl telemetry contract: signal \"x\" "
            "conflicts with another observable declaration: metric ID mismatch: 3 != 4");
}

}  // namespace
}  // namespace vorn::dsl
