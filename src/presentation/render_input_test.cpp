#include "presentation/render_input.h"

#include <gtest/gtest.h>

#include "presentation/adaptation/adaptation_composition.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/life/life_composition.h"
#include "presentation/rich/rich_pattern.h"

namespace vorn::presentation {
namespace {

using projection::TraversalKind;

TEST(RenderInput, RenderKindOfEveryTraversalKind) {
  struct Case {
    TraversalKind kind;
    RenderKind want;
  };
  const Case cases[] = {
      {TraversalKind::Life, RenderKind::Life},           {TraversalKind::Semantic, RenderKind::Semantic},
      {TraversalKind::Relationships, RenderKind::Relationships}, {TraversalKind::Lifecycle, RenderKind::Lifecycle},
      {TraversalKind::Adaptation, RenderKind::Adaptation}, {TraversalKind::Objective, RenderKind::Focused},
      {TraversalKind::Workload, RenderKind::Focused},    {TraversalKind::Evidence, RenderKind::Focused},
      {TraversalKind::Drift, RenderKind::Focused},       {TraversalKind::Reflex, RenderKind::Focused},
      {TraversalKind::Continuity, RenderKind::Focused},  {TraversalKind::Recovery, RenderKind::Focused},
      {TraversalKind::Resources, RenderKind::Focused},   {TraversalKind::Policy, RenderKind::Focused},
      {TraversalKind::Economics, RenderKind::Focused},   {TraversalKind::Security, RenderKind::Focused},
      {TraversalKind::Proof, RenderKind::Focused},       {TraversalKind::Diagnostics, RenderKind::Focused},
  };
  for (const Case& c : cases) {
    base::Result<RenderKind> kind = renderKindForTraversal(c.kind);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(*kind, c.want) << projection::traversalKindName(c.kind);
  }
}

TEST(RenderInput, PrimaryKindsCarryNoComposition) {
  EXPECT_EQ(NewRenderInput(nullptr).error().message(), "presentation render: model is nil");
  for (TraversalKind kind : {TraversalKind::Semantic, TraversalKind::Lifecycle, TraversalKind::Relationships}) {
    Model model;
    model.Traversal.Kind = kind;
    base::Result<RenderInput> input = NewRenderInput(&model);
    ASSERT_TRUE(input.ok()) << input.error().message();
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
  model.Stages[0].Kind = projection::TraversalStageKind::ProofRelationships;
  base::Result<RenderInput> input = NewRenderInput(&model);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->Kind, RenderKind::Focused);
  ASSERT_NE(input->Focused, nullptr);
  EXPECT_EQ(input->Focused->Kind, TraversalKind::Proof);
  EXPECT_EQ(input->Focused->Entrance, &model.Stages[0]);
  EXPECT_EQ(input->Life, nullptr);
  EXPECT_EQ(input->Adaptation, nullptr);
}

TEST(RenderInput, FocusedCompositionErrorPassesUnchanged) {
  Model model;
  model.Traversal.Kind = TraversalKind::Drift;
  EXPECT_EQ(NewRenderInput(&model).error().message(),
            "presentation focused composition: traversal \"drift\" has no authoritative entrance");
}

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
  model.Stages.resize(2);
  model.Stages[0].Kind = projection::TraversalStageKind::Drift;
  model.Stages[1].Kind = projection::TraversalStageKind::ReflexBehavior;
  base::Result<RenderInput> input = NewRenderInput(&model);
  ASSERT_TRUE(input.ok()) << input.error().message();
  EXPECT_EQ(input->Kind, RenderKind::Adaptation);
  ASSERT_NE(input->Adaptation, nullptr);
  EXPECT_EQ(input->Adaptation->Drift, &model.Stages[0]);
  EXPECT_EQ(input->Adaptation->ReflexEvaluation, &model.Stages[1]);
  EXPECT_TRUE(input->Adaptation->Stories.empty());
  EXPECT_EQ(input->Life, nullptr);
  EXPECT_EQ(input->Focused, nullptr);
}

TEST(PresentationPatterns, StyleSequencesAndSpaceRuns) {
  struct Case {
    std::string text;
    std::string visible;
    bool multiSpace;
  };
  const Case cases[] = {
      {"\x1b[0m", "", false},
      {"\x1b[1mbold\x1b[0m", "bold", false},
      {"\x1b[38;2;10;20;30mcolour\x1b[4m", "colour", false},
      {"\x1b[m", "", false},
      {"\x1b[1;2", "\x1b[1;2", false},
      {"\x1b(1m", "\x1b(1m", false},
      {"\x1b[1xm", "\x1b[1xm", false},
      {"\x1b", "\x1b", false},
      {"label  value", "label  value", true},
      {"one two three", "one two three", false},
      {"one\ttab", "one\ttab", false},
      {"a \tb", "a \tb", true},
      {"a\r\nb", "a\r\nb", true},
      {"a\f\fb", "a\f\fb", true},
      {"a\v\vb", "a\v\vb", false},
      {"a\xc2\xa0\xc2\xa0" "b", "a\xc2\xa0\xc2\xa0" "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deleteAnsiEscapes(c.text), c.visible) << c.text;
    EXPECT_EQ(multiSpaceMatch(c.text), c.multiSpace) << c.text;
  }
}

}  // namespace
}  // namespace vorn::presentation
