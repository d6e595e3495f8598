#ifndef VORN_MANIFEST_SECTIONS_H_
#define VORN_MANIFEST_SECTIONS_H_

#include <optional>
#include <string>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// The availability objective.
struct ObjectiveAvailabilitySpec {
  std::string Minimum;

  bool operator==(const ObjectiveAvailabilitySpec&) const = default;
};

/// The latency objectives.
struct ObjectiveLatencySpec {
  std::string InferenceP99;
  std::string EmbeddingP99;

  bool operator==(const ObjectiveLatencySpec&) const = default;
};

/// The economic objectives.
struct ObjectiveEconomicsSpec {
  std::string MinimumGPURoi;
  std::string MaximumCostPerRequest;

  bool operator==(const ObjectiveEconomicsSpec&) const = default;
};

/// The utilisation objective.
struct ObjectiveUtilizationSpec {
  std::string MinimumGPUUtilization;

  bool operator==(const ObjectiveUtilizationSpec&) const = default;
};

/// The continuity objective.
struct ObjectiveContinuitySpec {
  std::string Mode;

  bool operator==(const ObjectiveContinuitySpec&) const = default;
};

/// The recovery objective.
struct ObjectiveRecoverySpec {
  std::string CheckpointRestore;

  bool operator==(const ObjectiveRecoverySpec&) const = default;
};

/// The Vorn's objectives; every group is always written, an empty one as {}.
struct ObjectiveSpec {
  ObjectiveAvailabilitySpec Availability;
  ObjectiveLatencySpec Latency;
  ObjectiveEconomicsSpec Economics;
  ObjectiveUtilizationSpec Utilization;
  ObjectiveContinuitySpec Continuity;
  ObjectiveRecoverySpec Recovery;

  bool operator==(const ObjectiveSpec&) const = default;
};

/// The lifecycle's continuity mode.
struct LifecycleContinuitySpec {
  std::string Mode;

  bool operator==(const LifecycleContinuitySpec&) const = default;
};

/// The lifecycle's decay switches; the switches tell not-authored from true and false.
struct LifecycleDecaySpec {
  std::optional<bool> Enabled;
  std::string StabilizeBeforeDecay;
  std::optional<bool> RemoveUnusedClones;
  std::optional<bool> PreservePrimary;

  bool operator==(const LifecycleDecaySpec&) const = default;
};

/// The Vorn's lifecycle: continuity and decay, both always written.
struct LifecycleSpec {
  LifecycleContinuitySpec Continuity;
  LifecycleDecaySpec Decay;

  bool operator==(const LifecycleSpec&) const = default;
};

/// The operations control switches; each tells not-authored from true and false.
struct OperationsControlSpec {
  std::optional<bool> AdaptationEnabled;
  std::optional<bool> EconomicsEnabled;
  std::optional<bool> ProfileRebindingEnabled;
  std::optional<bool> FreezeReflex;
  std::optional<bool> FreezeProfileRebind;
  std::optional<bool> FreezePreemption;
  std::optional<bool> FreezeOvercommit;
  std::optional<bool> FreezeOnUnresolvedDrift;

  bool operator==(const OperationsControlSpec&) const = default;
};

/// The operations section.
struct OperationsSpec {
  OperationsControlSpec Control;

  bool operator==(const OperationsSpec&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of the availability objective.
void encodeRecord(base::RecordWriter& writer, const ObjectiveAvailabilitySpec& r);
/// Serialised form of the latency objectives.
void encodeRecord(base::RecordWriter& writer, const ObjectiveLatencySpec& r);
/// Serialised form of the economic objectives.
void encodeRecord(base::RecordWriter& writer, const ObjectiveEconomicsSpec& r);
/// Serialised form of the utilisation objective.
void encodeRecord(base::RecordWriter& writer, const ObjectiveUtilizationSpec& r);
/// Serialised form of the continuity objective.
void encodeRecord(base::RecordWriter& writer, const ObjectiveContinuitySpec& r);
/// Serialised form of the recovery objective.
void encodeRecord(base::RecordWriter& writer, const ObjectiveRecoverySpec& r);
/// Serialised form of the objectives.
void encodeRecord(base::RecordWriter& writer, const ObjectiveSpec& r);
/// Serialised form of the lifecycle's continuity.
void encodeRecord(base::RecordWriter& writer, const LifecycleContinuitySpec& r);
/// Serialised form of the lifecycle's decay.
void encodeRecord(base::RecordWriter& writer, const LifecycleDecaySpec& r);
/// Serialised form of the lifecycle.
void encodeRecord(base::RecordWriter& writer, const LifecycleSpec& r);
/// Serialised form of the operations control switches.
void encodeRecord(base::RecordWriter& writer, const OperationsControlSpec& r);
/// Serialised form of the operations section.
void encodeRecord(base::RecordWriter& writer, const OperationsSpec& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_SECTIONS_H_
