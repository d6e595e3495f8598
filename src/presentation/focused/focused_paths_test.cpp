/*
 * Tests path building mostly from end to end: a small model is put together from node,
 * relationship and transition helpers, run through the whole composition, and the ids in each list
 * of the resulting paths are compared. Entrance kinds, unique filing and restaging are tested by
 * calling their functions directly. The first stage of a model serves as the entrance stage, so
 * its nodes are the ones that can start paths, while later stages supply what the chain may reach.
 * Many checks index into the stages by position, so moving a reference in a model means adjusting
 * those indexes.
 */
#include "presentation/focused/focused_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "presentation/focused/focused_test_support.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {
namespace {

using focused_test::ids;
using focused_test::node;
using focused_test::rel;
using focused_test::transition;
using projection::TraversalKind;
using projection::TraversalStageKind;
using Ids = std::vector<std::string>;

// Returns a copy of the paths, since the composition ends with this function. A failed build is
// reported here and gives an empty vector, so callers assert the number of paths before indexing.
// The error text is only read on failure, because gtest evaluates the streamed part only then.
std::vector<FocusedExecutionPath> pathsOf(const Model& m) {
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&m);
  EXPECT_TRUE(composition.ok()) << composition.error().message();
  return composition.ok() ? composition->Paths : std::vector<FocusedExecutionPath>{};
}

// Every list of a path but the ones named, for checking that nothing else was filed.
size_t filedOutside(const FocusedExecutionPath& p, std::initializer_list<const std::vector<Reference>*> named) {
  // Holds one entry for each PathList value, twenty-two in all. A list missing here could receive
  // stray references without a test noticing.
  const std::vector<Reference>* all[] = {
      &p.Evidence,     &p.HealthyExpectations,
      &p.Drift,        &p.Reflexes,
      &p.Workloads,    &p.Participation,
      &p.Claims,       &p.Preferences,
      &p.Acceptance,   &p.Bindings,
      &p.Constraints,  &p.Protections,
      &p.Sharing,      &p.Isolation,
      &p.Dependencies, &p.Authorization,
      &p.Bounds,       &p.Preservation,
      &p.Verification, &p.Recovery,
      &p.Continuity,   &p.Transitions,
  };
  size_t n = 0;
  for (const std::vector<Reference>* list : all) {
    // Lists are matched by address, so `named` must point into this very path; pointers into a
    // copy would exclude nothing.
    if (std::find(named.begin(), named.end(), list) == named.end()) n += list->size();
  }
  return n;
}

// Crosses every listed lens with every kind, so refusals are checked as well as acceptances.
TEST(FocusedPaths, EntranceKindsOfEachLens) {
  struct Case {
    TraversalKind lens;
    Ids starts;
  };
  const Case cases[] = {
      {TraversalKind::Drift, {"drift"}},
      {TraversalKind::Policy, {"policy"}},
      {TraversalKind::Reflex, {"reflex"}},
      {TraversalKind::Evidence, {"observable"}},
      {TraversalKind::Security, {"security_boundary"}},
      {TraversalKind::Workload, {"workload"}},
      {TraversalKind::Objective, {"objective"}},
      {TraversalKind::Economics, {"objective"}},
      {TraversalKind::Resources, {"nic", "roce", "storage", "resource", "gpu_claim", "gpu_profile"}},
      {TraversalKind::Continuity, {"continuity_state", "lineage"}},
  };
  // The last four kinds start no path under the lenses above. "Drift" and " drift" differ from a
  // real kind only by case or a blank, which pins the exact comparison.
  const Ids kinds = {
      "drift",    "policy",  "reflex",   "observable", "security_boundary", "workload",         "objective", "nic",
      "roce",     "storage", "resource", "gpu_claim",  "gpu_profile",       "continuity_state", "lineage",   "vorn",
      "baseline", "Drift",   " drift"};
  for (const Case& c : cases) {
    for (const std::string& kind : kinds) {
      bool want = std::find(c.starts.begin(), c.starts.end(), kind) != c.starts.end();
      EXPECT_EQ(focusedExecutionPathEntrance(c.lens, node("n", kind)), want)
          << projection::traversalKindName(c.lens) << " " << kind;
    }
    // An empty kind is refused by each of these lenses.
    EXPECT_FALSE(focusedExecutionPathEntrance(c.lens, node("n", ""))) << projection::traversalKindName(c.lens);
  }
  // Recovery stands for the lenses without a kind of their own: it takes every entry, even "
  // drift".
  for (const std::string& kind : kinds) {
    EXPECT_TRUE(focusedExecutionPathEntrance(TraversalKind::Recovery, node("n", kind)));
  }
  // The limit of that rule: a node made with an empty kind starts no path here either.
  EXPECT_FALSE(focusedExecutionPathEntrance(TraversalKind::Recovery, node("n", "")));
}

// Two of the four entrance references qualify, at index 0 and 3. The relationship and the reflex
// between them are passed over, and drift:c has the right kind but stands in a later stage.
TEST(FocusedPaths, OnlyNodesOfTheEntranceStageStartPaths) {
  Model m = focused_test::model(TraversalKind::Drift, {{node("drift:a", "drift"), rel("drift:a", "binds", "x"),
                                                        node("reflex:r", "reflex"), node("drift:b", "drift")},
                                                       {node("drift:c", "drift")}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].Entrance, m.Stages[0].References[0]);
  EXPECT_EQ(paths[1].Entrance, m.Stages[0].References[3]);
}

// The relationships leave from exactly the same blank id, so an exact lookup would find them.
// Empty lists therefore show that growing stopped before any lookup, and before the drift was
// filed under its own kind.
TEST(FocusedPaths, BlankEntranceIdentifierKeepsOnlyTheEntrance) {
  Model m = focused_test::model(TraversalKind::Recovery,
                                {{node(" \t", "drift")}, {rel(" \t", "binds", "x"), rel(" \t", "triggers", "r")}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].Entrance.CanonicalID(), " \t");
  EXPECT_EQ(filedOutside(paths[0], {}), 0u);
}

// One causal line through every filing rule:
// observable -compared_against-> baseline -derives-> drift -triggers-> reflex -acts_on-> workload
// -preserves-> continuity_state.
Model causalLine(TraversalKind lens) {
  // Only the lens differs between uses. CausalChainFilesEachStep relies on the positions: the
  // nodes of the second stage in chain order, and the preserves relationship at index 4 of the
  // third.
  return focused_test::model(
      lens, {{node("obs", "observable")},
             {node("base", "baseline"), node("drift", "drift"), node("reflex", "reflex"), node("wl", "workload"),
              node("state", "continuity_state")},
             {rel("obs", "compared_against", "base"), rel("base", "derives", "drift"),
              rel("drift", "triggers", "reflex"), rel("reflex", "acts_on", "wl"), rel("wl", "preserves", "state")}});
}

// Recovery has no horizon, so all five steps are taken and each one shows up in a list.
TEST(FocusedPaths, CausalChainFilesEachStep) {
  Model m = causalLine(TraversalKind::Recovery);
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  const FocusedExecutionPath& p = paths[0];
  const std::vector<Reference>& nodes = m.Stages[1].References;
  // This entry comes from seeding the entrance; the lists below are filled by the steps.
  EXPECT_EQ(ids(p.Evidence), Ids{"obs"});
  EXPECT_EQ(ids(p.HealthyExpectations), Ids{"base"});
  EXPECT_EQ(ids(p.Drift), Ids{"drift"});
  EXPECT_EQ(ids(p.Reflexes), Ids{"reflex"});
  EXPECT_EQ(ids(p.Workloads), Ids{"wl"});
  EXPECT_EQ(ids(p.Preservation), Ids{"relationship:wl:preserves:state"});
  EXPECT_EQ(ids(p.Continuity), Ids{"state"});
  // Re-staged copies carry the proposition of their new stage; held copies are unchanged.
  EXPECT_EQ(p.Evidence[0], focusedReferenceForStage(TraversalStageKind::ExecutionAwareness, m.Stages[0].References[0]));
  EXPECT_EQ(p.HealthyExpectations[0], focusedReferenceForStage(TraversalStageKind::HealthyEnvelope, nodes[0]));
  EXPECT_EQ(p.Drift[0], focusedReferenceForStage(TraversalStageKind::Drift, nodes[1]));
  EXPECT_EQ(p.Reflexes[0], focusedReferenceForStage(TraversalStageKind::ReflexBehavior, nodes[2]));
  EXPECT_EQ(p.Workloads[0], focusedReferenceForStage(TraversalStageKind::ExecutionSurfaces, nodes[3]));
  // The last step files both its relationship and its target, and neither is restaged, so they
  // equal the model's own references.
  EXPECT_EQ(p.Preservation[0], m.Stages[2].References[4]);
  EXPECT_EQ(p.Continuity[0], nodes[4]);
  EXPECT_EQ(p.Entrance, m.Stages[0].References[0]);
}

TEST(FocusedPaths, HorizonsOfEvidenceAndReflexLenses) {
  {
    // Evidence stops before the step that would follow the first filed drift.
    std::vector<FocusedExecutionPath> paths = pathsOf(causalLine(TraversalKind::Evidence));
    ASSERT_EQ(paths.size(), 1u);
    // Two of the five steps are taken. The drift that ends the walk is itself kept, since the
    // horizon is tested before a step and not after it.
    EXPECT_EQ(ids(paths[0].HealthyExpectations), Ids{"base"});
    EXPECT_EQ(ids(paths[0].Drift), Ids{"drift"});
    EXPECT_TRUE(paths[0].Reflexes.empty());
    EXPECT_TRUE(paths[0].Workloads.empty());
  }
  {
    // The reflex lens files its entrance and entrance relationships only.
    Model m = focused_test::model(TraversalKind::Reflex,
                                  {{node("reflex", "reflex")},
                                   {node("wl", "workload"), rel("reflex", "acts_on", "wl"),
                                    rel("reflex", "authorizes", "wl"), rel("drift", "triggers", "reflex")}});
    // acts_on to a workload would be a valid step, so an empty Workloads list shows that the chain
    // never began. The triggers relationship enters the reflex, but its kind belongs to no
    // entrance list.
    std::vector<FocusedExecutionPath> paths = pathsOf(m);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(ids(paths[0].Reflexes), Ids{"reflex"});
    EXPECT_EQ(ids(paths[0].Authorization), Ids{"relationship:reflex:authorizes:wl"});
    EXPECT_EQ(filedOutside(paths[0], {&paths[0].Reflexes, &paths[0].Authorization}), 0u);
  }
}

TEST(FocusedPaths, PathsReachingOneNodeShareItsRestagedProposition) {
  // Each observable of one long condition reaches the same drift: a proposition of its own on
  // every path would hold the condition once per observable.
  Model m = focused_test::model(TraversalKind::Evidence,
                                {{node("a", "observable"), node("b", "observable")},
                                 {node("drift", "drift"), rel("a", "derives", "drift"), rel("b", "derives", "drift")}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(ids(paths[0].Drift), Ids{"drift"});
  ASSERT_EQ(ids(paths[1].Drift), Ids{"drift"});
  // Bound by reference into the paths, since the last check compares the addresses of the
  // propositions they hold.
  const Reference& first = paths[0].Drift[0];
  const Reference& second = paths[1].Drift[0];
  ASSERT_TRUE(first.Proposition().has_value());
  EXPECT_EQ(first, focusedReferenceForStage(TraversalStageKind::Drift, m.Stages[1].References[0]));
  // Compares addresses, not values: two equal propositions made separately would pass an equality
  // check but fail this one.
  EXPECT_EQ(&*std::as_const(first).Proposition(), &*std::as_const(second).Proposition());
}

// Each row starts at "a", a baseline that seeding files into HealthyExpectations. A healthy list
// of {"a"} therefore means that no step was filed there, and {"a", "b"} that exactly one was.
TEST(FocusedPaths, ChainEnds) {
  struct Case {
    std::string name;
    std::vector<Reference> references;
    Ids healthy;  // what the chain filed into HealthyExpectations (entrance "a", a baseline)
    Ids workloads;
  };
  // Most rows use compared_against, which accepts any target kind, so the chain can only end for
  // the reason the row names. Where acts_on meets a reflex, "b" leads on to "c" by a valid step;
  // "c" staying out shows that a refused step ends the chain and is not skipped.
  const Case cases[] = {
      {"no causal relationship leaves", {node("b", "x"), rel("a", "binds", "b")}, {"a"}, {}},
      {"two causal relationships leave",
       {node("b", "x"), node("c", "x"), rel("a", "compared_against", "b"), rel("a", "compared_against", "c")},
       {"a"},
       {}},
      {"a non-causal relationship beside a causal one does not branch",
       {node("b", "x"), node("c", "x"), rel("a", "binds", "c"), rel("a", "compared_against", "b")},
       {"a", "b"},
       {}},
      {"the same relationship held by two stages counts once",
       {node("b", "x"), rel("a", "compared_against", "b"), rel("a", "compared_against", "b")},
       {"a", "b"},
       {}},
      {"a cycle ends at the first visited node",
       {node("b", "x"), rel("a", "compared_against", "b"), rel("b", "compared_against", "a")},
       {"a", "b"},
       {}},
      {"a target that no stage holds as a node", {rel("a", "compared_against", "b")}, {"a"}, {}},
      {"a target held only as another kind of reference",
       {rel("a", "compared_against", "b"), transition("b", "x", "y")},
       {"a"},
       {}},
      {"an empty target", {node("", "x"), rel("a", "compared_against", "")}, {"a"}, {}},
      {"acts_on to a node that is not a workload",
       {node("b", "reflex"), node("c", "x"), rel("a", "acts_on", "b"), rel("b", "compared_against", "c")},
       {"a"},
       {}},
      {"acts_on to a workload, kind trimmed", {node("b", " workload "), rel("a", "acts_on", "b")}, {"a"}, {"b"}},
      {"triggers to a node that is not a reflex", {node("b", "drift"), rel("a", "triggers", "b")}, {"a"}, {}},
      {"derives to a node that is not a drift", {node("b", "reflex"), rel("a", "derives", "b")}, {"a"}, {}},
      {"a kind that is not causal by case or blanks",
       {node("b", "x"), node("c", "x"), rel("a", "Compared_against", "b"), rel("a", " compared_against", "c")},
       {"a"},
       {}},
      {"compared_against takes any target kind, even none",
       {node("b", "workload"), node("c", ""), rel("a", "compared_against", "b"), rel("b", "compared_against", "c")},
       {"a", "b", "c"},
       {}},
  };
  for (const Case& c : cases) {
    // All rows share the same assertions, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    std::vector<Reference> later = c.references;
    // The entrance stands alone in the first stage and the row's references fill the second. The
    // lens is Recovery, which sets no horizon that could end a chain early.
    Model m = focused_test::model(TraversalKind::Recovery, {{node("a", "baseline")}, later});
    std::vector<FocusedExecutionPath> paths = pathsOf(m);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(ids(paths[0].HealthyExpectations), c.healthy);
    EXPECT_EQ(ids(paths[0].Workloads), c.workloads);
    // Holds for every row: the triggers and derives rows aim at nodes of the wrong kind, so
    // nothing may be filed for them.
    EXPECT_TRUE(paths[0].Drift.empty());
    EXPECT_TRUE(paths[0].Reflexes.empty());
  }
}

// Twenty links lead from n0 to n20, but steps 0 to 15 file only n1 to n16. The entrance is an
// objective, which seeding puts in no list, so the size of HealthyExpectations equals the number
// of steps taken.
TEST(FocusedPaths, ChainStopsAfterSixteenSteps) {
  std::vector<Reference> later;
  for (int i = 1; i <= 20; ++i) {
    // Each round adds a node and the link that reaches it: i = 1 adds n1 and the relationship from
    // n0 to n1.
    later.push_back(node("n" + std::to_string(i), "baseline"));
    later.push_back(rel("n" + std::to_string(i - 1), "compared_against", "n" + std::to_string(i)));
  }
  Model m = focused_test::model(TraversalKind::Objective, {{node("n0", "objective")}, later});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].HealthyExpectations.size(), 16u);
  EXPECT_EQ(paths[0].HealthyExpectations.front().CanonicalID(), "n1");
  EXPECT_EQ(paths[0].HealthyExpectations.back().CanonicalID(), "n16");
}

// Two later stages hold "s" under different labels. A preserves step files its target as held, so
// the label shows directly which of the two references the index kept.
TEST(FocusedPaths, NodeIndexKeepsTheFirstNodeReference) {
  Model m = focused_test::model(TraversalKind::Objective,
                                {{node("o", "objective")},
                                 {rel("o", "preserves", "s"), node("s", "continuity_state", "first")},
                                 {node("s", "continuity_state", "second")}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].Continuity.size(), 1u);
  EXPECT_EQ(paths[0].Continuity[0].Label(), "first");
}

TEST(FocusedPaths, EntranceRelationshipsByKindInListOrder) {
  // The order matches `lists` below entry for entry: kinds[i] is expected in lists[i]. A change to
  // one needs the same change in the other.
  const char* kinds[] = {"binds",        "bounds",        "claims",         "accepts",        "prefers",
                         "recovers",     "verifies",      "authorizes",     "depends_on",     "shares_with",
                         "protected_by", "isolated_from", "constrained_by", "participates_in"};
  std::vector<Reference> later;
  // One relationship of each kind leaves the entrance and then one of each enters it, so both
  // directions are covered for all fourteen.
  for (const char* kind : kinds) later.push_back(rel("p", kind, "x"));
  for (const char* kind : kinds) later.push_back(rel("y", kind, "p"));
  // Found under both the from and the to index, yet it must be filed once.
  later.push_back(rel("p", "binds", "p"));
  // This relationship and the two after it must be filed nowhere: the first differs by case, the
  // second does not touch "p", and the third leaves " p", which is a different id.
  later.push_back(rel("p", "Binds", "x"));
  later.push_back(rel("x", "binds", "y"));
  later.push_back(rel(" p", "binds", "z"));
  Model m = focused_test::model(TraversalKind::Policy, {{node("p", "policy")}, later});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  const FocusedExecutionPath& p = paths[0];
  const std::vector<Reference>* lists[] = {
      &p.Bindings,      &p.Bounds,       &p.Claims,  &p.Acceptance,  &p.Preferences, &p.Recovery,    &p.Verification,
      &p.Authorization, &p.Dependencies, &p.Sharing, &p.Protections, &p.Isolation,   &p.Constraints, &p.Participation};
  for (size_t i = 0; i < 14; ++i) {
    std::string kind = kinds[i];
    // For "binds" the matching positions in `later` are 0, 14 and 28, and the expected ids follow
    // that order. Listing all outgoing relationships before the incoming ones would put the one
    // from "p" to itself second.
    Ids want = {"relationship:p:" + kind + ":x", "relationship:y:" + kind + ":p"};
    if (kind == "binds") want.push_back("relationship:p:binds:p");
    EXPECT_EQ(ids(*lists[i]), want) << kind;
    // later[i] is the relationship of this kind leaving "p", so equality shows that an unchanged
    // copy was filed.
    EXPECT_EQ((*lists[i])[0], later[i]) << "filed as held";
  }
}

TEST(FocusedPaths, DriftLensDirectResponses) {
  // Five relationships of kind "triggers" leave "d", and two reach a reflex. "w" is a workload, "
  // " is blank after trimming and "missing" has no node, while " r2 " is trimmed and found.
  // "Triggers" does not match by case. The derives and acts_on relationships would be causal under
  // another lens, but here no chain is walked.
  Model m = focused_test::model(
      TraversalKind::Drift,
      {{node("d", "drift")},
       {node("r1", "reflex"), node("r2", " reflex "), node("w", "workload"), node("d2", "drift"),
        rel("d", "triggers", "r1"), rel("d", "triggers", "w"), rel("d", "triggers", " r2 "), rel("d", "triggers", " "),
        rel("d", "triggers", "missing"), rel("d", "Triggers", "r1x"), rel("d", "derives", "d2"),
        rel("d", "acts_on", "w"), rel("d", "constrained_by", "c"), transition("t", "d", "r1", {"r1"})}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  const FocusedExecutionPath& p = paths[0];
  EXPECT_EQ(ids(p.Drift), Ids{"d"});
  EXPECT_EQ(ids(p.Reflexes), (Ids{"r1", "r2"}));
  // Index 1 of the second stage is r2, whose kind is written with blanks around it; it still
  // counts as a reflex and is restaged like one.
  EXPECT_EQ(p.Reflexes[1], focusedReferenceForStage(TraversalStageKind::ReflexBehavior, m.Stages[1].References[1]));
  EXPECT_EQ(ids(p.Constraints), Ids{"relationship:d:constrained_by:c"});
  // No chain and no transitions: nothing else is filed.
  EXPECT_EQ(filedOutside(p, {&p.Drift, &p.Reflexes, &p.Constraints}), 0u);
}

TEST(FocusedPaths, ChainTransitionsOfTheCarryingLenses) {
  // w0 -acts_on-> w1 by a workload path; transitions touch the visited nodes by endpoint or trigger.
  auto build = [](TraversalKind lens) {
    // "t:trigger" occurs twice with the same key, so the first is kept, and it still matches
    // through its second trigger, w1. "t:far" names neither w0 nor w1 and must stay out.
    return focused_test::model(lens,
                               {{node("w0", "workload")},
                                {node("w1", "workload"), node("s1", "continuity_state"), rel("w0", "acts_on", "w1"),
                                 transition("t:far", "x", "y"), transition("t:trigger", "s1", "absent", {"r", "w1"}),
                                 transition("t:from", "w0", "s1"), transition("t:to", "z", "w1"),
                                 transition("t:trigger", "s1", "absent", {"w1"})}});
  };
  for (TraversalKind lens : {TraversalKind::Workload, TraversalKind::Recovery}) {
    Model m = build(lens);
    std::vector<FocusedExecutionPath> paths = pathsOf(m);
    ASSERT_EQ(paths.size(), 1u);
    const FocusedExecutionPath& p = paths[0];
    EXPECT_EQ(ids(p.Workloads), (Ids{"w0", "w1"}));
    // The order is that of the stage, although the visited ids come from a hash set. "t:from"
    // matches through w0, the other two through w1.
    EXPECT_EQ(ids(p.Transitions), (Ids{"t:trigger", "t:from", "t:to"}));
    // Index 4 is the first of the two "t:trigger" references, the one with two triggers.
    EXPECT_EQ(p.Transitions[0], m.Stages[1].References[4]);
    // Endpoints held as nodes, each once, in transition order then from before to.
    EXPECT_EQ(ids(p.Continuity), (Ids{"s1", "w0", "w1"}));
  }
  // These lenses walk the same chain but gather no transitions, so Continuity stays empty too: no
  // preserving step fills it here.
  for (TraversalKind lens : {TraversalKind::Objective, TraversalKind::Policy}) {
    Model m = build(lens);
    // Each of these lenses accepts only its own node kind as an entrance, so w0 is changed to that
    // kind; left as a workload, it would start no path.
    m.Stages[0].References.edit()[0].editStructure()->Kind = lens == TraversalKind::Objective ? "objective" : "policy";
    std::vector<FocusedExecutionPath> paths = pathsOf(m);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].Transitions.empty());
    EXPECT_TRUE(paths[0].Continuity.empty());
  }
}

// The preserving step files s1 first. The transition then offers s0, which is new, and s1, which
// is already held, so the result is {s1, s0} and not the transition's own order.
TEST(FocusedPaths, ChainContinuityAndTransitionEndpointFiledOnce) {
  Model m = focused_test::model(
      TraversalKind::Continuity,
      {{node("s0", "continuity_state")},
       {node("s1", "continuity_state"), rel("s0", "preserves_lineage", "s1"), transition("t", "s0", "s1")}});
  std::vector<FocusedExecutionPath> paths = pathsOf(m);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(ids(paths[0].Preservation), Ids{"relationship:s0:preserves_lineage:s1"});
  EXPECT_EQ(ids(paths[0].Continuity), (Ids{"s1", "s0"}));
  EXPECT_EQ(ids(paths[0].Transitions), Ids{"t"});
}

TEST(FocusedPaths, UniqueReferenceFiling) {
  std::vector<Reference> list;
  std::unordered_set<std::string> keys;
  // `again` differs from this one only by its label, which is not part of the key. `relationship`
  // has the same id under another kind, and `spaced` the same kind with a blank before the id, so
  // both count as new.
  Reference a = node("a", "drift", "first");
  Reference again = node("a", "drift", "second");
  Reference relationship = node("a", "drift");
  relationship.setKind("relationship");
  Reference spaced = node(" a", "drift");
  EXPECT_TRUE(appendUniqueFocusedReference(list, keys, a));
  EXPECT_FALSE(appendUniqueFocusedReference(list, keys, again));
  EXPECT_TRUE(appendUniqueFocusedReference(list, keys, relationship));
  EXPECT_TRUE(appendUniqueFocusedReference(list, keys, spaced));
  ASSERT_EQ(list.size(), 3u);
  // The refused duplicate has not replaced the entry that was there.
  EXPECT_EQ(list[0].Label(), "first");
}

TEST(FocusedPaths, ReStagingBySemanticRole) {
  struct Case {
    std::string kind;
    // No value means that the reference must come back unchanged.
    std::optional<TraversalStageKind> stage;
  };
  // " reflex" shows that the kind is trimmed before the choice; the last two rows have no stage of
  // their own.
  const Case cases[] = {
      {"drift", TraversalStageKind::Drift},
      {" reflex", TraversalStageKind::ReflexBehavior},
      {"baseline", TraversalStageKind::HealthyEnvelope},
      {"workload", TraversalStageKind::ExecutionSurfaces},
      {"observable", TraversalStageKind::ExecutionAwareness},
      {"objective", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    Reference r = node("x", c.kind, "Name");
    r.setProposition(Proposition{});
    // A subject set by hand lets the rows without a stage show that an existing proposition is
    // left alone.
    r.editProposition()->Subject = "held";
    Reference got = focusedReferenceForSemanticRole(r);
    EXPECT_EQ(got, c.stage ? focusedReferenceForStage(*c.stage, r) : r) << c.kind;
  }
  Reference r = node("x", "drift", "Name");
  r.setProposition(Proposition{});
  r.editProposition()->Subject = "held";
  Reference got = focusedReferenceForStage(TraversalStageKind::Drift, r);
  EXPECT_EQ(got.Proposition(), canonicalizeProposition(propositionForReference(TraversalStageKind::Drift, r)));
  // With the old proposition put back, the copy equals its source, so the proposition is all that
  // restaging changed.
  got.setProposition(r.Proposition());
  EXPECT_EQ(got, r);
}

}  // namespace
}  // namespace vorn::presentation
