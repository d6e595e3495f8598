/*
 * Collects rows of a shared FieldTable into pending runs, one entry per target list, and writes
 * the lists back in one go when finish is called. For each product, merge finds or creates the
 * list's entry, folds repeated rows, and appends the run if no earlier key can clash with the
 * product's prefix. Otherwise it falls back to the general field merge. Entries remember lists by
 * address, so a list must not move between its first merge and finish.
 */
#include "projection/field_list_builder.h"

#include <utility>

#include "base/text.h"
#include "projection/projection.h"

namespace vorn::projection {

namespace {

bool isBlank(std::string_view text) { return base::trimSpace(text).empty(); }

}  // namespace

// Compacts the range in place, so equal paths must be adjacent. Paths a, a, b in rows 10 to 12
// leave a in row 10, move b to row 11 and return 10 to 12, end excluded. The first non-blank value
// and the first non-empty values win.
ProductRows mergeRepeatedRows(FieldTable& table, ProductRows rows) {
  if (!rows.repeated) return rows;
  const FieldTable::Rows& all = table.rows();
  uint32_t kept = rows.begin;
  for (uint32_t i = rows.begin; i < rows.end; ++i) {
    const FieldTable::Row row = all[i];
    if (kept > rows.begin && all[kept - 1].path == row.path) {
      FieldTable::Row first = all[kept - 1];
      const FieldTable::Row before = first;
      if (isBlank(table.value(first.value)) && !isBlank(table.value(row.value))) first.value = row.value;
      if (first.values == 0 && row.values != 0) first.values = row.values;
      if (!(first == before)) table.setRow(kept - 1, first);
      continue;
    }
    if (kept != i) table.copyRow(kept, i);
    ++kept;
  }
  return ProductRows{rows.begin, kept, false};
}

void FieldListBuilder::merge(SemanticFieldList& fields, ProductRows rows, const SharedProof& proof,
                             std::string_view prefix, bool comparePrevious) {
  Pending& pending = pendingOf(fields);
  rows = mergeRepeatedRows(*table_, rows);
  // Sorted, and each key once: the run's keys ascend.
  const SemanticFieldList::Run run{rows.begin, rows.end, proof, true};
  // An empty product is not counted by mayRepeat, but its list is already registered.
  if (rows.begin == rows.end) return;
  if (!mayRepeat(pending, base::trimSpace(prefix), comparePrevious)) {
    pending.runs.push_back(run);
    addKeys(pending, run);
    return;
  }
  // Rare: a product merged twice onto one element takes the general merge.
  std::vector<SemanticField> merged = mergeProjectionSemanticFields(
      SemanticFieldList(table_, pending.runs.view()).toVector(), SemanticFieldList(table_, {run}).toVector());
  pending.runs = appendSemanticFieldRows(*table_, merged);
  if (pending.keys) {
    // The general merge replaced the runs, so the keys are rebuilt from the new rows.
    pending.keys->clear();
    for (const SemanticFieldList::Run& kept : pending.runs) addKeys(pending, kept);
  }
}

// Slots hold positions in pending_, so both are cleared together.
void FieldListBuilder::finish() {
  for (Pending& pending : pending_) *pending.fields = SemanticFieldList(table_, pending.runs.view());
  pending_.clear();
  byList_ = IDSlots<ListSlot>();
  table_->dropValueLookup();
}

FieldListBuilder::Pending& FieldListBuilder::pendingOf(SemanticFieldList& fields) {
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&fields)) * 0x9e3779b97f4a7c15u;
  const ListSlot fresh{static_cast<uint32_t>(mixed >> 32), static_cast<uint32_t>(pending_.size())};
  auto [at, added] =
      byList_.insert(fresh, [&](const ListSlot& slot) { return pending_[slot.position].fields == &fields; });
  const uint32_t position = at->position;
  if (added) {
    Pending& pending = pending_.emplace_back();
    pending.fields = &fields;
    if (!fields.empty()) {
      pending.runs = appendSemanticFieldRows(*table_, fields.toVector());
      // Counts the fields the list held before its first product; they come first in the runs.
      pending.carried = fields.size();
    }
  }
  return pending_[position];
}

std::string_view FieldListBuilder::keyOf(uint32_t row) const {
  return table_->path(table_->rows()[row].path).view();
}

void FieldListBuilder::addKeys(Pending& pending, const SemanticFieldList::Run& run) {
  // Without a key set there is nothing to maintain; mayRepeat builds it on demand.
  if (!pending.keys) return;
  for (uint32_t row = run.Begin; row < run.End; ++row) pending.keys->insert(base::trimSpace(keyOf(row)));
}

// Whether an earlier field's trimmed key begins with the product's trimmed prefix.
bool FieldListBuilder::mayRepeat(Pending& pending, std::string_view prefix, bool comparePrevious) {
  ++pending.products;
  auto beginsWith = [prefix, this](uint32_t row) { return base::trimSpace(keyOf(row)).starts_with(prefix); };
  // Here only fields the list already carried are compared, not those of earlier products.
  if (!comparePrevious) {
    size_t seen = 0;
    for (const SemanticFieldList::Run& run : pending.runs) {
      for (uint32_t row = run.Begin; row < run.End && seen < pending.carried; ++row, ++seen) {
        if (beginsWith(row)) return true;
      }
    }
    return false;
  }
  // Built at the second product, so a list that gets just one never pays for the set.
  if (pending.products == 2 && !pending.keys) {
    pending.keys = std::make_unique<std::set<std::string_view>>();
    for (const SemanticFieldList::Run& run : pending.runs) addKeys(pending, run);
  }
  if (pending.keys) {
    // In sorted order, the first key not below the prefix begins with it if any key does: for
    // "gpu." among "cpu.x" and "gpu.mode" that is "gpu.mode".
    auto it = pending.keys->lower_bound(prefix);
    return it != pending.keys->end() && it->starts_with(prefix);
  }
  for (const SemanticFieldList::Run& run : pending.runs) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      if (beginsWith(row)) return true;
    }
  }
  return false;
}

}  // namespace vorn::projection
