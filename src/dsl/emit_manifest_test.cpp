/*
 * Runs YAML contracts through normalisation and EmitManifest, then compares manifest fields, JSON
 * texts or error messages. Small helpers wrap that path for contracts expected to succeed and for
 * those expected to fail. Most contracts start from a shared block of required fields and append
 * the section under test. The stable text writer and the telemetry metadata helper are also called
 * directly, with values built in code. The closing test compares whole manifests with stored
 * files.
 */
#include "dsl/emit_manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "base/expected_file_test_support.h"
#include "dsl/emit_test_support.h"
#include "dsl/telemetry_projection.h"

namespace vorn::dsl {
namespace {

using manifest::Manifest;
using testing::jsonOf;
using testing::normalized;

// Holds the four fields without which emission fails. It ends in a newline so that a test can
// append further top-level sections directly.
constexpr const char* kIdentity = "intent: serve\nzone: z1\nrole: edge\nlineage: l1\n";

// Passes the real telemetry projection, unlike the tests that call EmitManifest themselves with an
// empty one.
base::Result<Manifest> emit(std::string_view yaml) {
  NormalizeResult n = normalized(yaml);
  return EmitManifest(n.Canon, n.Meta, ToManifestTelemetry);
}

// Reports a failure together with the YAML and returns an empty manifest. A fatal gtest assertion
// cannot be used here, because it needs a function that returns void.
Manifest emitOK(std::string_view yaml) {
  auto result = emit(yaml);
  if (!result.ok()) {
    ADD_FAILURE() << result.error().message() << "\n" << yaml;
    return {};
  }
  return std::move(result).value();
}

// An unexpected success becomes the text "no error", so the comparison fails readably instead of
// reading an error that is not there.
std::string errorOf(std::string_view yaml) {
  auto result = emit(yaml);
  return result.ok() ? "no error" : result.error().message();
}

// The markers in angle brackets separate a missing map, a missing key and a stored empty value,
// which would otherwise look alike.
std::string metadataAt(const Manifest& m, const std::string& key) {
  if (!m.Metadata) return "<no metadata>";
  auto it = m.Metadata->find(key);
  return it == m.Metadata->end() ? "<absent>" : it->second;
}

// Contracts with more than one fault show which step runs first, since only the first failure is
// reported.
TEST(EmitManifestTest, FailuresInStepOrder) {
  struct Case {
    std::string yaml;
    const char* want;
  };
  // Held as a std::string so that the rows can append literals with +; two character pointers
  // could not be added.
  const std::string id = kIdentity;
  // A numeric intent and a blank role count as missing, as text is required there. In the row with
  // kind vm followed by a plain text entry, index 0 builds and the message names index 1. The row
  // with faults in reflex, network and workloads lists them in reverse of the step order, so
  // authoring order cannot explain the result.
  const Case cases[] = {
      {"role: r\nlineage: l\n", "dsl emit: missing intent"},
      {"intent: 5\nzone: z\nrole: r\nlineage: l\n", "dsl emit: missing intent"},
      {"intent: i\nrole: r\nlineage: l\n", "dsl emit: missing zone"},
      {"intent: i\nzone: z\nlineage: l\n", "dsl emit: missing role"},
      {"intent: i\nzone: z\nrole: ' '\n", "dsl emit: missing role"},
      {"intent: i\nzone: z\nrole: r\n", "dsl emit: missing lineage"},
      // The metadata section is checked before the identity fields.
      {"metadata: text\n", "metadata has type string, want map[string]interface {}"},
      {"metadata: null\nintent: i\n", "metadata has type <nil>, want map[string]interface {}"},
      {id + "lifecycle: {decay: {enabled: 3}}\n",
       "dsl emit: lifecycle projection: enabled must be a boolean; got int"},
      {id + "operations: {control: {freeze_reflex: nope}}\n",
       "dsl emit: operations projection: freeze_reflex has invalid boolean value \"nope\""},
      {id + "resources: {gpu: {profiles: [{name: a}, {name: a}]}}\n",
       "dsl emit: gpu profile projection: resources.gpu.profiles[1] duplicate profile name \"a\"; first "
       "declared at "
       "resources.gpu.profiles[0]"},
      {id + "workloads: [{name: a, kind: vm}, text]\n", "dsl emit: workloads[1] must be an object"},
      {id + "workloads: [{kind: vm}]\n", "dsl emit: workloads[0] missing name"},
      {id + "workloads: [{name: api, kind: vm}, {name: web, kind: vm}, {name: api, kind: vm}]\n",
       "dsl emit: workloads[2] duplicate workload name \"api\"; first declared at workloads[0]"},
      {id + "workloads: [{name: api, kind: service}]\n",
       "dsl emit: workloads[0] name=\"api\": unknown workload kind \"service\""},
      {id + "workloads: [{name: api}]\n", "dsl emit: workloads[0] name=\"api\": unknown workload kind \"\""},
      {id + "network: {topology: 1}\n",
       "dsl emit: network projection: network.topology must be an object; got int"},
      {id + "network: {route_intent: {destination: 10.0.0.0/8}}\n",
       "dsl emit: validate network intent: network.route_intent.mode is required"},
      {id + "reflex: {safety: {require_fresh_evidence: null}}\n",
       "dsl emit: reflex projection: reflex.safety: require_fresh_evidence must be a boolean"},
      // The workloads come before the network, which comes before the reflex section.
      {id + "reflex: {safety: {require_fresh_evidence: null}}\nnetwork: {topology: 1}\nworkloads: [1]\n",
       "dsl emit: workloads[0] must be an object"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.yaml), c.want) << c.yaml;
}

// The same key is offered by several sources to show which one the manifest keeps.
TEST(EmitManifestTest, MetadataSources) {
  Manifest m = emitOK(std::string(kIdentity) + R"(
vorn: api-vorn
metadata: {list: [a, b], none: null, blank: ' ', num: 1.5, dsl.vorn: authored, dsl.custom: mine}
custom_key: top
)");
  // A list is stored as its default text, with blanks and no commas between the elements.
  EXPECT_EQ(metadataAt(m, "list"), "[a b]");
  // Null and blank entries are left out altogether, not stored as empty text.
  EXPECT_EQ(metadataAt(m, "none"), "<absent>");
  EXPECT_EQ(metadataAt(m, "blank"), "<absent>");
  EXPECT_EQ(metadataAt(m, "num"), "1.5");
  EXPECT_EQ(metadataAt(m, "dsl.vorn"), "api-vorn");  // the name replaces the authored entry
  EXPECT_EQ(metadataAt(m, "dsl.custom"), "mine");
  EXPECT_EQ(metadataAt(m, "dsl.custom_key"), "top");  // from the reader's meta map
  EXPECT_EQ(m.Name, "api-vorn");

  // A meta map entry replaces an authored metadata entry of the same name.
  NormalizeResult n = normalized(std::string(kIdentity) + "metadata: {dsl.x: authored}\n");
  // Set by hand after normalisation, so that the tree and the meta map disagree on the same key.
  n.Meta["dsl.x"] = "reader";
  auto result = EmitManifest(n.Canon, n.Meta, {});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(metadataAt(*result, "dsl.x"), "reader");

  Manifest unnamed = emitOK(kIdentity);
  // Without a name there is neither a metadata entry nor a name field in the JSON.
  EXPECT_EQ(metadataAt(unnamed, "dsl.vorn"), "<absent>");
  EXPECT_EQ(jsonOf(unnamed).find("\"name\""), std::string::npos);
}

// The section feeds two places with different rules: the metadata keeps it whole as stable text,
// while the identity map takes only usable entries.
TEST(EmitManifestTest, IdentitySection) {
  Manifest m = emitOK(std::string(kIdentity) + "identity: {service: api, labels: {tier: 1}}\n");
  // The tier stays the number 1 in the stable text but becomes the text "1" in the map. Labels
  // come before service because keys are sorted.
  EXPECT_EQ(metadataAt(m, "dsl.identity"), R"({"labels":{"tier":1},"service":"api"})");
  EXPECT_EQ(m.Identity, (std::map<std::string, std::string>{{"label.tier", "1"}, {"service", "api"}}));

  // Blank values leave the map unset, yet the stable text still shows them.
  Manifest blank = emitOK(std::string(kIdentity) + "identity: {service: ' ', labels: {tier: ' '}}\n");
  EXPECT_EQ(metadataAt(blank, "dsl.identity"), R"({"labels":{"tier":" "},"service":" "})");
  EXPECT_FALSE(blank.Identity.has_value());

  // The label with a blank key is dropped, while ' b ' keeps its blanks because trimming only
  // decides whether a value counts.
  Manifest full =
      emitOK(std::string(kIdentity) +
             "identity: {service: s, namespace: n, trust_domain: t, labels: {' ': x, a: ' b '}}\n");
  EXPECT_EQ(full.Identity,
            (std::map<std::string, std::string>{
                {"label.a", " b "}, {"namespace", "n"}, {"service", "s"}, {"trust_domain", "t"}}));
}

// Covers one value of each kind that the writer treats separately, including those that plain JSON
// has no form for.
TEST(StableJSONTest, ValueTexts) {
  base::Mapping inner;
  // Set before "a", so the expected order proves that nested maps are sorted too.
  inner.set("z", base::Value(int64_t{-3}));
  inner.set("a", base::Value(true));
  base::Mapping m;
  m.set("text", base::Value("say \"hi\"\n"));
  m.set("float", base::Value(1e21));
  m.set("small", base::Value(0.000001));
  // Floating-point division by zero gives positive infinity, which is expected as a bare +Inf.
  m.set("inf", base::Value(1.0 / 0.0));
  m.set("none", base::Value());
  m.set("list", base::Value(base::List{base::Value(1), base::Value("x"), base::Value(2.5)}));
  m.set("map", base::Value(std::move(inner)));
  // This is the largest unsigned 64-bit number. It does not fit a signed one, so it checks that
  // the unsigned branch is used.
  m.set("big", base::Value(base::Uint{18446744073709551615ull}));
  // The null appears as the quoted "<nil>", the large float without an exponent, and the quotes
  // and newline inside the text are escaped.
  EXPECT_EQ(stableJSONMap(m),
            R"({"big":18446744073709551615,"float":1000000000000000000000,"inf":+Inf,"list":[1,"x",2.5],)"
            R"("map":{"a":true,"z":-3},"none":"<nil>","small":0.000001,"text":"say \"hi\"\n"})");
  EXPECT_EQ(stableJSONMap(base::Mapping{}), "{}");
  EXPECT_EQ(stableJSONValue(base::Value(base::List{})), "[]");
}

// Checks the precedence between sources that can fill the same resource field.
TEST(EmitManifestTest, ResourcesAndProfiles) {
  struct Case {
    const char* resources;
    const char* want;  // resources, gpu count, nic, nic_profile presence, roce
  };
  // Joins the fields into one line so that a row also proves what was left unset.
  auto summary = [](const Manifest& m) {
    std::string out = jsonOf(m.Resources);
    out += " gpu=" + (m.GPU ? std::to_string(m.GPU->Count) : std::string("none"));
    out += " nic=" + m.NIC;
    out += " roce=" + (m.RoCE ? m.RoCE->Interface : std::string("none"));
    return out;
  };
  // A zero count with four ids gives 4, an authored 2 beats the same four ids, and -1 is replaced
  // by 2 when two ids exist. The nic minimum of 25 becomes "25Gbps" but gives way to an authored
  // 100G, which also beats the fabric's 40G. An empty roce section still hides the fabric's r1, so
  // that row expects none.
  const Case cases[] = {
      {"{cpu: '8', memory: 32Gi, nic_bandwidth: 10G, disk: 1Ti}",
       R"({"cpu":8,"memory":"32Gi","nic_bw":"10G","storage":"1Ti"} gpu=none nic= roce=none)"},
      {"{gpu: {count: 0, device_ids: [0, 1, 2, 3]}}", R"({"gpu":4} gpu=4 nic= roce=none)"},
      {"{gpu: {count: 2, device_ids: [0, 1, 2, 3]}}", R"({"gpu":2} gpu=2 nic= roce=none)"},
      {"{gpu: {count: -1, device_ids: [0, 1]}}", R"({"gpu":2} gpu=2 nic= roce=none)"},
      {"{gpu: {count: -1}}", R"({} gpu=-1 nic= roce=none)"},
      {"{gpu: {}}", R"({} gpu=none nic= roce=none)"},
      {"{nic: {name: eth0, min_bw_gbps: 25}}", R"({"nic_bw":"25Gbps"} gpu=none nic=eth0 roce=none)"},
      {"{nic_bw: 100G, nic: {name: eth0, min_bw_gbps: 25}, fabric: {nic_bw: 40G}}",
       R"({"nic_bw":"100G"} gpu=none nic=eth0 roce=none)"},
      {"{nic: {class: x}, fabric: {bandwidth: 40G}}", R"({"nic_bw":"40G"} gpu=none nic= roce=none)"},
      {"{roce: {}, fabric: {roce: {interface: r1}}}", R"({} gpu=none nic= roce=none)"},
      {"{fabric: {roce: {interface: r1}}}", R"({} gpu=none nic= roce=r1)"},
      {"{roce: {interface: r0}, fabric: {roce: {interface: r1}}}", R"({} gpu=none nic= roce=r0)"},
  };
  for (const Case& c : cases) {
    Manifest m = emitOK(std::string(kIdentity) + "resources: " + c.resources + "\n");
    EXPECT_EQ(summary(m), c.want) << c.resources;
  }
  // A resources value that is not a mapping is treated as absent and raises no error.
  Manifest none = emitOK(std::string(kIdentity) + "resources: [1]\n");
  EXPECT_EQ(summary(none), "{} gpu=none nic= roce=none");
}

// The first workload mixes usable and unusable values in its lists; the others test how the type
// is chosen and how empty sections are treated.
TEST(EmitManifestTest, Workloads) {
  Manifest m = emitOK(std::string(kIdentity) + R"(
workloads:
  - {name: api, kind: container, image: ' img:1 ', command: [run, ' ', 7], args: [], env: {A: ' 1 ', B: null},
     ports: [{port: 0}, {port: '80', name: http, protocol: tcp}, 443, {name: x}],
     health: {type: http, endpoint: /h, interval: 5s, timeout: 1s, command: [probe]},
     resources: {cpu: 2, memory: 4Gi, gpu: 1, storage: 10Gi}, labels: {tier: web}}
  - {name: worker, kind: process, runtime: python}
  - {name: lb, kind: ' LB '}
  - {name: db, kind: database, health: {}, resources: {}, env: {}}
)");
  // Fatal, because the checks below index the list.
  ASSERT_EQ(m.Workloads.size(), 4u);
  // The blank command element is gone and 7 has become text. Of the port entries only the one with
  // 80 remains: zero, the bare 443 and the entry without a number are skipped. The null env value
  // is the text "<nil>", whose angle brackets the JSON writer escapes. Env keys are in lower case
  // by the time they reach the manifest.
  EXPECT_EQ(
      jsonOf(m.Workloads[0]),
      R"({"name":"api","kind":"container","type":"oci","image":"img:1","command":["run","7"],)"
      R"("env":{"a":" 1 ","b":"\u003cnil\u003e"},"ports":[{"name":"http","port":80,"protocol":"tcp"}],)"
      R"("resources":{"cpu":"2","memory":"4Gi","gpu":"1","disk":"10Gi"},"labels":{"tier":"web"},)"
      R"("health":{"type":"http","endpoint":"/h","command":["probe"],"interval":"5s","timeout":"1s"}})");
  // The runtime key supplies the type, which would otherwise have been the kind's name.
  EXPECT_EQ(jsonOf(m.Workloads[1]), R"({"name":"worker","kind":"process","type":"python","resources":{}})");
  // The kind is read without regard to case or blanks, and LB is an accepted short form of
  // loadbalancer.
  EXPECT_EQ(jsonOf(m.Workloads[2]),
            R"({"name":"lb","kind":"loadbalancer","type":"loadbalancer","resources":{}})");
  // Empty health and env mappings leave no field, whereas resources is written even when it is
  // empty.
  EXPECT_EQ(jsonOf(m.Workloads[3]), R"({"name":"db","kind":"database","type":"database","resources":{}})");

  // A mapping in place of the list yields no workloads and no error.
  EXPECT_TRUE(emitOK(std::string(kIdentity) + "workloads: {api: {kind: vm}}\n").Workloads.empty());
  EXPECT_TRUE(emitOK(std::string(kIdentity) + "workloads: []\n").Workloads.empty());
}

// The sections are authored in reverse of the order expected, so the result reflects the emitter's
// steps and not the file. The namespace binding appears in bindings, twice in policy and once in
// policies; it is kept once, at its earliest place after placement.
TEST(EmitManifestTest, PolicyRulesFromEverySourceInOrder) {
  Manifest m = emitOK(std::string(kIdentity) + R"(
network: {topology: {locality: eu-1}}
security: {boundary: tenant}
policies: {rules: [{kind: binding, target: namespace, action: bind, params: {value: ml}}]}
policy: {bind: [{target: namespace, value: ml}, {target: namespace, value: ml}]}
bindings: {namespace: ml}
placement: {zone: z1}
)");
  ASSERT_TRUE(m.Policies.has_value());
  std::vector<std::string> got;
  for (const auto& r : *m.Policies) got.push_back(jsonOf(r));
  EXPECT_EQ(
      got,
      (std::vector<std::string>{
          R"({"kind":"placement","target":"zone","action":"affinity","params":{"value":"z1"}})",
          R"({"kind":"binding","target":"namespace","action":"bind","params":{"value":"ml"}})",
          R"({"kind":"security","target":"boundary","action":"require","params":{"value":"tenant"}})",
          R"({"kind":"network_locality","target":"locality","action":"prefer","params":{"value":"eu-1"}})",
      }));
  // A contract without rules leaves the field unset instead of holding an empty list.
  EXPECT_FALSE(emitOK(kIdentity).Policies.has_value());
}

TEST(EmitManifestTest, AccessControlAndOverride) {
  Manifest m = emitOK(std::string(kIdentity) + R"(
security:
  enforce: true
  l3_l4: {allow: [{to_cidrs: [10.0.0.0/8], proto: tcp, ports: [443]}]}
network:
  allow: [{to: [a]}, {to: [b, c]}]
  acl: {allow: [{to_cidrs: [10.0.0.0/8], proto: tcp, ports: [443]}]}
)");
  EXPECT_TRUE(m.ACLOverride);
  // The later allow entry decides: [b, c] replaces [a] and is joined with a comma.
  EXPECT_EQ(metadataAt(m, "dsl.network.allow.to"), "b,c");
  ASSERT_TRUE(m.ACLs.has_value());
  ASSERT_EQ(m.ACLs->size(), 2u);  // the l3_l4 rule repeats the network.acl one
  EXPECT_EQ(jsonOf((*m.ACLs)[1]),
            R"({"to_cidrs":["10.0.0.0/8"],"proto":"tcp","ports":[443],"action":"allow"})");

  // The text "true" does not enforce; an authored metadata entry does, when security is authored.
  EXPECT_FALSE(emitOK(std::string(kIdentity) + "security: {enforce: 'true'}\n").ACLOverride);
  // An empty security section is enough here, and the blanks around the metadata value are
  // ignored.
  EXPECT_TRUE(emitOK(std::string(kIdentity) + "security: {}\nmetadata: {dsl.security.enforce: ' true '}\n")
                  .ACLOverride);
  EXPECT_FALSE(emitOK(std::string(kIdentity) + "metadata: {dsl.security.enforce: 'true'}\n").ACLOverride);

  Manifest bare = emitOK(kIdentity);
  // Without rules the field is unset, but the JSON still writes it as null.
  EXPECT_FALSE(bare.ACLs.has_value());
  EXPECT_NE(jsonOf(bare).find(R"("acls":null)"), std::string::npos);
}

TEST(EmitManifestTest, TelemetryMetadataAndSection) {
  Manifest m = emitOK(std::string(kIdentity) + R"(
telemetry:
  metrics:
    - {name: b, id: 7, kind: Gauge}
    - {name: a, id: 0}
  signals:
    - {name: GPU_Util, id: 3, source: dcgm}
)");
  // Sorted by name although b was authored first.
  EXPECT_EQ(metadataAt(m, "dsl.telemetry.metrics"), "a,b");
  EXPECT_EQ(metadataAt(m, "dsl.telemetry.metric.b.id"), "7");
  // An identifier of 0 gives no ".id" key, though the name is still listed.
  EXPECT_EQ(metadataAt(m, "dsl.telemetry.metric.a.id"), "<absent>");
  // The list and the identifier key both use the canonical name, not the authored GPU_Util.
  EXPECT_EQ(metadataAt(m, "dsl.telemetry.signals"), "gpu_utilization");
  EXPECT_EQ(metadataAt(m, "dsl.telemetry.signal.gpu_utilization.id"), "3");
  EXPECT_EQ(m.Telemetry.Metrics.size(), 2u);

  // Without a projection the section stays empty; the metadata keys do not depend on it.
  NormalizeResult n = normalized(std::string(kIdentity) + "telemetry: {metrics: [{name: b, id: 7}]}\n");
  // The empty braces make an empty std::function, which the emitter tests before calling.
  auto bare = EmitManifest(n.Canon, n.Meta, {});
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare->Telemetry.Metrics.empty());
  EXPECT_EQ(metadataAt(*bare, "dsl.telemetry.metrics"), "b");
}

// Builds the contract in code and calls the helper directly, so the repeats and the blank name
// reach it as they stand.
TEST(PreserveTelemetryContractMetadataTest, SortsStablyAndKeepsRepeats) {
  TelemetryContract contract;
  for (auto [name, id] :
       std::vector<std::pair<const char*, uint32_t>>{{"b", 2}, {"", 9}, {"a", 0}, {"b", 5}}) {
    TelemetryObservable o;
    o.Name = name;
    o.ID = id;
    contract.Metrics.push_back(o);
  }
  Manifest m;
  preserveTelemetryContractMetadata(m, contract);
  // Sorting gives a, b, b, and the blank name with identifier 9 is dropped. The two b entries keep
  // their order, so 5 overwrites 2 under the shared key.
  EXPECT_EQ(m.Metadata, (std::map<std::string, std::string>{{"dsl.telemetry.metric.b.id", "5"},
                                                            {"dsl.telemetry.metrics", "a,b,b"}}));
}

// Whole manifests of two contracts, compared byte for byte with their expected JSON.
TEST(EmitManifestGoldenTest, Fixtures) {
  for (const char* name : {"small", "full"}) {
    std::string base = std::string("tests/fixtures/emit/") + name;
    std::string contract = base::expected_file::read(base + ".vorn");
    // Stops on an empty contract text, which would otherwise surface as a misleading emission
    // error.
    ASSERT_FALSE(contract.empty()) << base;
    auto manifest = emit(contract);
    ASSERT_TRUE(manifest.ok()) << name << ": " << manifest.error().message();
    auto json = base::writeJson(base::JsonObject::toJson(*manifest));
    ASSERT_TRUE(json.ok()) << json.error().message();
    // The writer's text has no final newline of its own, so one is added to match the stored file.
    base::expected_file::expectMatches(*json + "\n", base + ".json");
  }
}

}  // namespace
}  // namespace vorn::dsl
