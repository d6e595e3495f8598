/*
 * Adds to a projection graph the nodes of GPU profiles, GPU claims, policies and reflexes, and the
 * relationships that tie workloads to them. `EnrichWorkloadExecutionTopology` drives the work: it
 * checks its inputs, reserves room, then runs the steps in a fixed order, since the steps for
 * preferences and policies look for profile nodes that the first step adds. Workload nodes are not
 * made here, so they must be in the graph beforehand; the steps for claims, preferences and
 * policies return an error when one is absent. Nodes and relationships are matched by identifiers
 * built from names, which is how separate steps meet at the same element. The functions at the end
 * build the display texts and choose the relationship kinds.
 */
#include "projection/enrich_workload.h"

#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/workload_lifecycle.h"
#include "projection/enrich.h"
#include "projection/id_table.h"

namespace vorn::projection {

namespace {

// The paths are cut from the element slab: each names one entry, is made once and is kept as
// long as the graph, tens of thousands of them at a few thousand workloads.
SharedProof manifestProof(VornExecutionProjection& projection, std::string_view sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, projection.Lookup.ElementIDs.make(sourcePath)};
}

// Counterpart of `manifestProof` for what is read off the compiled reflex program: the path is
// kept the same way, under another level and authority.
SharedProof compiledProof(VornExecutionProjection& projection, std::string_view sourcePath) {
  return Proof{kProofLevelCompiled, kAuthorityReflexProgram, projection.Lookup.ElementIDs.make(sourcePath)};
}

// Adds the relationship `from` `word` `to` unless the graph has it, its summary already the
// graph's text; its identifier, only looked up and cut for the graph, is written in `id`, a
// buffer kept for the next. `fromAt` and `toAt` are the positions of the ends' nodes where the
// step found them, else kNoElement.
void addSummarizedRelationship(VornExecutionProjection& projection, std::string& id, std::string_view from,
                               std::string_view word, std::string_view to, std::string_view relationshipClass,
                               std::string_view kind, base::SharedText summary, SharedProof proof,
                               ElementID fromAt = kNoElement, ElementID toAt = kNoElement) {
  Relationship relationship;
  relationship.Class = relationshipText(projection, relationshipClass, &Relationship::Class);
  relationship.Kind = relationshipText(projection, kind, &Relationship::Kind);
  // An end is stored both as text and as a position. Passing the position already found goes with
  // the text it belongs to, so `fromAt` must be the node named by `from`, and `toAt` the one named
  // by `to`.
  setProjectionRelationshipEnd(projection, from, relationship.From, relationship.FromID, fromAt);
  setProjectionRelationshipEnd(projection, to, relationship.To, relationship.ToID, toAt);
  relationship.Summary = std::move(summary);
  relationship.Proof = std::move(proof);
  // Overwrites `id` while reading `from`, `word` and `to`, so none of these may be a view into
  // `id`. Callers therefore keep separate buffers for the workload, claim and reflex identifiers.
  assignProjectionRelationshipID(id, from, word, to);
  appendProjectionRelationshipIfMissing(projection, id, std::move(relationship));
}

// The same with the summary as plain text.
void addTopologyRelationship(VornExecutionProjection& projection, std::string& id, std::string_view from,
                             std::string_view word, std::string_view to, std::string_view relationshipClass,
                             std::string_view kind, std::string_view summary, SharedProof proof,
                             ElementID fromAt = kNoElement, ElementID toAt = kNoElement) {
  // For summaries written at the call. `addProfilePreferences` goes straight to
  // `addSummarizedRelationship` instead, because `NamedProfiles` already holds its summaries as
  // the graph's text.
  addSummarizedRelationship(projection, id, from, word, to, relationshipClass, kind,
                            relationshipText(projection, summary, &Relationship::Summary), std::move(proof), fromAt,
                            toAt);
}

// A GPU profile as the workloads' preferences name it: its node and the summaries of the
// relationships to it, made once per profile rather than once per workload naming it.
struct NamedProfile {
  // The full node identifier, not the bare name; it serves both as the relationship's end and in
  // the error that names an absent node.
  std::string id;
  // `kNoElement` after the lookup means the graph has no such node, which the callers turn into an
  // error.
  ElementID at = kNoElement;
  // Blank until `NamedProfiles::summary` first fills it, so a profile that is preferred but not
  // accepted anywhere has no `accepts` text made.
  base::SharedText prefers;
  base::SharedText accepts;
};

// The profiles named so far, by trimmed name (views into the workload semantics).
class NamedProfiles {
 public:
  explicit NamedProfiles(VornExecutionProjection& projection) : projection_(projection) {}

  // The entry for `name`, which must already be trimmed, made at its first use. The node is looked
  // up once and the outcome kept, absent or not, so profile nodes must be in the graph before the
  // first call. The reference points into a vector: a later call that adds a name may move the
  // entries, so finish with one profile before asking for the next.
  NamedProfile& of(std::string_view name) {
    // The position offered for a new name is the one `emplace_back` is about to fill. For the
    // names a, b, a the positions are 0, 1 and again 0, and the third call adds nothing.
    auto [position, added] = names_.insert(name, static_cast<uint32_t>(profiles_.size()));
    if (!added) return profiles_[position];
    NamedProfile& profile = profiles_.emplace_back();
    profile.id = projectionID("gpu-profile", {name});
    profile.at = projectionNodePosition(projection_, profile.id);
    return profile;
  }
  /// The summary of a relationship `verb` the profile `name`, kept in `held` for the next.
  base::SharedText summary(std::string_view verb, std::string_view name, base::SharedText& held) {
    // `held` must be the field that belongs to `verb`: once filled it is returned without looking
    // at `verb` or `name` again. With "prefers" and "p1" the text is "workload prefers GPU
    // execution profile p1".
    if (held.empty()) held = elementText(projection_, base::format("workload %s GPU execution profile %s", verb, name));
    return held;
  }

 private:
  VornExecutionProjection& projection_;
  // Maps a name to its index in `profiles_`; the two must grow together, one entry each per new
  // name.
  IDTable names_;
  std::vector<NamedProfile> profiles_;
};

// Returns an owned copy; where a view of the source is enough, the code calls `base::trimSpace`
// directly.
std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

// The trimmed text under `key` of a policy's parameters or a claim's labels; blank when absent.
std::string entryText(const std::map<std::string, std::string>& entries, std::string_view key) {
  // The key is copied into a string because a map with the default comparison cannot be searched
  // by a view. Callers cannot tell an absent key from a blank value, and treat both as not set.
  auto it = entries.find(std::string(key));
  return it == entries.end() ? std::string() : trimmed(it->second);
}

// Leaves out the prefix along with a blank value, so no bare label is written: "mode=" with "
// shared " adds "mode=shared", and with "  " adds nothing.
void appendPart(std::vector<std::string>& parts, std::string_view prefix, std::string_view value) {
  std::string_view v = base::trimSpace(value);
  if (v.empty()) return;
  std::string part(prefix);
  part.append(v);
  parts.push_back(std::move(part));
}

// The source path uses the position in the authored list, so skipped blank names still count: for
// the names "" and "a", the node of "a" cites index 1. Names that are equal once trimmed share an
// identifier and meet in `addNodeOrMerge`.
base::Status addGPUProfiles(VornExecutionProjection& projection, const manifest::GPUProfile& gpu) {
  for (size_t i = 0; i < gpu.Profiles.size(); ++i) {
    const manifest::GPUExecutionProfileSpec& profile = gpu.Profiles[i];
    std::string name = trimmed(profile.Name);
    if (name.empty()) continue;
    addNodeOrMerge(projection, projectionID("gpu-profile", {name}), kNodeKindGPUProfile, name,
                    gpuProfileSummary(profile),
                    manifestProof(projection, indexedSourcePath("Manifest.GPU.Profiles", i)));
  }
  return base::Ok();
}

// Requires `manifest.GPU` to be set, which the caller checks. A claim adds one node and up to
// three relationships, the number the caller reserves for; raise that figure when adding another
// kind here.
base::Status addGPUClaims(VornExecutionProjection& projection, const manifest::Manifest& manifest) {
  const manifest::GPUProfile& gpu = *manifest.GPU;
  std::string continuity = trimmed(manifest.Continuity);
  // Built even when the manifest's continuity is blank; the blank case is ruled out below, before
  // the identifier is used.
  std::string continuityID = projectionID("continuity", {continuity});
  std::string gpuExecutionID = projectionID("resource", {"gpu-execution"});
  const SharedProof sharingProof = manifestProof(projection, "Manifest.GPU.Sharing");
  // The identifiers are only looked up and cut for the graph: one buffer each serves every claim.
  std::string relationshipID;
  std::string workloadID;
  std::string claimID;
  for (size_t j = 0; j < gpu.Claims.size(); ++j) {
    const manifest::GPUWorkloadClaimSpec& claim = gpu.Claims[j];
    const std::string_view workload = base::trimSpace(claim.Workload);
    if (workload.empty()) continue;
    assignProjectionID(workloadID, "workload", {workload});
    const ElementID workloadAt = projectionNodePosition(projection, workloadID);
    // A claim that names an unknown workload ends the step, while a claim with a blank workload is
    // passed over.
    if (workloadAt == kNoElement) {
      return base::errorf("projection workload topology: GPU claim[%d] references missing workload node %q", j,
                          workloadID);
    }
    assignProjectionID(claimID, "gpu-claim", {workload});
    // The claim's node and the relationship to it cite the same source: one proof for both.
    const SharedProof claimProof = manifestProof(projection, indexedSourcePath("Manifest.GPU.Claims", j));
    // The identifier comes from the workload alone, so two claims for one workload share a node,
    // and the "claims" relationship of the first is the one kept.
    const ElementID claimAt =
        addNodeOrMerge(projection, claimID, kNodeKindGPUClaim, workload, gpuClaimSummary(claim), claimProof);
    addTopologyRelationship(projection, relationshipID, workloadID, "claims", claimID, kRelationshipClassStructural,
                            kRelationshipKindClaims,
                            base::format("workload carries authored GPU execution claim for %s", workload), claimProof,
                            workloadAt, claimAt);

    std::string claimContinuity = entryText(claim.Labels, "continuity");
    // The claim's label has to agree with the manifest's own continuity, and the continuity node
    // has to exist. Failing either just leaves the relationship out; it is no error, unlike an
    // absent workload.
    if (!claimContinuity.empty() && !continuity.empty() &&
        equalProjectionSemanticToken(claimContinuity, continuity) && projectionHasNode(projection, continuityID)) {
      addTopologyRelationship(
          projection, relationshipID, workloadID, "preserves", continuityID, kRelationshipClassContinuity,
          kRelationshipKindPreserves,
          "workload execution participates in authored Vorn continuity",
          manifestProof(projection, indexedSourcePath("Manifest.GPU.Claims", j, ".Labels.continuity")), workloadAt);
    }

    if (gpu.Sharing) {
      // The GPU execution node arrives with the realization envelopes later in this step.
      addTopologyRelationship(projection, relationshipID, workloadID, "shares-with", gpuExecutionID,
                              kRelationshipClassStructural, kRelationshipKindSharesWith,
                              "workload participates in authored shared GPU realization", sharingProof, workloadAt);
    }
  }
  return base::Ok();
}

// Ties workloads to the profiles their claims prefer and accept. It adds relationships but no
// nodes, so the profile positions remembered in `profiles` hold for the whole loop.
base::Status addProfilePreferences(VornExecutionProjection& projection, const dsl::WorkloadLifecycleSet& set) {
  std::string relationshipID;
  std::string workloadID;
  NamedProfiles profiles(projection);
  for (const dsl::WorkloadLifecycleSemantics& entry : set.Workloads) {
    const std::string& name = entry.Name;
    assignProjectionID(workloadID, "workload", {name});
    const ElementID workloadAt = projectionNodePosition(projection, workloadID);
    // Tested before the claim is looked at, so a workload without a GPU claim must have a node
    // too. `addWorkloadReflexes`, which runs later over the same set, benefits from this check.
    if (workloadAt == kNoElement) {
      return base::errorf("projection workload topology: workload node %q is missing", workloadID);
    }
    if (!entry.GPUClaim) continue;
    const dsl::WorkloadGPUClaim& claim = *entry.GPUClaim;

    const std::string_view preferred = base::trimSpace(claim.PreferredProfile);
    if (!preferred.empty()) {
      NamedProfile& profile = profiles.of(preferred);
      // A claim may name only profiles that have a node, in practice those `addGPUProfiles` added
      // or that were there before; a blank name is passed over instead.
      if (profile.at == kNoElement) {
        return base::errorf("projection workload topology: workload %q preferred GPU profile node %q is missing", name,
                            profile.id);
      }
      addSummarizedRelationship(
          projection, relationshipID, workloadID, "prefers", profile.id, kRelationshipClassStructural,
          kRelationshipKindPrefers, profiles.summary("prefers", preferred, profile.prefers),
          manifestProof(projection, keyedSourcePath("Manifest.GPU.Claims", name, ".PreferredProfile")), workloadAt,
          profile.at);
    }

    // A profile listed twice yields one relationship, as the second has the same identifier. One
    // that is both preferred and acceptable yields two, since the word between the ends is part of
    // the identifier.
    for (const std::string& acceptable : claim.AcceptableProfiles) {
      const std::string_view accepted = base::trimSpace(acceptable);
      if (accepted.empty()) continue;
      NamedProfile& profile = profiles.of(accepted);
      if (profile.at == kNoElement) {
        return base::errorf("projection workload topology: workload %q acceptable GPU profile node %q is missing", name,
                            profile.id);
      }
      addSummarizedRelationship(
          projection, relationshipID, workloadID, "accepts", profile.id, kRelationshipClassStructural,
          kRelationshipKindAccepts, profiles.summary("accepts", accepted, profile.accepts),
          manifestProof(projection, keyedSourcePath("Manifest.GPU.Claims", name, ".AcceptableProfiles")), workloadAt,
          profile.at);
    }
  }
  return base::Ok();
}

// Adds a node for each policy, with or without workloads, and then ties the workloads it names to
// the policy or, for some bindings, to a GPU profile.
base::Status addPolicies(VornExecutionProjection& projection, const std::vector<manifest::PolicyRule>& policies) {
  std::string relationshipID;
  for (size_t i = 0; i < policies.size(); ++i) {
    const manifest::PolicyRule& policy = policies[i];
    std::string index = std::to_string(i);
    // The list index is part of the identifier, so two policies with the same kind, target and
    // action stay separate nodes.
    std::string policyID = projectionID("policy", {index, policy.Kind, policy.Target, policy.Action});
    addNodeOrMerge(projection, policyID, kNodeKindPolicy,
                    policyParticipantName(policy.Target, policy.Action, policy.Params),
                    policySummary(policy.Kind, policy.Target, policy.Action),
                    manifestProof(projection, indexedSourcePath("Manifest.Policies", i)));

    if (policy.Workloads.empty()) continue;
    RelationshipKind kind = workloadPolicyRelationshipKind(policy.Action, policy.Params);
    std::string target = policyID;
    // A binding to a profile leads straight to the profile's node rather than to the policy. With
    // action "bind", target "GPU.Profile" and value " p1 ", the end becomes the node of profile p1
    // if the graph has it; otherwise the policy's node remains the end. Profile nodes must
    // therefore be added first, or such bindings would quietly end at the policy.
    if (kind == kRelationshipKindBinds && base::equalFold(base::trimSpace(policy.Target), "gpu.profile")) {
      std::string value = entryText(policy.Params, "value");
      if (!value.empty()) {
        std::string profileID = projectionID("gpu-profile", {value});
        if (projectionHasNode(projection, profileID)) target = profileID;
      }
    }
    std::string summary = workloadPolicyRelationshipSummary(kind, policy.Kind, policy.Target, policy.Action);
    // The policy's relationships cite one source: one proof for all of them.
    const SharedProof proof = manifestProof(projection, indexedSourcePath("Manifest.Policies", i, ".Workloads"));
    for (const std::string& entry : policy.Workloads) {
      std::string workload = trimmed(entry);
      if (workload.empty()) continue;
      std::string workloadID = projectionID("workload", {workload});
      const ElementID workloadAt = projectionNodePosition(projection, workloadID);
      if (workloadAt == kNoElement) {
        return base::errorf("projection workload topology: policy[%d] references missing workload node %q", i,
                            workloadID);
      }
      // `kind` serves as both the identifier's word and the relationship's kind. Where two
      // policies bind one workload to the same profile, the identifiers are equal and the first
      // policy's summary and proof stay.
      addTopologyRelationship(projection, relationshipID, workloadID, kind, target, kRelationshipClassStructural, kind,
                              summary, proof, workloadAt);
    }
  }
  return base::Ok();
}

// `sourcePath` is scratch for the proofs' paths, which are cut from the element slab, and
// `relationshipID` for the relationships' identifiers.
void addWorkloadReflexes(VornExecutionProjection& projection, const dsl::WorkloadLifecycleSemantics& entry,
                         std::string& sourcePath, std::string& relationshipID) {
  // Reports no error for an absent workload node: by now `addProfilePreferences` has gone through
  // the same set and looked up the same identifiers.
  std::string workloadID = projectionID("workload", {entry.Name});
  // Tried first for each reflex's end; looked up again where it names no node.
  const ElementID workloadAt = projectionNodePosition(projection, workloadID);
  // Every reflex acting on the workload says so in the same words.
  std::string actsOn;
  std::string reflexID;
  const dsl::WorkloadReflexRelationships& reflexes = entry.Reflexes;
  // A rule found in more than one of these lists has the same identifiers each time, so its node
  // is merged and its relationship is kept once.
  for (const auto* rules : {&reflexes.Scoped, &reflexes.Movement, &reflexes.Decay, &reflexes.Unclassified}) {
    for (const dsl::WorkloadLifecycleRule& rule : *rules) {
      std::string_view ruleID = base::trimSpace(rule.ID);
      if (ruleID.empty()) continue;
      if (actsOn.empty()) actsOn = base::format("compiled reflex acts on workload %s", entry.Name);
      assignProjectionID(reflexID, "reflex", {ruleID});
      // The buffer serves two proofs in turn. For rule r1 the node cites
      // "ReflexProgram.Rules[r1]"; the suffix appended afterwards makes
      // "ReflexProgram.Rules[r1].Meta.action_params.workload" for the relationship. The node's
      // proof must be made before the suffix goes on.
      sourcePath.assign("ReflexProgram.Rules[").append(ruleID).push_back(']');
      const ElementID reflexAt = addNodeOrMerge(projection, reflexID, kNodeKindReflex, ruleID, reflexSummary(rule),
                                                compiledProof(projection, sourcePath));
      sourcePath.append(".Meta.action_params.workload");
      addTopologyRelationship(projection, relationshipID, reflexID, "acts-on", workloadID, kRelationshipClassAdaptive,
                              kRelationshipKindActsOn, actsOn, compiledProof(projection, sourcePath), reflexAt,
                              workloadAt);
    }
  }
}

}  // namespace

// Changes the graph in place; nothing here takes back what earlier steps added when a later one
// fails. `compiled` may be null, and the workload semantics are then built from `manifest` and
// `program`. The other pointers must be set, `program` even when `compiled` is given.
base::Status EnrichWorkloadExecutionTopology(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                             const reflexspec::Program* program,
                                             const dsl::WorkloadLifecycleSet* compiled) {
  if (projection == nullptr) return base::Error("projection workload topology: projection is nil");
  if (manifest == nullptr) return base::Error("projection workload topology: manifest is nil");
  if (program == nullptr) return base::Error("projection workload topology: reflex program is nil");

  // Declared outside the branch because `workloads` may refer to it until the function returns,
  // and the names kept by `NamedProfiles` are views into that set.
  dsl::WorkloadLifecycleSet built;
  if (compiled == nullptr) {
    VORN_TRY(built, dsl::BuildWorkloadLifecycleSemantics(manifest, program)
                        .wrapError("projection workload topology: build workload lifecycle semantics"));
  }
  const dsl::WorkloadLifecycleSet& workloads = compiled != nullptr ? *compiled : built;

  // Counts what the steps in this file can add at most; blank names and merged elements make the
  // real number smaller. The realization envelopes are not counted. Two profiles and three claims
  // give 5 nodes and 9 relationships.
  size_t nodes = 0;
  size_t relationships = 0;
  if (manifest->GPU) {
    nodes += manifest->GPU->Profiles.size() + manifest->GPU->Claims.size();
    // One each for "claims", "preserves" and "shares-with".
    relationships += 3 * manifest->GPU->Claims.size();
  }
  for (const dsl::WorkloadLifecycleSemantics& entry : workloads.Workloads) {
    // One for the preferred profile and one for each acceptable profile, so a claim with two
    // acceptable ones counts 3.
    if (entry.GPUClaim) relationships += 1 + entry.GPUClaim->AcceptableProfiles.size();
    const dsl::WorkloadReflexRelationships& reflexes = entry.Reflexes;
    for (const auto* rules : {&reflexes.Scoped, &reflexes.Movement, &reflexes.Decay, &reflexes.Unclassified}) {
      nodes += rules->size();
      relationships += rules->size();
    }
  }
  if (manifest->Policies) {
    for (const manifest::PolicyRule& policy : *manifest->Policies) relationships += policy.Workloads.size();
    nodes += manifest->Policies->size();
  }
  reserveProjectionGrowth(*projection, nodes, relationships);

  if (manifest->GPU) {
    VORN_CHECK(addGPUProfiles(*projection, *manifest->GPU));
    VORN_CHECK(addGPUClaims(*projection, *manifest));
  }
  // Must follow `addGPUProfiles`, or a preference for a profile declared in this manifest would be
  // reported as missing its node. It runs even without a GPU section, because it also checks the
  // workload nodes.
  VORN_CHECK(addProfilePreferences(*projection, workloads));
  if (manifest->Policies) VORN_CHECK(addPolicies(*projection, *manifest->Policies));
  VORN_CHECK(enrichAuthoredRealizationRelationships(projection, manifest));
  // Kept outside the loop so that all workloads reuse the same two buffers; their content does not
  // matter between calls.
  std::string sourcePath;
  std::string relationshipID;
  for (const dsl::WorkloadLifecycleSemantics& entry : workloads.Workloads) {
    addWorkloadReflexes(*projection, entry, sourcePath, relationshipID);
  }
  return base::Ok();
}

std::vector<std::string> nonEmptyProjectionStrings(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& item : list) {
    std::string_view t = base::trimSpace(item);
    if (!t.empty()) out.emplace_back(t);
  }
  return out;
}

// The model stands without a label and blank fields vanish with theirs: model "m1", no mode, pool
// "a" and no cost tier give "m1, pool=a". With all four blank the result is empty.
std::string gpuProfileSummary(const manifest::GPUExecutionProfileSpec& profile) {
  std::vector<std::string> parts;
  appendPart(parts, "", profile.Model);
  appendPart(parts, "mode=", profile.Mode);
  appendPart(parts, "pool=", profile.Pool);
  appendPart(parts, "cost=", profile.CostTier);
  return base::join(parts, ", ");
}

std::string gpuClaimSummary(const manifest::GPUWorkloadClaimSpec& claim) {
  std::vector<std::string> parts;
  // A priority of 0 counts as not set and is left out, whereas a negative one is written.
  if (claim.Priority != 0) parts.push_back(base::format("priority=%d", claim.Priority));
  // Tests whether a value was given, not what it is, so an explicit false is still written and
  // differs from leaving the field out.
  if (claim.Reclaimable) parts.push_back(base::format("reclaimable=%t", *claim.Reclaimable));
  appendPart(parts, "preferred=", claim.PreferredProfile);
  appendPart(parts, "continuity=", entryText(claim.Labels, "continuity"));
  return base::join(parts, ", ");
}

// The text puts the action before the target, unlike the parameters: kind "placement", target
// "gpu.profile" and action "bind" give "placement bind gpu.profile".
std::string policySummary(std::string_view kind, std::string_view target, std::string_view action) {
  return base::join(nonEmptyProjectionStrings({std::string(kind), std::string(action), std::string(target)}), " ");
}

// Ignores case and outer blanks in the action. An action not listed, a blank one included, falls
// through to the constrained-by kind, so a new action needs its own line here to be told apart.
RelationshipKind workloadPolicyRelationshipKind(std::string_view action,
                                                const std::map<std::string, std::string>& params) {
  std::string a = base::lowerTrim(action);
  if (a == "bind") return kRelationshipKindBinds;
  if (a == "avoid" || a == "anti-affinity" || a == "anti_affinity") return kRelationshipKindIsolatedFrom;
  if (a == "require" || a == "affinity") return kRelationshipKindDependsOn;
  if (a == "fair-share" || a == "fair_share") return kRelationshipKindSharesWith;
  // A priority policy protects a workload only when this parameter reads "true" in some casing;
  // otherwise it is an ordinary constraint.
  if (a == "priority" && base::equalFold(entryText(params, "protect_from_reclaim"), "true")) {
    return kRelationshipKindProtectedBy;
  }
  return kRelationshipKindConstrainedBy;
}

std::string workloadPolicyRelationshipSummary(std::string_view relationshipKind, std::string_view kind,
                                              std::string_view target, std::string_view action) {
  // Blank when kind, action and target all are. Only the constrained-by wording allows for that,
  // as `workloadPolicyRelationshipKind` returns the other kinds just for actions that are not
  // blank, and those appear in this text.
  std::string s = policySummary(kind, target, action);
  if (relationshipKind == kRelationshipKindBinds) return "workload binds through authored " + s + " relationship";
  if (relationshipKind == kRelationshipKindDependsOn) return "workload depends on authored " + s + " relationship";
  if (relationshipKind == kRelationshipKindSharesWith) {
    return "workload participates in authored shared execution through " + s;
  }
  if (relationshipKind == kRelationshipKindProtectedBy) {
    return "workload is protected through authored " + s + " relationship";
  }
  if (relationshipKind == kRelationshipKindIsolatedFrom) {
    return "workload is isolated through authored " + s + " relationship";
  }
  if (!s.empty()) return "workload is constrained by authored " + s + " policy";
  return "workload is constrained by authored policy";
}

// The action is tested before the target, and the target and qualifier form the name only when no
// special case applies. Fair-share with value "t1" gives "t1 fair-share"; target "gpu.profile"
// with value "p1" gives "gpu.profile=p1". Graceful reclaim and overcommit have fixed names that
// ignore the value.
std::string policyParticipantName(std::string_view target, std::string_view action,
                                  const std::map<std::string, std::string>& params) {
  std::string t = trimmed(target);
  std::string a = base::lowerTrim(action);
  std::string v = entryText(params, "value");
  if (a == "fair-share" || a == "fair_share") return v.empty() ? std::string("fair-share") : v + " fair-share";
  if (a == "graceful-reclaim" || a == "graceful_reclaim") return "graceful reclaim";
  if (base::equalFold(t, "gpu.overcommit") || base::equalFold(t, "overcommit")) return "GPU overcommit";
  // The value wins over the "priority" parameter, which is read only when the value is absent or
  // blank.
  std::string qualifier = v.empty() ? entryText(params, "priority") : v;
  if (qualifier.empty()) return t;
  return t + "=" + qualifier;
}

std::string reflexSummary(const dsl::WorkloadLifecycleRule& rule) {
  std::string out;
  // The list holds views into `rule`, so the texts are not copied for the loop; its order is the
  // order of the parts in the summary.
  for (std::string_view part : {std::string_view(rule.IntentType), std::string_view(rule.AuthoredVerb),
                                std::string_view(rule.Reason)}) {
    appendSummaryPart(out, " · ", "", part);
  }
  return out;
}

}  // namespace vorn::projection
