#ifndef VORN_PRESENTATION_LIFE_LIFE_TEXT_H_
#define VORN_PRESENTATION_LIFE_LIFE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/life/life_composition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of the whole-Vorn life. Its layout is read back by the rich terminal, so every
// heading and fixed line is written exactly; contract text inside it always goes through
// appendSafeText. The section writers append to the text being built and never fail; a section
// with nothing to tell leaves no trace.

/// The blank line, arrow line and blank line that stand before every section after the first.
inline constexpr std::string_view kLifeSectionConnector = "\n        ↓\n\n";

/// The whole life as plain text; fails only for a missing input, model, life kind or composition.
base::Result<std::string> RenderLifeText(const RenderInput* input);
/// RenderLifeText of an input the caller holds.
base::Result<std::string> RenderLifeText(const RenderInput& input);

/// LIVING EXECUTION: the opening prose with the Vorn's authored continuity.
void renderLifeOpening(std::string& out, const LifeComposition& composition);
/// VORN LIFE AT A GLANCE: the fixed diagram with the continuity and the response counts.
void renderLifeAtAGlance(std::string& out, const LifeComposition& composition);
/// The four lines of the authorized-response fork, each after `indent`.
void renderLifeResponseShape(std::string& out, const LifeSynthesis& synthesis, std::string_view indent);

/// WHAT THIS VORN PRESERVES: authored execution, invariant outcomes, execution life, identity.
void renderLifePreservation(std::string& out, const LifeSynthesis& synthesis);
/// WHERE THE CONTRACT LIVES: workloads, authorized realization, claims and network bounds.
void renderLifeExecution(std::string& out, const LifeSynthesis& synthesis);
/// HOW THE VORN KNOWS: evidence, healthy expectations and named departures.
void renderLifeAwareness(std::string& out, const LifeSynthesis& synthesis);
/// HOW THE VORN RESPONDS: the response fork and one sentence per response class.
void renderLifeResponse(std::string& out, const LifeSynthesis& synthesis);
/// CHANGE WITHOUT LOSING THE VORN: the flow from current to candidate execution.
void renderLifeTransition(std::string& out, const LifeSynthesis& synthesis);
/// BOUNDED AUTONOMY: reflex safety and operational permission between Reflex evaluation and response.
void renderLifeBounds(std::string& out, const LifeSynthesis& synthesis);
/// CONTINUED VORN LIFE: the closing prose, continued execution and the closing loop line.
void renderLifeContinuation(std::string& out, const LifeSynthesis& synthesis);
/// A blank line and the trimmed title, then up to `limit` labels (no limit when 0 or less) and
/// a line counting the references not written.
void renderLifeReferenceSummary(std::string& out, std::string_view title, const std::vector<Reference>& references,
                                int64_t limit);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_LIFE_LIFE_TEXT_H_
