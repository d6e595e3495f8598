#ifndef VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_
#define VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_

#include <memory>
#include <optional>
#include <utility>

namespace vorn::presentation {

/// An optional value that reads like std::optional and is copied by sharing it.
///
/// A reference's proposition, and each facet a stage may fill in it, would otherwise sit inline
/// in every reference (kilobytes each, tens of thousands of references at a thousand workloads),
/// and the model and the compositions made from it copy references freely. Copies share one
/// value; a change through a non-const access first gives that holder a copy of its own (copy on
/// write), so no holder sees a change made through another after the copy. A reference taken
/// through non-const access before a copy is made still reaches the value both now share, so
/// finish changing a value before copying its holder.
template <typename T>
class SharedOptional {
 public:
  using value_type = T;

  /// No value.
  SharedOptional() = default;
  /// No value.
  SharedOptional(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): reads as the optional it replaces
  /// Holds the value.
  SharedOptional(T value) : value_(std::make_shared<T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)
  /// Holds the optional's value, if any.
  SharedOptional(std::optional<T> value)  // NOLINT(google-explicit-constructor)
      : value_(value.has_value() ? std::make_shared<T>(std::move(*value)) : nullptr) {}

  /// Drops the value; other holders keep theirs.
  SharedOptional& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }

  /// Whether there is a value.
  bool has_value() const { return value_ != nullptr; }
  /// Whether there is a value.
  explicit operator bool() const { return has_value(); }
  /// A std::optional holding a copy of the value, if any.
  operator std::optional<T>() const {  // NOLINT(google-explicit-constructor)
    return value_ ? std::optional<T>(*value_) : std::nullopt;
  }

  /// The value; there must be one.
  const T& operator*() const { return *value_; }
  /// The value, this holder's own; there must be one.
  T& operator*() { return own(); }
  /// The value; there must be one.
  const T* operator->() const { return value_.get(); }
  /// The value, this holder's own; there must be one.
  T* operator->() { return &own(); }
  /// The value; there must be one.
  const T& value() const { return *value_; }
  /// The value, this holder's own; there must be one.
  T& value() { return own(); }

  /// Drops the value; other holders keep theirs.
  void reset() { value_.reset(); }
  /// Replaces the value by one made from the arguments.
  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_shared<T>(std::forward<Args>(args)...);
    return *value_;
  }

  /// Both without a value, or both with equal values.
  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    if (a.value_ == b.value_) return true;
    return a.has_value() && b.has_value() && *a.value_ == *b.value_;
  }
  /// As the comparison of two optionals.
  friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a.value_ == *b;
  }
  /// Whether there is no value.
  friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.has_value(); }

 private:
  T& own() {
    if (value_.use_count() > 1) value_ = std::make_shared<T>(*value_);
    return *value_;
  }

  // Never handed out as non-const while shared: non-const access goes through own().
  std::shared_ptr<T> value_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_
