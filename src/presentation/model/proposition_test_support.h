#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_

#include <string>
#include <utility>
#include <vector>

#include "presentation/model/model.h"

namespace vorn::presentation::testing {

/// A semantic field with one value.
inline SemanticField field(std::string key, std::string value) {
  SemanticField f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  return f;
}

/// A semantic field with a list of values.
inline SemanticField listField(std::string key, std::vector<std::string> values) {
  SemanticField f;
  f.Key = std::move(key);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

/// A fact with one value.
inline PresentationFact fact(std::string key, std::string value, std::vector<std::string> values = {}) {
  return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
}

/// A node reference with a structure of the given kind; fields are used in the order given.
inline Reference nodeReference(std::string structureKind, std::string label, std::vector<SemanticField> fields = {}) {
  Reference r;
  r.setKind(kReferenceKindNode);
  r.setCanonicalID("node:" + label);
  r.setLabel(std::move(label));
  r.setSemantics(std::move(fields));
  CanonicalStructure structure;
  structure.Kind = std::move(structureKind);
  r.setStructure(std::move(structure));
  return r;
}

/// The reference of the Vorn's own node.
inline Reference carrierReference(std::vector<SemanticField> fields = {}) {
  return nodeReference("vorn", "gpu-fabric-use2", std::move(fields));
}

}  // namespace vorn::presentation::testing

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_
