#ifndef VORN_PROJECTION_PRODUCT_LAYOUT_H_
#define VORN_PROJECTION_PRODUCT_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "projection/paged_vector.h"

namespace vorn::projection {

/// Where each member's and each element's rows go once a product's rows are in key order, learnt
/// from a walk of its events: the flattening makes the rows in the order the events give them and
/// then puts each in its place.
struct ProductLayout {
  static constexpr uint32_t kDropped = UINT32_MAX;
  static constexpr uint32_t kNone = UINT32_MAX - 1;
  /// For each member and element, in the order the events name them (the elements of a list of
  /// scalars are not named apart): the place of its first row among the rows of its object or
  /// list, or kDropped for a member whose name the object writes again (the tree keeps the last);
  /// and the member or element whose value holds it (kNone at the top).
  struct Place {
    uint32_t offset;
    uint32_t parent;
  };
  PagedVector<Place> places;
  /// The rows the product flattens to.
  uint32_t rows = 0;

  /// Each object whose members' runs may meet out of order ("a" holding "a.z" beside "a-b", a
  /// name the key trims), in the order they end: the member or element holding it, its rows, and
  /// where each of its members' runs begins among them (unorderedStarts[startsFrom, startsEnd)).
  /// Elements' runs never meet out of order: "[i]" ends before anything below it.
  struct Unordered {
    uint32_t holder;
    uint32_t rows;
    uint32_t startsFrom;
    uint32_t startsEnd;
  };
  std::vector<Unordered> unordered;
  std::vector<uint32_t> unorderedStarts;
  /// Each object told that two of its keys may have one text, in the order they end: the member
  /// or element holding it, and its rows.
  struct Repeatable {
    uint32_t holder;
    uint32_t rows;
  };
  std::vector<Repeatable> repeatable;
};

/// Lays out a product from its events: each object's members in byte order of their names (of a
/// name written twice only the last), each list's elements in byte order of their "[i]" keys.
///
/// An encoder writes the members of every record of one type in the same order, and from its own
/// literals, so the order found for an object is kept and tried first on the next object whose
/// names sit at the same addresses. It is taken only where the names themselves prove it right,
/// so a name that is no literal (a map's key, a repaired name) is never put out of order. A
/// member given with the number of its name gives more: an object whose numbers are those of an
/// object laid out before has that object's names, so it takes its layout without a name being
/// compared.
class LayoutBuilder {
 public:
  /// A member given without the number of its name.
  static constexpr uint32_t kUnnumbered = UINT32_MAX;

  /// The layout of the events given so far, once every object and list has ended.
  ProductLayout done() {
    layout_.rows = produced_;
    return std::move(layout_);
  }

  /// Keeps a name made for a member (a repaired one) for as long as the builder lives.
  std::string_view keep(std::string name) { return keptNames_.emplace_back(std::move(name)); }
  /// A member whose name is valid UTF-8 and stays put until its object ends; `number` is the same
  /// for equal names only, and differs from that of any other name (kUnnumbered when not known).
  void member(std::string_view name, uint32_t number) { addBlock(name, number); }
  /// The next element of the list open.
  void element() {
    if (open_.back().kind != Kind::Scalars) addBlock({}, kUnnumbered);
  }
  /// The member or element whose value the events are in (kNone at the top).
  uint32_t currentBlock() const { return blocks_.empty() ? ProductLayout::kNone : blocks_.back().id; }
  /// A row is made here.
  void row() { ++produced_; }
  /// Two keys below the object open may have one text (a name of it makes another's).
  void keysMayRepeat() { open_.back().keysMayRepeat = true; }
  void beginObject() { open(Kind::Members); }
  void beginList(size_t size, bool scalars) { open(size == 0 ? Kind::Empty : scalars ? Kind::Scalars : Kind::Elements); }
  void end() {
    const Open container = open_.back();
    open_.pop_back();
    if (container.kind == Kind::Members || container.kind == Kind::Elements) place(container);
    blocks_.resize(container.blocksFrom);
  }

 private:
  enum class Kind { Members, Elements, Scalars, Empty };
  struct Open {
    Kind kind;
    size_t blocksFrom;  // its first member or element in blocks_
    uint32_t produced;  // the rows made before it
    uint32_t holder;    // the member or element it is the value of
    bool keysMayRepeat = false;
  };
  // One member or element: its name, its number in the layout, the rows made before it, and
  // the number of its name.
  struct Block {
    std::string_view name;
    uint32_t id;
    uint32_t produced;
    uint32_t number;
  };
  // The layout of an object whose members' numbers were these, in the order written.
  struct Shape {
    std::vector<uint32_t> numbers;
    std::vector<uint32_t> order;
    bool repeats = false;
    bool outOfOrder = false;
  };

  void addBlock(std::string_view name, uint32_t number) {
    blocks_.push_back(Block{name, static_cast<uint32_t>(layout_.places.size()), produced_, number});
    layout_.places.push_back(
        ProductLayout::Place{ProductLayout::kDropped, open_.empty() ? ProductLayout::kNone : open_.back().holder});
  }
  void open(Kind kind) { open_.push_back(Open{kind, blocks_.size(), produced_, currentBlock(), false}); }

  // Appends the positions below `n` that start with the digits of `position`, then `position`
  // itself: "[10]" sorts before "[1]" because '0' < ']', so a number follows its ten-fold ones.
  static void appendPositionSubtree(size_t position, size_t n, std::vector<uint32_t>& order) {
    for (size_t digit = 0; digit < 10; ++digit) {
      size_t longer = position * 10 + digit;
      if (longer >= n) break;
      appendPositionSubtree(longer, n, order);
    }
    order.push_back(static_cast<uint32_t>(position));
  }

  // The positions 0..n-1 in the byte order of their "[i]" keys.
  static void positionsInKeyOrder(size_t n, std::vector<uint32_t>& order) {
    order.clear();
    order.reserve(n);
    if (n == 0) return;
    order.push_back(0);
    for (size_t first = 1; first < 10 && first < n; ++first) appendPositionSubtree(first, n, order);
  }

  // Whether the keys of a member named `name` may sort apart from the name: the key trims a
  // name ending in a blank, a control byte or a longer code point.
  static bool trimmable(std::string_view name) {
    if (name.empty()) return true;
    const auto last = static_cast<unsigned char>(name.back());
    return last <= 0x20 || last >= 0x80;
  }

  // Whether the keys below a member named `before` may sort after those of the next member in
  // name order, `after`: only when `before` begins `after`, or a key is trimmed.
  static bool mayMeetOutOfOrder(std::string_view before, std::string_view after) {
    if (trimmable(before) || trimmable(after)) return true;
    return before.size() < after.size() && before[0] == after[0] && after.starts_with(before);
  }

  // Gives each member or element of the container that just ended its place, in key order.
  void place(const Open& container) {
    const Block* first = blocks_.data() + container.blocksFrom;
    const size_t count = blocks_.size() - container.blocksFrom;
    const uint32_t* order = order_.data();
    // Whether some name repeats; of a name written twice the tree keeps the last value.
    bool repeats = false;
    Shape* shape = nullptr;
    bool shaped = false;
    if (container.kind == Kind::Members) {
      bool written = false;
      shape = shapeOf(first, count, written);
      shaped = shape != nullptr && shape->order.size() == count;
      if (shaped) {
        order = shape->order.data();
        repeats = shape->repeats;
      } else if (written) {
        order_.clear();
        for (size_t i = 0; i < count; ++i) order_.push_back(static_cast<uint32_t>(i));
        order = order_.data();
      } else {
        order = memberOrder(first, count, repeats);
      }
    } else {
      order_.clear();
      if (count > 10) {
        positionsInKeyOrder(count, order_);
      } else {
        for (size_t i = 0; i < count; ++i) order_.push_back(static_cast<uint32_t>(i));
      }
      order = order_.data();
    }
    uint32_t offset = 0;
    const Block* previous = nullptr;
    bool outOfOrder = false;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t block = order[i];
      if (repeats && i + 1 < count && first[order[i + 1]].name == first[block].name) continue;
      if (container.kind == Kind::Members && !shaped) {
        if (previous != nullptr) outOfOrder = outOfOrder || mayMeetOutOfOrder(previous->name, first[block].name);
        previous = first + block;
      }
      const uint32_t end = block + 1 < count ? first[block + 1].produced : produced_;
      layout_.places[first[block].id].offset = offset;
      offset += end - first[block].produced;
    }
    produced_ = container.produced + offset;
    if (shaped) {
      outOfOrder = shape->outOfOrder;
    } else if (shape != nullptr) {
      shape->order.assign(order, order + count);
      shape->repeats = repeats;
      shape->outOfOrder = outOfOrder;
    }
    if (container.keysMayRepeat) layout_.repeatable.push_back(ProductLayout::Repeatable{container.holder, offset});
    if (outOfOrder) {
      std::vector<uint32_t>& starts = layout_.unorderedStarts;
      const auto startsFrom = static_cast<uint32_t>(starts.size());
      for (size_t i = 0; i < count; ++i) {
        const uint32_t placed = layout_.places[first[order[i]].id].offset;
        if (placed != ProductLayout::kDropped) starts.push_back(placed);
      }
      layout_.unordered.push_back(
          ProductLayout::Unordered{container.holder, offset, startsFrom, static_cast<uint32_t>(starts.size())});
    }
  }

  // The shape kept for an object of these members, when every name's number is known and the
  // names are not written in order already (a map's keys are; `written` then tells so): its
  // order is empty when the object is the first of its numbers, and is then to be filled. Null
  // for an object not kept.
  Shape* shapeOf(const Block* first, size_t count, bool& written) {
    written = false;
    if (count < 2) return nullptr;
    // Only numbers whose names are out of order are kept: numbers kept are such, and their names
    // need not be compared again. Objects of one record type follow one another, so the shape
    // last met for the same first two numbers and count is tried before any hashing.
    Shape*& recent = recent_[(first[0].number * 0x9e3779b1u ^ first[1].number * 0x85ebca6bu ^ count) & (kRecent - 1)];
    if (recent != nullptr && recent->order.size() == count && sameNumbers(*recent, first, count)) return recent;
    uint64_t hash = 0x9e3779b97f4a7c15u ^ count;
    for (size_t i = 0; i < count; ++i) {
      if (first[i].number == kUnnumbered) return nullptr;
      hash = (hash ^ first[i].number) * 0x100000001b3u;
    }
    if (const auto known = shapes_.find(hash); known != shapes_.end() && known->second.order.size() == count &&
                                               sameNumbers(known->second, first, count)) {
      recent = &known->second;
      return recent;
    }
    bool ordered = true;
    for (size_t i = 1; i < count && ordered; ++i) ordered = compareNames(first[i - 1].name, first[i].name) < 0;
    if (ordered) {
      written = true;
      return nullptr;
    }
    Shape& shape = shapes_[hash];
    bool same = shape.numbers.size() == count;
    for (size_t i = 0; i < count && same; ++i) same = shape.numbers[i] == first[i].number;
    if (!same) {
      shape.numbers.resize(count);
      for (size_t i = 0; i < count; ++i) shape.numbers[i] = first[i].number;
      shape.order.clear();
    }
    recent = &shape;
    return recent;
  }

  static bool sameNumbers(const Shape& shape, const Block* first, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (shape.numbers[i] != first[i].number) return false;
    }
    return true;
  }

  // Byte order of two names, without a call where their first bytes differ, as they mostly do.
  static int compareNames(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty() || a[0] == b[0]) return a.compare(b);
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
  }

  // Whether `order` (or, without one, the order written) puts the names in byte order, equal
  // names in the order written; `repeats` tells whether two are equal.
  static bool ordersNames(const Block* first, const uint32_t* order, size_t count, bool& repeats) {
    repeats = false;
    for (size_t i = 1; i < count; ++i) {
      const uint32_t before = order == nullptr ? static_cast<uint32_t>(i - 1) : order[i - 1];
      const uint32_t after = order == nullptr ? static_cast<uint32_t>(i) : order[i];
      const int c = compareNames(first[before].name, first[after].name);
      if (c > 0 || (c == 0 && before > after)) return false;
      repeats = repeats || c == 0;
    }
    return true;
  }

  // The positions of the members in byte order of their names, stably; valid until the next
  // object ends.
  const uint32_t* memberOrder(const Block* first, size_t count, bool& repeats) {
    order_.clear();
    for (size_t i = 0; i < count; ++i) order_.push_back(static_cast<uint32_t>(i));
    // Maps and most small objects are written in order already.
    if (ordersNames(first, nullptr, count, repeats)) return order_.data();
    uint64_t hash = 0xcbf29ce484222325u ^ count;
    for (size_t i = 0; i < count; ++i) {
      hash = (hash ^ reinterpret_cast<uintptr_t>(first[i].name.data())) * 0x100000001b3u;
      hash = (hash ^ first[i].name.size()) * 0x100000001b3u;
    }
    std::vector<uint32_t>& known = known_[hash];
    if (known.size() == count && ordersNames(first, known.data(), count, repeats)) return known.data();
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t a, uint32_t b) { return first[a].name < first[b].name; });
    ordersNames(first, order_.data(), count, repeats);
    known.assign(order_.begin(), order_.end());
    return order_.data();
  }

  ProductLayout layout_;
  uint32_t produced_ = 0;
  std::vector<Open> open_;
  std::vector<Block> blocks_;
  std::vector<uint32_t> order_;
  std::deque<std::string> keptNames_;  // stable storage for names blocks_ views
  // Looked up by the addresses and lengths of an object's names, never walked.
  std::unordered_map<uint64_t, std::vector<uint32_t>> known_;
  // Looked up by the numbers of an object's names, never walked; the shapes stay put.
  std::unordered_map<uint64_t, Shape> shapes_;
  static constexpr size_t kRecent = 256;
  std::vector<Shape*> recent_ = std::vector<Shape*>(kRecent, nullptr);
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_PRODUCT_LAYOUT_H_
