/*
 * Builds small projections in memory and checks which input BuildProjectionPerspective refuses,
 * which nodes seed a kind, and how far the closure spreads from them. The helpers fill a
 * VornExecutionProjection, and build runs the builder and unwraps its result. Hand-made graphs pin
 * down single paths through the closure, then random graphs compare the builder with a slow, plain
 * computation of the same sets. The builder checks integrity first, so a graph passed to build
 * needs its nodes in place for every endpoint it names.
 */
#include "projection/projection_perspective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "projection/integrity.h"

namespace vorn::projection {
namespace {

using IDs = std::vector<std::string>;

const Proof kProof{"manifest_projected", "manifest", "Manifest.Name"};

// The source path is a parameter because it can decide the seeds: the economics cases below differ
// from other objectives only in this path.
Node node(std::string id, std::string kind, std::string source = "Manifest.Name") {
  Node n;
  n.ID = std::move(id);
  n.Kind = std::move(kind);
  n.Proof = Proof{"manifest_projected", "manifest", std::move(source)};
  return n;
}

// Does not require the endpoints to exist, which lets the rejection test make a dangling
// relationship on purpose.
void relate(VornExecutionProjection& p, std::string id, std::string from, std::string to) {
  appendProjectionRelationship(p, Relationship{std::move(id), "structural", "binds", std::move(from), std::move(to),
                                               "", kProof});
}

// Pushes straight into the list, so nothing here drops a blank or repeated identifier; callers
// keep them unique.
void transition(VornExecutionProjection& p, std::string id, std::string from, std::string to, IDs triggers = {}) {
  Transition t;
  t.ID = std::move(id);
  t.From = std::move(from);
  t.To = std::move(to);
  t.Kind = "movement";
  t.Proof = kProof;
  t.Triggers = std::move(triggers);
  p.Transitions.push_back(std::move(t));
}

// A failed build is recorded as a test failure and yields an empty perspective, so the calling
// test carries on with its other checks. The error is read only when the expectation fails, never
// on a good result.
ProjectionPerspective build(const VornExecutionProjection& p, std::string_view kind) {
  auto result = BuildProjectionPerspective(&p, kind);
  EXPECT_TRUE(result.ok()) << result.error().message();
  return result.ok() ? *result : ProjectionPerspective{};
}

TEST(ProjectionPerspectiveTest, RejectsMissingProjectionsAndUnknownKinds) {
  VornExecutionProjection p;
  appendProjectionNode(p, node("policy:p", "policy"));
  struct Case {
    const VornExecutionProjection* projection;
    std::string kind;
    std::string want;
  };
  // Kinds match as exact bytes: a capital letter or a trailing blank is enough to be refused, and
  // the message quotes the kind unchanged.
  const Case cases[] = {
      {nullptr, "policy", "projection cross-perspective integrity: projection is nil"},
      {&p, "Policy", "projection cross-perspective integrity: unsupported perspective \"Policy\""},
      {&p, "policy ", "projection cross-perspective integrity: unsupported perspective \"policy \""},
      {&p, "drift", "projection cross-perspective integrity: unsupported perspective \"drift\""},
  };
  for (const auto& c : cases) {
    auto result = BuildProjectionPerspective(c.projection, c.kind);
    ASSERT_FALSE(result.ok()) << c.kind;
    EXPECT_EQ(result.error().message(), c.want);
  }
  // The dangling end goes into a copy, so the projection the cases point to stays valid. The
  // builder must hand on the integrity check's own message without adding to it.
  VornExecutionProjection broken = p;
  relate(broken, "r", "policy:p", "policy:missing");
  auto integrity = BuildProjectionPerspective(&broken, "policy");
  ASSERT_FALSE(integrity.ok());
  auto check = ValidateCrossPerspectiveIntegrity(&broken);
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(integrity.error().message(), check.error().message());
}

TEST(ProjectionPerspectiveTest, SeedsByKindSortedByBytes) {
  VornExecutionProjection p;
  appendProjectionNode(p, node("workload:inference-engine", "workload"));
  appendProjectionNode(p, node("workload:api", "workload"));
  appendProjectionNode(p, node("objective:latency", "objective", "Manifest.Objectives.Latency.InferenceP99"));
  // The blanks around this path show that it is trimmed before it is compared.
  appendProjectionNode(p, node("objective:roi", "objective", "  Manifest.Objectives.Economics.MinimumGPURoi "));
  appendProjectionNode(p, node("objective:cost", "objective", "Manifest.Objectives.Economics.MaximumCostPerRequest"));
  // An economics path on a node of kind workload: it must seed workload and not economics, so the
  // path counts only together with the objective kind.
  appendProjectionNode(p, node("objective:fake", "workload", "Manifest.Objectives.Economics.MinimumGPURoi"));
  appendProjectionNode(p, node("storage:s", "storage"));
  appendProjectionNode(p, node("nic:n", "nic"));
  struct Case {
    std::string kind;
    IDs seeds;
  };
  // Seeds come back in byte order, not in the order of appending: "workload:api" precedes
  // "workload:inference-engine" although it was added second. A kind without seeds gives an empty
  // perspective, not an error.
  const Case cases[] = {
      {"workload", {"objective:fake", "workload:api", "workload:inference-engine"}},
      {"economics", {"objective:cost", "objective:roi"}},
      {"objective", {"objective:cost", "objective:latency", "objective:roi"}},
      {"resources", {"nic:n", "storage:s"}},
      {"security", {}},
  };
  for (const auto& c : cases) {
    ProjectionPerspective perspective = build(p, c.kind);
    EXPECT_EQ(perspective.Kind, c.kind);
    EXPECT_EQ(perspective.SeedNodeIDs, c.seeds) << c.kind;
    // Nothing connects these nodes: the closure is the seeds alone.
    EXPECT_EQ(perspective.NodeIDs, c.seeds) << c.kind;
    EXPECT_TRUE(perspective.RelationshipIDs.empty() && perspective.TransitionIDs.empty() &&
                perspective.LoopIDs.empty());
  }
}

TEST(ProjectionPerspectiveTest, ClosureCrossesTriggersAndLoops) {
  VornExecutionProjection p;
  for (const char* id : {"life:a", "life:b", "life:c", "life:d", "life:e", "life:f"}) {
    appendProjectionNode(p, node(id, "lifecycle_state"));
  }
  appendProjectionNode(p, node("reflex:r", "reflex"));
  appendProjectionNode(p, node("reflex:q", "reflex"));
  appendProjectionNode(p, node("workload:x", "workload"));
  appendProjectionNode(p, node("workload:y", "workload"));
  appendProjectionNode(p, node("workload:z", "workload"));
  appendProjectionNode(p, node("policy:p", "policy"));
  // From reflex:r the trigger brings in t1 with life:a and life:b, and r-b-x then adds workload:x.
  // From reflex:q, t2 brings in life:c and life:d, which reach workload:y and policy:p against the
  // direction of r-d-y and r-p-c.
  transition(p, "t1", "life:a", "life:b", {"reflex:r"});
  transition(p, "t2", "life:c", "life:d", {"reflex:q"});
  transition(p, "t3", "life:e", "life:f");
  relate(p, "r-b-x", "life:b", "workload:x");
  relate(p, "r-d-y", "workload:y", "life:d");
  // life:e, life:f and workload:z form an island with t3 and loop:3. No seed touches it, so none
  // of its identifiers may appear in the results.
  relate(p, "r-outside", "workload:z", "life:e");
  relate(p, "r-p-c", "policy:p", "life:c");
  p.Loops.push_back(Loop{"loop:1", "continuity", {"t1", "t2"}, "", kProof});
  p.Loops.push_back(Loop{"loop:2", "recovery", {"workload:y", "life:a"}, "", kProof});
  p.Loops.push_back(Loop{"loop:3", "recovery", {"t3"}, "", kProof});

  ProjectionPerspective reflex = build(p, "reflex");
  EXPECT_EQ(reflex.SeedNodeIDs, (IDs{"reflex:q", "reflex:r"}));
  EXPECT_EQ(reflex.NodeIDs, (IDs{"life:a", "life:b", "life:c", "life:d", "policy:p", "reflex:q", "reflex:r",
                                 "workload:x", "workload:y"}));
  EXPECT_EQ(reflex.RelationshipIDs, (IDs{"r-b-x", "r-d-y", "r-p-c"}));
  EXPECT_EQ(reflex.TransitionIDs, (IDs{"t1", "t2"}));
  EXPECT_EQ(reflex.LoopIDs, (IDs{"loop:1", "loop:2"}));

  // From the far side: t2 is reached through its source, loop:2 through its node member
  // workload:y, and loop:1 through its member t2, which pulls in t1.
  ProjectionPerspective policy = build(p, "policy");
  EXPECT_EQ(policy.SeedNodeIDs, (IDs{"policy:p"}));
  EXPECT_EQ(policy.NodeIDs, reflex.NodeIDs);
  EXPECT_EQ(policy.TransitionIDs, (IDs{"t1", "t2"}));
  EXPECT_EQ(policy.LoopIDs, (IDs{"loop:1", "loop:2"}));
}

// The closure as repeated whole passes until nothing changes: the reference the indexed closure
// must agree with.
ProjectionPerspective referenceClosure(const VornExecutionProjection& p, const IDs& seeds, std::string kind) {
  // Ordered sets drop repeats and keep the identifiers in byte order, the order the builder's
  // lists must have.
  std::set<std::string> nodes(seeds.begin(), seeds.end()), relationships, transitions, loops;
  auto transitionOf = [&p](const std::string& id) -> const Transition* {
    for (const auto& t : p.Transitions) {
      if (t.ID == id) return &t;
    }
    return nullptr;
  };
  auto hasNode = [&p](const std::string& id) {
    return std::any_of(p.Nodes.begin(), p.Nodes.end(), [&](const Node& n) { return n.ID == id; });
  };
  // The sets only grow and the projection is finite, so the passes end. An unchanged total size
  // means that a whole pass added nothing.
  for (bool changed = true; changed;) {
    size_t before = nodes.size() + relationships.size() + transitions.size() + loops.size();
    for (const auto& r : p.Relationships) {
      // Either end is enough: relationships are followed in both directions.
      if (nodes.count(r.From.str()) || nodes.count(r.To.str())) {
        relationships.insert(r.ID.str());
        nodes.insert(r.From.str());
        nodes.insert(r.To.str());
      }
    }
    for (const auto& t : p.Transitions) {
      bool touched = nodes.count(t.From) || nodes.count(t.To) ||
                     std::any_of(t.Triggers.begin(), t.Triggers.end(), [&](auto& x) { return nodes.count(x) > 0; });
      if (!touched) continue;
      transitions.insert(t.ID);
      nodes.insert(t.From);
      nodes.insert(t.To);
      nodes.insert(t.Triggers.begin(), t.Triggers.end());
    }
    for (const auto& l : p.Loops) {
      bool touched = std::any_of(l.Members.begin(), l.Members.end(),
                                 [&](auto& m) { return nodes.count(m) > 0 || transitions.count(m) > 0; });
      if (!touched) continue;
      loops.insert(l.ID);
      for (const auto& m : l.Members) {
        // A member may name a node or a transition; the node is tried first, and a member that
        // names neither is passed over.
        if (hasNode(m)) {
          nodes.insert(m);
        } else if (const Transition* t = transitionOf(m)) {
          transitions.insert(m);
          // The ends and triggers must be added here. The transition pass looks only at nodes, so
          // a transition that came in through a loop alone would otherwise stay listed without its
          // nodes.
          nodes.insert(t->From);
          nodes.insert(t->To);
          nodes.insert(t->Triggers.begin(), t->Triggers.end());
        }
      }
    }
    changed = nodes.size() + relationships.size() + transitions.size() + loops.size() != before;
  }
  ProjectionPerspective out;
  out.Kind = std::move(kind);
  out.SeedNodeIDs = seeds;
  if (seeds.empty()) return out;
  // Byte order is not numeric order: "n10" comes before "n2".
  out.NodeIDs.assign(nodes.begin(), nodes.end());
  out.RelationshipIDs.assign(relationships.begin(), relationships.end());
  out.TransitionIDs.assign(transitions.begin(), transitions.end());
  out.LoopIDs.assign(loops.begin(), loops.end());
  return out;
}

TEST(ProjectionPerspectiveTest, IndexedClosureAgreesWithRepeatedPasses) {
  // The fixed seed repeats the same draws on each run, so a failing round can be reproduced by its
  // number.
  std::mt19937 random(20261214);
  const char* kinds[] = {"workload", "reflex", "policy", "lifecycle_state", "observable"};
  for (int round = 0; round < 200; ++round) {
    VornExecutionProjection p;
    // Gives 2 to 15 nodes, so pick(all) always has something to choose from.
    int nodeCount = 2 + static_cast<int>(random() % 14);
    IDs reflexes, all;
    for (int i = 0; i < nodeCount; ++i) {
      std::string kind = kinds[random() % 5];
      std::string id = "n" + std::to_string(i);
      appendProjectionNode(p, node(id, kind));
      all.push_back(id);
      if (kind == "reflex") reflexes.push_back(id);
    }
    // Takes a remainder by the list's size, so the list must not be empty; the reflexes are tested
    // for that before they are used.
    auto pick = [&](const IDs& from) { return from[random() % from.size()]; };
    for (int i = 0, n = static_cast<int>(random() % 8); i < n; ++i) {
      // Both ends may fall on the same node, so self-relationships are covered too.
      relate(p, "r" + std::to_string(i), pick(all), pick(all));
    }
    int transitionCount = static_cast<int>(random() % 6);
    for (int i = 0; i < transitionCount; ++i) {
      IDs triggers;
      if (!reflexes.empty() && random() % 2 == 0) triggers.push_back(pick(reflexes));
      transition(p, "t" + std::to_string(i), pick(all), pick(all), triggers);
    }
    for (int i = 0, n = static_cast<int>(random() % 4); i < n; ++i) {
      Loop loop{"l" + std::to_string(i), "continuity", {}, "", kProof};
      for (int m = 0, count = 1 + static_cast<int>(random() % 3); m < count; ++m) {
        // The count is tested first, which keeps the remainder below from dividing by zero when
        // the round has no transitions.
        std::string member = (transitionCount > 0 && random() % 2 == 0)
                                 ? "t" + std::to_string(random() % transitionCount)
                                 : pick(all);
        // Repeated draws are skipped, so a loop ends up with one to three distinct members; the
        // first draw is always kept.
        if (std::find(loop.Members.begin(), loop.Members.end(), member) == loop.Members.end()) {
          loop.Members.push_back(member);
        }
      }
      p.Loops.push_back(std::move(loop));
    }
    for (const char* kind : {"workload", "reflex", "policy", "lifecycle"}) {
      // The seeds come from the code under test, so this comparison judges the closure and not the
      // choice of seeds, which SeedsByKindSortedByBytes covers.
      auto seeds = perspectiveSeedNodes(p, kind);
      ASSERT_TRUE(seeds.ok());
      EXPECT_EQ(build(p, kind), referenceClosure(p, *seeds, kind)) << "round " << round << " kind " << kind;
    }
  }
}

}  // namespace
}  // namespace vorn::projection
