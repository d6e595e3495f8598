#ifndef VORN_PRESENTATION_MODEL_COMPACT_TEXT_H_
#define VORN_PRESENTATION_MODEL_COMPACT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vorn::presentation {

/// A text one pointer wide that reads like the std::string it holds; an empty one allocates nothing.
///
/// A proposition has room for a reflex's condition, duration, action, target, continuity and
/// reason, but only the references of a reflex stage fill them, and a model holds a proposition
/// in each of tens of thousands of references: six empty std::string members would be most of
/// every proposition's size. Copies are deep, as a std::string's are.
class CompactText {
 public:
  /// The empty text.
  CompactText() = default;
  /// Holds the text.
  CompactText(std::string text)  // NOLINT(google-explicit-constructor): reads as the string it replaces
      : text_(text.empty() ? nullptr : new std::string(std::move(text))) {}
  /// Holds a copy of the text.
  CompactText(std::string_view text) : CompactText(std::string(text)) {}  // NOLINT(google-explicit-constructor)
  /// Holds a copy of the text.
  CompactText(const char* text) : CompactText(std::string(text)) {}  // NOLINT(google-explicit-constructor)
  /// A copy of the other text.
  CompactText(const CompactText& other) : text_(other.text_ ? new std::string(*other.text_) : nullptr) {}
  /// Takes the other text, leaving it empty.
  CompactText(CompactText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  /// A copy of the other text.
  CompactText& operator=(const CompactText& other) {
    CompactText(other).swap(*this);
    return *this;
  }
  /// Takes the other text, leaving it empty.
  CompactText& operator=(CompactText&& other) noexcept {
    CompactText(std::move(other)).swap(*this);
    return *this;
  }
  ~CompactText() { delete text_; }

  /// The text as a string.
  const std::string& str() const { return text_ ? *text_ : noText(); }
  /// The text as a string.
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  /// The text as a view.
  operator std::string_view() const { return str(); }  // NOLINT(google-explicit-constructor)

  /// Whether the text is empty.
  bool empty() const { return text_ == nullptr || text_->empty(); }
  /// Length in bytes.
  size_t size() const { return text_ ? text_->size() : 0; }
  /// The bytes, zero-terminated.
  const char* data() const { return str().data(); }
  /// The bytes, zero-terminated.
  const char* c_str() const { return str().c_str(); }
  /// First byte.
  std::string::const_iterator begin() const { return str().begin(); }
  /// Past the last byte.
  std::string::const_iterator end() const { return str().end(); }

  /// Exchanges two texts.
  void swap(CompactText& other) noexcept { std::swap(text_, other.text_); }

  /// The same bytes.
  friend bool operator==(const CompactText& a, const CompactText& b) { return a.str() == b.str(); }
  /// The same bytes.
  friend bool operator==(const CompactText& a, std::string_view b) { return a.str() == b; }
  /// The same bytes.
  friend bool operator==(const CompactText& a, const std::string& b) { return a.str() == b; }
  /// The same bytes.
  friend bool operator==(const CompactText& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& noText() {
    static const std::string kEmpty;
    return kEmpty;
  }

  // Null for the empty text: an empty text costs only this pointer.
  std::string* text_ = nullptr;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_COMPACT_TEXT_H_
