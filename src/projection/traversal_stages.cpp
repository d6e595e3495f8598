/*
 * Selects nodes, relationships, transitions, loops and diagnostic codes from a projection and
 * packs them into stages. A typical builder takes matching positions from the TraversalIndex, adds
 * identifiers to collectors that trim them and drop blanks and repeats, then empties the
 * collectors into a TraversalStage. Relationship, transition, loop and diagnostic lists are sorted
 * before they are returned, except for the drift stage's relationships. Node lists keep the order
 * of first addition, except in the lifecycle node stage, which sorts them.
 */
#include "projection/traversal_stages.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"

namespace vorn::projection {

namespace {

bool kindIn(TraversalKindSet set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

/// The nodes of a stage, each listed once under its trimmed identifier, in order of first
/// addition. A text that names a node is kept once per node, by a mark at the node's position;
/// any other text once per trimmed text. The index's graph has distinct node identifiers, so
/// either way one trimmed identifier is listed once.
class StageNodeList {
 public:
  // The list keeps references to the index and to its projection's nodes, so both must outlive it.
  explicit StageNodeList(const TraversalIndex& index)
      : nodes_(index.projection().Nodes), index_(index), others_(index.identifierTexts()) {}

  /// Adds the node `text` names exactly (nullptr when it names none) under `text`.
  void append(const Node* node, const base::SharedText& text) {
    assert(node == nullptr || std::string_view(node->ID) == std::string_view(text));
    // With a known node whose identifier is already trimmed, neither trimming nor lookup is
    // needed. An identifier with surrounding space takes the text route instead, because there its
    // trimmed form has to be looked up and may name another node.
    if (node == nullptr || !isTrimmed(node->ID)) {
      append(std::string_view(text));
      return;
    }
    add(*node);
  }
  /// Adds the trimmed identifier unless it is blank or already listed.
  void append(std::string_view text) {
    const std::string_view trimmed = base::trimSpace(text);
    if (trimmed.empty()) return;
    // The lookup uses the trimmed text, so " n1 " and "n1" both lead to node n1 and give one
    // entry.
    const Node* node = index_.nodeByID(trimmed);
    if (node == nullptr) {
      // Listed by text alone; no node can claim the same trimmed text later.
      const size_t before = others_.list().size();
      others_.append(trimmed);
      // Growth of the list shows that the text was new. The size before the call is then the
      // position of the new text, which the entry records so that take() can find it.
      if (others_.list().size() != before) order_.push_back(Entry{kNoElement, before});
      return;
    }
    add(*node);
  }

  /// The identifiers in order of first addition.
  std::vector<base::SharedText> take() {
    // Merges the two sources back into one sequence. If node 3, the text "x" and node 0 were added
    // in that order, the result is the ID of node 3, "x" and the ID of node 0. Each position in
    // the text list belongs to one entry, so its text can be moved out.
    std::vector<base::SharedText> others = others_.take();
    std::vector<base::SharedText> out;
    out.reserve(order_.size());
    for (const Entry& entry : order_) {
      out.push_back(entry.node != kNoElement ? nodes_[entry.node].ID : std::move(others[entry.other]));
    }
    order_.clear();
    // Emptying the marks makes add() set up a fresh row of them if the list is filled again.
    listed_.clear();
    return out;
  }

 private:
  // One listed item. When node is kNoElement, other is a position in the text list; otherwise node
  // is a position in the projection's nodes and other is unused.
  struct Entry {
    ElementID node;
    size_t other;
  };

  // Comparing sizes is enough, because trimming can only shorten a text. A blank identifier counts
  // as not trimmed and so goes to the text route, which drops it.
  static bool isTrimmed(std::string_view id) { return !id.empty() && base::trimSpace(id).size() == id.size(); }

  void add(const Node& node) {
    // No text listed alone names a node, so a node's identifier is listed once.
    assert(!others_.contains(node.ID));
    // The subtraction gives a position only if the node is an element of the projection's own
    // vector; a reference to a copied Node must not be passed in.
    const auto position = static_cast<size_t>(&node - nodes_.data());
    // The marks are allocated at the first node, so a stage that lists none doesn't pay for a row
    // as long as the projection's node list.
    if (listed_.empty()) listed_.assign(nodes_.size(), false);
    if (listed_[position]) return;
    listed_[position] = true;
    order_.push_back(Entry{static_cast<ElementID>(position), 0});
  }

  const std::vector<Node>& nodes_;
  const TraversalIndex& index_;
  std::vector<bool> listed_;
  UniqueProjectionIDs others_;
  std::vector<Entry> order_;
};

/// The five lists of a stage while a builder fills them.
struct StageLists {
  // All five collectors are given the index's identifier texts, so equal identifiers in different
  // lists and stages can share one stored text.
  explicit StageLists(const TraversalIndex& index)
      : nodes(index),
        relationships(index.identifierTexts()),
        transitions(index.identifierTexts()),
        loops(index.identifierTexts()),
        diagnostics(index.identifierTexts()) {}

  StageNodeList nodes;
  UniqueProjectionIDs relationships;
  UniqueProjectionIDs transitions;
  UniqueProjectionIDs loops;
  UniqueProjectionIDs diagnostics;

  // Moves the contents out, leaving the collectors empty: a second call would return a stage with
  // nothing but its kind.
  TraversalStage finish(TraversalStageKind kind) {
    TraversalStage stage;
    stage.Kind = kind;
    stage.NodeIDs = nodes.take();
    stage.RelationshipIDs = relationships.take();
    stage.TransitionIDs = transitions.take();
    stage.LoopIDs = loops.take();
    stage.DiagnosticCodes = diagnostics.take();
    return stage;
  }
};

/// The lists of a stage that lists no nodes.
struct ElementLists {
  // Needs no index, which lets the loop and bound builders work from the projection alone.
  UniqueProjectionIDs transitions;
  UniqueProjectionIDs loops;
  UniqueProjectionIDs diagnostics;

  TraversalStage finish(TraversalStageKind kind) {
    TraversalStage stage;
    stage.Kind = kind;
    stage.TransitionIDs = transitions.take();
    stage.LoopIDs = loops.take();
    stage.DiagnosticCodes = diagnostics.take();
    return stage;
  }
};

void sortIDs(std::vector<base::SharedText>& ids) {
  if (ids.size() < 64) {
    std::sort(ids.begin(), ids.end());
    return;
  }
  // A long list is sorted through views of its texts, each compared without reading its handle
  // first, then put in that order.
  std::vector<std::pair<std::string_view, uint32_t>> order;
  order.reserve(ids.size());
  // Each view is paired with its original position. The texts c, a, b sort to (a,1), (b,2), (c,0),
  // and the second loop moves the handles in the order 1, 2, 0.
  for (size_t i = 0; i < ids.size(); ++i) order.emplace_back(ids[i].view(), static_cast<uint32_t>(i));
  std::sort(order.begin(), order.end());
  std::vector<base::SharedText> sorted;
  sorted.reserve(ids.size());
  // Sorting is complete before the first handle is moved, and every position occurs once, so no
  // handle is read after it has been given away.
  for (const auto& [text, at] : order) sorted.push_back(std::move(ids[at]));
  ids = std::move(sorted);
}

/// Takes the relationships at `positions` (ascending) that the predicate accepts: their IDs
/// sorted, their endpoints in order found.
template <typename Accept>
TraversalStage relationshipSelectionStage(const TraversalIndex& index, TraversalStageKind kind,
                                          const TraversalIndex::Positions& positions, const Accept& accept) {
  // Ascending positions make "order found" mean the projection's relationship order. Positions in
  // another order would change the node list, though not the sorted relationship IDs.
  assert(std::is_sorted(positions.begin(), positions.end()));
  StageLists lists(index);
  const std::vector<Relationship>& relationships = index.projection().Relationships;
  for (uint32_t i : positions) {
    if (!accept(i)) continue;
    lists.relationships.append(relationships[i].ID);
    // Each relationship adds its source before its target. With r2 from a to b followed by r1 from
    // b to c, the nodes are a, b, c while the relationships are sorted to r1, r2.
    lists.nodes.append(index.relationshipFrom(i), relationships[i].From);
    lists.nodes.append(index.relationshipTo(i), relationships[i].To);
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.RelationshipIDs);
  return stage;
}

/// Takes every transition of the given kinds, optionally with its triggers after its endpoints.
TraversalStage transitionSelectionStage(const TraversalIndex& index, TraversalStageKind kind,
                                        TraversalKindSet transitionKinds, bool withTriggers) {
  StageLists lists(index);
  for (uint32_t i : index.transitionsOfKinds(transitionKinds)) {
    const Transition& transition = index.projection().Transitions[i];
    lists.transitions.append(transition.ID);
    // Endpoints are passed as text and resolved by the node list, so one that names no node is
    // still listed, under its trimmed text.
    lists.nodes.append(transition.From);
    lists.nodes.append(transition.To);
    if (withTriggers) {
      // Triggers follow the endpoints of their own transition, ahead of the next transition's
      // endpoints. A first transition from a to b with trigger r and a second from b to c give a,
      // b, r, c.
      for (const auto& trigger : transition.Triggers) lists.nodes.append(trigger);
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.TransitionIDs);
  return stage;
}

// Accepts a null node, which is how the index reports an endpoint that names no node.
bool hasKind(const Node* node, std::string_view kind) { return node != nullptr && node->Kind == kind; }

}  // namespace

// Shared insertion step. The pointer whole is set when the caller has a SharedText to reuse and
// null when it has only a view.
void UniqueProjectionIDs::add(std::string_view id, const base::SharedText* whole) {
  const std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty()) return;
  // One hash of the text serves the list's table and the shared pool.
  const size_t hash = base::SharedTextPool::hashOf(trimmed);
  // The slot records the position the text will have once it is pushed, so the push below must
  // follow every successful insertion. It holds just 32 bits of the hash, and different texts can
  // agree in those, so the comparison of the texts themselves decides what is a repeat.
  const Slot fresh{static_cast<uint32_t>(hash), static_cast<uint32_t>(list_.size())};
  if (!slots_.insert(fresh, [&](const Slot& slot) { return list_[slot.position] == trimmed; }).second) return;
  // Equal sizes mean that trimming removed nothing, so the existing text can be reused. Otherwise
  // the trimmed part needs a text of its own.
  if (whole != nullptr && trimmed.size() == whole->size()) {
    list_.push_back(texts_ != nullptr ? texts_->share(*whole, hash) : *whole);
  } else {
    list_.push_back(texts_ != nullptr ? texts_->get(trimmed, hash) : base::SharedText(trimmed));
  }
}

// The argument is not trimmed here although the stored texts are, so " a " is not found in a list
// holding "a". Callers pass the identifier in its trimmed form.
bool UniqueProjectionIDs::contains(std::string_view id) const {
  return slots_.find(base::SharedTextPool::hashOf(id), [&](const Slot& slot) { return list_[slot.position] == id; }) !=
         nullptr;
}

std::vector<base::SharedText> UniqueProjectionIDs::take() {
  // The slots hold positions in the list that is being handed over, so they must go with it; left
  // in place, they would point into an empty list at the next insertion.
  slots_.clear();
  return std::exchange(list_, {});
}

// Does the same trimming and filtering for a plain vector, but scans the whole list on each call,
// so the cost of filling it grows with the square of its length.
void appendUniqueProjectionID(std::vector<std::string>& list, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty() || std::find(list.begin(), list.end(), trimmed) != list.end()) return;
  list.emplace_back(trimmed);
}

// The kind does not count as content; one entry in one of the five lists is enough.
bool traversalStageIsPopulated(const TraversalStage& stage) {
  return !stage.NodeIDs.empty() || !stage.RelationshipIDs.empty() || !stage.TransitionIDs.empty() ||
         !stage.LoopIDs.empty() || !stage.DiagnosticCodes.empty();
}

void appendTraversalStageIfPopulated(TraversalPlan& plan, TraversalStage stage) {
  if (!traversalStageIsPopulated(stage)) return;
  plan.Stages.push_back(std::move(stage));
}

bool isRealizationParticipant(const Node& node) {
  return kindIn({kNodeKindNIC, kNodeKindRoCE, kNodeKindStorage, kNodeKindResource, kNodeKindWorkload,
                 kNodeKindGPUClaim, kNodeKindGPUProfile},
                node.Kind);
}

// A node of another kind is rejected before its memberships are looked at. One membership of the
// wanted kind is enough, so an observable can be listed under both Signals and Metrics.
bool observableHasAuthoredMembership(const Node& node, std::string_view membershipKind) {
  if (node.Kind != kNodeKindObservable) return false;
  return std::any_of(node.ObservableAuthoredMemberships.begin(), node.ObservableAuthoredMemberships.end(),
                     [&](const ObservableAuthoredMembership& m) { return m.Kind == membershipKind; });
}

TraversalStage buildNodeKindStage(const TraversalIndex& index, TraversalStageKind kind, TraversalKindSet nodeKinds) {
  StageLists lists(index);
  const std::vector<base::SharedText>& order = index.projection().SemanticOrder;
  // The positions count in SemanticOrder, not in Nodes. The text at the position is passed along
  // with its node because the node list expects the two to match exactly.
  for (uint32_t i : index.semanticPositionsOfKinds(nodeKinds)) lists.nodes.append(index.semanticNode(i), order[i]);
  return lists.finish(kind);
}

TraversalStage buildObservableAuthoredStage(const TraversalIndex& index, TraversalStageKind kind,
                                            std::string_view membershipKind) {
  StageLists lists(index);
  const std::vector<base::SharedText>& order = index.projection().SemanticOrder;
  for (uint32_t i : index.semanticPositionsOfKinds({kNodeKindObservable})) {
    const Node* node = index.semanticNode(i);
    if (observableHasAuthoredMembership(*node, membershipKind)) lists.nodes.append(node, order[i]);
  }
  return lists.finish(kind);
}

TraversalStage buildLifecycleNodeStage(const TraversalIndex& index, TraversalStageKind kind, TraversalKindSet names) {
  std::vector<std::string_view> wanted;
  for (std::string_view name : names) {
    std::string_view trimmed = base::trimSpace(name);
    // Blank names are dropped, so a node whose own name is blank can't be selected by one.
    if (!trimmed.empty()) wanted.push_back(trimmed);
  }
  StageLists lists(index);
  // Without a usable name nothing can match, and the scan over the nodes is skipped.
  if (!wanted.empty()) {
    for (uint32_t i : index.nodePositionsOfKinds({kNodeKindLifecycleState, kNodeKindGeneration})) {
      const Node& node = index.projection().Nodes[i];
      std::string_view name = base::trimSpace(node.Name);
      if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) lists.nodes.append(&node, node.ID);
    }
  }
  TraversalStage stage = lists.finish(kind);
  // Sorting removes the influence of both the node order and the order of the names given.
  sortIDs(stage.NodeIDs);
  return stage;
}

TraversalStage buildRelationshipClassStage(const TraversalIndex& index, TraversalStageKind kind,
                                           TraversalKindSet classes) {
  // The index has already selected by class, so the predicate accepts every position.
  return relationshipSelectionStage(index, kind, index.relationshipsOfClasses(classes), [](uint32_t) { return true; });
}

// Merges three classes into one stage, so evidence and continuity relationships appear here beside
// the adaptive ones, sorted together by ID.
TraversalStage buildAdaptiveRelationshipStage(const TraversalIndex& index, TraversalStageKind kind) {
  return buildRelationshipClassStage(
      index, kind, {kRelationshipClassAdaptive, kRelationshipClassEvidence, kRelationshipClassContinuity});
}

TraversalStage buildExecutionRelationshipStage(const TraversalIndex& index, TraversalStageKind kind) {
  // One participating end is enough, and both ends are then listed. A structural relationship from
  // a workload to a lineage node is kept and adds the lineage node too, while an end that names no
  // node simply doesn't count as a participant.
  return relationshipSelectionStage(index, kind, index.relationshipsOfClasses({kRelationshipClassStructural}),
                                    [&index](uint32_t i) {
                                      const Node* from = index.relationshipFrom(i);
                                      const Node* to = index.relationshipTo(i);
                                      return (from != nullptr && isRealizationParticipant(*from)) ||
                                             (to != nullptr && isRealizationParticipant(*to));
                                    });
}

TraversalStage buildPolicyRelationshipStage(const TraversalIndex& index) {
  auto governs = [](const Node* node) {
    return node != nullptr && (node->Kind == kNodeKindPolicy || node->Kind == kNodeKindSecurityBoundary);
  };
  // Policy is decided by the endpoints and not by the relationship's class, so no class lookup
  // fits. Every position from 0 upward is offered, already in the ascending order the selection
  // requires.
  TraversalIndex::Positions all(index.projection().Relationships.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
  return relationshipSelectionStage(index, TraversalStageKind::PolicyRelationships, all, [&](uint32_t i) {
    return governs(index.relationshipFrom(i)) || governs(index.relationshipTo(i));
  });
}

TraversalStage buildAuthoredLifecycleStage(const TraversalIndex& index, TraversalStageKind kind,
                                           TraversalKindSet transitionKinds) {
  // The false leaves the triggers out of the node list; buildTransitionKindStage is the same
  // selection with them included.
  return transitionSelectionStage(index, kind, transitionKinds, false);
}

TraversalStage buildTransitionKindStage(const TraversalIndex& index, TraversalStageKind kind,
                                        TraversalKindSet transitionKinds) {
  return transitionSelectionStage(index, kind, transitionKinds, true);
}

TraversalStage buildLoopKindStage(const VornExecutionProjection& projection, TraversalStageKind kind,
                                  TraversalKindSet loopKinds) {
  ElementLists lists;
  // Loops are filtered by a direct pass over the projection, and only their own IDs are listed,
  // not the nodes they involve.
  for (const auto& loop : projection.Loops) {
    if (kindIn(loopKinds, loop.Kind)) lists.loops.append(loop.ID);
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.LoopIDs);
  return stage;
}

TraversalStage buildBoundStage(const VornExecutionProjection& projection, TraversalStageKind kind) {
  ElementLists lists;
  for (const auto& transition : projection.Transitions) {
    // A transition is taken if it has any bounds at all, whatever its kind.
    if (!transition.Bounds.empty()) lists.transitions.append(transition.ID);
  }
  for (const auto& diagnostic : projection.Diagnostics) {
    // Codes are chosen by a fragment of their text, so renaming a diagnostic code can move it in
    // or out of this stage.
    if (base::contains(diagnostic.Code, "bound") || base::contains(diagnostic.Code, "unresolved")) {
      lists.diagnostics.append(diagnostic.Code);
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.TransitionIDs);
  sortIDs(stage.DiagnosticCodes);
  return stage;
}

TraversalStage buildAuthoredDriftStage(const TraversalIndex& index) {
  TraversalStage stage = buildNodeKindStage(index, TraversalStageKind::Drift, {kNodeKindDrift});
  // Without drift nodes there is nothing to relate, so the relationship pass is skipped and the
  // stage stays empty.
  if (stage.NodeIDs.empty()) return stage;
  // The table serves as a set of the listed IDs; the stored 0 is never read.
  IDTable drifts(stage.NodeIDs.size());
  for (const auto& id : stage.NodeIDs) drifts.insert(id, 0);
  UniqueProjectionIDs relationships(index.identifierTexts());
  const std::vector<Relationship>& all = index.projection().Relationships;
  for (uint32_t i : index.relationshipsOfKinds({kRelationshipKindDerives, kRelationshipKindIndicatesDrift})) {
    // Either end may be the drift. The node at the other end is not added, so NodeIDs still holds
    // drift nodes only.
    if (drifts.contains(all[i].From) || drifts.contains(all[i].To)) relationships.append(all[i].ID);
  }
  // Unlike the other relationship stages, these stay in the projection's relationship order.
  stage.RelationshipIDs = relationships.take();
  return stage;
}

TraversalStage buildAuthoredReflexBehaviorStage(const TraversalIndex& index) {
  TraversalStage stage = buildNodeKindStage(index, TraversalStageKind::ReflexBehavior, {kNodeKindReflex});
  if (stage.NodeIDs.empty()) return stage;
  const VornExecutionProjection& projection = index.projection();
  IDTable reflexes(stage.NodeIDs.size());
  for (const auto& id : stage.NodeIDs) reflexes.insert(id, 0);
  UniqueProjectionIDs relationships(index.identifierTexts());
  // Every relationship is examined whatever its kind or class; what counts is that it joins a
  // listed reflex and a drift node, in either direction.
  for (size_t i = 0; i < projection.Relationships.size(); ++i) {
    const Relationship& relationship = projection.Relationships[i];
    // The endpoint kinds are at hand; the reflex lookups are made only for drift relationships.
    if ((hasKind(index.relationshipTo(i), kNodeKindDrift) && reflexes.contains(relationship.From)) ||
        (hasKind(index.relationshipFrom(i), kNodeKindDrift) && reflexes.contains(relationship.To))) {
      relationships.append(relationship.ID);
    }
  }
  UniqueProjectionIDs transitions(index.identifierTexts());
  for (const auto& transition : projection.Transitions) {
    for (const auto& trigger : transition.Triggers) {
      if (reflexes.contains(trigger)) {
        transitions.append(transition.ID);
        // One matching trigger settles the transition, so the remaining triggers need no lookup.
        break;
      }
    }
  }
  stage.RelationshipIDs = relationships.take();
  stage.TransitionIDs = transitions.take();
  sortIDs(stage.RelationshipIDs);
  sortIDs(stage.TransitionIDs);
  return stage;
}

// Follows a chain from workloads to the reflexes acting on them and on to the transitions those
// reflexes trigger. With workload w, reflex r acting on w, and transition t from s1 to s2
// triggered by r, the nodes are w, r, s1, s2. Without a workload no later step selects anything,
// and the stage is empty.
TraversalStage buildWorkloadLifecycleStage(const TraversalIndex& index) {
  StageLists lists(index);
  const VornExecutionProjection& projection = index.projection();
  const TraversalIndex::Positions workloadPositions = index.semanticPositionsOfKinds({kNodeKindWorkload});
  // The workloads in semantic order, marked by position: an entry names the node with exactly
  // its text, as a relationship's end does.
  std::vector<bool> workloads(projection.Nodes.size(), false);
  for (uint32_t i : workloadPositions) {
    const Node* node = index.semanticNode(i);
    lists.nodes.append(node, projection.SemanticOrder[i]);
    // The pointer difference is the node's position in Nodes, which differs from i, a position in
    // SemanticOrder.
    workloads[static_cast<size_t>(node - projection.Nodes.data())] = true;
  }
  IDTable acting;
  for (uint32_t i : index.relationshipsOfKinds({kRelationshipKindActsOn})) {
    const Relationship& relationship = projection.Relationships[i];
    const Node* from = index.relationshipFrom(i);
    const Node* to = index.relationshipTo(i);
    // Direction matters here: the reflex must be the source and the workload the target.
    if (!hasKind(from, kNodeKindReflex) || !hasKind(to, kNodeKindWorkload)) continue;
    // A workload that the semantic order doesn't name has no mark, so reflexes acting on it are
    // left out.
    if (!workloads[static_cast<size_t>(to - projection.Nodes.data())]) continue;
    lists.relationships.append(relationship.ID);
    lists.nodes.append(from, relationship.From);
    lists.nodes.append(to, relationship.To);
    // Remembers the reflex by the text of the relationship's source, which is what the triggers
    // are compared with below.
    acting.insert(relationship.From, 0);
  }
  // With no acting reflex no trigger can match, so the pass over the transitions is skipped.
  if (acting.size() != 0) {
    for (const auto& transition : projection.Transitions) {
      bool triggered = std::any_of(transition.Triggers.begin(), transition.Triggers.end(),
                                   [&](const std::string& trigger) { return acting.contains(trigger); });
      if (!triggered) continue;
      lists.transitions.append(transition.ID);
      // These endpoints may be nodes of any kind. They come after all workloads and reflexes,
      // except for those already listed, which keep their earlier place.
      lists.nodes.append(transition.From);
      lists.nodes.append(transition.To);
    }
  }
  TraversalStage stage = lists.finish(TraversalStageKind::WorkloadLifecycle);
  // Only the relationship and transition IDs are sorted; sorting the nodes would lose the order
  // from workloads to reflexes to transition endpoints.
  sortIDs(stage.RelationshipIDs);
  sortIDs(stage.TransitionIDs);
  return stage;
}

}  // namespace vorn::projection
