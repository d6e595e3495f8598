#include "projection/traversal_stages.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace vorn::projection {

namespace {

bool kindIn(TraversalKindSet set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

const Node* nodeOf(const VornExecutionProjection* projection, std::string_view id) {
  return projectionNodeByID(projection, id);
}

bool nodeHasKind(const VornExecutionProjection* projection, std::string_view id, std::string_view kind) {
  const Node* node = nodeOf(projection, id);
  return node != nullptr && node->Kind == kind;
}

/// The five lists of a stage while a builder fills them.
struct StageLists {
  UniqueProjectionIDs nodes;
  UniqueProjectionIDs relationships;
  UniqueProjectionIDs transitions;
  UniqueProjectionIDs loops;
  UniqueProjectionIDs diagnostics;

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

void sortIDs(std::vector<std::string>& ids) { std::sort(ids.begin(), ids.end()); }

/// Takes every relationship the predicate accepts: its ID sorted, its endpoints in order found.
template <typename Accept>
TraversalStage relationshipSelectionStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                          const Accept& accept) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& relationship : projection->Relationships) {
      if (!accept(relationship)) continue;
      lists.relationships.append(relationship.ID);
      lists.nodes.append(relationship.From);
      lists.nodes.append(relationship.To);
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.RelationshipIDs);
  return stage;
}

/// Takes every transition of the given kinds, optionally with its triggers after its endpoints.
TraversalStage transitionSelectionStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                        TraversalKindSet transitionKinds, bool withTriggers) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& transition : projection->Transitions) {
      if (!kindIn(transitionKinds, transition.Kind)) continue;
      lists.transitions.append(transition.ID);
      lists.nodes.append(transition.From);
      lists.nodes.append(transition.To);
      if (withTriggers) {
        for (const auto& trigger : transition.Triggers) lists.nodes.append(trigger);
      }
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.TransitionIDs);
  return stage;
}

}  // namespace

void UniqueProjectionIDs::append(std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty() || contains(trimmed)) return;
  list_.emplace_back(trimmed);
  seen_.emplace(trimmed);
}

std::vector<std::string> UniqueProjectionIDs::take() {
  seen_.clear();
  return std::exchange(list_, {});
}

void appendUniqueProjectionID(std::vector<std::string>& list, std::string_view id) {
  std::string_view trimmed = base::trimSpace(id);
  if (trimmed.empty() || std::find(list.begin(), list.end(), trimmed) != list.end()) return;
  list.emplace_back(trimmed);
}

bool traversalStageIsPopulated(const TraversalStage& stage) {
  return !stage.NodeIDs.empty() || !stage.RelationshipIDs.empty() || !stage.TransitionIDs.empty() ||
         !stage.LoopIDs.empty() || !stage.DiagnosticCodes.empty();
}

void appendTraversalStageIfPopulated(TraversalPlan* plan, TraversalStage stage) {
  if (plan == nullptr || !traversalStageIsPopulated(stage)) return;
  plan->Stages.push_back(std::move(stage));
}

bool isRealizationParticipant(const Node& node) {
  return kindIn({kNodeKindNIC, kNodeKindRoCE, kNodeKindStorage, kNodeKindResource, kNodeKindWorkload,
                 kNodeKindGPUClaim, kNodeKindGPUProfile},
                node.Kind);
}

bool observableHasAuthoredMembership(const Node& node, std::string_view membershipKind) {
  if (node.Kind != kNodeKindObservable) return false;
  return std::any_of(node.ObservableAuthoredMemberships.begin(), node.ObservableAuthoredMemberships.end(),
                     [&](const ObservableAuthoredMembership& m) { return m.Kind == membershipKind; });
}

TraversalStage buildNodeKindStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                  TraversalKindSet nodeKinds) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& id : projection->SemanticOrder) {
      const Node* node = nodeOf(projection, id);
      if (node != nullptr && kindIn(nodeKinds, node->Kind)) lists.nodes.append(id);
    }
  }
  return lists.finish(kind);
}

TraversalStage buildObservableAuthoredStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                            std::string_view membershipKind) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& id : projection->SemanticOrder) {
      const Node* node = nodeOf(projection, id);
      if (node != nullptr && observableHasAuthoredMembership(*node, membershipKind)) lists.nodes.append(id);
    }
  }
  return lists.finish(kind);
}

TraversalStage buildLifecycleNodeStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                       TraversalKindSet names) {
  std::vector<std::string_view> wanted;
  for (std::string_view name : names) {
    std::string_view trimmed = base::trimSpace(name);
    if (!trimmed.empty()) wanted.push_back(trimmed);
  }
  StageLists lists;
  if (projection != nullptr && !wanted.empty()) {
    for (const auto& node : projection->Nodes) {
      if (node.Kind != kNodeKindLifecycleState && node.Kind != kNodeKindGeneration) continue;
      std::string_view name = base::trimSpace(node.Name);
      if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) lists.nodes.append(node.ID);
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.NodeIDs);
  return stage;
}

TraversalStage buildRelationshipClassStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                           TraversalKindSet classes) {
  return relationshipSelectionStage(projection, kind,
                                    [&](const Relationship& r) { return kindIn(classes, r.Class); });
}

TraversalStage buildAdaptiveRelationshipStage(const VornExecutionProjection* projection, TraversalStageKind kind) {
  return relationshipSelectionStage(projection, kind, [](const Relationship& r) {
    return kindIn({kRelationshipClassAdaptive, kRelationshipClassEvidence, kRelationshipClassContinuity}, r.Class);
  });
}

TraversalStage buildExecutionRelationshipStage(const VornExecutionProjection* projection, TraversalStageKind kind) {
  return relationshipSelectionStage(projection, kind, [projection](const Relationship& r) {
    if (r.Class != kRelationshipClassStructural) return false;
    const Node* from = nodeOf(projection, r.From);
    const Node* to = nodeOf(projection, r.To);
    return (from != nullptr && isRealizationParticipant(*from)) || (to != nullptr && isRealizationParticipant(*to));
  });
}

TraversalStage buildPolicyRelationshipStage(const VornExecutionProjection* projection) {
  auto governs = [projection](std::string_view id) {
    const Node* node = nodeOf(projection, id);
    return node != nullptr && (node->Kind == kNodeKindPolicy || node->Kind == kNodeKindSecurityBoundary);
  };
  return relationshipSelectionStage(projection, TraversalStageKind::PolicyRelationships,
                                    [&](const Relationship& r) { return governs(r.From) || governs(r.To); });
}

TraversalStage buildAuthoredLifecycleStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                           TraversalKindSet transitionKinds) {
  return transitionSelectionStage(projection, kind, transitionKinds, false);
}

TraversalStage buildTransitionKindStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                        TraversalKindSet transitionKinds) {
  return transitionSelectionStage(projection, kind, transitionKinds, true);
}

TraversalStage buildLoopKindStage(const VornExecutionProjection* projection, TraversalStageKind kind,
                                  TraversalKindSet loopKinds) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& loop : projection->Loops) {
      if (kindIn(loopKinds, loop.Kind)) lists.loops.append(loop.ID);
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.LoopIDs);
  return stage;
}

TraversalStage buildBoundStage(const VornExecutionProjection* projection, TraversalStageKind kind) {
  StageLists lists;
  if (projection != nullptr) {
    for (const auto& transition : projection->Transitions) {
      if (!transition.Bounds.empty()) lists.transitions.append(transition.ID);
    }
    for (const auto& diagnostic : projection->Diagnostics) {
      if (base::contains(diagnostic.Code, "bound") || base::contains(diagnostic.Code, "unresolved")) {
        lists.diagnostics.append(diagnostic.Code);
      }
    }
  }
  TraversalStage stage = lists.finish(kind);
  sortIDs(stage.TransitionIDs);
  sortIDs(stage.DiagnosticCodes);
  return stage;
}

TraversalStage buildAuthoredDriftStage(const VornExecutionProjection* projection) {
  TraversalStage stage = buildNodeKindStage(projection, TraversalStageKind::Drift, {kNodeKindDrift});
  if (stage.NodeIDs.empty()) return stage;
  std::unordered_set<std::string_view> drifts(stage.NodeIDs.begin(), stage.NodeIDs.end());
  UniqueProjectionIDs relationships;
  for (const auto& relationship : projection->Relationships) {
    if (relationship.Kind != kRelationshipKindDerives && relationship.Kind != kRelationshipKindIndicatesDrift) {
      continue;
    }
    if (drifts.count(relationship.From) != 0 || drifts.count(relationship.To) != 0) {
      relationships.append(relationship.ID);
    }
  }
  // Unlike the other relationship stages, these stay in the projection's relationship order.
  stage.RelationshipIDs = relationships.take();
  return stage;
}

TraversalStage buildAuthoredReflexBehaviorStage(const VornExecutionProjection* projection) {
  TraversalStage stage = buildNodeKindStage(projection, TraversalStageKind::ReflexBehavior, {kNodeKindReflex});
  if (stage.NodeIDs.empty()) return stage;
  std::unordered_set<std::string_view> reflexes(stage.NodeIDs.begin(), stage.NodeIDs.end());
  UniqueProjectionIDs relationships;
  for (const auto& relationship : projection->Relationships) {
    bool fromReflex = reflexes.count(relationship.From) != 0;
    bool toReflex = reflexes.count(relationship.To) != 0;
    if ((fromReflex && nodeHasKind(projection, relationship.To, kNodeKindDrift)) ||
        (toReflex && nodeHasKind(projection, relationship.From, kNodeKindDrift))) {
      relationships.append(relationship.ID);
    }
  }
  UniqueProjectionIDs transitions;
  for (const auto& transition : projection->Transitions) {
    for (const auto& trigger : transition.Triggers) {
      if (reflexes.count(trigger) != 0) {
        transitions.append(transition.ID);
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

TraversalStage buildWorkloadLifecycleStage(const VornExecutionProjection* projection) {
  StageLists lists;
  if (projection == nullptr) return lists.finish(TraversalStageKind::WorkloadLifecycle);
  std::unordered_set<std::string_view> workloads;
  for (const auto& id : projection->SemanticOrder) {
    if (nodeHasKind(projection, id, kNodeKindWorkload)) {
      lists.nodes.append(id);
      workloads.insert(id);
    }
  }
  std::unordered_set<std::string_view> acting;
  for (const auto& relationship : projection->Relationships) {
    if (relationship.Kind != kRelationshipKindActsOn) continue;
    if (!nodeHasKind(projection, relationship.From, kNodeKindReflex)) continue;
    if (workloads.count(relationship.To) == 0 || !nodeHasKind(projection, relationship.To, kNodeKindWorkload)) {
      continue;
    }
    lists.relationships.append(relationship.ID);
    lists.nodes.append(relationship.From);
    lists.nodes.append(relationship.To);
    acting.insert(relationship.From);
  }
  if (!acting.empty()) {
    for (const auto& transition : projection->Transitions) {
      bool triggered = std::any_of(transition.Triggers.begin(), transition.Triggers.end(),
                                   [&](const std::string& trigger) { return acting.count(trigger) != 0; });
      if (!triggered) continue;
      lists.transitions.append(transition.ID);
      lists.nodes.append(transition.From);
      lists.nodes.append(transition.To);
    }
  }
  TraversalStage stage = lists.finish(TraversalStageKind::WorkloadLifecycle);
  sortIDs(stage.RelationshipIDs);
  sortIDs(stage.TransitionIDs);
  return stage;
}

}  // namespace vorn::projection
