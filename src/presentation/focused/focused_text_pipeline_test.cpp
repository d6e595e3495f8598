#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dsl/compile.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/focused/focused_text.h"
#include "presentation/model/render_input.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {
namespace {

std::string readFile(const std::string& path) {
  std::string out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  std::fclose(file);
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The model of an example contract seen through one lens.
base::Result<Model> exampleModel(const std::string& path, std::string_view lens) {
  VORN_TRY(dsl::CompileResult compiled, dsl::CompileFile(path));
  VORN_TRY(projection::VornExecutionProjection projected,
           projection::BuildVornExecutionProjection(&compiled.Manifest, &compiled.Program, &compiled.Vorn));
  VORN_TRY(projection::TraversalRequest request, projection::ParseTraversalRequest(lens));
  VORN_TRY(projection::TraversalPlan plan, projection::BuildTraversalPlan(&projected, request));
  return BuildModel(&projected, &plan);
}

// The focused text of an example contract through the whole pipeline, or the first error.
base::Result<std::string> renderExample(const std::string& path, std::string_view lens) {
  VORN_TRY(Model model, exampleModel(path, lens));
  VORN_TRY(FocusedComposition composition, BuildFocusedComposition(&model));
  RenderInput input;
  input.Kind = kRenderKindFocused;
  input.Model = &model;
  input.Focused = std::make_shared<const FocusedComposition>(std::move(composition));
  return RenderFocusedText(input);
}

TEST(FocusedTextPipeline, ProofAndDiagnosticsMatchExpectedText) {
  for (const char* lens : {"proof", "diagnostics"}) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(lens) + " " + name);
      base::Result<std::string> text = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(text.ok()) << text.error().message();
      const std::string want = readFile(std::string("tests/fixtures/focused/") + lens + "-" + name + ".txt");
      ASSERT_FALSE(want.empty()) << "missing expected text";
      const std::vector<std::string> got = splitLines(*text);
      const std::vector<std::string> expected = splitLines(want);
      for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
      }
      EXPECT_EQ(got.size(), expected.size());
      EXPECT_EQ(*text, want);
      base::Result<std::string> again = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(*again, *text) << "not deterministic";
    }
  }
}

// Every path lens renders its whole text, frame and blocks, on the examples.
TEST(FocusedTextPipeline, EveryPathLensWritesItsFrame) {
  for (const char* lens : {"objective", "workload", "evidence", "drift", "reflex", "continuity", "recovery", "resources",
                           "policy", "economics", "security"}) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(lens) + " " + name);
      base::Result<std::string> text = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(text.ok()) << text.error().message();
      EXPECT_EQ(text->rfind("VORN LIFE · ", 0), 0u);
      EXPECT_NE(text->find("\nAUTHORITATIVE EXECUTION PATH\n"), std::string::npos);
      EXPECT_EQ(text->back(), '\n');
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
