#include "projection/semantic_fields.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "base/format.h"
#include "base/record_writer.h"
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

using Scalar = base::RecordWriter::Scalar;

Scalar scalarOf(const Json& value) {
  Scalar scalar;
  scalar.kind = value.kind();
  switch (value.kind()) {
    case Json::Kind::String: scalar.text = value.asString(); break;
    case Json::Kind::Int: scalar.integer = value.asInt(); break;
    case Json::Kind::Uint: scalar.unsignedInteger = value.asUint(); break;
    case Json::Kind::Float: scalar.number = value.asFloat(); break;
    case Json::Kind::Bool: scalar.truth = value.asBool(); break;
    default: break;
  }
  return scalar;
}

void appendScalarText(std::string& out, const Scalar& value) {
  switch (value.kind) {
    case Json::Kind::String: appendValidUTF8(out, value.text); break;
    // Integers stay exact: a value above 2^53 keeps every digit.
    case Json::Kind::Int: base::appendInt(out, value.integer); break;
    case Json::Kind::Uint: base::appendUint(out, value.unsignedInteger); break;
    case Json::Kind::Float: base::appendFloatPlain(out, value.number); break;
    case Json::Kind::Bool: out.append(value.truth ? "true" : "false"); break;
    case Json::Kind::Null:
    case Json::Kind::Array:
    case Json::Kind::Object: break;
  }
}

// About the length of a scalar's text: a number's is short, and its exact length does not matter.
uint64_t scalarBytes(const Scalar& value) { return value.kind == Json::Kind::String ? value.text.size() : 8; }

bool isNonFinite(const Scalar& value) { return value.kind == Json::Kind::Float && !std::isfinite(value.number); }

// The encoder refuses NaN and the infinities; the product then has no fields at all.
base::Status checkEncodable(const Scalar& value) {
  if (!isNonFinite(value)) return base::Ok();
  base::Result<std::string> written = base::writeJson(Json(value.number));
  if (written.ok()) return base::Ok();
  return std::move(written).error().wrap("marshal accepted semantic product");
}

size_t decimalDigits(size_t n) {
  size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Appends the positions below `n` that start with the digits of `position`, then `position`
// itself: "[10]" sorts before "[1]" because '0' < ']', so a number follows its ten-fold ones.
void appendPositionSubtree(size_t position, size_t n, std::vector<uint32_t>& order) {
  for (size_t digit = 0; digit < 10; ++digit) {
    size_t longer = position * 10 + digit;
    if (longer >= n) break;
    appendPositionSubtree(longer, n, order);
  }
  order.push_back(static_cast<uint32_t>(position));
}

// The positions 0..n-1 in the byte order of their "[i]" keys.
void positionsInKeyOrder(size_t n, std::vector<uint32_t>& order) {
  order.clear();
  order.reserve(n);
  if (n == 0) return;
  order.push_back(0);
  for (size_t first = 1; first < 10 && first < n; ++first) appendPositionSubtree(first, n, order);
}

// Counts what a product's tree holds, from its events: a byte for each value, the names of
// its members, the texts of its scalars, and the length of each field's key below the prefix.
class SurveyWriter final : public base::RecordWriter {
 public:
  const AcceptedProductSurvey& survey() const { return survey_; }

  void member(std::string_view name) override {
    survey_.treeBytes += name.size();
    key_ = keys_.back() + 1 + name.size();
  }
  void element(size_t index) override {
    if (!scalarList_) key_ = keys_.back() + 2 + decimalDigits(index);
  }
  void null() override {
    ++survey_.treeBytes;
    if (scalarList_) survey_.treeBytes += 8;
  }
  void scalar(const Scalar& value) override {
    survey_.nonFinite = survey_.nonFinite || isNonFinite(value);
    if (scalarList_) {
      survey_.treeBytes += 1 + scalarBytes(value);
      return;
    }
    ++survey_.treeBytes;
    ++survey_.fields;
    survey_.keyBytes += key_;
    survey_.treeBytes += scalarBytes(value);
  }
  void beginObject() override {
    ++survey_.treeBytes;
    keys_.push_back(key_);
  }
  void endObject() override { key_ = keys_.back(), keys_.pop_back(); }
  void beginList(size_t size, bool scalars) override {
    ++survey_.treeBytes;
    if (size > 0 && scalars) {
      ++survey_.fields;
      survey_.keyBytes += key_;
      scalarList_ = true;
    }
    keys_.push_back(key_);
  }
  void endList() override {
    scalarList_ = false;
    key_ = keys_.back(), keys_.pop_back();
  }

 private:
  AcceptedProductSurvey survey_;
  // The key length of the value the next event is about, and of each open object or list.
  uint64_t key_ = 0;
  std::vector<uint64_t> keys_{0};
  bool scalarList_ = false;
};

// Flattens a product's events into rows of a table, by appending to one key buffer. Each member
// of an object and each element of a list leaves its rows as one run, sorted; when the object or
// list ends its runs are put in key order: members by name (of a name written twice only the
// last, as the tree decodes), elements by their "[i]" keys. For ordinary names the runs then
// follow one another in key order; where a name makes them meet out of order ("a" holding "a.z"
// beside "a-b", or a name with a "." in it), that object's runs are merged, stably, never the
// whole product re-sorted.
class RowWriter final : public base::RecordWriter {
 public:
  RowWriter(FieldTable& table, std::string key) : table_(table), key_(std::move(key)) {}

  /// The first failure met, if any; the events after it are not read.
  const base::Status& status() const { return status_; }

  void member(std::string_view name) override {
    if (!status_.ok()) return;
    const Frame& frame = frames_.back();
    if (!base::isValidUTF8(name)) name = repairedNames_.emplace_back(repaired(name));
    blocks_.push_back(Block{name, 0, static_cast<uint32_t>(table_.rows().size())});
    key_.resize(frame.base);
    key_.push_back('.');
    key_.append(name);
    trimKeyEnd(key_);
  }
  void element(size_t index) override {
    if (!status_.ok()) return;
    const Frame& frame = frames_.back();
    if (frame.kind == Frame::Kind::Scalars) return;
    blocks_.push_back(Block{{}, static_cast<uint32_t>(index), static_cast<uint32_t>(table_.rows().size())});
    key_.resize(frame.base);
    key_.push_back('[');
    base::appendUint(key_, index);
    key_.push_back(']');
  }
  void null() override {
    if (status_.ok() && inScalars()) values_.emplace_back();
  }
  void scalar(const Scalar& value) override {
    if (!status_.ok()) return;
    status_ = checkEncodable(value);
    if (!status_.ok()) return;
    if (inScalars()) {
      values_.push_back(table_.value(valueID(value)));
      return;
    }
    table_.appendRow(FieldTable::Row{table_.internPath(key_), valueID(value), 0});
  }
  void beginObject() override { open(Frame::Kind::Members); }
  void endObject() override { close(); }
  void beginList(size_t size, bool scalars) override {
    open(size == 0 ? Frame::Kind::Empty : scalars ? Frame::Kind::Scalars : Frame::Kind::Elements);
  }
  void endList() override {
    if (status_.ok() && frames_.back().kind == Frame::Kind::Scalars) {
      std::vector<base::SharedText> values(values_.begin() + static_cast<std::ptrdiff_t>(frames_.back().valuesFrom),
                                           values_.end());
      table_.appendRow(FieldTable::Row{table_.internPath(key_), 0, table_.addValues(std::move(values))});
    }
    close();
  }

 private:
  struct Frame {
    enum class Kind { Members, Elements, Scalars, Empty };
    Kind kind;
    size_t base;        // the length of the container's own key
    size_t blocksFrom;  // its first run in blocks_
    size_t valuesFrom;  // its first value in values_
    uint32_t firstRow;
  };
  // One member's or element's run of rows, from `firstRow` to the next run's.
  struct Block {
    std::string_view name;
    uint32_t index;
    uint32_t firstRow;
  };

  static std::string repaired(std::string_view name) {
    std::string out;
    appendValidUTF8(out, name);
    return out;
  }

  // The key starts with a trimmed prefix, so only its end can need trimming, and only when
  // the last byte is blank, a control byte or part of a longer code point.
  static void trimKeyEnd(std::string& key) {
    if (key.empty()) return;
    const auto last = static_cast<unsigned char>(key.back());
    if (last > 0x20 && last < 0x80) return;
    key.resize(base::trimSpace(key).size());
  }

  bool inScalars() const { return !frames_.empty() && frames_.back().kind == Frame::Kind::Scalars; }

  uint32_t valueID(const Scalar& value) {
    if (value.kind == Json::Kind::String && base::isValidUTF8(value.text)) return table_.internValue(value.text);
    scalar_.clear();
    appendScalarText(scalar_, value);
    return table_.internValue(scalar_);
  }

  void open(Frame::Kind kind) {
    frames_.push_back(Frame{kind, key_.size(), blocks_.size(), values_.size(),
                            static_cast<uint32_t>(table_.rows().size())});
  }

  void close() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (status_.ok() && (frame.kind == Frame::Kind::Members || frame.kind == Frame::Kind::Elements)) {
      orderRuns(frame);
    }
    blocks_.resize(frame.blocksFrom);
    values_.resize(frame.valuesFrom);
    key_.resize(frame.base);
  }

  std::string_view keyOf(const FieldTable::Row& row, size_t common) const {
    return table_.path(row.path).view().substr(common);
  }

  // Puts the runs of the container that just ended in key order.
  void orderRuns(const Frame& frame) {
    std::vector<FieldTable::Row>& rows = table_.rows();
    const auto first = blocks_.begin() + static_cast<std::ptrdiff_t>(frame.blocksFrom);
    const size_t count = blocks_.size() - frame.blocksFrom;
    // The end of each run is where the next one starts.
    auto runEnd = [&](size_t i) { return i + 1 < count ? first[i + 1].firstRow : rows.size(); };
    order_.clear();
    if (frame.kind == Frame::Kind::Members) {
      for (size_t i = 0; i < count; ++i) order_.push_back(static_cast<uint32_t>(i));
      std::stable_sort(order_.begin(), order_.end(),
                       [&](uint32_t a, uint32_t b) { return first[a].name < first[b].name; });
      // Of a name written twice the tree keeps the last value.
      size_t kept = 0;
      for (size_t i = 0; i < order_.size(); ++i) {
        if (i + 1 < order_.size() && first[order_[i + 1]].name == first[order_[i]].name) continue;
        order_[kept++] = order_[i];
      }
      order_.resize(kept);
    } else if (count > 10) {
      positionsInKeyOrder(count, order_);
    } else {
      for (size_t i = 0; i < count; ++i) order_.push_back(static_cast<uint32_t>(i));
    }
    bool moved = order_.size() != count;
    for (size_t i = 0; i < order_.size() && !moved; ++i) moved = order_[i] != i;
    // Where each run starts once they are in order.
    starts_.clear();
    if (moved) {
      scratch_.clear();
      for (uint32_t run : order_) {
        starts_.push_back(frame.firstRow + static_cast<uint32_t>(scratch_.size()));
        scratch_.insert(scratch_.end(), rows.begin() + first[run].firstRow,
                        rows.begin() + static_cast<std::ptrdiff_t>(runEnd(run)));
      }
      rows.resize(frame.firstRow);
      rows.insert(rows.end(), scratch_.begin(), scratch_.end());
    } else {
      for (size_t i = 0; i < count; ++i) starts_.push_back(first[i].firstRow);
    }
    // Runs that meet out of order are merged. Within a run the keys ascend already, so only
    // where one run meets the next can they not; every key begins with the container's own.
    const size_t common = frame.base;
    bool ordered = true;
    for (size_t i = 1; i < starts_.size() && ordered; ++i) {
      const uint32_t at = starts_[i];
      if (at > frame.firstRow && at < rows.size()) ordered = !(keyOf(rows[at], common) < keyOf(rows[at - 1], common));
    }
    if (ordered) return;
    std::stable_sort(rows.begin() + frame.firstRow, rows.end(), [&](const FieldTable::Row& a, const FieldTable::Row& b) {
      return table_.path(a.path).view() < table_.path(b.path).view();
    });
  }

  FieldTable& table_;
  std::string key_;
  base::Status status_ = base::Ok();
  std::vector<Frame> frames_;
  std::vector<Block> blocks_;
  std::vector<base::SharedText> values_;
  std::deque<std::string> repairedNames_;  // stable storage for the names blocks_ views
  std::vector<uint32_t> order_;
  std::vector<uint32_t> starts_;
  std::vector<FieldTable::Row> scratch_;
  std::string scalar_;
};

// The events of a tree in the order the encoder meets them: members by name (of a name written
// twice only the last), elements by position. A float the encoder refuses fails at the first
// met in this order.
void writeJsonInEncoderOrder(const Json& value, base::RecordWriter& writer) {
  switch (value.kind()) {
    case Json::Kind::Null: writer.null(); return;
    case Json::Kind::Object: {
      std::vector<std::pair<std::string, const Json*>> members;
      for (const auto& [name, child] : value.asObject()) {
        std::string decoded;
        appendValidUTF8(decoded, name);
        members.emplace_back(std::move(decoded), &child);
      }
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      writer.beginObject();
      for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        writer.member(members[i].first);
        writeJsonInEncoderOrder(*members[i].second, writer);
      }
      writer.endObject();
      return;
    }
    case Json::Kind::Array: {
      const base::JsonArray& list = value.asArray();
      bool scalars = true;
      for (const Json& element : list) {
        scalars = scalars && element.kind() != Json::Kind::Array && element.kind() != Json::Kind::Object;
      }
      writer.beginList(list.size(), scalars);
      for (size_t i = 0; i < list.size(); ++i) {
        writer.element(i);
        writeJsonInEncoderOrder(list[i], writer);
      }
      writer.endList();
      return;
    }
    default: writer.scalar(scalarOf(value)); return;
  }
}

bool isBlank(std::string_view text) { return base::trimSpace(text).empty(); }

}  // namespace

std::string semanticScalarString(const base::Json& value) {
  std::string out;
  appendScalarText(out, scalarOf(value));
  return out;
}

AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product) {
  SurveyWriter survey;
  base::writeJsonEvents(product, survey);
  return survey.survey();
}

AcceptedProductSurvey surveyProduct(const ProductSource& product) {
  SurveyWriter survey;
  product.write(survey);
  return survey.survey();
}

namespace {

// Flattens a product whose survey is known: from its events in their own order, or, when it
// holds a float the encoder refuses, from its tree in the encoder's order, so the failure names
// the float the encoder meets first.
base::Result<ProductRows> flattenSurveyed(FieldTable& table, std::string_view prefix,
                                          const AcceptedProductSurvey& survey, FlattenBudget* budget,
                                          const std::function<void(base::RecordWriter&)>& writeEvents,
                                          const std::function<Json()>& tree) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  if (budget != nullptr && !budget->spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
    return base::errorf("semantic fields under %q are too large after flattening", key);
  }
  key.reserve(key.size() + 128);
  const size_t start = table.rows().size();
  table.reserve(survey.fields);
  RowWriter writer(table, std::move(key));
  if (survey.nonFinite) {
    writeJsonInEncoderOrder(tree(), writer);
  } else {
    writeEvents(writer);
  }
  if (!writer.status().ok()) {
    table.truncateRows(start);
    return writer.status().error();
  }
  ProductRows rows{static_cast<uint32_t>(start), static_cast<uint32_t>(table.rows().size()), false};
  const std::vector<FieldTable::Row>& all = table.rows();
  // Equal keys have one number, and sorted rows hold them side by side.
  for (size_t i = start + 1; i < all.size() && !rows.repeated; ++i) rows.repeated = all[i].path == all[i - 1].path;
  return rows;
}

}  // namespace

base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const base::Json& product,
                                             const AcceptedProductSurvey& survey, FlattenBudget* budget) {
  return flattenSurveyed(
      table, prefix, survey, budget, [&product](base::RecordWriter& writer) { writeJsonInEncoderOrder(product, writer); },
      [&product] { return product; });
}

base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const ProductSource& product,
                                             FlattenBudget* budget) {
  return flattenSurveyed(table, prefix, surveyProduct(product), budget, product.write, product.tree);
}

ProductRows mergeRepeatedRows(FieldTable& table, ProductRows rows) {
  if (!rows.repeated) return rows;
  std::vector<FieldTable::Row>& all = table.rows();
  uint32_t kept = rows.begin;
  for (uint32_t i = rows.begin; i < rows.end; ++i) {
    FieldTable::Row& row = all[i];
    if (kept > rows.begin && all[kept - 1].path == row.path) {
      FieldTable::Row& first = all[kept - 1];
      if (isBlank(table.value(first.value)) && !isBlank(table.value(row.value))) first.value = row.value;
      if (first.values == 0 && row.values != 0) first.values = row.values;
      continue;
    }
    all[kept++] = row;
  }
  return ProductRows{rows.begin, kept, false};
}

void FieldListBuilder::merge(SemanticFieldList& fields, ProductRows rows, const SharedProof& proof,
                             std::string_view prefix, bool comparePrevious) {
  Pending& pending = pendingOf(fields);
  rows = mergeRepeatedRows(*table_, rows);
  // Sorted, and each key once: the run's keys ascend.
  const SemanticFieldList::Run run{rows.begin, rows.end, proof, true};
  if (rows.begin == rows.end) return;
  if (!mayRepeat(pending, base::trimSpace(prefix), comparePrevious)) {
    pending.runs.push_back(run);
    addKeys(pending, run);
    return;
  }
  // Rare: a product merged twice onto one element takes the general merge.
  std::vector<SemanticField> merged = mergeProjectionSemanticFields(
      SemanticFieldList(table_, pending.runs).toVector(), SemanticFieldList(table_, {run}).toVector());
  pending.runs = appendSemanticFieldRows(*table_, merged);
  if (pending.keys) {
    pending.keys->clear();
    for (const SemanticFieldList::Run& kept : pending.runs) addKeys(pending, kept);
  }
}

void FieldListBuilder::finish() {
  for (Pending& pending : pending_) *pending.fields = SemanticFieldList(table_, std::move(pending.runs));
  pending_.clear();
  byList_.clear();
  table_->dropIndexes();
  table_->shrink();
}

FieldListBuilder::Pending& FieldListBuilder::pendingOf(SemanticFieldList& fields) {
  auto [at, added] = byList_.try_emplace(&fields, pending_.size());
  if (added) {
    Pending& pending = pending_.emplace_back();
    pending.fields = &fields;
    if (!fields.empty()) {
      pending.runs = appendSemanticFieldRows(*table_, fields.toVector());
      pending.carried = fields.size();
    }
  }
  return pending_[at->second];
}

std::string_view FieldListBuilder::keyOf(uint32_t row) const {
  return table_->path(table_->rows()[row].path).view();
}

void FieldListBuilder::addKeys(Pending& pending, const SemanticFieldList::Run& run) {
  if (!pending.keys) return;
  for (uint32_t row = run.Begin; row < run.End; ++row) pending.keys->insert(base::trimSpace(keyOf(row)));
}

// Whether an earlier field's trimmed key begins with the product's trimmed prefix.
bool FieldListBuilder::mayRepeat(Pending& pending, std::string_view prefix, bool comparePrevious) {
  ++pending.products;
  auto beginsWith = [prefix, this](uint32_t row) { return base::trimSpace(keyOf(row)).starts_with(prefix); };
  if (!comparePrevious) {
    size_t seen = 0;
    for (const SemanticFieldList::Run& run : pending.runs) {
      for (uint32_t row = run.Begin; row < run.End && seen < pending.carried; ++row, ++seen) {
        if (beginsWith(row)) return true;
      }
    }
    return false;
  }
  if (pending.products == 2 && !pending.keys) {
    pending.keys = std::make_unique<std::set<std::string_view>>();
    for (const SemanticFieldList::Run& run : pending.runs) addKeys(pending, run);
  }
  if (pending.keys) {
    auto it = pending.keys->lower_bound(prefix);
    return it != pending.keys->end() && it->starts_with(prefix);
  }
  for (const SemanticFieldList::Run& run : pending.runs) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      if (beginsWith(row)) return true;
    }
  }
  return false;
}

base::Result<std::vector<SemanticField>> semanticFieldsFromAcceptedProduct(std::string_view prefix,
                                                                           const base::Json& product,
                                                                           const SharedProof& proof) {
  auto table = std::make_shared<FieldTable>();
  VORN_TRY(ProductRows rows, flattenProductRows(*table, prefix, product, surveyAcceptedProduct(product)));
  return SemanticFieldList(table, {SemanticFieldList::Run{rows.begin, rows.end, proof}}).toVector();
}

}  // namespace vorn::projection
