#ifndef VORN_BASE_RECORD_WRITER_H_
#define VORN_BASE_RECORD_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json.h"

namespace vorn::base {

/// Walks a record the way its JSON encoding reads, value by value, without building the tree.
///
/// A record's encoding is written once, as `encodeRecord(RecordWriter&, const Record&)` beside
/// the record, against `field` and `optField`. Every reader takes its events: the flattening
/// into rows, and JsonTreeWriter, which builds the record's JSON tree (`recordToJson`). The
/// events say exactly what the tree holds, in the order the encoding writes it: every member (a
/// null one too), every list element, every scalar. A type without an encoding of its own (a
/// word of an enumeration) is written through its `recordToJson` tree.
class RecordWriter {
 public:
  /// One scalar as the tree holds it.
  struct Scalar {
    Json::Kind kind = Json::Kind::Null;
    std::string_view text;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double number = 0;
    bool truth = false;
  };

  virtual ~RecordWriter() = default;

  /// Writes one member, as JsonObject::field does.
  template <typename T>
  RecordWriter& field(std::string_view name, const T& value) {
    member(name);
    write(value);
    return *this;
  }
  /// Writes one member unless its value is empty, as JsonObject::optField does.
  template <typename T>
  RecordWriter& optField(std::string_view name, const T& value) {
    if (!JsonObject::isEmptyValue(value)) field(name, value);
    return *this;
  }

  /// Writes a whole tree.
  void write(const Json& value);
  void write(const std::string& value) { write(std::string_view(value)); }
  void write(std::string_view value) {
    Scalar s;
    s.kind = Json::Kind::String;
    s.text = value;
    scalar(s);
  }
  void write(bool value) {
    Scalar s;
    s.kind = Json::Kind::Bool;
    s.truth = value;
    scalar(s);
  }
  void write(int value) { write(static_cast<int64_t>(value)); }
  void write(int64_t value) {
    Scalar s;
    s.kind = Json::Kind::Int;
    s.integer = value;
    scalar(s);
  }
  void write(uint32_t value) { write(static_cast<uint64_t>(value)); }
  void write(uint64_t value) {
    Scalar s;
    s.kind = Json::Kind::Uint;
    s.unsignedInteger = value;
    scalar(s);
  }
  void write(double value) {
    Scalar s;
    s.kind = Json::Kind::Float;
    s.number = value;
    scalar(s);
  }
  template <typename T>
  void write(const std::optional<T>& value) {
    if (value.has_value()) {
      write(*value);
    } else {
      null();
    }
  }
  template <typename T>
  void write(const std::vector<T>& list) {
    beginList(list.size(), allScalars(list));
    for (size_t i = 0; i < list.size(); ++i) {
      element(i);
      write(list[i]);
    }
    endList();
  }
  template <typename V>
  void write(const std::map<std::string, V>& map) {
    beginObject();
    for (const auto& [name, value] : map) {  // byte order, as the tree's members
      member(name);
      write(value);
    }
    endObject();
  }
  /// A record written by its own encoding.
  template <typename T>
    requires requires(RecordWriter& writer, const T& record) { encodeRecord(writer, record); }
  void write(const T& record) {
    beginObject();
    encodeRecord(*this, record);
    endObject();
  }
  /// A value that has a tree but no encoding of its own (a word of an enumeration).
  template <typename T>
    requires(!requires(RecordWriter& writer, const T& record) { encodeRecord(writer, record); } &&
             requires(const T& value) { recordToJson(value); })
  void write(const T& value) {
    write(recordToJson(value));
  }

  // ---- Events, in the order the tree holds its values.

  /// The next value is an object member of this name.
  virtual void member(std::string_view name) = 0;
  /// The next value is the list element at this position.
  virtual void element(size_t index) = 0;
  virtual void null() = 0;
  virtual void scalar(const Scalar& value) = 0;
  virtual void beginObject() = 0;
  virtual void endObject() = 0;
  /// A list of `size` elements; `scalars` when every one is a scalar or null.
  virtual void beginList(size_t size, bool scalars) = 0;
  virtual void endList() = 0;

 private:
  template <typename T>
  static constexpr bool isScalarType() {
    return std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_arithmetic_v<T>;
  }
  template <typename T>
  static bool isScalarValue(const T& value) {
    if constexpr (isScalarType<T>()) {
      return true;
    } else if constexpr (std::is_same_v<T, Json>) {
      return value.kind() != Json::Kind::Array && value.kind() != Json::Kind::Object;
    } else if constexpr (requires { value.has_value(); *value; }) {
      return !value.has_value() || isScalarValue(*value);
    } else {
      return false;
    }
  }
  template <typename T>
  static bool allScalars(const std::vector<T>& list) {
    for (const T& element : list) {
      if (!isScalarValue(element)) return false;
    }
    return true;
  }
};

/// Hands the events of a tree to `writer`, members and elements in the tree's own order.
void writeJsonEvents(const Json& value, RecordWriter& writer);

/// Builds the tree the events describe: members in the order written, as JsonObject does.
class JsonTreeWriter final : public RecordWriter {
 public:
  /// The value written, once its last container has ended.
  Json done() { return std::move(root_); }

  void member(std::string_view name) override { name_.assign(name); }
  void element(size_t) override {}
  void null() override { put(Json()); }
  void scalar(const Scalar& value) override;
  void beginObject() override { open(Json(JsonMembers{})); }
  void endObject() override { close(); }
  void beginList(size_t size, bool scalars) override;
  void endList() override { close(); }

 private:
  struct Open {
    Json value;
    std::string name;  // its member name in the container around it
  };
  void put(Json value);
  void open(Json value);
  void close();

  std::vector<Open> open_;
  std::string name_;
  Json root_;
};

/// The JSON tree of any record with an encoding of its own.
template <typename T>
  requires requires(RecordWriter& writer, const T& record) { encodeRecord(writer, record); }
Json recordToJson(const T& record) {
  JsonTreeWriter tree;
  tree.write(record);
  return tree.done();
}

}  // namespace vorn::base

#endif  // VORN_BASE_RECORD_WRITER_H_
