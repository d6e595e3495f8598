/*
 * Builds a GPUProfile record from the resources.gpu mapping of a contract. buildManifestGPUProfile
 * is the entry that ties the rest together: it reads the plain fields, calls one builder for each
 * nested list or section, then fills in a binding policy and a device count that were not
 * authored. VORN_TRY passes the first error straight up, so a bad nested value yields no profile
 * at all. The four section builders follow one pattern: check the shape, read the switches, read
 * the other fields, and return no section when the record still equals its default. No state is
 * kept between calls.
 */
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

// The mapping is dereferenced unchecked, so callers must pass a non-null one. Missing labels
// become an empty map, which keeps the comparison with a default record working.
std::map<std::string, std::string> labelsOf(const base::Mapping* m) {
  auto labels = toStringMap(m->find("labels"));
  return labels ? std::move(*labels) : std::map<std::string, std::string>{};
}

// The shape check shared by the four section builders: absent or null gives no section and
// no error; any other value must be a mapping, else `shapeMessage`.
base::Result<const base::Mapping*> sectionMapping(const base::Value* value, std::string_view shapeMessage) {
  // The typed null pointer is a successful result, not an error; each builder tests for it right
  // after VORN_TRY and returns an absent section.
  if (value == nullptr || value->isNull()) return static_cast<const base::Mapping*>(nullptr);
  const base::Mapping* m = value->mapIf();
  if (m == nullptr) return base::Error(std::string(shapeMessage));
  return m;
}

// Reads one switch of a section; the reader's error is wrapped by `wrapFormat` ("...: %w").
base::Result<std::optional<bool>> sectionSwitch(const base::Mapping* m, std::string_view wrapFormat,
                                                std::string_view key) {
  // The result has three outcomes: an error, no value, or a value. A switch that reads as false is
  // still a value and differs from a missing one, so it is enough to keep a section that is
  // otherwise empty.
  auto value = getOptionalBool(m, {key});
  if (!value.ok()) return base::errorf(wrapFormat, value.error());
  return value;
}

}  // namespace

// Several mode words fold into one policy: fair_share gives weighted and dedicated gives
// exclusive. An unknown or empty mode gives an empty string, which leaves the profile without a
// policy instead of raising an error.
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
  GPUSharingSpec record;
  // Of the fields in this section, only the switch can fail; the text and integer readers below
  // have no error path.
  VORN_TRY(record.BurstAllowed, sectionSwitch(m, kWrap, "burst_allowed"));
  record.Model = text(m, "model");
  record.GuaranteedSharePct = integer(m, "guaranteed_share_pct");
  record.MaxClaimsPerGPU = integer(m, "max_claims_per_gpu");
  record.Weight = integer(m, "weight");
  record.Priority = integer(m, "priority");
  record.BurstCeilingPct = integer(m, "burst_ceiling_pct");
  record.AbuseThresholdPct = integer(m, "abuse_threshold_pct");
  record.MemoryHeadroomPct = integer(m, "memory_headroom_pct");
  // A section that sets nothing beyond the defaults is treated as if it had not been written. This
  // also lets the whole profile count as empty in buildManifestGPUProfile.
  if (record == GPUSharingSpec{}) return std::optional<GPUSharingSpec>();
  return std::optional<GPUSharingSpec>(std::move(record));
}

base::Result<std::optional<GPUOvercommitSpec>> buildManifestGPUOvercommit(const base::Value* overcommit) {
  constexpr std::string_view kWrap = "resources.gpu.overcommit: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(overcommit, "resources.gpu.overcommit must be an object"));
  if (m == nullptr) return std::optional<GPUOvercommitSpec>();
  GPUOvercommitSpec record;
  // Switches are read one after another and the first bad one ends the call, so with both allowed
  // and preserve_lineage malformed, only allowed is reported.
  VORN_TRY(record.Allowed, sectionSwitch(m, kWrap, "allowed"));
  VORN_TRY(record.DrainBeforeReclaim, sectionSwitch(m, kWrap, "drain_before_reclaim"));
  VORN_TRY(record.CheckpointBeforeReclaim, sectionSwitch(m, kWrap, "checkpoint_before_reclaim"));
  VORN_TRY(record.PreserveLineage, sectionSwitch(m, kWrap, "preserve_lineage"));
  // Carried as text and not parsed here, so the authored digits are not rounded.
  record.MaximumRatio = text(m, "maximum_ratio");
  record.RejectWhenVRAMAbovePct = integer(m, "reject_when_vram_above_pct");
  record.RejectWhenQueueDepthAbovePct = integer(m, "reject_when_queue_depth_above_pct");
  record.ProtectPriorityAtOrAbove = integer(m, "protect_priority_at_or_above");
  record.ReclaimPriorityBelow = integer(m, "reclaim_priority_below");
  if (record == GPUOvercommitSpec{}) return std::optional<GPUOvercommitSpec>();
  return std::optional<GPUOvercommitSpec>(std::move(record));
}

base::Result<std::optional<GPUEconomicsSpec>> buildManifestGPUEconomics(const base::Value* economics) {
  constexpr std::string_view kWrap = "resources.gpu.economics: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(economics, "resources.gpu.economics must be an object"));
  if (m == nullptr) return std::optional<GPUEconomicsSpec>();
  GPUEconomicsSpec record;
  VORN_TRY(record.PreferLowerCostProfileWhenObjectivesMet,
           sectionSwitch(m, kWrap, "prefer_lower_cost_profile_when_objectives_met"));
  // The key ends in when_objectives_missed while the field name drops the word objectives; the two
  // have to be matched by hand.
  VORN_TRY(record.PreferHigherPerformanceProfileWhenMissed,
           sectionSwitch(m, kWrap, "prefer_higher_performance_profile_when_objectives_missed"));
  record.Objective = text(m, "objective");
  // Costs and the score are kept as text, unlike the percentages below, which are integers.
  record.MaximumAcceleratorCostPerHour = text(m, "maximum_accelerator_cost_per_hour");
  record.MaximumCostPerSuccessfulRequest = text(m, "maximum_cost_per_successful_request");
  record.MinimumAcceleratorROIScore = text(m, "minimum_accelerator_roi_score");
  record.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
  record.MaximumIdleRatioPct = integer(m, "maximum_idle_ratio_pct");
  record.MaximumStrandedCapacityPct = integer(m, "maximum_stranded_capacity_pct");
  if (record == GPUEconomicsSpec{}) return std::optional<GPUEconomicsSpec>();
  return std::optional<GPUEconomicsSpec>(std::move(record));
}

base::Result<std::optional<GPUReclaimSpec>> buildManifestGPUReclaim(const base::Value* reclaim) {
  constexpr std::string_view kWrap = "resources.gpu.reclaim: %w";
  VORN_TRY(const base::Mapping* m, sectionMapping(reclaim, "resources.gpu.reclaim must be an object"));
  if (m == nullptr) return std::optional<GPUReclaimSpec>();
  GPUReclaimSpec record;
  // The first three switches have the same keys as in the overcommit section. Each section fills
  // its own record, and no value is carried from one to the other.
  VORN_TRY(record.DrainBeforeReclaim, sectionSwitch(m, kWrap, "drain_before_reclaim"));
  VORN_TRY(record.CheckpointBeforeReclaim, sectionSwitch(m, kWrap, "checkpoint_before_reclaim"));
  VORN_TRY(record.PreserveLineage, sectionSwitch(m, kWrap, "preserve_lineage"));
  VORN_TRY(record.PreferRebindOverStop, sectionSwitch(m, kWrap, "prefer_rebind_over_stop"));
  record.Mode = text(m, "mode");
  record.FallbackProfile = text(m, "fallback_profile");
  record.VictimPriorityBelow = integer(m, "victim_priority_below");
  if (record == GPUReclaimSpec{}) return std::optional<GPUReclaimSpec>();
  return std::optional<GPUReclaimSpec>(std::move(record));
}

base::Result<std::vector<manifest::GPUExecutionProfileSpec>> buildManifestGPUExecutionProfiles(
    const base::Value* profiles) {
  std::vector<manifest::GPUExecutionProfileSpec> out;
  // A missing list is fine and gives no profiles, but from here on anything malformed is an error,
  // unlike the access rule lists, where elements of the wrong kind are skipped.
  if (profiles == nullptr || profiles->isNull()) return out;
  const base::List* list = profiles->listIf();
  if (list == nullptr) return base::Error("resources.gpu.profiles must be a list");
  out.reserve(list->size());
  // Maps each name to the index where it was first seen, so that the duplicate error can point at
  // both places.
  std::unordered_map<std::string, size_t> firstIndex;
  for (size_t i = 0; i < list->size(); ++i) {
    const base::Mapping* m = (*list)[i].mapIf();
    if (m == nullptr) return base::errorf("resources.gpu.profiles[%d] must be an object", i);
    std::string name = getString(m, {"name"});
    if (name.empty()) return base::errorf("resources.gpu.profiles[%d] missing name", i);
    // The name is copied into the map because it is still needed for the message and is moved into
    // the record later. emplace leaves an existing entry alone, so for the names a, b, a the error
    // at index 2 refers back to index 0. Names are compared exactly, including case.
    auto [it, inserted] = firstIndex.emplace(name, i);
    if (!inserted) {
      return base::errorf(
          "resources.gpu.profiles[%d] duplicate profile name %q; first declared at resources.gpu.profiles[%d]",
          i, name, it->second);
    }
    manifest::GPUExecutionProfileSpec record;
    record.Name = std::move(name);
    record.Class = text(m, "class");
    record.Model = text(m, "model");
    record.Mode = text(m, "mode");
    record.Pool = text(m, "pool");
    record.CostTier = text(m, "cost_tier");
    record.RelativeCostIndex = text(m, "relative_cost_index");
    record.MemoryGB = integer(m, "memory_gb");
    record.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
    record.Labels = labelsOf(m);
    out.push_back(std::move(record));
  }
  return out;
}

base::Result<std::vector<manifest::GPUWorkloadClaimSpec>> buildManifestGPUWorkloadClaims(
    const base::Value* claims) {
  std::vector<manifest::GPUWorkloadClaimSpec> out;
  if (claims == nullptr || claims->isNull()) return out;
  const base::List* list = claims->listIf();
  if (list == nullptr) return base::Error("resources.gpu.claims must be a list");
  // Reserves room for the whole list, since each element either adds one record or ends the call
  // with an error.
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const base::Mapping* m = (*list)[i].mapIf();
    if (m == nullptr) return base::errorf("resources.gpu.claims[%d] must be an object", i);
    manifest::GPUWorkloadClaimSpec record;
    record.Workload = getString(m, {"workload"});
    // Checked before the other fields so that the later error can quote the workload. Unlike
    // profile names, a workload may appear in more than one claim.
    if (record.Workload.empty()) return base::errorf("resources.gpu.claims[%d] missing workload", i);
    auto reclaimable = getOptionalBool(m, {"reclaimable"});
    if (!reclaimable.ok()) {
      return base::errorf("resources.gpu.claims[%d] workload=%q: %w", i, record.Workload, reclaimable.error());
    }
    // Dereferencing is allowed only after the ok() check above. What is stored is still an
    // optional, so an unset switch stays unset.
    record.Reclaimable = *reclaimable;
    record.Count = integer(m, "count");
    record.Priority = integer(m, "priority");
    record.MinimumProductiveUtilizationPct = integer(m, "minimum_productive_utilization_pct");
    record.MaximumInferenceLatencyP99MS = integer(m, "maximum_inference_latency_p99_ms");
    record.MaximumEmbeddingLatencyP99MS = integer(m, "maximum_embedding_latency_p99_ms");
    record.PreferredProfile = text(m, "preferred_profile");
    record.MaximumCostPerSuccessfulRequest = text(m, "maximum_cost_per_successful_request");
    // When the key gives no list, the field keeps its default value.
    if (auto acceptable = toStringSliceAny(m->find("acceptable_profiles"))) {
      record.AcceptableProfiles = std::move(*acceptable);
    }
    record.Labels = labelsOf(m);
    out.push_back(std::move(record));
  }
  return out;
}

base::Result<std::optional<manifest::GPUProfile>> buildManifestGPUProfile(const base::Mapping* gpu) {
  if (gpu == nullptr) return std::optional<manifest::GPUProfile>();
  manifest::GPUProfile p;
  // Stays optional, unlike most lists here, so an authored empty device list can be told apart
  // from a missing one until the final comparison.
  p.DeviceIDs = toIntSlice(gpu->find("device_ids"));
  p.Mode = text(gpu, "mode");
  p.MIGProfile = text(gpu, "mig_profile");
  p.CGroupPath = text(gpu, "cgroup_path");
  p.Class = text(gpu, "class");
  p.Model = text(gpu, "model");
  p.Labels = labelsOf(gpu);
  p.Count = integer(gpu, "count");
  // This field, like weight, preemptible and binding_policy below, can be authored under either of
  // two keys.
  p.MaxSharedPerGPU = getInt(gpu, {"max_shared_per_gpu", "max_shared"});
  p.Weight = getInt(gpu, {"weight", "fair_share_weight"});
  p.Priority = integer(gpu, "priority");
  p.Preemptible = getBool(gpu, {"preemptible", "preempt"});
  p.BindingPolicy = getScalarStringAny(gpu, {"binding_policy", "policy"});
  // Nested parts are built in this order, so a bad profile is reported before a bad claim, and
  // both before an error in any section.
  VORN_TRY(p.Profiles, buildManifestGPUExecutionProfiles(gpu->find("profiles")));
  VORN_TRY(p.Claims, buildManifestGPUWorkloadClaims(gpu->find("claims")));
  VORN_TRY(p.Sharing, buildManifestGPUSharing(gpu->find("sharing")));
  VORN_TRY(p.Overcommit, buildManifestGPUOvercommit(gpu->find("overcommit")));
  VORN_TRY(p.Economics, buildManifestGPUEconomics(gpu->find("economics")));
  VORN_TRY(p.Reclaim, buildManifestGPUReclaim(gpu->find("reclaim")));
  // An authored policy wins and is kept as written: policy fair stays fair, while mode fair
  // without a policy gives weighted. This has to run after both fields have been read.
  if (p.BindingPolicy.empty()) p.BindingPolicy = gpuBindingPolicyForMode(p.Mode);
  // Fills in the count only when it is zero or missing: device_ids [0, 1, 3] alone gives 3, while
  // an authored count of 1 with the same list stays 1.
  if (p.Count == 0 && p.DeviceIDs && !p.DeviceIDs->empty()) {
    p.Count = static_cast<int64_t>(p.DeviceIDs->size());
  }
  // An authored but empty device list counts as empty, like every other field here.
  manifest::GPUProfile empty;
  // Copying the empty list into the comparison record makes the two sides match, so a mapping with
  // nothing but an empty device_ids gives no profile. If another field is set as well, the profile
  // is returned and still holds the empty list. The values derived above cannot disturb this test,
  // since they come only from a non-empty mode or device list.
  empty.DeviceIDs = p.DeviceIDs && p.DeviceIDs->empty() ? p.DeviceIDs : std::nullopt;
  if (p == empty) return std::optional<manifest::GPUProfile>();
  return std::optional<manifest::GPUProfile>(std::move(p));
}

}  // namespace vorn::dsl
