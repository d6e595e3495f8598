#ifndef VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_
#define VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_

// Runs example contracts through the whole pipeline for the perspective tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dsl/compile.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"
#include "projection/traversal_request.h"

namespace vorn::presentation::pipeline_test {

/// Compiles `path`, builds its projection and the plan of `lens`, and returns the model, or
/// the first stage's error.
inline base::Result<Model> modelThroughPipeline(const std::string& path, std::string_view lens) {
  VORN_TRY(dsl::CompileResult compiled, dsl::CompileFile(path));
  VORN_TRY(projection::VornExecutionProjection projected,
           projection::BuildVornExecutionProjection(&compiled.Manifest, &compiled.Program, &compiled.Vorn));
  VORN_TRY(projection::TraversalRequest request, projection::ParseTraversalRequest(lens));
  VORN_TRY(projection::TraversalPlan plan, projection::BuildTraversalPlan(&projected, request));
  return BuildModel(&projected, &plan);
}

/// The model of `path` seen through `lens`; an empty model (with a test failure) when a stage
/// fails.
inline Model expectModelThroughPipeline(const std::string& path, std::string_view lens) {
  base::Result<Model> model = modelThroughPipeline(path, lens);
  EXPECT_TRUE(model.ok()) << path << ": " << model.error().message();
  return model.ok() ? *std::move(model) : Model{};
}

/// Runs `path` through the pipeline with the plan of `lens`, builds the render input, and
/// returns what `render(const RenderInput&)` writes; empty (with a test failure) when a stage
/// fails.
template <typename Render>
std::string renderThroughPipeline(const std::string& path, std::string_view lens, Render render) {
  base::Result<Model> model = modelThroughPipeline(path, lens);
  EXPECT_TRUE(model.ok()) << path << ": " << model.error().message();
  if (!model.ok()) return {};
  base::Result<RenderInput> input = NewRenderInput(&*model);
  EXPECT_TRUE(input.ok()) << input.error().message();
  if (!input.ok()) return {};
  base::Result<std::string> text = render(*input);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

}  // namespace vorn::presentation::pipeline_test

#endif  // VORN_PRESENTATION_PIPELINE_TEST_SUPPORT_H_
