#ifndef VORN_BASE_SHARED_OPTIONAL_H_
#define VORN_BASE_SHARED_OPTIONAL_H_

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace vorn::base {

/// An optional value that reads like std::optional and is copied by sharing it.
///
/// A presentation reference's proposition, and each facet a stage may fill in it, would otherwise
/// sit inline in every reference (kilobytes each, tens of thousands of references at a thousand
/// workloads), and the model and the compositions made from it copy references freely; a
/// projection's fields share their product's proof through it too, and SharedList keeps its
/// buffer in one. Copies share one value; a change through a non-const access first gives that
/// holder a copy of its own (copy on write), so no holder sees a change made through another
/// after the copy. A reference taken through non-const access before a copy is made still
/// reaches the value both now share, so finish changing a value before copying its holder.
template <typename T>
class SharedOptional {
 public:
  using value_type = T;

  /// No value.
  SharedOptional() = default;
  /// No value.
  SharedOptional(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): reads as the optional it replaces
  /// Holds the value.
  SharedOptional(T value) : box_(new Box(std::move(value))) {}  // NOLINT(google-explicit-constructor)
  /// Holds the optional's value, if any.
  SharedOptional(std::optional<T> value)  // NOLINT(google-explicit-constructor)
      : box_(value.has_value() ? new Box(std::move(*value)) : nullptr) {}
  /// Shares the other holder's value.
  SharedOptional(const SharedOptional& other) : box_(other.box_) {
    if (box_ != nullptr) box_->owners.fetch_add(1, std::memory_order_relaxed);
  }
  /// Takes the other holder's value, leaving it without one.
  SharedOptional(SharedOptional&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  /// Shares the other holder's value.
  SharedOptional& operator=(const SharedOptional& other) {
    SharedOptional(other).swap(*this);
    return *this;
  }
  /// Takes the other holder's value, leaving it without one.
  SharedOptional& operator=(SharedOptional&& other) noexcept {
    SharedOptional(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedOptional() { release(); }

  /// Drops the value; other holders keep theirs.
  SharedOptional& operator=(std::nullopt_t) {
    reset();
    return *this;
  }

  /// Whether there is a value.
  bool has_value() const { return box_ != nullptr; }
  /// Whether there is a value.
  explicit operator bool() const { return has_value(); }
  /// A std::optional holding a copy of the value, if any.
  operator std::optional<T>() const {  // NOLINT(google-explicit-constructor)
    return box_ ? std::optional<T>(box_->value) : std::nullopt;
  }

  /// The value; there must be one.
  const T& operator*() const { return box_->value; }
  /// The value, this holder's own; there must be one.
  T& operator*() { return own(); }
  /// The value; there must be one.
  const T* operator->() const { return &box_->value; }
  /// The value, this holder's own; there must be one.
  T* operator->() { return &own(); }
  /// The value; there must be one.
  const T& value() const { return box_->value; }
  /// The value, this holder's own; there must be one.
  T& value() { return own(); }

  /// The value, or an empty `T` while there is none: for parts most holders go without.
  const T& valueOrEmpty() const {
    static const T kEmpty{};
    return box_ != nullptr ? box_->value : kEmpty;
  }
  /// The value to change, this holder's own, made empty first while there is none.
  T& valueToEdit() { return box_ != nullptr ? own() : emplace(); }

  /// Drops the value; other holders keep theirs.
  void reset() {
    release();
    box_ = nullptr;
  }
  /// Replaces the value by one made from the arguments.
  template <typename... Args>
  T& emplace(Args&&... args) {
    Box* made = new Box(std::forward<Args>(args)...);
    reset();
    box_ = made;
    return box_->value;
  }
  /// Exchanges the values of two holders.
  void swap(SharedOptional& other) noexcept { std::swap(box_, other.box_); }

  /// Both without a value, or both with equal values.
  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    if (a.box_ == b.box_) return true;
    return a.has_value() && b.has_value() && a.box_->value == b.box_->value;
  }
  /// As the comparison of two optionals.
  friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || a.box_->value == *b;
  }
  /// Whether there is a value equal to `b`, as an optional compares with a value.
  friend bool operator==(const SharedOptional& a, const T& b) { return a.has_value() && a.box_->value == b; }
  /// Whether there is no value.
  friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.has_value(); }

 private:
  // The value with the count of its holders. A count of its own rather than a std::shared_ptr
  // makes a holder one pointer wide: a proposition holds ten facets, most of them empty, and a
  // model holds a proposition, a structure and a proof badge in each of tens of thousands of
  // references.
  struct Box {
    template <typename... Args>
    explicit Box(Args&&... args) : value(std::forward<Args>(args)...) {}

    std::atomic<size_t> owners{1};
    T value;
  };

  T& own() {
    if (box_->owners.load(std::memory_order_acquire) > 1) {
      Box* copy = new Box(std::as_const(box_->value));
      release();
      box_ = copy;
    }
    return box_->value;
  }

  void release() {
    if (box_ != nullptr && box_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
  }

  // Never handed out as non-const while shared: non-const access goes through own().
  Box* box_ = nullptr;
};

}  // namespace vorn::base

#endif  // VORN_BASE_SHARED_OPTIONAL_H_
