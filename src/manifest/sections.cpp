/*
 * Writes the objectives, lifecycle and operations sections as keyed records. Leaf encoders use
 * `optField`, which leaves out unset values, while the enclosing encoders use `field`, which keeps
 * a group even when nothing inside it is set. Overloads on the record type connect the two levels,
 * and the order of the calls is the order of the keys in the output.
 */
#include "manifest/sections.h"

namespace vorn::manifest {

void encodeRecord(base::RecordWriter& o, const ObjectiveAvailabilitySpec& r) {
  o.optField("minimum", r.Minimum);
}

void encodeRecord(base::RecordWriter& o, const ObjectiveLatencySpec& r) {
  o.optField("inference_p99", r.InferenceP99);
  o.optField("embedding_p99", r.EmbeddingP99);
}

void encodeRecord(base::RecordWriter& o, const ObjectiveEconomicsSpec& r) {
  o.optField("minimum_gpu_roi", r.MinimumGPURoi);
  o.optField("maximum_cost_per_request", r.MaximumCostPerRequest);
}

void encodeRecord(base::RecordWriter& o, const ObjectiveUtilizationSpec& r) {
  o.optField("minimum_gpu_utilization", r.MinimumGPUUtilization);
}

void encodeRecord(base::RecordWriter& o, const ObjectiveContinuitySpec& r) {
  o.optField("mode", r.Mode);
}

void encodeRecord(base::RecordWriter& o, const ObjectiveRecoverySpec& r) {
  o.optField("checkpoint_restore", r.CheckpointRestore);
}

// With only an availability minimum of "99.9" set, the other five groups still appear as {}.
// Switching one of these calls to `optField` would risk losing that key.
void encodeRecord(base::RecordWriter& o, const ObjectiveSpec& r) {
  o.field("availability", r.Availability);
  o.field("latency", r.Latency);
  o.field("economics", r.Economics);
  o.field("utilization", r.Utilization);
  o.field("continuity", r.Continuity);
  o.field("recovery", r.Recovery);
}

void encodeRecord(base::RecordWriter& o, const LifecycleContinuitySpec& r) {
  o.optField("mode", r.Mode);
}

// Two kinds of unset meet here: a switch is left out only when disengaged, so an authored false is
// written, whereas the stabilize string is left out when empty.
void encodeRecord(base::RecordWriter& o, const LifecycleDecaySpec& r) {
  o.optField("enabled", r.Enabled);
  o.optField("stabilize_before_decay", r.StabilizeBeforeDecay);
  o.optField("remove_unused_clones", r.RemoveUnusedClones);
  o.optField("preserve_primary", r.PreservePrimary);
}

void encodeRecord(base::RecordWriter& o, const LifecycleSpec& r) {
  o.field("continuity", r.Continuity);
  o.field("decay", r.Decay);
}

// All eight are optional switches, so a false one stays in the output and a reader can tell it
// from one that was not authored.
void encodeRecord(base::RecordWriter& o, const OperationsControlSpec& r) {
  o.optField("adaptation_enabled", r.AdaptationEnabled);
  o.optField("economics_enabled", r.EconomicsEnabled);
  o.optField("profile_rebinding_enabled", r.ProfileRebindingEnabled);
  o.optField("freeze_reflex", r.FreezeReflex);
  o.optField("freeze_profile_rebind", r.FreezeProfileRebind);
  o.optField("freeze_preemption", r.FreezePreemption);
  o.optField("freeze_overcommit", r.FreezeOvercommit);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
}

// An empty control record gives {"control":{}} rather than an empty section.
void encodeRecord(base::RecordWriter& o, const OperationsSpec& r) {
  o.field("control", r.Control);
}

}  // namespace vorn::manifest
