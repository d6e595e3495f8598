#ifndef VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_
#define VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/fact_list.h"
#include "presentation/model/reference.h"

namespace vorn::presentation::testing {

/// A semantic field with one value.
inline SemanticField field(std::string key, std::string value) {
  SemanticField f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  return f;
}

/// A semantic field with a list of values.
inline SemanticField listField(std::string key, std::vector<std::string> values) {
  SemanticField f;
  f.Key = std::move(key);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

/// A fact with one value.
inline PresentationFact fact(std::string key, std::string value, std::vector<std::string> values = {}) {
  return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
}

/// A field of a table: its key as the members a flattening splits it into, and its value or values.
struct TableField {
  std::vector<std::string> members;
  std::string value;
  std::vector<std::string> values;
};

/// A list reading the fields from one table, keys split into members as given (keys that begin
/// with the same members share those members' keys), in the order given.
inline SemanticFieldList tableList(const std::vector<TableField>& fields) {
  auto table = std::make_shared<projection::FieldTable>();
  std::map<std::vector<std::string>, uint32_t> made;
  for (const TableField& f : fields) {
    uint32_t parent = projection::FieldTable::kNoParent;
    std::vector<std::string> sofar;
    for (const std::string& member : f.members) {
      sofar.push_back(member);
      auto [at, added] = made.try_emplace(sofar, 0);
      if (added) at->second = table->addPath(parent, member);
      parent = at->second;
    }
    projection::FieldTable::Row row;
    row.path = parent;
    row.value = table->internValue(f.value);
    if (!f.values.empty()) {
      row.values = table->addValues(std::vector<base::SharedText>(f.values.begin(), f.values.end()));
    }
    table->appendRow(row);
  }
  const auto rows = static_cast<uint32_t>(table->rows().size());
  return SemanticFieldList(std::move(table), {SemanticFieldList::Run{0, rows, {}, false}});
}

/// A node reference with a structure of the given kind; fields are used in the order given.
inline Reference nodeReference(std::string structureKind, std::string label, std::vector<SemanticField> fields = {}) {
  Reference r;
  r.setKind(kReferenceKindNode);
  r.setCanonicalID("node:" + label);
  r.setLabel(std::move(label));
  r.setSemantics(std::move(fields));
  CanonicalStructure structure;
  structure.Kind = std::move(structureKind);
  r.setStructure(std::move(structure));
  return r;
}

/// The reference of the Vorn's own node.
inline Reference carrierReference(std::vector<SemanticField> fields = {}) {
  return nodeReference("vorn", "gpu-fabric-use2", std::move(fields));
}

}  // namespace vorn::presentation::testing

#endif  // VORN_PRESENTATION_MODEL_PROPOSITION_TEST_SUPPORT_H_
