/*
 * Cuts a perspective out of a projection: nodes that suit the asked kind become seeds, and what
 * can be reached from them over relationships, transitions and loops is gathered.
 * BuildProjectionPerspective checks integrity, picks the seeds, runs a PerspectiveClosure and
 * sorts its four sets into the result. The closure first indexes which elements mention which
 * identifier, then drains a list of pending texts, so its getters hold results only after run. It
 * keeps views, so the projection and the seed strings must outlive it unchanged.
 */
#include "projection/projection_perspective.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/id_table.h"
#include "projection/integrity.h"

namespace vorn::projection {

namespace {

// Kinds are compared as exact text. A node may seed more than one perspective: an objective whose
// trimmed source path starts with the economics prefix serves both the objective and the economics
// perspective.
bool seedQualifies(std::string_view kind, const Node& node) {
  auto is = [&node](std::initializer_list<std::string_view> kinds) {
    return std::find(kinds.begin(), kinds.end(), node.Kind) != kinds.end();
  };
  if (kind == kPerspectiveKindPolicy) return is({kNodeKindPolicy});
  if (kind == kPerspectiveKindReflex) return is({kNodeKindReflex});
  if (kind == kPerspectiveKindEvidence) return is({kNodeKindObservable, kNodeKindBaseline, kNodeKindDrift});
  if (kind == kPerspectiveKindSecurity) return is({kNodeKindSecurityBoundary});
  if (kind == kPerspectiveKindWorkload) return is({kNodeKindWorkload});
  if (kind == kPerspectiveKindObjective) return is({kNodeKindObjective});
  if (kind == kPerspectiveKindResources) {
    return is({kNodeKindResource, kNodeKindGPUProfile, kNodeKindGPUClaim, kNodeKindNIC, kNodeKindRoCE,
               kNodeKindStorage});
  }
  if (kind == kPerspectiveKindEconomics) {
    // The kind test comes first, so the proof is read for objective nodes only.
    return is({kNodeKindObjective}) &&
           base::startsWith(base::trimSpace(node.Proof->SourcePath), "Manifest.Objectives.Economics.");
  }
  if (kind == kPerspectiveKindLifecycle) return is({kNodeKindLifecycleState, kNodeKindGeneration});
  if (kind == kPerspectiveKindContinuity) return is({kNodeKindContinuityState, kNodeKindLineage});
  return false;
}

// Holds the same ten kinds that seedQualifies branches on, and the two must grow together: a kind
// missing here is refused as unsupported, one missing there yields an empty perspective.
bool isPerspectiveKind(std::string_view kind) {
  static constexpr std::string_view kKinds[] = {
      kPerspectiveKindPolicy,    kPerspectiveKindReflex,    kPerspectiveKindEvidence, kPerspectiveKindSecurity,
      kPerspectiveKindWorkload,  kPerspectiveKindObjective, kPerspectiveKindResources, kPerspectiveKindEconomics,
      kPerspectiveKindLifecycle, kPerspectiveKindContinuity};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

/// The members of an identifier set, trimmed, blanks dropped, sorted by bytes. Members that
/// differ only in surrounding white space stay separate entries.
std::vector<std::string> sortedProjectionIDSet(const std::vector<std::string_view>& set) {
  std::vector<std::string_view> trimmed;
  trimmed.reserve(set.size());
  for (std::string_view member : set) {
    std::string_view t = base::trimSpace(member);
    if (!t.empty()) trimmed.push_back(t);
  }
  // Views are sorted first and strings made once at the end. The members "b", " a ", "" and "a"
  // give "a", "a", "b".
  std::sort(trimmed.begin(), trimmed.end());
  return std::vector<std::string>(trimmed.begin(), trimmed.end());
}

/// The position of the first transition whose ID equals the trimmed identifier; none when blank.
const Transition* transitionByTrimmedID(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return nullptr;
  // Lookup is mutable, so this search may extend the index even though the projection is const.
  size_t position = projection.Lookup.Transitions.find(projection.Transitions, trimmed);
  // The pointer must point into projection.Transitions itself, because takeLoop turns it back into
  // a position by subtraction.
  return position == ProjectionIDIndex::npos ? nullptr : &projection.Transitions[position];
}

/// Texts taken once each, remembered in order of taking.
class TakenTexts {
 public:
  // True only the first time a text is given, which tells the caller to follow it further. The
  // list holds views, so the text's storage must outlast this object.
  bool insert(std::string_view text) {
    if (!seen_.insert(text, 0).second) return false;
    list_.push_back(text);
    return true;
  }
  const std::vector<std::string_view>& list() const { return list_; }

 private:
  IDTable seen_;
  std::vector<std::string_view> list_;
};

/// The closure of the seeds over relationships, transitions and loops. Each element is taken
/// at most once, from an index of which elements mention which identifier, so the cost is linear
/// in the projection's size; the result equals repeating whole passes until nothing changes.
class PerspectiveClosure {
 public:
  explicit PerspectiveClosure(const VornExecutionProjection& projection) : projection_(projection) {
    const auto& relationships = projection.Relationships;
    for (size_t i = 0; i < relationships.size(); ++i) {
      // Both ends are indexed, so the closure crosses a relationship in either direction. When
      // From and To are the same text the position is added twice, and the taken flag makes the
      // second visit do nothing.
      relationshipsByNode_.add(relationships[i].From, static_cast<uint32_t>(i));
      relationshipsByNode_.add(relationships[i].To, static_cast<uint32_t>(i));
    }
    relationshipsByNode_.seal();
    const auto& transitions = projection.Transitions;
    for (size_t i = 0; i < transitions.size(); ++i) {
      transitionsByNode_.add(transitions[i].From, static_cast<uint32_t>(i));
      transitionsByNode_.add(transitions[i].To, static_cast<uint32_t>(i));
      // Triggers count like ends: reaching a triggering node brings in the transition, and taking
      // the transition brings in its triggering nodes.
      for (const auto& trigger : transitions[i].Triggers) transitionsByNode_.add(trigger, static_cast<uint32_t>(i));
    }
    transitionsByNode_.seal();
    const auto& loops = projection.Loops;
    for (size_t i = 0; i < loops.size(); ++i) {
      for (const auto& member : loops[i].Members) loopsByMember_.add(member, static_cast<uint32_t>(i));
    }
    loopsByMember_.seal();
    relationshipTaken_.assign(relationships.size(), false);
    transitionTaken_.assign(transitions.size(), false);
    loopTaken_.assign(loops.size(), false);
  }

  void run(const std::vector<std::string>& seeds) {
    for (const auto& seed : seeds) addNode(seed);
    // The closure is the same whatever order the pending texts are met in.
    while (!pending_.empty()) {
      // Copied out before the pop, since the entry is gone afterwards and the take functions push
      // new ones. With seed a, a relationship from a to b and a loop listing b, popping a takes
      // the relationship and pushes b, and popping b takes the loop.
      auto [text, isNode] = pending_.back();
      pending_.pop_back();
      // A transition's identifier leads on only to loops; its ends and triggers are queued by
      // takeTransition.
      if (isNode) {
        for (uint32_t i : relationshipsByNode_.positionsOf(text)) takeRelationship(i);
        for (uint32_t i : transitionsByNode_.positionsOf(text)) takeTransition(i);
      }
      // A loop is taken when any member is a node or a transition of the closure.
      for (uint32_t i : loopsByMember_.positionsOf(text)) takeLoop(i);
    }
  }

  const std::vector<std::string_view>& nodes() const { return nodes_.list(); }
  const std::vector<std::string_view>& relationships() const { return relationships_.list(); }
  const std::vector<std::string_view>& transitions() const { return transitions_.list(); }
  const std::vector<std::string_view>& loops() const { return loops_.list(); }

 private:
  // Only a new identifier is queued, so the run ends even when relationships form a cycle.
  void addNode(std::string_view id) {
    if (nodes_.insert(id)) pending_.emplace_back(id, true);
  }
  void addTransitionText(std::string_view id) {
    if (transitions_.insert(id)) pending_.emplace_back(id, false);
  }

  // Taken flags go by position, not by ID, so relationships sharing an ID are each followed while
  // the ID is listed once.
  void takeRelationship(size_t i) {
    if (relationshipTaken_[i]) return;
    relationshipTaken_[i] = true;
    const Relationship& relationship = projection_.Relationships[i];
    relationships_.insert(relationship.ID);
    addNode(relationship.From);
    addNode(relationship.To);
  }

  void takeTransition(size_t i) {
    if (transitionTaken_[i]) return;
    transitionTaken_[i] = true;
    const Transition& transition = projection_.Transitions[i];
    addTransitionText(transition.ID);
    addNode(transition.From);
    addNode(transition.To);
    for (const auto& trigger : transition.Triggers) addNode(trigger);
  }

  void takeLoop(size_t i) {
    if (loopTaken_[i]) return;
    loopTaken_[i] = true;
    const Loop& loop = projection_.Loops[i];
    loops_.insert(loop.ID);
    for (const auto& member : loop.Members) {
      // A member naming both a node and a transition counts as the node. One naming neither adds
      // nothing, though the loop itself stays listed.
      if (projectionHasNode(projection_, member)) {
        addNode(member);
      } else if (const Transition* transition = transitionByTrimmedID(projection_, member)) {
        // The member's own spelling is queued beside the transition's ID, so other loops listing
        // that spelling are met too.
        addTransitionText(member);
        takeTransition(static_cast<size_t>(transition - projection_.Transitions.data()));
      }
    }
  }

  const VornExecutionProjection& projection_;
  IDPositionLists relationshipsByNode_;
  IDPositionLists transitionsByNode_;
  IDPositionLists loopsByMember_;
  std::vector<bool> relationshipTaken_;
  std::vector<bool> transitionTaken_;
  std::vector<bool> loopTaken_;
  TakenTexts nodes_;
  TakenTexts relationships_;
  TakenTexts transitions_;
  TakenTexts loops_;
  // The flag is true for a node's identifier and false for a transition's; one text may be queued
  // once as each.
  std::vector<std::pair<std::string_view, bool>> pending_;
};

}  // namespace

// Seeds come in byte order, whatever order the nodes were added in. An unsupported kind is an
// error, while a supported kind with no matching node gives an empty list.
base::Result<std::vector<std::string>> perspectiveSeedNodes(const VornExecutionProjection& projection,
                                                            std::string_view kind) {
  if (!isPerspectiveKind(kind)) {
    return base::errorf("projection cross-perspective integrity: unsupported perspective %q", kind);
  }
  std::vector<std::string> seeds;
  for (const auto& node : projection.Nodes) {
    if (seedQualifies(kind, node)) seeds.push_back(node.ID.str());
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

base::Result<ProjectionPerspective> BuildProjectionPerspective(const VornExecutionProjection* projection,
                                                               std::string_view kind) {
  VORN_CHECK(ValidateCrossPerspectiveIntegrity(projection));
  VORN_TRY(auto seeds, perspectiveSeedNodes(*projection, kind));
  ProjectionPerspective perspective;
  perspective.Kind = PerspectiveKind(kind);
  // Copied rather than moved, because the closure below still reads these strings and keeps views
  // of them.
  perspective.SeedNodeIDs = seeds;
  if (seeds.empty()) return perspective;

  PerspectiveClosure closure(*projection);
  closure.run(seeds);
  // The seeds are among these nodes, since run adds them first.
  perspective.NodeIDs = sortedProjectionIDSet(closure.nodes());
  perspective.RelationshipIDs = sortedProjectionIDSet(closure.relationships());
  perspective.TransitionIDs = sortedProjectionIDSet(closure.transitions());
  perspective.LoopIDs = sortedProjectionIDSet(closure.loops());
  return perspective;
}

}  // namespace vorn::projection
