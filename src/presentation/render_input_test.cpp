/*
 * Checks which composition NewRenderInput attaches for each render kind and that the other
 * composition pointers stay null. The models are filled with just the traversal kind and the
 * stages a composition needs. Several checks compare addresses, which shows that the input and its
 * compositions point into the caller's model.
 */
#include "presentation/render_input.h"

#include <gtest/gtest.h>

#include "presentation/adaptation/adaptation_composition.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/life/life_composition.h"

namespace vorn::presentation {
namespace {

using projection::TraversalKind;

// Also covers the null model, which must give an error before anything is read from it.
TEST(RenderInput, PrimaryKindsCarryNoComposition) {
  EXPECT_EQ(NewRenderInput(nullptr).error().message(), "presentation render: model is nil");
  for (TraversalKind kind : {TraversalKind::Semantic, TraversalKind::Lifecycle, TraversalKind::Relationships}) {
    Model model;
    model.Traversal.Kind = kind;
    base::Result<RenderInput> input = NewRenderInput(&model);
    ASSERT_TRUE(input.ok()) << input.error().message();
    // For these three kinds the render kind and the traversal kind share one name; Proof, by
    // contrast, becomes Focused.
    EXPECT_EQ(renderKindName(input->Kind), projection::traversalKindName(kind));
    EXPECT_EQ(input->Model, &model);
    EXPECT_EQ(input->Life, nullptr);
    EXPECT_EQ(input->Adaptation, nullptr);
    EXPECT_EQ(input->Focused, nullptr);
  }
}

TEST(RenderInput, FocusedCarriesItsComposition) {
  Model model;
  model.Traversal.Kind = TraversalKind::Proof;
  model.Stages.resize(1);
  // The proof traversal takes its entrance from a stage of this kind, so one stage is enough for
  // the build to succeed.
  model.Stages[0].Kind = projection::TraversalStageKind::ProofRelationships;
  base::Result<RenderInput> input = NewRenderInput(&model);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->Kind, RenderKind::Focused);
  ASSERT_NE(input->Focused, nullptr);
  EXPECT_EQ(input->Focused->Kind, TraversalKind::Proof);
  // The entrance is the model's own stage, not a copy, so resizing Stages after the build would
  // leave this pointer dangling.
  EXPECT_EQ(input->Focused->Entrance, &model.Stages[0]);
  EXPECT_EQ(input->Life, nullptr);
  EXPECT_EQ(input->Adaptation, nullptr);
}

// The model has no stages, so the focused build finds no entrance. The exact message shows that
// NewRenderInput adds no prefix of its own.
TEST(RenderInput, FocusedCompositionErrorPassesUnchanged) {
  Model model;
  model.Traversal.Kind = TraversalKind::Drift;
  EXPECT_EQ(NewRenderInput(&model).error().message(),
            "presentation focused composition: traversal \"drift\" has no authoritative entrance");
}

// Life needs no stages: an empty model still yields a composition with a synthesis.
TEST(RenderInput, LifeCarriesItsComposition) {
  Model model;
  model.Traversal.Kind = TraversalKind::Life;
  base::Result<RenderInput> input = NewRenderInput(&model);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->Kind, RenderKind::Life);
  ASSERT_NE(input->Life, nullptr);
  EXPECT_TRUE(input->Life->Synthesis.has_value());
  EXPECT_EQ(input->Adaptation, nullptr);
  EXPECT_EQ(input->Focused, nullptr);
}

TEST(RenderInput, AdaptationCarriesItsComposition) {
  Model model;
  model.Traversal.Kind = TraversalKind::Adaptation;
  // Both stages are set up before the build, because the composition keeps their addresses.
  model.Stages.resize(2);
  model.Stages[0].Kind = projection::TraversalStageKind::Drift;
  model.Stages[1].Kind = projection::TraversalStageKind::ReflexBehavior;
  base::Result<RenderInput> input = NewRenderInput(&model);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->Kind, RenderKind::Adaptation);
  ASSERT_NE(input->Adaptation, nullptr);
  // Each stage is found by its kind and lands in its own field: Drift in Drift, ReflexBehavior in
  // ReflexEvaluation.
  EXPECT_EQ(input->Adaptation->Drift, &model.Stages[0]);
  EXPECT_EQ(input->Adaptation->ReflexEvaluation, &model.Stages[1]);
  EXPECT_TRUE(input->Adaptation->Stories.empty());
  EXPECT_EQ(input->Life, nullptr);
  EXPECT_EQ(input->Focused, nullptr);
}

}  // namespace
}  // namespace vorn::presentation
