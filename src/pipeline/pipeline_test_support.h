#ifndef VORN_PIPELINE_PIPELINE_TEST_SUPPORT_H_
#define VORN_PIPELINE_PIPELINE_TEST_SUPPORT_H_

// Runs contracts through the whole pipeline for the tests that read a perspective, a writer or
// the model as a run builds them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "pipeline/pipeline.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"

namespace vorn::pipeline::testing {

/// The products of `path` seen through `lens`, up to the render input; null (with a test
/// failure) when a stage fails.
inline std::unique_ptr<LifeResult> expectLifeResult(const std::string& path, std::string_view lens) {
  base::Result<std::unique_ptr<LifeResult>> life = BuildLifeResult(path, lens);
  EXPECT_TRUE(life.ok()) << path << ": " << life.error().message();
  return life.ok() ? std::move(*life) : nullptr;
}

/// Every stage's products of `path` seen through `lens`; null (with a test failure) when a stage
/// fails.
inline std::unique_ptr<LifeStages> expectLifeStages(const std::string& path, std::string_view lens) {
  base::Result<std::unique_ptr<LifeStages>> stages = BuildLifeStages(path, lens);
  EXPECT_TRUE(stages.ok()) << path << ": " << stages.error().message();
  return stages.ok() ? std::move(*stages) : nullptr;
}

/// The model of `path` seen through `lens`; an empty model (with a test failure) when a stage
/// fails.
inline presentation::Model expectModelThroughPipeline(const std::string& path, std::string_view lens) {
  std::unique_ptr<LifeResult> life = expectLifeResult(path, lens);
  return life ? std::move(life->Presentation) : presentation::Model{};
}

/// Runs `path` through the pipeline with the plan of `lens` and returns what
/// `render(const presentation::RenderInput&)` writes; empty (with a test failure) when a stage
/// fails.
template <typename Render>
std::string renderThroughPipeline(const std::string& path, std::string_view lens, Render render) {
  std::unique_ptr<LifeResult> life = expectLifeResult(path, lens);
  if (!life) return {};
  base::Result<std::string> text = render(life->Render);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

}  // namespace vorn::pipeline::testing

#endif  // VORN_PIPELINE_PIPELINE_TEST_SUPPORT_H_
