#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_TEST_SUPPORT_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation::focused_test {

/// A node reference of a kind; an empty kind gives a node without a structure.
inline Reference node(const std::string& id, const std::string& kind, const std::string& label = "") {
  Reference r;
  r.setKind("node");
  r.setCanonicalID(id);
  r.setLabel(label.empty() ? id : label);
  if (!kind.empty()) {
    r.setStructure(CanonicalStructure{});
    r.editStructure()->Kind = kind;
  }
  return r;
}

/// A relationship reference from one identifier to another.
inline Reference rel(const std::string& from, const std::string& kind, const std::string& to) {
  Reference r;
  r.setKind("relationship");
  r.setCanonicalID("relationship:" + from + ":" + kind + ":" + to);
  r.setStructure(CanonicalStructure{});
  r.editStructure()->Kind = kind;
  r.editStructure()->FromCanonicalID = from;
  r.editStructure()->ToCanonicalID = to;
  return r;
}

/// A transition reference with its triggering reflexes.
inline Reference transition(const std::string& id, const std::string& from, const std::string& to,
                            std::vector<std::string> triggers = {}) {
  Reference r;
  r.setKind("transition");
  r.setCanonicalID(id);
  r.setStructure(CanonicalStructure{});
  r.editStructure()->Kind = "transition";
  r.editStructure()->FromCanonicalID = from;
  r.editStructure()->ToCanonicalID = to;
  r.editStructure()->TriggerCanonicalIDs() = std::move(triggers);
  return r;
}

/// A model of a lens whose stages hold the given references; the first stage is the entrance.
inline Model model(projection::TraversalKind lens, std::vector<std::vector<Reference>> stages) {
  Model m;
  m.Traversal.Kind = lens;
  int index = 0;
  for (std::vector<Reference>& references : stages) {
    Stage stage;
    stage.Kind = index++ == 0 ? projection::TraversalStageKind::AuthoredIntent
                              : projection::TraversalStageKind::StructuralRelationships;
    stage.References = std::move(references);
    m.Stages.push_back(std::move(stage));
  }
  return m;
}

/// The canonical identifiers of a reference list, in order.
inline std::vector<std::string> ids(const std::vector<Reference>& references) {
  std::vector<std::string> out;
  for (const Reference& r : references) out.push_back(r.CanonicalID().str());
  return out;
}

}  // namespace vorn::presentation::focused_test

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_TEST_SUPPORT_H_
