#ifndef VORN_PRESENTATION_MODEL_CANONICALIZE_H_
#define VORN_PRESENTATION_MODEL_CANONICALIZE_H_

#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation {

// canonicalizeProposition is declared in model.h; canonicalPresentationStrings in facts.h.

/// The facts trimmed, with empty facts and later repeats dropped, order kept.
std::vector<PresentationFact> canonicalPresentationFacts(const std::vector<PresentationFact>& facts);
/// Whether canonicalPresentationFacts would give the facts back unchanged: every text trimmed, no
/// blank fact, no blank or repeated value, no two facts of one identity.
bool presentationFactsCanonical(const std::vector<PresentationFact>& facts);
/// The same for a shared list; a list that is canonical already is returned as it is, shared.
PresentationFactList canonicalPresentationFactList(const PresentationFactList& facts);
/// The bounds trimmed with their fields sorted; later bounds of the same identity dropped.
std::vector<BoundSemantics> canonicalBoundSemantics(const std::vector<BoundSemantics>& bounds);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_CANONICALIZE_H_
