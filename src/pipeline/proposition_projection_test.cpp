// Propositions of the model built from the projection of examples/gpu-fabric.vorn: every facet
// that the contract authors must come out with the authored values, read through the very keys
// the projection writes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dsl/compile.h"
#include "dsl/contract_reader.h"
#include "pipeline/pipeline_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;
using Strings = std::vector<std::string>;

// The fixture runs the example contract through the pipeline once and lets its tests share the
// result. Each test then builds a one-stage plan by hand, so it chooses the stage kind and the
// listed node itself instead of depending on where a planned traversal would place them.
class GpuFabricPropositionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static members carry the result because googletest calls this hook once, before any
    // fixture object exists. projection_ borrows from life_; if the run yields null, projection_
    // stays null too and SetUp reports it.
    life_ = pipeline::testing::expectLifeStages("examples/gpu-fabric.vorn", "");
    projection_ = life_ ? &life_->Projection : nullptr;
  }
  static void TearDownTestSuite() {
    // The borrowed pointer is cleared before its owner is released, so it does not dangle in
    // between.
    projection_ = nullptr;
    life_.reset();
  }

  // A fatal failure in SetUp makes googletest skip the test body, so the bodies may use
  // projection_ without checking it again.
  void SetUp() override { ASSERT_NE(projection_, nullptr); }

  // The model of one stage of the given kind that lists the given nodes and transitions.
  static Stage stageOf(TraversalStageKind kind, Strings nodeIDs, Strings transitionIDs = {}) {
    projection::TraversalStage stage;
    stage.Kind = kind;
    stage.NodeIDs.assign(nodeIDs.begin(), nodeIDs.end());
    stage.TransitionIDs.assign(transitionIDs.begin(), transitionIDs.end());
    projection::TraversalPlan plan;
    plan.Stages.push_back(std::move(stage));
    auto model = BuildModel(projection_, &plan);
    // The ASSERT macros return void and cannot be used in a function that returns a Stage. The
    // failure is recorded here, and the next line returns an empty stage that callers must check
    // before indexing.
    EXPECT_TRUE(model.ok()) << model.error().message();
    if (!model.ok()) return Stage{};
    // The plan held one stage, so its model counterpart is read at index 0.
    return std::move(model).value().Stages.at(0);
  }

  // The proposition of the one node a stage of the given kind lists.
  static Proposition propositionOf(TraversalStageKind kind, const std::string& nodeID) {
    Stage stage = stageOf(kind, {nodeID});
    EXPECT_EQ(stage.References.size(), 1u);
    // The size check above does not stop the function, so emptiness is tested again before the
    // first reference is touched. After a failure the caller gets a default proposition, and the
    // test is already marked as failed.
    if (stage.References.empty() || !stage.References[0].Proposition()) {
      ADD_FAILURE() << "no proposition for " << nodeID;
      return Proposition{};
    }
    // The proposition is copied out because the stage that holds it is a local of this function.
    return *stage.References[0].Proposition();
  }

  // The node ID puts a "vorn:" prefix before the contract's name; the proposition's subject is
  // expected without it.
  static constexpr char kVorn[] = "vorn:gpu-fabric-use2";
  static std::unique_ptr<pipeline::LifeStages> life_;
  static const projection::VornExecutionProjection* projection_;
};

// Static members that are not inline need a definition outside the class. kVorn needs none, since
// a constexpr static member is implicitly inline from C++17 on.
std::unique_ptr<pipeline::LifeStages> GpuFabricPropositionTest::life_;
const projection::VornExecutionProjection* GpuFabricPropositionTest::projection_ = nullptr;

TEST_F(GpuFabricPropositionTest, AuthoredWill) {
  // The tests ask for this same node under several stage kinds, and the kind decides which facet
  // is read: the authored will here, the objective or the identity elsewhere.
  Proposition p = propositionOf(TraversalStageKind::AuthoredIntent, kVorn);
  EXPECT_EQ(p.Subject, "gpu-fabric-use2");
  ASSERT_TRUE(p.AuthoredWill());
  EXPECT_EQ(p.AuthoredWill()->Intent,
            "serve multi-tenant LLM chat and embedding inference on a shared H100 fabric within latency and cost "
            "objectives");
  EXPECT_EQ(p.AuthoredWill()->Zone, "us-east-2a");
  EXPECT_EQ(p.AuthoredWill()->Role, "inference-fabric");
  EXPECT_EQ(p.AuthoredWill()->Lineage, "ai-platform/gpu-fabric/v7");
  EXPECT_EQ(p.AuthoredWill()->Continuity, "make_before_break");
  // Parameters are checked for presence alone, so a new field in the contract does not break this
  // test.
  EXPECT_FALSE(p.Parameters.empty());
}

TEST_F(GpuFabricPropositionTest, Objectives) {
  Proposition p = propositionOf(TraversalStageKind::Objectives, kVorn);
  ASSERT_TRUE(p.Objective());
  // The whole facet is compared by position, so the strings must follow the order of its fields.
  // Values stay text with their units, such as "120ms" and "55%"; nothing is parsed into a number.
  EXPECT_EQ(*p.Objective(),
            (ObjectiveFacet{"99.95%", "120ms", "40ms", "55%", "1.4", "$0.0008", "within 90s", "make_before_break"}));
}

TEST_F(GpuFabricPropositionTest, IdentityAndOperations) {
  Proposition identity = propositionOf(TraversalStageKind::IdentityContinuity, kVorn);
  ASSERT_TRUE(identity.Identity());
  EXPECT_EQ(identity.Identity()->Service, "llm-inference-fabric");
  EXPECT_EQ(identity.Identity()->Namespace, "ai-serving-prod");
  EXPECT_EQ(identity.Identity()->TrustDomain, "prod.ai.example.internal");
  // The lineage is the same text that the authored will shows, read here through the identity
  // stage.
  EXPECT_EQ(identity.Identity()->Lineage, "ai-platform/gpu-fabric/v7");

  Proposition operations = propositionOf(TraversalStageKind::Operations, kVorn);
  ASSERT_TRUE(operations.Operations());
  // Switches are the strings "true" and "false", not booleans, and they match the facet's fields
  // by position. Inserting or reordering a field means reordering this list.
  EXPECT_EQ(*operations.Operations(),
            (OperationsFacet{"true", "true", "true", "false", "false", "false", "false", "true"}));
}

TEST_F(GpuFabricPropositionTest, Realization) {
  Proposition p = propositionOf(TraversalStageKind::RealizationTopology, kVorn);
  ASSERT_TRUE(p.Resource());
  EXPECT_EQ(p.Resource()->Kind, "vorn");
  EXPECT_FALSE(p.Resource()->Attributes.empty());
  ASSERT_TRUE(p.Resource()->Realization());
  // The reference points into p, so p has to stay a named local for as long as r is used.
  const RealizationFacet& r = *p.Resource()->Realization();
  EXPECT_EQ(r.CPU, "192");
  // Quantities keep the suffix they were authored with, while fields such as the NIC bandwidth
  // further down hold a bare number.
  EXPECT_EQ(r.Memory, "2048Gi");
  EXPECT_EQ(r.Storage, "30Ti");
  EXPECT_EQ(r.GPUCount, "8");
  EXPECT_EQ(r.SharingModel, "weighted_time_slice");
  EXPECT_EQ(r.BurstCeilingPct, "80");
  EXPECT_EQ(r.MaximumOvercommit, "1.5");
  EXPECT_EQ(r.ReclaimMode, "graceful");
  EXPECT_EQ(r.DrainBeforeReclaim, "true");
  EXPECT_EQ(r.CheckpointReclaim, "true");
  EXPECT_EQ(r.PreserveLineage, "true");
  EXPECT_EQ(r.RebindBeforeStop, "true");
  EXPECT_EQ(r.ReclaimFallback, "l40s-shared");
  EXPECT_EQ(r.NICName, "mlx5_0");
  EXPECT_EQ(r.NICClass, "connectx-7");
  EXPECT_EQ(r.NICLocality, "rail-aligned");
  EXPECT_EQ(r.NICBandwidth, "400");
  EXPECT_EQ(r.RoCEInterface, "mlx5_0");
  EXPECT_EQ(r.RoCEMode, "dedicated");
  EXPECT_EQ(r.RoCEPriority, "3");

  // Comparing the names as one list pins their order and makes a mismatch print the whole list.
  Strings profiles;
  for (const GPUProfileFacet& profile : r.Profiles) profiles.push_back(profile.Name);
  EXPECT_EQ(profiles, (Strings{"h100-sxm-full", "h100-mig-3g40", "l40s-shared"}));
  // The size is asserted before indexing, because the comparison above lets the test go on after a
  // mismatch.
  ASSERT_EQ(r.Profiles.size(), 3u);
  EXPECT_EQ(r.Profiles[0].Model, "H100-SXM5-80GB");
  EXPECT_EQ(r.Profiles[0].MemoryGB, "80");
  EXPECT_EQ(r.Profiles[0].Pool, "hot");
  EXPECT_EQ(r.Profiles[0].CostTier, "premium");

  ASSERT_EQ(r.Claims.size(), 2u);
  EXPECT_EQ(r.Claims[0].Workload, "llm-engine");
  EXPECT_EQ(r.Claims[0].Count, "4");
  EXPECT_EQ(r.Claims[0].PreferredProfile, "h100-sxm-full");
  // The acceptable list keeps the preferred profile as its first entry; the facet does not filter
  // it out.
  EXPECT_EQ(r.Claims[0].AcceptableProfiles, (Strings{"h100-sxm-full", "h100-mig-3g40"}));
  EXPECT_EQ(r.Claims[0].Priority, "90");
  EXPECT_EQ(r.Claims[0].Reclaimable, "false");
  EXPECT_EQ(r.Claims[0].Continuity, "make_before_break");
  // The second claim is checked for the values that set it apart: it may be reclaimed, and it
  // continues from a snapshot instead of make before break.
  EXPECT_EQ(r.Claims[1].Workload, "embedding-service");
  EXPECT_EQ(r.Claims[1].Reclaimable, "true");
  EXPECT_EQ(r.Claims[1].Continuity, "snapshot_and_restore");
}

TEST_F(GpuFabricPropositionTest, NetworkPolicy) {
  Proposition p = propositionOf(TraversalStageKind::PolicyRelationships, kVorn);
  ASSERT_TRUE(p.Resource());
  ASSERT_TRUE(p.Resource()->NetworkPolicy());
  const NetworkPolicyFacet& n = *p.Resource()->NetworkPolicy();
  EXPECT_EQ(n.Locality, "us-east-2a/hall-b");
  // The contract names its subnets gpu-data, kv-cache and mgmt and writes a vpc, not a vcn.
  EXPECT_EQ(n.VCN, "");
  EXPECT_EQ(n.PrimarySubnet, "");
  EXPECT_EQ(n.IngressAllow, (Strings{"10.0.0.0/8"}));
  EXPECT_EQ(n.EgressAllow, (Strings{"10.40.0.0/14"}));
  EXPECT_EQ(n.DefaultEgress, "deny");
  EXPECT_EQ(n.SNIAllow, (Strings{"api.inference.ai.example.com"}));
  EXPECT_EQ(n.DNSAllow, (Strings{"models.ai.example.internal"}));
  EXPECT_EQ(n.RouteDestination, "10.40.0.0/16");
  EXPECT_EQ(n.RouteMode, "ecmp");
  EXPECT_EQ(n.PreferredPathSet, "rail-a");
  EXPECT_EQ(n.BackupPathSet, "rail-b");
}

TEST_F(GpuFabricPropositionTest, PolicyNodeCarriesItsPolicy) {
  // The last three parts of the ID match the kind, target and action expected below. The value and
  // the workload are not in the ID, so they show that the policy's own content arrives.
  Proposition p = propositionOf(TraversalStageKind::PolicyRelationships, "policy:10:binding:gpu.profile:bind");
  ASSERT_TRUE(p.Resource());
  EXPECT_EQ(p.Resource()->Kind, "policy");
  ASSERT_TRUE(p.Resource()->NetworkPolicy());
  // A policy node carries its single policy in the same facet type that the whole Vorn uses for
  // its network settings.
  ASSERT_EQ(p.Resource()->NetworkPolicy()->Policies.size(), 1u);
  const PolicySemanticFacet& policy = p.Resource()->NetworkPolicy()->Policies[0];
  EXPECT_EQ(policy.Kind, "binding");
  EXPECT_EQ(policy.Target, "gpu.profile");
  EXPECT_EQ(policy.Action, "bind");
  EXPECT_EQ(policy.Value, "h100-sxm-full");
  EXPECT_EQ(policy.Workloads, (Strings{"llm-engine"}));
}

TEST_F(GpuFabricPropositionTest, Reflexes) {
  Proposition restart = propositionOf(TraversalStageKind::ReflexBehavior, "reflex:restart-on-gpu-fault");
  ASSERT_TRUE(restart.Reflex());
  EXPECT_EQ(*restart.Reflex(), (ReflexFacet{"scoped", "workload"}));
  EXPECT_EQ(restart.Condition(), "gpu_healthy == false");
  // The condition and its duration stay separate here; the semantic text joins them as "sustained
  // for 30s".
  EXPECT_EQ(restart.Duration(), "30s");
  EXPECT_EQ(restart.Action(), "restart");
  EXPECT_EQ(restart.Target(), "llm-engine");
  EXPECT_EQ(restart.Continuity(), "disruptive");
  EXPECT_EQ(restart.Reason(), "an unhealthy GPU is recovered in place; in-flight requests are retried by the gateway");
  ASSERT_EQ(restart.Parameters.size(), 1u);
  EXPECT_EQ(restart.Parameters[0].Value, "llm-engine");

  Proposition rebind = propositionOf(TraversalStageKind::ReflexBehavior, "reflex:rebind-on-latency-regression");
  EXPECT_EQ(rebind.Action(), "rebind_profile");
  EXPECT_EQ(rebind.Continuity(), "mbb");  // as authored; the effective continuity is spelt out
  EXPECT_EQ(rebind.Parameters.size(), 2u);
}

TEST_F(GpuFabricPropositionTest, ReflexSafetyOfTheVorn) {
  Proposition p = propositionOf(TraversalStageKind::ReflexSafety, kVorn);
  Strings keys;
  // Each key and value become one string, so a single comparison covers names, values, order and
  // extra entries. The expected keys stand in alphabetical order.
  for (const PresentationFact& parameter : p.Parameters) keys.push_back(parameter.Key.str() + "=" + parameter.Value.str());
  EXPECT_EQ(keys, (Strings{"manifest.reflex.safety.freeze_on_unresolved_drift=30m",
                           "manifest.reflex.safety.max_evaluation_lag=15s",
                           "manifest.reflex.safety.require_fresh_evidence=true",
                           "manifest.reflex.safety.stop_on_oscillation=true"}));
}

TEST_F(GpuFabricPropositionTest, Observations) {
  Proposition drift = propositionOf(TraversalStageKind::Drift, "drift:fabric_degraded");
  ASSERT_TRUE(drift.Observation());
  EXPECT_EQ(drift.Observation()->Name, "fabric_degraded");
  // The whole expression is expected as one string, with its OR operators left in place.
  EXPECT_EQ(drift.Observation()->Drift, "packet_loss > 0.5 OR bandwidth < 2400 OR nic_link_up == false");

  Proposition baseline = propositionOf(TraversalStageKind::HealthyEnvelope, "baseline:gpu_utilization");
  ASSERT_TRUE(baseline.Observation());
  EXPECT_EQ(baseline.Observation()->Expectation, "55% to 85% sustained");

  // Signals and metrics share the "observable:" prefix, so the stage kind is what tells these two
  // lookups apart.
  Proposition signal = propositionOf(TraversalStageKind::Signals, "observable:nic_link_up");
  ASSERT_TRUE(signal.Observation());
  EXPECT_EQ(*signal.Observation(),
            (ObservationFacet{"nic_link_up", "boolean", "rdma-core", "nic", "network", "", "", ""}));

  Proposition metric = propositionOf(TraversalStageKind::Metrics, "observable:inference_p99_ms");
  ASSERT_TRUE(metric.Observation());
  EXPECT_EQ(metric.Observation()->Kind, "histogram");
}

TEST_F(GpuFabricPropositionTest, TransitionsAndWorkloads) {
  ASSERT_FALSE(projection_->Transitions.empty());
  // The expected values come from the projection itself instead of literals, so the test shows
  // that the model carries a transition over unchanged, whichever one the contract yields first.
  const projection::Transition& t = projection_->Transitions[0];
  // The node list is empty, so the one reference expected must come from the transition ID.
  Stage stage = stageOf(TraversalStageKind::MovementExecution, {}, {t.ID});
  ASSERT_EQ(stage.References.size(), 1u);
  ASSERT_TRUE(stage.References[0].Proposition());
  ASSERT_TRUE(stage.References[0].Proposition()->Transition());
  const TransitionFacet& facet = *stage.References[0].Proposition()->Transition();
  EXPECT_EQ(facet.Kind, t.Kind);
  EXPECT_EQ(facet.FromCanonicalID, t.From);
  EXPECT_EQ(facet.ToCanonicalID, t.To);
  EXPECT_EQ(facet.TriggerCanonicalIDs, t.Triggers);
  EXPECT_EQ(facet.Bounds.size(), t.Bounds.size());

  Proposition workload = propositionOf(TraversalStageKind::WorkloadLifecycle, "workload:llm-engine");
  ASSERT_TRUE(workload.Resource());
  EXPECT_EQ(workload.Resource()->Kind, "workload");
  EXPECT_EQ(workload.Resource()->Name, "llm-engine");
  EXPECT_FALSE(workload.Resource()->Attributes.empty());
}

// A contract written in the vocabulary the envelope and network facets read: a metadata section,
// a VCN and subnets named primary, standby and storage. Each value travels through emission and
// flattening and must come out under the key path its facet looks up.
constexpr char kEnvelopeContract[] = R"(vorn: envelope-api
intent: serve inference at the edge
zone: us-east-1
role: inference
lineage: envelope-api-v1
metadata:
  service: edge-inference
  namespace: edge-prod
  locality: us-east-1a
  trust_domain: edge.example.internal
  environment: production
  service_tier: gold
  owner: ml-platform
  execution_model: shared_gpu
  workload_class: realtime-inference
  deployment_scope: regional
  cloud_profile: oci-gen2
  datacenter_profile: dc-east
  release_profile: canary
workloads:
  - name: api
    kind: container
    image: registry.example/api:1.2
network:
  topology:
    vcn: ai_vcn
    subnets:
      primary: 10.0.1.0/24
      standby: 10.0.2.0/24
      storage: 10.0.3.0/24
      observability: 10.0.4.0/24
policy:
  priority:
    - {target: workload, value: 90, workload: api}
)";

// The products of the semantic perspective of the contract above.
base::Result<std::unique_ptr<pipeline::LifeResult>> envelopeLife() {
  // Parsing, compiling and building run in this order because each step takes over the product of
  // the one before. The contract comes from the literal above, so no example file is involved.
  VORN_TRY(auto normalized, dsl::ParseBytes(kEnvelopeContract));
  VORN_TRY(auto compiled, dsl::CompileNormalized(std::move(normalized)));
  return pipeline::BuildLifeResult(std::move(compiled), "semantic");
}

TEST(AuthoredEnvelopePropositionTest, MetadataNetworkAndPriorityReachTheirFacets) {
  base::Result<std::unique_ptr<pipeline::LifeResult>> life = envelopeLife();
  ASSERT_TRUE(life.ok()) << life.error().message();
  // The model is borrowed from life, which stays in scope until the end of the test.
  const Model* model = &(*life)->Presentation;

  std::optional<MetadataFacet> metadata;
  std::optional<NetworkPolicyFacet> network;
  std::vector<PolicySemanticFacet> policies;
  for (const Stage& stage : model->Stages) {
    for (const Reference& reference : stage.References) {
      if (!reference.Proposition()) continue;
      const Proposition& p = *reference.Proposition();
      if (stage.Kind == TraversalStageKind::Metadata && p.Metadata()) metadata = p.Metadata();
      if (stage.Kind != TraversalStageKind::PolicyRelationships || !p.Resource() || !p.Resource()->NetworkPolicy()) continue;
      // Policy nodes in the same stage also have a network facet. Without this check a later one
      // could overwrite the Vorn's own facet, and the VCN and subnets would be lost.
      if (referenceIsWholeVornCarrier(reference)) network = p.Resource()->NetworkPolicy();
      // Policies are gathered from each reference with such a facet, whether or not it stands for
      // the whole Vorn.
      for (const PolicySemanticFacet& policy : p.Resource()->NetworkPolicy()->Policies) policies.push_back(policy);
    }
  }

  ASSERT_TRUE(metadata);
  // The thirteen values follow the order of the metadata section above and all differ, so two
  // swapped fields would show.
  EXPECT_EQ(*metadata, (MetadataFacet{"edge-inference", "edge-prod", "us-east-1a", "edge.example.internal",
                                      "production", "gold", "ml-platform", "shared_gpu", "realtime-inference",
                                      "regional", "oci-gen2", "dc-east", "canary"}));

  ASSERT_TRUE(network);
  EXPECT_EQ(network->VCN, "ai_vcn");
  EXPECT_EQ(network->PrimarySubnet, "10.0.1.0/24");
  EXPECT_EQ(network->StandbySubnet, "10.0.2.0/24");
  EXPECT_EQ(network->StorageSubnet, "10.0.3.0/24");
  EXPECT_EQ(network->ObservabilitySubnet, "10.0.4.0/24");

  // The policy section keeps a priority under its own parameter name, so the policy's value
  // stays blank and its priority carries the number.
  const PolicySemanticFacet* priority = nullptr;
  for (const PolicySemanticFacet& policy : policies) {
    // The pointer refers into policies, which must not grow after this. If several match, the last
    // one wins.
    if (policy.Action == "priority") priority = &policy;
  }
  ASSERT_NE(priority, nullptr);
  EXPECT_EQ(priority->Target, "workload");
  EXPECT_EQ(priority->Value, "");
  EXPECT_EQ(priority->Priority, "90");
  EXPECT_EQ(priority->Workloads, (Strings{"api"}));
}

}  // namespace
}  // namespace vorn::presentation
