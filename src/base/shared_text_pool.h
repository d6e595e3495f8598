#ifndef VORN_BASE_SHARED_TEXT_POOL_H_
#define VORN_BASE_SHARED_TEXT_POOL_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared_text.h"
#include "base/text_hash.h"

namespace vorn::base {

/// Hands out one shared text per distinct content.
///
/// A large contract's values recur everywhere: a thousand workloads repeat the same few
/// thousand scalars in every element that carries them, and each as a text of its own would
/// cost a block apiece. Texts taken from one pool share a block whenever their bytes agree.
class SharedTextPool {
 public:
  /// An empty pool. A copy holds the same texts, shared; the two then grow apart.
  SharedTextPool() = default;

  /// A text with these bytes, sharing the block of every earlier one with the same bytes.
  SharedText get(std::string_view text) { return get(text, hashOf(text)); }
  /// The pool's text with these bytes, else `text` itself, kept for the texts that follow.
  SharedText share(const SharedText& text) { return share(text, hashOf(text.view())); }

  /// As above, for a caller that already hashed the bytes with hashOf.
  SharedText get(std::string_view text, size_t hash) {
    return find(text, hash, [text] { return SharedText(text); });
  }
  SharedText share(const SharedText& text, size_t hash) {
    return find(text.view(), hash, [&text] { return text; });
  }

  /// The hash the pool files a text under.
  static size_t hashOf(std::string_view text) { return hashText(text); }

  /// How many distinct texts the pool holds.
  size_t size() const { return size_; }

 private:
  struct Slot {
    size_t hash = 0;
    SharedText text;  // empty: a free slot
  };

  size_t mask() const { return slots_.size() - 1; }

  template <typename Make>
  SharedText find(std::string_view text, size_t hash, const Make& make) {
    if (text.empty()) return SharedText();
    if ((size_ + 1) * 2 > slots_.size()) grow();
    // Open addressing over one flat array: a lookup is called for every value of a large
    // contract, and chained nodes scattered over the heap made each one a string of misses.
    for (size_t at = hash & mask();; at = (at + 1) & mask()) {
      Slot& slot = slots_[at];
      if (slot.text.empty()) {
        slot = Slot{hash, make()};
        ++size_;
        return slot.text;
      }
      if (slot.hash == hash && slot.text == text) return slot.text;
    }
  }

  // Doubles the table (a power of two, at most half full) and places every text again.
  void grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : slots_.size() * 2));
    for (Slot& slot : old) {
      if (slot.text.empty()) continue;
      size_t at = slot.hash & mask();
      while (!slots_[at].text.empty()) at = (at + 1) & mask();
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace vorn::base

#endif  // VORN_BASE_SHARED_TEXT_POOL_H_
