#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/model/render_input.h"
#include "presentation/page/html_page.h"
#include "presentation/page/motion_page.h"
#include "presentation/svg/life_svg.h"

namespace vorn::presentation {
namespace {

using Presenter = base::Result<std::string> (*)(const RenderInput*);

// One presentation of the whole life of an example contract, through the whole pipeline.
std::string presentExample(const std::string& path, Presenter present) {
  return pipeline::testing::renderThroughPipeline(path, "",
                                                  [present](const RenderInput& input) { return present(&input); });
}

// The drawing and both pages of the shipped examples are golden cases; here a second run
// through the pipeline must give the same bytes.
TEST(LifeSVGPipeline, ExamplesRenderTheSameTwice) {
  const Presenter presenters[] = {
      [](const RenderInput* in) { return RenderLifeSVG(in); },
      [](const RenderInput* in) { return RenderLifeHTML(in); },
      [](const RenderInput* in) { return RenderLifeVideo(in); },
  };
  for (Presenter present : presenters) {
    for (const char* name : {"edge-inference", "gpu-fabric"}) {
      SCOPED_TRACE(name);
      const std::string example = std::string("examples/") + name + ".vorn";
      const std::string got = presentExample(example, present);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(presentExample(example, present), got) << "not deterministic";
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
