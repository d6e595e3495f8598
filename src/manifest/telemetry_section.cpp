/*
 * Writes the telemetry section and its four kinds of entry. The section encoder drops each empty
 * list, and the entry encoders keep their identifying keys through `field` even when blank.
 */
#include "manifest/telemetry_section.h"

namespace vorn::manifest {

void encodeRecord(base::RecordWriter& o, const TelemetryMetric& r) {
  o.field("name", r.Name);
  o.field("id", r.ID);
  o.field("kind", r.Kind);
}

void encodeRecord(base::RecordWriter& o, const TelemetrySignal& r) {
  o.field("name", r.Name);
  // Unlike the metric's `field` call, `optField` treats 0 as unset, so the two are not
  // interchangeable.
  o.optField("id", r.ID);
  o.optField("kind", r.Kind);
  o.optField("source", r.Source);
  o.optField("scope", r.Scope);
  o.optField("domain", r.Domain);
}

void encodeRecord(base::RecordWriter& o, const TelemetryBaseline& r) {
  o.field("signal", r.Signal);
  o.field("expect", r.Expect);
}

void encodeRecord(base::RecordWriter& o, const TelemetryDrift& r) {
  o.field("name", r.Name);
  o.field("when", r.When);
}

void encodeRecord(base::RecordWriter& o, const TelemetrySpec& r) {
  o.optField("metrics", r.Metrics);
  o.optField("signals", r.Signals);
  o.optField("baselines", r.Baselines);
  o.optField("drift", r.Drift);
}

}  // namespace vorn::manifest
