/*
 * Checks the section builders against tables of YAML snippets. A snippet is read into a canonical
 * tree, the section is looked up in it and passed to its builder, and the outcome is compared as
 * one string: compact JSON, "none" or an error message. The last test skips the reader and builds
 * its tree by hand to reach key collisions.
 */
#include "dsl/emit_sections.h"

#include <gtest/gtest.h>

#include "dsl/emit_test_support.h"

namespace vorn::dsl {
namespace {

using testing::canonOf;
using testing::jsonOf;
using testing::mappingAt;

// The JSON of a built section, "none" when absent, or "error: <message>".
template <typename T>
std::string outcome(const base::Result<std::optional<T>>& result) {
  // The error is handled first because the optional inside may be read only from a successful
  // result.
  if (!result.ok()) return "error: " + result.error().message();
  // The first star unwraps the Result and the second the optional, leaving the record itself.
  return result->has_value() ? jsonOf(**result) : "none";
}

TEST(ObjectivesTest, GroupsAndEmptiness) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // The first three rows author nothing in different ways: an empty section, groups that are a
  // scalar or a list, and blank or null fields. The others show that one value keeps the whole
  // record, with untouched groups written as {}, and that numbers and booleans turn into text, 70
  // into "70" and true into "true".
  const Case cases[] = {
      {"objectives: {}", "none"},
      {"objectives: {availability: 99.9, latency: [a]}", "none"},
      {"objectives: {availability: {minimum: '  '}, latency: {inference_p99: null}}", "none"},
      {"objectives: {availability: {minimum: 99.9}}",
       R"({"availability":{"minimum":"99.9"},"latency":{},"economics":{},"utilization":{},"continuity":{},"recovery":{}})"},
      {"objectives: {latency: {inference_p99: 250ms, embedding_p99: 40}, economics: {minimum_gpu_roi: 1.5, "
       "maximum_cost_per_request: '0.01'}, utilization: {minimum_gpu_utilization: 70}, continuity: {mode: "
       "mbb}, "
       "recovery: {checkpoint_restore: true}}",
       R"({"availability":{},"latency":{"inference_p99":"250ms","embedding_p99":"40"},)"
       R"("economics":{"minimum_gpu_roi":"1.5","maximum_cost_per_request":"0.01"},)"
       R"("utilization":{"minimum_gpu_utilization":"70"},"continuity":{"mode":"mbb"},)"
       R"("recovery":{"checkpoint_restore":"true"}})"},
  };
  for (const Case& c : cases) {
    // canon needs a name of its own: mappingAt returns a pointer into the tree, which would dangle
    // if the tree were a temporary.
    base::Mapping canon = canonOf(c.yaml);
    auto record = buildManifestObjectives(mappingAt(canon, {"objectives"}));
    // This builder returns no Result, so the outcome helper does not fit and the "none" case is
    // spelled out.
    EXPECT_EQ(record ? jsonOf(*record) : "none", c.want) << c.yaml;
  }
}

TEST(LifecycleAndOperationsTest, SwitchesAndFailures) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // These rows separate false from unset and text from other kinds: 'YES' reads as true, the text
  // maybe is an invalid boolean value, and the integer 1 is refused for its type with a different
  // message.
  const Case lifecycle[] = {
      {"lifecycle: {}", "none"},
      {"lifecycle: {decay: {}}", "none"},
      {"lifecycle: {decay: {enabled: false}}", R"({"continuity":{},"decay":{"enabled":false}})"},
      {"lifecycle: {continuity: {mode: 3}, decay: {stabilize_before_decay: 5m, remove_unused_clones: 'YES', "
       "preserve_primary: true}}",
       R"({"continuity":{"mode":"3"},"decay":{"stabilize_before_decay":"5m","remove_unused_clones":true,"preserve_primary":true}})"},
      {"lifecycle: {decay: {enabled: maybe}}", "error: enabled has invalid boolean value \"maybe\""},
      {"lifecycle: {decay: {enabled: true, preserve_primary: 1}}",
       "error: preserve_primary must be a boolean; got int"},
  };
  for (const Case& c : lifecycle) {
    base::Mapping canon = canonOf(c.yaml);
    EXPECT_EQ(outcome(buildManifestLifecycle(mappingAt(canon, {"lifecycle"}))), c.want) << c.yaml;
  }
  // A switch outside control and a control that is a list both give "none". The text disabled
  // reads as false, but a null switch is an error, unlike a null objective, which counts as blank.
  const Case operations[] = {
      {"operations: {adaptation_enabled: true}", "none"},
      {"operations: {control: [a]}", "none"},
      {"operations: {control: {}}", "none"},
      {"operations: {control: {freeze_reflex: false, adaptation_enabled: true, freeze_on_unresolved_drift: "
       "disabled}}",
       R"({"control":{"adaptation_enabled":true,"freeze_reflex":false,"freeze_on_unresolved_drift":false}})"},
      {"operations: {control: {economics_enabled: null}}", "error: economics_enabled must be a boolean"},
  };
  for (const Case& c : operations) {
    base::Mapping canon = canonOf(c.yaml);
    EXPECT_EQ(outcome(buildManifestOperations(mappingAt(canon, {"operations"}))), c.want) << c.yaml;
  }
}

TEST(ReflexSectionTest, RulesDemoSafetyAndLabels) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  const Case cases[] = {
      {"reflex: {labels: {}}", "none"},
      {"reflex: {labels: {team: a}}", R"({"labels":{"team":"a"}})"},
      {"reflex: {safety: {max_evaluation_lag: 5s, require_fresh_evidence: true, freeze_on_unresolved_drift: "
       "true}}",
       R"({"safety":{"require_fresh_evidence":true,"max_evaluation_lag":"5s","freeze_on_unresolved_drift":"true"}})"},
      {"reflex: {safety: {stop_on_oscillation: sometimes}}",
       "error: reflex.safety: stop_on_oscillation has invalid boolean value \"sometimes\""},
      {"reflex: {safety: {}, demo: {on_command: []}}", "none"},
      {"reflex: {demo: {on_command: [clone, ' '], on_timer: [{every: 30s, do: decay}, {every: 10s}, x]}}",
       R"({"demo":{"on_command":["clone"],"on_timer":[{"every":"30s","do":"decay"}]}})"},
      // then.params win over metadata.action_params; lists and mappings in metadata are skipped.
      {R"(reflex:
  rules:
    - id: r1
      when: gpu > 90
      for: 5m
      and: queue > 1
      then: {action: clone, params: {target: a}}
      meta: {continuity: mbb, nested: {a: 1}, list: [1, 2], blank: '', none: null,
             action_params: {target: b, x: c, y: [1, 2], z: ' '}}
)",
       R"({"rules":[{"id":"r1","when":"gpu \u003e 90","for":"5m","and":"queue \u003e 1",)"
       R"("then":{"action":"clone","params":{"target":"a","x":"c","y":"[1 2]"}},"meta":{"continuity":"mbb","none":"\u003cnil\u003e"}}]})"},
      // do wins over then.action; rules without id, text when or action are dropped.
      {R"(reflex:
  rules:
    - {id: r1, when: a > 1, do: migrate, then: {action: clone}}
    - {id: r2, when: a > 1, then: {do: decay}}
    - {id: r3, when: {a: 1}, do: clone}
    - {id: r4, when: a > 1}
    - {when: a > 1, do: clone}
    - text
)",
       R"({"rules":[{"id":"r1","when":"a \u003e 1","then":{"action":"migrate"}},{"id":"r2","when":"a \u003e 1","then":{"action":"decay"}}]})"},
  };
  for (const Case& c : cases) {
    base::Mapping canon = canonOf(c.yaml);
    EXPECT_EQ(outcome(buildManifestReflex(mappingAt(canon, {"reflex"}))), c.want) << c.yaml;
  }
}

// Keys that only trimming makes equal reach a rule from a tree built by hand, not from a
// contract: of two parameters the first is kept, of two metadata entries the last, and both
// come out in key order.
TEST(ReflexSectionTest, RuleKeysThatTrimToOne) {
  using base::Mapping;
  using base::Value;
  Mapping actionParams;
  // " x" and "x" both trim to x and the earlier value "c" stays. alpha loses to the "a" set under
  // then.params below, and "y " goes because its value is blank.
  for (const auto& [key, value] : {std::pair{" x", "c"}, {"x", "d"}, {"alpha", "b"}, {"beta", "e"}, {"y ", " "}}) {
    actionParams.set(key, Value(value));
  }
  Mapping params;
  // Set before alpha, so the expected key order differs from the order of setting.
  params.set("zeta", Value("z"));
  params.set("alpha", Value("a"));
  Mapping then;
  then.set("action", Value("clone"));
  // Children are moved into their parents, so a mapping must be complete before it is handed over.
  then.set("params", Value(std::move(params)));
  // With no reader in between, the canonical key metadata has to be used here.
  Mapping metadata;
  // Both keys trim to k; the later 2 replaces the 1 and comes out as the text "2".
  metadata.set(" k", Value(1));
  metadata.set("k ", Value(2));
  metadata.set("action_params", Value(std::move(actionParams)));
  Mapping rule;
  rule.set("id", Value("r1"));
  rule.set("when", Value("a > 1"));
  rule.set("then", Value(std::move(then)));
  rule.set("metadata", Value(std::move(metadata)));
  Mapping reflex;
  reflex.set("rules", Value(base::List{Value(std::move(rule))}));
  EXPECT_EQ(outcome(buildManifestReflex(&reflex)),
            R"({"rules":[{"id":"r1","when":"a \u003e 1",)"
            R"("then":{"action":"clone","params":{"alpha":"a","beta":"e","x":"c","zeta":"z"}},"meta":{"k":"2"}}]})");
}

}  // namespace
}  // namespace vorn::dsl
