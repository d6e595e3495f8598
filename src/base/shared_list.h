#ifndef VORN_BASE_SHARED_LIST_H_
#define VORN_BASE_SHARED_LIST_H_

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/shared_optional.h"

namespace vorn::base {

/// A list that reads like a std::vector and is copied by sharing one buffer, so the many holders
/// of one large list (every reference to the Vorn's node) do not copy it. Reads never move an
/// item; push_back, emplace_back, reserve and edit() first unshare the buffer, and what edit()
/// hands out may be written through only until the list is next copied. Not for several threads.
template <typename T>
class SharedList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using const_reference = const T&;
  using reference = const T&;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  /// An empty list; holds no buffer.
  SharedList() = default;
  /// A list holding the items of a vector.
  SharedList(std::vector<T> items)  // NOLINT(google-explicit-constructor): reads as the vector it replaces
      : items_(items.empty() ? SharedOptional<std::vector<T>>() : SharedOptional<std::vector<T>>(std::move(items))) {}
  /// A list holding the given items.
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  /// The items as a vector, for code that reads a const std::vector.
  operator const std::vector<T>&() const { return items(); }  // NOLINT(google-explicit-constructor)
  /// The items as a vector.
  const std::vector<T>& items() const { return items_.has_value() ? *items_ : noItems(); }

  /// First item.
  const_iterator begin() const { return items().begin(); }
  /// Past the last item.
  const_iterator end() const { return items().end(); }
  /// First item.
  const_iterator cbegin() const { return begin(); }
  /// Past the last item.
  const_iterator cend() const { return end(); }
  /// Number of items.
  size_type size() const { return items_.has_value() ? items_->size() : 0; }
  /// Whether there is no item.
  bool empty() const { return size() == 0; }
  /// The item at a position below size().
  const T& operator[](size_type at) const { return (*items_)[at]; }
  /// The first item of a non-empty list.
  const T& front() const { return items_->front(); }
  /// The last item of a non-empty list.
  const T& back() const { return items_->back(); }

  /// Whether another handle holds this very buffer (the lists are then equal without a look).
  bool sharesWith(const SharedList& other) const { return bufferIdentity() == other.bufferIdentity(); }
  /// The address of the buffer, the same for every handle sharing it; null for an empty list.
  /// A key for memos that keep a handle alive beside it, so the address cannot be reused.
  const void* bufferIdentity() const { return items_.has_value() ? &*items_ : nullptr; }

  /// The items as a vector this holder owns alone, to change in place.
  std::vector<T>& edit() { return own(); }
  /// Makes room for `count` items in this holder's own buffer.
  void reserve(size_type count) { own().reserve(count); }

  /// Appends one item, first taking a buffer of its own if the current one is shared.
  void push_back(T item) { own().push_back(std::move(item)); }
  /// Appends one item made from the arguments, as push_back does.
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return own().emplace_back(std::forward<Args>(args)...);
  }
  /// Removes every item; other holders keep theirs.
  void clear() { items_.reset(); }

  /// Equal items in the same order (one shared buffer is equal without a look).
  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.sharesWith(b) || a.items() == b.items();
  }
  /// Equal items in the same order as the vector.
  friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.items() == b; }

 private:
  static const std::vector<T>& noItems() {
    static const std::vector<T> kEmpty;
    return kEmpty;
  }

  std::vector<T>& own() {
    if (!items_.has_value()) items_.emplace();
    return *items_;  // non-const access: a shared buffer is first copied
  }

  // Read only through const access (every reading member is const); the buffer changes only
  // through own(). One pointer wide: lists sit in every field, fact and reference.
  SharedOptional<std::vector<T>> items_;
};

}  // namespace vorn::base

#endif  // VORN_BASE_SHARED_LIST_H_
