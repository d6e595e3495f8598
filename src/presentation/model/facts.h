#ifndef VORN_PRESENTATION_MODEL_FACTS_H_
#define VORN_PRESENTATION_MODEL_FACTS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"

namespace vorn::presentation {

// Small pure text functions through which propositions and text renderers read semantic fields
// and facts. None fails, none changes its inputs, every list returned is new.

// ---- Tokens and keys ----

/// Trimmed, lower-cased, with every "_", "-", "." and space removed (a tab stays).
std::string semanticCompactToken(std::string_view text);
/// Trimmed, "_" and "-" as spaces, trimmed again; case and inner runs of spaces kept.
std::string semanticPhraseToken(std::string_view text);
/// The last segment of a dotted key, cut after its last "." and then its last "]".
std::string semanticFieldLeaf(std::string_view key);
/// The leaf of a key with "_" and "-" as spaces, trimmed.
std::string semanticFieldDisplayKey(std::string_view key);
/// A key trimmed, lower-cased, without "_", "-" and spaces, "[i]" as ".i", empty segments dropped.
std::string semanticNormalizedPath(std::string_view key);
/// semanticNormalizedPath written into `out`, reusing its storage (for loops over many keys).
void semanticNormalizedPathInto(std::string_view key, std::string& out);
/// The compact token of a key's leaf.
std::string presentationFactLeaf(std::string_view key);

// ---- Display ----

/// The fields with a non-blank key and a non-blank value or at least one value.
std::vector<SemanticField> semanticVisibleFields(const SemanticFieldList& fields);
/// "display key: value" of one field; empty when there is nothing to show.
std::string semanticFieldLine(SemanticFieldRef field);
/// The lines of one transition bound: its visible fields, or its bound text alone.
std::vector<std::string> semanticBoundLines(const BoundSemantics& bound);
/// The trimmed value of a fact, else its non-blank values joined with ", ".
std::string presentationFactValue(const PresentationFact& fact);
/// Trimmed, each "_" as a space, not trimmed again.
std::string adaptationDisplayToken(std::string_view text);
/// The display name of a parameter key: its last dotted segment with "_" as spaces.
std::string adaptationParameterName(std::string_view key);
/// A value trimmed, with the continuity and execution words spelt out.
std::string adaptationDisplayValue(std::string_view value);
/// The texts trimmed, blank ones and later repeats dropped, order kept.
std::vector<std::string> canonicalPresentationStrings(const std::vector<std::string>& texts);
/// Whether canonicalPresentationStrings leaves the texts as they are: none blank, none trimming
/// changes, none repeated.
bool presentationStringsCanonical(const std::vector<std::string>& texts);
/// The same for shared texts; a text trimming leaves as it is stays shared.
std::vector<base::SharedText> canonicalPresentationTexts(const std::vector<base::SharedText>& texts);
/// The text trimmed: the same shared text when trimming leaves it as it is (nearly always), so
/// a fact or a proposition and the text it comes from hold one copy of the bytes.
base::SharedText trimmedPresentationText(const base::SharedText& text);

// ---- Fact selection ----

/// Facts of the fields with a non-blank key and a value or values, all trimmed.
std::vector<PresentationFact> presentationSemanticFacts(const SemanticFieldList& fields);
/// The fact presentationSemanticFacts makes of one field; none for a field it leaves out.
std::optional<PresentationFact> presentationSemanticFact(SemanticFieldRef field);
/// A copy of a fact with its own list of values.
PresentationFact clonePresentationFact(const PresentationFact& fact);
/// Whether a key's compact leaf is "name": the facts keyed so are a reference's identity.
bool presentationFactKeyIsIdentity(std::string_view key);
/// The facts whose compact leaf is not "name".
std::vector<PresentationFact> presentationFactsWithoutIdentity(const std::vector<PresentationFact>& facts);
/// The facts whose key has a segment equal, compacted, to one of the words; repeats dropped.
std::vector<PresentationFact> selectPresentationFactsByPath(const std::vector<PresentationFact>& facts,
                                                            std::initializer_list<std::string_view> words);
/// Whether one segment of the key, compacted, is in the set of compact words.
bool presentationFactPathHasRoot(std::string_view key, const std::vector<std::string>& compactWords);
/// The facts whose compact leaf is one of the names; repeats dropped.
std::vector<PresentationFact> selectPresentationFactsByExactLeaf(const std::vector<PresentationFact>& facts,
                                                                 std::initializer_list<std::string_view> names);
/// The facts whose compact leaf equals or contains one of the names; repeats by leaf dropped.
std::vector<PresentationFact> selectPresentationFacts(const std::vector<PresentationFact>& facts,
                                                      std::initializer_list<std::string_view> names);
/// The first value of a fact whose compact leaf equals or contains a candidate, candidates in order.
std::string firstPresentationValue(const std::vector<PresentationFact>& facts,
                                   std::initializer_list<std::string_view> candidates);
/// The first value by dotted path (every dotted candidate first), then by compact leaf.
std::string firstPresentationValueExact(const std::vector<PresentationFact>& facts,
                                        std::initializer_list<std::string_view> candidates);
/// The value then the values of the first fact at a dotted path.
std::vector<std::string> presentationValuesExact(const std::vector<PresentationFact>& facts, std::string_view path);
/// Every value of every fact whose path or leaf a candidate names, each once.
std::vector<std::string> allPresentationValuesExact(const std::vector<PresentationFact>& facts,
                                                    std::initializer_list<std::string_view> candidates);

/// Lookup names prepared once, alone or several lists together, and what a pass tells of the
/// latter (see fact_keys.h).
struct ExactCandidates;
class ExactLookups;
struct ExactAnswers;

/// A list of facts looked up by many names, with the compact leaf of each key read once: a
/// reflex or an observation is looked up by several names, and a lookup by leaf reads every key.
class PresentationFactLeaves {
 public:
  /// Reads the leaves of `facts`, which must outlive this unchanged.
  explicit PresentationFactLeaves(const std::vector<PresentationFact>& facts);
  /// The same with the leaves read already, one per fact in order; both must outlive this.
  PresentationFactLeaves(const std::vector<PresentationFact>& facts, const std::vector<std::string_view>& leaves);
  /// The facts presentationSemanticFact makes of rows `rows` of `table`, read in place: every
  /// row makes a fact, `keys` are their keys trimmed and `leaves` their compact leaves, one per
  /// row in order. A fact is made only when factAt hands it out; all must outlive this. An
  /// empty list has no table: `table` may be null when `rows` is empty.
  PresentationFactLeaves(const projection::FieldTable* table, const std::vector<uint32_t>& rows,
                         const std::vector<std::string_view>& keys, const std::vector<std::string_view>& leaves);
  PresentationFactLeaves(const PresentationFactLeaves&) = delete;
  PresentationFactLeaves& operator=(const PresentationFactLeaves&) = delete;

  /// Number of facts.
  size_t size() const { return facts_ != nullptr ? facts_->size() : rows_->size(); }
  /// The key of the fact at a position below size().
  std::string_view keyAt(size_t position) const {
    return facts_ != nullptr ? (*facts_)[position].Key.view() : (*keys_)[position];
  }
  /// The fact at a position below size().
  PresentationFact factAt(size_t position) const;
  /// presentationFactValue of the fact at a position below size().
  std::string valueAt(size_t position) const;
  /// presentationFactLeaf of the key of the fact at a position below size().
  std::string_view leafAt(size_t position) const { return (*leaves_)[position]; }
  /// As firstPresentationValue.
  std::string firstValue(std::initializer_list<std::string_view> candidates) const;
  /// As firstPresentationValueExact.
  std::string firstValueExact(const ExactCandidates& candidates) const;
  /// firstValue as a shared text: a fact's own value when it answers as it stands, so a
  /// proposition holds the bytes the fields hold rather than a copy.
  base::SharedText firstSharedValue(std::initializer_list<std::string_view> candidates) const;
  /// firstValueExact as a shared text, as firstSharedValue.
  base::SharedText firstSharedValueExact(const ExactCandidates& candidates) const;
  /// As allPresentationValuesExact.
  std::vector<std::string> allValuesExact(const ExactCandidates& candidates) const;
  /// Answers every lookup of `lookups` in one pass over the facts.
  ExactAnswers answerEach(const ExactLookups& lookups) const;
  /// firstValueExact and firstSharedValueExact of single-value lookup `lookup`, from the
  /// answers of this list.
  std::string firstValueExact(const ExactLookups& lookups, const ExactAnswers& answers, size_t lookup) const;
  base::SharedText firstSharedValueExact(const ExactLookups& lookups, const ExactAnswers& answers,
                                         size_t lookup) const;
  /// allValuesExact of every-value lookup `lookup`, from the answers of this list.
  std::vector<std::string> allValuesExact(const ExactAnswers& answers, size_t lookup) const;

 private:
  static constexpr size_t kNone = SIZE_MAX;
  // The position of the fact whose value a lookup answers with; kNone when none answers.
  size_t firstAnswering(std::initializer_list<std::string_view> candidates) const;
  size_t firstAnsweringExact(const ExactCandidates& candidates) const;
  size_t firstAnsweringExact(const ExactLookups& lookups, const ExactAnswers& answers, size_t lookup) const;
  // Whether the fact at a position answers a single-value lookup (see factAnswer).
  bool answers(size_t position) const;
  // Its answer as a shared text.
  base::SharedText sharedAnswerAt(size_t position) const;
  // The answer of a single-value lookup at a position (see factAnswer).
  bool answerAt(size_t position, std::string& out) const;
  // Calls `take` with the value and then each item of the fact at a position, untrimmed.
  template <typename Take>
  void eachValueAt(size_t position, Take take) const;

  // Either a list of facts, or a table's rows with their keys.
  const std::vector<PresentationFact>* facts_ = nullptr;
  const projection::FieldTable* table_ = nullptr;
  const std::vector<uint32_t>* rows_ = nullptr;
  const std::vector<std::string_view>* keys_ = nullptr;
  // The leaves read here, back to back, when none were handed in; views of them.
  std::string ownText_;
  std::vector<std::string_view> own_;
  const std::vector<std::string_view>* leaves_ = &own_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACTS_H_
