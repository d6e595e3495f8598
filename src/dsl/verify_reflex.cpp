#include "dsl/verify_reflex.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/name_set.h"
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

// Rules' trimmed identifiers with their positions, in byte order of the identifiers.
using RuleIDs = std::vector<std::pair<std::string_view, size_t>>;

// The rules' identifiers in byte order; fails on a blank or repeated identifier, reporting the
// first rule, in rule order, that has one.
template <typename Rule>
base::Result<RuleIDs> sortRuleIDs(const std::vector<Rule>& rules, std::string_view side, std::string Rule::*id) {
  RuleIDs sorted;
  sorted.reserve(rules.size());
  size_t firstBlank = rules.size();
  for (size_t i = 0; i < rules.size(); ++i) {
    const std::string_view key = base::trimSpace(rules[i].*id);
    if (key.empty()) {
      firstBlank = i;
      break;
    }
    sorted.emplace_back(key, i);
  }
  // Equal identifiers stay in rule order, so every one after the first of a run repeats it.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t firstRepeat = rules.size();
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first == sorted[i - 1].first) firstRepeat = std::min(firstRepeat, sorted[i].second);
  }
  if (firstRepeat < firstBlank) {
    return base::errorf("%s: duplicate %s rule id %q", kPrefix, side, base::trimSpace(rules[firstRepeat].*id));
  }
  if (firstBlank < rules.size()) return base::errorf("%s: %s rule[%d] has empty id", kPrefix, side, firstBlank);
  return sorted;
}

// Fails as sortRuleIDs does, on the first blank identifier or the first repeat in rule order,
// without putting the identifiers in order.
template <typename Rule>
base::Status checkRuleIDs(const std::vector<Rule>& rules, std::string_view side, std::string Rule::*id) {
  base::NameViewSet seen;
  seen.reserve(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    const std::string_view key = base::trimSpace(rules[i].*id);
    // A repeat before any blank identifier is reported first, as sortRuleIDs reports it.
    if (key.empty()) return base::errorf("%s: %s rule[%d] has empty id", kPrefix, side, i);
    if (!seen.insert(key)) return base::errorf("%s: duplicate %s rule id %q", kPrefix, side, key);
  }
  return base::Ok();
}

// Whether the two lists hold the same trimmed identifiers position by position.
bool sameRuleIDs(const std::vector<manifest::ReflexRuleSpec>& manifestRules,
                 const std::vector<reflexspec::CompiledRule>& programRules) {
  if (manifestRules.size() != programRules.size()) return false;
  for (size_t i = 0; i < manifestRules.size(); ++i) {
    if (base::trimSpace(manifestRules[i].ID) != base::trimSpace(programRules[i].ID)) return false;
  }
  return true;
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

// One side's condition as the comparison reads it, without a copy of the condition: the
// metric and expression made canonical as CanonicalizeCompiledRuleTelemetry makes them (by the
// exact kind), then again as the condition view reads them. The texts are views of the
// condition, of the cache, or of the scratch strings here.
class CanonicalWhenFields {
 public:
  CanonicalWhenFields(const reflexspec::CompiledWhen& when, TelemetryExpressionCache* cache) {
    metric_ = when.Metric;
    if (when.Kind == "threshold" || when.Kind == "boolean") {
      metric_ = canonicalObservableNameView(metric_, metricOnce_);
    }
    metric_ = canonicalObservableNameView(metric_, metricTwice_);
    expression_ = when.ExprRaw;
    if (when.Kind == "expression") expression_ = canonical(expression_, cache, expressionOnce_);
    expression_ = canonical(expression_, cache, expressionTwice_);
  }
  CanonicalWhenFields(const CanonicalWhenFields&) = delete;
  CanonicalWhenFields& operator=(const CanonicalWhenFields&) = delete;
  std::string_view metric() const { return metric_; }
  std::string_view expression() const { return expression_; }

 private:
  static std::string_view canonical(std::string_view expression, TelemetryExpressionCache* cache,
                                    std::string& scratch) {
    if (cache != nullptr) return cache->canonical(expression);
    scratch = CanonicalizeTelemetryExpression(expression);
    return scratch;
  }
  std::string metricOnce_, metricTwice_, expressionOnce_, expressionTwice_;
  std::string_view metric_, expression_;
};

// Whether the manifest's compiled condition and the program's give equal views once each is
// made canonical, read in place; a false here means the views themselves must be compared.
bool sameCanonicalWhen(const reflexspec::CompiledWhen& manifest, const reflexspec::CompiledWhen& program,
                       TelemetryExpressionCache* cache) {
  if (manifest.WindowSec != program.WindowSec || manifest.BoolValue != program.BoolValue ||
      base::trimSpace(manifest.Kind) != base::trimSpace(program.Kind) ||
      base::trimSpace(manifest.Op) != base::trimSpace(program.Op) ||
      base::trimSpace(manifest.Value) != base::trimSpace(program.Value)) {
    return false;
  }
  const CanonicalWhenFields a(manifest, cache);
  const CanonicalWhenFields b(program, cache);
  return a.metric() == b.metric() && a.expression() == b.expression();
}

// A canonical parameter map as views of its keys and values: trimmed, blank ones left out,
// in key byte order, the last of a key kept, as the maps of canonicalStringMap and
// canonicalRuleActionParams hold them. A rule has a few parameters, held in place; a rule
// with more than fit is left to the canonical maps.
class ParamViews {
 public:
  using Entry = std::pair<std::string_view, std::string_view>;
  // False once the views are full.
  bool add(std::string_view key, std::string_view value) {
    if (size_ == kCapacity) return false;
    entries_[size_++] = {key, value};
    return true;
  }
  // In key order, the last of each key kept; the insertion sort keeps equal keys in order.
  void sortKeepingLast() {
    for (size_t i = 1; i < size_; ++i) {
      for (size_t j = i; j > 0 && entries_[j].first < entries_[j - 1].first; --j) {
        std::swap(entries_[j], entries_[j - 1]);
      }
    }
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i) {
      if (i + 1 < size_ && entries_[i + 1].first == entries_[i].first) continue;
      entries_[kept++] = entries_[i];
    }
    size_ = kept;
  }
  friend bool operator==(const ParamViews& a, const ParamViews& b) {
    return std::equal(a.entries_.begin(), a.entries_.begin() + static_cast<std::ptrdiff_t>(a.size_),
                      b.entries_.begin(), b.entries_.begin() + static_cast<std::ptrdiff_t>(b.size_));
  }

 private:
  static constexpr size_t kCapacity = 8;
  std::array<Entry, kCapacity> entries_;
  size_t size_ = 0;
};

std::optional<ParamViews> manifestParamViews(const manifest::TextMap& values) {
  ParamViews out;
  for (const auto& [key, value] : values) {
    const std::string_view k = base::trimSpace(key);
    const std::string_view v = base::trimSpace(value);
    if (!k.empty() && !v.empty() && !out.add(k, v)) return std::nullopt;
  }
  out.sortKeepingLast();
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
  for (const auto& [key, value] : params->entries()) {
    const std::string* text = value.stringIf();
    if (text == nullptr) return std::nullopt;
    const std::string_view k = base::trimSpace(key);
    const std::string_view v = base::trimSpace(*text);
    if (!k.empty() && !v.empty() && !out.add(k, v)) return std::nullopt;
  }
  out.sortKeepingLast();
  return out;
}

// Whether the two rules' canonical parameter maps are surely equal, read without building them.
bool sameParams(const manifest::TextMap& manifestParams, const reflexspec::MetaMap& programMeta) {
  const std::optional<ParamViews> program = programParamViews(programMeta);
  if (!program) return false;
  const std::optional<ParamViews> manifest = manifestParamViews(manifestParams);
  return manifest.has_value() && *program == *manifest;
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
    std::string text = base::trimmedDefaultText(value);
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
    const std::string programText = base::trimmedDefaultText(found->second);
    if (manifestText != programText) {
      return base::errorf("metadata mismatch for %q: manifest=%q program=%q", key, manifestText, programText);
    }
  }
  return base::Ok();
}

namespace {
Status verifyManifestRuleAction(const manifest::ReflexRuleSpec& manifestRule,
                                const reflexspec::CompiledRule& programRule);
}  // namespace

Status verifyManifestProgramRule(const manifest::ReflexRuleSpec& manifestRule,
                                 const reflexspec::CompiledRule& programRule, TelemetryExpressionCache* cache) {
  const std::string_view when = base::trimSpace(manifestRule.When);
  const std::string_view andText = base::trimSpace(manifestRule.And);
  const std::string_view forText = base::trimSpace(manifestRule.For);
  // The program compiled the same texts, so the cache holds the manifest's condition: it is
  // read there in place, and copied only when the conditions disagree.
  const base::Result<reflexspec::CompiledWhen>* cached =
      cache != nullptr ? &cache->ruleConditionInPlace(when, andText, forText) : nullptr;
  if (cached != nullptr && cached->ok() && sameCanonicalWhen(cached->value(), programRule.When, cache)) {
    return verifyManifestRuleAction(manifestRule, programRule);
  }
  auto compiled = compileRuleCondition(when, andText, forText, cache);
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
  return verifyManifestRuleAction(manifestRule, programRule);
}

namespace {

// The rest of a rule's check, after its condition: action, parameters and scalar metadata.
Status verifyManifestRuleAction(const manifest::ReflexRuleSpec& manifestRule,
                                const reflexspec::CompiledRule& programRule) {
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

}  // namespace

Status VerifyManifestProgramReflex(const manifest::ReflexSection* section, const reflexspec::Program* program,
                                   TelemetryExpressionCache* cache) {
  if (program == nullptr) return base::errorf("%s: reflex program is nil", kPrefix);
  static const std::vector<manifest::ReflexRuleSpec> kNoRules;
  const std::vector<manifest::ReflexRuleSpec>& manifestRules = section != nullptr ? section->Rules : kNoRules;
  if (manifestRules.size() != program->Rules.size()) {
    return base::errorf("%s: rule count mismatch: manifest=%d program=%d", kPrefix, manifestRules.size(),
                        program->Rules.size());
  }
  // Both sides are normally compiled from the same rules in the same order: then the program's
  // identifiers pass the same checks as the manifest's, and each rule pairs with the one at its
  // own position. The rules are checked in their own order, and of those that fail, the one
  // whose identifier sorts first is reported, as a walk in identifier order would report it.
  if (sameRuleIDs(manifestRules, program->Rules)) {
    VORN_CHECK(checkRuleIDs(manifestRules, "manifest", &manifest::ReflexRuleSpec::ID));
    std::optional<std::pair<std::string_view, base::Error>> first;
    for (size_t i = 0; i < manifestRules.size(); ++i) {
      const std::string_view id = base::trimSpace(manifestRules[i].ID);
      if (first && first->first < id) continue;
      Status st = verifyManifestProgramRule(manifestRules[i], program->Rules[i], cache);
      if (!st.ok()) first.emplace(id, std::move(st).error());
    }
    if (first) return base::errorf("%s: rule %q: %w", kPrefix, first->first, first->second);
    return base::Ok();
  }
  VORN_TRY(const RuleIDs manifestIDs, sortRuleIDs(manifestRules, "manifest", &manifest::ReflexRuleSpec::ID));
  VORN_TRY(const RuleIDs programIDs, sortRuleIDs(program->Rules, "program", &reflexspec::CompiledRule::ID));

  // Identifiers in byte order, so the same contract always reports the same rule first; both
  // lists are sorted, so one walk pairs them.
  auto match = programIDs.begin();
  for (const auto& [id, manifestIndex] : manifestIDs) {
    while (match != programIDs.end() && match->first < id) ++match;
    if (match == programIDs.end() || match->first != id) {
      return base::errorf("%s: manifest rule %q is missing from reflex program", kPrefix, id);
    }
    Status st = verifyManifestProgramRule(manifestRules[manifestIndex], program->Rules[match->second], cache);
    if (!st.ok()) return base::errorf("%s: rule %q: %w", kPrefix, id, st.error());
  }
  return base::Ok();
}

}  // namespace vorn::dsl
