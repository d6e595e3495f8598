#include "projection/semantic_fields.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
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

void appendScalarText(std::string& out, const Json& value) {
  switch (value.kind()) {
    case Json::Kind::String: appendValidUTF8(out, value.asString()); break;
    // Integers stay exact: a value above 2^53 keeps every digit.
    case Json::Kind::Int: base::appendInt(out, value.asInt()); break;
    case Json::Kind::Uint: base::appendUint(out, value.asUint()); break;
    case Json::Kind::Float: base::appendFloatPlain(out, value.asFloat()); break;
    case Json::Kind::Bool: out.append(value.asBool() ? "true" : "false"); break;
    case Json::Kind::Null:
    case Json::Kind::Array:
    case Json::Kind::Object: break;
  }
}

// The text of one scalar for a new field, from the pool. A valid string, the usual scalar, is
// looked up as it stands without a string in between: a large contract has hundreds of thousands.
base::SharedText scalarText(const Json& value, base::SharedTextPool& texts) {
  if (value.kind() == Json::Kind::String) {
    const std::string& text = value.asString();
    if (base::isValidUTF8(text)) return texts.get(text);
  }
  std::string out;
  appendScalarText(out, value);
  return texts.get(out);
}

bool isScalar(const Json& j) {
  Json::Kind k = j.kind();
  return k != Json::Kind::Array && k != Json::Kind::Object;
}

// About the length of a scalar's text: a number's is short, and its exact length does not matter.
uint64_t scalarBytes(const Json& j) { return j.kind() == Json::Kind::String ? j.asString().size() : 8; }

bool isNonFinite(const Json& j) { return j.kind() == Json::Kind::Float && !std::isfinite(j.asFloat()); }

// The encoder refuses NaN and the infinities; the product then has no fields at all.
base::Status checkEncodable(const Json& j) {
  if (!isNonFinite(j)) return base::Ok();
  base::Result<std::string> written = base::writeJson(j);
  if (written.ok()) return base::Ok();
  return std::move(written).error().wrap("marshal accepted semantic product");
}

size_t decimalDigits(size_t n) {
  size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// `keyBytes` is the length of the value's key below the product's prefix.
void survey(const Json& value, uint64_t keyBytes, AcceptedProductSurvey& out) {
  ++out.treeBytes;
  switch (value.kind()) {
    case Json::Kind::Null: return;
    case Json::Kind::Object:
      for (const auto& member : value.asObject()) {
        out.treeBytes += member.first.size();
        survey(member.second, keyBytes + 1 + member.first.size(), out);
      }
      return;
    case Json::Kind::Array: {
      const base::JsonArray& list = value.asArray();
      if (list.empty()) return;
      if (std::all_of(list.begin(), list.end(), isScalar)) {
        ++out.fields;
        out.keyBytes += keyBytes;
        for (const Json& element : list) out.treeBytes += 1 + scalarBytes(element);
        out.nonFinite = out.nonFinite || std::any_of(list.begin(), list.end(), isNonFinite);
        return;
      }
      for (size_t i = 0; i < list.size(); ++i) survey(list[i], keyBytes + 2 + decimalDigits(i), out);
      return;
    }
    default:
      ++out.fields;
      out.keyBytes += keyBytes;
      out.treeBytes += scalarBytes(value);
      out.nonFinite = out.nonFinite || isNonFinite(value);
      return;
  }
}

// Appends the positions below `n` that start with the digits of `position`, then `position`
// itself: "[10]" sorts before "[1]" because '0' < ']', so a number follows its ten-fold ones.
void appendPositionSubtree(size_t position, size_t n, std::vector<size_t>& order) {
  for (size_t digit = 0; digit < 10; ++digit) {
    size_t longer = position * 10 + digit;
    if (longer >= n) break;
    appendPositionSubtree(longer, n, order);
  }
  order.push_back(position);
}

// The positions 0..n-1 in the byte order of their "[i]" keys.
void positionsInKeyOrder(size_t n, std::vector<size_t>& order) {
  order.clear();
  order.reserve(n);
  if (n == 0) return;
  order.push_back(0);
  for (size_t first = 1; first < 10 && first < n; ++first) appendPositionSubtree(first, n, order);
}

// Flattens a tree by appending to one key buffer. Members are visited in byte order of their
// names and list elements in byte order of their "[i]" keys, so that for ordinary names the
// fields come out already sorted and the caller's sort is a single check. Visiting elements
// out of index order cannot reorder equal keys: different elements never share a key.
class Flattener {
 public:
  Flattener(std::vector<SemanticField>& out, const SharedProof& proof, FieldTexts texts, std::string_view prefix,
            bool elementsInKeyOrder)
      : out_(out),
        proof_(proof),
        values_(*texts.values),
        newKeys_(texts.newKeys),
        elementsInKeyOrder_(elementsInKeyOrder) {
    if (texts.keys != nullptr) {
      const std::vector<SemanticField>& keys = *texts.keys;
      keyAt_ = std::lower_bound(keys.begin(), keys.end(), prefix,
                                [](const SemanticField& field, std::string_view key) { return field.Key.view() < key; });
      keyEnd_ = keys.end();
    }
  }

  // `key` is the shared path buffer: this call trims it in place and removes whatever it
  // appends before returning, so every key is built by appending to one prefix.
  base::Status flatten(std::string& key, const Json& value) {
    trimKeyEnd(key);
    if (key.empty() || value.isNull()) return base::Ok();
    switch (value.kind()) {
      case Json::Kind::Object: return flattenObject(key, value.asObject());
      case Json::Kind::Array: return flattenList(key, value.asArray());
      default: break;
    }
    VORN_CHECK(checkEncodable(value));
    const SemanticField* source = sourceField(key);
    SemanticField& field = out_.emplace_back();
    field.Key = source != nullptr ? source->Key : newKey(key);
    field.Value = valueText(value, source);
    field.Proof = proof_;
    return base::Ok();
  }

 private:
  // One object member under the name it decodes to.
  struct Member {
    std::string_view name;
    const Json* value;
  };

  base::SharedText newKey(std::string_view key) {
    return newKeys_ != nullptr ? newKeys_->make(key) : base::SharedText(key);
  }

  // The key source's field of this key, else nullptr. The new keys come in key order as the
  // source's do, so one forward pass over the source pairs them up.
  const SemanticField* sourceField(std::string_view key) {
    while (keyAt_ != keyEnd_ && keyAt_->Key.view() < key) ++keyAt_;
    return keyAt_ != keyEnd_ && keyAt_->Key == key ? &*keyAt_ : nullptr;
  }

  // Whether the scalar's text is exactly `text`: a string of the same bytes. A string the pool
  // would repair never is.
  static bool isText(const Json& value, const base::SharedText& text) {
    return value.kind() == Json::Kind::String && text == value.asString() && base::isValidUTF8(value.asString());
  }

  // A record's value under a key the source holds is nearly always the source's value too:
  // its text is shared when the bytes agree, and only other values are looked up in the pool.
  base::SharedText valueText(const Json& value, const SemanticField* source) {
    if (source != nullptr && isText(value, source->Value)) return source->Value;
    return scalarText(value, values_);
  }

  // Whether the list's values are the source's, so its list can be shared whole.
  static bool sameValues(const base::JsonArray& list, const SemanticField& source) {
    const auto& values = source.Values.items();
    if (values.size() != list.size()) return false;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!isText(list[i], values[i])) return false;
    }
    return true;
  }

  // The key starts with a trimmed prefix, so only its end can need trimming, and only when
  // the last byte is blank, a control byte or part of a longer code point.
  static void trimKeyEnd(std::string& key) {
    if (key.empty()) return;
    const auto last = static_cast<unsigned char>(key.back());
    if (last > 0x20 && last < 0x80) return;
    key.resize(base::trimSpace(key).size());
  }

  // Stable by name; an object's members are few, so insertion sort beats a buffered sort.
  void sortMembers(size_t first, size_t last) {
    auto begin = members_.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = members_.begin() + static_cast<std::ptrdiff_t>(last);
    auto byName = [](const Member& a, const Member& b) { return a.name < b.name; };
    if (std::is_sorted(begin, end, byName)) return;
    if (last - first > 32) {
      std::stable_sort(begin, end, byName);
      return;
    }
    for (auto it = begin + 1; it < end; ++it) {
      Member moving = *it;
      auto hole = it;
      while (hole > begin && moving.name < (hole - 1)->name) {
        *hole = *(hole - 1);
        --hole;
      }
      *hole = moving;
    }
  }

  base::Status flattenObject(std::string& key, const base::JsonMembers& members) {
    // The members of every object being visited share one stack; this object's sit at
    // [first, last) and stay there while its children push and pop theirs above.
    const size_t first = members_.size();
    for (const auto& [name, child] : members) {
      if (base::isValidUTF8(name)) {
        members_.push_back(Member{name, &child});
      } else {
        std::string& repaired = repairedNames_.emplace_back();
        appendValidUTF8(repaired, name);
        members_.push_back(Member{repaired, &child});
      }
    }
    const size_t last = members_.size();
    sortMembers(first, last);
    const size_t base = key.size();
    base::Status status = base::Ok();
    for (size_t i = first; i < last && status.ok(); ++i) {
      const Member member = members_[i];
      // A name written twice decodes to its last value.
      if (i + 1 < last && members_[i + 1].name == member.name) continue;
      key.push_back('.');
      key.append(member.name);
      status = flatten(key, *member.value);
      key.resize(base);
    }
    members_.resize(first);
    return status;
  }

  base::Status flattenList(std::string& key, const base::JsonArray& list) {
    if (list.empty()) return base::Ok();
    if (std::all_of(list.begin(), list.end(), isScalar)) {
      for (const Json& element : list) VORN_CHECK(checkEncodable(element));
      const SemanticField* source = sourceField(key);
      SemanticField& field = out_.emplace_back();
      field.Key = source != nullptr ? source->Key : newKey(key);
      if (source != nullptr && sameValues(list, *source)) {
        field.Values = source->Values;
      } else {
        field.Values.reserve(list.size());
        for (const Json& element : list) field.Values.push_back(scalarText(element, values_));
      }
      field.Proof = proof_;
      return base::Ok();
    }
    const size_t base = key.size();
    auto visit = [&](size_t i) {
      key.push_back('[');
      base::appendUint(key, i);
      key.push_back(']');
      base::Status status = flatten(key, list[i]);
      key.resize(base);
      return status;
    };
    // Up to ten elements their index order is already the key order.
    if (!elementsInKeyOrder_ || list.size() <= 10) {
      for (size_t i = 0; i < list.size(); ++i) VORN_CHECK(visit(i));
      return base::Ok();
    }
    std::vector<size_t> order;
    positionsInKeyOrder(list.size(), order);
    for (size_t i : order) VORN_CHECK(visit(i));
    return base::Ok();
  }

  std::vector<SemanticField>& out_;
  const SharedProof& proof_;
  base::SharedTextPool& values_;
  base::SharedTextSlab* newKeys_;
  const bool elementsInKeyOrder_;
  // The key source from the first key that may begin with the prefix; empty without one.
  std::vector<SemanticField>::const_iterator keyAt_{};
  std::vector<SemanticField>::const_iterator keyEnd_{};
  std::vector<Member> members_;
  std::deque<std::string> repairedNames_;  // stable storage for the names members_ views
};

// How the keys of fields[start, end) stand: in order, and with a key repeated.
struct KeyOrder {
  bool sorted = true;
  bool repeated = false;
};

KeyOrder keyOrderFrom(const std::vector<SemanticField>& fields, size_t start) {
  KeyOrder order;
  for (size_t i = start + 1; i < fields.size() && order.sorted; ++i) {
    const int c = fields[i - 1].Key.view().compare(fields[i].Key);
    order.sorted = c <= 0;
    order.repeated = order.repeated || c == 0;
  }
  return order;
}

// Stable-sorts fields[start, end) by key.
void sortFieldsFrom(std::vector<SemanticField>& fields, size_t start) {
  auto begin = fields.begin() + static_cast<std::ptrdiff_t>(start);
  // Sorting (key, position) pairs and moving each field once is cheaper than shuffling the
  // fields themselves; the position keeps equal keys in flattening order.
  std::vector<std::pair<std::string_view, size_t>> order;
  order.reserve(fields.size() - start);
  for (size_t i = start; i < fields.size(); ++i) order.emplace_back(fields[i].Key, i);
  std::sort(order.begin(), order.end());
  std::vector<SemanticField> sorted;
  sorted.reserve(order.size());
  for (const auto& entry : order) sorted.push_back(std::move(fields[entry.second]));
  std::move(sorted.begin(), sorted.end(), begin);
}

// Appends the product's fields to `fields`, sorted among themselves, and tells whether a key
// repeats among them; on failure appends nothing.
base::Result<bool> appendProductFields(std::vector<SemanticField>& fields, std::string_view prefix,
                                       const Json& product, const AcceptedProductSurvey& facts,
                                       const SharedProof& proof, FieldTexts texts) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  if (texts.budget != nullptr && !texts.budget->spend(facts.treeBytes, facts.keyBytes + facts.fields * key.size())) {
    return base::errorf("semantic fields under %q are too large after flattening", key);
  }
  key.reserve(key.size() + 128);
  const size_t start = fields.size();
  // At least double when the list must grow: reserving the exact size would move every earlier
  // field again for each of many products merged onto one element.
  if (fields.capacity() < start + facts.fields) {
    fields.reserve(std::max(start + facts.fields, 2 * fields.capacity()));
  }
  // A refused float must fail at the first one in index order, as the encoder reports it.
  Flattener flattener(fields, proof, texts, key, !facts.nonFinite);
  base::Status status = flattener.flatten(key, product);
  if (!status.ok()) {
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(start), fields.end());
    return std::move(status).error();
  }
  KeyOrder order = keyOrderFrom(fields, start);
  if (order.sorted) return order.repeated;
  sortFieldsFrom(fields, start);
  return keyOrderFrom(fields, start).repeated;
}

// Whether a new key (fields[start, end), every one beginning with the trimmed prefix) may equal
// one of the first `comparable` earlier keys, which only one beginning with the prefix can.
bool earlierKeyMayRepeat(const std::vector<SemanticField>& fields, size_t start, size_t comparable,
                         std::string_view prefix) {
  if (start == fields.size()) return false;
  for (size_t i = 0; i < std::min(start, comparable); ++i) {
    if (base::trimSpace(fields[i].Key).starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

std::string semanticScalarString(const base::Json& value) {
  std::string out;
  appendScalarText(out, value);
  return out;
}

base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof) {
  std::vector<SemanticField> fields;
  base::SharedTextPool texts;
  VORN_CHECK(appendProductFields(fields, prefix, product, surveyAcceptedProduct(product), proof, texts));
  return fields;
}

AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product) {
  AcceptedProductSurvey facts;
  survey(product, 0, facts);
  return facts;
}

base::Status mergeAcceptedProductFields(std::vector<SemanticField>& fields, std::string_view prefix,
                                        const base::Json& product, const SharedProof& proof,
                                        FieldTexts texts, size_t comparableFields) {
  return mergeSurveyedProductFields(fields, prefix, product, surveyAcceptedProduct(product), proof, texts,
                                    comparableFields);
}

base::Status mergeSurveyedProductFields(std::vector<SemanticField>& fields, std::string_view prefix,
                                        const base::Json& product, const AcceptedProductSurvey& survey,
                                        const SharedProof& proof, FieldTexts texts, size_t comparableFields) {
  const size_t start = fields.size();
  VORN_TRY(bool repeated, appendProductFields(fields, prefix, product, survey, proof, texts));
  // Merging changes nothing unless a new key repeats or equals an earlier one.
  if (!repeated && !earlierKeyMayRepeat(fields, start, comparableFields, base::trimSpace(prefix))) {
    return base::Ok();
  }
  // Rare: a repeated key or a product merged twice onto one element takes the general merge.
  auto begin = fields.begin() + static_cast<std::ptrdiff_t>(start);
  std::vector<SemanticField> incoming(std::make_move_iterator(begin), std::make_move_iterator(fields.end()));
  fields.erase(begin, fields.end());
  fields = mergeProjectionSemanticFields(std::move(fields), std::move(incoming));
  return base::Ok();
}

}  // namespace vorn::projection
