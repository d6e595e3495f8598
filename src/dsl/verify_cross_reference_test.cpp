/*
 * Tests the manifest cross-reference checks by comparing whole error messages, with an empty text
 * standing for success. Small builders assemble manifests with workloads, GPU profiles, claims and
 * reflex rules, and verify runs the full check with empty telemetry lists unless metrics are
 * given. One test covers a manifest that resolves, one goes through a table with a failure per
 * row, and one covers the observables read by rules. Several manifests carry two faults on
 * purpose, to fix the order in which the checks report.
 */
#include "dsl/verify_cross_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::dsl {
namespace {

using base::Status;

// Turning success into an empty text lets one EXPECT_EQ cover both outcomes and show the
// unexpected message on failure.
std::string messageOf(const Status& st) { return st.ok() ? "" : st.error().message(); }

const std::vector<TelemetryObservable> kNoObservables;
const std::vector<TelemetryBaselineContract> kNoBaselines;
const std::vector<TelemetryDriftContract> kNoDrifts;
// An empty program stands in where rules do not matter, because a null program is itself an error.
const reflexspec::Program kEmptyProgram;

// Signals, baselines and drifts are always empty here, so a test that needs them, or a null
// manifest or program, calls the checked function directly.
std::string verify(const manifest::Manifest& m, const reflexspec::Program& program = kEmptyProgram,
                   const std::vector<TelemetryObservable>& metrics = kNoObservables) {
  return messageOf(VerifyManifestCrossReferences(&m, &program, metrics, kNoObservables, kNoBaselines, kNoDrifts));
}

// Names are stored exactly as given, blanks included, so that trimming is left to the code under
// test.
manifest::Manifest withWorkloads(std::initializer_list<const char*> names) {
  manifest::Manifest m;
  for (const char* name : names) {
    manifest::ManifestWorkload w;
    w.Name = name;
    m.Workloads.push_back(w);
  }
  return m;
}

// Replaces a GPU section already in the manifest. The returned reference points into that
// manifest, so add claims through it before the manifest is copied into a table.
manifest::GPUProfile& gpuWithProfiles(manifest::Manifest& m, std::initializer_list<const char*> names) {
  manifest::GPUProfile& gpu = m.GPU.emplace();
  for (const char* name : names) {
    manifest::GPUExecutionProfileSpec p;
    p.Name = name;
    gpu.Profiles.push_back(p);
  }
  return gpu;
}

// With the defaults only the workload reference is put to the test: a blank preference is skipped
// and an empty list has nothing to resolve.
manifest::GPUWorkloadClaimSpec claim(const char* workload, const char* preferred = "",
                                     std::vector<std::string> acceptable = {}) {
  manifest::GPUWorkloadClaimSpec c;
  c.Workload = workload;
  c.PreferredProfile = preferred;
  c.AcceptableProfiles = std::move(acceptable);
  return c;
}

manifest::ReflexRuleSpec reflexRule(const char* id, std::map<std::string, std::string> params) {
  manifest::ReflexRuleSpec r;
  r.ID = id;
  r.Then.Action = "migrate";
  r.Then.Params = std::move(params);
  return r;
}

TEST(VerifyManifestCrossReferencesTest, ResolvingManifestPasses) {
  // The blanks around " engine " are deliberate: the claim says "engine" and a policy says "
  // engine", and all three must meet after trimming.
  manifest::Manifest m = withWorkloads({"api", " engine "});
  manifest::GPUProfile& gpu = gpuWithProfiles(m, {"a100", "l4"});
  gpu.Claims.push_back(claim("engine", " ", {"l4", " a100 "}));
  gpu.Reclaim.emplace().FallbackProfile = " l4 ";
  m.Policies.emplace();
  // An empty workload list in a policy is valid, as is a reflex rule with no ID or no parameters
  // further down.
  m.Policies->push_back({"placement", "zone", "affinity", {}, {}});
  m.Policies->push_back({"binding", "gpu", "bind", {"api", " engine"}, {}});
  m.Reflex.emplace().Rules.push_back(reflexRule("", {{"workload", "api"}, {"target_profile", "l4"}}));
  m.Reflex->Rules.push_back(reflexRule("plain", {}));
  EXPECT_EQ(verify(m), "");
  // The reference still points into the manifest, so this edits it in place; a blank fallback
  // means that none is named.
  gpu.Reclaim->FallbackProfile = " ";
  EXPECT_EQ(verify(m), "");
  // A manifest with nothing in it passes, as there are no references to resolve.
  EXPECT_EQ(verify(manifest::Manifest()), "");
}

TEST(VerifyManifestCrossReferencesTest, NamespacesAndUnresolvedNames) {
  const std::string prefix = "dsl cross-reference verification: ";
  // Called directly because verify takes a manifest by reference and cannot pass a null one.
  EXPECT_EQ(messageOf(VerifyManifestCrossReferences(nullptr, &kEmptyProgram, kNoObservables, kNoObservables,
                                                    kNoBaselines, kNoDrifts)),
            prefix + "manifest is nil");

  // The wanted text leaves out the common prefix, which the loop at the end adds to each row.
  struct Case {
    const char* name;
    manifest::Manifest manifest;
    std::string want;
  };
  std::vector<Case> cases;
  cases.push_back({"blank workload", withWorkloads({"a", "  "}), "workload namespace: workloads[1] has empty name"});
  cases.push_back({"spaces only", withWorkloads({"api", " api "}), R"(workload namespace: duplicate workload "api")"});
  {
    Case c{"blank profile", withWorkloads({"a"}), "GPU profile namespace: gpu.profiles[0] has empty name"};
    gpuWithProfiles(c.manifest, {""});
    cases.push_back(c);
  }
  {
    Case c{"repeated profile", withWorkloads({"a"}), R"(GPU profile namespace: duplicate GPU profile "l4")"};
    // The third name equals the first only after its trailing blank is trimmed, and "a100" between
    // them shows that duplicates need not be neighbours.
    gpuWithProfiles(c.manifest, {"l4", "a100", "l4 "});
    cases.push_back(c);
  }
  {
    Case c{"claim without workload", withWorkloads({"a"}), "gpu claim[0] has empty workload reference"};
    gpuWithProfiles(c.manifest, {"l4"}).Claims.push_back(claim(" "));
    cases.push_back(c);
  }
  {
    // Letter case matters: API does not resolve to api.
    Case c{"claim workload case", withWorkloads({"api"}),
           R"(gpu claim[1] workload "API" does not resolve to Manifest.Workloads)"};
    // The first claim resolves, so the index 1 in the message shows that the loop went on to the
    // second.
    manifest::GPUProfile& gpu = gpuWithProfiles(c.manifest, {"l4"});
    gpu.Claims.push_back(claim("api"));
    gpu.Claims.push_back(claim("API"));
    cases.push_back(c);
  }
  {
    Case c{"preferred", withWorkloads({"api"}),
           R"(gpu claim[0] workload "api" preferred_profile "h100" does not resolve to Manifest.GPU.Profiles)"};
    // The workload resolves, which lets the check get as far as the unknown preference.
    gpuWithProfiles(c.manifest, {"l4"}).Claims.push_back(claim("api", "h100"));
    cases.push_back(c);
  }
  {
    Case c{"acceptable blank", withWorkloads({"api"}), R"(gpu claim[0] workload "api" acceptable_profiles[1] is empty)"};
    // The first acceptable profile is valid, so the blank one is reported with index 1.
    gpuWithProfiles(c.manifest, {"l4"}).Claims.push_back(claim("api", "l4", {"l4", ""}));
    cases.push_back(c);
  }
  {
    Case c{"acceptable unresolved", withWorkloads({"api"}),
           R"(gpu claim[0] workload "api" acceptable_profiles[0] "L4" does not resolve to Manifest.GPU.Profiles)"};
    gpuWithProfiles(c.manifest, {"l4"}).Claims.push_back(claim("api", "", {"L4"}));
    cases.push_back(c);
  }
  {
    // Letter case matters here too; the claims are checked first.
    Case c{"reclaim fallback", withWorkloads({"api"}),
           R"(gpu reclaim fallback_profile "L4" does not resolve to Manifest.GPU.Profiles)"};
    manifest::GPUProfile& gpu = gpuWithProfiles(c.manifest, {"l4"});
    gpu.Claims.push_back(claim("api", "l4"));
    gpu.Reclaim.emplace().FallbackProfile = " L4 ";
    // The unknown workload "web" is a second fault; the message must still be about the reclaim,
    // which is checked before policies.
    c.manifest.Policies.emplace().push_back({"placement", "zone", "affinity", {"web"}, {}});
    cases.push_back(c);
  }
  {
    Case c{"claim before reclaim", withWorkloads({"api"}),
           R"(gpu claim[0] workload "web" does not resolve to Manifest.Workloads)"};
    // Both the claim and the fallback are wrong, and only the claim may be reported.
    manifest::GPUProfile& gpu = gpuWithProfiles(c.manifest, {"l4"});
    gpu.Claims.push_back(claim("web"));
    gpu.Reclaim.emplace().FallbackProfile = "ghost";
    cases.push_back(c);
  }
  {
    Case c{"policy blank", withWorkloads({"api"}), "policy[0] workloads[1] is empty"};
    c.manifest.Policies.emplace().push_back({"binding", "gpu", "bind", {"api", " "}, {}});
    cases.push_back(c);
  }
  {
    Case c{"policy unresolved", withWorkloads({"api"}),
           R"(policy[1] kind="placement" target="zone" workloads[0] "web" does not resolve to Manifest.Workloads)"};
    // A first rule without workloads passes and moves the failing rule to index 1.
    c.manifest.Policies.emplace().push_back({"binding", "gpu", "bind", {}, {}});
    c.manifest.Policies->push_back({"placement", "zone", "affinity", {"web"}, {}});
    cases.push_back(c);
  }
  {
    Case c{"reflex workload blank", withWorkloads({"api"}), R"(reflex rule "r1" action_params.workload is empty)"};
    // The ID carries blanks, while the message must show it trimmed as "r1".
    c.manifest.Reflex.emplace().Rules.push_back(reflexRule(" r1 ", {{"workload", " "}}));
    cases.push_back(c);
  }
  {
    Case c{"reflex workload unresolved", withWorkloads({"api"}),
           R"(reflex rule "rule[1]" action_params.workload "web" does not resolve to Manifest.Workloads)"};
    c.manifest.Reflex.emplace().Rules.push_back(reflexRule("r0", {{"workload", "api"}}));
    // With no ID the rule is named by its position, which is 1 because a resolving rule stands
    // before it.
    c.manifest.Reflex->Rules.push_back(reflexRule("", {{"workload", "web"}}));
    cases.push_back(c);
  }
  {
    // Without a GPU profile no profile name resolves.
    Case c{"reflex profile without gpu", withWorkloads({"api"}),
           R"(reflex rule "r" action_params.target_profile "l4" does not resolve to Manifest.GPU.Profiles)"};
    c.manifest.Reflex.emplace().Rules.push_back(reflexRule("r", {{"target_profile", "l4"}}));
    cases.push_back(c);
  }
  {
    Case c{"reflex fallback blank", withWorkloads({"api"}), R"(reflex rule "r" action_params.fallback_profile is empty)"};
    gpuWithProfiles(c.manifest, {"l4"});
    // The target profile resolves, so the check moves on to the blank fallback.
    c.manifest.Reflex.emplace().Rules.push_back(reflexRule("r", {{"target_profile", "l4"}, {"fallback_profile", ""}}));
    cases.push_back(c);
  }
  for (const Case& c : cases) EXPECT_EQ(verify(c.manifest), prefix + c.want) << c.name;
}

TEST(VerifyManifestCrossReferencesTest, RuleObservablesMustBeDeclared) {
  reflexspec::Program program;
  reflexspec::CompiledRule rule;
  rule.ID = "r";
  rule.When.Kind = "expression";
  // b_load is written before a_load, yet the wanted message lists a_load first, so the order of
  // the issues does not follow the expression. The name gpu draws no complaint although the
  // declared metric is called gpu_utilization.
  rule.When.ExprRaw = "b_load > 1 AND a_load < 2 AND gpu > 3";
  rule.Do = "clone";
  program.Rules.push_back(rule);

  TelemetryObservable gpu;
  gpu.Name = "gpu_utilization";
  gpu.Class = "metric";
  const std::vector<TelemetryObservable> metrics = {gpu};
  const manifest::Manifest m;
  // Unlike the name checks, this one gathers its issues: both missing names appear in one message,
  // separated by a semicolon.
  EXPECT_EQ(verify(m, program, metrics),
            "dsl cross-reference verification: verify rule observable contract: "
            R"(rule "r" observable "a_load": rule references "a_load" but telemetry does not declare it as a metric, )"
            R"(signal, or drift output; rule "r" observable "b_load": rule references "b_load" but telemetry does not )"
            "declare it as a metric, signal, or drift output");

  // A drift name counts as a declared observable.
  TelemetryObservable a = gpu, b = gpu;
  a.Name = "a_load";
  TelemetryDriftContract drift;
  drift.Name = "b_load";
  drift.When = "gpu_utilization > 1";
  // The metric a_load and the drift b_load supply the two names that were missing above, so the
  // same program now passes.
  EXPECT_EQ(messageOf(VerifyManifestCrossReferences(&m, &program, {gpu, a}, kNoObservables, kNoBaselines, {drift})),
            "");

  // The empty manifest clears the name checks, so the null program is what fails.
  EXPECT_EQ(messageOf(VerifyManifestCrossReferences(&m, nullptr, kNoObservables, kNoObservables, kNoBaselines,
                                                    kNoDrifts)),
            "dsl cross-reference verification: verify rule observable contract: reflex program is nil");

  // Name references are checked before observables.
  manifest::Manifest unresolved = withWorkloads({"api"});
  // The program would fail too, since no metrics are passed, but only the unresolved policy
  // workload may be reported.
  unresolved.Policies.emplace().push_back({"k", "t", "a", {"web"}, {}});
  EXPECT_EQ(verify(unresolved, program),
            R"(dsl cross-reference verification: policy[0] kind="k" target="t" workloads[0] "web" does not resolve to Manifest.Workloads)");
}

}  // namespace
}  // namespace vorn::dsl
