#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/focused/focused_text.h"

namespace vorn::presentation {
namespace {

// The focused text of an example contract through the whole pipeline, or the first error.
base::Result<std::string> renderExample(const std::string& path, std::string_view lens) {
  VORN_TRY(std::unique_ptr<pipeline::LifeResult> life, pipeline::BuildLifeResult(path, lens));
  return RenderFocusedText(&life->Render);
}

// The whole proof and diagnostics texts of the examples are golden cases; here a second run
// through the pipeline must give the same bytes.
TEST(FocusedTextPipeline, ProofAndDiagnosticsRenderTheSameTwice) {
  for (const char* lens : {"proof", "diagnostics"}) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(std::string(lens) + " " + name);
      base::Result<std::string> text = renderExample(std::string("examples/") + name + ".vorn", lens);
      ASSERT_TRUE(text.ok()) << text.error().message();
      ASSERT_FALSE(text->empty());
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
