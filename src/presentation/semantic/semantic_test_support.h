#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEST_SUPPORT_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEST_SUPPORT_H_

// Small builders of hand-made stages and references for the semantic text tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_test_support.h"

namespace vorn::presentation::semantictest {

using texttest::lines;

/// A node reference carrying the proposition.
inline Reference nodeRef(std::string canonicalID, Proposition proposition) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(canonicalID));
  reference.setLabel(reference.CanonicalID());
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A node reference without a proposition.
inline Reference bareRef(std::string canonicalID) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(canonicalID));
  reference.setLabel(reference.CanonicalID());
  return reference;
}

/// A node reference carrying an observation facet.
inline Reference observationRef(std::string canonicalID, std::string name, std::string domain = {},
                                std::string expectation = {}) {
  Proposition p;
  p.Subject = name;
  p.Observation() = ObservationFacet{};
  p.Observation()->Name = std::move(name);
  p.Observation()->Domain = std::move(domain);
  p.Observation()->Expectation = std::move(expectation);
  return nodeRef(std::move(canonicalID), std::move(p));
}

/// A relationship reference between two identifiers.
inline Reference relationshipRef(std::string from, std::string to) {
  Reference reference;
  reference.setKind(kReferenceKindRelationship);
  reference.setCanonicalID(from + "->" + to);
  reference.setStructure(CanonicalStructure{});
  reference.editStructure()->Kind = "derives";
  reference.editStructure()->FromCanonicalID = std::move(from);
  reference.editStructure()->ToCanonicalID = std::move(to);
  return reference;
}

/// A stage of the kind holding the references.
inline Stage stageOf(projection::TraversalStageKind kind, std::vector<Reference> references = {}) {
  Stage stage;
  stage.Kind = kind;
  stage.References = std::move(references);
  return stage;
}

}  // namespace vorn::presentation::semantictest

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEST_SUPPORT_H_
