#ifndef VORN_BASE_JSON_H_
#define VORN_BASE_JSON_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/value.h"

namespace vorn::base {

class Json;

/// JSON object members in the order they are written: a record's fields in declaration order,
/// a map's keys in byte order (the builders below sort them).
using JsonMembers = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;

/// A JSON tree: what an accepted product encodes to. The same tree is written as bytes (the
/// reflex program hash, compact texts) and flattened into semantic fields, so integers stay
/// exact instead of passing through a float.
class Json {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

  Json() = default;
  Json(std::nullptr_t) {}  // NOLINT
  Json(bool b) : v_(b) {}  // NOLINT
  Json(int i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  Json(int64_t i) : v_(i) {}  // NOLINT
  Json(uint64_t u) : v_(u) {}  // NOLINT
  Json(uint32_t u) : v_(static_cast<uint64_t>(u)) {}  // NOLINT
  Json(double d) : v_(d) {}  // NOLINT
  Json(std::string s) : v_(std::move(s)) {}  // NOLINT
  Json(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  Json(const char* s) : v_(std::string(s)) {}  // NOLINT
  Json(JsonArray a) : v_(std::move(a)) {}  // NOLINT
  Json(JsonMembers m) : v_(std::move(m)) {}  // NOLINT

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool asBool() const { return std::get<bool>(v_); }
  int64_t asInt() const { return std::get<int64_t>(v_); }
  uint64_t asUint() const { return std::get<uint64_t>(v_); }
  double asFloat() const { return std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const JsonArray& asArray() const { return std::get<JsonArray>(v_); }
  JsonArray& asArray() { return std::get<JsonArray>(v_); }
  const JsonMembers& asObject() const { return std::get<JsonMembers>(v_); }
  JsonMembers& asObject() { return std::get<JsonMembers>(v_); }

  friend bool operator==(const Json& a, const Json& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, JsonArray, JsonMembers> v_;
};

/// Writes compact JSON: no white space, members in the order held, "<", ">", "&", U+2028 and
/// U+2029 escaped, invalid UTF-8 as \ufffd. Fails on NaN or an infinity.
Result<std::string> writeJson(const Json& j);
Status appendJson(std::string& out, const Json& j);

/// Appends a JSON string literal (with the escapes above).
void appendJsonString(std::string& out, std::string_view s);

/// Encodes a decoded contract value: mappings with keys sorted by bytes, times as RFC 3339
/// text. Fails for a mapping whose keys are not text, a year outside 0..9999, NaN, infinities.
Result<Json> valueToJson(const Value& v);

/// Builds a record's JSON object field by field, in declaration order. `field` always writes;
/// `optField` leaves out an empty value (empty text, 0, false, absent optional, empty list
/// or map) — the encoder's "omitempty".
class JsonObject {
 public:
  // Most records have several fields: starting at eight skips the first regrowths of every object.
  JsonObject() { members_.reserve(8); }
  JsonObject& field(std::string_view name, Json value) {
    members_.emplace_back(std::string(name), std::move(value));
    return *this;
  }
  template <typename T>
  JsonObject& field(std::string_view name, const T& value) {
    return field(name, toJson(value));
  }
  template <typename T>
  JsonObject& optField(std::string_view name, const T& value) {
    if (!isEmptyValue(value)) field(name, toJson(value));
    return *this;
  }
  /// Writes the fields of an embedded record at this level.
  JsonObject& embed(Json object) {
    for (auto& m : object.asObject()) members_.push_back(std::move(m));
    return *this;
  }
  Json done() { return Json(std::move(members_)); }

  // Conversions of the common field kinds; records provide `Json toJson(const Record&)`.
  static Json toJson(const Json& j) { return j; }
  static Json toJson(const std::string& s) { return Json(s); }
  static Json toJson(bool b) { return Json(b); }
  static Json toJson(int i) { return Json(i); }
  static Json toJson(int64_t i) { return Json(i); }
  static Json toJson(uint32_t u) { return Json(u); }
  static Json toJson(uint64_t u) { return Json(u); }
  static Json toJson(double d) { return Json(d); }
  template <typename T>
  static Json toJson(const std::optional<T>& o) {
    return o ? toJson(*o) : Json();
  }
  template <typename T>
  static Json toJson(const std::vector<T>& list) {
    JsonArray a;
    a.reserve(list.size());
    for (const auto& x : list) a.push_back(toJson(x));
    return Json(std::move(a));
  }
  template <typename V>
  static Json toJson(const std::map<std::string, V>& m) {
    JsonMembers out;  // std::map iterates in byte order already
    out.reserve(m.size());
    for (const auto& [k, v] : m) out.emplace_back(k, toJson(v));
    return Json(std::move(out));
  }
  template <typename T>
  static auto toJson(const T& record) -> decltype(recordToJson(record)) {
    return recordToJson(record);
  }

  static bool isEmptyValue(const std::string& s) { return s.empty(); }
  static bool isEmptyValue(bool b) { return !b; }
  static bool isEmptyValue(int i) { return i == 0; }
  static bool isEmptyValue(int64_t i) { return i == 0; }
  static bool isEmptyValue(uint32_t u) { return u == 0; }
  static bool isEmptyValue(uint64_t u) { return u == 0; }
  static bool isEmptyValue(double d) { return d == 0; }
  template <typename T>
  static bool isEmptyValue(const std::optional<T>& o) { return !o.has_value(); }
  template <typename T>
  static bool isEmptyValue(const std::vector<T>& v) { return v.empty(); }
  template <typename K, typename V>
  static bool isEmptyValue(const std::map<K, V>& m) { return m.empty(); }
  static bool isEmptyValue(const Json& j) {
    switch (j.kind()) {
      case Json::Kind::Null: return true;
      case Json::Kind::Array: return j.asArray().empty();
      case Json::Kind::Object: return j.asObject().empty();
      default: return false;
    }
  }

 private:
  JsonMembers members_;
};

}  // namespace vorn::base

#endif  // VORN_BASE_JSON_H_
