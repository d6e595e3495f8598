#ifndef VORN_BASE_VALUE_H_
#define VORN_BASE_VALUE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/slot_table.h"

namespace vorn::base {

class Value;

/// A date or date-time decoded from an unquoted scalar.
struct Time {
  enum class Zone : uint8_t { None, UTC, Offset };  ///< none written, "Z", or "+hh:mm"
  int32_t year = 0;
  uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;
  bool dateOnly = false;
  Zone zone = Zone::None;
  int32_t offsetSeconds = 0;  ///< east of UTC, when zone is Offset
  friend bool operator==(const Time&, const Time&) = default;
};

/// A list of decoded values, in document order.
using List = std::vector<Value>;

/// A mapping with text keys. Entries keep document order; lookups go through a hashed key
/// index (linear search while small), and `sorted()` gives the byte-order walk the
/// contract's keyed forms need.
class Mapping {
 public:
  using Entry = std::pair<std::string, Value>;

  Mapping() = default;
  Mapping(const Mapping& other);
  Mapping& operator=(const Mapping& other);
  Mapping(Mapping&&) noexcept = default;
  Mapping& operator=(Mapping&&) noexcept = default;
  ~Mapping() = default;
  /// Takes entries whose keys are already known to be distinct (a decoder that checked them,
  /// entries taken from another mapping), sparing the per-key duplicate search.
  static Mapping fromDistinct(std::vector<Entry> entries);

  size_t size() const;
  bool empty() const;
  /// Makes room for `n` entries ahead of a bulk build.
  void reserve(size_t n);

  /// The value under `key`, or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  /// Appends a new entry, or replaces the value of an existing key in place (keeping its
  /// position). Returns false when the key already existed.
  bool set(std::string key, Value value);
  /// Appends only when the key is new; returns whether it was inserted.
  bool insertIfAbsent(std::string key, Value value);
  /// Removes a key; returns whether it was present.
  bool erase(std::string_view key);

  /// Pointers to entries in byte order of their keys. The few of a small mapping are held in
  /// place, so walking one in key order allocates nothing.
  class SortedEntries {
   public:
    const Entry* const* begin() const { return data(); }
    const Entry* const* end() const { return data() + size_; }
    size_t size() const { return size_; }
    const Entry* operator[](size_t i) const { return data()[i]; }

   private:
    friend class Mapping;
    static constexpr size_t kInPlace = 8;
    const Entry* const* data() const { return size_ <= kInPlace ? inPlace_ : spilled_.data(); }
    const Entry* inPlace_[kInPlace] = {};
    std::vector<const Entry*> spilled_;
    size_t size_ = 0;
  };

  /// Entries in document (insertion) order.
  const std::vector<Entry>& entries() const { return entries_; }
  /// Entries in byte order of their keys.
  SortedEntries sorted() const;
  /// Moves the entries out in document order, leaving the mapping empty.
  std::vector<Entry> takeEntries();
  /// The value of the entry at document position `i` (< size()), for in-place rewrites.
  Value& valueAt(size_t i);

  friend bool operator==(const Mapping& a, const Mapping& b);

 private:
  // A slot of the key index: part of the key's hash and the entry's position.
  struct KeySlot {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    uint32_t position = npos;
  };
  using KeyIndex = SlotTable<KeySlot>;

  size_t position(std::string_view key) const;  // entries_ position, or npos
  bool keysDistinct() const;
  void rebuildIndex();
  void indexEntry(size_t pos);
  std::vector<Entry> entries_;
  // The entries' positions by key, absent while the mapping is small enough for a linear search:
  // inserts and lookups stay O(1) in mappings of any size, so building a mapping key by key
  // never turns quadratic. Held apart, so that every decoded value stays small.
  std::unique_ptr<KeyIndex> index_;
};

/// A mapping from text to text, in byte order of keys.
using StringMap = std::vector<std::pair<std::string, std::string>>;

/// A mapping whose keys are not all text; kept exactly as decoded, in document order.
using AnyMap = std::vector<std::pair<Value, Value>>;

/// Big unsigned integers: above the signed 64-bit range.
struct Uint {
  uint64_t v;
  friend bool operator==(const Uint&, const Uint&) = default;
};

/// One decoded contract value.
class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, Uint, Float, String, Time, List, Map, StringMap, AnyMap };

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT
  Value(bool b) : v_(b) {}  // NOLINT
  Value(int64_t i) : v_(i) {}  // NOLINT
  Value(int i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  Value(Uint u) : v_(u) {}  // NOLINT
  Value(double d) : v_(d) {}  // NOLINT
  Value(std::string s) : v_(std::move(s)) {}  // NOLINT
  Value(const char* s) : v_(std::in_place_type<std::string>, s) {}  // NOLINT
  Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}  // NOLINT
  Value(Time t) : v_(t) {}  // NOLINT
  // A finished collection moves straight into the value: taking it by value would cost a
  // second move and a temporary to destroy for every list and mapping a document holds.
  Value(const List& l) : v_(l) {}  // NOLINT
  Value(List&& l) : v_(std::move(l)) {}  // NOLINT
  Value(const Mapping& m) : v_(m) {}  // NOLINT
  Value(Mapping&& m) : v_(std::move(m)) {}  // NOLINT
  Value(StringMap m) : v_(std::move(m)) {}  // NOLINT
  Value(AnyMap m) : v_(std::move(m)) {}  // NOLINT

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isUint() const { return kind() == Kind::Uint; }
  bool isFloat() const { return kind() == Kind::Float; }
  bool isString() const { return kind() == Kind::String; }
  bool isTime() const { return kind() == Kind::Time; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  bool isStringMap() const { return kind() == Kind::StringMap; }
  bool isAnyMap() const { return kind() == Kind::AnyMap; }

  bool asBool() const { return std::get<bool>(v_); }
  int64_t asInt() const { return std::get<int64_t>(v_); }
  uint64_t asUint() const { return std::get<Uint>(v_).v; }
  double asFloat() const { return std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const Time& asTime() const { return std::get<Time>(v_); }
  const List& asList() const { return std::get<List>(v_); }
  List& asList() { return std::get<List>(v_); }
  const Mapping& asMap() const { return std::get<Mapping>(v_); }
  Mapping& asMap() { return std::get<Mapping>(v_); }
  const StringMap& asStringMap() const { return std::get<StringMap>(v_); }
  const AnyMap& asAnyMap() const { return std::get<AnyMap>(v_); }

  /// The text if this is text, else nullptr.
  const std::string* stringIf() const { return std::get_if<std::string>(&v_); }
  std::string* stringIf() { return std::get_if<std::string>(&v_); }
  /// The mapping if this is a mapping with text keys, else nullptr.
  const Mapping* mapIf() const { return std::get_if<Mapping>(&v_); }
  Mapping* mapIf() { return std::get_if<Mapping>(&v_); }
  /// The list if this is a list, else nullptr.
  const List* listIf() const { return std::get_if<List>(&v_); }

  /// Deep equality: scalars by kind and value, lists element-wise, text-keyed mappings by
  /// entries in any order.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, int64_t, Uint, double, std::string, Time, List, Mapping,
               StringMap, AnyMap>
      v_;
};

// Defined here, where Value is complete (some compilers instantiate these eagerly).
inline size_t Mapping::size() const { return entries_.size(); }
inline bool Mapping::empty() const { return entries_.empty(); }
inline void Mapping::reserve(size_t n) { entries_.reserve(n); }
inline Value& Mapping::valueAt(size_t i) { return entries_[i].second; }

/// The fixed name of each kind, as "%T" prints it in messages.
std::string_view kindName(Value::Kind kind);
inline std::string_view kindName(const Value& v) { return kindName(v.kind()); }

/// The default text of a value (what "%v" prints): text unchanged, integers in decimal,
/// floats shortest with exponent below 1e-4 or from 1e6, "<nil>", "[a b]", "map[k:v]",
/// "2024-01-15 00:00:00 +0000 UTC".
std::string defaultText(const Value& v);
void appendDefaultText(std::string& out, const Value& v);
/// `defaultText(v)` without white space at either end; text is trimmed where it is rather than
/// copied first.
std::string trimmedDefaultText(const Value& v);

/// Time as RFC 3339 ("2024-01-15T00:00:00Z"), fraction only when not zero; a date alone
/// reads as midnight UTC.
std::string rfc3339(const Time& t);

}  // namespace vorn::base

#endif  // VORN_BASE_VALUE_H_
