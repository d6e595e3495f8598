// The lifecycle builders over products made by the real compile steps, so the meta keys the
// reflex compiler writes and the names the telemetry contract canonicalises are the ones read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsl/contract_reader.h"
#include "dsl/emit_manifest.h"
#include "dsl/lifecycle_test_support.h"
#include "dsl/reflex_compile.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_projection.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"

namespace vorn::dsl {
namespace {

using testing::rel;
using Rels = std::vector<VornLifecycleRelationship>;
using Strings = std::vector<std::string>;

// One contract that gives the relationship families under test something to find. Its spellings
// differ from the compiled ones on purpose of the checks below: the metric GPU_Util is read by a
// rule as gpu_utilization, and a rule's continuity is written MBB. The decay rule carries its
// duration inside the condition instead of under a for key.
constexpr std::string_view kEdgeCell = R"(
vorn: edge-vision-sea1
intent: serve vision inference
zone: us-west-2-sea-edge-1
role: edge-inference
lineage: edge-fleet/vision/v4
continuity: make_before_break
lifecycle:
  continuity:
    mode: disruptive
operations:
  control:
    freeze_preemption: false
workloads:
  - name: vision-server
    kind: container
    image: registry.example/triton:24
  - name: frame-router
    kind: gateway
    image: registry.example/router:1
telemetry:
  metrics:
    - {name: GPU_Util, id: 101, kind: gauge}
    - {name: inference_p99_ms, id: 102, kind: histogram}
  signals:
    - {name: gpu_healthy, id: 201, kind: boolean}
  baselines:
    - {signal: inference_p99_ms, expect: "< 80"}
  drift:
    latency_regression:
      when: "inference_p99_ms > 100"
      for: 5m
reflex:
  rules:
    - id: restart-on-gpu-fault
      when: gpu_healthy == false
      do: restart
      then:
        params:
          workload: vision-server
      meta:
        intent.type: scoped
    - id: throttle-router
      when: latency_regression
      do: throttle
      then:
        params:
          workload: frame-router
          replicas: 2
      meta:
        continuity: MBB
    - id: decay-idle-server
      when: gpu_utilization < 5 for 30m
      do: decay
      then:
        params:
          workload: vision-server
)";

TEST(LifecycleCompileChain, BuildsTheEdgeCellFromCompiledProducts) {
  // The steps run in order of need: telemetry, manifest and program come from the same normalised
  // contract, the workload semantics from manifest and program, and the cell semantics from all of
  // these. ASSERT is used because the next step dereferences the result.
  auto normalized = ParseBytes(kEdgeCell);
  ASSERT_TRUE(normalized.ok()) << normalized.error().message();
  auto telemetry = ExtractTelemetryContract(normalized->Canon, normalized->Meta);
  ASSERT_TRUE(telemetry.ok()) << telemetry.error().message();
  auto manifest = EmitManifest(normalized->Canon, normalized->Meta, ToManifestTelemetry);
  ASSERT_TRUE(manifest.ok()) << manifest.error().message();
  auto program = BuildReflexProgram(normalized->Canon, normalized->Meta);
  ASSERT_TRUE(program.ok()) << program.error().message();

  auto workloads = BuildWorkloadLifecycleSemantics(&*manifest, &*program);
  ASSERT_TRUE(workloads.ok()) << workloads.error().message();
  ASSERT_EQ(workloads->Workloads.size(), 2u);
  // The second authored workload, frame-router; the size check above keeps this index in range.
  const WorkloadLifecycleSemantics& router = workloads->Workloads[1];
  ASSERT_EQ(router.Reflexes.Movement.size(), 1u);
  const WorkloadLifecycleRule& throttle = router.Reflexes.Movement[0];
  EXPECT_EQ(throttle.ID, "throttle-router");
  // The authored throttle takes effect as reroute, which is why the rule is looked for among the
  // movement reflexes.
  EXPECT_EQ(throttle.EffectiveVerb, "reroute");
  EXPECT_EQ(throttle.EffectiveContinuity, "make_before_break");
  // replicas is authored as the number 2 and arrives as text. The extra parentheses keep the
  // commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(throttle.ActionParams, (std::map<std::string, std::string>{{"replicas", "2"}, {"workload", "frame-router"}}));

  auto vorn = BuildVornLifecycleSemantics(&*manifest, &*telemetry, &*program, &*workloads);
  ASSERT_TRUE(vorn.ok()) << vorn.error().message();
  const VornLifecycleSemantics& s = *vorn;
  ASSERT_EQ(s.Reflexes.Movement.size(), 1u);
  EXPECT_EQ(s.Reflexes.Movement[0].AuthoredVerb, "throttle");
  EXPECT_EQ(s.Reflexes.Movement[0].EffectiveVerb, "reroute");
  EXPECT_EQ(s.Reflexes.Movement[0].ExecutionProfile, "low");
  // The authored spelling is kept at this level, next to the effective make_before_break checked
  // on the workload.
  EXPECT_EQ(s.Reflexes.Movement[0].AuthoredContinuity, "MBB");
  EXPECT_EQ(s.Reflexes.Decay.size(), 1u);
  // Taken from "for 30m" at the end of the rule's condition.
  EXPECT_EQ(s.Reflexes.Decay[0].Duration, "30m");
  EXPECT_EQ(s.Reflexes.Scoped.size(), 1u);
  // The mode under lifecycle.continuity, not the contract's top-level make_before_break.
  EXPECT_EQ(s.Continuity.LifecycleMode, "disruptive");
  EXPECT_EQ(s.Continuity.Decay.RuleIDs, Strings{"decay-idle-server"});

  const VornLifecycleRelationships& r = s.Relationships;
  EXPECT_EQ(r.EvidenceBaseline, Rels{rel("metric", "inference_p99_ms", "bounded_by", "baseline", "inference_p99_ms")});
  // Rows are expected in sorted order, so the source kinds run drift, metric, signal whatever the
  // order of the rules. latency_regression is a drift and is named as such, not as the metric its
  // condition reads.
  EXPECT_EQ(r.DriftReflex, (Rels{rel("drift", "latency_regression", "triggers", "reflex", "throttle-router"),
                                 rel("metric", "gpu_utilization", "triggers", "reflex", "decay-idle-server"),
                                 rel("signal", "gpu_healthy", "triggers", "reflex", "restart-on-gpu-fault")}));
  EXPECT_EQ(r.DecayClosure, Rels{rel("reflex", "decay-idle-server", "closes_with", "lifecycle", "decay")});
  // The switch is authored as false and still bounds preemption: being authored counts, not the
  // value.
  EXPECT_EQ(r.TransitionBounds,
            Rels{rel("bound", "operations.control.freeze_preemption", "bounds", "transition", "preemption")});
  // The other two rules author no continuity and give no row, although the contract as a whole has
  // one.
  EXPECT_EQ(r.ReflexContinuity,
            Rels{rel("reflex", "throttle-router", "preserves_continuity", "continuity", "make_before_break")});
}

}  // namespace
}  // namespace vorn::dsl
