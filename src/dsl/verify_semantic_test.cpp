/*
 * Pins the verdicts and exact messages of VerifyManifestSemanticProjection. Cases written as
 * contract text go through verifyContract, which normalizes the YAML, emits a manifest and
 * verifies it against the same canonical tree, so a failure there comes from a value that emission
 * dropped or changed. Other cases pair a small canonical tree with a hand-filled manifest to set
 * up one chosen mismatch. The SemanticLeafComparisonTest cases call the leaf comparisons directly
 * with single values. Throughout, "" stands for success and anything else is the full message, so
 * the reported area and path are checked along with the verdict.
 */
#include "dsl/verify_semantic.h"

#include <gtest/gtest.h>

#include <string>

#include "dsl/emit_manifest.h"
#include "dsl/emit_test_support.h"
#include "dsl/telemetry_projection.h"

namespace vorn::dsl {
namespace {

using base::Mapping;
using base::Status;
using base::Value;

// Goes ahead of each body in verifyContract, so a case spells out only the keys it is about. The
// closing newline matters: the body is appended directly and its first key has to start on a line
// of its own.
constexpr std::string_view kRequired = "intent: serve\nzone: z1\nrole: edge\nlineage: l1\n";

// Emits the manifest of a contract and verifies it against the same contract: "" when the
// verification passes, else its message (or the emission's, marked so a broken fixture shows).
std::string verifyContract(std::string_view body) {
  std::string yaml(kRequired);
  yaml.append(body);
  // Emission and verification below both read this one result, so the two sides cannot differ
  // because of normalization.
  NormalizeResult normalized = testing::normalized(yaml);
  auto emitted = EmitManifest(normalized.Canon, normalized.Meta, ToManifestTelemetry);
  // The prefix keeps an emission error from matching an expectation, since the expected texts are
  // either "" or begin with "dsl manifest semantic verification".
  if (!emitted.ok()) return "emit failed: " + emitted.error().message();
  // Canon and manifest go in by address because the verifier reports a null for either as an error
  // of its own, which MissingInputsAndAreaOrder checks.
  Status st = VerifyManifestSemanticProjection(&normalized.Canon, normalized.Meta, &*emitted);
  return st.ok() ? "" : st.error().message();
}

// Folds verdict and wording into one string, so a single EXPECT_EQ covers both for the tests that
// call the verifier or a leaf comparison without verifyContract.
std::string messageOf(const Status& st) { return st.ok() ? "" : st.error().message(); }

TEST(VerifyManifestSemanticProjectionTest, FaithfulContractPasses) {
  // One body fills many sections together, so a comparison that wrongly rejects an emitted value
  // shows up here. It mixes in spellings the verifier has to see through: cpu: 2.0 is a float
  // holding a whole number, and the kinds lb and Container are matched by meaning, not by letter.
  // The claim and the reclaim fallback both refer to the profile a100 defined above them.
  EXPECT_EQ(verifyContract(R"(
vorn: inference-cell
continuity: make_before_break
objectives:
  availability: {minimum: 99.9}
  latency: {inference_p99: 50ms}
  recovery: {checkpoint_restore: required}
lifecycle:
  continuity: {mode: mbb}
  decay: {enabled: false, stabilize_before_decay: 10m, preserve_primary: true}
workloads:
  - {name: front, kind: lb, image: nginx}
  - {name: engine, kind: Container, type: oci, image: engine:1}
resources:
  cpu: 2.0
  memory: 16Gi
  storage: 100Gi
  gpu:
    mode: fair
    profiles:
      - {name: a100, class: datacenter, model: A100, mode: mig, pool: p1, cost_tier: high}
    claims:
      - {workload: engine, preferred_profile: a100, reclaimable: yes}
    sharing: {burst_allowed: true}
    reclaim: {drain_before_reclaim: true, fallback_profile: a100}
reflex:
  safety: {require_fresh_evidence: true, max_evaluation_lag: 5s, freeze_on_unresolved_drift: hold}
operations:
  control: {adaptation_enabled: true, freeze_reflex: false}
)"),
            "");
  // The text form of a whole number is accepted for cpu as well.
  EXPECT_EQ(verifyContract("resources: {cpu: '2'}\n"), "");
  // Only the required keys remain, so the optional sections are absent from the contract, and that
  // absence has to pass.
  EXPECT_EQ(verifyContract(""), "");
}

// Checks the direction from contract to manifest: whatever was authored has to be found again. The
// verifier reads the authored tree itself, so a value that emission blanks or skips is still
// noticed. A null leaf reads as the text "<nil>" while the manifest holds "", which makes a
// present null a mismatch and not an absence. A section whose content yields nothing, such as
// objectives: {}, is reported as having disappeared.
TEST(VerifyManifestSemanticProjectionTest, AuthoredValuesTheManifestDoesNotCarryFail) {
  struct Case {
    const char* body;
    const char* want;
  };
  // Neighbouring rows show which check speaks first. With availability: high alone no objectives
  // are emitted, so the whole section is reported as gone; adding a valid latency keeps the
  // section alive and the message moves to the wrong type of availability. In the workloads row,
  // type: '' counts as authored because the key is present, so the emitted "process" differs from
  // the authored "". Type names in the messages follow Go notation, so these strings must be kept
  // letter for letter.
  const Case cases[] = {
      // A number is not text to emission, so the name stays blank while the authored text is "5".
      {"vorn: 5\n", R"(dsl manifest semantic verification: vorn contract: vorn = "", want authored "5")"},
      {"objectives: {}\n",
       "dsl manifest semantic verification: objectives: authored objectives disappeared from Manifest"},
      {"objectives: {availability: {minimum: '  '}}\n",
       "dsl manifest semantic verification: objectives: authored objectives disappeared from Manifest"},
      {"objectives: {availability: high}\n",
       "dsl manifest semantic verification: objectives: authored objectives disappeared from Manifest"},
      {"objectives: [a]\n",
       "dsl manifest semantic verification: objectives: authored objectives has type []interface {}, want "
       "map[string]interface {}"},
      {"objectives: {availability: high, latency: {inference_p99: 50ms}}\n",
       "dsl manifest semantic verification: objectives: availability has type string, want map[string]interface {}"},
      {"objectives: {availability: {minimum: null}, latency: {inference_p99: 50ms}}\n",
       R"(dsl manifest semantic verification: objectives: availability.minimum = "", want authored "<nil>")"},
      {"lifecycle: {continuity: {mode: ''}}\n",
       "dsl manifest semantic verification: lifecycle: authored lifecycle disappeared from Manifest"},
      {"lifecycle: {decay: {enabled: 'yes'}}\n",
       "dsl manifest semantic verification: lifecycle: decay.enabled: authored value has type string, want bool"},
      {"lifecycle: {continuity: {mode: a}, decay: on}\n",
       "dsl manifest semantic verification: lifecycle: authored lifecycle.decay has type string, want "
       "map[string]interface {}"},
      {"workloads: {a: 1}\n",
       "dsl manifest semantic verification: workloads: authored workloads has type map[string]interface {}, want "
       "[]interface {}"},
      {"workloads: [{name: a, kind: process, type: ''}]\n",
       R"(dsl manifest semantic verification: workloads: workloads[0].type: got "process", want authored "")"},
      {"resources: {cpu: 1.5}\n", "dsl manifest semantic verification: resources: cpu = 1.5, want whole integer value"},
      {"resources: {cpu: two}\n",
       R"(dsl manifest semantic verification: resources: cpu = "two", want integer value: parsing "two": invalid syntax)"},
      {"resources: {cpu: [1]}\n",
       "dsl manifest semantic verification: resources: cpu has type []interface {}, want integer value"},
      {"resources: {memory: null}\n",
       R"(dsl manifest semantic verification: resources: memory = "", want authored "<nil>")"},
      {"resources: {gpu: {}}\n", "dsl manifest semantic verification: gpu: authored resources.gpu disappeared from Manifest"},
      {"resources: {gpu: {mode: fair, sharing: null}}\n",
       "dsl manifest semantic verification: gpu: resources.gpu.sharing has type <nil>, want map[string]interface {}"},
      {"resources: {gpu: {mode: fair, overcommit: {}}}\n",
       "dsl manifest semantic verification: gpu: authored GPU overcommit disappeared from Manifest"},
      {"resources: {gpu: {sharing: {burst_allowed: 'yes'}}}\n",
       "dsl manifest semantic verification: gpu: sharing.burst_allowed: authored value has type string, want bool"},
      {"resources: {gpu: {profiles: [{name: a, pool: null}]}}\n",
       R"(dsl manifest semantic verification: gpu: gpu.profiles[0].pool: got "", want authored "<nil>")"},
      {"resources: {gpu: {claims: [{workload: w, preferred_profile: null}]}}\n",
       R"(dsl manifest semantic verification: gpu: gpu.claims[0].preferred_profile: got "", want authored "<nil>")"},
      {"resources: {gpu: {mode: fair, reclaim: {mode: soft, fallback_profile: null}}}\n",
       R"(dsl manifest semantic verification: gpu: reclaim.fallback_profile: got "", want authored "<nil>")"},
      {"network: {allow: [{to_fqdns: a.example}]}\n",
       "dsl manifest semantic verification: network: authored network disappeared from Manifest"},
      {"reflex: [a]\n",
       "dsl manifest semantic verification: reflex safety: authored reflex has type []interface {}, want "
       "map[string]interface {}"},
      {"reflex: {safety: {require_fresh_evidence: true, max_evaluation_lag: null}}\n",
       R"(dsl manifest semantic verification: reflex safety: max_evaluation_lag: got "", want authored "<nil>")"},
      {"reflex: {safety: {stop_on_oscillation: 'no'}}\n",
       "dsl manifest semantic verification: reflex safety: stop_on_oscillation: authored value has type string, want "
       "bool"},
      {"reflex: {safety: {}}\n",
       "dsl manifest semantic verification: reflex safety: authored reflex.safety disappeared from Manifest"},
      {"operations: {mode: x}\n",
       "dsl manifest semantic verification: operations: authored operations disappeared from Manifest"},
      {"operations: {control: {freeze_reflex: 'yes'}}\n",
       "dsl manifest semantic verification: operations: control.freeze_reflex: authored value has type string, want "
       "bool"},
  };
  // Streaming the body names the failing row, since several rows share the same expected message.
  for (const Case& c : cases) EXPECT_EQ(verifyContract(c.body), c.want) << c.body;
}

TEST(VerifyManifestSemanticProjectionTest, WorkloadKindsAreComparedCanonically) {
  // The manifest stores a WorkloadKind and not the authored text, so the authored side has to be
  // folded before comparing. Blanks and upper case in ' LB ', the capital in Container and the
  // short form gw must all come out equal to what emission chose.
  EXPECT_EQ(verifyContract("workloads: [{name: a, kind: ' LB '}, {name: b, kind: Container}, {name: c, kind: gw}]\n"),
            "");

  // Emission would pick a matching kind by itself, so the manifest is filled by hand to make the
  // two sides disagree.
  Mapping canon = testing::canonOf("workloads: [{name: a, kind: db}]\n");
  manifest::Manifest m;
  m.Workloads.resize(1);
  // The name is set to the authored one, leaving the kind as the only authored key that differs.
  m.Workloads[0].Name = "a";
  m.Workloads[0].Kind = manifest::WorkloadKind::Cache;
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            R"(dsl manifest semantic verification: workloads: workloads[0].kind = "cache", want authored "db")");
  // The same authored db now passes, which shows that the mismatch above came from the kind and
  // that db stands for Database.
  m.Workloads[0].Kind = manifest::WorkloadKind::Database;
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)), "");

  // The first entry still matches; the added blank one makes the count 2 against 1 authored, and
  // the message names the counts instead of an entry.
  m.Workloads.resize(2);
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            "dsl manifest semantic verification: workloads: workload count = 2, want authored 1");

  canon = testing::canonOf("workloads: [x]\n");
  // Back to one entry so that the counts agree and the authored entry's type, a string where a map
  // is needed, is what gets reported.
  m.Workloads.resize(1);
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            "dsl manifest semantic verification: workloads: workloads[0] has type string, want map[string]interface {}");
}

// Checks the opposite direction: a manifest section needs an authored counterpart. The sections
// are emplaced with default content, so presence alone is enough to fail.
TEST(VerifyManifestSemanticProjectionTest, ManifestSectionsWithoutAuthoredSectionsFail) {
  // Holds no keys at all, not even those in kRequired. The verifier accepts that together with a
  // blank manifest, which the rows expecting "" rely on.
  const Mapping empty;
  struct Case {
    const char* name;
    // Adds one section to a fresh manifest. The lambdas in the table capture nothing, which is
    // what lets them convert to this plain function pointer.
    void (*fill)(manifest::Manifest&);
    const char* want;
  };
  const Case cases[] = {
      {"objectives", [](manifest::Manifest& m) { m.Objectives.emplace(); },
       "dsl manifest semantic verification: objectives: Manifest.Objectives present without authored objectives"},
      {"lifecycle", [](manifest::Manifest& m) { m.Lifecycle.emplace(); },
       "dsl manifest semantic verification: lifecycle: Manifest.Lifecycle present without authored lifecycle"},
      {"workloads", [](manifest::Manifest& m) { m.Workloads.emplace_back(); },
       "dsl manifest semantic verification: workloads: Manifest.Workloads present without authored workloads"},
      {"network", [](manifest::Manifest& m) { m.Network.emplace(); },
       "dsl manifest semantic verification: network: Manifest.Network present without authored network"},
      {"operations", [](manifest::Manifest& m) { m.Operations.emplace(); },
       "dsl manifest semantic verification: operations: Manifest.Operations present without authored operations"},
      // Without authored resources the GPU profile and without authored reflex the safety are not compared.
      {"gpu without resources", [](manifest::Manifest& m) { m.GPU.emplace(); }, ""},
      {"safety without reflex", [](manifest::Manifest& m) { m.Reflex.emplace().Safety.emplace(); }, ""},
  };
  for (const Case& c : cases) {
    // A new manifest for each row keeps a section set by an earlier row from being reported in
    // place of this one's.
    manifest::Manifest m;
    c.fill(m);
    EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&empty, {}, &m)), c.want) << c.name;
  }

  manifest::Manifest m;
  m.GPU.emplace();
  // With resources authored, even if only by a cpu, the GPU comparison takes place. The same
  // manifest passed in the row without resources and now fails.
  Mapping canon = testing::canonOf("resources: {cpu: 0}\n");
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            "dsl manifest semantic verification: gpu: Manifest.GPU present without authored resources.gpu");

  // Starts again from a blank manifest so that the GPU section set above does not carry over into
  // the reflex case.
  m = manifest::Manifest();
  m.Reflex.emplace().Safety.emplace();
  // Reflex is authored here but its safety is not, so the safety comparison runs and finds a
  // manifest value with no source.
  canon = testing::canonOf("reflex: {labels: {a: b}}\n");
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            "dsl manifest semantic verification: reflex safety: Manifest.Reflex.Safety present without authored "
            "reflex.safety");
}

TEST(VerifyManifestSemanticProjectionTest, MissingInputsAndAreaOrder) {
  const Mapping empty;
  const manifest::Manifest m;
  // Each null is tried with the other argument valid, so the message shows which input was found
  // missing.
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(nullptr, {}, &m)),
            "dsl manifest semantic verification: normalized canon is nil");
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&empty, {}, nullptr)),
            "dsl manifest semantic verification: manifest is nil");

  // Both the identity keys and the operations differ: the earlier area is the one reported.
  const Mapping canon = testing::canonOf("vorn: a\noperations: {control: {freeze_reflex: true}}\n");
  // The blank manifest lacks the authored name "a" as well as the authored freeze_reflex, yet the
  // message holds one area: the verifier returns at the first failure and does not collect them.
  EXPECT_EQ(messageOf(VerifyManifestSemanticProjection(&canon, {}, &m)),
            R"(dsl manifest semantic verification: vorn contract: vorn = "", want authored "a")");
}

// Covers how an authored value of different types is read as an integer before it meets the
// manifest's number.
TEST(SemanticLeafComparisonTest, IntegerLeaves) {
  struct Case {
    Value value;
    int64_t manifest;
    const char* want;
  };
  // A float counts when it is whole: 2.0 equals 2, while 1.5 is refused even against a manifest
  // value of 1, and the message then shows the authored number. Text is trimmed and parsed as a
  // signed integer, so " 12 " gives 12 and "+7" gives 7. For " 4.0" the message quotes the
  // authored text with its blank first and the trimmed "4.0" in the parse error. The long run of
  // nines does not fit int64_t and is reported as out of range, apart from bad syntax. Null and
  // bool are refused by type.
  const Case cases[] = {
      {Value(int64_t{4}), 4, ""},
      {Value(int64_t{4}), 3, "cpu = 3, want authored 4"},
      {Value(2.0), 2, ""},
      {Value(-3.0), -3, ""},
      {Value(2.0), 1, "cpu = 1, want authored 2"},
      {Value(1.5), 1, "cpu = 1.5, want whole integer value"},
      {Value(" 12 "), 12, ""},
      {Value("-7"), -7, ""},
      {Value("+7"), 7, ""},
      {Value("7"), 8, "cpu = 8, want authored 7"},
      {Value(" 4.0"), 4, R"(cpu = " 4.0", want integer value: parsing "4.0": invalid syntax)"},
      {Value("99999999999999999999"), 0,
       R"(cpu = "99999999999999999999", want integer value: parsing "99999999999999999999": value out of range)"},
      {Value(""), 0, R"(cpu = "", want integer value: parsing "": invalid syntax)"},
      {Value(nullptr), 0, "cpu has type <nil>, want integer value"},
      {Value(true), 1, "cpu has type bool, want integer value"},
  };
  for (const Case& c : cases) {
    Mapping m;
    // Setting the value directly, without YAML text in between, fixes its type, so 2.0 arrives as
    // a float and "7" as text.
    m.set("cpu", c.value);
    EXPECT_EQ(messageOf(compareIntLeaf(m, "cpu", c.manifest)), c.want) << base::defaultText(c.value);
  }
  // A key that was not authored passes whatever the manifest holds, here 9. This leaf comparison
  // looks only from the contract towards the manifest.
  EXPECT_EQ(messageOf(compareIntLeaf(Mapping(), "cpu", 9)), "");
}

TEST(SemanticLeafComparisonTest, PathsSwitchesAndTexts) {
  // Unknown top-level keys do not reach the canonical tree, so the fixture sits one level down.
  const Mapping root = testing::canonOf("objectives: {a: {b: {c: x}}, t: 5, flag: true, null_flag: null}\n");
  // The reference is bound through a pointer obtained from root, so root is a named local that
  // lives as long as the test, not a temporary.
  const Mapping& canon = *testing::mappingAt(root, {"objectives"});
  EXPECT_EQ(messageOf(compareStringLeaf(canon, "a.b.c", "x")), "");
  EXPECT_EQ(messageOf(compareStringLeaf(canon, "a.b.c", "y")), R"(a.b.c = "y", want authored "x")");
  // The path stops at the absent z, and a missing step counts as not authored, so the manifest's
  // "y" is not reported.
  EXPECT_EQ(messageOf(compareStringLeaf(canon, "a.z.c", "y")), "");
  // A step that exists but is not a map is different from a missing one: it fails even with a
  // blank manifest value, and the message names the prefix reached, a.b.c, not the full path.
  EXPECT_EQ(messageOf(compareStringLeaf(canon, "a.b.c.d", "")),
            "a.b.c has type string, want map[string]interface {}");
  EXPECT_EQ(messageOf(compareStringLeaf(canon, "t.u", "")), "t has type int, want map[string]interface {}");
  // compareMapString takes a single key and compares the value's text, so the number 5 equals "5".
  // Its messages carry no path; the longer ones above, such as gpu.profiles[0].pool, show the path
  // put in front of the same wording.
  EXPECT_EQ(messageOf(compareMapString(canon, "t", "5")), "");
  EXPECT_EQ(messageOf(compareMapString(canon, "t", "6")), R"(got "6", want authored "5")");
  EXPECT_EQ(messageOf(compareMapString(canon, "missing", "6")), "");

  struct Case {
    const char* key;
    // Three states are needed: an empty optional means that the manifest has no value, which is
    // not the same as false.
    std::optional<bool> manifest;
    const char* want;
  };
  // An unauthored flag with a manifest value of false fails, while absence on both sides passes.
  // The type is checked before presence: null_flag with an empty optional reports its type and not
  // a disappearance.
  const Case cases[] = {
      {"flag", true, ""},
      {"flag", false, "got false, want authored true"},
      {"flag", std::nullopt, "authored true disappeared from Manifest"},
      {"null_flag", std::nullopt, "authored value has type <nil>, want bool"},
      {"t", true, "authored value has type int, want bool"},
      {"missing", std::nullopt, ""},
      {"missing", false, "not authored but Manifest value is present"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf(compareOptionalBoolLeaf(canon, c.key, c.manifest)), c.want) << c.key;
  }
}

}  // namespace
}  // namespace vorn::dsl
