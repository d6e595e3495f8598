#ifndef VORN_DSL_WORKLOAD_LIFECYCLE_H_
#define VORN_DSL_WORKLOAD_LIFECYCLE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"
#include "base/result.h"
#include "base/value.h"
#include "dsl/lifecycle_rule.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// The GPU claim a workload holds: a copy of the first manifest claim that names it.
struct WorkloadGPUClaim {
  int64_t Count = 0;
  std::string PreferredProfile{};
  std::vector<std::string> AcceptableProfiles{};
  int64_t Priority = 0;
  std::optional<bool> Reclaimable{};
  int64_t MinimumProductiveUtilizationPct = 0;
  std::string MaximumCostPerSuccessfulRequest{};
  int64_t MaximumInferenceLatencyP99MS = 0;
  int64_t MaximumEmbeddingLatencyP99MS = 0;
  std::optional<std::map<std::string, std::string>> Labels{};

  bool operator==(const WorkloadGPUClaim&) const = default;
};

/// One manifest policy rule that names the workload.
struct WorkloadPolicyRelationship {
  std::string Kind{};
  std::string Target{};
  std::string Action{};
  std::optional<std::map<std::string, std::string>> Params{};

  bool operator==(const WorkloadPolicyRelationship&) const = default;
};

/// One compiled reflex rule that acts on the workload.
struct WorkloadLifecycleRule {
  std::string ID{};
  std::string AuthoredVerb{};
  std::string EffectiveVerb{};
  std::string Condition{};
  std::string AuthoredContinuity{};
  std::string EffectiveContinuity{};
  std::string IntentType{};
  std::string IntentScope{};
  std::string IntentTarget{};
  std::string IntentAction{};
  std::string Reason{};
  std::optional<manifest::TextMap> ActionParams{};

  bool operator==(const WorkloadLifecycleRule&) const = default;
};

/// The rules acting on one workload, by response class, each list in program rule order.
using WorkloadReflexRelationships = LifecycleRulesByClass<WorkloadLifecycleRule>;

/// What one workload holds and what acts on it.
struct WorkloadLifecycleSemantics {
  std::string Name{};
  manifest::WorkloadKind Kind = manifest::WorkloadKind::Unspecified;
  std::optional<WorkloadGPUClaim> GPUClaim{};
  std::vector<WorkloadPolicyRelationship> Policies{};
  WorkloadReflexRelationships Reflexes{};

  bool operator==(const WorkloadLifecycleSemantics&) const = default;
};

/// The lifecycle semantics of every manifest workload, in manifest order.
struct WorkloadLifecycleSet {
  std::vector<WorkloadLifecycleSemantics> Workloads{};

  bool operator==(const WorkloadLifecycleSet&) const = default;
};

/// Derives each workload's GPU claim, policies and reflexes from the manifest and program.
base::Result<WorkloadLifecycleSet> BuildWorkloadLifecycleSemantics(const manifest::Manifest* manifest,
                                                                   const reflexspec::Program* program);

/// The first claim of `gpu` whose trimmed workload equals the trimmed name; none without one.
std::optional<WorkloadGPUClaim> projectWorkloadGPUClaim(std::string_view workloadName,
                                                        const manifest::GPUProfile* gpu);
/// The policies (null: none) whose workload list names the workload, in policy order.
std::vector<WorkloadPolicyRelationship> projectWorkloadPolicies(std::string_view workloadName,
                                                                const std::vector<manifest::PolicyRule>* policies);
/// Whether any trimmed entry of `names` equals the trimmed, non-blank workload name.
bool workloadNameInPolicy(std::string_view workloadName, const std::vector<std::string>& names);
/// The rules of `program` whose "workload" action parameter names the workload.
WorkloadReflexRelationships projectWorkloadReflexes(std::string_view workloadName,
                                                    const reflexspec::Program& program);

/// A rule's scalar action parameters as trimmed text; none when there are none.
std::optional<manifest::TextMap> workloadRuleActionParams(const reflexspec::MetaMap& meta);
/// The text of a scalar decoded value (integer, boolean, float, trimmed text); none otherwise.
std::optional<std::string> workloadScalarString(const base::Value& value);
/// The verb trimmed and lower-cased, with throttle executed as reroute.
std::string normalizeEffectiveVerb(std::string_view verb);
/// The continuity a workload rule promises: make_before_break, disruptive or blank.
std::string continuityHintForRule(const reflexspec::CompiledRule& rule);

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// The records' encodings, every field under its declared name in declaration order.
void encodeRecord(base::RecordWriter& writer, const WorkloadGPUClaim& r);
void encodeRecord(base::RecordWriter& writer, const WorkloadPolicyRelationship& r);
void encodeRecord(base::RecordWriter& writer, const WorkloadLifecycleRule& r);
void encodeRecord(base::RecordWriter& writer, const WorkloadLifecycleSemantics& r);
void encodeRecord(base::RecordWriter& writer, const WorkloadLifecycleSet& r);

}  // namespace vorn::dsl

#endif  // VORN_DSL_WORKLOAD_LIFECYCLE_H_
