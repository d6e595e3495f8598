#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_

#include <optional>
#include <unordered_map>
#include <vector>

#include "presentation/model/facts.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

/// The facts of the field lists one model build reads, each made once.
///
/// Every stage that names an element reads the facts of its fields, and the Vorn's own node holds
/// every flattened manifest value, so rebuilding its facts per reference dominated the build. The
/// facts, and the list a stage carries whole (the facts without the identity name), are made once
/// per shared field list; that list is made canonical once too and shared by every proposition
/// that carries it. Entries are keyed by buffer identity and keep their list alive, so a key is
/// never reused by another list while the cache lives.
class PropositionFactCache {
 public:
  /// The facts of the fields, as presentationSemanticFacts makes them, with their index.
  const PresentationFactIndex& factsOf(const SemanticFieldList& fields);
  /// The facts of the fields whose compact leaf is not "name", as presentationFactsWithoutIdentity.
  PresentationFactList withoutIdentityOf(const SemanticFieldList& fields);
  /// Facts selected from the facts of `from` as a shared list; known canonical (and so left
  /// as they are by canonical()) when the facts they were selected from are.
  PresentationFactList selected(std::vector<PresentationFact> facts, const PresentationFactIndex& from);
  /// The facts canonical as canonicalPresentationFacts makes them; done once for a list this
  /// cache handed out.
  PresentationFactList canonical(const PresentationFactList& facts);

 private:
  struct FieldFacts {
    explicit FieldFacts(const SemanticFieldList& fields)
        : Fields(fields), Facts(presentationSemanticFacts(fields)), Index(Facts) {}
    FieldFacts(const FieldFacts&) = delete;
    FieldFacts& operator=(const FieldFacts&) = delete;

    SemanticFieldList Fields;
    std::vector<PresentationFact> Facts;
    // Points into Facts, so entries never move: they live in the map's own nodes.
    PresentationFactIndex Index;
    std::optional<PresentationFactList> WithoutIdentity;
  };
  struct CanonicalMemo {
    PresentationFactList Source;
    std::optional<PresentationFactList> Canonical;
  };

  FieldFacts& entryOf(const SemanticFieldList& fields);
  void rememberCanonical(const PresentationFactList& facts);

  std::unordered_map<const void*, FieldFacts> byFields_;
  std::unordered_map<const void*, CanonicalMemo> canonicalByList_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
