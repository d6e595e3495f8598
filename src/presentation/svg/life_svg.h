#ifndef VORN_PRESENTATION_SVG_LIFE_SVG_H_
#define VORN_PRESENTATION_SVG_LIFE_SVG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/facets.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

/// The standalone SVG drawing of a life or primary-perspective render input.
base::Result<std::string> RenderLifeSVG(const RenderInput* input);
/// RenderLifeSVG of an input the caller holds.
base::Result<std::string> RenderLifeSVG(const RenderInput& input);
/// Appends the drawing RenderLifeSVG returns to `out`; on an error `out` may hold part of it.
base::Status AppendLifeSVG(std::string& out, const RenderInput* input);

// The whole-life drawing, drawn from the life synthesis (never from the life text) through the
// renderer's primitives, which escape every label; each section reads and advances the cursor.

/// The eight sections of the whole-life drawing, joined by seven bridges.
void renderFlagshipSVG(lifeSVGRenderer& renderer);
/// The fixed at-a-glance spine with the three response counts; advances the cursor by 1396.
void renderLifeSpine(lifeSVGRenderer& renderer);
/// WHAT THIS VORN PRESERVES; skipped without authored will, objectives, identity and lifecycle.
void renderPreservation(lifeSVGRenderer& renderer);
/// WHERE THE CONTRACT LIVES; skipped without workloads, realization and network policy.
void renderExecution(lifeSVGRenderer& renderer);
/// HOW THE VORN KNOWS; skipped without evidence, healthy expectations and drift names.
void renderAwareness(lifeSVGRenderer& renderer);
/// HOW THE VORN RESPONDS; skipped without responses.
void renderResponse(lifeSVGRenderer& renderer);
/// CHANGE WITHOUT LOSING THE VORN; skipped without readiness, acceptance and failure consequences.
void renderTransition(lifeSVGRenderer& renderer);
/// BOUNDED AUTONOMY; skipped without control facts and operational switches.
void renderBounds(lifeSVGRenderer& renderer);
/// CONTINUED VORN LIFE; always drawn.
void renderContinuation(lifeSVGRenderer& renderer);

/// The trimmed parts that are not blank, joined with the separator.
std::string joinNonEmpty(std::string_view separator, const std::vector<std::string>& parts);
/// The prefix and the trimmed value; empty for a blank value.
std::string prefixIf(std::string_view prefix, std::string_view value);
/// Prefix, trimmed value and suffix; empty for a blank value.
std::string prefixSuffix(std::string_view prefix, std::string_view value, std::string_view suffix);
/// The enabled, currently unfrozen and freeze-on-drift lines of the switches; none for null.
std::vector<std::string> lifeSVGOperationSummary(const OperationsFacet* facet);
/// "continued execution: " lines of the labelled references (at most `limit` when above 0) and a
/// line counting the references left unshown.
std::vector<std::string> lifeSVGReferenceLabels(const std::vector<Reference>& references, int64_t limit);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_LIFE_SVG_H_
