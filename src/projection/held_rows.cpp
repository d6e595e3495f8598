#include "projection/held_rows.h"

#include <algorithm>
#include <string_view>

namespace vorn::projection {

ProductRows HeldRowRenamer::rename(FieldTable& table, ProductRows held, std::string_view heldPrefix,
                                   std::string_view prefix) {
  // Held under another prefix: the same rows, renamed. The held keys differ from one another,
  // and so do they renamed. Each keeps its members below the held prefix, added again under
  // the record's own; keys in order share their upper members, which are added once.
  const uint32_t begin = static_cast<uint32_t>(table.rows().size());
  const uint32_t top = table.addPath(prefix);
  heldBelow_.clear();
  renamedBelow_.clear();
  // The key whose text is the held prefix, where one ends there: below it a key's members
  // are taken as they are, and a key is walked up only to a member the last key had.
  const uint32_t heldTop = held.begin < held.end
                               ? keyEndingAt(table, table.rows()[held.begin].path, heldPrefix.size())
                               : FieldTable::kNoParent;
  for (uint32_t row = held.begin; row < held.end; ++row) {
    const FieldTable::Row source = table.rows()[row];
    // Most keys are members of the held prefix's key itself: the walk up ends at once.
    if (heldTop != FieldTable::kNoParent && source.path != heldTop && table.parentOf(source.path) == heldTop &&
        std::find(heldBelow_.begin(), heldBelow_.end(), source.path) == heldBelow_.end()) {
      const uint32_t renamed = table.addPathOf(top, table.memberNumberOf(source.path));
      heldBelow_.assign(1, source.path);
      renamedBelow_.assign(1, renamed);
      table.appendRow(FieldTable::Row{renamed, source.value, source.values});
      continue;
    }
    chain_.clear();
    size_t shared = 0;
    bool found = false;
    for (uint32_t at = source.path; at != FieldTable::kNoParent && heldTop != FieldTable::kNoParent;
         at = table.parentOf(at)) {
      if (at == heldTop) {
        found = true;
        break;
      }
      const auto had = std::find(heldBelow_.begin(), heldBelow_.end(), at);
      if (had != heldBelow_.end()) {
        shared = static_cast<size_t>(had - heldBelow_.begin()) + 1;
        found = true;
        break;
      }
      chain_.push_back(at);
    }
    if (!found) {
      const uint32_t renamed = renamedAnyhow(table, source.path, heldPrefix, top);
      table.appendRow(FieldTable::Row{renamed, source.value, source.values});
      continue;
    }
    heldBelow_.resize(shared);
    renamedBelow_.resize(shared);
    uint32_t renamed = shared == 0 ? top : renamedBelow_.back();
    for (size_t k = chain_.size(); k-- > 0;) {
      renamed = table.addPathOf(renamed, table.memberNumberOf(chain_[k]));
      heldBelow_.push_back(chain_[k]);
      renamedBelow_.push_back(renamed);
    }
    table.appendRow(FieldTable::Row{renamed, source.value, source.values});
  }
  return ProductRows{begin, static_cast<uint32_t>(table.rows().size()), false};
}

// The key above `path`, or `path` itself, whose text is the first `length` bytes of its text;
// kNoParent when a member spans that length.
uint32_t HeldRowRenamer::keyEndingAt(const FieldTable& table, uint32_t path, size_t length) {
  chain_.clear();
  for (uint32_t at = path; at != FieldTable::kNoParent; at = table.parentOf(at)) chain_.push_back(at);
  size_t spanned = 0;
  for (size_t k = chain_.size(); k-- > 0;) {
    spanned += table.memberOf(chain_[k]).size();
    if (spanned == length) return chain_[k];
    if (spanned > length) break;
  }
  return FieldTable::kNoParent;
}

// The renamed key of held key `path` whose members are not those of the held prefix's key:
// its members below the prefix, the first cut where the prefix ends inside it, added under
// the renamed keys the last key shares.
uint32_t HeldRowRenamer::renamedAnyhow(FieldTable& table, uint32_t path, std::string_view heldPrefix, uint32_t top) {
  chain_.clear();
  for (uint32_t at = path; at != FieldTable::kNoParent; at = table.parentOf(at)) chain_.push_back(at);
  // The members from the top that the held prefix spans; the next may begin inside it.
  size_t spanned = chain_.size();
  size_t length = 0;
  while (spanned > 0 && length + table.memberOf(chain_[spanned - 1]).size() <= heldPrefix.size()) {
    length += table.memberOf(chain_[--spanned]).size();
  }
  size_t shared = 0;
  while (shared < heldBelow_.size() && shared < spanned && heldBelow_[shared] == chain_[spanned - 1 - shared]) ++shared;
  heldBelow_.resize(shared);
  renamedBelow_.resize(shared);
  uint32_t renamed = shared == 0 ? top : renamedBelow_.back();
  for (size_t k = shared; k < spanned; ++k) {
    const uint32_t member = chain_[spanned - 1 - k];
    std::string_view text = table.memberOf(member);
    if (k == 0) text.remove_prefix(heldPrefix.size() - length);
    renamed = table.addPath(renamed, text);
    heldBelow_.push_back(member);
    renamedBelow_.push_back(renamed);
  }
  return renamed;
}

}  // namespace vorn::projection
