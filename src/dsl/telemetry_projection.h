#ifndef VORN_DSL_TELEMETRY_PROJECTION_H_
#define VORN_DSL_TELEMETRY_PROJECTION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"
#include "manifest/telemetry_section.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// The manifest's telemetry section: metrics and signals apart in contract order, names,
/// identifiers, kinds, baselines and canonical drift conditions only.
manifest::TelemetrySpec ToManifestTelemetry(const TelemetryContract& contract);
/// The same, with the conditions made canonical through the compile's `cache` when there is one.
manifest::TelemetrySpec ToManifestTelemetryCached(const TelemetryContract& contract, TelemetryExpressionCache* cache);

/// Fills the program's signals (merged observables), baselines and drifts from the contract;
/// fails on a missing program or a merge conflict, leaving the program unchanged.
base::Status ApplyToReflexProgram(const TelemetryContract& contract, reflexspec::Program* program,
                                  TelemetryExpressionCache* cache = nullptr);

/// Every metric and signal merged by canonical name, sorted by name in byte order.
base::Result<std::vector<TelemetryObservable>> ProgramObservables(const TelemetryContract& contract);

/// One observable from two declarations of the same canonical name.
base::Result<TelemetryObservable> mergeTelemetryObservable(const TelemetryObservable& left,
                                                           const TelemetryObservable& right);

/// One text field of two declarations: an unset side never conflicts.
base::Result<std::string> mergeTelemetryScalar(std::string_view field, std::string_view left,
                                               std::string_view right);

/// The union of two metadata mappings; a key with unequal values on both sides conflicts.
base::Result<std::optional<base::Mapping>> mergeTelemetryMeta(const base::Mapping* left,
                                                              const base::Mapping* right);

/// Deep equality of two metadata values after every nested mapping is given text keys.
bool telemetryMetaValuesEqual(const base::Value& a, const base::Value& b);

/// A normalised deep copy: canonical name, normalised kind, trimmed texts, copied metadata.
TelemetryObservable cloneTelemetryObservable(const TelemetryObservable& observable);

/// A deep copy of a metadata mapping as program metadata (none gives an empty map), with room
/// for `room` more entries.
reflexspec::MetaMap programMetaFromMapping(const base::Mapping* mapping, size_t room = 0);

}  // namespace vorn::dsl

#endif  // VORN_DSL_TELEMETRY_PROJECTION_H_
