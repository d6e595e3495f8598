#ifndef VORN_PRESENTATION_MODEL_FACTS_H_
#define VORN_PRESENTATION_MODEL_FACTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "presentation/model/model.h"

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
void semanticNormalizedPathInto(std::string_view key, std::string* out);
/// The compact token of a key's leaf.
std::string presentationFactLeaf(std::string_view key);

// ---- Display ----

/// The fields with a non-blank key and a non-blank value or at least one value.
std::vector<SemanticField> semanticVisibleFields(const std::vector<SemanticField>& fields);
/// "display key: value" of one field; empty when there is nothing to show.
std::string semanticFieldLine(const SemanticField& field);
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
/// The same for shared texts; a text trimming leaves as it is stays shared.
std::vector<base::SharedText> canonicalPresentationTexts(const std::vector<base::SharedText>& texts);
/// The text trimmed: the same shared text when trimming leaves it as it is (nearly always), so
/// a fact or a proposition and the text it comes from hold one copy of the bytes.
base::SharedText trimmedPresentationText(const base::SharedText& text);

// ---- Fact selection ----

/// Facts of the fields with a non-blank key and a value or values, all trimmed.
std::vector<PresentationFact> presentationSemanticFacts(const std::vector<SemanticField>& fields);
/// The fact presentationSemanticFacts makes of one field; none for a field it leaves out.
std::optional<PresentationFact> presentationSemanticFact(const SemanticField& field);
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

// ---- Indexed lookups ----

/// One list of facts with the lookups above answered through indexes built on first use.
///
/// The Vorn's own node holds every flattened manifest value (hundreds of thousands of facts at a
/// thousand workloads) and a dozen facets and stages look values up in it; scanning and
/// re-normalising every key per lookup dominated the model build. Each lookup answers exactly as
/// the function of facts.h it names: the indexes only narrow which facts the same tests are run
/// on, in the same order. Short lists over a vector are scanned, as an index costs more than the
/// scan there. The facts must outlive the index unchanged.
///
/// The indexes are flat arrays built in one pass over the keys: the positions of every distinct
/// leaf and last path segment lie grouped in one array, and each fact has a small filter of the
/// segments of its key, so a large list costs a few bytes per fact beside its facts.
class PresentationFactIndex {
 public:
  /// Lists shorter than this, held as a vector, are scanned rather than indexed.
  static constexpr size_t kIndexedFrom = 256;

  /// An index over `facts`, built lazily.
  explicit PresentationFactIndex(const std::vector<PresentationFact>& facts) : list_(&facts) {}
  /// An index over facts held elsewhere, in the order given (always indexed, never scanned);
  /// `canonical` is what presentationFactsCanonical tells of them, when known already.
  explicit PresentationFactIndex(std::vector<const PresentationFact*> order,
                                 std::optional<bool> canonical = std::nullopt)
      : order_(std::move(order)), canonical_(canonical) {}
  PresentationFactIndex(const PresentationFactIndex&) = delete;
  PresentationFactIndex& operator=(const PresentationFactIndex&) = delete;

  /// Number of facts indexed.
  size_t size() const { return list_ != nullptr ? list_->size() : order_.size(); }
  /// Whether there is no fact.
  bool empty() const { return size() == 0; }
  /// The fact at a position below size().
  const PresentationFact& at(size_t position) const {
    return list_ != nullptr ? (*list_)[position] : *order_[position];
  }
  /// As selectPresentationFactsByPath.
  std::vector<PresentationFact> selectByPath(std::initializer_list<std::string_view> words) const;
  /// As selectPresentationFactsByExactLeaf.
  std::vector<PresentationFact> selectByExactLeaf(std::initializer_list<std::string_view> names) const;
  /// As presentationFactsWithoutIdentity.
  std::vector<PresentationFact> withoutIdentity() const;
  /// As firstPresentationValue.
  std::string firstValue(std::initializer_list<std::string_view> candidates) const;
  /// As firstPresentationValueExact.
  std::string firstValueExact(std::initializer_list<std::string_view> candidates) const;
  /// As presentationValuesExact.
  std::vector<std::string> valuesExact(std::string_view path) const;
  /// Ascending positions of the facts whose normalised path may hold `segment` as a whole
  /// segment: every such fact is among them (a few others may be too).
  std::vector<size_t> positionsMaybeWithSegment(std::string_view segment) const;
  /// Whether the facts are canonical as presentationFactsCanonical tells, so every list selected
  /// from them is too.
  bool selectionsCanonical() const { return canonical(); }

 private:
  // Text -> its number among the distinct leaves and last segments, looked up by string_view, or
  // with its hash when that is known already (the build hashes every segment for its filter).
  struct HashedText {
    std::string_view text;
    uint64_t hash;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const;
    size_t operator()(const HashedText& text) const { return text.hash; }
  };
  struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const HashedText& a, std::string_view b) const { return a.text == b; }
    bool operator()(std::string_view a, const HashedText& b) const { return a == b.text; }
  };
  using TextIds = std::unordered_map<std::string, uint32_t, TextHash, TextEqual>;

  // The positions of the facts of each text number, grouped by number and ascending within it:
  // those of number t run from starts[t] to starts[t + 1].
  struct Postings {
    std::vector<uint32_t> starts;
    std::vector<uint32_t> positions;
  };

  bool scans() const { return list_ != nullptr && list_->size() < kIndexedFrom; }
  bool canonical() const;
  // Builds every index below in one pass over the keys, on the first indexed lookup.
  void build() const;
  // The ascending positions of one text in one postings list; none for an unknown text.
  std::pair<const uint32_t*, const uint32_t*> positionsOf(const Postings& postings, std::string_view text) const;
  std::vector<PresentationFact> factsAt(const std::vector<uint32_t>& positions) const;

  const std::vector<PresentationFact>* list_ = nullptr;
  std::vector<const PresentationFact*> order_;
  // Whether the facts are canonical (see presentationFactsCanonical).
  mutable std::optional<bool> canonical_;
  // What build() makes, held apart: most indexes are over short lists, which are scanned and
  // never built, and a model build keeps one index per element's field list.
  struct Built {
    TextIds textIds;
    // By compact leaf.
    Postings leaves;
    // By last segment of the normalised path.
    Postings lastSegments;
    // Per fact, two words of a filter of the segments of its normalised path and of its compact
    // roots (as presentationFactPathHasRoot splits keys): a segment whose bits are not all set is
    // surely not in the key.
    std::vector<uint64_t> segmentFilters;
  };
  mutable std::unique_ptr<Built> built_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACTS_H_
