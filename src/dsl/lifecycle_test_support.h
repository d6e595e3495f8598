#ifndef VORN_DSL_LIFECYCLE_TEST_SUPPORT_H_
#define VORN_DSL_LIFECYCLE_TEST_SUPPORT_H_

// A small, self-consistent Vorn shared by the lifecycle tests: an edge inference cell with a
// GPU metric, a latency metric, a health signal, one baseline, one drift and three reflexes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/value.h"
#include "dsl/telemetry_contract.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl::testing {

/// The four inputs of the Vorn lifecycle build.
struct LifecycleInputs {
  manifest::Manifest manifest;
  TelemetryContract telemetry;
  reflexspec::Program program;
  WorkloadLifecycleSet workloads;

  /// Rebuilds the workload set from manifest and program after a test changed them.
  void rebuildWorkloads() {
    auto built = BuildWorkloadLifecycleSemantics(&manifest, &program);
    if (!built.ok()) {
      ADD_FAILURE() << built.error().message();
      return;
    }
    workloads = std::move(built).value();
  }

  base::Result<VornLifecycleSemantics> build() {
    rebuildWorkloads();
    return BuildVornLifecycleSemantics(&manifest, &telemetry, &program, &workloads);
  }
};

/// A text-keyed mapping value from key/value pairs.
inline base::Value mappingValue(std::initializer_list<std::pair<std::string, base::Value>> entries) {
  base::Mapping m;
  for (const auto& [k, v] : entries) m.set(k, v);
  return base::Value(std::move(m));
}

/// A contract observable of the given class.
inline TelemetryObservable observable(std::string name, std::string cls) {
  TelemetryObservable o;
  o.Name = std::move(name);
  o.Class = std::move(cls);
  return o;
}

/// A compiled rule acting on `workload` (no action parameters when blank).
inline reflexspec::CompiledRule compiledRule(std::string id, std::string verb, std::string workload,
                                             reflexspec::CompiledWhen when, reflexspec::MetaMap meta = {}) {
  reflexspec::CompiledRule r;
  r.ID = std::move(id);
  r.Do = std::move(verb);
  r.When = std::move(when);
  if (!workload.empty()) meta["action_params"] = mappingValue({{"workload", base::Value(std::move(workload))}});
  r.Meta = std::move(meta);
  return r;
}

inline reflexspec::CompiledWhen thresholdWhen(std::string metric, std::string op, std::string value,
                                              int64_t windowSec = 0) {
  reflexspec::CompiledWhen w;
  w.Kind = "threshold";
  w.Metric = std::move(metric);
  w.Op = std::move(op);
  w.Value = std::move(value);
  w.WindowSec = windowSec;
  return w;
}

inline reflexspec::CompiledWhen expressionWhen(std::string expression) {
  reflexspec::CompiledWhen w;
  w.Kind = "expression";
  w.ExprRaw = std::move(expression);
  return w;
}

inline reflexspec::CompiledWhen booleanWhen(std::string metric, bool value) {
  reflexspec::CompiledWhen w;
  w.Kind = "boolean";
  w.Metric = std::move(metric);
  w.Op = "==";
  w.BoolValue = value;
  return w;
}

/// The edge inference cell.
inline LifecycleInputs edgeCell() {
  LifecycleInputs in;
  manifest::Manifest& m = in.manifest;
  m.Name = "edge-vision-sea1";
  m.Intent = "  serve low-latency vision inference  ";
  m.Continuity = "make_before_break";
  manifest::ManifestWorkload server;
  server.Name = "vision-server";
  server.Kind = manifest::WorkloadKind::Container;
  manifest::ManifestWorkload router;
  router.Name = "frame-router";
  router.Kind = manifest::WorkloadKind::Gateway;
  m.Workloads = {server, router};
  m.Telemetry.Metrics = {{"gpu_utilization", 101, "gauge"}, {"inference_p99_ms", 102, "histogram"}};
  m.Telemetry.Signals = {{"gpu_healthy", 201, "boolean", "dcgm-health", "gpu", ""}};
  m.Telemetry.Baselines = {{"inference_p99_ms", "< 80"}};
  m.Telemetry.Drift = {{"latency_regression", "inference_p99_ms > 100"}};

  TelemetryContract& t = in.telemetry;
  t.Metrics = {observable("gpu_utilization", "metric"), observable("inference_p99_ms", "metric")};
  t.Signals = {observable("gpu_healthy", "signal")};
  t.Baselines = {{"inference_p99_ms", "< 80", std::nullopt}};
  t.Drifts = {{"latency_regression", "inference_p99_ms > 100", 300, "warning", "serving", std::nullopt}};

  in.program.Rules = {
      compiledRule("restart-on-gpu-fault", "restart", "vision-server", booleanWhen("gpu_healthy", false),
                   {{"intent.type", base::Value("scoped")}, {"intent.scope", base::Value("workload")}}),
      compiledRule("reroute-on-latency-drift", "reroute", "frame-router", expressionWhen("latency_regression"),
                   {{"continuity", base::Value("mbb")}}),
      compiledRule("decay-idle-server", "decay", "vision-server", thresholdWhen("gpu_utilization", "<", "5", 1800)),
  };
  in.rebuildWorkloads();
  return in;
}

/// A relationship written as its five fields.
inline VornLifecycleRelationship rel(std::string fromKind, std::string from, std::string relation, std::string toKind,
                                     std::string to) {
  return VornLifecycleRelationship{std::move(fromKind), std::move(from), std::move(relation), std::move(toKind),
                                   std::move(to)};
}

}  // namespace vorn::dsl::testing

namespace vorn::dsl {

/// Prints a relationship in failure messages as kind:value -relation-> kind:value.
inline void PrintTo(const VornLifecycleRelationship& r, std::ostream* os) {
  *os << r.FromKind << ":" << r.From << " -" << r.Relation << "-> " << r.ToKind << ":" << r.To;
}

}  // namespace vorn::dsl

#endif  // VORN_DSL_LIFECYCLE_TEST_SUPPORT_H_
