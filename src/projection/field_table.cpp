/*
 * Turns field keys and values into numbers and serves lists of fields as slices of the rows built
 * from them. Interning gives a text its number, appendRow stores a row of such numbers, and a
 * SemanticFieldList holds runs of rows together with a shared pointer to their table. Reading goes
 * the other way: a position leads to a run, a row, and then references to texts the table owns.
 * Const reads also write to shared scratch space and to the whole-key cache, so they too need one
 * thread at a time. Growth must end before lists hand out references.
 */
#include "projection/field_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/text.h"

namespace vorn::projection {

FieldTable::FieldTable() {
  // Value 0 is the empty text and list 0 the empty list, so a row says "none" with a zero.
  values_.emplace_back();
  // This entry also lets reads index lists_ with a row's zero without testing for "none".
  lists_.emplace_back();
}

namespace {

// Whether `to` holds each of its positions once.
[[maybe_unused]] bool eachPositionOnce(std::span<const uint32_t> to) {
  std::vector<bool> seen(to.size());
  for (const uint32_t at : to) {
    // With as many entries as positions, no repeat and nothing out of range means that every
    // position is filled.
    if (at >= to.size() || seen[at]) return false;
    seen[at] = true;
  }
  return true;
}

}  // namespace

// Brings the lookup of values up to every value held, after it was dropped.
void FieldTable::lookUpEveryValue() {
  // Resumes where the lookup stopped. The values held are distinct, so each insert adds a slot,
  // which the assert below counts on; value 0 accounts for its extra one.
  for (; valuesLookedUp_ < values_.size(); ++valuesLookedUp_) {
    const std::string_view text = values_[valuesLookedUp_];
    valueSlots_.insert(Slot{static_cast<uint32_t>(idHash(text)), static_cast<uint32_t>(valuesLookedUp_)},
                       [&](const Slot& slot) { return values_[slot.position].view() == text; });
  }
  assert(valueSlots_.size() + 1 == valuesLookedUp_);
}

template <typename Make>
uint32_t FieldTable::internValueMadeBy(std::string_view text, const Make& make) {
  // Without catching up first, a text held from before the lookup was dropped would be missed and
  // given a second number.
  if (valuesLookedUp_ < values_.size()) lookUpEveryValue();
  const Slot fresh{static_cast<uint32_t>(idHash(text)), static_cast<uint32_t>(values_.size())};
  auto [slot, added] = valueSlots_.insert(fresh, [&](const Slot& s) { return values_[s.position].view() == text; });
  if (added) {
    // The new slot already names position values_.size(), so the value must be pushed before any
    // other lookup compares against that slot.
    values_.push_back(make());
    valuesLookedUp_ = values_.size();
    // Only a new text is counted. internValidValue relies on this count to skip reading held texts
    // again.
    if (!base::isValidUTF8(text)) ++invalidValues_;
  }
  assert(valuesLookedUp_ == values_.size() && valueSlots_.size() + 1 == values_.size());
  return slot->position;
}

FieldTable::Rows::Stored FieldTable::Rows::storeBoth(Row row) {
  // The pair's index is offset by kBoth, so the first pair is held as 3221225472 and
  // Rows::operator[] subtracts the offset to find it.
  both_.emplace_back(row.value, row.values);
  return Stored{row.path, kBoth + static_cast<uint32_t>(both_.size() - 1)};
}

void FieldTable::sortRowsByPath(uint32_t first, uint32_t end) {
  PagedVector<Rows::Stored>& all = rows_.stored_;
  // Rows move with their `held` number, so a row's value, list or pair follows its key. Row
  // numbers do not follow: a run over this range reads whatever the sort puts there.
  std::stable_sort(all.begin() + first, all.begin() + end,
                   [this](const Rows::Stored& a, const Rows::Stored& b) { return comparePaths(a.path, b.path) < 0; });
}

void FieldTable::placeRows(uint32_t first, std::span<uint32_t> to) {
  PagedVector<Rows::Stored>& all = rows_.stored_;
  assert(eachPositionOnce(to));
  // Each swap puts one row in its place: the cycles of the permutation are followed, no row
  // copied aside.
  for (uint32_t i = 0; i < to.size(); ++i) {
    // For rows A B C and to = {2, 0, 1}, the first swap gives C B A and {1, 0, 2}, the second B C
    // A and {0, 1, 2}. Each swap settles one row for good, so the loops together are linear.
    while (to[i] != i) {
      const uint32_t there = to[i];
      std::swap(all[first + i], all[first + there]);
      std::swap(to[i], to[there]);
    }
  }
}

uint32_t FieldTable::internMember(std::string_view member) {
  const Slot fresh{static_cast<uint32_t>(idHash(member)), static_cast<uint32_t>(members_.size())};
  auto [slot, added] =
      memberSlots_.insert(fresh, [&](const Slot& s) { return members_[s.position].view() == member; });
  if (added) members_.push_back(memberTexts_.make(member));
  return slot->position;
}

uint32_t FieldTable::internPath(std::string_view key) {
  const Slot fresh{static_cast<uint32_t>(idHash(key)), static_cast<uint32_t>(paths_.size())};
  // Comparing the last member compares the whole key, because pathSlots_ holds only top keys,
  // whose single member is all their text.
  auto [slot, added] = pathSlots_.insert(fresh, [&](const Slot& s) { return memberOf(s.position) == key; });
  if (added) paths_.push_back(Path{kNoParent, internMember(key)});
  return slot->position;
}

const base::SharedText& FieldTable::path(uint32_t path) const {
  const size_t page = path >> kPageBits;
  // Sized for the keys held so far, so reading many keys does not resize once per page. Resizing
  // moves only the page pointers, never the texts handed out.
  if (wholes_.size() <= page) wholes_.resize(std::max(page + 1, paths_.size() >> kPageBits));
  if (!wholes_[page]) wholes_[page] = std::make_unique<base::SharedText[]>(size_t{1} << kPageBits);
  base::SharedText& whole = wholes_[page][path & ((size_t{1} << kPageBits) - 1)];
  // An empty entry means the text has not been made yet.
  if (whole.empty()) {
    if (paths_[path].parent == kNoParent) {
      // A top key shares its member's text, so no bytes are joined.
      whole = members_[paths_[path].member];
    } else {
      scratch_.clear();
      appendPath(scratch_, path);
      whole = wholeTexts_.make(scratch_);
    }
  }
  return whole;
}

void FieldTable::appendPath(std::string& out, uint32_t path) const {
  // Written from its last member back, into room measured first.
  size_t length = 0;
  // For "workloads", "[12]" and ".count" the length is 9 + 4 + 6 = 19; the second walk then writes
  // ".count" at 13, "[12]" at 9 and "workloads" at 0.
  for (uint32_t at = path; at != kNoParent; at = paths_[at].parent) length += members_[paths_[at].member].size();
  const size_t from = out.size();
  out.resize(from + length);
  char* end = out.data() + from + length;
  for (uint32_t at = path; at != kNoParent; at = paths_[at].parent) {
    const std::string_view member = members_[paths_[at].member].view();
    end -= member.size();
    std::memcpy(end, member.data(), member.size());
  }
}

int FieldTable::comparePaths(uint32_t a, uint32_t b) const {
  if (a == b) return 0;
  const Path& first = paths_[a];
  const Path& second = paths_[b];
  // Most keys compared are siblings: their members decide.
  if (first.parent == second.parent) {
    // Under one parent the texts before the members are the same, and equal member numbers mean
    // equal texts, so no bytes need reading.
    if (first.member == second.member) return 0;
    const int order = memberOf(a).compare(memberOf(b));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  // Below the keys both are under, the members of each side are read as one text.
  const size_t from = chain_.size();
  for (uint32_t at = a; at != kNoParent; at = paths_[at].parent) chain_.push_back(at);
  const size_t middle = chain_.size();
  for (uint32_t at = b; at != kNoParent; at = paths_[at].parent) chain_.push_back(at);
  // Trimming the ancestors both chains share, found by number, saves comparing their bytes.
  // Ancestors with equal texts but different numbers stay and compare equal below.
  size_t endA = middle;
  size_t endB = chain_.size();
  while (endA > from && endB > middle && chain_[endA - 1] == chain_[endB - 1]) --endA, --endB;
  // Each side's members from the top down: chain_[end - 1] first.
  size_t nextA = endA;
  size_t nextB = endB;
  std::string_view restA;
  std::string_view restB;
  int order = 0;
  // Members may be cut at different places: "a" + "bc" against "ab" + "d" matches "a", then "b",
  // and is decided by "c" below "d", giving -1.
  while (true) {
    while (restA.empty() && nextA > from) restA = memberOf(chain_[--nextA]);
    while (restB.empty() && nextB > middle) restB = memberOf(chain_[--nextB]);
    // The side that runs out first is a prefix of the other and sorts before it; both running out
    // together means equal texts.
    if (restA.empty() || restB.empty()) {
      order = restA.empty() ? (restB.empty() ? 0 : -1) : 1;
      break;
    }
    const size_t n = std::min(restA.size(), restB.size());
    const int bytes = restA.substr(0, n).compare(restB.substr(0, n));
    if (bytes != 0) {
      order = bytes < 0 ? -1 : 1;
      break;
    }
    restA.remove_prefix(n);
    restB.remove_prefix(n);
  }
  chain_.resize(from);
  return order;
}

int FieldTable::comparePath(uint32_t path, std::string_view text) const {
  // The text is appended after whatever scratch_ holds and cut off again, so earlier contents
  // survive.
  const size_t from = scratch_.size();
  appendPath(scratch_, path);
  const int order = std::string_view(scratch_).substr(from).compare(text);
  scratch_.resize(from);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

uint32_t FieldTable::internValue(std::string_view text) {
  if (text.empty()) return 0;
  return internValueMadeBy(text, [&] { return valueTexts_.make(text); });
}

uint32_t FieldTable::internValidValue(std::string_view text) {
  if (text.empty()) return 0;
  if (valuesLookedUp_ < values_.size()) lookUpEveryValue();
  const auto hash = static_cast<uint32_t>(idHash(text));
  const auto holds = [&](const Slot& s) { return values_[s.position].view() == text; };
  // Looking up before validating means a repeated text usually costs only a hash and a comparison.
  if (const Slot* held = valueSlots_.find(hash, holds); held != nullptr) {
    // Equal bytes: valid when every text held is.
    assert(invalidValues_ != 0 || base::isValidUTF8(text));
    if (invalidValues_ == 0 || base::isValidUTF8(text)) return held->position;
    return kInvalidValue;
  }
  // Nothing is added for an invalid text. The caller must check for kInvalidValue before building
  // a row, since it lies outside the range a row can hold.
  if (!base::isValidUTF8(text)) return kInvalidValue;
  valueSlots_.insert(Slot{hash, static_cast<uint32_t>(values_.size())}, holds);
  values_.push_back(valueTexts_.make(text));
  valuesLookedUp_ = values_.size();
  return static_cast<uint32_t>(values_.size() - 1);
}

uint32_t FieldTable::shareValue(const base::SharedText& text) {
  if (text.empty()) return 0;
  // A new value keeps a copy of the handle; if the text is already held, the handle given is not
  // kept.
  return internValueMadeBy(text.view(), [&] { return text; });
}

uint32_t FieldTable::addValues(base::SharedList<base::SharedText> values) {
  if (values.empty()) return 0;
  // Lists are not looked up, so two equal lists get two numbers.
  lists_.push_back(std::move(values));
  return static_cast<uint32_t>(lists_.size() - 1);
}

void FieldTable::dropValueLookup() {
  valueSlots_ = IDSlots<Slot>();
  // Starts at 1 because value 0 never enters the lookup. The values and their numbers stay as they
  // are.
  valuesLookedUp_ = 1;
}

std::vector<SemanticFieldList::Run> appendSemanticFieldRows(FieldTable& table, const std::vector<SemanticField>& fields) {
  std::vector<SemanticFieldList::Run> runs;
  for (const SemanticField& field : fields) {
    const uint32_t row = table.appendRow(
        FieldTable::Row{table.internPath(field.Key), table.shareValue(field.Value), table.addValues(field.Values)});
    // Only neighbouring fields share a run: proofs P, P, Q, P in an empty table give [0, 2), [2,
    // 3) and [3, 4). Ascending stays false, so the list's constructor checks the keys itself.
    if (runs.empty() || !(runs.back().Proof == field.Proof)) {
      runs.push_back(SemanticFieldList::Run{row, row + 1, field.Proof});
    } else {
      runs.back().End = row + 1;
    }
  }
  return runs;
}

namespace {

std::shared_ptr<const FieldTable> tableOf(const std::vector<SemanticField>& fields,
                                          std::vector<SemanticFieldList::Run>& runs) {
  // A null table with no runs leaves the list in its default, bodiless state.
  if (fields.empty()) return nullptr;
  auto table = std::make_shared<FieldTable>();
  runs = appendSemanticFieldRows(*table, fields);
  table->dropValueLookup();
  return table;
}

}  // namespace

SemanticFieldList::SemanticFieldList(const std::vector<SemanticField>& fields) {
  std::vector<Run> runs;
  std::shared_ptr<const FieldTable> table = tableOf(fields, runs);
  if (table != nullptr) *this = SemanticFieldList(std::move(table), std::move(runs));
}

SemanticFieldList::SemanticFieldList(std::initializer_list<SemanticField> fields)
    : SemanticFieldList(std::vector<SemanticField>(fields)) {}

SemanticFieldList::SemanticFieldList(std::shared_ptr<const FieldTable> table, std::span<const Run> given) {
  if (table == nullptr) return;
  const auto isEmpty = [](const Run& run) { return run.Begin >= run.End; };
  const auto kept = static_cast<size_t>(given.size() - std::count_if(given.begin(), given.end(), isEmpty));
  // A list whose runs are all empty gets no body, so it shares with and equals a default list.
  if (kept == 0) return;
  auto body = std::make_shared<Body>();
  std::unique_ptr<Runs> more;
  if (kept > 1) {
    // A list of one run, as most are, finds a field without them.
    more = std::make_unique<Runs>();
    more->runs.reserve(kept);
    more->starts.reserve(kept + 1);
  }
  const FieldTable::Rows& rows = table->rows();
  // A key equal to or below the one before it makes the list unsorted; noted once here, so a
  // reader that needs the fields in order knows without comparing them all again.
  constexpr uint32_t kNone = UINT32_MAX;
  uint32_t previous = kNone;
  for (const Run& run : given) {
    if (isEmpty(run)) continue;
    if (more) {
      // Runs of three and two fields give starts {0, 3, 5}, the 5 being pushed after the loop.
      more->starts.push_back(body->size);
      more->runs.push_back(run);
    } else {
      body->first = run;
    }
    body->size += run.End - run.Begin;
    // Once the order is broken no more keys are compared, but the sizes still have to be added up.
    if (!body->ascending) continue;
    // Within a run known to ascend only its first key needs comparing.
    const uint32_t checkedEnd = run.Ascending ? run.Begin + 1 : run.End;
    for (uint32_t row = run.Begin; row < checkedEnd && body->ascending; ++row) {
      const uint32_t key = rows[row].path;
      // `previous` carries over from the run before, so order is checked across run borders too.
      if (previous != kNone && table->comparePaths(previous, key) >= 0) body->ascending = false;
      previous = key;
    }
    // Needed when only the run's first key was checked: the next run must be compared with this
    // one's last key.
    previous = rows[run.End - 1].path;
  }
  if (more) more->starts.push_back(body->size);
  // The table is moved only now, because the loop above reads it and its rows.
  body->table = std::move(table);
  body->more = std::move(more);
  body_ = std::move(body);
}

SemanticFieldRef SemanticFieldList::at(size_t run, uint32_t row) const {
  const FieldTable& table = *body_->table;
  // The Row is a temporary, but the reference returned points at texts and lists in the table and
  // at the proof in the body, not into the row.
  const FieldTable::Row& fields = table.rows()[row];
  return SemanticFieldRef(table.path(fields.path), table.value(fields.value), table.values(fields.values),
                          body_->run(run).Proof);
}

SemanticFieldRef SemanticFieldList::operator[](size_t position) const {
  // Most lists are one run; a few hold a run per product merged onto their element.
  if (!body_->more) return at(0, body_->first.Begin + static_cast<uint32_t>(position));
  const std::vector<size_t>& starts = body_->more->starts;
  // Leaving out the closing start keeps the result a valid run. With starts {0, 3, 5}, position 2
  // falls in run 0, and position 3 in run 1 at its first row.
  const auto run =
      static_cast<size_t>(std::upper_bound(starts.begin(), starts.end() - 1, position) - starts.begin()) - 1;
  return at(run, body_->more->runs[run].Begin + static_cast<uint32_t>(position - starts[run]));
}

std::vector<SemanticField> SemanticFieldList::toVector() const {
  std::vector<SemanticField> out;
  out.reserve(size());
  for (SemanticFieldRef field : *this) out.push_back(field);
  return out;
}

const std::shared_ptr<const FieldTable>& SemanticFieldList::table() const {
  // Gives the empty list something lasting to return a reference to.
  static const std::shared_ptr<const FieldTable> kNoTable;
  return body_ ? body_->table : kNoTable;
}

std::span<const SemanticFieldList::Run> SemanticFieldList::runs() const {
  return body_ ? body_->runs() : std::span<const Run>();
}

bool operator==(const SemanticFieldList& a, const SemanticFieldList& b) {
  if (a.sharesWith(b)) return true;
  // The sizes must match first, since std::equal walks `b` for as long as `a` lasts. Fields are
  // compared by content, so lists from different tables can be equal.
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const SemanticFieldList& a, const std::vector<SemanticField>& b) {
  if (a.size() != b.size()) return false;
  auto it = b.begin();
  for (SemanticFieldRef field : a) {
    // Wrapping the vector's field as a reference compares it without copying its handles.
    if (!(field == SemanticFieldRef(*it++))) return false;
  }
  return true;
}

}  // namespace vorn::projection
