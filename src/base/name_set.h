#ifndef VORN_BASE_NAME_SET_H_
#define VORN_BASE_NAME_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slot_table.h"
#include "text_hash.h"

namespace vorn::base {

/// A set of names, asked by a view of the text so that a name read from a record is not copied
/// to ask. The names sit in one array and a slot table holds their positions, so a set of
/// thousands of names costs a few allocations rather than one per name. It has no order: it
/// only answers whether a name is in it. `Text` is how a name is held: its own string, or a
/// view of a string that stays in place while the set is asked.
template <typename Text>
class BasicNameSet {
 public:
  /// Makes room for `count` names.
  void reserve(size_t count) {
    names_.reserve(count);
    slots_.reserve(count);
  }
  /// Adds `name` unless it is there already; whether it was added.
  bool insert(Text name) {
    const std::string_view text(name);
    const Slot fresh{static_cast<uint32_t>(hashText(text)), static_cast<uint32_t>(names_.size())};
    if (!slots_.insert(fresh, holding(text)).second) return false;
    names_.push_back(std::move(name));
    return true;
  }
  /// Whether `name` is in the set.
  bool contains(std::string_view name) const {
    return slots_.size() != 0 && slots_.find(hashText(name), holding(name)) != nullptr;
  }
  /// 1 when `name` is in the set, else 0.
  size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
  /// Number of names.
  size_t size() const { return names_.size(); }

 private:
  // Half the hash beside the position lets most probes pass a name without reading it.
  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;  // the name's place in `names_`
  };
  auto holding(std::string_view name) const {
    return [this, name](const Slot& slot) { return names_[slot.position] == name; };
  }

  std::vector<Text> names_;
  SlotTable<Slot> slots_;
};

/// A set that holds its own copy of each name.
using NameSet = BasicNameSet<std::string>;
/// A set of views of names held elsewhere, which stay in place while it is asked.
using NameViewSet = BasicNameSet<std::string_view>;

/// Keeps the first of `items` with each key `keyOf(item)` gives, in their order, moving the kept
/// ones up in place: no second vector, and one key held per item kept.
template <typename T, typename KeyOf>
void keepFirstOfEachKey(std::vector<T>& items, const KeyOf& keyOf) {
  NameSet seen;
  seen.reserve(items.size());
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!seen.insert(keyOf(items[i]))) continue;
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

}  // namespace vorn::base

#endif  // VORN_BASE_NAME_SET_H_
