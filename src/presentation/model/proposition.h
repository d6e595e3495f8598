#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presentation/model/facts.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

class PreparedLookups;

// propositionForReference is declared in model.h, with attachStagePropositions, which applies it.

/// propositionForReference made in place into `proposition`, a proposition with nothing in it,
/// with a cache: false when the reference has none (what `proposition` then holds is not read).
/// A model build makes each proposition in the block the reference will share.
bool fillPropositionForReference(Proposition& proposition, projection::TraversalStageKind stageKind,
                                 const Reference& reference, PropositionFactCache* cache,
                                 const DriftDomainTable* driftDomains);

/// Which way propositionForReference makes a reference's proposition from its stage kind: two
/// references to one element, holding the same element parts, get equal propositions when their
/// ways are equal and not kNoPropositionRecipe (a transition's, which reads its bounds, is never
/// told equal). Stage kinds that read the element alike share a way.
uint8_t propositionRecipe(projection::TraversalStageKind stageKind, const Reference& reference);
/// The way of no proposition known.
inline constexpr uint8_t kNoPropositionRecipe = 0;
/// The lookups the stages make of the Vorn's own list, prepared to be answered in one pass.
const PreparedLookups& vornPropositionLookups();
/// Whether a reference stands for the Vorn's own node: kind "node" with a structure of kind "vorn".
bool referenceIsWholeVornCarrier(const Reference& reference);
/// Fills a proposition's reflex fields (class, condition, action, target, continuity, ...) from facts.
void populateReflexProposition(Proposition& proposition, const std::vector<PresentationFact>& facts);
/// The same from facts whose leaves are read already.
void populateReflexProposition(Proposition& proposition, const PresentationFactLeaves& leaves);
/// The facts that are a reflex's action parameters, repeats dropped.
std::vector<PresentationFact> selectReflexActionParameters(const std::vector<PresentationFact>& facts);
/// The same from facts whose leaves are read already (only the parameters are made).
std::vector<PresentationFact> selectReflexActionParameters(const PresentationFactLeaves& leaves);
/// The names a reflex preserves: "lineage" for a preserve_lineage fact that is true, each once.
std::vector<std::string> reflexPreservationValues(const std::vector<PresentationFact>& facts);
/// The transition facet of a transition reference with a structure; none otherwise.
std::optional<TransitionFacet> transitionFacetFromReference(const Reference& reference);
/// A copy of bounds, each with its semantic fields sorted (a list already sorted is shared).
std::vector<BoundSemantics> cloneBoundSemantics(const std::vector<BoundSemantics>& bounds);
/// Whether a proposition says nothing: blank texts, empty lists and no facet.
bool propositionEmpty(const Proposition& p);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_H_
