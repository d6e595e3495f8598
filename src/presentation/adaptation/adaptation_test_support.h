#ifndef VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEST_SUPPORT_H_
#define VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEST_SUPPORT_H_

// Small builders of hand-made adaptation models for the adaptation tests.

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
#include "projection/traversal_plan.h"

namespace vorn::presentation::adaptationtest {

using projection::TraversalStageKind;

using texttest::ind;
using texttest::lines;
using texttest::repeat;

/// A node reference of a node kind, without a proposition.
inline Reference node(std::string id, std::string label, std::string kind = "observable") {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(id));
  reference.setLabel(std::move(label));
  reference.setStructure(CanonicalStructure{std::move(kind), "", "", {}, {}});
  return reference;
}

/// A node reference whose proposition's subject is its label.
inline Reference subject(std::string id, std::string label, std::string kind = "observable") {
  Reference reference = node(std::move(id), std::move(label), std::move(kind));
  Proposition proposition;
  proposition.Subject = reference.Label();
  reference.setProposition(std::move(proposition));
  return reference;
}

/// An observation node with a source and a healthy expectation.
inline Reference observation(std::string id, std::string label, std::string source, std::string expectation = "") {
  Reference reference = subject(std::move(id), std::move(label));
  ObservationFacet facet;
  facet.Name = reference.Label();
  facet.Source = std::move(source);
  facet.Expectation = std::move(expectation);
  reference.editProposition()->Observation() = std::move(facet);
  return reference;
}

/// A reflex node with a response class.
inline Reference reflex(std::string id, std::string label, std::string type) {
  Reference reference = subject(std::move(id), std::move(label), "reflex");
  reference.editProposition()->Reflex() = ReflexFacet{std::move(type), ""};
  return reference;
}

/// A relationship reference of a kind between two endpoints.
inline Reference relation(std::string kind, std::string from, std::string to) {
  Reference reference;
  reference.setKind(kReferenceKindRelationship);
  reference.setCanonicalID("relationship:" + from + ":" + kind + ":" + to);
  reference.setLabel(kind);
  reference.setStructure(CanonicalStructure{std::move(kind), std::move(from), std::move(to), {}, {}});
  return reference;
}

/// A stage of a kind holding the references.
inline Stage stage(TraversalStageKind kind, std::vector<Reference> references = {}) {
  Stage out;
  out.Kind = kind;
  out.References = std::move(references);
  return out;
}

/// An adaptation model of the stages, with a Vorn label.
inline Model model(std::vector<Stage> stages, std::string label = "vorn-a") {
  Model out;
  out.Traversal.Kind = projection::TraversalKind::Adaptation;
  out.Vorn.CanonicalID = "vorn:" + label;
  out.Vorn.Label = std::move(label);
  out.Stages = std::move(stages);
  return out;
}

/// The canonical identifiers of the references, in order.
inline std::vector<std::string> ids(const std::vector<Reference>& references) {
  std::vector<std::string> out;
  for (const Reference& reference : references) out.push_back(reference.CanonicalID().str());
  return out;
}

}  // namespace vorn::presentation::adaptationtest

#endif  // VORN_PRESENTATION_ADAPTATION_ADAPTATION_TEST_SUPPORT_H_
