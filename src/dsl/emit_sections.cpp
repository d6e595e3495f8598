/*
 * Turns sections of a canonical contract tree into typed manifest records, reading scalars as text
 * and switches as optional booleans. A builder fills a default record and answers with an empty
 * optional when nothing authored remains in it, so a caller can tell an absent section from a
 * filled one. A switch that does not read as a boolean ends the build with an error, while groups
 * of the wrong shape and incomplete rules are passed over. The reflex builder is the widest: it
 * calls the safety builder, reads demo commands and timers itself, and has a helper append the
 * rules to its list.
 */
#include "dsl/emit_sections.h"

#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/value_ops.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

// m may be null, since the objectives builder hands over what mapAt found without looking at it.
std::string scalarText(const base::Mapping* m, std::string_view key) { return getScalarStringAny(m, {key}); }

// A value can hold a mapping in three representations; testing isMap alone would let the other two
// into rule metadata as text.
bool isMappingKind(const base::Value& v) { return v.isMap() || v.isStringMap() || v.isAnyMap(); }

}  // namespace

std::optional<manifest::ObjectiveSpec> buildManifestObjectives(const base::Mapping* objectives) {
  if (objectives == nullptr) return std::nullopt;
  manifest::ObjectiveSpec record;
  // mapAt yields nullptr for a group that is not a mapping, so its fields stay blank.
  const base::Mapping* availability = mapAt(objectives, "availability");
  const base::Mapping* latency = mapAt(objectives, "latency");
  const base::Mapping* economics = mapAt(objectives, "economics");
  const base::Mapping* utilization = mapAt(objectives, "utilization");
  const base::Mapping* continuity = mapAt(objectives, "continuity");
  const base::Mapping* recovery = mapAt(objectives, "recovery");
  record.Availability.Minimum = scalarText(availability, "minimum");
  record.Latency.InferenceP99 = scalarText(latency, "inference_p99");
  record.Latency.EmbeddingP99 = scalarText(latency, "embedding_p99");
  record.Economics.MinimumGPURoi = scalarText(economics, "minimum_gpu_roi");
  record.Economics.MaximumCostPerRequest = scalarText(economics, "maximum_cost_per_request");
  record.Utilization.MinimumGPUUtilization = scalarText(utilization, "minimum_gpu_utilization");
  record.Continuity.Mode = scalarText(continuity, "mode");
  record.Recovery.CheckpointRestore = scalarText(recovery, "checkpoint_restore");
  // Comparing with a default record, not asking which groups exist, makes {availability: {minimum:
  // '  '}} count as nothing authored.
  if (record == manifest::ObjectiveSpec{}) return std::nullopt;
  return record;
}

base::Result<std::optional<manifest::LifecycleSpec>> buildManifestLifecycle(const base::Mapping* lifecycle) {
  if (lifecycle == nullptr) return std::optional<manifest::LifecycleSpec>();
  manifest::LifecycleSpec record;
  if (const base::Mapping* continuity = mapAt(lifecycle, "continuity")) {
    record.Continuity.Mode = scalarText(continuity, "mode");
  }
  if (const base::Mapping* decay = mapAt(lifecycle, "decay")) {
    // A failing switch returns from the builder here, so no partly filled record gets out.
    VORN_TRY(record.Decay.Enabled, getOptionalBool(decay, {"enabled"}));
    record.Decay.StabilizeBeforeDecay = scalarText(decay, "stabilize_before_decay");
    VORN_TRY(record.Decay.RemoveUnusedClones, getOptionalBool(decay, {"remove_unused_clones"}));
    VORN_TRY(record.Decay.PreservePrimary, getOptionalBool(decay, {"preserve_primary"}));
  }
  // The switches are optional, so an authored false differs from the default: {decay: {enabled:
  // false}} keeps the section, {decay: {}} does not.
  if (record == manifest::LifecycleSpec{}) return std::optional<manifest::LifecycleSpec>();
  return std::optional<manifest::LifecycleSpec>(std::move(record));
}

base::Result<std::optional<manifest::OperationsSpec>> buildManifestOperations(
    const base::Mapping* operations) {
  // A switch written directly under operations, such as operations.adaptation_enabled, is not
  // seen; it has to sit under control.
  const base::Mapping* control = mapAt(operations, "control");
  if (control == nullptr) return std::optional<manifest::OperationsSpec>();
  manifest::OperationsSpec record;
  manifest::OperationsControlSpec& c = record.Control;
  VORN_TRY(c.AdaptationEnabled, getOptionalBool(control, {"adaptation_enabled"}));
  VORN_TRY(c.EconomicsEnabled, getOptionalBool(control, {"economics_enabled"}));
  VORN_TRY(c.ProfileRebindingEnabled, getOptionalBool(control, {"profile_rebinding_enabled"}));
  VORN_TRY(c.FreezeReflex, getOptionalBool(control, {"freeze_reflex"}));
  VORN_TRY(c.FreezeProfileRebind, getOptionalBool(control, {"freeze_profile_rebind"}));
  VORN_TRY(c.FreezePreemption, getOptionalBool(control, {"freeze_preemption"}));
  VORN_TRY(c.FreezeOvercommit, getOptionalBool(control, {"freeze_overcommit"}));
  VORN_TRY(c.FreezeOnUnresolvedDrift, getOptionalBool(control, {"freeze_on_unresolved_drift"}));
  if (record == manifest::OperationsSpec{}) return std::optional<manifest::OperationsSpec>();
  return std::optional<manifest::OperationsSpec>(std::move(record));
}

base::Result<std::optional<manifest::ReflexSafetySpec>> buildManifestReflexSafety(
    const base::Mapping* safety) {
  if (safety == nullptr) return std::optional<manifest::ReflexSafetySpec>();
  manifest::ReflexSafetySpec record;
  // Spelled out instead of using VORN_TRY so that the message gains its path, as in:
  // reflex.safety: stop_on_oscillation has invalid boolean value "sometimes".
  auto fresh = getOptionalBool(safety, {"require_fresh_evidence"});
  if (!fresh.ok()) return base::errorf("reflex.safety: %w", fresh.error());
  record.RequireFreshEvidence = *fresh;
  auto oscillation = getOptionalBool(safety, {"stop_on_oscillation"});
  if (!oscillation.ok()) return base::errorf("reflex.safety: %w", oscillation.error());
  record.StopOnOscillation = *oscillation;
  record.MaxEvaluationLag = scalarText(safety, "max_evaluation_lag");
  // Text here, though the key of the same name under operations.control is a boolean switch: an
  // authored true is stored as "true".
  record.FreezeOnUnresolvedDrift = scalarText(safety, "freeze_on_unresolved_drift");
  if (record == manifest::ReflexSafetySpec{}) return std::optional<manifest::ReflexSafetySpec>();
  return std::optional<manifest::ReflexSafetySpec>(std::move(record));
}

namespace {

using TextEntries = std::vector<manifest::TextMap::value_type>;

// The text of each parameter under then.params, as toStringMap reads them, unsorted.
void appendAuthoredParams(const base::Value* params, TextEntries& out) {
  if (params == nullptr) return;
  if (const base::Mapping* m = params->mapIf()) {
    out.reserve(m->size());
    // Keys are taken untrimmed and blank values are kept, unlike the parameters that come from
    // metadata.action_params.
    for (const auto& [key, value] : m->entries()) out.emplace_back(key, base::defaultText(value));
  } else if (params->isStringMap()) {
    out.reserve(params->asStringMap().size());
    for (const auto& [key, value] : params->asStringMap()) out.emplace_back(key, value);
  }
}

// Appends one element of reflex.rules to `rules`, built where it stays; nothing when it lacks an
// id, a condition or an action.
void appendReflexRule(const base::Mapping& entry, std::vector<manifest::ReflexRuleSpec>& rules) {
  std::string id = getString(&entry, {"id"});
  std::string when = getString(&entry, {"when"});
  // A condition must be text: {when: {a: 1}} reads as blank and drops the rule.
  if (id.empty() || when.empty()) return;
  std::string action = getString(&entry, {"do"});
  // Gathered in order and sorted once: a rule's few parameters need no tree of their own.
  TextEntries params;
  if (const base::Mapping* then = mapAt(&entry, "then")) {
    // The rule's own do wins, so do: migrate beside then: {action: clone} gives migrate. The
    // parameters under then are gathered in either case.
    if (action.empty()) action = getString(then, {"action", "do"});
    appendAuthoredParams(then->find("params"), params);
  }
  if (action.empty()) return;

  TextEntries meta;
  const base::Mapping* metadata = mapAt(&entry, "metadata");
  if (metadata != nullptr && !metadata->empty()) {
    for (const auto& [rawKey, value] : metadata->entries()) {
      std::string_view key = base::trimSpace(rawKey);
      // action_params is left for the block below, where it feeds the action's parameters, and
      // containers have no plain text form to keep. A null passes this test and is stored as
      // "<nil>".
      if (key.empty() || key == "action_params" || isMappingKind(value) || value.isList()) continue;
      std::string full = base::defaultText(value);
      std::string_view text = base::trimSpace(full);
      if (!text.empty()) meta.emplace_back(std::string(key), std::string(text));
    }
    // Declared outside the if because the mapping returned below may be one converted into this
    // storage.
    std::optional<base::Mapping> actionStorage;
    if (const base::Mapping* actionParams = viewStringAnyMap(metadata->find("action_params"), actionStorage)) {
      // Parameters under then.params win over those under metadata.action_params: they come
      // first, and the first of a key is kept.
      for (const auto& [rawKey, value] : actionParams->entries()) {
        std::string_view key = base::trimSpace(rawKey);
        if (key.empty()) continue;
        // Values are trimmed and blank ones dropped, so z: ' ' vanishes, while the list [1, 2]
        // stays as the text "[1 2]".
        std::string text = base::trimmedDefaultText(value);
        if (!text.empty()) params.emplace_back(std::string(key), std::move(text));
      }
    }
  }

  // The element is created after the last early return, so a rejected rule leaves no empty entry
  // behind.
  manifest::ReflexRuleSpec& rule = rules.emplace_back();
  rule.ID = std::move(id);
  rule.When = std::move(when);
  rule.For = getString(&entry, {"for"});
  rule.And = getString(&entry, {"and"});
  rule.Then.Action = std::move(action);
  // fromInserted keeps the first of equal keys and fromAssigned the last. A target of a under then
  // and b under action_params gives a, whereas metadata " k": 1 followed by "k ": 2 gives k = "2".
  // Swapping the two would reverse both outcomes.
  rule.Then.Params = manifest::TextMap::fromInserted(std::move(params));
  rule.Meta = manifest::TextMap::fromAssigned(std::move(meta));
}

}  // namespace

base::Result<std::optional<manifest::ReflexSection>> buildManifestReflex(const base::Mapping* reflex) {
  if (reflex == nullptr) return std::optional<manifest::ReflexSection>();
  manifest::ReflexSection section;
  if (auto labels = toStringMap(reflex->find("labels"))) section.Labels = std::move(*labels);
  if (const base::Mapping* safety = mapAt(reflex, "safety")) {
    // An empty safety mapping yields an empty optional, so it does not keep the section alive by
    // itself.
    VORN_TRY(section.Safety, buildManifestReflexSafety(safety));
  }
  if (const base::Mapping* demo = mapAt(reflex, "demo")) {
    manifest::ReflexDemoSpec record;
    if (auto onCommand = toStringSliceAny(demo->find("on_command"))) record.OnCommand = std::move(*onCommand);
    if (const base::List* timers = listAt(demo, "on_timer")) {
      for (const base::Value& element : *timers) {
        const base::Mapping* timer = element.mapIf();
        if (timer == nullptr) continue;
        std::string every = getString(timer, {"every"});
        std::string action = getString(timer, {"do"});
        // A timer needs both its interval and its action; {every: 10s} is dropped without an
        // error.
        if (!every.empty() && !action.empty()) record.OnTimer.push_back({std::move(every), std::move(action)});
      }
    }
    // Demo is set when a command or timer survived, so demo: {on_command: []} counts as absent in
    // the test at the end.
    if (!record.OnCommand.empty() || !record.OnTimer.empty()) section.Demo = std::move(record);
  }
  if (const base::List* rules = listAt(reflex, "rules")) {
    // Room for every element is an upper bound, as rejected ones add nothing; it also spares
    // finished rules from being moved while the list grows.
    section.Rules.reserve(rules->size());
    for (const base::Value& element : *rules) {
      const base::Mapping* entry = element.mapIf();
      if (entry == nullptr) continue;
      appendReflexRule(*entry, section.Rules);
    }
  }
  if (!section.Demo && section.Rules.empty() && section.Labels.empty() && !section.Safety) {
    return std::optional<manifest::ReflexSection>();
  }
  return std::optional<manifest::ReflexSection>(std::move(section));
}

}  // namespace vorn::dsl
