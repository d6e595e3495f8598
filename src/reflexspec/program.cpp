#include "reflexspec/program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/sha256.h"
#include "base/text.h"

namespace vorn::reflexspec {

// Growing and inserting move the entries; a copying move would copy every nested value.
static_assert(std::is_nothrow_move_constructible_v<MetaMap::value_type>);

MetaMap::MetaMap(std::initializer_list<value_type> entries) { emplaceAll(std::vector<value_type>(entries)); }

MetaMap::iterator MetaMap::lowerBound(std::string_view key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const value_type& entry, std::string_view k) { return std::string_view(entry.first) < k; });
}

MetaMap::iterator MetaMap::find(std::string_view key) {
  // A record's few keys are compared in turn, most told apart by their length alone.
  if (entries_.size() <= kScanned) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (base::sameText(it->first, key)) return it;
    }
    return entries_.end();
  }
  auto it = lowerBound(key);
  return it != entries_.end() && it->first == key ? it : entries_.end();
}

MetaMap::const_iterator MetaMap::find(std::string_view key) const {
  return const_cast<MetaMap*>(this)->find(key);
}

const base::Value& MetaMap::at(std::string_view key) const {
  auto it = find(key);
  if (it == end()) throw std::out_of_range("MetaMap::at");
  return it->second;
}

base::Value& MetaMap::at(std::string_view key) {
  auto it = find(key);
  if (it == end()) throw std::out_of_range("MetaMap::at");
  return it->second;
}

base::Value& MetaMap::operator[](std::string_view key) {
  auto it = lowerBound(key);
  if (it == entries_.end() || it->first != key) it = entries_.emplace(it, std::string(key), base::Value());
  return it->second;
}

std::pair<MetaMap::iterator, bool> MetaMap::emplace(std::string key, base::Value value) {
  auto it = lowerBound(key);
  if (it != entries_.end() && it->first == key) return {it, false};
  return {entries_.emplace(it, std::move(key), std::move(value)), true};
}

std::pair<MetaMap::iterator, bool> MetaMap::insert_or_assign(std::string key, base::Value value) {
  auto it = lowerBound(key);
  if (it != entries_.end() && it->first == key) {
    it->second = std::move(value);
    return {it, false};
  }
  return {entries_.emplace(it, std::move(key), std::move(value)), true};
}

void MetaMap::emplaceAll(std::vector<value_type> entries) {
  if (entries.empty()) return;
  if (entries.size() <= kScanned) {
    for (value_type& entry : entries) emplace(std::move(entry.first), std::move(entry.second));
    return;
  }
  // The entries held come first, so the stable sort keeps each before a new one of its key.
  entries_.reserve(entries_.size() + entries.size());
  for (value_type& entry : entries) entries_.push_back(std::move(entry));
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const value_type& a, const value_type& b) { return a.first < b.first; });
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](const value_type& a, const value_type& b) { return a.first == b.first; }),
                 entries_.end());
}

void MetaMap::emplaceCopies(const base::Mapping& m) {
  if (m.size() > kScanned) {
    emplaceAll(std::vector<value_type>(m.entries().begin(), m.entries().end()));
    return;
  }
  for (const auto& [key, value] : m.entries()) emplace(key, value);
}

size_t MetaMap::erase(std::string_view key) {
  auto it = find(key);
  if (it == entries_.end()) return 0;
  entries_.erase(it);
  return 1;
}

namespace {

using base::Json;
using base::JsonObject;

// Remembers the first metadata value that could not be encoded. Without a sink the value
// still becomes a NaN leaf, which the JSON writer refuses, so a bad value can never be
// written silently.
struct MetaErrors {
  std::optional<base::Error> first;
};

// Whether base::valueToJson encodes `value`: no non-finite number, no year outside 0..9999,
// no mapping with non-text keys, at any depth.
bool encodes(const base::Value& value) {
  switch (value.kind()) {
    case base::Value::Kind::Float:
      return std::isfinite(value.asFloat());
    case base::Value::Kind::Time:
      return value.asTime().year >= 0 && value.asTime().year <= 9999;
    case base::Value::Kind::List:
      for (const base::Value& element : value.asList()) {
        if (!encodes(element)) return false;
      }
      return true;
    case base::Value::Kind::Map:
      for (const base::Mapping::Entry& entry : value.asMap().entries()) {
        if (!encodes(entry.second)) return false;
      }
      return true;
    case base::Value::Kind::AnyMap:
      return false;
    default:
      return true;
  }
}

// Whether the value's tree is a scalar: neither an array nor an object.
bool encodesAsScalar(const base::Value& value) {
  const base::Value::Kind kind = value.kind();
  return kind != base::Value::Kind::List && kind != base::Value::Kind::Map &&
         kind != base::Value::Kind::StringMap;
}

// The events of an encodable value, in the order base::valueToJson builds its tree.
void writeEncodable(base::RecordWriter& writer, const base::Value& value) {
  switch (value.kind()) {
    case base::Value::Kind::Null: writer.null(); return;
    case base::Value::Kind::Bool: writer.write(value.asBool()); return;
    case base::Value::Kind::Int: writer.write(value.asInt()); return;
    case base::Value::Kind::Uint: writer.write(value.asUint()); return;
    case base::Value::Kind::Float: writer.write(value.asFloat()); return;
    case base::Value::Kind::String: writer.write(std::string_view(value.asString())); return;
    case base::Value::Kind::Time: writer.write(base::rfc3339(value.asTime())); return;
    case base::Value::Kind::List: {
      const base::List& list = value.asList();
      bool scalars = true;
      for (const base::Value& element : list) scalars = scalars && encodesAsScalar(element);
      writer.beginList(list.size(), scalars);
      for (size_t i = 0; i < list.size(); ++i) {
        writer.element(i);
        writeEncodable(writer, list[i]);
      }
      writer.endList();
      return;
    }
    case base::Value::Kind::Map:
      writer.beginObject();
      for (const base::Mapping::Entry* entry : value.asMap().sorted()) {
        writer.member(entry->first);
        writeEncodable(writer, entry->second);
      }
      writer.endObject();
      return;
    case base::Value::Kind::StringMap: {
      const base::StringMap& map = value.asStringMap();
      std::vector<const base::StringMap::value_type*> order;
      order.reserve(map.size());
      for (const auto& entry : map) order.push_back(&entry);
      std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
      writer.beginObject();
      for (const auto* entry : order) {
        writer.member(entry->first);
        writer.write(std::string_view(entry->second));
      }
      writer.endObject();
      return;
    }
    case base::Value::Kind::AnyMap: return;  // never encodable
  }
}

// The records' fields are listed once, in the `fill` functions below, and reach two writers
// with one interface: `FieldObject` hands them to a base::RecordWriter (the projection's rows,
// the JSON tree other stages read), `TextObject` writes the same object straight to compact
// text, so the hash input of a large program is written without building a tree only to write
// it out again.

class TextObject {
 public:
  TextObject(std::string& out, MetaErrors* errors) : out_(out), errors_(errors) { out_.push_back('{'); }
  void close() { out_.push_back('}'); }

  TextObject& field(std::string_view name, const std::string& value) { return text(name, value); }
  TextObject& field(std::string_view name, int64_t value) {
    key(name);
    base::appendInt(out_, value);
    return *this;
  }
  TextObject& field(std::string_view name, uint32_t value) {
    key(name);
    base::appendUint(out_, value);
    return *this;
  }
  TextObject& field(std::string_view name, const std::optional<bool>& value) {
    key(name);
    out_.append(!value ? "null" : *value ? "true" : "false");
    return *this;
  }
  TextObject& field(std::string_view name, const std::vector<std::string>& values) {
    key(name);
    out_.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_.push_back(',');
      base::appendJsonString(out_, values[i]);
    }
    out_.push_back(']');
    return *this;
  }
  template <typename T>
  TextObject& optField(std::string_view name, const T& value) {
    if (!JsonObject::isEmptyValue(value)) field(name, value);
    return *this;
  }
  TextObject& text(std::string_view name, std::string_view value) {
    key(name);
    base::appendJsonString(out_, value);
    return *this;
  }
  template <typename Fill>
  TextObject& object(std::string_view name, Fill&& fill) {
    key(name);
    TextObject child(out_, errors_);
    fill(child);
    child.close();
    return *this;
  }
  template <typename T, typename Fill>
  TextObject& optObjects(std::string_view name, const std::vector<T>& list, Fill&& fill) {
    if (list.empty()) return *this;
    key(name);
    out_.push_back('[');
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out_.push_back(',');
      TextObject child(out_, errors_);
      fill(child, list[i]);
      child.close();
    }
    out_.push_back(']');
    return *this;
  }
  TextObject& meta(const MetaMap& meta) {
    if (meta.empty()) return *this;
    key("meta");
    out_.push_back('{');
    bool first = true;
    for (const auto& [name, value] : meta) {  // byte order of the keys
      if (!first) out_.push_back(',');
      first = false;
      base::appendJsonString(out_, name);
      out_.push_back(':');
      // Text, and mappings of text (a rule's parameters), by far the most common values, are
      // written as the tree would write them.
      if (appendPlainMetaValue(value)) continue;
      base::Result<Json> encoded = base::valueToJson(value);
      // An encoded value holds nothing the writer refuses; one that could not be encoded
      // fails the whole text through `errors`.
      if (encoded.ok() && base::appendJson(out_, *encoded).ok()) continue;
      if (errors_ != nullptr && !errors_->first) {
        errors_->first = encoded.ok() ? base::Error("json: unsupported value") : std::move(encoded).error();
      }
      out_.append("null");
    }
    out_.push_back('}');
    return *this;
  }

 private:
  // Writes `value` when it is text or a mapping whose values are all text, which always
  // encode; anything else is left to the tree. Returns whether it wrote the value.
  bool appendPlainMetaValue(const base::Value& value) {
    if (const std::string* text = value.stringIf()) {
      base::appendJsonString(out_, *text);
      return true;
    }
    const base::Mapping* map = value.mapIf();
    if (map == nullptr) return false;
    for (const base::Mapping::Entry& entry : map->entries()) {
      if (!entry.second.isString()) return false;
    }
    out_.push_back('{');
    bool first = true;
    for (const base::Mapping::Entry* entry : map->sorted()) {  // byte order of the keys
      if (!first) out_.push_back(',');
      first = false;
      base::appendJsonString(out_, entry->first);
      out_.push_back(':');
      base::appendJsonString(out_, entry->second.asString());
    }
    out_.push_back('}');
    return true;
  }
  // A field's own name, one of the fixed words of letters and underscores above, which JSON
  // writes as it is: it is copied without looking for bytes to escape.
  void key(std::string_view name) {
    // Written in one step: a program has a few fields for each of thousands of records.
    const size_t at = out_.size();
    out_.resize(at + name.size() + (first_ ? 3 : 4));
    char* p = out_.data() + at;
    if (!first_) *p++ = ',';
    first_ = false;
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '"';
    *p = ':';
  }
  std::string& out_;
  MetaErrors* errors_;
  bool first_ = true;
};

// Hands the object to a RecordWriter value by value.
class FieldObject {
 public:
  explicit FieldObject(base::RecordWriter& writer) : writer_(writer) {}
  template <typename T>
  FieldObject& field(std::string_view name, const T& value) {
    writer_.field(name, value);
    return *this;
  }
  template <typename T>
  FieldObject& optField(std::string_view name, const T& value) {
    writer_.optField(name, value);
    return *this;
  }
  FieldObject& text(std::string_view name, std::string_view value) {
    writer_.member(name);
    writer_.write(value);
    return *this;
  }
  template <typename Fill>
  FieldObject& object(std::string_view name, Fill&& fill) {
    writer_.member(name);
    writer_.beginObject();
    fill(*this);
    writer_.endObject();
    return *this;
  }
  template <typename T, typename Fill>
  FieldObject& optObjects(std::string_view name, const std::vector<T>& list, Fill&& fill) {
    if (list.empty()) return *this;
    writer_.member(name);
    writer_.beginList(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
      writer_.element(i);
      writer_.beginObject();
      fill(*this, list[i]);
      writer_.endObject();
    }
    writer_.endList();
    return *this;
  }
  // As the tree holds it, read straight from the values.
  FieldObject& meta(const MetaMap& meta) {
    if (meta.empty()) return *this;
    writer_.member("meta");
    writer_.beginObject();
    for (const auto& [key, value] : meta) {  // byte order of the keys
      writer_.member(key);
      writeMetaValue(writer_, value);
    }
    writer_.endObject();
    return *this;
  }

 private:
  base::RecordWriter& writer_;
};

template <typename O>
void fill(O& o, const CommandRule& r) {
  o.optField("id", r.ID).field("command", r.Command).optField("do", r.Do).meta(r.Meta);
}

template <typename O>
void fill(O& o, const TimerRule& r) {
  o.optField("id", r.ID).field("every_sec", r.EverySec).field("do", r.Do).meta(r.Meta);
}

template <typename O>
void fill(O& o, const Signal& s) {
  o.field("name", s.Name)
      .optField("id", s.ID)
      .optField("kind", s.Kind)
      .optField("source", s.Source)
      .optField("scope", s.Scope)
      .optField("domain", s.Domain)
      .meta(s.Meta);
}

template <typename O>
void fill(O& o, const Baseline& b) {
  o.field("signal", b.Signal).optField("expect", b.Expect).meta(b.Meta);
}

template <typename O>
void fill(O& o, const Drift& d) {
  o.field("name", d.Name)
      .field("when", d.When)
      .optField("for_sec", d.ForSec)
      .optField("severity", d.Severity)
      .optField("domain", d.Domain)
      .meta(d.Meta);
}

template <typename O>
void fill(O& o, const CompiledWhen& w) {
  o.field("kind", w.Kind)
      .optField("metric", w.Metric)
      .optField("op", w.Op)
      .optField("value", w.Value)
      .optField("window_sec", w.WindowSec)
      .optField("bool_value", w.BoolValue)
      .optField("expr_raw", w.ExprRaw);
}

template <typename O>
void fill(O& o, const CompiledRule& r) {
  o.field("id", r.ID)
      .object("when", [&](O& when) { fill(when, r.When); })
      .field("do", r.Do)
      .meta(r.Meta);
}

// Each element of a record list, written by its own `fill`.
struct FillElement {
  template <typename O, typename T>
  void operator()(O& o, const T& element) const {
    fill(o, element);
  }
};

template <typename O>
void fill(O& o, const DemoProgram& d) {
  o.optField("on_command", d.OnCommand)
      .optObjects("on_command_rules", d.OnCommandRules, FillElement{})
      .optObjects("on_timer", d.OnTimer, FillElement{});
}

// The program with `hash` in place of its own Hash, so the stable form needs no copy.
template <typename O>
void fillProgram(O& o, const Program& p, std::string_view hash) {
  o.field("version", p.Version)
      .text("hash", hash)
      .object("demo", [&](O& demo) { fill(demo, p.Demo); })
      .optObjects("signals", p.Signals, FillElement{})
      .optObjects("baselines", p.Baselines, FillElement{})
      .optObjects("drifts", p.Drifts, FillElement{})
      .optObjects("rules", p.Rules, FillElement{})
      .meta(p.Meta);
}

template <typename T>
void fillRecord(base::RecordWriter& writer, const T& record) {
  FieldObject o(writer);
  fill(o, record);
}

}  // namespace

namespace {

// Whether trimming, lower-casing and joining words would leave `verb` as it is: visible ASCII
// without capitals holds no space to trim or join and nothing to lower. Verbs are nearly
// always authored so, and every verb of a compile is normalised more than once.
bool isNormalizedVerb(std::string_view verb) {
  for (const char c : verb) {
    if (c <= ' ' || c > '~' || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

}  // namespace

NormalizedVerb NormalizeVerb(std::string_view verb) {
  std::string normalized =
      isNormalizedVerb(verb) ? std::string(verb) : base::replaceAll(base::toLower(base::trimSpace(verb)), " ", "_");
  if (normalized == "throttle") return {std::move(normalized), "reroute:profile=low"};
  if (normalized == "snap_restore" || normalized == "snapshot_restore" ||
      normalized == "snapshot_and_restore") {
    return {"snapshot_and_restore", "clone_then_switch_then_decay"};
  }
  return {std::move(normalized), ""};
}

void writeMetaValue(base::RecordWriter& writer, const base::Value& value) {
  if (encodes(value)) {
    writeEncodable(writer, value);
  } else {
    writer.write(std::numeric_limits<double>::quiet_NaN());
  }
}

base::Result<std::string> Program::StableBytes() const {
  MetaErrors errors;
  std::string out;
  out.reserve(1024 + 256 * (Signals.size() + Baselines.size() + Drifts.size() + Rules.size()));
  TextObject o(out, &errors);
  fillProgram(o, *this, "");
  o.close();
  if (errors.first) return *std::move(errors.first);
  return out;
}

base::Status Program::ComputeHash() {
  VORN_TRY(const std::string bytes, StableBytes());
  VORN_TRY(Hash, base::sha256Hex(bytes));
  return base::Ok();
}

void encodeRecord(base::RecordWriter& writer, const CommandRule& r) { fillRecord(writer, r); }
void encodeRecord(base::RecordWriter& writer, const TimerRule& r) { fillRecord(writer, r); }
void encodeRecord(base::RecordWriter& writer, const DemoProgram& d) { fillRecord(writer, d); }
void encodeRecord(base::RecordWriter& writer, const Signal& s) { fillRecord(writer, s); }
void encodeRecord(base::RecordWriter& writer, const Baseline& b) { fillRecord(writer, b); }
void encodeRecord(base::RecordWriter& writer, const Drift& d) { fillRecord(writer, d); }
void encodeRecord(base::RecordWriter& writer, const CompiledWhen& w) { fillRecord(writer, w); }
void encodeRecord(base::RecordWriter& writer, const CompiledRule& r) { fillRecord(writer, r); }
void encodeRecord(base::RecordWriter& writer, const Program& p) {
  FieldObject o(writer);
  fillProgram(o, p, p.Hash);
}

}  // namespace vorn::reflexspec
