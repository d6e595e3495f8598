#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/lifecycle/lifecycle_text.h"

namespace vorn::presentation {
namespace {

// The lifecycle text of an example contract through the whole pipeline.
std::string renderExample(const std::string& path) {
  return pipeline::testing::renderThroughPipeline(
      path, "lifecycle", [](const RenderInput& input) { return RenderLifecycleText(input); });
}

// The example contracts' whole lifecycle texts are golden cases; here a second run through the
// pipeline must give the same bytes.
TEST(LifecyclePipeline, ExamplesRenderTheSameTwice) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string text = renderExample(std::string("examples/") + name + ".vorn");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(renderExample(std::string("examples/") + name + ".vorn"), text) << "not deterministic";
  }
}

}  // namespace
}  // namespace vorn::presentation
