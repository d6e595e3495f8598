#include "dsl/value_ops.h"

#include "base/duration.h"
#include "base/format.h"
#include "base/text.h"

namespace vorn::dsl {

using base::Mapping;
using base::Value;

namespace {

// The value of the first of `keys` that holds one that is not null.
const Value* firstValueAny(const Mapping* m, std::initializer_list<std::string_view> keys) {
  if (m == nullptr) return nullptr;
  for (std::string_view key : keys) {
    const Value* v = m->find(key);
    if (v != nullptr && !v->isNull()) return v;
  }
  return nullptr;
}

}  // namespace

std::string getStringAny(const Mapping* m, std::initializer_list<std::string_view> keys) {
  const Value* v = firstValueAny(m, keys);
  if (v == nullptr) return {};
  if (v->isString()) return v->asString();
  return base::defaultText(*v);
}

std::string getTrimmedStringAny(const Mapping* m, std::initializer_list<std::string_view> keys) {
  const Value* v = firstValueAny(m, keys);
  return v == nullptr ? std::string() : base::trimmedDefaultText(*v);
}

namespace {

// Keys of other kinds read as their trimmed default text; blank keys are dropped, and of two
// keys with one text the first in the document is kept.
Mapping coerceAnyKeyed(const base::AnyMap& any) {
  Mapping out;
  for (const auto& [key, value] : any) {
    std::string text = base::defaultText(key);
    std::string_view trimmed = base::trimSpace(text);
    if (trimmed.empty()) continue;
    std::string k(trimmed);
    if (out.contains(k)) continue;
    out.insertIfAbsent(std::move(k), coerceAny(value));
  }
  return out;
}

Mapping textMapping(const base::StringMap& strings) {
  Mapping out;
  for (const auto& [key, value] : strings) out.insertIfAbsent(key, Value(value));
  return out;
}

}  // namespace

std::optional<Mapping> toStringAnyMap(const Value* v) {
  if (v == nullptr) return std::nullopt;
  if (const Mapping* m = v->mapIf()) return *m;
  if (v->isStringMap()) return textMapping(v->asStringMap());
  if (v->isAnyMap()) return coerceAnyKeyed(v->asAnyMap());
  return std::nullopt;
}

const Mapping* viewStringAnyMap(const Value* v, std::optional<Mapping>& storage) {
  if (v == nullptr) return nullptr;
  if (const Mapping* m = v->mapIf()) return m;
  storage = toStringAnyMap(v);
  return storage ? &*storage : nullptr;
}

// A mapping's keys are distinct and its values own what they hold, so a plain copy is already
// deep and keeps every entry: one allocation for the entries, none per key.
std::optional<Mapping> cloneAnyMap(const Mapping* m) {
  if (m == nullptr) return std::nullopt;
  return *m;
}

Value cloneAny(const Value& v) { return v; }

Value coerceAny(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::StringMap: return Value(textMapping(v.asStringMap()));
    case Value::Kind::AnyMap: return Value(coerceAnyKeyed(v.asAnyMap()));
    case Value::Kind::Map: {
      Mapping out;
      for (const auto& [key, value] : v.asMap().entries()) out.insertIfAbsent(key, coerceAny(value));
      return Value(std::move(out));
    }
    case Value::Kind::List: {
      base::List out;
      out.reserve(v.asList().size());
      for (const Value& element : v.asList()) out.push_back(coerceAny(element));
      return Value(std::move(out));
    }
    default: return v;
  }
}

base::Result<int64_t> parseWindowSeconds(std::string_view text) {
  constexpr int64_t kSecond = 1000000000;
  VORN_TRY(int64_t nanos, base::parseDurationNanos(base::trimSpace(text)));
  if (nanos <= 0) return base::Error("duration must be greater than zero");
  if (nanos % kSecond != 0) {
    return base::errorf("duration %q cannot be represented as whole seconds", text);
  }
  return nanos / kSecond;
}

std::string normalizeOperatorGlyphs(std::string_view text) {
  struct Glyph {
    std::string_view from;
    std::string_view to;
  };
  static constexpr Glyph kGlyphs[] = {
      {"\xE2\x80\xBA", ">"},   // U+203A single right-pointing angle quotation mark
      {"\xE2\x8C\xAA", ">"},   // U+232A right-pointing angle bracket
      {"\xE2\x9D\xAF", ">"},   // U+276F heavy right-pointing angle quotation mark ornament
      {"\xEF\xBC\x9C", "<"},   // U+FF1C fullwidth less-than sign
      {"\xEF\xBC\x9E", ">"},   // U+FF1E fullwidth greater-than sign
      {"\xE2\x89\xA5", ">="},  // U+2265 greater-than or equal to
      {"\xE2\x89\xA4", "<="},  // U+2264 less-than or equal to
  };
  // Every glyph starts with one of two lead bytes; text without them is returned as it is.
  size_t i = 0;
  while (i < text.size() && text[i] != '\xE2' && text[i] != '\xEF') ++i;
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    bool replaced = false;
    if (c == 0xE2 || c == 0xEF) {
      for (const Glyph& g : kGlyphs) {
        if (text.compare(i, g.from.size(), g.from) == 0) {
          out.append(g.to);
          i += g.from.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace vorn::dsl
