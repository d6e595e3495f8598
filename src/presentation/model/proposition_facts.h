#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "presentation/model/fact_index.h"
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
///
/// A long list (the Vorn's own) is read through its index, which reads the fields' table in place
/// and makes a fact only for what a lookup hands out; the list without identity facts, or every
/// fact as one vector, is made only if a stage asks for it.
class PropositionFactCache {
 public:
  /// The facts of the fields, as presentationSemanticFacts makes them, indexed.
  const PresentationFactIndex& indexOf(const SemanticFieldList& fields);
  /// The facts of the fields, as presentationSemanticFacts makes them.
  const std::vector<PresentationFact>& factsOf(const SemanticFieldList& fields);
  /// The facts of the fields whose compact leaf is not "name", as presentationFactsWithoutIdentity.
  PresentationFactList withoutIdentityOf(const SemanticFieldList& fields);
  /// Facts selected from the facts of `from` as a shared list; known canonical (and so left
  /// as they are by canonical(), if asked before a few more lists are selected) when the facts
  /// they were selected from are.
  PresentationFactList selected(std::vector<PresentationFact> facts, const PresentationFactIndex& from);
  /// The facts canonical as canonicalPresentationFacts makes them: done once for the facts
  /// without identity of the fields looked up last, and not at all for a list just selected.
  PresentationFactList canonical(const PresentationFactList& facts);

 private:
  struct FieldFacts {
    explicit FieldFacts(const SemanticFieldList& fields);
    FieldFacts(const FieldFacts&) = delete;
    FieldFacts& operator=(const FieldFacts&) = delete;

    SemanticFieldList Fields;
    // Every fact in order: made at once for a short list, on request for a long one.
    std::optional<PresentationFactList> All;
    // The facts whose compact leaf is not "name", made on request (and shared with All when no
    // fact is an identity).
    std::optional<PresentationFactList> WithoutIdentity;
    // WithoutIdentity made canonical: itself when known canonical, else made on request.
    std::optional<PresentationFactList> CanonicalWithoutIdentity;
    // For a long list, how many facts have a compact leaf other than "name".
    size_t WithoutIdentityCount = 0;
    // Over All for a short list (it points into it, so entries never move: they live in the
    // map's own nodes), over the fields' rows for a long one.
    std::optional<PresentationFactIndex> Index;
  };
  FieldFacts& entryOf(const SemanticFieldList& fields);

  // A selected list is canonicalised with its proposition, right after it is made: only the
  // last few are remembered, as a lasting record of each would keep every one alive for the
  // whole build.
  static constexpr size_t kRecentSelections = 8;

  std::unordered_map<const void*, FieldFacts> byFields_;
  // The entry last looked up: a reference asks for its index and then its lists, one after another.
  const void* lastFields_ = nullptr;
  FieldFacts* lastEntry_ = nullptr;
  std::array<PresentationFactList, kRecentSelections> recentSelections_;
  size_t nextSelection_ = 0;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_FACTS_H_
