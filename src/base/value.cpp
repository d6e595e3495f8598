/*
 * Implements a dynamically typed value: equality, an insertion-ordered string-keyed mapping, and
 * the rendering of values and times as text. Mapping keeps its entries in a vector and looks keys
 * up by linear search while small; once past a limit it adds a hash index of positions, which the
 * methods that change entries must keep in step. Equality ignores the order of entries in mappings
 * but not in lists. Rendering appends to one output string, recursing into containers and sorting
 * mapping keys, so that insertion order does not show when keys are distinct strings.
 */
#include "base/value.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "base/format.h"
#include "base/text.h"
#include "base/text_hash.h"

namespace vorn::base {

namespace {

// What position() returns for an absent key; callers test for it before they index entries_.
constexpr size_t kNpos = static_cast<size_t>(-1);
// Below this many entries a linear search beats hashing.
constexpr size_t kLinearLimit = 8;

// The hash only picks slots in the index. Entry order comes from the vector, so a change of hash
// function changes no output.
size_t hashKey(std::string_view key) { return hashText(key); }

// The width is a minimum: 7 at width 2 gives "07", while 12345 at width 4 keeps all five digits.
// Digits are produced lowest first into the buffer, which easily holds the ten of a uint32_t, and
// are then copied out backwards.
void appendPadded(std::string& out, uint32_t v, int width) {
  char buf[16];
  int n = 0;
  // The body runs at least once, so zero still yields a digit.
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buf[--n]);
}

void appendYear(std::string& out, int32_t year) {
  if (year < 0) {
    out.push_back('-');
    // Widened to 64 bits before the sign is flipped, because the lowest int32_t has no positive
    // counterpart in 32 bits. Year -5 prints as "-0005".
    appendPadded(out, static_cast<uint32_t>(-static_cast<int64_t>(year)), 4);
  } else {
    appendPadded(out, static_cast<uint32_t>(year), 4);
  }
}

// ".5", ".000001": the fraction of a second without trailing zeros; nothing when zero.
void appendFraction(std::string& out, uint32_t nanos) {
  if (nanos == 0) return;
  char digits[9];
  // All nine places are filled first so that leading zeros survive: 1000 becomes 000001000, then
  // ".000001" once the tail is cut. The value must be below 1,000,000,000, as higher digits have
  // no place.
  for (int i = 8; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + nanos % 10);
    nanos /= 10;
  }
  int len = 9;
  while (len > 0 && digits[len - 1] == '0') --len;
  out.push_back('.');
  out.append(digits, static_cast<size_t>(len));
}

// A time with no zone written counts as UTC, and so does an explicit offset of zero.
bool isUtc(const Time& t) { return t.zone != Time::Zone::Offset || t.offsetSeconds == 0; }

void appendDateTime(std::string& out, const Time& t, char separator) {
  appendYear(out, t.year);
  out.push_back('-');
  appendPadded(out, t.month, 2);
  out.push_back('-');
  appendPadded(out, t.day, 2);
  out.push_back(separator);
  // A date alone prints as midnight, whatever the time fields hold, and without a fraction.
  if (t.dateOnly) {
    out.append("00:00:00");
    return;
  }
  appendPadded(out, t.hour, 2);
  out.push_back(':');
  appendPadded(out, t.minute, 2);
  out.push_back(':');
  appendPadded(out, t.second, 2);
  appendFraction(out, t.nanos);
}

// "+0100" (withColon false) or "+01:00".
void appendOffset(std::string& out, int32_t offsetSeconds, bool withColon) {
  // The sign is taken from the whole minutes and the rest is done on the magnitude, so that hours
  // and minutes do not each carry one: -19800 seconds is -330 minutes and prints "-0530". Seconds
  // beyond a whole minute are dropped.
  int32_t minutes = offsetSeconds / 60;
  if (minutes < 0) {
    out.push_back('-');
    minutes = -minutes;
  } else {
    out.push_back('+');
  }
  appendPadded(out, static_cast<uint32_t>(minutes / 60), 2);
  if (withColon) out.push_back(':');
  appendPadded(out, static_cast<uint32_t>(minutes % 60), 2);
}

void appendTimeText(std::string& out, const Time& t) {
  appendDateTime(out, t, ' ');
  if (isUtc(t)) {
    out.append(" +0000 UTC");
    return;
  }
  // A fixed offset without a zone name prints the offset where the name would stand.
  out.push_back(' ');
  appendOffset(out, t.offsetSeconds, false);
  out.push_back(' ');
  appendOffset(out, t.offsetSeconds, false);
}

bool isNumeric(const Value& v) { return v.isInt() || v.isUint() || v.isFloat(); }

// Orders two numeric keys by value; NaN sorts before every number.
int compareNumeric(const Value& a, const Value& b) {
  auto asLong = [](const Value& v) -> long double {
    if (v.isInt()) return static_cast<long double>(v.asInt());
    if (v.isUint()) return static_cast<long double>(v.asUint());
    return static_cast<long double>(v.asFloat());
  };
  const bool aNan = a.isFloat() && std::isnan(a.asFloat());
  const bool bNan = b.isFloat() && std::isnan(b.asFloat());
  // NaN has to be settled first. Its comparisons are all false, so it would otherwise look equal
  // to every number and break the strict ordering the sort depends on.
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? -1 : 1);
  if (a.isInt() && b.isInt()) return a.asInt() < b.asInt() ? -1 : (a.asInt() > b.asInt() ? 1 : 0);
  if (a.isUint() && b.isUint()) return a.asUint() < b.asUint() ? -1 : (a.asUint() > b.asUint() ? 1 : 0);
  // 80-bit long double holds every 64-bit integer exactly.
  const long double x = asLong(a), y = asLong(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Keys of a mapping with keys of any kind, in the order their default text prints them:
// numeric keys ascending by value, then every other key by its default text in byte order;
// equal keys keep document order.
std::vector<size_t> anyMapOrder(const AnyMap& m, std::vector<std::string>& texts) {
  texts.resize(m.size());
  // Rendered once up front, since the comparison may look at a key many times. The texts stay in
  // document order, so callers index them through the returned order.
  for (size_t i = 0; i < m.size(); ++i) texts[i] = defaultText(m[i].first);
  std::vector<size_t> order(m.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Value& ka = m[a].first;
    const Value& kb = m[b].first;
    const bool na = isNumeric(ka), nb = isNumeric(kb);
    // When only one side is numeric it goes first; this also keeps numbers and texts from ever
    // being compared with each other.
    if (na != nb) return na;
    if (na) return compareNumeric(ka, kb) < 0;
    return texts[a] < texts[b];
  });
  return order;
}

bool stringMapsEqual(const StringMap& a, const StringMap& b) {
  if (a.size() != b.size()) return false;
  // Maps in the same order match here and avoid the sorting below.
  if (a == b) return true;
  auto sortedCopy = [](const StringMap& m) {
    std::vector<const std::pair<std::string, std::string>*> out;
    out.reserve(m.size());
    for (const auto& e : m) out.push_back(&e);
    // Sorts by key and then value, so entries that repeat a key still line up whatever order they
    // came in.
    std::sort(out.begin(), out.end(), [](auto* x, auto* y) { return *x < *y; });
    return out;
  };
  auto x = sortedCopy(a), y = sortedCopy(b);
  for (size_t i = 0; i < x.size(); ++i) {
    if (*x[i] != *y[i]) return false;
  }
  return true;
}

// A byte string that equal scalar keys share and unequal ones do not; used to match the
// entries of two mappings with keys of any kind without a quadratic search.
std::string keyCode(const Value& v) {
  // The leading kind byte keeps the integer 1 and the string "1" apart, whose remaining bytes are
  // the same.
  std::string out(1, static_cast<char>(v.kind()));
  switch (v.kind()) {
    case Value::Kind::Null:
      break;
    case Value::Kind::Bool:
      out.push_back(v.asBool() ? '1' : '0');
      break;
    case Value::Kind::Int:
      appendInt(out, v.asInt());
      break;
    case Value::Kind::Uint:
      appendUint(out, v.asUint());
      break;
    case Value::Kind::Float: {
      char bits[sizeof(double)];
      double d = v.asFloat();
      std::memcpy(bits, &d, sizeof d);
      out.append(bits, sizeof bits);
      break;
    }
    case Value::Kind::String:
      out.append(v.asString());
      break;
    default:
      appendDefaultText(out, v);
      break;
  }
  return out;
}

bool anyMapsEqual(const AnyMap& a, const AnyMap& b) {
  if (a.size() != b.size()) return false;
  auto coded = [](const AnyMap& m) {
    std::vector<std::pair<std::string, size_t>> out;
    out.reserve(m.size());
    for (size_t i = 0; i < m.size(); ++i) out.emplace_back(keyCode(m[i].first), i);
    // Sorting both sides by code brings matching keys to the same place; equal codes fall back on
    // document position.
    std::sort(out.begin(), out.end());
    return out;
  };
  auto x = coded(a), y = coded(b);
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].first != y[i].first) return false;
    const auto& ea = a[x[i].second];
    const auto& eb = b[y[i].second];
    // A shared code only pairs the entries, so keys and values are still compared. Unlike keys can
    // share a code: a list of the one string "a b" and a list of "a" and "b" both render as [a b].
    if (!(ea.first == eb.first) || !(ea.second == eb.second)) return false;
  }
  return true;
}

}  // namespace

// ---- Mapping ----

Mapping Mapping::fromDistinct(std::vector<Entry> entries) {
  Mapping m;
  m.entries_ = std::move(entries);
  m.rebuildIndex();
  // Distinct keys are the caller's duty. Building the index compares no keys, and this check
  // vanishes when NDEBUG is defined.
  assert(m.keysDistinct());
  return m;
}

bool Mapping::keysDistinct() const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // A repeated key resolves to a single position, so at least one of its copies finds an index
    // other than its own.
    if (position(entries_[i].first) != i) return false;
  }
  return true;
}

// The index can be copied as it is because its slots hold positions rather than pointers, and
// positions mean the same in the copied vector.
Mapping::Mapping(const Mapping& other)
    : entries_(other.entries_), index_(other.index_ ? std::make_unique<KeyIndex>(*other.index_) : nullptr) {}

Mapping& Mapping::operator=(const Mapping& other) {
  // The copy is complete before anything here is replaced, so a failed allocation leaves this
  // mapping intact, and `other` may even live inside one of its values.
  if (this != &other) *this = Mapping(other);
  return *this;
}

size_t Mapping::position(std::string_view key) const {
  if (!index_) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (sameText(entries_[i].first, key)) return i;
    }
    return kNpos;
  }
  // Different keys can share a hash, so each candidate slot is confirmed against the key text in
  // entries_.
  const KeySlot* slot =
      index_->find(hashKey(key), [&](const KeySlot& s) { return sameText(entries_[s.position].first, key); });
  return slot == nullptr ? kNpos : slot->position;
}

// Indexes the entry at `pos`, whose key differs from every other: no key is compared.
void Mapping::indexEntry(size_t pos) {
  // Needs index_ to exist and the entry to be in entries_ already. Slots store the position in 32
  // bits, which bounds the number of entries an index can address.
  index_->insert(KeySlot{static_cast<uint32_t>(hashKey(entries_[pos].first)), static_cast<uint32_t>(pos)},
                 [](const KeySlot&) { return false; });
}

void Mapping::rebuildIndex() {
  index_.reset();
  // Eight entries or fewer go without an index, and position() takes a null index_ as the signal
  // to search linearly.
  if (entries_.size() <= kLinearLimit) return;
  index_ = std::make_unique<KeyIndex>();
  index_->reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) indexEntry(i);
}

const Value* Mapping::find(std::string_view key) const {
  size_t p = position(key);
  return p == kNpos ? nullptr : &entries_[p].second;
}

// The pointer goes into the entry vector, so adding or erasing an entry can invalidate it.
Value* Mapping::find(std::string_view key) {
  size_t p = position(key);
  return p == kNpos ? nullptr : &entries_[p].second;
}

// An existing key keeps its place in the order and only its value changes. The result is true only
// when an entry was added.
bool Mapping::set(std::string key, Value value) {
  size_t p = position(key);
  if (p != kNpos) {
    entries_[p].second = std::move(value);
    return false;
  }
  return insertIfAbsent(std::move(key), std::move(value));
}

bool Mapping::insertIfAbsent(std::string key, Value value) {
  if (position(key) != kNpos) return false;
  // The entry goes in before indexing because indexEntry reads the key from entries_. The ninth
  // entry is the one that first builds the index, which then covers all nine.
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) {
    indexEntry(entries_.size() - 1);
  } else if (entries_.size() > kLinearLimit) {
    rebuildIndex();
  }
  return true;
}

bool Mapping::erase(std::string_view key) {
  size_t p = position(key);
  if (p == kNpos) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(p));
  // Every entry after the erased one has moved down by one, so stored positions are stale. The
  // rebuild also drops the index when the count falls back to eight.
  rebuildIndex();
  return true;
}

Mapping::SortedEntries Mapping::sorted() const {
  SortedEntries out;
  out.size_ = entries_.size();
  // Small mappings sort their pointers inside the result and allocate nothing. The pointers refer
  // to entries_, so the result is good only until the mapping changes.
  const Entry** first = out.inPlace_;
  if (out.size_ > SortedEntries::kInPlace) {
    out.spilled_.resize(out.size_);
    first = out.spilled_.data();
  }
  for (size_t i = 0; i < entries_.size(); ++i) first[i] = &entries_[i];
  std::sort(first, first + out.size_, [](const Entry* a, const Entry* b) { return a->first < b->first; });
  return out;
}

std::vector<Mapping::Entry> Mapping::takeEntries() {
  std::vector<Entry> out = std::move(entries_);
  entries_.clear();
  // The index must go along with the entries, or position() would follow slots to entries that are
  // gone.
  index_.reset();
  return out;
}

bool operator==(const Mapping& a, const Mapping& b) {
  if (a.size() != b.size()) return false;
  // One direction is enough: with equal sizes and distinct keys, finding each key of `a` in `b`
  // leaves none over in `b`.
  for (const auto& [key, value] : a.entries_) {
    const Value* other = b.find(key);
    if (other == nullptr || !(*other == value)) return false;
  }
  return true;
}

// ---- Value ----

bool operator==(const Value& a, const Value& b) {
  // No conversion between kinds: the integer 1, the unsigned 1 and the float 1.0 are three unequal
  // values.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.asBool() == b.asBool();
    case Value::Kind::Int:
      return a.asInt() == b.asInt();
    case Value::Kind::Uint:
      return a.asUint() == b.asUint();
    case Value::Kind::Float:
      return a.asFloat() == b.asFloat();
    case Value::Kind::String:
      return a.asString() == b.asString();
    case Value::Kind::Time:
      return a.asTime() == b.asTime();
    case Value::Kind::List: {
      const List& x = a.asList();
      const List& y = b.asList();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] == y[i])) return false;
      }
      return true;
    }
    case Value::Kind::Map:
      return a.asMap() == b.asMap();
    case Value::Kind::StringMap:
      return stringMapsEqual(a.asStringMap(), b.asStringMap());
    case Value::Kind::AnyMap:
      return anyMapsEqual(a.asAnyMap(), b.asAnyMap());
  }
  return false;
}

// The names follow Go's spelling of the corresponding types, including the space in "interface
// {}".
std::string_view kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "<nil>";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "int";
    case Value::Kind::Uint: return "uint64";
    case Value::Kind::Float: return "float64";
    case Value::Kind::String: return "string";
    case Value::Kind::Time: return "time.Time";
    case Value::Kind::List: return "[]interface {}";
    case Value::Kind::Map: return "map[string]interface {}";
    case Value::Kind::StringMap: return "map[string]string";
    case Value::Kind::AnyMap: return "map[interface {}]interface {}";
  }
  return "unknown";
}

std::string defaultText(const Value& v) {
  if (const std::string* s = v.stringIf()) return *s;
  std::string out;
  appendDefaultText(out, v);
  return out;
}

std::string trimmedDefaultText(const Value& v) {
  if (const std::string* s = v.stringIf()) return std::string(trimSpace(*s));
  // The string is built within the statement because the temporary text dies at its end; a view
  // kept beyond that would dangle.
  return std::string(trimSpace(defaultText(v)));
}

// Strings are written without quotes or escapes, so the text cannot be parsed back. A list of 1,
// "x" and null gives "[1 x <nil>]", and a map with b set to 1 and a to 2 gives "map[a:2 b:1]".
void appendDefaultText(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out.append("<nil>");
      return;
    case Value::Kind::Bool:
      out.append(v.asBool() ? "true" : "false");
      return;
    case Value::Kind::Int:
      appendInt(out, v.asInt());
      return;
    case Value::Kind::Uint:
      appendUint(out, v.asUint());
      return;
    case Value::Kind::Float:
      appendFloatDefault(out, v.asFloat());
      return;
    case Value::Kind::String:
      out.append(v.asString());
      return;
    case Value::Kind::Time:
      appendTimeText(out, v.asTime());
      return;
    case Value::Kind::List: {
      out.push_back('[');
      bool first = true;
      for (const Value& e : v.asList()) {
        if (!first) out.push_back(' ');
        first = false;
        appendDefaultText(out, e);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::Map: {
      out.append("map[");
      bool first = true;
      for (const Mapping::Entry* e : v.asMap().sorted()) {
        if (!first) out.push_back(' ');
        first = false;
        out.append(e->first);
        out.push_back(':');
        appendDefaultText(out, e->second);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::StringMap: {
      const StringMap& m = v.asStringMap();
      std::vector<const std::pair<std::string, std::string>*> order;
      order.reserve(m.size());
      for (const auto& e : m) order.push_back(&e);
      // The stable sort keeps entries that share a key in document order, so the text is the same
      // on every run.
      std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
      out.append("map[");
      for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out.append(order[i]->first);
        out.push_back(':');
        out.append(order[i]->second);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::AnyMap: {
      const AnyMap& m = v.asAnyMap();
      std::vector<std::string> keyTexts;
      // Numeric keys are ordered by value, so 2 comes before 10, where ordering by text would put
      // 10 first.
      std::vector<size_t> order = anyMapOrder(m, keyTexts);
      out.append("map[");
      for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out.append(keyTexts[order[i]]);
        out.push_back(':');
        appendDefaultText(out, m[order[i]].second);
      }
      out.push_back(']');
      return;
    }
  }
}

// A time without a zone ends in Z, like UTC itself. Half a second past 03:04:05 at one hour east
// ends in "T03:04:05.5+01:00", and a date alone in "T00:00:00" plus its zone.
std::string rfc3339(const Time& t) {
  std::string out;
  out.reserve(32);
  appendDateTime(out, t, 'T');
  if (isUtc(t)) {
    out.push_back('Z');
  } else {
    appendOffset(out, t.offsetSeconds, true);
  }
  return out;
}

}  // namespace vorn::base
