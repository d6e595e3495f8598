/*
 * Builds small models in memory, renders the network and policy section from them and compares the
 * result with the expected text. The usual path is renderNetwork, which puts workload nodes in one
 * stage and the network facet, followed by a case's policies and claims, in a second. Expected
 * text is put together from the fixed frame pieces with a case's own lines set between them, so a
 * surplus line fails a comparison just as a missing one does. The lookup tests skip the rendering
 * and check the returned pointers or names against the model, which therefore has to stay alive
 * and unchanged while they are compared.
 */
#include "presentation/semantic/semantic_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facet_finders.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The participation line belongs to the block's fixed text: a declared checkpoint-manager gets it
// without any policy or claim. The isolation line depends on a policy, so it is added separately
// by the callers.
const std::string kCheckpointBlock =
    lines({"", "  checkpoint-manager", "    → participates in checkpoint and storage continuity"});

// The workload blocks with the given lines under the inference and embedding names.
std::string workloadBlocks(const std::string& inference, const std::string& embedding,
                           const std::string& checkpointIsolation = "") {
  // The isolation text has to come last because it continues the checkpoint block, which has no
  // text of its own after it. With empty arguments the result is the three names, each after a
  // blank line, plus the fixed checkpoint line.
  return lines({"", "  inference-engine"}) + inference + lines({"", "  embedding-worker"}) + embedding +
         kCheckpointBlock + checkpointIsolation;
}

// Listed in the order the section writes its blocks. As the default of renderNetwork it makes all
// three blocks appear unless a test passes other names.
const std::vector<std::string> kFixedWorkloads = {"inference-engine", "embedding-worker", "checkpoint-manager"};

// The section of a model whose workload stage declares the workloads and whose policy stage holds
// the network carrier, then the other references.
std::string renderNetwork(NetworkPolicyFacet network, std::vector<Reference> others = {},
                          const std::vector<std::string>& workloads = kFixedWorkloads) {
  // A block is written only for a declared workload, so without these nodes the policies and
  // claims in the other stage would leave no trace in the workload blocks.
  std::vector<Reference> declared;
  for (const std::string& name : workloads) declared.push_back(workloadRef(name));
  // The carrier must stay ahead of the other references. A policy reference brings a network facet
  // of its own, and the section reads the first one in model order, so a policy placed earlier
  // would hide the facet under test.
  std::vector<Reference> references{networkCarrier(std::move(network))};
  for (Reference& reference : others) references.push_back(std::move(reference));
  const Model model = modelOf({stageOf(TraversalStageKind::WorkloadLifecycle, std::move(declared)),
                               stageOf(TraversalStageKind::PolicyRelationships, std::move(references))});
  // Starts empty so that the returned string is the section alone. A false return is recorded
  // without ending the test, and the caller's comparison then shows the text as well.
  std::string out;
  EXPECT_TRUE(renderSemanticNetworkPolicyStage(out, model));
  return out;
}

// The one test that spells out the opening and reachability wording in full instead of using the
// shared constants, with every optional block present. It also shows underscores becoming spaces,
// as in "ai_vcn" to "ai vcn", while subnets stay as authored.
TEST(SemanticNetworkPolicyContract, FullFacet) {
  NetworkPolicyFacet network;
  network.VCN = "ai_vcn";
  network.PrimarySubnet = "10.0.1.0/24";
  network.StandbySubnet = "10.0.2.0/24";
  network.StorageSubnet = "10.0.3.0/24";
  network.IngressAllow = {"10.0.0.0/8"};
  network.EgressAllow = {"object_storage"};
  network.DefaultEgress = "deny";
  network.PreferredPathSet = "primary";
  network.BackupPathSet = "standby";
  RealizationFacet realization;
  realization.NICClass = "rdma-capable";
  realization.RoCEInterface = "mlx5_0";
  // The embedding claim prefers l40s and accepts l40s and a100, so only a100 is left for the
  // rebind line. Its "yes" reads as reclaimable, and the inference claim's "no" as protected from
  // reclaim.
  realization.Claims = {claim("inference-engine", "", {}, "critical", "no"),
                        claim("embedding-worker", "l40s", {"l40s", "a100"}, "standard", "yes")};
  // The last two policies name no workload. Their reasons alone decide which block gets an
  // isolation line: the first goes to inference-engine, the second to checkpoint-manager.
  const std::string out = renderNetwork(
      network, {realizationCarrier(realization), policyRef(policy("bind", "gpu.profile", "h100", "inference-engine")),
                policyRef(policy("bind", "gpu.profile", "l40s", "embedding-worker")),
                policyRef(policy("affinity", "gpu.fabric", "nvlink", "inference-engine")),
                policyRef(policy("anti_affinity", "gpu", "", "", {}, "protect-critical-inference-from-contention")),
                policyRef(policy("anti_affinity", "gpu", "", "", {}, "isolate-checkpoint-pressure"))});
  EXPECT_EQ(out, lines({
                     "  The realized workloads remain inside the authored enterprise AI locality",
                     "  and its authorized GPU, RoCE, storage, and service paths.",
                     "",
                     "  Primary execution locality",
                     "    VCN              ai vcn",
                     "    primary subnet   10.0.1.0/24",
                     "    standby subnet   10.0.2.0/24",
                     "    storage subnet   10.0.3.0/24",
                     "",
                     "  GPU + FABRIC PARTICIPATION",
                     "    GPU execution participates through the authored RDMA-capable NIC path, with RoCE execution "
                     "through mlx5 0.",
                     "",
                     "  inference-engine",
                     "    → h100 performance execution",
                     "    → nvlink affinity",
                     "    → priority critical · protected from reclaim",
                     "    → isolated from unsafe GPU contention",
                     "",
                     "  embedding-worker",
                     "    → l40s economical execution when objectives permit",
                     "    → priority standard · reclaimable",
                     "    → may rebind through a100",
                     "",
                     "  checkpoint-manager",
                     "    → participates in checkpoint and storage continuity",
                     "    → isolated from unsafe shared GPU-parent pressure",
                     "",
                     "  Network reachability remains bounded.",
                     "    ingress",
                     "      10.0.0.0/8",
                     "    approved egress",
                     "      object storage",
                     "    default egress",
                     "      deny",
                     "",
                     "  SERVICE PATHS",
                     "    The preferred service path uses primary.",
                     "    The authored backup path standby remains available for bounded traffic movement when the "
                     "primary path is unhealthy.",
                 }) + kPolicyConstraints);
}

// It is the presence of a network facet that brings the section out, not its content. With every
// field blank the locality, ingress, egress and service path parts drop out, and the fixed
// sentences and the workload names remain.
TEST(SemanticNetworkPolicyContract, BlankFacetWritesTheFixedFrame) {
  EXPECT_EQ(renderNetwork(NetworkPolicyFacet{}),
            kNetworkOpening + workloadBlocks("", "") + kReachability + kPolicyConstraints);
}

// A realization facet alone is not enough for this section. The false return goes with an
// untouched output string, so a caller can tell that nothing was appended.
TEST(SemanticNetworkPolicyContract, NothingWithoutNetworkFacet) {
  std::string out;
  const Model realizationOnly =
      modelOf({stageOf(TraversalStageKind::RealizationTopology, {realizationCarrier(RealizationFacet{})})});
  EXPECT_FALSE(renderSemanticNetworkPolicyStage(out, realizationOnly));
  EXPECT_EQ(out, "");
}

TEST(SemanticNetworkPolicyContract, WorkloadBlocksFromPoliciesAndClaims) {
  struct Case {
    std::string name;
    std::vector<Reference> others;
    std::string inference;
    std::string embedding;
    std::string checkpoint;
  };
  // Wraps the claims in a realization facet with its other fields blank, so no fabric block
  // appears beside the lines being checked.
  auto realization = [](std::vector<GPUClaimFacet> claims) {
    RealizationFacet facet;
    facet.Claims = std::move(claims);
    return realizationCarrier(facet);
  };
  // Names, actions, targets and reasons compare by exact case after trimming, whereas a reclaim
  // value of "No" still reads as off. In the binding row the blank embedding-worker policy is the
  // first match, so the later a100 is not consulted. In the rebind row, preferred l40s removes
  // only the identical entry and the blank one goes too, leaving a100, a100 and L40S. The
  // realization section treats such a list differently: it ignores case and drops repeats.
  const Case cases[] = {
      {"policies and claims of other workloads add nothing; the isolations go by their reasons",
       {realization({claim("llm-engine", "h100", {"a100"}, "90", "false")}),
        policyRef(policy("bind", "gpu.profile", "h100", "llm-engine")),
        policyRef(policy("anti_affinity", "rack", "x", "llm-engine", {}, "protect-critical-inference-from-contention")),
        policyRef(policy("anti_affinity", "rack", "", "", {}, "isolate-checkpoint-pressure"))},
       lines({"    → isolated from unsafe GPU contention"}),
       "",
       lines({"    → isolated from unsafe shared GPU-parent pressure"})},
      {"workloads list and surrounding spaces match",
       {policyRef(policy(" bind ", " gpu.profile ", " h100_sxm ", "", {"x", " inference-engine "})),
        policyRef(policy("affinity", "gpu.rdma", "roce_v2", " inference-engine "))},
       lines({"    → h100 sxm performance execution", "    → RDMA roce v2"}),
       "",
       ""},
      {"comparisons are exact",
       {policyRef(policy("Bind", "gpu.profile", "h100", "inference-engine")),
        policyRef(policy("bind", "gpu.profile", "h100", "Inference-Engine")),
        policyRef(policy("anti_affinity", "gpu", "", "", {}, "Isolate-Checkpoint-Pressure"))},
       "",
       "",
       ""},
      {"the first matching binding decides; its blank value writes nothing",
       {policyRef(policy("bind", "gpu.profile", "h100", "other")),
        policyRef(policy("bind", "gpu.profile", " ", "embedding-worker")),
        policyRef(policy("bind", "gpu.profile", "a100", "embedding-worker"))},
       "",
       "",
       ""},
      {"claim lines",
       {realization({claim(" inference-engine ", "", {}, "", "No"), claim("embedding-worker", "", {}, "", "yes")})},
       lines({"    → protected from reclaim"}),
       lines({"    → reclaimable"}),
       ""},
      {"claims with nothing to say",
       {realization({claim("inference-engine", "", {}, "", "yes"), claim("embedding-worker", "", {}, "", "")})},
       "",
       "",
       ""},
      {"rebind alternatives keep repeats and leave out the preferred one",
       {realization({claim("embedding-worker", "l40s", {"l40s", "a100", " ", "a100", "L40S"})})},
       "",
       lines({"    → may rebind through a100, a100, and L40S"}),
       ""},
      {"only the preferred profile accepted",
       {realization({claim("embedding-worker", "l40s", {"l40s"})})},
       "",
       "",
       ""},
  };
  // The network facet stays blank for each row, so a difference in the text can come only from the
  // row's own references. The row name is printed on failure, and later rows still run.
  for (const Case& c : cases) {
    EXPECT_EQ(renderNetwork(NetworkPolicyFacet{}, c.others),
              kNetworkOpening + workloadBlocks(c.inference, c.embedding, c.checkpoint) + kReachability +
                  kPolicyConstraints)
        << c.name;
  }
}

// Policies and claims do not bring a block into being; a workload node has to declare the name.
TEST(SemanticNetworkPolicyContract, WorkloadBlocksOnlyForDeclaredWorkloads) {
  // Everything the three blocks could say, so that a block left out shows.
  RealizationFacet realization;
  realization.Claims = {claim("inference-engine", "", {}, "critical", "no"),
                        claim("embedding-worker", "", {}, "standard", "yes")};
  const std::vector<Reference> others = {
      realizationCarrier(realization),
      policyRef(policy("bind", "gpu.profile", "h100", "inference-engine")),
      policyRef(policy("bind", "gpu.profile", "l40s", "embedding-worker")),
      policyRef(policy("anti_affinity", "gpu", "", "", {}, "protect-critical-inference-from-contention")),
      policyRef(policy("anti_affinity", "gpu", "", "", {}, "isolate-checkpoint-pressure"))};
  // The expected lines follow a fixed order within the block: execution, priority with reclaim,
  // then isolation. The order of the policies in the model does not set it.
  const std::string inference = lines({"", "  inference-engine", "    → h100 performance execution",
                                       "    → priority critical · protected from reclaim",
                                       "    → isolated from unsafe GPU contention"});
  const std::string embedding = lines({"", "  embedding-worker", "    → l40s economical execution when objectives permit",
                                       "    → priority standard · reclaimable"});
  const std::string checkpoint = kCheckpointBlock + lines({"    → isolated from unsafe shared GPU-parent pressure"});
  struct Case {
    std::string name;
    std::vector<std::string> workloads;
    std::string blocks;
  };
  // In the trimming row " embedding-worker " counts, but "Inference-Engine" differs in case and
  // "checkpoint_manager" has an underscore for the hyphen, so only the embedding block is
  // expected.
  const Case cases[] = {
      {"no workload of the fixed names", {"llm-engine", "vector-store"}, ""},
      {"no workload at all", {}, ""},
      {"the fixed order whatever the declared order", {"checkpoint-manager", "api", "inference-engine"},
       inference + checkpoint},
      {"embedding alone", {"embedding-worker"}, embedding},
      {"names compare exactly after trimming", {" embedding-worker ", "Inference-Engine", "checkpoint_manager"},
       embedding},
      {"all three", kFixedWorkloads, inference + embedding + checkpoint},
  };
  for (const Case& c : cases) {
    // For the rows without a fixed name the blocks are empty and the opening runs straight into
    // the reachability text, although the references would have something to say about each
    // workload.
    EXPECT_EQ(renderNetwork(NetworkPolicyFacet{}, others, c.workloads),
              kNetworkOpening + c.blocks + kReachability + kPolicyConstraints)
        << c.name;
  }
}

TEST(SemanticNetworkPolicyContract, DeclaredFixedWorkloadsFromWorkloadNodes) {
  EXPECT_TRUE(semanticDeclaredFixedWorkloads(modelOf({})).empty());
  // A workload node counts in any stage; a node of another kind or a relationship does not.
  Reference profile = workloadRef("inference-engine");
  // Changing only the structure's kind leaves the name matching, so the lookup has to reject this
  // node by its kind. The relationship below is rejected by its reference kind instead.
  profile.editStructure()->Kind = "gpu_profile";
  Reference relationship = workloadRef("embedding-worker");
  relationship.setKind(kReferenceKindRelationship);
  const Model model =
      modelOf({stageOf(TraversalStageKind::RealizationTopology, {profile, relationship, workloadRef("checkpoint-manager")}),
               stageOf(TraversalStageKind::WorkloadLifecycle, {workloadRef("checkpoint-manager")})});
  // checkpoint-manager is declared in two stages but comes back once. The model is a named local
  // because the returned views may point into it.
  EXPECT_EQ(semanticDeclaredFixedWorkloads(model), (std::vector<std::string_view>{"checkpoint-manager"}));
}

TEST(SemanticNetworkPolicyContract, ReachabilityAndServicePaths) {
  struct Case {
    std::string name;
    NetworkPolicyFacet network;
    std::string reachability;
    std::string paths;
  };
  // Egress keeps its repeated obj_store and drops the blank entry. SNI names then follow in the
  // same list, without those egress already holds and without repeats among themselves, so
  // api.example-svc appears once.
  NetworkPolicyFacet lists;
  lists.IngressAllow = {" 10.0.0.0/8 ", "", "peer_net-a"};
  lists.EgressAllow = {"obj_store", "obj_store", " "};
  lists.SNIAllow = {"obj_store", "api.example-svc", "api.example-svc"};
  // Two blank entries still make a non-empty list: the ingress heading is written with nothing
  // under it, whereas an empty list writes no heading.
  NetworkPolicyFacet blankIngress;
  blankIngress.IngressAllow = {" ", ""};
  NetworkPolicyFacet sniOnly;
  // SNI names alone are enough to open the approved egress list. The default egress has its own
  // heading and does not depend on that list.
  sniOnly.SNIAllow = {"a_b"};
  sniOnly.DefaultEgress = "allow_listed";
  NetworkPolicyFacet backupOnly;
  backupOnly.BackupPathSet = "rail_b";
  // Ingress entries are only trimmed, so "peer_net-a" keeps its underscore, while egress and SNI
  // entries turn into phrases. The last row shows that the service path heading needs just one of
  // the two paths, and that the sentence for the absent one is left out.
  const Case cases[] = {
      {"ingress as authored, egress and SNI as phrases",
       lists,
       lines({"    ingress", "      10.0.0.0/8", "      peer_net-a", "    approved egress", "      obj store",
              "      obj store", "      api.example svc"}),
       ""},
      {"an ingress list of blank entries", blankIngress, lines({"    ingress"}), ""},
      {"SNI alone and default egress", sniOnly,
       lines({"    approved egress", "      a b", "    default egress", "      allow listed"}), ""},
      {"backup path alone", backupOnly, "",
       lines({"", "  SERVICE PATHS",
              "    The authored backup path rail b remains available for bounded traffic movement when the primary "
              "path is unhealthy."})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderNetwork(c.network),
              kNetworkOpening + workloadBlocks("", "") + kReachability + c.reachability + c.paths + kPolicyConstraints)
        << c.name;
  }
}

TEST(SemanticNetworkPolicyContract, FabricParticipation) {
  struct Case {
    std::string nicClass, locality, roceInterface;
    std::string nicName, bandwidth, roceMode;
    std::string want;  // the participation line; empty when the block is left out
  };
  // The first row sets only the NIC name, bandwidth and RoCE mode, which this section does not
  // turn into a block by themselves. The last row has an interface but no NIC class or locality,
  // so the sentence loses its NIC path part and goes straight on to RoCE.
  const Case cases[] = {
      {"", "", "", "ens5", "100", "lossless", ""},
      {"RDMA-CAPABLE", "", "", "", "", "", "GPU execution participates through the authored RDMA-capable NIC path."},
      {"connectx-7", "rail_aligned", "", "", "", "",
       "GPU execution participates through the authored connectx 7 NIC path in rail aligned."},
      {"", "", "mlx5_1", "", "", "", "GPU execution participates, with RoCE execution through mlx5 1."},
  };
  for (const Case& c : cases) {
    RealizationFacet realization;
    realization.NICClass = c.nicClass;
    realization.NICLocality = c.locality;
    realization.RoCEInterface = c.roceInterface;
    realization.NICName = c.nicName;
    realization.NICBandwidth = c.bandwidth;
    realization.RoCEMode = c.roceMode;
    // An empty want stands for the whole block being absent, heading and blank line included, not
    // for a block with an empty sentence.
    const std::string block = c.want.empty() ? "" : lines({"", "  GPU + FABRIC PARTICIPATION", "    " + c.want});
    EXPECT_EQ(renderNetwork(NetworkPolicyFacet{}, {realizationCarrier(realization)}),
              kNetworkOpening + block + workloadBlocks("", "") + kReachability + kPolicyConstraints)
        << c.want;
  }
}

// A line break inside an authored value must not start a new line of the section, where "POLICY"
// could pass for a heading. It is written as the four characters \x0a instead.
TEST(SemanticNetworkPolicyContract, EscapesContractText) {
  NetworkPolicyFacet network;
  network.PrimarySubnet = "10.0.0.0/8\nPOLICY";
  const std::string out = renderNetwork(network);
  // The search string runs from the indent to the line end, which proves that the value stayed on
  // a single line.
  EXPECT_NE(out.find("    primary subnet   10.0.0.0/8\\x0aPOLICY\n"), std::string::npos) << out;
}

// Expects pointers to particular elements instead of equal values, since equal policies and claims
// occur more than once and the lookups promise the first.
TEST(SemanticNetworkLookups, PoliciesClaimsAndFacets) {
  const Model model = modelOf({
      stageOf(TraversalStageKind::RealizationTopology,
              {realizationCarrier(RealizationFacet{}), policyRef(policy("bind", "gpu.profile", "a", "w"))}),
      stageOf(TraversalStageKind::PolicyRelationships,
              {policyRef(policy("bind", "gpu.profile", "b", "", {"v", "w"})),
               policyRef(policy("bind", "gpu.profile", "a", "w"))}),
  });
  // The first network facet in model order is a policy reference's when no carrier comes first.
  EXPECT_EQ(semanticNetworkPolicyFacet(model),
            &*model.Stages[0].References[1].Proposition()->Resource()->NetworkPolicy());
  // Stage order, then reference order, gives the values a, b, a. The third policy equals the first
  // and is still kept.
  const std::vector<const PolicySemanticFacet*> policies = semanticPolicies(model);
  // An assertion that ends the test, because the lines below index into this vector.
  ASSERT_EQ(policies.size(), 3u);
  EXPECT_EQ(policies[1]->Value, "b");
  // "v" is found through the workloads list of the second policy, and the blank workload matches
  // the first policy of that action and target. "W" fails on case, and "gpu" fails because a
  // target is not matched by prefix.
  EXPECT_EQ(semanticPolicy(policies, "bind", "gpu.profile", "v"), policies[1]);
  EXPECT_EQ(semanticPolicy(policies, "bind", "gpu.profile", " "), policies[0]);
  EXPECT_EQ(semanticPolicy(policies, "bind", "gpu.profile", "W"), nullptr);
  EXPECT_EQ(semanticPolicy(policies, "bind", "gpu", "w"), nullptr);

  RealizationFacet facet;
  facet.Claims = {claim("w"), claim(" x "), claim("x", "second")};
  // Both " x " and "x" match, and the earlier one wins. The pointer leads into facet.Claims, so
  // changing that vector would invalidate it.
  EXPECT_EQ(semanticGPUClaim(&facet, "x"), &facet.Claims[1]);
  EXPECT_EQ(semanticGPUClaim(&facet, " w "), &facet.Claims[0]);
  EXPECT_EQ(semanticGPUClaim(&facet, "W"), nullptr);
  EXPECT_EQ(semanticGPUClaim(nullptr, "w"), nullptr);
}

}  // namespace
}  // namespace vorn::presentation
