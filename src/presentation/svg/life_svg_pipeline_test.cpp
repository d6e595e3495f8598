/*
 * Runs two example contracts through the pipeline with three presenters and compares each result
 * with a stored fixture. The comparison goes line by line first, so that a difference is reported
 * at its line, then over the whole string, and last against a second run. With
 * VORN_UPDATE_FIXTURES set, the fixture is rewritten from the result before it is read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "presentation/model/render_input.h"
#include "presentation/page/html_page.h"
#include "presentation/page/motion_page.h"
#include "presentation/pipeline_test_support.h"
#include "presentation/svg/life_svg.h"

namespace vorn::presentation {
namespace {

using pipeline_test::readFile;
using pipeline_test::splitLines;

// ASSERT_NE needs a void function and leaves only this one: after a failed open the calling test
// still goes on to read the fixture.
void writeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

using Presenter = base::Result<std::string> (*)(const RenderInput*);

// One presentation of the whole life of an example contract, through the whole pipeline.
std::string presentExample(const std::string& path, Presenter present) {
  return pipeline_test::renderThroughPipeline(path, "", [present](const RenderInput& input) { return present(&input); });
}

// The drawing and both pages of the shipped examples match their reviewed documents byte for
// byte, and the same run twice gives the same bytes.
TEST(LifeSVGPipeline, ExamplesMatchExpectedDocuments) {
  struct Case {
    const char* folder;
    const char* extension;
    Presenter present;
  };
  // RenderLifeSVG is overloaded; calling it inside a lambda picks the pointer form, and a lambda
  // without captures converts to Presenter.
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
      // Stops at the shorter document; the line count below catches lines that only one side has.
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
