#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "dsl/compile.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"
#include "presentation/semantic/semantic_text.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {
namespace {

// The semantic text of an example contract, through the whole pipeline.
std::string renderSemanticExample(const std::string& path) {
  base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
  EXPECT_TRUE(compiled.ok()) << path << ": " << compiled.error().message();
  if (!compiled.ok()) return {};
  base::Result<projection::VornExecutionProjection> projected =
      projection::BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
  EXPECT_TRUE(projected.ok());
  if (!projected.ok()) return {};
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest("semantic");
  EXPECT_TRUE(request.ok());
  base::Result<projection::TraversalPlan> plan = projection::BuildTraversalPlan(&*projected, *request);
  EXPECT_TRUE(plan.ok());
  if (!plan.ok()) return {};
  base::Result<Model> model = BuildModel(&*projected, &*plan);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return {};
  base::Result<RenderInput> input = NewRenderInput(&*model);
  EXPECT_TRUE(input.ok());
  if (!input.ok()) return {};
  base::Result<std::string> text = RenderSemanticText(*input);
  EXPECT_TRUE(text.ok()) << text.error().message();
  if (!text.ok()) return {};
  base::Result<std::string> again = RenderSemanticText(*input);
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(*again, *text) << "two renders of one input differ";
  return *text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The example contracts' semantic texts, line by line against their expected files.
TEST(SemanticPipeline, ExamplesMatchExpectedText) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string got = renderSemanticExample(std::string("examples/") + name + ".vorn");
    const std::string want = readFile(std::string("tests/fixtures/semantic/") + name + ".txt");
    const std::vector<std::string_view> gotLines = base::split(got, "\n");
    const std::vector<std::string_view> wantLines = base::split(want, "\n");
    for (size_t i = 0; i < std::min(gotLines.size(), wantLines.size()); ++i) {
      ASSERT_EQ(gotLines[i], wantLines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(gotLines.size(), wantLines.size());
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace vorn::presentation
