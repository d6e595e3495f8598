/*
 * Pins the exact JSON text that the resource records encode to. Each test builds records, turns
 * them into trees with `recordToJson`, renders those through `encoded` and compares the whole
 * string, so key spelling, key order and the choice of omitted keys are checked together. The
 * tests share no state and can run in any order.
 */
#include "manifest/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

// Renders a tree to text. A failed write comes back as text starting with "error: ", which cannot
// equal an expected string here because those start with a brace, so the failure message shows up
// in the comparison output.
std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  // This check has to come before the dereference below, since a failed result holds no text to
  // return.
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(ResourcesJson, EmptyRecordsWriteOnlyTheirAlwaysWrittenKeys) {
  // Left without a device list, so the optional is disengaged and `device_ids` comes out as null.
  GPUProfile noDevices;
  GPUProfile emptyDevices;
  // `emplace()` with no arguments engages the optional with an empty vector, which is what turns
  // null into [].
  emptyDevices.DeviceIDs.emplace();
  // One row per record: the label shown on failure, the tree already built, and the exact text
  // expected.
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  // Zero numbers, empty strings, empty maps and disengaged optionals drop out, and so does a plain
  // bool left false, such as `Preemptible`. The keys that remain are written whatever their value:
  // RoCE, for instance, keeps its interface and three zero numbers but loses `mode`, while the GPU
  // profile keeps an empty `mode`.
  const Case cases[] = {
      {"resources", recordToJson(ResourceSpec{}), R"({})"},
      {"gpu absent devices", recordToJson(noDevices), R"({"device_ids":null,"mode":"","cgroup_path":""})"},
      {"gpu empty devices", recordToJson(emptyDevices), R"({"device_ids":[],"mode":"","cgroup_path":""})"},
      {"execution profile", recordToJson(GPUExecutionProfileSpec{}), R"({"name":""})"},
      {"claim", recordToJson(GPUWorkloadClaimSpec{}), R"({"workload":""})"},
      {"sharing", recordToJson(GPUSharingSpec{}), R"({})"},
      {"overcommit", recordToJson(GPUOvercommitSpec{}), R"({})"},
      {"economics", recordToJson(GPUEconomicsSpec{}), R"({})"},
      {"reclaim", recordToJson(GPUReclaimSpec{}), R"({})"},
      {"nic", recordToJson(NICProfile{}), R"({})"},
      {"roce", recordToJson(RoCEProfile{}), R"({"interface":"","priority":0,"qp_count":0,"gid_index":0})"},
  };
  // `EXPECT_EQ` does not stop the loop, so one failing row still lets the later rows run, and the
  // label tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

// A switch authored as false is written; one left unauthored is not.
TEST(ResourcesJson, OptionalSwitchesWriteFalseButNotAbsent) {
  GPUWorkloadClaimSpec claim;
  // Count and priority stay 0 and are missing from the expected text, which shows that a false
  // switch is kept by a different rule than a zero number.
  claim.Workload = "api";
  claim.Reclaimable = false;
  EXPECT_EQ(encoded(recordToJson(claim)), R"({"workload":"api","reclaimable":false})");
  GPUReclaimSpec reclaim;
  // Only these two switches are engaged; the drain and checkpoint switches stay disengaged and
  // leave no key.
  reclaim.PreserveLineage = false;
  reclaim.PreferRebindOverStop = true;
  EXPECT_EQ(encoded(recordToJson(reclaim)),
            R"({"preserve_lineage":false,"prefer_rebind_over_stop":true})");
}

TEST(ResourcesJson, FullyPopulatedGPUProfileKeepsDeclarationOrder) {
  // The profile's own fields are set by name, but the nested records below are filled by position.
  // Reordering same-typed fields in those structs would still compile and would move values to
  // other keys, which the expected text then reveals.
  GPUProfile p;
  p.DeviceIDs = std::vector<int64_t>{0, 1, 2, 3};
  p.Mode = "shared";
  p.MIGProfile = "1g.10gb";
  p.CGroupPath = "/gpu";
  p.Labels = {{"vendor", "nv"}};
  p.Class = "a100";
  p.Model = "A100";
  p.Count = 4;
  p.MaxSharedPerGPU = 2;
  p.Weight = 10;
  p.Priority = 5;
  p.Preemptible = true;
  p.BindingPolicy = "strict";
  p.Profiles = {GPUExecutionProfileSpec{"fast", "a100", "A100", 80, "exclusive", "p1", "high", "1.5", 60,
                                        {{"k", "v"}}}};
  // By position: count 1, priority 9, reclaimable true, utilization 50, then inference latency 120
  // before embedding latency 40.
  p.Claims = {GPUWorkloadClaimSpec{"api", 1, "fast", {"fast", "slow"}, 9, true, 50, "0.01", 120, 40,
                                   {{"team", "ml"}}}};
  // The false is `BurstAllowed`, and the burst ceiling of 150 is expected back unchanged, so the
  // encoding does not cap percentages at 100.
  p.Sharing = GPUSharingSpec{"time_slice", 25, 4, 2, 3, false, 150, 90, 10};
  p.Overcommit = GPUOvercommitSpec{true, "1.5", 85, 70, 8, 3, true, false, true};
  p.Economics = GPUEconomicsSpec{"roi", "4.00", "0.02", "1.2", 55, 20, 15, true, false};
  p.Reclaim = GPUReclaimSpec{"graceful", 4, true, true, false, true, "slow"};

  // Adjacent raw literals join into one string without whitespace. Keys do not all mirror the
  // field names: `PreferHigherPerformanceProfileWhenMissed` becomes
  // `prefer_higher_performance_profile_when_objectives_missed`, so renaming a field must not be
  // taken as renaming its key.
  EXPECT_EQ(encoded(recordToJson(p)),
            R"({"device_ids":[0,1,2,3],"mode":"shared","mig_profile":"1g.10gb","cgroup_path":"/gpu",)"
            R"("labels":{"vendor":"nv"},"class":"a100","model":"A100","count":4,)"
            R"("max_shared_per_gpu":2,"weight":10,"priority":5,"preemptible":true,)"
            R"("binding_policy":"strict",)"
            R"("profiles":[{"name":"fast","class":"a100","model":"A100","memory_gb":80,)"
            R"("mode":"exclusive","pool":"p1","cost_tier":"high","relative_cost_index":"1.5",)"
            R"("minimum_productive_utilization_pct":60,"labels":{"k":"v"}}],)"
            R"("claims":[{"workload":"api","count":1,"preferred_profile":"fast",)"
            R"("acceptable_profiles":["fast","slow"],"priority":9,"reclaimable":true,)"
            R"("minimum_productive_utilization_pct":50,)"
            R"("maximum_cost_per_successful_request":"0.01",)"
            R"("maximum_inference_latency_p99_ms":120,"maximum_embedding_latency_p99_ms":40,)"
            R"("labels":{"team":"ml"}}],)"
            R"("sharing":{"model":"time_slice","guaranteed_share_pct":25,"max_claims_per_gpu":4,)"
            R"("weight":2,"priority":3,"burst_allowed":false,"burst_ceiling_pct":150,)"
            R"("abuse_threshold_pct":90,"memory_headroom_pct":10},)"
            R"("overcommit":{"allowed":true,"maximum_ratio":"1.5","reject_when_vram_above_pct":85,)"
            R"("reject_when_queue_depth_above_pct":70,"protect_priority_at_or_above":8,)"
            R"("reclaim_priority_below":3,"drain_before_reclaim":true,)"
            R"("checkpoint_before_reclaim":false,"preserve_lineage":true},)"
            R"("economics":{"objective":"roi","maximum_accelerator_cost_per_hour":"4.00",)"
            R"("maximum_cost_per_successful_request":"0.02","minimum_accelerator_roi_score":"1.2",)"
            R"("minimum_productive_utilization_pct":55,"maximum_idle_ratio_pct":20,)"
            R"("maximum_stranded_capacity_pct":15,)"
            R"("prefer_lower_cost_profile_when_objectives_met":true,)"
            R"("prefer_higher_performance_profile_when_objectives_missed":false},)"
            R"("reclaim":{"mode":"graceful","victim_priority_below":4,"drain_before_reclaim":true,)"
            R"("checkpoint_before_reclaim":true,"preserve_lineage":false,)"
            R"("prefer_rebind_over_stop":true,"fallback_profile":"slow"}})");
}

TEST(ResourcesJson, FullyPopulatedResourceNICAndRoCE) {
  EXPECT_EQ(encoded(recordToJson(ResourceSpec{16, "64Gi", 4, "100Gbps", "2Ti"})),
            R"({"cpu":16,"memory":"64Gi","gpu":4,"nic_bw":"100Gbps","storage":"2Ti"})");
  // The labels are given as b then a but expected as a then b, because `std::map` iterates in key
  // order; the output does not depend on the order of authoring.
  EXPECT_EQ(encoded(recordToJson(NICProfile{"nic0", "smartnic", "roce", "numa0", 25, "pinned", 7,
                                            {{"b", "2"}, {"a", "1"}}})),
            R"({"name":"nic0","class":"smartnic","fabric":"roce","locality":"numa0",)"
            R"("min_bw_gbps":25,"binding_policy":"pinned","priority":7,"labels":{"a":"1","b":"2"}})");
  EXPECT_EQ(encoded(recordToJson(RoCEProfile{"mlx5_0", 3, 64, 1, {{"x", "y"}}, "/pin", "lossless",
                                             "strict", true})),
            R"({"interface":"mlx5_0","priority":3,"qp_count":64,"gid_index":1,"labels":{"x":"y"},)"
            R"("pin_base_path":"/pin","mode":"lossless","binding_policy":"strict","preemptible":true})");
}

}  // namespace
}  // namespace vorn::manifest
