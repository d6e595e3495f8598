/*
 * Joins a manifest with a compiled reflex program into one record per workload, holding its GPU
 * claim, the policies that list it and the rules that target it. The builder first rejects bad
 * input, then scans claims, policies and rules once, giving each workload name a small number, and
 * groups policies and rules by that number. It then walks the workloads in manifest order and
 * fills each record from its groups. The project functions answer the same questions for a single
 * workload by a plain scan, using the same conversion helpers. Names are trimmed on both sides
 * before they are compared, and the record encoders at the end write the results out field by
 * field.
 */
#include "dsl/workload_lifecycle.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/slot_table.h"
#include "base/text.h"
#include "base/text_hash.h"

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
  // An empty label map leaves the optional unset. The two states compare unequal and can encode
  // differently, so keep this test when changing the copy.
  if (!claim.Labels.empty()) out.Labels = claim.Labels;
  return out;
}

WorkloadPolicyRelationship workloadPolicyRelationship(const manifest::PolicyRule& rule) {
  WorkloadPolicyRelationship out;
  out.Kind = std::string(base::trimSpace(rule.Kind));
  out.Target = std::string(base::trimSpace(rule.Target));
  out.Action = std::string(base::trimSpace(rule.Action));
  // As with claim labels, empty parameters become an unset optional rather than an empty map.
  if (!rule.Params.empty()) out.Params = rule.Params;
  return out;
}

// Takes the parameters by value because both callers have already parsed them to find the rule's
// target and can hand them over. Authored and effective verbs may differ: a verb of " Throttle "
// gives an authored "throttle" and an effective "reroute".
WorkloadLifecycleRule workloadLifecycleRule(const reflexspec::CompiledRule& rule,
                                            std::optional<manifest::TextMap> params) {
  WorkloadLifecycleRule out;
  fillLifecycleRuleTexts(out, rule);
  out.AuthoredVerb = base::lowerTrim(rule.Do);
  out.EffectiveVerb = normalizeEffectiveVerb(rule.Do);
  out.EffectiveContinuity = continuityHintForRule(rule);
  out.ActionParams = std::move(params);
  return out;
}

// Files `rule` under its response class.
void appendByClass(WorkloadReflexRelationships& reflexes, WorkloadLifecycleRule rule) {
  std::vector<WorkloadLifecycleRule>& list = reflexes.listOf(lifecycleRuleClass(rule));
  list.push_back(std::move(rule));
}

// The trimmed "workload" action parameter of a rule, or blank.
std::string ruleTargetWorkload(const std::optional<manifest::TextMap>& params) {
  if (!params) return {};
  auto it = params->find("workload");
  if (it == params->end()) return {};
  return std::string(base::trimSpace(it->second));
}

// Puts `value` under `key`; a later key that trims to the same text replaces the earlier one.
void putParam(std::vector<manifest::TextMap::value_type>& out, std::string_view key, std::string value) {
  std::string_view k = base::trimSpace(key);
  if (k.empty()) return;
  out.emplace_back(std::string(k), std::move(value));
}

// Workload names seen, by view, each numbered in the order first seen.
class NameIds {
 public:
  // Doubles as the default position of a slot, so it can never be a real name's number.
  static constexpr uint32_t kNone = UINT32_MAX;
  // The number of `name`, given it when new.
  uint32_t add(std::string_view name) {
    // The candidate's number is the current count, which is the index the name gets if it is
    // pushed below. That push must happen exactly when the slot was added, or numbers and
    // positions in names_ drift apart. The stored hash is cut to 32 bits, so the text comparison
    // decides whether two names are equal.
    const Slot fresh{static_cast<uint32_t>(base::hashText(name)), static_cast<uint32_t>(names_.size())};
    const auto [slot, added] = slots_.insert(fresh, [&](const Slot& s) { return names_[s.position] == name; });
    if (added) names_.push_back(name);
    return slot->position;
  }
  // The number of `name`, or kNone.
  uint32_t find(std::string_view name) const {
    const Slot* slot = slots_.find(base::hashText(name), [&](const Slot& s) { return names_[s.position] == name; });
    return slot == nullptr ? kNone : slot->position;
  }
  size_t size() const { return names_.size(); }

 private:
  struct Slot {
    static constexpr uint32_t npos = kNone;
    uint32_t hash = 0;
    uint32_t position = npos;  // the name's number
  };
  // These are views, so the text behind every added name must stay alive and unmoved as long as
  // lookups are made. Here it lives in the manifest and in the index's rule targets.
  std::vector<std::string_view> names_;
  base::SlotTable<Slot> slots_;
};

// Positions grouped by name number, each group in the order its positions were tagged:
// group g is items[start[g], start[g + 1]). One array for all groups.
struct Groups {
  std::vector<uint32_t> start;
  std::vector<size_t> items;

  // A stable counting sort. With two names and the tags (1,4), (0,7), (1,9), the counts make start
  // 0,1,2 and the running sum makes it 0,1,3. Items then become 7,4,9: group 0 is the first entry
  // and group 1 the other two in tag order. Every id must be below the name count.
  Groups(const std::vector<std::pair<uint32_t, size_t>>& tagged, size_t names) : start(names + 1, 0) {
    for (const auto& [id, position] : tagged) ++start[id + 1];
    for (size_t g = 0; g < names; ++g) start[g + 1] += start[g];
    items.resize(tagged.size());
    // Write cursors are a separate copy, so start still holds the group bounds once the items are
    // placed. The last bound is left out because no group begins there.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const auto& [id, position] : tagged) items[next[id]++] = position;
  }
};

// One pass over the manifest and program: each workload name's first GPU claim, its policies
// and its rules, so the build stays linear in workloads plus rules.
struct WorkloadLifecycleIndex {
  NameIds names;
  std::vector<size_t> firstClaim;  // by name number; SIZE_MAX for none
  std::vector<std::pair<uint32_t, size_t>> policies;  // (name number, policy position)
  // The rules by the workload they target, in program order: each rule's position and its
  // action parameters, read once to find the target. A rule is converted only when the first
  // workload of its target's name takes it, straight into its response-class list.
  struct TargetedRule {
    // The name table views this string, so it must not be changed or moved from while the index is
    // in use.
    std::string target;
    size_t rule;
    std::optional<manifest::TextMap> params;
  };
  std::vector<TargetedRule> rules;
  std::vector<std::pair<uint32_t, size_t>> targets;  // (name number, position in `rules`)
};

// Returning the index by value keeps its views valid: moving the rules vector hands over its
// buffer, and the target strings inside stay where they are.
WorkloadLifecycleIndex buildWorkloadLifecycleIndex(const manifest::Manifest& manifest,
                                                   const reflexspec::Program& program) {
  WorkloadLifecycleIndex index;
  if (manifest.GPU) {
    const auto& claims = manifest.GPU->Claims;
    for (size_t i = 0; i < claims.size(); ++i) {
      // A claim with a blank workload is numbered too, but no workload finds it, since the builder
      // refuses blank workload names before any lookup.
      const uint32_t id = index.names.add(base::trimSpace(claims[i].Workload));
      if (id >= index.firstClaim.size()) index.firstClaim.resize(id + 1, SIZE_MAX);
      // Later claims for the same name are ignored, which matches projectWorkloadGPUClaim
      // returning at its first match.
      if (index.firstClaim[id] == SIZE_MAX) index.firstClaim[id] = i;
    }
  }
  if (manifest.Policies) {
    const auto& policies = *manifest.Policies;
    for (size_t i = 0; i < policies.size(); ++i) {
      for (const std::string& entry : policies[i].Workloads) {
        std::string_view name = base::trimSpace(entry);
        // A policy that lists one name twice is tagged twice here. The builder drops the repeat
        // when it reads the group.
        if (!name.empty()) index.policies.emplace_back(index.names.add(name), i);
      }
    }
  }
  index.rules.reserve(program.Rules.size());
  for (size_t i = 0; i < program.Rules.size(); ++i) {
    auto params = workloadRuleActionParams(program.Rules[i].Meta);
    // The target is copied out before the parameters are moved into the entry below.
    std::string target = ruleTargetWorkload(params);
    if (target.empty()) continue;
    index.rules.push_back({std::move(target), i, std::move(params)});
  }
  // The names view the targets, so they are numbered once the rules no longer move.
  for (size_t i = 0; i < index.rules.size(); ++i) index.targets.emplace_back(index.names.add(index.rules[i].target), i);
  // Names first met in policies or rules have no claim slot yet. Padding lets the builder index
  // firstClaim with any name number.
  index.firstClaim.resize(index.names.size(), SIZE_MAX);
  return index;
}

}  // namespace

base::Result<WorkloadLifecycleSet> BuildWorkloadLifecycleSemantics(const manifest::Manifest* manifest,
                                                                   const reflexspec::Program* program) {
  if (manifest == nullptr) return base::Error("workload lifecycle: manifest is nil");
  if (program == nullptr) return base::Error("workload lifecycle: reflex program is nil");

  // Checked before any work, so one blank name fails the whole call and no partial set is
  // returned.
  for (const manifest::ManifestWorkload& workload : manifest->Workloads) {
    if (base::trimSpace(workload.Name).empty()) {
      return base::Error("workload lifecycle: manifest workload has empty name");
    }
  }

  WorkloadLifecycleIndex index = buildWorkloadLifecycleIndex(*manifest, *program);
  const Groups policiesByName(index.policies, index.names.size());
  const Groups rulesByName(index.targets, index.names.size());
  // The first workload of a name to take its rules: a second workload of the same name copies
  // that one's relationships.
  std::vector<size_t> takenBy(index.names.size(), SIZE_MAX);
  WorkloadLifecycleSet set;
  set.Workloads.reserve(manifest->Workloads.size());
  for (const manifest::ManifestWorkload& workload : manifest->Workloads) {
    WorkloadLifecycleSemantics entry;
    entry.Name = std::string(base::trimSpace(workload.Name));
    entry.Kind = workload.Kind;
    // A name that no claim, policy or rule mentions has no number, and its record carries only
    // name and kind.
    const uint32_t id = index.names.find(entry.Name);
    if (id == NameIds::kNone) {
      set.Workloads.push_back(std::move(entry));
      continue;
    }
    if (index.firstClaim[id] != SIZE_MAX) {
      // GPU needs no null test here, because a first claim is recorded only when the manifest has
      // a GPU section.
      entry.GPUClaim = copyWorkloadGPUClaim(manifest->GPU->Claims[index.firstClaim[id]]);
    }
    if (const uint32_t first = policiesByName.start[id], last = policiesByName.start[id + 1]; first != last) {
      entry.Policies.reserve(last - first);
      for (uint32_t i = first; i < last; ++i) {
        // A policy that lists a name twice still names it once.
        const size_t policy = policiesByName.items[i];
        // Policies are tagged in ascending order and grouping keeps that order, so repeats of one
        // policy sit next to each other. A group of 2,2,5 yields policies 2 and 5.
        if (i > first && policiesByName.items[i - 1] == policy) continue;
        entry.Policies.push_back(workloadPolicyRelationship((*manifest->Policies)[policy]));
      }
    }
    if (const uint32_t first = rulesByName.start[id], last = rulesByName.start[id + 1]; first != last) {
      // Converting a rule moves its parameters out of the index, so this can be done only once per
      // name. Claims and policies are copied from the manifest and can be read again for each
      // workload.
      if (takenBy[id] == SIZE_MAX) {
        for (uint32_t i = first; i < last; ++i) {
          WorkloadLifecycleIndex::TargetedRule& rule = index.rules[rulesByName.items[i]];
          appendByClass(entry.Reflexes, workloadLifecycleRule(program->Rules[rule.rule], std::move(rule.params)));
        }
        // The record is pushed at the end of this pass, so the current size is the position it
        // will have.
        takenBy[id] = set.Workloads.size();
      } else {
        entry.Reflexes = set.Workloads[takenBy[id]].Reflexes;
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

// A null list and a list without matches both give an empty result. Each policy is tested once as
// a whole, so a repeated name in it cannot produce two relationships.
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
  // Without this a blank name would match any blank entry in the list.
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
    // The iterator points into the parameters, so the comparison has to come before they are moved
    // on the next line.
    if (it == params->end() || base::trimSpace(it->second) != name) continue;
    appendByClass(out, workloadLifecycleRule(rule, std::move(params)));
  }
  return out;
}

// Gives none when the entry is absent, null or not a mapping, and also when no usable key is left.
// Blank values are kept, so a blank "workload" stays in the map but targets nothing in the
// builder.
std::optional<manifest::TextMap> workloadRuleActionParams(const reflexspec::MetaMap& meta) {
  auto found = meta.find("action_params");
  if (found == meta.end() || found->second.isNull()) return std::nullopt;
  const base::Value& value = found->second;
  std::vector<manifest::TextMap::value_type> out;
  // Keys are visited in byte order so that two keys trimming to the same text always resolve
  // the same way: the later one in byte order wins.
  if (value.isStringMap()) {
    out.reserve(value.asStringMap().size());
    // For example, " workload" sorts before "workload" because a space is the lower byte, so the
    // untrimmed-looking duplicate loses to the plain key.
    for (const auto& [key, text] : value.asStringMap()) {
      putParam(out, key, std::string(base::trimSpace(text)));
    }
  } else if (const base::Mapping* m = value.mapIf()) {
    out.reserve(m->size());
    for (const base::Mapping::Entry* entry : m->sorted()) {
      // A nested or null value drops only its own key; the other parameters survive.
      std::optional<std::string> text = workloadScalarString(entry->second);
      if (text) putParam(out, entry->first, std::move(*text));
    }
  }
  if (out.empty()) return std::nullopt;
  return manifest::TextMap::fromAssigned(std::move(out));
}

// Numbers and booleans become text so that parameters compare as strings: an integer 7 under
// "workload" targets the workload named "7".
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

// Only throttle is mapped. Any other verb, blank or unknown, passes through in trimmed lower case
// and is not validated here.
std::string normalizeEffectiveVerb(std::string_view verb) {
  std::string v = base::lowerTrim(verb);
  if (v == "throttle") return "reroute";
  return v;
}

// Blank means no promise: it is the result for a missing or unrecognised mode as well.
std::string continuityHintForRule(const reflexspec::CompiledRule& rule) {
  const std::string mode = base::lowerTrim(lifecycleRuleMetaText(rule.Meta, "continuity"));
  if (mode == "mbb" || mode == "make_before_break") return "make_before_break";
  if (mode == "disruptive") return "disruptive";
  if (mode == "snapshot_and_restore") {
    // The verb is normalised first, so " Decay " takes this branch too. With snapshot_and_restore,
    // decay yields blank while a verb such as reroute yields make_before_break.
    if (normalizeEffectiveVerb(rule.Do) == "decay") return {};
    return "make_before_break";
  }
  return {};
}

// Fields are listed by hand, here and in the encoders below. A field added to the struct joins the
// defaulted equality by itself but is left out of the output until it is added to this chain.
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

// Kind is an enum and is turned into its JSON form first; the other fields go to the writer as
// they are.
void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleSemantics& r) {
  o.field("Name", r.Name)
      .field("Kind", manifest::recordToJson(r.Kind))
      .field("GPUClaim", r.GPUClaim)
      .field("Policies", r.Policies)
      .field("Reflexes", r.Reflexes);
}

// The list is wrapped in a record under its own key, so the top level is an object and not a bare
// array.
void encodeRecord(base::RecordWriter& o, const WorkloadLifecycleSet& r) {
  o.field("Workloads", r.Workloads);
}

}  // namespace vorn::dsl
