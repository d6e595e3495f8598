#ifndef VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEST_SUPPORT_H_
#define VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEST_SUPPORT_H_

// Hand-made models for the relationships text tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_test_support.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation::reltest {

using texttest::lines;

/// A node reference of a node kind.
inline Reference node(std::string id, std::string label, std::string kind) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(id));
  reference.setLabel(std::move(label));
  reference.setStructure(CanonicalStructure{});
  reference.editStructure()->Kind = std::move(kind);
  return reference;
}

/// A relationship reference; without a summary its label is its kind.
inline Reference rel(std::string kind, std::string from, std::string to, std::string summary = {}) {
  Reference reference;
  reference.setKind(kReferenceKindRelationship);
  reference.setCanonicalID("relationship:" + from + ":" + kind + ":" + to);
  reference.setLabel(summary.empty() ? kind : std::move(summary));
  reference.setStructure(CanonicalStructure{});
  reference.editStructure()->Kind = std::move(kind);
  reference.editStructure()->FromCanonicalID = std::move(from);
  reference.editStructure()->ToCanonicalID = std::move(to);
  return reference;
}

/// A model of one stage holding the references in order.
inline Model modelOf(std::string vornLabel, std::vector<Reference> references) {
  Model model;
  model.Vorn.CanonicalID = "vorn:test";
  model.Vorn.Label = std::move(vornLabel);
  model.Traversal.Kind = projection::TraversalKind::Relationships;
  Stage stage;
  stage.References = std::move(references);
  model.Stages.push_back(std::move(stage));
  return model;
}

/// The pieces one section writer receives, built from a model that outlives them.
struct SectionInput {
  explicit SectionInput(const Model& model)
      : index(relationshipNodeIndex(model)), references(relationshipReferences(model)) {}
  RelationshipEndpointIndex index;
  RelationshipReferences references;
};

/// The whole relationships text of a model; the error message when it fails.
inline std::string render(const Model& model) {
  RenderInput input;
  input.Kind = RenderKind::Relationships;
  input.Model = &model;
  base::Result<std::string> text = RenderRelationshipsText(&input);
  return text.ok() ? *text : "error: " + text.error().message();
}

}  // namespace vorn::presentation::reltest

#endif  // VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEST_SUPPORT_H_
