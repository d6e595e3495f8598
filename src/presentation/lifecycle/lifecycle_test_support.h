/*
 * Builds references, stages and bounds in memory, so a test can write a lifecycle model as nested
 * calls. References go into a vector, the vector into a stage, and the stage into a model's stage
 * list. The builders keep no state and take their strings and lists by value, so callers may pass
 * temporaries.
 */
#ifndef VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEST_SUPPORT_H_
#define VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEST_SUPPORT_H_

// Small builders of hand-made lifecycle models for the lifecycle text tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_test_support.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation::lifecycletest {

using projection::TraversalStageKind;

using texttest::ind;
using texttest::lines;
using texttest::repeat;

/// A transition reference with a transition facet.
inline Reference transitionRef(std::string id, std::string label, std::string kind, std::string from,
                               std::string to, std::vector<std::string> triggers = {},
                               std::vector<BoundSemantics> bounds = {}) {
  Reference reference;
  reference.setKind(kReferenceKindTransition);
  reference.setCanonicalID(std::move(id));
  reference.setLabel(std::move(label));
  // Copied, not moved: the facet below still needs the kind, both ends and the triggers, and takes
  // them over at their last use.
  reference.setStructure(CanonicalStructure{kind, from, to, triggers, {}});
  Proposition proposition;
  // Read from the reference because `label` has already been moved into it.
  proposition.Subject = reference.Label();
  proposition.Transition() = TransitionFacet{std::move(kind), std::move(from), std::move(to), std::move(triggers),
                                           std::move(bounds)};
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A node reference of the given node kind.
inline Reference nodeRef(std::string id, std::string label, std::string kind) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(id));
  reference.setLabel(std::move(label));
  // Both ends and the triggers belong to transitions, so a node leaves them empty.
  reference.setStructure(CanonicalStructure{std::move(kind), "", "", {}, {}});
  return reference;
}

/// A stage of a kind holding the references.
inline Stage stage(TraversalStageKind kind, std::vector<Reference> references = {}) {
  // Fields other than the kind and the references keep their defaults.
  Stage out;
  out.Kind = kind;
  out.References = std::move(references);
  return out;
}

/// A bound with a target and semantic fields.
inline BoundSemantics bound(std::string id, std::string text, std::string target,
                            std::vector<SemanticField> fields = {}) {
  return BoundSemantics{std::move(id), std::move(text), std::move(target), std::move(fields)};
}

}  // namespace vorn::presentation::lifecycletest

#endif  // VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEST_SUPPORT_H_
