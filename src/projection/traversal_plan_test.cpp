/*
 * Tests traversal planning by turning each plan into its text listing and comparing that with an
 * expected string, so a change in stage order, list order or membership shows up as a text
 * difference. Small helpers build nodes, relationships and transitions, and `fabric` joins them
 * into one audited projection. The recipe tests go through `plan`, which builds a new fabric for
 * each call, plans it and returns the listing or the error text. Other tests call the planner
 * directly to check refusals, repeated planning and nearly empty projections. The last test
 * compiles example contracts and compares their plans with stored listings, with and without the
 * repeated audit.
 */
#include "projection/traversal_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/expected_file_test_support.h"
#include "dsl/compile.h"
#include "projection/audit.h"
#include "projection/build.h"
#include "projection/traversal_stages.h"

namespace vorn::projection {
namespace {

// Shared by the relationships, observable memberships, transition bounds and hand-written
// diagnostics of the fixture; transitions and loops carry `kRuntime` instead.
const Proof kManifest{"manifest_projected", "manifest", "Manifest.Name"};
const Proof kRuntime{"runtime_capable", "apply_sm", "ApplySM ladder"};

// The default `source` suits nodes whose origin is irrelevant to a test. The two objectives pass
// their own, since one of them has to count as economic.
Node node(std::string id, std::string kind, std::string name, std::string source = "Manifest.Name") {
  Node n;
  n.ID = std::move(id);
  n.Kind = std::move(kind);
  n.Name = std::move(name);
  n.Proof = Proof{"manifest_projected", "manifest", std::move(source)};
  return n;
}

// Memberships decide which authored stages list the observable: one with "metric" and "signal"
// shows up under both `signals` and `metrics`, one with only "signal" under `signals` alone. The
// name is the same for each, so tests must tell observables apart by ID.
Node observable(std::string id, std::vector<std::string> memberships) {
  Node n = node(std::move(id), "observable", "obs");
  for (auto& kind : memberships) n.ObservableAuthoredMemberships.push_back({std::move(kind), kManifest});
  return n;
}

// Arguments run as a sentence, from, kind, to, with the class last. `Relationship` itself takes
// class and kind before the two ends. All of these are strings, so a swapped pair still compiles
// and shows only in the listings or the audit.
void relate(VornExecutionProjection& p, std::string id, std::string from, std::string kind, std::string to,
            std::string relationshipClass) {
  appendProjectionRelationship(p, Relationship{std::move(id), std::move(relationshipClass), std::move(kind),
                                               std::move(from), std::move(to), "", kManifest});
}

// `triggers` holds node IDs, and the fixture names only reflexes there. The audit checks them:
// adding "workload:api" as a trigger makes planning fail in `NilProjectionAndAuditFailure`.
void transition(VornExecutionProjection& p, std::string id, std::string from, std::string to, std::string kind,
                std::vector<std::string> triggers = {}, bool bounded = false) {
  Transition t;
  t.ID = std::move(id);
  t.From = std::move(from);
  t.To = std::move(to);
  t.Kind = std::move(kind);
  t.Proof = kRuntime;
  t.Triggers = std::move(triggers);
  // A bound is what brings a transition into `reflex_safety` and `operational_bounds`. Only
  // `t-scoped` asks for one, so it is the single transition the expected listings show in those
  // two stages.
  if (bounded) t.Bounds.push_back(TransitionBound{"bound:oscillation", "reflex.safety.stop_on_oscillation",
                                                  "adaptation", "", kManifest, {}});
  p.Transitions.push_back(std::move(t));
}

// A small Vorn touching every stage family: identity, objectives (one economic), two workloads
// created web first, a GPU claim and profile, a policy and a security boundary, evidence with a
// drift, two reflexes, lifecycle and generation nodes with seven transitions, two loops, and
// diagnostics of its own. It is audited as a build would leave it.
VornExecutionProjection fabric() {
  // Insertion order matters throughout this function. Many stages list nodes in the order they
  // were added or first reached, while relationship, transition and loop IDs come out sorted, so
  // moving a line here can change expected strings below.
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:v", "vorn", "v"));
  appendProjectionNode(p, node("intent:v", "intent", "v"));
  appendProjectionNode(p,
                       node("objective:latency", "objective", "latency", "Manifest.Objectives.Latency.InferenceP99"));
  // The economics entrance expects this objective and not `objective:latency`, while the objective
  // entrance expects both.
  appendProjectionNode(p, node("objective:roi", "objective", "roi", "Manifest.Objectives.Economics.MinimumGPURoi"));
  appendProjectionNode(p, node("lineage:v", "lineage", "v"));
  appendProjectionNode(p, node("continuity:v", "continuity_state", "v"));
  // Web goes in before api so that insertion order and sorted order differ. `workload_lifecycle`
  // then lists "workload:web workload:api", but the workload entrance lists "workload:api
  // workload:web"; with the two lines swapped, the tests could not tell the orders apart.
  appendProjectionNode(p, node("workload:web", "workload", "web"));
  appendProjectionNode(p, node("workload:api", "workload", "api"));
  appendProjectionNode(p, node("gpu-claim:api", "gpu_claim", "api"));
  appendProjectionNode(p, node("gpu-profile:a100", "gpu_profile", "a100"));
  appendProjectionNode(p, node("policy:isolate", "policy", "isolate"));
  appendProjectionNode(p, node("security-boundary:mesh", "security_boundary", "mesh"));
  // Being both metric and signal, this observable must appear in two authored stages of the same
  // plan.
  appendProjectionNode(p, observable("observable:gpu_util", {"metric", "signal"}));
  appendProjectionNode(p, observable("observable:latency", {"signal"}));
  appendProjectionNode(p, node("baseline:gpu_util", "baseline", "gpu_util"));
  appendProjectionNode(p, node("drift:hot", "drift", "hot"));
  appendProjectionNode(p, node("reflex:scale", "reflex", "scale"));
  appendProjectionNode(p, node("reflex:drain", "reflex", "drain"));
  appendProjectionNode(p, node("lifecycle:uninitialized", "lifecycle_state", "uninitialized"));
  appendProjectionNode(p, node("lifecycle:current", "lifecycle_state", "current"));
  appendProjectionNode(p, node("generation:next", "generation", "next"));
  appendProjectionNode(p, node("lifecycle:hold", "lifecycle_state", "hold"));

  // No relationship below has the class "lifecycle", so the relationships plan is expected to have
  // no `lifecycle_relationships` line, which shows that a stage with nothing to visit is dropped.
  relate(p, "r-preserve-latency", "vorn:v", "preserves", "objective:latency", "structural");
  relate(p, "r-preserve-roi", "vorn:v", "preserves", "objective:roi", "structural");
  relate(p, "r-claims", "workload:api", "claims", "gpu-claim:api", "structural");
  relate(p, "r-prefers", "gpu-claim:api", "prefers", "gpu-profile:a100", "structural");
  // Here the workload is the source and the vorn the target, unlike the "preserves" pairs. The
  // workload lens for api must not pick this relationship up, though `realization_topology` does.
  relate(p, "r-web-in-vorn", "workload:web", "participates_in", "vorn:v", "structural");
  relate(p, "r-constrained", "workload:api", "constrained_by", "policy:isolate", "structural");
  relate(p, "r-protected", "workload:api", "protected_by", "security-boundary:mesh", "structural");
  relate(p, "r-compared", "observable:gpu_util", "compared_against", "baseline:gpu_util", "evidence");
  relate(p, "r-derives-hot", "observable:gpu_util", "derives", "drift:hot", "evidence");
  relate(p, "r-triggers", "drift:hot", "triggers", "reflex:scale", "adaptive");
  relate(p, "r-scale-acts", "reflex:scale", "acts_on", "workload:api", "adaptive");
  relate(p, "r-drain-acts", "reflex:drain", "acts_on", "gpu-profile:a100", "adaptive");
  relate(p, "r-lineage", "lineage:v", "preserves_lineage", "continuity:v", "continuity");
  // Added after the other evidence relationships, so `observable:latency` is reached last and
  // closes the node list of `bounded_adaptation`.
  relate(p, "r-derives-obs", "observable:latency", "derives", "observable:gpu_util", "evidence");
  // The only relationship of class "proof". It touches `reflex:scale`, which several focused
  // lenses reach, yet none of their expected listings contains it.
  relate(p, "r-proves", "reflex:scale", "proves", "vorn:v", "proof");

  transition(p, "t-ignite", "lifecycle:uninitialized", "lifecycle:current", "ignition");
  // Starts and ends at the same node, so stages that collect both ends must list
  // `lifecycle:current` once: `scoped_execution` expects "lifecycle:current reflex:scale", the
  // second node being the trigger.
  transition(p, "t-scoped", "lifecycle:current", "lifecycle:current", "scoped", {"reflex:scale"}, true);
  transition(p, "t-prepare", "lifecycle:current", "generation:next", "prepare", {"reflex:drain"});
  transition(p, "t-cutover", "generation:next", "lifecycle:current", "cutover");
  transition(p, "t-hold", "lifecycle:current", "lifecycle:hold", "hold");
  transition(p, "t-recover", "lifecycle:hold", "lifecycle:current", "recovery");
  // Grouped with hold and recovery in `recovery_hold`, which is how `generation:next` enters that
  // stage's nodes.
  transition(p, "t-rollback", "generation:next", "lifecycle:current", "rollback");

  // Loops refer to transitions by ID. The recovery loop is pushed first, but listings expect
  // `loop:continuity` before it, so the sorting of loops is tested too.
  p.Loops.push_back(Loop{"loop:recovery", "recovery", {"t-hold", "t-recover"}, "", kRuntime});
  p.Loops.push_back(Loop{"loop:continuity", "continuity", {"t-prepare", "t-cutover"}, "", kRuntime});

  // These two are the fixture's own diagnostics. The listings of the proof and diagnostics plans
  // expect four codes; the two that begin with "phase3_" are not pushed here but belong to the
  // acceptance audit run below.
  p.Diagnostics.push_back({"info", "adaptive_execution_transition_bound_unmapped", "bound without mapping", kManifest});
  p.Diagnostics.push_back({"warning", "workload_unresolved_claim", "claim of web", kManifest});
  // Leaves the audit's diagnostics in place before any test sees the projection. Without this call
  // the first plan would add them, and the comparison with the saved diagnostics in
  // `PlanningTwiceIsStableAndKeepsDiagnostics` would fail. It is an EXPECT because a fatal ASSERT
  // cannot be used in a function that returns a value.
  EXPECT_TRUE(AuditPhase3Acceptance(&p).ok());
  return p;
}

// The fifteen authored-meaning stages of the fabric, shared by every plan but the primary ones.
const char kAuthoredMeaning[] =
    "authored_intent | nodes: vorn:v intent:v\n"
    "objectives | nodes: vorn:v objective:latency objective:roi\n"
    "vorn_lifecycle | nodes: lifecycle:uninitialized lifecycle:current generation:next"
    " | transitions: t-cutover t-ignite t-prepare\n"
    "identity_continuity | nodes: vorn:v lineage:v continuity:v\n"
    "drift | nodes: drift:hot | relationships: r-derives-hot\n"
    "healthy_envelope | nodes: baseline:gpu_util\n"
    "signals | nodes: observable:gpu_util observable:latency\n"
    "metrics | nodes: observable:gpu_util\n"
    "reflex_behavior | nodes: reflex:scale reflex:drain | relationships: r-triggers"
    " | transitions: t-prepare t-scoped\n"
    "reflex_safety | nodes: vorn:v | transitions: t-scoped | diagnostics:"
    " adaptive_execution_transition_bound_unmapped phase3_transition_bound_semantic_closure_unavailable"
    " workload_unresolved_claim\n"
    "workload_lifecycle | nodes: workload:web workload:api reflex:scale lifecycle:current"
    " | relationships: r-scale-acts | transitions: t-scoped\n"
    "realization_topology | nodes: workload:api gpu-claim:api gpu-profile:a100 workload:web vorn:v policy:isolate"
    " security-boundary:mesh | relationships: r-claims r-constrained r-prefers r-protected r-web-in-vorn\n"
    "policy_relationships | nodes: vorn:v workload:api policy:isolate security-boundary:mesh"
    " | relationships: r-constrained r-protected\n"
    "metadata | nodes: vorn:v\n"
    "operations | nodes: vorn:v\n";

// `lifecycle:current` comes first although the fixture adds `lifecycle:uninitialized` before it.
// The generation and hold nodes must not appear.
const char kEstablished[] = "established_execution | nodes: lifecycle:current lifecycle:uninitialized\n";
const char kAwareness[] = "execution_awareness | nodes: observable:gpu_util observable:latency\n";
// Nodes follow the evidence, adaptive and continuity relationships in the order they were added,
// each node at its first appearance: `r-compared` gives gpu_util and its baseline, `r-derives-hot`
// adds the drift, `r-triggers` adds `reflex:scale`, and so on. The relationship IDs after them are
// sorted instead. Structural and proof relationships stay out.
const char kBoundedAdaptation[] =
    "bounded_adaptation | nodes: observable:gpu_util baseline:gpu_util drift:hot reflex:scale workload:api"
    " reflex:drain gpu-profile:a100 lineage:v continuity:v observable:latency | relationships: r-compared"
    " r-derives-hot r-derives-obs r-drain-acts r-lineage r-scale-acts r-triggers\n";
const char kScoped[] = "scoped_execution | nodes: lifecycle:current reflex:scale | transitions: t-scoped\n";
// Three stages that occur together, in this order, in the life, lifecycle and adaptation plans.
// Node lists take from, to and then triggers for each transition, without repeats: `t-prepare`
// gives current, next and `reflex:drain`.
const char kMovementToRecovery[] =
    "movement_execution | nodes: lifecycle:current generation:next reflex:drain | transitions: t-prepare\n"
    "readiness_continuity | nodes: generation:next lifecycle:current | transitions: t-cutover\n"
    "recovery_hold | nodes: lifecycle:current lifecycle:hold generation:next"
    " | transitions: t-hold t-recover t-rollback\n";
// The primary plans list loops in this stage, whereas the focused plans use the same stage kind
// for nodes and transitions.
const char kLoops[] = "continued_life | loops: loop:continuity loop:recovery\n";
// Three of the four codes; the objective closure code is left out. Unlike the stage strings above,
// this one is only the tail of a line and has no newline, so each case that uses it must add one.
const char kBoundDiagnostics[] =
    "adaptive_execution_transition_bound_unmapped phase3_transition_bound_semantic_closure_unavailable"
    " workload_unresolved_claim";

// Builds a new fabric on each call, so nothing the planner's audit does to one projection can
// reach the next case. A failure comes back as "error: " plus its message, which lets a table
// compare successes and refusals as plain strings.
std::string plan(TraversalKind kind, std::string selector = "") {
  VornExecutionProjection p = fabric();
  auto result = BuildTraversalPlan(&p, TraversalRequest{kind, selector});
  if (!result.ok()) return "error: " + result.error().message();
  // The plan must carry the request as given. For the selector "API" it keeps the capitals, even
  // though the node entered is `workload:api`.
  EXPECT_EQ(result->Request, (TraversalRequest{kind, selector}));
  return traversalPlanListing(*result);
}

// The first line of a listing. With a selector it reads "plan workload selector API"; without one
// it ends after the kind.
std::string header(std::string_view kind, std::string_view selector = "") {
  std::string out = "plan " + std::string(kind);
  if (!selector.empty()) out.append(" selector ").append(selector);
  return out + "\n";
}

TEST(TraversalStageKindTest, NamesEveryKindOnce) {
  std::vector<std::string> names;
  for (TraversalStageKind kind : allTraversalStageKinds()) names.emplace_back(traversalStageKindName(kind));
  // Fatal, because the checks below index and dereference the vector. The literal 37 also forces a
  // deliberate update here when a stage kind is added.
  ASSERT_EQ(names.size(), 37u);
  EXPECT_EQ(names.front(), "authored_intent");
  // Index 14 is the fifteenth name, the last of the authored-meaning stages, so this fails if a
  // kind is inserted into or removed from that group.
  EXPECT_EQ(names[14], "operations");
  EXPECT_EQ(names.back(), "economics");
  // Sorting brings equal names next to each other, so `adjacent_find` returns the end exactly when
  // there are no duplicates. A copy is sorted to leave `names` in declaration order.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const auto& name : names) EXPECT_FALSE(name.empty());
}

TEST(BuildTraversalPlanTest, PrimaryRecipes) {
  struct Case {
    TraversalKind kind;
    std::string want;
  };
  // Whole listings are compared, so an extra stage fails as surely as a missing one. A kind may
  // occur twice with different content: the life plan has `drift` first with `r-derives-hot` among
  // the authored stages and later with the node alone. The proof case gathers all 22 nodes, 15
  // relationships, 7 transitions, 2 loops and 4 diagnostic codes of the fixture into one stage,
  // each list sorted by ID.
  const Case cases[] = {
      {TraversalKind::Semantic, header("semantic") + kAuthoredMeaning},
      {TraversalKind::Life, header("life") + kAuthoredMeaning + kEstablished + kAwareness +
                                "healthy_envelope | nodes: baseline:gpu_util\n"
                                "drift | nodes: drift:hot\n" +
                                kBoundedAdaptation + kScoped + kMovementToRecovery + kLoops +
                                "operational_bounds | transitions: t-scoped | diagnostics: " + kBoundDiagnostics +
                                "\n"},
      {TraversalKind::Relationships,
       header("relationships") +
           "structural_relationships | nodes: vorn:v objective:latency objective:roi workload:api gpu-claim:api"
           " gpu-profile:a100 workload:web policy:isolate security-boundary:mesh | relationships: r-claims"
           " r-constrained r-prefers r-preserve-latency r-preserve-roi r-protected r-web-in-vorn\n"
           "evidence_relationships | nodes: observable:gpu_util baseline:gpu_util drift:hot observable:latency"
           " | relationships: r-compared r-derives-hot r-derives-obs\n"
           "adaptive_relationships | nodes: drift:hot reflex:scale workload:api reflex:drain gpu-profile:a100"
           " | relationships: r-drain-acts r-scale-acts r-triggers\n"
           "continuity_relationships | nodes: lineage:v continuity:v | relationships: r-lineage\n"
           "proof_relationships | nodes: reflex:scale vorn:v | relationships: r-proves\n"},
      {TraversalKind::Lifecycle,
       header("lifecycle") + kEstablished +
           "ignition | nodes: lifecycle:uninitialized lifecycle:current | transitions: t-ignite\n" + kScoped +
           "workload_lifecycle | nodes: workload:web workload:api reflex:scale lifecycle:current"
           " | relationships: r-scale-acts | transitions: t-scoped\n" +
           kMovementToRecovery + kLoops},
      {TraversalKind::Adaptation,
       header("adaptation") + kEstablished + "objectives | nodes: vorn:v objective:latency objective:roi\n" +
           kAwareness +
           "healthy_envelope | nodes: baseline:gpu_util\n"
           "drift | nodes: drift:hot\n"
           "reflex_behavior | nodes: reflex:scale reflex:drain\n"
           "reflex_safety | nodes: vorn:v | transitions: t-scoped | diagnostics: " +
           kBoundDiagnostics +
           "\n"
           "operations | nodes: vorn:v\n" +
           kBoundedAdaptation + kScoped + kMovementToRecovery + kLoops},
      {TraversalKind::Proof,
       header("proof") +
           "proof_relationships | nodes: baseline:gpu_util continuity:v drift:hot generation:next gpu-claim:api"
           " gpu-profile:a100 intent:v lifecycle:current lifecycle:hold lifecycle:uninitialized lineage:v"
           " objective:latency objective:roi observable:gpu_util observable:latency policy:isolate reflex:drain"
           " reflex:scale security-boundary:mesh vorn:v workload:api workload:web | relationships: r-claims"
           " r-compared r-constrained r-derives-hot r-derives-obs r-drain-acts r-lineage r-prefers"
           " r-preserve-latency r-preserve-roi r-protected r-proves r-scale-acts r-triggers r-web-in-vorn"
           " | transitions: t-cutover t-hold t-ignite t-prepare t-recover t-rollback t-scoped"
           " | loops: loop:continuity loop:recovery | diagnostics: adaptive_execution_transition_bound_unmapped"
           " phase3_objective_semantic_closure_unavailable phase3_transition_bound_semantic_closure_unavailable"
           " workload_unresolved_claim\n"},
      {TraversalKind::Diagnostics,
       header("diagnostics") +
           "diagnostics | diagnostics: adaptive_execution_transition_bound_unmapped"
           " phase3_objective_semantic_closure_unavailable phase3_transition_bound_semantic_closure_unavailable"
           " workload_unresolved_claim\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan(c.kind), c.want) << traversalKindName(c.kind);
  }
}

TEST(BuildTraversalPlanTest, FocusedRecipes) {
  // A focused plan is the entrance stage, then the authored-meaning stages, then whatever the lens
  // reaches from its entrance. Only the first and last parts vary by case.
  struct Case {
    TraversalKind kind;
    std::string selector;
    std::string entrance;
    std::string after;  // the stages after the authored-meaning stages
  };
  // How far a lens reaches depends on its kind. From `workload:api` the workload lens goes through
  // `r-scale-acts`, `r-triggers` and `r-derives-hot` to `r-compared`, four relationships away,
  // while the security lens stops at `r-scale-acts`. A `continued_life` line follows where a
  // reflex was reached: `reflex:scale` brings `t-scoped`, and `reflex:drain` brings `t-prepare`.
  // Objective, economics and continuity reach no reflex and so have none. The recovery plan holds
  // `recovery_hold` twice, first as entrance and then with its transitions.
  const Case cases[] = {
      {TraversalKind::Drift, "", "drift | nodes: drift:hot\n",
       "structural_relationships | nodes: observable:gpu_util drift:hot reflex:scale baseline:gpu_util workload:api"
       " observable:latency | relationships: r-compared r-derives-hot r-derives-obs r-scale-acts r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale | transitions: t-scoped\n"},
      {TraversalKind::Evidence, "",
       "execution_awareness | nodes: baseline:gpu_util drift:hot observable:gpu_util observable:latency\n",
       "structural_relationships | nodes: observable:gpu_util baseline:gpu_util drift:hot reflex:scale"
       " observable:latency workload:api | relationships: r-compared r-derives-hot r-derives-obs r-scale-acts"
       " r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale | transitions: t-scoped\n"},
      {TraversalKind::Workload, "API", "execution_surfaces | nodes: workload:api\n",
       "structural_relationships | nodes: workload:api gpu-claim:api policy:isolate security-boundary:mesh"
       " reflex:scale gpu-profile:a100 drift:hot observable:gpu_util reflex:drain baseline:gpu_util"
       " observable:latency | relationships: r-claims r-compared r-constrained r-derives-hot r-derives-obs"
       " r-drain-acts r-prefers r-protected r-scale-acts r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale generation:next reflex:drain"
       " | transitions: t-prepare t-scoped\n"},
      {TraversalKind::Recovery, "", "recovery_hold | nodes: lifecycle:hold\n",
       "recovery_hold | nodes: generation:next lifecycle:current lifecycle:hold"
       " | transitions: t-hold t-recover t-rollback\n"},
      {TraversalKind::Objective, "", "objectives | nodes: objective:latency objective:roi\n",
       "structural_relationships | nodes: vorn:v objective:latency objective:roi"
       " | relationships: r-preserve-latency r-preserve-roi\n"},
      {TraversalKind::Economics, "", "economics | nodes: objective:roi\n",
       "structural_relationships | nodes: vorn:v objective:roi | relationships: r-preserve-roi\n"},
      {TraversalKind::Policy, "", "policy_relationships | nodes: policy:isolate\n",
       "structural_relationships | nodes: workload:api policy:isolate security-boundary:mesh reflex:scale drift:hot"
       " | relationships: r-constrained r-protected r-scale-acts r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale | transitions: t-scoped\n"},
      {TraversalKind::Security, "", "security | nodes: security-boundary:mesh\n",
       "structural_relationships | nodes: workload:api security-boundary:mesh policy:isolate reflex:scale"
       " | relationships: r-constrained r-protected r-scale-acts\n"
       "continued_life | nodes: lifecycle:current reflex:scale | transitions: t-scoped\n"},
      {TraversalKind::Continuity, "", "readiness_continuity | nodes: continuity:v lineage:v\n",
       "structural_relationships | nodes: lineage:v continuity:v | relationships: r-lineage\n"},
      {TraversalKind::Reflex, "", "reflex_behavior | nodes: reflex:drain reflex:scale\n",
       "structural_relationships | nodes: drift:hot reflex:scale workload:api reflex:drain gpu-profile:a100"
       " observable:gpu_util baseline:gpu_util observable:latency | relationships: r-compared r-derives-hot"
       " r-derives-obs r-drain-acts r-scale-acts r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale generation:next reflex:drain"
       " | transitions: t-prepare t-scoped\n"},
      {TraversalKind::Resources, "", "realization_topology | nodes: gpu-claim:api gpu-profile:a100\n",
       "structural_relationships | nodes: workload:api gpu-claim:api gpu-profile:a100 reflex:drain policy:isolate"
       " security-boundary:mesh reflex:scale drift:hot | relationships: r-claims r-constrained r-drain-acts"
       " r-prefers r-protected r-scale-acts r-triggers\n"
       "continued_life | nodes: lifecycle:current reflex:scale generation:next reflex:drain"
       " | transitions: t-prepare t-scoped\n"},
  };
  for (const auto& c : cases) {
    std::string name(traversalKindName(c.kind));
    EXPECT_EQ(plan(c.kind, c.selector), header(name, c.selector) + c.entrance + kAuthoredMeaning + c.after) << name;
  }
}

TEST(BuildTraversalPlanTest, WorkloadLensWithoutSelectorEntersAtEveryWorkloadSorted) {
  std::string listing = plan(TraversalKind::Workload);
  // Keeps the first two lines. The inner `find` gives 13, the end of "plan workload", the outer
  // one starts at 14 and finds the newline at 67, and the final +1 keeps it, for 68 characters. An
  // error text has no newline, so both searches return npos, the sums wrap to 0 and the empty
  // result fails the comparison.
  EXPECT_EQ(listing.substr(0, listing.find('\n', listing.find('\n') + 1) + 1),
            "plan workload\nexecution_surfaces | nodes: workload:api workload:web\n");
}

TEST(BuildTraversalPlanTest, WorkloadSelectorMustNameAWorkloadNode) {
  struct Case {
    std::string selector;
    std::string want;
  };
  // The message must quote the selector exactly as it was given, including the leading space in
  // the third case, and an unknown workload must be an error and not an empty plan.
  const Case cases[] = {
      {"ghost", "error: projection traversal plan: workload \"ghost\" is not present in accepted projection"},
      {"/", "error: projection traversal plan: workload \"/\" is not present in accepted projection"},
      {" Inference Engine", "error: projection traversal plan: workload \" Inference Engine\" is not present in "
                            "accepted projection"},
  };
  for (const auto& c : cases) EXPECT_EQ(plan(TraversalKind::Workload, c.selector), c.want) << c.selector;

  // An identifier that names a node of another kind is not a workload.
  VornExecutionProjection p = fabric();
  // The ID has the workload prefix but the kind is "policy", so a lookup by ID alone would wrongly
  // accept it. The audit lets this node pass; the expected message comes from the selector check.
  appendProjectionNode(p, node("workload:impostor", "policy", "impostor"));
  auto result = BuildTraversalPlan(&p, TraversalRequest{TraversalKind::Workload, "Impostor"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(),
            "projection traversal plan: workload \"Impostor\" is not present in accepted projection");
}

TEST(BuildTraversalPlanTest, NilProjectionAndAuditFailure) {
  // A null projection must come back as an error, before the audit or anything else reads through
  // the pointer.
  auto nil = BuildTraversalPlan(nullptr, TraversalRequest{});
  ASSERT_FALSE(nil.ok());
  EXPECT_EQ(nil.error().message(), "projection traversal plan: projection is nil");

  VornExecutionProjection p = fabric();
  // Index 0 is `r-preserve-latency`, the first relationship the fixture adds, and the expected
  // message names it. A kind of one space must count as empty. The fixture was audited before this
  // change, so only the audit inside `BuildTraversalPlan` can notice it.
  p.Relationships[0].Kind = " ";
  auto failed = BuildTraversalPlan(&p, TraversalRequest{});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(),
            "projection traversal plan: phase-3 acceptance: projection phase-3 acceptance: relationship "
            "\"r-preserve-latency\" has empty relationship kind");

  VornExecutionProjection broken = fabric();
  // Index 1 is `t-scoped`. Only the start of the message is compared, since `rfind` with position
  // 0 can match nowhere but at the beginning; the detail after the prefix may change freely.
  broken.Transitions[1].Triggers.push_back("workload:api");
  auto integrity = BuildTraversalPlan(&broken, TraversalRequest{TraversalKind::Drift, ""});
  ASSERT_FALSE(integrity.ok());
  EXPECT_TRUE(integrity.error().message().rfind(
                  "projection traversal plan: phase-3 acceptance: projection phase-3 acceptance: "
                  "cross-perspective integrity: projection cross-perspective integrity: ",
                  0) == 0)
      << integrity.error().message();
}

TEST(BuildTraversalPlanTest, PlanningTwiceIsStableAndKeepsDiagnostics) {
  VornExecutionProjection p = fabric();
  // A copy, because planning removes and adds diagnostics in the projection itself.
  const std::vector<Diagnostic> before = p.Diagnostics;
  for (TraversalKind kind : {TraversalKind::Life, TraversalKind::Workload, TraversalKind::Recovery}) {
    // Both plans use the same projection, unlike `plan`, so anything left behind by the first run
    // would show in the second or in the diagnostics. Vector equality also covers their order.
    auto first = BuildTraversalPlan(&p, TraversalRequest{kind, ""});
    auto second = BuildTraversalPlan(&p, TraversalRequest{kind, ""});
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(p.Diagnostics, before);
  }
}

TEST(BuildTraversalPlanTest, FocusedRecipeRefusesKindsWithoutAPerspective) {
  VornExecutionProjection p = fabric();
  // `BuildTraversalPlan` has recipes of its own for these kinds and succeeds with them, so the
  // refusal can only be seen by calling the focused planner directly.
  for (TraversalKind kind : {TraversalKind::Life, TraversalKind::Semantic, TraversalKind::Proof}) {
    auto result = buildFocusedTraversalPlan(p, TraversalRequest{kind, ""});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "projection traversal plan: traversal \"" +
                                            std::string(traversalKindName(kind)) +
                                            "\" does not yet have a Phase-3 perspective mapping");
  }
}

TEST(BuildTraversalPlanTest, DriftLensWithoutDriftsIsAuthoredMeaningAlone) {
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:v", "vorn", "v"));
  // Only a metric, so the expected listing has `metrics` but no `signals`. The evidence
  // relationship added below gives the lens something to find, yet with no drift to start from
  // there is neither an entrance nor a `structural_relationships` line. Ten of the fifteen
  // authored stages remain, eight of them holding just `vorn:v`.
  appendProjectionNode(p, observable("observable:gpu_util", {"metric"}));
  appendProjectionNode(p, node("baseline:gpu_util", "baseline", "gpu_util"));
  relate(p, "r-compared", "observable:gpu_util", "compared_against", "baseline:gpu_util", "evidence");
  auto result = BuildTraversalPlan(&p, TraversalRequest{TraversalKind::Drift, ""});
  ASSERT_TRUE(result.ok()) << result.error().message();
  EXPECT_EQ(traversalPlanListing(*result),
            "plan drift\n"
            "authored_intent | nodes: vorn:v\n"
            "objectives | nodes: vorn:v\n"
            "identity_continuity | nodes: vorn:v\n"
            "healthy_envelope | nodes: baseline:gpu_util\n"
            "metrics | nodes: observable:gpu_util\n"
            "reflex_safety | nodes: vorn:v\n"
            "realization_topology | nodes: vorn:v\n"
            "policy_relationships | nodes: vorn:v\n"
            "metadata | nodes: vorn:v\n"
            "operations | nodes: vorn:v\n");
}

TEST(BuildTraversalPlanTest, EmptyProjectionsGiveEmptyPlans) {
  VornExecutionProjection p;
  // Covers primary and focused kinds. A focused lens that finds nothing to enter at, such as
  // security without boundaries, must succeed with no stages, in contrast to a workload selector
  // that matches nothing.
  for (TraversalKind kind : {TraversalKind::Semantic, TraversalKind::Relationships, TraversalKind::Diagnostics,
                             TraversalKind::Proof, TraversalKind::Lifecycle, TraversalKind::Security}) {
    auto result = BuildTraversalPlan(&p, TraversalRequest{kind, ""});
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_TRUE(result->Stages.empty()) << traversalKindName(kind);
  }
}

// The plans of the example contracts, each expected listing checked by hand against the recipes.
TEST(BuildTraversalPlanTest, ExampleContractPlansMatchTheirListings) {
  struct Case {
    std::string contract;
    std::vector<std::string> lenses;
  };
  // Each lens is the text of a request, with a selector after the colon where there is one, and it
  // also determines the name of the expected file.
  const Case cases[] = {
      {"gpu-fabric",
       {"life", "semantic", "relationships", "lifecycle", "adaptation", "objective", "workload", "evidence", "drift",
        "reflex", "continuity", "recovery", "resources", "policy", "economics", "security", "proof", "diagnostics",
        "workload:llm-engine"}},
      {"edge-inference",
       {"life", "relationships", "lifecycle", "adaptation", "drift", "economics", "recovery",
        "workload:vision-server"}},
  };
  for (const auto& c : cases) {
    // This path and the fixture path below are relative, so the test has to run from the directory
    // that contains both `examples` and `tests`.
    auto compiled = dsl::CompileFile("examples/" + c.contract + ".vorn");
    ASSERT_TRUE(compiled.ok()) << compiled.error().message();
    auto built = BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
    ASSERT_TRUE(built.ok()) << built.error().message();
    for (const auto& lens : c.lenses) {
      auto request = ParseTraversalRequest(lens == "life" ? "" : lens);
      ASSERT_TRUE(request.ok());
      // The build's own audit stands for the plan's: planning its projection as accepted gives
      // the plan that auditing it again first gives.
      auto accepted = buildTraversalPlanOfAccepted(*built, *request);
      // Runs after the accepted plan because it audits `built` in place; in the opposite order the
      // first lens would no longer plan the projection as the build left it.
      auto plan = BuildTraversalPlan(&*built, *request);
      ASSERT_TRUE(plan.ok()) << plan.error().message();
      ASSERT_TRUE(accepted.ok()) << accepted.error().message();
      EXPECT_EQ(*accepted, *plan) << c.contract << " " << lens;
      std::string file = lens;
      // Keeps the colon out of file names: "workload:llm-engine" of gpu-fabric is compared with
      // tests/fixtures/plans/gpu-fabric/workload-llm-engine.txt.
      std::replace(file.begin(), file.end(), ':', '-');
      std::string path = "tests/fixtures/plans/" + c.contract + "/" + file + ".txt";
      base::expected_file::expectMatches(traversalPlanListing(*plan), path);
    }
  }
}

}  // namespace
}  // namespace vorn::projection
