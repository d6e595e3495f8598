/*
 * Turns a JSON tree into writer events, and builds a tree back from such events. The walk is depth
 * first: each member's name or element's index is sent just before its value, and a container is
 * ended after its last child. JsonTreeWriter keeps the unfinished containers on a stack, and a
 * finished value goes into the innermost one, or becomes the root when none is open. So begin and
 * end calls must pair up, and a name must come right before its value.
 */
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
      // Stays true for an empty list; one nested list or object makes it false.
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

void JsonTreeWriter::scalar(const Scalar& value) {
  switch (value.kind) {
    case Json::Kind::String: put(Json(value.text)); return;
    case Json::Kind::Int: put(Json(value.integer)); return;
    case Json::Kind::Uint: put(Json(value.unsignedInteger)); return;
    case Json::Kind::Float: put(Json(value.number)); return;
    case Json::Kind::Bool: put(Json(value.truth)); return;
    case Json::Kind::Null:
    case Json::Kind::Array:
    case Json::Kind::Object: put(Json()); return;
  }
}

void JsonTreeWriter::beginList(size_t size, bool) {
  JsonArray list;
  list.reserve(size);
  open(Json(std::move(list)));
}

void JsonTreeWriter::put(Json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return;
  }
  Json& container = open_.back().value;
  if (container.kind() == Json::Kind::Object) {
    container.asObject().emplace_back(std::move(name_), std::move(value));
    name_.clear();
  } else {
    container.asArray().push_back(std::move(value));
  }
}

// Sets the pending member name aside with the container, since the names of members inside it
// overwrite name_ before it closes.
void JsonTreeWriter::open(Json value) {
  open_.push_back(Open{std::move(value), std::move(name_)});
  name_.clear();
}

// Pops before putting, so the finished container lands in the one around it. For {"a":[1]}, ending
// the list restores the name "a", and put adds the list to the object still open. Needs an open
// container.
void JsonTreeWriter::close() {
  Open done = std::move(open_.back());
  open_.pop_back();
  name_ = std::move(done.name);
  put(std::move(done.value));
}

}  // namespace vorn::base
