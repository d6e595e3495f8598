/*
 * Runs two example contracts through compile, projection, traversal plan, model and render input,
 * then compares the adaptation text with stored files. Each stage in renderExample feeds the next
 * and returns an empty string on failure, so the test body still reaches its own comparisons.
 * Paths are relative, so the working directory has to contain both the examples and the tests
 * folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dsl/compile.h"
#include "presentation/adaptation/adaptation_text.h"
#include "presentation/model/render_input.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {
namespace {

// A file that cannot be opened gives the same empty string as an empty file, and the caller treats
// both as missing. Binary mode keeps the bytes as stored, which the exact comparison relies on.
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

// A final newline adds no extra element: "a\nb\n" and "a\nb" both give two lines, while "a\n\n"
// gives "a" and an empty line.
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

// The adaptation text of an example contract through the whole pipeline.
std::string renderExample(const std::string& path) {
  base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
  // The streamed message is evaluated when the expectation fails, so error() is not touched on a
  // successful result.
  EXPECT_TRUE(compiled.ok()) << path << ": " << compiled.error().message();
  if (!compiled.ok()) return {};
  base::Result<projection::VornExecutionProjection> projected =
      projection::BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
  EXPECT_TRUE(projected.ok());
  if (!projected.ok()) return {};
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest("adaptation");
  EXPECT_TRUE(request.ok());
  if (!request.ok()) return {};
  base::Result<projection::TraversalPlan> plan = projection::BuildTraversalPlan(&*projected, *request);
  EXPECT_TRUE(plan.ok());
  if (!plan.ok()) return {};
  base::Result<Model> model = BuildModel(&*projected, &*plan);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return {};
  base::Result<RenderInput> input = NewRenderInput(&*model);
  EXPECT_TRUE(input.ok()) << input.error().message();
  if (!input.ok()) return {};
  base::Result<std::string> text = RenderAdaptationText(*input);
  EXPECT_TRUE(text.ok()) << text.error().message();
  if (!text.ok()) return {};
  // The drawing renders the same input a second time and must read the same bytes.
  base::Result<std::string> again = RenderAdaptationText(*input);
  EXPECT_TRUE(again.ok() && *again == *text) << "second render differs";
  return *text;
}

TEST(AdaptationPipeline, ExamplesMatchExpectedText) {
  for (const char* name : {"edge-inference", "gpu-fabric"}) {
    SCOPED_TRACE(name);
    const std::string text = renderExample(std::string("examples/") + name + ".vorn");
    const std::string want = readFile(std::string("tests/fixtures/adaptation/") + name + ".txt");
    ASSERT_FALSE(want.empty()) << "missing expected text";
    const std::vector<std::string> got = splitLines(text);
    const std::vector<std::string> expected = splitLines(want);
    // Comparing line by line first makes a mismatch name its line. The loop stops at the shorter
    // list, so the size check catches missing or extra lines and the whole-text check catches a
    // differing final newline.
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
      ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(text, want);
    // This repeats the pipeline from compilation onward, whereas the second render inside
    // renderExample reuses one input.
    EXPECT_EQ(renderExample(std::string("examples/") + name + ".vorn"), text) << "not deterministic";
  }
}

}  // namespace
}  // namespace vorn::presentation
