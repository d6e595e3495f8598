/*
 * Adds to a projection the nodes and relationships that follow from the GPU and network sections
 * of a manifest. enrichAuthoredRealizationRelationships checks its pointers, derives the vorn ID
 * and hands each present section to a builder, which adds an envelope node and then links the
 * section's parts to it. The two shared helpers append only what is missing, so a repeated run
 * adds no duplicates. Policy nodes must be in the projection beforehand, since a policy without
 * one is skipped. The string functions at the end decide which policies count for the GPU and how
 * they are linked and named.
 */
#include <string>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "projection/enrich.h"
#include "projection/enrich_workload.h"

namespace vorn::projection {

namespace {

Proof manifestProof(std::string sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, std::move(sourcePath)};
}

// Every realization element is authored in the manifest and structural.
void addRealizationNode(VornExecutionProjection& projection, std::string id, std::string_view kind,
                        std::string_view name, std::string summary, std::string sourcePath) {
  Node node;
  node.ID = std::move(id);
  node.Kind = kind;
  node.Name = name;
  node.Summary = std::move(summary);
  node.Proof = manifestProof(std::move(sourcePath));
  // An ID that is already present is not added twice, and its node stays where it was. A blank
  // name on that node is filled from this one, which the policy loop relies on.
  appendProjectionNodeIfMissing(projection, std::move(node));
}

// word goes into the relationship ID and kind into the Kind field, and the two may be spelled
// differently. Linking vorn:v to resource:gpu-execution gives the ID
// relationship:vorn-v:participates-in:resource-gpu-execution, while Kind holds participates_in.
void addRealizationRelationship(VornExecutionProjection& projection, std::string_view from, std::string_view word,
                                std::string_view to, std::string_view kind, std::string summary,
                                std::string sourcePath) {
  Relationship relationship;
  relationship.Class = kRelationshipClassStructural;
  relationship.Kind = kind;
  relationship.From = from;
  relationship.To = to;
  relationship.Summary = std::move(summary);
  relationship.Proof = manifestProof(std::move(sourcePath));
  appendProjectionRelationshipIfMissing(projection, projectionID("relationship", {from, word, to}),
                                        std::move(relationship));
}

// Expects the caller to have seen that the GPU section is present. The envelope comes first
// because the fabric and policy links all start from its ID.
void addGPURealization(VornExecutionProjection& projection, const manifest::Manifest& manifest,
                       std::string_view vornID) {
  std::string gpuID = projectionID("resource", {"gpu-execution"});
  addRealizationNode(projection, gpuID, kNodeKindResource, "GPU execution", "authored accelerator realization envelope",
                     "Manifest.GPU");
  addRealizationRelationship(projection, vornID, "participates-in", gpuID, kRelationshipKindParticipatesIn,
                             "Vorn execution participates in authored GPU realization", "Manifest.GPU");

  // A blank name adds nothing, as there would be nothing to build the ID from. The name " MLX 0 "
  // is shown as MLX 0 and gets the ID nic:mlx-0.
  if (manifest.NICProfile) {
    std::string name(base::trimSpace(manifest.NICProfile->Name));
    if (!name.empty()) {
      std::string nicID = projectionID("nic", {name});
      addRealizationNode(projection, nicID, kNodeKindNIC, name, "authored GPU data-plane NIC", "Manifest.NICProfile");
      addRealizationRelationship(projection, gpuID, "depends-on", nicID, kRelationshipKindDependsOn,
                                 "GPU execution depends on the authored data-plane NIC relationship",
                                 "Manifest.NICProfile");
    }
  }
  // Independent of the NIC: a nonblank interface is enough. The interface roce/eth1 becomes the ID
  // roce:roce-eth1, with the slash turned into a dash.
  if (manifest.RoCE) {
    std::string interface(base::trimSpace(manifest.RoCE->Interface));
    if (!interface.empty()) {
      std::string roceID = projectionID("roce", {interface});
      addRealizationNode(projection, roceID, kNodeKindRoCE, interface, "authored lossless RoCE execution fabric",
                         "Manifest.RoCE");
      addRealizationRelationship(projection, gpuID, "depends-on", roceID, kRelationshipKindDependsOn,
                                 "GPU execution depends on the authored RoCE fabric relationship", "Manifest.RoCE");
    }
  }

  // Returning here works only while policies are the last part of this function; a later step
  // would be skipped for manifests without policies.
  if (!manifest.Policies) return;
  const std::vector<manifest::PolicyRule>& policies = *manifest.Policies;
  // Counts skipped policies too, because the index is part of the node ID and of the source path.
  for (size_t i = 0; i < policies.size(); ++i) {
    const manifest::PolicyRule& policy = policies[i];
    // A policy that names workloads is not tied to the GPU envelope, even if its kind or target
    // would qualify.
    if (!policy.Workloads.empty() || !policyParticipatesInGPURealization(policy.Kind, policy.Target)) continue;
    std::string index = std::to_string(i);
    // Has to equal the ID under which the policy node was stored, so the parts and their order
    // matter. Index 2 with kind fair-share, no target and action bind gives
    // policy:2:fair-share:bind, the empty target leaving no segment.
    std::string policyID = projectionID("policy", {index, policy.Kind, policy.Target, policy.Action});
    // Without this check the relationship could point at a node that does not exist. It also means
    // the addRealizationNode call below meets an existing node and can only complete it.
    if (!projectionHasNode(projection, policyID)) continue;
    RelationshipKind kind = realizationPolicyRelationshipKind(policy.Kind, policy.Action);
    std::string participant = realizationPolicyParticipantName(policy.Kind, policy.Action);
    std::string summary = policySummary(policy.Kind, policy.Target, policy.Action);
    std::string sourcePath = base::format("Manifest.Policies[%d]", i);
    // The merge names the node only when the workload topology left its name blank.
    if (!participant.empty()) {
      addRealizationNode(projection, policyID, kNodeKindPolicy, participant, summary, sourcePath);
    }
    // kind serves as the ID word as well, so policy links carry underscores, as in
    // participates_in, where the fabric links above have dashes.
    addRealizationRelationship(projection, gpuID, kind, policyID, kind,
                               "GPU realization participates in authored " + summary + " relationship",
                               std::move(sourcePath));
  }
}

// The envelope is stored before its parts, and the appenders run in the order topology, paths,
// egress. That order becomes the order of the nodes, which the tests compare by index.
void addNetworkRealization(VornExecutionProjection& projection, const manifest::NetworkSpec& network,
                           std::string_view vornID) {
  std::string networkID = projectionID("resource", {"network-execution"});
  addRealizationNode(projection, networkID, kNodeKindResource, "Network execution",
                     "authored network continuity and reachability envelope", "Manifest.Network");
  addRealizationRelationship(projection, vornID, "participates-in", networkID, kRelationshipKindParticipatesIn,
                             "Vorn execution participates in authored network realization", "Manifest.Network");
  appendNetworkTopologyRelationships(projection, networkID, network);
  appendNetworkPathRelationships(projection, networkID, network);
  appendNetworkSecurityRelationships(projection, networkID, network);
}

// Adds one bound of the network envelope, or nothing when the value is blank. The label is part of
// the ID, so the same value under two labels gives two nodes; locality with " us-east " becomes
// resource:network:locality:us-east.
void addTopologyBound(VornExecutionProjection& projection, std::string_view networkID, std::string_view label,
                      std::string_view value, const std::string& sourcePath) {
  std::string v(base::trimSpace(value));
  if (v.empty()) return;
  std::string boundID = projectionID("resource", {"network", label, v});
  addRealizationNode(projection, boundID, kNodeKindResource, v, base::format("authored network %s", label), sourcePath);
  addRealizationRelationship(projection, networkID, "constrained-by", boundID, kRelationshipKindConstrainedBy,
                             base::format("network execution remains inside authored %s", label), sourcePath);
}

// Works like addTopologyBound, but the caller chooses the relationship kind, which is also the
// word in the ID. The label keeps a preferred and a backup path with the same value apart.
void addServicePath(VornExecutionProjection& projection, std::string_view networkID, std::string_view label,
                    std::string_view value, std::string_view kind, const std::string& sourcePath) {
  std::string v(base::trimSpace(value));
  if (v.empty()) return;
  std::string pathID = projectionID("resource", {"service-path", label, v});
  addRealizationNode(projection, pathID, kNodeKindResource, v, base::format("authored %s service path", label),
                     sourcePath);
  addRealizationRelationship(projection, networkID, kind, pathID, kind,
                             base::format("network execution carries authored %s service path", label), sourcePath);
}

}  // namespace

// Both checks come before any write, so a failure leaves the projection as it was. A manifest with
// neither section is no error: the call returns Ok and adds nothing.
base::Status enrichAuthoredRealizationRelationships(VornExecutionProjection* projection,
                                                    const manifest::Manifest* manifest) {
  if (projection == nullptr) return base::Error("projection realization relationships: projection is nil");
  if (manifest == nullptr) return base::Error("projection realization relationships: manifest is nil");

  // Source end of the envelope links; the node with this ID is not created here. A manifest named
  // " V " gives vorn:v.
  std::string vornID = projectionID("vorn", {manifest->Name});
  // The GPU section gates the NIC, RoCE and policies too, which are ignored when it is absent.
  if (manifest->GPU) addGPURealization(*projection, *manifest, vornID);
  if (manifest->Network) addNetworkRealization(*projection, *manifest->Network, vornID);
  return base::Ok();
}

void appendNetworkTopologyRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                        const manifest::NetworkSpec& network) {
  if (!network.Topology) return;
  const manifest::NetworkTopologySpec& topology = *network.Topology;
  addTopologyBound(projection, networkID, "locality", topology.Locality, "Manifest.Network.Topology.Locality");
  addTopologyBound(projection, networkID, "VCN", topology.VCN, "Manifest.Network.Topology.VCN");
  addTopologyBound(projection, networkID, "VPC", topology.VPC, "Manifest.Network.Topology.VPC");
  // std::map walks its keys in byte order, so the subnets come out the same on every run.
  for (const auto& [key, value] : topology.Subnets) {
    addTopologyBound(projection, networkID, key + " subnet", value, "Manifest.Network.Topology.Subnets." + key);
  }
}

// The two path sets differ in relationship kind as well as in label: preferred is linked with
// binds, backup with accepts.
void appendNetworkPathRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                    const manifest::NetworkSpec& network) {
  if (!network.RouteIntent) return;
  const manifest::RouteIntentSpec& route = *network.RouteIntent;
  addServicePath(projection, networkID, "preferred", route.PreferredPathSet, kRelationshipKindBinds,
                 "Manifest.Network.RouteIntent.PreferredPathSet");
  addServicePath(projection, networkID, "backup", route.BackupPathSet, kRelationshipKindAccepts,
                 "Manifest.Network.RouteIntent.BackupPathSet");
}

void appendNetworkSecurityRelationships(VornExecutionProjection& projection, std::string_view networkID,
                                        const manifest::NetworkSpec& network) {
  if (!network.CIDRPolicy) return;
  std::string egress(base::trimSpace(network.CIDRPolicy->DefaultEgress));
  if (egress.empty()) return;
  std::string boundaryID = projectionID("security-boundary", {"default-egress", egress});
  addRealizationNode(projection, boundaryID, kNodeKindSecurityBoundary, "default egress " + egress,
                     "authored network egress boundary", "Manifest.Network.CIDRPolicy.DefaultEgress");
  addRealizationRelationship(projection, networkID, "protected-by", boundaryID, kRelationshipKindProtectedBy,
                             "network execution is protected by the authored default-egress boundary",
                             "Manifest.Network.CIDRPolicy.DefaultEgress");
}

// The listed kinds take part whatever their target. Other kinds are judged by target, so placement
// on " GPU " counts after trimming and lowercasing.
bool policyParticipatesInGPURealization(std::string_view kind, std::string_view target) {
  std::string k = base::lowerTrim(kind);
  std::string t = base::lowerTrim(target);
  if (k == "economics" || k == "overcommit" || k == "preemption" || k == "fair-share" || k == "fair_share") {
    return true;
  }
  // The dot in the prefix matters: gpu.memory matches, while gpus does not.
  return t == "gpu" || base::startsWith(t, "gpu.");
}

// The first match wins, so the kind tests must stay ahead of the action tests. A fair-share policy
// with action bind is participates_in, although bind alone would give binds.
RelationshipKind realizationPolicyRelationshipKind(std::string_view kind, std::string_view action) {
  std::string k = base::lowerTrim(kind);
  std::string a = base::lowerTrim(action);
  if (k == "fair_share" || k == "fair-share") return kRelationshipKindParticipatesIn;
  if (a == "fair_share" || a == "fair-share") return kRelationshipKindParticipatesIn;
  if (k == "overcommit") return kRelationshipKindParticipatesIn;
  // Preemption needs a reclaiming action as well; with evict it matches nothing further down and
  // ends as constrained_by.
  if (k == "preemption" && (a == "reclaim" || a == "graceful_reclaim" || a == "graceful-reclaim")) {
    return kRelationshipKindParticipatesIn;
  }
  if (a == "bind") return kRelationshipKindBinds;
  if (a == "affinity" || a == "require") return kRelationshipKindDependsOn;
  if (a == "anti_affinity" || a == "anti-affinity") return kRelationshipKindIsolatedFrom;
  if (a == "avoid") return kRelationshipKindIsolatedFrom;
  return kRelationshipKindConstrainedBy;
}

// Kind goes before action here too: fair-share with action reclaim is named weighted fair share,
// not graceful reclaim.
std::string realizationPolicyParticipantName(std::string_view kind, std::string_view action) {
  std::string k = base::lowerTrim(kind);
  std::string a = base::lowerTrim(action);
  if (k == "reclaim") return "graceful reclaim";
  if (k == "fair_share" || k == "fair-share") return "weighted fair share";
  if (k == "overcommit") return "bounded overcommit";
  // Unlike the relationship kind above, the name does not depend on the action of a preemption.
  if (k == "preemption") return "graceful reclaim";
  if (a == "preempt" || a == "reclaim") return "graceful reclaim";
  if (a == "fair_share" || a == "fair-share") return "weighted fair share";
  if (a == "overcommit") return "bounded overcommit";
  if (a == "preemption") return "graceful reclaim";
  // An empty result tells the policy loop to leave the node's name as it is.
  return {};
}

}  // namespace vorn::projection
