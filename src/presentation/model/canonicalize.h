#ifndef VORN_PRESENTATION_MODEL_CANONICALIZE_H_
#define VORN_PRESENTATION_MODEL_CANONICALIZE_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {

class PropositionFactCache;

// canonicalPresentationStrings is declared in facts.h.

/// The proposition trimmed and de-duplicated; none for none or for an empty result. Fact lists
/// handed out by `facts` are made canonical once.
std::optional<Proposition> canonicalizeProposition(std::optional<Proposition> proposition,
                                                   PropositionFactCache* facts = nullptr);

/// canonicalizeProposition of a proposition held in place: false when it is left empty.
bool canonicalizeMadeProposition(Proposition& proposition, PropositionFactCache* facts);

/// Whether the text holds a zero byte, which no canonical fact may.
inline bool presentationTextHasZeroByte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

/// Whether no two of the texts are equal: a few are compared pairwise, many through a set.
template <typename Texts>
bool presentationTextsDistinct(const Texts& texts) {
  if (texts.size() <= 16) {
    for (size_t i = 1; i < texts.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (std::string_view(texts[j]) == std::string_view(texts[i])) return false;
      }
    }
    return true;
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(texts.size());
  for (const auto& text : texts) {
    if (!seen.insert(std::string_view(text)).second) return false;
  }
  return true;
}

/// The facts trimmed, with empty facts and later repeats dropped, order kept.
std::vector<PresentationFact> canonicalPresentationFacts(const std::vector<PresentationFact>& facts);
/// Whether canonicalPresentationFacts would give the facts back unchanged: every text trimmed, no
/// blank fact, no blank or repeated value, no two facts of one identity.
bool presentationFactsCanonical(const std::vector<PresentationFact>& facts);
/// presentationFactsCanonical of facts held elsewhere, read in the order given.
bool presentationFactsCanonicalInOrder(const std::vector<const PresentationFact*>& facts);
/// canonicalPresentationFacts of a shared list; a list that is canonical already is returned as it is, shared.
PresentationFactList canonicalPresentationFactList(const PresentationFactList& facts);
/// Tells, fact by fact while a list is made, whether it is canonical as presentationFactsCanonical
/// tells, so a long list is not read a second time for it.
class PresentationFactsCanonicalCheck {
 public:
  /// Takes the next fact of the list.
  void add(const PresentationFact& fact);
  /// Takes the next fact of a list presentationSemanticFact makes (its texts trimmed, its values
  /// non-blank), whose key is known to follow the key before it in byte order when `inOrder`.
  void addSemantic(const PresentationFact& fact, bool inOrder);
  /// addSemantic of a fact with no list of values, read from its trimmed key and value in place;
  /// the key's bytes must stay put until the next fact is taken.
  void addSemanticText(std::string_view key, std::string_view value, bool inOrder);
  /// Whether the facts taken are canonical; none when only a look for repeated facts can tell
  /// (their keys are not strictly ascending).
  std::optional<bool> canonical() const;

 private:
  void follow(const base::SharedText& key, bool inOrder);
  void followText(std::string_view key, bool inOrder);

  bool allCanonical_ = true;
  bool keysAscending_ = true;
  bool any_ = false;
  // The key taken last; held, not copied, when it came in a fact (a long list passes every key
  // here), so that its bytes outlive the fact.
  std::string_view lastKey_;
  base::SharedText heldKey_;
};

/// The bounds trimmed with their fields sorted; later bounds of the same identity dropped.
std::vector<BoundSemantics> canonicalBoundSemantics(const std::vector<BoundSemantics>& bounds);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_CANONICALIZE_H_
