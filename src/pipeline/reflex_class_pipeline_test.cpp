// A reflex's class, as every perspective shows it, comes from the rule's own intent type and
// effective verb: the lifecycle's class. An action parameter stays a parameter, whatever its name.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/expected_file_test_support.h"
#include "base/temp_dir_test_support.h"
#include "base/text.h"
#include "pipeline/pipeline.h"

namespace vorn::presentation {
namespace {

// The edge example with its reflex section replaced by `reflex`.
std::string edgeContractWithReflex(std::string_view reflex) {
  std::string contract = base::expected_file::read("examples/edge-inference.vorn");
  const size_t at = contract.find("\nreflex:\n");
  EXPECT_NE(at, std::string::npos);
  contract.resize(at + 1);
  contract.append(reflex);
  return contract;
}

std::string plainText(const std::string& path, std::string_view lens) {
  base::Result<std::string> text = pipeline::RunLife(path, lens, LifePresentation::Plain);
  EXPECT_TRUE(text.ok()) << lens << ": " << text.error().message();
  return text.ok() ? *text : std::string();
}

// The response classes a perspective's text shows, in order: its class headings, and the
// adaptation story's "response class:" lines.
std::vector<std::string> classesShown(std::string_view text) {
  std::vector<std::string> shown;
  for (std::string_view line : base::split(text, "\n")) {
    const std::string_view trimmed = base::trimSpace(line);
    if (line == "  SCOPED CORRECTION" || line == "  MOVEMENT" || line == "  DECAY" ||
        base::startsWith(trimmed, "response class: ")) {
      shown.emplace_back(trimmed);
    }
  }
  return shown;
}

TEST(ReflexClassPipelineTest, ClassIsTheRulesOwnIntentTypeNeverAParameter) {
  struct Case {
    const char* name;
    const char* reflex;
    const char* glance;  // the whole life's count of each class
    std::vector<std::string> reflexLens;  // the classes each perspective shows
    std::vector<std::string> semanticLens;
    std::vector<std::string> adaptationLens;
    const char* parameter;  // a parameter line the reflex lens still shows; none when blank
  };
  const Case cases[] = {
      {"a notify rule with a parameter named type",
       "reflex:\n"
       "  rules:\n"
       "    - id: notify-router\n"
       "      when: latency_regression\n"
       "      do: notify\n"
       "      then: {params: {workload: frame-router, type: movement}}\n",
       "SCOPED(0)  MOVEMENT(0)  DECAY(0)", {}, {}, {}, ""},
      {"a scoped rule with a parameter named intent.type",
       "reflex:\n"
       "  rules:\n"
       "    - id: restart-in-place\n"
       "      when: gpu_healthy == false\n"
       "      do: restart\n"
       "      then: {params: {workload: vision-server, \"intent.type\": decay}}\n"
       "      meta: {intent.type: scoped}\n",
       "SCOPED(1)  MOVEMENT(0)  DECAY(0)", {"SCOPED CORRECTION"}, {"SCOPED CORRECTION"},
       {"SCOPED CORRECTION", "response class: scoped"}, "\n      type: decay\n"},
      {"a scoped rule whose id reads like a parameter",
       "reflex:\n"
       "  rules:\n"
       "    - id: x.ActionParams.y\n"
       "      when: gpu_healthy == false\n"
       "      do: restart\n"
       "      then: {params: {workload: vision-server, intent_type: decay}}\n"
       "      meta: {intent.type: scoped}\n",
       "SCOPED(1)  MOVEMENT(0)  DECAY(0)", {"SCOPED CORRECTION"}, {"SCOPED CORRECTION"},
       {"SCOPED CORRECTION", "response class: scoped"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::TempDir dir;
    const std::string path = dir.write("contract.vorn", edgeContractWithReflex(c.reflex));
    EXPECT_NE(plainText(path, "").find(c.glance), std::string::npos);
    const std::string reflex = plainText(path, "reflex");
    EXPECT_EQ(classesShown(reflex), c.reflexLens);
    if (*c.parameter != '\0') {
      EXPECT_NE(reflex.find(c.parameter), std::string::npos);
    }
    EXPECT_EQ(classesShown(plainText(path, "semantic")), c.semanticLens);
    EXPECT_EQ(classesShown(plainText(path, "adaptation")), c.adaptationLens);
  }
}

}  // namespace
}  // namespace vorn::presentation
