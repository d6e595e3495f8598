/*
 * Reads the texts of a compiled rule: its metadata, identifier and condition, all trimmed. Only
 * lifecycleRuleMetaText returns a view into the caller's map, which must outlive it; the others
 * return their own strings.
 */
#include "dsl/lifecycle_rule.h"

#include <string>
#include <string_view>

#include "base/text.h"

namespace vorn::dsl {

std::string_view lifecycleRuleMetaText(const reflexspec::MetaMap& meta, std::string_view key) {
  const auto found = meta.find(key);
  if (found == meta.end()) return {};
  // A number or list under the key reads as blank, the same as a missing key.
  const std::string* text = found->second.stringIf();
  return text == nullptr ? std::string_view() : base::trimSpace(*text);
}

std::string lifecycleRuleMetaString(const reflexspec::MetaMap& meta, std::string_view key) {
  return std::string(lifecycleRuleMetaText(meta, key));
}

std::string lifecycleRuleID(const reflexspec::CompiledRule& rule) { return std::string(base::trimSpace(rule.ID)); }

std::string lifecycleRuleCondition(const reflexspec::CompiledRule& rule) {
  const reflexspec::CompiledWhen& when = rule.When;
  std::string out;
  if (when.Kind == "boolean") {
    std::string_view metric = base::trimSpace(when.Metric);
    // An unset BoolValue differs from false: false still writes "link_up == false", unset leaves
    // the condition blank.
    if (metric.empty() || !when.BoolValue) return out;
    std::string_view op = base::trimSpace(when.Op);
    if (op.empty()) op = "==";
    // Two spaces and "false" take 7 bytes, so 8 is enough.
    out.reserve(metric.size() + op.size() + 8);
    out.append(metric).append(" ").append(op).append(" ").append(*when.BoolValue ? "true" : "false");
    return out;
  }
  if (when.Kind == "threshold") {
    for (std::string_view part : {base::trimSpace(when.Metric), base::trimSpace(when.Op), base::trimSpace(when.Value)}) {
      if (part.empty()) continue;
      if (!out.empty()) out.push_back(' ');
      out.append(part);
    }
    return out;
  }
  // Kinds match byte for byte, so "Threshold" ends up here as well.
  return std::string(base::trimSpace(when.ExprRaw));
}

}  // namespace vorn::dsl
