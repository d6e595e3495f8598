#ifndef VORN_DSL_VALUE_OPS_H_
#define VORN_DSL_VALUE_OPS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value.h"

namespace vorn::dsl {

/// Untrimmed text of the first key holding a non-null value (default text for non-text); else empty.
std::string getStringAny(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// The same without white space at either end, trimmed where the text is rather than copied first.
std::string getTrimmedStringAny(const base::Mapping* m, std::initializer_list<std::string_view> keys);
/// A value viewed as a text-keyed mapping (other mapping kinds converted); absent otherwise.
std::optional<base::Mapping> toStringAnyMap(const base::Value* v);
/// The same without a copy when the value already is a text-keyed mapping: that mapping
/// itself; other mapping kinds are converted into `storage`; nullptr for no mapping.
const base::Mapping* viewStringAnyMap(const base::Value* v, std::optional<base::Mapping>& storage);
/// A deep copy of a mapping; absent for no mapping.
std::optional<base::Mapping> cloneAnyMap(const base::Mapping* m);
/// A deep copy of a value.
base::Value cloneAny(const base::Value& v);
/// The value with every nested mapping turned into a text-keyed mapping.
base::Value coerceAny(const base::Value& v);
/// Reads a window duration text as a positive whole number of seconds.
base::Result<int64_t> parseWindowSeconds(std::string_view text);
/// Replaces typographic comparison glyphs ("≥" -> ">=", "＞" -> ">", ...).
std::string normalizeOperatorGlyphs(std::string_view text);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VALUE_OPS_H_
