/*
 * Builds small manifests and reflex programs in memory, runs them through
 * `BuildWorkloadLifecycleSemantics`, and checks the GPU claim, policies and classified reflex
 * rules that each workload ends up with. Further tests call the helpers behind that result
 * directly: name matching, scalar text, action parameters, continuity hints, rule classes and
 * JSON. A rule reaches a workload through the `workload` entry of its `action_params` meta, which
 * `ruleOn` fills in and `rule` leaves out. Matching trims both names but respects case, so many
 * inputs differ only in padding or capitals.
 */
#include "dsl/workload_lifecycle.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Value;
using reflexspec::CompiledRule;
using reflexspec::MetaMap;
using StringMap = std::map<std::string, std::string>;

// The name is stored exactly as given, so callers can pass padded or blank names and leave the
// trimming to the code under test.
manifest::ManifestWorkload workload(std::string name, manifest::WorkloadKind kind = manifest::WorkloadKind::Container) {
  manifest::ManifestWorkload w;
  w.Name = std::move(name);
  w.Kind = kind;
  return w;
}

// Entries are copied into the mapping because an initializer list hands out const elements, which
// cannot be moved from.
Value params(std::initializer_list<std::pair<std::string, Value>> entries) {
  Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return Value(std::move(m));
}

// The condition is the same for each rule, and the tests expect it to read back as
// "gpu_utilization > 90". Without an `action_params` entry in `meta` the rule targets no workload.
CompiledRule rule(std::string id, std::string verb, MetaMap meta = {}) {
  CompiledRule r;
  r.ID = std::move(id);
  r.Do = std::move(verb);
  r.When.Kind = "threshold";
  r.When.Metric = "gpu_utilization";
  r.When.Op = ">";
  r.When.Value = "90";
  r.Meta = std::move(meta);
  return r;
}

// Overwrites any `action_params` the caller put in `meta`. The target keeps its padding and case,
// since several tests depend on how those are matched.
CompiledRule ruleOn(std::string id, std::string verb, std::string target, MetaMap meta = {}) {
  meta["action_params"] = params({{"workload", Value(std::move(target))}});
  return rule(std::move(id), std::move(verb), std::move(meta));
}

// A failed write becomes readable text, so the comparison in the test fails with the error message
// in view.
std::string jsonText(const base::Json& j) {
  auto text = base::writeJson(j);
  return text.ok() ? text.value() : "<error: " + text.error().message() + ">";
}

// The build is all or nothing: a null input or a single blank workload name yields an error and no
// set.
TEST(BuildWorkloadLifecycleSemantics, FailsOnMissingInputsAndBlankNames) {
  manifest::Manifest m;
  reflexspec::Program p;
  manifest::Manifest blank;
  // The blank name stands second, behind a valid one, so checking just the first workload would
  // not be enough to pass. Spaces and a tab trim to nothing.
  blank.Workloads = {workload("api"), workload(" \t ")};
  struct Case {
    const char* name;
    const manifest::Manifest* manifest;
    const reflexspec::Program* program;
    std::string want;
  };
  // With both pointers null the manifest message is expected, which fixes the order of the two
  // null checks.
  const Case cases[] = {
      {"both missing", nullptr, nullptr, "workload lifecycle: manifest is nil"},
      {"program missing", &m, nullptr, "workload lifecycle: reflex program is nil"},
      {"blank workload name", &blank, &p, "workload lifecycle: manifest workload has empty name"},
  };
  for (const Case& c : cases) {
    auto got = BuildWorkloadLifecycleSemantics(c.manifest, c.program);
    // This has to stop the test on success, because the next line reads the error.
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().message(), c.want) << c.name;
  }
}

TEST(BuildWorkloadLifecycleSemantics, ManifestWithoutWorkloadsGivesEmptySet) {
  manifest::Manifest m;
  reflexspec::Program p;
  // The rule targets a workload the manifest does not have. That is no error, and it must not
  // create an entry for "api" either.
  p.Rules = {ruleOn("r1", "reroute", "api")};
  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_TRUE(got->Workloads.empty());
}

TEST(BuildWorkloadLifecycleSemantics, KeepsManifestOrderTrimsNamesAndCopiesKind) {
  manifest::Manifest m;
  // "zeta" comes before "alpha" so that sorting by name would show up as a swap. The unspecified
  // kind must come through as it is, without a default in its place.
  m.Workloads = {workload("  zeta ", manifest::WorkloadKind::VM), workload("alpha", manifest::WorkloadKind::Unspecified)};
  reflexspec::Program p;
  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->Workloads.size(), 2u);
  EXPECT_EQ(got->Workloads[0].Name, "zeta");
  EXPECT_EQ(got->Workloads[0].Kind, manifest::WorkloadKind::VM);
  EXPECT_EQ(got->Workloads[1].Name, "alpha");
  EXPECT_EQ(got->Workloads[1].Kind, manifest::WorkloadKind::Unspecified);
}

// The first claim whose trimmed name equals the workload's wins, and later ones are ignored. For
// "trainer" the counts in list order are 9 for "Trainer" (wrong case), 2 for " trainer " and 5 for
// "trainer", so the result is 2.
TEST(BuildWorkloadLifecycleSemantics, CopiesTheFirstMatchingGPUClaim) {
  manifest::Manifest m;
  m.Workloads = {workload("trainer"), workload("api"), workload("idle")};
  manifest::GPUProfile gpu;
  // Placed ahead of the real match, so a comparison that ignored case would return a count of 9.
  manifest::GPUWorkloadClaimSpec upper;
  upper.Workload = "Trainer";
  upper.Count = 9;
  manifest::GPUWorkloadClaimSpec first;
  first.Workload = " trainer ";
  first.Count = 2;
  first.PreferredProfile = "  mig-3g ";
  first.AcceptableProfiles = {" mig-2g ", "full"};
  first.Priority = 7;
  first.Reclaimable = false;
  first.MinimumProductiveUtilizationPct = 40;
  first.MaximumCostPerSuccessfulRequest = " 0.02 ";
  first.MaximumInferenceLatencyP99MS = 120;
  first.MaximumEmbeddingLatencyP99MS = 30;
  first.Labels = {{"continuity", "mbb"}};
  // Same name as the claim before it; a build that let the last match win would return a count of
  // 5.
  manifest::GPUWorkloadClaimSpec second;
  second.Workload = "trainer";
  second.Count = 5;
  // Sets nothing but the name, to show what the optional members of the result look like when the
  // claim is silent about them.
  manifest::GPUWorkloadClaimSpec bare;
  bare.Workload = "api";
  gpu.Claims = {upper, first, second, bare};
  m.GPU = gpu;
  reflexspec::Program p;

  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  // The profile and cost texts lose their padding, and the remaining values carry over unchanged.
  WorkloadGPUClaim want;
  want.Count = 2;
  want.PreferredProfile = "mig-3g";
  want.AcceptableProfiles = {" mig-2g ", "full"};  // entries stay as authored
  want.Priority = 7;
  want.Reclaimable = false;
  want.MinimumProductiveUtilizationPct = 40;
  want.MaximumCostPerSuccessfulRequest = "0.02";
  want.MaximumInferenceLatencyP99MS = 120;
  want.MaximumEmbeddingLatencyP99MS = 30;
  want.Labels = StringMap{{"continuity", "mbb"}};
  ASSERT_TRUE(got->Workloads[0].GPUClaim.has_value());
  EXPECT_EQ(*got->Workloads[0].GPUClaim, want);

  // A claim without profiles or labels: an empty profile list, no label map, no reclaimable.
  ASSERT_TRUE(got->Workloads[1].GPUClaim.has_value());
  EXPECT_TRUE(got->Workloads[1].GPUClaim->AcceptableProfiles.empty());
  // The claim's own label map is merely empty here, and the build turns that into no map at all.
  EXPECT_FALSE(got->Workloads[1].GPUClaim->Labels.has_value());
  EXPECT_FALSE(got->Workloads[1].GPUClaim->Reclaimable.has_value());
  // No claim names "idle", so the optional stays empty; a claim with zero counts would be a
  // different answer.
  EXPECT_FALSE(got->Workloads[2].GPUClaim.has_value());

  // The set owns its copies.
  m.GPU->Claims[1].AcceptableProfiles.push_back("changed");
  m.GPU->Claims[1].Labels["continuity"] = "changed";
  // Index 1 is the claim that matched "trainer", so both edits hit the source of this record.
  // Equality with `want` shows that the list and the label map were copied during the build.
  EXPECT_EQ(*got->Workloads[0].GPUClaim, want);
}

// The GPU section is optional, and leaving it out is valid input: the workload is still listed,
// just without a claim.
TEST(BuildWorkloadLifecycleSemantics, NoGPUProfileMeansNoClaim) {
  manifest::Manifest m;
  m.Workloads = {workload("trainer")};
  reflexspec::Program p;
  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->Workloads[0].GPUClaim.has_value());
}

TEST(BuildWorkloadLifecycleSemantics, ListsPoliciesThatNameTheWorkload) {
  manifest::Manifest m;
  m.Workloads = {workload("api"), workload("db")};
  // Names two workloads, so it has to appear under both "api" and "db", with its kind, target and
  // action trimmed.
  manifest::PolicyRule padded{" qos ", " egress ", " limit ", {" api ", "db"}, {{"rate", "10"}}};
  // An empty workload list means the policy belongs to no workload; it is not read as applying to
  // all of them.
  manifest::PolicyRule none{"deny", "all", "drop", {}, {}};
  // Both entries trim to "api", yet the policy may be listed just once for that workload.
  manifest::PolicyRule twice{"audit", "api", "log", {"api", "api "}, {}};
  // Differs from "api" only in case, which is enough to keep it out.
  manifest::PolicyRule other{"quota", "x", "cap", {"API"}, {}};
  m.Policies = std::vector<manifest::PolicyRule>{padded, none, twice, other};
  reflexspec::Program p;

  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  // Policies stay in manifest order, and an empty parameter map turns into no map, as "audit"
  // shows.
  const std::vector<WorkloadPolicyRelationship> wantAPI = {
      {"qos", "egress", "limit", StringMap{{"rate", "10"}}},
      {"audit", "api", "log", std::nullopt},
  };
  EXPECT_EQ(got->Workloads[0].Policies, wantAPI);
  const std::vector<WorkloadPolicyRelationship> wantDB = {{"qos", "egress", "limit", StringMap{{"rate", "10"}}}};
  EXPECT_EQ(got->Workloads[1].Policies, wantDB);
}

// A blank name matches nothing, even when the list holds the very same blank text. Otherwise two
// unnamed things would count as related.
TEST(WorkloadNameInPolicy, TrimsBothSidesAndRejectsBlankNames) {
  struct Case {
    std::string name;
    std::vector<std::string> names;
    bool want;
  };
  const Case cases[] = {
      {"api", {" api "}, true},  {" api ", {"api"}, true}, {"api", {"Api"}, false},
      {"api", {}, false},        {"  ", {"  ", ""}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workloadNameInPolicy(c.name, c.names), c.want) << "name=" << c.name;
  }
}

// The intent type in the meta decides the class first, then the effective verb. "throttle" alone
// lands in movement because it becomes "reroute", while the same verb with intent type " Scoped "
// lands in scoped. A verb that fits no class, such as "scale", is kept as unclassified instead of
// being dropped.
TEST(BuildWorkloadLifecycleSemantics, SortsTargetedRulesIntoResponseClasses) {
  manifest::Manifest m;
  m.Workloads = {workload("api"), workload("db")};
  reflexspec::Program p;
  p.Rules = {
      ruleOn("throttle-api", "Throttle", " api "),
      ruleOn(" scoped-throttle ", "throttle", "api", {{"intent.type", Value(" Scoped ")}}),
      ruleOn("scale-api", "scale", "api"),
      ruleOn("decay-api", "decay", "api"),
      ruleOn("clone-api", "clone", "api"),
      ruleOn("other-case", "clone", "API"),
      rule("untargeted", "migrate"),
      ruleOn("migrate-db", "migrate", "db", {{"intent.type", Value("decay")}}),
  };
  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());

  // Reduces a class to its IDs in stored order, so the comparisons below check order as well as
  // membership.
  auto ids = [](const std::vector<WorkloadLifecycleRule>& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(r.ID);
    return out;
  };
  const WorkloadReflexRelationships& api = got->Workloads[0].Reflexes;
  EXPECT_EQ(ids(api.Scoped), std::vector<std::string>{"scoped-throttle"});
  // Within a class the rules keep program order. "other-case" targets "API" and "untargeted" has
  // no target, so neither shows up here.
  EXPECT_EQ(ids(api.Movement), (std::vector<std::string>{"throttle-api", "clone-api"}));
  EXPECT_EQ(ids(api.Decay), std::vector<std::string>{"decay-api"});
  EXPECT_EQ(ids(api.Unclassified), std::vector<std::string>{"scale-api"});
  const WorkloadReflexRelationships& db = got->Workloads[1].Reflexes;
  // The intent type "decay" outranks the verb "migrate", and the empty movement list shows that
  // the rule is not filed twice.
  EXPECT_EQ(ids(db.Decay), std::vector<std::string>{"migrate-db"});
  EXPECT_TRUE(db.Movement.empty());

  // Index 0 is "throttle-api". The verb as written is kept in lower case beside the one it maps
  // to, so a reader of the result can still see what was asked for.
  const WorkloadLifecycleRule& throttle = api.Movement[0];
  EXPECT_EQ(throttle.AuthoredVerb, "throttle");
  EXPECT_EQ(throttle.EffectiveVerb, "reroute");
  EXPECT_EQ(throttle.Condition, "gpu_utilization > 90");
  // The target was written as " api ", so parameter values are trimmed as well as compared
  // trimmed.
  EXPECT_EQ(throttle.ActionParams, (StringMap{{"workload", "api"}}));
}

TEST(BuildWorkloadLifecycleSemantics, FillsRuleTextsFromMeta) {
  manifest::Manifest m;
  m.Workloads = {workload("api")};
  reflexspec::Program p;
  // Padding and mixed case are spread over the inputs to show which outputs are only trimmed and
  // which are also normalised.
  p.Rules = {ruleOn("r", " Reroute ", "api",
                    {{"continuity", Value(" MBB ")},
                     {"intent.type", Value("movement")},
                     {"intent.scope", Value(" workload ")},
                     {"intent.target", Value("api")},
                     {"intent.action", Value("shift")},
                     {"reason", Value(int64_t{5})}})};
  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  // Stops here if the rule landed in another class, since the next line indexes this list.
  ASSERT_EQ(got->Workloads[0].Reflexes.Movement.size(), 1u);
  const WorkloadLifecycleRule& r = got->Workloads[0].Reflexes.Movement[0];
  EXPECT_EQ(r.AuthoredVerb, "reroute");
  // The authored continuity loses its padding but keeps its capitals; the effective one below is
  // the full mode name that "MBB" stands for.
  EXPECT_EQ(r.AuthoredContinuity, "MBB");
  EXPECT_EQ(r.EffectiveContinuity, "make_before_break");
  EXPECT_EQ(r.IntentType, "movement");
  EXPECT_EQ(r.IntentScope, "workload");
  EXPECT_EQ(r.IntentTarget, "api");
  EXPECT_EQ(r.IntentAction, "shift");
  EXPECT_EQ(r.Reason, "");  // a number is not meta text
}

// The builder indexes claims, policies and rules by workload name; the per-workload
// projections scan. Both must agree on a manifest that exercises every match rule.
TEST(BuildWorkloadLifecycleSemantics, AgreesWithThePerWorkloadProjections) {
  manifest::Manifest m;
  // "api" appears twice, at positions 0 and 3, and " db " is padded, so the index must cope with
  // repeated names and look them up trimmed.
  m.Workloads = {workload("api"), workload(" db "), workload("cache"), workload("api")};
  manifest::GPUProfile gpu;
  for (const char* name : {"db", " api", "api ", "cache", "DB"}) {
    manifest::GPUWorkloadClaimSpec c;
    c.Workload = name;
    // The count equals the claim's position: "db" 0, " api" 1, "api " 2, "cache" 3, "DB" 4. It
    // therefore tells which claim won, and for "api" that has to be 1.
    c.Count = static_cast<int64_t>(gpu.Claims.size());
    gpu.Claims.push_back(c);
  }
  m.GPU = gpu;
  // "b" names "api" twice and "c" names nobody, which are the two cases where an index could add
  // one entry too many.
  m.Policies = std::vector<manifest::PolicyRule>{
      {"a", "t", "x", {"api", "db"}, {}}, {"b", "t", "x", {" cache ", "api", " api"}, {}}, {"c", "t", "x", {}, {}}};
  reflexspec::Program p;
  // Rule "3" has no target and rule "6" has a blank one; neither may be attached to a workload.
  p.Rules = {ruleOn("1", "clone", "db"), ruleOn("2", "decay", " api"), rule("3", "migrate"),
             ruleOn("4", "notify", "cache"), ruleOn("5", "reroute", "api "), ruleOn("6", "scale", "")};
  // Enough further names for the index's table to grow several times over.
  for (int i = 0; i < 60; ++i) {
    // Adds w0 to w59, for 64 workloads in all. Even numbers get a claim, 30 of them, and multiples
    // of three get a rule, 20 of them, so the names cover having both, one or neither.
    const std::string name = "w" + std::to_string(i);
    m.Workloads.push_back(workload(name));
    if (i % 2 == 0) {
      manifest::GPUWorkloadClaimSpec c;
      c.Workload = name;
      c.Count = i;
      // Must go to the manifest's own profile, because the local `gpu` was copied into it earlier
      // and is no longer read.
      m.GPU->Claims.push_back(c);
    }
    if (i % 3 == 0) p.Rules.push_back(ruleOn("r" + std::to_string(i), i % 2 == 0 ? "decay" : "clone", name));
  }

  auto got = BuildWorkloadLifecycleSemantics(&m, &p);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->Workloads.size(), m.Workloads.size());
  for (size_t i = 0; i < m.Workloads.size(); ++i) {
    const WorkloadLifecycleSemantics& w = got->Workloads[i];
    // The projections receive the raw manifest name, padding included, so they have to trim it
    // themselves to agree with the build.
    EXPECT_EQ(w.GPUClaim, projectWorkloadGPUClaim(m.Workloads[i].Name, &*m.GPU)) << i;
    EXPECT_EQ(w.Policies, projectWorkloadPolicies(m.Workloads[i].Name, &*m.Policies)) << i;
    EXPECT_EQ(w.Reflexes, projectWorkloadReflexes(m.Workloads[i].Name, p)) << i;
  }
  EXPECT_EQ(got->Workloads[0].GPUClaim->Count, 1);
  // For "api" the matching rules are "2" (decay) and "5" (reroute, written "api "), one in each
  // class.
  EXPECT_EQ(got->Workloads[0].Reflexes.Decay.size(), 1u);
  EXPECT_EQ(got->Workloads[0].Reflexes.Movement.size(), 1u);
  // Both workloads named "api" must receive the full set of relationships; the first one must not
  // use up the index entry.
  EXPECT_EQ(got->Workloads[0], got->Workloads[3]);
}

// When no entry survives, the result is no map rather than an empty one, whether the parameters
// are missing, of the wrong type or made up of lists only.
TEST(WorkloadRuleActionParams, KeepsScalarsAsTrimmedText) {
  Mapping inner;
  inner.set("a", Value(1));
  struct Case {
    const char* name;
    MetaMap meta;
    std::optional<StringMap> want;
  };
  // In the mixed case eight entries go in and four come out: the list, the nested mapping, the
  // null and the blank key are dropped without an error. In the colliding case " mode" sorts
  // before "mode" because a space is a lower byte than "m", so "a" is written first and "b"
  // replaces it, although "mode" was inserted first.
  std::vector<Case> cases = {
      {"no meta", {}, std::nullopt},
      {"no action params", {{"reason", Value("x")}}, std::nullopt},
      {"null action params", {{"action_params", Value()}}, std::nullopt},
      {"list action params", {{"action_params", Value(base::List{Value("a")})}}, std::nullopt},
      {"text action params", {{"action_params", Value("workload=api")}}, std::nullopt},
      {"scalars kept, list and map dropped",
       {{"action_params", params({{"workload", Value(" api ")},
                                  {"replicas", Value(int64_t{3})},
                                  {"ratio", Value(0.25)},
                                  {"dry_run", Value(true)},
                                  {"zones", Value(base::List{Value("a"), Value("b")})},
                                  {"nested", Value(inner)},
                                  {"none", Value()},
                                  {" ", Value("blank key")}})}},
       StringMap{{"workload", "api"}, {"replicas", "3"}, {"ratio", "0.25"}, {"dry_run", "true"}}},
      {"only non-scalars", {{"action_params", params({{"zones", Value(base::List{})}})}}, std::nullopt},
      {"text-to-text map", {{"action_params", Value(base::StringMap{{" workload ", " api "}, {"  ", "x"}})}},
       StringMap{{"workload", "api"}}},
      // Two keys trimming to the same text: the later one in byte order of the raw keys wins.
      {"colliding keys", {{"action_params", params({{"mode", Value("b")}, {" mode", Value("a")}})}},
       StringMap{{"mode", "b"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workloadRuleActionParams(c.meta), c.want) << c.name;
  }
}

// Blank text is still a scalar and gives an empty string, whereas null, lists, mappings and times
// give no value. Callers have to keep those two results apart.
TEST(WorkloadScalarString, WritesScalarsAndRejectsTheRest) {
  struct Case {
    const char* name;
    Value value;
    std::optional<std::string> want;
  };
  // Floats are written in plain decimal without an exponent or a trailing ".0": 2.0 becomes "2",
  // and 1e21 becomes a one followed by 21 zeros.
  const Case cases[] = {
      {"integer", Value(int64_t{-42}), "-42"},
      {"true", Value(true), "true"},
      {"false", Value(false), "false"},
      {"fraction", Value(0.5), "0.5"},
      {"whole float", Value(2.0), "2"},
      {"huge float", Value(1e21), "1000000000000000000000"},
      {"tiny float", Value(1e-7), "0.0000001"},
      {"text trimmed", Value("  api \n"), "api"},
      {"blank text", Value("  "), ""},
      {"null", Value(), std::nullopt},
      {"list", Value(base::List{Value(1)}), std::nullopt},
      {"mapping", Value(Mapping{}), std::nullopt},
      {"big unsigned", Value(base::Uint{std::numeric_limits<uint64_t>::max()}), std::nullopt},
      {"time", Value(base::Time{}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workloadScalarString(c.value), c.want) << c.name;
  }
}

// A snapshot request is answered according to the verb: "reroute" falls back to make_before_break,
// while "decay" gets no hint. An unknown mode, a value that is not text and a missing entry all
// give an empty hint.
TEST(ContinuityHintForRule, MapsModesAndNeverYieldsSnapshot) {
  struct Case {
    std::string verb;
    MetaMap meta;
    std::string want;
  };
  // Modes are compared after trimming and without regard to case, and the verb "Decay" shows the
  // same for verbs.
  const Case cases[] = {
      {"reroute", {{"continuity", Value("MBB")}}, "make_before_break"},
      {"reroute", {{"continuity", Value(" Make_Before_Break ")}}, "make_before_break"},
      {"clone", {{"continuity", Value("disruptive")}}, "disruptive"},
      {"reroute", {{"continuity", Value("snapshot_and_restore")}}, "make_before_break"},
      {"Decay", {{"continuity", Value("snapshot_and_restore")}}, ""},
      {"reroute", {{"continuity", Value("hot_standby")}}, ""},
      {"reroute", {{"continuity", Value(true)}}, ""},
      {"reroute", {}, ""},
  };
  for (const Case& c : cases) {
    CompiledRule r = rule("r", c.verb, c.meta);
    EXPECT_EQ(continuityHintForRule(r), c.want) << c.verb;
  }
}

TEST(WorkloadLifecycleRuleClass, ThrottleIsMovementThroughItsEffectiveVerb) {
  WorkloadLifecycleRule throttled;
  // Only the effective verb is set and the intent type stays empty, so the class can come from
  // nothing but the verb.
  throttled.EffectiveVerb = normalizeEffectiveVerb(" Throttle ");
  EXPECT_EQ(throttled.EffectiveVerb, "reroute");
  EXPECT_EQ(lifecycleRuleClass(throttled), "movement");
  // A verb without a mapping is passed on in lower case, with its inner space kept.
  EXPECT_EQ(normalizeEffectiveVerb("Scale Out"), "scale out");
}

// Compares the complete text, so renaming, reordering or leaving out a key fails the test. Absent
// optionals must be written as null and empty lists as [].
TEST(WorkloadLifecycleJson, WritesEveryFieldUnderItsDeclaredName) {
  WorkloadLifecycleSemantics w;
  w.Name = "api";
  w.Kind = manifest::WorkloadKind::Container;
  WorkloadLifecycleRule r;
  r.ID = "r";
  r.ActionParams = StringMap{{"workload", "api"}};
  w.Reflexes.Movement.push_back(r);
  w.Policies.push_back({"qos", "", "limit", std::nullopt});
  EXPECT_EQ(jsonText(recordToJson(w)),
            R"({"Name":"api","Kind":"container","GPUClaim":null,)"
            R"("Policies":[{"Kind":"qos","Target":"","Action":"limit","Params":null}],)"
            R"("Reflexes":{"Scoped":[],"Movement":[{"ID":"r","AuthoredVerb":"","EffectiveVerb":"","Condition":"",)"
            R"("AuthoredContinuity":"","EffectiveContinuity":"","IntentType":"","IntentScope":"","IntentTarget":"",)"
            R"("IntentAction":"","Reason":"","ActionParams":{"workload":"api"}}],"Decay":[],"Unclassified":[]}})");

  // Written on its own because the workload above has no claim and shows only null there. The
  // empty `Reclaimable` must stay null, since false would mean that the claim had ruled it out.
  WorkloadGPUClaim c;
  c.AcceptableProfiles = {"full"};
  EXPECT_EQ(jsonText(recordToJson(c)),
            R"({"Count":0,"PreferredProfile":"","AcceptableProfiles":["full"],"Priority":0,"Reclaimable":null,)"
            R"("MinimumProductiveUtilizationPct":0,"MaximumCostPerSuccessfulRequest":"",)"
            R"("MaximumInferenceLatencyP99MS":0,"MaximumEmbeddingLatencyP99MS":0,"Labels":null})");
}

}  // namespace
}  // namespace vorn::dsl
