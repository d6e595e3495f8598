#include "dsl/workload_lifecycle.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"

namespace vorn::dsl {
namespace {

using base::Json;

WorkloadGPUClaim copyWorkloadGPUClaim(const manifest::GPUWorkloadClaimSpec& claim) {
  WorkloadGPUClaim out;
  out.Count = claim.Count;
  out.PreferredProfile = std::string(base::trimSpace(claim.PreferredProfile));
  out.AcceptableProfiles = claim.AcceptableProfiles;
  out.Priority = claim.Priority;
  out.Reclaimable = claim.Reclaimable;
  out.MinimumProductiveUtilizationPct = claim.MinimumProductiveUtilizationPct;
  out.MaximumCostPerSuccessfulRequest = std::string(base::trimSpace(claim.MaximumCostPerSuccessfulRequest));
  out.MaximumInferenceLatencyP99MS = claim.MaximumInferenceLatencyP99MS;
  out.MaximumEmbeddingLatencyP99MS = claim.MaximumEmbeddingLatencyP99MS;
  if (!claim.Labels.empty()) out.Labels = claim.Labels;
  return out;
}

WorkloadPolicyRelationship workloadPolicyRelationship(const manifest::PolicyRule& rule) {
  WorkloadPolicyRelationship out;
  out.Kind = std::string(base::trimSpace(rule.Kind));
  out.Target = std::string(base::trimSpace(rule.Target));
  out.Action = std::string(base::trimSpace(rule.Action));
  if (!rule.Params.empty()) out.Params = rule.Params;
  return out;
}

WorkloadLifecycleRule workloadLifecycleRule(const reflexspec::CompiledRule& rule,
                                            std::optional<std::map<std::string, std::string>> params) {
  WorkloadLifecycleRule out;
  out.ID = std::string(base::trimSpace(rule.ID));
  out.AuthoredVerb = base::lowerTrim(rule.Do);
  out.EffectiveVerb = normalizeEffectiveVerb(rule.Do);
  out.Condition = lifecycleRuleCondition(rule);
  out.AuthoredContinuity = lifecycleRuleMetaString(rule.Meta, "continuity");
  out.EffectiveContinuity = continuityHintForRule(rule);
  out.IntentType = lifecycleRuleMetaString(rule.Meta, "intent.type");
  out.IntentScope = lifecycleRuleMetaString(rule.Meta, "intent.scope");
  out.IntentTarget = lifecycleRuleMetaString(rule.Meta, "intent.target");
  out.IntentAction = lifecycleRuleMetaString(rule.Meta, "intent.action");
  out.Reason = lifecycleRuleMetaString(rule.Meta, "reason");
  out.ActionParams = std::move(params);
  return out;
}

// The response-class list of `reflexes` that `rule` belongs in.
std::vector<WorkloadLifecycleRule>& classList(WorkloadReflexRelationships& reflexes, const WorkloadLifecycleRule& rule) {
  const std::string cls = workloadLifecycleRuleClass(rule);
  if (cls == LifecycleResponseClassScoped) return reflexes.Scoped;
  if (cls == LifecycleResponseClassMovement) return reflexes.Movement;
  if (cls == LifecycleResponseClassDecay) return reflexes.Decay;
  return reflexes.Unclassified;
}

void appendByClass(WorkloadReflexRelationships& reflexes, WorkloadLifecycleRule rule) {
  std::vector<WorkloadLifecycleRule>& list = classList(reflexes, rule);
  list.push_back(std::move(rule));
}

// The trimmed "workload" action parameter of a rule, or blank.
std::string ruleTargetWorkload(const std::optional<std::map<std::string, std::string>>& params) {
  if (!params) return {};
  auto it = params->find("workload");
  if (it == params->end()) return {};
  return std::string(base::trimSpace(it->second));
}

// Puts `value` under `key`; a later key that trims to the same text replaces the earlier one.
void putParam(std::map<std::string, std::string>& out, std::string_view key, std::string value) {
  std::string k(base::trimSpace(key));
  if (k.empty()) return;
  out.insert_or_assign(std::move(k), std::move(value));
}

// One pass over the manifest and program: each workload name's first GPU claim, its policies
// and its rules, so the build stays linear in workloads plus rules (and a sort). Each is a
// list sorted by name and then by position, asked by binary search: a few allocations in all
// rather than a node per name.
struct WorkloadLifecycleIndex {
  // (trimmed name, position) pairs; the names are views of the manifest's texts.
  using Positions = std::vector<std::pair<std::string_view, size_t>>;
  Positions claims;
  Positions policies;
  // The rules by the workload they target, in program order: each rule's position and its
  // action parameters, read once to find the target. A rule is converted only when the first
  // workload of its target's name takes it, straight into its response-class list.
  struct TargetedRule {
    std::string target;
    size_t rule;
    std::optional<std::map<std::string, std::string>> params;
  };
  std::vector<TargetedRule> rules;
  // The rules of one target: rules[begin, end).
  struct Target {
    std::string_view name;
    size_t begin = 0;
    size_t end = 0;
    // The first workload of the name, once it has taken the rules: a second workload of the
    // same name copies that one's relationships.
    size_t takenBy = SIZE_MAX;
  };
  std::vector<Target> targets;

  // The positions held under `name`, in order.
  static std::pair<Positions::const_iterator, Positions::const_iterator> of(const Positions& list,
                                                                           std::string_view name) {
    const auto first = std::lower_bound(list.begin(), list.end(), name,
                                        [](const auto& entry, std::string_view n) { return entry.first < n; });
    auto last = first;
    while (last != list.end() && last->first == name) ++last;
    return {first, last};
  }
  Target* target(std::string_view name) {
    const auto it = std::lower_bound(targets.begin(), targets.end(), name,
                                     [](const Target& t, std::string_view n) { return t.name < n; });
    return it != targets.end() && it->name == name ? &*it : nullptr;
  }
};

WorkloadLifecycleIndex buildWorkloadLifecycleIndex(const manifest::Manifest& manifest,
                                                   const reflexspec::Program& program) {
  WorkloadLifecycleIndex index;
  if (manifest.GPU) {
    const auto& claims = manifest.GPU->Claims;
    index.claims.reserve(claims.size());
    for (size_t i = 0; i < claims.size(); ++i) index.claims.emplace_back(base::trimSpace(claims[i].Workload), i);
    std::sort(index.claims.begin(), index.claims.end());
  }
  if (manifest.Policies) {
    const auto& policies = *manifest.Policies;
    for (size_t i = 0; i < policies.size(); ++i) {
      for (const std::string& entry : policies[i].Workloads) {
        std::string_view name = base::trimSpace(entry);
        if (!name.empty()) index.policies.emplace_back(name, i);
      }
    }
    // A policy that lists a name twice still names it once.
    std::sort(index.policies.begin(), index.policies.end());
    index.policies.erase(std::unique(index.policies.begin(), index.policies.end()), index.policies.end());
  }
  index.rules.reserve(program.Rules.size());
  for (size_t i = 0; i < program.Rules.size(); ++i) {
    auto params = workloadRuleActionParams(program.Rules[i].Meta);
    std::string target = ruleTargetWorkload(params);
    if (target.empty()) continue;
    index.rules.push_back({std::move(target), i, std::move(params)});
  }
  std::sort(index.rules.begin(), index.rules.end(), [](const auto& a, const auto& b) {
    return a.target != b.target ? a.target < b.target : a.rule < b.rule;
  });
  for (size_t i = 0; i < index.rules.size(); ++i) {
    if (i == 0 || index.rules[i].target != index.rules[i - 1].target) {
      index.targets.push_back({index.rules[i].target, i, i});
    }
    index.targets.back().end = i + 1;
  }
  return index;
}

}  // namespace

base::Result<WorkloadLifecycleSet> BuildWorkloadLifecycleSemantics(const manifest::Manifest* manifest,
                                                                   const reflexspec::Program* program) {
  if (manifest == nullptr) return base::Error("workload lifecycle: manifest is nil");
  if (program == nullptr) return base::Error("workload lifecycle: reflex program is nil");

  for (const manifest::ManifestWorkload& workload : manifest->Workloads) {
    if (base::trimSpace(workload.Name).empty()) {
      return base::Error("workload lifecycle: manifest workload has empty name");
    }
  }

  WorkloadLifecycleIndex index = buildWorkloadLifecycleIndex(*manifest, *program);
  WorkloadLifecycleSet set;
  set.Workloads.reserve(manifest->Workloads.size());
  for (const manifest::ManifestWorkload& workload : manifest->Workloads) {
    WorkloadLifecycleSemantics entry;
    entry.Name = std::string(base::trimSpace(workload.Name));
    entry.Kind = workload.Kind;
    if (const auto [first, last] = WorkloadLifecycleIndex::of(index.claims, entry.Name); first != last) {
      entry.GPUClaim = copyWorkloadGPUClaim(manifest->GPU->Claims[first->second]);
    }
    if (const auto [first, last] = WorkloadLifecycleIndex::of(index.policies, entry.Name); first != last) {
      entry.Policies.reserve(static_cast<size_t>(last - first));
      for (auto it = first; it != last; ++it) {
        entry.Policies.push_back(workloadPolicyRelationship((*manifest->Policies)[it->second]));
      }
    }
    if (WorkloadLifecycleIndex::Target* targeted = index.target(entry.Name)) {
      if (targeted->takenBy == SIZE_MAX) {
        for (size_t i = targeted->begin; i < targeted->end; ++i) {
          WorkloadLifecycleIndex::TargetedRule& rule = index.rules[i];
          WorkloadLifecycleRule converted = workloadLifecycleRule(program->Rules[rule.rule], std::move(rule.params));
          std::vector<WorkloadLifecycleRule>& list = classList(entry.Reflexes, converted);
          list.push_back(std::move(converted));
        }
        targeted->takenBy = set.Workloads.size();
      } else {
        entry.Reflexes = set.Workloads[targeted->takenBy].Reflexes;
      }
    }
    set.Workloads.push_back(std::move(entry));
  }
  return set;
}

std::optional<WorkloadGPUClaim> projectWorkloadGPUClaim(std::string_view workloadName,
                                                        const manifest::GPUProfile* gpu) {
  if (gpu == nullptr) return std::nullopt;
  std::string_view name = base::trimSpace(workloadName);
  for (const manifest::GPUWorkloadClaimSpec& claim : gpu->Claims) {
    if (base::trimSpace(claim.Workload) == name) return copyWorkloadGPUClaim(claim);
  }
  return std::nullopt;
}

std::vector<WorkloadPolicyRelationship> projectWorkloadPolicies(std::string_view workloadName,
                                                                const std::vector<manifest::PolicyRule>* policies) {
  std::vector<WorkloadPolicyRelationship> out;
  if (policies == nullptr) return out;
  for (const manifest::PolicyRule& rule : *policies) {
    if (workloadNameInPolicy(workloadName, rule.Workloads)) out.push_back(workloadPolicyRelationship(rule));
  }
  return out;
}

bool workloadNameInPolicy(std::string_view workloadName, const std::vector<std::string>& names) {
  std::string_view name = base::trimSpace(workloadName);
  if (name.empty()) return false;
  for (const std::string& entry : names) {
    if (base::trimSpace(entry) == name) return true;
  }
  return false;
}

WorkloadReflexRelationships projectWorkloadReflexes(std::string_view workloadName,
                                                    const reflexspec::Program& program) {
  WorkloadReflexRelationships out;
  std::string_view name = base::trimSpace(workloadName);
  for (const reflexspec::CompiledRule& rule : program.Rules) {
    auto params = workloadRuleActionParams(rule.Meta);
    if (!params) continue;
    auto it = params->find("workload");
    if (it == params->end() || base::trimSpace(it->second) != name) continue;
    appendByClass(out, workloadLifecycleRule(rule, std::move(params)));
  }
  return out;
}

std::optional<std::map<std::string, std::string>> workloadRuleActionParams(const reflexspec::MetaMap& meta) {
  auto found = meta.find("action_params");
  if (found == meta.end() || found->second.isNull()) return std::nullopt;
  const base::Value& value = found->second;
  std::map<std::string, std::string> out;
  // Keys are visited in byte order so that two keys trimming to the same text always resolve
  // the same way: the later one in byte order wins.
  if (value.isStringMap()) {
    for (const auto& [key, text] : value.asStringMap()) {
      putParam(out, key, std::string(base::trimSpace(text)));
    }
  } else if (const base::Mapping* m = value.mapIf()) {
    for (const base::Mapping::Entry* entry : m->sorted()) {
      std::optional<std::string> text = workloadScalarString(entry->second);
      if (text) putParam(out, entry->first, std::move(*text));
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> workloadScalarString(const base::Value& value) {
  std::string out;
  switch (value.kind()) {
    case base::Value::Kind::Int:
      base::appendInt(out, value.asInt());
      return out;
    case base::Value::Kind::Bool:
      return std::string(value.asBool() ? "true" : "false");
    case base::Value::Kind::Float:
      base::appendFloatPlain(out, value.asFloat());
      return out;
    case base::Value::Kind::String:
      return std::string(base::trimSpace(value.asString()));
    default:
      return std::nullopt;
  }
}

std::string normalizeEffectiveVerb(std::string_view verb) {
  std::string v = base::lowerTrim(verb);
  if (v == "throttle") return "reroute";
  return v;
}

std::string continuityHintForRule(const reflexspec::CompiledRule& rule) {
  std::string mode = base::lowerTrim(lifecycleRuleMetaString(rule.Meta, "continuity"));
  if (mode == "mbb" || mode == "make_before_break") return "make_before_break";
  if (mode == "disruptive") return "disruptive";
  if (mode == "snapshot_and_restore") {
    if (normalizeEffectiveVerb(rule.Do) == "decay") return {};
    return "make_before_break";
  }
  return {};
}

std::string workloadLifecycleRuleClass(const WorkloadLifecycleRule& rule) {
  return lifecycleResponseClass(rule.IntentType, rule.EffectiveVerb);
}

std::string lifecycleRuleCondition(const reflexspec::CompiledRule& rule) {
  const reflexspec::CompiledWhen& when = rule.When;
  std::string out;
  if (when.Kind == "boolean") {
    std::string_view metric = base::trimSpace(when.Metric);
    if (metric.empty() || !when.BoolValue) return out;
    std::string_view op = base::trimSpace(when.Op);
    if (op.empty()) op = "==";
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
  return std::string(base::trimSpace(when.ExprRaw));
}

std::string lifecycleRuleMetaString(const reflexspec::MetaMap& meta, std::string_view key) {
  auto found = meta.find(key);
  if (found == meta.end()) return {};
  const std::string* text = found->second.stringIf();
  if (text == nullptr) return {};
  return std::string(base::trimSpace(*text));
}

void encodeRecord(base::RecordWriter& o, const WorkloadGPUClaim& r) {
  o.field("Count", r.Count)
      .field("PreferredProfile", r.PreferredProfile)
      .field("AcceptableProfiles", r.AcceptableProfiles)
      .field("Priority", r.Priority)
      .field("Reclaimable", r.Reclaimable)
      .field("MinimumProductiveUtilizationPct", r.MinimumProductiveUtilizationPct)
      .field("MaximumCostPerSuccessfulRequest", r.MaximumCostPerSuccessfulRequest)
      .field("MaximumInferenceLatencyP99MS", r.MaximumInferenceLatencyP99MS)
      .field("MaximumEmbeddingLatencyP99MS", r.MaximumEmbeddingLatencyP99MS)
      .field("Labels", r.Labels);
}

void encodeRecord(base::RecordWriter& o, const WorkloadPolicyRelationship& r) {
  o.field("Kind", r.Kind)
      .field("Target", r.Target)
      .field("Action", r.Action)
      .field("Params", r.Params);
}

void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleRule& r) {
  o.field("ID", r.ID)
      .field("AuthoredVerb", r.AuthoredVerb)
      .field("EffectiveVerb", r.EffectiveVerb)
      .field("Condition", r.Condition)
      .field("AuthoredContinuity", r.AuthoredContinuity)
      .field("EffectiveContinuity", r.EffectiveContinuity)
      .field("IntentType", r.IntentType)
      .field("IntentScope", r.IntentScope)
      .field("IntentTarget", r.IntentTarget)
      .field("IntentAction", r.IntentAction)
      .field("Reason", r.Reason)
      .field("ActionParams", r.ActionParams);
}

void encodeRecord(base::RecordWriter& o, const WorkloadReflexRelationships& r) {
  o.field("Scoped", r.Scoped)
      .field("Movement", r.Movement)
      .field("Decay", r.Decay)
      .field("Unclassified", r.Unclassified);
}

void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleSemantics& r) {
  o.field("Name", r.Name)
      .field("Kind", manifest::recordToJson(r.Kind))
      .field("GPUClaim", r.GPUClaim)
      .field("Policies", r.Policies)
      .field("Reflexes", r.Reflexes);
}

void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleSet& r) {
  o.field("Workloads", r.Workloads);
}

}  // namespace vorn::dsl
