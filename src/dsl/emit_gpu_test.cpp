/*
 * Exercises the GPU section builder and the mode-to-policy mapping with short YAML contracts. Most
 * checks go through one helper that normalises the text, hands its resources.gpu mapping to the
 * builder and folds the outcome into a single string. A table row can therefore expect a manifest
 * JSON text, the absence of a profile or an error message in the same way. The expected texts pin
 * which inputs are converted, which are dropped and which stop the build.
 */
#include "dsl/emit_gpu.h"

#include <gtest/gtest.h>

#include "dsl/emit_test_support.h"

namespace vorn::dsl {
namespace {

using testing::canonOf;
using testing::jsonOf;
using testing::mappingAt;

// Folds the result into one of three forms: "error: " plus the message, "none" for a successful
// build without a profile, or the profile's JSON. The tree stays in a local so that the mapping
// handed to the builder outlives the call.
std::string profileOutcome(std::string_view yaml) {
  base::Mapping canon = canonOf(yaml);
  auto result = buildManifestGPUProfile(mappingAt(canon, {"resources", "gpu"}));
  // The error has to be ruled out first, because the next line looks inside the result.
  if (!result.ok()) return "error: " + result.error().message();
  // The first dereference opens the result and the second the optional inside it, which is why
  // has_value is tested before both.
  return result->has_value() ? jsonOf(**result) : "none";
}

// The lookup ignores case and surrounding blanks, so " Dedicated " gives "exclusive". A mode
// without an implied policy, such as "mig", gives blank text and not an error.
TEST(GPUProfileTest, BindingPolicyFromMode) {
  struct Case {
    const char* mode;
    const char* want;
  };
  const Case cases[] = {
      {"fair", "weighted"},
      {"fair_share", "weighted"},
      {"Weighted", "weighted"},
      {"shared", "shared"},
      {" Dedicated ", "exclusive"},
      {"exclusive", "exclusive"},
      {"preemptible", "preemptible"},
      {"mig", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(gpuBindingPolicyForMode(c.mode), c.want) << c.mode;

  // With only a mode authored, the policy is derived: fair becomes weighted. The JSON still
  // carries device_ids as null and an empty cgroup_path, while an unset count is left out.
  EXPECT_EQ(profileOutcome("resources: {gpu: {mode: fair}}"),
            R"({"device_ids":null,"mode":"fair","cgroup_path":"","binding_policy":"weighted"})");
  // Only the lookup folds case; the mode itself is stored as authored, with its capital letter.
  EXPECT_EQ(profileOutcome("resources: {gpu: {mode: Dedicated}}"),
            R"({"device_ids":null,"mode":"Dedicated","cgroup_path":"","binding_policy":"exclusive"})");
  // An authored policy wins over the derived one: fair alone would give weighted, but shared
  // stays.
  EXPECT_EQ(profileOutcome("resources: {gpu: {mode: fair, binding_policy: shared}}"),
            R"({"device_ids":null,"mode":"fair","cgroup_path":"","binding_policy":"shared"})");
  // The key policy is accepted for the binding policy too, and a number there is taken as the text
  // "7".
  EXPECT_EQ(profileOutcome("resources: {gpu: {mode: fair, policy: 7}}"),
            R"({"device_ids":null,"mode":"fair","cgroup_path":"","binding_policy":"7"})");
}

// The count comes from the authored value when that reads as a number, and otherwise from the
// number of device ids.
TEST(GPUProfileTest, CountAndDeviceIDs) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // Two ids without a count give 2, while an authored 4 stays 4 beside the same two ids. A count
  // of 2.9 is cut to 2, and the word three is dropped without an error, leaving the model to keep
  // the profile alive. A count of -1 survives here even with a device listed; EmitManifest is what
  // replaces it. An empty list, a device_ids value that is no list and unknown keys do not make a
  // profile by themselves.
  const Case cases[] = {
      {"resources: {gpu: {device_ids: [0, 1]}}",
       R"({"device_ids":[0,1],"mode":"","cgroup_path":"","count":2})"},
      {"resources: {gpu: {count: 4, devices: [0, 1]}}",
       R"({"device_ids":[0,1],"mode":"","cgroup_path":"","count":4})"},
      {"resources: {gpu: {count: '3'}}", R"({"device_ids":null,"mode":"","cgroup_path":"","count":3})"},
      {"resources: {gpu: {count: 2.9}}", R"({"device_ids":null,"mode":"","cgroup_path":"","count":2})"},
      {"resources: {gpu: {count: three, model: h100}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","model":"h100"})"},
      {"resources: {gpu: {count: -1, gpu_devices: [3]}}",
       R"({"device_ids":[3],"mode":"","cgroup_path":"","count":-1})"},
      // Text is parsed, a floating number truncated, a boolean dropped.
      {"resources: {gpu: {device_ids: [0, '1', 2.5, true]}}",
       R"({"device_ids":[0,1,2],"mode":"","cgroup_path":"","count":3})"},
      {"resources: {gpu: {device_ids: []}}", "none"},
      {"resources: {gpu: {}}", "none"},
      {"resources: {gpu: {unknown: 1, device_ids: 5}}", "none"},
      {"resources: {gpu: {cg: /sys/fs/cgroup/gpu, max_shared: 4, fair_share_weight: 2, priority: 9, preempt: "
       "'yes', "
       "mig_profile: 1g.10gb, class: a100, labels: {pool: x}}}",
       R"({"device_ids":null,"mode":"","mig_profile":"1g.10gb","cgroup_path":"/sys/fs/cgroup/gpu","labels":{"pool":"x"},)"
       R"("class":"a100","max_shared_per_gpu":4,"weight":2,"priority":9,"preemptible":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(profileOutcome(c.yaml), c.want) << c.yaml;
}

// List entries are checked strictly: a wrong shape or a missing key field stops the build, and the
// message names the index of the offending entry.
TEST(GPUProfileTest, ProfilesAndClaims) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // Profile names are compared after trimming but with case kept. Of a100, A100 and ' a100 ', the
  // second is accepted and the third clashes with the first, so the message cites indexes 2 and 0.
  // A numeric name counts as missing, although a numeric class becomes the text "80". The quoted
  // memory_gb '80' turns into a number, and relative_cost_index 1.5 is kept as text.
  const Case cases[] = {
      {"resources: {gpu: {profiles: []}}", "none"},
      {"resources: {gpu: {profiles: {a: 1}}}", "error: resources.gpu.profiles must be a list"},
      {"resources: {gpu: {profiles: [x]}}", "error: resources.gpu.profiles[0] must be an object"},
      {"resources: {gpu: {profiles: [{name: 5}]}}", "error: resources.gpu.profiles[0] missing name"},
      {"resources: {gpu: {profiles: [{name: a100}, {name: A100}, {name: ' a100 '}]}}",
       "error: resources.gpu.profiles[2] duplicate profile name \"a100\"; first declared at "
       "resources.gpu.profiles[0]"},
      {"resources: {gpu: {profiles: [{name: a100, class: 80, memory_gb: '80', cost_tier: high, "
       "relative_cost_index: 1.5, "
       "mode: dedicated, pool: p, model: m, minimum_productive_utilization_pct: 60, labels: {k: v}}]}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","profiles":[{"name":"a100","class":"80","model":"m","memory_gb":80,)"
       R"("mode":"dedicated","pool":"p","cost_tier":"high","relative_cost_index":"1.5","minimum_productive_utilization_pct":60,)"
       R"("labels":{"k":"v"}}]})"},
      {"resources: {gpu: {claims: 5}}", "error: resources.gpu.claims must be a list"},
      {"resources: {gpu: {claims: [[]]}}", "error: resources.gpu.claims[0] must be an object"},
      {"resources: {gpu: {claims: [{workload: api}, {count: 1}]}}",
       "error: resources.gpu.claims[1] missing workload"},
      {"resources: {gpu: {claims: [{workload: api, reclaimable: maybe}]}}",
       "error: resources.gpu.claims[0] workload=\"api\": reclaimable has invalid boolean value \"maybe\""},
      // Two claims on one workload are kept; reclaimable text the reader accepts is stored.
      {"resources: {gpu: {claims: [{workload: api, reclaimable: 'yes', acceptable_profiles: [a, b], count: "
       "1, "
       "preferred_profile: a, priority: 5, maximum_cost_per_successful_request: 0.02, "
       "maximum_inference_latency_p99_ms: 200, "
       "maximum_embedding_latency_p99_ms: 20, minimum_productive_utilization_pct: 50, labels: {t: x}}, "
       "{workload: api}]}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","claims":[{"workload":"api","count":1,"preferred_profile":"a",)"
       R"("acceptable_profiles":["a","b"],"priority":5,"reclaimable":true,"minimum_productive_utilization_pct":50,)"
       R"("maximum_cost_per_successful_request":"0.02","maximum_inference_latency_p99_ms":200,)"
       R"("maximum_embedding_latency_p99_ms":20,"labels":{"t":"x"}},{"workload":"api"}]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(profileOutcome(c.yaml), c.want) << c.yaml;
}

// Each section is either absent, a mapping or an error, and a flag that was authored as false must
// stay distinguishable from one that was left out.
TEST(GPUProfileTest, SectionsAndTheirFailures) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // A null sharing section counts as absent, but an empty list is an error. An empty overcommit
  // mapping gives none, whereas allowed: false alone is enough to keep the section. Inside a
  // section a null flag is rejected, unlike a null section. Cost, ratio and score values end up as
  // text, so an hourly cost of 4 becomes "4", while percentages and priorities stay numbers.
  const Case cases[] = {
      {"resources: {gpu: {sharing: null}}", "none"},
      {"resources: {gpu: {sharing: []}}", "error: resources.gpu.sharing must be an object"},
      {"resources: {gpu: {overcommit: {}}}", "none"},
      {"resources: {gpu: {overcommit: {allowed: false}}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","overcommit":{"allowed":false}})"},
      {"resources: {gpu: {overcommit: {allowed: 2}}}",
       "error: resources.gpu.overcommit: allowed must be a boolean; got int"},
      {"resources: {gpu: {economics: text}}", "error: resources.gpu.economics must be an object"},
      {"resources: {gpu: {reclaim: {preserve_lineage: null}}}",
       "error: resources.gpu.reclaim: preserve_lineage must be a boolean"},
      // The first failure in the order profiles, claims, sharing, overcommit, economics, reclaim wins.
      {"resources: {gpu: {reclaim: 1, sharing: 1, claims: 1}}", "error: resources.gpu.claims must be a list"},
      {"resources: {gpu: {reclaim: 1, economics: 1}}", "error: resources.gpu.economics must be an object"},
      {"resources: {gpu: {sharing: {burst_allowed: 'yes', model: mps, guaranteed_share_pct: 25, "
       "max_claims_per_gpu: 4, "
       "weight: 2, priority: 3, burst_ceiling_pct: 90, abuse_threshold_pct: 95, memory_headroom_pct: 10}}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","sharing":{"model":"mps","guaranteed_share_pct":25,)"
       R"("max_claims_per_gpu":4,"weight":2,"priority":3,"burst_allowed":true,"burst_ceiling_pct":90,)"
       R"("abuse_threshold_pct":95,"memory_headroom_pct":10}})"},
      {"resources: {gpu: {overcommit: {maximum_ratio: 1.5, reject_when_vram_above_pct: 90, "
       "reject_when_queue_depth_above_pct: 80, protect_priority_at_or_above: 7, reclaim_priority_below: 3, "
       "drain_before_reclaim: true, checkpoint_before_reclaim: false, preserve_lineage: true}}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","overcommit":{"maximum_ratio":"1.5","reject_when_vram_above_pct":90,)"
       R"("reject_when_queue_depth_above_pct":80,"protect_priority_at_or_above":7,"reclaim_priority_below":3,)"
       R"("drain_before_reclaim":true,"checkpoint_before_reclaim":false,"preserve_lineage":true}})"},
      {"resources: {gpu: {economics: {objective: roi, maximum_accelerator_cost_per_hour: 4, "
       "maximum_cost_per_successful_request: '0.01', minimum_accelerator_roi_score: 2, "
       "minimum_productive_utilization_pct: 60, "
       "maximum_idle_ratio_pct: 10, maximum_stranded_capacity_pct: 5, "
       "prefer_lower_cost_profile_when_objectives_met: true, "
       "prefer_higher_performance_profile_when_objectives_missed: false}}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","economics":{"objective":"roi","maximum_accelerator_cost_per_hour":"4",)"
       R"("maximum_cost_per_successful_request":"0.01","minimum_accelerator_roi_score":"2","minimum_productive_utilization_pct":60,)"
       R"("maximum_idle_ratio_pct":10,"maximum_stranded_capacity_pct":5,"prefer_lower_cost_profile_when_objectives_met":true,)"
       R"("prefer_higher_performance_profile_when_objectives_missed":false}})"},
      {"resources: {gpu: {reclaim: {mode: graceful, victim_priority_below: 3, drain_before_reclaim: true, "
       "checkpoint_before_reclaim: true, preserve_lineage: false, prefer_rebind_over_stop: true, "
       "fallback_profile: l4}}}",
       R"({"device_ids":null,"mode":"","cgroup_path":"","reclaim":{"mode":"graceful","victim_priority_below":3,)"
       R"("drain_before_reclaim":true,"checkpoint_before_reclaim":true,"preserve_lineage":false,)"
       R"("prefer_rebind_over_stop":true,"fallback_profile":"l4"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(profileOutcome(c.yaml), c.want) << c.yaml;
}

}  // namespace
}  // namespace vorn::dsl
