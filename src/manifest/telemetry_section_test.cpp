/*
 * Checks the exact JSON of telemetry entries and of the whole section, including which keys
 * survive when values are zero or empty. Each record goes through `recordToJson` and `encoded`
 * before the text is compared.
 */
#include "manifest/telemetry_section.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

// A write error is returned as text, so it is reported as a mismatch instead of dereferencing a
// failed result.
std::string encoded(const base::Json& j) {
  auto bytes = base::writeJson(j);
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

// A metric's id is written even when 0; a signal's only when it is not.
TEST(TelemetrySpecJson, IdsOfMetricsAndSignals) {
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  // The id 4294967295 is the largest `uint32_t`; expecting it in full guards against narrowing to
  // a signed 32-bit value, which would print -1.
  const Case cases[] = {
      {"metric id 0", recordToJson(TelemetryMetric{"gpu_util", 0, "gauge"}),
       R"({"name":"gpu_util","id":0,"kind":"gauge"})"},
      {"signal id 0", recordToJson(TelemetrySignal{"latency", 0, "", "", "", ""}), R"({"name":"latency"})"},
      {"signal full", recordToJson(TelemetrySignal{"latency", 4294967295u, "signal", "probe", "workload", "slo"}),
       R"({"name":"latency","id":4294967295,"kind":"signal","source":"probe","scope":"workload",)"
       R"("domain":"slo"})"},
      {"baseline", recordToJson(TelemetryBaseline{}), R"({"signal":"","expect":""})"},
      {"drift", recordToJson(TelemetryDrift{}), R"({"name":"","when":""})"},
      {"empty telemetry section", recordToJson(TelemetrySpec{}), R"({})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

TEST(TelemetrySpecJson, FullyPopulatedSpec) {
  TelemetrySpec s;
  s.Metrics = {TelemetryMetric{"gpu_util", 1, "gauge"}};
  // Only name and id are set, so the four empty strings leave no keys.
  s.Signals = {TelemetrySignal{"latency", 2, "", "", "", ""}};
  s.Baselines = {TelemetryBaseline{"latency", "latency < 100"}};
  s.Drift = {TelemetryDrift{"slow", "latency > 200"}};
  EXPECT_EQ(encoded(recordToJson(s)),
            R"({"metrics":[{"name":"gpu_util","id":1,"kind":"gauge"}],)"
            R"("signals":[{"name":"latency","id":2}],)"
            R"("baselines":[{"signal":"latency","expect":"latency \u003c 100"}],)"
            R"("drift":[{"name":"slow","when":"latency \u003e 200"}]})");
}

}  // namespace
}  // namespace vorn::manifest
