#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "dsl/compile.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"
#include "presentation/relationships/relationships_text.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {
namespace {

// The relationships text of an example contract, run through the whole pipeline.
std::string renderExample(const std::string& contract) {
  base::Result<dsl::CompileResult> compiled = dsl::CompileFile(contract);
  if (!compiled.ok()) return "compile: " + compiled.error().message();
  base::Result<projection::VornExecutionProjection> projected =
      projection::BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
  if (!projected.ok()) return "projection: " + projected.error().message();
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest("relationships");
  if (!request.ok()) return "request: " + request.error().message();
  base::Result<projection::TraversalPlan> plan = projection::BuildTraversalPlan(&*projected, *request);
  if (!plan.ok()) return "plan: " + plan.error().message();
  base::Result<Model> model = BuildModel(&*projected, &*plan);
  if (!model.ok()) return "model: " + model.error().message();
  base::Result<RenderInput> input = NewRenderInput(&*model);
  if (!input.ok()) return "input: " + input.error().message();
  base::Result<std::string> first = RenderRelationshipsText(&*input);
  if (!first.ok()) return "render: " + first.error().message();
  // The drawing renders a second time from the same input; both must agree byte for byte.
  base::Result<std::string> second = RenderRelationshipsText(&*input);
  if (!second.ok() || *second != *first) return "render: second run differs";
  return *first;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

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
