#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pipeline/pipeline_test_support.h"
#include "presentation/model/model.h"
#include "presentation/render_input.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The body under a heading of the semantic text: from the line after the heading to the line
// before the next section connector, or to the end.
std::string sectionBody(const std::string& text, std::string_view heading) {
  const std::string marker = "\n" + std::string(heading) + "\n";
  const size_t at = text.find(marker);
  if (at == std::string::npos) return "<no section " + std::string(heading) + ">";
  const size_t start = at + marker.size();
  const size_t end = text.find("\n        ↓\n", start);
  return end == std::string::npos ? text.substr(start) : text.substr(start, end - start);
}

// Each section of the example texts stands under its heading exactly as its writer wrote it.
TEST(SemanticWritersInFrame, ExampleSectionsUnderTheirHeadings) {
  for (const char* path : {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"}) {
    SCOPED_TRACE(path);
    const Model model = pipeline::testing::expectModelThroughPipeline(path, "semantic");
    base::Result<RenderInput> input = NewRenderInput(&model);
    ASSERT_TRUE(input.ok()) << input.error().message();
    base::Result<std::string> text = RenderSemanticText(*input);
    ASSERT_TRUE(text.ok()) << text.error().message();

    // The stage of the kind; an empty one, with a test failure, when the model has none.
    const auto sectionStage = [&model](TraversalStageKind kind) -> const Stage& {
      static const Stage none;
      const Stage* stage = stageOfKind(model, kind);
      EXPECT_NE(stage, nullptr) << projection::traversalStageKindName(kind);
      return stage != nullptr ? *stage : none;
    };
    std::string body;
    ASSERT_TRUE(renderSemanticReflexStage(body, sectionStage(TraversalStageKind::ReflexBehavior)));
    EXPECT_EQ(sectionBody(*text, "AUTONOMOUS RESPONSE"), body);
    body.clear();
    ASSERT_TRUE(renderSemanticReflexSafetyStage(body, sectionStage(TraversalStageKind::ReflexSafety)));
    EXPECT_EQ(sectionBody(*text, "REFLEX SAFETY"), body);
    body.clear();
    ASSERT_TRUE(
        renderSemanticWorkloadStage(body, model, sectionStage(TraversalStageKind::WorkloadLifecycle)));
    EXPECT_EQ(sectionBody(*text, "WORKLOAD LIFE"), body);
    body.clear();
    ASSERT_TRUE(renderSemanticRealizationContractStage(body, model));
    EXPECT_EQ(sectionBody(*text, "REALIZATION CONTRACT"), body);
    body.clear();
    ASSERT_TRUE(renderSemanticNetworkPolicyStage(body, model));
    EXPECT_EQ(sectionBody(*text, "NETWORK + POLICY CONTRACT"), body);
    body.clear();
    ASSERT_TRUE(renderSemanticEnvelopeStage(body, sectionStage(TraversalStageKind::Metadata)));
    EXPECT_EQ(sectionBody(*text, "SEMANTIC ENVELOPE"), body);
    body.clear();
    ASSERT_TRUE(renderSemanticOperationalBoundsModel(body, model));
    EXPECT_EQ(sectionBody(*text, "OPERATIONAL BOUNDS"), body);
    // The operational bounds section closes the text.
    EXPECT_TRUE(text->size() >= body.size() && text->compare(text->size() - body.size(), body.size(), body) == 0);
  }
}

}  // namespace
}  // namespace vorn::presentation
