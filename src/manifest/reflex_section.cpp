#include "manifest/reflex_section.h"

namespace vorn::manifest {

template <typename Object>
void encodeFields(Object& o, const ReflexTimerOp& r) {
  o.field("every", r.Every);
  o.field("do", r.Do);
}

base::Json recordToJson(const ReflexTimerOp& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexTimerOp& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ReflexDemoSpec& r) {
  o.optField("on_command", r.OnCommand);
  o.optField("on_timer", r.OnTimer);
}

base::Json recordToJson(const ReflexDemoSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexDemoSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ReflexActionSpec& r) {
  o.field("action", r.Action);
  o.optField("params", r.Params);
}

base::Json recordToJson(const ReflexActionSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexActionSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ReflexRuleSpec& r) {
  o.field("id", r.ID);
  o.field("when", r.When);
  o.optField("for", r.For);
  o.optField("and", r.And);
  o.field("then", r.Then);
  o.optField("meta", r.Meta);
}

base::Json recordToJson(const ReflexRuleSpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexRuleSpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ReflexSafetySpec& r) {
  o.optField("require_fresh_evidence", r.RequireFreshEvidence);
  o.optField("max_evaluation_lag", r.MaxEvaluationLag);
  o.optField("stop_on_oscillation", r.StopOnOscillation);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
}

base::Json recordToJson(const ReflexSafetySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexSafetySpec& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const ReflexSection& r) {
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
}

base::Json recordToJson(const ReflexSection& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const ReflexSection& r) { encodeFields(o, r); }

}  // namespace vorn::manifest
