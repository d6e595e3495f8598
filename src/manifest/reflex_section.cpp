#include "manifest/reflex_section.h"

namespace vorn::manifest {

base::Json recordToJson(const ReflexTimerOp& r) {
  base::JsonObject o;
  o.field("every", r.Every);
  o.field("do", r.Do);
  return o.done();
}

base::Json recordToJson(const ReflexDemoSpec& r) {
  base::JsonObject o;
  o.optField("on_command", r.OnCommand);
  o.optField("on_timer", r.OnTimer);
  return o.done();
}

base::Json recordToJson(const ReflexActionSpec& r) {
  base::JsonObject o;
  o.field("action", r.Action);
  o.optField("params", r.Params);
  return o.done();
}

base::Json recordToJson(const ReflexRuleSpec& r) {
  base::JsonObject o;
  o.field("id", r.ID);
  o.field("when", r.When);
  o.optField("for", r.For);
  o.optField("and", r.And);
  o.field("then", r.Then);
  o.optField("meta", r.Meta);
  return o.done();
}

base::Json recordToJson(const ReflexSafetySpec& r) {
  base::JsonObject o;
  o.optField("require_fresh_evidence", r.RequireFreshEvidence);
  o.optField("max_evaluation_lag", r.MaxEvaluationLag);
  o.optField("stop_on_oscillation", r.StopOnOscillation);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
  return o.done();
}

base::Json recordToJson(const ReflexSection& r) {
  base::JsonObject o;
  o.optField("telemetry_hooks", r.TelemetryHooks);
  o.optField("reflex_conditions", r.ReflexConditions);
  o.optField("enable_reroute", r.EnableReroute);
  o.optField("enable_clone", r.EnableClone);
  o.optField("enable_decay", r.EnableDecay);
  o.optField("enable_migrate", r.EnableMigrate);
  o.optField("enable_gc", r.EnableGC);
  o.optField("enable_replay", r.EnableReplay);
  o.optField("thresholds", r.Thresholds);
  o.optField("interval_sec", r.IntervalSec);
  o.optField("demo", r.Demo);
  o.optField("rules", r.Rules);
  o.optField("labels", r.Labels);
  o.optField("safety", r.Safety);
  return o.done();
}

}  // namespace vorn::manifest
