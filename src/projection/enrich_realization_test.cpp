/*
 * Runs the realization enrichment on hand-built manifests and compares the projection's nodes and
 * relationships row by row, in exact order. The local WantNode and WantRelationship hold just the
 * fields that vary, and expectNodes and expectRelationships supply the fixed parts. The GPU test
 * first loads policy nodes into the projection, because the enrichment links to such nodes but
 * does not create them. Other tests cover the network section, blank or absent input and a
 * repeated run, and the last one checks the policy functions directly through tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projection/enrich.h"
#include "projection/enrich_test_support.h"
#include "projection/enrich_workload.h"

namespace vorn::projection {
namespace {

// Every realization element is structural, authored in the manifest.
struct WantNode {
  // source is the path part of the proof; level and authority are fixed in expectNodes. Rows are
  // filled by position, so the field order has to match the tables below.
  std::string id, kind, name, summary, source;
};
// Shares its name with enrichtest::WantRelationship, which has more fields; expectRelationships
// converts this short form to that one.
struct WantRelationship {
  std::string id, kind, from, to, summary, source;
};

// Compares the nodes at index from and beyond with the whole of want. from must not exceed the
// node count, since the unsigned subtraction would wrap. A failed ASSERT ends this helper but not
// the calling test, which goes on to its next check.
void expectNodes(const VornExecutionProjection& p, size_t from, const std::vector<WantNode>& want) {
  ASSERT_EQ(p.Nodes.size() - from, want.size());
  // The loop reads Nodes and SemanticOrder at the same index, so their sizes have to agree before
  // it starts.
  ASSERT_EQ(p.SemanticOrder.size(), p.Nodes.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Node& got = p.Nodes[from + i];
    const WantNode& w = want[i];
    // Names the expected node in a failure message, which would otherwise not tell which row of
    // the table it came from.
    SCOPED_TRACE("node " + w.id);
    EXPECT_EQ(got.ID, w.id);
    EXPECT_EQ(p.SemanticOrder[from + i], w.id);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.Name, w.name);
    EXPECT_EQ(got.Summary, w.summary);
    EXPECT_EQ(got.Proof, (Proof{"manifest_projected", "manifest", w.source}));
  }
}

// Puts the fixed class, level and authority in their columns and leaves the comparison to the
// shared helper, passing from on unchanged.
void expectRelationships(const VornExecutionProjection& p, size_t from, const std::vector<WantRelationship>& want) {
  std::vector<enrichtest::WantRelationship> full;
  for (const WantRelationship& w : want) {
    full.push_back({w.id, "structural", w.kind, w.from, w.to, w.summary, "manifest_projected", "manifest", w.source});
  }
  enrichtest::expectRelationshipsFrom(p, from, full);
}

// Builds a policy node as the enrichment expects to find it. index has to be the policy's position
// in the manifest, the same number that stands in the ID, since it also forms the source path of
// the proof.
Node policyNode(std::string id, std::string name, std::string summary, size_t index) {
  Node node;
  node.ID = std::move(id);
  node.Kind = "policy";
  node.Name = std::move(name);
  node.Summary = std::move(summary);
  node.Proof = Proof{"manifest_projected", "manifest", "Manifest.Policies[" + std::to_string(index) + "]"};
  return node;
}

// Expected wherever a test sets a GPU section; an empty profile is enough to produce it.
const WantNode kGPUNode{"resource:gpu-execution", "resource", "GPU execution",
                        "authored accelerator realization envelope", "Manifest.GPU"};
// Fits manifests whose name comes out as v in the ID, which holds for both "v" and " V ".
const WantRelationship kVornToGPU{"relationship:vorn-v:participates-in:resource-gpu-execution", "participates_in",
                                  "vorn:v", "resource:gpu-execution",
                                  "Vorn execution participates in authored GPU realization", "Manifest.GPU"};

// Exercises the GPU path with one manifest: the envelope, both fabric parts, and policies that are
// linked, renamed or skipped.
TEST(EnrichAuthoredRealizationRelationshipsTest, GPUEnvelopeWithItsFabricAndWorkloadFreePolicies) {
  manifest::Manifest m;
  // The blanks and the capital disappear in the ID, which is vorn:v in the expected relationships.
  m.Name = " V ";
  m.GPU = manifest::GPUProfile{};
  manifest::NICProfile nic;
  // The node's name is the trimmed text MLX 0, while the ID lowercases it and turns the inner
  // blank into a dash, giving nic:mlx-0.
  nic.Name = " MLX 0 ";
  m.NICProfile = nic;
  manifest::RoCEProfile roce;
  // The slash stays in the node's name and becomes a dash in the ID.
  roce.Interface = "roce/eth1";
  m.RoCE = roce;
  // Rows begin with kind, target, action and workloads. A row's position is the index that returns
  // in the IDs and source paths, so inserting a row shifts the expectations after it.
  m.Policies = std::vector<manifest::PolicyRule>{
      {"economics", "gpu", "bind", {"api"}, {}},              // names a workload: never tied here
      {"placement", "GPU.Memory", "bind", {}, {}},            // target under gpu.
      {"fair-share", "", "bind", {}, {}},                     // blank name gets the realization name
      {"economics", "", "avoid", {}, {}},                     // keeps its name
      {"overcommit", "", "", {}, {}},                         // its node was never made
      {"storage", "disk", "bind", {}, {}},                    // no part in GPU realization
      {" Preemption ", "", " Graceful-Reclaim ", {}, {}},     // reclaim through preemption
  };
  VornExecutionProjection p;
  // Loaded beforehand in manifest order, under the IDs the enrichment will compute. Index 4 is
  // left out, so the overcommit policy qualifies but finds no node.
  appendProjectionNode(p, policyNode("policy:0:economics:gpu:bind", "gpu", "economics bind gpu", 0));
  appendProjectionNode(p, policyNode("policy:1:placement:gpu.memory:bind", "GPU.Memory", "placement bind GPU.Memory", 1));
  // The empty target leaves no segment in the ID, hence policy:2:fair-share:bind. The empty name
  // is what lets the enrichment fill in weighted fair share.
  appendProjectionNode(p, policyNode("policy:2:fair-share:bind", "", "fair-share bind", 2));
  // economics with action avoid has no realization name, so the enrichment has nothing to offer in
  // place of this one.
  appendProjectionNode(p, policyNode("policy:3:economics:avoid", "kept", "economics avoid", 3));
  appendProjectionNode(p, policyNode("policy:5:storage:disk:bind", "disk", "storage bind disk", 5));
  // The manifest writes this kind and action with blanks and capitals. The ID has them trimmed and
  // lowercased, while the summary keeps the capitals.
  appendProjectionNode(p, policyNode("policy:6:preemption:graceful-reclaim", "", "Preemption Graceful-Reclaim", 6));

  auto status = enrichAuthoredRealizationRelationships(&p, &m);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // The policy nodes stay where they were; only blank names are filled.
  expectNodes(p, 0,
              {
                  {"policy:0:economics:gpu:bind", "policy", "gpu", "economics bind gpu", "Manifest.Policies[0]"},
                  {"policy:1:placement:gpu.memory:bind", "policy", "GPU.Memory", "placement bind GPU.Memory",
                   "Manifest.Policies[1]"},
                  {"policy:2:fair-share:bind", "policy", "weighted fair share", "fair-share bind",
                   "Manifest.Policies[2]"},
                  {"policy:3:economics:avoid", "policy", "kept", "economics avoid", "Manifest.Policies[3]"},
                  {"policy:5:storage:disk:bind", "policy", "disk", "storage bind disk", "Manifest.Policies[5]"},
                  {"policy:6:preemption:graceful-reclaim", "policy", "graceful reclaim", "Preemption Graceful-Reclaim",
                   "Manifest.Policies[6]"},
                  kGPUNode,
                  {"nic:mlx-0", "nic", "MLX 0", "authored GPU data-plane NIC", "Manifest.NICProfile"},
                  {"roce:roce-eth1", "roce", "roce/eth1", "authored lossless RoCE execution fabric", "Manifest.RoCE"},
              });
  // Indexes 0, 4 and 5 have no row: the first names a workload, the second lacks its node and the
  // third takes no part. Policy links repeat the kind in their ID, so they show participates_in
  // with an underscore where the envelope link has participates-in. Index 2 shows the kind beating
  // the action, since bind alone would have given binds.
  expectRelationships(
      p, 0,
      {
          kVornToGPU,
          {"relationship:resource-gpu-execution:depends-on:nic-mlx-0", "depends_on", "resource:gpu-execution",
           "nic:mlx-0", "GPU execution depends on the authored data-plane NIC relationship", "Manifest.NICProfile"},
          {"relationship:resource-gpu-execution:depends-on:roce-roce-eth1", "depends_on", "resource:gpu-execution",
           "roce:roce-eth1", "GPU execution depends on the authored RoCE fabric relationship", "Manifest.RoCE"},
          {"relationship:resource-gpu-execution:binds:policy-1-placement-gpu.memory-bind", "binds",
           "resource:gpu-execution", "policy:1:placement:gpu.memory:bind",
           "GPU realization participates in authored placement bind GPU.Memory relationship", "Manifest.Policies[1]"},
          {"relationship:resource-gpu-execution:participates_in:policy-2-fair-share-bind", "participates_in",
           "resource:gpu-execution", "policy:2:fair-share:bind",
           "GPU realization participates in authored fair-share bind relationship", "Manifest.Policies[2]"},
          {"relationship:resource-gpu-execution:isolated_from:policy-3-economics-avoid", "isolated_from",
           "resource:gpu-execution", "policy:3:economics:avoid",
           "GPU realization participates in authored economics avoid relationship", "Manifest.Policies[3]"},
          {"relationship:resource-gpu-execution:participates_in:policy-6-preemption-graceful-reclaim",
           "participates_in", "resource:gpu-execution", "policy:6:preemption:graceful-reclaim",
           "GPU realization participates in authored Preemption Graceful-Reclaim relationship",
           "Manifest.Policies[6]"},
      });
}

// Separates the two conditions for fabric nodes: a GPU section must be present, and the NIC name
// or RoCE interface must hold more than blanks.
TEST(EnrichAuthoredRealizationRelationshipsTest, FabricNeedsAGPUSectionAndANonBlankName) {
  struct Case {
    std::string name;
    bool gpu;
    std::string nic;
    std::string roce;
    std::vector<WantNode> nodes;
    std::vector<WantRelationship> relationships;
  };
  // The second row shows that a blank NIC name does not hold back the RoCE node. The last row
  // gives usable names but no GPU section, and nothing at all is added.
  const std::vector<Case> cases = {
      {"GPU alone", true, "", "", {kGPUNode}, {kVornToGPU}},
      {"blank NIC name, RoCE interface",
       true,
       " ",
       "ib0",
       {kGPUNode, {"roce:ib0", "roce", "ib0", "authored lossless RoCE execution fabric", "Manifest.RoCE"}},
       {kVornToGPU,
        {"relationship:resource-gpu-execution:depends-on:roce-ib0", "depends_on", "resource:gpu-execution", "roce:ib0",
         "GPU execution depends on the authored RoCE fabric relationship", "Manifest.RoCE"}}},
      {"NIC and RoCE without a GPU section", false, "mlx0", "ib0", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manifest::Manifest m;
    m.Name = "v";
    if (c.gpu) m.GPU = manifest::GPUProfile{};
    // The NIC and RoCE sections are set in each case, so an empty string tests the blank-name
    // check and not the absent-section one.
    manifest::NICProfile nic;
    nic.Name = c.nic;
    m.NICProfile = nic;
    manifest::RoCEProfile roce;
    roce.Interface = c.roce;
    m.RoCE = roce;
    // A new projection for each case, so that index 0 is the first node this manifest adds.
    VornExecutionProjection p;
    auto status = enrichAuthoredRealizationRelationships(&p, &m);
    ASSERT_TRUE(status.ok()) << status.error().message();
    expectNodes(p, 0, c.nodes);
    expectRelationships(p, 0, c.relationships);
  }
}

// Fills the topology, route and CIDR parts and mixes in blank values, so the expected lists show
// what is added, what is dropped and in which order.
TEST(EnrichAuthoredRealizationRelationshipsTest, NetworkEnvelopeWithBoundsPathsAndEgress) {
  manifest::Manifest m;
  m.Name = "v";
  manifest::NetworkSpec network;
  manifest::NetworkTopologySpec topology;
  topology.Locality = " us-east ";
  topology.VCN = "vcn/one";
  // Nothing but blanks, so no VPC bound follows the VCN one in the expected nodes.
  topology.VPC = "  ";
  topology.Labels = {{"zone", "a"}};  // labels are not bounds
  // A comes out before b although it is listed second, and c drops out because its value is blank.
  // The blanks around A's value must not reach its name or ID.
  topology.Subnets = {{"b", "10.0.1.0/24"}, {"A", " 10.0.0.0/24 "}, {"c", " "}};
  network.Topology = topology;
  manifest::RouteIntentSpec route;
  // PreferredPathSet is left unset, so the backup path has to appear without it.
  route.BackupPathSet = "Backup Set";
  network.RouteIntent = route;
  manifest::CIDRPolicySpec cidr;
  cidr.DefaultEgress = " deny ";
  network.CIDRPolicy = cidr;
  m.Network = network;
  VornExecutionProjection p;

  auto status = enrichAuthoredRealizationRelationships(&p, &m);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // Source of the links to the network's parts and target of the link from vorn:v.
  const std::string net = "resource:network-execution";
  expectNodes(p, 0,
              {
                  {net, "resource", "Network execution", "authored network continuity and reachability envelope",
                   "Manifest.Network"},
                  {"resource:network:locality:us-east", "resource", "us-east", "authored network locality",
                   "Manifest.Network.Topology.Locality"},
                  {"resource:network:vcn:vcn-one", "resource", "vcn/one", "authored network VCN",
                   "Manifest.Network.Topology.VCN"},
                  // Byte order: the capital A comes before b.
                  {"resource:network:a-subnet:10.0.0.0-24", "resource", "10.0.0.0/24", "authored network A subnet",
                   "Manifest.Network.Topology.Subnets.A"},
                  {"resource:network:b-subnet:10.0.1.0-24", "resource", "10.0.1.0/24", "authored network b subnet",
                   "Manifest.Network.Topology.Subnets.b"},
                  {"resource:service-path:backup:backup-set", "resource", "Backup Set", "authored backup service path",
                   "Manifest.Network.RouteIntent.BackupPathSet"},
                  {"security-boundary:default-egress:deny", "security_boundary", "default egress deny",
                   "authored network egress boundary", "Manifest.Network.CIDRPolicy.DefaultEgress"},
              });
  // Colons within an endpoint turn into dashes inside the relationship ID, so
  // resource:network:locality:us-east appears there as resource-network-locality-us-east. The from
  // and to columns keep the real node IDs.
  expectRelationships(
      p, 0,
      {
          {"relationship:vorn-v:participates-in:resource-network-execution", "participates_in", "vorn:v", net,
           "Vorn execution participates in authored network realization", "Manifest.Network"},
          {"relationship:resource-network-execution:constrained-by:resource-network-locality-us-east",
           "constrained_by", net, "resource:network:locality:us-east",
           "network execution remains inside authored locality", "Manifest.Network.Topology.Locality"},
          {"relationship:resource-network-execution:constrained-by:resource-network-vcn-vcn-one", "constrained_by",
           net, "resource:network:vcn:vcn-one", "network execution remains inside authored VCN",
           "Manifest.Network.Topology.VCN"},
          {"relationship:resource-network-execution:constrained-by:resource-network-a-subnet-10.0.0.0-24",
           "constrained_by", net, "resource:network:a-subnet:10.0.0.0-24",
           "network execution remains inside authored A subnet", "Manifest.Network.Topology.Subnets.A"},
          {"relationship:resource-network-execution:constrained-by:resource-network-b-subnet-10.0.1.0-24",
           "constrained_by", net, "resource:network:b-subnet:10.0.1.0-24",
           "network execution remains inside authored b subnet", "Manifest.Network.Topology.Subnets.b"},
          {"relationship:resource-network-execution:accepts:resource-service-path-backup-backup-set", "accepts", net,
           "resource:service-path:backup:backup-set", "network execution carries authored backup service path",
           "Manifest.Network.RouteIntent.BackupPathSet"},
          {"relationship:resource-network-execution:protected-by:security-boundary-default-egress-deny",
           "protected_by", net, "security-boundary:default-egress:deny",
           "network execution is protected by the authored default-egress boundary",
           "Manifest.Network.CIDRPolicy.DefaultEgress"},
      });
}

// Reverses the route of the test above, with a preferred path and a blank backup, and leaves the
// topology out. It ends with a repeated run and with a manifest that has neither a GPU nor a
// network section.
TEST(EnrichAuthoredRealizationRelationshipsTest, PreferredPathAloneAndAbsentSections) {
  manifest::Manifest m;
  m.Name = "v";
  manifest::NetworkSpec network;
  manifest::RouteIntentSpec route;
  route.PreferredPathSet = "gold";
  route.BackupPathSet = " ";
  network.RouteIntent = route;
  network.CIDRPolicy = manifest::CIDRPolicySpec{};  // no default egress
  m.Network = network;
  VornExecutionProjection p;
  auto status = enrichAuthoredRealizationRelationships(&p, &m);
  ASSERT_TRUE(status.ok()) << status.error().message();
  expectNodes(p, 0,
              {
                  {"resource:network-execution", "resource", "Network execution",
                   "authored network continuity and reachability envelope", "Manifest.Network"},
                  {"resource:service-path:preferred:gold", "resource", "gold", "authored preferred service path",
                   "Manifest.Network.RouteIntent.PreferredPathSet"},
              });
  expectRelationships(p, 0,
                      {
                          {"relationship:vorn-v:participates-in:resource-network-execution", "participates_in",
                           "vorn:v", "resource:network-execution",
                           "Vorn execution participates in authored network realization", "Manifest.Network"},
                          {"relationship:resource-network-execution:binds:resource-service-path-preferred-gold",
                           "binds", "resource:network-execution", "resource:service-path:preferred:gold",
                           "network execution carries authored preferred service path",
                           "Manifest.Network.RouteIntent.PreferredPathSet"},
                      });

  // Running again adds nothing: every element is already there.
  VornExecutionProjection again = p;
  status = enrichAuthoredRealizationRelationships(&again, &m);
  ASSERT_TRUE(status.ok());
  // Comparing whole projections also catches a change to an existing element, not just an extra
  // one.
  EXPECT_EQ(again, p);

  // This policy would qualify for the GPU by both kind and target, yet there is no GPU section to
  // attach it to, so the call succeeds and adds nothing.
  manifest::Manifest bare;
  bare.Name = "v";
  bare.Policies = std::vector<manifest::PolicyRule>{{"economics", "gpu", "bind", {}, {}}};
  VornExecutionProjection empty;
  status = enrichAuthoredRealizationRelationships(&empty, &bare);
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(empty.Nodes.empty());
  EXPECT_TRUE(empty.Relationships.empty());
}

// One null pointer per call ties each message to its argument. The manifest can stay
// default-built, as the projection check returns before reading it.
TEST(EnrichAuthoredRealizationRelationshipsTest, ReportsAbsentArguments) {
  manifest::Manifest m;
  VornExecutionProjection p;
  auto noProjection = enrichAuthoredRealizationRelationships(nullptr, &m);
  ASSERT_FALSE(noProjection.ok());
  EXPECT_EQ(noProjection.error().message(), "projection realization relationships: projection is nil");
  auto noManifest = enrichAuthoredRealizationRelationships(&p, nullptr);
  ASSERT_FALSE(noManifest.ok());
  EXPECT_EQ(noManifest.error().message(), "projection realization relationships: manifest is nil");
}

// Calls the string functions directly, which reaches kind and action pairs that the manifest tests
// do not contain.
TEST(RealizationPolicyTest, ParticipationKindsAndNames) {
  struct Participation {
    std::string kind, target;
    bool want;
  };
  // The economics, overcommit, preemption and fair-share rows qualify by kind, " overcommit " even
  // with target cpu. For placement the target decides: gpu and gpu.memory count, while gpus and
  // cpu.gpu do not, since the text must be gpu itself or start with gpu and a dot.
  const std::vector<Participation> participation = {
      {"Economics", "", true},  {" overcommit ", "cpu", true}, {"preemption", "", true},
      {"fair-share", "", true}, {"fair_share", "", true},      {"placement", " GPU ", true},
      {"placement", "gpu.memory", true}, {"placement", "gpus", false}, {"placement", "cpu.gpu", false},
      {"quota", "", false},
  };
  for (const Participation& c : participation) {
    // Prints the kind and target of a failing row; being nonfatal, it lets the remaining rows run.
    EXPECT_EQ(policyParticipatesInGPURealization(c.kind, c.target), c.want) << c.kind << "/" << c.target;
  }

  // Used again for the name table below, where want holds the participant name instead of a
  // relationship kind.
  struct KindCase {
    std::string kind, action, want;
  };
  // Rows where kind and action disagree show the precedence: overcommit with avoid is
  // participates_in, not isolated_from, as the kind is tested first. Preemption with evict falls
  // through to constrained_by, the same result as an empty action.
  const std::vector<KindCase> kinds = {
      {"Fair_Share", "bind", "participates_in"},
      {"economics", " fair-share ", "participates_in"},
      {"overcommit", "avoid", "participates_in"},
      {"preemption", "reclaim", "participates_in"},
      {"preemption", "graceful_reclaim", "participates_in"},
      {"preemption", "evict", "constrained_by"},
      {"economics", "Bind", "binds"},
      {"economics", "affinity", "depends_on"},
      {"economics", "require", "depends_on"},
      {"economics", "anti_affinity", "isolated_from"},
      {"economics", "anti-affinity", "isolated_from"},
      {"economics", "avoid", "isolated_from"},
      {"economics", "", "constrained_by"},
  };
  for (const KindCase& c : kinds) {
    EXPECT_EQ(realizationPolicyRelationshipKind(c.kind, c.action), c.want) << c.kind << "/" << c.action;
  }

  // fair-share with reclaim is weighted fair share, and overcommit with fair-share is bounded
  // overcommit, because the kind decides before the action is looked at. The kind economics has no
  // name of its own, so there the action supplies it, and bind leaves it empty.
  const std::vector<KindCase> names = {
      {" Reclaim ", "bind", "graceful reclaim"},
      {"fair_share", "", "weighted fair share"},
      {"fair-share", "reclaim", "weighted fair share"},
      {"overcommit", "fair-share", "bounded overcommit"},
      {"preemption", "", "graceful reclaim"},
      {"economics", "Preempt", "graceful reclaim"},
      {"economics", "reclaim", "graceful reclaim"},
      {"economics", "fair_share", "weighted fair share"},
      {"economics", "overcommit", "bounded overcommit"},
      {"economics", "preemption", "graceful reclaim"},
      {"economics", "bind", ""},
  };
  for (const KindCase& c : names) {
    EXPECT_EQ(realizationPolicyParticipantName(c.kind, c.action), c.want) << c.kind << "/" << c.action;
  }
}

}  // namespace
}  // namespace vorn::projection
