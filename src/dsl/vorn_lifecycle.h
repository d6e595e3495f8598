#ifndef VORN_DSL_VORN_LIFECYCLE_H_
#define VORN_DSL_VORN_LIFECYCLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "base/result.h"
#include "base/value.h"
#include "dsl/lifecycle_rule.h"
#include "dsl/telemetry_contract.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// The Vorn's objectives, each the trimmed authored value.
struct VornLifecycleObjectives {
  std::string Availability{};
  std::string InferenceLatency{};
  std::string EmbeddingLatency{};
  std::string MinimumGPURoi{};
  std::string MaximumCostPerRequest{};
  std::string MinimumGPUUtilization{};
  std::string ContinuityMode{};
  std::string CheckpointRestore{};

  bool operator==(const VornLifecycleObjectives&) const = default;
};

/// A healthy baseline the Vorn is held to.
struct VornLifecycleBaseline {
  std::string Signal{};
  std::string Expect{};

  bool operator==(const VornLifecycleBaseline&) const = default;
};

/// A named drift and its condition.
struct VornLifecycleDrift {
  std::string Name{};
  std::string When{};

  bool operator==(const VornLifecycleDrift&) const = default;
};

/// What the Vorn observes.
struct VornLifecycleAwareness {
  std::vector<std::string> Metrics{};
  std::vector<std::string> Signals{};
  std::vector<VornLifecycleBaseline> Baselines{};
  std::vector<VornLifecycleDrift> Drifts{};

  bool operator==(const VornLifecycleAwareness&) const = default;
};

/// One compiled reflex rule as the Vorn lives it.
struct VornLifecycleRule {
  std::string ID{};
  std::string AuthoredVerb{};
  std::string EffectiveVerb{};
  std::string ExecutionProfile{};
  std::optional<base::Mapping> ActionParams{};
  std::string Condition{};
  std::string Duration{};
  std::string AuthoredContinuity{};
  std::string EffectiveContinuity{};
  std::string IntentType{};
  std::string IntentScope{};
  std::string IntentTarget{};
  std::string IntentAction{};
  std::string Reason{};

  bool operator==(const VornLifecycleRule&) const = default;
};

/// Every rule of the program, in exactly one response-class list, each in program order.
using VornLifecycleReflexes = LifecycleRulesByClass<VornLifecycleRule>;

/// The guards around reflex evaluation; empty unless `Present`.
struct VornLifecycleSafety {
  bool Present = false;
  std::optional<bool> RequireFreshEvidence{};
  std::string MaxEvaluationLag{};
  std::optional<bool> StopOnOscillation{};
  std::string FreezeOnUnresolvedDrift{};

  bool operator==(const VornLifecycleSafety&) const = default;
};

/// The operations switches; an unauthored switch stays absent.
struct VornLifecycleOperations {
  bool Present = false;
  std::optional<bool> AdaptationEnabled{};
  std::optional<bool> EconomicsEnabled{};
  std::optional<bool> ProfileRebindingEnabled{};
  std::optional<bool> FreezeReflex{};
  std::optional<bool> FreezeProfileRebind{};
  std::optional<bool> FreezePreemption{};
  std::optional<bool> FreezeOvercommit{};
  std::optional<bool> FreezeOnUnresolvedDrift{};

  bool operator==(const VornLifecycleOperations&) const = default;
};

/// The authored switches that bound adaptation.
struct VornLifecycleBounds {
  VornLifecycleSafety Safety{};
  VornLifecycleOperations Operations{};

  bool operator==(const VornLifecycleBounds&) const = default;
};

/// The authored decay lifecycle and the rules that close it.
struct VornLifecycleDecay {
  bool Present = false;
  std::optional<bool> Enabled{};
  std::string StabilizeBeforeDecay{};
  std::optional<bool> RemoveUnusedClones{};
  std::optional<bool> PreservePrimary{};
  std::vector<std::string> RuleIDs{};

  bool operator==(const VornLifecycleDecay&) const = default;
};

/// The Vorn's continuity: authored modes, the rules' continuities and decay.
struct VornLifecycleContinuity {
  std::string AuthoredMode{};
  std::string LifecycleMode{};
  std::optional<std::vector<std::string>> RuleContinuities{};
  VornLifecycleDecay Decay{};

  bool operator==(const VornLifecycleContinuity&) const = default;
};

/// One typed relationship between two parts of the Vorn's lifecycle.
struct VornLifecycleRelationship {
  std::string FromKind{};
  std::string From{};
  std::string Relation{};
  std::string ToKind{};
  std::string To{};

  bool operator==(const VornLifecycleRelationship&) const = default;
};

/// The eight relationship families, each sorted by its zero-byte-joined fields.
struct VornLifecycleRelationships {
  std::vector<VornLifecycleRelationship> ObjectiveEvidence{};
  std::vector<VornLifecycleRelationship> EvidenceBaseline{};
  std::vector<VornLifecycleRelationship> EvidenceDrift{};
  std::vector<VornLifecycleRelationship> DriftReflex{};
  std::vector<VornLifecycleRelationship> ReflexWorkload{};
  std::vector<VornLifecycleRelationship> ReflexContinuity{};
  std::vector<VornLifecycleRelationship> DecayClosure{};
  std::vector<VornLifecycleRelationship> TransitionBounds{};

  bool operator==(const VornLifecycleRelationships&) const = default;
};

/// What the Vorn is for and how it is designed to live.
struct VornLifecycleSemantics {
  std::string Intent{};
  VornLifecycleObjectives Objectives{};
  VornLifecycleAwareness Awareness{};
  VornLifecycleReflexes Reflexes{};
  VornLifecycleBounds Bounds{};
  VornLifecycleContinuity Continuity{};
  VornLifecycleRelationships Relationships{};

  bool operator==(const VornLifecycleSemantics&) const = default;
};

/// An error of the Vorn lifecycle build: "vorn lifecycle: " and the text.
base::Error vornLifecycleBuildError(std::string_view text);

/// Derives the Vorn's lifecycle semantics and checks that every relationship closes.
base::Result<VornLifecycleSemantics> BuildVornLifecycleSemantics(const manifest::Manifest* manifest,
                                                                 const TelemetryContract* telemetry,
                                                                 const reflexspec::Program* program,
                                                                 const WorkloadLifecycleSet* workloads,
                                                                 TelemetryExpressionCache* cache = nullptr);

/// Fills the objectives from the manifest's objectives.
void projectLifecycleObjectives(VornLifecycleObjectives& objectives, const manifest::ObjectiveSpec& source);
/// Fills metrics, signals, baselines and drifts from the manifest's telemetry section.
void projectLifecycleAwareness(VornLifecycleAwareness& awareness, const manifest::Manifest& manifest);
/// Fills the safety and operations bounds from the manifest.
void projectLifecycleBounds(VornLifecycleBounds& bounds, const manifest::Manifest& manifest);
/// Fills the authored continuity modes and the authored decay from the manifest.
void projectLifecycleContinuity(VornLifecycleContinuity& continuity, const manifest::Manifest& manifest);
/// Classifies every program rule into `reflexes` and records rule continuities and decay rules.
void projectLifecycleRules(VornLifecycleReflexes& reflexes, VornLifecycleContinuity& continuity,
                           const reflexspec::Program& program);

/// The rule's semantic verb: meta "semantic_verb", else its action verb, lower-cased.
std::string lifecycleCompiledSemanticVerb(const reflexspec::CompiledRule& rule);
/// The verb that executes: meta "effective_execution_verb", else its action verb, lower-cased.
std::string lifecycleCompiledEffectiveVerb(const reflexspec::CompiledRule& rule);
/// The rule's continuity, with mbb spelled make_before_break; other modes lower-cased.
std::string lifecycleCompiledContinuity(const reflexspec::CompiledRule& rule);
/// The rule's condition window as text ("90s", "5m", "2h"); blank without a window.
std::string lifecycleRuleDuration(const reflexspec::CompiledRule& rule);
/// A window in seconds as text: whole hours "%dh", whole minutes "%dm", else "%ds"; blank at 0 or less.
std::string lifecycleWindowText(int64_t seconds);
/// A copy of the text-keyed mapping under `key` of a rule's meta map; none otherwise.
std::optional<base::Mapping> lifecycleRuleMetaMap(const reflexspec::MetaMap& meta, std::string_view key);
/// The members trimmed, blank ones dropped, distinct and in byte order; none when nothing is left.
std::optional<std::vector<std::string>> sortedStringSet(const std::vector<std::string>& members);

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// The records' encodings, every field under its declared name in declaration order.
void encodeRecord(base::RecordWriter& writer, const VornLifecycleObjectives& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleBaseline& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleDrift& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleAwareness& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleRule& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleSafety& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleOperations& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleBounds& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleDecay& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleContinuity& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleRelationship& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleRelationships& r);
void encodeRecord(base::RecordWriter& writer, const VornLifecycleSemantics& r);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VORN_LIFECYCLE_H_
