#include "projection/field_table.h"

#include <algorithm>

namespace vorn::projection {

FieldTable::FieldTable() {
  // Value 0 is the empty text and list 0 the empty list, so a row says "none" with a zero.
  values_.emplace_back();
  lists_.emplace_back();
}

void FieldTable::reindex(IDSlots<Slot>& slots, const std::vector<base::SharedText>& texts, size_t from) {
  for (size_t i = from; i < texts.size(); ++i) {
    const std::string_view text = texts[i];
    slots.insert(Slot{static_cast<uint32_t>(idHash(text)), static_cast<uint32_t>(i)},
                 [&](const Slot& slot) { return texts[slot.position].view() == text; });
  }
}

template <typename Texts, typename Make>
uint32_t FieldTable::intern(IDSlots<Slot>& slots, Texts& texts, std::string_view text, const Make& make) {
  size_t& indexed = &texts == &paths_ ? pathsIndexed_ : valuesIndexed_;
  if (indexed < texts.size()) {
    reindex(slots, texts, indexed);
    indexed = texts.size();
  }
  const Slot fresh{static_cast<uint32_t>(idHash(text)), static_cast<uint32_t>(texts.size())};
  auto [slot, added] = slots.insert(fresh, [&](const Slot& s) { return texts[s.position].view() == text; });
  if (added) {
    texts.push_back(make());
    indexed = texts.size();
  }
  return slot->position;
}

void FieldTable::reserve(size_t rows) {
  // At least double: reserving exactly would move every row again for each product added.
  const size_t need = rows_.size() + rows;
  if (rows_.capacity() < need) rows_.reserve(std::max(need, 2 * rows_.capacity()));
  if (paths_.capacity() < paths_.size() + rows) paths_.reserve(std::max(paths_.size() + rows, 2 * paths_.capacity()));
  pathSlots_.reserve(paths_.size() + rows);
}

void FieldTable::shrink() {
  rows_.shrink_to_fit();
  paths_.shrink_to_fit();
  values_.shrink_to_fit();
  lists_.shrink_to_fit();
}

uint32_t FieldTable::internPath(std::string_view key) {
  return intern(pathSlots_, paths_, key, [&] { return keyTexts_.make(key); });
}

uint32_t FieldTable::internValue(std::string_view text) {
  if (text.empty()) return 0;
  return intern(valueSlots_, values_, text, [&] { return base::SharedText(text); });
}

uint32_t FieldTable::shareValue(const base::SharedText& text) {
  if (text.empty()) return 0;
  return intern(valueSlots_, values_, text.view(), [&] { return text; });
}

uint32_t FieldTable::addValues(base::SharedList<base::SharedText> values) {
  if (values.empty()) return 0;
  lists_.push_back(std::move(values));
  return static_cast<uint32_t>(lists_.size() - 1);
}

void FieldTable::dropIndexes() {
  pathSlots_ = IDSlots<Slot>();
  valueSlots_ = IDSlots<Slot>();
  pathsIndexed_ = 0;
  valuesIndexed_ = 0;
}

std::vector<SemanticFieldList::Run> appendSemanticFieldRows(FieldTable& table, const std::vector<SemanticField>& fields) {
  std::vector<SemanticFieldList::Run> runs;
  for (const SemanticField& field : fields) {
    const uint32_t row = table.appendRow(
        FieldTable::Row{table.internPath(field.Key), table.shareValue(field.Value), table.addValues(field.Values)});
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
  if (fields.empty()) return nullptr;
  auto table = std::make_shared<FieldTable>();
  runs = appendSemanticFieldRows(*table, fields);
  table->dropIndexes();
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

SemanticFieldList::SemanticFieldList(std::shared_ptr<const FieldTable> table, std::vector<Run> runs) {
  std::erase_if(runs, [](const Run& run) { return run.Begin >= run.End; });
  if (table == nullptr || runs.empty()) return;
  auto body = std::make_shared<Body>();
  body->starts.reserve(runs.size() + 1);
  const std::vector<FieldTable::Row>& rows = table->rows();
  // A key equal to or below the one before it makes the list unsorted; noted once here, so a
  // reader that needs the fields in order knows without comparing them all again.
  const base::SharedText* previous = nullptr;
  for (const Run& run : runs) {
    body->starts.push_back(body->size);
    body->size += run.End - run.Begin;
    if (!body->ascending) continue;
    // Within a run known to ascend only its first key needs comparing.
    const uint32_t checkedEnd = run.Ascending ? run.Begin + 1 : run.End;
    for (uint32_t row = run.Begin; row < checkedEnd && body->ascending; ++row) {
      const base::SharedText& key = table->path(rows[row].path);
      if (previous != nullptr && !(previous->view() < key.view())) body->ascending = false;
      previous = &key;
    }
    previous = &table->path(rows[run.End - 1].path);
  }
  body->starts.push_back(body->size);
  body->table = std::move(table);
  body->runs = std::move(runs);
  body_ = std::move(body);
}

SemanticFieldRef SemanticFieldList::at(size_t run, uint32_t row) const {
  const FieldTable& table = *body_->table;
  const FieldTable::Row& fields = table.rows()[row];
  return SemanticFieldRef(table.path(fields.path), table.value(fields.value), table.values(fields.values),
                          body_->runs[run].Proof);
}

SemanticFieldRef SemanticFieldList::operator[](size_t position) const {
  const std::vector<size_t>& starts = body_->starts;
  // Most lists are one run; a few hold a run per product merged onto their element.
  size_t run = 0;
  if (starts.size() > 2) {
    run = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end() - 1, position) - starts.begin()) - 1;
  }
  return at(run, body_->runs[run].Begin + static_cast<uint32_t>(position - starts[run]));
}

std::vector<SemanticField> SemanticFieldList::toVector() const {
  std::vector<SemanticField> out;
  out.reserve(size());
  for (SemanticFieldRef field : *this) out.push_back(field);
  return out;
}

const std::shared_ptr<const FieldTable>& SemanticFieldList::table() const {
  static const std::shared_ptr<const FieldTable> kNoTable;
  return body_ ? body_->table : kNoTable;
}

const std::vector<SemanticFieldList::Run>& SemanticFieldList::runs() const {
  static const std::vector<Run> kNoRuns;
  return body_ ? body_->runs : kNoRuns;
}

bool operator==(const SemanticFieldList& a, const SemanticFieldList& b) {
  if (a.sharesWith(b)) return true;
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const SemanticFieldList& a, const std::vector<SemanticField>& b) {
  if (a.size() != b.size()) return false;
  auto it = b.begin();
  for (SemanticFieldRef field : a) {
    if (!(field == SemanticFieldRef(*it++))) return false;
  }
  return true;
}

}  // namespace vorn::projection
