/*
 * Writes the network and policy section of a semantic view, and holds the lookups it uses to find
 * workloads, GPU claims and policies in a model. The renderer gathers the network facet, the
 * realization facet and a flat list of policies once, then passes them to small writers that each
 * append one part. Without a network facet nothing is written, while a missing realization facet
 * only drops the parts that depend on it. Values are trimmed before they are tested or compared,
 * so blank text counts as absent. The lookups return non-owning pointers, so the facets must
 * outlive their use.
 */
#include "presentation/semantic/semantic_network.h"

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_realization.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

namespace {

// The three workloads and two isolation reasons this section speaks of are the system's own
// vocabulary: a contract meets them by naming them exactly. A workload's block is written only
// when the contract declares it, so the section never tells of a workload that does not exist.
constexpr std::string_view kInferenceWorkload = kSemanticFixedWorkloads[0];
// These names are taken by position, so reordering the shared array would attach each block to
// another workload.
constexpr std::string_view kEmbeddingWorkload = kSemanticFixedWorkloads[1];
constexpr std::string_view kCheckpointWorkload = kSemanticFixedWorkloads[2];
// The reasons are compared whole with a policy's trimmed reason, so any change in spelling here
// silently drops the line that depends on it.
constexpr std::string_view kContentionReason = "protect-critical-inference-from-contention";
constexpr std::string_view kCheckpointReason = "isolate-checkpoint-pressure";

bool blank(std::string_view text) { return base::trimSpace(text).empty(); }

// "    → " and the text, when the policy exists and carries a value.
void writePolicyValueLine(std::string& out, const PolicySemanticFacet* policy, std::string_view before,
                          std::string_view after) {
  // Callers pass lookup results straight in, so a policy that was not found arrives here as null
  // and simply gives no line.
  if (policy == nullptr || blank(policy->Value)) return;
  std::string line(before);
  line.append(semanticPhraseToken(policy->Value)).append(after);
  semanticAppendLine(out, "    → ", line);
}

// Each value has its own blank test, so a missing subnet leaves out its line and not the others.
// The labels are padded to 21 characters, indent included, so that the values line up.
void writeNetworkLocality(std::string& out, const NetworkPolicyFacet& network) {
  out.append("  Primary execution locality\n");
  if (!blank(network.VCN)) semanticAppendLine(out, "    VCN              ", semanticPhraseToken(network.VCN));
  if (!blank(network.PrimarySubnet)) semanticAppendLine(out, "    primary subnet   ", base::trimSpace(network.PrimarySubnet));
  if (!blank(network.StandbySubnet)) semanticAppendLine(out, "    standby subnet   ", base::trimSpace(network.StandbySubnet));
  if (!blank(network.StorageSubnet)) semanticAppendLine(out, "    storage subnet   ", base::trimSpace(network.StorageSubnet));
}

// Builds one sentence from up to three optional parts, and writes neither heading nor sentence
// when all three are blank. With only the NIC class "rdma-capable" set it reads "GPU execution
// participates through the authored RDMA-capable NIC path."
void writeNetworkFabric(std::string& out, const RealizationFacet* realization) {
  if (realization == nullptr) return;
  const std::string_view nicClass = base::trimSpace(realization->NICClass);
  const std::string_view locality = base::trimSpace(realization->NICLocality);
  const std::string_view roce = base::trimSpace(realization->RoCEInterface);
  if (nicClass.empty() && locality.empty() && roce.empty()) return;
  out.append("\n  GPU + FABRIC PARTICIPATION\n");
  std::string line = "GPU execution participates";
  if (!nicClass.empty()) {
    // This class has fixed wording and does not pass through semanticPhraseToken, so the acronym
    // is printed in capitals.
    if (base::equalFold(nicClass, "rdma-capable")) {
      line.append(" through the authored RDMA-capable NIC path");
    } else {
      line.append(" through the authored ").append(semanticPhraseToken(nicClass)).append(" NIC path");
    }
  }
  if (!locality.empty()) line.append(" in ").append(semanticPhraseToken(locality));
  if (!roce.empty()) line.append(", with RoCE execution through ").append(semanticPhraseToken(roce));
  line.push_back('.');
  semanticAppendLine(out, "    ", line);
}

// Each line depends on its own policy or claim, so any of them can be missing without affecting
// the rest. The heading is always written, as the caller has already found the workload in the
// model.
void writeInferenceBlock(std::string& out, const RealizationFacet* realization,
                         const std::vector<const PolicySemanticFacet*>& policies) {
  out.append("\n  inference-engine\n");
  writePolicyValueLine(out, semanticPolicy(policies, "bind", "gpu.profile", kInferenceWorkload), "",
                       " performance execution");
  writePolicyValueLine(out, semanticPolicy(policies, "affinity", "gpu.fabric", kInferenceWorkload), "", " affinity");
  writePolicyValueLine(out, semanticPolicy(policies, "affinity", "gpu.rdma", kInferenceWorkload), "RDMA ", "");
  if (const GPUClaimFacet* claim = semanticGPUClaim(realization, kInferenceWorkload)) {
    // Priority and reclaim protection share one line, joined by a dot. Collecting them first means
    // that no separator is left over when only one is present, and no bare arrow when neither is.
    std::vector<std::string> items;
    if (!blank(claim->Priority)) items.push_back("priority " + std::string(base::trimSpace(claim->Priority)));
    if (semanticBoolDisabled(claim->Reclaimable)) items.push_back("protected from reclaim");
    if (!items.empty()) semanticAppendLine(out, "    → ", base::join(items, " · "));
  }
  // Matched by action and reason alone; the workload named in the policy is not looked at.
  if (semanticPolicyByReason(policies, "anti_affinity", kContentionReason) != nullptr) {
    out.append("    → isolated from unsafe GPU contention\n");
  }
}

void writeEmbeddingBlock(std::string& out, const RealizationFacet* realization,
                         const std::vector<const PolicySemanticFacet*>& policies) {
  out.append("\n  embedding-worker\n");
  writePolicyValueLine(out, semanticPolicy(policies, "bind", "gpu.profile", kEmbeddingWorkload), "",
                       " economical execution when objectives permit");
  const GPUClaimFacet* claim = semanticGPUClaim(realization, kEmbeddingWorkload);
  // Everything below comes from the claim, so without one the block ends after its policy line.
  if (claim == nullptr) return;
  std::vector<std::string> items;
  if (!blank(claim->Priority)) items.push_back("priority " + std::string(base::trimSpace(claim->Priority)));
  // The counterpart of the inference block's test: here only enabled reclaim is mentioned, there
  // only disabled reclaim.
  if (semanticBoolEnabled(claim->Reclaimable)) items.push_back("reclaimable");
  if (!items.empty()) semanticAppendLine(out, "    → ", base::join(items, " · "));

  // The preferred profile is left out of the alternatives, since moving to it would not be a
  // change. With preferred "p" and acceptable {"p", " ", "q"}, only "q" is offered.
  const std::string_view preferred = base::trimSpace(claim->PreferredProfile);
  std::vector<std::string> alternatives;
  for (const std::string& entry : claim->AcceptableProfiles) {
    const std::string_view clean = base::trimSpace(entry);
    if (clean.empty() || clean == preferred) continue;
    alternatives.push_back(semanticPhraseToken(clean));
  }
  if (!alternatives.empty()) semanticAppendLine(out, "    → ", "may rebind through " + semanticNaturalList(alternatives));
}

void writeNetworkReachability(std::string& out, const NetworkPolicyFacet& network) {
  out.append("\n  Network reachability remains bounded.\n");
  if (!network.IngressAllow.empty()) {
    out.append("    ingress\n");
    for (const std::string& entry : network.IngressAllow) {
      if (!blank(entry)) semanticAppendLine(out, "      ", base::trimSpace(entry));
    }
  }
  // Approved egress repeats what was authored as egress, then adds the SNI names not yet listed.
  std::vector<std::string> approved;
  // Holds trimmed names for lookup, while the vector keeps the order for printing. Egress entries
  // go into the vector even when repeated; SNI names go in only when new. Egress {"a", "a"} with
  // SNI {"a", "b", "b"} gives "a", "a", "b".
  std::unordered_set<std::string> listed;
  for (const std::string& entry : network.EgressAllow) {
    const std::string_view clean = base::trimSpace(entry);
    if (clean.empty()) continue;
    approved.emplace_back(clean);
    listed.emplace(clean);
  }
  for (const std::string& entry : network.SNIAllow) {
    const std::string_view clean = base::trimSpace(entry);
    // The insertion is also the test: it fails for a name already listed, whether that came from
    // egress or from an earlier SNI entry.
    if (clean.empty() || !listed.emplace(clean).second) continue;
    approved.emplace_back(clean);
  }
  // Tested after blanks are removed, so lists with only blank entries give no heading.
  if (!approved.empty()) {
    out.append("    approved egress\n");
    for (const std::string& entry : approved) semanticAppendLine(out, "      ", semanticPhraseToken(entry));
  }
  if (!blank(network.DefaultEgress)) {
    out.append("    default egress\n");
    semanticAppendLine(out, "      ", semanticPhraseToken(network.DefaultEgress));
  }
}

void writeServicePaths(std::string& out, const NetworkPolicyFacet& network) {
  // Leaves before the heading when there is no path to name. Past this point at least one of the
  // two sentences is written.
  if (blank(network.PreferredPathSet) && blank(network.BackupPathSet)) return;
  out.append("\n  SERVICE PATHS\n");
  if (!blank(network.PreferredPathSet)) {
    semanticAppendLine(out, "    ",
                       "The preferred service path uses " + semanticPhraseToken(network.PreferredPathSet) + ".");
  }
  if (!blank(network.BackupPathSet)) {
    semanticAppendLine(out, "    ",
                       "The authored backup path " + semanticPhraseToken(network.BackupPathSet) +
                           " remains available for bounded traffic movement when the primary path is unhealthy.");
  }
}

}  // namespace

// Finds which of the fixed workloads the model declares as workload nodes. Names must match
// exactly after trimming. The views returned refer to the fixed table and not to the model's
// labels.
std::vector<std::string_view> semanticDeclaredFixedWorkloads(const Model& model) {
  std::vector<std::string_view> declared;
  bool found[std::size(kSemanticFixedWorkloads)] = {};
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      // The structure is tested for presence before its kind is read, because the condition stops
      // at the first part that holds.
      if (reference.Kind() != kReferenceKindNode || !reference.Structure() ||
          base::trimSpace(reference.Structure()->Kind) != projection::kNodeKindWorkload) {
        continue;
      }
      const std::string_view name = base::trimSpace(reference.Label());
      for (size_t i = 0; i < std::size(kSemanticFixedWorkloads); ++i) {
        if (name == kSemanticFixedWorkloads[i]) found[i] = true;
      }
    }
  }
  // A second pass over the table gives its order, whatever the order of the references, and lists
  // a workload once even when several references name it.
  for (size_t i = 0; i < std::size(kSemanticFixedWorkloads); ++i) {
    if (found[i]) declared.push_back(kSemanticFixedWorkloads[i]);
  }
  return declared;
}

// Flattens the policies of all references into one list, in stage, reference and facet order. That
// order matters, because the lookups below return the first match. The list points at the policies
// and does not copy them, so it must not outlive them.
std::vector<const PolicySemanticFacet*> semanticPolicies(const Model& model) {
  std::vector<const PolicySemanticFacet*> policies;
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      // Each link of the chain is optional and is tested before the next is followed.
      if (!reference.Proposition() || !reference.Proposition()->Resource() ||
          !reference.Proposition()->Resource()->NetworkPolicy()) {
        continue;
      }
      for (const PolicySemanticFacet& policy : reference.Proposition()->Resource()->NetworkPolicy()->Policies) {
        policies.push_back(&policy);
      }
    }
  }
  return policies;
}

// Accepts a null facet, so callers need not check whether the model has a realization. The first
// claim for the workload wins. A blank workload is no wildcard here: it matches only a claim whose
// own workload is blank.
const GPUClaimFacet* semanticGPUClaim(const RealizationFacet* facet, std::string_view workload) {
  if (facet == nullptr) return nullptr;
  const std::string_view wanted = base::trimSpace(workload);
  for (const GPUClaimFacet& claim : facet->Claims) {
    if (base::trimSpace(claim.Workload) == wanted) return &claim;
  }
  return nullptr;
}

// Action and target must both match, while a blank workload accepts any policy that passes those
// two. A policy can name its workloads singly or in a list, and either is enough: one with
// Workload "a" and Workloads {"b"} is found for "a" and for "b". The first match in list order is
// returned, and null when there is none.
const PolicySemanticFacet* semanticPolicy(const std::vector<const PolicySemanticFacet*>& policies,
                                          std::string_view action, std::string_view target,
                                          std::string_view workload) {
  const std::string_view wantedAction = base::trimSpace(action);
  const std::string_view wantedTarget = base::trimSpace(target);
  const std::string_view wantedWorkload = base::trimSpace(workload);
  for (const PolicySemanticFacet* policy : policies) {
    if (base::trimSpace(policy->Action) != wantedAction || base::trimSpace(policy->Target) != wantedTarget) continue;
    if (wantedWorkload.empty() || base::trimSpace(policy->Workload) == wantedWorkload) return policy;
    for (const std::string& named : policy->Workloads) {
      if (base::trimSpace(named) == wantedWorkload) return policy;
    }
  }
  return nullptr;
}

// Finds a policy by why it exists and not by what it applies to. Blank arguments are no wildcards:
// they match only blank fields.
const PolicySemanticFacet* semanticPolicyByReason(const std::vector<const PolicySemanticFacet*>& policies,
                                                  std::string_view action, std::string_view reason) {
  const std::string_view wantedAction = base::trimSpace(action);
  const std::string_view wantedReason = base::trimSpace(reason);
  for (const PolicySemanticFacet* policy : policies) {
    if (base::trimSpace(policy->Action) == wantedAction && base::trimSpace(policy->Reason) == wantedReason) {
      return policy;
    }
  }
  return nullptr;
}

// Returns false with the output untouched when the model has no network facet; otherwise the whole
// section is appended and the result is true. The fixed opening and closing text does not depend
// on the model's values.
bool renderSemanticNetworkPolicyStage(std::string& out, const Model& model) {
  const NetworkPolicyFacet* network = semanticNetworkPolicyFacet(model);
  if (network == nullptr) return false;
  // May be null; the writers that receive it handle that themselves.
  const RealizationFacet* realization = semanticRealizationFacet(model);
  const std::vector<const PolicySemanticFacet*> policies = semanticPolicies(model);

  out.append(
      "  The realized workloads remain inside the authored enterprise AI locality\n"
      "  and its authorized GPU, RoCE, storage, and service paths.\n"
      "\n");
  writeNetworkLocality(out, *network);
  writeNetworkFabric(out, realization);
  // Blocks follow the order of the fixed table. A workload added to that table writes nothing here
  // until it gets a branch of its own.
  for (const std::string_view workload : semanticDeclaredFixedWorkloads(model)) {
    if (workload == kInferenceWorkload) {
      writeInferenceBlock(out, realization, policies);
    } else if (workload == kEmbeddingWorkload) {
      writeEmbeddingBlock(out, realization, policies);
    } else if (workload == kCheckpointWorkload) {
      // This block needs no claim or policy values: its first line follows from the workload being
      // declared, and only the isolation line depends on a policy.
      out.append("\n  checkpoint-manager\n    → participates in checkpoint and storage continuity\n");
      if (semanticPolicyByReason(policies, "anti_affinity", kCheckpointReason) != nullptr) {
        out.append("    → isolated from unsafe shared GPU-parent pressure\n");
      }
    }
  }
  writeNetworkReachability(out, *network);
  writeServicePaths(out, *network);
  out.append(
      "\n"
      "  POLICY CONSTRAINTS\n"
      "    GPU sharing, overcommit, economics, preemption, locality, and network\n"
      "    access remain policy-bounded. Critical inference cannot be sacrificed\n"
      "    merely to obtain a cheaper or more available realization.\n"
      "\n"
      "    Movement may change GPU binding, subnet, or traffic path only within\n"
      "    these authored relationships.\n"
      "\n"
      "    Policy constrains realization; it does not become another scheduler\n"
      "    or execution authority.\n");
  return true;
}

}  // namespace vorn::presentation
