/*
 * Runs two example contracts through the pipeline and compares the text of each semantic section
 * with an exact expected string. Each block builds its own model, finds the stage it needs or
 * passes the whole model, renders one section and checks the result. Expected texts are put
 * together from shared opening and closing constants, with the contract's own lines between them.
 * The edge contract mostly shows what a section looks like when little is authored, the GPU
 * contract what it looks like when much is. A change of wording, spacing or order in a renderer
 * therefore shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipeline_test_support.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The semantic model of an example contract; an empty model after a failed stage.
Model semanticExampleModel(const std::string& path) {
  // The perspective name selects the semantic view. The tests check each stage they look up for
  // null, so a model without that stage ends the test before the stage is dereferenced.
  return pipeline::testing::expectModelThroughPipeline(path, "semantic");
}

// The SEMANTIC ENVELOPE and OPERATIONAL BOUNDS sections of each example contract, line by line.
TEST(SemanticEnvelopeAndBounds, ExampleContracts) {
  {
    // The edge contract authors no metadata values and no operations switches.
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    // The stage pointer refers into model, so model must stay alive while the pointer is used. The
    // stage is expected to exist even though this contract fills in no metadata.
    const Stage* metadata = stageOfKind(model, TraversalStageKind::Metadata);
    ASSERT_NE(metadata, nullptr);
    std::string out;
    // A false result ends the test here, before any text is compared.
    ASSERT_TRUE(renderSemanticEnvelopeStage(out, *metadata));
    // With nothing authored the section is just its frame: the closing follows the opening
    // directly, with no blank fields or placeholders between them.
    EXPECT_EQ(out, kEnvelopeOpening + kEnvelopeClosing);
    // The string is reused, so it is emptied first; the next comparison is about the bounds text
    // alone.
    out.clear();
    // Operational bounds are rendered from the whole model, unlike the envelope, which needs just
    // its stage.
    ASSERT_TRUE(renderSemanticOperationalBoundsModel(out, model));
    EXPECT_EQ(out, kBoundsOpening + kBoundsClosing);
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    const Stage* metadata = stageOfKind(model, TraversalStageKind::Metadata);
    ASSERT_NE(metadata, nullptr);
    std::string out;
    ASSERT_TRUE(renderSemanticEnvelopeStage(out, *metadata));
    // The GPU contract gets the bare frame as well. Its service, namespace and trust domain belong
    // to the identity stage and add no lines to this section.
    EXPECT_EQ(out, kEnvelopeOpening + kEnvelopeClosing);
    out.clear();
    ASSERT_TRUE(renderSemanticOperationalBoundsModel(out, model));
    // Enabled switches get a line each, with the label padded to 19 columns: "Profile rebinding"
    // has 17 characters and so keeps two spaces, "Adaptation" has 10 and gets nine. The freeze
    // switches that are off share one sentence instead. Profile rebinding appears in both places
    // because being enabled and being unfrozen are separate facts.
    EXPECT_EQ(out, kBoundsOpening +
                       lines({
                           "  Adaptation         enabled",
                           "  Economics          enabled",
                           "  Profile rebinding  enabled",
                           "",
                           "  reflex execution, profile rebinding, preemption, and GPU overcommit are currently "
                           "unfrozen.",
                       }) +
                       kDriftFreeze + kBoundsClosing);
  }
}

// The NETWORK + POLICY CONTRACT section of each example contract, line by line. Neither declares
// a workload of the fixed names, so neither has a workload block.
TEST(SemanticNetworkPolicyContract, ExampleContracts) {
  {
    // The edge contract authors no network topology, address policy or routes.
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    std::string out;
    ASSERT_TRUE(renderSemanticNetworkPolicyStage(out, model));
    // The reachability block stays even without entries, while the GPU participation and service
    // path blocks are left out altogether.
    EXPECT_EQ(out, kNetworkOpening + kReachability + kPolicyConstraints);
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    std::string out;
    ASSERT_TRUE(renderSemanticNetworkPolicyStage(out, model));
    // Names are spelt as words, so connectx-7 becomes "connectx 7" and mlx5_0 becomes "mlx5 0",
    // but addresses and host names keep their punctuation. Approved egress joins two authored
    // lists, the address range first and the allowed server name after it. The allowed DNS name
    // and the route destination have no line of their own among these.
    EXPECT_EQ(out, kNetworkOpening +
                       lines({
                           "",
                           "  GPU + FABRIC PARTICIPATION",
                           "    GPU execution participates through the authored connectx 7 NIC path in rail aligned, "
                           "with RoCE execution through mlx5 0.",
                       }) +
                       kReachability +
                       lines({
                           "    ingress",
                           "      10.0.0.0/8",
                           "    approved egress",
                           "      10.40.0.0/14",
                           "      api.inference.ai.example.com",
                           "    default egress",
                           "      deny",
                           "",
                           "  SERVICE PATHS",
                           "    The preferred service path uses rail a.",
                           "    The authored backup path rail b remains available for bounded traffic movement when "
                           "the primary path is unhealthy.",
                       }) +
                       kPolicyConstraints);
  }
}

// The REALIZATION CONTRACT section of each example contract, line by line.
TEST(SemanticRealizationContract, ExampleContracts) {
  {
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    std::string out;
    ASSERT_TRUE(renderSemanticRealizationContractStage(out, model));
    // No storage is authored, so the two quantities are joined by "and" instead of forming a list
    // with commas. No profile is named either, so the second line falls back to the general
    // accelerator envelope.
    EXPECT_EQ(out, lines({"  The Vorn requires 8 CPU and 32Gi memory as its shared execution envelope,",
                          "  with 1-GPU execution within the authored accelerator envelope.", ""}) +
                       kRealizationClosing);
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    std::string out;
    ASSERT_TRUE(renderSemanticRealizationContractStage(out, model));
    // Each claim names its bound profile and then the other acceptable ones: llm-engine accepts
    // h100-sxm-full and h100-mig-3g40, so only the second is given as an alternative. Workload
    // names keep their hyphens here, while profile names are spelt with spaces. The renderer adds
    // units to bare values, turning 80 into "80%" and 400 into "400 Gbps". The double blank lines
    // after each claim are part of the exact text.
    EXPECT_EQ(out, lines({
                       "  The Vorn requires 192 CPU, 2048Gi memory, and 30Ti storage as its shared execution "
                       "envelope,",
                       "  with 8-GPU execution across authorized h100 sxm full, h100 mig 3g40, and l40s shared "
                       "profiles.",
                       "",
                       "  llm-engine is bound to the authorized h100 sxm full GPU profile and accepts h100 mig 3g40 "
                       "as authorized alternatives.",
                       "",
                       "",
                       "  embedding-service is bound to the authorized h100 mig 3g40 GPU profile and accepts l40s "
                       "shared as authorized alternatives.",
                       "",
                       "",
                       "  GPU execution participates in burst bounded at 80%, overcommit bounded at 1.5, and graceful "
                       "reclaim.",
                       "  Eligible reclaim drains and checkpoints eligible execution before reclaim, preserves "
                       "lineage, and prefers rebind through l40s shared over stopping execution.",
                       "  The GPU data plane is realized through connectx 7 NIC mlx5 0 at 400 Gbps in rail aligned "
                       "and RoCE dedicated through mlx5 0.",
                   }) + kRealizationClosing);
  }
}

// The AUTONOMOUS RESPONSE section of each example contract, line by line.
TEST(SemanticReflexStage, ExampleContracts) {
  {
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::ReflexBehavior);
    ASSERT_NE(stage, nullptr);
    // This contract has one rule in each of the three classes, so all three headings appear. A
    // rule without an authored continuity, such as the restart, has no "preserve execution" line.
    EXPECT_EQ(renderResponse(*stage),
              kResponseIntro + lines({
                                   "  SCOPED CORRECTION",
                                   "  Correct the current execution boundary without replacing its realization.",
                                   "",
                                   "    gpu_healthy == false",
                                   "    → restart within workload execution",
                                   "    because a faulted GPU is recovered in place",
                                   "",
                                   "  MOVEMENT",
                                   "  Prepare or shift execution to another authorized realization while preserving "
                                   "the authored service contract.",
                                   "",
                                   "    latency_regression",
                                   "    → reroute",
                                   "    → preserve execution through mbb",
                                   "    because frames move to the backup path before the primary is released",
                                   "",
                                   "  DECAY",
                                   "  Retire temporary or replaced execution only after authored stability "
                                   "conditions are satisfied.",
                                   "",
                                   "    gpu_utilization < 5 sustained for 30m",
                                   "    → decay",
                                   "    because an idle edge GPU is given back to the site",
                               }));
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::ReflexBehavior);
    ASSERT_NE(stage, nullptr);
    // The eight rules are grouped by class, two scoped, five movement and one decay, under
    // headings in a fixed order. A duration is joined to its condition as "sustained for";
    // latency_regression has none and stands alone. Conditions keep their underscores, while
    // actions, targets and reasons lose underscores and hyphens, so "in-flight" reads "in flight"
    // and, unlike in the realization section, llm-engine reads "llm engine". The short form mbb is
    // printed as authored.
    EXPECT_EQ(renderResponse(*stage),
              kResponseIntro +
                  lines({
                      "  SCOPED CORRECTION",
                      "  Correct the current execution boundary without replacing its realization.",
                      "",
                      "    gpu_healthy == false sustained for 30s",
                      "    → restart llm engine within workload execution",
                      "    → preserve execution through disruptive",
                      "    because an unhealthy GPU is recovered in place; in flight requests are retried by the "
                      "gateway",
                      "",
                      "    latency_regression",
                      "    → rebind profile within gpu profile execution",
                      "    → preserve execution through mbb",
                      "    because the model server returns to full H100s while the current binding keeps serving",
                      "",
                      "  MOVEMENT",
                      "  Prepare or shift execution to another authorized realization while preserving the "
                      "authored service contract.",
                      "",
                      "    request_queue_depth > 64 sustained for 2m",
                      "    → clone",
                      "    → preserve execution through make before break",
                      "    because a second replica is ready before traffic is split",
                      "",
                      "    fabric_degraded sustained for 1m",
                      "    → migrate",
                      "    → preserve execution through snapshot and restore",
                      "    because embeddings move off the degraded rail from a snapshot",
                      "",
                      "    cost_overrun sustained for 10m",
                      "    → snapshot restore",
                      "    → preserve execution through snapshot and restore",
                      "    because embeddings restore onto cheaper L40S capacity when cost stays over budget",
                      "",
                      "    peer_intent_mismatch",
                      "    → reroute",
                      "    → preserve execution through mbb",
                      "    because gateway traffic leaves a peer whose routing intent disagrees",
                      "",
                      "    drop_packets > 5000 AND packet_loss > 0.1 sustained for 30s",
                      "    → throttle",
                      "    because the gateway sheds load while the fabric drops packets",
                      "",
                      "  DECAY",
                      "  Retire temporary or replaced execution only after authored stability conditions are "
                      "satisfied.",
                      "",
                      "    gpu_underutilized sustained for 20m",
                      "    → decay",
                      "    → preserve execution through make before break",
                      "    because idle clones are retired once the primary is stable",
                  }));
  }
}

// The REFLEX SAFETY section of each example contract, line by line.
TEST(SemanticReflexSafetyStage, ExampleContracts) {
  {
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::ReflexSafety);
    ASSERT_NE(stage, nullptr);
    // Without safety settings both the sentences and the table of values are absent, leaving just
    // the frame.
    EXPECT_EQ(renderSafety(*stage), kSafetyOpening + kSafetyClosing);
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::ReflexSafety);
    ASSERT_NE(stage, nullptr);
    // The four settings appear twice: as sentences before the closing and as a table after it. One
    // sentence covers both the oscillation stop and the 30m drift freeze. Table labels are padded
    // to 21 columns, and longer ones get a single space: "Max evaluation lag" has 18 characters
    // and three spaces, "Freeze unresolved drift" has 23 and one. The rows do not follow the
    // alphabetical order of the projection's keys.
    EXPECT_EQ(renderSafety(*stage),
              kSafetyOpening + lines({
                                   "",
                                   "  Fresh execution evidence is required before new adaptation proceeds.",
                                   "",
                                   "  Reflex evaluation must remain within 15s.",
                                   "",
                                   "  If adaptation begins oscillating and drift remains unresolved for 30m, the",
                                   "  Vorn can stop or freeze further adaptation while preserving current",
                                   "  execution.",
                               }) +
                  kSafetyClosing +
                  lines({
                      "",
                      "    Require fresh evidence true",
                      "    Max evaluation lag   15s",
                      "    Stop on oscillation  true",
                      "    Freeze unresolved drift 30m",
                  }));
  }
}

// The WORKLOAD LIFE section of each example contract, line by line.
TEST(SemanticWorkloadStage, ExampleContracts) {
  {
    // The edge contract's two workloads carry no claims, policies or meaning attributes.
    const Model model = semanticExampleModel("examples/edge-inference.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::WorkloadLifecycle);
    ASSERT_NE(stage, nullptr);
    std::string out;
    // The stage points into the model passed beside it, so the two must come from the same
    // contract.
    ASSERT_TRUE(renderSemanticWorkloadStage(out, model, *stage));
    // The intro is given the number of workloads, which must match the blocks that follow. A blank
    // line comes before each workload, and one without details gets the fallback line instead of
    // an empty block.
    EXPECT_EQ(out, workloadIntro(2) + lines({"", "  vision-server", kParticipatesFallback, "", "  frame-router",
                                             kParticipatesFallback}) +
                       kWorkloadClosing);
  }
  {
    const Model model = semanticExampleModel("examples/gpu-fabric.vorn");
    const Stage* stage = stageOfKind(model, TraversalStageKind::WorkloadLifecycle);
    ASSERT_NE(stage, nullptr);
    std::string out;
    ASSERT_TRUE(renderSemanticWorkloadStage(out, model, *stage));
    // Claim details come first, then the policies as verb and target without their values. A claim
    // whose reclaimable value is "false" reads "protected from reclaim", and "true" reads
    // "reclaimable under bounded pressure". A single detail is enough to drop the fallback line,
    // as kv-cache shows; inference-gateway and telemetry-agent have none and keep it. Adding a
    // workload to the example changes both the count in the intro and this list.
    EXPECT_EQ(out, workloadIntro(5) + lines({
                                          "",
                                          "  llm-engine",
                                          "    prefers h100 sxm full · accepts h100 mig 3g40",
                                          "    protected from reclaim",
                                          "    continuity preserved through make before break",
                                          "    requires nvlink domain 0 nvlink domain",
                                          "    isolated from unsafe failure domain contention",
                                          "    require gpu.model",
                                          "    avoid gpu.profile",
                                          "    priority workload",
                                          "    require continuity",
                                          "",
                                          "  embedding-service",
                                          "    prefers h100 mig 3g40 · accepts l40s shared",
                                          "    reclaimable under bounded pressure",
                                          "    continuity preserved through snapshot and restore",
                                          "    isolated from unsafe failure domain contention",
                                          "    prefer gpu.profile",
                                          "    priority workload",
                                          "    preempt workload",
                                          "",
                                          "  inference-gateway",
                                          kParticipatesFallback,
                                          "",
                                          "  kv-cache",
                                          "    requires nvlink domain 0 nvlink domain",
                                          "",
                                          "  telemetry-agent",
                                          kParticipatesFallback,
                                      }) +
                       kWorkloadClosing);
  }
}

}  // namespace
}  // namespace vorn::presentation
