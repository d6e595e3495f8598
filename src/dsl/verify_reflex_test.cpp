/*
 * Checks the reflex verifier by the exact text it returns, where an empty string means that
 * manifest and program agree. Small builders make the two sides by hand: a manifest rule holds its
 * condition as source text, a program rule holds it already compiled, and Pair runs the verifier
 * over both. Tables of cases then change one side and name the message expected. The last tests
 * instead write a YAML contract, emit the manifest and build the program from the same parsed
 * result, and compare those.
 */
#include "dsl/verify_reflex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dsl/contract_reader.h"
#include "dsl/emit_manifest.h"
#include "dsl/reflex_compile.h"
#include "dsl/telemetry_projection.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Status;
using base::Value;

// Success becomes the empty string, so a single EXPECT_EQ checks both that the verifier passed
// and, when it should not, what it said. ok() is tested first because the error is read on failure
// alone.
std::string messageOf(const Status& st) { return st.ok() ? "" : st.error().message(); }

// And, For, Params and Meta keep their defaults; a test that needs them sets them on the returned
// rule. The condition stays source text because the verifier compiles it itself.
manifest::ReflexRuleSpec manifestRule(std::string id, std::string when, std::string action) {
  manifest::ReflexRuleSpec r;
  r.ID = std::move(id);
  r.When = std::move(when);
  r.Then.Action = std::move(action);
  return r;
}

// The compiled form of a plain comparison. The window is in whole seconds, so a manifest "for 5m"
// needs 300 here, and 0 stands for no window. BoolValue and ExprRaw stay unset, which is why the
// views of these conditions end in "||".
reflexspec::CompiledWhen threshold(std::string metric, std::string op, std::string value, int64_t window = 0) {
  reflexspec::CompiledWhen w;
  w.Kind = "threshold";
  w.Metric = std::move(metric);
  w.Op = std::move(op);
  w.Value = std::move(value);
  w.WindowSec = window;
  return w;
}

// The verb must be given in its normalized form: the verifier normalizes the manifest's action but
// merely trims this one, so "Re Route" there needs "re_route" here.
reflexspec::CompiledRule programRule(std::string id, reflexspec::CompiledWhen when, std::string verb) {
  reflexspec::CompiledRule r;
  r.ID = std::move(id);
  r.When = std::move(when);
  r.Do = std::move(verb);
  return r;
}

// A manifest section and a program holding the given rules.
struct Pair {
  manifest::ReflexSection section;
  reflexspec::Program program;
  // No cache is passed, so the manifest condition is compiled anew and both conditions are
  // compared through canonical copies rather than read in place from a cache.
  std::string verify() const { return messageOf(VerifyManifestProgramReflex(&section, &program)); }
};

Pair onePair(manifest::ReflexRuleSpec m, reflexspec::CompiledRule p) {
  Pair pair;
  pair.section.Rules.push_back(std::move(m));
  pair.program.Rules.push_back(std::move(p));
  return pair;
}

TEST(CanonicalReflexViewTest, ConditionAndParameterViews) {
  reflexspec::CompiledWhen boolean;
  boolean.Kind = "boolean";
  boolean.Metric = "ready";
  boolean.Op = "==";
  // A false value is still a value: the view writes "false" when the optional is set and leaves
  // the field empty when it is not. Value is unset here, hence the "||" between "==" and the
  // window 0.
  boolean.BoolValue = false;
  EXPECT_EQ(canonicalCompiledWhenView(boolean), "boolean|ready|==||0|false|");
  // The metric is trimmed and its alias resolved, so " GPU " gives gpu_utilization, and " 90 "
  // loses its spaces.
  EXPECT_EQ(canonicalCompiledWhenView(threshold(" GPU ", ">", " 90 ", 300)), "threshold|gpu_utilization|>|90|300||");
  reflexspec::CompiledWhen expr;
  expr.Kind = "expression";
  expr.ExprRaw = "gpu_util > 1  and  ready == true";
  // Metric, op and value are empty, which gives the four bars before the window 0. Inside the
  // expression the alias is replaced, the spacing is collapsed and "and" becomes "AND".
  EXPECT_EQ(canonicalCompiledWhenView(expr), "expression||||0||gpu_utilization > 1 AND ready == true");

  // Trimming comes before ordering, so " b " sorts as "b" after "a"; the entry whose value is only
  // spaces is dropped.
  EXPECT_EQ(canonicalStringMapView(canonicalStringMap({{" b ", " 2 "}, {"a", "1"}, {"blank", "  "}})), "[a=1;b=2]");
  // A map left with no entries becomes none, so it gives the same view as having no parameters at
  // all.
  EXPECT_EQ(canonicalStringMapView(canonicalStringMap({{"blank", ""}})), "[]");
  EXPECT_EQ(canonicalStringMapView(std::nullopt), "[]");

  Mapping params;
  params.set("target", Value(" b "));
  // A number takes part through its default text, so the integer 3 reads as "3". The view puts
  // count before target although target was set first.
  params.set("count", Value(int64_t{3}));
  params.set("none", Value(""));
  reflexspec::MetaMap meta;
  meta["action_params"] = Value(params);
  EXPECT_EQ(canonicalStringMapView(canonicalRuleActionParams(meta)), "[count=3;target=b]");
  meta["action_params"] = Value("not a mapping");
  EXPECT_FALSE(canonicalRuleActionParams(meta).has_value());
  EXPECT_FALSE(canonicalRuleActionParams({}).has_value());
}

TEST(VerifyManifestProgramReflexTest, MatchingRulesPass) {
  // A null section counts as zero rules, which matches a program without rules.
  const reflexspec::Program empty;
  EXPECT_EQ(messageOf(VerifyManifestProgramReflex(nullptr, &empty)), "");

  // Aliased metric names and an inline window compare equal to the compiled program rule.
  Pair aliased = onePair(manifestRule("hot", "gpu_util > 90 for 5m", "Re Route"),
                         programRule("hot", threshold("gpu_utilization", ">", "90", 300), "re_route"));
  // The inline "for 5m" compiles to 300 seconds, gpu_util resolves to gpu_utilization, and "Re
  // Route" normalizes to re_route.
  EXPECT_EQ(aliased.verify(), "");

  // And-conditions with a rule-level window; parameters that are blank on either side are dropped.
  manifest::ReflexRuleSpec m = manifestRule(" pair ", "a > 1", "clone");
  // When and And are joined into one expression, "a > 1 AND b < 2", and For supplies its window of
  // 30 seconds. The spaces around the manifest identifier are trimmed before the rules are paired.
  m.And = "b < 2";
  m.For = "30s";
  m.Then.Params = {{"target", "edge"}, {"note", " "}};
  m.Meta = {{"owner", "ops"}, {"limit", "3"}, {"flag", "true"}};
  reflexspec::CompiledWhen expr;
  expr.Kind = "expression";
  expr.ExprRaw = "a > 1 AND b < 2";
  expr.WindowSec = 30;
  reflexspec::CompiledRule p = programRule("pair", expr, "clone");
  Mapping params;
  params.set("target", Value("edge"));
  params.set("empty", Value(""));
  p.Meta["action_params"] = Value(params);
  // The manifest has no such metadata key. That passes because the check walks the manifest's keys
  // and looks them up in the program, so extra program keys are not reported.
  p.Meta["target"] = Value("edge");
  p.Meta["owner"] = Value("ops");
  // Scalars compare by text, so this integer equals the manifest's "3", and the true below equals
  // "true".
  p.Meta["limit"] = Value(int64_t{3});
  p.Meta["flag"] = Value(true);
  Pair full = onePair(m, p);
  EXPECT_EQ(full.verify(), "");

  // Parameters authored under then.params and metadata.action_params reach both sides as one union.
  manifest::ReflexRuleSpec both = manifestRule("u", "gpu > 1", "reroute");
  both.Then.Params = {{"target", "a"}, {"x", "c"}};
  // The trailing underscore is needed because union is a C++ keyword.
  reflexspec::CompiledRule union_ = programRule("u", threshold("gpu_utilization", ">", "1"), "reroute");
  Mapping merged;
  merged.set("target", Value("a"));
  merged.set("x", Value("c"));
  union_.Meta["action_params"] = Value(merged);
  EXPECT_EQ(onePair(both, union_).verify(), "");
}

TEST(VerifyManifestProgramReflexTest, CountsAndIdentifiers) {
  const std::string prefix = "dsl reflex E2 verification: ";
  EXPECT_EQ(messageOf(VerifyManifestProgramReflex(nullptr, nullptr)), prefix + "reflex program is nil");

  reflexspec::Program one;
  one.Rules.push_back(programRule("a", threshold("x", ">", "1"), "clone"));
  // The count is compared before the identifiers. The cases below therefore give both sides
  // equally many rules; otherwise this message would hide the one they expect.
  EXPECT_EQ(messageOf(VerifyManifestProgramReflex(nullptr, &one)), prefix + "rule count mismatch: manifest=0 program=1");

  struct Case {
    std::vector<std::string> manifestIDs;
    std::vector<std::string> programIDs;
    std::string want;
  };
  // In these cases the two lists differ at some position, which leads the verifier to sort both
  // and walk them together. The manifest's identifiers are checked before the program's. For b, a,
  // b, blank, a the repeat at index 2 comes before the blank at 3, so "b" is reported; with the
  // blank moved to 2, the scan stops there having seen no repeat.
  const Case cases[] = {
      {{"a", " "}, {"a", "b"}, "manifest rule[1] has empty id"},
      {{"a", " a "}, {"a", "b"}, R"(duplicate manifest rule id "a")"},
      // The first rule in order with either fault is the one reported.
      {{"b", "a", "b", " ", "a"}, {"a", "b", "c", "d", "e"}, R"(duplicate manifest rule id "b")"},
      {{"b", "a", " ", "b", "a"}, {"a", "b", "c", "d", "e"}, "manifest rule[2] has empty id"},
      {{"c", "a", "b"}, {"b", "c", "b"}, R"(duplicate program rule id "b")"},
      {{"a", "b"}, {"", "b"}, "program rule[0] has empty id"},
      {{"a", "b"}, {"b", "b"}, R"(duplicate program rule id "b")"},
      {{"a", "b"}, {"a", "c"}, R"(manifest rule "b" is missing from reflex program)"},
  };
  // The rules share one condition and one verb, so nothing but their identifiers can make the
  // verifier fail.
  for (const Case& c : cases) {
    Pair pair;
    for (const std::string& id : c.manifestIDs) pair.section.Rules.push_back(manifestRule(id, "x > 1", "clone"));
    for (const std::string& id : c.programIDs) pair.program.Rules.push_back(programRule(id, threshold("x", ">", "1"), "clone"));
    EXPECT_EQ(pair.verify(), prefix + c.want) << c.want;
  }
}

// The verifier checks condition, action, parameters and metadata in that order and stops at the
// first difference. A case for a later step must therefore agree in the earlier ones, or its
// message would not be reached.
TEST(VerifyManifestProgramReflexTest, RuleDifferences) {
  struct Case {
    const char* name;
    manifest::ReflexRuleSpec manifest;
    reflexspec::CompiledRule program;
    std::string want;
  };
  std::vector<Case> cases;
  {
    Case c{"condition", manifestRule("r", "ready == false", "clone"),
           programRule("r", threshold("gpu_utilization", ">", "90"), "clone"),
           "condition mismatch: manifest=boolean|ready|==||0|false| program=threshold|gpu_utilization|>|90|0||"};
    cases.push_back(c);
  }
  {
    // 1500ms is one and a half seconds, which a window in whole seconds cannot hold. Compiling the
    // manifest condition fails, so the program's condition is not compared.
    Case c{"window", manifestRule("r", "x > 1 for 1500ms", "clone"), programRule("r", threshold("x", ">", "1"), "clone"),
           R"(compile manifest condition: invalid inline condition window: duration "1500ms" cannot be represented as whole seconds)"};
    cases.push_back(c);
  }
  {
    Case c{"empty action", manifestRule("r", "x > 1", "  "), programRule("r", threshold("x", ">", "1"), "clone"),
           "manifest action is empty or invalid"};
    cases.push_back(c);
  }
  {
    // "Clone" is shown as "clone" because the message quotes the normalized verb, not the text as
    // authored.
    Case c{"action", manifestRule("r", "x > 1", "Clone"), programRule("r", threshold("x", ">", "1"), "reroute"),
           R"(action mismatch: manifest="clone" program="reroute")"};
    cases.push_back(c);
  }
  {
    Case c{"parameters", manifestRule("r", "x > 1", "clone"), programRule("r", threshold("x", ">", "1"), "clone"),
           "action parameter mismatch: manifest=[] program=[target=b]"};
    Mapping params;
    params.set("target", Value("b"));
    c.program.Meta["action_params"] = Value(params);
    cases.push_back(c);
  }
  {
    // A throttle rule's compiled metadata carries its own semantic verb.
    Case c{"metadata value", manifestRule("r", "x > 1", "reroute"), programRule("r", threshold("x", ">", "1"), "reroute"),
           R"(metadata mismatch for "semantic_verb": manifest="x" program="throttle")"};
    c.manifest.Meta = {{"semantic_verb", "x"}};
    c.program.Meta["semantic_verb"] = Value("throttle");
    cases.push_back(c);
  }
  {
    Case c{"metadata key", manifestRule("r", "x > 1", "reroute"), programRule("r", threshold("x", ">", "1"), "reroute"),
           R"(metadata key "verb_semantic" is present in manifest but missing from reflex program)"};
    // The blank key and action_params are skipped, since parameters are compared from Then.Params;
    // the one key left to report is verb_semantic.
    c.manifest.Meta = {{"verb_semantic", "y"}, {"action_params", "ignored"}, {" ", "ignored"}};
    cases.push_back(c);
  }
  {
    // Keys are visited in byte order: "a" is reported before "b".
    Case c{"metadata order", manifestRule("r", "x > 1", "clone"), programRule("r", threshold("x", ">", "1"), "clone"),
           R"(metadata mismatch for "a": manifest="1" program="2.5")"};
    // Both keys differ from the program's values, so the order of the walk alone decides which is
    // named. The program's floating-point value is reported by its default text, "2.5".
    c.manifest.Meta = {{"b", "1"}, {"a", "1"}};
    c.program.Meta["b"] = Value("2");
    c.program.Meta["a"] = Value(2.5);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(onePair(c.manifest, c.program).verify(), R"(dsl reflex E2 verification: rule "r": )" + c.want) << c.name;
  }

  // Values that are not scalars are not compared.
  manifest::ReflexRuleSpec m = manifestRule("r", "x > 1", "clone");
  // The program's values differ from these: the mapping holds 2 and the date is a day later. The
  // check still passes because mappings, null and times are not comparable scalars. Their keys
  // must be present all the same, as a missing key is reported before the kind is looked at.
  m.Meta = {{"nested", "map[a:1]"}, {"nothing", "<nil>"}, {"when", "2024-01-02"}};
  reflexspec::CompiledRule p = programRule("r", threshold("x", ">", "1"), "clone");
  Mapping nested;
  nested.set("a", Value(int64_t{2}));
  p.Meta["nested"] = Value(nested);
  p.Meta["nothing"] = Value(nullptr);
  p.Meta["when"] = Value(base::Time{2024, 1, 3});
  EXPECT_EQ(onePair(m, p).verify(), "");
}

// Parameters compare as canonical maps: trimmed, blank ones left out, the last of a trimmed key
// kept, whatever form the program holds them in.
TEST(VerifyManifestProgramReflexTest, ParametersCompareCanonical) {
  // The program side is a list of pairs so that a case fixes the order of entries and can hold
  // both "a" and " a". An empty want means a pass. The verifier first compares parameters in
  // place, with room for 8 entries; the 17 and 9 entries of the "many" cases exceed that, and
  // numbers or booleans are not text, so those cases are decided by the canonical maps instead.
  struct Case {
    const char* name;
    manifest::TextMap manifest;
    std::vector<std::pair<std::string, Value>> program;
    std::string want;
  } cases[] = {
      {"trimmed", {{" a ", "1"}, {"b", " 2"}}, {{"b", Value("2")}, {"a", Value("1 ")}}, ""},
      {"blank", {{"a", "1"}}, {{"a", Value("1")}, {"c", Value("  ")}, {" ", Value("x")}}, ""},
      {"last of a key", {{"a", "2"}}, {{"a", Value("1")}, {" a", Value("2")}}, ""},
      {"last of a key differs", {{"a", "1"}}, {{"a", Value("1")}, {" a", Value("2")}},
       "action parameter mismatch: manifest=[a=1] program=[a=2]"},
      {"not text", {{"n", "3"}, {"t", "true"}}, {{"n", Value(3)}, {"t", Value(true)}}, ""},
      {"value", {{"a", "1"}}, {{"a", Value("2")}}, "action parameter mismatch: manifest=[a=1] program=[a=2]"},
      {"many", {{"k1", "v"}, {"k2", "v"}, {"k3", "v"}, {"k4", "v"}, {"k5", "v"}, {"k6", "v"}, {"k7", "v"},
                {"k8", "v"}, {"k9", "v"}, {"ka", "v"}, {"kb", "v"}, {"kc", "v"}, {"kd", "v"}, {"ke", "v"},
                {"kf", "v"}, {"kg", "v"}, {"kh", "v"}},
       {{"kh", Value("v")}, {"kg", Value("v")}, {"kf", Value("v")}, {"ke", Value("v")}, {"kd", Value("v")},
        {"kc", Value("v")}, {"kb", Value("v")}, {"ka", Value("v")}, {"k9", Value("v")}, {"k8", Value("v")},
        {"k7", Value("v")}, {"k6", Value("v")}, {"k5", Value("v")}, {"k4", Value("v")}, {"k3", Value("v")},
        {"k2", Value("v")}, {"k1", Value("v")}},
       ""},
      {"many, one differs", {{"k1", "v"}, {"k2", "v"}, {"k3", "v"}, {"k4", "v"}, {"k5", "v"}, {"k6", "v"},
                             {"k7", "v"}, {"k8", "v"}, {"k9", "v"}},
       {{"k9", Value("w")}, {"k8", Value("v")}, {"k7", Value("v")}, {"k6", Value("v")}, {"k5", Value("v")},
        {"k4", Value("v")}, {"k3", Value("v")}, {"k2", Value("v")}, {"k1", Value("v")}},
       "action parameter mismatch: manifest=[k1=v;k2=v;k3=v;k4=v;k5=v;k6=v;k7=v;k8=v;k9=v] "
       "program=[k1=v;k2=v;k3=v;k4=v;k5=v;k6=v;k7=v;k8=v;k9=w]"},
  };
  for (const Case& c : cases) {
    manifest::ReflexRuleSpec m = manifestRule("r", "x > 1", "clone");
    m.Then.Params = c.manifest;
    reflexspec::CompiledRule p = programRule("r", threshold("x", ">", "1"), "clone");
    Mapping params;
    for (const auto& [key, value] : c.program) params.set(key, value);
    p.Meta["action_params"] = Value(std::move(params));
    // The rule prefix is added just for an expected failure, since a pass gives an empty message
    // with no prefix.
    const std::string want = c.want.empty() ? "" : R"(dsl reflex E2 verification: rule "r": )" + c.want;
    EXPECT_EQ(onePair(m, p).verify(), want) << c.name;
  }
}

TEST(VerifyManifestProgramReflexTest, FirstFailingIdentifierInByteOrder) {
  // The program's rules in another order than the manifest's, and in the same order.
  const std::vector<std::vector<std::pair<std::string, std::string>>> programs = {
      {{"a", "clone"}, {"c", "decay"}, {"b", "decay"}},
      {{"c", "decay"}, {"b", "decay"}, {"a", "clone"}},
  };
  // With the orders differing, the sorted walk passes "a" and stops at "b". With equal orders the
  // rules are checked as c, b, a: "c" fails and is remembered, "b" sorts lower and replaces it,
  // and "a" passes. Both ways report "b".
  for (const auto& rules : programs) {
    Pair pair;
    pair.section.Rules.push_back(manifestRule("c", "x > 1", "clone"));
    pair.section.Rules.push_back(manifestRule("b", "x > 1", "clone"));
    pair.section.Rules.push_back(manifestRule("a", "x > 1", "clone"));
    for (const auto& [id, verb] : rules) pair.program.Rules.push_back(programRule(id, threshold("x", ">", "1"), verb));
    EXPECT_EQ(pair.verify(),
              R"(dsl reflex E2 verification: rule "b": action mismatch: manifest="clone" program="decay")")
        << rules[0].first;
  }
}

// Emits the manifest and compiles the program of one contract, then compares their rules.
std::string verifyCompiledContract(std::string_view reflex) {
  // The base text ends in a newline, so the reflex text appended to it starts a new top-level key.
  // It declares gpu_utilization and ready, the metrics that the contracts below use directly or by
  // alias.
  std::string yaml =
      "intent: serve\nzone: z1\nrole: edge\nlineage: l1\n"
      "telemetry: {metrics: {gpu_utilization: {id: 1}, ready: {id: 2}}}\n";
  yaml.append(reflex);
  auto normalized = ParseBytes(yaml);
  // Each stage is checked before its result is dereferenced, and its failure gets its own prefix
  // so that it cannot be taken for a message of the verifier.
  if (!normalized.ok()) return "read failed: " + normalized.error().message();
  auto emitted = EmitManifest(normalized->Canon, normalized->Meta, ToManifestTelemetry);
  if (!emitted.ok()) return "emit failed: " + emitted.error().message();
  auto program = BuildReflexProgram(normalized->Canon, normalized->Meta);
  if (!program.ok()) return "compile failed: " + program.error().message();
  // A contract without reflex rules may emit no section, which is passed on as null and counts as
  // zero rules. The pointer refers into emitted, which outlives the call.
  const manifest::ReflexSection* section = emitted->Reflex.has_value() ? &*emitted->Reflex : nullptr;
  return messageOf(VerifyManifestProgramReflex(section, &*program));
}

// The wanted texts are complete messages, prefix included. The throttle contracts still emit and
// compile; the difference appears when the rules are compared, because the compiled rule carries
// "throttle" as its semantic_verb and has no verb_semantic key.
TEST(VerifyManifestProgramReflexTest, CompiledContracts) {
  struct Case {
    const char* reflex;
    const char* want;
  };
  const Case cases[] = {
      {"", ""},
      {R"(reflex:
  rules:
    - {id: hot, when: gpu_util > 90 FOR 5m, do: clone, metadata: {continuity: mbb, limit: 3}}
    - {id: calm, when: ready == TRUE, then: {action: Decay, params: {workload: w, count: 2}}}
    - {id: both, when: gpu > 1, and: ready == false, for: 1m, do: Snapshot Restore}
)",
       ""},
      {"reflex: {rules: [{id: t, when: gpu > 1, do: throttle, metadata: {semantic_verb: x}}]}\n",
       R"(dsl reflex E2 verification: rule "t": metadata mismatch for "semantic_verb": manifest="x" program="throttle")"},
      {"reflex: {rules: [{id: t, when: gpu > 1, do: throttle, metadata: {verb_semantic: x}}]}\n",
       R"(dsl reflex E2 verification: rule "t": metadata key "verb_semantic" is present in manifest but missing from reflex program)"},
  };
  for (const Case& c : cases) EXPECT_EQ(verifyCompiledContract(c.reflex), c.want) << c.reflex;
}

}  // namespace
}  // namespace vorn::dsl
