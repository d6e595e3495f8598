#ifndef VORN_PRESENTATION_MODEL_LABELS_H_
#define VORN_PRESENTATION_MODEL_LABELS_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/model.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Sets the canonical label of every reference of a stage.
base::Status attachCanonicalLabels(Stage* stage, const projection::VornExecutionProjection* projection);
/// The human name of the element one reference names.
base::Result<std::string> canonicalLabelForReference(const projection::VornExecutionProjection& projection,
                                                     const Reference& reference);
/// Sets the proof badge of every reference of a stage.
base::Status attachCanonicalProofBadges(Stage* stage, const projection::VornExecutionProjection* projection);
/// The proof (level, authority, source path) of the element one reference names.
base::Result<projection::Proof> canonicalProofForReference(const projection::VornExecutionProjection* projection,
                                                           const Reference& reference);
/// A new badge of a proof level and authority; its label is the level trimmed.
ProofBadge presentationProofBadge(std::string_view level, std::string_view authority);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_LABELS_H_
