/*
 * Checks the exact JSON of the objectives, lifecycle and operations sections, once nearly empty
 * and once with every field set. Records pass through `recordToJson` and then `encoded`, and the
 * full text is compared, so a moved, renamed or dropped key fails.
 */
#include "manifest/sections.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

// Gives the JSON text, or the write error as text so that it appears in the failed comparison.
std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(SectionsJson, GroupsHeldByValueAreAlwaysWritten) {
  // One leaf is set, so the expected text shows a filled group next to five empty ones.
  ObjectiveSpec onlyAvailability;
  onlyAvailability.Availability.Minimum = "99.9";
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  const Case cases[] = {
      {"objectives with availability only", recordToJson(onlyAvailability),
       R"({"availability":{"minimum":"99.9"},"latency":{},"economics":{},"utilization":{},)"
       R"("continuity":{},"recovery":{}})"},
      {"empty lifecycle", recordToJson(LifecycleSpec{}), R"({"continuity":{},"decay":{}})"},
      {"empty operations", recordToJson(OperationsSpec{}), R"({"control":{}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

TEST(SectionsJson, FullyPopulatedSections) {
  // Each inner brace fills one group in declaration order; the second gives inference "120ms" and
  // embedding "40ms".
  ObjectiveSpec o{{"99.95"}, {"120ms", "40ms"}, {"1.5", "0.01"}, {"70"}, {"mbb"}, {"required"}};
  EXPECT_EQ(encoded(recordToJson(o)),
            R"({"availability":{"minimum":"99.95"},)"
            R"("latency":{"inference_p99":"120ms","embedding_p99":"40ms"},)"
            R"("economics":{"minimum_gpu_roi":"1.5","maximum_cost_per_request":"0.01"},)"
            R"("utilization":{"minimum_gpu_utilization":"70"},"continuity":{"mode":"mbb"},)"
            R"("recovery":{"checkpoint_restore":"required"}})");

  // `RemoveUnusedClones` is false here and is expected in the output, unlike a disengaged switch.
  LifecycleSpec l{{"make_before_break"}, {true, "5m", false, true}};
  EXPECT_EQ(encoded(recordToJson(l)),
            R"({"continuity":{"mode":"make_before_break"},"decay":{"enabled":true,)"
            R"("stabilize_before_decay":"5m","remove_unused_clones":false,"preserve_primary":true}})");

  // The values alternate, so swapping two neighbouring switches in the struct or the encoder would
  // change the text.
  OperationsSpec ops{{true, false, true, false, true, false, true, false}};
  EXPECT_EQ(encoded(recordToJson(ops)),
            R"({"control":{"adaptation_enabled":true,"economics_enabled":false,)"
            R"("profile_rebinding_enabled":true,"freeze_reflex":false,"freeze_profile_rebind":true,)"
            R"("freeze_preemption":false,"freeze_overcommit":true,"freeze_on_unresolved_drift":false}})");
}

}  // namespace
}  // namespace vorn::manifest
