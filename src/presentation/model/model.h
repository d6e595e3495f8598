#ifndef VORN_PRESENTATION_MODEL_MODEL_H_
#define VORN_PRESENTATION_MODEL_MODEL_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/shared_optional.h"
#include "base/shared_text.h"
#include "presentation/model/shared_list.h"
#include "presentation/model/shared_optional.h"
#include "projection/projection.h"
#include "projection/traversal_plan.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

using projection::SemanticField;
using projection::SemanticFieldRef;

/// Semantic fields, sorted, shared by every reference to the same projection element (and with
/// the element itself when its list is already sorted).
using projection::SemanticFieldList;

// ---- Kinds ----

/// Kind of projection element a reference names: "node", "relationship", "transition", "loop",
/// "diagnostic"; plain text so a hand-made reference may carry any word.
using ReferenceKind = base::SharedText;
inline constexpr char kReferenceKindNode[] = "node";
inline constexpr char kReferenceKindRelationship[] = "relationship";
inline constexpr char kReferenceKindTransition[] = "transition";
inline constexpr char kReferenceKindLoop[] = "loop";
inline constexpr char kReferenceKindDiagnostic[] = "diagnostic";

/// How a renderer draws the references of one stage kind ("drift", "awareness", ..., "participant").
using VisualRole = base::SharedText;
/// Whether a stage is in the foreground ("focus") or background ("context").
using Emphasis = base::SharedText;
inline constexpr char kEmphasisFocus[] = "focus";
inline constexpr char kEmphasisContext[] = "context";
/// Lane of a group; "default" is the only one.
using Lane = std::string;
inline constexpr char kLaneDefault[] = "default";

// ---- Proof, structure and bounds ----

/// The proof of a referenced element as the model shows it.
struct ProofBadge {
  projection::ProofLevel Level;
  projection::Authority Authority;
  /// The level trimmed.
  std::string Label;

  bool operator==(const ProofBadge&) const = default;
};

/// Kind and endpoints of a referenced element, independent of the projection.
///
/// Every relationship has one of its own, and only transitions and loops fill the lists: the
/// lists sit apart, behind one pointer made on their first change, so the structure is four
/// words. Read them through their accessors.
struct CanonicalStructure {
  base::SharedText Kind;
  base::SharedText FromCanonicalID;
  base::SharedText ToCanonicalID;

  CanonicalStructure() = default;
  /// A structure of these parts.
  CanonicalStructure(base::SharedText kind, base::SharedText from, base::SharedText to,
                     base::SharedList<std::string> triggers = {}, base::SharedList<std::string> members = {})
      : Kind(std::move(kind)), FromCanonicalID(std::move(from)), ToCanonicalID(std::move(to)) {
    if (!triggers.empty()) TriggerCanonicalIDs() = std::move(triggers);
    if (!members.empty()) MemberCanonicalIDs() = std::move(members);
  }

  /// A transition's triggers.
  const base::SharedList<std::string>& TriggerCanonicalIDs() const { return lists().Triggers; }
  base::SharedList<std::string>& TriggerCanonicalIDs() { return editLists().Triggers; }
  /// A loop's members.
  const base::SharedList<std::string>& MemberCanonicalIDs() const { return lists().Members; }
  base::SharedList<std::string>& MemberCanonicalIDs() { return editLists().Members; }

  /// Equal kinds, endpoints and lists, however the lists are held.
  friend bool operator==(const CanonicalStructure& a, const CanonicalStructure& b) {
    return a.Kind == b.Kind && a.FromCanonicalID == b.FromCanonicalID && a.ToCanonicalID == b.ToCanonicalID &&
           a.TriggerCanonicalIDs() == b.TriggerCanonicalIDs() && a.MemberCanonicalIDs() == b.MemberCanonicalIDs();
  }

 private:
  struct Lists {
    base::SharedList<std::string> Triggers;
    base::SharedList<std::string> Members;
  };
  const Lists& lists() const { return lists_.valueOrEmpty(); }
  Lists& editLists() { return lists_.valueToEdit(); }

  base::SharedOptional<Lists> lists_;
};
static_assert(sizeof(CanonicalStructure) == 4 * sizeof(void*));

/// One bound of a transition with its own sorted semantic fields.
struct BoundSemantics {
  std::string ID;
  std::string Bound;
  std::string SemanticTarget;
  SemanticFieldList Semantics;

  bool operator==(const BoundSemantics&) const = default;
};

// ---- Propositions and facets ----

/// One semantic fact of a reference: a dotted key with a value or a list of values.
struct PresentationFact {
  base::SharedText Key;
  base::SharedText Value;
  base::SharedList<base::SharedText> Values;

  bool operator==(const PresentationFact&) const = default;
};

/// Facts shared by every copy of the proposition or facet that holds them; reads like a
/// std::vector, as a SharedList does.
///
/// A list may be one made only when first read: the facts of a long field list without its
/// identity facts (the Vorn's own node carries every flattened manifest value, and a stage
/// carries that list whole while most outputs never read it). Such a list knows its size at
/// once and reads exactly as the list made at once; its copies share what is made.
class PresentationFactList {
 public:
  using value_type = PresentationFact;
  using size_type = std::size_t;
  using const_reference = const PresentationFact&;
  using reference = const PresentationFact&;
  using const_iterator = std::vector<PresentationFact>::const_iterator;
  using iterator = const_iterator;

  /// An empty list.
  PresentationFactList() = default;
  /// A list holding the facts.
  PresentationFactList(std::vector<PresentationFact> items)  // NOLINT(google-explicit-constructor): reads as the vector it replaces
      : body_(items.empty() ? base::SharedOptional<Body>() : base::SharedOptional<Body>(Body{std::move(items)})) {}
  /// A list holding the given facts.
  PresentationFactList(std::initializer_list<PresentationFact> items)
      : PresentationFactList(std::vector<PresentationFact>(items)) {}
  /// The facts presentationSemanticFact makes of the fields, those whose compact leaf is "name"
  /// left out, made on first read; `declaredSize` is their number, told by whoever walked the
  /// fields (checked when the facts are made).
  static PresentationFactList withoutIdentityOf(SemanticFieldList fields, size_type declaredSize);
  /// The facts presentationSemanticFact makes of the fields, made on first read, as many as
  /// `declaredSize` (checked when they are made).
  static PresentationFactList factsOf(SemanticFieldList fields, size_type declaredSize);

  /// The facts as a vector, for code that reads a const std::vector.
  operator const std::vector<PresentationFact>&() const { return items(); }  // NOLINT(google-explicit-constructor)
  /// The facts as a vector.
  const std::vector<PresentationFact>& items() const;

  /// First fact.
  const_iterator begin() const { return items().begin(); }
  /// Past the last fact.
  const_iterator end() const { return items().end(); }
  /// First fact.
  const_iterator cbegin() const { return begin(); }
  /// Past the last fact.
  const_iterator cend() const { return end(); }
  /// Number of facts: for a list made on first read, the size it was declared with, so that the
  /// facts need not be made to tell it.
  size_type size() const {
    if (!body_.has_value()) return 0;
    if (const Pending* pending = std::get_if<Pending>(&body_->held)) return pending->declaredSize;
    return std::get<std::vector<PresentationFact>>(body_->held).size();
  }
  /// Whether there is no fact.
  bool empty() const { return size() == 0; }
  /// The fact at a position below size().
  const PresentationFact& operator[](size_type at) const { return items()[at]; }
  /// The first fact of a non-empty list.
  const PresentationFact& front() const { return items().front(); }
  /// The last fact of a non-empty list.
  const PresentationFact& back() const { return items().back(); }

  /// Whether another handle holds this very list (the lists are then equal without a look).
  bool sharesWith(const PresentationFactList& other) const { return bufferIdentity() == other.bufferIdentity(); }
  /// The address of the list, the same for every handle sharing it; null for an empty list.
  const void* bufferIdentity() const { return body_.has_value() ? &*body_ : nullptr; }

  /// The facts as a vector this holder owns alone, to change in place.
  std::vector<PresentationFact>& edit() { return own(); }
  /// Makes room for `count` facts in this holder's own list.
  void reserve(size_type count) { own().reserve(count); }
  /// Appends one fact, first taking a list of its own if the current one is shared.
  void push_back(PresentationFact item) { own().push_back(std::move(item)); }
  /// Appends one fact made from the arguments, as push_back does.
  template <typename... Args>
  PresentationFact& emplace_back(Args&&... args) {
    return own().emplace_back(std::forward<Args>(args)...);
  }
  /// Removes every fact; other holders keep theirs.
  void clear() { body_.reset(); }

  /// Equal facts in the same order (one shared list is equal without a look, lists of different
  /// sizes without making either).
  friend bool operator==(const PresentationFactList& a, const PresentationFactList& b) {
    return a.sharesWith(b) || (a.size() == b.size() && a.items() == b.items());
  }
  /// Equal facts in the same order as the vector.
  friend bool operator==(const PresentationFactList& a, const std::vector<PresentationFact>& b) {
    return a.items() == b;
  }

 private:
  // The facts of a list made on first read, while they are still to be made.
  struct Pending {
    SemanticFieldList fields;
    // How many facts are to be made.
    uint32_t declaredSize = 0;
    // Whether the facts to be made keep those whose compact leaf is "name".
    bool withIdentity = false;
  };
  // The facts, or what makes them on first read (then let go): one or the other, as one body is
  // held per list a proposition carries.
  struct Body {
    mutable std::variant<std::vector<PresentationFact>, Pending> held;
  };

  std::vector<PresentationFact>& own();

  // Read only through const access, but for own(); one pointer wide, as lists sit in every
  // proposition and facet.
  base::SharedOptional<Body> body_;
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

/// The texts only a reflex proposition fills.
struct ReflexClause {
  base::SharedText Condition;
  base::SharedText Duration;
  base::SharedList<std::string> Qualifiers;
  base::SharedText Action;
  base::SharedText Target;
  base::SharedText Continuity;
  base::SharedList<std::string> Preservation;
  base::SharedText Reason;

  bool operator==(const ReflexClause&) const = default;
};

/// The typed meaning of a reference as seen from the kind of the stage that holds it.
///
/// A model holds tens of thousands of propositions, each filling a subject, perhaps a list of
/// parameters and one facet for its stage's kind; the reflex texts and any further facet are
/// held apart, so a proposition is four words. Read a text or facet through its accessor; the
/// non-const accessor makes room for it (and unshares what it sits in), so finish with a
/// proposition before copying it, as with any shared value.
class Proposition {
 public:
  base::SharedText Subject;
  PresentationFactList Parameters;

  Proposition() = default;
  Proposition(const Proposition& other);
  Proposition(Proposition&& other) noexcept;
  Proposition& operator=(const Proposition& other);
  Proposition& operator=(Proposition&& other) noexcept;
  ~Proposition();

  const base::SharedText& Condition() const { return clause().Condition; }
  base::SharedText& Condition() { return editClause().Condition; }
  const base::SharedText& Duration() const { return clause().Duration; }
  base::SharedText& Duration() { return editClause().Duration; }
  const base::SharedList<std::string>& Qualifiers() const { return clause().Qualifiers; }
  base::SharedList<std::string>& Qualifiers() { return editClause().Qualifiers; }
  const base::SharedText& Action() const { return clause().Action; }
  base::SharedText& Action() { return editClause().Action; }
  const base::SharedText& Target() const { return clause().Target; }
  base::SharedText& Target() { return editClause().Target; }
  const base::SharedText& Continuity() const { return clause().Continuity; }
  base::SharedText& Continuity() { return editClause().Continuity; }
  const base::SharedList<std::string>& Preservation() const { return clause().Preservation; }
  base::SharedList<std::string>& Preservation() { return editClause().Preservation; }
  const base::SharedText& Reason() const { return clause().Reason; }
  base::SharedText& Reason() { return editClause().Reason; }
  /// Whether any reflex text has been given room (they may still all be empty).
  bool hasReflexClause() const { return extras() != nullptr && extras()->HasClause; }

  const SharedOptional<AuthoredWillFacet>& AuthoredWill() const { return facet<AuthoredWillFacet>(); }
  SharedOptional<AuthoredWillFacet>& AuthoredWill() { return editFacet<AuthoredWillFacet>(); }
  const SharedOptional<ObjectiveFacet>& Objective() const { return facet<ObjectiveFacet>(); }
  SharedOptional<ObjectiveFacet>& Objective() { return editFacet<ObjectiveFacet>(); }
  const SharedOptional<IdentityFacet>& Identity() const { return facet<IdentityFacet>(); }
  SharedOptional<IdentityFacet>& Identity() { return editFacet<IdentityFacet>(); }
  const SharedOptional<MetadataFacet>& Metadata() const { return facet<MetadataFacet>(); }
  SharedOptional<MetadataFacet>& Metadata() { return editFacet<MetadataFacet>(); }
  const SharedOptional<OperationsFacet>& Operations() const { return facet<OperationsFacet>(); }
  SharedOptional<OperationsFacet>& Operations() { return editFacet<OperationsFacet>(); }
  const SharedOptional<ReflexFacet>& Reflex() const { return facet<ReflexFacet>(); }
  SharedOptional<ReflexFacet>& Reflex() { return editFacet<ReflexFacet>(); }
  const SharedOptional<ObservationFacet>& Observation() const { return facet<ObservationFacet>(); }
  SharedOptional<ObservationFacet>& Observation() { return editFacet<ObservationFacet>(); }
  const SharedOptional<TransitionFacet>& Transition() const { return facet<TransitionFacet>(); }
  SharedOptional<TransitionFacet>& Transition() { return editFacet<TransitionFacet>(); }
  const SharedOptional<ResourceFacet>& Resource() const { return facet<ResourceFacet>(); }
  SharedOptional<ResourceFacet>& Resource() { return editFacet<ResourceFacet>(); }
  const SharedOptional<ControlFacet>& Control() const { return facet<ControlFacet>(); }
  SharedOptional<ControlFacet>& Control() { return editFacet<ControlFacet>(); }

  /// Equal subjects, parameters, texts and facets, however each is held.
  friend bool operator==(const Proposition& a, const Proposition& b);

 private:
  using Facets = std::tuple<SharedOptional<AuthoredWillFacet>, SharedOptional<ObjectiveFacet>,
                            SharedOptional<IdentityFacet>, SharedOptional<MetadataFacet>,
                            SharedOptional<OperationsFacet>, SharedOptional<ReflexFacet>,
                            SharedOptional<ObservationFacet>, SharedOptional<TransitionFacet>,
                            SharedOptional<ResourceFacet>, SharedOptional<ControlFacet>>;
  static constexpr size_t kFacetKinds = std::tuple_size_v<Facets>;

  // What few propositions hold: the reflex texts and the facets past the first. Shared by the
  // copies of a proposition and copied before a change, as a SharedOptional's value is; aligned
  // so that its address leaves room for the first facet's kind in the word that points to it.
  // The texts sit in place: a proposition holds extras mostly for them, one block rather than two.
  struct alignas(16) Extras {
    std::atomic<size_t> Owners{1};
    ReflexClause Clause;
    SharedOptional<Facets> More;
    // Whether the reflex texts have been given room.
    bool HasClause = false;
  };
  static constexpr uintptr_t kKindMask = 15;
  static_assert(kFacetKinds < kKindMask + 1);

  // The position of a facet kind in Facets.
  template <typename F, size_t I = 0>
  static constexpr size_t facetIndex() {
    if constexpr (std::is_same_v<std::tuple_element_t<I, Facets>, SharedOptional<F>>) {
      return I;
    } else {
      return facetIndex<F, I + 1>();
    }
  }

  // The kind of the facet in the first slot plus one; 0 when the slot is free.
  size_t firstKind() const { return static_cast<size_t>(word_ & kKindMask); }
  Extras* extras() const { return reinterpret_cast<Extras*>(word_ & ~kKindMask); }
  template <typename F>
  SharedOptional<F>* firstAs() const {
    static_assert(sizeof(SharedOptional<F>) == sizeof(first_));
    return std::launder(reinterpret_cast<SharedOptional<F>*>(const_cast<unsigned char*>(first_)));
  }
  // Calls fn with a null pointer of the first slot's holder type; not at all for a free slot.
  template <typename Fn>
  void visitFirst(const Fn& fn) const {
    visitFirstAt(fn, std::make_index_sequence<kFacetKinds>{});
  }
  template <typename Fn, size_t... I>
  void visitFirstAt(const Fn& fn, std::index_sequence<I...>) const {
    static_cast<void>(((firstKind() == I + 1 ? (fn(static_cast<std::tuple_element_t<I, Facets>*>(nullptr)), true)
                                              : false) ||
                       ...));
  }
  void copyFrom(const Proposition& other);
  void moveFrom(Proposition& other) noexcept;
  void release() noexcept;
  // The extras, this proposition's own (made, or copied when shared).
  Extras& editExtras();

  const ReflexClause& clause() const {
    static const ReflexClause kNone;
    return hasReflexClause() ? extras()->Clause : kNone;
  }
  ReflexClause& editClause() {
    Extras& extras = editExtras();
    extras.HasClause = true;
    return extras.Clause;
  }

  // A facet sits in the first slot when that is free or already its own, else with the others.
  template <typename F>
  const SharedOptional<F>& facet() const {
    static const SharedOptional<F> kNone;
    if (firstKind() == facetIndex<F>() + 1) return *firstAs<F>();
    const Extras* held = extras();
    return held != nullptr && held->More.has_value() ? std::get<SharedOptional<F>>(*held->More) : kNone;
  }
  template <typename F>
  SharedOptional<F>& editFacet() {
    if (firstKind() == facetIndex<F>() + 1) return *firstAs<F>();
    if (firstKind() == 0) {
      new (first_) SharedOptional<F>();
      word_ = (word_ & ~kKindMask) | (facetIndex<F>() + 1);
      return *firstAs<F>();
    }
    Extras& extras = editExtras();
    if (!extras.More.has_value()) extras.More.emplace();
    return std::get<SharedOptional<F>>(*extras.More);
  }

  // One facet holder of the kind firstKind() tells, one pointer wide.
  alignas(void*) unsigned char first_[sizeof(void*)] = {};
  // The Extras' address, null when there are none, with the first slot's kind in the low bits.
  uintptr_t word_ = 0;
};
static_assert(sizeof(Proposition) == 4 * sizeof(void*));

// ---- The model ----

/// The proof badge and bounds of an element: a projection's elements carry a handful of distinct
/// proofs and only transitions have bounds, so the elements without bounds share one of these
/// per badge.
struct ElementMarks {
  SharedOptional<ProofBadge> Proof;
  /// A transition's bounds.
  base::SharedList<BoundSemantics> Bounds;

  bool operator==(const ElementMarks&) const = default;
};

/// The parts of a reference that are its element's own: every reference a model build makes to
/// one element shares one of these (an element recurs in several stages).
struct ReferenceElement {
  /// The element's identifier exactly as the plan lists it; a diagnostic's code.
  base::SharedText CanonicalID;
  base::SharedText Label;
  /// The element's fields, sorted (nodes and transitions only).
  SemanticFieldList Semantics;
  /// The element's kind and endpoints.
  SharedOptional<CanonicalStructure> Structure;
  /// The element's proof badge and a transition's bounds.
  SharedOptional<ElementMarks> Marks;

  bool operator==(const ReferenceElement&) const = default;
};

/// The model's pointer to one projection element and everything the renderers need of it.
///
/// A model holds tens of thousands of references and most of what one says is its element's:
/// those parts sit in one shared `ReferenceElement`; the kind, visual role and emphasis are
/// codes of their known words packed in one word with the place the identifier is made from
/// ("<stage>:reference:<position>:<kind>", made when read). A hand-made reference may carry any
/// words: words outside the codes, or an identifier of another shape, are held as texts instead.
/// Two references are equal when every part reads the same.
class Reference {
 public:
  Reference() = default;

  /// The reference's identifier; empty until given.
  std::string ID() const;
  /// The kind of element named: "node", "relationship", ... (see kReferenceKind...).
  std::string_view Kind() const;
  /// The element's identifier exactly as the plan lists it; a diagnostic's code.
  const base::SharedText& CanonicalID() const { return element().CanonicalID; }
  const base::SharedText& Label() const { return element().Label; }
  /// The element's fields, sorted (nodes and transitions only).
  const SemanticFieldList& Semantics() const { return element().Semantics; }
  /// The element's kind and endpoints.
  const SharedOptional<CanonicalStructure>& Structure() const { return element().Structure; }
  /// A transition's bounds.
  const base::SharedList<BoundSemantics>& Bounds() const { return marks().Bounds; }
  /// Shared by every copy of the reference.
  const SharedOptional<presentation::Proposition>& Proposition() const { return proposition_; }
  std::string_view Role() const;
  std::string_view Emphasis() const;
  /// Position in the whole model, from 1.
  int64_t Sequence() const { return sequence_; }
  /// The element's proof.
  const SharedOptional<ProofBadge>& Proof() const { return marks().Proof; }

  /// The element's parts, shared with every copy of the reference.
  const ReferenceElement& element() const;
  /// The handle of the element's parts (none while no part is set).
  const SharedOptional<ReferenceElement>& sharedElement() const { return element_; }
  /// Takes these parts as the reference's element parts.
  void setSharedElement(SharedOptional<ReferenceElement> element) { element_ = std::move(element); }
  /// The element's parts, this reference's own (copied first when shared).
  ReferenceElement& editElement() {
    if (!element_.has_value()) element_.emplace();
    return *element_;
  }

  void setID(std::string_view id);
  /// Sets the identifier made from the stage's order and kind, this reference's position in the
  /// stage and its kind, as "stage:<order>:<stage kind>:reference:<position>:<kind>"; held as
  /// that place rather than as text.
  void setPlace(int64_t stageOrder, projection::TraversalStageKind stageKind, size_t position);
  void setKind(std::string_view kind);
  void setCanonicalID(base::SharedText id) { editElement().CanonicalID = std::move(id); }
  void setLabel(base::SharedText label) { editElement().Label = std::move(label); }
  void setSemantics(SemanticFieldList fields) { editElement().Semantics = std::move(fields); }
  void setStructure(SharedOptional<CanonicalStructure> structure) { editElement().Structure = std::move(structure); }
  void setBounds(base::SharedList<BoundSemantics> bounds) { editMarks().Bounds = std::move(bounds); }
  void setProposition(SharedOptional<presentation::Proposition> proposition) { proposition_ = std::move(proposition); }
  void setRole(std::string_view role);
  void setEmphasis(std::string_view emphasis);
  void setSequence(int64_t sequence) { sequence_ = sequence; }
  void setProof(SharedOptional<ProofBadge> proof) { editMarks().Proof = std::move(proof); }
  /// Takes the other reference's role and emphasis.
  void setVisualOf(const Reference& other);

  SharedOptional<CanonicalStructure>& editStructure() { return editElement().Structure; }
  base::SharedList<BoundSemantics>& editBounds() { return editMarks().Bounds; }
  SharedOptional<presentation::Proposition>& editProposition() { return proposition_; }
  SharedOptional<ProofBadge>& editProof() { return editMarks().Proof; }

  friend bool operator==(const Reference& a, const Reference& b);

 private:
  // The words a hand-made reference holds as texts.
  struct Words {
    base::SharedText Kind;
    base::SharedText Role;
    base::SharedText Emphasis;
    base::SharedText ID;
  };
  // Either the codes of the kind, role, emphasis and identifier's place packed in one word
  // (tagged by its lowest bit, see model.cpp), or a pointer to the words held as texts.
  class Tags {
   public:
    Tags() = default;
    Tags(const Tags& other) noexcept : word_(other.word_) { retain(); }
    Tags(Tags&& other) noexcept : word_(std::exchange(other.word_, kPacked)) {}
    Tags& operator=(const Tags& other) noexcept {
      Tags(other).swap(*this);
      return *this;
    }
    Tags& operator=(Tags&& other) noexcept {
      Tags(std::move(other)).swap(*this);
      return *this;
    }
    ~Tags() { release(); }
    void swap(Tags& other) noexcept { std::swap(word_, other.word_); }

    bool packed() const { return (word_ & kPacked) != 0; }
    uint64_t codes() const { return word_; }
    void setCodes(uint64_t codes) { word_ = codes | kPacked; }
    const Words& words() const { return box()->words; }
    // The words, this holder's own; the tags must hold words.
    Words& editWords();
    // Holds these words instead of codes.
    void holdWords(Words words);

   private:
    struct Box {
      std::atomic<size_t> refs{1};
      Words words;
    };
    static constexpr uint64_t kPacked = 1;
    Box* box() const { return reinterpret_cast<Box*>(static_cast<uintptr_t>(word_)); }
    void retain() noexcept {
      if (!packed()) box()->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept {
      if (!packed() && box()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box();
    }

    uint64_t word_ = kPacked;
  };

  // The words this reference holds as texts, made from its codes first when it holds codes.
  Words& editWords();
  const ElementMarks& marks() const;
  // The element's marks, this reference's own (copied first when shared).
  ElementMarks& editMarks() {
    SharedOptional<ElementMarks>& marks = editElement().Marks;
    if (!marks.has_value()) marks.emplace();
    return *marks;
  }

  SharedOptional<ReferenceElement> element_;
  SharedOptional<presentation::Proposition> proposition_;
  Tags tags_;
  int64_t sequence_ = 0;
};

/// A group of a stage's references; a stage with references has exactly one.
struct Group {
  std::string ID;
  int64_t Order = 0;
  std::string Label;
  presentation::Lane Lane;
  /// The stage's own references: a model's group shares the stage's list.
  SharedList<Reference> References;

  bool operator==(const Group&) const = default;
};

/// One stage of the model, made from the plan stage of the same index.
struct Stage {
  std::string ID;
  projection::TraversalStageKind Kind = projection::TraversalStageKind::AuthoredIntent;
  int64_t Order = 0;
  std::string Label;
  std::vector<Group> Groups;
  SharedList<Reference> References;

  bool operator==(const Stage&) const = default;
};

/// The scene record.
struct Scene {
  std::string ID;

  bool operator==(const Scene&) const = default;
};

/// The model's record of the Vorn.
struct Vorn {
  std::string ID;
  /// The identifier of the projection's vorn node, as stored.
  std::string CanonicalID;
  /// That node's name, trimmed.
  std::string Label;

  bool operator==(const Vorn&) const = default;
};

/// The perspective the plan was made for.
struct Traversal {
  projection::TraversalKind Kind = projection::TraversalKind::Life;
  std::string Selector;

  bool operator==(const Traversal&) const = default;
};

/// The composition record listing the Vorn and the stages.
struct Composition {
  std::string ID;
  std::string ParentID;
  int64_t Order = 0;
  std::string SceneID;
  std::vector<std::string> MemberIDs;

  bool operator==(const Composition&) const = default;
};

/// The authored domain of each named drift. Drift nodes do not carry their domain; the reflex
/// program on the Vorn's own node does, so a drift's proposition finds its family here.
struct DriftDomainTable {
  /// (name, domain) pairs sorted by name, both trimmed and non-blank, one per name.
  std::vector<std::pair<std::string, std::string>> Entries;

  /// The domain of the drift of exactly this name; empty when it has none.
  std::string_view domainOf(std::string_view name) const;

  bool operator==(const DriftDomainTable&) const = default;
};

/// The presentation model of one perspective.
struct Model {
  presentation::Scene Scene;
  presentation::Vorn Vorn;
  presentation::Traversal Traversal;
  std::vector<Stage> Stages;
  presentation::Composition Composition;
  /// The drift families the Vorn's reflex program authors, for every drift row of the model and
  /// of the perspectives that restage its references.
  DriftDomainTable DriftDomains;

  bool operator==(const Model&) const = default;
};

// ---- Assembly (model.cpp) ----

class PropositionFactCache;
class ElementPresentations;
class ResolvedReference;

/// Builds the presentation model of one perspective from the accepted projection and its plan.
base::Result<Model> BuildModel(const projection::VornExecutionProjection* projection,
                               const projection::TraversalPlan* plan);

/// The drift name to domain table of the Vorn's reflex program, read from the fields
/// reflex_program.drifts[i].name and .domain of the Vorn's own node; the first of a name wins.
DriftDomainTable buildDriftDomainTable(const SemanticFieldList& vornFields);

/// The model's record of the projection's one vorn node.
base::Result<presentation::Vorn> buildPresentationVorn(const projection::VornExecutionProjection& projection);

/// "stage:%d:%s" of a plan index and stage kind.
std::string presentationStageID(int64_t index, projection::TraversalStageKind kind);
/// "%s:group:%d" of a stage identifier and group index.
std::string presentationGroupID(std::string_view stageID, int64_t index);
/// Appends one reference of `kind` per identifier, each holding only its kind and identifier.
void appendTraversalReferences(Stage& stage, std::string_view kind, const std::vector<base::SharedText>& ids);
/// Sets the identifier of every reference of a stage.
void assignPresentationReferenceIDs(Stage& stage);
/// Sets the role and emphasis of every reference of a stage from its kind.
base::Status assignVisualPresentation(Stage* stage);
/// The visual role of a stage kind.
VisualRole visualRoleForStage(projection::TraversalStageKind kind);
/// The emphasis of a stage kind.
Emphasis emphasisForStage(projection::TraversalStageKind kind);
/// Numbers the references of a stage from the caller's counter, which ends one past the last.
base::Status assignPresentationSequence(Stage* stage, int64_t* next);
/// Sets every reference's canonical proposition for the stage's kind; facts come from `facts`
/// when given, so a whole build reads each field list once. Drift rows take their domain from
/// `driftDomains` when given. With the label step's resolutions and the build's element parts, a
/// reference holding its element's kept parts takes the element's kept proposition when that was
/// made the same way, rather than making an equal one.
base::Status attachStagePropositions(Stage* stage, PropositionFactCache* facts = nullptr,
                                     const DriftDomainTable* driftDomains = nullptr,
                                     const std::vector<ResolvedReference>* resolutions = nullptr,
                                     ElementPresentations* elements = nullptr);

// ---- Propositions (defined beside the proposition builders, not in model.cpp) ----

/// The typed meaning of a reference seen from a stage kind; none when there is nothing to say.
/// Its facts come from `facts` when given; a drift row's domain from `driftDomains` when given.
std::optional<Proposition> propositionForReference(projection::TraversalStageKind stageKind,
                                                   const Reference& reference, PropositionFactCache* facts = nullptr,
                                                   const DriftDomainTable* driftDomains = nullptr);
/// The proposition trimmed and de-duplicated; none for none or for an empty result. Fact lists
/// handed out by `facts` are made canonical once.
std::optional<Proposition> canonicalizeProposition(std::optional<Proposition> proposition,
                                                   PropositionFactCache* facts = nullptr);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_MODEL_H_
