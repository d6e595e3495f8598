#ifndef VORN_PROJECTION_POSITION_ITERATOR_H_
#define VORN_PROJECTION_POSITION_ITERATOR_H_

#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace vorn::projection {

/// A random-access iterator that is a position in a container read by `operator[](size_t)`, for
/// containers whose elements are not one array: `Reference` is what the container hands out, a
/// reference into its storage or a value it reads. Sorting and searching work on it unchanged.
template <typename Container, typename Reference>
class PositionIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::remove_cvref_t<Reference>;
  using difference_type = std::ptrdiff_t;
  using reference = Reference;
  /// What `->` reaches through when the container hands out values: the value read.
  struct Arrow {
    value_type value;
    const value_type* operator->() const { return &value; }
  };
  using pointer =
      std::conditional_t<std::is_reference_v<Reference>, std::remove_reference_t<Reference>*, Arrow>;

  PositionIterator() = default;
  PositionIterator(Container* items, size_t at) : items_(items), at_(at) {}
  /// A const iterator from a mutable one.
  template <typename Other, typename OtherReference>
    requires(!std::is_same_v<Other, Container> && std::is_convertible_v<Other*, Container*>)
  PositionIterator(const PositionIterator<Other, OtherReference>& other)  // NOLINT(google-explicit-constructor)
      : items_(other.items_), at_(other.at_) {}

  reference operator*() const { return (*items_)[at_]; }
  pointer operator->() const {
    if constexpr (std::is_reference_v<Reference>) {
      return &(*items_)[at_];
    } else {
      return Arrow{(*items_)[at_]};
    }
  }
  reference operator[](difference_type n) const { return (*items_)[at_ + n]; }
  PositionIterator& operator++() { return ++at_, *this; }
  PositionIterator& operator--() { return --at_, *this; }
  PositionIterator operator++(int) { return PositionIterator(items_, at_++); }
  PositionIterator operator--(int) { return PositionIterator(items_, at_--); }
  PositionIterator& operator+=(difference_type n) { return at_ += n, *this; }
  PositionIterator& operator-=(difference_type n) { return at_ -= n, *this; }
  friend PositionIterator operator+(PositionIterator it, difference_type n) { return it += n; }
  friend PositionIterator operator+(difference_type n, PositionIterator it) { return it += n; }
  friend PositionIterator operator-(PositionIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const PositionIterator& a, const PositionIterator& b) {
    return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
  }
  friend bool operator==(const PositionIterator& a, const PositionIterator& b) { return a.at_ == b.at_; }
  friend auto operator<=>(const PositionIterator& a, const PositionIterator& b) { return a.at_ <=> b.at_; }

 private:
  template <typename, typename>
  friend class PositionIterator;

  Container* items_ = nullptr;
  size_t at_ = 0;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_POSITION_ITERATOR_H_
