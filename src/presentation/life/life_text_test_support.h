#ifndef VORN_PRESENTATION_LIFE_LIFE_TEXT_TEST_SUPPORT_H_
#define VORN_PRESENTATION_LIFE_LIFE_TEXT_TEST_SUPPORT_H_

// Small builders of hand-made references for the life text tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_test_support.h"

namespace vorn::presentation::lifetest {

using texttest::lines;

/// A node reference with the given canonical identifier and proposition.
inline Reference propositionRef(std::string canonicalID, Proposition proposition) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(canonicalID));
  reference.setLabel(reference.CanonicalID());
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A reference whose proposition says only its subject.
inline Reference subjectRef(std::string canonicalID, std::string subject) {
  Proposition p;
  p.Subject = std::move(subject);
  return propositionRef(std::move(canonicalID), std::move(p));
}

/// A reference carrying an observation facet with a name and a domain.
inline Reference observationRef(std::string canonicalID, std::string name, std::string domain = {}) {
  Proposition p;
  p.Observation() = ObservationFacet{};
  p.Observation()->Name = std::move(name);
  p.Observation()->Domain = std::move(domain);
  return propositionRef(std::move(canonicalID), std::move(p));
}

/// A reference carrying a workload resource facet.
inline Reference workloadRef(std::string canonicalID, std::string name) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = "workload";
  p.Resource()->Name = std::move(name);
  return propositionRef(std::move(canonicalID), std::move(p));
}

/// A reference carrying a resource facet with a realization and, optionally, a network policy.
inline Reference realizationRef(std::string canonicalID, RealizationFacet realization,
                                 std::optional<NetworkPolicyFacet> network = std::nullopt) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = "resource";
  p.Resource()->Realization() = std::move(realization);
  p.Resource()->NetworkPolicy() = std::move(network);
  return propositionRef(std::move(canonicalID), std::move(p));
}

/// A reference carrying a resource facet with only a network policy.
inline Reference networkRef(std::string canonicalID, NetworkPolicyFacet network) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = "policy";
  p.Resource()->NetworkPolicy() = std::move(network);
  return propositionRef(std::move(canonicalID), std::move(p));
}

/// A reference whose proposition carries one parameter fact.
inline Reference parameterRef(std::string canonicalID, std::string key, std::string value) {
  Proposition p;
  p.Parameters.push_back(PresentationFact{std::move(key), std::move(value), {}});
  return propositionRef(std::move(canonicalID), std::move(p));
}

}  // namespace vorn::presentation::lifetest

#endif  // VORN_PRESENTATION_LIFE_LIFE_TEXT_TEST_SUPPORT_H_
