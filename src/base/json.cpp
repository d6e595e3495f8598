/*
 * Converts decoded values into a JSON tree and writes such a tree as compact text. The conversion
 * settles the order of map keys, so the writer only follows the order it finds. The writer appends
 * to the caller's string and sends both text values and member names through one escaping routine.
 * Either half stops at its first failure and returns the error. Non-finite floats are refused in
 * both, since a tree can also be built without the conversion.
 */
#include "base/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/format.h"
#include "base/text.h"

namespace vorn::base {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

Error unsupportedFloat(double d) {
  std::string text;
  appendFloatDefault(text, d);
  return Error("json: unsupported value: " + text);
}

// Bytes that are written as they are: printable ASCII except the quote, the backslash and the
// three characters that would let the text pass for markup.
constexpr bool plainByte(unsigned char c) {
  // DEL (0x7f) counts as plain. Bytes from 0x80 up do not, which sends them to the UTF-8 decoding
  // in appendJsonString.
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

// The same answer for every byte, looked up: JSON text is written by the megabyte.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = plainByte(static_cast<unsigned char>(c));
  return table;
}();

// The parameter must stay unsigned: a plain char of 0x80 or more can be negative and would index
// before the table.
bool isPlainByte(unsigned char c) { return kPlainBytes[c]; }

// Appends the tree to `out` in one depth-first pass. On failure the text written so far stays in
// `out`; appendJson cuts it off, and writeJson drops its whole buffer. The frames point into the
// tree, so it must not change during the walk.
Status appendJsonValue(std::string& out, const Json& root) {
  // Walk with an explicit stack so a deep tree cannot exhaust the call stack.
  struct Frame {
    const Json* node;
    size_t next;  // the next child to write
  };
  std::vector<Frame> stack;
  // Writes a scalar completely, but for an array or object only the opening bracket, and pushes a
  // frame; the loop below writes the children and the closing bracket.
  auto writeScalarOrOpen = [&](const Json& j) -> Status {
    switch (j.kind()) {
      case Json::Kind::Null:
        out.append("null");
        break;
      case Json::Kind::Bool:
        out.append(j.asBool() ? "true" : "false");
        break;
      case Json::Kind::Int:
        appendInt(out, j.asInt());
        break;
      case Json::Kind::Uint:
        appendUint(out, j.asUint());
        break;
      case Json::Kind::Float:
        if (!std::isfinite(j.asFloat())) return unsupportedFloat(j.asFloat());
        appendFloatJSON(out, j.asFloat());
        break;
      case Json::Kind::String:
        appendJsonString(out, j.asString());
        break;
      case Json::Kind::Array:
        out.push_back('[');
        stack.push_back({&j, 0});
        break;
      case Json::Kind::Object:
        out.push_back('{');
        stack.push_back({&j, 0});
        break;
    }
    return Ok();
  };
  // A scalar root leaves the stack empty, so the loop does not run.
  VORN_CHECK(writeScalarOrOpen(root));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.node->kind() == Json::Kind::Array) {
      const JsonArray& a = top.node->asArray();
      if (top.next == a.size()) {
        out.push_back(']');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) out.push_back(',');
      // The index moves on before the call, because opening a child pushes onto `stack` and may
      // reallocate it, which leaves `top` dangling. `child` refers into the tree and stays valid.
      const Json& child = a[top.next++];
      VORN_CHECK(writeScalarOrOpen(child));
    } else {
      const JsonMembers& m = top.node->asObject();
      if (top.next == m.size()) {
        out.push_back('}');
        stack.pop_back();
        continue;
      }
      if (top.next > 0) out.push_back(',');
      const auto& member = m[top.next++];
      appendJsonString(out, member.first);
      out.push_back(':');
      VORN_CHECK(writeScalarOrOpen(member.second));
    }
  }
  return Ok();
}

JsonMembers sortedMembers(JsonMembers members) {
  // std::string compares its characters as unsigned bytes, so this is byte order; equal keys keep
  // their relative order.
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return members;
}

}  // namespace

// Looks for the first byte that needs attention. If there is none the text is copied whole;
// otherwise the second loop copies plain runs in pieces between the escapes. `s` must not point
// into `out`, which may reallocate as it grows.
void appendJsonString(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isPlainByte(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) {
    // Most text needs no escape: it goes in with its quotes in one step.
    const size_t at = out.size();
    out.resize(at + s.size() + 2);
    char* p = out.data() + at;
    p[0] = '"';
    // memcpy must not be given a null pointer even for zero bytes, and an empty view may hold one.
    if (!s.empty()) std::memcpy(p + 1, s.data(), s.size());
    p[s.size() + 1] = '"';
    return;
  }
  out.push_back('"');
  size_t start = 0;  // first byte not yet copied; the bytes before `i` are plain
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (isPlainByte(c)) {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.append(s.substr(start, i - start));
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
          out.append("\\u00");
          out.push_back(kHexDigits[c >> 4]);
          out.push_back(kHexDigits[c & 0xF]);
          break;
      }
      start = ++i;
      continue;
    }
    DecodedRune r = decodeRune(s, i);
    if (r.rune == kReplacementChar && r.width == 1) {
      out.append(s.substr(start, i - start));
      out.append("\\ufffd");
      start = ++i;
      continue;
    }
    if (r.rune == 0x2028 || r.rune == 0x2029) {
      out.append(s.substr(start, i - start));
      out.append(r.rune == 0x2028 ? "\\u2028" : "\\u2029");
      i += r.width;
      start = i;
      continue;
    }
    // A valid character is not copied yet; it joins the pending run that begins at `start`.
    i += r.width;
  }
  out.append(s.substr(start));
  out.push_back('"');
}

Status appendJson(std::string& out, const Json& j) {
  const size_t mark = out.size();
  Status st = appendJsonValue(out, j);
  // Removes a partly written value, so after a failure the caller's text is as it was before the
  // call.
  if (!st.ok()) out.resize(mark);
  return st;
}

Result<std::string> writeJson(const Json& j) {
  std::string out;
  out.reserve(256);
  VORN_CHECK(appendJsonValue(out, j));
  return out;
}

// Builds the tree from the leaves up. Lists and mappings call this again for each child, so a
// failure at any depth becomes the result of the whole call and no partial tree is returned.
Result<Json> valueToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return Json();
    case Value::Kind::Bool:
      return Json(v.asBool());
    case Value::Kind::Int:
      return Json(v.asInt());
    case Value::Kind::Uint:
      return Json(v.asUint());
    case Value::Kind::Float:
      if (!std::isfinite(v.asFloat())) return unsupportedFloat(v.asFloat());
      return Json(v.asFloat());
    case Value::Kind::String:
      return Json(v.asString());
    case Value::Kind::Time: {
      const Time& t = v.asTime();
      // The text form has a four-digit year, so anything outside 0 to 9999 is refused before
      // formatting.
      if (t.year < 0 || t.year > 9999) {
        return Error(
            "json: error calling MarshalJSON for type time.Time: Time.MarshalJSON: year outside of "
            "range [0,9999]");
      }
      return Json(rfc3339(t));
    }
    case Value::Kind::List: {
      JsonArray out;
      out.reserve(v.asList().size());
      for (const Value& e : v.asList()) {
        VORN_TRY(Json j, valueToJson(e));
        out.push_back(std::move(j));
      }
      return Json(std::move(out));
    }
    case Value::Kind::Map: {
      JsonMembers out;
      out.reserve(v.asMap().size());
      for (const Mapping::Entry* e : v.asMap().sorted()) {
        VORN_TRY(Json j, valueToJson(e->second));
        out.emplace_back(e->first, std::move(j));
      }
      return Json(std::move(out));
    }
    case Value::Kind::StringMap: {
      JsonMembers out;
      out.reserve(v.asStringMap().size());
      for (const auto& [key, text] : v.asStringMap()) out.emplace_back(key, Json(text));
      // These entries are not taken as sorted, unlike those from sorted() above, so they are put
      // in byte order here.
      return Json(sortedMembers(std::move(out)));
    }
    // Refused whatever it holds, even when it is empty or all its keys are text.
    case Value::Kind::AnyMap:
      return Error(std::string("json: unsupported type: ") + std::string(kindName(v)));
  }
  return Error("json: unsupported type");
}

}  // namespace vorn::base
