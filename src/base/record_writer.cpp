#include "base/record_writer.h"

namespace vorn::base {

namespace {

bool isScalar(const Json& value) { return value.kind() != Json::Kind::Array && value.kind() != Json::Kind::Object; }

}  // namespace

void RecordWriter::write(const Json& value) { writeJsonEvents(value, *this); }

void writeJsonEvents(const Json& value, RecordWriter& writer) {
  RecordWriter::Scalar scalar;
  scalar.kind = value.kind();
  switch (value.kind()) {
    case Json::Kind::Null: writer.null(); return;
    case Json::Kind::Object:
      writer.beginObject();
      for (const auto& [name, child] : value.asObject()) {
        writer.member(name);
        writeJsonEvents(child, writer);
      }
      writer.endObject();
      return;
    case Json::Kind::Array: {
      const JsonArray& list = value.asArray();
      bool scalars = true;
      for (const Json& element : list) scalars = scalars && isScalar(element);
      writer.beginList(list.size(), scalars);
      for (size_t i = 0; i < list.size(); ++i) {
        writer.element(i);
        writeJsonEvents(list[i], writer);
      }
      writer.endList();
      return;
    }
    case Json::Kind::String: scalar.text = value.asString(); break;
    case Json::Kind::Int: scalar.integer = value.asInt(); break;
    case Json::Kind::Uint: scalar.unsignedInteger = value.asUint(); break;
    case Json::Kind::Float: scalar.number = value.asFloat(); break;
    case Json::Kind::Bool: scalar.truth = value.asBool(); break;
  }
  writer.scalar(scalar);
}

}  // namespace vorn::base
