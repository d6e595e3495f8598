#ifndef VORN_MANIFEST_WORKLOAD_H_
#define VORN_MANIFEST_WORKLOAD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// The canonical kind of a workload; `Unspecified` is the zero value and encodes as "".
enum class WorkloadKind : uint8_t {
  Unspecified,
  LoadBalancer,
  VM,
  Database,
  Gateway,
  Cache,
  Cluster,
  Process,
  Container,
};

/// The canonical text of a kind ("loadbalancer", "vm", ..., "container"; "" when unspecified).
std::string_view workloadKindText(WorkloadKind kind);

/// The kind whose canonical text is exactly `text`; absent for any other text (aliases are the
/// contract reader's business, not this one's).
std::optional<WorkloadKind> workloadKindFromText(std::string_view text);

/// A workload's kind encodes as its canonical text.
base::Json recordToJson(WorkloadKind kind);

/// One port a workload exposes.
struct Port {
  std::string Name;
  int64_t Port = 0;
  std::string Protocol;
};

/// Equality of ports (declared outside `Port`, whose member shares the type's name).
bool operator==(const Port& a, const Port& b);

/// A workload's own resources, each kept as the authored text.
struct WorkloadResourceSpec {
  std::string CPU;
  std::string Memory;
  std::string GPU;
  std::string Disk;

  bool operator==(const WorkloadResourceSpec&) const = default;
};

/// A volume a workload mounts.
struct Volume {
  std::string Name;
  std::string Path;
  std::string Type;

  bool operator==(const Volume&) const = default;
};

/// How a workload's health is probed; interval and timeout stay authored text.
struct HealthCheck {
  std::string Type;
  std::string Endpoint;
  std::vector<std::string> Command;
  std::string Interval;
  std::string Timeout;

  bool operator==(const HealthCheck&) const = default;
};

/// One workload as authored in the contract's workloads list.
struct Workload {
  std::string Name;
  WorkloadKind Kind = WorkloadKind::Unspecified;
  std::string Type;
  std::string Image;
  std::vector<std::string> Command;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Env;
  std::vector<manifest::Port> Ports;
  WorkloadResourceSpec Resources;
  std::vector<Volume> Volumes;
  std::map<std::string, std::string> Labels;
  std::optional<HealthCheck> Health;

  bool operator==(const Workload&) const = default;
};

/// Lifecycle phases a workload opts into.
struct WorkloadLifecycleSpec {
  bool Prepare = false;
  bool Start = false;
  bool Ready = false;
  bool Serve = false;
  bool Move = false;
  bool Recover = false;
  bool Drain = false;
  bool Retire = false;
  bool Reclaim = false;
  bool Decay = false;

  bool operator==(const WorkloadLifecycleSpec&) const = default;
};

/// Something a workload depends on.
struct WorkloadDependencySpec {
  std::string Kind;
  std::string Target;
  bool Required = false;
  std::string Reason;

  bool operator==(const WorkloadDependencySpec&) const = default;
};

/// How a workload keeps its identity and lineage across moves and reclaims.
struct WorkloadContinuitySpec {
  std::string Mode;
  bool PreserveIdentity = false;
  bool PreserveLineage = false;
  bool RequireReplacementReady = false;
  bool DrainBeforeRelease = false;
  bool CheckpointBeforeMove = false;
  bool CheckpointBeforeReclaim = false;
  bool RestoreBeforeCutover = false;

  bool operator==(const WorkloadContinuitySpec&) const = default;
};

/// What must hold before a workload counts as ready.
struct WorkloadReadinessSpec {
  bool Required = false;
  std::vector<std::string> Evidence;
  std::vector<std::string> Dependencies;

  bool operator==(const WorkloadReadinessSpec&) const = default;
};

/// A workload of the manifest: the authored `Workload` (its fields are written at this level,
/// first) followed by the manifest's own workload fields.
struct ManifestWorkload : Workload {
  std::string Purpose;
  std::vector<std::string> Objectives;
  std::optional<WorkloadLifecycleSpec> Lifecycle;
  std::vector<WorkloadDependencySpec> Dependencies;
  std::optional<WorkloadContinuitySpec> Continuity;
  std::optional<WorkloadReadinessSpec> Readiness;

  bool operator==(const ManifestWorkload&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of a port.
void encodeRecord(base::RecordWriter& writer, const Port& r);
/// Serialised form of a workload's resources.
void encodeRecord(base::RecordWriter& writer, const WorkloadResourceSpec& r);
/// Serialised form of a volume.
void encodeRecord(base::RecordWriter& writer, const Volume& r);
/// Serialised form of a health check.
void encodeRecord(base::RecordWriter& writer, const HealthCheck& r);
/// Serialised form of an authored workload.
void encodeRecord(base::RecordWriter& writer, const Workload& r);
/// Serialised form of a workload's lifecycle phases.
void encodeRecord(base::RecordWriter& writer, const WorkloadLifecycleSpec& r);
/// Serialised form of a workload dependency.
void encodeRecord(base::RecordWriter& writer, const WorkloadDependencySpec& r);
/// Serialised form of a workload's continuity.
void encodeRecord(base::RecordWriter& writer, const WorkloadContinuitySpec& r);
/// Serialised form of a workload's readiness.
void encodeRecord(base::RecordWriter& writer, const WorkloadReadinessSpec& r);
/// Serialised form of a manifest workload: the workload's keys first, then its own.
void encodeRecord(base::RecordWriter& writer, const ManifestWorkload& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_WORKLOAD_H_
