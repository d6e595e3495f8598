#ifndef VORN_DSL_VERIFY_REFLEX_H_
#define VORN_DSL_VERIFY_REFLEX_H_

#include <map>
#include <optional>
#include <string>

#include "base/result.h"
#include "dsl/telemetry_expression.h"
#include "manifest/reflex_section.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// A text-to-text mapping as the reflex checks compare it; none stands for "no parameters".
using CanonicalStringMap = std::optional<std::map<std::string, std::string>>;

/// Proves that the manifest's reflex rules (none without a section) and the program's
/// compiled rules are the same rules: count, identifiers, conditions, verbs, parameters and
/// scalar metadata.
base::Status VerifyManifestProgramReflex(const manifest::ReflexSection* section, const reflexspec::Program* program,
                                         TelemetryExpressionCache* cache = nullptr);

/// Compares one manifest rule with the program rule of the same identifier.
base::Status verifyManifestProgramRule(const manifest::ReflexRuleSpec& manifestRule,
                                       const reflexspec::CompiledRule& programRule,
                                       TelemetryExpressionCache* cache = nullptr);

/// "kind|metric|op|value|window|bool|expression" of a condition, names and expression canonical.
std::string canonicalCompiledWhenView(const reflexspec::CompiledWhen& when,
                                      TelemetryExpressionCache* cache = nullptr);
/// Keys and values trimmed, blank entries dropped; none when nothing is left.
CanonicalStringMap canonicalStringMap(const manifest::TextMap& values);
/// The program rule's "action_params" as trimmed default texts, blank entries dropped; none
/// when nothing usable is there.
CanonicalStringMap canonicalRuleActionParams(const reflexspec::MetaMap& meta);
/// "[k=v;k2=v2]" in byte order of the keys; "[]" for none or an empty mapping.
std::string canonicalStringMapView(const CanonicalStringMap& values);

/// Every scalar metadata entry of the manifest rule must be in the program rule with the
/// same text; keys are visited in byte order.
base::Status verifyManifestRuleScalarMeta(const manifest::TextMap& manifestMeta,
                                          const reflexspec::MetaMap& programMeta);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VERIFY_REFLEX_H_
