/*
 * Checks how the stages of a Model are sorted into the slots of a LifeComposition, and how the
 * narrative movements and synthesis lists are then drawn from those slots. Small builders make
 * references and stages, lifeModel wraps them as a Life traversal, and the string helpers flatten
 * results so that an expectation compares order as well as content. Slots point into the model
 * under test, so the Model must outlive the composition and keep its stage vector unchanged. The
 * last tests call the list builders directly, without a model, to pin down order, repeats and
 * buffer sharing.
 */
#include "presentation/life/life_composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/proposition.h"
namespace vorn::presentation {
namespace {

using projection::TraversalKind;
using projection::TraversalStageKind;

// Sets nothing but the subject, which is enough for a node reference to count as a moment.
Proposition subjectProposition(const std::string& subject) {
  Proposition p;
  p.Subject = subject;
  return p;
}

// Uses the id as label and subject too. Passing false leaves the proposition out, which makes a
// bare reference that the moment lists are expected to skip.
Reference nodeRef(const std::string& id, bool withProposition = true) {
  Reference r;
  r.setKind(kReferenceKindNode);
  r.setCanonicalID(id);
  r.setLabel(id);
  if (withProposition) r.setProposition(subjectProposition(id));
  return r;
}

// Starts from nodeRef and so carries a proposition; when a list leaves this reference out, its
// kind is the only possible reason.
Reference relationshipRef(const std::string& id) {
  Reference r = nodeRef(id);
  r.setKind(kReferenceKindRelationship);
  return r;
}

// The kind can be overridden to build a relationship that also has a reflex facet, the one case
// where plain moments and reflex moments treat a reference differently.
Reference reflexRef(const std::string& id, const std::string& type, const std::string& kind = kReferenceKindNode) {
  Reference r = nodeRef(id);
  r.setKind(kind);
  // Dereferencing the result relies on nodeRef having set a proposition, which it does by default.
  r.editProposition()->Reflex() = ReflexFacet{type, ""};
  return r;
}

// The ID is derived from the kind alone, so two stages of one kind have equal IDs and can only be
// told apart by address or by their references.
Stage stageOf(TraversalStageKind kind, std::vector<Reference> references) {
  Stage s;
  s.Kind = kind;
  s.ID = std::string("stage:") + std::string(projection::traversalStageKindName(kind));
  s.References = std::move(references);
  return s;
}

// Sets the Life kind because BuildLifeComposition refuses the other kinds tested below before it
// looks at any result.
Model lifeModel(std::vector<Stage> stages) {
  Model m;
  m.Traversal.Kind = TraversalKind::Life;
  m.Stages = std::move(stages);
  return m;
}

// Keeps order, repeats and empty ids, so an expectation also catches a reference that was listed
// twice or moved.
std::vector<std::string> ids(const std::vector<Reference>& refs) {
  std::vector<std::string> out;
  for (const Reference& r : refs) out.push_back(r.CanonicalID().str());
  return out;
}

// The same for lists that point at references instead of holding them. Entries are dereferenced
// unchecked, so a null one is not allowed.
std::vector<std::string> ids(const std::vector<const Reference*>& refs) {
  std::vector<std::string> out;
  for (const Reference* r : refs) out.push_back(r->CanonicalID().str());
  return out;
}

std::vector<std::string> stageIDs(const std::vector<const Stage*>& stages) {
  std::vector<std::string> out;
  for (const Stage* s : stages) out.push_back(s->ID);
  return out;
}

// A missing model or a wrong kind comes back as an error value. The whole message is compared, so
// a change of wording must be made here as well.
TEST(BuildLifeComposition, RejectsMissingModelAndOtherKinds) {
  auto missing = BuildLifeComposition(nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "presentation life composition: model is nil");

  struct Case {
    TraversalKind kind;
    std::string want;
  };
  for (const Case& c : {Case{TraversalKind::Semantic,
                             "presentation life composition: traversal kind \"semantic\" is not life"},
                        Case{TraversalKind::Workload,
                             "presentation life composition: traversal kind \"workload\" is not life"},
                        Case{TraversalKind::Diagnostics,
                             "presentation life composition: traversal kind \"diagnostics\" is not life"}}) {
    // Apart from its kind this is the same empty life model that the next test builds
    // successfully, so the kind alone causes the refusal.
    Model m = lifeModel({});
    m.Traversal.Kind = c.kind;
    auto got = BuildLifeComposition(&m);
    // Stops here on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
}

// A life traversal with no stages is valid input: the build succeeds with null slots and empty
// lists.
TEST(BuildLifeComposition, ModelWithoutStagesGivesEmptyComposition) {
  Model m = lifeModel({});
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const LifeComposition& c = *got;
  // Names the 25 slots by hand. A slot added to LifeComposition has to be added here and to the
  // table in FillsEachSlotWithItsStageKind, or it goes untested.
  for (const Stage* slot :
       {c.AuthoredIntent, c.Objectives, c.VornLifecycle, c.IdentityContinuity, c.ReflexBehavior, c.ReflexSafety,
        c.WorkloadLifecycle, c.ExecutionSurfaces, c.RealizationTopology, c.PolicyRelationships, c.Metadata,
        c.Operations, c.EstablishedExecution, c.Evidence, c.HealthyEnvelope, c.Drift, c.BoundedAdaptation,
        c.ScopedExecution, c.MovementExecution, c.ReadinessContinuity, c.Acceptance, c.RecoveryHold,
        c.DecayRetirement, c.ContinuedLife, c.OperationalBounds}) {
    EXPECT_EQ(slot, nullptr);
  }
  // Both parts are present even when nothing fills them, so a reader of a successful build finds
  // empty lists and not a missing narrative. The assertions also guard the dereferences below.
  ASSERT_TRUE(c.Narrative.has_value());
  ASSERT_TRUE(c.Synthesis.has_value());
  const LifeNarrative& n = *c.Narrative;
  for (const LifeNarrativeMovement* mv : {&n.Preservation, &n.Execution, &n.Awareness, &n.Response, &n.Transition,
                                          &n.BoundedAutonomy, &n.Continuation}) {
    EXPECT_TRUE(mv->Stages.empty());
    EXPECT_TRUE(mv->Moments.empty());
  }
  const LifeSynthesis& s = *c.Synthesis;
  for (const LifeMomentList* list :
       {&s.AuthoredWill, &s.Objectives, &s.Lifecycle, &s.Identity, &s.Workloads, &s.Realization, &s.Policy,
        &s.Established, &s.Evidence, &s.HealthyExpectation, &s.Drift, &s.ScopedResponses, &s.MovementResponses,
        &s.DecayResponses, &s.ReflexSafety, &s.OperationalPermission, &s.ReadinessContinuity, &s.Acceptance,
        &s.FailureConsequences, &s.ContinuedLife}) {
    EXPECT_TRUE(list->empty());
  }
}

// One stage of every kind, each holding one reference named after its kind.
Model everyKindModel() {
  std::vector<Stage> stages;
  // Taking the kinds from the projection's own list keeps this model in step when a kind is added
  // there.
  for (TraversalStageKind kind : projection::allTraversalStageKinds()) {
    const std::string name(projection::traversalStageKindName(kind));
    // The stage "stage:drift" thus holds the single reference "node:drift", which lets tests
    // derive both expected strings from the kind name.
    stages.push_back(stageOf(kind, {nodeRef("node:" + name)}));
  }
  return lifeModel(std::move(stages));
}

// Ties each slot to a kind by the kind's name. A slot filled from the wrong stage shows up as a
// wrong ID.
TEST(BuildLifeComposition, FillsEachSlotWithItsStageKind) {
  Model m = everyKindModel();
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const LifeComposition& c = *got;
  struct Case {
    const Stage* slot;
    std::string kind;
  };
  // Slot and kind names correspond except for Evidence, which is filled from the
  // execution_awareness stage.
  const Case cases[] = {
      {c.AuthoredIntent, "authored_intent"},
      {c.Objectives, "objectives"},
      {c.VornLifecycle, "vorn_lifecycle"},
      {c.IdentityContinuity, "identity_continuity"},
      {c.ReflexBehavior, "reflex_behavior"},
      {c.ReflexSafety, "reflex_safety"},
      {c.WorkloadLifecycle, "workload_lifecycle"},
      {c.ExecutionSurfaces, "execution_surfaces"},
      {c.RealizationTopology, "realization_topology"},
      {c.PolicyRelationships, "policy_relationships"},
      {c.Metadata, "metadata"},
      {c.Operations, "operations"},
      {c.EstablishedExecution, "established_execution"},
      {c.Evidence, "execution_awareness"},
      {c.HealthyEnvelope, "healthy_envelope"},
      {c.Drift, "drift"},
      {c.BoundedAdaptation, "bounded_adaptation"},
      {c.ScopedExecution, "scoped_execution"},
      {c.MovementExecution, "movement_execution"},
      {c.ReadinessContinuity, "readiness_continuity"},
      {c.Acceptance, "acceptance"},
      {c.RecoveryHold, "recovery_hold"},
      {c.DecayRetirement, "decay_retirement"},
      {c.ContinuedLife, "continued_life"},
      {c.OperationalBounds, "operational_bounds"},
  };
  for (const Case& tc : cases) {
    // Must stop on null, since the next line dereferences the slot; the appended kind tells which
    // row failed.
    ASSERT_NE(tc.slot, nullptr) << tc.kind;
    EXPECT_EQ(tc.slot->ID, "stage:" + tc.kind);
    // The slot points into the model itself, not at a copy.
    EXPECT_GE(tc.slot, m.Stages.data());
    // Together with the check above this places the pointer in the half-open range from the first
    // stage up to, but not including, one past the last.
    EXPECT_LT(tc.slot, m.Stages.data() + m.Stages.size());
  }
}

// Drift stands at indexes 0 and 4 and the healthy envelope at 1 and 3. The later stage replaces
// the earlier one as a whole; their references are not merged.
TEST(BuildLifeComposition, LaterStageOfAKindWins) {
  Model m = lifeModel({
      stageOf(TraversalStageKind::Drift, {nodeRef("drift:first"), relationshipRef("relationship:first")}),
      stageOf(TraversalStageKind::HealthyEnvelope, {nodeRef("baseline:first")}),
      stageOf(TraversalStageKind::ExecutionAwareness, {nodeRef("signal:a")}),
      stageOf(TraversalStageKind::HealthyEnvelope, {nodeRef("baseline:second")}),
      stageOf(TraversalStageKind::Drift, {nodeRef("drift:second")}),
  });
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  // Compares addresses because both drift stages have the ID "stage:drift", so the ID could not
  // show which one was chosen.
  EXPECT_EQ(got->Drift, &m.Stages[4]);
  EXPECT_EQ(got->HealthyEnvelope, &m.Stages[3]);
  EXPECT_EQ(ids(got->Synthesis->Drift), std::vector<std::string>{"drift:second"});
  EXPECT_EQ(ids(got->Synthesis->HealthyExpectation), std::vector<std::string>{"baseline:second"});
  // The movement reads the same winning slots, so drift:first and baseline:first are gone from the
  // narrative as well as from the synthesis.
  EXPECT_EQ(ids(got->Narrative->Awareness.Moments),
            (std::vector<std::string>{"signal:a", "baseline:second", "drift:second"}));
}

// Fixes which slots make up each movement and in what order. With every stage kind present, a
// missing, extra or misplaced slot changes one of the compared lists.
TEST(BuildLifeComposition, MovementsHoldTheirPresentSlotsInOrder) {
  Model m = everyKindModel();
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const LifeNarrative& n = *got->Narrative;
  struct Case {
    const LifeNarrativeMovement* movement;
    LifeNarrativeMovementKind kind;
    std::string name;
    std::vector<std::string> kinds;
  };
  // Movements may overlap: movement_execution serves both response and transition, acceptance and
  // recovery_hold serve both transition and continuation, and decay_retirement serves all three.
  // The order inside a row is the expected reading order.
  const Case cases[] = {
      {&n.Preservation, LifeNarrativeMovementKind::Preservation, "preservation",
       {"authored_intent", "objectives", "vorn_lifecycle", "identity_continuity"}},
      {&n.Execution, LifeNarrativeMovementKind::Execution, "execution",
       {"workload_lifecycle", "execution_surfaces", "realization_topology", "policy_relationships",
        "established_execution"}},
      {&n.Awareness, LifeNarrativeMovementKind::Awareness, "awareness",
       {"execution_awareness", "healthy_envelope", "drift"}},
      {&n.Response, LifeNarrativeMovementKind::Response, "response",
       {"reflex_behavior", "bounded_adaptation", "scoped_execution", "movement_execution", "decay_retirement"}},
      {&n.Transition, LifeNarrativeMovementKind::Transition, "transition",
       {"movement_execution", "readiness_continuity", "acceptance", "recovery_hold", "decay_retirement"}},
      {&n.BoundedAutonomy, LifeNarrativeMovementKind::BoundedAutonomy, "bounded_autonomy",
       {"reflex_safety", "operations", "operational_bounds"}},
      {&n.Continuation, LifeNarrativeMovementKind::Continuation, "continuation",
       {"acceptance", "recovery_hold", "decay_retirement", "continued_life"}},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(tc.movement->Kind, tc.kind);
    // Checks the printable name as well as the enum value, since the name is a separate mapping.
    EXPECT_EQ(lifeNarrativeMovementKindName(tc.movement->Kind), tc.name);
    std::vector<std::string> wantStages;
    std::vector<std::string> wantMoments;
    // Each stage holds exactly one reference, so the stage list and the moment list run in
    // parallel and can be built from the same kinds.
    for (const std::string& k : tc.kinds) {
      wantStages.push_back("stage:" + k);
      wantMoments.push_back("node:" + k);
    }
    EXPECT_EQ(stageIDs(tc.movement->Stages), wantStages) << tc.name;
    EXPECT_EQ(ids(tc.movement->Moments), wantMoments) << tc.name;
  }
}

// With only three stages present, movements shrink to what exists. Movement execution appears in
// response and transition, acceptance in transition and continuation.
TEST(BuildLifeComposition, MovementsLeaveOutAbsentSlotsAndShareStages) {
  Model m = lifeModel({
      stageOf(TraversalStageKind::Metadata, {nodeRef("metadata:a")}),
      stageOf(TraversalStageKind::MovementExecution, {nodeRef("transition:move")}),
      stageOf(TraversalStageKind::Acceptance, {nodeRef("state:accepted")}),
  });
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const LifeNarrative& n = *got->Narrative;
  // The other response slots are null here and must not leave null entries behind; stageIDs would
  // dereference them.
  EXPECT_EQ(stageIDs(n.Response.Stages), std::vector<std::string>{"stage:movement_execution"});
  EXPECT_EQ(ids(n.Response.Moments), std::vector<std::string>{"transition:move"});
  // Acceptance is used by two movements; telling it in the transition does not remove it from the
  // continuation checked next.
  EXPECT_EQ(ids(n.Transition.Moments), (std::vector<std::string>{"transition:move", "state:accepted"}));
  EXPECT_EQ(ids(n.Continuation.Moments), std::vector<std::string>{"state:accepted"});
  // Metadata belongs to no movement.
  for (const LifeNarrativeMovement* mv : {&n.Preservation, &n.Execution, &n.Awareness, &n.BoundedAutonomy}) {
    EXPECT_TRUE(mv->Stages.empty());
    EXPECT_TRUE(mv->Moments.empty());
  }
}

// Covers the lists that copy one slot, those that join two, and the three response lists that pick
// reflexes by type out of the reflex behaviour stage.
TEST(BuildLifeComposition, SynthesisListsComeFromTheirSlots) {
  Model m = everyKindModel();
  // The reflex behaviour stage also carries one reflex of each class.
  for (Stage& s : m.Stages) {
    // The extra reflexes must go in before the build, because the lists are drawn from the stages
    // at that moment.
    if (s.Kind != TraversalStageKind::ReflexBehavior) continue;
    s.References.push_back(reflexRef("reflex:s", "scoped"));
    s.References.push_back(reflexRef("reflex:m", "movement"));
    s.References.push_back(reflexRef("reflex:d", "decay"));
  }
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const LifeSynthesis& s = *got->Synthesis;
  struct Case {
    std::string name;
    const LifeMomentList* list;
    std::vector<std::string> want;
  };
  // Workloads and OperationalPermission join two slots in the order shown. The response lists hold
  // only reflexes of their type: node:reflex_behavior has no reflex facet, and
  // node:movement_execution is not a source of MovementResponses although the names are close.
  const Case cases[] = {
      {"AuthoredWill", &s.AuthoredWill, {"node:authored_intent"}},
      {"Objectives", &s.Objectives, {"node:objectives"}},
      {"Lifecycle", &s.Lifecycle, {"node:vorn_lifecycle"}},
      {"Identity", &s.Identity, {"node:identity_continuity"}},
      {"Workloads", &s.Workloads, {"node:workload_lifecycle", "node:execution_surfaces"}},
      {"Realization", &s.Realization, {"node:realization_topology"}},
      {"Policy", &s.Policy, {"node:policy_relationships"}},
      {"Established", &s.Established, {"node:established_execution"}},
      {"Evidence", &s.Evidence, {"node:execution_awareness"}},
      {"HealthyExpectation", &s.HealthyExpectation, {"node:healthy_envelope"}},
      {"Drift", &s.Drift, {"node:drift"}},
      {"ScopedResponses", &s.ScopedResponses, {"reflex:s"}},
      {"MovementResponses", &s.MovementResponses, {"reflex:m"}},
      {"DecayResponses", &s.DecayResponses, {"reflex:d"}},
      {"ReflexSafety", &s.ReflexSafety, {"node:reflex_safety"}},
      {"OperationalPermission", &s.OperationalPermission, {"node:operations", "node:operational_bounds"}},
      {"ReadinessContinuity", &s.ReadinessContinuity, {"node:readiness_continuity"}},
      {"Acceptance", &s.Acceptance, {"node:acceptance"}},
      {"FailureConsequences", &s.FailureConsequences, {"node:recovery_hold"}},
      {"ContinuedLife", &s.ContinuedLife, {"node:continued_life"}},
  };
  for (const Case& tc : cases) EXPECT_EQ(ids(*tc.list), tc.want) << tc.name;
}

// Of the four policy references only policy:a survives: two are relationships and policy:bare has
// no proposition. A reflex facet does not exempt a relationship from the plain lists.
TEST(BuildLifeComposition, SynthesisSkipsRelationshipsAndBareReferences) {
  Model m = lifeModel({
      stageOf(TraversalStageKind::PolicyRelationships,
              {relationshipRef("relationship:a"), nodeRef("policy:bare", false), nodeRef("policy:a"),
               reflexRef("relationship:reflex", "scoped", kReferenceKindRelationship)}),
      stageOf(TraversalStageKind::ReflexBehavior,
              {reflexRef("relationship:scoped", "scoped", kReferenceKindRelationship), nodeRef("reflex:bare", false)}),
  });
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(ids(got->Synthesis->Policy), std::vector<std::string>{"policy:a"});
  EXPECT_EQ(ids(got->Narrative->Execution.Moments), std::vector<std::string>{"policy:a"});
  // A relationship with a matching reflex facet still tells a response.
  EXPECT_EQ(ids(got->Synthesis->ScopedResponses), std::vector<std::string>{"relationship:scoped"});
  // The same stage gives the narrative nothing: relationship:scoped is dropped for its kind and
  // reflex:bare for its missing proposition. Selection by reflex type is therefore looser about
  // kind than the moment lists.
  EXPECT_TRUE(got->Narrative->Response.Moments.empty());
}

// A repeated canonical id keeps its first reference, also across the stages joined into one list.
// An empty id identifies nothing, so unnamed references are never taken for repeats of one
// another.
TEST(BuildLifeComposition, ListsKeepFirstOccurrenceOfEachCanonicalID) {
  // The two unnamed references differ only in label, which is how the checks below see that both
  // were kept and in which order.
  Reference unnamedA = nodeRef("");
  unnamedA.setLabel("first unnamed");
  Reference unnamedB = nodeRef("");
  unnamedB.setLabel("second unnamed");
  Reference laterCopy = nodeRef("workload:a");
  laterCopy.setLabel("later");
  Model m = lifeModel({
      stageOf(TraversalStageKind::WorkloadLifecycle, {nodeRef("workload:a"), unnamedA, unnamedB}),
      stageOf(TraversalStageKind::ExecutionSurfaces, {laterCopy, nodeRef("workload:b")}),
      // The same identifier in another list stands there too: each list has its own set.
      stageOf(TraversalStageKind::RealizationTopology, {nodeRef("workload:a")}),
  });
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  const std::vector<Reference>& workloads = got->Synthesis->Workloads;
  // Five references go in and four come out: the later workload:a is dropped. This must be an
  // assertion because the following lines index the list.
  ASSERT_EQ(ids(workloads), (std::vector<std::string>{"workload:a", "", "", "workload:b"}));
  EXPECT_EQ(workloads[0].Label(), "workload:a");
  EXPECT_EQ(workloads[1].Label(), "first unnamed");
  EXPECT_EQ(workloads[2].Label(), "second unnamed");
  // Compares the whole reference with the model's first one, so the survivor is the first
  // occurrence and not the copy labelled "later".
  EXPECT_EQ(workloads[0], m.Stages[0].References[0]);
  EXPECT_EQ(ids(got->Synthesis->Realization), std::vector<std::string>{"workload:a"});
  // Execution also includes the realization stage, but one seen set spans the whole movement, so
  // its workload:a is not told again.
  EXPECT_EQ(ids(got->Narrative->Execution.Moments),
            (std::vector<std::string>{"workload:a", "", "", "workload:b"}));
}

// Only surrounding white space is forgiven in a reflex type; "Movement" and "MOVEMENT" do not
// match. Of the ten references three remain: the first reflex:padded and the two with empty ids,
// which are not treated as repeats.
TEST(LifeReflexMoments, MatchesTrimmedTypeCaseSensitively) {
  Stage stage = stageOf(TraversalStageKind::ReflexBehavior,
                        {reflexRef("reflex:padded", "  movement \t"), reflexRef("reflex:capital", "Movement"),
                         reflexRef("reflex:upper", "MOVEMENT"), reflexRef("reflex:empty", ""),
                         reflexRef("reflex:scoped", "scoped"), nodeRef("reflex:nofacet"),
                         nodeRef("reflex:noproposition", false), reflexRef("reflex:padded", "movement"),
                         reflexRef("", "movement"), reflexRef("", "movement")});
  EXPECT_EQ(ids(lifeReflexMoments(&stage, "movement")),
            (std::vector<std::string>{"reflex:padded", "", ""}));
  // The requested type is trimmed as well, so padding on either side of the comparison makes no
  // difference.
  EXPECT_EQ(ids(lifeReflexMoments(&stage, " movement ")),
            (std::vector<std::string>{"reflex:padded", "", ""}));
  // A blank request yields nothing, even though reflex:empty has a blank type that would equal it
  // after trimming.
  EXPECT_TRUE(lifeReflexMoments(&stage, "  ").empty());
  EXPECT_TRUE(lifeReflexMoments(nullptr, "movement").empty());
  EXPECT_TRUE(lifeReflexMoments(&stage, "decay").empty());

  // The model holds a copy of the stage. The build must give the same answers as the direct calls
  // above.
  Model m = lifeModel({stage});
  auto got = BuildLifeComposition(&m);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(ids(got->Synthesis->MovementResponses), (std::vector<std::string>{"reflex:padded", "", ""}));
  EXPECT_EQ(ids(got->Synthesis->ScopedResponses), std::vector<std::string>{"reflex:scoped"});
  EXPECT_TRUE(got->Synthesis->DecayResponses.empty());
}

// Null entries stand for absent slots and are passed over, so callers can hand in slots without
// checking them first.
TEST(LifeStageMoments, SkipsNullStagesAndSharesOneSeenSet) {
  Stage a = stageOf(TraversalStageKind::Acceptance, {nodeRef("x"), nodeRef("y")});
  Stage b = stageOf(TraversalStageKind::RecoveryHold, {nodeRef("y"), nodeRef("z"), nodeRef("x")});
  EXPECT_TRUE(lifeStageMoments({}).empty());
  EXPECT_TRUE(lifeStageMoments({nullptr, nullptr}).empty());
  // Stage a gives x and y; from b only z is new, since y and x have already been seen.
  EXPECT_EQ(ids(lifeStageMoments({&a, nullptr, &b})), (std::vector<std::string>{"x", "y", "z"}));
  // With the stages swapped, b is read first and gives y, z, x, and a adds nothing. Order follows
  // the arguments, then the references within a stage.
  EXPECT_EQ(ids(lifeNarrativeMoments({&b, &a})), (std::vector<std::string>{"y", "z", "x"}));
}

// A list made of every reference of one stage shares the stage's buffer; any left-out reference
// (a relationship, a repeated id, a second stage) makes it a list of its own.
TEST(LifeStageMoments, SharesAWholeStageOnly) {
  Stage whole = stageOf(TraversalStageKind::Acceptance, {nodeRef("x"), nodeRef("y")});
  Stage repeated = stageOf(TraversalStageKind::Acceptance, {nodeRef("x"), nodeRef("x")});
  // This second reference has a proposition and a reflex facet, but as a relationship it is still
  // left out.
  Stage related = stageOf(TraversalStageKind::Acceptance, {nodeRef("x"), reflexRef("r", "scoped", "relationship")});
  Stage empty = stageOf(TraversalStageKind::RecoveryHold, {});
  EXPECT_TRUE(lifeStageMoments({&whole}).sharesWith(whole.References));
  // An empty or null stage contributes no reference, so the list still consists of one whole stage
  // and can share its buffer.
  EXPECT_TRUE(lifeStageMoments({&empty, &whole, nullptr}).sharesWith(whole.References));
  // The second pass finds only repeats. The result has the same ids as the stage, yet leaving
  // references out is enough to end the sharing.
  const LifeMomentList twice = lifeStageMoments({&whole, &whole});
  EXPECT_FALSE(twice.sharesWith(whole.References));
  EXPECT_EQ(ids(twice), (std::vector<std::string>{"x", "y"}));
  const LifeMomentList once = lifeStageMoments({&repeated});
  EXPECT_FALSE(once.sharesWith(repeated.References));
  EXPECT_EQ(ids(once), std::vector<std::string>{"x"});
  const LifeMomentList nodes = lifeStageMoments({&related});
  EXPECT_FALSE(nodes.sharesWith(related.References));
  EXPECT_EQ(ids(nodes), std::vector<std::string>{"x"});
  // Filtering must build a new list and leave the stage's own references as they were.
  EXPECT_EQ(related.References.size(), 2u);
}

// Builds a movement from slots of which some are null. Stage a does hold a reference, so the empty
// Moments shows that this builder sets only the kind and the stages.
TEST(LifeNarrativeBuilders, MovementKeepsOnlyThePresentSlots) {
  Stage a = stageOf(TraversalStageKind::Acceptance, {nodeRef("x")});
  LifeNarrativeMovement mv = lifeNarrativeMovement(LifeNarrativeMovementKind::Continuation, {nullptr, &a, nullptr});
  EXPECT_EQ(mv.Kind, LifeNarrativeMovementKind::Continuation);
  EXPECT_EQ(mv.Stages, std::vector<const Stage*>{&a});
  EXPECT_TRUE(mv.Moments.empty());
}

}  // namespace
}  // namespace vorn::presentation
