/*
 * Exercises slot filing, story building and the lookup helpers on small models put together by
 * hand. Expected slots and index entries are compared by address with the model's own elements,
 * while story contents are compared by value or through the identifiers that ids extracts. Those
 * identifier lists are ordered, so the tests also pin the order in which edges are followed. One
 * larger model carries the full causal walk, and the other tests build their models around single
 * edge cases.
 */
#include "presentation/adaptation/adaptation_composition.h"

#include <gtest/gtest.h>

#include "presentation/adaptation/adaptation_test_support.h"

namespace vorn::presentation {
namespace {

using namespace adaptationtest;
using projection::TraversalKind;

using Ids = std::vector<std::string>;

// Pins the full error texts, so a change of wording in either function shows up here. The two
// functions use different prefixes, which tell a caller which of them refused its input.
TEST(AdaptationComposition, RefusesMissingModelAndOtherKinds) {
  EXPECT_EQ(BuildAdaptationComposition(nullptr).error().message(),
            "presentation adaptation composition: model is nil");
  struct Case {
    TraversalKind kind;
    std::string want;
  };
  const Case cases[] = {
      {TraversalKind::Lifecycle, "presentation adaptation composition: traversal kind \"lifecycle\" is not adaptation"},
      {TraversalKind::Life, "presentation adaptation composition: traversal kind \"life\" is not adaptation"},
      {TraversalKind::Reflex, "presentation adaptation composition: traversal kind \"reflex\" is not adaptation"},
  };
  for (const Case& c : cases) {
    // Both stages that stories depend on are present, so the traversal kind set on the next line
    // is the only reason left for the build to fail.
    Model m = model({stage(TraversalStageKind::ReflexBehavior), stage(TraversalStageKind::BoundedAdaptation)});
    m.Traversal.Kind = c.kind;
    EXPECT_EQ(BuildAdaptationComposition(&m).error().message(), c.want);
  }
  // All slots of this composition are null, which by itself would give an empty list and no error.
  // The expected message therefore shows that the model is checked before the slots are looked at.
  AdaptationComposition composition;
  EXPECT_EQ(buildAdaptationStories(nullptr, &composition).error().message(),
            "presentation adaptation stories: model is nil");
  // A model without stages is enough, because the missing composition is reported before the model
  // is read.
  Model m = model({});
  EXPECT_EQ(buildAdaptationStories(&m, nullptr).error().message(),
            "presentation adaptation stories: composition is nil");
}

// Position i in the list of kinds must match position i in the list of slots below. A new slot
// needs an entry at the same place in both, ahead of the kinds that no slot takes.
TEST(AdaptationComposition, FilesEveryStageKindIntoItsSlot) {
  const TraversalStageKind kinds[] = {
      TraversalStageKind::EstablishedExecution, TraversalStageKind::Objectives,
      TraversalStageKind::ExecutionAwareness,   TraversalStageKind::HealthyEnvelope,
      TraversalStageKind::Drift,                TraversalStageKind::ReflexBehavior,
      TraversalStageKind::ReflexSafety,         TraversalStageKind::Operations,
      TraversalStageKind::BoundedAdaptation,    TraversalStageKind::ScopedExecution,
      TraversalStageKind::MovementExecution,    TraversalStageKind::ReadinessContinuity,
      TraversalStageKind::Acceptance,           TraversalStageKind::RecoveryHold,
      TraversalStageKind::DecayRetirement,      TraversalStageKind::ContinuedLife,
      // Kinds no slot takes, the look-alike operational_bounds among them.
      TraversalStageKind::OperationalBounds,    TraversalStageKind::Ignition,
      TraversalStageKind::Signals,
  };
  std::vector<Stage> stages;
  for (TraversalStageKind kind : kinds) stages.push_back(stage(kind));
  // The stages move into the model before the build, and the expected addresses are taken from the
  // model afterwards, because the slots point at its elements.
  Model m = model(std::move(stages));
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const AdaptationComposition& c = *built;
  const Stage* slots[] = {c.EstablishedExecution, c.Objectives,        c.Evidence,      c.HealthyEnvelope,
                          c.Drift,                c.ReflexEvaluation,  c.ReflexSafety,  c.OperationalBounds,
                          c.BoundedAdaptation,    c.ScopedExecution,   c.MovementExecution, c.ReadinessContinuity,
                          c.Acceptance,           c.RecoveryHold,      c.DecayRetirement,   c.ContinuedLife};
  // Runs over the sixteen slots, not the nineteen stages. The extra kinds are still covered: had
  // the operational_bounds stage at position 16 been filed as OperationalBounds, it would have
  // replaced the operations stage from position 7 and the addresses would differ.
  for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], &m.Stages[i]) << "slot " << i;
  // The reflex and bounded adaptation stages are both there, but they were made without
  // references, so building stops at the empty relationship list.
  EXPECT_TRUE(c.Stories.empty());
}

// Drift stands at positions 0 and 2 with another kind between them, and the slot must hold the
// address of the one at 2. A kind that the model lacks leaves its slot null.
TEST(AdaptationComposition, LaterStageOfAKindFillsTheSlot) {
  Model m = model({stage(TraversalStageKind::Drift, {node("drift:a", "a")}),
                   stage(TraversalStageKind::Operations),
                   stage(TraversalStageKind::Drift, {node("drift:b", "b")})});
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built->Drift, &m.Stages[2]);
  EXPECT_EQ(built->OperationalBounds, &m.Stages[1]);
  EXPECT_EQ(built->HealthyEnvelope, nullptr);
}

// A small adaptation: a drift derived from two observables, each compared against a baseline,
// triggers a movement reflex acting on two workloads and preserving a continuity.
Model causalModel() {
  // The order of the entries is deliberate input to the test. The derives edges name queue before
  // p99, the reverse of the observables' own stage, and the compared_against edges name p99 first.
  // The baselines sit in the last stage, after the edges that refer to them, which works because
  // the reference index covers the whole model before the first story is told.
  return model({
      stage(TraversalStageKind::ExecutionAwareness,
            {observation("observable:p99", "p99", "gateway"), observation("observable:queue", "queue", "")}),
      stage(TraversalStageKind::Drift, {subject("drift:slow", "slow", "drift")}),
      stage(TraversalStageKind::ReflexBehavior,
            {reflex("reflex:move", "move", "movement"), reflex("reflex:fix", "fix", "scoped")}),
      stage(TraversalStageKind::BoundedAdaptation,
            {
                node("continuity:mbb", "make_before_break", "continuity_state"),
                node("workload:b", "b", "workload"),
                node("workload:a", "a", "workload"),
                relation("triggers", "drift:slow", "reflex:move"),
                relation("triggers", "observable:queue", "reflex:fix"),
                relation("derives", "observable:queue", "drift:slow"),
                relation("derives", "observable:p99", "drift:slow"),
                relation("compared_against", "observable:p99", "baseline:p99"),
                relation("compared_against", "observable:queue", "baseline:queue"),
                relation("acts_on", "reflex:move", "workload:b"),
                relation("acts_on", "reflex:move", "workload:a"),
                relation("acts_on", "reflex:fix", "workload:a"),
                relation("preserves", "reflex:move", "continuity:mbb"),
                relation("preserves_lineage", "reflex:move", "continuity:mbb"),
            }),
      stage(TraversalStageKind::HealthyEnvelope,
            {observation("baseline:p99", "p99", "", "< 80"), observation("baseline:queue", "queue", "", "< 10")}),
  });
}

// For reflex:move the walk goes back over triggers to drift:slow, over derives to the two
// observables, and from those over compared_against to their baselines. Workloads and continuity
// are looked up directly from the reflex.
TEST(AdaptationComposition, TellsOneCausalStoryPerReflex) {
  Model m = causalModel();
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
  ASSERT_TRUE(built.ok()) << built.error().message();
  ASSERT_EQ(built->Stories.size(), 2u);

  const AdaptationStory& move = built->Stories[0];
  // Compared by value, since the story holds a copy of the reference and not its address.
  EXPECT_EQ(move.Reflex, m.Stages[2].References[0]);
  EXPECT_EQ(ids(move.Triggers), (Ids{"drift:slow"}));
  // Relationships keep stage order, so the evidence follows the order of the derives edges.
  EXPECT_EQ(ids(move.Evidence), (Ids{"observable:queue", "observable:p99"}));
  // The order is inherited from the evidence, queue before p99, although the compared_against
  // edges were listed the other way round.
  EXPECT_EQ(ids(move.HealthyExpectations), (Ids{"baseline:queue", "baseline:p99"}));
  // Follows the acts_on edges, which name b before a; nothing is sorted by identifier.
  EXPECT_EQ(ids(move.Workloads), (Ids{"workload:b", "workload:a"}));
  EXPECT_EQ(ids(move.Continuity), (Ids{"continuity:mbb"}));
  // The story holds endpoint nodes with their propositions, not the relationships.
  EXPECT_EQ(move.Evidence[1], m.Stages[0].References[0]);
  // The second reference of the healthy envelope stage is the queue baseline, the first one that
  // the walk reaches.
  EXPECT_EQ(move.HealthyExpectations[0], m.Stages[4].References[1]);

  const AdaptationStory& fix = built->Stories[1];
  EXPECT_EQ(fix.Reflex.CanonicalID(), "reflex:fix");
  EXPECT_EQ(ids(fix.Triggers), (Ids{"observable:queue"}));
  // The trigger is an observable here, and no derives edge leads to it, so there is no evidence.
  EXPECT_TRUE(fix.Evidence.empty());
  // An edge from observable:queue to baseline:queue does exist, but comparisons are looked up from
  // evidence, and here the observable is only a trigger.
  EXPECT_TRUE(fix.HealthyExpectations.empty());
  EXPECT_EQ(ids(fix.Workloads), (Ids{"workload:a"}));
  EXPECT_TRUE(fix.Continuity.empty());
}

// A missing ingredient is no error: the build succeeds and the story list is empty. In the last
// case the reflex is complete and only relationships are lacking, which suppresses its story
// altogether.
TEST(AdaptationComposition, StoriesNeedReflexesAndRelationships) {
  struct Case {
    std::string name;
    std::vector<Stage> stages;
  };
  const std::vector<Case> cases = {
      {"no reflex stage",
       {stage(TraversalStageKind::BoundedAdaptation, {relation("acts_on", "reflex:r", "workload:a")})}},
      {"no bounded adaptation stage", {stage(TraversalStageKind::ReflexBehavior, {reflex("reflex:r", "r", "scoped")})}},
      {"bounded adaptation without relationships",
       {stage(TraversalStageKind::ReflexBehavior, {reflex("reflex:r", "r", "scoped")}),
        stage(TraversalStageKind::BoundedAdaptation, {node("workload:a", "a", "workload")})}},
  };
  for (const Case& c : cases) {
    Model m = model(c.stages);
    base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
    ASSERT_TRUE(built.ok()) << c.name;
    EXPECT_TRUE(built->Stories.empty()) << c.name;
  }
}

// Mixes usable entries with ones that must drop out at different points: two reflexes at the
// proposition and facet checks, two relationships at the filter of the stage, and some endpoints
// at the index lookup or the repeat check.
TEST(AdaptationComposition, StoryListsSkipRepeatsAndUnknownEndpoints) {
  Reference bare = node("reflex:bare", "bare", "reflex");
  Reference untyped = subject("reflex:untyped", "untyped", "reflex");
  Reference relationshipWithoutStructure = relation("acts_on", "reflex:r", "workload:ghost");
  // The kind still says relationship, so it is the missing structure that keeps this reference out
  // of the edge index, where it would be dereferenced.
  relationshipWithoutStructure.editStructure().reset();
  Reference notARelationship = relation("acts_on", "reflex:r", "workload:b");
  // The kind is compared exactly, including case. The structure stays in place and workload:b has
  // a node in the model, so the changed kind is all that keeps b out of the workloads.
  notARelationship.setKind("Relationship");
  Model m = model({
      stage(TraversalStageKind::ReflexBehavior,
            {bare, untyped, reflex("reflex:r", "r", "Scoped"), reflex("reflex:empty", "empty", "")}),
      stage(TraversalStageKind::BoundedAdaptation,
            {
                node("drift:d", "d", "drift"),
                node("workload:a", "a", "workload"),
                node("workload:b", "b", "workload"),
                relation("triggers", "drift:d", "reflex:r"),
                relation("triggers", "drift:d", "reflex:r"),
                relation("triggers", "drift:missing", "reflex:r"),
                relation("acts_on", "reflex:r", "workload:a"),
                relation("acts_on", "reflex:r", "workload:nowhere"),
                relationshipWithoutStructure,
                notARelationship,
                relation("acts_on", "reflex:untyped", "workload:a"),
                relation("acts_on", "reflex:bare", "workload:a"),
            }),
  });
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
  ASSERT_TRUE(built.ok());
  // A reflex without a proposition or without a reflex facet tells no story; any type does.
  ASSERT_EQ(built->Stories.size(), 2u);
  EXPECT_EQ(built->Stories[0].Reflex.CanonicalID(), "reflex:r");
  // Three edges trigger this reflex: the second repeats drift:d, and the third names
  // drift:missing, for which the index has no entry.
  EXPECT_EQ(ids(built->Stories[0].Triggers), (Ids{"drift:d"}));
  // The edge to workload:nowhere is indexed like the others, but its endpoint has no reference in
  // the model and adds nothing.
  EXPECT_EQ(ids(built->Stories[0].Workloads), (Ids{"workload:a"}));
  // No edge touches this reflex, yet it tells a story, because the stage does hold relationships
  // for another one.
  const AdaptationStory& empty = built->Stories[1];
  EXPECT_EQ(empty.Reflex.CanonicalID(), "reflex:empty");
  EXPECT_TRUE(empty.Triggers.empty() && empty.Evidence.empty() && empty.HealthyExpectations.empty() &&
              empty.Workloads.empty() && empty.Continuity.empty());
}

// The triggers edges put drift:two first, so its evidence is gathered first: y, then x. Turning to
// drift:one, x is found again and skipped. Reading the derives edges straight through would have
// given x before y.
TEST(AdaptationComposition, SharedEvidenceIsListedOnceWhereFirstFound) {
  Model m = model({
      stage(TraversalStageKind::ReflexBehavior, {reflex("reflex:r", "r", "movement")}),
      stage(TraversalStageKind::BoundedAdaptation,
            {
                node("drift:one", "one", "drift"),
                node("drift:two", "two", "drift"),
                node("observable:x", "x"),
                node("observable:y", "y"),
                relation("triggers", "drift:two", "reflex:r"),
                relation("triggers", "drift:one", "reflex:r"),
                relation("derives", "observable:x", "drift:one"),
                relation("derives", "observable:y", "drift:two"),
                relation("derives", "observable:x", "drift:two"),
            }),
  });
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&m);
  ASSERT_TRUE(built.ok());
  ASSERT_EQ(built->Stories.size(), 1u);
  EXPECT_EQ(ids(built->Stories[0].Triggers), (Ids{"drift:two", "drift:one"}));
  EXPECT_EQ(ids(built->Stories[0].Evidence), (Ids{"observable:y", "observable:x"}));
}

// Three references share one identifier. The plain one is met first and gives way to "first",
// which has a proposition; "second" has one too but comes too late to replace it. The unnamed
// reference has a proposition but no identifier, so it gets no entry and the size stays at 1.
TEST(AdaptationComposition, IndexPrefersTheFirstReferenceWithAProposition) {
  Reference plain = node("observable:x", "plain");
  Reference first = subject("observable:x", "first");
  Reference second = subject("observable:x", "second");
  Reference unnamed = subject("", "unnamed");
  Model m = model({stage(TraversalStageKind::BoundedAdaptation, {plain, unnamed}),
                   stage(TraversalStageKind::ExecutionAwareness, {first, second})});
  const auto index = adaptationReferenceIndex(m);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.at("observable:x"), &m.Stages[1].References[0]);

  // Neither reference has a proposition here, so there is nothing to prefer and the earlier one
  // stays.
  Model onlyPlain = model({stage(TraversalStageKind::Drift, {plain, node("observable:x", "later")})});
  EXPECT_EQ(adaptationReferenceIndex(onlyPlain).at("observable:x"), &onlyPlain.Stages[0].References[0]);

  // Through a story: the node is first met without a proposition and later with one.
  Model story = model({
      stage(TraversalStageKind::ReflexBehavior, {reflex("reflex:r", "r", "scoped")}),
      stage(TraversalStageKind::BoundedAdaptation,
            {node("workload:a", "bare", "workload"), relation("acts_on", "reflex:r", "workload:a")}),
      stage(TraversalStageKind::ScopedExecution, {subject("workload:a", "told", "workload")}),
  });
  base::Result<AdaptationComposition> built = BuildAdaptationComposition(&story);
  ASSERT_TRUE(built.ok());
  ASSERT_EQ(built->Stories.size(), 1u);
  ASSERT_EQ(built->Stories[0].Workloads.size(), 1u);
  // The label shows which of the two references was copied: the bare node stands in the same stage
  // as the edge, but the index had already moved on to the one from the later stage.
  EXPECT_EQ(built->Stories[0].Workloads[0].Label(), "told");
}

// The third call repeats identifier "a" under another label and changes nothing. Unlike the index,
// this helper does not weigh propositions: whichever reference arrives first is kept. Temporaries
// can be passed because the list stores copies and the set owns its strings.
TEST(AdaptationComposition, AppendsEachCanonicalIdentifierOnce) {
  std::vector<Reference> list;
  std::unordered_set<std::string> seen;
  appendUniqueAdaptationReference(list, seen, node("a", "first"));
  appendUniqueAdaptationReference(list, seen, node("b", "b"));
  appendUniqueAdaptationReference(list, seen, node("a", "second"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Label(), "first");
  EXPECT_EQ(ids(list), (Ids{"a", "b"}));
}

}  // namespace
}  // namespace vorn::presentation
