/*
 * Pins down how the adaptation step turns lifecycle semantics into projection nodes and
 * relationships. Two fixtures feed the larger tests: a projection as earlier steps leave it, and a
 * full set of semantics with padding, blanks and duplicates mixed in. EnrichAdaptationTopology
 * runs over both, and the results are compared with literal nodes, order, memberships and
 * relationships. Some checks address nodes by position, so the order in which the fixture adds
 * them matters. Other tests call the helpers for summaries, endpoint identifiers and observable
 * memberships directly, and a table of edits spoils the semantics one case at a time to fix the
 * error texts.
 */
#include "projection/enrich_adaptation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projection/enrich.h"
#include "projection/enrich_test_support.h"

namespace vorn::projection {
namespace {

using enrichtest::WantRelationship;
using enrichtest::expectRelationshipsFrom;

// Expected node with its proof flattened into level, authority and source, so one brace list of
// seven strings describes it. Memberships are not part of it; tests that care compare them
// separately.
struct WantNode {
  std::string id, kind, name, summary, level, authority, source;
};

// Proof levels (kMP, kC) and authorities (kM, kR) are written as literals, so the expectations
// hold the exact words and do not follow a change to the library's own constants.
constexpr char kMP[] = "manifest_projected";
constexpr char kM[] = "manifest";
constexpr char kC[] = "compiled";
constexpr char kR[] = "reflex_program";

// Compares field by field rather than whole nodes, so a failure names the field that differs, and
// the trace adds the identifier of the expected node.
void expectNode(const Node& got, const WantNode& w) {
  SCOPED_TRACE("node " + w.id);
  EXPECT_EQ(got.ID, w.id);
  EXPECT_EQ(got.Kind, w.kind);
  EXPECT_EQ(got.Name, w.name);
  EXPECT_EQ(got.Summary, w.summary);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas inside would otherwise split the macro's arguments.
  EXPECT_EQ(got.Proof, (Proof{w.level, w.authority, w.source}));
  // Adaptation nodes carry no semantics entries, whichever kind they are; a step that began to
  // fill them would fail here.
  EXPECT_TRUE(got.Semantics.empty());
}

// Leaves memberships and semantics at their defaults, so a node built here has no authored
// membership until appendProjectionObservableMembership adds one.
Node node(std::string id, std::string kind, std::string name, std::string summary, Proof proof) {
  Node n;
  n.ID = std::move(id);
  n.Kind = std::move(kind);
  n.Name = std::move(name);
  n.Summary = std::move(summary);
  n.Proof = std::move(proof);
  return n;
}

// Omitted parts default to empty strings, so rule("decay-c") is a reflex with an identifier and
// nothing to summarise. Tests use that to tell a blank summary from a replaced one.
dsl::VornLifecycleRule rule(std::string id, std::string type = "", std::string verb = "", std::string scope = "",
                            std::string reason = "") {
  dsl::VornLifecycleRule r;
  r.ID = std::move(id);
  r.IntentType = std::move(type);
  r.AuthoredVerb = std::move(verb);
  r.IntentScope = std::move(scope);
  r.Reason = std::move(reason);
  return r;
}

// Fills the struct by position, so the parameters must stay in the order of its fields: source
// kind and name, relation, then target kind and name.
dsl::VornLifecycleRelationship rel(std::string fromKind, std::string from, std::string relation, std::string toKind,
                                   std::string to) {
  return dsl::VornLifecycleRelationship{std::move(fromKind), std::move(from), std::move(relation), std::move(toKind),
                                        std::move(to)};
}

// What the spine and the workload topology leave behind for this step: the Vorn, its workload,
// its authored continuity and one reflex already acting on the workload.
VornExecutionProjection earlierSteps() {
  // The order is relied on by position: the continuity node is Nodes[1], the reflex Nodes[3] and
  // the acts-on relationship Relationships[0]. Insert new nodes at the end or adjust those checks.
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:edge", "vorn", "edge", "", {kMP, kM, "Manifest.Name"}));
  appendProjectionNode(p, node("continuity:make_before_break", "continuity_state", "make_before_break",
                               "authored Vorn continuity mode", {kMP, kM, "Manifest.Continuity"}));
  appendProjectionNode(p, node("workload:api", "workload", "api", "container", {kMP, kM, "Manifest.Workloads[0]"}));
  appendProjectionNode(p, node("reflex:migrate-b", "reflex", "migrate-b", "workload topology summary",
                               {kC, kR, "ReflexProgram.Rules[migrate-b]"}));
  Relationship actsOn;
  // Same identifier that the step derives from the authored reflex-workload relationship of
  // adaptationSemantics, which is how the test shows that an existing relationship is neither
  // doubled nor rewritten.
  actsOn.ID = "relationship:reflex-migrate-b:acts-on:workload-api";
  actsOn.Class = "adaptive";
  actsOn.Kind = "acts_on";
  actsOn.From = "reflex:migrate-b";
  actsOn.To = "workload:api";
  actsOn.Summary = "compiled reflex acts on workload api";
  actsOn.Proof = Proof{kC, kR, "ReflexProgram.Rules[migrate-b].Meta.action_params.workload"};
  appendProjectionRelationship(p, actsOn);
  return p;
}

// Input that exercises each family once or more. Padded entries must be trimmed, blank ones
// skipped without shifting the index of those after them, and repeated names must end in one node.
dsl::VornLifecycleSemantics adaptationSemantics() {
  dsl::VornLifecycleSemantics s;
  // The blank second entry makes no node but still counts, so latency_p99 is recorded as
  // Metrics[2], not Metrics[1].
  s.Awareness.Metrics = {" gpu_util ", "  ", "latency_p99"};
  // gpu_util is already a metric, so here it adds a second membership to that node; health is new
  // and gets a node of its own.
  s.Awareness.Signals = {"gpu_util", "health"};
  // An entry without a name is dropped even though it has a value. The second becomes
  // baseline:gpu_util with the trimmed value ">= 0.5" as its summary.
  s.Awareness.Baselines = {{" ", "ignored"}, {" gpu_util ", " >= 0.5 "}};
  s.Awareness.Drifts = {{"Gpu Hot", " gpu_util > 0.9 "}, {"", "ignored"}};
  s.Reflexes.Scoped = {rule(" throttle-a ", "scoped", "throttle", "workload", " cool down ")};
  // Shares its identifier with the reflex from earlierSteps and so merges into it. The blank scope
  // must leave no "scope=" part, which makes the new summary just "migrate".
  s.Reflexes.Movement = {rule("migrate-b", "", "migrate", " ", "")};
  // decay-c has no summary parts and still gets a node; the second rule has a type and verb but a
  // blank identifier, so it gets none.
  s.Reflexes.Decay = {rule("decay-c"), rule("  ", "decay", "decay")};
  s.Reflexes.Unclassified = {rule("log-d", "", "notify")};
  // make_before_break arrives from three places, once padded, and the projection already has its
  // node. Only "disruptive" among the rule continuities leads to a new continuity node.
  s.Continuity.AuthoredMode = "make_before_break";
  s.Continuity.LifecycleMode = " make_before_break ";
  s.Continuity.RuleContinuities = std::vector<std::string>{"disruptive", " ", "make_before_break"};
  // Needed for the lifecycle:decay node, which the decay-closure relationship below uses as its
  // target.
  s.Continuity.Decay.Present = true;
  s.Relationships.EvidenceBaseline = {rel("signal", "gpu_util", "bounded_by", "baseline", "gpu_util")};
  s.Relationships.EvidenceDrift = {rel("metric", "gpu_util", "contributes_to", "drift", "Gpu Hot")};
  // The drift is declared as "Gpu Hot" and referred to as "gpu hot": both normalise to
  // drift:gpu-hot, so the endpoint is found. The second entry has a padded kind and name, and
  // "derived" resolves to an observable.
  s.Relationships.DriftReflex = {rel("drift", "gpu hot", "triggers", "reflex", "migrate-b"),
                                 rel(" derived ", " gpu_util ", "triggers", "reflex", "throttle-a")};
  // The authored relation word is "targets", yet the step names the relationship acts-on, so the
  // result meets the one from earlierSteps.
  s.Relationships.ReflexWorkload = {rel("reflex", "migrate-b", "targets", "workload", "api")};
  s.Relationships.ReflexContinuity = {
      rel("reflex", "migrate-b", "preserves_continuity", "continuity", "make_before_break")};
  s.Relationships.DecayClosure = {rel("reflex", "decay-c", "closes_with", "lifecycle", "decay")};
  // Read by later steps only.
  s.Relationships.TransitionBounds = {
      rel("bound", "reflex.safety.require_fresh_evidence", "bounds", "transition", "adaptation")};
  return s;
}

// Full run over both fixtures. It checks what is added and in which order, what is merged into
// earlier nodes, and that a repeated run changes no counts.
TEST(EnrichAdaptationTopologyTest, AddsAwarenessReflexesContinuityAndRelationshipsInOrder) {
  VornExecutionProjection p = earlierSteps();
  dsl::VornLifecycleSemantics s = adaptationSemantics();
  // Sizes before the run mark where the added elements begin; entries below these indexes come
  // from earlierSteps.
  const size_t nodesBefore = p.Nodes.size();
  const size_t relationshipsBefore = p.Relationships.size();

  auto status = EnrichAdaptationTopology(&p, &s);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // Awareness comes first (metrics, signals, baselines, drifts), then scoped, decay and
  // unclassified reflexes, then continuity and the decay closure. migrate-b and make_before_break
  // are absent because they merge into earlier nodes.
  const std::vector<WantNode> added = {
      {"observable:gpu_util", "observable", "gpu_util", "authored telemetry observable", kMP, kM,
       "VornLifecycle.Awareness.Metrics[0]"},
      {"observable:latency_p99", "observable", "latency_p99", "authored telemetry observable", kMP, kM,
       "VornLifecycle.Awareness.Metrics[2]"},
      {"observable:health", "observable", "health", "authored telemetry observable", kMP, kM,
       "VornLifecycle.Awareness.Signals[1]"},
      {"baseline:gpu_util", "baseline", "gpu_util", ">= 0.5", kMP, kM, "VornLifecycle.Awareness.Baselines[1]"},
      {"drift:gpu-hot", "drift", "Gpu Hot", "gpu_util > 0.9", kMP, kM, "VornLifecycle.Awareness.Drifts[0]"},
      {"reflex:throttle-a", "reflex", "throttle-a", "scoped · throttle · scope=workload · cool down", kC, kR,
       "ReflexProgram.Rules[throttle-a]"},
      {"reflex:decay-c", "reflex", "decay-c", "", kC, kR, "ReflexProgram.Rules[decay-c]"},
      {"reflex:log-d", "reflex", "log-d", "notify", kC, kR, "ReflexProgram.Rules[log-d]"},
      {"continuity:disruptive", "continuity_state", "disruptive", "Vorn continuity semantic", kMP, kM,
       "VornLifecycle.Continuity"},
      {"lifecycle:decay", "lifecycle_state", "decay", "authored Vorn decay closure", kMP, kM,
       "VornLifecycle.Continuity.Decay"},
  };
  // Must stop the test on a mismatch, since the loop below indexes Nodes by the length of the
  // expected list.
  ASSERT_EQ(p.Nodes.size() - nodesBefore, added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    expectNode(p.Nodes[nodesBefore + i], added[i]);
    // SemanticOrder runs parallel to Nodes: the identifier at a given index belongs to the node at
    // that index.
    EXPECT_EQ(p.SemanticOrder[nodesBefore + i], added[i].id);
  }
  // Merged nodes gain no second entry in the order, so both lists keep the same length.
  ASSERT_EQ(p.SemanticOrder.size(), p.Nodes.size());

  // A name that is metric and signal: one node, memberships metric then signal, each with its entry's proof.
  EXPECT_EQ(p.Nodes[nodesBefore].ObservableAuthoredMemberships,
            (std::vector<ObservableAuthoredMembership>{
                {"metric", Proof{kMP, kM, "VornLifecycle.Awareness.Metrics[0]"}},
                {"signal", Proof{kMP, kM, "VornLifecycle.Awareness.Signals[0]"}},
            }));
  // Being a metric only, latency_p99 has one membership, and its proof keeps the index 2 from the
  // authored list.
  EXPECT_EQ(p.Nodes[nodesBefore + 1].ObservableAuthoredMemberships,
            (std::vector<ObservableAuthoredMembership>{{"metric", Proof{kMP, kM, "VornLifecycle.Awareness.Metrics[2]"}}}));
  EXPECT_EQ(p.Nodes[nodesBefore + 2].ObservableAuthoredMemberships,
            (std::vector<ObservableAuthoredMembership>{{"signal", Proof{kMP, kM, "VornLifecycle.Awareness.Signals[1]"}}}));

  // Earlier nodes with the same identifiers are merged: the first maker's proof stays, the summary is replaced.
  expectNode(p.Nodes[1], {"continuity:make_before_break", "continuity_state", "make_before_break",
                          "Vorn continuity semantic", kMP, kM, "Manifest.Continuity"});
  // The summary changes from "workload topology summary" to "migrate". The proof text would be the
  // same whether kept or rewritten here; AReflexNodeMadeEarlierIsFilledWhereBlank uses a different
  // source to tell the two apart.
  expectNode(p.Nodes[3],
             {"reflex:migrate-b", "reflex", "migrate-b", "migrate", kC, kR, "ReflexProgram.Rules[migrate-b]"});

  // The acts-on relationship made earlier has the same identifier and stays as it was.
  EXPECT_EQ(p.Relationships[0].Summary, "compiled reflex acts on workload api");
  // Seven authored relationships give six new ones, since reflex-workload meets the existing
  // acts-on. Families come out in a fixed order, and each has its own class, kind, summary and
  // proof; evidence-drift is the one proved by "authored" and "telemetry_contract".
  expectRelationshipsFrom(
      p, relationshipsBefore,
      {
          {"relationship:observable-gpu_util:compared-against:baseline-gpu_util", "evidence", "compared_against",
           "observable:gpu_util", "baseline:gpu_util", "observable is evaluated against authored baseline", kMP, kM,
           "VornLifecycle.Relationships.EvidenceBaseline"},
          {"relationship:observable-gpu_util:derives:drift-gpu-hot", "evidence", "derives", "observable:gpu_util",
           "drift:gpu-hot", "observable contributes to derived drift truth", "authored", "telemetry_contract",
           "VornLifecycle.Relationships.EvidenceDrift"},
          {"relationship:drift-gpu-hot:triggers:reflex-migrate-b", "adaptive", "triggers", "drift:gpu-hot",
           "reflex:migrate-b", "compiled reflex depends on this observable truth", kC, kR,
           "VornLifecycle.Relationships.DriftReflex"},
          {"relationship:observable-gpu_util:triggers:reflex-throttle-a", "adaptive", "triggers", "observable:gpu_util",
           "reflex:throttle-a", "compiled reflex depends on this observable truth", kC, kR,
           "VornLifecycle.Relationships.DriftReflex"},
          {"relationship:reflex-migrate-b:preserves:continuity-make_before_break", "continuity", "preserves",
           "reflex:migrate-b", "continuity:make_before_break", "reflex preserves compiled continuity semantics", kC, kR,
           "VornLifecycle.Relationships.ReflexContinuity"},
          {"relationship:reflex-decay-c:closes-with:lifecycle-decay", "lifecycle", "closes_with", "reflex:decay-c",
           "lifecycle:decay", "decay reflex closes through authored Vorn decay lifecycle", kMP, kM,
           "VornLifecycle.Relationships.DecayClosure"},
      });
  // The step leaves transitions, loops and diagnostics untouched, so the blank entries and the
  // authored transition bound pass without a diagnostic.
  EXPECT_TRUE(p.Transitions.empty());
  EXPECT_TRUE(p.Loops.empty());
  EXPECT_TRUE(p.Diagnostics.empty());

  // A second run finds every element present and adds nothing.
  const size_t nodesAfter = p.Nodes.size();
  // Taken after the first run, so the second is measured against a projection that already holds
  // the adaptation elements.
  const size_t relationshipsAfter = p.Relationships.size();
  ASSERT_TRUE(EnrichAdaptationTopology(&p, &s).ok());
  EXPECT_EQ(p.Nodes.size(), nodesAfter);
  EXPECT_EQ(p.Relationships.size(), relationshipsAfter);
  // A repeated membership of the same kind is not appended: gpu_util stays at one metric and one
  // signal.
  EXPECT_EQ(p.Nodes[nodesBefore].ObservableAuthoredMemberships.size(), 2u);
}

// A decay reflex alone does not bring in lifecycle:decay; that depends on
// Continuity.Decay.Present, which is not set here.
TEST(EnrichAdaptationTopologyTest, WithoutAuthoredDecayNoDecayNodeIsMade) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s;
  s.Reflexes.Decay = {rule("decay-c")};
  ASSERT_TRUE(EnrichAdaptationTopology(&p, &s).ok());
  // Comparing the whole order shows both that the reflex is there and that nothing else was made,
  // and it stops the test if not.
  ASSERT_EQ(p.SemanticOrder, (std::vector<base::SharedText>{"reflex:decay-c"}));
  EXPECT_TRUE(p.Relationships.empty());
}

// Merging into an existing reflex node fills in a blank kind, name or proof, replaces the summary
// when the new one is not blank, and keeps the rest.
TEST(EnrichAdaptationTopologyTest, AReflexNodeMadeEarlierIsFilledWhereBlank) {
  struct Case {
    const char* what;
    Node earlier;
    WantNode want;
  };
  // The ".Meta" suffix makes this source differ from "ReflexProgram.Rules[migrate-b]", which the
  // step writes itself, so the result shows whose proof survived.
  const Proof workload{kC, kR, "ReflexProgram.Rules[migrate-b].Meta"};
  // In all four cases "earlier" gives way to "migrate". The first three keep the ".Meta" proof;
  // the last starts with an empty proof and receives the step's own. A name of one space counts as
  // blank.
  const Case cases[] = {
      {"whole", node("reflex:migrate-b", "reflex", "migrate-b", "earlier", workload),
       {"reflex:migrate-b", "reflex", "migrate-b", "migrate", kC, kR, "ReflexProgram.Rules[migrate-b].Meta"}},
      {"no kind", node("reflex:migrate-b", "", "migrate-b", "earlier", workload),
       {"reflex:migrate-b", "reflex", "migrate-b", "migrate", kC, kR, "ReflexProgram.Rules[migrate-b].Meta"}},
      {"blank name", node("reflex:migrate-b", "reflex", " ", "earlier", workload),
       {"reflex:migrate-b", "reflex", "migrate-b", "migrate", kC, kR, "ReflexProgram.Rules[migrate-b].Meta"}},
      {"no proof", node("reflex:migrate-b", "reflex", "migrate-b", "earlier", Proof{}),
       {"reflex:migrate-b", "reflex", "migrate-b", "migrate", kC, kR, "ReflexProgram.Rules[migrate-b]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh projection holding just the earlier node, so no case sees the
    // merge of the one before.
    VornExecutionProjection p;
    appendProjectionNode(p, c.earlier);
    dsl::VornLifecycleSemantics s;
    s.Reflexes.Movement = {rule("migrate-b", "", "migrate")};
    ASSERT_TRUE(EnrichAdaptationTopology(&p, &s).ok());
    // One node after the run means the rule was merged and not appended beside the earlier node.
    ASSERT_EQ(p.Nodes.size(), 1u);
    expectNode(p.Nodes[0], c.want);
  }
  // A blank summary leaves the earlier one.
  VornExecutionProjection p;
  appendProjectionNode(p, node("reflex:decay-c", "reflex", "decay-c", "earlier", workload));
  dsl::VornLifecycleSemantics s;
  s.Reflexes.Decay = {rule("decay-c")};
  ASSERT_TRUE(EnrichAdaptationTopology(&p, &s).ok());
  // The source names migrate-b because the same proof constant was given to this node. It shows
  // that the earlier proof stays along with the earlier summary.
  expectNode(p.Nodes[0], {"reflex:decay-c", "reflex", "decay-c", "earlier", kC, kR, "ReflexProgram.Rules[migrate-b].Meta"});
}

// "gpu util", "gpu-util" and "GPU Util" all normalise to observable:gpu-util. The first authored
// spelling becomes the node's name and its entry the node's proof.
TEST(EnrichAdaptationTopologyTest, NamesNormalisingAlikeGiveOneObservableNamedByTheFirst) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s;
  s.Awareness.Metrics = {"gpu util", "gpu-util"};
  s.Awareness.Signals = {"GPU Util"};
  ASSERT_TRUE(EnrichAdaptationTopology(&p, &s).ok());
  ASSERT_EQ(p.Nodes.size(), 1u);
  expectNode(p.Nodes[0], {"observable:gpu-util", "observable", "gpu util", "authored telemetry observable", kMP, kM,
                          "VornLifecycle.Awareness.Metrics[0]"});
  // Three entries give two memberships. The second metric would be Metrics[1], but the node
  // already has a metric membership and keeps the one from Metrics[0].
  EXPECT_EQ(p.Nodes[0].ObservableAuthoredMemberships, (std::vector<ObservableAuthoredMembership>{
                                                          {"metric", Proof{kMP, kM, "VornLifecycle.Awareness.Metrics[0]"}},
                                                          {"signal", Proof{kMP, kM, "VornLifecycle.Awareness.Signals[0]"}},
                                                      }));
}

// Calls the helper directly to cover its refusals, which leave the projection unchanged, and the
// merge into an observable that already exists.
TEST(AppendProjectionObservableMembershipTest, AddsOnlyToObservableNodes) {
  VornExecutionProjection p;
  const Proof proof{kMP, kM, "x"};
  // Not an observable: nothing is added.
  appendProjectionObservableMembership(p, "metric", kMP, kM, "x", node("observable:a", "drift", "a", "", proof));
  // Blank identifier: nothing.
  appendProjectionObservableMembership(p, "metric", kMP, kM, "x", node("  ", "observable", "a", "", proof));
  // Both refusals are checked at once: the kind must be observable and the identifier must not be
  // blank after trimming.
  EXPECT_TRUE(p.Nodes.empty());

  // An existing node of another kind under the same identifier is left alone.
  appendProjectionNode(p, node("observable:b", "baseline", "b", "kept", proof));
  // The offered node is a valid observable, so what decides here is the kind of the node already
  // holding the identifier, a baseline.
  appendProjectionObservableMembership(p, "metric", kMP, kM, "y",
                                       node("observable:b", "observable", "b", "new", proof));
  ASSERT_EQ(p.Nodes.size(), 1u);
  EXPECT_TRUE(p.Nodes[0].ObservableAuthoredMemberships.empty());
  EXPECT_EQ(p.Nodes[0].Summary, "kept");

  // An existing observable only gains a membership; its name, summary and proof stay.
  appendProjectionNode(p, node("observable:c", "observable", "c", "first", proof));
  // Every field offered differs from the existing node, so a value that leaked through would show.
  // The membership takes its proof from the level, authority and source arguments, not from the
  // proof of the offered node.
  appendProjectionObservableMembership(p, "signal", "compiled", "reflex_program", "z",
                                       node("observable:c", "observable", "C2", "second", {"compiled", "r", "q"}));
  ASSERT_EQ(p.Nodes.size(), 2u);
  EXPECT_EQ(p.Nodes[1].Name, "c");
  EXPECT_EQ(p.Nodes[1].Summary, "first");
  EXPECT_EQ(p.Nodes[1].Proof, proof);
  EXPECT_EQ(p.Nodes[1].ObservableAuthoredMemberships,
            (std::vector<ObservableAuthoredMembership>{{"signal", Proof{"compiled", "reflex_program", "z"}}}));
}

// Parts are trimmed and blank ones are left out together with their separator, so no summary
// begins or ends with the dot.
TEST(AdaptationReflexSummaryTest, JoinsTheNonBlankParts) {
  struct Case {
    dsl::VornLifecycleRule rule;
    std::string want;
  };
  // With all four parts the type, verb, scope and reason appear in that order. A blank scope drops
  // the "scope=" prefix as well, and a rule with nothing but an identifier gives an empty string.
  const std::vector<Case> cases = {
      {rule("r", " movement ", " clone ", " cluster ", " scale out "), "movement · clone · scope=cluster · scale out"},
      {rule("r", "", "clone", "", "why"), "clone · why"},
      {rule("r", " ", " ", " zone ", " "), "scope=zone"},
      {rule("r"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(adaptationReflexSummary(c.rule), c.want) << c.want;
}

// Covers both results of the lookup: the identifier for a supported kind, and the exact message
// for a blank or unsupported one.
TEST(AdaptationLifecycleEndpointIDTest, ChoosesTheIdentifierByKind) {
  struct Case {
    std::string kind, name, want;
  };
  // metric, signal and derived all lead to the "observable" prefix, so the three ways of naming
  // telemetry meet in one node. In " p99/ratio " the padding is dropped and the slash becomes a
  // hyphen, while underscores, as in gpu_util, stay.
  const std::vector<Case> cases = {
      {"drift", "Gpu Hot", "drift:gpu-hot"},
      {"metric", "gpu_util", "observable:gpu_util"},
      {"signal", "health", "observable:health"},
      {" derived ", " p99/ratio ", "observable:p99-ratio"},
      {"reflex", "Scale Out", "reflex:scale-out"},
      {"baseline", "gpu_util", "baseline:gpu_util"},
      {"workload", "api", "workload:api"},
      {"lifecycle", "decay", "lifecycle:decay"},
      {"continuity", "make_before_break", "continuity:make_before_break"},
      // A name that normalises to nothing leaves the word alone.
      {"metric", "---", "observable"},
  };
  for (const auto& c : cases) {
    auto got = adaptationLifecycleEndpointID(c.kind, c.name);
    // Stops before the result is dereferenced, which is valid only for a success.
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(*got, c.want);
  }

  struct Failure {
    std::string kind, name, message;
  };
  // Blank input is reported as empty, with the trimmed kind and name quoted. Kinds are compared
  // with case, so "Metric" is unsupported although "metric" is known. "objective" and "bound" are
  // also refused.
  const std::vector<Failure> failures = {
      {" ", "x", "empty endpoint kind=\"\" name=\"x\""},
      {" drift ", "  ", "empty endpoint kind=\"drift\" name=\"\""},
      {"Metric", " x ", "unsupported Phase-3 adaptation endpoint Metric:x"},
      {"objective", "latency", "unsupported Phase-3 adaptation endpoint objective:latency"},
      {"bound", "k", "unsupported Phase-3 adaptation endpoint bound:k"},
  };
  for (const auto& f : failures) {
    auto got = adaptationLifecycleEndpointID(f.kind, f.name);
    ASSERT_FALSE(got.ok()) << f.message;
    EXPECT_EQ(got.error().message(), f.message);
  }
}

// A relationship's identifier names its ends by their node identifiers, normalised as parts:
// names with capitals, inner separators, letters beyond ASCII or nothing left once normalised.
TEST(EnrichAdaptationTopologyTest, NamesARelationshipByItsEndsNormalisedAsParts) {
  // An empty want means the expected identifier is computed through projectionID instead of being
  // spelled out.
  struct Case {
    std::string fromKind, from, toKind, to, want;
  };
  // For the first case the ends are drift:gpu-hot-now and reflex:scale-out; as parts their colons
  // become hyphens, giving drift-gpu-hot-now and reflex-scale-out. In the second, "--" normalises
  // to nothing, so that end is the bare word "observable".
  const std::vector<Case> cases = {
      {"drift", " Gpu  Hot/Now ", "reflex", "Scale:Out", "relationship:drift-gpu-hot-now:triggers:reflex-scale-out"},
      {"metric", "--", "reflex", "a--b", "relationship:observable:triggers:reflex-a-b"},
      {"drift", "Ünïcode Drift", "reflex", "\u00c9tape", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    auto from = adaptationLifecycleEndpointID(c.fromKind, c.from);
    auto to = adaptationLifecycleEndpointID(c.toKind, c.to);
    ASSERT_TRUE(from.ok() && to.ok());
    // The relationship identifier is built from the full node identifiers, not the authored names,
    // so both ends go in as *from and *to.
    const std::string want = c.want.empty() ? projectionID("relationship", {*from, "triggers", *to}) : c.want;
    VornExecutionProjection p;
    // Both ends are placed by hand because the semantics declare no awareness or reflexes. The
    // second case puts an observable identifier on a node of kind "drift" and still succeeds, so
    // the endpoints are found by identifier.
    appendProjectionNode(p, node(*from, "drift", c.from, "", {kMP, kM, "VornLifecycle.Awareness.Drifts[0]"}));
    appendProjectionNode(p, node(*to, "reflex", c.to, "", {kC, kR, "ReflexProgram.Rules[0]"}));
    dsl::VornLifecycleSemantics s;
    s.Relationships.DriftReflex = {rel(c.fromKind, c.from, "triggers", c.toKind, c.to)};
    auto status = EnrichAdaptationTopology(&p, &s);
    ASSERT_TRUE(status.ok()) << status.error().message();
    ASSERT_EQ(p.Relationships.size(), 1u);
    EXPECT_EQ(p.Relationships[0].ID, want);
    // From and To keep the node identifiers unchanged, colon included; the normalising as parts
    // affects the relationship's own identifier alone.
    EXPECT_EQ(p.Relationships[0].From, *from);
    EXPECT_EQ(p.Relationships[0].To, *to);
  }
}

// Each message is the step's prefix, the family and the side, followed by the endpoint error or
// the missing node. DriftReflex entries are reported under the family name "observable-reflex".
TEST(EnrichAdaptationTopologyTest, FailsWithTheFamilyOfTheFirstBadRelationship) {
  using Edit = void (*)(dsl::VornLifecycleSemantics&);
  // Edit is a plain function pointer, so the lambdas in the table must not capture anything.
  struct Case {
    Edit edit;
    std::string message;
  };
  // An endpoint that cannot be turned into an identifier is reported with its authored name, as in
  // "objective:Gpu Hot"; one that can but has no node is reported by identifier, as in
  // "reflex:ghost". Clearing Decay.Present removes the target node and so breaks the untouched
  // decay-closure relationship.
  const std::vector<Case> cases = {
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.EvidenceBaseline[0].FromKind = " "; },
       "projection adaptation topology: evidence-baseline source: empty endpoint kind=\"\" name=\"gpu_util\""},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.EvidenceBaseline[0].To = " "; },
       "projection adaptation topology: evidence-baseline target: empty endpoint kind=\"baseline\" name=\"\""},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.EvidenceDrift[0].ToKind = "objective"; },
       "projection adaptation topology: evidence-drift target: unsupported Phase-3 adaptation endpoint "
       "objective:Gpu Hot"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.EvidenceDrift[0].From = "undeclared"; },
       "projection adaptation topology: evidence-drift relationship source node \"observable:undeclared\" is "
       "missing"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.DriftReflex[1].FromKind = "Derived"; },
       "projection adaptation topology: observable-reflex source: unsupported Phase-3 adaptation endpoint "
       "Derived:gpu_util"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.DriftReflex[0].To = "ghost"; },
       "projection adaptation topology: observable-reflex relationship target node \"reflex:ghost\" is missing"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.ReflexWorkload[0].To = "batch"; },
       "projection adaptation topology: reflex-workload relationship target node \"workload:batch\" is missing"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.ReflexWorkload[0].From = "ghost"; },
       "projection adaptation topology: reflex-workload relationship source node \"reflex:ghost\" is missing"},
      {[](dsl::VornLifecycleSemantics& s) { s.Relationships.ReflexContinuity[0].To = "snapshot_and_restore"; },
       "projection adaptation topology: reflex-continuity relationship target node "
       "\"continuity:snapshot_and_restore\" is missing"},
      {[](dsl::VornLifecycleSemantics& s) { s.Continuity.Decay.Present = false; },
       "projection adaptation topology: decay-closure relationship target node \"lifecycle:decay\" is missing"},
      // Both endpoints missing: the source is named.
      {[](dsl::VornLifecycleSemantics& s) {
         // Neither "ghost" nor "retired" has a node, yet the message mentions only reflex:ghost.
         s.Relationships.DecayClosure[0].From = "ghost";
         s.Relationships.DecayClosure[0].To = "retired";
       },
       "projection adaptation topology: decay-closure relationship source node \"reflex:ghost\" is missing"},
  };
  for (const auto& c : cases) {
    // Both fixtures are rebuilt for each case, because the edit changes the semantics in place and
    // the run adds to the projection.
    VornExecutionProjection p = earlierSteps();
    dsl::VornLifecycleSemantics s = adaptationSemantics();
    c.edit(s);
    auto status = EnrichAdaptationTopology(&p, &s);
    ASSERT_FALSE(status.ok()) << c.message;
    EXPECT_EQ(status.error().message(), c.message);
  }
}

// A null projection or null semantics is reported as an error with its own text; neither pointer
// is followed.
TEST(EnrichAdaptationTopologyTest, FailsOnAbsentArguments) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s;
  auto noProjection = EnrichAdaptationTopology(nullptr, &s);
  ASSERT_FALSE(noProjection.ok());
  EXPECT_EQ(noProjection.error().message(), "projection adaptation topology: projection is nil");
  auto noSemantics = EnrichAdaptationTopology(&p, nullptr);
  ASSERT_FALSE(noSemantics.ok());
  EXPECT_EQ(noSemantics.error().message(), "projection adaptation topology: vorn lifecycle semantics is nil");
}

}  // namespace
}  // namespace vorn::projection
