#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_EXECUTION_CONTEXT_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_EXECUTION_CONTEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

// Truths that belong to the whole Vorn and hold for every path of a lens (the outcomes it
// preserves, its healthy envelope, its reflex safety, its envelope and identity, its
// continuity, its economic bounds), and the recovery lens's failure-consequence path. Writers
// append to a text the caller owns; given no text, composition, model or stage they write
// nothing, and none fails.

/// One collected reflex safety parameter: trimmed key and value, and its values as authored.
struct safetyFact {
  std::string Key;
  std::string Value;
  std::vector<std::string> Values;
};

/// Writes the Vorn execution context block of the composition's lens, or nothing.
void renderFocusedExecutionContext(std::string& out, const FocusedComposition& composition, const Model& model);

/// Writes VORN EXECUTION AWARENESS CONTEXT (drift, reflex and evidence lenses).
void renderFocusedAwarenessExecutionContext(std::string& out, const FocusedComposition& composition,
                                            const Model& model);

/// Writes VORN EXECUTION CONTEXT (workload lens).
void renderFocusedWorkloadExecutionContext(std::string& out, const Model& model);

/// Writes VORN CONTINUITY CONTEXT with the continuity or the recovery wording.
void renderFocusedContinuityExecutionContext(std::string& out, const FocusedComposition& composition,
                                             const Model& model);

/// Writes ECONOMIC PRESERVATION BOUNDARY (economics lens).
void renderFocusedEconomicsExecutionContext(std::string& out, const FocusedComposition& composition,
                                            const Model& model);

/// Writes a section of the stage's distinct node references that carry a proposition.
void renderFocusedContextStage(std::string& out, std::string_view title, const Stage* stage);

/// Writes a section of the stage's distinct non-relationship references that have a display text.
void renderFocusedStageContext(std::string& out, std::string_view title, const Stage* stage);

/// The distinct safety parameters of a reflex safety stage's node propositions, in order.
std::vector<safetyFact> focusedReflexSafetyFacts(const Stage* stage);

/// Writes "Reflex Safety" and one line per safety parameter with a name and a value.
void renderFocusedReflexSafetyContext(std::string& out, const Stage* stage);

/// Writes the recovery hold stage's transitions as the bounded failure consequence of the first
/// node entrance; true when it wrote them, false (and nothing written) when there are none.
bool renderFocusedRecoveryExecutionPath(std::string& out, const FocusedComposition& composition);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_EXECUTION_CONTEXT_H_
