#ifndef VORN_BASE_YAML_READER_H_
#define VORN_BASE_YAML_READER_H_

#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/value.h"

namespace vorn::base {

/// Decodes the YAML documents of one file's bytes, one at a time, into decoded values.
/// Errors read "yaml: line N: <problem>". Duplicate keys, undefined aliases, unknown tags,
/// nesting past a fixed depth and alias expansion past a fixed budget are errors.
class YamlDecoder {
 public:
  /// The bytes must outlive the decoder.
  explicit YamlDecoder(std::string_view bytes);
  ~YamlDecoder();
  YamlDecoder(const YamlDecoder&) = delete;
  YamlDecoder& operator=(const YamlDecoder&) = delete;

  /// The next document: std::nullopt at end of input; a Value of kind Null for an empty or
  /// null document. After an error the decoder keeps returning that error.
  Result<std::optional<Value>> next();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn::base

#endif  // VORN_BASE_YAML_READER_H_
