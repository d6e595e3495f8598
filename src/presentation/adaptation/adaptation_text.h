#ifndef VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEXT_H_
#define VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/adaptation/adaptation_composition.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of the adaptation perspective: how the Vorn responds through its reflexes
// without leaving its authored contract. The rich terminal and the adaptation drawing read this
// text back, so every heading, indent and glyph is written exactly; contract text (labels,
// conditions, values) always goes through appendSafeText. Writers append to a text the caller
// owns; given no text, composition or facet they write nothing, and none of them fails.

/// The blank line, arrow line and blank line that stand before every section after the first.
inline constexpr std::string_view kAdaptationSectionConnector = "\n        ↓\n\n";

/// The whole adaptation text; fails only for a missing input, model, adaptation kind or composition.
base::Result<std::string> RenderAdaptationText(const RenderInput* input);
/// RenderAdaptationText of an input the caller holds.
base::Result<std::string> RenderAdaptationText(const RenderInput& input);

/// ADAPTATION AT A GLANCE: the fixed flow with the Vorn's continuity and the optional nodes.
void renderAdaptationOverview(std::string& out, const AdaptationComposition& composition);
/// The Vorn's continuity as authored: the first authored-will continuity, else objective
/// continuity mode, of the established execution then objectives stages; empty when none.
std::string adaptationVornContinuity(const AdaptationComposition& composition);
/// BOUNDED AUTONOMY: reflex safety and operational permission, or nothing when neither exists.
void renderAdaptationBoundedAutonomy(std::string& out, const AdaptationComposition& composition);
/// The operational switches of the stage's first reference that carries them; null when none.
const OperationsFacet* adaptationOperations(const Stage* stage);
/// The four reflex safety lines ("name: value") the stage's parameters give, in fixed order.
std::vector<std::string> adaptationSafetyFacts(const Stage* stage);
/// One permission line per authored operational switch.
void renderAdaptationOperationalFacts(std::string& out, const OperationsFacet& facet);

/// EXECUTION RECOGNIZES CHANGE and ADAPTATION RETURNS TO EXECUTION; nothing without stories.
void renderAdaptationCausalStories(std::string& out, const AdaptationComposition& composition);
/// One reflex's causal story, from evidence to its bounded response.
void renderAdaptationStory(std::string& out, const AdaptationStory& story);
/// The name a story shows for a reference: its subject, else its observation name, else its label.
std::string adaptationReferenceLabel(const Reference& reference);
/// The healthy expectation of an observation reference, trimmed; empty without one.
std::string adaptationObservationExpectation(const Reference& reference);
/// The continuity a story shows: the reflex's own, else the first continuity reference's label.
std::string adaptationStoryContinuity(const Proposition* proposition, const AdaptationStory& story);
/// A parameter's value: its trimmed value, else its values joined as a list.
std::string adaptationParameterValue(const PresentationFact& fact);
/// The response's parameter lines, leaving out a workload the "acts on" line already names.
void renderAdaptationParameters(std::string& out, const Proposition* proposition, const AdaptationStory& story);
/// ADAPTATION RETURNS TO EXECUTION: the fixed return diagrams of the present outcome stages.
void renderAdaptationOutcomeClosure(std::string& out, const AdaptationComposition& composition);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEXT_H_
