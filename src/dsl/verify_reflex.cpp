#include "dsl/verify_reflex.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "base/value.h"
#include "dsl/contract_reader.h"
#include "dsl/reflex_compile.h"
#include "dsl/telemetry_expression.h"
#include "dsl/value_ops.h"

namespace vorn::dsl {

using base::Error;
using base::Status;
using base::Value;

namespace {

constexpr std::string_view kPrefix = "dsl reflex E2 verification";

// Rule positions by trimmed identifier; fails on a blank or repeated identifier.
template <typename Rule>
base::Result<std::unordered_map<std::string, size_t>> indexRulesByID(const std::vector<Rule>& rules,
                                                                     std::string_view side,
                                                                     std::string Rule::*id) {
  std::unordered_map<std::string, size_t> index;
  index.reserve(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    std::string key(base::trimSpace(rules[i].*id));
    if (key.empty()) return base::errorf("%s: %s rule[%d] has empty id", kPrefix, side, i);
    if (index.count(key) != 0) return base::errorf("%s: duplicate %s rule id %q", kPrefix, side, key);
    index.emplace(std::move(key), i);
  }
  return index;
}

bool isComparableScalar(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Uint:
    case Value::Kind::Float:
    case Value::Kind::String:
      return true;
    default:
      return false;
  }
}

// Whether two conditions' views are equal field by field, without writing them out. Fields
// that differ can still give equal views (a field holding the separator), so a false here
// means the views themselves must be compared.
bool sameCompiledWhenView(const reflexspec::CompiledWhen& a, const reflexspec::CompiledWhen& b,
                          TelemetryExpressionCache* cache) {
  return a.WindowSec == b.WindowSec && a.BoolValue == b.BoolValue &&
         base::trimSpace(a.Kind) == base::trimSpace(b.Kind) && base::trimSpace(a.Op) == base::trimSpace(b.Op) &&
         base::trimSpace(a.Value) == base::trimSpace(b.Value) &&
         CanonicalizeToken(a.Metric, &telemetryNameAliases()) == CanonicalizeToken(b.Metric, &telemetryNameAliases()) &&
         canonicalTelemetryExpression(a.ExprRaw, cache) == canonicalTelemetryExpression(b.ExprRaw, cache);
}

// A canonical parameter map as views of its keys and values: trimmed, blank ones left out,
// in key byte order, the last of a key kept, as the maps of canonicalStringMap and
// canonicalRuleActionParams hold them.
using ParamViews = std::vector<std::pair<std::string_view, std::string_view>>;

void sortKeepingLast(ParamViews& params) {
  // A rule has a few parameters, sorted in place by insertion; both sorts keep equal keys in order.
  constexpr size_t kInserted = 16;
  if (params.size() <= kInserted) {
    for (size_t i = 1; i < params.size(); ++i) {
      for (size_t j = i; j > 0 && params[j].first < params[j - 1].first; --j) std::swap(params[j], params[j - 1]);
    }
  } else {
    std::stable_sort(params.begin(), params.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  size_t kept = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i + 1 < params.size() && params[i + 1].first == params[i].first) continue;
    params[kept++] = params[i];
  }
  params.resize(kept);
}

ParamViews manifestParamViews(const manifest::TextMap& values) {
  ParamViews out;
  out.reserve(values.size());
  for (const auto& [key, value] : values) {
    const std::string_view k = base::trimSpace(key);
    const std::string_view v = base::trimSpace(value);
    if (!k.empty() && !v.empty()) out.emplace_back(k, v);
  }
  sortKeepingLast(out);
  return out;
}

// The program's parameters as views when they are a mapping of text, by far the usual case;
// nullopt for any other form, which is left to the canonical maps.
std::optional<ParamViews> programParamViews(const reflexspec::MetaMap& meta) {
  ParamViews out;
  const auto found = meta.find("action_params");
  if (found == meta.end()) return out;
  const base::Mapping* params = found->second.mapIf();
  if (params == nullptr) return std::nullopt;
  out.reserve(params->size());
  for (const auto& [key, value] : params->entries()) {
    const std::string* text = value.stringIf();
    if (text == nullptr) return std::nullopt;
    const std::string_view k = base::trimSpace(key);
    const std::string_view v = base::trimSpace(*text);
    if (!k.empty() && !v.empty()) out.emplace_back(k, v);
  }
  sortKeepingLast(out);
  return out;
}

// Whether the two rules' canonical parameter maps are surely equal, read without building them.
bool sameParams(const manifest::TextMap& manifestParams, const reflexspec::MetaMap& programMeta) {
  const std::optional<ParamViews> program = programParamViews(programMeta);
  return program.has_value() && *program == manifestParamViews(manifestParams);
}

}  // namespace

std::string canonicalCompiledWhenView(const reflexspec::CompiledWhen& when, TelemetryExpressionCache* cache) {
  std::string out;
  out.append(base::trimSpace(when.Kind)).push_back('|');
  out.append(CanonicalizeToken(when.Metric, &telemetryNameAliases())).push_back('|');
  out.append(base::trimSpace(when.Op)).push_back('|');
  out.append(base::trimSpace(when.Value)).push_back('|');
  base::appendInt(out, when.WindowSec);
  out.push_back('|');
  if (when.BoolValue.has_value()) out.append(*when.BoolValue ? "true" : "false");
  out.push_back('|');
  out.append(canonicalTelemetryExpression(when.ExprRaw, cache));
  return out;
}

CanonicalStringMap canonicalStringMap(const manifest::TextMap& values) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : values) {
    const std::string_view k = base::trimSpace(key);
    const std::string_view v = base::trimSpace(value);
    if (k.empty() || v.empty()) continue;
    out.insert_or_assign(std::string(k), std::string(v));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

CanonicalStringMap canonicalRuleActionParams(const reflexspec::MetaMap& meta) {
  const auto found = meta.find("action_params");
  if (found == meta.end()) return std::nullopt;
  std::optional<base::Mapping> storage;
  const base::Mapping* params = viewStringAnyMap(&found->second, storage);
  if (params == nullptr) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : params->entries()) {
    const std::string_view k = base::trimSpace(key);
    std::string text(base::trimSpace(base::defaultText(value)));
    if (k.empty() || text.empty()) continue;
    out.insert_or_assign(std::string(k), std::move(text));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string canonicalStringMapView(const CanonicalStringMap& values) {
  std::string out = "[";
  if (values.has_value()) {
    bool first = true;
    for (const auto& [key, value] : *values) {
      if (!first) out.push_back(';');
      first = false;
      out.append(key).push_back('=');
      out.append(value);
    }
  }
  out.push_back(']');
  return out;
}

Status verifyManifestRuleScalarMeta(const manifest::TextMap& manifestMeta,
                                    const reflexspec::MetaMap& programMeta) {
  for (const auto& [rawKey, rawValue] : manifestMeta) {
    const std::string key(base::trimSpace(rawKey));
    if (key.empty() || key == "action_params") continue;
    const auto found = programMeta.find(key);
    if (found == programMeta.end()) {
      return base::errorf("metadata key %q is present in manifest but missing from reflex program", key);
    }
    if (!isComparableScalar(found->second)) continue;
    const std::string_view manifestText = base::trimSpace(rawValue);
    const std::string programText(base::trimSpace(base::defaultText(found->second)));
    if (manifestText != programText) {
      return base::errorf("metadata mismatch for %q: manifest=%q program=%q", key, manifestText, programText);
    }
  }
  return base::Ok();
}

Status verifyManifestProgramRule(const manifest::ReflexRuleSpec& manifestRule,
                                 const reflexspec::CompiledRule& programRule, TelemetryExpressionCache* cache) {
  auto compiled = compileRuleCondition(base::trimSpace(manifestRule.When), base::trimSpace(manifestRule.And),
                                       base::trimSpace(manifestRule.For), cache);
  if (!compiled.ok()) return std::move(compiled).error().wrap("compile manifest condition");

  // Both sides are put into canonical form on copies; the program is never changed.
  reflexspec::CompiledRule manifestSide;
  manifestSide.When = std::move(compiled).value();
  CanonicalizeCompiledRuleTelemetry(manifestSide, cache);
  // Only the condition is compared here, so only the condition is copied.
  reflexspec::CompiledRule programSide;
  programSide.When = programRule.When;
  CanonicalizeCompiledRuleTelemetry(programSide, cache);
  if (!sameCompiledWhenView(manifestSide.When, programSide.When, cache)) {
    const std::string manifestView = canonicalCompiledWhenView(manifestSide.When, cache);
    const std::string programView = canonicalCompiledWhenView(programSide.When, cache);
    if (manifestView != programView) {
      return base::errorf("condition mismatch: manifest=%s program=%s", manifestView, programView);
    }
  }

  const std::string manifestVerb = reflexspec::NormalizeVerb(base::trimSpace(manifestRule.Then.Action)).Verb;
  if (manifestVerb.empty()) return Error("manifest action is empty or invalid");
  const std::string_view programVerb = base::trimSpace(programRule.Do);
  if (manifestVerb != programVerb) {
    return base::errorf("action mismatch: manifest=%q program=%q", manifestVerb, programVerb);
  }

  // Equal maps have equal views; only maps that differ are written out to compare their views.
  if (!sameParams(manifestRule.Then.Params, programRule.Meta)) {
    const CanonicalStringMap manifestParamMap = canonicalStringMap(manifestRule.Then.Params);
    const CanonicalStringMap programParamMap = canonicalRuleActionParams(programRule.Meta);
    if (manifestParamMap != programParamMap) {
      const std::string manifestParams = canonicalStringMapView(manifestParamMap);
      const std::string programParams = canonicalStringMapView(programParamMap);
      if (manifestParams != programParams) {
        return base::errorf("action parameter mismatch: manifest=%s program=%s", manifestParams, programParams);
      }
    }
  }

  return verifyManifestRuleScalarMeta(manifestRule.Meta, programRule.Meta);
}

Status VerifyManifestProgramReflex(const manifest::ReflexSection* section, const reflexspec::Program* program,
                                   TelemetryExpressionCache* cache) {
  if (program == nullptr) return base::errorf("%s: reflex program is nil", kPrefix);
  static const std::vector<manifest::ReflexRuleSpec> kNoRules;
  const std::vector<manifest::ReflexRuleSpec>& manifestRules = section != nullptr ? section->Rules : kNoRules;
  if (manifestRules.size() != program->Rules.size()) {
    return base::errorf("%s: rule count mismatch: manifest=%d program=%d", kPrefix, manifestRules.size(),
                        program->Rules.size());
  }
  VORN_TRY(const auto manifestIndex, indexRulesByID(manifestRules, "manifest", &manifest::ReflexRuleSpec::ID));
  VORN_TRY(const auto programIndex, indexRulesByID(program->Rules, "program", &reflexspec::CompiledRule::ID));

  // Identifiers in byte order, so the same contract always reports the same rule first.
  std::vector<const std::string*> ids;
  ids.reserve(manifestIndex.size());
  for (const auto& entry : manifestIndex) ids.push_back(&entry.first);
  std::sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  for (const std::string* id : ids) {
    const auto match = programIndex.find(*id);
    if (match == programIndex.end()) {
      return base::errorf("%s: manifest rule %q is missing from reflex program", kPrefix, *id);
    }
    Status st =
        verifyManifestProgramRule(manifestRules[manifestIndex.at(*id)], program->Rules[match->second], cache);
    if (!st.ok()) return base::errorf("%s: rule %q: %w", kPrefix, *id, st.error());
  }
  return base::Ok();
}

}  // namespace vorn::dsl
