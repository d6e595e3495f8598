/*
 * Encodes the resource, GPU, NIC and RoCE records as JSON members, under keys spelled out here
 * rather than derived from member names. Keys passed to field are written whatever the value,
 * while optField leaves out empty text, zero, false, empty lists and unset optionals. Moving a key
 * from one call to the other therefore changes the output for default values, and reordering calls
 * changes the order of the keys. The GPU profile is the widest record and nests the smaller GPU
 * ones.
 */
#include "manifest/resources.h"

namespace vorn::manifest {

// With no unconditional key, a record that has nothing set encodes to {}.
void encodeRecord(base::RecordWriter& o, const ResourceSpec& r) {
  o.optField("cpu", r.CPU);
  o.optField("memory", r.Memory);
  o.optField("gpu", r.GPU);
  o.optField("nic_bw", r.NICBW);
  o.optField("storage", r.Storage);
}

void encodeRecord(base::RecordWriter& o, const GPUExecutionProfileSpec& r) {
  // The name is written even when empty, so an entry in a list of profiles always has this key.
  o.field("name", r.Name);
  o.optField("class", r.Class);
  o.optField("model", r.Model);
  o.optField("memory_gb", r.MemoryGB);
  o.optField("mode", r.Mode);
  o.optField("pool", r.Pool);
  o.optField("cost_tier", r.CostTier);
  o.optField("relative_cost_index", r.RelativeCostIndex);
  o.optField("minimum_productive_utilization_pct", r.MinimumProductiveUtilizationPct);
  o.optField("labels", r.Labels);
}

void encodeRecord(base::RecordWriter& o, const GPUWorkloadClaimSpec& r) {
  o.field("workload", r.Workload);
  o.optField("count", r.Count);
  o.optField("preferred_profile", r.PreferredProfile);
  o.optField("acceptable_profiles", r.AcceptableProfiles);
  o.optField("priority", r.Priority);
  o.optField("reclaimable", r.Reclaimable);
  // The same key also appears in the execution profile and in the economics record. Each encoder
  // writes its own member and nothing is merged or checked between them here.
  o.optField("minimum_productive_utilization_pct", r.MinimumProductiveUtilizationPct);
  o.optField("maximum_cost_per_successful_request", r.MaximumCostPerSuccessfulRequest);
  o.optField("maximum_inference_latency_p99_ms", r.MaximumInferenceLatencyP99MS);
  o.optField("maximum_embedding_latency_p99_ms", r.MaximumEmbeddingLatencyP99MS);
  o.optField("labels", r.Labels);
}

void encodeRecord(base::RecordWriter& o, const GPUSharingSpec& r) {
  o.optField("model", r.Model);
  o.optField("guaranteed_share_pct", r.GuaranteedSharePct);
  o.optField("max_claims_per_gpu", r.MaxClaimsPerGPU);
  o.optField("weight", r.Weight);
  o.optField("priority", r.Priority);
  o.optField("burst_allowed", r.BurstAllowed);
  o.optField("burst_ceiling_pct", r.BurstCeilingPct);
  o.optField("abuse_threshold_pct", r.AbuseThresholdPct);
  o.optField("memory_headroom_pct", r.MemoryHeadroomPct);
}

void encodeRecord(base::RecordWriter& o, const GPUOvercommitSpec& r) {
  o.optField("allowed", r.Allowed);
  o.optField("maximum_ratio", r.MaximumRatio);
  o.optField("reject_when_vram_above_pct", r.RejectWhenVRAMAbovePct);
  o.optField("reject_when_queue_depth_above_pct", r.RejectWhenQueueDepthAbovePct);
  o.optField("protect_priority_at_or_above", r.ProtectPriorityAtOrAbove);
  o.optField("reclaim_priority_below", r.ReclaimPriorityBelow);
  // This key and the two after it are repeated in the reclaim record, from separate members, so
  // renaming one here leaves the other as it was.
  o.optField("drain_before_reclaim", r.DrainBeforeReclaim);
  o.optField("checkpoint_before_reclaim", r.CheckpointBeforeReclaim);
  o.optField("preserve_lineage", r.PreserveLineage);
}

void encodeRecord(base::RecordWriter& o, const GPUEconomicsSpec& r) {
  o.optField("objective", r.Objective);
  o.optField("maximum_accelerator_cost_per_hour", r.MaximumAcceleratorCostPerHour);
  o.optField("maximum_cost_per_successful_request", r.MaximumCostPerSuccessfulRequest);
  o.optField("minimum_accelerator_roi_score", r.MinimumAcceleratorROIScore);
  o.optField("minimum_productive_utilization_pct", r.MinimumProductiveUtilizationPct);
  o.optField("maximum_idle_ratio_pct", r.MaximumIdleRatioPct);
  o.optField("maximum_stranded_capacity_pct", r.MaximumStrandedCapacityPct);
  o.optField("prefer_lower_cost_profile_when_objectives_met",
             r.PreferLowerCostProfileWhenObjectivesMet);
  // The key ends in when_objectives_missed although the member's name is shorter; the literal
  // alone decides the output, so renaming the member does not touch it.
  o.optField("prefer_higher_performance_profile_when_objectives_missed",
             r.PreferHigherPerformanceProfileWhenMissed);
}

void encodeRecord(base::RecordWriter& o, const GPUReclaimSpec& r) {
  o.optField("mode", r.Mode);
  o.optField("victim_priority_below", r.VictimPriorityBelow);
  o.optField("drain_before_reclaim", r.DrainBeforeReclaim);
  o.optField("checkpoint_before_reclaim", r.CheckpointBeforeReclaim);
  o.optField("preserve_lineage", r.PreserveLineage);
  o.optField("prefer_rebind_over_stop", r.PreferRebindOverStop);
  o.optField("fallback_profile", r.FallbackProfile);
}

void encodeRecord(base::RecordWriter& o, const GPUProfile& r) {
  // Device ids, mode and cgroup path are present in the output even when unset. The MIG profile
  // sits between them and simply drops out when empty, without disturbing the order of the rest.
  o.field("device_ids", r.DeviceIDs);
  o.field("mode", r.Mode);
  o.optField("mig_profile", r.MIGProfile);
  o.field("cgroup_path", r.CGroupPath);
  o.optField("labels", r.Labels);
  o.optField("class", r.Class);
  o.optField("model", r.Model);
  o.optField("count", r.Count);
  o.optField("max_shared_per_gpu", r.MaxSharedPerGPU);
  o.optField("weight", r.Weight);
  o.optField("priority", r.Priority);
  o.optField("preemptible", r.Preemptible);
  o.optField("binding_policy", r.BindingPolicy);
  // From here on the values are nested GPU records, which come last, after the profile's own plain
  // settings. A section that is not set leaves no key behind.
  o.optField("profiles", r.Profiles);
  o.optField("claims", r.Claims);
  o.optField("sharing", r.Sharing);
  o.optField("overcommit", r.Overcommit);
  o.optField("economics", r.Economics);
  o.optField("reclaim", r.Reclaim);
}

void encodeRecord(base::RecordWriter& o, const NICProfile& r) {
  // Unlike the GPU execution profile, a NIC profile may go without a name, and then the key is
  // missing rather than empty.
  o.optField("name", r.Name);
  o.optField("class", r.Class);
  o.optField("fabric", r.Fabric);
  o.optField("locality", r.Locality);
  o.optField("min_bw_gbps", r.MinBWGbps);
  o.optField("binding_policy", r.BindingPolicy);
  o.optField("priority", r.Priority);
  o.optField("labels", r.Labels);
}

void encodeRecord(base::RecordWriter& o, const RoCEProfile& r) {
  o.field("interface", r.Interface);
  // Priority is unconditional here but optional in the GPU and NIC profiles, so a priority of 0 is
  // visible in this record and absent from those. The same holds for a queue pair count or GID
  // index of 0, which a reader can see as a value.
  o.field("priority", r.Priority);
  o.field("qp_count", r.QPCount);
  o.field("gid_index", r.GIDIndex);
  o.optField("labels", r.Labels);
  o.optField("pin_base_path", r.PinBasePath);
  o.optField("mode", r.Mode);
  o.optField("binding_policy", r.BindingPolicy);
  o.optField("preemptible", r.Preemptible);
}

}  // namespace vorn::manifest
