#ifndef VORN_PRESENTATION_MODEL_VALIDATION_H_
#define VORN_PRESENTATION_MODEL_VALIDATION_H_

#include <string_view>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Checks that the model's Vorn and every reference of its stages and groups resolve. A run does
/// not call it: BuildModel resolves every reference while labelling it, failing on the first that
/// does not, and checks only the Vorn's record at the end (validatePresentationVornReference).
base::Status ValidateCanonicalReferences(const Model* model, const projection::VornExecutionProjection* projection);
/// Checks that one reference resolves to an element of its kind.
base::Status ValidateReference(const projection::VornExecutionProjection* projection, const Reference& reference);
/// Checks that the model's Vorn record names the projection's vorn node.
base::Status validatePresentationVornReference(const Vorn& vorn, const projection::VornExecutionProjection& projection);

/// Whether a node has exactly the trimmed identifier.
bool projectionContainsNode(const projection::VornExecutionProjection& projection, std::string_view id);
/// Whether a diagnostic bears exactly the trimmed code.
bool projectionContainsDiagnosticCode(const projection::VornExecutionProjection& projection, std::string_view code);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_VALIDATION_H_
