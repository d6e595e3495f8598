/*
 * Runs the identifier lists and stage builders on small hand-built projections and compares the
 * results with literal ones. A test fills a Graph through chained calls, wraps its projection in a
 * TraversalIndex once the graph is complete, calls a builder and checks the returned stage. Stage
 * literals give the kind, then node, relationship and transition identifiers, a fourth list that
 * stays empty throughout, and diagnostic codes last. These lists are vectors, so an expectation
 * fixes the order of the identifiers as well as their presence.
 */
#include "projection/traversal_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn::projection {
namespace {

using K = TraversalStageKind;
using IDs = std::vector<std::string>;
// A stage's lists, as the plan holds them.
using Texts = std::vector<base::SharedText>;

// One proof serves all the elements built here, because the expectations compare identifiers and
// codes only.
const Proof kProof{"manifest_projected", "manifest", "Manifest.Name"};

// Each method returns the graph itself so that calls chain. The projection stays public because
// tests add bounds and diagnostics to it directly and compare text addresses with its elements.
class Graph {
 public:
  // The name matters only where nodes are selected by it, as lifecycle states and generations are;
  // elsewhere the empty default will do.
  Graph& add(std::string id, std::string kind, std::string name = "") {
    Node n;
    n.ID = std::move(id);
    n.Kind = std::move(kind);
    n.Name = std::move(name);
    n.Proof = kProof;
    appendProjectionNode(p, std::move(n));
    return *this;
  }
  // The arguments read as a sentence, from, kind, to, with the class last. The default class is
  // the one the execution relationship stage selects, so a test must name another class to keep a
  // relationship out of that stage.
  Graph& relate(std::string id, std::string from, std::string kind, std::string to, std::string cls = "structural") {
    // Relationship takes its class and kind before its endpoints, unlike the parameters above. All
    // of them are strings, so a swapped pair would still compile and only show up as a wrong
    // stage.
    appendProjectionRelationship(p, Relationship{std::move(id), std::move(cls), std::move(kind), std::move(from),
                                                 std::move(to), "", kProof});
    return *this;
  }
  // Here the kind follows both endpoints, whereas relate puts it between them. Bounds start out
  // empty; a test that needs one adds it to the last transition right after this call.
  Graph& transit(std::string id, std::string from, std::string to, std::string kind, IDs triggers = {}) {
    Transition t;
    t.ID = std::move(id);
    t.From = std::move(from);
    t.To = std::move(to);
    t.Kind = std::move(kind);
    t.Proof = kProof;
    t.Triggers = std::move(triggers);
    p.Transitions.push_back(std::move(t));
    return *this;
  }
  VornExecutionProjection p;
};

TEST(TraversalHelpersTest, UniqueIdentifiersAreTrimmedAndKeptOnce) {
  IDs list;
  // Case is kept apart, so "A" joins "a" as a separate entry, while "b " trims to a repeat and the
  // two blank inputs add nothing.
  for (const char* id : {" a ", "b", "a", "", "  ", "b ", "A"}) appendUniqueProjectionID(list, id);
  EXPECT_EQ(list, (IDs{"a", "b", "A"}));

  UniqueProjectionIDs unique;
  // The explicit view picks one overload; a bare character pointer converts to several of the
  // parameter types and the call would be ambiguous.
  for (const char* id : {" a ", "b", "a", "", "  ", "b ", "A"}) unique.append(std::string_view(id));
  EXPECT_EQ(unique.list(), (Texts{"a", "b", "A"}));
  EXPECT_TRUE(unique.contains("a"));
  // Lookup does not trim as append does: the caller must pass the text in its stored form.
  EXPECT_FALSE(unique.contains(" a "));

  // Past the table's first size, each identifier still once; after the list is handed over it
  // starts again empty.
  UniqueProjectionIDs many;
  // Asks before anything was appended, so lookup has to cope with a table that holds no entries.
  EXPECT_FALSE(many.contains("id0"));
  Texts want;
  for (int i = 0; i < 100; ++i) want.emplace_back("id" + std::to_string(i));
  // The second pass appends " id0 " and so on, which trim to identifiers already listed, so the
  // list must stay at 100 entries.
  for (const char* pad : {"", " "}) {
    for (int i = 0; i < 100; ++i) many.append(pad + ("id" + std::to_string(i)) + pad);
  }
  EXPECT_EQ(many.list(), want);
  EXPECT_TRUE(many.contains("id99"));
  EXPECT_FALSE(many.contains("id100"));
  EXPECT_EQ(many.take(), want);
  // The lookup table must be emptied along with the list. A leftover slot would make "id1" look
  // present, and the append below would drop it.
  EXPECT_FALSE(many.contains("id1"));
  many.append(std::string_view("id1"));
  EXPECT_EQ(many.list(), (Texts{"id1"}));
}

TEST(TraversalHelpersTest, OnlyPopulatedStagesEnterThePlan) {
  TraversalPlan plan;
  appendTraversalStageIfPopulated(plan, TraversalStage{K::Drift, {}, {}, {}, {}, {}});
  // A single code is enough to count as populated; nodes are not required.
  appendTraversalStageIfPopulated(plan, TraversalStage{K::Diagnostics, {}, {}, {}, {}, {"code"}});
  ASSERT_EQ(plan.Stages.size(), 1u);
  EXPECT_EQ(plan.Stages[0].Kind, K::Diagnostics);
}

TEST(TraversalStageBuilderTest, AuthoredDriftKeepsRelationshipOrderWhileReflexBehaviorSorts) {
  Graph g;
  g.add("observable:a", "observable").add("observable:b", "observable").add("drift:hot", "drift");
  g.add("reflex:r", "reflex").add("workload:w", "workload").add("lifecycle:current", "lifecycle_state", "current");
  g.relate("z-derives", "observable:a", "derives", "drift:hot", "evidence");
  g.relate("m-between", "observable:a", "derives", "observable:b", "evidence");
  g.relate("a-indicates", "observable:b", "indicates_drift", "drift:hot", "evidence");
  g.relate("y-triggers", "drift:hot", "triggers", "reflex:r", "adaptive");
  g.relate("b-back", "reflex:r", "verifies", "drift:hot", "proof");
  g.relate("c-acts", "reflex:r", "acts_on", "workload:w", "adaptive");
  g.transit("t-scoped", "lifecycle:current", "lifecycle:current", "scoped", {"reflex:r"});

  TraversalStage drift = buildAuthoredDriftStage(TraversalIndex(g.p));
  // The order is that of addition, as "z-derives" precedes "a-indicates". "m-between" has the
  // right kind but touches no drift node, while "y-triggers" and "b-back" touch one but have other
  // kinds.
  EXPECT_EQ(drift, (TraversalStage{K::Drift, {"drift:hot"}, {"z-derives", "a-indicates"}, {}, {}, {}}));

  TraversalStage reflex = buildAuthoredReflexBehaviorStage(TraversalIndex(g.p));
  // Relationships between the reflex and a drift node count in either direction and come out
  // sorted. "c-acts" is left out because its other end is a workload.
  EXPECT_EQ(reflex, (TraversalStage{K::ReflexBehavior, {"reflex:r"}, {"b-back", "y-triggers"}, {"t-scoped"}, {}, {}}));

  TraversalStage workloads = buildWorkloadLifecycleStage(TraversalIndex(g.p));
  // The nodes follow the path walked: workload, reflex acting on it, then the endpoints of the
  // transition it triggers. "t-scoped" starts and ends at the same node, which is listed once.
  EXPECT_EQ(workloads, (TraversalStage{K::WorkloadLifecycle,
                                       {"workload:w", "reflex:r", "lifecycle:current"},
                                       {"c-acts"},
                                       {"t-scoped"},
                                       {},
                                       {}}));

  // A derives relationship alone does not populate the stage when the projection has no drift
  // node.
  Graph none;
  none.add("observable:a", "observable").add("observable:b", "observable");
  none.relate("d", "observable:a", "derives", "observable:b", "evidence");
  EXPECT_FALSE(traversalStageIsPopulated(buildAuthoredDriftStage(TraversalIndex(none.p))));
}

TEST(TraversalStageBuilderTest, WorkloadLifecycleIgnoresReflexesActingElsewhere) {
  Graph g;
  g.add("workload:w", "workload").add("reflex:r", "reflex").add("gpu-profile:p", "gpu_profile");
  g.add("lifecycle:current", "lifecycle_state", "current").add("generation:next", "generation", "next");
  g.relate("acts", "reflex:r", "acts_on", "gpu-profile:p", "adaptive");
  g.transit("t-prepare", "lifecycle:current", "generation:next", "prepare", {"reflex:r"});
  // The reflex acts on a profile, so it is not reached from the workload, and "t-prepare" and its
  // endpoints drop out with it.
  EXPECT_EQ(buildWorkloadLifecycleStage(TraversalIndex(g.p)), (TraversalStage{K::WorkloadLifecycle, {"workload:w"}, {}, {}, {}, {}}));
}

TEST(TraversalStageBuilderTest, BoundStageListsCodesOnceSorted) {
  Graph g;
  g.add("lifecycle:current", "lifecycle_state", "current");
  g.transit("t-b", "lifecycle:current", "lifecycle:current", "scoped");
  // Must directly follow the transit call, since it reaches the new transition through back().
  g.p.Transitions.back().Bounds.push_back(TransitionBound{"b", "bound", "adaptation", "", kProof, {}});
  g.transit("t-a", "lifecycle:current", "lifecycle:current", "scoped");
  g.p.Transitions.back().Bounds.push_back(TransitionBound{"b", "bound", "adaptation", "", kProof, {}});
  g.transit("t-none", "lifecycle:current", "lifecycle:current", "scoped");
  for (const char* code : {"x_bound_y", "drift_unresolved", "x_bound_y", "Bound_upper", "other"}) {
    g.p.Diagnostics.push_back({"info", code, "m", kProof});
  }
  // The code match is case-sensitive, which leaves out "Bound_upper"; the repeated "x_bound_y"
  // appears once. "t-none" has no bounds, and "t-a" comes before "t-b" although it was added
  // later.
  EXPECT_EQ(buildBoundStage(g.p, K::OperationalBounds),
            (TraversalStage{K::OperationalBounds, {}, {}, {"t-a", "t-b"}, {}, {"drift_unresolved", "x_bound_y"}}));
}

TEST(TraversalStageBuilderTest, LifecycleNodesMatchTrimmedNamesExactly) {
  Graph g;
  g.add("lifecycle:z", "lifecycle_state", " current ").add("lifecycle:a", "lifecycle_state", "Current");
  g.add("generation:b", "generation", "uninitialized").add("workload:current", "workload", "current");
  // Both sides are trimmed, so " current " matches "current ". "Current" fails on case, and the
  // workload fails on kind despite its matching name.
  EXPECT_EQ(buildLifecycleNodeStage(TraversalIndex(g.p), K::EstablishedExecution, {"current ", "uninitialized", " "}).NodeIDs,
            (Texts{"generation:b", "lifecycle:z"}));
}

TEST(TraversalStageBuilderTest, RealizationAndPolicySelections) {
  Graph g;
  g.add("vorn:v", "vorn").add("intent:v", "intent").add("workload:w", "workload").add("nic:n", "nic");
  g.add("policy:p", "policy").add("security-boundary:s", "security_boundary").add("lineage:l", "lineage");
  g.relate("r1", "vorn:v", "preserves", "intent:v");
  g.relate("r2", "workload:w", "participates_in", "vorn:v");
  g.relate("r3", "vorn:v", "binds", "nic:n");
  g.relate("r4", "workload:w", "preserves_lineage", "lineage:l", "continuity");
  g.relate("r5", "workload:w", "constrained_by", "policy:p", "adaptive");
  g.relate("r6", "lineage:l", "isolated_from", "security-boundary:s", "evidence");

  // "r1" is structural but joins no participant, and "r4" touches a workload but has another
  // class. The nodes are listed as the endpoints of "r2" and then "r3" turn up, so the workload
  // precedes the carrier.
  EXPECT_EQ(buildExecutionRelationshipStage(TraversalIndex(g.p), K::RealizationTopology),
            (TraversalStage{K::RealizationTopology, {"workload:w", "vorn:v", "nic:n"}, {"r2", "r3"}, {}, {}, {}}));
  // A carrier already selected keeps its place.
  EXPECT_EQ(prependCanonicalVornCarrier(TraversalIndex(g.p), buildExecutionRelationshipStage(TraversalIndex(g.p), K::RealizationTopology)).NodeIDs,
            (Texts{"workload:w", "vorn:v", "nic:n"}));
  // Neither "r5" nor "r6" touches the carrier, so it is added at the head.
  EXPECT_EQ(prependCanonicalVornCarrier(TraversalIndex(g.p), buildPolicyRelationshipStage(TraversalIndex(g.p))),
            (TraversalStage{K::PolicyRelationships,
                            {"vorn:v", "workload:w", "policy:p", "lineage:l", "security-boundary:s"},
                            {"r5", "r6"},
                            {},
                            {},
                            {}}));

  // Without a vorn node there is nothing to prepend, and the stage comes back unchanged.
  Graph headless;
  headless.add("lineage:l", "lineage");
  TraversalStage stage = buildNodeKindStage(TraversalIndex(headless.p), K::IdentityContinuity, {"lineage", "continuity_state"});
  EXPECT_EQ(prependCanonicalVornCarrier(TraversalIndex(headless.p), stage), stage);
}

TEST(TraversalStageBuilderTest, StagesOfOneIndexShareEachIdentifiersText) {
  Graph g;
  g.add("vorn:v", "vorn").add("workload:w", "workload").add("policy:p", "policy");
  g.relate("r2", "workload:w", "participates_in", "vorn:v");
  g.relate("r5", "workload:w", "constrained_by", "policy:p", "adaptive");
  // Both stages must draw on this one index, because the checks below compare addresses of text
  // rather than its content.
  const TraversalIndex index(g.p);
  const TraversalStage realization = buildExecutionRelationshipStage(index, K::RealizationTopology);
  const TraversalStage policy = prependCanonicalVornCarrier(index, buildPolicyRelationshipStage(index));
  // These two are assertions because the address checks index into the lists and rely on these
  // positions.
  ASSERT_EQ(realization.NodeIDs, (Texts{"workload:w", "vorn:v"}));
  ASSERT_EQ(policy.NodeIDs, (Texts{"vorn:v", "workload:w", "policy:p"}));
  // One block per identifier across the stages: the element's own.
  EXPECT_EQ(realization.NodeIDs[0].data(), policy.NodeIDs[1].data());
  EXPECT_EQ(realization.NodeIDs[1].data(), policy.NodeIDs[0].data());
  EXPECT_EQ(policy.NodeIDs[0].data(), g.p.Nodes[0].ID.data());
  EXPECT_EQ(realization.RelationshipIDs[0].data(), g.p.Relationships[0].ID.data());
}

TEST(TraversalStageBuilderTest, LongStagesListTheirIdentifiersInByteOrder) {
  // Enough relationships to be sorted as a long list: identifiers that share long beginnings,
  // differ in case and length, or hold bytes above 0x7f, added out of order.
  Graph g;
  g.add("vorn:v", "vorn").add("workload:w", "workload");
  std::vector<std::string> ids;
  for (int i = 199; i >= 0; --i) {
    // 7919 and 200 share no factor, so the 200 values of i give 200 different numbers in scrambled
    // order: 199 gives 81, 198 gives 162.
    std::string id = "relationship:workload:w:" + std::to_string(i * 7919 % 200);
    if (i % 3 == 0) id += "\xc3\xa9";
    // A capital sorts before lower case in byte order, so the 40 identifiers changed here must all
    // come first.
    if (i % 5 == 0) id[0] = 'R';
    ids.push_back(id);
    g.relate(id, "workload:w", "participates_in", "vorn:v");
  }
  const TraversalIndex index(g.p);
  const TraversalStage stage = buildExecutionRelationshipStage(index, K::RealizationTopology);
  // std::string compares bytes as unsigned, so those above 0x7f sort after ASCII. This gives the
  // reference order for the stage's own sort.
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(stage.RelationshipIDs.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(stage.RelationshipIDs[i], ids[i]) << i;
    // Still the element's own text.
    auto own = std::find_if(g.p.Relationships.begin(), g.p.Relationships.end(),
                            [&](const Relationship& r) { return r.ID == ids[i]; });
    // Stops before the iterator is dereferenced if the identifier is not found.
    ASSERT_NE(own, g.p.Relationships.end());
    EXPECT_EQ(stage.RelationshipIDs[i].data(), own->ID.data()) << i;
  }
}

TEST(TraversalStageBuilderTest, TransitionStagesDifferOnlyByTriggers) {
  Graph g;
  g.add("reflex:r", "reflex").add("reflex:q", "reflex").add("lifecycle:current", "lifecycle_state", "current");
  g.add("generation:next", "generation", "next");
  g.transit("t-move", "lifecycle:current", "generation:next", "movement", {"reflex:r", "reflex:q"});
  g.transit("t-prep", "generation:next", "lifecycle:current", "prepare", {"reflex:r"});
  g.transit("t-scoped", "lifecycle:current", "lifecycle:current", "scoped", {"reflex:q"});
  // The kinds are given as prepare, then movement, yet the nodes start with the endpoints of
  // "t-move", added first. Its triggers follow in authored order, and "t-prep" then brings no new
  // node.
  EXPECT_EQ(buildTransitionKindStage(TraversalIndex(g.p), K::MovementExecution, {"prepare", "movement"}),
            (TraversalStage{K::MovementExecution,
                            {"lifecycle:current", "generation:next", "reflex:r", "reflex:q"},
                            {},
                            {"t-move", "t-prep"},
                            {},
                            {}}));
  // The same transitions are selected, but the reflexes that trigger them are not listed.
  EXPECT_EQ(buildAuthoredLifecycleStage(TraversalIndex(g.p), K::VornLifecycle, {"prepare", "movement"}),
            (TraversalStage{
                K::VornLifecycle, {"lifecycle:current", "generation:next"}, {}, {"t-move", "t-prep"}, {}, {}}));
}

}  // namespace
}  // namespace vorn::projection
