#include "dsl/emit_gpu.h"

#include <unordered_map>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using manifest::GPUEconomicsSpec;
using manifest::GPUOvercommitSpec;
using manifest::GPUReclaimSpec;
using manifest::GPUSharingSpec;

std::string text(const base::Mapping* m, std::string_view key) { return getScalarStringAny(m, {key}); }
int64_t integer(const base::Mapping* m, std::string_view key) { return getInt(m, {key}); }

std::map<std::string, std::string> labelsOf(const base::Mapping* m) {
  auto labels = toStringMap(m->find("labels"));
  return labels ? std::move(*labels) : std::map<std::string, std::string>{};
}

// The shape check shared by the four section builders: absent or null gives no section and
// no error; any other value must be a mapping, else `shapeMessage`.
base::Result<const base::Mapping*> sectionMapping(const base::Value* value, std::string_view shapeMessage) {
  if (value == nullptr || value->isNull()) return static_cast<const base::Mapping*>(nullptr);
  const base::Mapping* m = value->mapIf();
  if (m == nullptr) return base::Error(std::string(shapeMessage));
  return m;
}

// Reads one switch of a section; the reader's error is wrapped by `wrapFormat` ("...: %w").
base::Result<std::optional<bool>> sectionSwitch(const base::Mapping* m, std::string_view wrapFormat,
                                                std::string_view key) {
  auto value = getOptionalBool(m, {key});
  if (!value.ok()) return base::errorf(wrapFormat, value.error());
  return value;
}

}  // namespace

std::string gpuBindingPolicyForMode(std::string_view mode) {
  std::string m = base::lowerTrim(mode);
  if (m == "fair" || m == "fair_share" || m == "weighted") return "weighted";
  if (m == "shared") return "shared";
  if (m == "dedicated" || m == "exclusive") return "exclusive";
  if (m == "preemptible") return "preemptible";
  return "";
}

base::Result<std::optional<GPUSharingSpec>> buildManifestGPUSharing(const base::Value* sharing) {
  constexpr std::string_view kWrap = "resources.gpu.sharing: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(sharing, "resources.gpu.sharing must be an object"));
  if (m == nullptr) return std::optional<GPUSharingSpec>();
  GPUSharingSpec spec;
  VORN_TRY(spec.BurstAllowed, sectionSwitch(m, kWrap, "burst_allowed"));
  spec.Model = text(m, "model");
  spec.GuaranteedSharePct = integer(m, "guaranteed_share_pct");
  spec.MaxClaimsPerGPU = integer(m, "max_claims_per_gpu");
  spec.Weight = integer(m, "weight");
  spec.Priority = integer(m, "priority");
  spec.BurstCeilingPct = integer(m, "burst_ceiling_pct");
  spec.AbuseThresholdPct = integer(m, "abuse_threshold_pct");
  spec.MemoryHeadroomPct = integer(m, "memory_headroom_pct");
  if (spec == GPUSharingSpec{}) return std::optional<GPUSharingSpec>();
  return std::optional<GPUSharingSpec>(std::move(spec));
}

base::Result<std::optional<GPUOvercommitSpec>> buildManifestGPUOvercommit(const base::Value* overcommit) {
  constexpr std::string_view kWrap = "resources.gpu.overcommit: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(overcommit, "resources.gpu.overcommit must be an object"));
  if (m == nullptr) return std::optional<GPUOvercommitSpec>();
  GPUOvercommitSpec spec;
  VORN_TRY(spec.Allowed, sectionSwitch(m, kWrap, "allowed"));
  VORN_TRY(spec.DrainBeforeReclaim, sectionSwitch(m, kWrap, "drain_before_reclaim"));
  VORN_TRY(spec.CheckpointBeforeReclaim, sectionSwitch(m, kWrap, "checkpoint_before_reclaim"));
  VORN_TRY(spec.PreserveLineage, sectionSwitch(m, kWrap, "preserve_lineage"));
  spec.MaximumRatio = text(m, "maximum_ratio");
  spec.RejectWhenVRAMAbovePct = integer(m, "reject_when_vram_above_pct");
  spec.RejectWhenQueueDepthAbovePct = integer(m, "reject_when_queue_depth_above_pct");
  spec.ProtectPriorityAtOrAbove = integer(m, "protect_priority_at_or_above");
  spec.ReclaimPriorityBelow = integer(m, "reclaim_priority_below");
  if (spec == GPUOvercommitSpec{}) return std::optional<GPUOvercommitSpec>();
  return std::optional<GPUOvercommitSpec>(std::move(spec));
}

base::Result<std::optional<GPUEconomicsSpec>> buildManifestGPUEconomics(const base::Value* economics) {
  constexpr std::string_view kWrap = "resources.gpu.economics: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(economics, "resources.gpu.economics must be an object"));
  if (m == nullptr) return std::optional<GPUEconomicsSpec>();
  GPUEconomicsSpec spec;
  VORN_TRY(spec.PreferLowerCostProfileWhenObjectivesMet,
           sectionSwitch(m, kWrap, "prefer_lower_cost_profile_when_objectives_met"));
  VORN_TRY(spec.PreferHigherPerformanceProfileWhenMissed,
           sectionSwitch(m, kWrap, "prefer_higher_performance_profile_when_objectives_missed"));
  spec.Objective = text(m, "objective");
  spec.MaximumAcceleratorCostPerHour = text(m, "maximum_accelerator_cost_per_hour");
  spec.MaximumCostPerSuccessfulRequest = text(m, "maximum_cost_per_successful_request");
  spec.MinimumAcceleratorROIScore = text(m, "minimum_accelerator_roi_score");
  spec.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
  spec.MaximumIdleRatioPct = integer(m, "maximum_idle_ratio_pct");
  spec.MaximumStrandedCapacityPct = integer(m, "maximum_stranded_capacity_pct");
  if (spec == GPUEconomicsSpec{}) return std::optional<GPUEconomicsSpec>();
  return std::optional<GPUEconomicsSpec>(std::move(spec));
}

base::Result<std::optional<GPUReclaimSpec>> buildManifestGPUReclaim(const base::Value* reclaim) {
  constexpr std::string_view kWrap = "resources.gpu.reclaim: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(reclaim, "resources.gpu.reclaim must be an object"));
  if (m == nullptr) return std::optional<GPUReclaimSpec>();
  GPUReclaimSpec spec;
  VORN_TRY(spec.DrainBeforeReclaim, sectionSwitch(m, kWrap, "drain_before_reclaim"));
  VORN_TRY(spec.CheckpointBeforeReclaim, sectionSwitch(m, kWrap, "checkpoint_before_reclaim"));
  VORN_TRY(spec.PreserveLineage, sectionSwitch(m, kWrap, "preserve_lineage"));
  VORN_TRY(spec.PreferRebindOverStop, sectionSwitch(m, kWrap, "prefer_rebind_over_stop"));
  spec.Mode = text(m, "mode");
  spec.FallbackProfile = text(m, "fallback_profile");
  spec.VictimPriorityBelow = integer(m, "victim_priority_below");
  if (spec == GPUReclaimSpec{}) return std::optional<GPUReclaimSpec>();
  return std::optional<GPUReclaimSpec>(std::move(spec));
}

base::Result<std::vector<manifest::GPUExecutionProfileSpec>> buildManifestGPUExecutionProfiles(
    const base::Value* profiles) {
  std::vector<manifest::GPUExecutionProfileSpec> out;
  if (profiles == nullptr || profiles->isNull()) return out;
  const base::List* list = profiles->listIf();
  if (list == nullptr) return base::Error("resources.gpu.profiles must be a list");
  out.reserve(list->size());
  std::unordered_map<std::string, size_t> firstIndex;
  for (size_t i = 0; i < list->size(); ++i) {
    const base::Mapping* m = (*list)[i].mapIf();
    if (m == nullptr) return base::errorf("resources.gpu.profiles[%d] must be an object", i);
    std::string name = getString(m, {"name"});
    if (name.empty()) return base::errorf("resources.gpu.profiles[%d] missing name", i);
    auto [it, inserted] = firstIndex.emplace(name, i);
    if (!inserted) {
      return base::errorf(
          "resources.gpu.profiles[%d] duplicate profile name %q; first declared at resources.gpu.profiles[%d]",
          i, name, it->second);
    }
    manifest::GPUExecutionProfileSpec spec;
    spec.Name = std::move(name);
    spec.Class = text(m, "class");
    spec.Model = text(m, "model");
    spec.Mode = text(m, "mode");
    spec.Pool = text(m, "pool");
    spec.CostTier = text(m, "cost_tier");
    spec.RelativeCostIndex = text(m, "relative_cost_index");
    spec.MemoryGB = integer(m, "memory_gb");
    spec.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
    spec.Labels = labelsOf(m);
    out.push_back(std::move(spec));
  }
  return out;
}

base::Result<std::vector<manifest::GPUWorkloadClaimSpec>> buildManifestGPUWorkloadClaims(
    const base::Value* claims) {
  std::vector<manifest::GPUWorkloadClaimSpec> out;
  if (claims == nullptr || claims->isNull()) return out;
  const base::List* list = claims->listIf();
  if (list == nullptr) return base::Error("resources.gpu.claims must be a list");
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const base::Mapping* m = (*list)[i].mapIf();
    if (m == nullptr) return base::errorf("resources.gpu.claims[%d] must be an object", i);
    manifest::GPUWorkloadClaimSpec spec;
    spec.Workload = getString(m, {"workload"});
    if (spec.Workload.empty()) return base::errorf("resources.gpu.claims[%d] missing workload", i);
    auto reclaimable = getOptionalBool(m, {"reclaimable"});
    if (!reclaimable.ok()) {
      return base::errorf("resources.gpu.claims[%d] workload=%q: %w", i, spec.Workload, reclaimable.error());
    }
    spec.Reclaimable = *reclaimable;
    spec.Count = integer(m, "count");
    spec.Priority = integer(m, "priority");
    spec.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
    spec.MaximumInferenceLatencyP99MS = integer(m, "maximum_inference_latency_p99_ms");
    spec.MaximumEmbeddingLatencyP99MS = integer(m, "maximum_embedding_latency_p99_ms");
    spec.PreferredProfile = text(m, "preferred_profile");
    spec.MaximumCostPerSuccessfulRequest = text(m, "maximum_cost_per_successful_request");
    if (auto acceptable = toStringSliceAny(m->find("acceptable_profiles"))) {
      spec.AcceptableProfiles = std::move(*acceptable);
    }
    spec.Labels = labelsOf(m);
    out.push_back(std::move(spec));
  }
  return out;
}

base::Result<std::optional<manifest::GPUProfile>> buildManifestGPUProfile(const base::Mapping* gpu) {
  if (gpu == nullptr) return std::optional<manifest::GPUProfile>();
  manifest::GPUProfile p;
  p.DeviceIDs = toIntSlice(gpu->find("device_ids"));
  p.Mode = text(gpu, "mode");
  p.MIGProfile = text(gpu, "mig_profile");
  p.CGroupPath = text(gpu, "cgroup_path");
  p.Class = text(gpu, "class");
  p.Model = text(gpu, "model");
  p.Labels = labelsOf(gpu);
  p.Count = integer(gpu, "count");
  p.MaxSharedPerGPU = getInt(gpu, {"max_shared_per_gpu", "max_shared"});
  p.Weight = getInt(gpu, {"weight", "fair_share_weight"});
  p.Priority = integer(gpu, "priority");
  p.Preemptible = getBool(gpu, {"preemptible", "preempt"});
  p.BindingPolicy = getScalarStringAny(gpu, {"binding_policy", "policy"});
  VORN_TRY(p.Profiles, buildManifestGPUExecutionProfiles(gpu->find("profiles")));
  VORN_TRY(p.Claims, buildManifestGPUWorkloadClaims(gpu->find("claims")));
  VORN_TRY(p.Sharing, buildManifestGPUSharing(gpu->find("sharing")));
  VORN_TRY(p.Overcommit, buildManifestGPUOvercommit(gpu->find("overcommit")));
  VORN_TRY(p.Economics, buildManifestGPUEconomics(gpu->find("economics")));
  VORN_TRY(p.Reclaim, buildManifestGPUReclaim(gpu->find("reclaim")));
  if (p.BindingPolicy.empty()) p.BindingPolicy = gpuBindingPolicyForMode(p.Mode);
  if (p.Count == 0 && p.DeviceIDs && !p.DeviceIDs->empty()) {
    p.Count = static_cast<int64_t>(p.DeviceIDs->size());
  }
  // An authored but empty device list counts as empty, like every other field here.
  manifest::GPUProfile empty;
  empty.DeviceIDs = p.DeviceIDs && p.DeviceIDs->empty() ? p.DeviceIDs : std::nullopt;
  if (p == empty) return std::optional<manifest::GPUProfile>();
  return std::optional<manifest::GPUProfile>(std::move(p));
}

}  // namespace vorn::dsl
