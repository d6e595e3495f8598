#ifndef VORN_PRESENTATION_MODEL_CANONICALIZE_H_
#define VORN_PRESENTATION_MODEL_CANONICALIZE_H_

#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation {

// canonicalizeProposition is declared in model.h; canonicalPresentationStrings in facts.h.

/// The facts trimmed, with empty facts and later repeats dropped, order kept.
std::vector<PresentationFact> canonicalPresentationFacts(const std::vector<PresentationFact>& facts);
/// The bounds trimmed with sorted copies of their fields; later bounds of the same identity dropped.
std::vector<BoundSemantics> canonicalBoundSemantics(const std::vector<BoundSemantics>& bounds);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_CANONICALIZE_H_
