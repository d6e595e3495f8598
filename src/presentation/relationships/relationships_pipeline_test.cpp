#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/pipeline_test_support.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {
namespace {

// The relationships text of an example contract, run through the whole pipeline; a second render
// of the same input must agree byte for byte.
std::string renderExample(const std::string& contract) {
  return pipeline_test::renderThroughPipeline(contract, "relationships", [](const RenderInput& input) {
    base::Result<std::string> first = RenderRelationshipsText(&input);
    if (first.ok()) {
      base::Result<std::string> second = RenderRelationshipsText(&input);
      EXPECT_TRUE(second.ok() && *second == *first) << "second run differs";
    }
    return first;
  });
}

using pipeline_test::readFile;

// The expected texts were read line by line against the layout of the relationships text.
TEST(RelationshipsPipeline, ExamplesMatchFixtures) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string actual = renderExample(std::string("examples/") + name + ".vorn");
    const std::string fixture = std::string("tests/fixtures/relationships/") + name + ".txt";
    const std::string expected = readFile(fixture);
    EXPECT_FALSE(expected.empty()) << "missing " << fixture;
    if (actual == expected) continue;

    const std::string dump = testing::TempDir() + "relationships_" + name + ".txt";
    std::ofstream(dump, std::ios::binary) << actual;
    const std::vector<std::string_view> want = base::split(expected, "\n");
    const std::vector<std::string_view> got = base::split(actual, "\n");
    size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    ADD_FAILURE() << fixture << " differs at line " << line + 1 << "\n  want: "
                  << (line < want.size() ? want[line] : "<end>") << "\n  got:  "
                  << (line < got.size() ? got[line] : "<end>") << "\n  whole text in " << dump;
  }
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
