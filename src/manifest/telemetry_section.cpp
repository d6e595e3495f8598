#include "manifest/telemetry_section.h"

namespace vorn::manifest {

base::Json recordToJson(const TelemetryMetric& r) {
  base::JsonObject o;
  o.field("name", r.Name);
  o.field("id", r.ID);
  o.field("kind", r.Kind);
  return o.done();
}

base::Json recordToJson(const TelemetrySignal& r) {
  base::JsonObject o;
  o.field("name", r.Name);
  o.optField("id", r.ID);
  o.optField("kind", r.Kind);
  o.optField("source", r.Source);
  o.optField("scope", r.Scope);
  o.optField("domain", r.Domain);
  return o.done();
}

base::Json recordToJson(const TelemetryBaseline& r) {
  base::JsonObject o;
  o.field("signal", r.Signal);
  o.field("expect", r.Expect);
  return o.done();
}

base::Json recordToJson(const TelemetryDrift& r) {
  base::JsonObject o;
  o.field("name", r.Name);
  o.field("when", r.When);
  return o.done();
}

base::Json recordToJson(const TelemetrySpec& r) {
  base::JsonObject o;
  o.optField("metrics", r.Metrics);
  o.optField("signals", r.Signals);
  o.optField("baselines", r.Baselines);
  o.optField("drift", r.Drift);
  return o.done();
}

}  // namespace vorn::manifest
