#ifndef VORN_DSL_LIFECYCLE_RULE_H_
#define VORN_DSL_LIFECYCLE_RULE_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/record_writer.h"
#include "dsl/response_class.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

// What the Vorn's lifecycle and each workload's lifecycle read from a compiled reflex rule alike.
// Their rule records differ in their verbs, their continuity and their parameters; the texts
// below and the response-class lists are the same in both.

/// The trimmed text under `key` of a rule's meta map, read in place; blank when absent or not text.
std::string_view lifecycleRuleMetaText(const reflexspec::MetaMap& meta, std::string_view key);
/// The same as a string of its own.
std::string lifecycleRuleMetaString(const reflexspec::MetaMap& meta, std::string_view key);
/// The rule's identifier, trimmed.
std::string lifecycleRuleID(const reflexspec::CompiledRule& rule);
/// The condition of a compiled rule as one line of text, without its window.
std::string lifecycleRuleCondition(const reflexspec::CompiledRule& rule);

/// Fills the texts every lifecycle rule record takes alike from its compiled rule: the trimmed
/// identifier, the condition, the authored continuity, the intent and the reason.
template <typename Rule>
void fillLifecycleRuleTexts(Rule& out, const reflexspec::CompiledRule& rule) {
  out.ID = lifecycleRuleID(rule);
  out.Condition = lifecycleRuleCondition(rule);
  out.AuthoredContinuity = lifecycleRuleMetaString(rule.Meta, "continuity");
  out.IntentType = lifecycleRuleMetaString(rule.Meta, "intent.type");
  out.IntentScope = lifecycleRuleMetaString(rule.Meta, "intent.scope");
  out.IntentTarget = lifecycleRuleMetaString(rule.Meta, "intent.target");
  out.IntentAction = lifecycleRuleMetaString(rule.Meta, "intent.action");
  out.Reason = lifecycleRuleMetaString(rule.Meta, "reason");
}

/// The response class of a lifecycle rule record, from its intent type and effective verb:
/// "scoped", "movement", "decay" or blank.
template <typename Rule>
std::string lifecycleRuleClass(const Rule& rule) {
  return lifecycleResponseClass(rule.IntentType, rule.EffectiveVerb);
}

/// Rules by response class, each list in program rule order.
template <typename Rule>
struct LifecycleRulesByClass {
  std::vector<Rule> Scoped{};
  std::vector<Rule> Movement{};
  std::vector<Rule> Decay{};
  std::vector<Rule> Unclassified{};

  /// The list of a response class; blank or any other word is Unclassified.
  std::vector<Rule>& listOf(std::string_view cls) {
    if (cls == LifecycleResponseClassScoped) return Scoped;
    if (cls == LifecycleResponseClassMovement) return Movement;
    if (cls == LifecycleResponseClassDecay) return Decay;
    return Unclassified;
  }
  /// The four lists in their written order.
  std::array<const std::vector<Rule>*, 4> lists() const { return {&Scoped, &Movement, &Decay, &Unclassified}; }
  /// How many rules the four lists hold together.
  size_t size() const { return Scoped.size() + Movement.size() + Decay.size() + Unclassified.size(); }

  bool operator==(const LifecycleRulesByClass&) const = default;
};

/// The lists' encoding, each under its class's name in their written order.
template <typename Rule>
void encodeRecord(base::RecordWriter& o, const LifecycleRulesByClass<Rule>& r) {
  o.field("Scoped", r.Scoped)
      .field("Movement", r.Movement)
      .field("Decay", r.Decay)
      .field("Unclassified", r.Unclassified);
}

}  // namespace vorn::dsl

#endif  // VORN_DSL_LIFECYCLE_RULE_H_
