#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_ECONOMIC_WALK_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_ECONOMIC_WALK_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

/// Node references of a composition by trimmed, non-empty canonical identifier; the first in
/// stage and reference order wins. Pointers into the model.
using FocusedReferenceIndex = std::unordered_map<std::string, const Reference*>;

/// The reference index of a composition; empty for no composition.
FocusedReferenceIndex focusedCompositionReferenceIndex(const FocusedComposition& composition);

/// Copies of the nodes that a breadth-first walk from the seeds reaches over derives, triggers,
/// indicates_drift and compared_against relationships, stopping at reflexes; in the order first
/// reached, seeds excluded.
std::vector<Reference> focusedBoundedEconomicReferences(const std::vector<std::string>& seeds,
                                                        const std::vector<const Reference*>& relationships,
                                                        const FocusedReferenceIndex& index);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_ECONOMIC_WALK_H_
