/*
 * Builds traversal plans, each holding a copy of its request and an ordered list of stages
 * selected from one execution projection. Five of the seven plan builders wrap the projection in a
 * single TraversalIndex and hand it to stage builders, while the proof and diagnostics builders
 * read the projection's lists directly. The order of the append calls is the order of the stages
 * in the finished plan, so moving a call changes the result. A stage with nothing in it is dropped
 * on the way in, which means a plan may have fewer stages than its recipe has calls.
 */
#include <algorithm>
#include <utility>

#include "projection/traversal_stages.h"

namespace vorn::projection {

namespace {

using K = TraversalStageKind;

// The whole request, selector included, is copied into the plan. The builders below read nothing
// else from it, so two requests that differ only in their selector get the same stages from the
// same projection.
TraversalPlan newPlan(const TraversalRequest& request) {
  TraversalPlan plan;
  plan.Request = request;
  return plan;
}

/// The execution stages from scoped execution to decay, shared by the life, lifecycle and
/// adaptation plans.
void appendTransitionStages(TraversalPlan& plan, const TraversalIndex& index) {
  // Callers append their own ScopedExecution stage before calling this, so the first stage here is
  // MovementExecution. Within a stage the kinds are merged: a prepare transition "b" and a
  // movement transition "a" come out as a, b, because the transition IDs are sorted whatever their
  // kind.
  appendTraversalStageIfPopulated(
      plan, buildTransitionKindStage(index, K::MovementExecution,
                                     {kTransitionKindPrepare, kTransitionKindMovement}));
  appendTraversalStageIfPopulated(
      plan, buildTransitionKindStage(index, K::ReadinessContinuity,
                                     {kTransitionKindReadiness, kTransitionKindCutover}));
  appendTraversalStageIfPopulated(
      plan, buildTransitionKindStage(index, K::Acceptance, {kTransitionKindAcceptance}));
  appendTraversalStageIfPopulated(
      plan, buildTransitionKindStage(index, K::RecoveryHold,
                                     {kTransitionKindRollback, kTransitionKindHold, kTransitionKindRecovery}));
  appendTraversalStageIfPopulated(
      plan, buildTransitionKindStage(index, K::DecayRetirement, {kTransitionKindDecay, kTransitionKindGC}));
}

// The sort has to come first, since std::unique removes only neighbouring equals: b, a, b becomes
// a, b, b and then a, b. The lists passed in here come from UniqueProjectionIDs and hold no
// repeats, so for them the sort is the step that matters.
void sortedUnique(std::vector<base::SharedText>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

// Puts the index's carrier at the head of the node list, so a, b with carrier v becomes v, a, b.
// This also makes an otherwise empty stage populated, so wrapping a builder in this call keeps its
// stage in the plan whenever the index has a carrier. Without a carrier the stage comes back
// unchanged and may still be dropped.
TraversalStage prependCanonicalVornCarrier(const TraversalIndex& index, TraversalStage stage) {
  std::string_view carrier = index.vornCarrier();
  if (carrier.empty()) return stage;
  // A carrier the stage already selected keeps the place its selection gave it.
  if (std::find(stage.NodeIDs.begin(), stage.NodeIDs.end(), carrier) != stage.NodeIDs.end()) return stage;
  stage.NodeIDs.insert(stage.NodeIDs.begin(), index.vornCarrierText());
  return stage;
}

// Appends the stages that the semantic plan consists of and that the life plan starts with; a
// change here alters both.
void buildAuthoredMeaningStages(TraversalPlan& plan, const TraversalIndex& index) {
  const TraversalIndex& p = index;
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::AuthoredIntent, {kNodeKindVorn, kNodeKindIntent}));
  // Identifiers are unique within a stage, not across the plan: a Vorn node listed under
  // AuthoredIntent is selected again here and for Metadata and Operations.
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Objectives, {kNodeKindObjective, kNodeKindVorn}));
  // The authored variant leaves out the transitions' triggers and lists only their endpoints,
  // unlike the stages built by buildTransitionKindStage.
  appendTraversalStageIfPopulated(
      plan, buildAuthoredLifecycleStage(p, K::VornLifecycle,
                                        {kTransitionKindIgnition, kTransitionKindPrepare, kTransitionKindReadiness,
                                         kTransitionKindCutover, kTransitionKindAcceptance, kTransitionKindMovement,
                                         kTransitionKindDecay, kTransitionKindGC}));
  appendTraversalStageIfPopulated(
      plan, prependCanonicalVornCarrier(
                p, buildNodeKindStage(p, K::IdentityContinuity, {kNodeKindLineage, kNodeKindContinuityState})));
  appendTraversalStageIfPopulated(plan, buildAuthoredDriftStage(p));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::HealthyEnvelope, {kNodeKindBaseline}));
  appendTraversalStageIfPopulated(plan, buildObservableAuthoredStage(p, K::Signals, kObservableAuthoredKindSignal));
  appendTraversalStageIfPopulated(plan, buildObservableAuthoredStage(p, K::Metrics, kObservableAuthoredKindMetric));
  appendTraversalStageIfPopulated(plan, buildAuthoredReflexBehaviorStage(p));
  // The bound stage lists transitions and diagnostic codes but no nodes, so the carrier, if there
  // is one, becomes its only node.
  appendTraversalStageIfPopulated(plan,
                                  prependCanonicalVornCarrier(p, buildBoundStage(p.projection(), K::ReflexSafety)));
  appendTraversalStageIfPopulated(plan, buildWorkloadLifecycleStage(p));
  appendTraversalStageIfPopulated(
      plan, prependCanonicalVornCarrier(p, buildExecutionRelationshipStage(p, K::RealizationTopology)));
  appendTraversalStageIfPopulated(plan, prependCanonicalVornCarrier(p, buildPolicyRelationshipStage(p)));
  // Metadata and Operations make the same selection and differ only in the stage kind.
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Metadata, {kNodeKindVorn}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Operations, {kNodeKindVorn}));
}

TraversalPlan buildSemanticTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  // The temporary index lives until this call returns, which covers the building of every stage.
  buildAuthoredMeaningStages(plan, TraversalIndex(projection));
  return plan;
}

// Authored stages come first, then the execution ones, all from one index. HealthyEnvelope and
// Drift can each occur twice, once from either half, so a stage's kind does not identify it within
// this plan. The first Drift stage may also carry relationships, while the second lists nodes
// alone.
TraversalPlan buildLifeTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  const TraversalIndex p(projection);
  buildAuthoredMeaningStages(plan, p);
  // The order of the two names has no effect, because the stage sorts its node IDs. The lifecycle
  // plan gives them the other way round and gets the same stage.
  appendTraversalStageIfPopulated(plan,
                                  buildLifecycleNodeStage(p, K::EstablishedExecution, {"current", "uninitialized"}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::ExecutionAwareness, {kNodeKindObservable}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::HealthyEnvelope, {kNodeKindBaseline}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Drift, {kNodeKindDrift}));
  appendTraversalStageIfPopulated(plan, buildAdaptiveRelationshipStage(p, K::BoundedAdaptation));
  appendTraversalStageIfPopulated(plan, buildTransitionKindStage(p, K::ScopedExecution, {kTransitionKindScoped}));
  appendTransitionStages(plan, p);
  appendTraversalStageIfPopulated(
      plan, buildLoopKindStage(p.projection(), K::ContinuedLife,
                                {kLoopKindContinuity, kLoopKindAdaptation, kLoopKindRecovery,
                                 kLoopKindObjectivePreservation}));
  // This is the selection used for ReflexSafety, but without the carrier, so it disappears when
  // there are no bounds and no matching diagnostic codes.
  appendTraversalStageIfPopulated(plan, buildBoundStage(p.projection(), K::OperationalBounds));
  return plan;
}

// Makes one stage per relationship class. A node that takes part in several classes is listed in
// each of those stages, and a relationship whose class is not named here appears in none.
TraversalPlan buildRelationshipsTraversalPlan(const VornExecutionProjection& projection,
                                              const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  const TraversalIndex p(projection);
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::StructuralRelationships, {kRelationshipClassStructural}));
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::EvidenceRelationships, {kRelationshipClassEvidence}));
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::AdaptiveRelationships, {kRelationshipClassAdaptive}));
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::LifecycleRelationships, {kRelationshipClassLifecycle}));
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::ContinuityRelationships, {kRelationshipClassContinuity}));
  appendTraversalStageIfPopulated(
      plan, buildRelationshipClassStage(p, K::ProofRelationships, {kRelationshipClassProof}));
  return plan;
}

// Starts at established execution, without the authored stages. Ignition gets a stage of its own
// here, whereas the life plan selects it only as one of the kinds merged into VornLifecycle.
TraversalPlan buildLifecycleTraversalPlan(const VornExecutionProjection& projection,
                                          const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  const TraversalIndex p(projection);
  appendTraversalStageIfPopulated(plan,
                                  buildLifecycleNodeStage(p, K::EstablishedExecution, {"uninitialized", "current"}));
  appendTraversalStageIfPopulated(plan, buildTransitionKindStage(p, K::Ignition, {kTransitionKindIgnition}));
  appendTraversalStageIfPopulated(plan, buildTransitionKindStage(p, K::ScopedExecution, {kTransitionKindScoped}));
  appendTraversalStageIfPopulated(plan, buildWorkloadLifecycleStage(p));
  appendTransitionStages(plan, p);
  appendTraversalStageIfPopulated(
      plan, buildLoopKindStage(p.projection(), K::ContinuedLife, {kLoopKindContinuity, kLoopKindRecovery}));
  return plan;
}

TraversalPlan buildAdaptationTraversalPlan(const VornExecutionProjection& projection,
                                           const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  const TraversalIndex p(projection);
  appendTraversalStageIfPopulated(plan,
                                  buildLifecycleNodeStage(p, K::EstablishedExecution, {"current", "uninitialized"}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Objectives, {kNodeKindObjective, kNodeKindVorn}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::ExecutionAwareness, {kNodeKindObservable}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::HealthyEnvelope, {kNodeKindBaseline}));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Drift, {kNodeKindDrift}));
  // Plain node selection: the reflexes are listed without the drift relationships and triggered
  // transitions that buildAuthoredReflexBehaviorStage adds for the semantic and life plans.
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::ReflexBehavior, {kNodeKindReflex}));
  appendTraversalStageIfPopulated(plan,
                                  prependCanonicalVornCarrier(p, buildBoundStage(p.projection(), K::ReflexSafety)));
  appendTraversalStageIfPopulated(plan, buildNodeKindStage(p, K::Operations, {kNodeKindVorn}));
  appendTraversalStageIfPopulated(plan, buildAdaptiveRelationshipStage(p, K::BoundedAdaptation));
  appendTraversalStageIfPopulated(plan, buildTransitionKindStage(p, K::ScopedExecution, {kTransitionKindScoped}));
  appendTransitionStages(plan, p);
  appendTraversalStageIfPopulated(
      plan, buildLoopKindStage(p.projection(), K::ContinuedLife,
                                {kLoopKindAdaptation, kLoopKindContinuity, kLoopKindRecovery,
                                 kLoopKindObjectivePreservation}));
  return plan;
}

// Gathers every nonblank identifier of the projection into one stage, with no filter on kind or
// class. A projection without any gives a plan with no stages.
TraversalPlan buildProofTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  UniqueProjectionIDs nodes, relationships, transitions, loops, codes;
  for (const auto& node : projection.Nodes) nodes.append(node.ID);
  for (const auto& relationship : projection.Relationships) relationships.append(relationship.ID);
  for (const auto& transition : projection.Transitions) transitions.append(transition.ID);
  for (const auto& loop : projection.Loops) loops.append(loop.ID);
  for (const auto& diagnostic : projection.Diagnostics) codes.append(diagnostic.Code);
  TraversalStage stage;
  stage.Kind = K::ProofRelationships;
  stage.NodeIDs = nodes.take();
  stage.RelationshipIDs = relationships.take();
  stage.TransitionIDs = transitions.take();
  stage.LoopIDs = loops.take();
  stage.DiagnosticCodes = codes.take();
  // The loop goes over pointers so that each list is sorted in place inside the stage; looping
  // over copies would leave the stage in projection order.
  for (auto* list : {&stage.NodeIDs, &stage.RelationshipIDs, &stage.TransitionIDs, &stage.LoopIDs,
                     &stage.DiagnosticCodes}) {
    sortedUnique(*list);
  }
  appendTraversalStageIfPopulated(plan, std::move(stage));
  return plan;
}

// Lists distinct codes, not diagnostics: three diagnostics with codes b, a, b give the single
// stage a, b.
TraversalPlan buildDiagnosticsTraversalPlan(const VornExecutionProjection& projection,
                                            const TraversalRequest& request) {
  TraversalPlan plan = newPlan(request);
  UniqueProjectionIDs codes;
  for (const auto& diagnostic : projection.Diagnostics) codes.append(diagnostic.Code);
  TraversalStage stage;
  stage.Kind = K::Diagnostics;
  stage.DiagnosticCodes = codes.take();
  sortedUnique(stage.DiagnosticCodes);
  appendTraversalStageIfPopulated(plan, std::move(stage));
  return plan;
}

}  // namespace vorn::projection
