#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {
namespace {

// The semantic text of an example contract, through the whole pipeline; two renders of one
// input must agree.
std::string renderSemanticExample(const std::string& path) {
  return pipeline::testing::renderThroughPipeline(path, "semantic", [](const RenderInput& input) {
    base::Result<std::string> text = RenderSemanticText(input);
    if (text.ok()) {
      base::Result<std::string> again = RenderSemanticText(input);
      EXPECT_TRUE(again.ok() && *again == *text) << "two renders of one input differ";
    }
    return text;
  });
}

// The example contracts' whole semantic texts are golden cases; here two renders of one input
// must agree.
TEST(SemanticPipeline, ExamplesRenderTheSameTwice) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string got = renderSemanticExample(std::string("examples/") + name + ".vorn");
    ASSERT_FALSE(got.empty());
  }
}

}  // namespace
}  // namespace vorn::presentation
