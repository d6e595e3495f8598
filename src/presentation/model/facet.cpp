#include "presentation/model/facet.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {
namespace {

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// A text field of a facet and the key its value is read under: a dotted path, or a compact leaf.
template <typename Facet>
struct FacetKey {
  std::string Facet::*field;
  std::string_view key;
};

// Sets each field `keys` lists to the value of the first fact at its dotted path, or of the
// first fact with its compact leaf.
template <typename Facet, size_t N>
void readFacetKeys(Facet& facet, const PresentationFactIndex& facts, const FacetKey<Facet> (&keys)[N]) {
  for (const FacetKey<Facet>& key : keys) facet.*key.field = facts.firstValueExact({key.key});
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
  assert(listPath.size() > listSegment.size() + 1 && listPath.back() == '.' &&
         listPath.substr(listPath.size() - 1 - listSegment.size(), listSegment.size()) == listSegment);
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

// A policy's own fields, each under the one name it is looked up by; a list field's value is
// split at commas. Action and target come first: a policy has both.
struct PolicyField {
  std::string_view name;
  std::string PolicySemanticFacet::*text = nullptr;
  std::vector<std::string> PolicySemanticFacet::*list = nullptr;
};
constexpr PolicyField kPolicyFields[] = {
    {"action", &PolicySemanticFacet::Action},
    {"target", &PolicySemanticFacet::Target},
    {"kind", &PolicySemanticFacet::Kind},
    {"value", &PolicySemanticFacet::Value},
    {"workload", &PolicySemanticFacet::Workload},
    {"workloads", nullptr, &PolicySemanticFacet::Workloads},
    {"acceptable profiles", nullptr, &PolicySemanticFacet::AcceptableProfiles},
    {"binding policy", &PolicySemanticFacet::BindingPolicy},
    {"priority", &PolicySemanticFacet::Priority},
    {"protect from reclaim", &PolicySemanticFacet::ProtectFromReclaim},
    {"reclaimable", &PolicySemanticFacet::Reclaimable},
    {"reason", &PolicySemanticFacet::Reason},
};
static_assert(kPolicyFields[0].text == &PolicySemanticFacet::Action &&
              kPolicyFields[1].text == &PolicySemanticFacet::Target);

// Whether a whole key, trimmed and lower-cased, names one of a policy's own fields. Compared
// against the whole key, so a policy node's own fields (manifest.policies[0].action) stay among
// its parameters; only a fact keyed by the bare field name is left out.
bool keyIsPolicyField(std::string_view key) {
  const bool ascii = base::isAsciiText(key);
  // Plain keys are lower-cased in place of a copy; others take the Unicode lower-casing.
  std::string lowered;
  if (!ascii) lowered = base::toLower(key);
  const std::string_view text = base::trimSpace(ascii ? key : std::string_view(lowered));
  for (const PolicyField& field : kPolicyFields) {
    if (text.size() != field.name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < text.size() && same; ++i) {
      const char c = text[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == field.name[i];
    }
    if (same) return true;
  }
  return false;
}

// A text field of a manifest list record and the last key segment that fills it.
template <typename Record, typename Text>
struct RecordField {
  std::string_view segment;
  Text Record::*field;
};

void assignTrimmed(std::string& out, const base::SharedText& value) { out = trimmed(value); }
void assignTrimmed(base::SharedText& out, const base::SharedText& value) { out = trimmedPresentationText(value); }

// Sets the field of `record` that `segment` names, if `fields` has one, to the fact's value trimmed.
template <typename Record, typename Text, size_t N>
void setRecordText(Record& record, std::string_view segment, const PresentationFact& fact,
                   const RecordField<Record, Text> (&fields)[N]) {
  for (const RecordField<Record, Text>& field : fields) {
    if (field.segment != segment) continue;
    assignTrimmed(record.*field.field, fact.Value);
    return;
  }
}

void setClaimField(GPUClaimFacet& claim, std::string_view field, const PresentationFact& fact) {
  using F = GPUClaimFacet;
  static constexpr RecordField<F, base::SharedText> kFields[] = {
      {"count", &F::Count},
      {"priority", &F::Priority},
      {"workload", &F::Workload},
      {"continuity", &F::Continuity},
      {"reclaimable", &F::Reclaimable},
      {"serviceclass", &F::ServiceClass},
      {"preferredprofile", &F::PreferredProfile},
      {"maximumcostperrequest", &F::MaximumCostPerRequest},
      {"maximumembeddinglatency", &F::MaximumEmbeddingLatency},
      {"maximuminferencelatency", &F::MaximumInferenceLatency},
      {"minimumproductiveutilization", &F::MinimumProductiveUtilization},
  };
  if (field != "acceptableprofiles") {
    setRecordText(claim, field, fact, kFields);
    return;
  }
  // A list field arrives as values; a label written as one comma-separated text is split.
  if (!fact.Values.empty()) {
    claim.AcceptableProfiles.assign(fact.Values.begin(), fact.Values.end());
  } else if (const base::SharedText value = trimmedPresentationText(fact.Value); !value.empty()) {
    claim.AcceptableProfiles = splitPresentationValues(value);
  } else {
    claim.AcceptableProfiles.clear();
  }
}

void setProfileField(GPUProfileFacet& profile, std::string_view field, const PresentationFact& fact) {
  using F = GPUProfileFacet;
  static constexpr RecordField<F, std::string> kFields[] = {
      {"name", &F::Name},           {"class", &F::Class},         {"model", &F::Model},
      {"memorygb", &F::MemoryGB},   {"pool", &F::Pool},           {"costtier", &F::CostTier},
      {"costindex", &F::CostIndex}, {"fabric", &F::Fabric},       {"rdma", &F::RDMA},
      {"workloadfit", &F::WorkloadFit},
  };
  setRecordText(profile, field, fact, kFields);
}

}  // namespace

AuthoredWillFacet authoredWillFacet(const PresentationFactIndex& facts) {
  using F = AuthoredWillFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::Intent, "manifest.intent"},   {&F::Zone, "manifest.zone"},
      {&F::Role, "manifest.role"},       {&F::Lineage, "manifest.lineage"},
      {&F::Continuity, "manifest.continuity"},
  };
  F will;
  readFacetKeys(will, facts, kKeys);
  return will;
}

ObjectiveFacet objectiveFacet(const PresentationFactIndex& facts) {
  using F = ObjectiveFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::AvailabilityMinimum, "manifest.objectives.availability.minimum"},
      {&F::InferenceP99, "manifest.objectives.latency.inference_p99"},
      {&F::EmbeddingP99, "manifest.objectives.latency.embedding_p99"},
      {&F::MinimumGPUUtilization, "manifest.objectives.utilization.minimum_gpu_utilization"},
      {&F::MinimumGPURoi, "manifest.objectives.economics.minimum_gpu_roi"},
      {&F::MaximumCostPerRequest, "manifest.objectives.economics.maximum_cost_per_request"},
      {&F::CheckpointRestore, "manifest.objectives.recovery.checkpoint_restore"},
      {&F::ContinuityMode, "manifest.objectives.continuity.mode"},
  };
  F objective;
  readFacetKeys(objective, facts, kKeys);
  return objective;
}

IdentityFacet identityFacet(const PresentationFactIndex& facts) {
  using F = IdentityFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::Service, "manifest.identity.service"},
      {&F::Namespace, "manifest.identity.namespace"},
      {&F::TrustDomain, "manifest.identity.trust_domain"},
      {&F::Lineage, "manifest.lineage"},
      {&F::ExecutionScope, "manifest.identity.labels.execution_scope"},
  };
  F identity;
  readFacetKeys(identity, facts, kKeys);
  return identity;
}

MetadataFacet metadataFacet(const PresentationFactIndex& facts) {
  using F = MetadataFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::Service, "manifest.metadata.service"},
      {&F::Namespace, "manifest.metadata.namespace"},
      {&F::Locality, "manifest.metadata.locality"},
      {&F::TrustDomain, "manifest.metadata.trust_domain"},
      {&F::Environment, "manifest.metadata.environment"},
      {&F::ServiceTier, "manifest.metadata.service_tier"},
      {&F::Owner, "manifest.metadata.owner"},
      {&F::ExecutionModel, "manifest.metadata.execution_model"},
      {&F::WorkloadClass, "manifest.metadata.workload_class"},
      {&F::DeploymentScope, "manifest.metadata.deployment_scope"},
      {&F::CloudProfile, "manifest.metadata.cloud_profile"},
      {&F::DatacenterProfile, "manifest.metadata.datacenter_profile"},
      {&F::ReleaseProfile, "manifest.metadata.release_profile"},
  };
  F metadata;
  readFacetKeys(metadata, facts, kKeys);
  return metadata;
}

OperationsFacet operationsFacet(const PresentationFactIndex& facts) {
  using F = OperationsFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::AdaptationEnabled, "manifest.operations.control.adaptation_enabled"},
      {&F::EconomicsEnabled, "manifest.operations.control.economics_enabled"},
      {&F::ProfileRebindingEnabled, "manifest.operations.control.profile_rebinding_enabled"},
      {&F::FreezeReflex, "manifest.operations.control.freeze_reflex"},
      {&F::FreezeProfileRebind, "manifest.operations.control.freeze_profile_rebind"},
      {&F::FreezePreemption, "manifest.operations.control.freeze_preemption"},
      {&F::FreezeOvercommit, "manifest.operations.control.freeze_overcommit"},
      {&F::FreezeOnUnresolvedDrift, "manifest.operations.control.freeze_on_unresolved_drift"},
  };
  F operations;
  readFacetKeys(operations, facts, kKeys);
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
  using F = NetworkPolicyFacet;
  static constexpr FacetKey<F> kKeys[] = {
      {&F::Locality, "manifest.network.topology.locality"},
      {&F::VCN, "manifest.network.topology.vcn"},
      {&F::PrimarySubnet, "manifest.network.topology.subnets.primary"},
      {&F::StandbySubnet, "manifest.network.topology.subnets.standby"},
      {&F::StorageSubnet, "manifest.network.topology.subnets.storage"},
      {&F::ObservabilitySubnet, "manifest.network.topology.subnets.observability"},
      {&F::DefaultEgress, "manifest.network.cidr_policy.default_egress"},
      {&F::RouteDestination, "manifest.network.route_intent.destination"},
      {&F::RouteMode, "manifest.network.route_intent.mode"},
      {&F::PreferredPathSet, "manifest.network.route_intent.preferred_path_set"},
      {&F::BackupPathSet, "manifest.network.route_intent.backup_path_set"},
  };
  F network;
  readFacetKeys(network, facts, kKeys);
  network.IngressAllow = facts.valuesExact("manifest.network.cidr_policy.ingress_allow");
  network.EgressAllow = facts.valuesExact("manifest.network.cidr_policy.egress_allow");
  network.SNIAllow = facts.valuesExact("manifest.network.l7.sni_allow");
  network.DNSAllow = facts.valuesExact("manifest.network.l7.dns_allow");
  return network;
}

std::optional<PolicySemanticFacet> policySemanticFacet(const std::vector<PresentationFact>& facts) {
  return policySemanticFacet(PresentationFactIndex(facts));
}

std::optional<PolicySemanticFacet> policySemanticFacet(const PresentationFactIndex& facts) {
  // Every policy element is looked up by the same dozen names: they are prepared once, and a
  // short list's leaves are read once for all of them.
  static const std::vector<ExactCandidates> kNames = [] {
    std::vector<ExactCandidates> names;
    for (const PolicyField& field : kPolicyFields) {
      names.emplace_back(std::initializer_list<std::string_view>{field.name});
    }
    return names;
  }();
  std::optional<PresentationFactLeaves> leaves;
  if (const std::vector<PresentationFact>* list = facts.scannedList()) {
    if (const std::vector<std::string_view>* read = facts.scannedLeaves()) {
      leaves.emplace(*list, *read);
    } else {
      leaves.emplace(*list);
    }
  }
  PolicySemanticFacet policy;
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string value = leaves.has_value() ? leaves->firstValueExact(kNames[i]) : facts.firstValueExact(kNames[i]);
    const PolicyField& field = kPolicyFields[i];
    if (field.text != nullptr) {
      policy.*field.text = std::move(value);
    } else {
      policy.*field.list = splitPresentationValues(value);
    }
    // Without both an action and a target, the first two fields, there is no policy to read.
    if (i == 1 && (policy.Action.empty() || policy.Target.empty())) return std::nullopt;
  }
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
  using F = RealizationFacet;
  // Leaf lookups take the first fact in key order, so the Vorn's own resources
  // (manifest.resources.cpu) answer before any workload's.
  static constexpr FacetKey<F> kKeys[] = {
      {&F::CPU, "cpu"},
      {&F::Memory, "memory"},
      {&F::Storage, "manifest.resources.storage"},
      {&F::GPUCount, "gpu"},
      {&F::SharingModel, "manifest.gpu.sharing.model"},
      {&F::BurstCeilingPct, "manifest.gpu.sharing.burst_ceiling_pct"},
      {&F::MaximumOvercommit, "manifest.gpu.overcommit.maximum_ratio"},
      {&F::ReclaimMode, "manifest.gpu.reclaim.mode"},
      {&F::DrainBeforeReclaim, "manifest.gpu.reclaim.drain_before_reclaim"},
      {&F::CheckpointReclaim, "manifest.gpu.reclaim.checkpoint_before_reclaim"},
      {&F::PreserveLineage, "manifest.gpu.reclaim.preserve_lineage"},
      {&F::RebindBeforeStop, "manifest.gpu.reclaim.prefer_rebind_over_stop"},
      {&F::ReclaimFallback, "manifest.gpu.reclaim.fallback_profile"},
      {&F::NICName, "manifest.nic_profile.name"},
      {&F::NICClass, "manifest.nic_profile.class"},
      {&F::NICLocality, "manifest.nic_profile.locality"},
      {&F::NICBandwidth, "manifest.nic_profile.min_bw_gbps"},
  };
  // Only the RoCE profile's own fields: a mode or priority elsewhere in the manifest must not
  // pass for the RoCE one.
  static constexpr FacetKey<F> kRoCEKeys[] = {
      {&F::RoCEInterface, "interface"},
      {&F::RoCEMode, "mode"},
      {&F::RoCEPriority, "priority"},
  };
  F realization;
  readFacetKeys(realization, facts, kKeys);
  const std::vector<PresentationFact> roceFacts = facts.selectByPath({"roce"});
  readFacetKeys(realization, PresentationFactIndex(roceFacts), kRoCEKeys);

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
