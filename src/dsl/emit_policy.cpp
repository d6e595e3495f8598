/*
 * Turns the sections of a policy document into flat lists of PolicyRule, one builder per section,
 * and reduces a list to its first rule of each key. Each builder returns an empty vector when its
 * section is absent and skips entries that lack what a rule needs. The singular and plural
 * builders also pass each entry and its finished params to policyWorkloadRefs, which gathers
 * workload names into a sorted list. dedupPolicyRules compares rules through policyRuleKey, a text
 * joined from all five fields, with appendKeyPart escaping the separators. No state outlives a
 * call, and rule order follows the order in which each builder reads its input.
 */
#include "dsl/emit_policy.h"

#include <algorithm>
#include <utility>

#include "base/name_set.h"
#include "base/text.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using manifest::PolicyRule;

// Workloads is left at its default here; builders whose entries can name workloads fill it
// afterwards, from the params this function has taken over.
PolicyRule makeRule(std::string_view kind, std::string_view target, std::string_view action,
                    std::map<std::string, std::string> params) {
  PolicyRule rule;
  rule.Kind = std::string(kind);
  rule.Target = std::string(target);
  rule.Action = std::string(action);
  rule.Params = std::move(params);
  return rule;
}

// Shorthand for a rule whose sole parameter is "value".
PolicyRule valueRule(std::string_view kind, std::string_view target, std::string_view action,
                     std::string_view value) {
  return makeRule(kind, target, action, {{"value", std::string(value)}});
}

// One row of the singular policy section: the section key and the rule it makes.
struct LegacySection {
  std::string_view key;
  std::string_view kind;
  std::string_view action;
  // Parameter name under which an element's value is stored. It is "value" except for priority,
  // where value 10 becomes priority=10.
  std::string_view firstParam;
};

// The section keys are read in this order; it decides the order of the rules.
constexpr LegacySection kLegacySections[] = {
    {"bind", "binding", "bind", "value"},
    {"affinity", "binding", "affinity", "value"},
    {"anti_affinity", "binding", "anti_affinity", "value"},
    {"enforce", "enforcement", "enforce", "value"},
    {"require", "requirement", "require", "value"},
    {"prefer", "preference", "prefer", "value"},
    {"avoid", "preference", "avoid", "value"},
    {"priority", "priority", "priority", "priority"},
    {"fair_share", "fair_share", "fair_share", "value"},
    {"overcommit", "overcommit", "constrain", "value"},
    {"economics", "economics", "bound", "value"},
    {"preemption", "preemption", "preempt", "value"},
};

// Splits a candidate at every "," and keeps the trimmed, non-blank, unseen pieces. The pieces
// kept are the ones seen: a policy names a workload or two, searched in turn; past a few, the
// set `seen` takes them all and answers instead.
void collectRefs(std::string_view candidate, base::NameSet& seen, std::vector<std::string>& out) {
  constexpr size_t kSearchedInTurn = 8;
  // comma starts at 0 just to enter the loop; npos marks the last piece and ends it. "x ,y,,"
  // yields "x", "y" and two empty pieces, which are skipped. An empty candidate yields one empty
  // piece, so nothing is added.
  for (size_t start = 0, comma = 0; comma != std::string_view::npos; start = comma + 1) {
    comma = candidate.find(',', start);
    std::string_view name = base::trimSpace(candidate.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (name.empty()) continue;
    if (out.size() < kSearchedInTurn) {
      if (std::find(out.begin(), out.end(), name) != out.end()) continue;
    } else {
      // First piece after eight names were kept: the set is still empty and must learn those
      // eight, or a repeat of one of them would be kept again. From then on each insert keeps set
      // and list equal, so callers must pass the same pair for all candidates of one entry.
      if (seen.size() == 0) {
        seen.reserve(2 * out.size());
        for (const std::string& kept : out) seen.insert(kept);
      }
      if (!seen.insert(std::string(name))) continue;
    }
    // The name is copied, so a candidate need not outlive the call.
    out.emplace_back(name);
  }
}

}  // namespace

void appendKeyPart(std::string& out, std::string_view part) {
  // Runs without a separator, nearly always the whole part, are copied at once.
  size_t start = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c != '\\' && c != '|' && c != ',' && c != '=') continue;
    out.append(part.data() + start, i - start);
    out.push_back('\\');
    // The next run starts at the special character itself, so it is copied right after its
    // backslash: for "a|b", "a" and "\" go out first, then "|b".
    start = i;
  }
  out.append(part.data() + start, part.size() - start);
}

std::vector<PolicyRule> buildPlacementPolicies(
    const std::optional<std::map<std::string, std::string>>& placement) {
  std::vector<PolicyRule> rules;
  if (!placement) return rules;
  // The order is that of the raw keys, before trimming. Keys that differ just in outer spaces,
  // such as "zone" and " zone", are separate entries and give two rules.
  for (const auto& [rawKey, rawValue] : *placement) {  // std::map: byte order of keys
    std::string_view key = base::trimSpace(rawKey);
    std::string_view value = base::trimSpace(rawValue);
    if (key.empty() || value.empty()) continue;
    // The lowered copy just picks the branch. "Zone" becomes target "zone" and "Hostname" becomes
    // "host", but "VPC" and keys without a branch of their own keep the authored case as target.
    std::string lowered = base::toLower(key);
    if (lowered == "vpc" || lowered == "vnet") {
      rules.push_back(valueRule("network_locality", key, "bind", value));
    } else if (lowered == "node" || lowered == "hostname") {
      rules.push_back(valueRule("placement", "host", "affinity", value));
    } else if (lowered == "zone") {
      rules.push_back(valueRule("placement", "zone", "affinity", value));
    } else {
      rules.push_back(valueRule("placement", key, "affinity", value));
    }
  }
  return rules;
}

std::vector<PolicyRule> buildBindingPolicies(const manifest::BindingSpec& bindings) {
  std::vector<PolicyRule> rules;
  auto affinity = [&rules](const std::optional<std::vector<std::string>>& items, std::string_view target) {
    if (!items) return;
    for (const std::string& item : *items) {
      std::string_view value = base::trimSpace(item);
      // Trimming decides whether an item is blank; the rule carries the item as it stands, outer
      // spaces included. Namespace and cgroup slice below are handled the same way.
      if (!value.empty()) rules.push_back(valueRule("binding", target, "affinity", item));
    }
  };
  affinity(bindings.GPUAffinity, "gpu");
  affinity(bindings.NICAffinity, "nic");
  if (!base::trimSpace(bindings.Namespace).empty()) {
    rules.push_back(valueRule("binding", "namespace", "bind", bindings.Namespace));
  }
  if (!base::trimSpace(bindings.CgroupSlice).empty()) {
    rules.push_back(valueRule("binding", "cgroup", "bind", bindings.CgroupSlice));
  }
  return rules;
}

std::vector<PolicyRule> buildLegacyPolicies(const base::Mapping* policy) {
  std::vector<PolicyRule> rules;
  if (policy == nullptr) return rules;
  for (const LegacySection& section : kLegacySections) {
    // A section that is not a list is treated like a missing one.
    const base::List* elements = listAt(policy, section.key);
    if (elements == nullptr) continue;
    const bool preemption = section.key == "preemption";
    for (const base::Value& element : *elements) {
      const base::Mapping* entry = element.mapIf();
      if (entry == nullptr) continue;
      std::string target = getScalarStringAny(entry, {"target"});
      std::string value = getScalarStringAny(entry, {"value"});
      std::map<std::string, std::string> params;
      if (preemption) {
        // A preemption element needs neither target nor value: {} still makes a rule, with target
        // "workload" and no parameters. In the other sections both are required.
        if (target.empty()) target = "workload";
        if (!value.empty()) params.emplace(section.firstParam, value);
      } else {
        if (target.empty() || value.empty()) continue;
        params.emplace(section.firstParam, value);
      }
      if (auto authored = toStringMap(entry->find("params"))) {
        // Assignment lets an authored parameter replace the one set from value: value 2 with
        // params {value: 5} ends as value=5. Under another name it is added beside it.
        for (auto& [name, text] : *authored) params[name] = std::move(text);
      }
      PolicyRule rule = makeRule(section.kind, target, section.action, std::move(params));
      // params has been moved from by now, so the workload names must be read from rule.Params.
      rule.Workloads = policyWorkloadRefs(*entry, rule.Params);
      rules.push_back(std::move(rule));
    }
  }
  return rules;
}

std::vector<PolicyRule> buildPluralPolicies(const base::Mapping* policies) {
  std::vector<PolicyRule> rules;
  const base::List* elements = listAt(policies, "rules");
  if (elements == nullptr) return rules;
  for (const base::Value& element : *elements) {
    const base::Mapping* entry = element.mapIf();
    if (entry == nullptr) continue;
    // getString is used here rather than getScalarStringAny, so a number such as action: 1 does
    // not count as text and the element is skipped.
    std::string kind = getString(entry, {"kind"});
    std::string target = getString(entry, {"target"});
    std::string action = getString(entry, {"action"});
    if (kind.empty() || target.empty() || action.empty()) continue;
    std::map<std::string, std::string> params;
    if (auto authored = toStringMap(entry->find("params"))) params = std::move(*authored);
    PolicyRule rule = makeRule(kind, target, action, std::move(params));
    rule.Workloads = policyWorkloadRefs(*entry, rule.Params);
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<PolicyRule> buildSecurityPolicies(const base::Mapping* security) {
  std::vector<PolicyRule> rules;
  if (security == nullptr) return rules;
  // The names are tried in order, so boundary wins when both are present.
  std::string boundary = getString(security, {"boundary", "security_boundary"});
  if (!boundary.empty()) rules.push_back(valueRule("security", "boundary", "require", boundary));
  std::string domain = getString(security, {"policy_domain"});
  if (!domain.empty()) rules.push_back(valueRule("security", "policy_domain", "require", domain));
  return rules;
}

std::vector<PolicyRule> buildTopologyPolicies(const manifest::NetworkTopologySpec& topology) {
  std::vector<PolicyRule> rules;
  auto add = [&rules](std::string_view text, std::string_view target, std::string_view action) {
    std::string_view value = base::trimSpace(text);
    if (!value.empty()) rules.push_back(valueRule("network_locality", target, action, value));
  };
  add(topology.Locality, "locality", "prefer");
  add(topology.VCN, "vcn", "bind");
  add(topology.VPC, "vpc", "bind");
  for (const auto& [rawName, rawAddress] : topology.Subnets) {  // byte order of names
    std::string_view name = base::trimSpace(rawName);
    std::string_view address = base::trimSpace(rawAddress);
    if (name.empty() || address.empty()) continue;
    // Subnets share one target and are told apart by the name parameter, which is part of the
    // de-duplication key; two subnets with equal addresses therefore remain two rules.
    rules.push_back(makeRule("network_locality", "subnet", "bind",
                             {{"name", std::string(name)}, {"value", std::string(address)}}));
  }
  return rules;
}

std::vector<std::string> policyWorkloadRefs(const base::Mapping& entry,
                                            const std::map<std::string, std::string>& params) {
  // Shared by all the collectRefs calls below, so a name found in several places is kept once.
  base::NameSet seen;
  std::vector<std::string> names;
  collectRefs(getScalarStringAny(&entry, {"workload"}), seen, names);
  if (const base::Value* workloads = entry.find("workloads")) {
    if (const base::List* list = workloads->listIf()) {
      for (const base::Value& element : *list) {
        // The text is made by defaultText, so a number gives its digits, and a single element may
        // itself hold several names separated by commas.
        collectRefs(base::trimSpace(base::defaultText(element)), seen, names);
      }
    } else {
      collectRefs(base::trimSpace(base::defaultText(*workloads)), seen, names);
    }
  }
  if (!params.empty()) {
    for (std::string_view key : {"workload", "workloads"}) {
      auto it = params.find(std::string(key));
      if (it != params.end()) collectRefs(it->second, seen, names);
    }
  }
  // Names were gathered in reading order; sorting makes the result independent of where each was
  // written.
  std::sort(names.begin(), names.end());
  return names;
}

std::string policyRuleKey(std::string_view kind, std::string_view target, std::string_view action,
                          const std::vector<std::string>& workloads,
                          const std::map<std::string, std::string>& params) {
  // Views avoid copying the names and point into workloads, which outlives them. Sorting here
  // gives {"b","a"} and {"a","b"} the same key whatever order the caller passes.
  std::vector<std::string_view> sorted(workloads.begin(), workloads.end());
  std::sort(sorted.begin(), sorted.end());
  std::string key;
  // An estimate to limit reallocations; the string still grows if names or values are longer.
  key.reserve(kind.size() + target.size() + action.size() + 16 * (sorted.size() + params.size()));
  appendKeyPart(key, kind);
  key.push_back('|');
  appendKeyPart(key, target);
  key.push_back('|');
  appendKeyPart(key, action);
  // The four "|" are written even around empty parts, so each field keeps its position: kind "k"
  // and action "a" alone give "k||a||".
  key.push_back('|');
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) key.push_back(',');
    appendKeyPart(key, sorted[i]);
  }
  key.push_back('|');
  bool first = true;
  for (const auto& [name, value] : params) {  // std::map: byte order of names
    // Separators are pushed raw while names and values are escaped: x="1,y=2" gives x=1\,y\=2, but
    // x=1 with y=2 gives x=1,y=2.
    if (!first) key.push_back(',');
    first = false;
    appendKeyPart(key, name);
    key.push_back('=');
    appendKeyPart(key, value);
  }
  return key;
}

// The list is taken by value, so thinning it leaves the caller's own list unchanged. An empty list
// gives nullopt, not an empty vector.
std::optional<std::vector<PolicyRule>> dedupPolicyRules(std::vector<PolicyRule> rules) {
  if (rules.empty()) return std::nullopt;
  base::keepFirstOfEachKey(rules, [](const PolicyRule& rule) {
    return policyRuleKey(rule.Kind, rule.Target, rule.Action, rule.Workloads, rule.Params);
  });
  return rules;
}

}  // namespace vorn::dsl
