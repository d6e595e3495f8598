#include "manifest/telemetry_section.h"

namespace vorn::manifest {

template <typename Object>
void encodeFields(Object& o, const TelemetryMetric& r) {
  o.field("name", r.Name);
  o.field("id", r.ID);
  o.field("kind", r.Kind);
}

base::Json recordToJson(const TelemetryMetric& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const TelemetryMetric& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const TelemetrySignal& r) {
  o.field("name", r.Name);
  o.optField("id", r.ID);
  o.optField("kind", r.Kind);
  o.optField("source", r.Source);
  o.optField("scope", r.Scope);
  o.optField("domain", r.Domain);
}

base::Json recordToJson(const TelemetrySignal& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const TelemetrySignal& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const TelemetryBaseline& r) {
  o.field("signal", r.Signal);
  o.field("expect", r.Expect);
}

base::Json recordToJson(const TelemetryBaseline& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const TelemetryBaseline& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const TelemetryDrift& r) {
  o.field("name", r.Name);
  o.field("when", r.When);
}

base::Json recordToJson(const TelemetryDrift& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const TelemetryDrift& r) { encodeFields(o, r); }

template <typename Object>
void encodeFields(Object& o, const TelemetrySpec& r) {
  o.optField("metrics", r.Metrics);
  o.optField("signals", r.Signals);
  o.optField("baselines", r.Baselines);
  o.optField("drift", r.Drift);
}

base::Json recordToJson(const TelemetrySpec& r) {
  base::JsonObject o;
  encodeFields(o, r);
  return o.done();
}

void encodeRecord(base::RecordWriter& o, const TelemetrySpec& r) { encodeFields(o, r); }

}  // namespace vorn::manifest
