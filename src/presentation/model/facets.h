#ifndef VORN_PRESENTATION_MODEL_FACETS_H_
#define VORN_PRESENTATION_MODEL_FACETS_H_

#include <string>
#include <utility>
#include <vector>

#include "base/shared_list.h"
#include "base/shared_text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/shared_optional.h"

namespace vorn::presentation {

// The facets a proposition (proposition.h) holds: what it says of its reference in the terms of
// its stage's kind, one record per kind of thing said. A transition's facet carries its bounds,
// so the bound record sits here too.

/// One bound of a transition with its own sorted semantic fields.
struct BoundSemantics {
  std::string ID;
  std::string Bound;
  std::string SemanticTarget;
  SemanticFieldList Semantics;

  bool operator==(const BoundSemantics&) const = default;
};

/// The Vorn's authored will.
struct AuthoredWillFacet {
  std::string Intent;
  std::string Zone;
  std::string Role;
  std::string Lineage;
  std::string Continuity;

  bool operator==(const AuthoredWillFacet&) const = default;
};

/// The outcomes the Vorn preserves.
struct ObjectiveFacet {
  std::string AvailabilityMinimum;
  std::string InferenceP99;
  std::string EmbeddingP99;
  std::string MinimumGPUUtilization;
  std::string MinimumGPURoi;
  std::string MaximumCostPerRequest;
  std::string CheckpointRestore;
  std::string ContinuityMode;

  bool operator==(const ObjectiveFacet&) const = default;
};

/// The Vorn's stable execution identity.
struct IdentityFacet {
  std::string Service;
  std::string Namespace;
  std::string TrustDomain;
  std::string Lineage;
  std::string ExecutionScope;

  bool operator==(const IdentityFacet&) const = default;
};

/// The Vorn's semantic envelope.
struct MetadataFacet {
  std::string Service;
  std::string Namespace;
  std::string Locality;
  std::string TrustDomain;
  std::string Environment;
  std::string ServiceTier;
  std::string Owner;
  std::string ExecutionModel;
  std::string WorkloadClass;
  std::string DeploymentScope;
  std::string CloudProfile;
  std::string DatacenterProfile;
  std::string ReleaseProfile;

  bool operator==(const MetadataFacet&) const = default;
};

/// The Vorn's operational switches, each "true", "false" or empty when not authored.
struct OperationsFacet {
  std::string AdaptationEnabled;
  std::string EconomicsEnabled;
  std::string ProfileRebindingEnabled;
  std::string FreezeReflex;
  std::string FreezeProfileRebind;
  std::string FreezePreemption;
  std::string FreezeOvercommit;
  std::string FreezeOnUnresolvedDrift;

  bool operator==(const OperationsFacet&) const = default;
};

/// The response class and scope of a reflex.
struct ReflexFacet {
  /// "scoped", "movement", "decay", or blank when the rule is unclassified.
  base::SharedText Type;
  base::SharedText Scope;

  bool operator==(const ReflexFacet&) const = default;
};

/// An observable, healthy baseline or drift.
struct ObservationFacet {
  base::SharedText Name;
  base::SharedText Kind;
  base::SharedText Source;
  base::SharedText Scope;
  base::SharedText Domain;
  base::SharedText MetricID;
  base::SharedText Expectation;
  base::SharedText Drift;

  bool operator==(const ObservationFacet&) const = default;
};

/// One lifecycle transition with its triggers and bounds.
struct TransitionFacet {
  base::SharedText Kind;
  base::SharedText FromCanonicalID;
  base::SharedText ToCanonicalID;
  /// Shared with the transition's structure when canonical already: a transition is carried by
  /// every lifecycle stage, and its triggers may run to hundreds.
  base::SharedList<std::string> TriggerCanonicalIDs;
  base::SharedList<BoundSemantics> Bounds;

  bool operator==(const TransitionFacet&) const = default;
};

/// One GPU execution profile of the Vorn's realization.
struct GPUProfileFacet {
  std::string Name;
  std::string Class;
  std::string Model;
  std::string MemoryGB;
  std::string Pool;
  std::string CostTier;
  std::string CostIndex;
  std::string Fabric;
  std::string RDMA;
  std::string WorkloadFit;

  bool operator==(const GPUProfileFacet&) const = default;
};

/// One workload's GPU claim; the Vorn carries one per workload, so its texts are the facts'
/// own, shared.
struct GPUClaimFacet {
  base::SharedText Workload;
  base::SharedText Count;
  base::SharedText PreferredProfile;
  std::vector<std::string> AcceptableProfiles;
  base::SharedText Priority;
  base::SharedText Reclaimable;
  base::SharedText MinimumProductiveUtilization;
  base::SharedText MaximumCostPerRequest;
  base::SharedText MaximumInferenceLatency;
  base::SharedText MaximumEmbeddingLatency;
  base::SharedText ServiceClass;
  base::SharedText Continuity;

  bool operator==(const GPUClaimFacet&) const = default;
};

/// The Vorn's authorised realization: resources, GPU profiles and claims, NIC and RoCE.
struct RealizationFacet {
  std::string CPU;
  std::string Memory;
  std::string Storage;
  std::string GPUCount;
  std::vector<GPUProfileFacet> Profiles;
  std::vector<GPUClaimFacet> Claims;
  std::string SharingModel;
  std::string BurstCeilingPct;
  std::string MaximumOvercommit;
  std::string ReclaimMode;
  std::string DrainBeforeReclaim;
  std::string CheckpointReclaim;
  std::string PreserveLineage;
  std::string RebindBeforeStop;
  std::string ReclaimFallback;
  std::string NICName;
  std::string NICClass;
  std::string NICLocality;
  std::string NICBandwidth;
  std::string RoCEInterface;
  std::string RoCEMode;
  std::string RoCEPriority;
  std::string EconomicsObjective;
  std::string MaximumAcceleratorCost;
  std::string MaximumCostPerRequest;
  std::string MinimumAcceleratorROI;
  std::string MinimumProductiveUse;
  std::string MaximumIdleRatio;
  std::string MaximumStrandedCapacity;

  bool operator==(const RealizationFacet&) const = default;
};

/// One authored policy.
struct PolicySemanticFacet {
  std::string Action;
  std::string Kind;
  std::string Target;
  std::string Value;
  std::string Workload;
  std::vector<std::string> Workloads;
  std::vector<std::string> AcceptableProfiles;
  std::string BindingPolicy;
  std::string Priority;
  std::string ProtectFromReclaim;
  std::string Reclaimable;
  std::string Reason;
  std::vector<PresentationFact> Parameters;

  bool operator==(const PolicySemanticFacet&) const = default;
};

/// Network realization and policy.
struct NetworkPolicyFacet {
  std::string Locality;
  std::string VCN;
  std::string PrimarySubnet;
  std::string StandbySubnet;
  std::string StorageSubnet;
  std::string ObservabilitySubnet;
  std::vector<std::string> IngressAllow;
  std::vector<std::string> EgressAllow;
  std::string DefaultEgress;
  std::vector<std::string> SNIAllow;
  std::vector<std::string> DNSAllow;
  std::string RouteDestination;
  std::string RouteMode;
  std::string PreferredPathSet;
  std::string BackupPathSet;
  std::vector<PolicySemanticFacet> Policies;

  bool operator==(const NetworkPolicyFacet&) const = default;
};

/// A resource, workload, policy or boundary as a participant in execution.
///
/// Only the Vorn's own node and a policy carry a realization or a network policy, and a model
/// holds a facet for each of thousands of participants: the two sit apart, behind one pointer
/// made on their first change, so the facet is four words. Read them through their accessors.
struct ResourceFacet {
  base::SharedText Kind;
  base::SharedText Name;
  PresentationFactList Attributes;

  ResourceFacet() = default;
  /// A facet of these parts.
  ResourceFacet(base::SharedText kind, base::SharedText name, PresentationFactList attributes,
                SharedOptional<RealizationFacet> realization = {},
                SharedOptional<NetworkPolicyFacet> networkPolicy = {})
      : Kind(std::move(kind)), Name(std::move(name)), Attributes(std::move(attributes)) {
    if (realization.has_value()) Realization() = std::move(realization);
    if (networkPolicy.has_value()) NetworkPolicy() = std::move(networkPolicy);
  }

  const SharedOptional<RealizationFacet>& Realization() const { return carried().Realization; }
  SharedOptional<RealizationFacet>& Realization() { return editCarried().Realization; }
  const SharedOptional<NetworkPolicyFacet>& NetworkPolicy() const { return carried().NetworkPolicy; }
  SharedOptional<NetworkPolicyFacet>& NetworkPolicy() { return editCarried().NetworkPolicy; }

  /// Equal texts, attributes, realization and network policy, however they are held.
  friend bool operator==(const ResourceFacet& a, const ResourceFacet& b) {
    return a.Kind == b.Kind && a.Name == b.Name && a.Attributes == b.Attributes &&
           a.Realization() == b.Realization() && a.NetworkPolicy() == b.NetworkPolicy();
  }

 private:
  struct Carried {
    SharedOptional<RealizationFacet> Realization;
    SharedOptional<NetworkPolicyFacet> NetworkPolicy;
  };
  const Carried& carried() const { return carried_.valueOrEmpty(); }
  Carried& editCarried() { return carried_.valueToEdit(); }

  SharedOptional<Carried> carried_;
};
static_assert(sizeof(ResourceFacet) == 4 * sizeof(void*));

/// One control or bound.
struct ControlFacet {
  base::SharedText Name;
  base::SharedText Value;
  base::SharedText SemanticEffect;

  bool operator==(const ControlFacet&) const = default;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACETS_H_
