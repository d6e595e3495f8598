#ifndef VORN_BASE_SLOT_TABLE_H_
#define VORN_BASE_SLOT_TABLE_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace vorn::base {

/// Open addressing over one array of slots: the probe-and-grow code behind the program's hash
/// tables of texts. A `Slot` has a `hash` and a `position`, and is empty while its position is
/// `Slot::npos`. Whether a slot holds the key asked for is the caller's to say through `holds`,
/// asked only about slots of an equal hash, so the slot keeps only the position the caller reads
/// the key through and the table never reads a key itself. A slot may keep fewer bits of the
/// hash than the caller gives (the table holds the truncated hash throughout).
template <typename Slot>
class SlotTable {
  using SlotHash = decltype(Slot::hash);

 public:
  /// Makes room for `expected` slots in use before the array grows.
  void reserve(size_t expected) {
    if (expected == 0) return;
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
  }

  /// The slot of hash `fullHash` that `holds` accepts, else nullptr; valid until the next insert.
  template <typename Holds>
  const Slot* find(size_t fullHash, const Holds& holds) const {
    if (used_ == 0) return nullptr;
    const auto hash = static_cast<SlotHash>(fullHash);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; slots_[i].position != Slot::npos; i = (i + 1) & mask) {
      if (slots_[i].hash == hash && holds(slots_[i])) return &slots_[i];
    }
    return nullptr;
  }

  /// The slot `holds` accepts among those of `fresh.hash`, else `fresh` placed in a new slot;
  /// that slot (valid until the next insert), and whether `fresh` was placed. Of equal keys the
  /// first inserted stays.
  template <typename Holds>
  std::pair<const Slot*, bool> insert(const Slot& fresh, const Holds& holds) {
    // At most half the slots in use keeps the probes short.
    if ((used_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t mask = slots_.size() - 1;
    size_t i = fresh.hash & mask;
    for (; slots_[i].position != Slot::npos; i = (i + 1) & mask) {
      if (slots_[i].hash == fresh.hash && holds(slots_[i])) return {&slots_[i], false};
    }
    slots_[i] = fresh;
    ++used_;
    return {&slots_[i], true};
  }

  /// Empties every slot.
  void clear() {
    slots_.clear();
    used_ = 0;
  }

  /// Number of slots in use.
  size_t size() const { return used_; }

 private:
  // Moves every slot by the hash it keeps: no key is read or hashed again.
  void rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.position == Slot::npos) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].position != Slot::npos) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace vorn::base

#endif  // VORN_BASE_SLOT_TABLE_H_
