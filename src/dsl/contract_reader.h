#ifndef VORN_DSL_CONTRACT_READER_H_
#define VORN_DSL_CONTRACT_READER_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/value.h"

namespace vorn::dsl {

/// The canonical contract tree and the reader's text facts (every key begins "dsl.").
struct NormalizeResult {
  base::Mapping Canon;
  std::map<std::string, std::string> Meta;
};

/// An immutable token-to-canonical-token table, sorted by bytes for lookup.
class TokenDictionary {
 public:
  /// Builds the table from (token, canonical) rows; a repeated token keeps its first row.
  explicit TokenDictionary(std::vector<std::pair<std::string_view, std::string_view>> rows);
  /// The canonical token stored for `token`, if any.
  std::optional<std::string_view> find(std::string_view token) const;
  /// Number of rows.
  size_t size() const { return rows_.size(); }

 private:
  std::vector<std::pair<std::string_view, std::string_view>> rows_;
  // Lengths (63 and longer share one bit) and first bytes that some row has: most lookups are
  // of tokens that are in no table, and these turn them away before any comparison of text.
  uint64_t lengths_ = 0;
  std::array<uint64_t, 4> firstBytes_{};
};

/// Reads the contract file at `path` (one YAML document holding a mapping) and normalises it.
base::Result<NormalizeResult> Parse(const std::string& path);
/// Decodes and normalises contract bytes, with the document rules of `Parse`.
base::Result<NormalizeResult> ParseBytes(std::string_view bytes);
/// Canonicalises every key of the document and records the reader's meta facts.
NormalizeResult Normalize(const base::Mapping& document);
/// The same, moving the document's values into the result instead of copying them.
NormalizeResult Normalize(base::Mapping&& document);

/// Trimmed, lower-cased, and passed through `dictionary` when one is given.
std::string CanonicalizeToken(std::string_view token, const TokenDictionary* dictionary);
/// The text form of a decoded value recorded in the meta map (JSON for non-scalars).
std::string ToString(const base::Value& v);

/// Key aliases applied to every mapping key at every depth.
const TokenDictionary& keyAliases();
/// Observable name aliases ("gpu_util" -> "gpu_utilization", ...).
const TokenDictionary& telemetryNameAliases();
/// Continuity tokens ("mbb" -> "make_before_break", ...).
const TokenDictionary& continuityAliases();
/// Whether `key` (canonical) is one of the contract's accepted top-level keys.
bool isTopLevelKey(std::string_view key);
/// Whether `name` (canonical) is a built-in derived observable name.
bool isBuiltinDerivedName(std::string_view name);
/// The canonical form of an observable name.
std::string canonicalObservableName(std::string_view name);
/// `canonicalObservableName(name)` without making a string where none is needed: a view of
/// `name` itself when it is canonical already, of the alias table, or of `scratch`.
std::string_view canonicalObservableNameView(std::string_view name, std::string& scratch);
/// Rewrites `name` as `canonicalObservableName` would, leaving one that is canonical as it is.
void canonicalizeObservableName(std::string& name);

}  // namespace vorn::dsl

#endif  // VORN_DSL_CONTRACT_READER_H_
