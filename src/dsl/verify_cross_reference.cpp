/*
 * Checks that the names used inside a manifest refer to something the manifest declares. The
 * workload and GPU profile name sets are built first, because the later name checks look names up
 * in them and building them already rejects blank and repeated names. Claims, reclaim, policies,
 * reflex actions and rule observables are then checked in that order, and the first check to fail
 * ends the run. Names are trimmed before lookup but keep their letter case, and the entry point
 * puts one common prefix on every error.
 */
#include "dsl/verify_cross_reference.h"

#include <string_view>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "dsl/compile.h"
#include "dsl/telemetry_expression.h"

namespace vorn::dsl {

using base::Result;
using base::Status;

namespace {

// The sets hold trimmed names and the match is exact, so callers must trim first: " api" would
// miss "api".
bool contains(const ManifestNameSet& names, std::string_view name) { return names.contains(name); }

}  // namespace

// Trimming happens before the duplicate test, so "api" and " api " collide. The blank test comes
// first, which means two blank names are reported as an empty name at the first index and not as a
// duplicate. Indexes in errors count from zero.
Result<ManifestNameSet> manifestWorkloadNamespace(const manifest::Manifest& manifest) {
  ManifestNameSet names;
  names.reserve(manifest.Workloads.size());
  for (size_t i = 0; i < manifest.Workloads.size(); ++i) {
    std::string name(base::trimSpace(manifest.Workloads[i].Name));
    if (name.empty()) return base::errorf("workloads[%d] has empty name", i);
    if (names.count(name) != 0) return base::errorf("duplicate workload %q", name);
    // The move has to come last, since the lookup and the duplicate error above still need the
    // name.
    names.insert(std::move(name));
  }
  return names;
}

Result<ManifestNameSet> manifestGPUProfileNamespace(const manifest::Manifest& manifest) {
  ManifestNameSet names;
  // A manifest without a GPU section yields an empty set and no error. A reflex action that names
  // a profile then fails its lookup instead of being let through.
  if (!manifest.GPU.has_value()) return names;
  const auto& profiles = manifest.GPU->Profiles;
  names.reserve(profiles.size());
  for (size_t i = 0; i < profiles.size(); ++i) {
    std::string name(base::trimSpace(profiles[i].Name));
    if (name.empty()) return base::errorf("gpu.profiles[%d] has empty name", i);
    if (names.count(name) != 0) return base::errorf("duplicate GPU profile %q", name);
    names.insert(std::move(name));
  }
  return names;
}

// Walks the claims in order and stops at the first bad reference. For each claim the workload is
// settled first, because the profile errors quote it to help locate the claim.
Status verifyGPUClaimReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads,
                                const ManifestNameSet& profiles) {
  if (!manifest.GPU.has_value()) return base::Ok();
  const auto& claims = manifest.GPU->Claims;
  for (size_t i = 0; i < claims.size(); ++i) {
    const manifest::GPUWorkloadClaimSpec& claim = claims[i];
    const std::string_view workload = base::trimSpace(claim.Workload);
    if (workload.empty()) return base::errorf("gpu claim[%d] has empty workload reference", i);
    if (!contains(workloads, workload)) {
      return base::errorf("gpu claim[%d] workload %q does not resolve to Manifest.Workloads", i, workload);
    }
    // The preference is optional: a blank one means none was named and is passed over.
    const std::string_view preferred = base::trimSpace(claim.PreferredProfile);
    if (!preferred.empty() && !contains(profiles, preferred)) {
      return base::errorf("gpu claim[%d] workload %q preferred_profile %q does not resolve to Manifest.GPU.Profiles", i,
                          workload, preferred);
    }
    for (size_t j = 0; j < claim.AcceptableProfiles.size(); ++j) {
      const std::string_view acceptable = base::trimSpace(claim.AcceptableProfiles[j]);
      // A blank entry in this list is an error, unlike a blank preference. With {"l4", ""} the
      // first entry resolves and the failure names acceptable_profiles[1].
      if (acceptable.empty()) {
        return base::errorf("gpu claim[%d] workload %q acceptable_profiles[%d] is empty", i, workload, j);
      }
      if (!contains(profiles, acceptable)) {
        return base::errorf(
            "gpu claim[%d] workload %q acceptable_profiles[%d] %q does not resolve to Manifest.GPU.Profiles", i,
            workload, j, acceptable);
      }
    }
  }
  return base::Ok();
}

Status verifyGPUReclaimReferences(const manifest::Manifest& manifest, const ManifestNameSet& profiles) {
  // The GPU section must be tested before its reclaim part, since reading through an empty
  // optional is undefined.
  if (!manifest.GPU.has_value() || !manifest.GPU->Reclaim.has_value()) return base::Ok();
  const std::string_view fallback = base::trimSpace(manifest.GPU->Reclaim->FallbackProfile);
  // A blank fallback is accepted as no fallback, so only a named one has to resolve.
  if (!fallback.empty() && !contains(profiles, fallback)) {
    return base::errorf("gpu reclaim fallback_profile %q does not resolve to Manifest.GPU.Profiles", fallback);
  }
  return base::Ok();
}

// A rule that lists no workloads passes, since its inner loop has nothing to check. In errors the
// first index is the rule's place among the policies and the second the name's place within that
// rule.
Status verifyPolicyWorkloadReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads) {
  if (!manifest.Policies.has_value()) return base::Ok();
  const auto& policies = *manifest.Policies;
  for (size_t i = 0; i < policies.size(); ++i) {
    const manifest::PolicyRule& rule = policies[i];
    for (size_t j = 0; j < rule.Workloads.size(); ++j) {
      const std::string_view workload = base::trimSpace(rule.Workloads[j]);
      if (workload.empty()) return base::errorf("policy[%d] workloads[%d] is empty", i, j);
      if (!contains(workloads, workload)) {
        return base::errorf("policy[%d] kind=%q target=%q workloads[%d] %q does not resolve to Manifest.Workloads", i,
                            rule.Kind, rule.Target, j, workload);
      }
    }
  }
  return base::Ok();
}

// Looks at three action parameters only: workload, target_profile and fallback_profile. Other
// parameters are not checked here. A missing parameter is fine, but one that is present and blank
// is an error.
Status verifyReflexActionReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads,
                                    const ManifestNameSet& profiles) {
  if (!manifest.Reflex.has_value()) return base::Ok();
  const auto& rules = manifest.Reflex->Rules;
  for (size_t i = 0; i < rules.size(); ++i) {
    const manifest::ReflexRuleSpec& rule = rules[i];
    const auto& params = rule.Then.Params;
    if (params.empty()) continue;
    // The rule's name in an error, written out only for one.
    auto label = [&rule, i]() -> std::string {
      // A rule with a blank ID is named by its position, so the second rule appears as "rule[1]".
      const std::string_view id = base::trimSpace(rule.ID);
      return id.empty() ? base::format("rule[%d]", i) : std::string(id);
    };
    if (const auto found = params.find("workload"); found != params.end()) {
      const std::string_view workload = base::trimSpace(found->second);
      if (workload.empty()) return base::errorf("reflex rule %q action_params.workload is empty", label());
      if (!contains(workloads, workload)) {
        return base::errorf("reflex rule %q action_params.workload %q does not resolve to Manifest.Workloads", label(),
                            workload);
      }
    }
    // The order of the keys fixes which error is seen when both profiles are bad: target_profile
    // is reported first.
    for (const std::string_view key : {std::string_view("target_profile"), std::string_view("fallback_profile")}) {
      const auto found = params.find(key);
      if (found == params.end()) continue;
      const std::string_view profile = base::trimSpace(found->second);
      if (profile.empty()) return base::errorf("reflex rule %q action_params.%s is empty", label(), key);
      if (!contains(profiles, profile)) {
        return base::errorf("reflex rule %q action_params.%s %q does not resolve to Manifest.GPU.Profiles", label(), key,
                            profile);
      }
    }
  }
  return base::Ok();
}

Status VerifyManifestCrossReferences(const manifest::Manifest* manifest, const reflexspec::Program* program,
                                     const std::vector<TelemetryObservable>& metrics,
                                     const std::vector<TelemetryObservable>& signals,
                                     const std::vector<TelemetryBaselineContract>& /*baselines: a rule never names one*/,
                                     const std::vector<TelemetryDriftContract>& drifts,
                                     TelemetryExpressionCache* cache) {
  constexpr std::string_view kPrefix = "dsl cross-reference verification";
  // This test must precede the namespace calls, which dereference the pointer.
  if (manifest == nullptr) return base::errorf("%s: manifest is nil", kPrefix);
  auto workloads = manifestWorkloadNamespace(*manifest);
  if (!workloads.ok()) return base::errorf("%s: workload namespace: %w", kPrefix, workloads.error());
  auto profiles = manifestGPUProfileNamespace(*manifest);
  if (!profiles.ok()) return base::errorf("%s: GPU profile namespace: %w", kPrefix, profiles.error());

  // Each later step runs only while the status is still good, so the first error is kept and not
  // overwritten. Both name sets were checked above, which makes dereferencing them valid here.
  Status st = verifyGPUClaimReferences(*manifest, *workloads, *profiles);
  if (st.ok()) st = verifyGPUReclaimReferences(*manifest, *profiles);
  if (st.ok()) st = verifyPolicyWorkloadReferences(*manifest, *workloads);
  if (st.ok()) st = verifyReflexActionReferences(*manifest, *workloads, *profiles);
  if (st.ok()) {
    // The program goes on as a pointer without a null test here, and its verdict is reached only
    // when every name reference has resolved.
    st = formatRuleObservableIssues(VerifyRuleObservableContract(program, metrics, signals, drifts, cache));
  }
  // The helpers write their messages without the prefix, and it is added once here, as in "dsl
  // cross-reference verification: policy[0] workloads[1] is empty".
  if (!st.ok()) return base::errorf("%s: %w", kPrefix, st.error());
  return base::Ok();
}

}  // namespace vorn::dsl
