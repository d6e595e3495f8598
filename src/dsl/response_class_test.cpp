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
      // Beyond ASCII: the Kelvin sign lower-cases to k, so it never spells a class; a capital
      // with an accent lower-cases to its own letter.
      {"\u00c9cayed", "CLONE", "movement"}, {"\u212a", "De\u0301cay", ""},   {"\u00a0scoped\u00a0", "", "scoped"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lifecycleResponseClass(c.intentType, c.verb), c.want) << c.intentType << "/" << c.verb;
  }
}

}  // namespace
}  // namespace vorn::dsl
