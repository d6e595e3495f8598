/*
 * Writes the WORKLOAD LIFE section by gathering what the model says of each workload and then
 * printing it. stageWorkloads makes one record per named workload from the stage's resource
 * references; attachWorkloadClaims and attachWorkloadPolicies then complete those records from the
 * model's realization facet and policies, matching by workload name. Only after that does
 * writeWorkloadMeaning turn each record into lines. The attribute and policy sentence helpers have
 * external linkage and depend only on their arguments.
 */
#include "presentation/semantic/semantic_workload.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_network.h"
#include "presentation/semantic/semantic_realization.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

namespace {

// What the WORKLOAD LIFE section says of one workload.
struct workloadMeaning {
  // Trimmed and never empty. It is the key by which claims and policies find this record.
  std::string Name;
  // Comes from the resource's attributes, or from the GPU claim when they give none; Continuity is
  // filled the same way.
  std::string ServiceClass;
  std::vector<std::string> Participation;
  // This field, AcceptedProfiles and Reclaimable come from the GPU claim alone and stay empty
  // without one.
  std::string PreferredProfile;
  std::vector<std::string> AcceptedProfiles;
  // Kept as text so that three states remain apart: "true", "false" and not stated, which prints
  // no reclaim line.
  std::string Reclaimable;
  std::string Continuity;
  std::vector<std::string> PolicyMeaning;
};

// A list whose entries are unique ignoring case, first spelling kept.
class FoldUniqueList {
 public:
  // The list belongs to the caller and must outlive this object. Entries already in it are not
  // known to seen_, so the callers here start with an empty one.
  explicit FoldUniqueList(std::vector<std::string>* items) : items_(items) {}
  void add(std::string item) {
    // The folded key is stored before the item is moved, and the item itself keeps its spelling.
    if (seen_.insert(base::foldKey(item)).second) items_->push_back(std::move(item));
  }

 private:
  std::vector<std::string>* items_;
  std::unordered_set<std::string> seen_;
};

std::vector<std::string> workloadParticipation(const ResourceFacet& resource) {
  struct ParticipationKey {
    std::string_view Key;
    std::string_view Before;
    std::string_view After;
  };
  // The order of this table is the order of the phrases, whatever the order of the attributes. A
  // role phrase "router" becomes "serves as router"; a purpose phrase stands as it is.
  static constexpr ParticipationKey kKeys[] = {
      {"component", "participates in ", " execution"},
      {"tier", "participates in authorized ", " continuity"},
      {"role", "serves as ", ""},
      {"purpose", "", ""},
  };
  std::vector<std::string> phrases;
  // Uniqueness is judged on the finished phrase, so the same value under component and tier gives
  // two different lines and both stay.
  FoldUniqueList unique(&phrases);
  for (const ParticipationKey& key : kKeys) {
    for (const std::string& value : semanticResourceAttributeValues(&resource, key.Key)) {
      const std::string phrase = semanticPhraseToken(value);
      // Without this an empty token would leave a broken phrase such as "serves as ".
      if (phrase.empty()) continue;
      unique.add(std::string(key.Before) + phrase + std::string(key.After));
    }
  }
  return phrases;
}

// The workloads of the stage in the order of their first reference, each name once.
std::vector<workloadMeaning> stageWorkloads(const Stage& stage) {
  std::vector<workloadMeaning> workloads;
  std::unordered_set<std::string> admitted;
  for (const Reference& reference : stage.References) {
    if (base::trimSpace(reference.Kind()) != kReferenceKindNode || !reference.Proposition() ||
        !reference.Proposition()->Resource()) {
      continue;
    }
    const ResourceFacet& resource = *reference.Proposition()->Resource();
    if (base::trimSpace(resource.Kind) != projection::kNodeKindWorkload) continue;
    std::string name(base::trimSpace(resource.Name));
    // The first reference to a name wins and later ones add nothing to it. Names are compared with
    // their case here, so "Api" and "api" make two records, while the policy lookup below ignores
    // case.
    if (name.empty() || !admitted.insert(name).second) continue;
    workloadMeaning meaning;
    meaning.Name = std::move(name);
    meaning.ServiceClass = semanticResourceAttributeValue(&resource, "serviceclass");
    meaning.Continuity = semanticResourceAttributeValue(&resource, "continuity");
    // Reads from resource, which still belongs to the stage; only the local name has been moved
    // into the record by now.
    meaning.Participation = workloadParticipation(resource);
    workloads.push_back(std::move(meaning));
  }
  return workloads;
}

// Without a realization facet, or without a claim for a workload, the records keep just what their
// own attributes said.
void attachWorkloadClaims(std::vector<workloadMeaning>& workloads, const RealizationFacet* realization) {
  if (realization == nullptr) return;
  for (workloadMeaning& workload : workloads) {
    const GPUClaimFacet* claim = semanticGPUClaim(realization, workload.Name);
    if (claim == nullptr) continue;
    // What the workload's own attributes say outranks its claim.
    if (workload.ServiceClass.empty()) workload.ServiceClass = base::trimSpace(claim->ServiceClass);
    workload.PreferredProfile = base::trimSpace(claim->PreferredProfile);
    workload.AcceptedProfiles = claim->AcceptableProfiles;
    workload.Reclaimable = base::trimSpace(claim->Reclaimable);
    if (workload.Continuity.empty()) workload.Continuity = base::trimSpace(claim->Continuity);
  }
}

void attachWorkloadPolicies(std::vector<workloadMeaning>& workloads,
                            const std::vector<const PolicySemanticFacet*>& policies) {
  // Policies indexed by the workloads they name, so each workload meets only its own.
  std::unordered_map<std::string, std::vector<size_t>> byWorkload;
  // Indexes are noted in rising order, so each workload's list keeps the order of the policies and
  // its sentences come out in that order.
  for (size_t i = 0; i < policies.size(); ++i) {
    auto note = [&](std::string_view named) {
      const std::string_view clean = base::trimSpace(named);
      if (clean.empty()) return;
      std::vector<size_t>& indexes = byWorkload[base::foldKey(clean)];
      // One policy may name a workload twice, once in Workload and again in Workloads. Since i
      // only rises, a repeat can only be the last entry, and comparing with back() is enough.
      if (indexes.empty() || indexes.back() != i) indexes.push_back(i);
    };
    note(policies[i]->Workload);
    for (const std::string& named : policies[i]->Workloads) note(named);
  }
  for (workloadMeaning& workload : workloads) {
    const auto found = byWorkload.find(base::foldKey(workload.Name));
    if (found == byWorkload.end()) continue;
    // Different policies can give the same sentence, for instance two priority policies on
    // gpu.claim; the workload then shows it once.
    FoldUniqueList unique(&workload.PolicyMeaning);
    for (const size_t index : found->second) {
      std::string sentence(base::trimSpace(semanticWorkloadPolicySentence(*policies[index])));
      if (!sentence.empty()) unique.add(std::move(sentence));
    }
  }
}

void writeWorkloadMeaning(std::string& out, const workloadMeaning& workload) {
  out.push_back('\n');
  semanticAppendLine(out, "  ", workload.Name);
  if (!workload.ServiceClass.empty()) semanticAppendLine(out, "    ", semanticPhraseToken(workload.ServiceClass));

  std::vector<std::string> preference;
  if (!workload.PreferredProfile.empty()) preference.push_back("prefers " + semanticPhraseToken(workload.PreferredProfile));
  std::vector<std::string> accepted;
  // The preferred profile is left out of the accepted ones, ignoring case. Preferred "small" with
  // accepted "Small", "medium", "large" reads "prefers small · accepts medium and large", given
  // that the phrase tokens keep these spellings.
  for (const std::string& entry : workload.AcceptedProfiles) {
    const std::string_view clean = base::trimSpace(entry);
    if (clean.empty() || base::equalFold(clean, workload.PreferredProfile)) continue;
    accepted.push_back(semanticPhraseToken(clean));
  }
  if (!accepted.empty()) preference.push_back("accepts " + semanticNaturalList(accepted));
  if (!preference.empty()) semanticAppendLine(out, "    ", base::join(preference, " · "));

  if (base::equalFold(workload.Reclaimable, "false")) {
    out.append("    protected from reclaim\n");
  } else if (base::equalFold(workload.Reclaimable, "true")) {
    out.append("    reclaimable under bounded pressure\n");
  }
  if (!workload.Continuity.empty()) {
    semanticAppendLine(out, "    ", "continuity preserved through " + semanticPhraseToken(workload.Continuity));
  }
  // Policy sentences come before participation phrases. Each list is free of repeats in itself,
  // but the two are not compared with each other.
  for (const std::vector<std::string>* lines : {&workload.PolicyMeaning, &workload.Participation}) {
    for (const std::string& line : *lines) {
      const std::string_view clean = base::trimSpace(line);
      if (!clean.empty()) semanticAppendLine(out, "    ", clean);
    }
  }
  // For a workload that no attribute, claim or policy described, this general line keeps the name
  // from standing alone.
  if (workload.ServiceClass.empty() && workload.Participation.empty() && workload.PreferredProfile.empty() &&
      workload.AcceptedProfiles.empty() && workload.Reclaimable.empty() && workload.Continuity.empty() &&
      workload.PolicyMeaning.empty()) {
    out.append("    participates in the Vorn's continuity-preserving execution lifecycle\n");
  }
}

}  // namespace

// Collects the values of every attribute whose key leaf matches, in attribute order, with an
// attribute's single Value ahead of its Values. Both sides go through semanticCompactToken, so
// keys are compared in that reduced form and not as spelled.
std::vector<std::string> semanticResourceAttributeValues(const ResourceFacet* facet, std::string_view key) {
  std::vector<std::string> values;
  if (facet == nullptr) return values;
  const std::string wanted = semanticCompactToken(key);
  // An empty wanted token would match any attribute whose own key reduces to nothing.
  if (wanted.empty()) return values;
  std::unordered_set<std::string> kept;
  // A value may itself be a comma list. Value "Gold, silver" with Values "gold" yields "Gold" and
  // "silver": the first spelling is kept, and repeats are dropped across all matching attributes,
  // not just within one.
  auto take = [&](std::string_view text) {
    for (const std::string_view part : base::split(text, ",")) {
      const std::string_view clean = base::trimSpace(part);
      if (clean.empty() || !kept.insert(base::toLower(clean)).second) continue;
      values.emplace_back(clean);
    }
  };
  for (const PresentationFact& attribute : facet->Attributes) {
    if (semanticCompactToken(semanticFieldLeaf(attribute.Key)) != wanted) continue;
    if (const std::string_view value = base::trimSpace(attribute.Value); !value.empty()) take(value);
    for (std::string_view entry : attribute.Values) {
      if (const std::string_view value = base::trimSpace(entry); !value.empty()) take(value);
    }
  }
  return values;
}

// Takes the first value only, so an attribute holding "a, b" gives "a"; no match gives an empty
// string, which callers read as not stated.
std::string semanticResourceAttributeValue(const ResourceFacet* facet, std::string_view key) {
  std::vector<std::string> values = semanticResourceAttributeValues(facet, key);
  return values.empty() ? std::string() : std::move(values.front());
}

// The rules run from specific to general and the first match returns, so the GPU targets must stay
// above the plain bind and affinity rules that would also accept them. An empty result means the
// policy has nothing to say and the caller skips it.
std::string semanticWorkloadPolicySentence(const PolicySemanticFacet& policy) {
  const std::string action = semanticPhraseToken(policy.Action);
  const std::string target = semanticPhraseToken(policy.Target);
  const std::string value = semanticPhraseToken(policy.Value);
  if (action == "bind" && target == "gpu.profile") {
    return value.empty() ? "bound to an authorized GPU profile" : "bound to the authorized " + value + " GPU profile";
  }
  if (action == "affinity" && target == "gpu.fabric") {
    return value.empty() ? "requires authorized GPU fabric" : "requires " + value + " GPU fabric";
  }
  if (action == "affinity" && target == "gpu.rdma") {
    // The value "required" is treated like no value, since the pattern below would read "requires
    // required RDMA-capable GPU fabric".
    if (value.empty() || base::equalFold(value, "required")) return "requires RDMA-capable GPU fabric";
    return "requires " + value + " RDMA-capable GPU fabric";
  }
  if (action == "priority" && target == "gpu.claim") return "priority determined by GPU claim semantics";
  if (action == "bind") {
    if (!value.empty()) return "bound to authorized " + target + " " + value;
    if (!target.empty()) return "bound to authorized " + target;
  }
  if (action == "affinity") {
    if (!value.empty()) return "requires " + value + " " + target;
    if (!target.empty()) return "requires " + target;
  }
  if (action == "anti affinity") {
    return target.empty() ? "isolated from unsafe shared contention" : "isolated from unsafe " + target + " contention";
  }
  // The rules from here on name the target, so without one there is no sentence. A bind or
  // affinity policy with neither value nor target also falls through to this point.
  if (target.empty()) return {};
  if (action == "allow") return "retains authorized access to " + target;
  if (action == "deny") return "remains denied access to " + target;
  // Any other action is put in front of its target as it is: "limit" and "egress" give "limit
  // egress".
  if (!action.empty()) return action + " " + target;
  return {};
}

bool renderSemanticWorkloadStage(std::string& out, const Model& model, const Stage& stage) {
  std::vector<workloadMeaning> workloads = stageWorkloads(stage);
  // Returns before anything is appended, as the caller answers false by writing the fallback line
  // under the heading.
  if (workloads.empty()) return false;
  attachWorkloadClaims(workloads, semanticRealizationFacet(model));
  attachWorkloadPolicies(workloads, semanticPolicies(model));

  out.append("  The Vorn's bounded reflex behavior preserves ")
      .append(std::to_string(workloads.size()))
      .append(workloads.size() == 1 ? " workload execution surface.\n" : " workload execution surfaces.\n");
  out.append(
      "  Each participates in the same authored execution contract while\n"
      "  retaining its own quality, binding, reclaim, and continuity meaning.\n");
  for (const workloadMeaning& workload : workloads) writeWorkloadMeaning(out, workload);
  // Printed once, after the last workload. The <name> in the final line is literal text for the
  // reader to replace, not a placeholder filled in here.
  out.append(
      "\n"
      "  These workload execution surfaces must therefore inhabit only\n"
      "  realizations that preserve their authored quality, binding, reclaim,\n"
      "  and continuity meaning.\n"
      "\n"
      "  Detailed workload execution:\n"
      "    --lens=workload:<name>\n");
  return true;
}

}  // namespace vorn::presentation
