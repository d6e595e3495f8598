#ifndef VORN_PRESENTATION_MODEL_FACT_INDEX_H_
#define VORN_PRESENTATION_MODEL_FACT_INDEX_H_

#include <cassert>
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

#include "base/text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/fact_postings.h"
#include "presentation/model/fact_prepared_lookups.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

/// Each distinct text (a leaf or a last segment) of an index by its number, found by string_view.
struct FactTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using FactTextNumbers = std::unordered_map<std::string, uint32_t, FactTextHash, std::equal_to<>>;

/// One list of facts with the lookups of facts.h answered through indexes built on first use.
///
/// The Vorn's own node holds every flattened manifest value (hundreds of thousands of facts at a
/// thousand workloads) and a dozen facets and stages look values up in it; scanning and
/// re-normalising every key per lookup dominated the model build. Each lookup answers exactly as
/// the function of facts.h it names: the indexes only narrow which facts the same tests are run
/// on, in the same order. Short lists over a vector are scanned, as an index costs more than the
/// scan there. The facts must outlive the index unchanged.
///
/// The indexes are flat arrays built in one pass over the keys: the positions of every distinct
/// leaf and last path segment lie grouped in one array, and each few neighbouring facts share a
/// small filter of the segments of their keys, so a large list costs a few bytes per fact beside
/// its facts.
class PresentationFactIndex {
 public:
  /// Lists shorter than this, held as a vector, are scanned rather than indexed.
  static constexpr size_t kIndexedFrom = 256;

  /// An index over `facts`, built lazily.
  explicit PresentationFactIndex(const std::vector<PresentationFact>& facts) : list_(&facts) {}
  /// The same with the compact leaf of each fact read already, in order; `leaves` must outlive this.
  PresentationFactIndex(const std::vector<PresentationFact>& facts, const std::vector<std::string_view>* leaves)
      : list_(&facts), leaves_(leaves) {
    assert((leaves == nullptr || leaves->size() == facts.size()) && "one leaf per fact");
  }
  /// An index over the facts presentationSemanticFact makes of some of the fields, each made
  /// only when a lookup hands it out (always indexed, never scanned): `rows` are the rows of the
  /// fields' table, in list order, of the fields that make a fact. `canonical` is what
  /// presentationFactsCanonical tells of those facts, when known already.
  PresentationFactIndex(SemanticFieldList fields, std::vector<uint32_t> rows,
                        std::optional<bool> canonical = std::nullopt);
  /// The same, with the lookups it will be asked named: the first answers all of them in one
  /// pass over the rows, and the whole index is built only for a lookup not named there.
  /// `prepared` must outlive this.
  PresentationFactIndex(SemanticFieldList fields, std::vector<uint32_t> rows, std::optional<bool> canonical,
                        const PreparedLookups* prepared)
      : PresentationFactIndex(std::move(fields), std::move(rows), canonical) {
    prepared_ = prepared;
  }
  PresentationFactIndex(const PresentationFactIndex&) = delete;
  PresentationFactIndex& operator=(const PresentationFactIndex&) = delete;

  /// Number of facts indexed.
  size_t size() const { return list_ != nullptr ? list_->size() : rows_.size(); }
  /// Whether there is no fact.
  bool empty() const { return size() == 0; }
  /// The fact at a position below size().
  PresentationFact at(size_t position) const {
    return list_ != nullptr ? (*list_)[position] : factOfRow(rows_[position]);
  }
  /// The key of the fact at a position below size(): read in place from a list of facts, or
  /// written out, trimmed, from a table (valid until the next call).
  std::string_view keyAt(size_t position) const { return keyInto(position, keyText_); }
  /// As selectPresentationFactsByPath.
  std::vector<PresentationFact> selectByPath(std::initializer_list<std::string_view> words) const;
  /// As selectByPath, as a shared list. Over the rows of fields whose facts are canonical, the
  /// facts are made only when the list is first read: the model holds a selection of the Vorn's
  /// list, which may be long, from its build until an output reads it.
  PresentationFactList selectListByPath(std::initializer_list<std::string_view> words) const;
  /// As selectPresentationFactsByExactLeaf.
  std::vector<PresentationFact> selectByExactLeaf(std::initializer_list<std::string_view> names) const;
  /// As selectPresentationFactsByExactLeaf of selectPresentationFactsByPath, making only the
  /// facts both select.
  std::vector<PresentationFact> selectByPathAndExactLeaf(std::initializer_list<std::string_view> words,
                                                         std::initializer_list<std::string_view> names) const;
  /// As presentationFactsWithoutIdentity.
  std::vector<PresentationFact> withoutIdentity() const;
  /// How many facts presentationFactKeyIsIdentity tells apart (their compact leaf is "name").
  size_t identityCount() const;
  /// As firstPresentationValue.
  std::string firstValue(std::initializer_list<std::string_view> candidates) const;
  /// As firstPresentationValueExact.
  std::string firstValueExact(std::initializer_list<std::string_view> candidates) const;
  /// The same for candidates prepared once.
  std::string firstValueExact(const ExactCandidates& candidates) const;
  /// The facts, when they are a list short enough to be scanned rather than indexed; else null.
  const std::vector<PresentationFact>* scannedList() const { return scans() ? list_ : nullptr; }
  /// The leaves of the scanned list, when they were read already; else null.
  const std::vector<std::string_view>* scannedLeaves() const { return scans() ? leaves_ : nullptr; }
  /// As presentationValuesExact.
  std::vector<std::string> valuesExact(std::string_view path) const;
  /// Ascending positions of the facts whose normalised path may hold `segment` as a whole
  /// segment: every such fact is among them (a few others may be too).
  std::vector<size_t> positionsMaybeWithSegment(std::string_view segment) const;
  /// Whether the facts are canonical as presentationFactsCanonical tells, so every list selected
  /// from them is too.
  bool selectionsCanonical() const { return canonical(); }
  /// Whether the whole index was built (a lookup no prepared name answers asks for it).
  bool builtWhole() const { return built_ != nullptr; }

 private:
  // Facts per filter (see Built::segmentFilters).
  static constexpr size_t kFilterBlock = 8;

  bool scans() const { return list_ != nullptr && list_->size() < kIndexedFrom; }
  template <typename Candidates>
  std::string indexedFirstValueExact(const Candidates& candidates) const;
  bool canonical() const;
  // What presentationFactsCanonical tells of the facts, made to be told.
  bool factsCanonical() const;
  // Builds every index below in one pass over the keys, on the first indexed lookup.
  void build() const;
  // The ascending positions of the facts whose last segment is a text; none for an unknown text.
  FactPostings::Reader positionsWithLast(std::string_view text) const;
  std::vector<PresentationFact> factsAt(const std::vector<uint32_t>& positions) const;
  // The ascending positions of the facts selectByPath hands out (before any repeat is dropped),
  // for an index that does not scan.
  std::vector<uint32_t> positionsByPath(std::initializer_list<std::string_view> words) const;
  // The ascending positions of the facts selectByExactLeaf hands out, for an index that does not scan.
  std::vector<uint32_t> positionsByExactLeaf(std::initializer_list<std::string_view> names) const;
  // Calls `visit` with the ascending positions of the facts whose compact leaf is `leaf`, until
  // it returns true; says whether it did. `number` is the leaf's among the texts, when known.
  template <typename Visit>
  bool anyWithLeaf(std::string_view leaf, Visit visit) const;
  template <typename Visit>
  bool anyWithLeafNumber(uint32_t number, Visit visit) const;

  // The key at a position, from a table written into `buffer`: the index reads every key of
  // the Vorn's list, whose keys the table holds as members and makes whole only for a fact.
  std::string_view keyInto(size_t position, std::string& buffer) const {
    if (list_ != nullptr) return (*list_)[position].Key.view();
    buffer.clear();
    table_->appendPath(buffer, table_->rows()[rows_[position]].path);
    return base::trimSpace(buffer);
  }
  PresentationFact factOfRow(uint32_t row) const;
  // keyMatchesPath of the key at a position, read in place from a table.
  bool keyAtMatchesPath(size_t position, std::string_view path) const;
  // Calls `use` with the fact at a position: the list's own, or one made for the call.
  template <typename Use>
  auto withFact(size_t position, Use use) const {
    if (list_ != nullptr) return use((*list_)[position]);
    return use(factOfRow(rows_[position]));
  }

  // Rows of a table, held in about a byte each: the rows of a long field list's facts mostly
  // follow one another, so each lies a few rows past the lowest of its block.
  class CompactRows {
   public:
    CompactRows() = default;
    explicit CompactRows(const std::vector<uint32_t>& rows);
    size_t size() const { return offsets_.size(); }
    uint32_t operator[](size_t position) const {
      const uint32_t first = firsts_[position / kBlock];
      if ((first & kWide) != 0) return wide_[(first & ~kWide) + position % kBlock];
      return first + offsets_[position];
    }

   private:
    static constexpr size_t kBlock = 16;
    // Marks a block whose rows lie too far apart for a byte: they are held whole in wide_, from
    // the position the rest of the word gives.
    static constexpr uint32_t kWide = uint32_t{1} << 31;
    std::vector<uint32_t> firsts_;
    std::vector<uint8_t> offsets_;
    std::vector<uint32_t> wide_;
  };

  const std::vector<PresentationFact>* list_ = nullptr;
  const std::vector<std::string_view>* leaves_ = nullptr;
  // An index over fields: the list (which keeps its table alive), its table, and the rows.
  SemanticFieldList fields_;
  const projection::FieldTable* table_ = nullptr;
  CompactRows rows_;
  mutable std::string keyText_;
  mutable std::string factKeyText_;
  // Whether the facts are canonical (see presentationFactsCanonical).
  mutable std::optional<bool> canonical_;
  // What build() makes, held apart: most indexes are over short lists, which are scanned and
  // never built, and a model build keeps one index per element's field list.
  struct Built {
    FactTextNumbers textIds;
    // By last segment of the normalised path.
    FactPostings lastSegments;
    // A key's compact leaf is nearly always its last segment: by leaf, only the facts whose leaf
    // is not (or that have no last segment), each marked with a bit here, by position.
    FactPostings otherLeaves;
    std::vector<uint64_t> leafApart;
    // Per block of kFilterBlock facts, two words of a filter of the segments of their normalised
    // paths and of their roots: a segment whose bits are not all set is surely in none of the
    // block's keys. Neighbouring keys share most segments, so a block's filter is hardly fuller
    // than one key's.
    std::vector<uint64_t> segmentFilters;
  };
  mutable std::unique_ptr<Built> built_;

  // The prepared positions of a lookup, answered on first use; null when the lookup is not
  // prepared (nor is any, or the list is not a table's rows).
  const std::vector<uint32_t>* preparedPath(std::string_view normalisedPath) const;
  const std::vector<uint32_t>* preparedLeaf(std::string_view compactLeaf) const;
  const std::vector<uint32_t>* preparedRoots(const std::vector<std::string>& compactWords) const;
  const std::vector<uint32_t>* preparedSegment(std::string_view segment) const;
  // The first answering position of a contained word: PreparedAnswers::kNoPosition for none,
  // and nullopt when the word is not prepared.
  std::optional<uint32_t> preparedContained(std::string_view compact) const;
  // Answers every prepared lookup in one pass over the rows, on the first prepared lookup.
  const PreparedAnswers& answerPrepared() const;
  const PreparedLookups* prepared_ = nullptr;
  mutable std::unique_ptr<PreparedAnswers> answers_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_INDEX_H_
