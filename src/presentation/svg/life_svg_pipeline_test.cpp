#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsl/compile.h"
#include "presentation/model/render_input.h"
#include "presentation/page/html_page.h"
#include "presentation/page/motion_page.h"
#include "presentation/svg/life_svg.h"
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

void writeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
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

using Presenter = base::Result<std::string> (*)(const RenderInput*);

// One presentation of the whole life of an example contract, through the whole pipeline.
std::string presentExample(const std::string& path, Presenter present) {
  base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
  EXPECT_TRUE(compiled.ok()) << path << ": " << compiled.error().message();
  if (!compiled.ok()) return {};
  base::Result<projection::VornExecutionProjection> projected =
      projection::BuildVornExecutionProjection(&compiled->Manifest, &compiled->Program, &compiled->Vorn);
  EXPECT_TRUE(projected.ok());
  if (!projected.ok()) return {};
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest("");
  EXPECT_TRUE(request.ok());
  if (!request.ok()) return {};
  base::Result<projection::TraversalPlan> plan = projection::BuildTraversalPlan(&*projected, *request);
  EXPECT_TRUE(plan.ok());
  if (!plan.ok()) return {};
  base::Result<Model> model = BuildModel(&*projected, &*plan);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return {};
  base::Result<RenderInput> input = NewRenderInput(&*model);
  EXPECT_TRUE(input.ok());
  if (!input.ok()) return {};
  base::Result<std::string> text = present(&*input);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

// The drawing and both pages of the shipped examples match their reviewed documents byte for
// byte, and the same run twice gives the same bytes.
TEST(LifeSVGPipeline, ExamplesMatchExpectedDocuments) {
  struct Case {
    const char* folder;
    const char* extension;
    Presenter present;
  };
  const Case cases[] = {
      {"life_svg", ".svg", [](const RenderInput* in) { return RenderLifeSVG(in); }},
      {"life_html", ".html", [](const RenderInput* in) { return RenderLifeHTML(in); }},
      {"life_video", ".html", [](const RenderInput* in) { return RenderLifeVideo(in); }},
  };
  for (const Case& c : cases) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(c.folder) + "/" + name);
      const std::string example = std::string("examples/") + name + ".vorn";
      const std::string got = presentExample(example, c.present);
      const std::string fixture = std::string("tests/fixtures/") + c.folder + "/" + name + c.extension;
      if (std::getenv("VORN_UPDATE_FIXTURES") != nullptr) writeFile(fixture, got);
      const std::string want = readFile(fixture);
      ASSERT_FALSE(want.empty()) << "missing expected document " << fixture;
      const std::vector<std::string> gotLines = splitLines(got);
      const std::vector<std::string> wantLines = splitLines(want);
      for (size_t i = 0; i < gotLines.size() && i < wantLines.size(); ++i) {
        ASSERT_EQ(gotLines[i], wantLines[i]) << "line " << i + 1;
      }
      EXPECT_EQ(gotLines.size(), wantLines.size());
      EXPECT_EQ(got, want);
      EXPECT_EQ(presentExample(example, c.present), got) << "not deterministic";
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
