/*
 * Renders example contracts through the whole pipeline and checks the focused text that comes out.
 * Proof and diagnostics are compared with stored text files, while the lenses that write execution
 * paths are checked only for their frame. Both tests go through one helper that builds the life
 * result and renders it. The paths are relative, so the tests must run from the directory that
 * holds `examples` and `tests`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/focused/focused_text.h"
#include "presentation/pipeline_test_support.h"

namespace vorn::presentation {
namespace {

using pipeline_test::readFile;
using pipeline_test::splitLines;

// The focused text of an example contract through the whole pipeline, or the first error.
base::Result<std::string> renderExample(const std::string& path, std::string_view lens) {
  // A failed build returns its error from here, so callers see one result for both stages. `life`
  // owns the render input and must live until the rendering call has returned its string.
  VORN_TRY(std::unique_ptr<pipeline::LifeResult> life, pipeline::BuildLifeResult(path, lens));
  return RenderFocusedText(&life->Render);
}

TEST(FocusedTextPipeline, ProofAndDiagnosticsMatchExpectedText) {
  for (const char* lens : {"proof", "diagnostics"}) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(lens) + " " + name);
      base::Result<std::string> text = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(text.ok()) << text.error().message();
      // The lens comes before the example name, as in "proof-edge-inference.txt". An empty read
      // counts as a missing file and stops the test before a comparison.
      const std::string want = readFile(std::string("tests/fixtures/focused/") + lens + "-" + name + ".txt");
      ASSERT_FALSE(want.empty()) << "missing expected text";
      const std::vector<std::string> got = splitLines(*text);
      const std::vector<std::string> expected = splitLines(want);
      // Stops at the first differing line and names its number, which is easier to read than two
      // whole texts. The loop ends with the shorter text, so the size and full comparisons after
      // it are needed to catch extra lines or a different ending.
      for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
      }
      EXPECT_EQ(got.size(), expected.size());
      EXPECT_EQ(*text, want);
      // Runs the whole pipeline again rather than only the renderer, so output that varies between
      // builds is caught as well.
      base::Result<std::string> again = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(*again, *text) << "not deterministic";
    }
  }
}

// Every path lens renders its whole text, frame and blocks, on the examples.
TEST(FocusedTextPipeline, EveryPathLensWritesItsFrame) {
  // Proof and diagnostics are left out because their views do not write the heading this test
  // looks for.
  for (const char* lens : {"objective", "workload", "evidence", "drift", "reflex", "continuity", "recovery", "resources",
                           "policy", "economics", "security"}) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(lens) + " " + name);
      base::Result<std::string> text = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(text.ok()) << text.error().message();
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // prefix test. The newline before the heading below likewise requires it to start a line.
      EXPECT_EQ(text->rfind("VORN LIFE · ", 0), 0u);
      EXPECT_NE(text->find("\nAUTHORITATIVE EXECUTION PATH\n"), std::string::npos);
      EXPECT_EQ(text->back(), '\n');
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
