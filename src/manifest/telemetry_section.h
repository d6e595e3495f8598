#ifndef VORN_MANIFEST_TELEMETRY_SPEC_H_
#define VORN_MANIFEST_TELEMETRY_SPEC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// A metric the Vorn observes; its id is written even when 0.
struct TelemetryMetric {
  std::string Name;
  uint32_t ID = 0;
  std::string Kind;

  bool operator==(const TelemetryMetric&) const = default;
};

/// A signal the Vorn observes; its id is written only when not 0.
struct TelemetrySignal {
  std::string Name;
  uint32_t ID = 0;
  std::string Kind;
  std::string Source;
  std::string Scope;
  std::string Domain;

  bool operator==(const TelemetrySignal&) const = default;
};

/// A healthy baseline: a signal and what it is expected to satisfy.
struct TelemetryBaseline {
  std::string Signal;
  std::string Expect;

  bool operator==(const TelemetryBaseline&) const = default;
};

/// A named drift and the condition that detects it.
struct TelemetryDrift {
  std::string Name;
  std::string When;

  bool operator==(const TelemetryDrift&) const = default;
};

/// The manifest's telemetry section.
struct TelemetrySpec {
  std::vector<TelemetryMetric> Metrics;
  std::vector<TelemetrySignal> Signals;
  std::vector<TelemetryBaseline> Baselines;
  std::vector<TelemetryDrift> Drift;

  bool operator==(const TelemetrySpec&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of a metric.
void encodeRecord(base::RecordWriter& writer, const TelemetryMetric& r);
/// Serialised form of a signal.
void encodeRecord(base::RecordWriter& writer, const TelemetrySignal& r);
/// Serialised form of a baseline.
void encodeRecord(base::RecordWriter& writer, const TelemetryBaseline& r);
/// Serialised form of a drift.
void encodeRecord(base::RecordWriter& writer, const TelemetryDrift& r);
/// Serialised form of the telemetry section.
void encodeRecord(base::RecordWriter& writer, const TelemetrySpec& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_TELEMETRY_SPEC_H_
