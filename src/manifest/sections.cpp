#include "manifest/sections.h"

namespace vorn::manifest {

base::Json recordToJson(const ObjectiveAvailabilitySpec& r) {
  base::JsonObject o;
  o.optField("minimum", r.Minimum);
  return o.done();
}

base::Json recordToJson(const ObjectiveLatencySpec& r) {
  base::JsonObject o;
  o.optField("inference_p99", r.InferenceP99);
  o.optField("embedding_p99", r.EmbeddingP99);
  return o.done();
}

base::Json recordToJson(const ObjectiveEconomicsSpec& r) {
  base::JsonObject o;
  o.optField("minimum_gpu_roi", r.MinimumGPURoi);
  o.optField("maximum_cost_per_request", r.MaximumCostPerRequest);
  return o.done();
}

base::Json recordToJson(const ObjectiveUtilizationSpec& r) {
  base::JsonObject o;
  o.optField("minimum_gpu_utilization", r.MinimumGPUUtilization);
  return o.done();
}

base::Json recordToJson(const ObjectiveContinuitySpec& r) {
  base::JsonObject o;
  o.optField("mode", r.Mode);
  return o.done();
}

base::Json recordToJson(const ObjectiveRecoverySpec& r) {
  base::JsonObject o;
  o.optField("checkpoint_restore", r.CheckpointRestore);
  return o.done();
}

base::Json recordToJson(const ObjectiveSpec& r) {
  base::JsonObject o;
  o.field("availability", r.Availability);
  o.field("latency", r.Latency);
  o.field("economics", r.Economics);
  o.field("utilization", r.Utilization);
  o.field("continuity", r.Continuity);
  o.field("recovery", r.Recovery);
  return o.done();
}

base::Json recordToJson(const LifecycleContinuitySpec& r) {
  base::JsonObject o;
  o.optField("mode", r.Mode);
  return o.done();
}

base::Json recordToJson(const LifecycleDecaySpec& r) {
  base::JsonObject o;
  o.optField("enabled", r.Enabled);
  o.optField("stabilize_before_decay", r.StabilizeBeforeDecay);
  o.optField("remove_unused_clones", r.RemoveUnusedClones);
  o.optField("preserve_primary", r.PreservePrimary);
  return o.done();
}

base::Json recordToJson(const LifecycleSpec& r) {
  base::JsonObject o;
  o.field("continuity", r.Continuity);
  o.field("decay", r.Decay);
  return o.done();
}

base::Json recordToJson(const OperationsControlSpec& r) {
  base::JsonObject o;
  o.optField("adaptation_enabled", r.AdaptationEnabled);
  o.optField("economics_enabled", r.EconomicsEnabled);
  o.optField("profile_rebinding_enabled", r.ProfileRebindingEnabled);
  o.optField("freeze_reflex", r.FreezeReflex);
  o.optField("freeze_profile_rebind", r.FreezeProfileRebind);
  o.optField("freeze_preemption", r.FreezePreemption);
  o.optField("freeze_overcommit", r.FreezeOvercommit);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
  return o.done();
}

base::Json recordToJson(const OperationsSpec& r) {
  base::JsonObject o;
  o.field("control", r.Control);
  return o.done();
}

}  // namespace vorn::manifest
