/*
 * Builds the plan for traversal kinds that enter the projection through a single perspective. A
 * table maps the kind to its perspective and first stage; the perspective's seeds, or for recovery
 * the projection's transitions, give the entrance nodes. A depth-limited walk over chosen
 * relationship kinds then collects what surrounds the entrance. Reflex nodes found in the entrance
 * or by the walk select the transitions they trigger, so the walk has to finish before the
 * execution stage is built. One index and its text pool serve the whole plan.
 */
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/id_table.h"
#include "projection/integrity.h"
#include "projection/projection_perspective.h"
#include "projection/traversal_stages.h"

namespace vorn::projection {

namespace {

/// How one focused lens enters the projection.
struct FocusedLens {
  TraversalKind kind;
  std::string_view perspective;
  TraversalStageKind entrance;
};

// One row per supported kind; a kind without a row is refused. Evidence and Drift read the same
// perspective and are told apart later, when the entrance for Drift keeps only the drift nodes
// among the seeds.
constexpr FocusedLens kFocusedLenses[] = {
    {TraversalKind::Objective, kPerspectiveKindObjective, TraversalStageKind::Objectives},
    {TraversalKind::Workload, kPerspectiveKindWorkload, TraversalStageKind::ExecutionSurfaces},
    {TraversalKind::Evidence, kPerspectiveKindEvidence, TraversalStageKind::ExecutionAwareness},
    {TraversalKind::Drift, kPerspectiveKindEvidence, TraversalStageKind::Drift},
    {TraversalKind::Reflex, kPerspectiveKindReflex, TraversalStageKind::ReflexBehavior},
    {TraversalKind::Continuity, kPerspectiveKindContinuity, TraversalStageKind::ReadinessContinuity},
    {TraversalKind::Recovery, kPerspectiveKindLifecycle, TraversalStageKind::RecoveryHold},
    {TraversalKind::Resources, kPerspectiveKindResources, TraversalStageKind::RealizationTopology},
    {TraversalKind::Policy, kPerspectiveKindPolicy, TraversalStageKind::PolicyRelationships},
    {TraversalKind::Economics, kPerspectiveKindEconomics, TraversalStageKind::Economics},
    {TraversalKind::Security, kPerspectiveKindSecurity, TraversalStageKind::Security},
};

// Returns a pointer into the static table, valid for the whole run, or nullptr for a kind that has
// no row. Callers turn the nullptr into an error.
const FocusedLens* focusedLens(TraversalKind kind) {
  for (const auto& lens : kFocusedLenses) {
    if (lens.kind == kind) return &lens;
  }
  return nullptr;
}

/// The relationship kinds an outward walk follows and how many layers it may take.
struct OutwardContract {
  std::vector<std::string_view> kinds;
  // Zero means no walk: the stage builder returns an empty stage for it.
  int depth = 0;

  bool follows(std::string_view kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }
};

// The words are compared with Relationship.Kind as exact text, so a misspelt one silently selects
// nothing. Their order has no effect, because the walk follows stored relationship order.
OutwardContract focusedOutwardRelationshipContract(TraversalKind kind) {
  switch (kind) {
    case TraversalKind::Drift:
      return {{"derives", "indicates_drift", "compared_against", "triggers", "acts_on", "preserves", "bounds",
               "verifies"},
              4};
    case TraversalKind::Evidence:
      return {{"observed_by", "measured_by", "compared_against", "derives", "indicates_drift", "triggers", "acts_on",
               "preserves", "bounds", "verifies"},
              4};
    case TraversalKind::Reflex:
      return {{"triggers", "acts_on", "authorizes", "bounds", "preserves", "verifies", "recovers", "derives",
               "compared_against"},
              4};
    case TraversalKind::Policy:
      return {{"participates_in", "binds", "constrained_by", "protected_by", "shares_with", "isolated_from",
               "depends_on", "authorizes", "bounds", "acts_on", "preserves", "triggers", "verifies"},
              4};
    case TraversalKind::Security:
      return {{"participates_in", "binds", "constrained_by", "protected_by", "isolated_from", "depends_on",
               "authorizes", "bounds", "acts_on", "preserves", "preserves_lineage", "verifies"},
              4};
    case TraversalKind::Workload:
      return {{"participates_in", "claims", "prefers", "accepts", "binds", "constrained_by", "protected_by",
               "isolated_from", "depends_on", "acts_on", "preserves", "triggers", "derives", "compared_against",
               "bounds"},
              4};
    case TraversalKind::Resources:
      return {{"participates_in", "claims", "prefers", "accepts", "binds", "constrained_by", "protected_by",
               "shares_with", "isolated_from", "depends_on", "acts_on", "preserves", "triggers", "bounds",
               "verifies"},
              4};
    case TraversalKind::Continuity:
      return {{"participates_in", "preserves", "preserves_lineage", "requires_readiness", "precedes", "supersedes",
               "closes_with", "triggers", "acts_on", "bounds", "verifies", "recovers"},
              4};
    case TraversalKind::Recovery:
      return {{"preserves", "preserves_lineage", "requires_readiness", "precedes", "closes_with", "triggers",
               "acts_on", "bounds", "verifies", "recovers"},
              4};
    case TraversalKind::Objective:
    case TraversalKind::Economics:
      // One layer only: the walk takes the "preserves" relationships that touch an entrance node
      // and stops at their other ends.
      return {{"preserves"}, 1};
    default:
      return {};
  }
}

// Chooses where the plan starts. Recovery ignores the seeds and reads transitions instead; the
// other kinds start from all seeds or, for Drift, a part of them.
std::vector<base::SharedText> focusedEntranceNodeIDs(const TraversalIndex& index, const TraversalRequest& request,
                                                     const std::vector<std::string>& seeds) {
  const VornExecutionProjection& projection = index.projection();
  UniqueProjectionIDs points(index.identifierTexts());
  switch (request.Kind) {
    case TraversalKind::Drift:
      for (const auto& seed : seeds) {
        // With seeds m1 of another kind and d1 of the drift kind, only d1 enters. If no seed is a
        // drift node the entrance is empty, and so is the outward walk.
        if (index.nodeHasKind(seed, kNodeKindDrift)) points.append(seed);
      }
      break;
    case TraversalKind::Recovery:
      for (const auto& transition : projection.Transitions) {
        // Both tests pick the held side of a transition. A hold from running to held gives held
        // through To, and a recovery from held to running gives held through From, so running is
        // not an entrance.
        if (transition.Kind == kTransitionKindHold) points.append(transition.To);
        if (transition.Kind == kTransitionKindRecovery) points.append(transition.From);
      }
      break;
    default:
      for (const auto& seed : seeds) points.append(seed);
      break;
  }
  std::vector<base::SharedText> entrance = points.take();
  // Sorting makes the entrance independent of the order in which seeds or transitions are stored.
  std::sort(entrance.begin(), entrance.end());
  return entrance;
}

// Lists hold, recovery and rollback transitions with both of their ends. This is wider than the
// recovery entrance, which takes one end and leaves rollbacks out: a hold from running to held
// lists both nodes here.
TraversalStage buildFocusedRecoveryTransitionStage(const VornExecutionProjection& projection) {
  TraversalStage stage;
  stage.Kind = TraversalStageKind::RecoveryHold;
  UniqueProjectionIDs nodes, transitions;
  for (const auto& transition : projection.Transitions) {
    if (transition.Kind != kTransitionKindHold && transition.Kind != kTransitionKindRecovery &&
        transition.Kind != kTransitionKindRollback) {
      continue;
    }
    transitions.append(transition.ID);
    nodes.append(transition.From);
    nodes.append(transition.To);
  }
  stage.NodeIDs = nodes.take();
  stage.TransitionIDs = transitions.take();
  std::sort(stage.NodeIDs.begin(), stage.NodeIDs.end());
  std::sort(stage.TransitionIDs.begin(), stage.TransitionIDs.end());
  return stage;
}

/// Walks followed relationships outward from the entrance, layer by layer. Each layer visits
/// only the relationships that touch its frontier (through an index), in stored order.
TraversalStage buildFocusedOutwardRelationshipStage(const TraversalIndex& index, const TraversalRequest& request,
                                                    const std::vector<base::SharedText>& entrance) {
  TraversalStage stage;
  stage.Kind = TraversalStageKind::StructuralRelationships;
  OutwardContract contract = focusedOutwardRelationshipContract(request.Kind);
  const VornExecutionProjection& projection = index.projection();
  // The stage returned here has its kind set but no lists, which the caller treats as nothing to
  // append.
  if (entrance.empty() || contract.kinds.empty() || contract.depth <= 0) return stage;

  // The followed relationships touching each endpoint text, in stored order.
  const auto& relationships = projection.Relationships;
  IDPositionLists followed;
  // Positions arrive ascending, so each endpoint's list is ascending too. Both ends are indexed,
  // which lets the walk cross a relationship against its direction as well as along it.
  for (uint32_t i : index.relationshipsOfKinds(contract.kinds)) {
    followed.add(relationships[i].From, i);
    // A relationship from a node to itself is listed once for that node, not twice.
    if (relationships[i].To != relationships[i].From) followed.add(relationships[i].To, i);
  }
  followed.seal();

  // Used as a set; the stored 0 carries no meaning. Entrance nodes are marked first so that the
  // walk never puts them in a later frontier.
  IDTable visited(entrance.size());
  for (const auto& id : entrance) visited.insert(id, 0);
  // The views point into the entrance at first and into the projection's relationships in later
  // layers, so both must outlive the loop.
  std::vector<std::string_view> frontier(entrance.begin(), entrance.end());
  UniqueProjectionIDs nodes(index.identifierTexts()), taken(index.identifierTexts());
  std::vector<uint32_t> layer;
  // On a chain A-B-C-D-E-F entered at A with depth 4, the layers reach B, C, D and E; F stays out.
  // The loop ends sooner when a layer meets no new node, which also ends walks around cycles.
  for (int depth = 0; depth < contract.depth && !frontier.empty(); ++depth) {
    layer.clear();
    for (std::string_view id : frontier) {
      std::span<const uint32_t> touching = followed.positionsOf(id);
      layer.insert(layer.end(), touching.begin(), touching.end());
    }
    // Stored order decides the order in which nodes are met.
    std::sort(layer.begin(), layer.end());
    // Two frontier nodes can share a relationship. Lists 2, 7 and 2, 5 join as 2, 7, 2, 5 and
    // become 2, 5, 7; unique drops only adjacent repeats, so it needs the sort before it.
    layer.erase(std::unique(layer.begin(), layer.end()), layer.end());
    std::vector<std::string_view> next;
    for (uint32_t i : layer) {
      const Relationship& relationship = relationships[i];
      taken.append(relationship.ID);
      nodes.append(relationship.From);
      nodes.append(relationship.To);
      for (std::string_view endpoint : {std::string_view(relationship.From), std::string_view(relationship.To)}) {
        // Only a first meeting extends the next frontier, so a node is expanded at most once. A
        // relationship can still come up again in the next layer, from its other end.
        if (visited.insert(endpoint, 0).second) next.push_back(endpoint);
      }
    }
    frontier = std::move(next);
  }
  // Node identifiers keep the order in which the walk met them, while the relationship identifiers
  // below are sorted.
  stage.NodeIDs = nodes.take();
  stage.RelationshipIDs = taken.take();
  std::sort(stage.RelationshipIDs.begin(), stage.RelationshipIDs.end());
  return stage;
}

// Finds the transitions set off by reflex nodes that the plan has already reached, looking in both
// the entrance and the outward walk's nodes.
TraversalStage buildFocusedExecutionStage(const TraversalIndex& index, const std::vector<base::SharedText>& entrance,
                                          const TraversalStage& outward) {
  TraversalStage stage;
  stage.Kind = TraversalStageKind::ContinuedLife;
  const VornExecutionProjection& projection = index.projection();
  IDTable reached;
  auto consider = [&](std::string_view id) {
    if (index.nodeHasKind(id, kNodeKindReflex)) reached.insert(id, 0);
  };
  for (const auto& id : entrance) consider(id);
  for (const auto& id : outward.NodeIDs) consider(id);
  // Without a reflex node no transition can match, so the scan is skipped.
  if (reached.size() == 0) return stage;

  UniqueProjectionIDs nodes(index.identifierTexts()), transitions(index.identifierTexts());
  for (const auto& transition : projection.Transitions) {
    bool triggered = std::any_of(transition.Triggers.begin(), transition.Triggers.end(),
                                 [&](const std::string& trigger) { return reached.contains(trigger); });
    if (!triggered) continue;
    transitions.append(transition.ID);
    nodes.append(transition.From);
    nodes.append(transition.To);
    for (const auto& trigger : transition.Triggers) {
      // Only reached triggers are listed. If a transition names r1 and r2 and the plan reached r1
      // alone, r1 joins the nodes and r2 does not.
      if (reached.contains(trigger)) nodes.append(trigger);
    }
  }
  stage.NodeIDs = nodes.take();
  stage.TransitionIDs = transitions.take();
  std::sort(stage.TransitionIDs.begin(), stage.TransitionIDs.end());
  return stage;
}

base::Error refuseUnmappedLens(TraversalKind kind) {
  return base::errorf("projection traversal plan: traversal %q does not yet have a Phase-3 perspective mapping",
                      traversalKindName(kind));
}

}  // namespace

base::Result<TraversalPlan> buildFocusedTraversalPlan(const VornExecutionProjection& projection,
                                                      const TraversalRequest& request) {
  // The kind is tested before the integrity check, so an unsupported kind is refused without that
  // work and with its own error.
  if (focusedLens(request.Kind) == nullptr) return refuseUnmappedLens(request.Kind);
  VORN_CHECK(ValidateCrossPerspectiveIntegrity(&projection));
  return buildFocusedTraversalPlanOfIntact(projection, request);
}

// Expects a projection whose integrity has already been checked, and does not check it again. The
// lens is looked up here as well because callers can enter directly.
base::Result<TraversalPlan> buildFocusedTraversalPlanOfIntact(const VornExecutionProjection& projection,
                                                              const TraversalRequest& request) {
  const FocusedLens* lens = focusedLens(request.Kind);
  if (lens == nullptr) return refuseUnmappedLens(request.Kind);
  // Only the perspective's seeds are read here, so its closure is not built.
  VORN_TRY(std::vector<std::string> seeds, perspectiveSeedNodes(projection, lens->perspective));
  const TraversalIndex index(projection);
  std::vector<base::SharedText> entrance = focusedEntranceNodeIDs(index, request, seeds);

  // A selector of blanks alone counts as none and leaves all workload seeds in the entrance.
  if (request.Kind == TraversalKind::Workload && !base::trimSpace(request.Selector).empty()) {
    std::string workload = projectionID(kNodeKindWorkload, {request.Selector});
    if (!index.nodeHasKind(workload, kNodeKindWorkload)) {
      return base::errorf("projection traversal plan: workload %q is not present in accepted projection",
                          request.Selector);
    }
    // Replaces the seeds with the one selected workload, so the walk and the execution stage below
    // also start from it alone.
    entrance.assign(1, index.identifierTexts()->get(workload));
  }

  TraversalPlan plan;
  plan.Request = request;
  TraversalStage entranceStage;
  entranceStage.Kind = lens->entrance;
  // Copied, not moved: the outward and execution stages still read the entrance.
  entranceStage.NodeIDs = entrance;
  appendTraversalStageIfPopulated(plan, std::move(entranceStage));
  buildAuthoredMeaningStages(plan, index);
  if (request.Kind == TraversalKind::Recovery) {
    appendTraversalStageIfPopulated(plan, buildFocusedRecoveryTransitionStage(projection));
  }
  TraversalStage outward = buildFocusedOutwardRelationshipStage(index, request, entrance);
  // Must run before outward is moved into the plan, because it reads outward's node list.
  TraversalStage execution = buildFocusedExecutionStage(index, entrance, outward);
  appendTraversalStageIfPopulated(plan, std::move(outward));
  appendTraversalStageIfPopulated(plan, std::move(execution));
  return plan;
}

}  // namespace vorn::projection
