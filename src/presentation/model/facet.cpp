#include "presentation/model/facet.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {
namespace {

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// The value of the first fact at one dotted path, or of the first fact with one compact leaf.
std::string exactValue(const PresentationFactIndex& facts, std::string_view candidate) {
  return facts.firstValueExact({candidate});
}

// The value of the first fact whose compact leaf equals or contains the candidate.
base::SharedText containedValue(const PresentationFactLeaves& facts, std::string_view candidate) {
  return facts.firstSharedValue({candidate});
}

// The records of one indexed manifest list (claims or profiles) gathered from flattened keys: the
// index is the first segment after the list's path and the field is the last segment, so a
// label of the record fills the field its name spells.
// `listSegment` is the last segment of `listPath` (which ends with "."), so only facts that may
// hold it are looked at.
template <typename Record, typename SetField>
std::vector<Record> collectIndexedRecords(const PresentationFactIndex& facts, std::string_view listPath,
                                          std::string_view listSegment, SetField setField) {
  std::vector<Record> records;
  std::unordered_map<std::string, size_t> byIndex;
  std::string path;
  for (size_t position : facts.positionsMaybeWithSegment(listSegment)) {
    const PresentationFact& fact = facts.at(position);
    semanticNormalizedPathInto(fact.Key, path);
    const size_t at = path.find(listPath);
    if (at == std::string::npos) continue;
    // The first and the last of at least two dotted parts after the list's path.
    const std::string_view rest = std::string_view(path).substr(at + listPath.size());
    const size_t firstDot = rest.find('.');
    if (firstDot == std::string_view::npos) continue;
    const std::string index = trimmed(rest.substr(0, firstDot));
    const std::string field = trimmed(rest.substr(rest.rfind('.') + 1));
    if (index.empty() || field.empty()) continue;
    auto [it, inserted] = byIndex.try_emplace(index, records.size());
    if (inserted) records.emplace_back();
    setField(records[it->second], field, fact);
  }
  return records;
}

// Whether a whole key, trimmed and lower-cased, names one of a policy's own fields. Compared
// against the whole key, so a policy node's own fields (manifest.policies[0].action) stay among
// its parameters; only a fact keyed by the bare field name is left out.
bool keyIsPolicyField(std::string_view key) {
  static constexpr std::string_view kOwnFields[] = {"action",
                                                    "kind",
                                                    "target",
                                                    "value",
                                                    "workload",
                                                    "workloads",
                                                    "acceptable profiles",
                                                    "binding policy",
                                                    "priority",
                                                    "protect from reclaim",
                                                    "reclaimable",
                                                    "reason"};
  const bool ascii = base::isAsciiText(key);
  // Plain keys are lower-cased in place of a copy; others take the Unicode lower-casing.
  std::string lowered;
  if (!ascii) lowered = base::toLower(key);
  const std::string_view text = base::trimSpace(ascii ? key : std::string_view(lowered));
  for (std::string_view field : kOwnFields) {
    if (text.size() != field.size()) continue;
    bool same = true;
    for (size_t i = 0; i < text.size() && same; ++i) {
      const char c = text[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == field[i];
    }
    if (same) return true;
  }
  return false;
}

void setClaimField(GPUClaimFacet& claim, std::string_view field, const PresentationFact& fact) {
  base::SharedText value = trimmedPresentationText(fact.Value);
  if (field == "count") {
    claim.Count = std::move(value);
  } else if (field == "priority") {
    claim.Priority = std::move(value);
  } else if (field == "workload") {
    claim.Workload = std::move(value);
  } else if (field == "continuity") {
    claim.Continuity = std::move(value);
  } else if (field == "reclaimable") {
    claim.Reclaimable = std::move(value);
  } else if (field == "serviceclass") {
    claim.ServiceClass = std::move(value);
  } else if (field == "preferredprofile") {
    claim.PreferredProfile = std::move(value);
  } else if (field == "acceptableprofiles") {
    // A list field arrives as values; a label written as one comma-separated text is split.
    if (!fact.Values.empty()) {
      claim.AcceptableProfiles.assign(fact.Values.begin(), fact.Values.end());
    } else if (!value.empty()) {
      claim.AcceptableProfiles = splitPresentationValues(value);
    } else {
      claim.AcceptableProfiles.clear();
    }
  } else if (field == "maximumcostperrequest") {
    claim.MaximumCostPerRequest = std::move(value);
  } else if (field == "maximumembeddinglatency") {
    claim.MaximumEmbeddingLatency = std::move(value);
  } else if (field == "maximuminferencelatency") {
    claim.MaximumInferenceLatency = std::move(value);
  } else if (field == "minimumproductiveutilization") {
    claim.MinimumProductiveUtilization = std::move(value);
  }
}

void setProfileField(GPUProfileFacet& profile, std::string_view field, const PresentationFact& fact) {
  std::string value = trimmed(fact.Value);
  if (field == "name") {
    profile.Name = std::move(value);
  } else if (field == "class") {
    profile.Class = std::move(value);
  } else if (field == "model") {
    profile.Model = std::move(value);
  } else if (field == "memorygb") {
    profile.MemoryGB = std::move(value);
  } else if (field == "pool") {
    profile.Pool = std::move(value);
  } else if (field == "costtier") {
    profile.CostTier = std::move(value);
  } else if (field == "costindex") {
    profile.CostIndex = std::move(value);
  } else if (field == "fabric") {
    profile.Fabric = std::move(value);
  } else if (field == "rdma") {
    profile.RDMA = std::move(value);
  } else if (field == "workloadfit") {
    profile.WorkloadFit = std::move(value);
  }
}

}  // namespace

AuthoredWillFacet authoredWillFacet(const PresentationFactIndex& facts) {
  AuthoredWillFacet will;
  will.Intent = exactValue(facts, "manifest.intent");
  will.Zone = exactValue(facts, "manifest.zone");
  will.Role = exactValue(facts, "manifest.role");
  will.Lineage = exactValue(facts, "manifest.lineage");
  will.Continuity = exactValue(facts, "manifest.continuity");
  return will;
}

ObjectiveFacet objectiveFacet(const PresentationFactIndex& facts) {
  ObjectiveFacet objective;
  objective.AvailabilityMinimum = exactValue(facts, "manifest.objectives.availability.minimum");
  objective.InferenceP99 = exactValue(facts, "manifest.objectives.latency.inference_p99");
  objective.EmbeddingP99 = exactValue(facts, "manifest.objectives.latency.embedding_p99");
  objective.MinimumGPUUtilization = exactValue(facts, "manifest.objectives.utilization.minimum_gpu_utilization");
  objective.MinimumGPURoi = exactValue(facts, "manifest.objectives.economics.minimum_gpu_roi");
  objective.MaximumCostPerRequest = exactValue(facts, "manifest.objectives.economics.maximum_cost_per_request");
  objective.CheckpointRestore = exactValue(facts, "manifest.objectives.recovery.checkpoint_restore");
  objective.ContinuityMode = exactValue(facts, "manifest.objectives.continuity.mode");
  return objective;
}

IdentityFacet identityFacet(const PresentationFactIndex& facts) {
  IdentityFacet identity;
  identity.Service = exactValue(facts, "manifest.identity.service");
  identity.Namespace = exactValue(facts, "manifest.identity.namespace");
  identity.TrustDomain = exactValue(facts, "manifest.identity.trust_domain");
  identity.Lineage = exactValue(facts, "manifest.lineage");
  identity.ExecutionScope = exactValue(facts, "manifest.identity.labels.execution_scope");
  return identity;
}

MetadataFacet metadataFacet(const PresentationFactIndex& facts) {
  MetadataFacet metadata;
  metadata.Service = exactValue(facts, "manifest.metadata.service");
  metadata.Namespace = exactValue(facts, "manifest.metadata.namespace");
  metadata.Locality = exactValue(facts, "manifest.metadata.locality");
  metadata.TrustDomain = exactValue(facts, "manifest.metadata.trust_domain");
  metadata.Environment = exactValue(facts, "manifest.metadata.environment");
  metadata.ServiceTier = exactValue(facts, "manifest.metadata.service_tier");
  metadata.Owner = exactValue(facts, "manifest.metadata.owner");
  metadata.ExecutionModel = exactValue(facts, "manifest.metadata.execution_model");
  metadata.WorkloadClass = exactValue(facts, "manifest.metadata.workload_class");
  metadata.DeploymentScope = exactValue(facts, "manifest.metadata.deployment_scope");
  metadata.CloudProfile = exactValue(facts, "manifest.metadata.cloud_profile");
  metadata.DatacenterProfile = exactValue(facts, "manifest.metadata.datacenter_profile");
  metadata.ReleaseProfile = exactValue(facts, "manifest.metadata.release_profile");
  return metadata;
}

OperationsFacet operationsFacet(const PresentationFactIndex& facts) {
  OperationsFacet operations;
  operations.AdaptationEnabled = exactValue(facts, "manifest.operations.control.adaptation_enabled");
  operations.EconomicsEnabled = exactValue(facts, "manifest.operations.control.economics_enabled");
  operations.ProfileRebindingEnabled = exactValue(facts, "manifest.operations.control.profile_rebinding_enabled");
  operations.FreezeReflex = exactValue(facts, "manifest.operations.control.freeze_reflex");
  operations.FreezeProfileRebind = exactValue(facts, "manifest.operations.control.freeze_profile_rebind");
  operations.FreezePreemption = exactValue(facts, "manifest.operations.control.freeze_preemption");
  operations.FreezeOvercommit = exactValue(facts, "manifest.operations.control.freeze_overcommit");
  operations.FreezeOnUnresolvedDrift = exactValue(facts, "manifest.operations.control.freeze_on_unresolved_drift");
  return operations;
}

ObservationFacet observationFacet(const std::vector<PresentationFact>& facts, bool withDetails, bool withMetric,
                                  const Reference& reference) {
  // Up to six lookups by leaf: the leaves are read once.
  return observationFacet(PresentationFactLeaves(facts), withDetails, withMetric, reference);
}

ObservationFacet observationFacet(const PresentationFactLeaves& leaves, bool withDetails, bool withMetric,
                                  const Reference& reference) {
  ObservationFacet observation;
  observation.Name = trimmedPresentationText(reference.Label());
  if (withDetails) {
    observation.Kind = containedValue(leaves, "kind");
    observation.Source = containedValue(leaves, "source");
    observation.Scope = containedValue(leaves, "scope");
    observation.Domain = containedValue(leaves, "domain");
  }
  if (withMetric) {
    observation.MetricID = leaves.firstSharedValue({"metricid", "metric_id"});
    if (observation.Kind.empty()) observation.Kind = containedValue(leaves, "kind");
  }
  return observation;
}

ResourceFacet resourceFacet(const base::SharedText& name, PresentationFactList facts, const Reference& reference) {
  ResourceFacet resource;
  if (reference.Structure().has_value()) resource.Kind = trimmedPresentationText(reference.Structure()->Kind);
  resource.Name = trimmedPresentationText(name);
  resource.Attributes = std::move(facts);
  return resource;
}

std::optional<NetworkPolicyFacet> networkPolicyFacet(const std::vector<PresentationFact>& facts) {
  return networkPolicyFacet(PresentationFactIndex(facts));
}

std::optional<NetworkPolicyFacet> networkPolicyFacet(const PresentationFactIndex& facts) {
  if (facts.empty()) return std::nullopt;
  NetworkPolicyFacet network;
  network.Locality = exactValue(facts, "manifest.network.topology.locality");
  network.VCN = exactValue(facts, "manifest.network.topology.vcn");
  network.PrimarySubnet = exactValue(facts, "manifest.network.topology.subnets.primary");
  network.StandbySubnet = exactValue(facts, "manifest.network.topology.subnets.standby");
  network.StorageSubnet = exactValue(facts, "manifest.network.topology.subnets.storage");
  network.ObservabilitySubnet = exactValue(facts, "manifest.network.topology.subnets.observability");
  network.IngressAllow = facts.valuesExact("manifest.network.cidr_policy.ingress_allow");
  network.EgressAllow = facts.valuesExact("manifest.network.cidr_policy.egress_allow");
  network.DefaultEgress = exactValue(facts, "manifest.network.cidr_policy.default_egress");
  network.SNIAllow = facts.valuesExact("manifest.network.l7.sni_allow");
  network.DNSAllow = facts.valuesExact("manifest.network.l7.dns_allow");
  network.RouteDestination = exactValue(facts, "manifest.network.route_intent.destination");
  network.RouteMode = exactValue(facts, "manifest.network.route_intent.mode");
  network.PreferredPathSet = exactValue(facts, "manifest.network.route_intent.preferred_path_set");
  network.BackupPathSet = exactValue(facts, "manifest.network.route_intent.backup_path_set");
  return network;
}

std::optional<PolicySemanticFacet> policySemanticFacet(const std::vector<PresentationFact>& facts) {
  return policySemanticFacet(PresentationFactIndex(facts));
}

std::optional<PolicySemanticFacet> policySemanticFacet(const PresentationFactIndex& facts) {
  // Every policy element is looked up by the same dozen names: they are prepared once, and a
  // short list's leaves are read once for all of them.
  struct Names {
    ExactCandidates Action{"action"};
    ExactCandidates Target{"target"};
    ExactCandidates Kind{"kind"};
    ExactCandidates Value{"value"};
    ExactCandidates Workload{"workload"};
    ExactCandidates Workloads{"workloads"};
    ExactCandidates AcceptableProfiles{"acceptable profiles"};
    ExactCandidates BindingPolicy{"binding policy"};
    ExactCandidates Priority{"priority"};
    ExactCandidates ProtectFromReclaim{"protect from reclaim"};
    ExactCandidates Reclaimable{"reclaimable"};
    ExactCandidates Reason{"reason"};
  };
  static const Names kNames;
  std::optional<PresentationFactLeaves> leaves;
  if (const std::vector<PresentationFact>* list = facts.scannedList()) {
    if (const std::vector<std::string_view>* read = facts.scannedLeaves()) {
      leaves.emplace(*list, *read);
    } else {
      leaves.emplace(*list);
    }
  }
  auto value = [&](const ExactCandidates& name) {
    return leaves.has_value() ? leaves->firstValueExact(name) : facts.firstValueExact(name);
  };
  PolicySemanticFacet policy;
  policy.Action = value(kNames.Action);
  policy.Target = value(kNames.Target);
  if (policy.Action.empty() || policy.Target.empty()) return std::nullopt;
  policy.Kind = value(kNames.Kind);
  policy.Value = value(kNames.Value);
  policy.Workload = value(kNames.Workload);
  policy.Workloads = splitPresentationValues(value(kNames.Workloads));
  policy.AcceptableProfiles = splitPresentationValues(value(kNames.AcceptableProfiles));
  policy.BindingPolicy = value(kNames.BindingPolicy);
  policy.Priority = value(kNames.Priority);
  policy.ProtectFromReclaim = value(kNames.ProtectFromReclaim);
  policy.Reclaimable = value(kNames.Reclaimable);
  policy.Reason = value(kNames.Reason);
  policy.Parameters = policySemanticParameters(facts);
  return policy;
}

std::vector<PresentationFact> policySemanticParameters(const std::vector<PresentationFact>& facts) {
  return policySemanticParameters(PresentationFactIndex(facts));
}

std::vector<PresentationFact> policySemanticParameters(const PresentationFactIndex& facts) {
  std::vector<PresentationFact> parameters;
  parameters.reserve(facts.size());
  for (size_t i = 0; i < facts.size(); ++i) {
    const PresentationFact& fact = facts.at(i);
    if (!keyIsPolicyField(fact.Key)) parameters.push_back(fact);
  }
  return parameters;
}

std::vector<std::string> splitPresentationValues(std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  for (std::string_view part : base::split(text, ",")) {
    std::string_view trimmedPart = base::trimSpace(part);
    if (!trimmedPart.empty()) parts.emplace_back(trimmedPart);
  }
  return parts;
}

RealizationFacet realizationFacet(const std::vector<PresentationFact>& facts) {
  return realizationFacet(PresentationFactIndex(facts));
}

RealizationFacet realizationFacet(const PresentationFactIndex& facts) {
  RealizationFacet realization;
  // Leaf lookups take the first fact in key order, so the Vorn's own resources
  // (manifest.resources.cpu) answer before any workload's.
  realization.CPU = exactValue(facts, "cpu");
  realization.Memory = exactValue(facts, "memory");
  realization.Storage = exactValue(facts, "manifest.resources.storage");
  realization.GPUCount = exactValue(facts, "gpu");
  realization.SharingModel = exactValue(facts, "manifest.gpu.sharing.model");
  realization.BurstCeilingPct = exactValue(facts, "manifest.gpu.sharing.burst_ceiling_pct");
  realization.MaximumOvercommit = exactValue(facts, "manifest.gpu.overcommit.maximum_ratio");
  realization.ReclaimMode = exactValue(facts, "manifest.gpu.reclaim.mode");
  realization.DrainBeforeReclaim = exactValue(facts, "manifest.gpu.reclaim.drain_before_reclaim");
  realization.CheckpointReclaim = exactValue(facts, "manifest.gpu.reclaim.checkpoint_before_reclaim");
  realization.PreserveLineage = exactValue(facts, "manifest.gpu.reclaim.preserve_lineage");
  realization.RebindBeforeStop = exactValue(facts, "manifest.gpu.reclaim.prefer_rebind_over_stop");
  realization.ReclaimFallback = exactValue(facts, "manifest.gpu.reclaim.fallback_profile");
  realization.NICName = exactValue(facts, "manifest.nic_profile.name");
  realization.NICClass = exactValue(facts, "manifest.nic_profile.class");
  realization.NICLocality = exactValue(facts, "manifest.nic_profile.locality");
  realization.NICBandwidth = exactValue(facts, "manifest.nic_profile.min_bw_gbps");

  // Only the RoCE profile's own fields: a mode or priority elsewhere in the manifest must not
  // pass for the RoCE one.
  const std::vector<PresentationFact> roceFacts = facts.selectByPath({"roce"});
  const PresentationFactIndex roce(roceFacts);
  realization.RoCEInterface = exactValue(roce, "interface");
  realization.RoCEMode = exactValue(roce, "mode");
  realization.RoCEPriority = exactValue(roce, "priority");

  for (GPUProfileFacet& profile :
       collectIndexedRecords<GPUProfileFacet>(facts, "manifest.gpu.profiles.", "profiles", setProfileField)) {
    if (!base::trimSpace(profile.Name).empty()) realization.Profiles.push_back(std::move(profile));
  }
  std::vector<GPUClaimFacet> claims =
      collectIndexedRecords<GPUClaimFacet>(facts, "manifest.gpu.claims.", "claims", setClaimField);
  // The Vorn holds one claim per workload: room for exactly those kept.
  realization.Claims.reserve(static_cast<size_t>(std::count_if(
      claims.begin(), claims.end(), [](const GPUClaimFacet& claim) { return !base::trimSpace(claim.Workload).empty(); })));
  for (GPUClaimFacet& claim : claims) {
    if (!base::trimSpace(claim.Workload).empty()) realization.Claims.push_back(std::move(claim));
  }
  return realization;
}

std::optional<ControlFacet> controlFacet(const base::SharedText& name, const std::vector<PresentationFact>& facts) {
  return controlFacet(name, PresentationFactIndex(facts));
}

std::optional<ControlFacet> controlFacet(const base::SharedText& name, const PresentationFactIndex& facts) {
  ControlFacet control;
  control.Name = trimmedPresentationText(name);
  control.Value = facts.firstValue({"value", "enabled", "state", "mode", "require_fresh_evidence",
                                    "max_evaluation_lag", "stop_on_oscillation", "freeze_on_unresolved_drift"});
  control.SemanticEffect = facts.firstValue({"semantic_effect", "effect"});
  if (control.Name.empty() && control.Value.empty() && control.SemanticEffect.empty()) return std::nullopt;
  return control;
}

}  // namespace vorn::presentation
