/*
 * Checks the closure step, which adds ignition and recovery transitions, reflex triggers, authored
 * bounds and diagnostics to a projection that other steps have already filled. Most tests build
 * semantics by hand, run the adaptation and lifecycle steps, record the list sizes and then call
 * EnrichAdaptiveExecutionClosure. New nodes and transitions are read from those sizes onward, so
 * the order of appending is part of what is asserted. The steps normally share one semantics
 * object, because the closure looks up reflex nodes and entry transitions derived from it earlier;
 * several failure cases break that agreement on purpose.
 */
#include "projection/enrich_closure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/format.h"
#include "dsl/lifecycle_test_support.h"
#include "projection/build.h"
#include "projection/enrich.h"
#include "projection/enrich_test_support.h"

namespace vorn::projection {
namespace {

using enrichtest::nodeIDs;
using enrichtest::rule;
using enrichtest::transitionIDs;

// Written out as literals rather than taken from the projection constants, so a change in the
// emitted text fails these tests. kRC and kAS fill the first two fields of Proof, ahead of the
// source.
constexpr char kRC[] = "runtime_capable";
constexpr char kAS[] = "apply_sm";
constexpr char kBoundSummary[] = "Phase-2 authored bound constrains adaptive transition entry";
constexpr char kBoundsSource[] = "VornLifecycle.Relationships.TransitionBounds";

// One expected row of the added transitions. It holds a source instead of a whole Proof because
// the rows share one level and one authority, which the comparison loop fills in.
struct WantTransition {
  std::string id, from, to, kind, summary, source;
};

// Scans by ID and returns a reference into p, so the reference must not be used after
// p.Transitions grows or p goes away. A miss records a non-fatal failure and the caller carries on
// with an empty Transition; that object is static so the returned reference stays valid.
const Transition& transitionNamed(const VornExecutionProjection& p, const std::string& id) {
  for (const auto& t : p.Transitions) {
    if (t.ID == id) return t;
  }
  ADD_FAILURE() << "no transition " << id;
  static const Transition none;
  return none;
}

// Keeps list order, so comparing the result checks the order of attachment as well as which bounds
// are there.
std::vector<std::string> boundIDs(const Transition& t) {
  std::vector<std::string> ids;
  for (const auto& b : t.Bounds) ids.push_back(b.ID);
  return ids;
}

// The verb is fixed at "bounds"; both kinds stay arguments so that tests can pass padded, wrongly
// cased or unrelated ones.
dsl::VornLifecycleRelationship bound(std::string fromKind, std::string key, std::string toKind, std::string target) {
  return dsl::VornLifecycleRelationship{std::move(fromKind), std::move(key), "bounds", std::move(toKind),
                                        std::move(target)};
}

// The adaptation and lifecycle steps over the same semantics, as the build runs them first.
VornExecutionProjection earlierSteps(const dsl::VornLifecycleSemantics& s) {
  // Starting from an empty projection makes node positions depend on these two steps alone. With a
  // single movement rule the reflex node is at 0, lifecycle:current at 1, generation:candidate at
  // 2, lifecycle:ready at 3 and lifecycle:cutover at 4. Two failure cases erase nodes by these
  // positions.
  VornExecutionProjection p;
  auto adaptation = EnrichAdaptationTopology(&p, &s);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // has to return a projection.
  EXPECT_TRUE(adaptation.ok()) << adaptation.error().message();
  auto lifecycle = EnrichLifecycleTopology(&p, &s);
  EXPECT_TRUE(lifecycle.ok()) << lifecycle.error().message();
  return p;
}

// Mixes ordinary entries with blank, padded, repeated and differently cased ones, so a single run
// shows how the closure normalises each kind.
dsl::VornLifecycleSemantics closureSemantics() {
  dsl::VornLifecycleSemantics s;
  // Four movement rules give two triggers: the blank one is dropped, " migrate-b " trims to an ID
  // already attached, and "Clone E" becomes reflex:clone-e.
  s.Reflexes.Movement = {rule("migrate-b"), rule(" "), rule(" migrate-b "), rule("Clone E")};
  s.Reflexes.Scoped = {rule("throttle-a")};
  s.Reflexes.Decay = {rule("decay-c")};
  // The blank rule yields no diagnostic, so two warnings are expected, for log-d and notify-f,
  // with the padding gone from the quoted name.
  s.Reflexes.Unclassified = {rule(" log-d "), rule("  "), rule("notify-f")};
  // Two of the ten entries are attached: freeze_reflex and require_fresh_evidence, the latter
  // after its four padded fields are trimmed. One entry repeats freeze_reflex and adds nothing.
  // Four produce neither a bound nor a diagnostic: the blank key, the blank target, the kind
  // "reflex" and the kind "Bound". The last three, economic_adaptation, preemption and
  // "Adaptation", are well formed but match no mapped target, so each gives an info diagnostic.
  s.Relationships.TransitionBounds = {
      bound("bound", "operations.control.economics_enabled", "transition", "economic_adaptation"),
      bound("bound", "operations.control.freeze_reflex", "transition", "adaptation"),
      bound("bound", "operations.control.freeze_reflex", "transition", "adaptation"),
      bound(" bound ", " reflex.safety.require_fresh_evidence ", " transition ", " adaptation "),
      bound("bound", " ", "transition", "adaptation"),
      bound("bound", "operations.control.freeze_reflex", "transition", " "),
      bound("reflex", "operations.control.freeze_reflex", "transition", "adaptation"),
      bound("Bound", "operations.control.freeze_reflex", "transition", "adaptation"),
      bound("bound", "operations.control.freeze_preemption", "transition", "preemption"),
      bound("bound", "operations.control.freeze_reflex", "transition", "Adaptation"),
  };
  return s;
}

TEST(EnrichAdaptiveExecutionClosureTest, ClosesIgnitionTriggersRecoveryBoundsAndDiagnostics) {
  dsl::VornLifecycleSemantics s = closureSemantics();
  VornExecutionProjection p = earlierSteps(s);
  // Taken before the call because the earlier steps have already filled these lists; the indexes
  // below are offsets from them. The relationship and loop counts serve to show that the closure
  // leaves both lists alone.
  const size_t nodesBefore = p.Nodes.size();
  const size_t transitionsBefore = p.Transitions.size();
  const size_t relationshipsBefore = p.Relationships.size();
  const size_t loopsBefore = p.Loops.size();

  auto status = EnrichAdaptiveExecutionClosure(&p, &s);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // The ignition state is appended first, the hold state later with movement recovery. Decay
  // recovery leads to the same hold state and adds no second node. The assertion is fatal because
  // the following lines index both positions.
  ASSERT_EQ(nodeIDs(p, nodesBefore), (std::vector<std::string>{"lifecycle:uninitialized", "lifecycle:degraded_hold"}));
  const Node& uninitialized = p.Nodes[nodesBefore];
  EXPECT_EQ(uninitialized.Kind, "lifecycle_state");
  EXPECT_EQ(uninitialized.Name, "uninitialized");
  EXPECT_EQ(uninitialized.Summary, "Vorn execution has not yet established a current execution locus");
  EXPECT_EQ(uninitialized.Proof, (Proof{kRC, kAS, "ProposalEngine first_launch / ApplySM bootstrap path"}));
  const Node& hold = p.Nodes[nodesBefore + 1];
  EXPECT_EQ(hold.Kind, "lifecycle_state");
  EXPECT_EQ(hold.Name, "degraded hold");
  EXPECT_EQ(hold.Summary, "execution remains conservatively held because restoration is not yet proven");
  EXPECT_EQ(hold.Proof, (Proof{kRC, kAS, "ApplySM RollbackDegradedHold"}));
  // An appended node also needs an entry in SemanticOrder; equal sizes show that neither new node
  // went into Nodes alone.
  EXPECT_EQ(p.SemanticOrder.size(), p.Nodes.size());

  // In append order: two ignition rows, four for movement, one for scoped and two for decay. Both
  // hold rows end in the same state and share a source, but they need separate IDs because one
  // leaves cutover and the other leaves decay.
  const std::vector<WantTransition> added = {
      {"transition:relay-ignition", "lifecycle:uninitialized", "lifecycle:current", "ignition",
       "relay bootstrap may establish the first current Vorn execution", "ProposalEngine first_launch bootstrap gate"},
      {"transition:vorn-ignition", "lifecycle:uninitialized", "lifecycle:current", "ignition",
       "another Vorn may establish execution through an ignition handoff", "ProposalEngine ignition_handoff gate"},
      {"transition:rollback-new-only", "generation:candidate", "lifecycle:current", "rollback",
       "pre-cutover movement failure discards only the candidate generation", "ApplySM RollbackNewOnly"},
      {"transition:rollback-cutback", "lifecycle:cutover", "lifecycle:current", "rollback",
       "post-cutover failure may cut execution back to the previously safe generation", "ApplySM RollbackCutback"},
      {"transition:movement-degraded-hold", "lifecycle:cutover", "lifecycle:degraded_hold", "hold",
       "unresolved movement failure enters conservative degraded hold", "ApplySM RollbackDegradedHold"},
      {"transition:corrective-movement", "lifecycle:degraded_hold", "generation:candidate", "recovery",
       "external or corrective reflex may re-enter the existing movement lifecycle",
       "ProposalEngine external reflex -> ApplySM movement path"},
      {"transition:scoped-rollback", "lifecycle:current", "lifecycle:current", "rollback",
       "failed scoped adaptation rolls back while preserving the current execution locus",
       "ApplySM scoped rollback path"},
      {"transition:decay-rollback", "lifecycle:decay", "lifecycle:current", "rollback",
       "failed decay may preserve or restore continuing execution rather than claim retirement",
       "ApplySM decay rollback path"},
      {"transition:decay-degraded-hold", "lifecycle:decay", "lifecycle:degraded_hold", "hold",
       "uncertain decay does not claim successful retirement or garbage collection", "ApplySM RollbackDegradedHold"},
  };
  // Fatal, so the loop below cannot index past the end when fewer rows were added.
  ASSERT_EQ(p.Transitions.size() - transitionsBefore, added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    const Transition& got = p.Transitions[transitionsBefore + i];
    const WantTransition& w = added[i];
    SCOPED_TRACE(w.id);
    EXPECT_EQ(got.ID, w.id);
    EXPECT_EQ(got.From, w.from);
    EXPECT_EQ(got.To, w.to);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.Summary, w.summary);
    EXPECT_EQ(got.Proof, (Proof{kRC, kAS, w.source}));
    // The added transitions carry no triggers or bounds even though this input has both: those
    // belong to the transitions that enter an adaptation, not to ignition or the ways back.
    EXPECT_TRUE(got.Semantics.empty());
    EXPECT_TRUE(got.Triggers.empty());
    EXPECT_TRUE(got.Bounds.empty());
  }

  // Triggers in rule order, each once; only the three entry transitions carry any.
  EXPECT_EQ(transitionNamed(p, "transition:prepare-candidate").Triggers,
            (std::vector<std::string>{"reflex:migrate-b", "reflex:clone-e"}));
  EXPECT_EQ(transitionNamed(p, "transition:scoped-adaptation").Triggers,
            (std::vector<std::string>{"reflex:throttle-a"}));
  EXPECT_EQ(transitionNamed(p, "transition:current-decay").Triggers, (std::vector<std::string>{"reflex:decay-c"}));
  // Counting over the whole projection catches a trigger hung on a wrong transition, which the
  // three lookups above would not see.
  size_t withTriggers = 0;
  for (const auto& t : p.Transitions) withTriggers += t.Triggers.empty() ? 0 : 1;
  EXPECT_EQ(withTriggers, 3u);

  // Every adaptation bound on both adaptive entry transitions, once each.
  const Transition& prepare = transitionNamed(p, "transition:prepare-candidate");
  // A bound's ID joins the authored key, the semantic target and the transition it hangs on, with
  // the colon of the transition ID turned into a hyphen. One authored bound therefore gets a
  // different ID on each entry transition, while a repeat on the same transition would have the
  // same ID.
  ASSERT_EQ(boundIDs(prepare),
            (std::vector<std::string>{
                "transition-bound:operations.control.freeze_reflex:adaptation:transition-prepare-candidate",
                "transition-bound:reflex.safety.require_fresh_evidence:adaptation:transition-prepare-candidate",
            }));
  const TransitionBound& first = prepare.Bounds[0];
  EXPECT_EQ(first.Bound, "operations.control.freeze_reflex");
  EXPECT_EQ(first.SemanticTarget, "adaptation");
  EXPECT_EQ(first.Summary, kBoundSummary);
  EXPECT_EQ(first.Proof, (Proof{"manifest_projected", "manifest", kBoundsSource}));
  EXPECT_TRUE(first.Semantics.empty());
  // This entry was authored with spaces around its key and target; the stored fields hold the
  // trimmed text.
  EXPECT_EQ(prepare.Bounds[1].Bound, "reflex.safety.require_fresh_evidence");
  EXPECT_EQ(prepare.Bounds[1].SemanticTarget, "adaptation");
  EXPECT_EQ(boundIDs(transitionNamed(p, "transition:scoped-adaptation")),
            (std::vector<std::string>{
                "transition-bound:operations.control.freeze_reflex:adaptation:transition-scoped-adaptation",
                "transition-bound:reflex.safety.require_fresh_evidence:adaptation:transition-scoped-adaptation",
            }));
  // Two, not three: the decay entry has a trigger but receives no adaptation bound.
  size_t withBounds = 0;
  for (const auto& t : p.Transitions) withBounds += t.Bounds.empty() ? 0 : 1;
  EXPECT_EQ(withBounds, 2u);

  // Unmapped bounds in list order (a target is matched exactly), then the unclassified reflexes.
  const Proof boundProof{"manifest_projected", "manifest", kBoundsSource};
  const Proof unclassifiedProof{"compiled", "reflex_program", "VornLifecycle.Reflexes.Unclassified"};
  // Comparing the whole list also proves what stayed silent. There are five entries, three for
  // bounds and two for reflexes, so the blank, repeated and wrongly kinded bounds and the blank
  // reflex reported nothing.
  EXPECT_EQ(p.Diagnostics,
            (std::vector<Diagnostic>{
                {"info", "adaptive_execution_transition_bound_unmapped",
                 "Phase-2 bound \"operations.control.economics_enabled\" targets semantic transition "
                 "\"economic_adaptation\"; no direct Phase-3 transition mapping was inferred",
                 boundProof},
                {"info", "adaptive_execution_transition_bound_unmapped",
                 "Phase-2 bound \"operations.control.freeze_preemption\" targets semantic transition \"preemption\"; "
                 "no direct Phase-3 transition mapping was inferred",
                 boundProof},
                {"info", "adaptive_execution_transition_bound_unmapped",
                 "Phase-2 bound \"operations.control.freeze_reflex\" targets semantic transition \"Adaptation\"; "
                 "no direct Phase-3 transition mapping was inferred",
                 boundProof},
                {"warning", "adaptive_execution_unclassified_reflex",
                 "reflex \"log-d\" has no Phase-2 execution classification; Phase 3.6 did not attach it to a "
                 "lifecycle transition",
                 unclassifiedProof},
                {"warning", "adaptive_execution_unclassified_reflex",
                 "reflex \"notify-f\" has no Phase-2 execution classification; Phase 3.6 did not attach it to a "
                 "lifecycle transition",
                 unclassifiedProof},
            }));
  EXPECT_EQ(p.Relationships.size(), relationshipsBefore);
  EXPECT_EQ(p.Loops.size(), loopsBefore);
}

// Turns on one input at a time to show which elements it brings by itself. The ignition elements
// appear in every case, even with no rule at all.
TEST(EnrichAdaptiveExecutionClosureTest, ElementsFollowTheReflexClassesAndAuthoredDecay) {
  struct Case {
    std::string name;
    // Decay has two switches because either is enough to bring its topology, while only the rules
    // can supply triggers.
    bool movement, scoped, decayRules, decayAuthored;
    std::vector<std::string> nodes, transitions;
  };
  const std::vector<std::string> ignition = {"transition:relay-ignition", "transition:vorn-ignition"};
  const std::vector<std::string> decayRecovery = {"transition:relay-ignition", "transition:vorn-ignition",
                                                  "transition:decay-rollback", "transition:decay-degraded-hold"};
  const std::vector<Case> cases = {
      {"no rules", false, false, false, false, {"lifecycle:uninitialized"}, ignition},
      {"scoped",
       false,
       true,
       false,
       false,
       {"lifecycle:uninitialized"},
       {"transition:relay-ignition", "transition:vorn-ignition", "transition:scoped-rollback"}},
      {"movement",
       true,
       false,
       false,
       false,
       {"lifecycle:uninitialized", "lifecycle:degraded_hold"},
       {"transition:relay-ignition", "transition:vorn-ignition", "transition:rollback-new-only",
        "transition:rollback-cutback", "transition:movement-degraded-hold", "transition:corrective-movement"}},
      {"decay authored",
       false,
       false,
       false,
       true,
       {"lifecycle:uninitialized", "lifecycle:degraded_hold"},
       decayRecovery},
      {"decay rules", false, false, true, false, {"lifecycle:uninitialized", "lifecycle:degraded_hold"}, decayRecovery},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dsl::VornLifecycleSemantics s;
    if (c.movement) s.Reflexes.Movement = {rule("m")};
    if (c.scoped) s.Reflexes.Scoped = {rule("s")};
    if (c.decayRules) s.Reflexes.Decay = {rule("d")};
    // Authored decay needs no rule: the lifecycle step still creates the decay states and
    // transitions, so the recovery transitions have something to start from.
    s.Continuity.Decay.Present = c.decayAuthored;
    // Adaptation bounds attach to nothing without movement or scoped rules, and say nothing.
    s.Relationships.TransitionBounds = {
        bound("bound", "reflex.safety.stop_on_oscillation", "transition", "adaptation")};
    VornExecutionProjection p = earlierSteps(s);
    const size_t nodesBefore = p.Nodes.size();
    const size_t transitionsBefore = p.Transitions.size();
    auto status = EnrichAdaptiveExecutionClosure(&p, &s);
    ASSERT_TRUE(status.ok()) << status.error().message();
    EXPECT_EQ(nodeIDs(p, nodesBefore), c.nodes);
    EXPECT_EQ(transitionIDs(p, transitionsBefore), c.transitions);
    EXPECT_TRUE(p.Diagnostics.empty());
    // Each case has one authored bound and at most one of movement and scoped, so the total is 1
    // or 0. In the decay cases it is 0 although transition:current-decay exists.
    size_t bounds = 0;
    for (const auto& t : p.Transitions) bounds += t.Bounds.size();
    EXPECT_EQ(bounds, (c.movement || c.scoped) ? 1u : 0u);
    if (c.decayAuthored) {
      // Without a decay rule there is nothing to name as a trigger, and an entry transition with
      // none is not an error.
      EXPECT_TRUE(transitionNamed(p, "transition:current-decay").Triggers.empty());
    }
    if (c.decayRules) {
      EXPECT_EQ(transitionNamed(p, "transition:current-decay").Triggers, (std::vector<std::string>{"reflex:d"}));
    }
  }
}

// Each element is added only if it is not there yet, apart from diagnostics: with this input five
// entries become ten.
TEST(EnrichAdaptiveExecutionClosureTest, RunningTwiceAddsOnlyDiagnostics) {
  dsl::VornLifecycleSemantics s = closureSemantics();
  VornExecutionProjection p = earlierSteps(s);
  ASSERT_TRUE(EnrichAdaptiveExecutionClosure(&p, &s).ok());
  // A full copy rather than a set of counts, so the second run is shown to leave the existing
  // entries as they were, not just their number.
  VornExecutionProjection once = p;
  ASSERT_TRUE(EnrichAdaptiveExecutionClosure(&p, &s).ok());
  EXPECT_EQ(p.Nodes, once.Nodes);
  EXPECT_EQ(p.Transitions, once.Transitions);
  // Diagnostics are appended without a duplicate check.
  EXPECT_EQ(p.Diagnostics.size(), 2 * once.Diagnostics.size());
}

// Fills just enough for a lookup by ID, so that a failure case can set up a projection without
// running the earlier steps.
Node lifecycleNode(std::string id) {
  Node n;
  n.ID = std::move(id);
  n.Kind = "lifecycle_state";
  n.Name = "x";
  n.Proof = Proof{kRC, kAS, "test"};
  return n;
}

// The ends are plain strings, so a test may name a state that has no node, as the last failure
// case does with "x".
Transition transition(std::string id, std::string from, std::string to) {
  Transition t;
  t.ID = std::move(id);
  t.From = std::move(from);
  t.To = std::move(to);
  t.Kind = "prepare";
  t.Proof = {kRC, kAS, "test"};
  return t;
}

// Covers what the closure requires of its input projection. Each case must satisfy the checks that
// would stop it sooner, so that the expected message is about the one element it takes away.
TEST(EnrichAdaptiveExecutionClosureTest, FailsWhenEarlierStepsAreMissing) {
  struct Case {
    std::string name;
    // Receives both objects empty and may fill, replace or damage them. Changing the semantics
    // after earlierSteps is what makes the two disagree.
    std::function<void(VornExecutionProjection&, dsl::VornLifecycleSemantics&)> setUp;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no current node", [](VornExecutionProjection&, dsl::VornLifecycleSemantics&) {},
       "projection adaptive execution: lifecycle current node \"lifecycle:current\" is missing; run "
       "EnrichLifecycleTopology first"},
      {"no movement entry",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         // The projection is built while the movement list is still empty, so it has
         // lifecycle:current but no ladder. reflex:m has no node either, yet the expected message
         // names the transition, so the entry is checked before the rules are looked up.
         p = earlierSteps(s);
         s.Reflexes.Movement = {rule("m")};
       },
       "projection adaptive execution: movement entry transition \"transition:prepare-candidate\" is missing"},
      {"no scoped entry",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         // The movement rule is in place before the projection is built, which leaves scoped as
         // the one class without its entry transition.
         s.Reflexes.Movement = {rule("m")};
         p = earlierSteps(s);
         s.Reflexes.Scoped = {rule("s")};
       },
       "projection adaptive execution: scoped entry transition \"transition:scoped-adaptation\" is missing"},
      {"no decay entry",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         // Both transition:current-decay and lifecycle:decay are absent here. The message names
         // the transition, which shows that decay triggers are attached before decay recovery
         // looks for its state.
         p = earlierSteps(s);
         s.Reflexes.Decay = {rule("d")};
       },
       "projection adaptive execution: decay entry transition \"transition:current-decay\" is missing"},
      {"no reflex node",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         // Two rules are known when the reflex nodes are made and the third arrives afterwards.
         // The entry transition exists and the first two rules resolve, so the failure is at
         // "Other Rule", reported under its derived ID reflex:other-rule.
         s.Reflexes.Scoped = {rule("s"), rule("Late Rule")};
         p = earlierSteps(s);
         s.Reflexes.Scoped.push_back(rule("Other Rule"));
       },
       "projection adaptive execution: scoped reflex node \"reflex:other-rule\" is missing; run "
       "EnrichAdaptationTopology first"},
      {"no movement endpoint",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         s.Reflexes.Movement = {rule("m")};
         p = earlierSteps(s);
         // Only the node goes; the transitions stay, so trigger attachment still succeeds and
         // movement recovery is what finds the endpoint missing. The index relies on one reflex
         // node and lifecycle:current coming first, and must change if the node order does.
         p.Nodes.erase(p.Nodes.begin() + 2);  // generation:candidate
       },
       "projection adaptive execution: movement recovery endpoint \"generation:candidate\" is missing"},
      {"no cutover endpoint",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         s.Reflexes.Movement = {rule("m")};
         p = earlierSteps(s);
         // Same layout as in the case above, two places further on. The candidate node is still
         // present, so cutover is the endpoint reported.
         p.Nodes.erase(p.Nodes.begin() + 4);  // lifecycle:cutover
       },
       "projection adaptive execution: movement recovery endpoint \"lifecycle:cutover\" is missing"},
      {"no decay node for authored decay",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         // Built by hand, because earlierSteps would add lifecycle:decay for authored decay. With
         // no decay rules there is no trigger to attach, so the failure comes from decay recovery
         // itself.
         appendProjectionNode(p, lifecycleNode("lifecycle:current"));
         s.Continuity.Decay.Present = true;
       },
       "projection adaptive execution: decay lifecycle node \"lifecycle:decay\" is missing"},
      {"no decay node for decay rules",
       [](VornExecutionProjection& p, dsl::VornLifecycleSemantics& s) {
         appendProjectionNode(p, lifecycleNode("lifecycle:current"));
         // The reflex node and the entry transition are supplied so that trigger attachment
         // passes. Without them the message would be about one of those rather than
         // lifecycle:decay.
         appendProjectionNode(p, lifecycleNode("reflex:d"));
         appendProjectionTransitionIfMissing(p, transition("transition:current-decay", "lifecycle:current", "x"));
         s.Reflexes.Decay = {rule("d")};
       },
       "projection adaptive execution: decay lifecycle node \"lifecycle:decay\" is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VornExecutionProjection p;
    dsl::VornLifecycleSemantics s;
    c.setUp(p, s);
    auto status = EnrichAdaptiveExecutionClosure(&p, &s);
    // Fatal, because the next line reads the error.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), c.message);
  }
}

// A null argument comes back as an error status, with a separate message for each of the two.
TEST(EnrichAdaptiveExecutionClosureTest, FailsOnAbsentArguments) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s;
  auto noProjection = EnrichAdaptiveExecutionClosure(nullptr, &s);
  ASSERT_FALSE(noProjection.ok());
  EXPECT_EQ(noProjection.error().message(), "projection adaptive execution: projection is nil");
  auto noSemantics = EnrichAdaptiveExecutionClosure(&p, nullptr);
  ASSERT_FALSE(noSemantics.ok());
  EXPECT_EQ(noSemantics.error().message(), "projection adaptive execution: vorn lifecycle semantics is nil");
}

// Thousands of rules of every class, observables and bounds go through the adaptation, lifecycle
// and closure steps in time that grows with the input, not with its square.
TEST(EnrichAdaptiveExecutionClosureTest, LargeSemanticsStayNearLinear) {
  // Fills each list with n entries, runs the three steps and returns the processor seconds they
  // took.
  auto run = [](size_t n) {
    dsl::VornLifecycleSemantics s;
    for (size_t i = 0; i < n; ++i) {
      std::string id = base::format("r%d", i);
      s.Reflexes.Movement.push_back(rule("m-" + id));
      s.Reflexes.Scoped.push_back(rule("s-" + id));
      s.Reflexes.Decay.push_back(rule("d-" + id));
      s.Reflexes.Unclassified.push_back(rule("u-" + id));
      s.Awareness.Metrics.push_back("metric-" + id);
      // The signals repeat the metric names on purpose, so the steps meet each observable twice
      // and have to recognise the repeat at full size.
      s.Awareness.Signals.push_back("metric-" + id);
      s.Awareness.Drifts.push_back({"drift-" + id, "x > 1"});
      // This list and the next supply the 2n relationships expected below: one from each metric to
      // its drift and one from each drift to its movement reflex.
      s.Relationships.EvidenceDrift.push_back({"metric", "metric-" + id, "contributes_to", "drift", "drift-" + id});
      s.Relationships.DriftReflex.push_back({"drift", "drift-" + id, "triggers", "reflex", "m-" + id});
      s.Relationships.TransitionBounds.push_back(bound("bound", "key-" + id, "transition", "adaptation"));
    }
    // Started after the input is built, so that building its strings is not timed.
    const std::clock_t start = std::clock();
    VornExecutionProjection p = earlierSteps(s);
    auto status = EnrichAdaptiveExecutionClosure(&p, &s);
    const double elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_TRUE(status.ok());
    // The counts make sure a short time was not gained by dropping input. The n diagnostics come
    // from the n unclassified rules; the bounds all target adaptation and add none.
    EXPECT_EQ(transitionNamed(p, "transition:prepare-candidate").Triggers.size(), n);
    EXPECT_EQ(transitionNamed(p, "transition:scoped-adaptation").Bounds.size(), n);
    EXPECT_EQ(p.Diagnostics.size(), n);
    EXPECT_EQ(p.Relationships.size(), 2 * n);
    return elapsed;
  };
  // Processor time, and the best of three runs of each size, keep a busy machine (parallel tests,
  // sanitizers, other work) from deciding the ratio.
  auto best = [&](size_t n) { return std::min({run(n), run(n), run(n)}); };
  run(100);  // warm up
  // If 1000 entries took 0.02 s, the limit would be 10 * 0.02 + 0.05 = 0.25 s, while linear growth
  // needs about 0.08 s and quadratic growth about 0.32 s. The fixed part absorbs timer noise when
  // the measured times are very small.
  double small = best(1000);
  double large = best(4000);
  // Four times the input: a quadratic step would take about sixteen times as long.
  EXPECT_LT(large, 10 * small + 0.05);
}

// The compiled semantics of a small Vorn close through every step after the spine.
TEST(EnrichAdaptiveExecutionClosureTest, CompiledEdgeCellClosesThroughEveryStep) {
  // One inputs object feeds both sides: build() yields the semantics, while its manifest and
  // program go to the spine and workload steps, so all steps describe the same Vorn.
  dsl::testing::LifecycleInputs in = dsl::testing::edgeCell();
  auto semantics = in.build();
  ASSERT_TRUE(semantics.ok()) << semantics.error().message();
  auto spine = BuildVornSemanticSpine(&in.manifest);
  ASSERT_TRUE(spine.ok()) << spine.error().message();
  // Moved out of the result; from here on each step changes p in place, and the closure relies on
  // what the adaptation and lifecycle steps have added.
  VornExecutionProjection p = std::move(spine).value();
  auto workload = EnrichWorkloadExecutionTopology(&p, &in.manifest, &in.program);
  ASSERT_TRUE(workload.ok()) << workload.error().message();
  auto adaptation = EnrichAdaptationTopology(&p, &*semantics);
  ASSERT_TRUE(adaptation.ok()) << adaptation.error().message();
  auto lifecycle = EnrichLifecycleTopology(&p, &*semantics);
  ASSERT_TRUE(lifecycle.ok()) << lifecycle.error().message();
  auto closure = EnrichAdaptiveExecutionClosure(&p, &*semantics);
  ASSERT_TRUE(closure.ok()) << closure.error().message();

  // Four of these IDs form a chain: the latency observable is compared with its baseline and
  // derives a drift, the drift triggers the reroute reflex, and that reflex preserves a continuity
  // rule. The two GPU observables trigger their reflexes directly, with no drift between.
  for (const std::string id : {
           "relationship:observable-inference_p99_ms:compared-against:baseline-inference_p99_ms",
           "relationship:observable-inference_p99_ms:derives:drift-latency_regression",
           "relationship:drift-latency_regression:triggers:reflex-reroute-on-latency-drift",
           "relationship:observable-gpu_healthy:triggers:reflex-restart-on-gpu-fault",
           "relationship:observable-gpu_utilization:triggers:reflex-decay-idle-server",
           "relationship:reflex-reroute-on-latency-drift:preserves:continuity-make_before_break",
       }) {
    EXPECT_TRUE(projectionHasRelationship(p, id)) << id;
  }
  EXPECT_EQ(transitionNamed(p, "transition:prepare-candidate").Triggers,
            (std::vector<std::string>{"reflex:reroute-on-latency-drift"}));
  EXPECT_EQ(transitionNamed(p, "transition:scoped-adaptation").Triggers,
            (std::vector<std::string>{"reflex:restart-on-gpu-fault"}));
  EXPECT_EQ(transitionNamed(p, "transition:current-decay").Triggers,
            (std::vector<std::string>{"reflex:decay-idle-server"}));
  // The movement reflex brings in the complete movement ladder, for which the lifecycle step adds
  // its continuity loop; the closure adds none. The empty diagnostics show that no reflex was left
  // unclassified and no bound unmapped.
  EXPECT_EQ(p.Loops.size(), 1u);
  EXPECT_TRUE(p.Diagnostics.empty());
}

}  // namespace
}  // namespace vorn::projection
