#ifndef VORN_DSL_EMIT_TEST_SUPPORT_H_
#define VORN_DSL_EMIT_TEST_SUPPORT_H_

// Helpers shared by the emission tests: contract snippets are written as YAML and read through
// the contract reader, so the builders see canonical keys exactly as in a real run.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/value.h"
#include "dsl/contract_reader.h"

namespace vorn::dsl::testing {

/// The normalised contract of a YAML snippet; a snippet that does not read fails the test.
inline NormalizeResult normalized(std::string_view yaml) {
  auto result = ParseBytes(yaml);
  if (!result.ok()) {
    ADD_FAILURE() << "contract does not read: " << result.error().message() << "\n" << yaml;
    return {};
  }
  return std::move(result).value();
}

/// The canonical tree of a YAML snippet.
inline base::Mapping canonOf(std::string_view yaml) { return normalized(yaml).Canon; }

/// The mapping at a path of keys below `root`, or nullptr.
inline const base::Mapping* mappingAt(const base::Mapping& root,
                                      std::initializer_list<std::string_view> path) {
  const base::Mapping* m = &root;
  for (std::string_view key : path) {
    const base::Value* v = m->find(key);
    if (v == nullptr) return nullptr;
    m = v->mapIf();
    if (m == nullptr) return nullptr;
  }
  return m;
}

/// The compact JSON text of a record.
template <typename T>
std::string jsonOf(const T& record) {
  auto text = base::writeJson(base::JsonObject::toJson(record));
  if (!text.ok()) return "<json error: " + text.error().message() + ">";
  return std::move(text).value();
}

}  // namespace vorn::dsl::testing

#endif  // VORN_DSL_EMIT_TEST_SUPPORT_H_
