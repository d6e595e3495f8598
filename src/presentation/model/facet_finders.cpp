/*
 * Searches references for the facets that describe the whole Vorn and hands back a pointer to the
 * first one found, or null. A facet may sit directly on a reference's proposition or one step
 * deeper, inside its resource facet; either may be absent, so the search tests each level before
 * reading the next. The result is the address of the facet held by the reference, not a copy, so
 * it holds only while the searched list or model stays alive and unchanged.
 */
#include "presentation/model/facet_finders.h"

#include "presentation/model/proposition.h"

namespace vorn::presentation {

const AuthoredWillFacet* lifeAuthoredWillFacet(const std::vector<Reference>& references) {
  for (const Reference& reference : references) {
    // The proposition must be tested first: `&&` stops there, so the second test never reads
    // through an empty optional.
    if (reference.Proposition().has_value() && reference.Proposition()->AuthoredWill().has_value()) {
      return &*reference.Proposition()->AuthoredWill();
    }
  }
  return nullptr;
}

const ObjectiveFacet* lifeObjectiveFacet(const std::vector<Reference>& references) {
  for (const Reference& reference : references) {
    if (reference.Proposition().has_value() && reference.Proposition()->Objective().has_value()) {
      return &*reference.Proposition()->Objective();
    }
  }
  return nullptr;
}

const IdentityFacet* lifeIdentityFacet(const std::vector<Reference>& references) {
  for (const Reference& reference : references) {
    if (reference.Proposition().has_value() && reference.Proposition()->Identity().has_value()) {
      return &*reference.Proposition()->Identity();
    }
  }
  return nullptr;
}

const RealizationFacet* lifeRealizationFacet(const std::vector<Reference>& references) {
  for (const Reference& reference : references) {
    // A reference lacking a proposition or a resource is passed over, and the search goes on with
    // the next one.
    if (!reference.Proposition().has_value() || !reference.Proposition()->Resource().has_value()) continue;
    const ResourceFacet& resource = *reference.Proposition()->Resource();
    // A resource without a realization does not end the search either; a later reference may still
    // carry one.
    if (resource.Realization().has_value()) return &*resource.Realization();
  }
  return nullptr;
}

const NetworkPolicyFacet* lifeNetworkPolicyFacet(const std::vector<Reference>& first,
                                                 const std::vector<Reference>& second) {
  // Pointers let one loop walk both lists without copying them. A match at the very end of `first`
  // still wins over one at the start of `second`.
  for (const std::vector<Reference>* list : {&first, &second}) {
    for (const Reference& reference : *list) {
      if (!reference.Proposition().has_value() || !reference.Proposition()->Resource().has_value()) continue;
      const ResourceFacet& resource = *reference.Proposition()->Resource();
      if (resource.NetworkPolicy().has_value()) return &*resource.NetworkPolicy();
    }
  }
  return nullptr;
}

const OperationsFacet* lifeOperationsFacet(const std::vector<Reference>& references) {
  for (const Reference& reference : references) {
    if (reference.Proposition().has_value() && reference.Proposition()->Operations().has_value()) {
      return &*reference.Proposition()->Operations();
    }
  }
  return nullptr;
}

const NetworkPolicyFacet* semanticNetworkPolicyFacet(const Model& model) {
  // The stage order decides first: a match late in one stage beats a match at the head of the
  // next.
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      const SharedOptional<Proposition>& p = reference.Proposition();
      if (p && p->Resource() && p->Resource()->NetworkPolicy()) {
        return &*reference.Proposition()->Resource()->NetworkPolicy();
      }
    }
  }
  return nullptr;
}

const RealizationFacet* semanticRealizationFacet(const Model& model) {
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      const SharedOptional<Proposition>& p = reference.Proposition();
      if (p && p->Resource() && p->Resource()->Realization()) {
        return &*reference.Proposition()->Resource()->Realization();
      }
    }
  }
  return nullptr;
}

}  // namespace vorn::presentation
