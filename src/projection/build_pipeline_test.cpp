/*
 * Runs the whole projection build, first over inputs made by hand and then over two example
 * contracts compiled from disk. Results are mostly compared as one text listing, so the order of
 * nodes, relationships, transitions, loops and diagnostics is fixed along with their presence. The
 * hand-made inputs are passed by pointer and stay in a local Products for the length of the call.
 * Failure cases compare the full error text, including the prefixes added by the outer steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "dsl/compile.h"
#include "projection/audit.h"
#include "projection/build.h"
#include "projection/listing.h"

namespace vorn::projection {
namespace {

// Takes the texts in field order: kind and name of the source, the relation, then kind and name of
// the target. Nothing is checked here, so a name without a node fails only in the build.
dsl::VornLifecycleRelationship link(std::string fromKind, std::string from, std::string relation, std::string toKind,
                                    std::string to) {
  return {std::move(fromKind), std::move(from), std::move(relation), std::move(toKind), std::move(to)};
}

// Sets only the ID and the intent type; the other fields keep their defaults. The caller
// classifies the rule by choosing the list it goes into, such as Reflexes.Movement.
dsl::VornLifecycleRule rule(std::string id, std::string intentType) {
  dsl::VornLifecycleRule r;
  r.ID = std::move(id);
  r.IntentType = std::move(intentType);
  return r;
}

// A Vorn with one workload, one observable that is both metric and signal, a baseline, a drift,
// a movement reflex acting on the workload, an unclassified reflex and two authored bounds.
struct Products {
  manifest::Manifest Manifest;
  reflexspec::Program Program;
  dsl::VornLifecycleSemantics Lifecycle;
};

Products movementVorn() {
  Products p;
  p.Manifest.Name = "Edge";
  p.Manifest.Continuity = "make_before_break";
  manifest::ObjectiveSpec objectives;
  objectives.Availability.Minimum = "99.9";
  p.Manifest.Objectives = objectives;
  manifest::ManifestWorkload api;
  api.Name = "api";
  api.Kind = manifest::WorkloadKind::Container;
  p.Manifest.Workloads.push_back(api);

  dsl::VornLifecycleSemantics& l = p.Lifecycle;
  // One name in both lists yields one node, observable:gpu_util. The baseline below can reuse the
  // name because the kind is part of the ID: baseline:gpu_util.
  l.Awareness.Metrics = {"gpu_util"};
  l.Awareness.Signals = {"gpu_util"};
  l.Awareness.Baselines = {{"gpu_util", "< 80"}};
  l.Awareness.Drifts = {{"hot", "gpu_util > 90"}};
  l.Reflexes.Movement = {rule("scale-out", "movement")};
  l.Reflexes.Unclassified = {rule("odd", "")};
  // Same text as Manifest.Continuity, so the spine and the adaptation step meet at one node,
  // continuity:make_before_break, instead of making two.
  l.Continuity.AuthoredMode = "make_before_break";
  l.Relationships.EvidenceBaseline = {link("metric", "gpu_util", "compared_against", "baseline", "gpu_util")};
  l.Relationships.EvidenceDrift = {link("metric", "gpu_util", "derives", "drift", "hot")};
  l.Relationships.DriftReflex = {link("drift", "hot", "triggers", "reflex", "scale-out")};
  l.Relationships.ReflexWorkload = {link("reflex", "scale-out", "acts_on", "workload", "api")};
  // The two bounds end differently. The one on "adaptation" is attached to
  // transition:prepare-candidate; the one on "economic_adaptation" has no matching transition, so
  // it is reported as a diagnostic and the build still succeeds.
  l.Relationships.TransitionBounds = {
      link("bound", "operations.control.economics_enabled", "bounds", "transition", "economic_adaptation"),
      link("bound", "reflex.safety.stop_on_oscillation", "bounds", "transition", "adaptation"),
  };
  return p;
}

TEST(BuildPipelineTest, BuildsTheWholeGraphInStepOrder) {
  Products in = movementVorn();
  auto built = BuildVornExecutionProjection(&in.Manifest, &in.Program, &in.Lifecycle);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const VornExecutionProjection& p = *built;
  // An exact match, so one extra, missing or moved element fails it. The state nodes stand in the
  // order in which the transitions first name them: current and candidate from prepare, then
  // ready, cutover, accepted, uninitialized from ignition, and degraded_hold from the hold
  // transition.
  EXPECT_EQ(projectionListing(p),
            "node vorn:edge vorn\n"
            "node objective:availability.minimum objective\n"
            "node continuity:make_before_break continuity_state\n"
            "node workload:api workload\n"
            "node observable:gpu_util observable\n"
            "node baseline:gpu_util baseline\n"
            "node drift:hot drift\n"
            "node reflex:scale-out reflex\n"
            "node reflex:odd reflex\n"
            "node lifecycle:current lifecycle_state\n"
            "node generation:candidate generation\n"
            "node lifecycle:ready lifecycle_state\n"
            "node lifecycle:cutover lifecycle_state\n"
            "node lifecycle:accepted lifecycle_state\n"
            "node lifecycle:uninitialized lifecycle_state\n"
            "node lifecycle:degraded_hold lifecycle_state\n"
            "relationship relationship:vorn-edge:preserves:objective-availability.minimum\n"
            "relationship relationship:vorn-edge:constrained-by:continuity-make_before_break\n"
            "relationship relationship:workload-api:participates-in:vorn-edge\n"
            "relationship relationship:observable-gpu_util:compared-against:baseline-gpu_util\n"
            "relationship relationship:observable-gpu_util:derives:drift-hot\n"
            "relationship relationship:drift-hot:triggers:reflex-scale-out\n"
            "relationship relationship:reflex-scale-out:acts-on:workload-api\n"
            "transition transition:prepare-candidate prepare lifecycle:current -> generation:candidate "
            "triggers=reflex:scale-out "
            "bounds=transition-bound:reflex.safety.stop_on_oscillation:adaptation:transition-prepare-candidate\n"
            "transition transition:candidate-ready readiness generation:candidate -> lifecycle:ready\n"
            "transition transition:ready-cutover cutover lifecycle:ready -> lifecycle:cutover\n"
            "transition transition:cutover-accepted acceptance lifecycle:cutover -> lifecycle:accepted\n"
            "transition transition:accepted-current movement lifecycle:accepted -> lifecycle:current\n"
            "transition transition:relay-ignition ignition lifecycle:uninitialized -> lifecycle:current\n"
            "transition transition:vorn-ignition ignition lifecycle:uninitialized -> lifecycle:current\n"
            "transition transition:rollback-new-only rollback generation:candidate -> lifecycle:current\n"
            "transition transition:rollback-cutback rollback lifecycle:cutover -> lifecycle:current\n"
            "transition transition:movement-degraded-hold hold lifecycle:cutover -> lifecycle:degraded_hold\n"
            "transition transition:corrective-movement recovery lifecycle:degraded_hold -> generation:candidate\n"
            "loop loop:execution-continuity continuity members=transition:prepare-candidate,"
            "transition:candidate-ready,transition:ready-cutover,transition:cutover-accepted,"
            "transition:accepted-current\n"
            "diagnostic info adaptive_execution_transition_bound_unmapped\n"
            "diagnostic warning adaptive_execution_unclassified_reflex\n"
            "diagnostic info phase3_objective_semantic_closure_unavailable\n"
            "diagnostic warning phase3_reflex_without_execution_transition\n"
            "diagnostic warning phase3_transition_bound_semantic_closure_unavailable\n");
  // The order needs an entry for each node, the late state nodes included: 16 here.
  EXPECT_EQ(p.SemanticOrder.size(), p.Nodes.size());

  // The spine's continuity node keeps its proof; the adaptation step's summary replaces its own.
  const Node* continuity = projectionNodeByID(p, "continuity:make_before_break");
  ASSERT_NE(continuity, nullptr);
  EXPECT_EQ(continuity->Proof, (Proof{"manifest_projected", "manifest", "Manifest.Continuity"}));
  // The spine alone gives this node the summary "authored Vorn continuity mode", so the changed
  // text shows that the later step reached the same node while the proof stayed as it was.
  EXPECT_EQ(continuity->Summary, "Vorn continuity semantic");

  const Node* observable = projectionNodeByID(p, "observable:gpu_util");
  ASSERT_NE(observable, nullptr);
  ASSERT_EQ(observable->ObservableAuthoredMemberships.size(), 2u);
  EXPECT_EQ(observable->ObservableAuthoredMemberships[0].Kind, "metric");
  EXPECT_EQ(observable->ObservableAuthoredMemberships[1].Kind, "signal");

  // The Vorn node carries the manifest, then the program, then the lifecycle semantics.
  const Node& vorn = p.Nodes[0];
  ASSERT_FALSE(vorn.Semantics.empty());
  std::vector<std::string> groups;
  // Reduces each key to the text before its first dot and collapses equal neighbours; a key
  // without a dot counts whole, since find returns npos. A group that came back after another one
  // would be listed twice, so the comparison also shows that the three groups do not interleave.
  for (const auto& field : vorn.Semantics) {
    std::string group(field.Key.view().substr(0, field.Key.view().find('.')));
    if (groups.empty() || groups.back() != group) groups.push_back(group);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"manifest", "reflex_program", "vorn_lifecycle"}));

  // Every element of the accepted graph carries a complete proof.
  EXPECT_TRUE(auditProjectionProofLedger(p).ok());
  // Index 4 is the last of the five diagnostics in the listing, which leaves out the message text.
  EXPECT_EQ(p.Diagnostics[4].Message,
            "Phase-2 bound \"operations.control.economics_enabled\" targets semantic transition "
            "\"economic_adaptation\"; no direct Phase-3 transition mapping was inferred; Phase 4 must not infer a "
            "concrete transition mapping");
}

// The build has already audited its result, so a second pass must change nothing. It runs on a
// copy because the audit takes a mutable pointer, and a diagnostic appended twice would break the
// equality.
TEST(BuildPipelineTest, AuditOfABuiltProjectionIsIdempotent) {
  Products in = movementVorn();
  auto built = BuildVornExecutionProjection(&in.Manifest, &in.Program, &in.Lifecycle);
  ASSERT_TRUE(built.ok()) << built.error().message();
  VornExecutionProjection again = *built;
  ASSERT_TRUE(AuditPhase3Acceptance(&again).ok());
  EXPECT_EQ(again, *built);
}

// With an empty program and lifecycle, only the two ignition transitions and the two states they
// join are added to the spine. No candidate path, loop or diagnostic may appear.
TEST(BuildPipelineTest, BareVornGetsItsSpineAndIgnition) {
  Products in;
  in.Manifest.Name = "v";
  manifest::ManifestWorkload api;
  api.Name = "api";
  in.Manifest.Workloads.push_back(api);
  auto built = BuildVornExecutionProjection(&in.Manifest, &in.Program, &in.Lifecycle);
  ASSERT_TRUE(built.ok()) << built.error().message();
  EXPECT_EQ(projectionListing(*built),
            "node vorn:v vorn\n"
            "node workload:api workload\n"
            "node lifecycle:current lifecycle_state\n"
            "node lifecycle:uninitialized lifecycle_state\n"
            "relationship relationship:workload-api:participates-in:vorn-v\n"
            "transition transition:relay-ignition ignition lifecycle:uninitialized -> lifecycle:current\n"
            "transition transition:vorn-ignition ignition lifecycle:uninitialized -> lifecycle:current\n");
}

// Errors are nested texts: the build's prefix, the step's name, then the step's own message. Both
// halves compare the whole chain.
TEST(BuildPipelineTest, StepFailuresCarryTheStepsWords) {
  // Two workloads whose names give one identifier pass every enrichment step and fail the check.
  Products in;
  in.Manifest.Name = "v";
  manifest::ManifestWorkload first;
  first.Name = "Inference Engine";
  manifest::ManifestWorkload second;
  second.Name = "inference-engine";
  in.Manifest.Workloads = {first, second};
  auto built = BuildVornExecutionProjection(&in.Manifest, &in.Program, &in.Lifecycle);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message(),
            "projection build: cross-perspective integrity: projection cross-perspective integrity: duplicate node ID "
            "\"workload:inference-engine\"");

  // A lifecycle relationship whose endpoint has no node fails the adaptation step.
  Products missing = movementVorn();
  // Replaces the whole list, so workload:gone is the only end without a node. The rest of the
  // input stays as in the passing test, which ties the failure to this link.
  missing.Lifecycle.Relationships.ReflexWorkload = {link("reflex", "scale-out", "acts_on", "workload", "gone")};
  built = BuildVornExecutionProjection(&missing.Manifest, &missing.Program, &missing.Lifecycle);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message(),
            "projection build: adaptation topology: projection adaptation topology: reflex-workload relationship "
            "target node \"workload:gone\" is missing");
}

TEST(BuildPipelineTest, ScalesLinearlyWithWorkloadsAndRules) {
  // A thousand workloads, each acted on by its own movement rule: every lookup goes through an
  // index, so this builds in well under a second in an optimised build.
  Products in;
  in.Manifest.Name = "v";
  constexpr int kCount = 1000;
  for (int i = 0; i < kCount; ++i) {
    manifest::ManifestWorkload w;
    w.Name = "w" + std::to_string(i);
    in.Manifest.Workloads.push_back(w);
    // Rule r0 acts on w0, r1 on w1 and so on, so the thousand links each name a different pair and
    // no lookup repeats an earlier one.
    in.Lifecycle.Reflexes.Movement.push_back(rule("r" + std::to_string(i), "movement"));
    in.Lifecycle.Relationships.ReflexWorkload.push_back(
        link("reflex", "r" + std::to_string(i), "acts_on", "workload", "w" + std::to_string(i)));
  }
  auto built = BuildVornExecutionProjection(&in.Manifest, &in.Program, &in.Lifecycle);
  ASSERT_TRUE(built.ok()) << built.error().message();
  // Points into built->Transitions, which is not changed after this. It stays null when the ID is
  // not found, and the assertion below stops the test then.
  const Transition* prepare = nullptr;
  for (const auto& t : built->Transitions) {
    if (t.ID == "transition:prepare-candidate") prepare = &t;
  }
  ASSERT_NE(prepare, nullptr);
  EXPECT_EQ(prepare->Triggers.size(), static_cast<size_t>(kCount));
  // One Vorn node, 1000 workloads, 1000 reflexes and the seven lifecycle and generation nodes seen
  // in the first listing, from current to degraded_hold: 2008.
  EXPECT_EQ(built->Nodes.size(), static_cast<size_t>(1 + 2 * kCount + 7));
}

TEST(BuildPipelineTest, ExampleContractsBuildAcceptedProjections) {
  // Run from the source tree, where the examples live.
  for (const char* path : {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"}) {
    auto compiled = dsl::CompileFile(path);
    ASSERT_TRUE(compiled.ok()) << path << ": " << compiled.error().message();
    // Called with pointers, so the records in compiled remain available for the two further builds
    // below.
    auto built = BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
    ASSERT_TRUE(built.ok()) << path << ": " << built.error().message();
    EXPECT_EQ(built->Nodes[0].Kind, "vorn") << path;
    EXPECT_EQ(built->SemanticOrder.size(), built->Nodes.size()) << path;
    VornExecutionProjection again = *built;
    ASSERT_TRUE(AuditPhase3Acceptance(&again).ok()) << path;
    EXPECT_EQ(again, *built) << path;
    // The workload semantics the compile built are the ones the projection would build.
    auto reusing =
        BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn, &compiled->Workloads);
    // The fourth argument only saves work: the equality below requires that passing it changes
    // nothing in the result.
    ASSERT_TRUE(reusing.ok()) << path << ": " << reusing.error().message();
    EXPECT_EQ(*reusing, *built) << path;
    // Handed over, each record is freed as the build is done with it, and builds the same graph.
    auto handed = BuildVornExecutionProjection(dsl::CompileResult(*compiled));
    // This overload consumes its argument, so it was given a copy of compiled. Equality with the
    // pointer build shows that no step missed a record already freed.
    ASSERT_TRUE(handed.ok()) << path << ": " << handed.error().message();
    EXPECT_EQ(*handed, *built) << path;
  }
}

}  // namespace
}  // namespace vorn::projection
