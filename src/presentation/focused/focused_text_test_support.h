#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_TEST_SUPPORT_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_TEST_SUPPORT_H_

// Small builders of hand-made references and compositions for the focused text tests.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_test_support.h"

namespace vorn::presentation::focusedtest {

using texttest::ind;
using texttest::lines;

/// The downward connector between the parts of a focused path.
inline const std::string kDown = lines({ind(8, "│"), ind(8, "▼")});

/// The lines that close a lens block around its boundary sentence.
inline std::string blockClose(std::string_view boundary) {
  return kDown + lines({ind(4, boundary)}) + kDown + lines({ind(4, "continued Vorn execution")});
}

/// A reference of a kind and identifier with only a label.
inline Reference labelled(std::string kind, std::string id, std::string label) {
  Reference reference;
  reference.setKind(std::move(kind));
  reference.setCanonicalID(std::move(id));
  reference.setLabel(std::move(label));
  return reference;
}

/// A node reference whose proposition has the subject.
inline Reference subjectNode(std::string id, std::string subject) {
  Reference reference = labelled(kReferenceKindNode, std::move(id), "");
  Proposition proposition;
  proposition.Subject = std::move(subject);
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A copy of the reference carrying a proof badge.
inline Reference withProof(Reference reference, std::string level, std::string authority) {
  reference.setProof(ProofBadge{level, std::move(authority), level});
  return reference;
}

}  // namespace vorn::presentation::focusedtest

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_TEST_SUPPORT_H_
