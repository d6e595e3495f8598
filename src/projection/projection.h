#ifndef VORN_PROJECTION_PROJECTION_H_
#define VORN_PROJECTION_PROJECTION_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/shared_list.h"
#include "base/shared_optional.h"
#include "base/shared_text.h"
#include "base/shared_text_pool.h"
#include "projection/field_table.h"
#include "projection/id_table.h"

namespace vorn::projection {

// Kind vocabularies: each kind is plain text so that a reader can test for a value no build step
// produces (a hand-made or foreign projection may carry any word). The words of nodes and
// relationships, tens of thousands of which name a few dozen, are shared texts.

/// What a node stands for ("vorn", "workload", "reflex", ...).
using NodeKind = base::SharedText;
/// Family of a relationship ("structural", "continuity", "evidence", "adaptive", "lifecycle").
using RelationshipClass = base::SharedText;
/// Verb of a relationship ("preserves", "acts_on", ...).
using RelationshipKind = base::SharedText;
/// What a lifecycle transition does ("prepare", "cutover", ...).
using TransitionKind = std::string;
/// Kind of a named cycle ("continuity").
using LoopKind = std::string;
/// Which product or mechanism vouches for an element ("manifest", "reflex_program", ...).
using Authority = std::string;
/// Severity of a finding that does not stop the run ("info", "warning").
using DiagnosticSeverity = std::string;
/// Authored role of an observable ("metric", "signal"); thousands of observables name two words.
using ObservableAuthoredKind = base::SharedText;

/// Node kinds the build steps produce.
inline constexpr char kNodeKindVorn[] = "vorn";
inline constexpr char kNodeKindIntent[] = "intent";
inline constexpr char kNodeKindObjective[] = "objective";
inline constexpr char kNodeKindLineage[] = "lineage";
inline constexpr char kNodeKindContinuityState[] = "continuity_state";
inline constexpr char kNodeKindWorkload[] = "workload";
inline constexpr char kNodeKindGPUProfile[] = "gpu_profile";
inline constexpr char kNodeKindGPUClaim[] = "gpu_claim";
inline constexpr char kNodeKindPolicy[] = "policy";
inline constexpr char kNodeKindResource[] = "resource";
inline constexpr char kNodeKindNIC[] = "nic";
inline constexpr char kNodeKindRoCE[] = "roce";
inline constexpr char kNodeKindSecurityBoundary[] = "security_boundary";
inline constexpr char kNodeKindReflex[] = "reflex";
inline constexpr char kNodeKindObservable[] = "observable";
inline constexpr char kNodeKindBaseline[] = "baseline";
inline constexpr char kNodeKindDrift[] = "drift";
inline constexpr char kNodeKindLifecycleState[] = "lifecycle_state";
inline constexpr char kNodeKindGeneration[] = "generation";
/// Read by perspectives, never produced by a build step.
inline constexpr char kNodeKindStorage[] = "storage";

/// Relationship classes.
inline constexpr char kRelationshipClassStructural[] = "structural";
inline constexpr char kRelationshipClassContinuity[] = "continuity";
inline constexpr char kRelationshipClassEvidence[] = "evidence";
inline constexpr char kRelationshipClassAdaptive[] = "adaptive";
inline constexpr char kRelationshipClassLifecycle[] = "lifecycle";
/// Read by perspectives, never produced by a build step.
inline constexpr char kRelationshipClassProof[] = "proof";

/// Relationship kinds the build steps produce.
inline constexpr char kRelationshipKindPreserves[] = "preserves";
inline constexpr char kRelationshipKindPreservesLineage[] = "preserves_lineage";
inline constexpr char kRelationshipKindConstrainedBy[] = "constrained_by";
inline constexpr char kRelationshipKindParticipatesIn[] = "participates_in";
inline constexpr char kRelationshipKindClaims[] = "claims";
inline constexpr char kRelationshipKindPrefers[] = "prefers";
inline constexpr char kRelationshipKindAccepts[] = "accepts";
inline constexpr char kRelationshipKindSharesWith[] = "shares_with";
inline constexpr char kRelationshipKindBinds[] = "binds";
inline constexpr char kRelationshipKindDependsOn[] = "depends_on";
inline constexpr char kRelationshipKindProtectedBy[] = "protected_by";
inline constexpr char kRelationshipKindIsolatedFrom[] = "isolated_from";
inline constexpr char kRelationshipKindActsOn[] = "acts_on";
inline constexpr char kRelationshipKindComparedAgainst[] = "compared_against";
inline constexpr char kRelationshipKindDerives[] = "derives";
inline constexpr char kRelationshipKindTriggers[] = "triggers";
inline constexpr char kRelationshipKindClosesWith[] = "closes_with";
/// Read by perspectives, never produced by a build step.
inline constexpr char kRelationshipKindIndicatesDrift[] = "indicates_drift";
inline constexpr char kRelationshipKindBounds[] = "bounds";
inline constexpr char kRelationshipKindVerifies[] = "verifies";

/// Transition kinds.
inline constexpr char kTransitionKindIgnition[] = "ignition";
inline constexpr char kTransitionKindPrepare[] = "prepare";
inline constexpr char kTransitionKindReadiness[] = "readiness";
inline constexpr char kTransitionKindCutover[] = "cutover";
inline constexpr char kTransitionKindAcceptance[] = "acceptance";
inline constexpr char kTransitionKindMovement[] = "movement";
inline constexpr char kTransitionKindScoped[] = "scoped";
inline constexpr char kTransitionKindDecay[] = "decay";
inline constexpr char kTransitionKindGC[] = "gc";
inline constexpr char kTransitionKindRollback[] = "rollback";
inline constexpr char kTransitionKindHold[] = "hold";
inline constexpr char kTransitionKindRecovery[] = "recovery";

/// Loop kinds; only continuity is produced.
inline constexpr char kLoopKindContinuity[] = "continuity";
inline constexpr char kLoopKindAdaptation[] = "adaptation";
inline constexpr char kLoopKindRecovery[] = "recovery";
inline constexpr char kLoopKindObjectivePreservation[] = "objective_preservation";

/// Diagnostic severities.
inline constexpr char kDiagnosticSeverityInfo[] = "info";
inline constexpr char kDiagnosticSeverityWarning[] = "warning";

/// Observable roles.
inline constexpr char kObservableAuthoredKindMetric[] = "metric";
inline constexpr char kObservableAuthoredKindSignal[] = "signal";

/// One authored role of an observable node, with the proof of the entry that gave it (mostly
/// the node's own proof, shared).
struct ObservableAuthoredMembership {
  ObservableAuthoredKind Kind;
  SharedProof Proof;

  bool operator==(const ObservableAuthoredMembership&) const = default;
};

/// The identity of the described Vorn, the manifest's fields trimmed.
struct ProjectionVorn {
  std::string Name;
  std::string Intent;
  std::string Zone;
  std::string Role;
  std::string Lineage;
  std::string Continuity;

  bool operator==(const ProjectionVorn&) const = default;
};

/// An element's integer identity: a node's is its position in the projection's node list,
/// given once when it is appended. Passes over the graph index arrays by it and read the
/// identifier texts only to print them.
using ElementID = uint32_t;
/// The identity of an element that is not (yet) in the graph.
inline constexpr ElementID kNoElement = UINT32_MAX;

/// A node of the graph.
struct Node {
  base::SharedText ID;
  NodeKind Kind;
  base::SharedText Name;
  base::SharedText Summary;
  SharedProof Proof;
  SemanticFieldList Semantics;
  /// Held out of line: only observables have any, and a large graph's nodes are mostly others.
  base::SharedList<ObservableAuthoredMembership> ObservableAuthoredMemberships;

  bool operator==(const Node&) const = default;
};

/// A directed relationship between two nodes.
struct Relationship {
  base::SharedText ID;
  RelationshipClass Class;
  RelationshipKind Kind;
  base::SharedText From;
  base::SharedText To;
  base::SharedText Summary;
  SharedProof Proof;
  /// The nodes `From` and `To` name, set when the relationship is appended (or, for an end
  /// appended later, when the build completes); kNoElement while unknown. They follow from the
  /// texts, so they take no part in comparing relationships; a reader checks an end against
  /// its text (projectionEndNode) before trusting it, since the lists are public.
  ElementID FromID = kNoElement;
  ElementID ToID = kNoElement;

  friend bool operator==(const Relationship& a, const Relationship& b) {
    return a.ID == b.ID && a.Class == b.Class && a.Kind == b.Kind && a.From == b.From && a.To == b.To &&
           a.Summary == b.Summary && a.Proof == b.Proof;
  }
};

/// An authored bound on entering a transition.
struct TransitionBound {
  std::string ID;
  std::string Bound;
  std::string SemanticTarget;
  std::string Summary;
  projection::Proof Proof;
  SemanticFieldList Semantics;

  bool operator==(const TransitionBound&) const = default;
};

/// A lifecycle transition between two lifecycle or generation nodes.
struct Transition {
  std::string ID;
  std::string From;
  std::string To;
  TransitionKind Kind;
  std::string Summary;
  projection::Proof Proof;
  SemanticFieldList Semantics;
  std::vector<std::string> Triggers;
  std::vector<TransitionBound> Bounds;

  bool operator==(const Transition&) const = default;
};

/// A named cycle over nodes and transitions.
struct Loop {
  std::string ID;
  LoopKind Kind;
  std::vector<std::string> Members;
  std::string Summary;
  projection::Proof Proof;

  bool operator==(const Loop&) const = default;
};

/// A finding that does not stop the run.
struct Diagnostic {
  DiagnosticSeverity Severity;
  std::string Code;
  std::string Message;
  projection::Proof Proof;

  bool operator==(const Diagnostic&) const = default;
};

/// Positions of elements by exact identifier, kept beside an ordered list. It is a cache: it
/// indexes the list's tail lazily, verifies every hit and re-indexes when the list shrank or a
/// hit went stale, so the lists stay plain public vectors that tests may edit. It keeps only
/// each identifier's hash and position, never a copy of the text.
class ProjectionIDIndex {
 public:
  /// The position of an identifier no element has.
  static constexpr size_t npos = static_cast<size_t>(-1);

  /// Position of the first element of `list` whose `ID` is exactly `id`, else npos.
  template <typename T>
  size_t find(const std::vector<T>& list, std::string_view id) {
    return findBy(list.size(), id, [&list](size_t i) -> std::string_view { return list[i].ID; });
  }
  /// Position of the first text of `list` equal to `text`, else npos.
  size_t findText(const std::vector<std::string>& list, std::string_view text) {
    return findBy(list.size(), text, [&list](size_t i) -> std::string_view { return list[i]; });
  }
  /// Forgets everything indexed.
  void clear() {
    slots_.clear();
    indexed_ = 0;
  }

 private:
  // Positions, not pointers or views: the list is a public vector that may reallocate or be
  // edited between lookups, so an element's identifier is read afresh through the list. Half a
  // hash and a 32-bit position keep a slot at 8 bytes: the relationship index of a large graph
  // then stays within a core's cache while the model resolves every reference through it.
  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;
  };

  template <typename IDAt>
  size_t findBy(size_t size, std::string_view id, const IDAt& idAt) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (size < indexed_) clear();
      for (; indexed_ < size; ++indexed_) {
        // The first element with an identifier keeps it.
        const std::string_view indexed = idAt(indexed_);
        slots_.insert(Slot{static_cast<uint32_t>(idHash(indexed)), static_cast<uint32_t>(indexed_)},
                      [&](const Slot& slot) { return idAt(slot.position) == indexed; });
      }
      bool stale = false;
      const Slot* hit = slots_.find(idHash(id), [&](const Slot& slot) {
        const std::string_view held = idAt(slot.position);
        if (held == id) return true;
        // Another identifier with the same half hash is no reason to index afresh (at a hundred
        // thousand elements that happens a few times a run, and each time cost a whole pass);
        // an element whose identifier changed since it was indexed is.
        if (static_cast<uint32_t>(idHash(held)) != slot.hash) stale = true;
        return false;
      });
      if (hit != nullptr) return hit->position;
      if (!stale) return npos;
      clear();
    }
    return npos;
  }

  IDSlots<Slot> slots_;
  size_t indexed_ = 0;
};

/// Cuts the identifiers and names of the elements appended from a few large chunks (see
/// base::SharedTextSlab): tens of thousands of short texts made once and kept as long as the graph.
/// A copy starts a slab of its own.
class ElementTextSlab {
 public:
  ElementTextSlab() = default;
  ElementTextSlab(const ElementTextSlab&) {}
  ElementTextSlab(ElementTextSlab&&) noexcept = default;
  ElementTextSlab& operator=(const ElementTextSlab&) { return *this; }
  ElementTextSlab& operator=(ElementTextSlab&&) noexcept = default;

  /// A text with these bytes, cut from the slab.
  base::SharedText make(std::string_view text) {
    if (slab_ == nullptr) slab_ = std::make_unique<base::SharedTextSlab>();
    return slab_->make(text);
  }
  /// Lets go of the chunk being cut; the texts cut keep theirs.
  void release() { slab_.reset(); }

 private:
  std::unique_ptr<base::SharedTextSlab> slab_;
};

/// The caches behind the element operations; never part of a projection's value.
struct ProjectionLookup {
  ProjectionIDIndex Nodes;
  ProjectionIDIndex Relationships;
  ProjectionIDIndex Transitions;
  ProjectionIDIndex Loops;
  /// Per transition position: its triggers and its bounds, with the transition ID they index.
  struct TransitionMembers {
    std::string TransitionID;
    ProjectionIDIndex Triggers;
    ProjectionIDIndex Bounds;
  };
  std::unordered_map<size_t, TransitionMembers> TransitionMemberIndexes;
  /// One text per distinct identifier, kind, class and endpoint of the nodes and relationships
  /// added: tens of thousands of elements name a few dozen words, and a relationship's ends
  /// name nodes.
  base::SharedTextPool ElementTexts;
  /// Where the identifiers and names of the elements appended are cut from.
  ElementTextSlab ElementIDs;
};

/// The accepted execution projection: nodes, relationships, transitions, loops and diagnostics,
/// each list in order of addition; every element carries a proof.
struct VornExecutionProjection {
  ProjectionVorn Vorn;
  std::vector<base::SharedText> SemanticOrder;
  std::vector<Node> Nodes;
  std::vector<Relationship> Relationships;
  std::vector<Transition> Transitions;
  std::vector<Loop> Loops;
  std::vector<Diagnostic> Diagnostics;

  /// Identifier indexes used by the element operations (a cache, not part of the value).
  mutable ProjectionLookup Lookup;

  /// Compares the graph itself, never the caches.
  friend bool operator==(const VornExecutionProjection& a, const VornExecutionProjection& b) {
    return a.Vorn == b.Vorn && a.SemanticOrder == b.SemanticOrder && a.Nodes == b.Nodes &&
           a.Relationships == b.Relationships && a.Transitions == b.Transitions && a.Loops == b.Loops &&
           a.Diagnostics == b.Diagnostics;
  }
};

// ---- Identifiers ----

/// One identifier part: trimmed, lower-cased, blanks, "/" and ":" as "-", runs of "-" collapsed,
/// "-" and white space trimmed from both ends.
std::string normalizeProjectionIDPart(std::string_view text);
/// Appends normalizeProjectionIDPart(text) to `out`, for a caller writing an identifier in a
/// buffer it keeps.
void appendProjectionIDPart(std::string& out, std::string_view text);

/// The identifier of an element: the normalised kind and parts, empty ones dropped, joined by ":".
std::string projectionID(std::string_view kind, std::initializer_list<std::string_view> parts);
/// The same over a list of parts.
std::string projectionIDFromParts(std::string_view kind, const std::vector<std::string>& parts);
/// projectionID written over `out`: a step that only looks elements up reuses one buffer.
void assignProjectionID(std::string& out, std::string_view kind, std::initializer_list<std::string_view> parts);

/// Whether two semantic tokens agree ignoring case, "-", "_", spaces and surrounding blanks;
/// false when the first is blank.
bool equalProjectionSemanticToken(std::string_view a, std::string_view b);

// ---- Element operations ----

/// Appends a node with a non-blank ID and records its ID in SemanticOrder; no duplicate check.
void appendProjectionNode(VornExecutionProjection& projection, Node node);
/// The same for a node whose identifier and name are `id` and `name` (its own are set from them).
void appendProjectionNode(VornExecutionProjection& projection, std::string_view id, std::string_view name, Node node);
/// Appends a relationship whose ID, From and To are non-blank; no duplicate check. Its ends'
/// ids are those of the nodes already present with exactly those identifiers: an id given with
/// the relationship is kept when the node there has the end's identifier (a step that found the
/// node says so without a second lookup), and looked up afresh otherwise.
void appendProjectionRelationship(VornExecutionProjection& projection, Relationship relationship);
/// The same for a relationship whose identifier is `id` (its ID is set from it).
void appendProjectionRelationship(VornExecutionProjection& projection, std::string_view id, Relationship relationship);
/// Gives every relationship end the id of the node it names where it has none or a stale one:
/// a relationship may be appended before the node it ends at.
void resolveProjectionElementIDs(VornExecutionProjection& projection);

/// The position of the first node whose ID is exactly `id` (no trimming), else kNoElement.
ElementID projectionNodeExactPosition(const VornExecutionProjection& projection, std::string_view id);
/// The position of the first node whose ID is exactly `text`, tried first at `id` (an end's
/// recorded id); kNoElement when no node has that identifier. Inline: every pass over the
/// relationships asks it of both ends, and nearly always the recorded id holds.
inline ElementID projectionNodeIDOf(const VornExecutionProjection& projection, ElementID id,
                                    const base::SharedText& text) {
  // An end keeps the node's own shared text, so the check is mostly one comparison of pointers.
  // The id was the first node with the text when recorded; in a graph whose identifiers are
  // distinct, as its integrity requires, it stays so. An unknown or stale id is looked up afresh.
  if (id < projection.Nodes.size() && projection.Nodes[id].ID == text) return id;
  return projectionNodeExactPosition(projection, text);
}
/// An end of a relationship about to be appended, named by `id`: the node's own identifier and
/// position when a node has exactly that identifier, else a copy of `id` and kNoElement. `at`,
/// the position of the first node with identifier `id` when the caller found it, is tried first.
void setProjectionRelationshipEnd(const VornExecutionProjection& projection, std::string_view id,
                                  base::SharedText& end, ElementID& position, ElementID at = kNoElement);
/// The node a relationship starts at, else kNoElement.
inline ElementID projectionFromID(const VornExecutionProjection& projection, const Relationship& relationship) {
  return projectionNodeIDOf(projection, relationship.FromID, relationship.From);
}
/// The node a relationship ends at, else kNoElement.
inline ElementID projectionToID(const VornExecutionProjection& projection, const Relationship& relationship) {
  return projectionNodeIDOf(projection, relationship.ToID, relationship.To);
}

/// Whether some node's ID equals the trimmed identifier; false when blank.
bool projectionHasNode(const VornExecutionProjection& projection, std::string_view id);
/// The position of the first node whose ID equals the trimmed identifier; kNoElement when blank
/// or when there is none.
ElementID projectionNodePosition(const VornExecutionProjection& projection, std::string_view id);
/// Whether some relationship's ID equals the trimmed identifier; false when blank.
bool projectionHasRelationship(const VornExecutionProjection& projection, std::string_view id);
/// Whether some transition's ID equals the trimmed identifier; false when blank.
bool projectionHasTransition(const VornExecutionProjection& projection, std::string_view id);
/// Whether some loop's ID equals the trimmed identifier; false when blank.
bool projectionHasLoop(const VornExecutionProjection& projection, std::string_view id);
/// Whether every identifier names a transition; false for an empty list.
bool projectionHasAllTransitions(const VornExecutionProjection& projection, const std::vector<std::string>& ids);

/// The first node whose ID equals `id` exactly (no trimming), else nullptr.
const Node* projectionNodeByID(const VornExecutionProjection& projection, std::string_view id);
/// The same, for changing the node in place.
Node* projectionNodeByID(VornExecutionProjection& projection, std::string_view id);
/// The first node whose ID equals the trimmed `id`, for changing it in place; nullptr when blank.
Node* projectionNodeMutable(VornExecutionProjection& projection, std::string_view id);

/// Adds the node, or merges it into the node with exactly its ID; nothing for a blank ID.
void appendProjectionNodeIfMissing(VornExecutionProjection& projection, Node node);
/// The same for a node whose identifier and name are `id` and `name`: they are kept for the
/// graph only when the node is added. The position of the node added or merged into;
/// kNoElement for a blank ID.
ElementID appendProjectionNodeIfMissing(VornExecutionProjection& projection, std::string_view id,
                                        std::string_view name, Node node);
/// Merges `incoming` into `existing` in place: the first maker fixes kind, name and proof.
void mergeProjectionNode(Node& existing, const Node& incoming);
/// The existing fields with the new ones merged in: an existing key keeps its place and fills
/// only its blanks; new keys follow in order of first appearance. Linear in both lists.
std::vector<SemanticField> mergeProjectionSemanticFields(std::vector<SemanticField> existing,
                                                         const std::vector<SemanticField>& incoming);
/// The same merge taking the new fields over instead of copying them.
std::vector<SemanticField> mergeProjectionSemanticFields(std::vector<SemanticField> existing,
                                                         std::vector<SemanticField>&& incoming);
/// Adds the relationship unless its ID is blank or already present.
void appendProjectionRelationshipIfMissing(VornExecutionProjection& projection, Relationship relationship);
/// The same for a relationship whose identifier is `id` (its ID is set from it): the identifier
/// is kept for the graph only when the relationship is added.
void appendProjectionRelationshipIfMissing(VornExecutionProjection& projection, std::string_view id,
                                           Relationship relationship);
/// Adds the transition unless its ID, From or To is blank or its ID is already present.
void appendProjectionTransitionIfMissing(VornExecutionProjection& projection, Transition transition);
/// Adds the loop unless its ID is blank or already present.
void appendProjectionLoopIfMissing(VornExecutionProjection& projection, Loop loop);
/// Adds a reflex identifier to the triggers of the transition with exactly that ID, once.
void appendTransitionTriggerIfMissing(VornExecutionProjection& projection, std::string_view transitionID,
                                      std::string_view triggerID);
/// Adds a bound to the transition with exactly that ID unless a bound with its ID is there.
void appendTransitionBoundIfMissing(VornExecutionProjection& projection, std::string_view transitionID,
                                    TransitionBound bound);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_PROJECTION_H_
