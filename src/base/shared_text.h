#ifndef VORN_BASE_SHARED_TEXT_H_
#define VORN_BASE_SHARED_TEXT_H_

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_hash.h"

namespace vorn::base {

class SharedTextSlab;

/// An immutable text one pointer wide that reads like a string view; copies share the bytes.
///
/// The projection holds hundreds of thousands of short texts (field keys and values) and the
/// presentation model repeats most of them unchanged in its facts. A std::string member costs
/// 32 bytes even when empty and every copy duplicates the bytes; a SharedText costs one
/// pointer, nothing more when empty, and one block (count, size, bytes) shared by all copies,
/// or a few bytes of a chunk that many texts share when it was cut from a SharedTextSlab.
class SharedText {
 public:
  /// The empty text.
  SharedText() = default;
  /// Holds a copy of the text.
  SharedText(std::string_view text) : word_(makeBlock(text)) {}  // NOLINT(google-explicit-constructor): reads as the string it replaces
  /// Holds a copy of the text.
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Holds a copy of the text.
  SharedText(const char* text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Shares the other text's bytes.
  SharedText(const SharedText& other) noexcept : word_(other.word_) { retain(); }
  /// Takes the other text, leaving it empty.
  SharedText(SharedText&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
  /// Shares the other text's bytes.
  SharedText& operator=(const SharedText& other) noexcept {
    SharedText(other).swap(*this);
    return *this;
  }
  /// Takes the other text, leaving it empty.
  SharedText& operator=(SharedText&& other) noexcept {
    SharedText(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedText() { release(); }

  /// The text as a view, valid while this text (or a copy sharing it) lives.
  std::string_view view() const noexcept { return std::string_view(data(), size()); }
  /// The text as a view.
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  /// A std::string copy of the text.
  std::string str() const { return std::string(view()); }

  /// Whether the text is empty.
  bool empty() const noexcept { return word_ == 0; }
  /// Length in bytes.
  size_t size() const noexcept {
    if (word_ == 0) return 0;
    return (word_ & kCut) != 0 ? cut()->size : block()->size;
  }
  /// The bytes, zero-terminated.
  const char* data() const noexcept {
    if (word_ == 0) return "";
    if ((word_ & kCut) != 0) return reinterpret_cast<const char*>(cut() + 1);
    return reinterpret_cast<const char*>(block() + 1);
  }
  /// The bytes, zero-terminated.
  const char* c_str() const noexcept { return data(); }
  /// First byte.
  const char* begin() const noexcept { return data(); }
  /// Past the last byte.
  const char* end() const noexcept { return data() + size(); }
  /// The byte at `i` (i < size()).
  char operator[](size_t i) const noexcept { return data()[i]; }

  /// Exchanges two texts.
  void swap(SharedText& other) noexcept { std::swap(word_, other.word_); }

  /// Writes the text to any stream that takes a string view (test messages print texts so).
  template <typename Stream, typename = decltype(std::declval<Stream&>() << std::string_view())>
  friend Stream& operator<<(Stream& out, const SharedText& text) {
    out << text.view();
    return out;
  }

  /// The same bytes.
  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.word_ == b.word_ || a.view() == b.view();
  }
  /// The same bytes.
  friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.view() == b; }
  /// The same bytes.
  friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.view() == b; }
  /// The same bytes.
  friend bool operator==(const SharedText& a, const char* b) noexcept { return a.view() == b; }
  /// Byte order.
  friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) noexcept {
    return a.view() <=> b.view();
  }
  /// Byte order.
  friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  /// Byte order.
  friend std::strong_ordering operator<=>(const SharedText& a, const std::string& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  /// Byte order.
  friend std::strong_ordering operator<=>(const SharedText& a, const char* b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  friend class SharedTextSlab;

  // A text of its own: the bytes follow the header in the same allocation, zero-terminated.
  struct Block {
    std::atomic<size_t> refs;
    size_t size;
  };
  // A text cut from a slab's chunk (see SharedTextSlab): the bytes follow, zero-terminated, and
  // the chunk's count stands for every text cut from it.
  struct Cut {
    uint32_t offset;  // from the chunk's start
    uint32_t size;
  };
  struct Chunk {
    std::atomic<size_t> refs;
  };
  // Set in word_ for a Cut, clear for a Block: both are at least 4-aligned.
  static constexpr uintptr_t kCut = 1;

  // Holds a count already taken on `word`'s text.
  struct Adopt {};
  SharedText(Adopt, uintptr_t word) noexcept : word_(word) {}

  Block* block() const noexcept { return reinterpret_cast<Block*>(word_); }
  Cut* cut() const noexcept { return reinterpret_cast<Cut*>(word_ & ~kCut); }
  static Chunk* chunkOf(Cut* cut) noexcept {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(cut) - cut->offset);
  }
  static void releaseChunk(Chunk* chunk) noexcept {
    if (chunk->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      chunk->~Chunk();
      ::operator delete(chunk);
    }
  }

  static uintptr_t makeBlock(std::string_view text) {
    if (text.empty()) return 0;
    void* memory = ::operator new(sizeof(Block) + text.size() + 1);
    Block* block = new (memory) Block{{1}, text.size()};
    char* out = reinterpret_cast<char*>(block + 1);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return reinterpret_cast<uintptr_t>(block);
  }

  void retain() const noexcept {
    // A new holder only needs the count to stay above zero; it orders nothing else.
    if (word_ == 0) return;
    std::atomic<size_t>& refs = (word_ & kCut) != 0 ? chunkOf(cut())->refs : block()->refs;
    refs.fetch_add(1, std::memory_order_relaxed);
  }

  void release() noexcept {
    // The last holder must see every other holder's reads finished before it frees the block.
    if (word_ == 0) return;
    if ((word_ & kCut) != 0) {
      releaseChunk(chunkOf(cut()));
    } else if (block()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block()->~Block();
      ::operator delete(block());
    }
    word_ = 0;
  }

  // Zero for the empty text (which costs only this word), else the address of a Block, or of a
  // Cut with kCut set.
  uintptr_t word_ = 0;
};

/// Cuts many small texts from a few large chunks: a text costs its bytes, an 8-byte header, the
/// terminating zero and up to three bytes of alignment, instead of an allocation of its own with
/// its larger header and rounding. A chunk is freed once the slab has moved past it and every
/// text cut from it is gone. For the many texts made once and kept for a whole run (the
/// hundreds of thousands of field keys of a large contract).
class SharedTextSlab {
 public:
  SharedTextSlab() = default;
  SharedTextSlab(const SharedTextSlab&) = delete;
  SharedTextSlab& operator=(const SharedTextSlab&) = delete;
  ~SharedTextSlab() {
    if (chunk_ != nullptr) SharedText::releaseChunk(chunk_);
  }

  /// A text with these bytes; a long one is made on its own.
  SharedText make(std::string_view text) {
    if (text.empty()) return SharedText();
    if (text.size() >= kLongest) return SharedText(text);
    const size_t need = align(sizeof(SharedText::Cut) + text.size() + 1);
    if (chunk_ == nullptr || used_ + need > kChunkSize) startChunk();
    char* at = reinterpret_cast<char*>(chunk_) + used_;
    auto* cut = new (at) SharedText::Cut{static_cast<uint32_t>(used_), static_cast<uint32_t>(text.size())};
    char* out = reinterpret_cast<char*>(cut + 1);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    used_ += need;
    chunk_->refs.fetch_add(1, std::memory_order_relaxed);
    return SharedText(SharedText::Adopt{}, reinterpret_cast<uintptr_t>(cut) | SharedText::kCut);
  }

 private:
  static constexpr size_t kChunkSize = 64 * 1024;
  // From this length a text would waste too much of a chunk's end; it gets a block of its own.
  static constexpr size_t kLongest = kChunkSize / 16;
  static constexpr size_t kHeader = (sizeof(SharedText::Chunk) + 7) / 8 * 8;

  static size_t align(size_t size) {
    constexpr size_t kAlign = alignof(SharedText::Cut);
    return (size + kAlign - 1) / kAlign * kAlign;
  }

  void startChunk() {
    // The slab holds a count on the chunk it cuts from; moving on drops it, and the chunk then
    // goes with the last of its texts.
    if (chunk_ != nullptr) SharedText::releaseChunk(chunk_);
    chunk_ = new (::operator new(kChunkSize)) SharedText::Chunk{{1}};
    used_ = kHeader;
  }

  SharedText::Chunk* chunk_ = nullptr;
  size_t used_ = 0;
};

/// The texts with `sep` between each two, as join does for strings.
inline std::string join(const std::vector<SharedText>& parts, std::string_view sep) {
  size_t total = 0;
  for (const SharedText& part : parts) total += part.size() + sep.size();
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(parts[i].view());
  }
  return out;
}

}  // namespace vorn::base

/// Hashes the bytes, as base::hashText does, so a SharedText can key a hash map.
template <>
struct std::hash<vorn::base::SharedText> {
  size_t operator()(const vorn::base::SharedText& text) const noexcept { return vorn::base::hashText(text.view()); }
};

#endif  // VORN_BASE_SHARED_TEXT_H_
