#ifndef VORN_PROJECTION_FIELD_TABLE_H_
#define VORN_PROJECTION_FIELD_TABLE_H_

#include <algorithm>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/shared_list.h"
#include "base/shared_optional.h"
#include "base/shared_text.h"
#include "projection/id_table.h"
#include "projection/paged_vector.h"
#include "projection/position_iterator.h"
#include "projection/proof.h"

namespace vorn::projection {

/// One accepted value flattened onto an element: a dotted key with either one value or a list.
struct SemanticField {
  base::SharedText Key;
  base::SharedText Value;
  base::SharedList<base::SharedText> Values;
  SharedProof Proof;

  bool operator==(const SemanticField&) const = default;
};

/// One field as a field list holds it, read in place: it reads as a SemanticField (the same
/// member names), without copying a handle. Valid while the list it came from lives.
struct SemanticFieldRef {
  const base::SharedText& Key;
  const base::SharedText& Value;
  const base::SharedList<base::SharedText>& Values;
  const SharedProof& Proof;

  /// A field of one's own, read in place.
  SemanticFieldRef(const SemanticField& field)  // NOLINT(google-explicit-constructor): reads as the field
      : Key(field.Key), Value(field.Value), Values(field.Values), Proof(field.Proof) {}
  SemanticFieldRef(const base::SharedText& key, const base::SharedText& value,
                   const base::SharedList<base::SharedText>& values, const SharedProof& proof)
      : Key(key), Value(value), Values(values), Proof(proof) {}

  /// A copy holding its own handles.
  operator SemanticField() const { return SemanticField{Key, Value, Values, Proof}; }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const SemanticFieldRef& a, const SemanticFieldRef& b) {
    return a.Key == b.Key && a.Value == b.Value && a.Values == b.Values && a.Proof == b.Proof;
  }
};


/// The semantic fields of a whole projection in one table.
///
/// A large contract's Vorn carries hundreds of thousands of fields, and each element that
/// stands for a record of the manifest carries again the fields the Vorn holds for that
/// record. The table holds each distinct value once, a row is three numbers, and a field list is
/// a few runs of rows: an element's list is a slice of the Vorn's rows.
///
/// A key repeats the key of what holds it ("workloads[12].resources.gpu" in
/// "workloads[12].resources.gpu.count"), so a key is held as its parent's number and its own
/// last member (".count", "[12]", a product's prefix at the top), and each distinct member is
/// held once. The whole text of a key is made only when a reader asks for it, and then kept:
/// passes over every key of a large list read the keys through their members instead
/// (comparePaths, appendPath, forEachPathSegment). Rows, keys and values are only ever added;
/// what a list reads never changes. A reference to a key, value or list handed out stays good
/// until the table next grows, a key's whole text for as long as the table lives; lists read a
/// table that no longer grows. The table is read by one thread at a time.
class FieldTable {
 public:
  /// One field: its key, its value (0 for the empty text) and its list of values (0 for none).
  struct Row {
    uint32_t path = 0;
    uint32_t value = 0;
    uint32_t values = 0;

    bool operator==(const Row&) const = default;
  };

  /// The rows, in the order added, each read as a Row.
  ///
  /// A row holds a value or a list, seldom both: it is kept in eight bytes, its key and one
  /// number telling which it holds, and the rare row holding both names a pair kept aside. The
  /// rows are held in pages, so a large table grows without moving them.
  class Rows {
   public:
    /// Walks the rows in order, each read as a Row; random access.
    using const_iterator = PositionIterator<const Rows, Row>;
    using iterator = const_iterator;
    using value_type = Row;
    using size_type = size_t;

    /// Number of rows.
    size_t size() const { return stored_.size(); }
    /// Whether there is no row.
    bool empty() const { return stored_.empty(); }
    /// The row at a position below size().
    Row operator[](size_t at) const {
      const Stored row = stored_[at];
      if (row.held < kList) return Row{row.path, row.held, 0};
      if (row.held < kBoth) return Row{row.path, 0, row.held - kList};
      const std::pair<uint32_t, uint32_t>& both = both_[row.held - kBoth];
      return Row{row.path, both.first, both.second};
    }
    /// First row.
    const_iterator begin() const { return const_iterator(this, 0); }
    /// Past the last row.
    const_iterator end() const { return const_iterator(this, size()); }

   private:
    friend class FieldTable;
    // What `held` holds: below kList a value, below kBoth a list (less kList), else the pair
    // (less kBoth). Numbers of values and lists stay far below these bounds: each costs bytes.
    static constexpr uint32_t kList = uint32_t{1} << 31;
    static constexpr uint32_t kBoth = uint32_t{3} << 30;
    struct Stored {
      uint32_t path = 0;
      uint32_t held = 0;
    };

    Stored store(Row row) {
      assert(row.value < kList && row.values < kBoth - kList);
      if (row.values == 0) return Stored{row.path, row.value};
      if (row.value == 0) return Stored{row.path, kList + row.values};
      return storeBoth(row);
    }
    Stored storeBoth(Row row);

    PagedVector<Stored> stored_;
    std::vector<std::pair<uint32_t, uint32_t>> both_;
  };
  /// The parent of a key at the top (a product's prefix, or a key made whole).
  static constexpr uint32_t kNoParent = UINT32_MAX;

  FieldTable();
  FieldTable(const FieldTable&) = delete;
  FieldTable& operator=(const FieldTable&) = delete;

  /// The number of the key `key` held whole at the top, as one member: the same number for the
  /// same text every time, made on first use. Only the keys made here are looked up: a key of
  /// the same text that addPath made is not found, and keeps a number of its own.
  uint32_t internPath(std::string_view key);
  /// The number of a new key: the key `parent` (kNoParent for none) followed by `member`,
  /// without looking it up, and never found by internPath. For a key known to differ from the
  /// keys of the rows it will be compared with (a product's own keys, whose sorted rows are then
  /// compared side by side).
  uint32_t addPath(uint32_t parent, std::string_view member) { return addPathOf(parent, internMember(member)); }
  /// The same for a member already interned (its number from internMember).
  uint32_t addPathOf(uint32_t parent, uint32_t member) {
    assert(parent == kNoParent || parent < paths_.size());
    paths_.push_back(Path{parent, member});
    return static_cast<uint32_t>(paths_.size() - 1);
  }
  /// The number of the member text `member`, made on first use: equal numbers, equal texts.
  uint32_t internMember(std::string_view member);
  /// The text of member number `member`; it stays put for as long as the table lives.
  std::string_view memberText(uint32_t member) const { return members_[member].view(); }
  /// The same for a whole key at the top.
  uint32_t addPath(std::string_view key) { return addPath(kNoParent, key); }
  /// The number of the value text `text` (0 for the empty text), made on first use.
  uint32_t internValue(std::string_view text);
  /// The same, sharing `text`'s bytes when the value is new.
  uint32_t shareValue(const base::SharedText& text);
  /// Returned for a text that is not valid UTF-8 and so is no value as an encoder carries it.
  static constexpr uint32_t kInvalidValue = UINT32_MAX;
  /// internValue for a text an encoder carries as it is only when it is valid UTF-8:
  /// kInvalidValue when it is not. A text held already is not read again to tell.
  uint32_t internValidValue(std::string_view text);
  /// The number of a new list of values (0 for an empty list).
  uint32_t addValues(base::SharedList<base::SharedText> values);

  /// Appends a row and returns its number.
  uint32_t appendRow(Row row) {
    rows_.stored_.push_back(rows_.store(row));
    return static_cast<uint32_t>(rows_.size() - 1);
  }
  /// Drops the rows from `count` on (a failed flattening's rows); `count` is at most the number
  /// of rows.
  void truncateRows(size_t count) {
    assert(count <= rows_.size());
    rows_.stored_.resize(count);
  }
  /// Replaces row `at`.
  void setRow(uint32_t at, Row row) { rows_.stored_[at] = rows_.store(row); }
  /// Replaces the key of row `at`.
  void setRowPath(uint32_t at, uint32_t path) { rows_.stored_[at].path = path; }
  /// Makes row `to` a copy of row `from`.
  void copyRow(uint32_t to, uint32_t from) { rows_.stored_[to] = rows_.stored_[from]; }
  /// Moves row `first + i` to `first + to[i]` for each i, in place; `to` holds each of its
  /// positions once, and is spent.
  void placeRows(uint32_t first, std::span<uint32_t> to);
  /// Sorts rows [first, end) by the byte order of their keys' whole texts, equal keys kept in order.
  void sortRowsByPath(uint32_t first, uint32_t end);
  /// The rows, in the order added.
  const Rows& rows() const { return rows_; }

  /// The whole text of key `path`, made on first read and kept.
  const base::SharedText& path(uint32_t path) const;
  /// Appends the whole text of key `path` to `out`, without keeping it.
  void appendPath(std::string& out, uint32_t path) const;
  /// The key holding key `path`: kNoParent at the top.
  uint32_t parentOf(uint32_t path) const { return paths_[path].parent; }
  /// The last member of key `path` (all of it at the top).
  std::string_view memberOf(uint32_t path) const { return members_[paths_[path].member].view(); }
  /// The number of the last member of key `path`: equal numbers, equal texts.
  uint32_t memberNumberOf(uint32_t path) const { return paths_[path].member; }
  /// Number of distinct members: every member number is below it.
  size_t memberCount() const { return members_.size(); }
  /// Calls `use` with each member of key `path` in order, the first at the top: their texts,
  /// one after another, are the key's.
  template <typename Use>
  void forEachPathSegment(uint32_t path, const Use& use) const {
    const size_t from = chain_.size();
    for (uint32_t at = path; at != kNoParent; at = paths_[at].parent) chain_.push_back(at);
    for (size_t i = chain_.size(); i-- > from;) use(memberOf(chain_[i]));
    chain_.resize(from);
  }
  /// The byte order of the whole texts of keys `a` and `b`: below, equal or above zero.
  int comparePaths(uint32_t a, uint32_t b) const;
  /// The byte order of the whole text of key `path` against `text`.
  int comparePath(uint32_t path, std::string_view text) const;
  /// The value text `value`.
  const base::SharedText& value(uint32_t value) const { return values_[value]; }
  /// The list of values `values`.
  const base::SharedList<base::SharedText>& values(uint32_t values) const { return lists_[values]; }
  /// Number of keys.
  size_t pathCount() const { return paths_.size(); }

  /// Forgets the lookup of values, the largest that interning keeps; it is made again if a value
  /// is interned later. The lookups of members and of keys made whole are kept.
  void dropValueLookup();

 private:
  struct Path {
    uint32_t parent;
    uint32_t member;
  };
  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;
  };
  // Whole texts made, in pages of keys made only when a key in them is read whole: a page never
  // moves, so a text handed out stays put while the table grows.
  static constexpr size_t kPageBits = 8;
  using WholePage = std::unique_ptr<base::SharedText[]>;

  template <typename Make>
  uint32_t internValueMadeBy(std::string_view text, const Make& make);
  void lookUpEveryValue();

  // Held in pages, as the rows are: the keys grow with the rows.
  PagedVector<Path> paths_;
  std::vector<base::SharedText> members_;
  std::vector<base::SharedText> values_;
  std::vector<base::SharedList<base::SharedText>> lists_;
  Rows rows_;
  // Members, values and whole keys are kept for the whole run: cut from a few chunks. A large
  // contract has tens of thousands of distinct values, mostly a few bytes each.
  base::SharedTextSlab memberTexts_;
  base::SharedTextSlab valueTexts_;
  mutable base::SharedTextSlab wholeTexts_;
  mutable std::vector<WholePage> wholes_;
  // Scratch for walking keys up to the top.
  mutable std::vector<uint32_t> chain_;
  mutable std::string scratch_;
  // Members, by their texts.
  IDSlots<Slot> memberSlots_;
  // The keys internPath made, by their whole texts.
  IDSlots<Slot> pathSlots_;
  // Values [1, valuesLookedUp_), by their texts (value 0, the empty text, is never looked up);
  // the rest were held while the lookup was dropped.
  IDSlots<Slot> valueSlots_;
  size_t valuesLookedUp_ = 1;
  // Values held that are not valid UTF-8 (from fields made elsewhere); while there are none, a
  // text found held is valid.
  size_t invalidValues_ = 0;
};

/// The semantic fields of one element: runs of rows of a field table, each run with one proof.
///
/// Reads like a list of SemanticField (size, position, iteration), each field read in place as
/// a SemanticFieldRef. Copies share one body, so the presentation model holds the Vorn node's
/// list, the largest of the graph, in many places at once for the price of a pointer. A list
/// made from SemanticField values (a hand-made projection, a test) has a table of its own.
class SemanticFieldList {
 public:
  /// Rows [Begin, End) of the table, every one with `Proof`.
  struct Run {
    uint32_t Begin = 0;
    uint32_t End = 0;
    SharedProof Proof;
    /// Whether the run's keys are known to ascend (a flattened product's); checked when not.
    bool Ascending = false;
  };

  /// Walks the fields in order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SemanticField;
    using difference_type = std::ptrdiff_t;
    using reference = SemanticFieldRef;
    using pointer = void;

    const_iterator() = default;
    SemanticFieldRef operator*() const { return list_->at(run_, row_); }
    const_iterator& operator++() {
      if (++row_ == list_->runEnd(run_)) {
        ++run_;
        row_ = list_->runBegin(run_);
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.run_ == b.run_ && a.row_ == b.row_;
    }

   private:
    friend class SemanticFieldList;
    const_iterator(const SemanticFieldList* list, size_t run, uint32_t row) : list_(list), run_(run), row_(row) {}
    const SemanticFieldList* list_ = nullptr;
    size_t run_ = 0;
    uint32_t row_ = 0;
  };
  using iterator = const_iterator;
  using value_type = SemanticField;
  using size_type = size_t;

  /// The empty list.
  SemanticFieldList() = default;
  /// A list of these fields, in a table of its own.
  SemanticFieldList(const std::vector<SemanticField>& fields);  // NOLINT(google-explicit-constructor): reads as the vector it replaces
  /// A list of these fields, in a table of its own.
  SemanticFieldList(std::initializer_list<SemanticField> fields);
  /// The runs of `table`, in order; empty runs are left out.
  SemanticFieldList(std::shared_ptr<const FieldTable> table, std::span<const Run> runs);
  /// The same.
  SemanticFieldList(std::shared_ptr<const FieldTable> table, const std::vector<Run>& runs)
      : SemanticFieldList(std::move(table), std::span<const Run>(runs)) {}

  /// Number of fields.
  size_t size() const { return body_ ? body_->size : 0; }
  /// Whether there is no field.
  bool empty() const { return size() == 0; }
  /// The field at a position below size().
  SemanticFieldRef operator[](size_t position) const;
  /// First field.
  const_iterator begin() const { return const_iterator(this, 0, runBegin(0)); }
  /// Past the last field.
  const_iterator end() const { return const_iterator(this, runCount(), 0); }
  /// Copies of the fields, each holding its own handles.
  std::vector<SemanticField> toVector() const;

  /// The table the runs read (null for the empty list).
  const std::shared_ptr<const FieldTable>& table() const;
  /// The runs, in order.
  std::span<const Run> runs() const;
  /// Whether every key is greater, in byte order, than the key before it (no key repeats).
  bool keysAscending() const { return body_ == nullptr || body_->ascending; }

  /// Whether another handle holds this very body (the lists are then equal without a look).
  bool sharesWith(const SemanticFieldList& other) const { return body_ == other.body_; }
  /// The address of the body, the same for every handle sharing it; null for an empty list.
  /// A key for memos that keep a handle alive beside it, so the address cannot be reused.
  const void* bufferIdentity() const { return body_.get(); }

  /// The same fields in the same order.
  friend bool operator==(const SemanticFieldList& a, const SemanticFieldList& b);
  friend bool operator==(const SemanticFieldList& a, const std::vector<SemanticField>& b);

 private:
  // The runs of a list of more than one, and the position of each run's first field, ending
  // with the size.
  struct Runs {
    std::vector<Run> runs;
    std::vector<size_t> starts;
  };
  // Most lists are one run, held in the body itself: a graph has thousands of lists.
  struct Body {
    std::shared_ptr<const FieldTable> table;
    Run first;
    std::unique_ptr<const Runs> more;
    size_t size = 0;
    bool ascending = true;

    std::span<const Run> runs() const {
      return more ? std::span<const Run>(more->runs) : std::span<const Run>(&first, 1);
    }
    const Run& run(size_t at) const { return more ? more->runs[at] : first; }
  };

  size_t runCount() const { return body_ ? (body_->more ? body_->more->runs.size() : 1) : 0; }
  uint32_t runBegin(size_t run) const { return run < runCount() ? body_->run(run).Begin : 0; }
  uint32_t runEnd(size_t run) const { return body_->run(run).End; }
  SemanticFieldRef at(size_t run, uint32_t row) const;

  std::shared_ptr<const Body> body_;
};

/// Rows of `table` made from the fields, in order: keys and values interned, a run per stretch
/// of fields with one proof.
std::vector<SemanticFieldList::Run> appendSemanticFieldRows(FieldTable& table, const std::vector<SemanticField>& fields);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_FIELD_TABLE_H_
