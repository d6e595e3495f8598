#ifndef VORN_DSL_TELEMETRY_CONTRACT_H_
#define VORN_DSL_TELEMETRY_CONTRACT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value.h"

namespace vorn::dsl {

class TelemetryExpressionCache;

/// The class of an observable: one of the three values below (held as text so that a
/// hand-built contract with any other text is caught by validation).
using TelemetryObservableClass = std::string;
/// Default class of entries under "metrics".
inline constexpr std::string_view TelemetryClassMetric = "metric";
/// Default class of entries under "signals".
inline constexpr std::string_view TelemetryClassSignal = "signal";
/// Observables computed from others: kind "derived", a built-in derived name or a drift name.
inline constexpr std::string_view TelemetryClassDerived = "derived";

/// A set of canonical observable names; ordered so that walking it is deterministic.
using TelemetryNameSet = std::set<std::string, std::less<>>;

/// One metric or signal of the telemetry contract.
struct TelemetryObservable {
  std::string Name;                    ///< canonical observable name
  uint32_t ID = 0;                     ///< authored identifier, 0 when none
  std::string Kind;                    ///< lower-cased, trimmed; only "derived" has a meaning
  std::string Source;                  ///< trimmed
  std::string Scope;                   ///< trimmed
  std::string Domain;                  ///< trimmed
  TelemetryObservableClass Class;      ///< "metric", "signal" or "derived"
  std::optional<base::Mapping> Meta;   ///< deep copy of the authored metadata, if a mapping
  friend bool operator==(const TelemetryObservable&, const TelemetryObservable&) = default;
};

/// One healthy baseline: the expectation an observable is held to.
struct TelemetryBaselineContract {
  std::string Signal;                  ///< canonical observable name
  std::string Expect;                  ///< trimmed expectation as authored, never parsed
  std::optional<base::Mapping> Meta;   ///< deep copy of the authored metadata, if a mapping
  friend bool operator==(const TelemetryBaselineContract&, const TelemetryBaselineContract&) = default;
};

/// One named drift: a condition that marks the Vorn as drifting.
struct TelemetryDriftContract {
  std::string Name;                    ///< canonical drift name
  std::string When;                    ///< trimmed condition as authored
  int64_t ForSec = 0;                  ///< window in whole seconds, 0 when none
  std::string Severity;                ///< trimmed
  std::string Domain;                  ///< trimmed
  std::optional<base::Mapping> Meta;   ///< deep copy of the authored metadata, if a mapping
  friend bool operator==(const TelemetryDriftContract&, const TelemetryDriftContract&) = default;
};

/// One rule reference that the telemetry contract does not declare.
struct TelemetryContractIssue {
  std::string RuleID;   ///< the rule's identifier as stored
  std::string Name;     ///< the observable referenced
  std::string Kind;     ///< always "undeclared_rule_reference"
  std::string Message;  ///< the finding in words
  friend bool operator==(const TelemetryContractIssue&, const TelemetryContractIssue&) = default;
};

/// The validated, canonical form of the contract's "telemetry" section.
struct TelemetryContract {
  std::vector<TelemetryObservable> Metrics;          ///< authored metrics, in extraction order
  std::vector<TelemetryObservable> Signals;          ///< authored signals, in extraction order
  std::vector<TelemetryBaselineContract> Baselines;  ///< healthy baselines
  std::vector<TelemetryDriftContract> Drifts;        ///< named drifts

  /// Checks names, uniqueness, classes, windows and references; the first failure wins.
  /// A compile's `cache` reads each condition once across its steps.
  base::Status Validate(TelemetryExpressionCache* cache = nullptr) const;
  /// The reference part of `Validate`: baselines and drift conditions name declared observables.
  base::Status validateSemanticReferences(TelemetryExpressionCache* cache = nullptr) const;
  /// Names of metrics and signals whose class is not "derived".
  TelemetryNameSet DirectObservableNames() const;
  /// Names of derived metrics and signals, and of every drift.
  TelemetryNameSet DerivedObservableNames() const;
  /// Names of every metric, signal and drift.
  TelemetryNameSet AllObservableNames() const;
  /// The first drift whose canonical name matches the canonical form of `name`.
  std::optional<TelemetryDriftContract> Drift(std::string_view name) const;
  /// The observable names read by the condition of `Drift(name)` (canonical, distinct, sorted).
  std::vector<std::string> DriftReferencedObservableNames(std::string_view name) const;
  /// Canonicalises observable names and marks derived ones (kind, built-in name, drift name).
  void applyDerivedClassification();
};

/// Builds and validates the telemetry contract from the canonical contract tree; an absent
/// or null "telemetry" section gives an empty contract.
base::Result<TelemetryContract> ExtractTelemetryContract(const base::Mapping& canon,
                                                         const std::map<std::string, std::string>& meta,
                                                         TelemetryExpressionCache* cache = nullptr);

/// Reads an observable identifier from a decoded value (null gives 0).
base::Result<uint32_t> parseTelemetryUint32(const base::Value& value);
/// Reads a drift window in whole seconds from a decoded value (null gives 0).
base::Result<int64_t> parseTelemetryDurationSeconds(const base::Value& value);
/// Reads decimal digits only (no sign, no separator) as a value of at most 4294967295.
base::Result<uint32_t> parseDecimalUint32(std::string_view text);

}  // namespace vorn::dsl

#endif  // VORN_DSL_TELEMETRY_CONTRACT_H_
