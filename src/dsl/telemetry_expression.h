#ifndef VORN_DSL_TELEMETRY_EXPRESSION_H_
#define VORN_DSL_TELEMETRY_EXPRESSION_H_

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "base/slot_table.h"
#include "base/text_hash.h"

#include "base/name_set.h"
#include "dsl/telemetry_contract.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// The three parts of a token: leading "([{" run, the core, trailing ")],;}" run.
struct TelemetryTokenParts {
  std::string_view Prefix;
  std::string_view Core;
  std::string_view Suffix;
};

/// Kind of every issue of the rule and observable check.
inline constexpr std::string_view TelemetryIssueUndeclaredRuleReference = "undeclared_rule_reference";

/// One canonical text for a condition: single spaces, ASCII operators, OR/AND/NOT upper case,
/// other keywords lower case, literals as written, identifiers as canonical observable names.
std::string CanonicalizeTelemetryExpression(std::string_view expression);
/// The canonical text of each distinct condition text of one compile, made once: the manifest,
/// the program and their cross-checks read the same conditions several times over.
class TelemetryExpressionCache {
 public:
  /// `CanonicalizeTelemetryExpression(expression)`; the reference stays valid as long as the cache.
  const std::string& canonical(std::string_view expression);
  /// `telemetryExpressionObservableNames(expression)`, read once per distinct text; the
  /// reference stays valid as long as the cache.
  const std::vector<std::string>& observableNames(std::string_view expression);
  /// `compileRuleWhen(when, andText, forText)`, compiled once per distinct three texts: the
  /// program's rules and the manifest's cross-check compile the same conditions.
  base::Result<reflexspec::CompiledWhen> ruleCondition(std::string_view when, std::string_view andText,
                                                       std::string_view forText);
  /// The same, read in place; the reference stays valid as long as the cache.
  const base::Result<reflexspec::CompiledWhen>& ruleConditionInPlace(std::string_view when, std::string_view andText,
                                                                     std::string_view forText);

 private:
  // Values by text key. The keys' bytes share one buffer and an open-addressed table holds
  // their positions, so a table of thousands of texts costs a few allocations rather than a
  // node and often a key apiece. `Store` keeps the values: a deque where references to them
  // are handed out, since it never moves one as it grows.
  template <typename V, typename Store>
  class TextTable {
   public:
    V* find(std::string_view key) {
      const Slot* slot = slots_.find(base::hashText(key), holding(key));
      return slot == nullptr ? nullptr : &values_[slot->position];
    }
    // Adds a key that is not there yet.
    V& add(std::string_view key, V value) {
      const auto position = static_cast<uint32_t>(keys_.size());
      slots_.insert(Slot{static_cast<uint32_t>(base::hashText(key)), position}, holding(key));
      keys_.push_back({static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(key.size())});
      bytes_.append(key);
      values_.push_back(std::move(value));
      return values_.back();
    }

   private:
    struct Slot {
      static constexpr uint32_t npos = UINT32_MAX;
      uint32_t hash = 0;
      uint32_t position = npos;  // the key's place in `keys_` and `values_`
    };
    struct Key {
      uint32_t offset;
      uint32_t size;
    };
    std::string_view keyAt(size_t i) const { return std::string_view(bytes_.data() + keys_[i].offset, keys_[i].size); }
    auto holding(std::string_view key) const {
      return [this, key](const Slot& slot) { return keyAt(slot.position) == key; };
    }
    std::string bytes_;
    std::vector<Key> keys_;
    Store values_;
    base::SlotTable<Slot> slots_;
  };
  TextTable<std::string, std::deque<std::string>> canonical_;
  TextTable<std::vector<std::string>, std::deque<std::vector<std::string>>> names_;
  // Conditions are read in place, so they sit where growing never moves them.
  using Condition = base::Result<reflexspec::CompiledWhen>;
  TextTable<Condition, std::deque<Condition>> conditions_;
  std::string conditionKey_;  // scratch for the key of `conditions_`
};

/// The canonical text of a condition, through `cache` when there is one.
std::string canonicalTelemetryExpression(std::string_view expression, TelemetryExpressionCache* cache);
/// `compileRuleWhen(when, andText, forText)`, through `cache` when there is one.
base::Result<reflexspec::CompiledWhen> compileRuleCondition(std::string_view when, std::string_view andText,
                                                            std::string_view forText, TelemetryExpressionCache* cache);

/// The canonical text of one token of a condition.
std::string canonicalizeTelemetryExpressionToken(std::string_view token);
/// Splits the trimmed token into bracket prefix, core and bracket/comma suffix.
TelemetryTokenParts splitTelemetryTokenPunctuation(std::string_view token);
/// Whether a token is a literal (nil, null, true, false, a number, a threshold).
bool telemetryTokenLooksLikeLiteral(std::string_view token);
/// Whether the trimmed text begins with a digit, "+", "-" or ".".
bool telemetryHasLeadingNumber(std::string_view text);
/// Whether a token reads as a threshold: a number, optionally followed by "%" or "c", or a duration.
bool parseThresholdMaybe(std::string_view token);
/// Whether a token is one of the condition words (or, and, not, for, per, true, false, cycle, cycles).
bool isTelemetryExpressionKeyword(std::string_view token);
/// Whether the trimmed text is non-empty and made only of ASCII letters, digits, "_", "-", "." and ":".
bool isTelemetryIdentifier(std::string_view text);
/// Reads decimal or hexadecimal floating-point text, or inf/infinity/nan in any case.
std::optional<double> parseTelemetryFloat(std::string_view text);

/// The distinct canonical observable names an expression reads, in byte order.
std::vector<std::string> telemetryExpressionObservableNames(std::string_view expression,
                                                            TelemetryExpressionCache* cache = nullptr);
/// The same without a copy: `cache`'s list when there is one, else the names read into `storage`.
const std::vector<std::string>& telemetryExpressionObservableNames(std::string_view expression,
                                                                   TelemetryExpressionCache* cache,
                                                                   std::vector<std::string>& storage);
/// The members canonicalised again, empty ones dropped, distinct, in byte order.
std::vector<std::string> sortedTelemetryNameSet(const TelemetryNameSet& names);
/// The distinct canonical observable names a compiled rule's condition reads, in byte order.
std::vector<std::string> RuleReferencedObservableNames(const reflexspec::CompiledRule& rule,
                                                       TelemetryExpressionCache* cache = nullptr);
/// The same into `storage`, whose room serves rule after rule; returns `storage`, or for an
/// expression read through `cache` the cache's own list, which lives as long as the cache.
const std::vector<std::string>& RuleReferencedObservableNames(const reflexspec::CompiledRule& rule,
                                                              TelemetryExpressionCache* cache,
                                                              std::vector<std::string>& storage);
/// Rewrites a compiled rule's condition references into canonical form.
void CanonicalizeCompiledRuleTelemetry(reflexspec::CompiledRule& rule, TelemetryExpressionCache* cache = nullptr);
/// Rewrites a program's signals, baselines, drifts and rule conditions into canonical form.
void CanonicalizeProgramTelemetryReferences(reflexspec::Program& program, TelemetryExpressionCache* cache = nullptr);
/// Every rule reference to an observable the contract does not declare, sorted; a null
/// program gives the single issue "reflex program is nil".
std::vector<TelemetryContractIssue> VerifyRuleObservableContract(const reflexspec::Program* program,
                                                                 const TelemetryContract& contract,
                                                                 TelemetryExpressionCache* cache = nullptr);
/// The same over the observables a rule may name, given apart from a contract.
std::vector<TelemetryContractIssue> VerifyRuleObservableContract(const reflexspec::Program* program,
                                                                 const std::vector<TelemetryObservable>& metrics,
                                                                 const std::vector<TelemetryObservable>& signals,
                                                                 const std::vector<TelemetryDriftContract>& drifts,
                                                                 TelemetryExpressionCache* cache = nullptr);
/// Stable sort by rule identifier, name, kind, then message, each by bytes.
void sortTelemetryContractIssues(std::vector<TelemetryContractIssue>& issues);

}  // namespace vorn::dsl

#endif  // VORN_DSL_TELEMETRY_EXPRESSION_H_
