#include "projection/semantic_fields.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/format.h"
#include "base/text.h"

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

bool isScalar(const Json& j) {
  Json::Kind k = j.kind();
  return k != Json::Kind::Array && k != Json::Kind::Object;
}

// The encoder refuses NaN and the infinities; the product then has no fields at all.
base::Status checkEncodable(const Json& j) {
  if (j.kind() != Json::Kind::Float || std::isfinite(j.asFloat())) return base::Ok();
  base::Result<std::string> written = base::writeJson(j);
  if (written.ok()) return base::Ok();
  return std::move(written).error().wrap("marshal accepted semantic product");
}

// One object member under the name it decodes to.
struct Member {
  const std::string* raw;
  std::string repaired;
  bool isRepaired;
  const Json* value;

  std::string_view name() const { return isRepaired ? std::string_view(repaired) : std::string_view(*raw); }
};

class Flattener {
 public:
  Flattener(std::vector<SemanticField>& out, const Proof& proof) : out_(out), proof_(proof) {}

  // `key` is the shared path buffer: this call trims it in place and removes whatever it
  // appends before returning, so every key is built by appending to one prefix.
  base::Status flatten(std::string& key, const Json& value) {
    key.resize(base::trimSpace(key).size());
    if (key.empty() || value.isNull()) return base::Ok();
    switch (value.kind()) {
      case Json::Kind::Object: return flattenObject(key, value.asObject());
      case Json::Kind::Array: return flattenList(key, value.asArray());
      default: break;
    }
    VORN_CHECK(checkEncodable(value));
    SemanticField& field = out_.emplace_back();
    field.Key = key;
    field.Value = semanticScalarString(value);
    field.Proof = proof_;
    return base::Ok();
  }

 private:
  base::Status flattenObject(std::string& key, const base::JsonMembers& members) {
    std::vector<Member> sorted;
    sorted.reserve(members.size());
    for (const auto& [name, child] : members) {
      Member m{&name, {}, false, &child};
      if (!base::isValidUTF8(name)) {
        appendValidUTF8(m.repaired, name);
        m.isRepaired = true;
      }
      sorted.push_back(std::move(m));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Member& a, const Member& b) { return a.name() < b.name(); });
    const size_t base = key.size();
    for (size_t i = 0; i < sorted.size(); ++i) {
      // A name written twice decodes to its last value.
      if (i + 1 < sorted.size() && sorted[i + 1].name() == sorted[i].name()) continue;
      key.push_back('.');
      key.append(sorted[i].name());
      base::Status status = flatten(key, *sorted[i].value);
      key.resize(base);
      VORN_CHECK(std::move(status));
    }
    return base::Ok();
  }

  base::Status flattenList(std::string& key, const base::JsonArray& list) {
    if (list.empty()) return base::Ok();
    bool allScalar = std::all_of(list.begin(), list.end(), isScalar);
    if (allScalar) {
      std::vector<std::string> values;
      values.reserve(list.size());
      for (const Json& element : list) {
        VORN_CHECK(checkEncodable(element));
        values.push_back(semanticScalarString(element));
      }
      SemanticField& field = out_.emplace_back();
      field.Key = key;
      field.Values = std::move(values);
      field.Proof = proof_;
      return base::Ok();
    }
    const size_t base = key.size();
    for (size_t i = 0; i < list.size(); ++i) {
      key.push_back('[');
      base::appendUint(key, i);
      key.push_back(']');
      base::Status status = flatten(key, list[i]);
      key.resize(base);
      VORN_CHECK(std::move(status));
    }
    return base::Ok();
  }

  std::vector<SemanticField>& out_;
  const Proof& proof_;
};

}  // namespace

std::string semanticScalarString(const base::Json& value) {
  std::string out;
  switch (value.kind()) {
    case Json::Kind::String: appendValidUTF8(out, value.asString()); break;
    // Integers stay exact: a value above 2^53 keeps every digit.
    case Json::Kind::Int: base::appendInt(out, value.asInt()); break;
    case Json::Kind::Uint: base::appendUint(out, value.asUint()); break;
    case Json::Kind::Float: base::appendFloatPlain(out, value.asFloat()); break;
    case Json::Kind::Bool: out = value.asBool() ? "true" : "false"; break;
    case Json::Kind::Null:
    case Json::Kind::Array:
    case Json::Kind::Object: break;
  }
  return out;
}

base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const Proof& proof) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  key.reserve(key.size() + 128);
  std::vector<SemanticField> fields;
  Flattener flattener(fields, proof);
  VORN_CHECK(flattener.flatten(key, product));
  auto byKey = [](const SemanticField& a, const SemanticField& b) { return a.Key < b.Key; };
  if (std::is_sorted(fields.begin(), fields.end(), byKey)) return fields;
  // Sorting (key, position) pairs and moving each field once is cheaper than shuffling the
  // fields themselves; the position keeps equal keys in flattening order.
  std::vector<std::pair<std::string_view, size_t>> order;
  order.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) order.emplace_back(fields[i].Key, i);
  std::sort(order.begin(), order.end());
  std::vector<SemanticField> sorted;
  sorted.reserve(fields.size());
  for (const auto& entry : order) sorted.push_back(std::move(fields[entry.second]));
  return sorted;
}

}  // namespace vorn::projection
