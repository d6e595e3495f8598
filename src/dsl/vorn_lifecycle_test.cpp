/*
 * Tests the lifecycle projection at three levels: the whole build on a ready-made sample, the
 * single projection steps on small hand-made inputs, and the exact JSON text of the records. Each
 * test creates its own inputs and output records, so it can change them freely and the tests can
 * run in any order. Tests of rule continuity, classification and parameter copying go through the
 * rules step, so they cover the path a build takes. Several cases pin the difference between an
 * absent value and a blank, false or empty one.
 */
#include "dsl/vorn_lifecycle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "dsl/lifecycle_test_support.h"

namespace vorn::dsl {
namespace {

using base::Value;
using reflexspec::CompiledRule;
using reflexspec::MetaMap;
using testing::compiledRule;
using testing::edgeCell;
using testing::LifecycleInputs;
using testing::mappingValue;
using testing::rel;
using testing::thresholdWhen;
using Strings = std::vector<std::string>;

// Reduces a rule list to its IDs in list order, so one comparison checks both which rules are in
// it and how they are ordered.
Strings ids(const std::vector<VornLifecycleRule>& rules) {
  Strings out;
  for (const VornLifecycleRule& r : rules) out.push_back(r.ID);
  return out;
}

// A refused encoding becomes text instead of a crash, so a failing comparison shows the writer's
// message next to the expected JSON.
std::string jsonText(const base::Json& j) {
  auto text = base::writeJson(j);
  return text.ok() ? text.value() : "<error: " + text.error().message() + ">";
}

TEST(BuildVornLifecycleSemantics, FailsOnEachMissingInputInOrder) {
  LifecycleInputs in = edgeCell();
  struct Case {
    // The pointers borrow from `in`, which therefore has to outlive the table.
    const manifest::Manifest* manifest;
    const TelemetryContract* telemetry;
    const reflexspec::Program* program;
    const WorkloadLifecycleSet* workloads;
    std::string want;
  };
  // Each row supplies one input more than the row before, so the next check in line is the one
  // that must fire. The first row shows that the manifest is reported first when everything is
  // missing.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "vorn lifecycle: manifest is nil"},
      {&in.manifest, nullptr, nullptr, nullptr, "vorn lifecycle: telemetry contract is nil"},
      {&in.manifest, &in.telemetry, nullptr, nullptr, "vorn lifecycle: reflex program is nil"},
      {&in.manifest, &in.telemetry, &in.program, nullptr, "vorn lifecycle: workload lifecycle is nil"},
  };
  for (const Case& c : cases) {
    auto got = BuildVornLifecycleSemantics(c.manifest, c.telemetry, c.program, c.workloads);
    // An assertion is needed here, since the next line reads an error that exists only if the
    // build failed.
    ASSERT_FALSE(got.ok()) << c.want;
    EXPECT_EQ(got.error().message(), c.want);
  }
}

TEST(BuildVornLifecycleSemantics, BuildsTheEdgeCell) {
  LifecycleInputs in = edgeCell();
  auto got = in.build();
  // Stops the test before the result is dereferenced, and prints the reason the build gave.
  ASSERT_TRUE(got.ok()) << got.error().message();
  const VornLifecycleSemantics& s = *got;

  EXPECT_EQ(s.Intent, "serve low-latency vision inference");
  // Equality with a default record means that every objective is blank.
  EXPECT_EQ(s.Objectives, VornLifecycleObjectives{});
  EXPECT_EQ(s.Awareness.Metrics, (Strings{"gpu_utilization", "inference_p99_ms"}));
  EXPECT_EQ(s.Awareness.Signals, Strings{"gpu_healthy"});

  EXPECT_EQ(ids(s.Reflexes.Scoped), Strings{"restart-on-gpu-fault"});
  EXPECT_EQ(ids(s.Reflexes.Movement), Strings{"reroute-on-latency-drift"});
  EXPECT_EQ(ids(s.Reflexes.Decay), Strings{"decay-idle-server"});
  EXPECT_TRUE(s.Reflexes.Unclassified.empty());

  const VornLifecycleRule& decay = s.Reflexes.Decay[0];
  EXPECT_EQ(decay.Condition, "gpu_utilization < 5");
  // The window is 1800 seconds: not a whole number of hours, but exactly 30 minutes.
  EXPECT_EQ(decay.Duration, "30m");
  const VornLifecycleRule& reroute = s.Reflexes.Movement[0];
  EXPECT_EQ(reroute.Condition, "latency_regression");
  // The rule keeps both forms, the mode as authored and the spelled-out mode that the
  // relationships below refer to.
  EXPECT_EQ(reroute.AuthoredContinuity, "mbb");
  EXPECT_EQ(reroute.EffectiveContinuity, "make_before_break");
  ASSERT_TRUE(reroute.ActionParams.has_value());
  EXPECT_EQ(*reroute.ActionParams->find("workload"), Value("frame-router"));

  EXPECT_EQ(s.Continuity.AuthoredMode, "make_before_break");
  EXPECT_EQ(s.Continuity.RuleContinuities, Strings{"make_before_break"});
  // Present reflects a lifecycle record in the manifest, while the IDs come from the rules, so a
  // decay rule is listed even though no decay section was authored.
  EXPECT_FALSE(s.Continuity.Decay.Present);
  EXPECT_EQ(s.Continuity.Decay.RuleIDs, Strings{"decay-idle-server"});

  const VornLifecycleRelationships& r = s.Relationships;
  EXPECT_TRUE(r.ObjectiveEvidence.empty());
  EXPECT_EQ(r.EvidenceBaseline,
            std::vector<VornLifecycleRelationship>{
                rel("metric", "inference_p99_ms", "bounded_by", "baseline", "inference_p99_ms")});
  EXPECT_EQ(r.EvidenceDrift, std::vector<VornLifecycleRelationship>{rel(
                                 "metric", "inference_p99_ms", "contributes_to", "drift", "latency_regression")});
  // The source kind decides the order here: drift, then metric, then signal. The order of the
  // rules in the program plays no part.
  EXPECT_EQ(r.DriftReflex, (std::vector<VornLifecycleRelationship>{
                               rel("drift", "latency_regression", "triggers", "reflex", "reroute-on-latency-drift"),
                               rel("metric", "gpu_utilization", "triggers", "reflex", "decay-idle-server"),
                               rel("signal", "gpu_healthy", "triggers", "reflex", "restart-on-gpu-fault"),
                           }));
  // All sources are reflexes, so their names decide: decay before reroute, and reroute before
  // restart because r sorts before s at the third letter.
  EXPECT_EQ(r.ReflexWorkload, (std::vector<VornLifecycleRelationship>{
                                  rel("reflex", "decay-idle-server", "targets", "workload", "vision-server"),
                                  rel("reflex", "reroute-on-latency-drift", "targets", "workload", "frame-router"),
                                  rel("reflex", "restart-on-gpu-fault", "targets", "workload", "vision-server"),
                              }));
  // One entry for three rules: the reroute rule is the only one linked to a continuity, and the
  // link carries the spelled-out mode, not "mbb".
  EXPECT_EQ(r.ReflexContinuity,
            std::vector<VornLifecycleRelationship>{rel("reflex", "reroute-on-latency-drift", "preserves_continuity",
                                                       "continuity", "make_before_break")});
  EXPECT_TRUE(r.DecayClosure.empty());
  EXPECT_TRUE(r.TransitionBounds.empty());
}

TEST(BuildVornLifecycleSemantics, ReturnsTheClosureFailureUnchanged) {
  LifecycleInputs in = edgeCell();
  // Only the manifest is changed. The new baseline leads to a relationship whose source signal the
  // closure check cannot resolve.
  in.manifest.Telemetry.Signals.push_back({"link_up", 0, "", "", "", ""});
  in.manifest.Telemetry.Baselines.push_back({"link_up", "== true"});
  auto got = in.build();
  ASSERT_FALSE(got.ok());
  // The prefix appears just once, which shows that the build passes the closure error on without
  // wrapping it again.
  EXPECT_EQ(got.error().message(),
            "vorn lifecycle: semantic closure validation: evidence_baseline relationship has unresolved source "
            "signal:link_up");
}

TEST(ProjectLifecycleObjectives, CopiesTrimmedObjectivesOrLeavesThemBlank) {
  // An objectives section with nothing in it gives the same record as no section.
  VornLifecycleObjectives none;
  projectLifecycleObjectives(none, manifest::ObjectiveSpec{});
  EXPECT_EQ(none, VornLifecycleObjectives{});

  manifest::ObjectiveSpec objectives;
  objectives.Availability.Minimum = " 99.9% ";
  objectives.Latency.InferenceP99 = "80ms ";
  objectives.Latency.EmbeddingP99 = " 20ms";
  objectives.Economics.MinimumGPURoi = " 1.5 ";
  objectives.Economics.MaximumCostPerRequest = "0.01";
  objectives.Utilization.MinimumGPUUtilization = " 40% ";
  // Objectives are trimmed but not normalised, so the expected value below is "mbb" and not
  // make_before_break.
  objectives.Continuity.Mode = " mbb ";
  objectives.Recovery.CheckpointRestore = " required ";
  VornLifecycleObjectives got;
  projectLifecycleObjectives(got, objectives);
  // The expected record is filled by position, so its values follow the declaration order of the
  // struct, not the order of the assignments above.
  EXPECT_EQ(got, (VornLifecycleObjectives{"99.9%", "80ms", "20ms", "1.5", "0.01", "40%", "mbb", "required"}));
}

TEST(ProjectLifecycleAwareness, SkipsBlankNamesButKeepsEveryBaselineAndDrift) {
  manifest::Manifest m;
  // The middle metric has a name made only of blanks and must vanish, while the one after it must
  // still be kept.
  m.Telemetry.Metrics = {{" gpu ", 1, ""}, {"  ", 2, ""}, {"mem", 3, ""}};
  m.Telemetry.Signals = {{"", 0, "", "", "", ""}, {" link ", 0, "", "", "", ""}};
  // Half-blank and fully blank entries are included on purpose: baselines and drifts are not
  // filtered, so both counts must stay at two.
  m.Telemetry.Baselines = {{" link ", "  "}, {"", "> 1"}};
  m.Telemetry.Drift = {{" hot ", " gpu > 90 "}, {"", ""}};
  VornLifecycleAwareness got;
  projectLifecycleAwareness(got, m);
  EXPECT_EQ(got.Metrics, (Strings{"gpu", "mem"}));
  EXPECT_EQ(got.Signals, Strings{"link"});
  EXPECT_EQ(got.Baselines, (std::vector<VornLifecycleBaseline>{{"link", ""}, {"", "> 1"}}));
  EXPECT_EQ(got.Drifts, (std::vector<VornLifecycleDrift>{{"hot", "gpu > 90"}, {"", ""}}));
}

TEST(ProjectLifecycleBounds, CopiesSafetyAndOperationsWhenAuthored) {
  // With neither a reflex nor an operations section, the bounds must be left exactly as
  // constructed.
  manifest::Manifest none;
  VornLifecycleBounds empty;
  projectLifecycleBounds(empty, none);
  EXPECT_EQ(empty, VornLifecycleBounds{});

  // A reflex section without a safety record leaves safety absent.
  manifest::Manifest noSafety;
  noSafety.Reflex = manifest::ReflexSection{};
  VornLifecycleBounds got;
  projectLifecycleBounds(got, noSafety);
  EXPECT_FALSE(got.Safety.Present);

  manifest::Manifest m;
  m.Reflex = manifest::ReflexSection{};
  m.Reflex->Safety = manifest::ReflexSafetySpec{};
  m.Reflex->Safety->MaxEvaluationLag = " 30s ";
  m.Reflex->Safety->FreezeOnUnresolvedDrift = " true ";
  m.Operations = manifest::OperationsSpec{};
  // An authored false is the telling case: it must come out as false, not as unset.
  m.Operations->Control.FreezePreemption = false;
  m.Operations->Control.AdaptationEnabled = true;
  // The projection only sets fields and never clears them, so the record is renewed to keep the
  // earlier call from affecting this one.
  got = VornLifecycleBounds{};
  projectLifecycleBounds(got, m);
  // The expected record starts from defaults, so the comparison also proves that the switches not
  // named here stayed absent.
  VornLifecycleSafety wantSafety;
  wantSafety.Present = true;
  wantSafety.MaxEvaluationLag = "30s";
  wantSafety.FreezeOnUnresolvedDrift = "true";
  EXPECT_EQ(got.Safety, wantSafety);
  VornLifecycleOperations wantOps;
  wantOps.Present = true;
  wantOps.AdaptationEnabled = true;
  wantOps.FreezePreemption = false;
  EXPECT_EQ(got.Operations, wantOps);
}

TEST(ProjectLifecycleContinuity, ALifecycleRecordMakesDecayPresent) {
  manifest::Manifest m;
  m.Continuity = " disruptive ";
  VornLifecycleContinuity without;
  projectLifecycleContinuity(without, m);
  EXPECT_EQ(without.AuthoredMode, "disruptive");
  EXPECT_FALSE(without.Decay.Present);

  // This lifecycle record gets a continuity mode but no decay settings. Decay must count as
  // present all the same, with its switches unset.
  m.Lifecycle = manifest::LifecycleSpec{};
  m.Lifecycle->Continuity.Mode = " mbb ";
  VornLifecycleContinuity onlyMode;
  projectLifecycleContinuity(onlyMode, m);
  EXPECT_EQ(onlyMode.LifecycleMode, "mbb");
  EXPECT_TRUE(onlyMode.Decay.Present);
  EXPECT_FALSE(onlyMode.Decay.Enabled.has_value());

  m.Lifecycle->Decay.Enabled = false;
  m.Lifecycle->Decay.StabilizeBeforeDecay = " 10m ";
  m.Lifecycle->Decay.PreservePrimary = true;
  VornLifecycleContinuity full;
  projectLifecycleContinuity(full, m);
  // Comparing with an optional that holds false tells an authored false from a missing value,
  // which a plain truth test would not.
  EXPECT_EQ(full.Decay.Enabled, std::optional<bool>(false));
  EXPECT_EQ(full.Decay.StabilizeBeforeDecay, "10m");
  EXPECT_FALSE(full.Decay.RemoveUnusedClones.has_value());
  EXPECT_EQ(full.Decay.PreservePrimary, std::optional<bool>(true));
}

TEST(LifecycleWindowText, WritesHoursMinutesOrSeconds) {
  struct Case {
    int64_t seconds;
    std::string want;
  };
  // 5400 seconds checks that an hour and a half becomes "90m" and is not cut to "1h", 90 that a
  // minute and a half stays in seconds, and 86400 that a day is written in hours. Zero and
  // negative windows are blank.
  const Case cases[] = {{90, "90s"}, {300, "5m"}, {3600, "1h"}, {7200, "2h"}, {5400, "90m"},
                        {45, "45s"}, {60, "1m"},  {0, ""},      {-60, ""},    {86400, "24h"}};
  for (const Case& c : cases) {
    EXPECT_EQ(lifecycleWindowText(c.seconds), c.want) << c.seconds;
    // The same value goes through a rule as well, so both ways to the text must agree.
    CompiledRule r;
    r.When.WindowSec = c.seconds;
    EXPECT_EQ(lifecycleRuleDuration(r), c.want) << c.seconds;
  }
}

TEST(LifecycleCompiledContinuity, SpellsOutMbbAndLowerCasesTheRest) {
  struct Case {
    Value meta;
    std::string wantAuthored;
    std::string wantEffective;
  };
  // The authored form is only trimmed, while the effective form is also lower-cased and has mbb
  // spelled out. Blank text and the non-text value true both count as no continuity.
  const Case cases[] = {
      {Value("MBB"), "MBB", "make_before_break"},
      {Value(" make_before_break "), "make_before_break", "make_before_break"},
      {Value("Disruptive"), "Disruptive", "disruptive"},
      {Value("snapshot_and_restore"), "snapshot_and_restore", "snapshot_and_restore"},
      {Value("Hot_Standby"), "Hot_Standby", "hot_standby"},
      {Value("  "), "", ""},
      {Value(true), "", ""},
  };
  for (const Case& c : cases) {
    reflexspec::Program p;
    // The reroute verb puts the rule in the movement list, where the checks below look for it.
    p.Rules = {compiledRule("r", "reroute", "", thresholdWhen("gpu", ">", "1"), {{"continuity", c.meta}})};
    VornLifecycleReflexes reflexes;
    VornLifecycleContinuity continuity;
    projectLifecycleRules(reflexes, continuity, p);
    ASSERT_EQ(reflexes.Movement.size(), 1u);
    EXPECT_EQ(reflexes.Movement[0].AuthoredContinuity, c.wantAuthored);
    EXPECT_EQ(reflexes.Movement[0].EffectiveContinuity, c.wantEffective);
    EXPECT_EQ(lifecycleCompiledContinuity(p.Rules[0]), c.wantEffective);
  }
}

TEST(ProjectLifecycleRules, ClassifiesEveryRuleOnceAndCollectsContinuities) {
  reflexspec::Program p;
  auto when = thresholdWhen("gpu", ">", "1");
  // Each rule tries one way to be classified or normalised. The two migrate rules share a verb,
  // and only the intent type sends the first to the scoped list; decay-b likewise lands in decay
  // by intent type, although its verb is scale. The blanks around decay-a check that IDs are
  // trimmed.
  p.Rules = {
      compiledRule("scoped-migrate", "migrate", "", when, {{"intent.type", Value("Scoped")}}),
      compiledRule("plain-migrate", "migrate", "", when, {{"continuity", Value("disruptive")}}),
      compiledRule("notify", "notify", "", when),
      compiledRule("throttle", "reroute", "", when,
                   {{"semantic_verb", Value("throttle")},
                    {"effective_execution_verb", Value("reroute")},
                    {"execution_profile", Value("low")},
                    {"continuity", Value("mbb")}}),
      compiledRule(" decay-a ", "Decay", "", when),
      compiledRule("decay-b", "scale", "", when,
                   {{"intent.type", Value("decay")}, {"continuity", Value("make_before_break")}}),
      compiledRule("semantic-upper", "reroute", "", when, {{"semantic_verb", Value("ReRoute_Fast")}}),
  };
  VornLifecycleReflexes reflexes;
  VornLifecycleContinuity continuity;
  projectLifecycleRules(reflexes, continuity, p);
  EXPECT_EQ(ids(reflexes.Scoped), Strings{"scoped-migrate"});
  // The throttle rule belongs to movement although its semantic verb is throttle; its effective
  // verb is reroute. Rules within a class keep their program order.
  EXPECT_EQ(ids(reflexes.Movement), (Strings{"plain-migrate", "throttle", "semantic-upper"}));
  EXPECT_EQ(ids(reflexes.Decay), (Strings{"decay-a", "decay-b"}));
  EXPECT_EQ(ids(reflexes.Unclassified), Strings{"notify"});
  EXPECT_EQ(continuity.Decay.RuleIDs, (Strings{"decay-a", "decay-b"}));
  EXPECT_FALSE(continuity.Decay.Present);
  // Three rules carry a continuity, but mbb and make_before_break are the same mode once spelled
  // out, so two entries remain, in sorted order.
  EXPECT_EQ(continuity.RuleContinuities, (Strings{"disruptive", "make_before_break"}));

  const VornLifecycleRule& throttle = reflexes.Movement[1];
  EXPECT_EQ(throttle.AuthoredVerb, "throttle");
  EXPECT_EQ(throttle.EffectiveVerb, "reroute");
  EXPECT_EQ(throttle.ExecutionProfile, "low");
  // A semantic verb from the meta is lower-cased just like the action verb: ReRoute_Fast becomes
  // reroute_fast.
  EXPECT_EQ(reflexes.Movement[2].AuthoredVerb, "reroute_fast");
  EXPECT_EQ(reflexes.Decay[0].AuthoredVerb, "decay");

  // No continuity anywhere: none, not an empty list.
  reflexspec::Program quiet;
  quiet.Rules = {compiledRule("n", "notify", "", when)};
  VornLifecycleReflexes r2;
  VornLifecycleContinuity c2;
  projectLifecycleRules(r2, c2, quiet);
  EXPECT_FALSE(c2.RuleContinuities.has_value());
}

TEST(LifecycleRuleMetaMap, CopiesOnlyMappings) {
  // The entries cover a list, a null, a plain text, a mapping of text to text, and a mapping
  // nested two levels deep. Only the last two count as mappings.
  MetaMap meta = {{"list", Value(base::List{Value("a")})},
                  {"null", Value()},
                  {"text", Value("x")},
                  {"strings", Value(base::StringMap{{"k", "v"}})},
                  {"nested", mappingValue({{"inner", mappingValue({{"zones", Value(base::List{Value("a")})}})}})}};
  EXPECT_FALSE(lifecycleRuleMetaMap(meta, "list").has_value());
  EXPECT_FALSE(lifecycleRuleMetaMap(meta, "null").has_value());
  EXPECT_FALSE(lifecycleRuleMetaMap(meta, "text").has_value());
  EXPECT_FALSE(lifecycleRuleMetaMap(meta, "missing").has_value());
  // A mapping with plain text values is accepted too, and its values come back as general values.
  auto strings = lifecycleRuleMetaMap(meta, "strings");
  ASSERT_TRUE(strings.has_value());
  EXPECT_EQ(*strings->find("k"), Value("v"));

  // A deep copy: changing the program's meta afterwards leaves the record as it was.
  reflexspec::Program p;
  p.Rules = {compiledRule("r", "reroute", "", thresholdWhen("gpu", ">", "1"), {{"action_params", meta["nested"]}})};
  VornLifecycleReflexes reflexes;
  VornLifecycleContinuity continuity;
  projectLifecycleRules(reflexes, continuity, p);
  // A snapshot of the record before the change, for comparison afterwards.
  const base::Value before = Value(*reflexes.Movement[0].ActionParams);
  // The change is made inside the inner mapping, because a copy of the top level alone would still
  // share that part and would change with it.
  p.Rules[0].Meta["action_params"].mapIf()->find("inner")->mapIf()->set("zones", Value("changed"));
  EXPECT_EQ(Value(*reflexes.Movement[0].ActionParams), before);
  // Confirms that the snapshot held the original parameters, so the check above cannot pass on a
  // record that was wrong from the start.
  EXPECT_EQ(before, meta["nested"]);
}

TEST(SortedStringSet, TrimsDropsBlanksAndDeduplicates) {
  // An empty input and an input of blanks both give none, not an empty set.
  EXPECT_FALSE(sortedStringSet({}).has_value());
  EXPECT_FALSE(sortedStringSet({" ", ""}).has_value());
  // Byte order puts the capital B before a and b. Case is kept, so B and b are different members,
  // while the two spellings of a merge after trimming.
  EXPECT_EQ(sortedStringSet({"b", " a", "a ", "B", ""}), (Strings{"B", "a", "b"}));
}

TEST(VornLifecycleJson, WritesEveryFieldUnderItsDeclaredName) {
  VornLifecycleBounds bounds;
  bounds.Operations.Present = true;
  bounds.Operations.FreezePreemption = false;
  // The whole text is compared, so names, order and empty values are all pinned: unset switches
  // are null, the authored false is false, and the absent safety section is still written.
  EXPECT_EQ(jsonText(recordToJson(bounds)),
            R"({"Safety":{"Present":false,"RequireFreshEvidence":null,"MaxEvaluationLag":"",)"
            R"("StopOnOscillation":null,"FreezeOnUnresolvedDrift":""},)"
            R"("Operations":{"Present":true,"AdaptationEnabled":null,"EconomicsEnabled":null,)"
            R"("ProfileRebindingEnabled":null,"FreezeReflex":null,"FreezeProfileRebind":null,)"
            R"("FreezePreemption":false,"FreezeOvercommit":null,"FreezeOnUnresolvedDrift":null}})");

  VornLifecycleRule rule;
  rule.ID = "r";
  // The parameters are given as workload then replicas but expected the other way round, because
  // the encoder sorts the keys.
  rule.ActionParams = *mappingValue({{"workload", Value("api")}, {"replicas", Value(3)}}).mapIf();
  EXPECT_EQ(jsonText(recordToJson(rule)),
            R"({"ID":"r","AuthoredVerb":"","EffectiveVerb":"","ExecutionProfile":"",)"
            R"("ActionParams":{"replicas":3,"workload":"api"},"Condition":"","Duration":"",)"
            R"("AuthoredContinuity":"","EffectiveContinuity":"","IntentType":"","IntentScope":"",)"
            R"("IntentTarget":"","IntentAction":"","Reason":""})");

  // A default record shows the two kinds of empty list side by side: null for the optional
  // continuities and [] for the decay rule IDs.
  VornLifecycleContinuity continuity;
  EXPECT_EQ(jsonText(recordToJson(continuity)),
            R"({"AuthoredMode":"","LifecycleMode":"","RuleContinuities":null,"Decay":{"Present":false,)"
            R"("Enabled":null,"StabilizeBeforeDecay":"","RemoveUnusedClones":null,"PreservePrimary":null,)"
            R"("RuleIDs":[]}})");

  EXPECT_EQ(jsonText(recordToJson(VornLifecycleRelationship{"reflex", "r", "targets", "workload", "w"})),
            R"({"FromKind":"reflex","From":"r","Relation":"targets","ToKind":"workload","To":"w"})");

  LifecycleInputs in = edgeCell();
  auto built = in.build();
  ASSERT_TRUE(built.ok()) << built.error().message();
  // For the full record only the field names of the top level and of the relationship families are
  // compared, which pins the layout without repeating the sample's content.
  base::Json whole = recordToJson(*built);
  Strings top;
  for (const auto& [name, value] : whole.asObject()) top.push_back(name);
  EXPECT_EQ(top, (Strings{"Intent", "Objectives", "Awareness", "Reflexes", "Bounds", "Continuity", "Relationships"}));
  Strings families;
  // The last top-level field is taken to be Relationships, which the comparison above has just
  // checked.
  for (const auto& [name, value] : whole.asObject().back().second.asObject()) families.push_back(name);
  EXPECT_EQ(families, (Strings{"ObjectiveEvidence", "EvidenceBaseline", "EvidenceDrift", "DriftReflex",
                               "ReflexWorkload", "ReflexContinuity", "DecayClosure", "TransitionBounds"}));
  // The writer refuses values it cannot encode, so success here shows that the sample's record
  // holds none, its action parameters included.
  EXPECT_TRUE(base::writeJson(whole).ok());
}

}  // namespace
}  // namespace vorn::dsl
