#ifndef VORN_PRESENTATION_MODEL_FACET_FINDERS_H_
#define VORN_PRESENTATION_MODEL_FACET_FINDERS_H_

#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// Finders of the whole-Vorn facets that several perspectives show. Results point into the model,
// which outlives the text being written.

// The whole-Vorn facet a life section shows: the facet of the first reference of the list(s)
// that has one, the model's own record, or null. The whole-life drawing shows the same ones.

/// The authored will of the first reference that carries one.
const AuthoredWillFacet* lifeAuthoredWillFacet(const std::vector<Reference>& references);
/// The objectives of the first reference that carries them.
const ObjectiveFacet* lifeObjectiveFacet(const std::vector<Reference>& references);
/// The identity of the first reference that carries one.
const IdentityFacet* lifeIdentityFacet(const std::vector<Reference>& references);
/// The realization of the first reference whose resource facet carries one.
const RealizationFacet* lifeRealizationFacet(const std::vector<Reference>& references);
/// The network policy of the first reference, of `first` then `second`, whose resource facet carries one.
const NetworkPolicyFacet* lifeNetworkPolicyFacet(const std::vector<Reference>& first,
                                                 const std::vector<Reference>& second);
/// The operational switches of the first reference that carries them.
const OperationsFacet* lifeOperationsFacet(const std::vector<Reference>& references);

/// The network-policy facet of the first reference, stages and references in model order, that
/// carries one; null when none does.
const NetworkPolicyFacet* semanticNetworkPolicyFacet(const Model& model);
/// The realization facet of the first reference, stages and references in model order, that
/// carries one; null for a null model or when none does.
const RealizationFacet* semanticRealizationFacet(const Model& model);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACET_FINDERS_H_
