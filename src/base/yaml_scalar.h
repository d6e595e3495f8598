#ifndef VORN_BASE_YAML_SCALAR_H_
#define VORN_BASE_YAML_SCALAR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/value.h"

namespace vorn::base {

/// What a node's tag asks of it: none or "!" leave it to its style, the standard tags name a
/// kind, any other tag is not supported.
enum class YamlTag { None, NonSpecific, Str, Int, Float, Bool, Null, Timestamp, Map, Seq, Other };

/// The kind of a tag as the parser reports it, with the standard prefix written out.
YamlTag classifyYamlTag(std::string_view tag);
/// "!!int" for the standard tags, the tag as written otherwise.
std::string shortYamlTag(std::string_view tag);
/// The standard tag of a decoded value's kind: "!!str" for text, "!!seq" and "!!map" for collections.
std::string_view yamlTagOfKind(const Value& v);
/// The value of an unquoted, untagged scalar: null, a boolean, an integer, a float or a
/// timestamp when it is written as one, else the text itself.
Value resolvePlainScalar(std::string_view s);
/// `plainScalarIsPlainlyText` for a first byte that may begin a null, boolean or number.
bool plainScalarIsPlainlyTextSlow(std::string_view s);
/// Whether `resolvePlainScalar(s)` is the text itself by the first byte alone: true for nearly
/// every name and word, false where a null, boolean, number or timestamp could begin.
inline bool plainScalarIsPlainlyText(std::string_view s) {
  if (s.empty()) return false;
  // The bytes that may begin a null, a boolean, a number or a timestamp: "~.+-", digits and
  // "nNtTfF"; any other first byte makes the scalar text.
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 64) {
    constexpr uint64_t kMayResolve = (uint64_t{1} << '+') | (uint64_t{1} << '-') | (uint64_t{1} << '.') |
                                     (((uint64_t{1} << 10) - 1) << '0');
    if ((kMayResolve >> c & 1) == 0) return true;
  } else if (c < 128) {
    constexpr uint64_t kMayResolve = (uint64_t{1} << ('n' - 64)) | (uint64_t{1} << ('N' - 64)) |
                                     (uint64_t{1} << ('t' - 64)) | (uint64_t{1} << ('T' - 64)) |
                                     (uint64_t{1} << ('f' - 64)) | (uint64_t{1} << ('F' - 64)) |
                                     (uint64_t{1} << ('~' - 64));
    if ((kMayResolve >> (c - 64) & 1) == 0) return true;
  } else {
    return true;
  }
  return plainScalarIsPlainlyTextSlow(s);
}

}  // namespace vorn::base

#endif  // VORN_BASE_YAML_SCALAR_H_
