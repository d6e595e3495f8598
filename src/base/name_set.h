#ifndef VORN_BASE_NAME_SET_H_
#define VORN_BASE_NAME_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_hash.h"

namespace vorn::base {

/// A set of names, asked by a view of the text so that a name read from a record is not copied
/// to ask. The names sit in one array and the table holds their positions, so a set of
/// thousands of names costs a few allocations rather than one per name. It has no order: it
/// only answers whether a name is in it. `Text` is how a name is held: its own string, or a
/// view of a string that stays in place while the set is asked.
template <typename Text>
class BasicNameSet {
 public:
  /// Makes room for `count` names.
  void reserve(size_t count) {
    names_.reserve(count);
    if (slots_.size() < 2 * count) rehash(2 * count);
  }
  /// Adds `name` unless it is there already; whether it was added.
  bool insert(Text name) {
    if (2 * (names_.size() + 1) > slots_.size()) rehash(2 * (names_.size() + 1));
    uint32_t& slot = slots_[slotOf(name)];
    if (slot != 0) return false;
    names_.push_back(std::move(name));
    slot = static_cast<uint32_t>(names_.size());
    return true;
  }
  /// Whether `name` is in the set.
  bool contains(std::string_view name) const { return !slots_.empty() && slots_[slotOf(name)] != 0; }
  /// 1 when `name` is in the set, else 0.
  size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }
  /// Number of names.
  size_t size() const { return names_.size(); }

 private:
  // The slot holding `name`, or the free slot where it would go.
  size_t slotOf(std::string_view name) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashText(name) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0 || names_[slot - 1] == name) return at;
    }
  }
  void rehash(size_t wanted) {
    size_t size = 16;
    while (size < wanted) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < names_.size(); ++i) slots_[slotOf(names_[i])] = static_cast<uint32_t>(i + 1);
  }

  std::vector<Text> names_;
  std::vector<uint32_t> slots_;  // a name's position + 1; 0 is free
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
