#ifndef VORN_BASE_SHARED_TEXT_POOL_H_
#define VORN_BASE_SHARED_TEXT_POOL_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/shared_text.h"
#include "base/slot_table.h"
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
  size_t size() const { return texts_.size(); }

 private:
  // A lookup is called for every value of a large contract: the probed slots keep half the
  // hash and the text's place in `texts_`, 8 bytes apiece, and the bytes are read only when
  // the hashes agree.
  struct Slot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;  // the text's place in `texts_`
  };

  template <typename Make>
  SharedText find(std::string_view text, size_t hash, const Make& make) {
    if (text.empty()) return SharedText();
    const Slot fresh{static_cast<uint32_t>(hash), static_cast<uint32_t>(texts_.size())};
    auto [slot, added] = slots_.insert(fresh, [this, text](const Slot& s) { return texts_[s.position] == text; });
    if (added) texts_.push_back(make());
    return texts_[slot->position];
  }

  SlotTable<Slot> slots_;
  std::vector<SharedText> texts_;
};

}  // namespace vorn::base

#endif  // VORN_BASE_SHARED_TEXT_POOL_H_
