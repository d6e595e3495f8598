#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "pipeline/pipeline_test_support.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {
namespace {

// The relationships text of an example contract, run through the whole pipeline; a second render
// of the same input must agree byte for byte.
std::string renderExample(const std::string& contract) {
  return pipeline::testing::renderThroughPipeline(contract, "relationships", [](const RenderInput& input) {
    base::Result<std::string> first = RenderRelationshipsText(&input);
    if (first.ok()) {
      base::Result<std::string> second = RenderRelationshipsText(&input);
      EXPECT_TRUE(second.ok() && *second == *first) << "second run differs";
    }
    return first;
  });
}

// The frame of a real text: title first, the protection section present, the closing last.
TEST(RelationshipsPipeline, ExampleTextsKeepTheirShape) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string text = renderExample(std::string("examples/") + name + ".vorn");
    ASSERT_TRUE(base::startsWith(text, "VORN LIFE · RELATIONSHIPS\n")) << text.substr(0, 200);
    EXPECT_TRUE(base::endsWith(text, "  realization, evidence, and lifecycle continue to change.\n"));
    EXPECT_TRUE(base::contains(text, "\n        ↓\n\nPROTECTION + REALIZATION BOUNDS\n"));
  }
}

}  // namespace
}  // namespace vorn::presentation
