#include "projection/semantic_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>

#include "base/format.h"
#include "base/record_writer.h"
#include "base/text.h"
#include "base/text_hash.h"
#include "projection/paged_vector.h"

namespace vorn::projection {

namespace {

using base::Json;

// Text as the encoder would carry it: every invalid UTF-8 byte becomes U+FFFD.
void appendValidUTF8(std::string& out, std::string_view s) {
  if (base::isValidUTF8(s)) {
    out.append(s);
    return;
  }
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(s[i++]);
      continue;
    }
    base::DecodedRune r = base::decodeRune(s, i);
    if (base::isValidRuneAt(s, i, r)) {
      out.append(s.substr(i, r.width));
      i += r.width;
    } else {
      base::appendRune(out, base::kReplacementChar);
      ++i;
    }
  }
}

using Scalar = base::RecordWriter::Scalar;

Scalar scalarOf(const Json& value) {
  Scalar scalar;
  scalar.kind = value.kind();
  switch (value.kind()) {
    case Json::Kind::String: scalar.text = value.asString(); break;
    case Json::Kind::Int: scalar.integer = value.asInt(); break;
    case Json::Kind::Uint: scalar.unsignedInteger = value.asUint(); break;
    case Json::Kind::Float: scalar.number = value.asFloat(); break;
    case Json::Kind::Bool: scalar.truth = value.asBool(); break;
    default: break;
  }
  return scalar;
}

void appendScalarText(std::string& out, const Scalar& value) {
  switch (value.kind) {
    case Json::Kind::String: appendValidUTF8(out, value.text); break;
    // Integers stay exact: a value above 2^53 keeps every digit.
    case Json::Kind::Int: base::appendInt(out, value.integer); break;
    case Json::Kind::Uint: base::appendUint(out, value.unsignedInteger); break;
    case Json::Kind::Float: base::appendFloatPlain(out, value.number); break;
    case Json::Kind::Bool: out.append(value.truth ? "true" : "false"); break;
    case Json::Kind::Null:
    case Json::Kind::Array:
    case Json::Kind::Object: break;
  }
}

// About the length of a scalar's text: a number's is short, and its exact length does not matter.
uint64_t scalarBytes(const Scalar& value) { return value.kind == Json::Kind::String ? value.text.size() : 8; }

bool isNonFinite(const Scalar& value) { return value.kind == Json::Kind::Float && !std::isfinite(value.number); }

// The encoder refuses NaN and the infinities; the product then has no fields at all.
base::Status checkEncodable(const Scalar& value) {
  if (!isNonFinite(value)) return base::Ok();
  base::Result<std::string> written = base::writeJson(Json(value.number));
  if (written.ok()) return base::Ok();
  return std::move(written).error().wrap("marshal accepted semantic product");
}

size_t decimalDigits(size_t n) {
  size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Appends the positions below `n` that start with the digits of `position`, then `position`
// itself: "[10]" sorts before "[1]" because '0' < ']', so a number follows its ten-fold ones.
void appendPositionSubtree(size_t position, size_t n, std::vector<uint32_t>& order) {
  for (size_t digit = 0; digit < 10; ++digit) {
    size_t longer = position * 10 + digit;
    if (longer >= n) break;
    appendPositionSubtree(longer, n, order);
  }
  order.push_back(static_cast<uint32_t>(position));
}

// The positions 0..n-1 in the byte order of their "[i]" keys.
void positionsInKeyOrder(size_t n, std::vector<uint32_t>& order) {
  order.clear();
  order.reserve(n);
  if (n == 0) return;
  order.push_back(0);
  for (size_t first = 1; first < 10 && first < n; ++first) appendPositionSubtree(first, n, order);
}

// Where each member's and each element's rows go once a product's rows are in key order,
// learnt from one walk of the very events the rows are then written from: the flattening writes
// every row straight into its place, and no object's rows are moved when it ends.
struct ProductLayout {
  static constexpr uint32_t kDropped = UINT32_MAX;
  // For each member and element, in the order the events name them (the elements of a list of
  // scalars are not named apart): the place of its first row among the rows of its object or
  // list, or kDropped for a member whose name the object writes again (the tree keeps the last);
  // and, for a walk that makes the rows in the order the events give them and places them
  // after, the member or element whose value holds it (kNone at the top). One entry holds both:
  // a member costs one append.
  struct Place {
    uint32_t offset;
    uint32_t parent;
  };
  PagedVector<Place> places;
  // For each object and list, in the order the events open them: whether its members' runs may
  // meet out of order, so that their keys must be compared ("a" holding "a.z" beside "a-b", a
  // name the key trims). Elements' runs never do: "[i]" ends before anything below it.
  std::vector<uint8_t> mayMeetOutOfOrder;
  // The rows the product flattens to.
  uint32_t rows = 0;

  static constexpr uint32_t kNone = UINT32_MAX - 1;
  // Each object whose members' runs may meet out of order, in the order they end: the member
  // or element holding it, its rows, and where each of its members' runs begins among them
  // (unorderedStarts[startsFrom, startsEnd)).
  struct Unordered {
    uint32_t holder;
    uint32_t rows;
    uint32_t startsFrom;
    uint32_t startsEnd;
  };
  std::vector<Unordered> unordered;
  std::vector<uint32_t> unorderedStarts;
  // Each object told that two of its keys may have one text, in the order they end: the member
  // or element holding it, and its rows.
  struct Repeatable {
    uint32_t holder;
    uint32_t rows;
  };
  std::vector<Repeatable> repeatable;
};

// Lays out a product from its events: each object's members in byte order of their names (of a
// name written twice only the last), each list's elements in byte order of their "[i]" keys.
//
// An encoder writes the members of every record of one type in the same order, and from its own
// literals, so the order found for an object is kept and tried first on the next object whose
// names sit at the same addresses. It is taken only where the names themselves prove it right,
// so a name that is no literal (a map's key, a repaired name) is never put out of order. A
// walk that knows each name's member number gives it too: an object whose numbers are those of
// an object laid out before has that object's names, so it takes its layout without a name
// being compared.
class LayoutBuilder {
 public:
  /// A member given without the number of its name.
  static constexpr uint32_t kUnnumbered = UINT32_MAX;

  ProductLayout done() {
    layout_.rows = produced_;
    return std::move(layout_);
  }

  void member(std::string_view name) { addBlock(validName(name), kUnnumbered); }
  /// The name as keys carry it: every invalid UTF-8 byte as U+FFFD; valid while the builder lives.
  std::string_view validName(std::string_view name) {
    if (base::isValidUTF8(name)) return name;
    return repairedNames_.emplace_back(repaired(name));
  }
  /// A member whose name is valid UTF-8; `number` is the same for equal names only, and differs
  /// from that of any other name (kUnnumbered when not known).
  void validMember(std::string_view name, uint32_t number = kUnnumbered) { addBlock(name, number); }
  /// The member or element whose value the events are in (kNone at the top).
  uint32_t currentBlock() const { return blocks_.empty() ? ProductLayout::kNone : blocks_.back().id; }
  void element() {
    if (open_.back().kind != Kind::Scalars) addBlock({}, kUnnumbered);
  }
  // A row is made here.
  void row() { ++produced_; }
  /// Two keys below the object open may have one text (a name of it makes another's).
  void keysMayRepeat() { open_.back().keysMayRepeat = true; }
  void beginObject() { open(Kind::Members); }
  void beginList(size_t size, bool scalars) {
    open(size == 0 ? Kind::Empty : scalars ? Kind::Scalars : Kind::Elements);
  }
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
    uint32_t id;        // its number among the objects and lists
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
  static std::string repaired(std::string_view name) {
    std::string out;
    appendValidUTF8(out, name);
    return out;
  }

  void addBlock(std::string_view name, uint32_t number) {
    blocks_.push_back(Block{name, static_cast<uint32_t>(layout_.places.size()), produced_, number});
    layout_.places.push_back(
        ProductLayout::Place{ProductLayout::kDropped, open_.empty() ? ProductLayout::kNone : open_.back().holder});
  }

  void open(Kind kind) {
    open_.push_back(Open{kind, blocks_.size(), produced_, static_cast<uint32_t>(layout_.mayMeetOutOfOrder.size()),
                         currentBlock(), false});
    layout_.mayMeetOutOfOrder.push_back(0);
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
    layout_.mayMeetOutOfOrder[container.id] = outOfOrder ? 1 : 0;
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
  std::deque<std::string> repairedNames_;  // stable storage for the names blocks_ views
  // Looked up by the addresses and lengths of an object's names, never walked.
  std::unordered_map<uint64_t, std::vector<uint32_t>> known_;
  // Looked up by the numbers of an object's names, never walked; the shapes stay put.
  std::unordered_map<uint64_t, Shape> shapes_;
  static constexpr size_t kRecent = 256;
  std::vector<Shape*> recent_ = std::vector<Shape*>(kRecent, nullptr);
};

// The key starts with a trimmed prefix, so only its end can need trimming, and only when the
// last byte is blank, a control byte or part of a longer code point.
void trimKeyEnd(std::string& key) {
  if (key.empty()) return;
  const auto last = static_cast<unsigned char>(key.back());
  if (last > 0x20 && last < 0x80) return;
  key.resize(base::trimSpace(key).size());
}

// Whether a name holds a '.' or a '[', with which the members below a name begin. A name is
// short: a plain scan beats a search for each of the two bytes.
bool holdsKeyMark(std::string_view name) {
  for (const char c : name) {
    if (c == '.' || c == '[') return true;
  }
  return false;
}

// The member of a list's element: "[index]", written into `out`.
std::string_view elementMember(std::string& out, size_t index) {
  out.assign(1, '[');
  base::appendUint(out, index);
  out.push_back(']');
  return out;
}

// Merges rows [first, end) of `table` where the runs beginning at `starts` (each plus `offset`)
// meet out of order, comparing the keys through their members.
void mergeRowsIfOutOfOrder(FieldTable& table, uint32_t first, uint32_t end, std::span<const uint32_t> starts,
                           uint32_t offset) {
  const FieldTable::Rows& all = table.rows();
  bool ordered = true;
  for (size_t i = 0; i < starts.size() && ordered; ++i) {
    const uint32_t at = offset + starts[i];
    if (at > first && at < end) ordered = table.comparePaths(all[at].path, all[at - 1].path) >= 0;
  }
  if (ordered) return;
  table.sortRowsByPath(first, end);
}

// Sorted rows [start, end) hold equal keys side by side: those take the first one's number (a
// key made twice has two). Whether any did.
bool unifyRepeatedKeys(FieldTable& table, uint32_t start, uint32_t end) {
  const FieldTable::Rows& all = table.rows();
  bool repeated = false;
  for (uint32_t i = start + 1; i < end; ++i) {
    const uint32_t key = all[i].path;
    const uint32_t before = all[i - 1].path;
    // Keys under one parent are equal only with one member; most neighbours are such siblings.
    const bool equal = key == before || (table.parentOf(key) == table.parentOf(before)
                                             ? table.memberNumberOf(key) == table.memberNumberOf(before)
                                             : table.comparePaths(key, before) == 0);
    if (equal) {
      table.setRowPath(i, before);
      repeated = true;
    }
  }
  return repeated;
}

// Counts what a product's tree holds, from its events: a byte for each value, the names of
// its members, the texts of its scalars, and the length of each field's key below the prefix.
// Given a layout builder, lays the product out in the same walk.
class SurveyWriter final : public base::RecordWriter {
 public:
  explicit SurveyWriter(LayoutBuilder* layout = nullptr) : layout_(layout) {}

  const AcceptedProductSurvey& survey() const { return survey_; }

  void member(std::string_view name) override {
    survey_.treeBytes += name.size();
    key_ = keys_.back() + 1 + name.size();
    if (layout_ != nullptr) layout_->member(name);
  }
  void element(size_t index) override {
    if (!scalarList_) key_ = keys_.back() + 2 + decimalDigits(index);
    if (layout_ != nullptr) layout_->element();
  }
  void null() override {
    ++survey_.treeBytes;
    if (scalarList_) survey_.treeBytes += 8;
  }
  void scalar(const Scalar& value) override {
    survey_.nonFinite = survey_.nonFinite || isNonFinite(value);
    if (scalarList_) {
      survey_.treeBytes += 1 + scalarBytes(value);
      return;
    }
    ++survey_.treeBytes;
    ++survey_.fields;
    survey_.keyBytes += key_;
    survey_.treeBytes += scalarBytes(value);
    if (layout_ != nullptr) layout_->row();
  }
  void beginObject() override {
    ++survey_.treeBytes;
    keys_.push_back(key_);
    if (layout_ != nullptr) layout_->beginObject();
  }
  void endObject() override {
    key_ = keys_.back(), keys_.pop_back();
    if (layout_ != nullptr) layout_->end();
  }
  void beginList(size_t size, bool scalars) override {
    ++survey_.treeBytes;
    if (size > 0 && scalars) {
      ++survey_.fields;
      survey_.keyBytes += key_;
      scalarList_ = true;
    }
    keys_.push_back(key_);
    if (layout_ != nullptr) layout_->beginList(size, scalars);
  }
  void endList() override {
    if (layout_ != nullptr) {
      if (scalarList_) layout_->row();
      layout_->end();
    }
    scalarList_ = false;
    key_ = keys_.back(), keys_.pop_back();
  }

 private:
  AcceptedProductSurvey survey_;
  // The key length of the value the next event is about, and of each open object or list.
  uint64_t key_ = 0;
  std::vector<uint64_t> keys_{0};
  bool scalarList_ = false;
  LayoutBuilder* layout_;
};

// Flattens a product's events into rows of a table, each row straight into the place its
// layout gives it, each key built in one buffer. For ordinary names the members' and elements'
// runs then follow one another in key order; where a name makes them meet out of order ("a"
// holding "a.z" beside "a-b", or a name with a "." in it), that object's rows are merged, stably,
// never the whole product re-sorted.
class RowWriter final : public base::RecordWriter {
 public:
  /// Writes the rows from `first` on, which the caller has made room for.
  RowWriter(FieldTable& table, std::string_view prefix, const ProductLayout& layout, uint32_t first)
      : table_(table), key_(table.addPath(prefix)), layout_(layout), at_(first) {}

  /// The first failure met, if any; the events after it are not read.
  const base::Status& status() const { return status_; }

  void member(std::string_view name) override {
    if (!status_.ok() || !place()) return;
    member_.assign(1, '.');
    appendValidUTF8(member_, name);
    trimKeyEnd(member_);
    key_ = table_.addPath(frames_.back().key, member_);
  }
  void element(size_t index) override {
    if (!status_.ok() || frames_.back().kind == Frame::Kind::Scalars || !place()) return;
    key_ = table_.addPath(frames_.back().key, elementMember(member_, index));
  }
  void null() override {
    if (status_.ok() && dropFrom_ == 0 && inScalars()) values_.emplace_back();
  }
  void scalar(const Scalar& value) override {
    if (!status_.ok()) return;
    status_ = checkEncodable(value);
    if (!status_.ok() || dropFrom_ != 0) return;
    if (inScalars()) {
      values_.push_back(table_.value(valueID(value)));
      return;
    }
    put(at_, FieldTable::Row{key_, valueID(value), 0});
  }
  void beginObject() override { open(Frame::Kind::Members); }
  void endObject() override { close(); }
  void beginList(size_t size, bool scalars) override {
    open(size == 0 ? Frame::Kind::Empty : scalars ? Frame::Kind::Scalars : Frame::Kind::Elements);
  }
  void endList() override {
    if (status_.ok() && dropFrom_ == 0 && frames_.back().kind == Frame::Kind::Scalars) {
      std::vector<base::SharedText> values(values_.begin() + static_cast<std::ptrdiff_t>(frames_.back().valuesFrom),
                                           values_.end());
      put(frames_.back().first, FieldTable::Row{frames_.back().key, 0, table_.addValues(std::move(values))});
    }
    close();
  }

 private:
  struct Frame {
    enum class Kind { Members, Elements, Scalars, Empty };
    Kind kind;
    uint32_t key;       // the container's own key
    size_t startsFrom;  // the first of its members' or elements' places in starts_
    size_t valuesFrom;  // its first value in values_
    uint32_t first;     // its first row
    uint32_t end;       // past its last row written so far
    uint32_t id;        // its number among the objects and lists
  };

  // Takes the place of the member or element the events name next; false while it, or the
  // member it is in, is one the tree drops for a later one of the same name.
  bool place() {
    const uint32_t offset = layout_.places[next_++].offset;
    if (dropFrom_ != 0) {
      if (frames_.size() != dropFrom_) return false;
      dropFrom_ = 0;
    }
    if (offset == ProductLayout::kDropped) {
      dropFrom_ = frames_.size();
      return false;
    }
    at_ = frames_.back().first + offset;
    starts_.push_back(at_);
    return true;
  }

  void put(uint32_t at, FieldTable::Row row) {
    table_.setRow(at, row);
    if (!frames_.empty()) frames_.back().end = std::max(frames_.back().end, at + 1);
  }

  bool inScalars() const { return !frames_.empty() && frames_.back().kind == Frame::Kind::Scalars; }

  uint32_t valueID(const Scalar& value) {
    if (value.kind == Json::Kind::String) {
      const uint32_t held = table_.internValidValue(value.text);
      if (held != FieldTable::kInvalidValue) return held;
    }
    scalar_.clear();
    appendScalarText(scalar_, value);
    return table_.internValue(scalar_);
  }

  void open(Frame::Kind kind) {
    frames_.push_back(Frame{kind, key_, starts_.size(), values_.size(), at_, at_, nextContainer_++});
  }

  void close() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    // The object holding a dropped member has ended.
    if (dropFrom_ > frames_.size()) dropFrom_ = 0;
    if (dropFrom_ == 0) {
      if (status_.ok() && layout_.mayMeetOutOfOrder[frame.id] != 0) mergeIfOutOfOrder(frame);
      if (!frames_.empty()) frames_.back().end = std::max(frames_.back().end, frame.end);
    }
    starts_.resize(frame.startsFrom);
    values_.resize(frame.valuesFrom);
    key_ = frame.key;
  }

  // Merges the rows of the container that just ended where its runs meet out of order. Within
  // a run the keys ascend already, so only where one run meets the next can they not.
  void mergeIfOutOfOrder(const Frame& frame) {
    mergeRowsIfOutOfOrder(table_, frame.first, frame.end,
                          std::span<const uint32_t>(starts_).subspan(frame.startsFrom), 0);
  }

  FieldTable& table_;
  // The key of the value the next event is about.
  uint32_t key_;
  std::string member_;
  const ProductLayout& layout_;
  base::Status status_ = base::Ok();
  std::vector<Frame> frames_;
  // The first row of each member and element of the open containers.
  std::vector<uint32_t> starts_;
  std::vector<base::SharedText> values_;
  // Where the next scalar's row goes.
  uint32_t at_;
  // The next member or element, and the next object or list, in the layout.
  size_t next_ = 0;
  uint32_t nextContainer_ = 0;
  // While the events are in a dropped member: the depth of the object holding it; else 0.
  size_t dropFrom_ = 0;
  std::string scalar_;
};

// Flattens a product in one walk of its events: counts it for the budget, lays it out, and makes
// its rows in the order the events give them; once the walk ends each row is put in the place
// the layout gives it, and the objects whose runs may meet out of order are merged, innermost
// first, as the two-walk flattening merges them when each ends. Keys grow with the nesting, so
// the rows stop being made (the survey and layout go on) once the keys made so far pass what the
// budget allows so far; such a product is flattened again only if the whole of it is allowed.
class ProductWalk final : public base::RecordWriter {
 public:
  /// Surveys the elements of `lists` too.
  ProductWalk(FieldTable& table, std::string_view prefix, const FlattenBudget* budget,
              std::span<ElementSurveys> lists = {})
      : table_(table),
        key_(table.addPath(prefix)),
        prefix_(prefix.size()),
        budget_(budget),
        prefixText_(prefix),
        lists_(lists),
        met_(lists.size()),
        start_(static_cast<uint32_t>(table.rows().size())) {
    for (ElementSurveys& list : lists_) {
      list.elements.clear();
      list.found = false;
    }
  }

  const AcceptedProductSurvey& survey() const { return survey_; }
  /// Whether every row was made.
  bool made() const { return making_; }
  ProductLayout layout() { return layout_.done(); }

  /// Puts the rows made, at the end of `table`'s rows, in key order; the rows they take.
  ProductRows place(ProductLayout layout) {
    // Each member's and element's first row among the product's rows, over its offset: a
    // member or element comes after the one holding it.
    PagedVector<ProductLayout::Place>& at = layout.places;
    for (size_t b = 0; b < at.size(); ++b) {
      ProductLayout::Place& place = at[b];
      if (place.offset == ProductLayout::kDropped || place.parent == ProductLayout::kNone) continue;
      const uint32_t parent = at[place.parent].offset;
      place.offset = parent == ProductLayout::kDropped ? ProductLayout::kDropped : parent + place.offset;
    }
    auto firstOf = [&at](uint32_t block) { return block == ProductLayout::kNone ? 0 : at[block].offset; };
    // Each row made goes to its block's place; the rows of a member dropped for a later one of
    // the same name go past the product's rows, and are cut off there.
    uint32_t past = layout.rows;
    for (uint32_t& to : rowBlocks_) {
      const uint32_t place = firstOf(to);
      to = place == ProductLayout::kDropped ? past++ : place;
    }
    table_.placeRows(start_, rowBlocks_);
    table_.truncateRows(start_ + layout.rows);
    for (const ProductLayout::Unordered& object : layout.unordered) {
      const uint32_t first = firstOf(object.holder);
      if (first == ProductLayout::kDropped) continue;
      mergeIfOutOfOrder(start_ + first, start_ + first + object.rows,
                        std::span(layout.unorderedStarts).subspan(object.startsFrom, object.startsEnd - object.startsFrom));
    }
    return ProductRows{start_, static_cast<uint32_t>(table_.rows().size()), unifyWhereRepeatable(layout, start_, firstOf)};
  }

  /// Drops the rows made, for a product that is flattened another way or not at all.
  void discard() { table_.truncateRows(start_); }

  void member(std::string_view name) override {
    // An encoder writes its names from its own literals, the same few again and again: a name
    // met before at the same address, with the same bytes, is the member interned then.
    KnownName& known = knownNames_[knownNameSlot(name)];
    if (known.data == name.data() && known.data != nullptr &&
        base::sameText(name, table_.memberText(known.member).substr(1))) {
      knownMember(name, known);
      return;
    }
    survey_.treeBytes += name.size();
    keyLength_ = keyLengths_.back() + 1 + name.size();
    // A name met before at another address (a map's key) is found by its bytes.
    KnownName& byText = namesByText_[static_cast<size_t>(base::hashText(name) >> (64 - kKnownNameBits))];
    if (byText.data != nullptr && base::sameText(name, table_.memberText(byText.member).substr(1))) {
      layout_.validMember(name, byText.member);
      if (!making_) return;
      key_ = table_.addPathOf(frames_.back().key, byText.member);
      if (byText.makesOtherKeys) layout_.keysMayRepeat();
      known = KnownName{name.data(), name.size(), byText.member, byText.makesOtherKeys};
      return;
    }
    const std::string_view valid = layout_.validName(name);
    if (!making_) {
      layout_.validMember(valid);
      return;
    }
    member_.assign(1, '.');
    member_.append(valid);
    trimKeyEnd(member_);
    // Two keys of one text part at an object where one name's member is the other's, or begins
    // with it and goes on with a '.' or '[' (the members below a name begin with one): a name
    // repaired or trimmed, or holding a '.' or '['. The object's keys are compared, no others.
    const uint32_t number = table_.internMember(member_);
    key_ = table_.addPathOf(frames_.back().key, number);
    // Kept only where the member is the name itself behind the '.': valid, nothing trimmed.
    const bool asWritten = valid.data() == name.data() && member_.size() == name.size() + 1;
    // The member's number stands for the name only where the member is the name itself.
    layout_.validMember(valid, asWritten ? number : LayoutBuilder::kUnnumbered);
    const bool makesOtherKeys = !asWritten || holdsKeyMark(std::string_view(member_).substr(1));
    if (asWritten) {
      known = KnownName{name.data(), name.size(), number, makesOtherKeys};
      byText = known;
    }
    if (makesOtherKeys) layout_.keysMayRepeat();
  }
  void element(size_t index) override {
    if (!scalarList_) keyLength_ = keyLengths_.back() + 2 + decimalDigits(index);
    if (surveyed_ != nullptr && keyLengths_.size() == surveyedDepth_) startElement(index);
    layout_.element();
    if (!making_ || scalarList_) return;
    // Every list of a product names its elements from 0 up: each "[i]" is interned once.
    if (index >= elementMembers_.size()) elementMembers_.resize(index + 1, kUnknownMember);
    uint32_t& number = elementMembers_[index];
    if (number == kUnknownMember) number = table_.internMember(elementMember(member_, index));
    key_ = table_.addPathOf(frames_.back().key, number);
  }
  void null() override {
    ++survey_.treeBytes;
    if (!scalarList_) return;
    survey_.treeBytes += 8;
    if (making_) values_.emplace_back();
  }
  void scalar(const Scalar& value) override {
    if (isNonFinite(value)) {
      // Such a product is flattened from its tree, where the failure names the float met first.
      survey_.nonFinite = true;
      making_ = false;
    }
    if (scalarList_) {
      survey_.treeBytes += 1 + scalarBytes(value);
      if (making_) values_.push_back(table_.value(valueID(value)));
      return;
    }
    ++survey_.treeBytes;
    ++survey_.fields;
    survey_.keyBytes += keyLength_;
    survey_.treeBytes += scalarBytes(value);
    layout_.row();
    if (!making_ || !allowed()) return;
    makeRow(FieldTable::Row{key_, valueID(value), 0});
  }
  void beginObject() override {
    ++survey_.treeBytes;
    keyLengths_.push_back(keyLength_);
    layout_.beginObject();
    if (making_) open();
  }
  void endObject() override {
    keyLength_ = keyLengths_.back();
    keyLengths_.pop_back();
    layout_.end();
    if (making_) close();
  }
  void beginList(size_t size, bool scalars) override {
    ++survey_.treeBytes;
    if (size > 0 && scalars) {
      ++survey_.fields;
      survey_.keyBytes += keyLength_;
      scalarList_ = true;
    }
    keyLengths_.push_back(keyLength_);
    if (!lists_.empty() && !scalars && making_ && surveyed_ == nullptr) surveyList(size);
    layout_.beginList(size, scalars);
    if (making_) open();
  }
  void endList() override {
    if (surveyed_ != nullptr && keyLengths_.size() == surveyedDepth_) endSurveyedList();
    if (scalarList_) {
      layout_.row();
      if (making_ && allowed()) {
        std::vector<base::SharedText> values(values_.begin() + static_cast<std::ptrdiff_t>(frames_.back().valuesFrom),
                                             values_.end());
        makeRow(FieldTable::Row{frames_.back().key, 0, table_.addValues(std::move(values))});
      }
    }
    layout_.end();
    scalarList_ = false;
    keyLength_ = keyLengths_.back();
    keyLengths_.pop_back();
    if (making_) close();
  }

 private:
  struct Frame {
    uint32_t key;       // the container's own key
    size_t valuesFrom;  // its first value in values_
  };
  struct KnownName;

  // A member whose name is `known`'s.
  void knownMember(std::string_view name, const KnownName& known) {
    survey_.treeBytes += name.size();
    keyLength_ = keyLengths_.back() + 1 + name.size();
    layout_.validMember(name, known.member);
    if (!making_) return;
    key_ = table_.addPathOf(frames_.back().key, known.member);
    if (known.makesOtherKeys) layout_.keysMayRepeat();
  }

  // A name met before: where its bytes were, the member it made, and whether that member may
  // make the text of other keys of its object (see member()).
  struct KnownName {
    const char* data = nullptr;
    size_t size = 0;
    uint32_t member = 0;
    bool makesOtherKeys = false;
  };
  static constexpr size_t kKnownNameBits = 10;
  static constexpr uint32_t kUnknownMember = UINT32_MAX;

  static size_t knownNameSlot(std::string_view name) {
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(name.data()) ^ (uint64_t{name.size()} << 48)) * 0x9e3779b97f4a7c15u;
    return static_cast<size_t>(mixed >> (64 - kKnownNameBits));
  }

  // Surveys the elements of the list beginning if it is one asked for: its key is the asked
  // key (its length is the cheaper test). A list met twice is taken for neither.
  void surveyList(size_t size) {
    for (size_t i = 0; i < lists_.size(); ++i) {
      ElementSurveys& list = lists_[i];
      if (keyLength_ != list.list.size()) continue;
      whole_.assign(prefixText_);
      whole_.append(list.list);
      if (table_.comparePath(key_, whole_) != 0) continue;
      if (met_[i]++ != 0) {
        list.found = false;
        list.elements = {};
        return;
      }
      list.elements.reserve(size);
      surveyed_ = &list;
      surveyedDepth_ = keyLengths_.size();
      spoiled_ = false;
      return;
    }
  }

  // An element's counts are those of its events: its keys, less the element's own key, are
  // those it has alone.
  void endElement() {
    if (!elementOpen_) return;
    AcceptedProductSurvey alone;
    alone.treeBytes = survey_.treeBytes - elementStart_.treeBytes;
    alone.fields = survey_.fields - elementStart_.fields;
    alone.keyBytes = survey_.keyBytes - elementStart_.keyBytes - alone.fields * elementKey_;
    surveyed_->elements.push_back(alone);
    elementOpen_ = false;
  }

  void startElement(size_t index) {
    endElement();
    spoiled_ = spoiled_ || index != surveyed_->elements.size();
    elementStart_ = survey_;
    elementKey_ = keyLength_;
    elementOpen_ = true;
  }

  void endSurveyedList() {
    endElement();
    surveyed_->found = !spoiled_;
    if (spoiled_) surveyed_->elements = {};
    surveyed_ = nullptr;
  }

  // Whether the keys made so far are within what the budget allows so far; once they are not,
  // no more rows are made.
  bool allowed() {
    if (budget_ != nullptr &&
        !budget_->allows(survey_.treeBytes, survey_.keyBytes + survey_.fields * static_cast<uint64_t>(prefix_))) {
      making_ = false;
    }
    return making_;
  }

  uint32_t valueID(const Scalar& value) {
    if (value.kind == Json::Kind::String) {
      const uint32_t held = table_.internValidValue(value.text);
      if (held != FieldTable::kInvalidValue) return held;
    }
    scalar_.clear();
    appendScalarText(scalar_, value);
    return table_.internValue(scalar_);
  }

  void makeRow(FieldTable::Row row) {
    table_.appendRow(row);
    rowBlocks_.push_back(layout_.currentBlock());
  }

  void open() { frames_.push_back(Frame{key_, values_.size()}); }
  void close() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    // Only a list of scalars holds values.
    if (values_.size() != frame.valuesFrom) values_.resize(frame.valuesFrom);
    key_ = frame.key;
  }

  // Unifies the repeated keys of the product's rows (from `start`), looking only below the
  // objects told their keys may repeat: two keys of one text are both below such an object.
  template <typename FirstOf>
  bool unifyWhereRepeatable(const ProductLayout& layout, uint32_t start, const FirstOf& firstOf) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const ProductLayout::Repeatable& object : layout.repeatable) {
      const uint32_t first = firstOf(object.holder);
      if (first != ProductLayout::kDropped && object.rows > 1) ranges.emplace_back(start + first, start + first + object.rows);
    }
    std::sort(ranges.begin(), ranges.end());
    bool repeated = false;
    for (size_t i = 0; i < ranges.size();) {
      // Objects nest: the rows of one held by another are looked at once.
      auto [begin, end] = ranges[i];
      for (++i; i < ranges.size() && ranges[i].first < end; ++i) end = std::max(end, ranges[i].second);
      repeated = unifyRepeatedKeys(table_, begin, end) || repeated;
    }
    return repeated;
  }

  // Merges rows [first, end) where the runs starting at `starts` (from `first`) meet out of order.
  void mergeIfOutOfOrder(uint32_t first, uint32_t end, std::span<const uint32_t> starts) {
    mergeRowsIfOutOfOrder(table_, first, end, starts, first);
  }

  FieldTable& table_;
  // The key of the value the next event is about.
  uint32_t key_;
  std::string member_;
  const size_t prefix_;
  const FlattenBudget* budget_;
  LayoutBuilder layout_;
  AcceptedProductSurvey survey_;
  // The key length the survey counts for the value the next event is about, and for each open
  // object or list.
  uint64_t keyLength_ = 0;
  std::vector<uint64_t> keyLengths_{0};
  bool scalarList_ = false;
  bool making_ = true;
  // The lists whose elements are surveyed and how often each was met; the one open (its depth
  // in keyLengths_), whether its elements came out of order, and the counts and key length at
  // its element open.
  std::string_view prefixText_;
  std::span<ElementSurveys> lists_;
  std::vector<uint8_t> met_;
  std::string whole_;
  ElementSurveys* surveyed_ = nullptr;
  size_t surveyedDepth_ = 0;
  bool spoiled_ = false;
  AcceptedProductSurvey elementStart_;
  uint64_t elementKey_ = 0;
  bool elementOpen_ = false;
  std::vector<Frame> frames_;
  std::vector<base::SharedText> values_;
  // The product's rows are made at the end of the table from row start_ on, in the order of the
  // events; for each, the member or element it is the value of, until place() puts them in order.
  uint32_t start_;
  std::vector<uint32_t> rowBlocks_;
  std::string scalar_;
  // The names met, by address and length (one slot each, a later name taking it over), and
  // the member of each element position.
  std::vector<KnownName> knownNames_ = std::vector<KnownName>(size_t{1} << kKnownNameBits);
  // The names met as written, by their bytes (one slot each, a later name taking it over).
  std::vector<KnownName> namesByText_ = std::vector<KnownName>(size_t{1} << kKnownNameBits);
  std::vector<uint32_t> elementMembers_;
};

// The events of a tree in the order the encoder meets them: members by name (of a name written
// twice only the last), elements by position. A float the encoder refuses fails at the first
// met in this order.
void writeJsonInEncoderOrder(const Json& value, base::RecordWriter& writer) {
  switch (value.kind()) {
    case Json::Kind::Null: writer.null(); return;
    case Json::Kind::Object: {
      std::vector<std::pair<std::string, const Json*>> members;
      for (const auto& [name, child] : value.asObject()) {
        std::string decoded;
        appendValidUTF8(decoded, name);
        members.emplace_back(std::move(decoded), &child);
      }
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      writer.beginObject();
      for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        writer.member(members[i].first);
        writeJsonInEncoderOrder(*members[i].second, writer);
      }
      writer.endObject();
      return;
    }
    case Json::Kind::Array: {
      const base::JsonArray& list = value.asArray();
      bool scalars = true;
      for (const Json& element : list) {
        scalars = scalars && element.kind() != Json::Kind::Array && element.kind() != Json::Kind::Object;
      }
      writer.beginList(list.size(), scalars);
      for (size_t i = 0; i < list.size(); ++i) {
        writer.element(i);
        writeJsonInEncoderOrder(list[i], writer);
      }
      writer.endList();
      return;
    }
    default: writer.scalar(scalarOf(value)); return;
  }
}

bool isBlank(std::string_view text) { return base::trimSpace(text).empty(); }

}  // namespace

std::string semanticScalarString(const base::Json& value) {
  std::string out;
  appendScalarText(out, scalarOf(value));
  return out;
}

AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product) {
  SurveyWriter survey;
  base::writeJsonEvents(product, survey);
  return survey.survey();
}

AcceptedProductSurvey surveyProduct(const ProductSource& product) {
  SurveyWriter survey;
  product.write(survey);
  return survey.survey();
}

namespace {

// Flattens a product whose survey is known, from the events `writeEvents` gives, laid out by
// `layout` from a walk of the same events.
base::Result<ProductRows> flattenSurveyed(FieldTable& table, std::string_view prefix,
                                          const AcceptedProductSurvey& survey, FlattenBudget* budget,
                                          const std::function<ProductLayout()>& layout,
                                          const std::function<void(base::RecordWriter&)>& writeEvents) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  if (budget != nullptr && !budget->spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
    return base::errorf("semantic fields under %q are too large after flattening", key);
  }
  const ProductLayout places = layout();
  const size_t start = table.rows().size();
  table.resizeRows(start + places.rows);
  RowWriter writer(table, key, places, static_cast<uint32_t>(start));
  writeEvents(writer);
  if (!writer.status().ok()) {
    table.truncateRows(start);
    return writer.status().error();
  }
  const auto end = static_cast<uint32_t>(table.rows().size());
  return ProductRows{static_cast<uint32_t>(start), end, unifyRepeatedKeys(table, static_cast<uint32_t>(start), end)};
}

// Flattens a tree from its events in the encoder's order.
base::Result<ProductRows> flattenTree(FieldTable& table, std::string_view prefix, const Json& product,
                                      const AcceptedProductSurvey& survey, FlattenBudget* budget) {
  auto writeEvents = [&product](base::RecordWriter& writer) { writeJsonInEncoderOrder(product, writer); };
  auto layout = [&writeEvents] {
    LayoutBuilder layout;
    SurveyWriter surveyor(&layout);
    writeEvents(surveyor);
    return layout.done();
  };
  return flattenSurveyed(table, prefix, survey, budget, layout, writeEvents);
}

}  // namespace

base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const base::Json& product,
                                             const AcceptedProductSurvey& survey, FlattenBudget* budget) {
  return flattenTree(table, prefix, product, survey, budget);
}

// Flattened in one walk; a product holding a float the encoder refuses is flattened from its
// tree in the encoder's order, so the failure names the float the encoder meets first.
base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const ProductSource& product,
                                             FlattenBudget* budget, std::span<ElementSurveys> lists) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  ProductWalk walk(table, key, budget, lists);
  product.write(walk);
  const AcceptedProductSurvey& survey = walk.survey();
  if (!walk.made()) {
    // The walk stopped naming keys part way: the lists it found are not to be trusted.
    for (ElementSurveys& list : lists) {
      list.found = false;
      list.elements = {};
    }
  }
  if (survey.nonFinite || !walk.made()) walk.discard();
  if (survey.nonFinite) return flattenTree(table, prefix, product.tree(), survey, budget);
  if (!walk.made()) {
    // The keys outgrew what the budget allowed part way: made again only if the whole is allowed.
    return flattenSurveyed(table, prefix, survey, budget, [&walk] { return walk.layout(); }, product.write);
  }
  if (budget != nullptr && !budget->spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
    walk.discard();
    return base::errorf("semantic fields under %q are too large after flattening", key);
  }
  return walk.place(walk.layout());
}

ProductRows mergeRepeatedRows(FieldTable& table, ProductRows rows) {
  if (!rows.repeated) return rows;
  const FieldTable::Rows& all = table.rows();
  uint32_t kept = rows.begin;
  for (uint32_t i = rows.begin; i < rows.end; ++i) {
    const FieldTable::Row row = all[i];
    if (kept > rows.begin && all[kept - 1].path == row.path) {
      FieldTable::Row first = all[kept - 1];
      const FieldTable::Row before = first;
      if (isBlank(table.value(first.value)) && !isBlank(table.value(row.value))) first.value = row.value;
      if (first.values == 0 && row.values != 0) first.values = row.values;
      if (!(first == before)) table.setRow(kept - 1, first);
      continue;
    }
    if (kept != i) table.copyRow(kept, i);
    ++kept;
  }
  return ProductRows{rows.begin, kept, false};
}

void FieldListBuilder::merge(SemanticFieldList& fields, ProductRows rows, const SharedProof& proof,
                             std::string_view prefix, bool comparePrevious) {
  Pending& pending = pendingOf(fields);
  rows = mergeRepeatedRows(*table_, rows);
  // Sorted, and each key once: the run's keys ascend.
  const SemanticFieldList::Run run{rows.begin, rows.end, proof, true};
  if (rows.begin == rows.end) return;
  if (!mayRepeat(pending, base::trimSpace(prefix), comparePrevious)) {
    pending.runs.push_back(run);
    addKeys(pending, run);
    return;
  }
  // Rare: a product merged twice onto one element takes the general merge.
  std::vector<SemanticField> merged = mergeProjectionSemanticFields(
      SemanticFieldList(table_, pending.runs.view()).toVector(), SemanticFieldList(table_, {run}).toVector());
  pending.runs = appendSemanticFieldRows(*table_, merged);
  if (pending.keys) {
    pending.keys->clear();
    for (const SemanticFieldList::Run& kept : pending.runs) addKeys(pending, kept);
  }
}

void FieldListBuilder::finish() {
  for (Pending& pending : pending_) *pending.fields = SemanticFieldList(table_, pending.runs.view());
  pending_.clear();
  byList_ = IDSlots<ListSlot>();
  table_->dropIndexes();
}

FieldListBuilder::Pending& FieldListBuilder::pendingOf(SemanticFieldList& fields) {
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&fields)) * 0x9e3779b97f4a7c15u;
  const ListSlot fresh{static_cast<uint32_t>(mixed >> 32), static_cast<uint32_t>(pending_.size())};
  auto [at, added] =
      byList_.insert(fresh, [&](const ListSlot& slot) { return pending_[slot.position].fields == &fields; });
  const uint32_t position = at->position;
  if (added) {
    Pending& pending = pending_.emplace_back();
    pending.fields = &fields;
    if (!fields.empty()) {
      pending.runs = appendSemanticFieldRows(*table_, fields.toVector());
      pending.carried = fields.size();
    }
  }
  return pending_[position];
}

std::string_view FieldListBuilder::keyOf(uint32_t row) const {
  return table_->path(table_->rows()[row].path).view();
}

void FieldListBuilder::addKeys(Pending& pending, const SemanticFieldList::Run& run) {
  if (!pending.keys) return;
  for (uint32_t row = run.Begin; row < run.End; ++row) pending.keys->insert(base::trimSpace(keyOf(row)));
}

// Whether an earlier field's trimmed key begins with the product's trimmed prefix.
bool FieldListBuilder::mayRepeat(Pending& pending, std::string_view prefix, bool comparePrevious) {
  ++pending.products;
  auto beginsWith = [prefix, this](uint32_t row) { return base::trimSpace(keyOf(row)).starts_with(prefix); };
  if (!comparePrevious) {
    size_t seen = 0;
    for (const SemanticFieldList::Run& run : pending.runs) {
      for (uint32_t row = run.Begin; row < run.End && seen < pending.carried; ++row, ++seen) {
        if (beginsWith(row)) return true;
      }
    }
    return false;
  }
  if (pending.products == 2 && !pending.keys) {
    pending.keys = std::make_unique<std::set<std::string_view>>();
    for (const SemanticFieldList::Run& run : pending.runs) addKeys(pending, run);
  }
  if (pending.keys) {
    auto it = pending.keys->lower_bound(prefix);
    return it != pending.keys->end() && it->starts_with(prefix);
  }
  for (const SemanticFieldList::Run& run : pending.runs) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      if (beginsWith(row)) return true;
    }
  }
  return false;
}

base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof) {
  auto table = std::make_shared<FieldTable>();
  VORN_TRY(ProductRows rows, flattenProductRows(*table, prefix, product, surveyAcceptedProduct(product)));
  return SemanticFieldList(table, {SemanticFieldList::Run{rows.begin, rows.end, proof}}).toVector();
}

}  // namespace vorn::projection
