#include "dsl/response_class.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::dsl {
namespace {

TEST(LifecycleResponseClass, IntentTypeFirstThenEffectiveVerb) {
  struct Case {
    std::string intentType;
    std::string verb;
    std::string want;
  };
  const Case cases[] = {
      {"scoped", "migrate", "scoped"},  {" Movement ", "notify", "movement"}, {"DECAY", "clone", "decay"},
      {"", "clone", "movement"},        {"", " Migrate ", "movement"},        {"", "reroute", "movement"},
      {"", "decay", "decay"},           {"", "scale", ""},                    {"", "throttle", ""},
      {"global", "notify", ""},         {"other", "decay", "decay"},          {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lifecycleResponseClass(c.intentType, c.verb), c.want) << c.intentType << "/" << c.verb;
  }
}

}  // namespace
}  // namespace vorn::dsl
