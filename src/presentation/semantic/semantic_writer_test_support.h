#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_

// Builders of hand-made stages for the semantic section writer tests, and the semantic model of
// an example contract through the whole pipeline.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/model.h"
#include "presentation/model/text_test_support.h"
#include "presentation/pipeline_test_support.h"

namespace vorn::presentation::semantictest {

using texttest::lines;

/// A node reference holding the proposition.
inline Reference nodeRef(Proposition proposition, std::string canonicalID = "node:x") {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(canonicalID));
  reference.setLabel(reference.CanonicalID());
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A reference of another kind, holding the proposition when one is given.
inline Reference kindRef(std::string kind, std::optional<Proposition> proposition = std::nullopt) {
  Reference reference;
  reference.setKind(std::move(kind));
  reference.setCanonicalID("element:x");
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A stage of the kind holding the references.
inline Stage stageOf(projection::TraversalStageKind kind, std::vector<Reference> references) {
  Stage stage;
  stage.Kind = kind;
  stage.References = std::move(references);
  return stage;
}

/// A fact with a single value.
inline PresentationFact fact(std::string key, std::string value) {
  PresentationFact f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  return f;
}

/// A fact with a list of values.
inline PresentationFact listFact(std::string key, std::vector<std::string> values) {
  PresentationFact f;
  f.Key = std::move(key);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

/// A proposition whose resource facet has the kind, name and attributes.
inline Proposition resourceProposition(std::string kind, std::string name,
                                       std::vector<PresentationFact> attributes = {}) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = std::move(kind);
  p.Resource()->Name = std::move(name);
  p.Resource()->Attributes = std::move(attributes);
  return p;
}

/// A workload node reference of the name, as the workload stage holds one per declared workload.
inline Reference workloadRef(std::string name) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID("workload:" + name);
  reference.setLabel(std::move(name));
  reference.setStructure(CanonicalStructure{});
  reference.editStructure()->Kind = projection::kNodeKindWorkload;
  return reference;
}

/// A node reference carrying the realization facet, as the whole-Vorn carrier does.
inline Reference realizationCarrier(RealizationFacet realization) {
  Proposition p = resourceProposition("vorn", "vorn");
  p.Resource()->Realization() = std::move(realization);
  return nodeRef(std::move(p), "vorn:v");
}

/// A node reference carrying the network-policy facet.
inline Reference networkCarrier(NetworkPolicyFacet network) {
  Proposition p = resourceProposition("vorn", "vorn");
  p.Resource()->NetworkPolicy() = std::move(network);
  return nodeRef(std::move(p), "vorn:v");
}

/// A policy reference whose network-policy facet holds the one policy.
inline Reference policyRef(PolicySemanticFacet policy) {
  Proposition p = resourceProposition("policy", "policy");
  p.Resource()->NetworkPolicy() = NetworkPolicyFacet{};
  p.Resource()->NetworkPolicy()->Policies.push_back(std::move(policy));
  return nodeRef(std::move(p), "policy:x");
}

/// A policy of the action, target and value naming one workload, and more in its list.
inline PolicySemanticFacet policy(std::string action, std::string target, std::string value,
                                  std::string workload = {}, std::vector<std::string> workloads = {},
                                  std::string reason = {}) {
  PolicySemanticFacet p;
  p.Action = std::move(action);
  p.Target = std::move(target);
  p.Value = std::move(value);
  p.Workload = std::move(workload);
  p.Workloads = std::move(workloads);
  p.Reason = std::move(reason);
  return p;
}

/// A GPU claim of the workload.
inline GPUClaimFacet claim(std::string workload, std::string preferred = {}, std::vector<std::string> acceptable = {},
                           std::string priority = {}, std::string reclaimable = {}) {
  GPUClaimFacet c;
  c.Workload = std::move(workload);
  c.PreferredProfile = std::move(preferred);
  c.AcceptableProfiles = std::move(acceptable);
  c.Priority = std::move(priority);
  c.Reclaimable = std::move(reclaimable);
  return c;
}

/// A model holding the stages.
inline Model modelOf(std::vector<Stage> stages) {
  Model model;
  model.Traversal.Kind = projection::TraversalKind::Semantic;
  model.Stages = std::move(stages);
  return model;
}

/// The semantic model of an example contract; an empty model after a failed stage.
inline Model semanticExampleModel(const std::string& path) {
  return pipeline_test::expectModelThroughPipeline(path, "semantic");
}

/// The model's stage of the kind; null when it has none.
inline const Stage* stageOfKind(const Model& model, projection::TraversalStageKind kind) {
  for (const Stage& stage : model.Stages) {
    if (stage.Kind == kind) return &stage;
  }
  return nullptr;
}

}  // namespace vorn::presentation::semantictest

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_
