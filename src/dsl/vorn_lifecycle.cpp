/*
 * Projects a manifest, a telemetry contract, a compiled reflex program and a workload set into one
 * record of mostly trimmed text, and encodes that record as named fields. The build entry point
 * rejects null inputs, fills a local record step by step and returns it only once the closure
 * check passes. Each step reads the inputs and writes its own section, except that the rules step
 * also extends the continuity section, which must therefore be filled first. The relationships
 * come last because they are derived from the sections before them. The encoders mirror the
 * nesting of the records, so the order of their calls fixes the order of the output.
 */
#include "dsl/vorn_lifecycle.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/lifecycle_relationships.h"
#include "dsl/response_class.h"
#include "dsl/value_ops.h"

namespace vorn::dsl {
namespace {

// The result is an owned string, so a projected record does not depend on the lifetime of the
// manifest text. Text made only of blanks becomes an empty string.
std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

// An action parameter that cannot be encoded becomes a NaN leaf, which the JSON writer
// refuses, so a bad value fails the encoding instead of vanishing from the output.
void writeActionParams(base::RecordWriter& o, const std::optional<base::Mapping>& params) {
  // The name is written before the branch, so an absent mapping still shows up as null. An empty
  // mapping is written as an empty object, which keeps the two apart.
  o.member("ActionParams");
  if (!params.has_value()) {
    o.null();
    return;
  }
  o.beginObject();
  // Sorted entries make the output independent of insertion order: a mapping built as workload,
  // replicas is written with replicas first.
  for (const base::Mapping::Entry* entry : params->sorted()) {
    o.member(entry->first);
    reflexspec::writeMetaValue(o, entry->second);
  }
  o.endObject();
}

// AuthoredContinuity is not set here and comes from the shared text fill, while
// EffectiveContinuity is the normalised form: authored MBB is kept as MBB in the first and becomes
// make_before_break in the second. AuthoredVerb, despite its name, is lower-cased.
VornLifecycleRule vornLifecycleRule(const reflexspec::CompiledRule& rule) {
  VornLifecycleRule out;
  fillLifecycleRuleTexts(out, rule);
  out.AuthoredVerb = lifecycleCompiledSemanticVerb(rule);
  out.EffectiveVerb = lifecycleCompiledEffectiveVerb(rule);
  out.ExecutionProfile = lifecycleRuleMetaString(rule.Meta, "execution_profile");
  out.ActionParams = lifecycleRuleMetaMap(rule.Meta, "action_params");
  out.Duration = lifecycleRuleDuration(rule);
  out.EffectiveContinuity = lifecycleCompiledContinuity(rule);
  return out;
}

// The meta text under `key`, lower-cased, else the rule's action verb trimmed and lower-cased.
std::string metaVerbOrDo(const reflexspec::CompiledRule& rule, std::string_view key) {
  const std::string_view verb = lifecycleRuleMetaText(rule.Meta, key);
  // An empty meta text counts as missing. A rule with Do "Decay" and neither verb in its meta thus
  // gets "decay" as both its authored and its effective verb.
  if (!verb.empty()) return base::toLower(verb);
  return base::lowerTrim(rule.Do);
}

}  // namespace

base::Error vornLifecycleBuildError(std::string_view text) {
  std::string message;
  // The prefix is 16 bytes long, so this one reservation holds the whole message. Change the
  // number together with the prefix.
  message.reserve(16 + text.size());
  message.append("vorn lifecycle: ").append(text);
  return base::Error(std::move(message));
}

base::Result<VornLifecycleSemantics> BuildVornLifecycleSemantics(const manifest::Manifest* manifest,
                                                                 const TelemetryContract* telemetry,
                                                                 const reflexspec::Program* program,
                                                                 const WorkloadLifecycleSet* workloads,
                                                                 TelemetryExpressionCache* cache) {
  // The checks run in parameter order and stop at the first null, so four nulls report only the
  // manifest. They must stay ahead of the steps below, which dereference all four. The cache is
  // optional and is passed on even when null.
  if (manifest == nullptr) return vornLifecycleBuildError("manifest is nil");
  if (telemetry == nullptr) return vornLifecycleBuildError("telemetry contract is nil");
  if (program == nullptr) return vornLifecycleBuildError("reflex program is nil");
  if (workloads == nullptr) return vornLifecycleBuildError("workload lifecycle is nil");

  VornLifecycleSemantics semantics;
  semantics.Intent = trimmed(manifest->Intent);
  // Without authored objectives the section keeps its default blank strings.
  if (manifest->Objectives) projectLifecycleObjectives(semantics.Objectives, *manifest->Objectives);
  projectLifecycleAwareness(semantics.Awareness, *manifest);
  projectLifecycleBounds(semantics.Bounds, *manifest);
  // Continuity comes before the rules: the rules step extends it with their continuities and
  // decay rules, and the relationships read all three.
  projectLifecycleContinuity(semantics.Continuity, *manifest);
  projectLifecycleRules(semantics.Reflexes, semantics.Continuity, *program);
  projectLifecycleRelationships(semantics.Relationships, *manifest, *telemetry, *program, *workloads,
                                semantics.Reflexes, semantics.Bounds, semantics.Continuity, cache);
  // A failed check ends the build with its own error, and the local record is dropped, so a caller
  // never receives semantics whose relationships do not close.
  VORN_CHECK(validateVornLifecycleSemanticClosure(&semantics, telemetry, program, workloads));
  return semantics;
}

// Values stay text and are not parsed, so units survive: " 99.9% " becomes "99.9%". Modes are not
// normalised either, and an objective mode of "mbb" stays "mbb".
void projectLifecycleObjectives(VornLifecycleObjectives& objectives, const manifest::ObjectiveSpec& source) {
  objectives.Availability = trimmed(source.Availability.Minimum);
  objectives.InferenceLatency = trimmed(source.Latency.InferenceP99);
  objectives.EmbeddingLatency = trimmed(source.Latency.EmbeddingP99);
  objectives.MinimumGPURoi = trimmed(source.Economics.MinimumGPURoi);
  objectives.MaximumCostPerRequest = trimmed(source.Economics.MaximumCostPerRequest);
  objectives.MinimumGPUUtilization = trimmed(source.Utilization.MinimumGPUUtilization);
  objectives.ContinuityMode = trimmed(source.Continuity.Mode);
  objectives.CheckpointRestore = trimmed(source.Recovery.CheckpointRestore);
}

void projectLifecycleAwareness(VornLifecycleAwareness& awareness, const manifest::Manifest& manifest) {
  const manifest::TelemetrySpec& telemetry = manifest.Telemetry;
  // Names are appended, so the target should start empty; a second call on the same record would
  // repeat them. Blank names are dropped, which means positions here need not match positions in
  // the manifest.
  for (const manifest::TelemetryMetric& metric : telemetry.Metrics) {
    std::string name = trimmed(metric.Name);
    if (!name.empty()) awareness.Metrics.push_back(std::move(name));
  }
  for (const manifest::TelemetrySignal& signal : telemetry.Signals) {
    std::string name = trimmed(signal.Name);
    if (!name.empty()) awareness.Signals.push_back(std::move(name));
  }
  // Unlike names, baselines and drifts are kept even when their texts are blank, so the manifest's
  // count is the exact room needed.
  awareness.Baselines.reserve(telemetry.Baselines.size());
  for (const manifest::TelemetryBaseline& baseline : telemetry.Baselines) {
    awareness.Baselines.push_back(VornLifecycleBaseline{trimmed(baseline.Signal), trimmed(baseline.Expect)});
  }
  awareness.Drifts.reserve(telemetry.Drift.size());
  for (const manifest::TelemetryDrift& drift : telemetry.Drift) {
    awareness.Drifts.push_back(VornLifecycleDrift{trimmed(drift.Name), trimmed(drift.When)});
  }
}

void projectLifecycleBounds(VornLifecycleBounds& bounds, const manifest::Manifest& manifest) {
  // Reflex has to be tested before Safety is reached through it. If either is missing, the safety
  // section keeps its defaults and Present stays false.
  if (manifest.Reflex && manifest.Reflex->Safety) {
    const manifest::ReflexSafetySpec& safety = *manifest.Reflex->Safety;
    bounds.Safety.Present = true;
    bounds.Safety.RequireFreshEvidence = safety.RequireFreshEvidence;
    bounds.Safety.MaxEvaluationLag = trimmed(safety.MaxEvaluationLag);
    bounds.Safety.StopOnOscillation = safety.StopOnOscillation;
    bounds.Safety.FreezeOnUnresolvedDrift = trimmed(safety.FreezeOnUnresolvedDrift);
  }
  if (manifest.Operations) {
    const manifest::OperationsControlSpec& control = manifest.Operations->Control;
    VornLifecycleOperations& ops = bounds.Operations;
    // Present separates an operations section with no switches set from no section at all. The
    // switches are copied as optionals, so an authored false stays distinct from an unset one.
    ops.Present = true;
    ops.AdaptationEnabled = control.AdaptationEnabled;
    ops.EconomicsEnabled = control.EconomicsEnabled;
    ops.ProfileRebindingEnabled = control.ProfileRebindingEnabled;
    ops.FreezeReflex = control.FreezeReflex;
    ops.FreezeProfileRebind = control.FreezeProfileRebind;
    ops.FreezePreemption = control.FreezePreemption;
    ops.FreezeOvercommit = control.FreezeOvercommit;
    ops.FreezeOnUnresolvedDrift = control.FreezeOnUnresolvedDrift;
  }
}

void projectLifecycleContinuity(VornLifecycleContinuity& continuity, const manifest::Manifest& manifest) {
  continuity.AuthoredMode = trimmed(manifest.Continuity);
  // Without a lifecycle record only the authored mode is set. Decay stays not Present, though the
  // rules step may still add rule IDs to it.
  if (!manifest.Lifecycle) return;
  const manifest::LifecycleSpec& lifecycle = *manifest.Lifecycle;
  continuity.LifecycleMode = trimmed(lifecycle.Continuity.Mode);
  VornLifecycleDecay& decay = continuity.Decay;
  // Any lifecycle record sets this, even one that authors only a continuity mode and says nothing
  // about decay.
  decay.Present = true;
  decay.Enabled = lifecycle.Decay.Enabled;
  decay.StabilizeBeforeDecay = trimmed(lifecycle.Decay.StabilizeBeforeDecay);
  decay.RemoveUnusedClones = lifecycle.Decay.RemoveUnusedClones;
  decay.PreservePrimary = lifecycle.Decay.PreservePrimary;
  // The IDs are filled by the rules step. Running this projection after that step would wipe the
  // IDs it collected.
  decay.RuleIDs.clear();
}

void projectLifecycleRules(VornLifecycleReflexes& reflexes, VornLifecycleContinuity& continuity,
                           const reflexspec::Program& program) {
  std::vector<std::string> continuities;
  for (const reflexspec::CompiledRule& compiled : program.Rules) {
    VornLifecycleRule rule = vornLifecycleRule(compiled);
    if (!rule.EffectiveContinuity.empty()) continuities.push_back(rule.EffectiveContinuity);
    // The class is worked out while the rule is still whole, because the last line of the loop
    // moves it into its list. The ID and the continuity must also be copied before that move.
    const std::string cls = lifecycleRuleClass(rule);
    // IDs are recorded in program order, whether or not the manifest authored a decay section.
    if (cls == LifecycleResponseClassDecay) continuity.Decay.RuleIDs.push_back(rule.ID);
    reflexes.listOf(cls).push_back(std::move(rule));
  }
  // This replaces any earlier value instead of merging with it. Rules with disruptive, mbb and
  // make_before_break leave two entries, since mbb has already been spelled out.
  continuity.RuleContinuities = sortedStringSet(continuities);
}

std::string lifecycleCompiledSemanticVerb(const reflexspec::CompiledRule& rule) {
  return metaVerbOrDo(rule, "semantic_verb");
}

std::string lifecycleCompiledEffectiveVerb(const reflexspec::CompiledRule& rule) {
  return metaVerbOrDo(rule, "effective_execution_verb");
}

std::string lifecycleCompiledContinuity(const reflexspec::CompiledRule& rule) {
  std::string mode = base::lowerTrim(lifecycleRuleMetaText(rule.Meta, "continuity"));
  // Trimming and lower-casing come first, so " MBB " matches too. A blank result means the rule
  // has no continuity, and the rules step skips it.
  if (mode == "mbb") return "make_before_break";
  return mode;
}

std::string lifecycleRuleDuration(const reflexspec::CompiledRule& rule) {
  return lifecycleWindowText(rule.When.WindowSec);
}

std::string lifecycleWindowText(int64_t seconds) {
  // Zero divides evenly by 3600, so without this guard it would be written as "0h", and -60 would
  // become "-1m".
  if (seconds <= 0) return {};
  std::string out;
  // The largest unit that divides the window exactly is chosen, so nothing is rounded away. 5400
  // leaves 1800 when divided by 3600 but nothing when divided by 60, giving "90m"; 90 gives "90s";
  // 86400 gives "24h", as hours are the largest unit.
  const char unit = seconds % 3600 == 0 ? 'h' : seconds % 60 == 0 ? 'm' : 's';
  base::appendInt(out, unit == 'h' ? seconds / 3600 : unit == 'm' ? seconds / 60 : seconds);
  out.push_back(unit);
  return out;
}

std::optional<base::Mapping> lifecycleRuleMetaMap(const reflexspec::MetaMap& meta, std::string_view key) {
  auto found = meta.find(key);
  if (found == meta.end() || found->second.isNull()) return std::nullopt;
  // Declared outside the call so that it lives as long as the view, which may point into it, until
  // the copy below is made.
  std::optional<base::Mapping> storage;
  const base::Mapping* view = viewStringAnyMap(&found->second, storage);
  if (view == nullptr) return std::nullopt;
  // The copy keeps the record independent of the program's meta, nested mappings included.
  return cloneAnyMap(view);
}

std::optional<std::vector<std::string>> sortedStringSet(const std::vector<std::string>& members) {
  std::vector<std::string> out;
  out.reserve(members.size());
  for (const std::string& member : members) {
    std::string m = trimmed(member);
    if (!m.empty()) out.push_back(std::move(m));
  }
  // None is returned instead of an empty list, and the encoding shows it as null.
  if (out.empty()) return std::nullopt;
  // std::unique removes only neighbouring duplicates, so sorting has to come first, and trimming
  // before that lets " a" and "a " meet. {"b", " a", "a ", "B", ""} ends as B, a, b.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // Room was made for every member; the set, often a few distinct texts, is kept to the projection.
  out.shrink_to_fit();
  return out;
}

// Field names are spelled out as text in each encoder, so renaming a struct member does not rename
// it in the output, and a new member is missing from the output until it is added here.
void encodeRecord(base::RecordWriter& o, const VornLifecycleObjectives& r) {
  o.field("Availability", r.Availability)
      .field("InferenceLatency", r.InferenceLatency)
      .field("EmbeddingLatency", r.EmbeddingLatency)
      .field("MinimumGPURoi", r.MinimumGPURoi)
      .field("MaximumCostPerRequest", r.MaximumCostPerRequest)
      .field("MinimumGPUUtilization", r.MinimumGPUUtilization)
      .field("ContinuityMode", r.ContinuityMode)
      .field("CheckpointRestore", r.CheckpointRestore);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleBaseline& r) {
  o.field("Signal", r.Signal).field("Expect", r.Expect);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleDrift& r) {
  o.field("Name", r.Name).field("When", r.When);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleAwareness& r) {
  o.field("Metrics", r.Metrics)
      .field("Signals", r.Signals)
      .field("Baselines", r.Baselines)
      .field("Drifts", r.Drifts);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleRule& r) {
  o.field("ID", r.ID)
      .field("AuthoredVerb", r.AuthoredVerb)
      .field("EffectiveVerb", r.EffectiveVerb)
      .field("ExecutionProfile", r.ExecutionProfile);
  // The parameters need their own writer, which splits the chain of fields. The call must stay
  // between ExecutionProfile and Condition to keep declaration order.
  writeActionParams(o, r.ActionParams);
  o.field("Condition", r.Condition)
      .field("Duration", r.Duration)
      .field("AuthoredContinuity", r.AuthoredContinuity)
      .field("EffectiveContinuity", r.EffectiveContinuity)
      .field("IntentType", r.IntentType)
      .field("IntentScope", r.IntentScope)
      .field("IntentTarget", r.IntentTarget)
      .field("IntentAction", r.IntentAction)
      .field("Reason", r.Reason);
}

// A section that is not Present is still written in full, with unset switches as null and unset
// texts as empty strings.
void encodeRecord(base::RecordWriter& o, const VornLifecycleSafety& r) {
  o.field("Present", r.Present)
      .field("RequireFreshEvidence", r.RequireFreshEvidence)
      .field("MaxEvaluationLag", r.MaxEvaluationLag)
      .field("StopOnOscillation", r.StopOnOscillation)
      .field("FreezeOnUnresolvedDrift", r.FreezeOnUnresolvedDrift);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleOperations& r) {
  o.field("Present", r.Present)
      .field("AdaptationEnabled", r.AdaptationEnabled)
      .field("EconomicsEnabled", r.EconomicsEnabled)
      .field("ProfileRebindingEnabled", r.ProfileRebindingEnabled)
      .field("FreezeReflex", r.FreezeReflex)
      .field("FreezeProfileRebind", r.FreezeProfileRebind)
      .field("FreezePreemption", r.FreezePreemption)
      .field("FreezeOvercommit", r.FreezeOvercommit)
      .field("FreezeOnUnresolvedDrift", r.FreezeOnUnresolvedDrift);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleBounds& r) {
  o.field("Safety", r.Safety).field("Operations", r.Operations);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleDecay& r) {
  o.field("Present", r.Present)
      .field("Enabled", r.Enabled)
      .field("StabilizeBeforeDecay", r.StabilizeBeforeDecay)
      .field("RemoveUnusedClones", r.RemoveUnusedClones)
      .field("PreservePrimary", r.PreservePrimary)
      .field("RuleIDs", r.RuleIDs);
}

// RuleContinuities is null when no rule has a continuity, whereas the decay rule IDs are a plain
// list and are written as [] when empty.
void encodeRecord(base::RecordWriter& o, const VornLifecycleContinuity& r) {
  o.field("AuthoredMode", r.AuthoredMode)
      .field("LifecycleMode", r.LifecycleMode)
      .field("RuleContinuities", r.RuleContinuities)
      .field("Decay", r.Decay);
}

// Both ends are given as a kind and a name, so a relationship refers to its parts without nesting
// them, as in reflex r targets workload w.
void encodeRecord(base::RecordWriter& o, const VornLifecycleRelationship& r) {
  o.field("FromKind", r.FromKind)
      .field("From", r.From)
      .field("Relation", r.Relation)
      .field("ToKind", r.ToKind)
      .field("To", r.To);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleRelationships& r) {
  o.field("ObjectiveEvidence", r.ObjectiveEvidence)
      .field("EvidenceBaseline", r.EvidenceBaseline)
      .field("EvidenceDrift", r.EvidenceDrift)
      .field("DriftReflex", r.DriftReflex)
      .field("ReflexWorkload", r.ReflexWorkload)
      .field("ReflexContinuity", r.ReflexContinuity)
      .field("DecayClosure", r.DecayClosure)
      .field("TransitionBounds", r.TransitionBounds);
}

void encodeRecord(base::RecordWriter& o, const VornLifecycleSemantics& r) {
  o.field("Intent", r.Intent)
      .field("Objectives", r.Objectives)
      .field("Awareness", r.Awareness)
      .field("Reflexes", r.Reflexes)
      .field("Bounds", r.Bounds)
      .field("Continuity", r.Continuity)
      .field("Relationships", r.Relationships);
}

}  // namespace vorn::dsl
