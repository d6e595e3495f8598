#include "manifest/sections.h"

namespace vorn::manifest {

template <typename Object>
void encodeFields(Object& o, const ObjectiveAvailabilitySpec& r) {
  o.optField("minimum", r.Minimum);
}

base::Json recordToJson(const ObjectiveAvailabilitySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveAvailabilitySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveLatencySpec& r) {
  o.optField("inference_p99", r.InferenceP99);
  o.optField("embedding_p99", r.EmbeddingP99);
}

base::Json recordToJson(const ObjectiveLatencySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveLatencySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveEconomicsSpec& r) {
  o.optField("minimum_gpu_roi", r.MinimumGPURoi);
  o.optField("maximum_cost_per_request", r.MaximumCostPerRequest);
}

base::Json recordToJson(const ObjectiveEconomicsSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveEconomicsSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveUtilizationSpec& r) {
  o.optField("minimum_gpu_utilization", r.MinimumGPUUtilization);
}

base::Json recordToJson(const ObjectiveUtilizationSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveUtilizationSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveContinuitySpec& r) {
  o.optField("mode", r.Mode);
}

base::Json recordToJson(const ObjectiveContinuitySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveContinuitySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveRecoverySpec& r) {
  o.optField("checkpoint_restore", r.CheckpointRestore);
}

base::Json recordToJson(const ObjectiveRecoverySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveRecoverySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ObjectiveSpec& r) {
  o.field("availability", r.Availability);
  o.field("latency", r.Latency);
  o.field("economics", r.Economics);
  o.field("utilization", r.Utilization);
  o.field("continuity", r.Continuity);
  o.field("recovery", r.Recovery);
}

base::Json recordToJson(const ObjectiveSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ObjectiveSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const LifecycleContinuitySpec& r) {
  o.optField("mode", r.Mode);
}

base::Json recordToJson(const LifecycleContinuitySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const LifecycleContinuitySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const LifecycleDecaySpec& r) {
  o.optField("enabled", r.Enabled);
  o.optField("stabilize_before_decay", r.StabilizeBeforeDecay);
  o.optField("remove_unused_clones", r.RemoveUnusedClones);
  o.optField("preserve_primary", r.PreservePrimary);
}

base::Json recordToJson(const LifecycleDecaySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const LifecycleDecaySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const LifecycleSpec& r) {
  o.field("continuity", r.Continuity);
  o.field("decay", r.Decay);
}

base::Json recordToJson(const LifecycleSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const LifecycleSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const OperationsControlSpec& r) {
  o.optField("adaptation_enabled", r.AdaptationEnabled);
  o.optField("economics_enabled", r.EconomicsEnabled);
  o.optField("profile_rebinding_enabled", r.ProfileRebindingEnabled);
  o.optField("freeze_reflex", r.FreezeReflex);
  o.optField("freeze_profile_rebind", r.FreezeProfileRebind);
  o.optField("freeze_preemption", r.FreezePreemption);
  o.optField("freeze_overcommit", r.FreezeOvercommit);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
}

base::Json recordToJson(const OperationsControlSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const OperationsControlSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const OperationsSpec& r) {
  o.field("control", r.Control);
}

base::Json recordToJson(const OperationsSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const OperationsSpec& r) { encodeFields(o, r); }

}  // namespace vorn::manifest
