#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_BLOCKS_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_BLOCKS_H_

#include <string>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// The closing blocks of the composed perspectives (evidence, drift, resources, policy,
// economics): instead of one block per execution path, each gathers what all paths of the
// composition reached and ends the focused text with its own closing line. Writers append to a
// text the caller owns; given no text (or no composition) they write nothing, and none fails.

/// Writes EXECUTION EVIDENCE: the observations, healthy expectations and departures of all paths.
void renderFocusedEvidenceComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths);

/// Writes NAMED EXECUTION DEPARTURES: each drift once, with the reflex coverage of its first path.
void renderFocusedDriftComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths);

/// Writes REALIZATION PARTICIPATION: the claim, profile, binding, sharing and fabric relationships.
void renderFocusedResourcesComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths);

/// Writes AUTHORED EXECUTION BOUNDS with the policy envelope, then EXECUTION RELATIONSHIPS.
void renderFocusedPolicyComposition(std::string& out, const FocusedComposition& composition);

/// Writes the authored policy envelope: each distinct display text of the policy entrances.
void renderFocusedPolicyBounds(std::string& out, const std::vector<Reference>& entrances);

/// Writes ECONOMIC EXECUTION PRESERVATION: what the bounded economic walk reaches from the
/// entrances, filed as evidence, expectation, departure and response.
void renderFocusedEconomicsComposition(std::string& out, const FocusedComposition& composition);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_BLOCKS_H_
