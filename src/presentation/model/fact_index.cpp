/*
 * Answers lookups over a sequence of facts, held either as a plain list or as rows of a field
 * table, by path word, by leaf, by exact path or by part of a leaf. A lookup on a list marked for
 * scanning goes straight to the list functions. Otherwise it takes positions prepared beforehand
 * where there are some, and only failing that calls build(), which reads every key once into block
 * filters and postings. Lookups work on positions in ascending order and make facts only for those
 * chosen, so results keep the order of the sequence. The built part, the canonical answer and the
 * key buffer are filled in from const methods on demand.
 */
#include "presentation/model/fact_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_key_shapes.h"
#include "presentation/model/fact_keys.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// A hash of a segment for the filters, eight bytes at a time: segments are short, and every key
// of a long list is hashed segment by segment when its index is built. The hash never leaves the
// process.
uint64_t segmentHash(std::string_view segment) {
  // The product carries low bits upwards and the shift brings high bits back down, so the next
  // word meets a hash already mixed in both directions.
  auto step = [](uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
    return hash ^ (hash >> 29);
  };
  // Starting from the length tells apart segments that differ only in trailing zero bytes, since
  // the last word is padded with zeros below.
  uint64_t hash = segment.size();
  for (size_t at = 0; at < segment.size(); at += 8) {
    uint64_t word = 0;
    // The copy stops at the end of the segment: one of 11 bytes is read as 8 and then 3, with the
    // other five bytes of the second word left zero.
    std::memcpy(&word, segment.data() + at, std::min<size_t>(8, segment.size() - at));
    hash = step(hash, word);
  }
  // Spreads every bit over the whole word.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  return hash ^ (hash >> 33);
}

// One bit in each of a filter's two words.
void addToFilter(uint64_t* filter, uint64_t hash) {
  // The low six bits of the hash choose the bit in the first word and bits 32 to 37 the one in the
  // second. A hash of 0x0000000500000003 sets bit 3 of the first and bit 5 of the second.
  filter[0] |= uint64_t{1} << (hash & 63);
  filter[1] |= uint64_t{1} << ((hash >> 32) & 63);
}

// False proves that the hash was not added. True may come from bits that other segments set, so a
// caller still has to look at the key itself.
bool filterMayHold(const uint64_t* filter, uint64_t hash) {
  return (filter[0] >> (hash & 63) & 1) != 0 && (filter[1] >> ((hash >> 32) & 63) & 1) != 0;
}

// What the whole index keeps of a key (see TableKeyReader): a filter of its segments and roots,
// and the numbers of its last segment and its compact leaf among the index's texts.
struct IndexReading {
  struct Marks {
    uint64_t filter[2] = {0, 0};
    friend Marks operator|(const Marks& a, const Marks& b) {
      return Marks{{a.filter[0] | b.filter[0], a.filter[1] | b.filter[1]}};
    }
  };
  using Last = uint32_t;
  using Leaf = uint32_t;

  // A reference, so that the const methods below can still add texts to the index being built.
  FactTextNumbers& texts;

  void segment(Marks& marks, std::string_view segment) const { addToFilter(marks.filter, segmentHash(segment)); }
  void root(Marks& marks, std::string_view root) const { addToFilter(marks.filter, segmentHash(root)); }
  uint32_t last(std::string_view segment) const { return number(segment); }
  uint32_t leaf(std::string_view leaf) const { return number(leaf); }
  uint32_t number(std::string_view text) const {
    auto found = texts.find(text);
    // Numbers are given out densely in order of first sight, 0, 1, 2 and so on, so the size of the
    // map bounds them all. Last segments and leaves share one numbering, which lets build()
    // compare the two by number alone.
    if (found == texts.end()) found = texts.emplace(std::string(text), static_cast<uint32_t>(texts.size())).first;
    return found->second;
  }
};

// Whether a key has a root among a set of compact words (presentationFactPathHasRoot).
struct RootsReading {
  using Marks = bool;
  // Empty, because a search for roots needs neither the last segment nor the leaf and so pays
  // nothing to keep them.
  struct Last {};
  struct Leaf {};

  const std::vector<std::string>& words;

  void segment(Marks&, std::string_view) const {}
  void root(Marks& marks, std::string_view root) const {
    // Once true it stays true, and the words are no longer searched. The comparison is of whole
    // texts, so unlike a filter this never reports a root that is not there.
    marks = marks || std::find(words.begin(), words.end(), root) != words.end();
  }
  Last last(std::string_view) const { return {}; }
  Leaf leaf(std::string_view) const { return {}; }
};

// Whether a row of a table makes a fact, its key written out (the table keeps a key it makes whole).
[[maybe_unused]] bool rowMakesFact(const projection::FieldTable& table, uint32_t row) {
  static const projection::SharedProof kNoProof;
  const projection::FieldTable::Row& at = table.rows()[row];
  std::string key;
  table.appendPath(key, at.path);
  return presentationSemanticFact(
             SemanticFieldRef(base::SharedText(key), table.value(at.value), table.values(at.values), kNoProof))
      .has_value();
}

}  // namespace

// Indexes chosen rows of the fields' table. Each row must make a fact, as factOfRow() relies on
// it. The table is read from the member, the parameter having been moved from, and table_ is a
// bare pointer, so fields_ has to stay in place while it is used. With no value for canonical, the
// answer is worked out when first asked for.
PresentationFactIndex::PresentationFactIndex(SemanticFieldList fields, std::vector<uint32_t> rows,
                                             std::optional<bool> canonical)
    : fields_(std::move(fields)), table_(fields_.table().get()), rows_(rows), canonical_(canonical) {
  assert(std::all_of(rows.begin(), rows.end(), [this](uint32_t row) { return rowMakesFact(*table_, row); }) &&
         "every row indexed makes a fact");
  // Asks factsCanonical() and not canonical(), which would only hand back the value being checked.
  assert((!canonical_.has_value() || *canonical_ == factsCanonical()) && "the facts are as canonical as they were told");
}

// Packs row numbers in blocks of kBlock, each row as one byte above the lowest of its block. Rows
// 1000, 1003 and 1010 become the first 1000 with offsets 0, 3 and 10. A block that spreads over
// more than 255 is kept whole in wide_ instead.
PresentationFactIndex::CompactRows::CompactRows(const std::vector<uint32_t>& rows) : offsets_(rows.size()) {
  firsts_.reserve((rows.size() + kBlock - 1) / kBlock);
  for (size_t start = 0; start < rows.size(); start += kBlock) {
    const size_t end = std::min(rows.size(), start + kBlock);
    // Both ends are searched for, as the rows are not assumed to ascend. The lowest must be the
    // base, or an offset would be negative.
    uint32_t lowest = rows[start];
    uint32_t highest = lowest;
    for (size_t i = start + 1; i < end; ++i) {
      lowest = std::min(lowest, rows[i]);
      highest = std::max(highest, rows[i]);
    }
    // A packed block's first must lie below kWide, because an entry carrying kWide is read as a
    // place in wide_.
    if (highest - lowest <= UINT8_MAX && lowest < kWide && wide_.size() < kWide) {
      firsts_.push_back(lowest);
      for (size_t i = start; i < end; ++i) offsets_[i] = static_cast<uint8_t>(rows[i] - lowest);
    } else {
      // Taken before the insertion, while the size of wide_ is still the place where this block's
      // rows will begin. The block's bytes in offsets_ stay zero.
      firsts_.push_back(kWide | static_cast<uint32_t>(wide_.size()));
      wide_.insert(wide_.end(), rows.begin() + static_cast<ptrdiff_t>(start), rows.begin() + static_cast<ptrdiff_t>(end));
    }
  }
}

bool PresentationFactIndex::keyAtMatchesPath(size_t position, std::string_view path) const {
  if (list_ != nullptr) return keyMatchesPath((*list_)[position].Key.view(), path);
  // Read member by member from the last: most keys looked at differ from the path in their last
  // few bytes, and writing each out whole cost more than the comparison.
  KeyPathTail tail(path, false);
  // Goes from the row's own path node up through its parents, feeding each member to the tail
  // until it has a verdict.
  for (uint32_t at = table_->rows()[rows_[position]].path; at != projection::FieldTable::kNoParent;
       at = table_->parentOf(at)) {
    switch (tail.read(table_->memberOf(at))) {
      case KeyPathTail::Told::kMatches:
        return true;
      case KeyPathTail::Told::kDiffers:
        return false;
      case KeyPathTail::Told::kUndecided:
        continue;
      case KeyPathTail::Told::kNeedsGeneralForms:
        // The tail cannot settle this form member by member, so the key is written out whole and
        // compared by the general rule.
        return normalizedKeyPathMatches(keyAt(position), path, false);
    }
  }
  // The key ran out with nothing decided, so the answer depends on whether the path may end here
  // too.
  return tail.matchesAtKeyStart();
}

PresentationFact PresentationFactIndex::factOfRow(uint32_t row) const {
  const projection::FieldTable::Row& at = table_->rows()[row];
  // A key of its own, not the table's kept whole text: most facts handed out here are read
  // once and dropped, and the table would keep every key they made for the rest of the run.
  factKeyText_.clear();
  table_->appendPath(factKeyText_, at.path);
  const base::SharedText key(factKeyText_);
  const base::SharedText& value = table_->value(at.value);
  const base::SharedList<base::SharedText>& values = table_->values(at.values);
  // Nearly every field: one value and no list, nothing to trim, so the fact shares its texts.
  if (values.empty() && trimSpace(key).size() == key.size() && trimSpace(value).size() == value.size()) {
    // The trim tests compare sizes only, which is enough because trimming can only shorten a text.
    return PresentationFact{key, value, values};
  }
  static const projection::SharedProof kNoProof;
  std::optional<PresentationFact> fact = presentationSemanticFact(SemanticFieldRef(key, value, values, kNoProof));
  assert(fact.has_value() && "every row indexed makes a fact");
  // Dereferenced on the strength of the constructor's rule that each row makes a fact.
  return std::move(*fact);
}

bool PresentationFactIndex::canonical() const {
  // Kept after the first answer, since working it out on a table means making every fact.
  if (!canonical_.has_value()) canonical_ = factsCanonical();
  return *canonical_;
}

bool PresentationFactIndex::factsCanonical() const {
  if (list_ != nullptr) return presentationFactsCanonical(*list_);
  std::vector<PresentationFact> facts;
  facts.reserve(size());
  for (size_t i = 0; i < size(); ++i) facts.push_back(at(i));
  return presentationFactsCanonical(facts);
}

// Reads all keys once and fills the filters, postings and leaf marks. Later calls return at once,
// so a lookup calls it just before it needs built_, after trying the prepared answers.
void PresentationFactIndex::build() const {
  if (built_) return;
  built_ = std::make_unique<Built>();
  IndexReading reading{built_->textIds};
  const size_t count = size();
  // Each fact's filter is folded into its block's.
  std::vector<uint64_t>& filters = built_->segmentFilters;
  // Two words for each block, rounded up so that a last block only partly filled has its own pair.
  filters.assign(2 * ((count + kFilterBlock - 1) / kFilterBlock), 0);
  // Text numbers per fact, sorted into the postings once every key is read.
  std::vector<uint32_t> leafOf(count);
  std::vector<uint32_t> lastOf(count);
  auto add = [&](size_t i, const KeyReading<IndexReading>& key) {
    uint64_t* block = &filters[2 * (i / kFilterBlock)];
    block[0] |= key.Marks.filter[0];
    block[1] |= key.Marks.filter[1];
    leafOf[i] = key.Leaf;
    // A key without a last segment is given kNone, which keeps it out of the postings by last
    // segment.
    lastOf[i] = key.HasLast ? key.Last : FactPostings::kNone;
  };
  if (list_ == nullptr) {
    TableKeyReader<IndexReading> keys(*table_, reading);
    const projection::FieldTable::Rows& tableRows = table_->rows();
    for (size_t i = 0; i < count; ++i) add(i, keys.of(tableRows[rows_[i]].path));
  } else {
    std::string scratch;
    for (size_t i = 0; i < count; ++i) add(i, readWholeKey(reading, (*list_)[i].Key.view(), scratch));
  }
  // Made only now, when every key has been read and the count of texts is final.
  built_->lastSegments = FactPostings(lastOf, built_->textIds.size());
  // Only the leaves apart from the last segments are held by leaf.
  built_->leafApart.assign((count + 63) / 64, 0);
  // Where leaf and last segment are the same text, the postings by last segment already find the
  // fact, so it is dropped from the second set. Otherwise its bit is set: position 70 sets bit 6
  // of word 1. The postings by other leaves must be made after this loop, as it rewrites leafOf.
  for (size_t i = 0; i < count; ++i) {
    if (leafOf[i] == lastOf[i]) {
      leafOf[i] = FactPostings::kNone;
    } else {
      built_->leafApart[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  built_->otherLeaves = FactPostings(leafOf, built_->textIds.size());
}

// Calls visit with the positions of the facts having this leaf, in ascending order, until visit
// returns true, and tells whether it did. A leaf no key has gives false. build() must have run.
template <typename Visit>
bool PresentationFactIndex::anyWithLeaf(std::string_view leaf, Visit visit) const {
  auto found = built_->textIds.find(leaf);
  return found != built_->textIds.end() && anyWithLeafNumber(found->second, visit);
}

template <typename Visit>
bool PresentationFactIndex::anyWithLeafNumber(uint32_t number, Visit visit) const {
  const Built& built = *built_;
  // The facts whose last segment is the leaf, less those whose leaf is apart, merged in order
  // with those whose leaf is apart and is this one.
  FactPostings::Reader last = built.lastSegments.positionsOf(number);
  FactPostings::Reader other = built.otherLeaves.positionsOf(number);
  auto apart = [&built](uint32_t position) { return (built.leafApart[position / 64] >> (position % 64) & 1) != 0; };
  auto nextLast = [&](uint32_t& position) {
    // A fact marked apart ends with this text but has another leaf, so it is passed over here.
    while (!last.done()) {
      position = last.next();
      if (!apart(position)) return true;
    }
    return false;
  };
  auto nextOther = [&](uint32_t& position) {
    if (other.done()) return false;
    position = other.next();
    return true;
  };
  uint32_t lastAt = 0;
  uint32_t otherAt = 0;
  bool hasLast = nextLast(lastAt);
  bool hasOther = nextOther(otherAt);
  while (hasLast || hasOther) {
    uint32_t position;
    // The smaller position goes first. With last-segment positions 2, 5 and 9, of which 5 is
    // apart, and 4 among the other leaves, the visits are 2, 4 and 9. The two sides never meet at
    // one position, since a fact in the second is marked apart and so left out of the first.
    if (hasLast && (!hasOther || lastAt < otherAt)) {
      position = lastAt;
      hasLast = nextLast(lastAt);
    } else {
      position = otherAt;
      hasOther = nextOther(otherAt);
    }
    if (visit(position)) return true;
  }
  return false;
}

// The facts whose key ends with this segment, whatever their leaf. A text that no key has gives a
// reader with nothing to read. build() must have run.
FactPostings::Reader PresentationFactIndex::positionsWithLast(std::string_view text) const {
  auto found = built_->textIds.find(text);
  if (found == built_->textIds.end()) return FactPostings::Reader();
  return built_->lastSegments.positionsOf(found->second);
}

std::vector<PresentationFact> PresentationFactIndex::factsAt(const std::vector<uint32_t>& positions) const {
  std::vector<PresentationFact> out;
  out.reserve(positions.size());
  // Facts of a canonical list are distinct already, so the repeats the scan drops cannot occur.
  if (canonical()) {
    for (uint32_t position : positions) out.push_back(at(position));
    return out;
  }
  // Two facts repeat each other when their identities, taken with the key trimmed, are equal. The
  // first is kept, so the outcome depends on the positions coming in ascending order.
  std::unordered_set<std::string> seen;
  for (uint32_t position : positions) {
    PresentationFact fact = at(position);
    if (seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) out.push_back(std::move(fact));
  }
  return out;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPath(std::initializer_list<std::string_view> words) const {
  if (scans()) return selectPresentationFactsByPath(*list_, words);
  return factsAt(positionsByPath(words));
}

// Selects as selectByPath() does, but shares the table's rows where it can instead of making each
// fact.
PresentationFactList PresentationFactIndex::selectListByPath(std::initializer_list<std::string_view> words) const {
  // A list has no table rows to share, and runs of rows cannot leave out the repeats that facts
  // not canonical may hold.
  if (list_ != nullptr || !canonical()) return PresentationFactList(selectByPath(words));
  const std::vector<uint32_t> positions = positionsByPath(words);
  if (positions.empty()) return PresentationFactList();
  // The selected rows, neighbours joined into runs.
  std::vector<SemanticFieldList::Run> runs;
  const bool ascending = fields_.keysAscending();
  for (uint32_t position : positions) {
    const uint32_t row = rows_[position];
    // End is one past the last row of the run, so rows 4, 5, 6 and 9 become the runs 4 to 7 and 9
    // to 10. A row that does not directly follow the one before opens a new run.
    if (!runs.empty() && runs.back().End == row) {
      ++runs.back().End;
    } else {
      runs.push_back(SemanticFieldList::Run{row, row + 1, {}, ascending});
    }
  }
  return PresentationFactList::factsOf(SemanticFieldList(fields_.table(), std::move(runs)), positions.size());
}

// The ascending positions of the facts with one of the words among their key's roots. Words that
// leave nothing once made compact select nothing.
std::vector<uint32_t> PresentationFactIndex::positionsByPath(std::initializer_list<std::string_view> words) const {
  if (empty() || words.size() == 0) return {};
  const std::vector<std::string> set = compactSet(words);
  if (set.empty()) return {};
  if (const std::vector<uint32_t>* prepared = preparedRoots(set)) return *prepared;
  std::vector<uint64_t> hashes;
  // Hashed by the same function that build() used on the roots. A different one would make the
  // filter rule out facts that do match.
  for (const std::string& word : set) hashes.push_back(segmentHash(word));
  build();
  RootsReading reading{set};
  std::optional<TableKeyReader<RootsReading>> tableKeys;
  if (list_ == nullptr) tableKeys.emplace(*table_, reading);
  std::string scratch;
  std::vector<uint32_t> positions;
  const size_t count = size();
  for (size_t start = 0; start < count; start += kFilterBlock) {
    // The filter only rules facts out: the key itself decides.
    const uint64_t* filter = &built_->segmentFilters[2 * (start / kFilterBlock)];
    // A block is skipped only when no word can be in it; one possible word is enough to have its
    // keys read.
    if (std::none_of(hashes.begin(), hashes.end(), [filter](uint64_t hash) { return filterMayHold(filter, hash); })) {
      continue;
    }
    const size_t end = std::min(count, start + kFilterBlock);
    for (size_t i = start; i < end; ++i) {
      const bool has = tableKeys.has_value() ? tableKeys->of(table_->rows()[rows_[i]].path).Marks
                                             : readWholeKey(reading, (*list_)[i].Key.view(), scratch).Marks;
      if (has) positions.push_back(static_cast<uint32_t>(i));
    }
  }
  return positions;
}

std::vector<PresentationFact> PresentationFactIndex::selectByExactLeaf(
    std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(*list_, names);
  return factsAt(positionsByExactLeaf(names));
}

// The ascending positions of the facts whose leaf is one of the names, gathered name by name.
std::vector<uint32_t> PresentationFactIndex::positionsByExactLeaf(std::initializer_list<std::string_view> names) const {
  if (empty() || names.size() == 0) return {};
  const std::vector<std::string> set = compactSet(names);
  if (set.empty()) return {};
  std::vector<uint32_t> positions;
  for (const std::string& name : set) {
    if (const std::vector<uint32_t>* prepared = preparedLeaf(name)) {
      positions.insert(positions.end(), prepared->begin(), prepared->end());
      continue;
    }
    build();
    anyWithLeaf(name, [&positions](uint32_t position) {
      positions.push_back(position);
      // Returning false keeps the walk going, so every fact with the leaf is gathered and not just
      // the first.
      return false;
    });
  }
  // Puts the names' positions back into one order: 1 and 7 for one name and 3 for the next become
  // 1, 3 and 7. The intersection in selectByPathAndExactLeaf() needs its input sorted.
  std::sort(positions.begin(), positions.end());
  return positions;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPathAndExactLeaf(
    std::initializer_list<std::string_view> words, std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(selectPresentationFactsByPath(*list_, words), names);
  // A repeat is the same key, so it has the same leaf and path: the facts both select, each
  // repeat dropped once, are what selecting one after the other hands out.
  const std::vector<uint32_t> byPath = positionsByPath(words);
  if (byPath.empty()) return {};
  const std::vector<uint32_t> byLeaf = positionsByExactLeaf(names);
  std::vector<uint32_t> both;
  std::set_intersection(byPath.begin(), byPath.end(), byLeaf.begin(), byLeaf.end(), std::back_inserter(both));
  return factsAt(both);
}

// All facts but those whose leaf is "name", in order. Repeats are kept, unlike in the selections
// that go through factsAt().
std::vector<PresentationFact> PresentationFactIndex::withoutIdentity() const {
  if (scans()) return presentationFactsWithoutIdentity(*list_);
  std::vector<uint32_t> identities;
  if (const std::vector<uint32_t>* prepared = preparedLeaf("name")) {
    identities = *prepared;
  } else {
    build();
    anyWithLeaf("name", [&identities](uint32_t position) {
      identities.push_back(position);
      return false;
    });
  }
  // The identities are walked alongside the facts, which works only because they ascend: with 2
  // and 5 out of seven facts, the result holds 0, 1, 3, 4 and 6.
  const uint32_t* skip = identities.data();
  const uint32_t* const skipEnd = skip + identities.size();
  std::vector<PresentationFact> out;
  out.reserve(size() - identities.size());
  for (size_t i = 0; i < size(); ++i) {
    if (skip != skipEnd && *skip == i) {
      ++skip;
      continue;
    }
    out.push_back(at(i));
  }
  return out;
}

// Counts facts, not distinct ones, so a repeated identity counts each time.
size_t PresentationFactIndex::identityCount() const {
  if (scans()) {
    return static_cast<size_t>(std::count_if(list_->begin(), list_->end(), [](const PresentationFact& fact) {
      return presentationFactKeyIsIdentity(fact.Key);
    }));
  }
  if (const std::vector<uint32_t>* prepared = preparedLeaf("name")) return prepared->size();
  build();
  size_t count = 0;
  anyWithLeaf("name", [&count](uint32_t) {
    ++count;
    return false;
  });
  return count;
}

// The answer of the first candidate that has one, where a candidate fits any leaf containing it.
// The order of candidates outweighs that of the facts: a later candidate is tried only when no
// fact answers an earlier one. Empty when none answers.
std::string PresentationFactIndex::firstValue(std::initializer_list<std::string_view> candidates) const {
  if (scans()) {
    if (leaves_ != nullptr) return PresentationFactLeaves(*list_, *leaves_).firstValue(candidates);
    return firstPresentationValue(*list_, candidates);
  }
  std::string answer;
  std::string storage;
  for (std::string_view candidate : candidates) {
    const std::string_view compact = candidateCompact(candidate, storage);
    if (const std::optional<uint32_t> prepared = preparedContained(compact)) {
      // A prepared answer of kNoPosition means that no fact is known to answer, so the next
      // candidate is tried without building anything.
      if (*prepared != PreparedAnswers::kNoPosition &&
          withFact(*prepared, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
        return answer;
      }
      continue;
    }
    build();
    // The first answering fact of every leaf that holds the candidate; the earliest of them wins.
    size_t best = size();
    for (const auto& [text, id] : built_->textIds) {
      if (!base::contains(text, compact)) continue;
      anyWithLeafNumber(id, [&](uint32_t position) {
        // Positions ascend within a leaf, so from here on this leaf cannot improve on the best. If
        // one leaf answered at 12 and the next has 3, 8 and 20 with 3 giving no answer, 8 becomes
        // the best and 20 is not looked at. The order in which the texts are walked therefore does
        // not matter.
        if (position >= best) return true;
        if (!withFact(position, factHasAnswer)) return false;
        best = position;
        return true;
      });
    }
    if (best < size() && withFact(best, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
      return answer;
    }
  }
  return "";
}

std::string PresentationFactIndex::firstValueExact(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValueExact(*list_, candidates);
  return indexedFirstValueExact(candidates);
}

std::string PresentationFactIndex::firstValueExact(const ExactCandidates& candidates) const {
  if (scans()) {
    if (leaves_ != nullptr) return PresentationFactLeaves(*list_, *leaves_).firstValueExact(candidates);
    return PresentationFactLeaves(*list_).firstValueExact(candidates);
  }
  return indexedFirstValueExact(candidates);
}

// Serves both forms of candidates. firstExactAnswer() is given two ways to look, by path and by
// leaf, and each writes the answer and returns true at the first fact that has one. A matching
// fact without an answer does not end the search.
template <typename Candidates>
std::string PresentationFactIndex::indexedFirstValueExact(const Candidates& candidates) const {
  auto answers = [this](uint32_t position, std::string& answer) {
    return withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); });
  };
  return firstExactAnswer(
      candidates,
      [this, &answers](std::string_view path, std::string& answer) {
        if (const std::vector<uint32_t>* prepared = preparedPath(path)) {
          return std::any_of(prepared->begin(), prepared->end(),
                             [&](uint32_t position) { return answers(position, answer); });
        }
        build();
        // A key matching the path ends with the path's last segment.
        for (FactPostings::Reader positions = positionsWithLast(lastPathSegment(path)); !positions.done();) {
          const uint32_t position = positions.next();
          // Sharing the last segment only narrows the search. The whole path is compared before
          // the fact is made, which spares making facts that do not match.
          if (keyAtMatchesPath(position, path) &&
              withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
            return true;
          }
        }
        return false;
      },
      [this, &answers](std::string_view leaf, std::string& answer) {
        if (const std::vector<uint32_t>* prepared = preparedLeaf(leaf)) {
          return std::any_of(prepared->begin(), prepared->end(),
                             [&](uint32_t position) { return answers(position, answer); });
        }
        build();
        return anyWithLeaf(leaf, [&](uint32_t position) {
          return withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); });
        });
      });
}

// The values, blank ones left out, of the first fact whose key matches the path. Later matches are
// not consulted even when the first gives no values, whereas firstValueExact() would go on to
// them.
std::vector<std::string> PresentationFactIndex::valuesExact(std::string_view path) const {
  if (scans()) return presentationValuesExact(*list_, path);
  std::vector<std::string> out;
  const std::string wanted = semanticNormalizedPath(path);
  // A path that is empty once normalized names no fact, so the keys are not read.
  if (wanted.empty()) return out;
  if (const std::vector<uint32_t>* prepared = preparedPath(wanted)) {
    if (!prepared->empty()) {
      withFact(prepared->front(), [&out](const PresentationFact& fact) { appendNonBlankValues(out, fact); });
    }
    return out;
  }
  build();
  for (FactPostings::Reader positions = positionsWithLast(lastPathSegment(wanted)); !positions.done();) {
    const uint32_t position = positions.next();
    if (!keyAtMatchesPath(position, wanted)) continue;
    withFact(position, [&out](const PresentationFact& fact) { appendNonBlankValues(out, fact); });
    return out;
  }
  return out;
}

// Positions that may have the segment, ascending, with none that has it left out. The caller must
// check each key, as a scanned list gives every position and a filter gives whole blocks.
std::vector<size_t> PresentationFactIndex::positionsMaybeWithSegment(std::string_view segment) const {
  std::vector<size_t> positions;
  if (scans()) {
    positions.resize(size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    return positions;
  }
  if (const std::vector<uint32_t>* prepared = preparedSegment(segment)) {
    positions.assign(prepared->begin(), prepared->end());
    return positions;
  }
  build();
  const uint64_t hash = segmentHash(segment);
  for (size_t start = 0; start < size(); start += kFilterBlock) {
    if (!filterMayHold(&built_->segmentFilters[2 * (start / kFilterBlock)], hash)) continue;
    const size_t end = std::min(size(), start + kFilterBlock);
    // The filter speaks for the block as a whole, so one fact with the segment brings in all its
    // neighbours.
    for (size_t i = start; i < end; ++i) positions.push_back(i);
  }
  return positions;
}
}  // namespace vorn::presentation
