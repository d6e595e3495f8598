#include <gtest/gtest.h>

#include <string>

#include "presentation/pipeline_test_support.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {
namespace {

// The semantic text of an example contract, through the whole pipeline; two renders of one
// input must agree.
std::string renderSemanticExample(const std::string& path) {
  return pipeline_test::renderThroughPipeline(path, "semantic", [](const RenderInput& input) {
    base::Result<std::string> text = RenderSemanticText(input);
    if (text.ok()) {
      base::Result<std::string> again = RenderSemanticText(input);
      EXPECT_TRUE(again.ok() && *again == *text) << "two renders of one input differ";
    }
    return text;
  });
}

// The example contracts' semantic texts, line by line against their expected files.
TEST(SemanticPipeline, ExamplesMatchExpectedText) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string got = renderSemanticExample(std::string("examples/") + name + ".vorn");
    pipeline_test::expectTextMatchesFile(got, std::string("tests/fixtures/semantic/") + name + ".txt");
  }
}

}  // namespace
}  // namespace vorn::presentation
