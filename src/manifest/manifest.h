#ifndef VORN_MANIFEST_MANIFEST_H_
#define VORN_MANIFEST_MANIFEST_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "manifest/network.h"
#include "manifest/policy.h"
#include "manifest/reflex_section.h"
#include "manifest/resources.h"
#include "manifest/sections.h"
#include "manifest/telemetry_section.h"
#include "manifest/workload.h"

namespace vorn::manifest {

/// The compiled description of one Vorn. Its always-written maps and lists are optional so
/// that an absent one (null) stays apart from an existing empty one ({} / []).
struct Manifest {
  std::string Name;
  std::string Intent;
  std::string Zone;
  std::string Role;
  std::string Lineage;
  std::string VornID;
  std::string Datacenter;
  std::string Continuity;
  std::optional<ObjectiveSpec> Objectives;
  std::optional<LifecycleSpec> Lifecycle;
  std::optional<OperationsSpec> Operations;
  ResourceSpec Resources;
  std::optional<std::map<std::string, std::string>> Placement;
  std::optional<std::map<std::string, std::string>> Identity;
  std::optional<std::vector<PolicyRule>> Policies;
  std::optional<NetworkSpec> Network;
  std::optional<ReflexSection> Reflex;
  bool ACLOverride = false;
  bool PolicyOverride = false;
  bool TelemetryOverride = false;
  int64_t TTLSeconds = 0;
  ExposureSpec Exposure;
  BindingSpec Bindings;
  std::optional<std::map<std::string, bool>> LaunchFlags;
  std::optional<TextMap> Metadata;
  std::vector<ManifestWorkload> Workloads;
  std::string NIC;
  bool NATRequired = false;
  std::string SrcIP;
  std::string DstIP;
  int64_t SrcPort = 0;
  int64_t DstPort = 0;
  std::string NATType;
  int64_t TTL = 0;
  std::optional<std::vector<ACLSpec>> ACLs;
  std::vector<NATRule> NATRules;
  TelemetrySpec Telemetry;
  std::string SSDDevice;
  std::string Volume;
  std::string FsType;
  std::optional<GPUProfile> GPU;
  std::optional<manifest::NICProfile> NICProfile;
  std::optional<RoCEProfile> RoCE;
  uint32_t TailSlot = 0;
  std::string PinDir;
  uint32_t IntentID = 0;
  uint32_t ZoneID = 0;
  uint32_t RoleID = 0;
  std::string DefaultPolicySelector;
  bool SchedulerTelemetry = false;
  bool EnableRTTTelemetry = false;
  std::string LineageLabel;

  bool operator==(const Manifest&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of the whole manifest.
void encodeRecord(base::RecordWriter& writer, const Manifest& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_MANIFEST_H_
