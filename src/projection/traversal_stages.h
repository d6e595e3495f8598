#ifndef VORN_PROJECTION_TRAVERSAL_STAGES_H_
#define VORN_PROJECTION_TRAVERSAL_STAGES_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/shared_text.h"
#include "base/shared_text_pool.h"
#include "base/slot_table.h"
#include "projection/projection.h"
#include "projection/traversal_index.h"
#include "projection/traversal_plan.h"
#include "projection/traversal_request.h"

namespace vorn::projection {

/// A set of kind words (node kinds, classes, transition kinds, ...); order and repeats do not matter.
using TraversalKindSet = std::initializer_list<std::string_view>;

/// An identifier list that keeps each trimmed, non-blank identifier once, in order of first addition.
class UniqueProjectionIDs {
 public:
  /// A list whose texts come from `texts` when given (shared with every other list drawing on
  /// it), else are made for this list alone.
  explicit UniqueProjectionIDs(base::SharedTextPool* texts = nullptr) : texts_(texts) {}

  /// Adds the trimmed identifier unless it is blank or already listed.
  void append(std::string_view id) { add(id, nullptr); }
  void append(const std::string& id) { add(id, nullptr); }
  /// As append(std::string_view); an identifier with nothing to trim is listed as this very
  /// text (or the pool's equal one), sharing its bytes with the element it names.
  void append(const base::SharedText& id) { add(id, &id); }
  /// Whether the list holds exactly this text.
  bool contains(std::string_view id) const;
  /// The identifiers in order of first addition.
  const std::vector<base::SharedText>& list() const { return list_; }
  /// Hands the list over, leaving this one empty.
  std::vector<base::SharedText> take();

 private:
  void add(std::string_view id, const base::SharedText* whole);

  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;  // in list_
  };

  base::SharedTextPool* texts_ = nullptr;
  std::vector<base::SharedText> list_;
  base::SlotTable<Slot> slots_;
};

/// Adds the trimmed identifier to the list unless it is blank or already there.
void appendUniqueProjectionID(std::vector<std::string>& list, std::string_view id);

/// Whether any of the stage's five lists holds something.
bool traversalStageIsPopulated(const TraversalStage& stage);
/// Appends the stage to the plan unless all five of its lists are empty.
void appendTraversalStageIfPopulated(TraversalPlan& plan, TraversalStage stage);

/// Whether the node takes part in realizing the Vorn (nic, roce, storage, resource, workload,
/// gpu_claim, gpu_profile).
bool isRealizationParticipant(const Node& node);
/// Whether the node is an observable authored with the given membership kind (signal or metric).
bool observableHasAuthoredMembership(const Node& node, std::string_view membershipKind);

// ---- Stage builders: each reads the projection through the plan's index and returns one
// stage, never failing. ----

/// The nodes of the given kinds, in semantic order.
TraversalStage buildNodeKindStage(const TraversalIndex& index, TraversalStageKind kind, TraversalKindSet nodeKinds);
/// The observables authored with the membership kind, in semantic order.
TraversalStage buildObservableAuthoredStage(const TraversalIndex& index, TraversalStageKind kind,
                                            std::string_view membershipKind);
/// The lifecycle_state and generation nodes with one of the trimmed names, sorted.
TraversalStage buildLifecycleNodeStage(const TraversalIndex& index, TraversalStageKind kind, TraversalKindSet names);
/// The relationships of the given classes (sorted) with their endpoints (in order found).
TraversalStage buildRelationshipClassStage(const TraversalIndex& index, TraversalStageKind kind,
                                           TraversalKindSet classes);
/// The adaptive, evidence and continuity relationships with their endpoints.
TraversalStage buildAdaptiveRelationshipStage(const TraversalIndex& index, TraversalStageKind kind);
/// The structural relationships touching a realization participant, with their endpoints.
TraversalStage buildExecutionRelationshipStage(const TraversalIndex& index, TraversalStageKind kind);
/// Every relationship touching a policy or security_boundary node, with its endpoints.
TraversalStage buildPolicyRelationshipStage(const TraversalIndex& index);
/// The transitions of the given kinds (sorted) with their endpoints (in order found).
TraversalStage buildAuthoredLifecycleStage(const TraversalIndex& index, TraversalStageKind kind,
                                           TraversalKindSet transitionKinds);
/// As the authored lifecycle stage, with each transition's triggers after its endpoints.
TraversalStage buildTransitionKindStage(const TraversalIndex& index, TraversalStageKind kind,
                                        TraversalKindSet transitionKinds);
/// The loops of the given kinds, sorted; members are not listed.
TraversalStage buildLoopKindStage(const VornExecutionProjection& projection, TraversalStageKind kind,
                                  TraversalKindSet loopKinds);
/// The bounded transitions and the codes mentioning "bound" or "unresolved", both sorted.
TraversalStage buildBoundStage(const VornExecutionProjection& projection, TraversalStageKind kind);
/// The drift nodes with the derives and indicates_drift relationships touching them.
TraversalStage buildAuthoredDriftStage(const TraversalIndex& index);
/// The reflex nodes with their drift relationships and the transitions they trigger.
TraversalStage buildAuthoredReflexBehaviorStage(const TraversalIndex& index);
/// The workloads, the reflexes acting on them and the transitions those reflexes trigger.
TraversalStage buildWorkloadLifecycleStage(const TraversalIndex& index);

// ---- Recipes ----

/// Puts the whole-Vorn carrier at the head of the stage's nodes unless it is already listed.
TraversalStage prependCanonicalVornCarrier(const TraversalIndex& index, TraversalStage stage);
/// Appends the fifteen authored-meaning stages to the plan.
void buildAuthoredMeaningStages(TraversalPlan& plan, const TraversalIndex& index);

/// The whole-life plan: authored meaning, then the execution stages.
TraversalPlan buildLifeTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request);
/// The semantic plan: the authored-meaning stages alone.
TraversalPlan buildSemanticTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request);
/// One stage per relationship class.
TraversalPlan buildRelationshipsTraversalPlan(const VornExecutionProjection& projection,
                                              const TraversalRequest& request);
/// The lifecycle plan: established execution, the transition stages and the continuing loops.
TraversalPlan buildLifecycleTraversalPlan(const VornExecutionProjection& projection,
                                          const TraversalRequest& request);
/// The adaptation plan: evidence, reflexes, bounds and the transitions they drive.
TraversalPlan buildAdaptationTraversalPlan(const VornExecutionProjection& projection,
                                           const TraversalRequest& request);
/// One proof stage naming every element of the projection, sorted.
TraversalPlan buildProofTraversalPlan(const VornExecutionProjection& projection, const TraversalRequest& request);
/// One stage listing every diagnostic code once, sorted.
TraversalPlan buildDiagnosticsTraversalPlan(const VornExecutionProjection& projection,
                                            const TraversalRequest& request);
/// The plan of a focused lens: entrance, authored meaning, outward relationships, execution.
/// Checks the projection's integrity first.
base::Result<TraversalPlan> buildFocusedTraversalPlan(const VornExecutionProjection& projection,
                                                      const TraversalRequest& request);
/// The same over a projection whose integrity the caller has just established.
base::Result<TraversalPlan> buildFocusedTraversalPlanOfIntact(const VornExecutionProjection& projection,
                                                              const TraversalRequest& request);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_TRAVERSAL_STAGES_H_
