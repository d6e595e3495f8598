#ifndef VORN_BASE_SHARED_TEXT_H_
#define VORN_BASE_SHARED_TEXT_H_

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::base {

/// An immutable text one pointer wide that reads like a string view; copies share the bytes.
///
/// The projection holds hundreds of thousands of short texts (field keys and values) and the
/// presentation model repeats most of them unchanged in its facts. A std::string member costs
/// 32 bytes even when empty and every copy duplicates the bytes; a SharedText costs one
/// pointer, nothing more when empty, and one block (count, size, bytes) shared by all copies.
class SharedText {
 public:
  /// The empty text.
  SharedText() = default;
  /// Holds a copy of the text.
  SharedText(std::string_view text) : block_(makeBlock(text)) {}  // NOLINT(google-explicit-constructor): reads as the string it replaces
  /// Holds a copy of the text.
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Holds a copy of the text.
  SharedText(const char* text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  /// Shares the other text's bytes.
  SharedText(const SharedText& other) noexcept : block_(other.block_) { retain(); }
  /// Takes the other text, leaving it empty.
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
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
  std::string_view view() const noexcept {
    return block_ ? std::string_view(bytes(block_), block_->size) : std::string_view();
  }
  /// The text as a view.
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  /// A std::string copy of the text.
  std::string str() const { return std::string(view()); }

  /// Whether the text is empty.
  bool empty() const noexcept { return block_ == nullptr; }
  /// Length in bytes.
  size_t size() const noexcept { return block_ ? block_->size : 0; }
  /// The bytes, zero-terminated.
  const char* data() const noexcept { return block_ ? bytes(block_) : ""; }
  /// The bytes, zero-terminated.
  const char* c_str() const noexcept { return data(); }
  /// First byte.
  const char* begin() const noexcept { return data(); }
  /// Past the last byte.
  const char* end() const noexcept { return data() + size(); }
  /// The byte at `i` (i < size()).
  char operator[](size_t i) const noexcept { return data()[i]; }

  /// Exchanges two texts.
  void swap(SharedText& other) noexcept { std::swap(block_, other.block_); }

  /// Writes the text to any stream that takes a string view (test messages print texts so).
  template <typename Stream, typename = decltype(std::declval<Stream&>() << std::string_view())>
  friend Stream& operator<<(Stream& out, const SharedText& text) {
    out << text.view();
    return out;
  }

  /// The same bytes.
  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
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
  // The bytes follow the header in the same allocation, zero-terminated.
  struct Block {
    std::atomic<size_t> refs;
    size_t size;
  };

  static const char* bytes(const Block* block) noexcept { return reinterpret_cast<const char*>(block + 1); }

  static Block* makeBlock(std::string_view text) {
    if (text.empty()) return nullptr;
    void* memory = ::operator new(sizeof(Block) + text.size() + 1);
    Block* block = new (memory) Block{{1}, text.size()};
    char* out = reinterpret_cast<char*>(block + 1);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return block;
  }

  void retain() const noexcept {
    // A new holder only needs the count to stay above zero; it orders nothing else.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }

  void release() noexcept {
    // The last holder must see every other holder's reads finished before it frees the block.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block_->~Block();
      ::operator delete(block_);
    }
    block_ = nullptr;
  }

  // Null for the empty text: an empty text costs only this pointer.
  Block* block_ = nullptr;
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

/// Hashes the bytes, as std::string_view's hash does, so a SharedText can key a hash map.
template <>
struct std::hash<vorn::base::SharedText> {
  size_t operator()(const vorn::base::SharedText& text) const noexcept {
    return std::hash<std::string_view>()(text.view());
  }
};

#endif  // VORN_BASE_SHARED_TEXT_H_
