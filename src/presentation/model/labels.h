#ifndef VORN_PRESENTATION_MODEL_LABELS_H_
#define VORN_PRESENTATION_MODEL_LABELS_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/model/resolution.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Sets the canonical label of every reference of a stage, recording each resolution in
/// `resolutions` when given; every reference to one element shares one label text and one
/// identifier text, kept in `elements` when given so a whole build shares them.
base::Status attachCanonicalLabels(Stage* stage, const projection::VornExecutionProjection* projection,
                                   StageResolutions* resolutions = nullptr, ElementPresentations* elements = nullptr);
/// The same with the stage's references resolved already, one resolution per reference in
/// order; a reference holding its element's finished parts keeps them.
base::Status attachResolvedLabels(Stage* stage, const StageResolutions& resolutions, ElementPresentations* elements);
/// Appends one reference of `kind` per identifier, as appendTraversalReferences does, with its
/// resolution in `resolutions`: a reference to an element whose parts an earlier stage finished
/// takes them at once.
void appendResolvedReferences(Stage& stage, std::string_view kind, const std::vector<base::SharedText>& ids,
                              const ReferenceResolver& resolver, StageResolutions& resolutions,
                              ElementPresentations& elements);
/// The human name of the element one reference names.
base::Result<std::string> canonicalLabelForReference(const projection::VornExecutionProjection& projection,
                                                     const Reference& reference);
/// Sets the proof badge of every reference of a stage, reading the resolutions of the label step
/// when given; references to one element share the badge kept in `elements` when given.
base::Status attachCanonicalProofBadges(Stage* stage, const projection::VornExecutionProjection* projection,
                                        const StageResolutions* resolutions = nullptr,
                                        ElementPresentations* elements = nullptr);
/// The proof (level, authority, source path) of the element one reference names.
base::Result<projection::Proof> canonicalProofForReference(const projection::VornExecutionProjection* projection,
                                                           const Reference& reference);
/// A new badge of a proof level and authority; its label is the level trimmed.
ProofBadge presentationProofBadge(std::string_view level, std::string_view authority);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_LABELS_H_
