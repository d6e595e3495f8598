#ifndef VORN_DSL_VALUE_READERS_H_
#define VORN_DSL_VALUE_READERS_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value.h"
#include "manifest/workload.h"

namespace vorn::dsl {

/// Trimmed text of the first key holding text (blank included); else blank.
std::string getString(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// Trimmed default text of the first key holding a non-null value; else blank.
std::string getScalarStringAny(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// The first key holding an integer, a floating number or text, as an integer; else 0.
int64_t getInt(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// Lenient switch: the first key holding a boolean, a number or text; else false.
bool getBool(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// Optional switch: the first key present decides; a value that is not a switch is an error.
base::Result<std::optional<bool>> getOptionalBool(const base::Mapping* m,
                                                  std::initializer_list<std::string_view> keys);

/// Each element's trimmed default text, blank ones dropped.
std::vector<std::string> toStringSlice(const base::List& list);
/// `toStringSlice` of a list; absent for anything else.
std::optional<std::vector<std::string>> toStringSliceAny(const base::Value* v);
/// A list's integer-like elements as integers; absent for anything else.
std::optional<std::vector<int64_t>> toIntSlice(const base::Value* v);
/// A non-empty mapping's values as default texts; absent for anything else.
std::optional<std::map<std::string, std::string>> toStringMap(const base::Value* v);

/// A workload kind, and its error when the text names no known kind.
struct WorkloadKindResult {
  manifest::WorkloadKind kind;
  std::optional<base::Error> error;
};
/// Reads a workload kind ("lb" -> loadbalancer, ...); unknown text gives Unspecified and an error.
WorkloadKindResult parseWorkloadKind(std::string_view text);
/// Decimal digits up to 4294967295; anything else gives 0.
uint32_t parseUint32(std::string_view text);
/// Lower-cased and trimmed telemetry kind.
std::string normalizeTelemetryKind(std::string_view text);

/// The text-keyed mapping under `key`, else nullptr.
const base::Mapping* mapAt(const base::Mapping* m, std::string_view key);
/// The list under `key`, else nullptr.
const base::List* listAt(const base::Mapping* m, std::string_view key);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VALUE_READERS_H_
