#ifndef VORN_DSL_REFLEX_COMPILE_H_
#define VORN_DSL_REFLEX_COMPILE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// Compiles the contract's telemetry and reflex sections into a validated, hashed program.
base::Result<reflexspec::Program> BuildReflexProgram(const base::Mapping& canon,
                                                     const std::map<std::string, std::string>& meta);
/// The same, given the telemetry contract already extracted from this tree and meta map. When
/// `projected` is given it receives the program as the contract's telemetry alone makes it,
/// before anything else is compiled into it (what `ApplyToReflexProgram` gives an empty program).
base::Result<reflexspec::Program> BuildReflexProgram(const base::Mapping& canon,
                                                     const std::map<std::string, std::string>& meta,
                                                     const TelemetryContract& contract,
                                                     TelemetryExpressionCache* cache = nullptr,
                                                     reflexspec::Program* projected = nullptr);

/// Validates a program whose telemetry references are canonical already, and computes its hash.
base::Result<reflexspec::Program> finalizeReflexProgram(reflexspec::Program program);

/// Compiles one rule's when, and and for texts into a condition with its window.
base::Result<reflexspec::CompiledWhen> compileRuleWhen(std::string_view when, std::string_view andText,
                                                       std::string_view forText);

/// Compiles one condition text into a boolean, threshold or expression condition.
reflexspec::CompiledWhen compileWhen(std::string_view text);

/// A condition with its trailing " for <window>" split off.
struct WhenWindowSplit {
  std::string Condition;  ///< the text before the window marker, trimmed
  int64_t WindowSec = 0;  ///< the window in seconds, when found
  bool Found = false;     ///< whether a window marker was found
};

/// Splits the last " for " (any letter case) and its window off a condition.
base::Result<WhenWindowSplit> splitTrailingWhenWindow(std::string_view text);

/// Reads a rule's for field: none when blank, else a positive whole number of seconds.
base::Result<std::optional<int64_t>> parseAuthoredRuleWindow(std::string_view text);

/// Whether one of the text's white-space separated tokens is and or or, in any letter case.
bool telemetryExpressionHasLogicalOperator(std::string_view text);

/// The parts of a condition of the form "metric == true" (or !=, false), with its window.
struct BooleanWhen {
  std::string Metric;
  std::string Op;
  bool Value = false;
  int64_t WindowSec = 0;
};

/// The boolean form of a normalised condition text, if it has that form.
std::optional<BooleanWhen> parseBooleanWhen(std::string_view text);

/// The parts of a condition of the form "metric > value", with its window.
struct ThresholdWhen {
  std::string Metric;
  std::string Op;
  std::string Value;
  int64_t WindowSec = 0;
};

/// The threshold form of a normalised condition text, if it has that form.
std::optional<ThresholdWhen> parseThresholdWhen(std::string_view text);

/// Records the semantics of a throttle or snapshot-restore verb under the program's
/// "verb_semantics", keyed by the authored verb.
void mergeProgramVerbSemantic(reflexspec::MetaMap& programMeta, std::string_view authored,
                              std::string_view verb, std::string_view expansion);

/// Writes the semantics of a throttle or snapshot-restore verb into one rule's metadata.
void weldRuleVerbSemantic(reflexspec::MetaMap& ruleMeta, std::string_view authored,
                          std::string_view verb, std::string_view expansion);

}  // namespace vorn::dsl

#endif  // VORN_DSL_REFLEX_COMPILE_H_
