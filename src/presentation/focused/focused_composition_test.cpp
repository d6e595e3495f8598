/*
 * Checks the fixed lens records and the building of a composition: its errors, entrance, stage
 * order, context slots, paths and selector. Most models carry nothing but a traversal kind and
 * stage kinds, so a result depends on the order of stages alone; the path test adds a node. Stages
 * are compared by address, which is why each model is a local that lives as long as the
 * composition made from it.
 */
#include "presentation/focused/focused_composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/focused/focused_economic_walk.h"
#include "presentation/focused/focused_paths.h"

namespace vorn::presentation {
namespace {

using projection::TraversalKind;
using projection::TraversalStageKind;

// The lenses are written out by hand instead of being counted from the enum, so the tests do not
// lean on the contiguous order that the code under test relies on. A new lens has to be added here
// to be covered by the loops below.
const TraversalKind kLenses[] = {
    TraversalKind::Objective,   TraversalKind::Workload,   TraversalKind::Evidence, TraversalKind::Drift,
    TraversalKind::Reflex,      TraversalKind::Continuity, TraversalKind::Recovery, TraversalKind::Resources,
    TraversalKind::Policy,      TraversalKind::Economics,  TraversalKind::Security, TraversalKind::Proof,
    TraversalKind::Diagnostics,
};

// The stages get a kind and no references. Position i of the argument becomes stage i of the
// model, which lets the cases name expected stages by index.
Model modelOf(TraversalKind kind, std::vector<TraversalStageKind> stages) {
  Model model;
  model.Traversal.Kind = kind;
  for (TraversalStageKind stageKind : stages) {
    Stage stage;
    stage.Kind = stageKind;
    model.Stages.push_back(stage);
  }
  return model;
}

// The records are constant texts that the golden cases print whole; what is checked here is
// what holds of every record, so that a record filed under another lens or a copied text shows.
TEST(FocusedPerspectiveSpec, EveryLensHasARecordOfItsOwn) {
  // These sets live across all lenses, and a text used twice makes its second insert report false.
  // They can hold views after each record goes out of scope because the texts are constants of the
  // program.
  std::set<std::string_view> entrances;
  std::set<std::string_view> boundaries;
  std::set<std::string_view> diagrams;
  for (TraversalKind kind : kLenses) {
    const std::string_view word = projection::traversalKindName(kind);
    SCOPED_TRACE(std::string(word));
    ASSERT_TRUE(isFocusedLens(kind));
    const FocusedPerspectiveSpec perspective = focusedPerspectiveSpec(kind);
    EXPECT_EQ(perspective.Kind, kind);
    std::string title(word);
    // The shift works for lower-case ASCII letters only: 'd' - 'a' + 'A' is 'D', so "drift"
    // becomes "DRIFT". A lens name with a hyphen or digit would be changed into some other
    // character and fail the title comparison.
    for (char& ch : title) ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(perspective.Title, title);
    EXPECT_EQ(perspective.AtAGlanceTitle, title + " AT A GLANCE");

    EXPECT_TRUE(perspective.EntranceMeaning.starts_with("Enter Vorn life through ")) << perspective.EntranceMeaning;
    EXPECT_TRUE(perspective.EntranceMeaning.ends_with(".")) << perspective.EntranceMeaning;
    // The boundary says what the lens's own subject is not.
    std::string subject(word);
    // Only the first letter is raised, so "workload" is looked for as "Workload". The search
    // respects case but accepts a longer word, which is how "Workloads are execution surfaces"
    // satisfies it.
    subject[0] = title[0];
    EXPECT_NE(perspective.MentalModelBoundary.find(subject), std::string_view::npos) << perspective.MentalModelBoundary;
    EXPECT_TRUE(perspective.MentalModelBoundary.ends_with(".")) << perspective.MentalModelBoundary;

    // The diagram is whole lines that open at two spaces and end on a step, not on a connector:
    // the close every lens shares starts with one.
    const std::string_view diagram = perspective.AtAGlanceDiagram;
    ASSERT_TRUE(diagram.starts_with("  ")) << diagram;
    EXPECT_TRUE(diagram[2] >= 'A' && diagram[2] <= 'Z') << diagram;
    // This one is fatal because the loop below cuts off the last byte on the assumption that it is
    // the newline.
    ASSERT_TRUE(diagram.ends_with("\n")) << diagram;
    std::string_view previous;
    // The final newline is removed before splitting so that it does not count as an empty last
    // line, which the blank-line check would reject.
    for (std::string_view line : base::split(diagram.substr(0, diagram.size() - 1), "\n")) {
      EXPECT_FALSE(base::trimSpace(line).empty()) << diagram;
      EXPECT_FALSE(line.ends_with(" ")) << line;
      // An arrow head needs a bar directly above it in the same column. The previous line starts
      // out empty, so a diagram that opened with an arrow head would fail too.
      if (line == "          ▼") {
        EXPECT_EQ(previous, "          │") << diagram;
      }
      previous = line;
    }
    // After the loop this is the diagram's last line, so both kinds of connector are ruled out as
    // an ending.
    EXPECT_NE(previous, "          │");
    EXPECT_NE(previous, "          ▼");

    EXPECT_TRUE(entrances.insert(perspective.EntranceMeaning).second);
    EXPECT_TRUE(boundaries.insert(perspective.MentalModelBoundary).second);
    EXPECT_TRUE(diagrams.insert(diagram).second);
  }
  // The unfocused kinds, and the number 200 cast to a kind, must all give the default record. The
  // number shows that the lookup is bounded by range and does not merely exclude known names.
  for (TraversalKind kind : {TraversalKind::Life, TraversalKind::Semantic, TraversalKind::Relationships,
                             TraversalKind::Lifecycle, TraversalKind::Adaptation, static_cast<TraversalKind>(200)}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_FALSE(isFocusedLens(kind));
    const FocusedPerspectiveSpec none = focusedPerspectiveSpec(kind);
    EXPECT_EQ(none.Kind, TraversalKind::Life);
    EXPECT_TRUE(none.Title.empty());
    EXPECT_TRUE(none.AtAGlanceDiagram.empty());
  }
}

TEST(BuildFocusedComposition, Errors) {
  EXPECT_EQ(BuildFocusedComposition(nullptr).error().message(), "presentation focused composition: model is nil");
  for (TraversalKind kind : {TraversalKind::Life, TraversalKind::Semantic, TraversalKind::Relationships,
                             TraversalKind::Lifecycle, TraversalKind::Adaptation}) {
    // One stage is supplied so that the traversal kind is the only reason left for the failure.
    Model model = modelOf(kind, {TraversalStageKind::AuthoredIntent});
    EXPECT_EQ(BuildFocusedComposition(&model).error().message(), "presentation focused composition: traversal kind \"" +
                                                                     std::string(projection::traversalKindName(kind)) +
                                                                     "\" is not focused");
  }
  for (TraversalKind kind : kLenses) {
    // Diagnostics is the one lens that succeeds without stages, so it has its own test.
    if (kind == TraversalKind::Diagnostics) continue;
    Model model = modelOf(kind, {});
    EXPECT_EQ(BuildFocusedComposition(&model).error().message(), "presentation focused composition: traversal \"" +
                                                                     std::string(projection::traversalKindName(kind)) +
                                                                     "\" has no authoritative entrance");
  }
}

// Without diagnostic conditions the diagnostics plan has no stage: the lens still has its view.
TEST(BuildFocusedComposition, DiagnosticsWithoutStagesHasNoEntrance) {
  Model model = modelOf(TraversalKind::Diagnostics, {});
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok()) << composition.error().message();
  EXPECT_EQ(composition->Kind, TraversalKind::Diagnostics);
  EXPECT_EQ(composition->Entrance, nullptr);
  EXPECT_TRUE(composition->Stages.empty());
  EXPECT_TRUE(composition->Paths.empty());
}

TEST(BuildFocusedComposition, EntranceStagesAndContextSlots) {
  using K = TraversalStageKind;
  struct Case {
    std::string name;
    TraversalKind lens;
    std::vector<K> stages;
    // Expected stage index of each slot, -1 for absent: healthy envelope, reflex safety,
    // readiness continuity, acceptance, recovery hold, continued life.
    std::vector<int> slots;
  };
  // Expected indexes count from the entrance at 0. In the recovery row, stage 0 is a RecoveryHold
  // but only enters, so that slot expects stage 2. In the row with two envelopes, stage 1 is
  // replaced by stage 3, and the Drift at 2 appears in no slot.
  const Case cases[] = {
      {"entrance only", TraversalKind::Drift, {K::Drift}, {-1, -1, -1, -1, -1, -1}},
      {"recovery entrance is not the recovery slot",
       TraversalKind::Recovery,
       {K::RecoveryHold, K::Acceptance, K::RecoveryHold, K::ContinuedLife},
       {-1, -1, -1, 1, 2, 3}},
      {"continuity entrance leaves its slot absent",
       TraversalKind::Continuity,
       {K::ReadinessContinuity, K::HealthyEnvelope, K::ReflexSafety},
       {1, 2, -1, -1, -1, -1}},
      {"the later of two stages of one kind wins",
       TraversalKind::Objective,
       {K::Objectives, K::HealthyEnvelope, K::Drift, K::HealthyEnvelope, K::ReadinessContinuity},
       {3, -1, 4, -1, -1, -1}},
      {"authored intent entrance of a lens without entrance nodes",
       TraversalKind::Security,
       {K::AuthoredIntent, K::Acceptance, K::ContinuedLife, K::Acceptance},
       {-1, -1, -1, 3, -1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = modelOf(c.lens, c.stages);
    base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
    ASSERT_TRUE(composition.ok()) << composition.error().message();
    EXPECT_EQ(composition->Kind, c.lens);
    // Address equality proves that the composition points into this model and holds no copy of the
    // stage.
    EXPECT_EQ(composition->Entrance, &model.Stages[0]);
    ASSERT_EQ(composition->Stages.size(), model.Stages.size());
    for (size_t i = 0; i < model.Stages.size(); ++i) EXPECT_EQ(composition->Stages[i], &model.Stages[i]);
    const FocusedExecutionContext& context = composition->Context;
    // The order here must match the order of the expected indexes in each case, since the two are
    // compared by position.
    const Stage* slots[] = {context.HealthyEnvelope, context.ReflexSafety, context.ReadinessContinuity,
                            context.Acceptance,      context.RecoveryHold, context.ContinuedLife};
    for (size_t i = 0; i < 6; ++i) {
      const Stage* want = c.slots[i] < 0 ? nullptr : &model.Stages[static_cast<size_t>(c.slots[i])];
      EXPECT_EQ(slots[i], want) << "slot " << i;
    }
  }
}

TEST(BuildFocusedComposition, ProofAndDiagnosticsBuildNoPaths) {
  for (TraversalKind kind : {TraversalKind::Proof, TraversalKind::Diagnostics}) {
    // Each lens gets an entrance kind of its own and a node in it, so the empty path list follows
    // from the lens and not from a lack of nodes.
    Model model = modelOf(kind, {kind == TraversalKind::Proof ? TraversalStageKind::ProofRelationships
                                                              : TraversalStageKind::Diagnostics});
    Reference node;
    node.setKind("node");
    node.setCanonicalID("vorn:a");
    node.setStructure(CanonicalStructure{});
    node.editStructure()->Kind = "vorn";
    model.Stages[0].References.push_back(node);
    base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
    ASSERT_TRUE(composition.ok());
    EXPECT_EQ(composition->Entrance, &model.Stages[0]);
    EXPECT_TRUE(composition->Paths.empty());
  }
  // The recovery lens over the same stage starts a path at the node.
  Model model = modelOf(TraversalKind::Recovery, {TraversalStageKind::AuthoredIntent});
  Reference node;
  node.setKind("node");
  node.setCanonicalID("vorn:a");
  node.setStructure(CanonicalStructure{});
  node.editStructure()->Kind = "vorn";
  model.Stages[0].References.push_back(node);
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok());
  ASSERT_EQ(composition->Paths.size(), 1u);
  // The path holds its own copy of the reference, so it is compared by value where stages are
  // compared by address.
  EXPECT_EQ(composition->Paths[0].Entrance, node);
}

TEST(BuildFocusedComposition, KeepsTheSelectorAsHeld) {
  Model model = modelOf(TraversalKind::Workload, {TraversalStageKind::ExecutionSurfaces});
  // Spaces at both ends make any trimming on the way into the composition visible.
  model.Traversal.Selector = " Inference Engine ";
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok());
  EXPECT_EQ(composition->Selector, " Inference Engine ");
  EXPECT_EQ(composition->Spec.Title, "WORKLOAD");
}

}  // namespace
}  // namespace vorn::presentation
