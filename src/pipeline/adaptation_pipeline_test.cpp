#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/adaptation/adaptation_text.h"

namespace vorn::presentation {
namespace {

// The adaptation text of an example contract through the whole pipeline; rendering the same
// input twice must give the same bytes.
std::string renderExample(const std::string& path) {
  return pipeline::testing::renderThroughPipeline(path, "adaptation", [](const RenderInput& input) {
    base::Result<std::string> text = RenderAdaptationText(input);
    if (text.ok()) {
      base::Result<std::string> again = RenderAdaptationText(input);
      EXPECT_TRUE(again.ok() && *again == *text) << "second render differs";
    }
    return text;
  });
}

// The example contracts' whole adaptation texts are golden cases; here a second run through the
// pipeline must give the same bytes.
TEST(AdaptationPipeline, ExamplesRenderTheSameTwice) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string text = renderExample(std::string("examples/") + name + ".vorn");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(renderExample(std::string("examples/") + name + ".vorn"), text) << "not deterministic";
  }
}

}  // namespace
}  // namespace vorn::presentation
