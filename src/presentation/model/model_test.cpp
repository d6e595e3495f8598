/*
 * Checks how an accepted projection and a traversal plan turn into a presentation model, from the
 * lookup of a single reference up to a whole build and the errors it reports. Two builder
 * functions return a fresh projection and plan holding stray blanks, unsorted fields and a
 * repeated diagnostic code, and tests alter their own copy before calling BuildModel. Equality
 * checks compare what the references say, while address comparisons and sharesWith tell one shared
 * block from two equal ones. Some tests call the steps directly on hand-made stages, where
 * references must be appended before labels are attached. Error tests compare whole message texts,
 * so rewording a message or changing the order of the checks breaks them.
 */
#include "presentation/model/model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/canonicalize.h"
#include "presentation/model/carriage.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/labels.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/resolution.h"
#include "presentation/model/validation.h"

namespace vorn::presentation {
namespace {

using projection::TraversalKind;
using projection::TraversalPlan;
using projection::TraversalStage;
using projection::TraversalStageKind;
using projection::VornExecutionProjection;

// Varies the level alone; the authority stays "manifest", which the badge checks below count on. A
// badge's label is not the third text here but the trimmed level, so " compiled " is expected to
// read "compiled".
projection::Proof proof(std::string level = "manifest_projected") {
  return projection::Proof{std::move(level), "manifest", "Manifest"};
}

// Gives the field the default proof, so two fields made from the same key and values compare equal
// wherever a test expects a list of fields. The plain strings of `values` are converted to shared
// texts one by one through the iterator pair.
SemanticField field(std::string key, std::string value, std::vector<std::string> values = {}) {
  return SemanticField{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end()), proof()};
}

// A small accepted-looking projection: the Vorn, a workload, a drift, a relationship, a
// transition with a bound, a loop and a diagnostic.
VornExecutionProjection smallProjection() {
  // The blanks and the field order in these values are part of the test data. Tidying them would
  // leave the trimming, sorting and fallback checks passing without testing anything.
  VornExecutionProjection p;
  // The blanks separate what is trimmed from what is stored: the name becomes the label "Edge
  // Vorn", while the level " compiled " stays as it is in the badge's Level and is trimmed in the
  // badge's Label.
  projection::Node vorn{"vorn:edge", "vorn", "  Edge Vorn  ", "the vorn", proof(" compiled "), {}, {}};
  // "manifest.zone" stands before "manifest.intent", so a build has to sort this list into one of
  // its own. The sharing test relies on this, then replaces the list with a sorted one to see the
  // projection's buffer used directly.
  vorn.Semantics = {field("manifest.zone", "eu"), field("manifest.intent", "serve")};
  p.Nodes.push_back(vorn);
  // A blank name makes the label fall back to the summary, trimmed to "api summary". The fields b
  // and a are out of order so that sorting shows.
  p.Nodes.push_back({"workload:api", "workload", " ", " api summary ", proof(), {field("b", "2"), field("a", "1")}, {}});
  // With an empty name and a blank summary, the last fallback is left: the label is the identifier
  // "drift:hot".
  p.Nodes.push_back({"drift:hot", "drift", "", "  ", proof(), {}, {}});
  p.Relationships.push_back({"relationship:vorn-edge:preserves:workload-api", "structural", "preserves", " vorn:edge ",
                             "workload:api", "  ", proof()});
  projection::Transition t;
  t.ID = "transition:scoped";
  t.From = " lifecycle:current ";
  t.To = "lifecycle:next";
  t.Kind = "scoped";
  t.Summary = "scoped response";
  t.Proof = proof("runtime_capable");
  // The blanks around the first trigger are expected to survive in the reference's structure,
  // unlike those around From above, which is trimmed to "lifecycle:current".
  t.Triggers = {" reflex:a ", "reflex:b"};
  // Within one bound the treatment differs: the identifier " bound:1 " is kept with its blanks,
  // the next two texts are trimmed to "adaptation" and "reflex.safety", and the fields z and y are
  // sorted.
  t.Bounds.push_back({" bound:1 ", "  adaptation  ", " reflex.safety ", "summary", proof(), {field("z", "1"), field("y", "2")}});
  p.Transitions.push_back(t);
  p.Loops.push_back({"loop:continuity", "continuity", {"a", " b "}, "", proof()});
  // Two diagnostics share one code, and the first has to answer for it. Its severity "warning" and
  // level "manifest_projected" differ from the second's "info" and "other", so a lookup that took
  // the last one would be noticed.
  p.Diagnostics.push_back({"warning", "phase3_x", "", proof()});
  p.Diagnostics.push_back({"info", "phase3_x", "second", proof("other")});
  return p;
}

// Has a stage with nodes and a diagnostic, a stage naming nothing, and a stage mixing four kinds
// of reference. Tests address references by position in these stages, so inserting an identifier
// shifts the indexes they use.
TraversalPlan smallPlan() {
  TraversalPlan plan;
  plan.Request = {TraversalKind::Semantic, " sel "};
  TraversalStage first;
  first.Kind = TraversalStageKind::Drift;
  // The second identifier has blanks around it. It resolves to "workload:api", yet the reference
  // keeps the text as the plan wrote it.
  first.NodeIDs = {"vorn:edge", " workload:api "};
  first.DiagnosticCodes = {"phase3_x"};
  // A stage that names nothing still takes index 1, so the third stage is
  // "stage:2:scoped_execution", but it uses up no sequence number and gets no group.
  TraversalStage empty;
  empty.Kind = TraversalStageKind::Metrics;
  TraversalStage third;
  third.Kind = TraversalStageKind::ScopedExecution;
  // The same node twice is not merged: it gives two references with separate identifiers and
  // sequence numbers 4 and 5.
  third.NodeIDs = {"drift:hot", "drift:hot"};
  third.RelationshipIDs = {"relationship:vorn-edge:preserves:workload-api"};
  third.TransitionIDs = {"transition:scoped"};
  third.LoopIDs = {"loop:continuity"};
  plan.Stages = {first, empty, third};
  return plan;
}

TEST(BuildModel, IdentifiersLabelsBadgesRolesAndSequence) {
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan = smallPlan();
  base::Result<Model> built = BuildModel(&p, &plan);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const Model& m = *built;

  EXPECT_EQ(m.Scene.ID, "scene:0");
  EXPECT_EQ(m.Vorn, (Vorn{"vorn-presentation:0", "vorn:edge", "Edge Vorn"}));
  EXPECT_EQ(m.Traversal.Kind, TraversalKind::Semantic);
  EXPECT_EQ(m.Traversal.Selector, " sel ");
  EXPECT_EQ(m.Composition,
            (Composition{"composition:0", "", 0, "scene:0",
                         {"vorn-presentation:0", "stage:0:drift", "stage:1:metrics", "stage:2:scoped_execution"}}));
  ASSERT_EQ(m.Stages.size(), 3u);

  // An empty badgeLabel means the label is not compared, not that it should be empty. The other
  // members are compared for each row.
  struct Want {
    std::string id;
    std::string kind;
    std::string canonical;
    std::string label;
    int64_t sequence;
    std::string badgeLevel;
    std::string badgeLabel;
  };
  // The index in an identifier counts through the whole stage and does not restart for a new kind,
  // so the diagnostic after two nodes is "reference:2". The sequence instead runs through the
  // model: this stage takes 1 to 3.
  const Want first[] = {
      {"stage:0:drift:reference:0:node", "node", "vorn:edge", "Edge Vorn", 1, " compiled ", "compiled"},
      {"stage:0:drift:reference:1:node", "node", " workload:api ", "api summary", 2, "manifest_projected",
       "manifest_projected"},
      {"stage:0:drift:reference:2:diagnostic", "diagnostic", "phase3_x", "phase3_x", 3, "manifest_projected",
       "manifest_projected"},
  };
  // The sequence goes on at 4 because the empty stage between takes no number. References stand in
  // the order nodes, relationships, transitions, loops, whereas their indexes start again from 0.
  const Want third[] = {
      {"stage:2:scoped_execution:reference:0:node", "node", "drift:hot", "drift:hot", 4, "manifest_projected", ""},
      {"stage:2:scoped_execution:reference:1:node", "node", "drift:hot", "drift:hot", 5, "manifest_projected", ""},
      {"stage:2:scoped_execution:reference:2:relationship", "relationship",
       "relationship:vorn-edge:preserves:workload-api", "preserves", 6, "manifest_projected", ""},
      {"stage:2:scoped_execution:reference:3:transition", "transition", "transition:scoped", "scoped response", 7,
       "runtime_capable", ""},
      {"stage:2:scoped_execution:reference:4:loop", "loop", "loop:continuity", "continuity", 8, "manifest_projected",
       ""},
  };
  // The lambda returns nothing because the ASSERT macros leave the enclosing function with a bare
  // return. A failed one ends the check of that stage alone, and the test goes on with the next
  // call. The size has to be asserted first, since the loop indexes the references by the length
  // of the wanted array.
  auto check = [](const Stage& stage, const Want* want, size_t n, const char* role, const char* emphasis) {
    ASSERT_EQ(stage.References.size(), n);
    for (size_t j = 0; j < n; ++j) {
      const Reference& r = stage.References[j];
      EXPECT_EQ(r.ID(), want[j].id);
      EXPECT_EQ(r.Kind(), want[j].kind);
      EXPECT_EQ(r.CanonicalID(), want[j].canonical);
      EXPECT_EQ(r.Label(), want[j].label);
      EXPECT_EQ(r.Sequence(), want[j].sequence);
      ASSERT_TRUE(r.Proof().has_value());
      EXPECT_EQ(r.Proof()->Level, want[j].badgeLevel);
      EXPECT_EQ(r.Proof()->Authority, "manifest");
      if (!want[j].badgeLabel.empty()) {
        EXPECT_EQ(r.Proof()->Label, want[j].badgeLabel);
      }
      EXPECT_EQ(r.Role(), role);
      EXPECT_EQ(r.Emphasis(), emphasis);
      EXPECT_TRUE(r.Structure().has_value());
    }
    // A stage with references has exactly one group, with the stage's identifier plus ":group:0".
    // It is compared here by content; that it shares the stage's list rather than copying it is
    // tested separately.
    ASSERT_EQ(stage.Groups.size(), 1u);
    EXPECT_EQ(stage.Groups[0].ID, stage.ID + ":group:0");
    EXPECT_EQ(stage.Groups[0].Lane, "default");
    EXPECT_EQ(stage.Groups[0].References, stage.References);
  };
  // Role and emphasis come from the kind of the stage, not of the element, so the Vorn's own node
  // and a workload both take the role "drift" here.
  check(m.Stages[0], first, 3, "drift", "focus");
  check(m.Stages[2], third, 5, "scoped_action", "focus");

  const Stage& empty = m.Stages[1];
  EXPECT_EQ(empty.ID, "stage:1:metrics");
  EXPECT_EQ(empty.Order, 1);
  EXPECT_TRUE(empty.References.empty());
  EXPECT_TRUE(empty.Groups.empty());
  EXPECT_EQ(m.Stages[2].Order, 2);

  // Carriage: sorted copies, trimmed structure texts, untouched trigger and member lists.
  const Reference& workload = m.Stages[0].References[1];
  ASSERT_EQ(workload.Semantics().size(), 2u);
  EXPECT_EQ(workload.Semantics()[0].Key, "a");
  EXPECT_EQ(workload.Structure()->Kind, "workload");
  // A diagnostic's structure takes its kind from the severity, and "warning" rather than "info"
  // shows that the first diagnostic of the code was used.
  EXPECT_EQ(m.Stages[0].References[2].Structure()->Kind, "warning");
  const Reference& relationship = m.Stages[2].References[2];
  EXPECT_EQ(*relationship.Structure(), (CanonicalStructure{"preserves", "vorn:edge", "workload:api", {}, {}}));
  EXPECT_TRUE(relationship.Semantics().empty());
  const Reference& transition = m.Stages[2].References[3];
  EXPECT_EQ(*transition.Structure(),
            (CanonicalStructure{"scoped", "lifecycle:current", "lifecycle:next", {" reflex:a ", "reflex:b"}, {}}));
  ASSERT_EQ(transition.Bounds().size(), 1u);
  EXPECT_EQ(transition.Bounds()[0].ID, " bound:1 ");
  EXPECT_EQ(transition.Bounds()[0].Bound, "adaptation");
  EXPECT_EQ(transition.Bounds()[0].SemanticTarget, "reflex.safety");
  EXPECT_EQ(transition.Bounds()[0].Semantics[0].Key, "y");
  // The member list keeps " b " with its blanks: list texts are carried as written, while single
  // endpoints and kinds are trimmed.
  EXPECT_EQ(m.Stages[2].References[4].Structure()->MemberCanonicalIDs(), (std::vector<std::string>{"a", " b "}));
  ASSERT_TRUE(transition.Proposition().has_value());
  ASSERT_TRUE(transition.Proposition()->Transition().has_value());
  EXPECT_EQ(transition.Proposition()->Transition()->Kind, "scoped");
}

// Marks hold a badge together with bounds. Elements that have no bounds and the same level and
// authority can therefore point at one block, which is why this test compares addresses and not
// just values.
TEST(BuildModel, ElementsWithoutBoundsShareTheMarksOfTheirBadge) {
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan = smallPlan();
  base::Result<Model> built = BuildModel(&p, &plan);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const Reference& workload = built->Stages[0].References[1];
  const Reference& relationship = built->Stages[2].References[2];
  const Reference& transition = built->Stages[2].References[3];
  const Reference& loop = built->Stages[2].References[4];
  // The optional has to hold a value before it is dereferenced below, because two empty ones would
  // give no meaningful addresses to compare.
  ASSERT_TRUE(workload.element().Marks.has_value());
  EXPECT_EQ(&*workload.element().Marks, &*relationship.element().Marks);
  EXPECT_EQ(&*workload.element().Marks, &*loop.element().Marks);
  // A transition's bounds are its own, beside its badge.
  EXPECT_NE(&*transition.element().Marks, &*workload.element().Marks);
  EXPECT_EQ(transition.Bounds().size(), 1u);
  EXPECT_EQ(transition.Proof()->Level, "runtime_capable");

  // A hand-made reference given a badge and bounds reads both, and its copy is changed alone.
  Reference made;
  // The badge is set before the bounds, and both live in the same marks block. Setting the bounds
  // must keep the badge, and the copy taken next must get a block of its own once its bounds are
  // cleared, or the original would lose its bounds too.
  made.setProof(presentationProofBadge("compiled", "manifest"));
  made.setBounds({BoundSemantics{"b", "x", "y", {}}});
  Reference copy = made;
  copy.setBounds({});
  EXPECT_EQ(made.Bounds().size(), 1u);
  EXPECT_TRUE(copy.Bounds().empty());
  EXPECT_EQ(copy.Proof()->Label, "compiled");
}

// Each pair of proof level and authority has one badge and one set of marks, whatever pair was
// asked for before.
TEST(ElementPresentations, OneBadgePerLevelAndAuthority) {
  const VornExecutionProjection p = smallProjection();
  ElementPresentations elements(p);
  // The order mixes immediate repeats with returns after another pair. Steps that change the
  // authority alone (first pair to third) or the level alone (fourth to fifth) would expose a
  // lookup that compared just one of the two texts, or that remembered just the last pair.
  const std::pair<const char*, const char*> asked[] = {
      {"compiled", "manifest"}, {"compiled", "manifest"}, {"compiled", "runtime"},
      {"runtime", "manifest"},  {"compiled", "manifest"}, {"compiled", "runtime"},
  };
  std::map<std::pair<std::string, std::string>, const ElementMarks*> first;
  for (const auto& [level, authority] : asked) {
    const ElementMarks* marks = &*elements.marksOf(level, authority);
    // The badge reached through the marks and the one asked for directly must be the same object,
    // so the two lookups may not keep separate badges for one pair.
    EXPECT_EQ(&*marks->Proof, &*elements.badgeOf(level, authority));
    EXPECT_EQ(*marks->Proof, presentationProofBadge(level, authority));
    // try_emplace leaves an existing entry alone, so `at` points to the marks seen the first time
    // this pair was asked for. On a first request it compares the pointer with itself.
    const auto [at, added] = first.try_emplace({level, authority}, marks);
    EXPECT_EQ(at->second, marks) << level << " " << authority;
  }
  // Six requests name three different pairs: compiled with manifest, compiled with runtime, and
  // runtime with manifest.
  EXPECT_EQ(first.size(), 3u);
}

// A structure of a kind alone is one for every element of the kind, whichever kinds come between.
TEST(ElementPresentations, OneStructurePerKindAlone) {
  const VornExecutionProjection p = smallProjection();
  ElementPresentations elements(p);
  // Nothing has been shared yet, so the lookup gives null. It finds structures and does not make
  // them, as the check of "absent" after the loop confirms once others exist.
  EXPECT_EQ(elements.kindOnlyStructure("node"), nullptr);
  std::map<std::string, const CanonicalStructure*> first;
  // "workload" comes twice in a row and again after "drift", so both a repeat of the last kind and
  // a return to an earlier one have to find the first structure.
  for (const char* kind : {"workload", "workload", "drift", "workload", "drift", "vorn"}) {
    CanonicalStructure structure;
    structure.Kind = kind;
    // `held` ends with each turn of the loop, while its address stays in `first`. Comparing it in
    // later turns makes sense because `elements` goes on holding the shared structure.
    const SharedOptional<CanonicalStructure> held = elements.shareStructure(structure);
    const CanonicalStructure* shared = &*held;
    const auto [at, added] = first.try_emplace(kind, shared);
    EXPECT_EQ(at->second, shared) << kind;
    ASSERT_NE(elements.kindOnlyStructure(kind), nullptr) << kind;
    EXPECT_EQ(&**elements.kindOnlyStructure(kind), shared) << kind;
  }
  EXPECT_EQ(elements.kindOnlyStructure("absent"), nullptr);
  // One with endpoints is its own.
  CanonicalStructure relationship;
  // The kind is one already shared, so the endpoint set next is the sole difference. If the kind
  // alone decided, this element would read a structure without its endpoint.
  relationship.Kind = "workload";
  relationship.FromCanonicalID = "a";
  const SharedOptional<CanonicalStructure> own = elements.shareStructure(relationship);
  EXPECT_NE(&*own, first["workload"]);
}

// An element named by stages that read it alike holds one proposition; every reference holds
// what its own stage kind makes of it, whichever stage named the element first.
TEST(BuildModel, ElementsReadAlikeHoldOneProposition) {
  // Two things are tested apart: that each reference's proposition is right for its stage, and
  // that equal ones are one object where the element is read alike. A wrongly shared proposition
  // would fail the first even if the second passed.
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan;
  plan.Request = {TraversalKind::Semantic, ""};
  // Positions matter, because the cases below name stages by index. Neighbours are chosen to be
  // read alike (Security and Economics at 0 and 1) or differently (RealizationTopology and Drift
  // at 2 and 3).
  const TraversalStageKind kinds[] = {
      TraversalStageKind::Security,          TraversalStageKind::Economics,
      TraversalStageKind::RealizationTopology, TraversalStageKind::Drift,
      TraversalStageKind::Drift,             TraversalStageKind::BoundedAdaptation,
      TraversalStageKind::StructuralRelationships, TraversalStageKind::WorkloadLifecycle,
      TraversalStageKind::ScopedExecution,   TraversalStageKind::ContinuedLife,
  };
  for (TraversalStageKind kind : kinds) {
    TraversalStage stage;
    stage.Kind = kind;
    // The same workload named with and without blanks, which makes parts of its own.
    stage.NodeIDs = {"workload:api", "vorn:edge", " workload:api "};
    stage.TransitionIDs = {"transition:scoped"};
    plan.Stages.push_back(stage);
  }
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  for (const Stage& stage : model->Stages) {
    for (const Reference& reference : stage.References) {
      // Builds the proposition anew from the stage kind and the finished reference, so that one
      // kept from an earlier stage of another kind would show. The Vorn in this projection authors
      // no drifts, so the model's drift table is empty and cannot make the two differ.
      EXPECT_EQ(reference.Proposition(), canonicalizeProposition(propositionForReference(stage.Kind, reference)))
          << stage.ID << " " << reference.ID();
    }
  }
  // `reference` is one index used in both stages: 0 is the plain "workload:api", 1 the Vorn's
  // node, 2 the workload named with blanks and 3 the transition. `shared` says whether the two
  // propositions must be the same object.
  struct Case {
    size_t stage;
    size_t other;
    size_t reference;
    bool shared;
  };
  const Case cases[] = {
      {0, 1, 0, true},   // a participant in security and in economics
      {1, 2, 0, true},   // and in the realization topology
      {1, 2, 1, false},  // the Vorn's own node is realized, not a participant there
      {2, 3, 0, false},  // a participant, then a drift row
      {3, 4, 0, true},   // two drift stages
      {5, 6, 0, true},   // parameters in two stages
      {8, 9, 0, true},   // a node in two lifecycle stages
  };
  for (const Case& c : cases) {
    const Reference& a = model->Stages[c.stage].References[c.reference];
    const Reference& b = model->Stages[c.other].References[c.reference];
    // Both propositions have to exist before the next line dereferences them; the message names
    // the stages, since the cases carry no name of their own.
    ASSERT_TRUE(a.Proposition().has_value() && b.Proposition().has_value()) << c.stage << " " << c.other;
    // Compares the outcome of an address test with the expectation, so a needless copy and an
    // unwanted sharing both fail. For the case 2, 3, 0 the workload is a participant first and a
    // drift row next, so the addresses must differ.
    EXPECT_EQ(&*a.Proposition() == &*b.Proposition(), c.shared) << c.stage << " " << c.other << " " << c.reference;
  }
}

// One element named by several stages is carried as one sorted list, and a stage's group holds
// the stage's own list: the model copies neither.
TEST(BuildModel, SharesEachElementsFieldsAndEachStagesReferences) {
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan = smallPlan();
  // Fills the empty stage with the first stage's two nodes in reverse order. The workload is then
  // reference 1 of stage 0 and reference 0 of stage 1, and in the latter it is named without
  // blanks.
  plan.Stages[1].NodeIDs = {"workload:api", "vorn:edge"};
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  const Reference& first = model->Stages[0].References[1];
  const Reference& again = model->Stages[1].References[0];
  ASSERT_EQ(first.CanonicalID(), " workload:api ");
  EXPECT_TRUE(first.Semantics().sharesWith(again.Semantics()));
  // An element named with the same text in two stages is one block of parts; named with
  // another text (the blanks trimmed) it is its own block, with the label and fields shared.
  EXPECT_EQ(&model->Stages[0].References[0].element(), &model->Stages[1].References[1].element());
  EXPECT_NE(&first.element(), &again.element());
  // Equal data pointers mean one text, not two equal ones. The label "api summary" had to be
  // trimmed out of the summary, so this also shows that the trimmed copy is made once for the
  // element, not once per spelling of its identifier.
  EXPECT_EQ(first.Label().data(), again.Label().data());
  EXPECT_EQ(first.Semantics(), (std::vector<SemanticField>{field("a", "1"), field("b", "2")}));
  EXPECT_TRUE(model->Stages[0].References[0].Semantics().sharesWith(model->Stages[1].References[1].Semantics()));
  for (const Stage& stage : model->Stages) {
    for (const Group& group : stage.Groups) EXPECT_TRUE(group.References.sharesWith(stage.References));
  }

  // A projection list already in order is the projection's own buffer; one out of order is
  // sorted into a list of the model's, leaving the projection's as it was.
  const projection::Node& vorn = p.Nodes[0];
  const Reference& vornReference = model->Stages[0].References[0];
  // The projection lists zone before intent, so the model needs a sorted list of its own. Sorting
  // in place would have changed the projection, which the next line rules out for the workload.
  EXPECT_FALSE(vornReference.Semantics().sharesWith(vorn.Semantics));
  EXPECT_EQ(p.Nodes[1].Semantics, (std::vector<SemanticField>{field("b", "2"), field("a", "1")}));
  // Assigning the list replaces the node's fields without moving the node, so `vorn` still refers
  // to it and now reads the sorted list. The second build can then take that buffer as it stands.
  p.Nodes[0].Semantics = {field("manifest.intent", "serve"), field("manifest.zone", "eu")};
  base::Result<Model> sorted = BuildModel(&p, &plan);
  ASSERT_TRUE(sorted.ok()) << sorted.error().message();
  EXPECT_TRUE(sorted->Stages[0].References[0].Semantics().sharesWith(vorn.Semantics));
  EXPECT_TRUE(sorted->Stages[1].References[1].Semantics().sharesWith(vorn.Semantics));

  // A copy of the model compares equal and stays apart from the original once changed.
  Model copy = *model;
  EXPECT_EQ(copy, *model);
  // edit() gives the copy a list of its own before the label is changed. Without that, the change
  // would reach the original through the shared list, and the two models would still compare
  // equal.
  copy.Stages[0].References.edit()[0].setLabel("changed");
  EXPECT_EQ(model->Stages[0].References[0].Label(), "Edge Vorn");
  EXPECT_FALSE(copy == *model);
}

// Every kind of element named again in a later stage holds the very parts its first stage
// finished, and they read as the parts a build naming it only there makes.
TEST(BuildModel, ElementsNamedAgainHoldTheirFinishedParts) {
  // The same elements are named under another stage kind, so what is reused has to be independent
  // of the kind. A second build with the repeated stage alone shows what those parts look like
  // when nothing was kept from before.
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan = smallPlan();
  TraversalStage again = plan.Stages[2];
  again.Kind = TraversalStageKind::Metrics;
  // Adds the diagnostic that the first stage named, so that this one stage covers all five kinds
  // of reference.
  again.DiagnosticCodes = {"phase3_x"};
  plan.Stages.push_back(again);
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  TraversalPlan alone = smallPlan();
  alone.Stages = {again};
  base::Result<Model> fresh = BuildModel(&p, &alone);
  ASSERT_TRUE(fresh.ok()) << fresh.error().message();

  const std::vector<Reference>& later = model->Stages[3].References;
  const std::vector<Reference>& made = fresh->Stages[0].References;
  ASSERT_EQ(later.size(), 6u);
  ASSERT_EQ(made.size(), later.size());
  for (size_t j = 0; j < later.size(); ++j) {
    // The first five references repeat stage 2 in the same order. The last, at index 5, is the
    // diagnostic, which was first named as reference 2 of stage 0.
    const Reference& first = j + 1 < later.size() ? model->Stages[2].References[j] : model->Stages[0].References[2];
    EXPECT_EQ(first.Kind(), later[j].Kind());
    // The same address proves that the finished block was taken over; the comparison after it,
    // with a block made by another build, proves that its content is right.
    EXPECT_EQ(&first.element(), &later[j].element()) << later[j].Kind();
    EXPECT_EQ(later[j].element(), made[j].element()) << later[j].Kind();
  }
  ASSERT_EQ(later[3].Kind(), kReferenceKindTransition);
  // Bounds and badge are looked at by name because two blocks lacking them would also compare
  // equal above.
  EXPECT_EQ(later[3].Bounds().size(), 1u);
  EXPECT_TRUE(later[5].Proof().has_value());
}

// A label that trimming leaves as it is, is the element's own text; one that trimming changes
// is a trimmed copy.
TEST(BuildModel, LabelsAreTheElementsOwnTextsWhereTrimmingKeepsThem) {
  VornExecutionProjection p = smallProjection();
  // "API" has no blanks around it, so trimming changes nothing and the label can be the node's own
  // text. The Vorn's padded name covers the other case.
  p.Nodes[1].Name = "API";
  TraversalPlan plan = smallPlan();
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  const Reference& vorn = model->Stages[0].References[0];
  const Reference& workload = model->Stages[0].References[1];
  EXPECT_EQ(vorn.Label(), "Edge Vorn");
  EXPECT_EQ(workload.Label(), "API");
  // The data pointers match only if no copy of the text was made; comparing the words would not
  // show that.
  EXPECT_EQ(workload.Label().data(), p.Nodes[1].Name.data());
  // A node without a name or summary is labelled by its identifier, the reference's own text.
  for (const Stage& stage : model->Stages) {
    for (const Reference& r : stage.References) {
      if (r.CanonicalID() != "drift:hot") continue;
      EXPECT_EQ(r.Label(), "drift:hot");
      // The fallback label is taken from the reference, so label and identifier are one text. Both
      // references of stage 2 that name this node pass through here.
      EXPECT_EQ(r.Label().data(), r.CanonicalID().data());
    }
  }
}

TEST(BuildModel, StructuresShareTheirTrimmedKindsAndEndpoints) {
  VornExecutionProjection p = smallProjection();
  // Unlike the fixture's relationship, this one has no blanks around its source, so neither its
  // kind nor its endpoints need a trimmed copy.
  p.Relationships.push_back({"relationship:vorn-edge:preserves:drift-hot", "structural", "preserves", "vorn:edge",
                             "drift:hot", "", proof()});
  TraversalPlan plan = smallPlan();
  plan.Stages[2].RelationshipIDs.push_back("relationship:vorn-edge:preserves:drift-hot");
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  // References 0 and 1 of this stage are the drift nodes, so the two relationships stand at 2 and
  // 3. The first has its source trimmed from " vorn:edge "; the second can use the projection's
  // texts as they are.
  const CanonicalStructure& first = *model->Stages[2].References[2].Structure();
  const CanonicalStructure& second = *model->Stages[2].References[3].Structure();
  EXPECT_EQ(first, (CanonicalStructure{"preserves", "vorn:edge", "workload:api", {}, {}}));
  EXPECT_EQ(second, (CanonicalStructure{"preserves", "vorn:edge", "drift:hot", {}, {}}));
  // A kind or endpoint trimming leaves as it is is the projection's own text, not a copy.
  EXPECT_EQ(second.Kind.data(), p.Relationships[1].Kind.data());
  EXPECT_EQ(second.FromCanonicalID.data(), p.Relationships[1].From.data());
  EXPECT_EQ(second.ToCanonicalID.data(), p.Relationships[1].To.data());
}

TEST(BuildDriftDomainTable, ReadsTheReflexProgramsDrifts) {
  struct Case {
    const char* name;
    std::vector<SemanticField> fields;
    std::vector<std::pair<std::string, std::string>> want;
  };
  // Name and domain are paired by the index in brackets, not by neighbouring rows: index 10 comes
  // before index 2 in the first case and each keeps its own domain. The third case shows that the
  // first drift of a name decides even without a domain: "hot" at index 0 has none, so "later" at
  // index 1 is not used and no entry results.
  const Case cases[] = {
      {"sorted by name, trimmed, position by position",
       {field("reflex_program.drifts[0].domain", " economics "), field("reflex_program.drifts[0].name", "cost_overrun"),
        field("reflex_program.drifts[10].domain", "serving"), field("reflex_program.drifts[10].name", "latency"),
        field("reflex_program.drifts[2].name", "fabric_degraded"), field("reflex_program.drifts[2].domain", "network")},
       {{"cost_overrun", "economics"}, {"fabric_degraded", "network"}, {"latency", "serving"}}},
      {"a drift without a domain or without a name gives no entry",
       {field("reflex_program.drifts[0].name", "quiet"), field("reflex_program.drifts[1].domain", "orphan"),
        field("reflex_program.drifts[2].name", " "), field("reflex_program.drifts[2].domain", "blank")},
       {}},
      {"the first drift of a name decides",
       {field("reflex_program.drifts[0].name", "hot"), field("reflex_program.drifts[1].domain", "later"),
        field("reflex_program.drifts[1].name", "hot")},
       {}},
      {"only the drift's own name and domain count",
       {field("reflex_program.drifts[0].meta.domain", "meta"), field("reflex_program.drifts[0].name", "hot"),
        field("reflex_program.drifts[x].domain", "bad"), field("manifest.telemetry.drift[0].domain", "manifest"),
        field("reflex_program.drifts[0].domainx", "near")},
       {}},
      // Keys in byte order are searched for the drifts' range rather than read one by one.
      {"keys in byte order around the drifts",
       {field("manifest.a", "x"), field("reflex_program.drifts", "x"),
        field("reflex_program.drifts[0].domain", "serving"), field("reflex_program.drifts[0].name", "latency"),
        field("reflex_program.drifts[1].domain", "cooling"), field("reflex_program.drifts[1].name", "hot"),
        field("reflex_program.drifts]", "x"), field("reflex_program.zz.drifts[2].name", "after")},
       {{"hot", "cooling"}, {"latency", "serving"}}},
      {"keys in byte order ending with a drift",
       {field("a", "x"), field("reflex_program.drifts[0].domain", "d"), field("reflex_program.drifts[0].name", "n")},
       {{"n", "d"}}},
      {"keys in byte order without a drift", {field("a", "x"), field("z", "y")}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildDriftDomainTable(c.fields).Entries, c.want) << c.name;
  }
  // A list of several runs of a table, the drifts starting inside a later run.
  auto fields = std::make_shared<projection::FieldTable>();
  // Eight rows in byte order, with the drift rows at 3 to 6. Drift 0 is named "n" and drift 1 "m",
  // so the expected table, sorted by name, puts them in the opposite order from the rows.
  const std::pair<const char*, const char*> rows[] = {
      {"a", "x"}, {"b", "y"}, {"c", "z"}, {"reflex_program.drifts[0].domain", "d"}, {"reflex_program.drifts[0].name", "n"},
      {"reflex_program.drifts[1].domain", "e"}, {"reflex_program.drifts[1].name", "m"}, {"reflex_program.z", "w"}};
  for (const auto& [key, value] : rows) {
    fields->appendRow(projection::FieldTable::Row{fields->addPath(key), fields->internValue(value), 0});
  }
  // Two runs cover rows 0 up to the split and from the split to the end. A split at 3 starts the
  // second run exactly on the first drift row, while 4 and 6 part a drift's domain from its name,
  // so the search has to carry on across the boundary.
  for (uint32_t split : {1u, 2u, 3u, 4u, 6u}) {
    const SemanticFieldList list(fields, {SemanticFieldList::Run{0, split, {}, true}, SemanticFieldList::Run{split, 8, {}, true}});
    EXPECT_EQ(buildDriftDomainTable(list).Entries, (std::vector<std::pair<std::string, std::string>>{{"m", "e"}, {"n", "d"}}))
        << split;
  }
  // The lookup takes the exact name: a capital letter or an unknown name gives an empty text, not
  // an error.
  DriftDomainTable table = buildDriftDomainTable(cases[0].fields);
  EXPECT_EQ(table.domainOf("fabric_degraded"), "network");
  EXPECT_EQ(table.domainOf("Fabric_degraded"), "");
  EXPECT_EQ(table.domainOf("absent"), "");
}

// Drift nodes do not carry their domain: the drift row of the model takes it from the Vorn's
// reflex program.
TEST(BuildModel, DriftRowsTakeTheirDomainFromTheVornsReflexProgram) {
  VornExecutionProjection p = smallProjection();
  // "hot" has a domain and "cold" has none, so the two drift nodes added below show a found domain
  // and a missing one.
  p.Nodes[0].Semantics = {field("reflex_program.drifts[0].domain", "gpu_compute"),
                          field("reflex_program.drifts[0].name", "hot"),
                          field("reflex_program.drifts[1].name", "cold")};
  // The node's name "hot" is what matches the program, not the identifier, which ends in
  // "hot-named" to keep the two apart.
  p.Nodes.push_back({"drift:hot-named", "drift", "hot", "", proof(), {field("when", "x > 1")}, {}});
  p.Nodes.push_back({"drift:cold", "drift", "cold", "", proof(), {}, {}});
  TraversalPlan plan = smallPlan();
  plan.Stages = {TraversalStage{}};
  plan.Stages[0].Kind = TraversalStageKind::Drift;
  plan.Stages[0].NodeIDs = {"drift:hot-named", "drift:cold"};
  base::Result<Model> model = BuildModel(&p, &plan);
  ASSERT_TRUE(model.ok()) << model.error().message();
  const std::vector<Reference>& references = model->Stages[0].References;
  ASSERT_EQ(references.size(), 2u);
  // The domain "gpu_compute" comes from the Vorn's fields and "x > 1" from the drift's own field
  // "when"; the name is the node's. The texts left empty have no source in this projection.
  EXPECT_EQ(*references[0].Proposition()->Observation(),
            (ObservationFacet{"hot", "", "", "", "gpu_compute", "", "", "x > 1"}));
  EXPECT_EQ(references[1].Proposition()->Observation()->Domain, "");
  // "cold" has no entry at all, as opposed to one with an empty domain. The table stays on the
  // model so that it can be consulted after the build.
  EXPECT_EQ(model->DriftDomains.Entries, (std::vector<std::pair<std::string, std::string>>{{"hot", "gpu_compute"}}));
}

// References resolved as they are appended read as those the label step resolves; once their
// elements' parts are kept, references naming those elements again take the kept parts whole.
TEST(ResolvedReferences, ReadAsReferencesResolvedInTheLabelStep) {
  const VornExecutionProjection p = smallProjection();
  ElementPresentations elements(p);
  const ReferenceResolver resolver(p);
  const std::vector<base::SharedText> nodes = {"vorn:edge", " workload:api ", "drift:hot"};
  const std::vector<base::SharedText> diagnostics = {"phase3_x"};
  // The rounds share `elements` but make new stages. In round 0 nothing is kept yet, so the parts
  // are made; in round 1 the references have to take over what round 0 stored.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // `found` has to stay parallel to the stage's references, since entry j belongs to reference
    // j. Both append calls therefore extend the same pair, and the labels are attached after the
    // last of them.
    Stage resolved;
    StageResolutions found;
    appendResolvedReferences(resolved, kReferenceKindNode, nodes, resolver, found, elements);
    appendResolvedReferences(resolved, kReferenceKindDiagnostic, diagnostics, resolver, found, elements);
    ASSERT_TRUE(attachResolvedLabels(&resolved, found, &elements).ok());
    // The second path appends references holding only kind and identifier, and the label step
    // resolves them itself. It must end with the same resolutions and equal references as the path
    // above.
    Stage labelled;
    appendTraversalReferences(labelled, kReferenceKindNode, nodes);
    appendTraversalReferences(labelled, kReferenceKindDiagnostic, diagnostics);
    StageResolutions labelledFound;
    ASSERT_TRUE(attachCanonicalLabels(&labelled, &p, &labelledFound, &elements).ok());
    ASSERT_EQ(found.size(), labelledFound.size());
    const std::vector<Reference>& references = resolved.References;
    for (size_t j = 0; j < found.size(); ++j) {
      EXPECT_EQ(found[j].ID, labelledFound[j].ID);
      // Both paths must lead to the same entry for an element. If they did not, parts kept through
      // one would go unnoticed by the other.
      EXPECT_EQ(&elements.of(found[j]), &elements.of(labelledFound[j]));
      EXPECT_EQ(references[j], labelled.References[j]);
      // The first round keeps each element's parts, as a build does at the end of a stage.
      if (round == 0) {
        elements.of(found[j]).Element = references[j].sharedElement();
      } else {
        // Holding the parts is a stronger claim than equality: the reference must have taken the
        // kept block instead of building an equal one.
        EXPECT_TRUE(holdsPartsOf(references[j], elements.of(found[j]).Element));
      }
    }
  }
  // The unknown node passes through the append without an error and is reported when labels are
  // attached, so a caller cannot treat appending as a check. The message says "authored_intent"
  // because that is the kind of a stage left at its defaults.
  Stage dangling;
  StageResolutions found;
  appendResolvedReferences(dangling, kReferenceKindNode, {"node:x"}, resolver, found, elements);
  EXPECT_EQ(attachResolvedLabels(&dangling, found, &elements).error().message(),
            "presentation label: stage \"authored_intent\" reference[0]: node \"node:x\" does not resolve to "
            "accepted projection");
}

TEST(BuildModel, VornAndInputErrors) {
  TraversalPlan emptyPlan;
  VornExecutionProjection p = smallProjection();
  EXPECT_EQ(BuildModel(nullptr, &emptyPlan).error().message(), "presentation build: projection is nil");
  EXPECT_EQ(BuildModel(&p, nullptr).error().message(), "presentation build: traversal plan is nil");

  VornExecutionProjection twoVorns = smallProjection();
  // Two Vorn nodes are an error even though their identifiers differ; the build does not pick the
  // first.
  twoVorns.Nodes.push_back({"vorn:other", "vorn", "", "", proof(), {}, {}});
  EXPECT_EQ(BuildModel(&twoVorns, &emptyPlan).error().message(),
            "presentation build: accepted projection contains multiple Vorn nodes");

  VornExecutionProjection noVorn = smallProjection();
  // The kind is compared exactly, so "Vorn" with a capital does not count, and the projection is
  // left with no Vorn node.
  noVorn.Nodes[0].Kind = "Vorn";
  EXPECT_EQ(BuildModel(&noVorn, &emptyPlan).error().message(),
            "presentation build: accepted projection contains no Vorn node");

  VornExecutionProjection blankID = smallProjection();
  // Blank counts as empty: a space and a tab give the same error as no identifier would.
  blankID.Nodes[0].ID = " \t";
  EXPECT_EQ(BuildModel(&blankID, &emptyPlan).error().message(),
            "presentation build: canonical Vorn node has empty ID");

  // White space around the Vorn's identifier is kept in the record; validation then looks the
  // trimmed identifier up exactly, which such a node does not bear.
  VornExecutionProjection spaced = smallProjection();
  spaced.Nodes[0].ID = " vorn:edge ";
  // This step alone succeeds, because it checks that the identifier is not blank but stores it
  // untrimmed. The failure comes later, from validation at the end of the full build.
  base::Result<Vorn> vorn = buildPresentationVorn(spaced);
  ASSERT_TRUE(vorn.ok());
  EXPECT_EQ(vorn->CanonicalID, " vorn:edge ");
  EXPECT_EQ(BuildModel(&spaced, &emptyPlan).error().message(),
            "presentation build: canonical reference validation: presentation canonical references: Vorn canonical "
            "ID \"vorn:edge\" does not resolve to accepted projection");

  base::Result<Model> ok = BuildModel(&p, &emptyPlan);
  ASSERT_TRUE(ok.ok()) << ok.error().message();
  // A plan without stages is valid. The composition still lists the Vorn, so its member list has
  // one entry while the model has no stages.
  EXPECT_EQ(ok->Composition.MemberIDs, std::vector<std::string>{"vorn-presentation:0"});
  EXPECT_TRUE(ok->Stages.empty());
}

TEST(BuildModel, DanglingReferenceFailsInTheLabelStep) {
  VornExecutionProjection p = smallProjection();
  TraversalPlan plan = smallPlan();
  // Added after the two drift nodes, it becomes reference[2]. The message quotes it without blanks
  // because the lookup trims first.
  plan.Stages[2].NodeIDs.push_back("  node:missing ");
  EXPECT_EQ(BuildModel(&p, &plan).error().message(),
            "presentation build: label presentation: presentation label: stage \"scoped_execution\" reference[2]: "
            "node \"node:missing\" does not resolve to accepted projection");

  // Starts again from a clean plan, since the missing node added above would still be there and a
  // different error could be reported.
  plan = smallPlan();
  // The blank code follows two nodes and so is reference[2] as well. It has a message of its own,
  // about an empty identifier, instead of being reported as not found.
  plan.Stages[0].DiagnosticCodes = {" "};
  EXPECT_EQ(BuildModel(&p, &plan).error().message(),
            "presentation build: label presentation: presentation label: stage \"drift\" reference[2]: "
            "\"diagnostic\" reference has empty canonical ID");
}

TEST(VisualPresentation, RolesAndEmphasisCoverEveryStageKind) {
  int focus = 0;
  for (TraversalStageKind kind : projection::allTraversalStageKinds()) {
    // "participant" must not come out for any listed stage kind, so a kind added without a role of
    // its own would be caught here if that is what it falls back to.
    EXPECT_NE(visualRoleForStage(kind), "participant") << projection::traversalStageKindName(kind);
    if (emphasisForStage(kind) == "focus") ++focus;
  }
  // The count covers the complete list of kinds, so adding a focus kind, or moving one between
  // focus and context, means changing this number on purpose.
  EXPECT_EQ(focus, 19);
  EXPECT_EQ(visualRoleForStage(TraversalStageKind::BoundedAdaptation), "reflex");
  EXPECT_EQ(visualRoleForStage(TraversalStageKind::ContinuityRelationships), "continuity");
  EXPECT_EQ(emphasisForStage(TraversalStageKind::ContinuityRelationships), "context");
  EXPECT_EQ(visualRoleForStage(TraversalStageKind::Economics), "economics");
}

TEST(VisualPresentation, StepErrors) {
  // Where both arguments are null, as in several calls below, the stage is checked first and names
  // the error. The second call of each pair then passes a stage to reach the check of the
  // projection.
  EXPECT_EQ(assignVisualPresentation(nullptr).error().message(), "presentation visual: stage is nil");
  Stage stage;
  // Sequence numbers start at 1, so a counter at zero is refused. In the first call it does not
  // matter, since the missing stage is reported earlier.
  int64_t zero = 0;
  EXPECT_EQ(assignPresentationSequence(nullptr, &zero).error().message(), "presentation sequence: stage is nil");
  EXPECT_EQ(assignPresentationSequence(&stage, nullptr).error().message(),
            "presentation sequence: next sequence is nil");
  EXPECT_EQ(assignPresentationSequence(&stage, &zero).error().message(),
            "presentation sequence: next sequence must be positive");
  EXPECT_EQ(attachStagePropositions(nullptr).error().message(), "presentation proposition: stage is nil");
  EXPECT_EQ(attachCanonicalLabels(nullptr, nullptr).error().message(), "presentation label: stage is nil");
  EXPECT_EQ(attachCanonicalLabels(&stage, nullptr).error().message(), "presentation label: projection is nil");
  EXPECT_EQ(attachCanonicalProofBadges(nullptr, nullptr).error().message(), "presentation proof: stage is nil");
  EXPECT_EQ(attachCanonicalProofBadges(&stage, nullptr).error().message(), "presentation proof: projection is nil");
  EXPECT_EQ(attachCanonicalSemantics(nullptr, nullptr).error().message(), "presentation semantics: stage is nil");
  EXPECT_EQ(attachCanonicalSemantics(&stage, nullptr).error().message(), "presentation semantics: projection is nil");
}

// Makes a reference with a kind and an identifier and nothing else, which is enough for the
// lookups. Neither text is checked here, so tests can pass blanks and unknown kinds.
Reference ref(std::string kind, std::string id) {
  Reference r;
  r.setKind(std::move(kind));
  r.setCanonicalID(std::move(id));
  return r;
}

TEST(ReferenceLookups, LabelProofAndValidationWordings) {
  VornExecutionProjection p = smallProjection();
  // A label starting with "=" is a success, and the rest is the expected label; without it, the
  // text is an error message. An empty `proof` means that both the proof lookup and the validation
  // succeed, so `validation` is not read then.
  struct Case {
    Reference reference;
    std::string label;
    std::string proof;
    std::string validation;
  };
  // The lookups word some errors differently. For the kind "Node" the label lookup says the
  // identifier does not resolve, while the others call the kind unsupported; for an unknown
  // diagnostic, the label lookup leaves out the word "code".
  const Case cases[] = {
      {ref("node", " "), "\"node\" reference has empty canonical ID", "\"node\" reference has empty canonical ID",
       "\"node\" reference has empty canonical ID"},
      {ref("node", " node:x "), "node \"node:x\" does not resolve to accepted projection",
       "node \"node:x\" does not resolve to accepted projection",
       "node \"node:x\" does not resolve to accepted projection"},
      {ref("loop", "loop:x"), "loop \"loop:x\" does not resolve to accepted projection",
       "loop \"loop:x\" does not resolve to accepted projection",
       "loop \"loop:x\" does not resolve to accepted projection"},
      {ref("diagnostic", "code_x"), "diagnostic \"code_x\" does not resolve to accepted projection",
       "diagnostic code \"code_x\" does not resolve to accepted projection",
       "diagnostic code \"code_x\" does not resolve to accepted projection"},
      {ref("Node", "vorn:edge"), "Node \"vorn:edge\" does not resolve to accepted projection",
       "unsupported reference kind \"Node\"", "unsupported reference kind \"Node\""},
      {ref("diagnostic", "phase3_x"), "=phase3_x", "", ""},
      {ref("node", " drift:hot "), "=drift:hot", "", ""},
      {ref("loop", "loop:continuity"), "=continuity", "", ""},
  };
  for (const Case& c : cases) {
    base::Result<std::string> label = canonicalLabelForReference(p, c.reference);
    if (c.label[0] == '=') {
      ASSERT_TRUE(label.ok()) << label.error().message();
      EXPECT_EQ(*label, c.label.substr(1));
    } else {
      EXPECT_EQ(label.error().message(), c.label);
    }
    base::Result<projection::Proof> proofResult = canonicalProofForReference(&p, c.reference);
    base::Status valid = ValidateReference(&p, c.reference);
    if (c.proof.empty()) {
      EXPECT_TRUE(proofResult.ok());
      EXPECT_TRUE(valid.ok());
    } else {
      EXPECT_EQ(proofResult.error().message(), c.proof);
      EXPECT_EQ(valid.error().message(), c.validation);
    }
  }
  EXPECT_EQ(canonicalProofForReference(nullptr, ref("node", "x")).error().message(), "projection is nil");
  EXPECT_EQ(ValidateReference(nullptr, ref("node", "x")).error().message(), "reference projection is nil");
  // The first of two diagnostics with one code answers.
  EXPECT_EQ(canonicalProofForReference(&p, ref("diagnostic", "phase3_x"))->Level, "manifest_projected");
  // The level keeps its blanks and the label is the same text trimmed, which is why " a " yields
  // the label "a".
  EXPECT_EQ(presentationProofBadge(" a ", "b"), (ProofBadge{" a ", "b", "a"}));
  EXPECT_TRUE(projectionContainsNode(p, " vorn:edge "));
  EXPECT_FALSE(projectionContainsDiagnosticCode(p, "nope"));
}

TEST(ReferenceLookups, CarriageErrors) {
  VornExecutionProjection p = smallProjection();
  EXPECT_EQ(canonicalSemanticsForReference(nullptr, ref("node", "x")).error().message(), "projection is nil");
  EXPECT_EQ(canonicalStructureForReference(&p, ref("Node", "vorn:edge")).error().message(),
            "unsupported reference kind \"Node\"");
  EXPECT_EQ(canonicalStructureForReference(&p, ref("relationship", "r")).error().message(),
            "relationship \"r\" does not resolve to accepted projection");
  // This lookup serves transitions alone, and its message names the kind without quotation marks,
  // unlike the other messages for an empty identifier.
  EXPECT_EQ(canonicalBoundsForReference(p, ref("transition", " ")).error().message(),
            "transition reference has empty canonical ID");
  EXPECT_EQ(canonicalBoundsForReference(p, ref("transition", " t ")).error().message(),
            "transition \"t\" does not resolve to accepted projection");
  Stage stage;
  stage.Kind = TraversalStageKind::Signals;
  // The first reference resolves and the second does not, so the error has to carry index 1 and
  // the stage kind to tell which one failed.
  stage.References = {ref("node", "vorn:edge"), ref("loop", "nope")};
  EXPECT_EQ(attachCanonicalSemantics(&stage, &p).error().message(),
            "presentation semantics: stage \"signals\" reference[1]: loop \"nope\" does not resolve to accepted "
            "projection");
}

TEST(ReferenceLookups, CloneSemanticFieldsOrder) {
  // Keys compare by byte, not by number: '.' comes before '[' and '[' before '_', and "a[10]"
  // precedes "a[1]" because '0' is less than ']'. Equal keys are ordered by value, then by their
  // joined value lists, so "k" with "u" comes before "k" with "v", and an empty list before a
  // filled one.
  std::vector<SemanticField> fields = {
      field("a_b", "1"),          field("a.b", "1"),          field("a[2]", "1"),
      field("a[1]", "1"),         field("a[10]", "1"),        field("k", "v", {"a", "c"}),
      field("k", "v", {"a", "b"}), field("k", "v"),           field("k", "u"),
      field("s", "", {std::string("a\0b", 3), "x"}), field("s", "", {"a", "b", "x"}),
  };
  std::vector<SemanticField> sorted = cloneSemanticFields(fields);
  std::vector<std::string> got;
  // Writes the last value of the list, which is enough to tell the "k" rows apart. The two "s"
  // rows both end in "x" and look alike here, so their order is checked through the list sizes
  // further down.
  for (const auto& f : sorted) got.push_back(f.Key.str() + "=" + f.Value.str() + "/" + (f.Values.empty() ? "" : f.Values.back().str()));
  EXPECT_EQ(got, (std::vector<std::string>{"a.b=1/", "a[10]=1/", "a[1]=1/", "a[2]=1/", "a_b=1/", "k=u/", "k=v/",
                                           "k=v/b", "k=v/c", "s=/x", "s=/x"}));
  // Values a\0b and a, b join to the same text, so those two fields keep their input order.
  EXPECT_EQ(sorted[9].Values.size(), 2u);
  EXPECT_EQ(sorted[10].Values.size(), 3u);
  // The sort worked on a copy: the first input field is still "a_b", which the sorted list puts
  // fifth.
  EXPECT_EQ(fields[0].Key, "a_b");
}

// One stage with one node is enough to have a stage list and a group list to damage. The model is
// returned by value, so the tests own it.
Model modelWithOneStage(const VornExecutionProjection& p) {
  TraversalPlan plan;
  TraversalStage stage;
  stage.Kind = TraversalStageKind::Diagnostics;
  stage.NodeIDs = {"vorn:edge"};
  plan.Stages = {stage};
  base::Result<Model> built = BuildModel(&p, &plan);
  EXPECT_TRUE(built.ok());
  return *built;
}

TEST(ValidateCanonicalReferences, HandBrokenModels) {
  VornExecutionProjection p = smallProjection();
  Model good = modelWithOneStage(p);
  EXPECT_TRUE(ValidateCanonicalReferences(&good, &p).ok());
  EXPECT_EQ(ValidateCanonicalReferences(nullptr, &p).error().message(),
            "presentation canonical references: model is nil");
  EXPECT_EQ(ValidateCanonicalReferences(&good, nullptr).error().message(),
            "presentation canonical references: projection is nil");

  // `breakIt` is a plain function pointer, which the lambdas convert to because they capture
  // nothing.
  struct Case {
    void (*breakIt)(Model&);
    std::string want;
  };
  // The stage's list and the group's list are validated separately. Editing one detaches it from
  // the other, so the last case leaves the stage's references valid and the message has to name
  // the group. An unresolved Vorn and one that resolves to a node of another kind also get
  // different messages.
  const Case cases[] = {
      {[](Model& m) { m.Vorn.CanonicalID = " "; }, "presentation canonical references: Vorn has empty canonical ID"},
      {[](Model& m) { m.Vorn.CanonicalID = " vorn:gone "; },
       "presentation canonical references: Vorn canonical ID \"vorn:gone\" does not resolve to accepted projection"},
      {[](Model& m) { m.Vorn.CanonicalID = "workload:api"; },
       "presentation canonical references: Vorn canonical ID \"workload:api\" resolves to node kind \"workload\", "
       "want \"vorn\""},
      {[](Model& m) { m.Stages[0].References.edit()[0].setCanonicalID("node:gone"); },
       "presentation canonical references: stage[0] \"diagnostics\" reference[0]: node \"node:gone\" does not "
       "resolve to accepted projection"},
      {[](Model& m) { m.Stages[0].Groups[0].References.edit()[0].setKind("edge"); },
       "presentation canonical references: stage[0] \"diagnostics\" group[0] \"stage:0:diagnostics:group:0\" "
       "reference[0]: unsupported reference kind \"edge\""},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the damage from adding up. The lists start out shared with
    // `good`, but edit() separates them before anything is written.
    Model broken = good;
    c.breakIt(broken);
    base::Status status = ValidateCanonicalReferences(&broken, &p);
    ASSERT_FALSE(status.ok()) << c.want;
    EXPECT_EQ(status.error().message(), c.want);
  }
}

}  // namespace
}  // namespace vorn::presentation
