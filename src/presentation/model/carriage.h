#ifndef VORN_PRESENTATION_MODEL_CARRIAGE_H_
#define VORN_PRESENTATION_MODEL_CARRIAGE_H_

#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Fills the semantic fields, structure and (for transitions) bounds of every reference of a stage.
base::Status attachCanonicalSemantics(Stage* stage, const projection::VornExecutionProjection* projection);
/// The projection's own semantic fields of the element a reference names.
base::Result<const std::vector<SemanticField>*> canonicalSemanticsForReference(
    const projection::VornExecutionProjection* projection, const Reference& reference);
/// A new list of copies, stably sorted by key, value, then the values joined by a zero byte.
std::vector<SemanticField> cloneSemanticFields(const std::vector<SemanticField>& fields);
/// The kind and endpoints of the element a reference names.
base::Result<CanonicalStructure> canonicalStructureForReference(const projection::VornExecutionProjection* projection,
                                                                const Reference& reference);
/// The bounds of the transition a reference names, each with its own sorted fields.
base::Result<std::vector<BoundSemantics>> canonicalBoundsForReference(
    const projection::VornExecutionProjection& projection, const Reference& reference);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_CARRIAGE_H_
