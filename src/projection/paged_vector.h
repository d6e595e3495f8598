#ifndef VORN_PROJECTION_PAGED_VECTOR_H_
#define VORN_PROJECTION_PAGED_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "projection/position_iterator.h"

namespace vorn::projection {

/// A growing array of plain values held in pages that never move: it grows without copying what
/// it holds and keeps at most one page of room unused. The first page grows as a vector does, up
/// to a whole page, so a small array stays small.
template <typename T, size_t PageBits = 12>
class PagedVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  static constexpr size_t kPageSize = size_t{1} << PageBits;

  /// Walks the elements in order; random access, as a vector's iterator.
  using iterator = PositionIterator<PagedVector, T&>;
  using const_iterator = PositionIterator<const PagedVector, const T&>;
  using value_type = T;
  using size_type = size_t;

  /// Number of elements.
  size_t size() const { return size_; }
  /// Whether there is no element.
  bool empty() const { return size_ == 0; }
  /// The element at a position below size().
  T& operator[](size_t at) { return pages_[at >> PageBits][at & kMask]; }
  const T& operator[](size_t at) const { return pages_[at >> PageBits][at & kMask]; }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  /// Appends an element (taken by value: it may be one of this array's, and the first page moves).
  void push_back(T value) {
    if (size_ == capacity_) grow(size_ + 1);
    (*this)[size_++] = value;
  }
  /// Makes the size `count`: new elements are value-initialised, the pages past the end given back.
  void resize(size_t count) {
    if (count > capacity_) grow(count);
    for (size_t at = size_; at < count;) {
      const size_t end = std::min(count, ((at >> PageBits) + 1) << PageBits);
      std::fill_n(&(*this)[at], end - at, T{});
      at = end;
    }
    const size_t pages = (count + kMask) >> PageBits;
    if (pages < pages_.size()) {
      pages_.resize(pages);
      capacity_ = pages == 0 ? 0 : pages << PageBits;
    }
    size_ = count;
  }

 private:
  static constexpr size_t kMask = kPageSize - 1;

  // Room for `count` elements: the first page grows by doubling, later pages are made whole.
  void grow(size_t count) {
    if (capacity_ < kPageSize) {
      const size_t room = std::min(kPageSize, std::max({count, 2 * capacity_, size_t{4}}));
      auto page = std::make_unique_for_overwrite<T[]>(room);
      if (size_ > 0) std::copy_n(pages_[0].get(), size_, page.get());
      if (pages_.empty()) pages_.emplace_back();
      pages_[0] = std::move(page);
      capacity_ = room;
    }
    for (; capacity_ < count; capacity_ += kPageSize) pages_.push_back(std::make_unique_for_overwrite<T[]>(kPageSize));
  }

  std::vector<std::unique_ptr<T[]>> pages_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_PAGED_VECTOR_H_
