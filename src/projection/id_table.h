#ifndef VORN_PROJECTION_ID_TABLE_H_
#define VORN_PROJECTION_ID_TABLE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/slot_table.h"
#include "base/text_hash.h"

namespace vorn::projection {

/// Hash of an identifier text, as the slots of an IDSlots keep it.
inline size_t idHash(std::string_view id) { return base::hashText(id); }

/// The slot table behind IDTable and ProjectionIDIndex: a slot keeps (a part of) the idHash of
/// its identifier and the position the identifier is read through.
template <typename Slot>
using IDSlots = base::SlotTable<Slot>;

/// A table from identifier text to a position, for the indexes a check or a plan builds over
/// one projection and drops when it is done. It holds views, so every text must outlive the
/// table unchanged. The entries share one array (open addressing) instead of one allocation
/// each: the checks and plans index tens of thousands of identifiers per run.
class IDTable {
 public:
  /// The position of an identifier not held.
  static constexpr uint32_t npos = UINT32_MAX;

  IDTable() = default;
  /// A table with room for `expected` entries before it grows.
  explicit IDTable(size_t expected) { reserve(expected); }

  /// Makes room for `expected` entries.
  void reserve(size_t expected) {
    slots_.reserve(expected);
    entries_.reserve(expected);
  }

  /// Adds `id` at `position` unless it is present; the position `id` has, and whether it was added.
  std::pair<uint32_t, bool> insert(std::string_view id, uint32_t position) {
    const Slot fresh{static_cast<uint32_t>(idHash(id)), static_cast<uint32_t>(entries_.size())};
    auto [slot, added] = slots_.insert(fresh, [this, id](const Slot& s) { return entries_[s.position].id == id; });
    if (!added) return {entries_[slot->position].position, false};
    entries_.push_back(Entry{id, position});
    return {position, true};
  }

  /// The position of `id`, else npos.
  uint32_t find(std::string_view id) const {
    const Slot* slot = slots_.find(idHash(id), [this, id](const Slot& s) { return entries_[s.position].id == id; });
    return slot == nullptr ? npos : entries_[slot->position].position;
  }

  /// Whether `id` is present.
  bool contains(std::string_view id) const { return find(id) != npos; }
  /// Number of identifiers held.
  size_t size() const { return entries_.size(); }

 private:
  // The probed array holds half a hash and an entry number, 8 bytes a slot: a graph's
  // relationship table then stays within a core's cache while it fills, where slots holding the
  // views were three times the size. The views are read only when the hashes agree.
  struct Slot {
    static constexpr uint32_t npos = IDTable::npos;
    uint32_t hash = 0;
    uint32_t position = npos;  // the entry's number
  };
  struct Entry {
    std::string_view id;
    uint32_t position;
  };

  IDSlots<Slot> slots_;
  std::vector<Entry> entries_;
};

/// Positions grouped under identifier texts: add every (text, position) pair, then seal; each
/// text's positions keep the order they were added in. The groups share one array. It holds
/// views, as IDTable does.
class IDPositionLists {
 public:
  /// Files `position` under `id`; only before seal().
  void add(std::string_view id, uint32_t position) {
    assert(!sealed());
    auto [group, added] = groups_.insert(id, static_cast<uint32_t>(groupCount_));
    if (added) ++groupCount_;
    entries_.emplace_back(group, position);
  }

  /// Packs the positions by text; no adding after this.
  void seal() {
    assert(!sealed());
    // A counting sort by group keeps each group's positions in the order added.
    starts_.assign(groupCount_ + 1, 0);
    for (const auto& entry : entries_) ++starts_[entry.first + 1];
    for (size_t g = 0; g < groupCount_; ++g) starts_[g + 1] += starts_[g];
    positions_.resize(entries_.size());
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (const auto& entry : entries_) positions_[next[entry.first]++] = entry.second;
    entries_.clear();
    entries_.shrink_to_fit();
  }

  /// The positions filed under `id`, in the order added; empty when none. Only after seal().
  std::span<const uint32_t> positionsOf(std::string_view id) const {
    assert(sealed());
    uint32_t group = groups_.find(id);
    if (group == IDTable::npos) return {};
    return std::span<const uint32_t>(positions_.data() + starts_[group], starts_[group + 1] - starts_[group]);
  }

 private:
  bool sealed() const { return !starts_.empty(); }

  IDTable groups_;
  size_t groupCount_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> entries_;  // (group, position) until sealed
  std::vector<uint32_t> starts_;
  std::vector<uint32_t> positions_;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ID_TABLE_H_
