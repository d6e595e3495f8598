#ifndef VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_SECTIONS_H_
#define VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_SECTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/lifecycle/lifecycle_text.h"
#include "presentation/model/facets.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

// The stage sections of the lifecycle text. A stage is passed as a pointer; null stands for a
// stage the plan does not hold and reads as a stage without references. Labels may be null too:
// endpoints then read as the last part of their identifiers.

/// One lifecycle transition as the sections show it; every text trimmed.
struct lifecycleTransitionView {
  std::string ID;
  /// The reference's label, else the transition kind.
  std::string Label;
  std::string Kind;
  /// Display identities of the endpoints.
  std::string From;
  std::string To;
  /// Display identities of the triggering reflexes, unique ignoring case.
  std::vector<std::string> Triggers;
  std::vector<BoundSemantics> Bounds;
};

/// The transitions of a stage that carry a transition facet, once per identifier, in stage order.
std::vector<lifecycleTransitionView> lifecycleTransitions(const LifecycleLabels* labels, const Stage* stage);
/// Each view as an empty line, its label, its arrow line, its reflexes and, when asked, its bounds.
void renderLifecycleTransitionSet(std::string& out, const std::vector<lifecycleTransitionView>& views,
                                  bool showBounds, std::string_view indent);
/// The reflexes entering a transition: up to three by name, more as a count.
std::string lifecycleTriggerSummary(const std::vector<std::string>& triggers);
/// What bounds a transition: operational controls, Reflex Safety, or a count of bounds.
std::string lifecycleBoundSummary(const std::vector<BoundSemantics>& bounds);

/// CREATION + IGNITION: the ignition transitions.
void renderLifecycleCreation(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// WORKLOAD LIFE WITHIN THE VORN: the workloads and the correction and movement paths through them.
void renderLifecycleWorkloadLife(std::string& out, const Stage* stage);
/// CONTINUATION IN PLACE: the scoped transitions with their bounds.
void renderLifecycleScopedContinuation(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// CANDIDATE PREPARATION: the movement transitions into candidate execution, with their bounds.
void renderLifecycleCandidatePreparation(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// READINESS + CONTINUITY: the readiness and cutover transitions.
void renderLifecycleReadinessContinuity(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// CUTOVER + ACCEPTANCE: the acceptance transitions.
void renderLifecycleCutoverAcceptance(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// FAILURE + UNCERTAINTY: the recovery transitions grouped by where failure strikes.
void renderLifecycleFailureUncertainty(std::string& out, const LifecycleLabels* labels, const Stage* stage);
/// One labelled failure group; nothing for an empty group.
void renderLifecycleFailureGroup(std::string& out, std::string_view label,
                                 const std::vector<lifecycleTransitionView>& views);
/// SUPERSESSION + DECAY: decay and retirement, then the recovery paths out of decay.
void renderLifecycleDecayRetirement(std::string& out, const LifecycleLabels* labels, const Stage* decay,
                                    const Stage* recovery);
/// CONTINUED LIFE: the closing paragraph and the movement back from accepted to current execution.
void renderLifecycleContinuedLife(std::string& out, const LifecycleLabels* labels, const Stage* continued,
                                  const Stage* movement);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_SECTIONS_H_
