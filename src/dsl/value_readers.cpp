/*
 * Reads typed values out of loosely typed mappings, mostly by trying a list of alternative keys in
 * order. The getters differ in what makes them move on to the next key: getString wants a text,
 * getInt and getBool skip kinds they cannot read, and getOptionalBool lets the first key present
 * decide and reports an error if it is unusable. A null mapping reads as one without keys, because
 * lookups go through one helper. The remaining functions convert single lists, mappings and texts.
 */
#include "dsl/value_readers.h"

#include <cmath>
#include <limits>

#include "base/format.h"
#include "base/text.h"

namespace vorn::dsl {

using base::Mapping;
using base::Value;

namespace {

const Value* lookup(const Mapping* m, std::string_view key) {
  return m == nullptr ? nullptr : m->find(key);
}

// Truncates toward zero; what a 64-bit integer cannot hold reads as its smallest value.
int64_t floatToInt(double d) {
  // 2^63 is exact as a double, but the largest 64-bit integer, 2^63 - 1, is not. Hence the upper
  // test excludes the bound itself while -2^63 is let through. Casting a NaN or a number outside
  // the range would be undefined behaviour.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isnan(d) || d >= kTwo63 || d < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Decimal text with an optional sign; beyond the 64-bit range it reads as the nearest bound,
// and anything else reads as 0.
int64_t textToInt(std::string_view text) {
  text = base::trimSpace(text);
  bool neg = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    neg = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  uint64_t magnitude = 0;
  bool overflow = false;
  // 2^63 is the magnitude of the smallest 64-bit integer, one more than the largest positive one.
  constexpr uint64_t kCap = uint64_t{1} << 63;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // The scan goes on after an overflow because a later character that is no digit must still
    // turn the whole text into 0.
    if (overflow) continue;
    // Tested before multiplying: the cap divided by ten is 922337203685477580, and anything above
    // that passes the cap once multiplied by ten. The check after the addition catches the last
    // digit, so the unsigned arithmetic cannot wrap.
    if (magnitude > kCap / 10) {
      overflow = true;
      continue;
    }
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (magnitude > kCap) overflow = true;
  }
  if (neg) {
    // A magnitude of exactly 2^63 is the smallest value itself, but it does not fit a positive
    // int64_t, so it cannot go through the negation below.
    if (overflow || magnitude >= kCap) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
  }
  if (overflow || magnitude >= kCap) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(magnitude);
}

// Integer, floating number or text as an integer; other kinds have no integer reading.
std::optional<int64_t> intOf(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Int: return v.asInt();
    case Value::Kind::Float: return floatToInt(v.asFloat());
    case Value::Kind::String: return textToInt(v.asString());
    default: return std::nullopt;
  }
}

}  // namespace

// Skips values that are not text. A blank text does end the search, giving an empty result even if
// a later key holds something.
std::string getString(const Mapping* m, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Value* v = lookup(m, key);
    if (v != nullptr && v->isString()) return std::string(base::trimSpace(v->asString()));
  }
  return {};
}

// Takes any value that is not null, so a number or a list is returned as its default text where
// getString would pass it over.
std::string getScalarStringAny(const Mapping* m, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Value* v = lookup(m, key);
    if (v != nullptr && !v->isNull()) return base::trimmedDefaultText(*v);
  }
  return {};
}

int64_t getInt(const Mapping* m, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Value* v = lookup(m, key);
    if (v == nullptr) continue;
    // Text always has an integer reading, so "abc" under the first key gives 0 and later keys are
    // not tried. Null, booleans, lists and mappings are passed over.
    if (auto i = intOf(*v)) return *i;
  }
  return 0;
}

bool getBool(const Mapping* m, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Value* v = lookup(m, key);
    if (v == nullptr) continue;
    switch (v->kind()) {
      case Value::Kind::Bool: return v->asBool();
      case Value::Kind::Int: return v->asInt() != 0;
      case Value::Kind::Float: return v->asFloat() != 0;
      case Value::Kind::String: {
        const std::string t = base::lowerTrim(v->asString());
        // Any other text means false and ends the search; it does not fall through to the next
        // key.
        return t == "true" || t == "yes" || t == "1" || t == "enabled";
      }
      default: break;
    }
  }
  return false;
}

// The strict counterpart of getBool. An empty optional means that none of the keys is present,
// while a null, a number or an unknown word is an error naming the key, so a mistyped setting is
// not taken for false.
base::Result<std::optional<bool>> getOptionalBool(const Mapping* m,
                                                  std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Value* v = lookup(m, key);
    if (v == nullptr) continue;
    switch (v->kind()) {
      case Value::Kind::Null: return base::errorf("%s must be a boolean", key);
      case Value::Kind::Bool: return std::optional<bool>(v->asBool());
      case Value::Kind::String: {
        const std::string t = base::lowerTrim(v->asString());
        if (t == "1" || t == "yes" || t == "true" || t == "enabled") return std::optional<bool>(true);
        if (t == "0" || t == "no" || t == "false" || t == "disabled") {
          return std::optional<bool>(false);
        }
        return base::errorf("%s has invalid boolean value %q", key, v->asString());
      }
      default: return base::errorf("%s must be a boolean; got %T", key, *v);
    }
  }
  return std::optional<bool>();
}

std::vector<std::string> toStringSlice(const base::List& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const Value& element : list) {
    std::string text = base::defaultText(element);
    std::string_view trimmed = base::trimSpace(text);
    // Blank elements are dropped, so the result can be shorter than the list and positions need
    // not match. A null element is kept, as its text "<nil>".
    if (trimmed.empty()) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

// Absent means the value is no list; an empty list gives an empty vector.
std::optional<std::vector<std::string>> toStringSliceAny(const Value* v) {
  if (v == nullptr || !v->isList()) return std::nullopt;
  return toStringSlice(v->asList());
}

std::optional<std::vector<int64_t>> toIntSlice(const Value* v) {
  if (v == nullptr || !v->isList()) return std::nullopt;
  std::vector<int64_t> out;
  out.reserve(v->asList().size());
  for (const Value& element : v->asList()) {
    // Elements without an integer reading are left out, but text that is no number stays in as 0.
    if (auto i = intOf(element)) out.push_back(*i);
  }
  return out;
}

std::optional<std::map<std::string, std::string>> toStringMap(const Value* v) {
  if (v == nullptr) return std::nullopt;
  std::map<std::string, std::string> out;
  if (const Mapping* m = v->mapIf()) {
    for (const auto& [key, value] : m->entries()) out.emplace(key, base::defaultText(value));
  } else if (v->isStringMap()) {
    for (const auto& [key, value] : v->asStringMap()) out.emplace(key, value);
  }
  // An empty mapping is reported as absent, just like a value of another kind. Mappings with keys
  // that are not text also end here, since neither branch above reads them.
  if (out.empty()) return std::nullopt;
  return out;
}

WorkloadKindResult parseWorkloadKind(std::string_view text) {
  using manifest::WorkloadKind;
  const std::string t = base::lowerTrim(text);
  if (t == "lb" || t == "loadbalancer") return {WorkloadKind::LoadBalancer, std::nullopt};
  if (t == "vm") return {WorkloadKind::VM, std::nullopt};
  if (t == "db" || t == "database") return {WorkloadKind::Database, std::nullopt};
  if (t == "gw" || t == "gateway") return {WorkloadKind::Gateway, std::nullopt};
  if (t == "cache") return {WorkloadKind::Cache, std::nullopt};
  if (t == "cluster") return {WorkloadKind::Cluster, std::nullopt};
  if (t == "process") return {WorkloadKind::Process, std::nullopt};
  if (t == "container") return {WorkloadKind::Container, std::nullopt};
  // The message quotes the text as written, not the trimmed lower-case form used for matching.
  return {WorkloadKind::Unspecified, base::errorf("unknown workload kind %q", text)};
}

uint32_t parseUint32(std::string_view text) {
  text = base::trimSpace(text);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value stays far from wrapping. 4294967295 is
    // accepted and 4294967296 gives 0, the same result as for empty or malformed text.
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(value);
}

std::string normalizeTelemetryKind(std::string_view text) {
  // A kind is read twice over in a compile, and is nearly always written lower case already:
  // such text has no capital to lower and, without white space at either end, nothing to trim.
  const bool edges = !text.empty() && static_cast<unsigned char>(text.front()) > ' ' &&
                     static_cast<unsigned char>(text.back()) > ' ';
  if ((text.empty() || edges) && base::isAsciiLowerCaseText(text)) return std::string(text);
  // The trimmed view points into the temporary made by toLower, so it has to be copied into a
  // string within this one expression.
  return std::string(base::trimSpace(base::toLower(text)));
}

// Returns a pointer into the given mapping, valid only as long as that mapping is. A missing key
// and a value that is not a text-keyed mapping both give nullptr.
const Mapping* mapAt(const Mapping* m, std::string_view key) {
  const Value* v = lookup(m, key);
  return v == nullptr ? nullptr : v->mapIf();
}

const base::List* listAt(const Mapping* m, std::string_view key) {
  const Value* v = lookup(m, key);
  return v == nullptr ? nullptr : v->listIf();
}

}  // namespace vorn::dsl
