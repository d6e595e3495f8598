/*
 * Walks a JSON tree depth first with one mutable key string: each level appends a member name or
 * an index, recurses, then cuts the key back. Fields gather in visiting order in a vector the
 * walker only references, and a final stable sort puts them in key order. The first refused float
 * ends the walk, and the fields gathered so far go with it.
 */
#include "projection/semantic_fields_reference.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "projection/semantic_fields.h"

namespace vorn::projection {

namespace {

using base::Json;

bool isScalar(const Json& value) { return value.kind() != Json::Kind::Array && value.kind() != Json::Kind::Object; }

// The encoder refuses NaN and the infinities; the product then has no fields at all.
base::Status checkEncodable(const Json& value) {
  if (value.kind() != Json::Kind::Float) return base::Ok();
  base::Result<std::string> written = base::writeJson(value);
  if (written.ok()) return base::Ok();
  return std::move(written).error().wrap("marshal accepted semantic product");
}

class Flattener {
 public:
  Flattener(std::vector<SemanticField>& out, const SharedProof& proof) : out_(out), proof_(proof) {}

  // Trims `key` in place and restores whatever it appends below it before returning.
  base::Status flatten(std::string& key, const Json& value) {
    // Keeping only the trimmed length drops trailing blanks, which suffices because the prefix was
    // trimmed at both ends: "p.hash " becomes "p.hash" before ".x" is appended.
    key.resize(base::trimSpace(key).size());
    if (value.isNull()) return base::Ok();
    if (value.kind() == Json::Kind::Object) return flattenObject(key, value.asObject());
    if (value.kind() == Json::Kind::Array) return flattenList(key, value.asArray());
    VORN_CHECK(checkEncodable(value));
    out_.push_back(SemanticField{key, semanticScalarString(value), {}, proof_});
    return base::Ok();
  }

 private:
  base::Status flattenObject(std::string& key, const base::JsonMembers& members) {
    // A name as keys carry it is the text a scalar of it carries.
    std::vector<std::pair<std::string, const Json*>> named;
    for (const auto& [name, child] : members) named.emplace_back(semanticScalarString(Json(name)), &child);
    // Stability leaves equal names in written order, so the one kept below is the last written; a
    // NaN inside a dropped one is never checked.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t base = key.size();
    for (size_t i = 0; i < named.size(); ++i) {
      // A name written twice decodes to its last value.
      if (i + 1 < named.size() && named[i + 1].first == named[i].first) continue;
      key.append(".").append(named[i].first);
      base::Status status = flatten(key, *named[i].second);
      // The "." just appended is not blank, so trimming below never cuts into the parent's part,
      // and a blank name leaves "p.".
      key.resize(base);
      VORN_CHECK(std::move(status));
    }
    return base::Ok();
  }

  base::Status flattenList(std::string& key, const base::JsonArray& list) {
    // Without this, all_of would hold for an empty list and make a field with no values.
    if (list.empty()) return base::Ok();
    if (std::all_of(list.begin(), list.end(), isScalar)) {
      std::vector<base::SharedText> values;
      for (const Json& element : list) {
        VORN_CHECK(checkEncodable(element));
        values.emplace_back(semanticScalarString(element));
      }
      out_.push_back(SemanticField{key, {}, std::move(values), proof_});
      return base::Ok();
    }
    const size_t base = key.size();
    // A null element makes no field but still uses its index: ["a", null, {"k": "v"}] gives [0]
    // and [2].k.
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
  const SharedProof& proof_;
};

}  // namespace

base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  std::vector<SemanticField> fields;
  Flattener flattener(fields, proof);
  VORN_CHECK(flattener.flatten(key, product));
  // Visiting order is not key order: "[10]" sorts before "[2]" as bytes. Equal keys stay as
  // visited, so "b" inside "a" precedes a member named "a.b".
  std::stable_sort(fields.begin(), fields.end(),
                   [](const SemanticField& a, const SemanticField& b) { return a.Key.view() < b.Key.view(); });
  return fields;
}

}  // namespace vorn::projection
