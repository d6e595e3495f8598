/*
 * Exercises the projection of lifecycle relationships, their sort order, and the closure check
 * that each endpoint must pass. The projection tests edit the inputs returned by edgeCell, run
 * them through relationshipsOf, and compare whole families, so a missing, extra or misplaced row
 * fails. The sort tests fill families by hand and call the sort directly. The closure tests start
 * from a built lifecycle, append rows the projection did not produce, and compare the exact error
 * text, which also fixes the order in which faults are reported.
 */
#include "dsl/lifecycle_relationships.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dsl/lifecycle_test_support.h"

namespace vorn::dsl {
namespace {

using base::Value;
using testing::compiledRule;
using testing::edgeCell;
using testing::expressionWhen;
using testing::LifecycleInputs;
using testing::observable;
using testing::rel;
using testing::thresholdWhen;
using Rels = std::vector<VornLifecycleRelationship>;

// The relationships of the inputs, built from the Vorn lifecycle parts the way the build does.
VornLifecycleRelationships relationshipsOf(LifecycleInputs& in) {
  // Callers change the manifest and the program after edgeCell returns, so the workloads are
  // rebuilt here before the projection reads them.
  in.rebuildWorkloads();
  VornLifecycleSemantics s;
  // Order matters: the rules step takes the continuity already projected from the manifest, and
  // the relationships step reads bounds, reflexes and continuity together. Run earlier, it would
  // see empty parts and lose their rows.
  projectLifecycleBounds(s.Bounds, in.manifest);
  projectLifecycleContinuity(s.Continuity, in.manifest);
  projectLifecycleRules(s.Reflexes, s.Continuity, in.program);
  projectLifecycleRelationships(s.Relationships, in.manifest, in.telemetry, in.program, in.workloads, s.Reflexes,
                                s.Bounds, s.Continuity);
  return s.Relationships;
}

// A baseline becomes a row only if its trimmed name is declared. " dual " is declared as both
// metric and signal, and the signal kind wins. An undeclared name and a blank one give nothing.
TEST(ProjectLifecycleRelationships, BaselinesNameTheirEvidenceKind) {
  LifecycleInputs in = edgeCell();
  in.manifest.Telemetry.Metrics.push_back({"dual", 0, ""});
  in.manifest.Telemetry.Signals.push_back({"dual", 0, "", "", "", ""});
  // The last entry has an empty expression and still gets its row, so the name alone decides. It
  // also comes out first although it is authored last, because "metric" sorts before "signal".
  in.manifest.Telemetry.Baselines = {{" dual ", "> 1"}, {"ghost", "> 1"}, {"  ", "> 1"}, {"gpu_utilization", ""}};
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.EvidenceBaseline, (Rels{rel("metric", "gpu_utilization", "bounded_by", "baseline", "gpu_utilization"),
                                      rel("signal", "dual", "bounded_by", "baseline", "dual")}));
  EXPECT_TRUE(r.ObjectiveEvidence.empty());
}

// Contributions come from the names inside each drift's expression. An alias such as GPU_Util is
// written as gpu_utilization, a name that is itself a drift gets the kind drift, and a drift never
// contributes to itself here.
TEST(ProjectLifecycleRelationships, DriftsNameWhatContributesToThem) {
  LifecycleInputs in = edgeCell();
  in.manifest.Telemetry.Metrics.push_back({"error_rate", 0, "derived"});
  // The expressions are left empty on purpose: the rows expected below can then come only from the
  // expressions in the telemetry contract.
  in.manifest.Telemetry.Drift = {{"latency_regression", ""}, {"hot", ""}, {"numbers", ""}, {"selfish", ""},
                                 {"mixed", ""}};
  in.telemetry.Metrics.push_back(observable("error_rate", "derived"));
  // "numbers" holds no names and "selfish" holds only its own, so neither gets a row. "mixed"
  // loses the undeclared operand but keeps gpu_healthy, so one unknown name does not discard the
  // rest of the expression.
  in.telemetry.Drifts = {
      {"latency_regression", "inference_p99_ms > 100", 0, "", "", std::nullopt},
      {"hot", "latency_regression AND error_rate > 0.1 AND GPU_Util > 90", 0, "", "", std::nullopt},
      {"numbers", "5 > 3", 0, "", "", std::nullopt},
      {"selfish", "selfish > 1", 0, "", "", std::nullopt},
      {"mixed", "undeclared > 1 OR gpu_healthy == false", 0, "", "", std::nullopt},
  };
  VornLifecycleRelationships r = relationshipsOf(in);
  // The source kind leads the sort key, so the three rows for "hot" come first only because
  // derived < drift < metric. Within metric, gpu_utilization precedes inference_p99_ms.
  EXPECT_EQ(r.EvidenceDrift, (Rels{
                                 rel("derived", "error_rate", "contributes_to", "drift", "hot"),
                                 rel("drift", "latency_regression", "contributes_to", "drift", "hot"),
                                 rel("metric", "gpu_utilization", "contributes_to", "drift", "hot"),
                                 rel("metric", "inference_p99_ms", "contributes_to", "drift", "latency_regression"),
                                 rel("signal", "gpu_healthy", "contributes_to", "drift", "mixed"),
                             }));
}

// For a rule's trigger, a name that is both metric and drift resolves to the drift. For a drift's
// evidence the preference is reversed, which the end of the test checks with the same name.
TEST(ProjectLifecycleRelationships, RuleTriggersPreferDriftsOverDirectNames) {
  LifecycleInputs in = edgeCell();
  // "dual" is declared both as a metric and as a drift name, so it is a direct and a derived name.
  in.manifest.Telemetry.Metrics.push_back({"dual", 0, ""});
  // Each drift is added to the manifest and to the telemetry contract, keeping the two
  // descriptions in step.
  in.manifest.Telemetry.Drift.push_back({"dual", "gpu_utilization > 1"});
  in.manifest.Telemetry.Drift.push_back({"uses_dual", "dual > 1"});
  in.telemetry.Metrics.push_back(observable("dual", "metric"));
  in.telemetry.Drifts.push_back({"dual", "gpu_utilization > 1", 0, "", "", std::nullopt});
  in.telemetry.Drifts.push_back({"uses_dual", "dual > 1", 0, "", "", std::nullopt});
  // "on-ghost" has no known trigger, and the blank rule name drops its row even though
  // gpu_utilization resolves. " on-many " is trimmed, and of its four operands only "nobody" is
  // dropped, which leaves three rows across AND and OR alike.
  in.program.Rules = {
      compiledRule("on-dual", "notify", "", thresholdWhen("dual", ">", "1")),
      compiledRule("on-ghost", "notify", "", thresholdWhen("ghost", ">", "1")),
      compiledRule("  ", "notify", "", thresholdWhen("gpu_utilization", ">", "1")),
      compiledRule(" on-many ", "notify", "",
                   expressionWhen("latency_regression AND gpu_util > 90 OR nobody > 1 AND gpu_healthy == true")),
  };
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.DriftReflex, (Rels{
                               rel("drift", "dual", "triggers", "reflex", "on-dual"),
                               rel("drift", "latency_regression", "triggers", "reflex", "on-many"),
                               rel("metric", "gpu_utilization", "triggers", "reflex", "on-many"),
                               rel("signal", "gpu_healthy", "triggers", "reflex", "on-many"),
                           }));
  // As a drift's evidence the same name reads as the metric it also is.
  Rels dualEvidence;
  // The drift "dual" has evidence of its own, from gpu_utilization, so the rows are narrowed to
  // the target under test before comparing.
  for (const auto& x : r.EvidenceDrift) {
    if (x.To == "uses_dual") dualEvidence.push_back(x);
  }
  EXPECT_EQ(dualEvidence, Rels{rel("metric", "dual", "contributes_to", "drift", "uses_dual")});
}

TEST(ProjectLifecycleRelationships, ReflexTargetsAreSortedWhateverTheProgramOrder) {
  LifecycleInputs in = edgeCell();
  auto when = thresholdWhen("gpu_utilization", ">", "1");
  // The names are out of order to make the sort visible, and "c" has an empty target, so it must
  // add no row.
  in.program.Rules = {
      compiledRule("b", "notify", "vision-server", when),
      compiledRule("a", "notify", "vision-server", when),
      compiledRule("c", "notify", "", when),
  };
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.ReflexWorkload, (Rels{rel("reflex", "a", "targets", "workload", "vision-server"),
                                    rel("reflex", "b", "targets", "workload", "vision-server")}));
}

// A rule that decays gets a closing row only when the manifest has a lifecycle. A
// default-constructed one is enough; none of its fields need a value.
TEST(ProjectLifecycleRelationships, DecayClosesOnlyWithAnAuthoredLifecycle) {
  LifecycleInputs in = edgeCell();
  EXPECT_TRUE(relationshipsOf(in).DecayClosure.empty());

  in.manifest.Lifecycle = manifest::LifecycleSpec{};
  // The action here is "notify", so it is the intent.type value "decay" that makes this rule
  // count. It is appended last, yet "decay-b" sorts before "decay-idle-server" because 'b' < 'i'.
  in.program.Rules.push_back(
      compiledRule("decay-b", "notify", "", thresholdWhen("gpu_utilization", "<", "1"), {{"intent.type", Value("decay")}}));
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.DecayClosure, (Rels{rel("reflex", "decay-b", "closes_with", "lifecycle", "decay"),
                                  rel("reflex", "decay-idle-server", "closes_with", "lifecycle", "decay")}));
}

TEST(ProjectLifecycleRelationships, ContinuityRelationshipsComeFromEveryClass) {
  LifecycleInputs in = edgeCell();
  auto when = thresholdWhen("gpu_utilization", ">", "1");
  // The rules differ in action to show that the continuity value, not the action, produces the
  // row. "Hot_Standby" is expected in lower case, and the rule without a continuity value yields
  // nothing.
  in.program.Rules = {
      compiledRule("z-notify", "notify", "", when, {{"continuity", Value("Hot_Standby")}}),
      compiledRule("a-decay", "decay", "", when, {{"continuity", Value("snapshot_and_restore")}}),
      compiledRule("none", "clone", "", when),
  };
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.ReflexContinuity,
            (Rels{rel("reflex", "a-decay", "preserves_continuity", "continuity", "snapshot_and_restore"),
                  rel("reflex", "z-notify", "preserves_continuity", "continuity", "hot_standby")}));
}

// What counts is whether a switch was authored, not what it was set to: a switch set to false
// still bounds its transition, while one left unset gives no row.
TEST(ProjectLifecycleRelationships, AuthoredSwitchesBoundTheirTransitions) {
  LifecycleInputs in = edgeCell();
  in.manifest.Reflex = manifest::ReflexSection{};
  // Reflex has to hold a value before Safety can be reached through it, so these assignments
  // cannot be reordered.
  in.manifest.Reflex->Safety = manifest::ReflexSafetySpec{};
  // A lag made only of blanks counts as not authored, so max_evaluation_lag is absent from the
  // expected rows.
  in.manifest.Reflex->Safety->MaxEvaluationLag = "   ";
  in.manifest.Reflex->Safety->StopOnOscillation = false;
  in.manifest.Operations = manifest::OperationsSpec{};
  in.manifest.Operations->Control.FreezePreemption = false;
  in.manifest.Operations->Control.AdaptationEnabled = true;
  in.manifest.Operations->Control.FreezeReflex = true;
  VornLifecycleRelationships r = relationshipsOf(in);
  EXPECT_EQ(r.TransitionBounds,
            (Rels{rel("bound", "operations.control.adaptation_enabled", "bounds", "transition", "adaptation"),
                  rel("bound", "operations.control.freeze_preemption", "bounds", "transition", "preemption"),
                  rel("bound", "operations.control.freeze_reflex", "bounds", "transition", "adaptation"),
                  rel("bound", "reflex.safety.stop_on_oscillation", "bounds", "transition", "adaptation")}));

  // The identity sets are computed from the bounds alone, without the relationships. Four bounds
  // give two transitions, since three of them share "adaptation" and the set merges them.
  VornLifecycleBounds bounds;
  projectLifecycleBounds(bounds, in.manifest);
  EXPECT_EQ(lifecycleTransitionIdentitySet(bounds), (std::set<std::string>{"adaptation", "preemption"}));
  EXPECT_EQ(lifecycleBoundIdentitySet(bounds).size(), 4u);
}

TEST(ProjectLifecycleRelationships, EveryBoundRowMapsToItsTransition) {
  VornLifecycleBounds b;
  // Values are assigned by position, so reordering the fields of these records would silently
  // change what is tested. True and false are mixed because both must yield a row: four for
  // reflex.safety and eight for operations.control.
  b.Safety = {true, false, "5s", true, "freeze"};
  b.Operations = {true, false, true, false, true, false, true, false, true};
  VornLifecycleRelationships r;
  LifecycleInputs in = edgeCell();
  VornLifecycleReflexes reflexes;
  VornLifecycleContinuity continuity;
  // Called directly, with bounds filled by hand and empty reflexes and continuity, so the bound
  // rows depend on b alone and not on how a manifest is read.
  projectLifecycleRelationships(r, in.manifest, in.telemetry, in.program, in.workloads, reflexes, b, continuity);
  EXPECT_EQ(r.TransitionBounds,
            (Rels{
                rel("bound", "operations.control.adaptation_enabled", "bounds", "transition", "adaptation"),
                rel("bound", "operations.control.economics_enabled", "bounds", "transition", "economic_adaptation"),
                rel("bound", "operations.control.freeze_on_unresolved_drift", "bounds", "transition", "adaptation"),
                rel("bound", "operations.control.freeze_overcommit", "bounds", "transition", "overcommit"),
                rel("bound", "operations.control.freeze_preemption", "bounds", "transition", "preemption"),
                rel("bound", "operations.control.freeze_profile_rebind", "bounds", "transition", "profile_rebinding"),
                rel("bound", "operations.control.freeze_reflex", "bounds", "transition", "adaptation"),
                rel("bound", "operations.control.profile_rebinding_enabled", "bounds", "transition",
                    "profile_rebinding"),
                rel("bound", "reflex.safety.freeze_on_unresolved_drift", "bounds", "transition", "adaptation"),
                rel("bound", "reflex.safety.max_evaluation_lag", "bounds", "transition", "adaptation"),
                rel("bound", "reflex.safety.require_fresh_evidence", "bounds", "transition", "adaptation"),
                rel("bound", "reflex.safety.stop_on_oscillation", "bounds", "transition", "adaptation"),
            }));
  // Switches count only where their record is present.
  b.Safety.Present = false;
  // The switch values set above remain in both records, so an empty set shows that Present
  // overrides them.
  b.Operations.Present = false;
  EXPECT_TRUE(lifecycleBoundIdentitySet(b).empty());
}

TEST(SortLifecycleRelationships, JoinsFieldsWithAZeroByte) {
  VornLifecycleRelationships r;
  // Plain concatenation would put "x-y" first ('-' < 'b'); the zero byte ends "x" first.
  r.TransitionBounds = {rel("bound", "x-y", "bounds", "transition", "t"), rel("bound", "x", "bounds", "transition", "t")};
  // Upper case sorts before lower case; duplicates stay.
  VornLifecycleRelationship first = rel("reflex", "a", "targets", "workload", "w");
  VornLifecycleRelationship second = first;
  r.ReflexWorkload = {rel("reflex", "b", "targets", "workload", "w"), first, rel("reflex", "B", "targets", "workload", "w"),
                      second};
  // Only the first field differs and the others are empty, which checks that the source kind alone
  // can decide the order and that this family is sorted too.
  r.ObjectiveEvidence = {rel("b", "", "", "", ""), rel("a", "", "", "", "")};
  sortLifecycleRelationships(r);
  EXPECT_EQ(r.TransitionBounds[0].From, "x");
  EXPECT_EQ(r.TransitionBounds[1].From, "x-y");
  // The input order b, a, B, a becomes B, a, a, b. The two equal rows cannot be told apart, so
  // this proves that both survive, not which came first.
  EXPECT_EQ(r.ReflexWorkload, (Rels{rel("reflex", "B", "targets", "workload", "w"), first, second,
                                    rel("reflex", "b", "targets", "workload", "w")}));
  EXPECT_EQ(r.ObjectiveEvidence[0].FromKind, "a");
}

TEST(SortLifecycleRelationships, AZeroByteInAFieldSortsAsInTheJoinedKey) {
  // Joined, "x\0a" and relation "b" give "x\0a\0b", before "x\0b" of "x" and relation "b";
  // field by field, "x" would come first.
  const std::string zero("x\0a", 3);
  VornLifecycleRelationships r;
  // The relation must sort after "a" for the test to tell the two methods apart. With a smaller
  // relation such as "A", "x" would come first either way.
  r.DriftReflex = {rel("metric", "x", "b", "reflex", "r"), rel("metric", zero, "b", "reflex", "r")};
  sortLifecycleRelationships(r);
  EXPECT_EQ(r.DriftReflex[0].From, zero);
  EXPECT_EQ(r.DriftReflex[1].From, "x");
}

// The closure check against the edge cell's products, with one relationship planted.
struct ClosureCase {
  const char* name;
  // Selects the family the row is planted in, so one loop can cover families that are separate
  // members.
  Rels VornLifecycleRelationships::*family;
  VornLifecycleRelationship planted;
  std::string want;  // empty: the check passes
};

TEST(ValidateVornLifecycleSemanticClosure, ReportsTheFirstUnresolvedEndpoint) {
  using R = VornLifecycleRelationships;
  const std::string prefix = "vorn lifecycle: semantic closure validation: ";
  // Names and kinds are trimmed before lookup and in the message, so " nope " is reported as
  // drift:nope. Metric names also resolve through aliases, while kinds and workloads must match by
  // case. Within a row the source is checked first and the relation last: the "source before
  // relation" row is wrong in all three places and reports its source. Faults in DriftReflex are
  // reported as observable_reflex.
  const ClosureCase cases[] = {
      {"canonical metric", &R::EvidenceBaseline, rel("metric", " GPU_Util ", "bounded_by", "baseline", "inference_p99_ms"),
       ""},
      {"baseline on undeclared signal", &R::EvidenceBaseline, rel("signal", "link_up", "bounded_by", "baseline", "link_up"),
       prefix + "evidence_baseline relationship has unresolved source signal:link_up"},
      {"metric named as signal", &R::EvidenceDrift,
       rel("signal", "gpu_utilization", "contributes_to", "drift", "latency_regression"),
       prefix + "evidence_drift relationship has unresolved source signal:gpu_utilization"},
      {"unknown target drift", &R::EvidenceDrift, rel("metric", "gpu_utilization", "contributes_to", "drift", " nope "),
       prefix + "evidence_drift relationship has unresolved target drift:nope"},
      {"derived drift name", &R::DriftReflex, rel("derived", "latency_regression", "triggers", "reflex", " decay-idle-server "),
       ""},
      {"unknown reflex", &R::ReflexWorkload, rel("reflex", "ghost", "targets", "workload", "vision-server"),
       prefix + "reflex_workload relationship has unresolved source reflex:ghost"},
      {"workload compared by bytes", &R::ReflexWorkload,
       rel("reflex", "decay-idle-server", "targets", "workload", "Vision-Server"),
       prefix + "reflex_workload relationship has unresolved target workload:Vision-Server"},
      {"authored continuity", &R::ReflexContinuity,
       rel("reflex", "decay-idle-server", "preserves_continuity", "continuity", "make_before_break"), ""},
      {"unknown continuity", &R::ReflexContinuity,
       rel("reflex", "decay-idle-server", "preserves_continuity", "continuity", "disruptive"),
       prefix + "reflex_continuity relationship has unresolved target continuity:disruptive"},
      {"decay without lifecycle", &R::DecayClosure, rel("reflex", "decay-idle-server", "closes_with", "lifecycle", "decay"),
       prefix + "decay_closure relationship has unresolved target lifecycle:decay"},
      {"unauthored bound", &R::TransitionBounds,
       rel("bound", "operations.control.freeze_reflex", "bounds", "transition", "adaptation"),
       prefix + "transition_bounds relationship has unresolved source bound:operations.control.freeze_reflex"},
      {"unknown kind", &R::ObjectiveEvidence, rel("objective", "availability", "measured_by", "metric", "gpu_utilization"),
       prefix + "objective_evidence relationship has unresolved source objective:availability"},
      {"blank kind", &R::ObjectiveEvidence, rel("  ", "gpu_utilization", "x", "metric", "gpu_utilization"),
       prefix + "objective_evidence relationship has unresolved source :gpu_utilization"},
      {"kind compared by bytes", &R::ObjectiveEvidence, rel("Metric", "gpu_utilization", "x", "metric", "gpu_utilization"),
       prefix + "objective_evidence relationship has unresolved source Metric:gpu_utilization"},
      {"source before relation", &R::DriftReflex, rel("metric", "ghost", " ", "reflex", "ghost"),
       prefix + "observable_reflex relationship has unresolved source metric:ghost"},
      {"empty relation", &R::DriftReflex, rel(" metric ", " gpu_utilization ", "  ", "reflex", " decay-idle-server "),
       prefix + "observable_reflex relationship metric:gpu_utilization -> reflex:decay-idle-server has empty relation"},
  };
  // Inputs and lifecycle are built anew for each case, so a planted row cannot leak into the next
  // one.
  for (const ClosureCase& c : cases) {
    LifecycleInputs in = edgeCell();
    auto built = in.build();
    ASSERT_TRUE(built.ok()) << built.error().message();
    VornLifecycleSemantics s = *built;
    (s.Relationships.*c.family).push_back(c.planted);
    // The row was added after the build, so neither the projection nor the sort has touched it,
    // and the check meets its blanks and letter case as written.
    base::Status got = validateVornLifecycleSemanticClosure(&s, &in.telemetry, &in.program, &in.workloads);
    if (c.want.empty()) {
      // GoogleTest evaluates the streamed text only on failure, so the error is not read from a
      // status that is ok.
      EXPECT_TRUE(got.ok()) << c.name << ": " << got.error().message();
    } else {
      // ASSERT leaves the test here, which keeps the next line from reading an error that does not
      // exist.
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().message(), c.want) << c.name;
    }
  }
}

TEST(ValidateVornLifecycleSemanticClosure, WalksFamiliesInOrderAndResolvesAuthoredState) {
  LifecycleInputs in = edgeCell();
  // The lifecycle has to be set before the build, because the decay row and the continuity mode
  // below come from it.
  in.manifest.Lifecycle = manifest::LifecycleSpec{};
  in.manifest.Lifecycle->Continuity.Mode = "disruptive";
  auto built = in.build();
  ASSERT_TRUE(built.ok()) << built.error().message();
  VornLifecycleSemantics s = *built;
  EXPECT_EQ(s.Relationships.DecayClosure,
            Rels{rel("reflex", "decay-idle-server", "closes_with", "lifecycle", "decay")});

  // The lifecycle's continuity mode resolves once a lifecycle is authored.
  s.Relationships.ReflexContinuity.push_back(
      rel("reflex", "decay-idle-server", "preserves_continuity", "continuity", "disruptive"));
  EXPECT_TRUE(validateVornLifecycleSemanticClosure(&s, &in.telemetry, &in.program, &in.workloads).ok());

  // A later family's fault is not reported before an earlier family's.
  s.Relationships.TransitionBounds.push_back(rel("bound", "b", "bounds", "transition", "t"));
  // Planted after the transition row but expected first: the walk follows the order of families,
  // not the order in which rows were added.
  s.Relationships.EvidenceBaseline.push_back(rel("metric", "m", "bounded_by", "baseline", "m"));
  base::Status got = validateVornLifecycleSemanticClosure(&s, &in.telemetry, &in.program, &in.workloads);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "vorn lifecycle: semantic closure validation: evidence_baseline relationship has unresolved source metric:m");
}

// Missing inputs are reported in parameter order, before any relationship is looked at.
TEST(ValidateVornLifecycleSemanticClosure, NamesEachMissingInput) {
  LifecycleInputs in = edgeCell();
  VornLifecycleSemantics s;
  struct Case {
    const VornLifecycleSemantics* semantics;
    const TelemetryContract* telemetry;
    const reflexspec::Program* program;
    const WorkloadLifecycleSet* workloads;
    std::string want;
  };
  const std::string prefix = "vorn lifecycle: semantic closure validation: ";
  // Each row supplies one pointer more than the row before, so the message shows which null is
  // noticed first when several are missing.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, prefix + "lifecycle is nil"},
      {&s, nullptr, nullptr, nullptr, prefix + "telemetry contract is nil"},
      {&s, &in.telemetry, nullptr, nullptr, prefix + "reflex program is nil"},
      {&s, &in.telemetry, &in.program, nullptr, prefix + "workload lifecycle is nil"},
  };
  for (const Case& c : cases) {
    base::Status got = validateVornLifecycleSemanticClosure(c.semantics, c.telemetry, c.program, c.workloads);
    ASSERT_FALSE(got.ok()) << c.want;
    EXPECT_EQ(got.error().message(), c.want);
  }
  // With all four inputs present, a lifecycle without relationships passes, since there is no
  // endpoint to resolve.
  EXPECT_TRUE(validateVornLifecycleSemanticClosure(&s, &in.telemetry, &in.program, &in.workloads).ok());
}

}  // namespace
}  // namespace vorn::dsl
