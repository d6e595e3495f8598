/*
 * Checks the integrity validation by starting from one small valid projection and breaking it in a
 * single way per case. Each case pairs a mutation with the exact message expected, so both the
 * wording and the order of the checks are fixed here. The accepting test covers what must stay
 * allowed: an empty projection, shared triggers, padded references and a node absent from the
 * order.
 */
#include "projection/integrity.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorn::projection {
namespace {

// One fixed proof for every element the helpers build; none of the broken cases alters it.
Proof proof() { return {"manifest_projected", "manifest", "Manifest.Name"}; }

Node node(std::string id, std::string kind) {
  Node n;
  // Copied before the move into Name two lines down; swapping the two would leave ID with a
  // moved-from string.
  n.ID = id;
  n.Kind = std::move(kind);
  n.Name = std::move(id);
  n.Proof = proof();
  return n;
}

// A small graph that passes: two nodes, a reflex, a relationship, a transition with a trigger
// and a bound, and a loop over a node and the transition.
VornExecutionProjection validProjection() {
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:v", "vorn"));
  appendProjectionNode(p, node("workload:api", "workload"));
  appendProjectionNode(p, node("reflex:scale", "reflex"));
  appendProjectionNode(p, node("lifecycle:current", "lifecycle_state"));
  appendProjectionRelationship(p, Relationship{"relationship:workload-api:participates-in:vorn-v", "structural",
                                               "participates_in", "workload:api", "vorn:v", "", proof()});
  Transition t;
  t.ID = "transition:scoped-adaptation";
  t.From = "lifecycle:current";
  t.To = "lifecycle:current";
  t.Kind = "scoped";
  t.Proof = proof();
  // Must name a node of kind reflex, otherwise the base projection would already fail.
  t.Triggers = {"reflex:scale"};
  // The bound's ID, identity and semantic target must all be non-blank for the base to pass; three
  // of the cases below blank one of them each.
  t.Bounds = {TransitionBound{"bound:a", "reflex.safety.stop_on_oscillation", "adaptation", "", proof(), {}}};
  p.Transitions.push_back(t);
  // One member is a node and the other a transition, so both ways of resolving a member are
  // exercised.
  p.Loops.push_back(Loop{"loop:l", "continuity", {"lifecycle:current", "transition:scoped-adaptation"}, "", proof()});
  return p;
}

TEST(CrossPerspectiveIntegrityTest, AcceptsSoundGraphs) {
  VornExecutionProjection empty;
  EXPECT_TRUE(ValidateCrossPerspectiveIntegrity(&empty).ok());
  VornExecutionProjection p = validProjection();
  EXPECT_TRUE(ValidateCrossPerspectiveIntegrity(&p).ok());

  // The same reflex on two transitions; a node left out of SemanticOrder; padded references.
  Transition second = p.Transitions[0];
  // Only the ID has to differ. The copy keeps the trigger "reflex:scale" and the bound "bound:a",
  // which are compared within one transition, not across them.
  second.ID = "transition:other";
  second.From = " lifecycle:current ";
  p.Transitions.push_back(second);
  // Drops the last entry, leaving an order shorter than the node list that still matches it
  // position by position.
  p.SemanticOrder.pop_back();
  p.Loops[0].Members.push_back(" transition:other");
  EXPECT_TRUE(ValidateCrossPerspectiveIntegrity(&p).ok());
}

TEST(CrossPerspectiveIntegrityTest, ReportsTheFirstBrokenReference) {
  const std::string prefix = "projection cross-perspective integrity: ";
  struct Case {
    const char* name;
    std::function<void(VornExecutionProjection&)> breakIt;
    // The message without the common prefix, which the loop below adds.
    std::string want;
  };
  // A mutation must trip the intended check before any other. Blanking Nodes[1].ID also leaves
  // "workload:api" in SemanticOrder without its node, yet the node error wins because nodes are
  // checked first. The padded duplicate node is pushed straight into Nodes, leaving SemanticOrder
  // as it was. An entry pushed onto SemanticOrder makes it longer than Nodes, so the entries are
  // then checked by their texts. The relationship used as a loop member does exist, but only nodes
  // and transitions may be members.
  const Case cases[] = {
      {"blank node", [](auto& p) { p.Nodes[1].ID = " \t"; }, "node has empty ID"},
      {"padded duplicate node", [](auto& p) { p.Nodes.push_back(node(" workload:api ", "workload")); },
       "duplicate node ID \"workload:api\""},
      {"blank order entry", [](auto& p) { p.SemanticOrder.push_back(" "); },
       "SemanticOrder contains empty node ID"},
      {"missing order entry", [](auto& p) { p.SemanticOrder.push_back("workload:gone"); },
       "SemanticOrder references missing node \"workload:gone\""},
      {"duplicate order entry", [](auto& p) { p.SemanticOrder.push_back(" vorn:v"); },
       "SemanticOrder contains duplicate node \"vorn:v\""},
      {"blank relationship", [](auto& p) { p.Relationships[0].ID = ""; }, "relationship has empty ID"},
      {"duplicate relationship",
       [](auto& p) {
         p.Relationships.push_back(p.Relationships[0]);
         // The added space makes the two IDs differ as stored; they collide only once trimmed, and
         // the message shows the trimmed form.
         p.Relationships.back().ID = p.Relationships.back().ID.str() + " ";
       },
       "duplicate relationship ID \"relationship:workload-api:participates-in:vorn-v\""},
      {"relationship both ends missing",
       [](auto& p) {
         // Both ends are broken at once to show that the source is the one reported.
         p.Relationships[0].From = "workload:x";
         p.Relationships[0].To = "vorn:y";
       },
       "relationship \"relationship:workload-api:participates-in:vorn-v\" references missing source node "
       "\"workload:x\""},
      {"relationship target missing", [](auto& p) { p.Relationships[0].To = "vorn:y"; },
       "relationship \"relationship:workload-api:participates-in:vorn-v\" references missing target node "
       "\"vorn:y\""},
      {"blank transition", [](auto& p) { p.Transitions[0].ID = " "; }, "transition has empty ID"},
      {"duplicate transition", [](auto& p) { p.Transitions.push_back(p.Transitions[0]); },
       "duplicate transition ID \"transition:scoped-adaptation\""},
      {"transition source missing", [](auto& p) { p.Transitions[0].From = "lifecycle:gone"; },
       "transition \"transition:scoped-adaptation\" references missing source node \"lifecycle:gone\""},
      {"transition target missing", [](auto& p) { p.Transitions[0].To = "lifecycle:gone"; },
       "transition \"transition:scoped-adaptation\" references missing target node \"lifecycle:gone\""},
      {"blank trigger", [](auto& p) { p.Transitions[0].Triggers.push_back(" "); },
       "transition \"transition:scoped-adaptation\" references missing trigger node \"\""},
      {"missing trigger", [](auto& p) { p.Transitions[0].Triggers.push_back("reflex:gone"); },
       "transition \"transition:scoped-adaptation\" references missing trigger node \"reflex:gone\""},
      {"trigger of another kind", [](auto& p) { p.Transitions[0].Triggers.push_back("workload:api"); },
       "transition \"transition:scoped-adaptation\" trigger \"workload:api\" has kind \"workload\", want \"reflex\""},
      {"duplicate trigger", [](auto& p) { p.Transitions[0].Triggers.push_back("reflex:scale "); },
       "transition \"transition:scoped-adaptation\" contains duplicate trigger \"reflex:scale\""},
      {"bound without ID", [](auto& p) { p.Transitions[0].Bounds[0].ID = " "; },
       "transition \"transition:scoped-adaptation\" contains bound with empty ID"},
      {"duplicate bound", [](auto& p) { p.Transitions[0].Bounds.push_back(p.Transitions[0].Bounds[0]); },
       "transition \"transition:scoped-adaptation\" contains duplicate bound \"bound:a\""},
      {"bound without identity", [](auto& p) { p.Transitions[0].Bounds[0].Bound = " "; },
       "transition \"transition:scoped-adaptation\" bound \"bound:a\" has empty bound identity"},
      {"bound without target", [](auto& p) { p.Transitions[0].Bounds[0].SemanticTarget = ""; },
       "transition \"transition:scoped-adaptation\" bound \"bound:a\" has empty semantic target"},
      {"blank loop", [](auto& p) { p.Loops[0].ID = ""; }, "loop has empty ID"},
      {"duplicate loop", [](auto& p) { p.Loops.push_back(p.Loops[0]); }, "duplicate loop ID \"loop:l\""},
      {"blank member", [](auto& p) { p.Loops[0].Members.push_back("\n"); }, "loop \"loop:l\" contains empty member"},
      {"duplicate member", [](auto& p) { p.Loops[0].Members.push_back(" lifecycle:current"); },
       "loop \"loop:l\" contains duplicate member \"lifecycle:current\""},
      {"relationship as member",
       [](auto& p) { p.Loops[0].Members.push_back("relationship:workload-api:participates-in:vorn-v"); },
       "loop \"loop:l\" references unknown member \"relationship:workload-api:participates-in:vorn-v\""},
      {"quoted with escapes", [](auto& p) { p.SemanticOrder.push_back("workload:\"x\"\t"); },
       "SemanticOrder references missing node \"workload:\\\"x\\\"\""},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, so no mutation carries over into the next.
    VornExecutionProjection p = validProjection();
    c.breakIt(p);
    // Copied after the mutation, so the comparison at the end of the loop detects changes made by
    // the validation alone.
    const VornExecutionProjection before = p;
    auto status = ValidateCrossPerspectiveIntegrity(&p);
    // Stops the whole test here, because reading error() below makes sense only for a failed
    // status; the case name tells which row it was.
    ASSERT_FALSE(status.ok()) << c.name;
    EXPECT_EQ(status.error().message(), prefix + c.want) << c.name;
    EXPECT_EQ(p, before) << c.name;
  }

  // A null projection is reported as an error like any other and is never dereferenced.
  auto status = ValidateCrossPerspectiveIntegrity(nullptr);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "projection cross-perspective integrity: projection is nil");
}

}  // namespace
}  // namespace vorn::projection
