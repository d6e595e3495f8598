#include "manifest/reflex_section.h"

namespace vorn::manifest {

TextMap::TextMap(const std::map<std::string, std::string>& map) {
  entries_.reserve(map.size());
  for (const auto& [key, value] : map) entries_.emplace_back(key, value);
}

TextMap::TextMap(std::initializer_list<value_type> entries) {
  std::map<std::string, std::string> map;
  for (const value_type& entry : entries) map.emplace(entry.first, entry.second);
  *this = TextMap(map);
}

TextMap TextMap::fromSorted(std::vector<value_type> entries) {
  TextMap out;
  out.entries_ = std::move(entries);
  return out;
}

TextMap::const_iterator TextMap::find(std::string_view key) const {
  // A rule's few keys are compared in turn, most told apart by their length alone.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) return it;
  }
  return entries_.end();
}

void encodeRecord(base::RecordWriter& o, const TextMap& r) {
  for (const auto& [key, value] : r) o.field(key, value);
}

void encodeRecord(base::RecordWriter& o, const ReflexTimerOp& r) {
  o.field("every", r.Every);
  o.field("do", r.Do);
}

void encodeRecord(base::RecordWriter& o, const ReflexDemoSpec& r) {
  o.optField("on_command", r.OnCommand);
  o.optField("on_timer", r.OnTimer);
}

void encodeRecord(base::RecordWriter& o, const ReflexActionSpec& r) {
  o.field("action", r.Action);
  if (!r.Params.empty()) o.field("params", r.Params);
}

void encodeRecord(base::RecordWriter& o, const ReflexRuleSpec& r) {
  o.field("id", r.ID);
  o.field("when", r.When);
  o.optField("for", r.For);
  o.optField("and", r.And);
  o.field("then", r.Then);
  if (!r.Meta.empty()) o.field("meta", r.Meta);
}

void encodeRecord(base::RecordWriter& o, const ReflexSafetySpec& r) {
  o.optField("require_fresh_evidence", r.RequireFreshEvidence);
  o.optField("max_evaluation_lag", r.MaxEvaluationLag);
  o.optField("stop_on_oscillation", r.StopOnOscillation);
  o.optField("freeze_on_unresolved_drift", r.FreezeOnUnresolvedDrift);
}

void encodeRecord(base::RecordWriter& o, const ReflexSection& r) {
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

}  // namespace vorn::manifest
