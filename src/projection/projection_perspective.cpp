#include "projection/projection_perspective.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "projection/integrity.h"

namespace vorn::projection {

namespace {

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
    return is({kNodeKindObjective}) &&
           base::startsWith(base::trimSpace(node.Proof.SourcePath), "Manifest.Objectives.Economics.");
  }
  if (kind == kPerspectiveKindLifecycle) return is({kNodeKindLifecycleState, kNodeKindGeneration});
  if (kind == kPerspectiveKindContinuity) return is({kNodeKindContinuityState, kNodeKindLineage});
  return false;
}

bool isPerspectiveKind(std::string_view kind) {
  static constexpr std::string_view kKinds[] = {
      kPerspectiveKindPolicy,    kPerspectiveKindReflex,    kPerspectiveKindEvidence, kPerspectiveKindSecurity,
      kPerspectiveKindWorkload,  kPerspectiveKindObjective, kPerspectiveKindResources, kPerspectiveKindEconomics,
      kPerspectiveKindLifecycle, kPerspectiveKindContinuity};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

/// The members of an identifier set, trimmed, blanks dropped, sorted by bytes. Members that
/// differ only in surrounding white space stay separate entries.
std::vector<std::string> sortedProjectionIDSet(const std::unordered_set<std::string_view>& set) {
  std::vector<std::string> ids;
  ids.reserve(set.size());
  for (std::string_view member : set) {
    std::string_view trimmed = base::trimSpace(member);
    if (!trimmed.empty()) ids.emplace_back(trimmed);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

/// The position of the first transition whose ID equals the trimmed identifier; none when blank.
const Transition* transitionByTrimmedID(const VornExecutionProjection& projection, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return nullptr;
  size_t position = projection.Lookup.Transitions.find(projection.Transitions, trimmed);
  return position == ProjectionIDIndex::npos ? nullptr : &projection.Transitions[position];
}

/// The closure of the seeds over relationships, transitions and loops. Each element is taken
/// at most once, from an index of which elements mention which identifier, so the cost is linear
/// in the projection's size; the result equals repeating whole passes until nothing changes.
class PerspectiveClosure {
 public:
  explicit PerspectiveClosure(const VornExecutionProjection& projection) : projection_(projection) {
    const auto& relationships = projection.Relationships;
    for (size_t i = 0; i < relationships.size(); ++i) {
      relationshipsByNode_[relationships[i].From].push_back(i);
      relationshipsByNode_[relationships[i].To].push_back(i);
    }
    const auto& transitions = projection.Transitions;
    for (size_t i = 0; i < transitions.size(); ++i) {
      transitionsByNode_[transitions[i].From].push_back(i);
      transitionsByNode_[transitions[i].To].push_back(i);
      for (const auto& trigger : transitions[i].Triggers) transitionsByNode_[trigger].push_back(i);
    }
    const auto& loops = projection.Loops;
    for (size_t i = 0; i < loops.size(); ++i) {
      for (const auto& member : loops[i].Members) loopsByMember_[member].push_back(i);
    }
    relationshipTaken_.assign(relationships.size(), false);
    transitionTaken_.assign(transitions.size(), false);
    loopTaken_.assign(loops.size(), false);
  }

  void run(const std::vector<std::string>& seeds) {
    for (const auto& seed : seeds) addNode(seed);
    while (!pending_.empty()) {
      auto [text, isNode] = pending_.front();
      pending_.pop_front();
      if (isNode) {
        for (size_t i : lookup(relationshipsByNode_, text)) takeRelationship(i);
        for (size_t i : lookup(transitionsByNode_, text)) takeTransition(i);
      }
      // A loop is taken when any member is a node or a transition of the closure.
      for (size_t i : lookup(loopsByMember_, text)) takeLoop(i);
    }
  }

  const std::unordered_set<std::string_view>& nodes() const { return nodes_; }
  const std::unordered_set<std::string_view>& relationships() const { return relationships_; }
  const std::unordered_set<std::string_view>& transitions() const { return transitions_; }
  const std::unordered_set<std::string_view>& loops() const { return loops_; }

 private:
  using Index = std::unordered_map<std::string_view, std::vector<size_t>>;

  static const std::vector<size_t>& lookup(const Index& index, std::string_view text) {
    static const std::vector<size_t> kNone;
    auto it = index.find(text);
    return it == index.end() ? kNone : it->second;
  }

  void addNode(std::string_view id) {
    if (nodes_.insert(id).second) pending_.emplace_back(id, true);
  }
  void addTransitionText(std::string_view id) {
    if (transitions_.insert(id).second) pending_.emplace_back(id, false);
  }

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
      if (projectionHasNode(&projection_, member)) {
        addNode(member);
      } else if (const Transition* transition = transitionByTrimmedID(projection_, member)) {
        addTransitionText(member);
        takeTransition(static_cast<size_t>(transition - projection_.Transitions.data()));
      }
    }
  }

  const VornExecutionProjection& projection_;
  Index relationshipsByNode_;
  Index transitionsByNode_;
  Index loopsByMember_;
  std::vector<bool> relationshipTaken_;
  std::vector<bool> transitionTaken_;
  std::vector<bool> loopTaken_;
  std::unordered_set<std::string_view> nodes_;
  std::unordered_set<std::string_view> relationships_;
  std::unordered_set<std::string_view> transitions_;
  std::unordered_set<std::string_view> loops_;
  std::deque<std::pair<std::string_view, bool>> pending_;
};

}  // namespace

base::Result<std::vector<std::string>> perspectiveSeedNodes(const VornExecutionProjection* projection,
                                                            std::string_view kind) {
  if (projection == nullptr) return base::Error("projection cross-perspective integrity: projection is nil");
  if (!isPerspectiveKind(kind)) {
    return base::errorf("projection cross-perspective integrity: unsupported perspective %q", kind);
  }
  std::vector<std::string> seeds;
  for (const auto& node : projection->Nodes) {
    if (seedQualifies(kind, node)) seeds.push_back(node.ID);
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

base::Result<ProjectionPerspective> BuildProjectionPerspective(const VornExecutionProjection* projection,
                                                               std::string_view kind) {
  VORN_CHECK(ValidateCrossPerspectiveIntegrity(projection));
  VORN_TRY(auto seeds, perspectiveSeedNodes(projection, kind));
  ProjectionPerspective perspective;
  perspective.Kind = PerspectiveKind(kind);
  perspective.SeedNodeIDs = seeds;
  if (seeds.empty()) return perspective;

  PerspectiveClosure closure(*projection);
  closure.run(seeds);
  perspective.NodeIDs = sortedProjectionIDSet(closure.nodes());
  perspective.RelationshipIDs = sortedProjectionIDSet(closure.relationships());
  perspective.TransitionIDs = sortedProjectionIDSet(closure.transitions());
  perspective.LoopIDs = sortedProjectionIDSet(closure.loops());
  return perspective;
}

}  // namespace vorn::projection
