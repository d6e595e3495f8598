/*
 * Pins down what EnrichLifecycleTopology writes into a projection: lifecycle nodes, the
 * transitions between them and a continuity loop. semantics() builds the input from four flags,
 * and the tests compare the resulting IDs in exact order, so the order of insertion is part of
 * what is checked. Some tests start from a projection that already holds nodes or transitions, to
 * show how the enrichment merges with earlier content and when it closes the loop. Absent
 * arguments must come back as an error with a fixed message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projection/enrich.h"
#include "projection/enrich_test_support.h"

namespace vorn::projection {
namespace {

using enrichtest::nodeIDs;
using enrichtest::rule;
using enrichtest::transitionIDs;

// Proof level shared by all elements the full topology expects. WantTransition has no level field
// because the transition check supplies this constant itself.
constexpr char kRC[] = "runtime_capable";

// The last three fields are the parts of a Proof, in its own order. All fields are strings, so a
// row with two columns swapped still compiles and shows up only as a failed comparison.
struct WantNode {
  std::string id, kind, name, summary, level, authority, source;
};
struct WantTransition {
  std::string id, from, to, kind, summary, authority, source;
};

// Each flag adds one rule to its reflex class, except decayAuthored, which marks decay as present
// in the continuity section without adding a rule. Decay thus has two independent triggers, which
// the table test below tries apart and together.
dsl::VornLifecycleSemantics semantics(bool movement, bool scoped, bool decayRules, bool decayAuthored) {
  dsl::VornLifecycleSemantics s;
  if (movement) s.Reflexes.Movement = {rule("move")};
  if (scoped) s.Reflexes.Scoped = {rule("scope")};
  if (decayRules) s.Reflexes.Decay = {rule("decay")};
  // Set whatever the flags say, so the all-false input still holds a rule and can show that an
  // unclassified one yields no transitions.
  s.Reflexes.Unclassified = {rule("notify")};
  s.Continuity.Decay.Present = decayAuthored;
  return s;
}

// Movement, scoped and decay rules together produce the full topology. decayAuthored stays false,
// so the decay part comes from the rule alone.
TEST(EnrichLifecycleTopologyTest, EveryElementCarriesItsRuntimeMechanism) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s = semantics(true, true, true, false);
  auto status = EnrichLifecycleTopology(&p, &s);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // Rows are in insertion order: the current locus, the movement ladder up to acceptance, then the
  // decay pair. The loop below compares by index, so a reordering in the enrichment fails even if
  // the set of nodes is the same.
  const std::vector<WantNode> nodes = {
      {"lifecycle:current", "lifecycle_state", "current", "current Vorn execution locus", kRC, "apply_sm",
       "ApplySM execution lifecycle"},
      {"generation:candidate", "generation", "candidate", "candidate execution generation", kRC, "apply_sm",
       "ApplySM movement ladder"},
      {"lifecycle:ready", "lifecycle_state", "ready", "candidate generation satisfies cutover readiness", kRC,
       "membrane", "MembraneCutoverReadiness.IsReadyForCutover"},
      {"lifecycle:cutover", "lifecycle_state", "cutover", "execution steering moves to candidate generation", kRC,
       "apply_sm", "ApplySM.PhaseCutover"},
      {"lifecycle:accepted", "lifecycle_state", "accepted", "candidate generation accepted as execution result", kRC,
       "apply_sm", "FinalizeAcceptance"},
      {"lifecycle:decay", "lifecycle_state", "decay", "Vorn execution enters local decay", kRC, "apply_sm",
       "ApplySM decay ladder"},
      {"lifecycle:retired", "lifecycle_state", "retired", "local execution artifacts retired", kRC, "workload_runtime",
       "WorkloadSM.Retire"},
  };
  // Must be fatal: the loop below indexes p.Nodes up to the expected size and would read past the
  // end of a shorter vector.
  ASSERT_EQ(p.Nodes.size(), nodes.size());
  ASSERT_EQ(std::vector<std::string>(p.SemanticOrder.begin(), p.SemanticOrder.end()), nodeIDs(p));
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& got = p.Nodes[i];
    const WantNode& w = nodes[i];
    SCOPED_TRACE(w.id);
    EXPECT_EQ(got.ID, w.id);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.Name, w.name);
    EXPECT_EQ(got.Summary, w.summary);
    EXPECT_EQ(got.Proof, (Proof{w.level, w.authority, w.source}));
  }

  // The first five rows form the movement cycle, leaving lifecycle:current and returning to it
  // through lifecycle:accepted. The scoped row starts and ends at lifecycle:current, so it needs
  // no node of its own, and the last two lead out to lifecycle:retired with no way back.
  const std::vector<WantTransition> transitions = {
      {"transition:prepare-candidate", "lifecycle:current", "generation:candidate", "prepare",
       "movement prepares a candidate execution generation", "apply_sm", "ApplySM movement PrepareGeneration path"},
      {"transition:candidate-ready", "generation:candidate", "lifecycle:ready", "readiness",
       "candidate workloads converge before continuity-sensitive cutover", "membrane",
       "MembraneCutoverReadiness.IsReadyForCutover"},
      {"transition:ready-cutover", "lifecycle:ready", "lifecycle:cutover", "cutover",
       "ready candidate becomes the steered execution generation", "apply_sm", "ApplySM.PhaseCutover"},
      {"transition:cutover-accepted", "lifecycle:cutover", "lifecycle:accepted", "acceptance",
       "post-cutover verification closes in acceptance", "apply_sm", "FinalizeAcceptance"},
      {"transition:accepted-current", "lifecycle:accepted", "lifecycle:current", "movement",
       "accepted generation becomes continuing Vorn execution", "membrane", "Membrane.ApplyLocal movement acceptance"},
      {"transition:scoped-adaptation", "lifecycle:current", "lifecycle:current", "scoped",
       "scoped adaptation changes the current execution locus without generation movement", "apply_sm",
       "ApplySM scoped ladder"},
      {"transition:current-decay", "lifecycle:current", "lifecycle:decay", "decay",
       "old or no-longer-needed execution enters decay", "apply_sm", "ApplySM decay ladder"},
      {"transition:decay-retired", "lifecycle:decay", "lifecycle:retired", "gc",
       "decay drains and retires local execution artifacts", "membrane", "Membrane workload drain/retire path"},
  };
  ASSERT_EQ(p.Transitions.size(), transitions.size());
  for (size_t i = 0; i < transitions.size(); ++i) {
    const Transition& got = p.Transitions[i];
    const WantTransition& w = transitions[i];
    SCOPED_TRACE(w.id);
    EXPECT_EQ(got.ID, w.id);
    EXPECT_EQ(got.From, w.from);
    EXPECT_EQ(got.To, w.to);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.Summary, w.summary);
    EXPECT_EQ(got.Proof, (Proof{kRC, w.authority, w.source}));
    EXPECT_TRUE(got.Semantics.empty());
    EXPECT_TRUE(got.Triggers.empty());
    EXPECT_TRUE(got.Bounds.empty());
  }

  // Fatal so that p.Loops[0] exists for the checks that follow.
  ASSERT_EQ(p.Loops.size(), 1u);
  const Loop& loop = p.Loops[0];
  EXPECT_EQ(loop.ID, "loop:execution-continuity");
  EXPECT_EQ(loop.Kind, "continuity");
  // A loop lists transition IDs, not node IDs. The scoped transition is left out although it too
  // returns to its start, and so are the decay ones.
  EXPECT_EQ(loop.Members, (std::vector<std::string>{"transition:prepare-candidate", "transition:candidate-ready",
                                                    "transition:ready-cutover", "transition:cutover-accepted",
                                                    "transition:accepted-current"}));
  EXPECT_EQ(loop.Summary,
            "Vorn execution may move through candidate readiness, cutover, acceptance, and continued execution");
  EXPECT_EQ(loop.Proof, (Proof{kRC, "apply_sm", "ApplySM movement lifecycle"}));
  EXPECT_TRUE(p.Relationships.empty());
  EXPECT_TRUE(p.Diagnostics.empty());

  // A second run adds nothing.
  VornExecutionProjection again = p;
  // The copy is enriched with the same semantics and compared as a whole, so a duplicated element
  // would show as a difference from p.
  ASSERT_TRUE(EnrichLifecycleTopology(&again, &s).ok());
  EXPECT_EQ(again, p);
}

TEST(EnrichLifecycleTopologyTest, ElementsFollowTheReflexClassesAndAuthoredDecay) {
  struct Case {
    std::string name;
    bool movement, scoped, decayRules, decayAuthored;
    std::vector<std::string> nodes, transitions;
    bool loop;
  };
  const std::vector<std::string> ladder = {"transition:prepare-candidate", "transition:candidate-ready",
                                           "transition:ready-cutover", "transition:cutover-accepted",
                                           "transition:accepted-current"};
  const std::vector<std::string> ladderNodes = {"lifecycle:current", "generation:candidate", "lifecycle:ready",
                                                "lifecycle:cutover", "lifecycle:accepted"};
  // lifecycle:current belongs here because the first decay transition starts from it.
  const std::vector<std::string> decayNodes = {"lifecycle:current", "lifecycle:decay", "lifecycle:retired"};
  const std::vector<std::string> decayLadder = {"transition:current-decay", "transition:decay-retired"};
  // The first row shows that lifecycle:current is added even when no transition needs it. In the
  // last row decay is both ruled and authored, yet its nodes and transitions appear once.
  const std::vector<Case> cases = {
      {"unclassified only", false, false, false, false, {"lifecycle:current"}, {}, false},
      {"scoped only", false, true, false, false, {"lifecycle:current"}, {"transition:scoped-adaptation"}, false},
      {"movement only", true, false, false, false, ladderNodes, ladder, true},
      {"decay authored", false, false, false, true, decayNodes, decayLadder, false},
      {"decay rules", false, false, true, false, decayNodes, decayLadder, false},
      {"scoped and decay",
       false,
       true,
       true,
       true,
       decayNodes,
       {"transition:scoped-adaptation", "transition:current-decay", "transition:decay-retired"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VornExecutionProjection p;
    dsl::VornLifecycleSemantics s = semantics(c.movement, c.scoped, c.decayRules, c.decayAuthored);
    ASSERT_TRUE(EnrichLifecycleTopology(&p, &s).ok());
    EXPECT_EQ(nodeIDs(p), c.nodes);
    EXPECT_EQ(transitionIDs(p), c.transitions);
    EXPECT_EQ(p.Loops.size(), c.loop ? 1u : 0u);
  }
}

// Starts with a decay node that already carries a manifest proof. The enrichment replaces its
// summary but leaves its proof and position alone.
TEST(EnrichLifecycleTopologyTest, AuthoredDecayNodeKeepsItsProofAndTakesTheLadderSummary) {
  VornExecutionProjection p;
  Node decay;
  decay.ID = "lifecycle:decay";
  decay.Kind = "lifecycle_state";
  decay.Name = "decay";
  decay.Summary = "authored Vorn decay closure";
  decay.Proof = Proof{"manifest_projected", "manifest", "VornLifecycle.Continuity.Decay"};
  appendProjectionNode(p, decay);

  dsl::VornLifecycleSemantics s = semantics(false, false, false, true);
  ASSERT_TRUE(EnrichLifecycleTopology(&p, &s).ok());
  // The existing node keeps index 0, ahead of lifecycle:current, since missing nodes are appended
  // after what is already there.
  EXPECT_EQ(nodeIDs(p), (std::vector<std::string>{"lifecycle:decay", "lifecycle:current", "lifecycle:retired"}));
  EXPECT_EQ(p.Nodes[0].Summary, "Vorn execution enters local decay");
  EXPECT_EQ(p.Nodes[0].Proof, (Proof{"manifest_projected", "manifest", "VornLifecycle.Continuity.Decay"}));
}

TEST(EnrichLifecycleTopologyTest, LoopNeedsTheWholeLadder) {
  // A ladder already complete from elsewhere closes the loop even without movement rules.
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics movement = semantics(true, false, false, false);
  ASSERT_TRUE(EnrichLifecycleTopology(&p, &movement).ok());
  // Drops the loop from the first run but keeps its transitions, so the one counted below must
  // have been rebuilt by the second run.
  p.Loops.clear();
  dsl::VornLifecycleSemantics none = semantics(false, false, false, false);
  ASSERT_TRUE(EnrichLifecycleTopology(&p, &none).ok());
  EXPECT_EQ(p.Loops.size(), 1u);

  // One rung missing: no loop.
  p.Loops.clear();
  // With movement as the sole class, index 2 is transition:ready-cutover, the third rung. The next
  // run has no movement rules, so it does not put the rung back.
  p.Transitions.erase(p.Transitions.begin() + 2);
  ASSERT_TRUE(EnrichLifecycleTopology(&p, &none).ok());
  EXPECT_TRUE(p.Loops.empty());
}

// Passes one null pointer at a time, which ties each message to its own argument.
TEST(EnrichLifecycleTopologyTest, FailsOnAbsentArguments) {
  VornExecutionProjection p;
  dsl::VornLifecycleSemantics s;
  auto noProjection = EnrichLifecycleTopology(nullptr, &s);
  ASSERT_FALSE(noProjection.ok());
  EXPECT_EQ(noProjection.error().message(), "projection lifecycle topology: projection is nil");
  auto noSemantics = EnrichLifecycleTopology(&p, nullptr);
  ASSERT_FALSE(noSemantics.ok());
  EXPECT_EQ(noSemantics.error().message(), "projection lifecycle topology: vorn lifecycle semantics is nil");
  // The call without semantics had a real projection to write to, so this shows that it fails
  // before adding a node.
  EXPECT_TRUE(p.Nodes.empty());
}

}  // namespace
}  // namespace vorn::projection
