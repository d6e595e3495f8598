#ifndef VORN_MANIFEST_RESOURCES_H_
#define VORN_MANIFEST_RESOURCES_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// The Vorn's resources: CPU count, memory and storage as authored, GPU count, NIC bandwidth.
struct ResourceSpec {
  int64_t CPU = 0;
  std::string Memory;
  int64_t GPU = 0;
  std::string NICBW;
  std::string Storage;

  bool operator==(const ResourceSpec&) const = default;
};

/// A named GPU execution profile a workload may run on.
struct GPUExecutionProfileSpec {
  std::string Name;
  std::string Class;
  std::string Model;
  int64_t MemoryGB = 0;
  std::string Mode;
  std::string Pool;
  std::string CostTier;
  std::string RelativeCostIndex;
  int64_t MinimumProductiveUtilizationPct = 0;
  std::map<std::string, std::string> Labels;

  bool operator==(const GPUExecutionProfileSpec&) const = default;
};

/// One workload's claim on the GPUs and the bounds it accepts.
struct GPUWorkloadClaimSpec {
  std::string Workload;
  int64_t Count = 0;
  std::string PreferredProfile;
  std::vector<std::string> AcceptableProfiles;
  int64_t Priority = 0;
  std::optional<bool> Reclaimable;
  int64_t MinimumProductiveUtilizationPct = 0;
  std::string MaximumCostPerSuccessfulRequest;
  int64_t MaximumInferenceLatencyP99MS = 0;
  int64_t MaximumEmbeddingLatencyP99MS = 0;
  std::map<std::string, std::string> Labels;

  bool operator==(const GPUWorkloadClaimSpec&) const = default;
};

/// How claims share one GPU.
struct GPUSharingSpec {
  std::string Model;
  int64_t GuaranteedSharePct = 0;
  int64_t MaxClaimsPerGPU = 0;
  int64_t Weight = 0;
  int64_t Priority = 0;
  std::optional<bool> BurstAllowed;
  int64_t BurstCeilingPct = 0;
  int64_t AbuseThresholdPct = 0;
  int64_t MemoryHeadroomPct = 0;

  bool operator==(const GPUSharingSpec&) const = default;
};

/// Whether and how far GPUs may be overcommitted, and what is protected when they are.
struct GPUOvercommitSpec {
  std::optional<bool> Allowed;
  std::string MaximumRatio;
  int64_t RejectWhenVRAMAbovePct = 0;
  int64_t RejectWhenQueueDepthAbovePct = 0;
  int64_t ProtectPriorityAtOrAbove = 0;
  int64_t ReclaimPriorityBelow = 0;
  std::optional<bool> DrainBeforeReclaim;
  std::optional<bool> CheckpointBeforeReclaim;
  std::optional<bool> PreserveLineage;

  bool operator==(const GPUOvercommitSpec&) const = default;
};

/// The economic objective and bounds of the accelerators.
struct GPUEconomicsSpec {
  std::string Objective;
  std::string MaximumAcceleratorCostPerHour;
  std::string MaximumCostPerSuccessfulRequest;
  std::string MinimumAcceleratorROIScore;
  int64_t MinimumProductiveUtilizationPct = 0;
  int64_t MaximumIdleRatioPct = 0;
  int64_t MaximumStrandedCapacityPct = 0;
  std::optional<bool> PreferLowerCostProfileWhenObjectivesMet;
  std::optional<bool> PreferHigherPerformanceProfileWhenMissed;

  bool operator==(const GPUEconomicsSpec&) const = default;
};

/// How GPUs are taken back from lower-priority claims.
struct GPUReclaimSpec {
  std::string Mode;
  int64_t VictimPriorityBelow = 0;
  std::optional<bool> DrainBeforeReclaim;
  std::optional<bool> CheckpointBeforeReclaim;
  std::optional<bool> PreserveLineage;
  std::optional<bool> PreferRebindOverStop;
  std::string FallbackProfile;

  bool operator==(const GPUReclaimSpec&) const = default;
};

/// The Vorn's GPU profile. Device identifiers are always written, so absent (null) and an
/// authored empty list ([]) stay apart.
struct GPUProfile {
  std::optional<std::vector<int64_t>> DeviceIDs;
  std::string Mode;
  std::string MIGProfile;
  std::string CGroupPath;
  std::map<std::string, std::string> Labels;
  std::string Class;
  std::string Model;
  int64_t Count = 0;
  int64_t MaxSharedPerGPU = 0;
  int64_t Weight = 0;
  int64_t Priority = 0;
  bool Preemptible = false;
  std::string BindingPolicy;
  std::vector<GPUExecutionProfileSpec> Profiles;
  std::vector<GPUWorkloadClaimSpec> Claims;
  std::optional<GPUSharingSpec> Sharing;
  std::optional<GPUOvercommitSpec> Overcommit;
  std::optional<GPUEconomicsSpec> Economics;
  std::optional<GPUReclaimSpec> Reclaim;

  bool operator==(const GPUProfile&) const = default;
};

/// The Vorn's NIC profile.
struct NICProfile {
  std::string Name;
  std::string Class;
  std::string Fabric;
  std::string Locality;
  int64_t MinBWGbps = 0;
  std::string BindingPolicy;
  int64_t Priority = 0;
  std::map<std::string, std::string> Labels;

  bool operator==(const NICProfile&) const = default;
};

/// The Vorn's RoCE profile.
struct RoCEProfile {
  std::string Interface;
  int64_t Priority = 0;
  int64_t QPCount = 0;
  int64_t GIDIndex = 0;
  std::map<std::string, std::string> Labels;
  std::string PinBasePath;
  std::string Mode;
  std::string BindingPolicy;
  bool Preemptible = false;

  bool operator==(const RoCEProfile&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of the Vorn's resources.
void encodeRecord(base::RecordWriter& writer, const ResourceSpec& r);
/// Serialised form of a GPU execution profile.
void encodeRecord(base::RecordWriter& writer, const GPUExecutionProfileSpec& r);
/// Serialised form of a workload's GPU claim.
void encodeRecord(base::RecordWriter& writer, const GPUWorkloadClaimSpec& r);
/// Serialised form of GPU sharing.
void encodeRecord(base::RecordWriter& writer, const GPUSharingSpec& r);
/// Serialised form of GPU overcommit.
void encodeRecord(base::RecordWriter& writer, const GPUOvercommitSpec& r);
/// Serialised form of GPU economics.
void encodeRecord(base::RecordWriter& writer, const GPUEconomicsSpec& r);
/// Serialised form of GPU reclaim.
void encodeRecord(base::RecordWriter& writer, const GPUReclaimSpec& r);
/// Serialised form of the GPU profile.
void encodeRecord(base::RecordWriter& writer, const GPUProfile& r);
/// Serialised form of the NIC profile.
void encodeRecord(base::RecordWriter& writer, const NICProfile& r);
/// Serialised form of the RoCE profile.
void encodeRecord(base::RecordWriter& writer, const RoCEProfile& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_RESOURCES_H_
