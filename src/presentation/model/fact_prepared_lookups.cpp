/*
 * Answers lookups named in advance with one pass over an index's facts. The constructor brings the
 * names to the forms lookups compare and numbers them; PreparedReading turns the pieces of a key
 * into those numbers and bits. The first prepared lookup that finds its name runs answerPrepared,
 * which files fact positions under each number and keeps them for later calls. A null or nullopt
 * result means the name was not prepared and must be looked up another way, while an empty list
 * means that no fact matches.
 */
#include "presentation/model/fact_prepared_lookups.h"

#include <algorithm>
#include <bit>

#include "presentation/model/fact_index.h"
#include "presentation/model/fact_key_shapes.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

// At most this many of each kind held as bits of a word are prepared; any further are left to
// the whole index.
constexpr size_t kPreparedBits = 64;

// What the prepared pass keeps of a key (see TableKeyReader): a bit per prepared segment its
// normalised path holds and per list of root words it has a root in, the prepared paths that end
// with its last segment, and its leaf's number among the prepared leaves with a bit per prepared
// contained word it holds.
struct PreparedReading {
  // Marks of two parts of a key join by or, so a bit found in either part stays set.
  struct Marks {
    uint64_t roots = 0;
    uint64_t segments = 0;
    friend Marks operator|(const Marks& a, const Marks& b) { return Marks{a.roots | b.roots, a.segments | b.segments}; }
  };
  // Null when no prepared path ends so.
  using Last = const std::vector<uint32_t>*;
  // The two fields are independent: a leaf that is not prepared itself can still hold contained
  // words.
  struct Leaf {
    uint32_t number = kNoLeaf;
    uint64_t contained = 0;
  };
  static constexpr uint32_t kNoLeaf = UINT32_MAX;

  const PreparedLookups& lookups;

  // The shift needs a number below 64, which the constructor keeps by capping the segments at
  // kPreparedBits.
  void segment(Marks& marks, std::string_view segment) const {
    const size_t number = lookups.segmentNumber(segment);
    if (number != PreparedLookups::kNone) marks.segments |= uint64_t{1} << number;
  }
  void root(Marks& marks, std::string_view root) const { marks.roots |= lookups.rootBits(root); }
  Last last(std::string_view segment) const { return lookups.pathsEndingWith(segment); }
  Leaf leaf(std::string_view leaf) const {
    Leaf out;
    const size_t number = lookups.leafNumber(leaf);
    if (number != PreparedLookups::kNone) out.number = static_cast<uint32_t>(number);
    const std::vector<std::string>& words = lookups.contained();
    // Every word is tried, as one leaf may hold several: with "name" and "pod" as words 0 and 1,
    // the leaf "podname" gives the bits 0b11.
    for (size_t i = 0; i < words.size(); ++i) {
      if (base::contains(leaf, words[i])) out.contained |= uint64_t{1} << i;
    }
    return out;
  }
};

}  // namespace

PreparedLookups::PreparedLookups(const std::vector<std::string_view>& paths,
                                 const std::vector<std::string_view>& leaves,
                                 const std::vector<std::string_view>& contained,
                                 const std::vector<std::vector<std::string_view>>& rootWords,
                                 const std::vector<std::string_view>& segments) {
  std::string storage;
  for (std::string_view path : paths) {
    const std::string_view wanted = candidatePath(path, storage);
    // Two spellings with the same normalised path share one number. The path is copied into paths_
    // because `wanted` may view `storage`, which the next candidate overwrites.
    if (wanted.empty() || find(paths_, wanted) != kNone) continue;
    paths_.emplace_back(wanted);
    const std::string_view last = lastPathSegment(wanted);
    // Held in byte order of the segment, as it is looked up once per member read.
    auto group = std::lower_bound(byLastSegment_.begin(), byLastSegment_.end(), last,
                                  [](const auto& held, std::string_view segment) { return held.first < segment; });
    // Inserting at the lower bound keeps the groups sorted, which the binary search here and in
    // pathsEndingWith depends on.
    if (group == byLastSegment_.end() || group->first != last) group = byLastSegment_.insert(group, {std::string(last), {}});
    group->second.push_back(static_cast<uint32_t>(paths_.size() - 1));
  }
  for (std::string_view leaf : leaves) {
    const std::string_view wanted = candidateLeaf(leaf, storage);
    if (!wanted.empty() && find(leaves_, wanted) == kNone) leaves_.emplace_back(wanted);
  }
  for (std::string_view word : contained) {
    const std::string_view wanted = candidateCompact(word, storage);
    if (!wanted.empty() && find(contained_, wanted) == kNone && contained_.size() < kPreparedBits) {
      contained_.emplace_back(wanted);
    }
  }
  for (const std::vector<std::string_view>& words : rootWords) {
    // As compactSet makes the set a lookup names.
    std::vector<std::string> set;
    for (std::string_view word : words) {
      std::string compact = semanticCompactToken(word);
      if (!compact.empty() && std::find(set.begin(), set.end(), compact) == set.end()) set.push_back(std::move(compact));
    }
    // Skipped sets leave before their words are touched, so no word carries a bit that has no
    // entry in roots_.
    if (set.empty() || rootsNumber(set) != kNone || roots_.size() >= kPreparedBits) continue;
    // The bit's place is the number the set gets when it is appended below, so the pass can turn a
    // bit straight back into a position in Roots.
    const uint64_t bit = uint64_t{1} << roots_.size();
    for (const std::string& word : set) {
      auto held = std::find_if(rootWords_.begin(), rootWords_.end(), [&word](const auto& w) { return w.first == word; });
      if (held == rootWords_.end()) held = rootWords_.insert(rootWords_.end(), {word, 0});
      // A word shared by several sets gathers their bits: after {pod, node} and {node, job}, pod
      // holds 1, node 3 and job 2.
      held->second |= bit;
    }
    roots_.push_back(std::move(set));
  }
  // Segments are kept as given, without the normalising the other names get, so they must arrive
  // in the form the key reader passes to segment().
  for (std::string_view segment : segments) {
    if (!segment.empty() && find(segments_, segment) == kNone && segments_.size() < kPreparedBits) {
      segments_.emplace_back(segment);
    }
  }
}

// A name's number is its position. The constructor only appends to these lists, so a number once
// given stays right.
size_t PreparedLookups::find(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() == name.size() && std::string_view(names[i]) == name) return i;
  }
  return kNone;
}

// The whole vector is compared, so the same words in another order count as a different set.
size_t PreparedLookups::rootsNumber(const std::vector<std::string>& compactWords) const {
  const auto at = std::find(roots_.begin(), roots_.end(), compactWords);
  return at != roots_.end() ? static_cast<size_t>(at - roots_.begin()) : kNone;
}

const std::vector<uint32_t>* PreparedLookups::pathsEndingWith(std::string_view segment) const {
  const auto group = std::lower_bound(byLastSegment_.begin(), byLastSegment_.end(), segment,
                                     [](const auto& held, std::string_view wanted) { return held.first < wanted; });
  // The lower bound may land on a later group: with "name" and "replicas" held, "port" stops at
  // "replicas", so equality must be checked before the group is used.
  return group != byLastSegment_.end() && group->first == segment ? &group->second : nullptr;
}

// Fills the answers once and returns the same object from then on. The outer vectors get their
// final sizes before the pass, so the pointers the lookups below hand out stay good as long as the
// answers do.
const PreparedAnswers& PresentationFactIndex::answerPrepared() const {
  if (answers_ != nullptr) return *answers_;
  answers_ = std::make_unique<PreparedAnswers>();
  PreparedAnswers& out = *answers_;
  const PreparedLookups& lookups = *prepared_;
  out.Paths.resize(lookups.paths().size());
  out.Leaves.resize(lookups.leaves().size());
  out.Contained.assign(lookups.contained().size(), PreparedAnswers::kNoPosition);
  out.Roots.resize(lookups.roots().size());
  out.Segments.resize(lookups.segments().size());
  // One bit per contained word still without an answer: three words give 0b111. A full 64 words
  // are handled apart, because shifting a 64-bit value by 64 is undefined.
  uint64_t unanswered = lookups.contained().size() >= kPreparedBits
                            ? ~uint64_t{0}
                            : (uint64_t{1} << lookups.contained().size()) - 1;
  PreparedReading reading{lookups};
  TableKeyReader<PreparedReading> keys(*table_, reading);
  const projection::FieldTable::Rows& tableRows = table_->rows();
  const size_t count = size();
  for (size_t i = 0; i < count; ++i) {
    const KeyReading<PreparedReading> key = keys.of(tableRows[rows_[i]].path);
    const auto position = static_cast<uint32_t>(i);
    if (key.HasLast && key.Last != nullptr) {
      // A shared last segment only narrows the choice: "status.replicas" also reaches the group of
      // "spec.replicas", so each path is still compared with the whole key.
      for (uint32_t path : *key.Last) {
        if (keyAtMatchesPath(i, lookups.paths()[path])) out.Paths[path].push_back(position);
      }
    }
    if (key.Leaf.number != PreparedReading::kNoLeaf) out.Leaves[key.Leaf.number].push_back(position);
    // Whether a fact answers does not depend on the word: the first that does answers them all.
    if (const uint64_t wanted = key.Leaf.contained & unanswered; wanted != 0 && withFact(i, factHasAnswer)) {
      // Each round takes the lowest set bit as a word number, then clears it: 0b1010 gives 1, then
      // 3.
      for (uint64_t bits = wanted; bits != 0; bits &= bits - 1) out.Contained[std::countr_zero(bits)] = position;
      // Only the first answering fact counts for a word. With contained bits 0b110 and unanswered
      // 0b011, only word 1 gets this position, and 0b001 stays open. A fact without an answer
      // leaves the bits for later facts.
      unanswered &= ~wanted;
    }
    // Facts are visited in index order and a list has one bit per key, so each list of positions
    // ascends without repeats.
    for (uint64_t bits = key.Marks.roots; bits != 0; bits &= bits - 1) {
      out.Roots[std::countr_zero(bits)].push_back(position);
    }
    for (uint64_t bits = key.Marks.segments; bits != 0; bits &= bits - 1) {
      out.Segments[std::countr_zero(bits)].push_back(position);
    }
  }
  return out;
}

const std::vector<uint32_t>* PresentationFactIndex::preparedPath(std::string_view normalisedPath) const {
  // answerPrepared uses prepared_ unchecked and reads the table's rows, so an index without
  // prepared names, or with list_ set, must leave here first.
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->pathNumber(normalisedPath);
  // The name is looked for before answerPrepared is called, so a name that was not prepared never
  // starts the pass.
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().Paths[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedLeaf(std::string_view compactLeaf) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->leafNumber(compactLeaf);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().Leaves[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedRoots(const std::vector<std::string>& compactWords) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->rootsNumber(compactWords);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().Roots[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedSegment(std::string_view segment) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->segmentNumber(segment);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().Segments[number];
}

std::optional<uint32_t> PresentationFactIndex::preparedContained(std::string_view compact) const {
  if (prepared_ == nullptr || list_ != nullptr) return std::nullopt;
  const size_t number = prepared_->containedNumber(compact);
  if (number == PreparedLookups::kNone) return std::nullopt;
  // This can be kNoPosition, which says that the word was prepared but no fact holding it has an
  // answer; nullopt says only that it was not prepared.
  return answerPrepared().Contained[number];
}

}  // namespace vorn::presentation
