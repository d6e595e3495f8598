#include "projection/semantic_fields.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "base/format.h"
#include "base/record_writer.h"
#include "base/text.h"
#include "base/text_hash.h"
#include "projection/paged_vector.h"
#include "projection/product_layout.h"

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

// The key starts with a trimmed prefix, so only its end can need trimming, and only when the
// last byte is blank, a control byte or part of a longer code point.
void trimKeyEnd(std::string& key) {
  if (key.empty()) return;
  const auto last = static_cast<unsigned char>(key.back());
  if (last > 0x20 && last < 0x80) return;
  key.resize(base::trimSpace(key).size());
}

// Whether a name holds a '.' or a '[', with which the members below a name begin. A name is
// short: a plain scan beats a search for each of the two bytes.
bool holdsKeyMark(std::string_view name) {
  for (const char c : name) {
    if (c == '.' || c == '[') return true;
  }
  return false;
}

// The member of a list's element: "[index]", written into `out`.
std::string_view elementMember(std::string& out, size_t index) {
  out.assign(1, '[');
  base::appendUint(out, index);
  out.push_back(']');
  return out;
}

// Sorts rows [first, end) of `table` where the runs beginning at `starts` (from `first`) meet
// out of order, comparing the keys through their members. Within a run the keys ascend already,
// so only where one run meets the next can they not.
void mergeRowsIfOutOfOrder(FieldTable& table, uint32_t first, uint32_t end, std::span<const uint32_t> starts) {
  const FieldTable::Rows& all = table.rows();
  bool ordered = true;
  for (size_t i = 0; i < starts.size() && ordered; ++i) {
    const uint32_t at = first + starts[i];
    if (at > first && at < end) ordered = table.comparePaths(all[at].path, all[at - 1].path) >= 0;
  }
  if (ordered) return;
  table.sortRowsByPath(first, end);
}

// Sorted rows [start, end) hold equal keys side by side: those take the first one's number (a
// key made twice has two). Whether any did.
bool unifyRepeatedKeys(FieldTable& table, uint32_t start, uint32_t end) {
  const FieldTable::Rows& all = table.rows();
  bool repeated = false;
  for (uint32_t i = start + 1; i < end; ++i) {
    const uint32_t key = all[i].path;
    const uint32_t before = all[i - 1].path;
    // Keys under one parent are equal only with one member; most neighbours are such siblings.
    const bool equal = key == before || (table.parentOf(key) == table.parentOf(before)
                                             ? table.memberNumberOf(key) == table.memberNumberOf(before)
                                             : table.comparePaths(key, before) == 0);
    if (equal) {
      table.setRowPath(i, before);
      repeated = true;
    }
  }
  return repeated;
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

// Flattens a product in one walk of its events: counts it for the budget, lays it out, and makes
// its rows in the order the events give them; once the walk ends each row is put in the place
// the layout gives it, and the objects whose runs may meet out of order are merged, innermost
// first. For ordinary names the members' and elements' runs follow one another in key order;
// where a name makes them meet out of order ("a" holding "a.z" beside "a-b", or a name with a
// "." in it), that object's rows are merged, stably, never the whole product re-sorted. Keys grow
// with the nesting, so the rows stop being made (the survey and layout go on) once the keys made
// so far pass what the budget allows so far; such a product is walked again only if the whole of
// it is allowed.
class ProductWalk final : public base::RecordWriter {
 public:
  /// Surveys the elements of `lists` too.
  ProductWalk(FieldTable& table, std::string_view prefix, const FlattenBudget* budget,
              std::span<ElementSurveys> lists = {})
      : table_(table),
        key_(table.addPath(prefix)),
        prefix_(prefix.size()),
        budget_(budget),
        prefixText_(prefix),
        lists_(lists),
        met_(lists.size()),
        start_(static_cast<uint32_t>(table.rows().size())) {
    for (ElementSurveys& list : lists_) {
      list.elements.clear();
      list.found = false;
    }
  }

  const AcceptedProductSurvey& survey() const { return survey_; }
  /// Whether every row was made.
  bool made() const { return making_; }
  ProductLayout layout() { return layout_.done(); }

  /// Puts the rows made, at the end of `table`'s rows, in key order; the rows they take.
  ProductRows place(ProductLayout layout) {
    // Each member's and element's first row among the product's rows, over its offset: a
    // member or element comes after the one holding it.
    PagedVector<ProductLayout::Place>& at = layout.places;
    for (size_t b = 0; b < at.size(); ++b) {
      ProductLayout::Place& place = at[b];
      if (place.offset == ProductLayout::kDropped || place.parent == ProductLayout::kNone) continue;
      assert(place.parent < b);
      const uint32_t parent = at[place.parent].offset;
      place.offset = parent == ProductLayout::kDropped ? ProductLayout::kDropped : parent + place.offset;
    }
    auto firstOf = [&at](uint32_t block) { return block == ProductLayout::kNone ? 0 : at[block].offset; };
    // Each row made goes to its block's place; the rows of a member dropped for a later one of
    // the same name go past the product's rows, and are cut off there.
    uint32_t past = layout.rows;
    for (uint32_t& to : rowBlocks_) {
      const uint32_t place = firstOf(to);
      to = place == ProductLayout::kDropped ? past++ : place;
    }
    table_.placeRows(start_, rowBlocks_);
    table_.truncateRows(start_ + layout.rows);
    for (const ProductLayout::Unordered& object : layout.unordered) {
      const uint32_t first = firstOf(object.holder);
      if (first == ProductLayout::kDropped) continue;
      mergeRowsIfOutOfOrder(table_, start_ + first, start_ + first + object.rows,
                            std::span(layout.unorderedStarts).subspan(object.startsFrom, object.startsEnd - object.startsFrom));
    }
    return ProductRows{start_, static_cast<uint32_t>(table_.rows().size()), unifyWhereRepeatable(layout, start_, firstOf)};
  }

  /// Drops the rows made, for a product that is walked again or not flattened at all.
  void discard() { table_.truncateRows(start_); }

  void member(std::string_view name) override {
    // An encoder writes its names from its own literals, the same few again and again: a name
    // met before at the same address, with the same bytes, is the member interned then.
    KnownName& known = knownNames_[knownNameSlot(name)];
    if (known.data == name.data() && known.data != nullptr &&
        base::sameText(name, table_.memberText(known.member).substr(1))) {
      knownMember(name, known);
      return;
    }
    memberMetElsewhere(name, known);
  }
  void element(size_t index) override {
    if (!scalarList_) keyLength_ = keyLengths_.back() + 2 + decimalDigits(index);
    if (surveyed_ != nullptr && keyLengths_.size() == surveyedDepth_) startElement(index);
    layout_.element();
    if (!making_ || scalarList_) return;
    // Every list of a product names its elements from 0 up: each "[i]" is interned once.
    if (index >= elementMembers_.size()) elementMembers_.resize(index + 1, kUnknownMember);
    uint32_t& number = elementMembers_[index];
    if (number == kUnknownMember) number = table_.internMember(elementMember(member_, index));
    key_ = table_.addPathOf(frames_.back().key, number);
  }
  void null() override {
    ++survey_.treeBytes;
    if (!scalarList_) return;
    survey_.treeBytes += 8;
    if (making_) values_.emplace_back();
  }
  void scalar(const Scalar& value) override {
    survey_.nonFinite = survey_.nonFinite || isNonFinite(value);
    if (scalarList_) {
      survey_.treeBytes += 1 + scalarBytes(value);
      if (making_) values_.push_back(table_.value(valueID(value)));
      return;
    }
    ++survey_.treeBytes;
    ++survey_.fields;
    survey_.keyBytes += keyLength_;
    survey_.treeBytes += scalarBytes(value);
    layout_.row();
    if (!making_ || !allowed()) return;
    makeRow(FieldTable::Row{key_, valueID(value), 0});
  }
  void beginObject() override {
    ++survey_.treeBytes;
    keyLengths_.push_back(keyLength_);
    layout_.beginObject();
    if (making_) open();
  }
  void endObject() override {
    keyLength_ = keyLengths_.back();
    keyLengths_.pop_back();
    layout_.end();
    if (making_) close();
  }
  void beginList(size_t size, bool scalars) override {
    ++survey_.treeBytes;
    if (size > 0 && scalars) {
      ++survey_.fields;
      survey_.keyBytes += keyLength_;
      scalarList_ = true;
    }
    keyLengths_.push_back(keyLength_);
    if (!lists_.empty() && !scalars && making_ && surveyed_ == nullptr) surveyList(size);
    layout_.beginList(size, scalars);
    if (making_) open();
  }
  void endList() override {
    if (surveyed_ != nullptr && keyLengths_.size() == surveyedDepth_) endSurveyedList();
    if (scalarList_) {
      layout_.row();
      if (making_ && allowed()) {
        std::vector<base::SharedText> values(values_.begin() + static_cast<std::ptrdiff_t>(frames_.back().valuesFrom),
                                             values_.end());
        makeRow(FieldTable::Row{frames_.back().key, 0, table_.addValues(std::move(values))});
      }
    }
    layout_.end();
    scalarList_ = false;
    keyLength_ = keyLengths_.back();
    keyLengths_.pop_back();
    if (making_) close();
  }

 private:
  struct Frame {
    uint32_t key;       // the container's own key
    size_t valuesFrom;  // its first value in values_
  };
  struct KnownName;

  // Gives the layout a member and the number of its name: the member number interned for it.
  void layMember(std::string_view name, uint32_t number) {
    assert(number == LayoutBuilder::kUnnumbered || table_.memberText(number).substr(1) == name);
    layout_.member(name, number);
  }

  static std::string repaired(std::string_view name) {
    std::string out;
    appendValidUTF8(out, name);
    return out;
  }

  // A member whose name was not met before at this address: met before by its bytes (a map's
  // key), or new. `known` is the name's slot by address, which it takes over.
  [[gnu::noinline]] void memberMetElsewhere(std::string_view name, KnownName& known) {
    survey_.treeBytes += name.size();
    keyLength_ = keyLengths_.back() + 1 + name.size();
    // A name met before at another address (a map's key) is found by its bytes.
    KnownName& byText = namesByText_[static_cast<size_t>(base::hashText(name) >> (64 - kKnownNameBits))];
    if (byText.data != nullptr && base::sameText(name, table_.memberText(byText.member).substr(1))) {
      layMember(name, byText.member);
      if (!making_) return;
      key_ = table_.addPathOf(frames_.back().key, byText.member);
      if (byText.makesOtherKeys) layout_.keysMayRepeat();
      known = KnownName{name.data(), byText.member, byText.makesOtherKeys};
      return;
    }
    const std::string_view valid = base::isValidUTF8(name) ? name : layout_.keep(repaired(name));
    if (!making_) {
      layMember(valid, LayoutBuilder::kUnnumbered);
      return;
    }
    member_.assign(1, '.');
    member_.append(valid);
    trimKeyEnd(member_);
    // Two keys of one text part at an object where one name's member is the other's, or begins
    // with it and goes on with a '.' or '[' (the members below a name begin with one): a name
    // repaired or trimmed, or holding a '.' or '['. The object's keys are compared, no others.
    const uint32_t number = table_.internMember(member_);
    key_ = table_.addPathOf(frames_.back().key, number);
    // Kept only where the member is the name itself behind the '.': valid, nothing trimmed.
    const bool asWritten = valid.data() == name.data() && member_.size() == name.size() + 1;
    // The member's number stands for the name only where the member is the name itself.
    layMember(valid, asWritten ? number : LayoutBuilder::kUnnumbered);
    const bool makesOtherKeys = !asWritten || holdsKeyMark(std::string_view(member_).substr(1));
    if (asWritten) {
      known = KnownName{name.data(), number, makesOtherKeys};
      byText = known;
    }
    if (makesOtherKeys) layout_.keysMayRepeat();
  }

  // A member whose name is `known`'s.
  void knownMember(std::string_view name, const KnownName& known) {
    survey_.treeBytes += name.size();
    keyLength_ = keyLengths_.back() + 1 + name.size();
    layMember(name, known.member);
    if (!making_) return;
    key_ = table_.addPathOf(frames_.back().key, known.member);
    if (known.makesOtherKeys) layout_.keysMayRepeat();
  }

  // A name met before: where its bytes were, the member it made, and whether that member may
  // make the text of other keys of its object (see member()).
  struct KnownName {
    const char* data = nullptr;
    uint32_t member = 0;
    bool makesOtherKeys = false;
  };
  static constexpr size_t kKnownNameBits = 10;
  static constexpr uint32_t kUnknownMember = UINT32_MAX;

  static size_t knownNameSlot(std::string_view name) {
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(name.data()) ^ (uint64_t{name.size()} << 48)) * 0x9e3779b97f4a7c15u;
    return static_cast<size_t>(mixed >> (64 - kKnownNameBits));
  }

  // Surveys the elements of the list beginning if it is one asked for: its key is the asked
  // key (its length is the cheaper test). A list met twice is taken for neither.
  void surveyList(size_t size) {
    for (size_t i = 0; i < lists_.size(); ++i) {
      ElementSurveys& list = lists_[i];
      if (keyLength_ != list.list.size()) continue;
      whole_.assign(prefixText_);
      whole_.append(list.list);
      if (table_.comparePath(key_, whole_) != 0) continue;
      if (met_[i]++ != 0) {
        list.found = false;
        list.elements = {};
        return;
      }
      list.elements.reserve(size);
      surveyed_ = &list;
      surveyedDepth_ = keyLengths_.size();
      spoiled_ = false;
      return;
    }
  }

  // An element's counts are those of its events: its keys, less the element's own key, are
  // those it has alone.
  void endElement() {
    if (!elementOpen_) return;
    AcceptedProductSurvey alone;
    alone.treeBytes = survey_.treeBytes - elementStart_.treeBytes;
    alone.fields = survey_.fields - elementStart_.fields;
    alone.keyBytes = survey_.keyBytes - elementStart_.keyBytes - alone.fields * elementKey_;
    surveyed_->elements.push_back(alone);
    elementOpen_ = false;
  }

  void startElement(size_t index) {
    endElement();
    spoiled_ = spoiled_ || index != surveyed_->elements.size();
    elementStart_ = survey_;
    elementKey_ = keyLength_;
    elementOpen_ = true;
  }

  void endSurveyedList() {
    endElement();
    surveyed_->found = !spoiled_;
    if (spoiled_) surveyed_->elements = {};
    surveyed_ = nullptr;
  }

  // Whether the keys made so far are within what the budget allows so far; once they are not,
  // no more rows are made.
  bool allowed() {
    if (budget_ != nullptr &&
        !budget_->allows(survey_.treeBytes, survey_.keyBytes + survey_.fields * static_cast<uint64_t>(prefix_))) {
      making_ = false;
    }
    return making_;
  }

  uint32_t valueID(const Scalar& value) {
    // A float the encoder refuses fails the product, unless it goes with a member dropped for a
    // later one of the same name: its row is never kept.
    if (isNonFinite(value)) return 0;
    if (value.kind == Json::Kind::String) {
      const uint32_t held = table_.internValidValue(value.text);
      if (held != FieldTable::kInvalidValue) return held;
    }
    scalar_.clear();
    appendScalarText(scalar_, value);
    return table_.internValue(scalar_);
  }

  void makeRow(FieldTable::Row row) {
    table_.appendRow(row);
    rowBlocks_.push_back(layout_.currentBlock());
  }

  void open() { frames_.push_back(Frame{key_, values_.size()}); }
  void close() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    // Only a list of scalars holds values.
    if (values_.size() != frame.valuesFrom) values_.resize(frame.valuesFrom);
    key_ = frame.key;
  }

  // Unifies the repeated keys of the product's rows (from `start`), looking only below the
  // objects told their keys may repeat: two keys of one text are both below such an object.
  template <typename FirstOf>
  bool unifyWhereRepeatable(const ProductLayout& layout, uint32_t start, const FirstOf& firstOf) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const ProductLayout::Repeatable& object : layout.repeatable) {
      const uint32_t first = firstOf(object.holder);
      if (first != ProductLayout::kDropped && object.rows > 1) ranges.emplace_back(start + first, start + first + object.rows);
    }
    std::sort(ranges.begin(), ranges.end());
    bool repeated = false;
    for (size_t i = 0; i < ranges.size();) {
      // Objects nest: the rows of one held by another are looked at once.
      auto [begin, end] = ranges[i];
      for (++i; i < ranges.size() && ranges[i].first < end; ++i) end = std::max(end, ranges[i].second);
      repeated = unifyRepeatedKeys(table_, begin, end) || repeated;
    }
    return repeated;
  }

  FieldTable& table_;
  // The key of the value the next event is about.
  uint32_t key_;
  std::string member_;
  const size_t prefix_;
  const FlattenBudget* budget_;
  LayoutBuilder layout_;
  AcceptedProductSurvey survey_;
  // The key length the survey counts for the value the next event is about, and for each open
  // object or list.
  uint64_t keyLength_ = 0;
  std::vector<uint64_t> keyLengths_{0};
  bool scalarList_ = false;
  bool making_ = true;
  // The lists whose elements are surveyed and how often each was met; the one open (its depth
  // in keyLengths_), whether its elements came out of order, and the counts and key length at
  // its element open.
  std::string_view prefixText_;
  std::span<ElementSurveys> lists_;
  std::vector<uint8_t> met_;
  std::string whole_;
  ElementSurveys* surveyed_ = nullptr;
  size_t surveyedDepth_ = 0;
  bool spoiled_ = false;
  AcceptedProductSurvey elementStart_;
  uint64_t elementKey_ = 0;
  bool elementOpen_ = false;
  std::vector<Frame> frames_;
  std::vector<base::SharedText> values_;
  // The product's rows are made at the end of the table from row start_ on, in the order of the
  // events; for each, the member or element it is the value of, until place() puts them in order.
  uint32_t start_;
  std::vector<uint32_t> rowBlocks_;
  std::string scalar_;
  // The names met, by address and length (one slot each, a later name taking it over), and
  // the member of each element position.
  std::vector<KnownName> knownNames_ = std::vector<KnownName>(size_t{1} << kKnownNameBits);
  // The names met as written, by their bytes (one slot each, a later name taking it over).
  std::vector<KnownName> namesByText_ = std::vector<KnownName>(size_t{1} << kKnownNameBits);
  std::vector<uint32_t> elementMembers_;
};

// The first float of a tree the encoder refuses, met as the encoder meets them: members by name
// (of a name written twice only the last), elements by position.
base::Status checkTreeEncodable(const Json& value) {
  if (value.kind() == Json::Kind::Array) {
    for (const Json& element : value.asArray()) VORN_CHECK(checkTreeEncodable(element));
    return base::Ok();
  }
  if (value.kind() != Json::Kind::Object) return checkEncodable(scalarOf(value));
  std::vector<std::pair<std::string, const Json*>> members;
  for (const auto& [name, child] : value.asObject()) {
    std::string valid;
    appendValidUTF8(valid, name);
    members.emplace_back(std::move(valid), &child);
  }
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    VORN_CHECK(checkTreeEncodable(*members[i].second));
  }
  return base::Ok();
}

}  // namespace

std::string semanticScalarString(const base::Json& value) {
  std::string out;
  appendScalarText(out, scalarOf(value));
  return out;
}

ProductSource treeSource(const base::Json& tree) {
  return ProductSource{[&tree](base::RecordWriter& writer) { base::writeJsonEvents(tree, writer); },
                       [&tree] { return tree; }};
}

AcceptedProductSurvey surveyAcceptedProduct(const base::Json& product) { return surveyProduct(treeSource(product)); }

AcceptedProductSurvey surveyProduct(const ProductSource& product) {
  SurveyWriter survey;
  product.write(survey);
  return survey.survey();
}

base::Result<ProductRows> flattenProductRows(FieldTable& table, std::string_view prefix, const ProductSource& product,
                                             FlattenBudget* budget, std::span<ElementSurveys> lists) {
  std::string key(base::trimSpace(prefix));
  if (key.empty()) return base::Error("semantic field prefix is empty");
  ProductWalk walk(table, key, budget, lists);
  product.write(walk);
  const AcceptedProductSurvey& survey = walk.survey();
  if (!walk.made() || survey.nonFinite) {
    // The walk stopped making rows part way, or the product may fail: the lists it found are
    // not to be trusted.
    for (ElementSurveys& list : lists) {
      list.found = false;
      list.elements = {};
    }
  }
  if (budget != nullptr && !budget->spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
    walk.discard();
    return base::errorf("semantic fields under %q are too large after flattening", key);
  }
  if (survey.nonFinite) {
    // The failure names the float the encoder meets first, in the tree's order.
    if (base::Status encodable = checkTreeEncodable(product.tree()); !encodable.ok()) {
      walk.discard();
      return std::move(encodable).error();
    }
  }
  if (!walk.made()) {
    // The keys outgrew what the budget allowed part way, but the whole is allowed: walked again
    // without stopping.
    walk.discard();
    ProductWalk again(table, key, nullptr);
    product.write(again);
    return again.place(again.layout());
  }
  return walk.place(walk.layout());
}

}  // namespace vorn::projection
