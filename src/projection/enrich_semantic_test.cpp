/*
 * Checks how EnrichSemanticPreservation flattens a manifest, a reflex program and lifecycle
 * semantics into keyed fields, with proofs, on the nodes, transitions and bounds of a projection.
 * A test builds a Fixture, alters its products or seeds fields, makes the call once the graph is
 * ready, and reads the fields back through node() and the helpers below. The order expected of the
 * call is: arguments checked, Vorn node found, the three products merged onto it, element records
 * merged onto their own nodes, transitions last. A failure part way keeps what was merged before
 * it, and several tests rely on that to prove the order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "projection/enrich.h"
#include "projection/projection.h"

namespace vorn::projection {
namespace {

// An expected field without its proof, because expectFields checks one proof against a whole list.
struct WantField {
  std::string key;
  std::string value;
  std::vector<std::string> values;
};

Proof manifestProof(std::string path) { return Proof{"manifest_projected", "manifest", std::move(path)}; }

// Differs from the quiet proof below in its last two members, so a field stamped with the other
// transition's proof fails the comparison.
const Proof kTransitionProof{"runtime_capable", "apply_sm", "ApplySM.PhaseCutover"};
const Proof kQuietTransitionProof{"runtime_capable", "membrane", "FinalizeAcceptance"};
// Unlike the proof of the transition that owns the bound, so a bound that inherited its
// transition's proof would be noticed.
const Proof kBoundProof{"manifest_projected", "manifest", "Manifest.Reflex.Safety"};

// Compares by position, so the order of fields is part of what is checked, and an extra field
// fails as surely as a lost one.
void expectFields(const std::vector<SemanticField>& got, const Proof& proof, const std::vector<WantField>& want) {
  // Has to be fatal, since the loop indexes got by the size of want. It returns from this helper
  // only; the calling test carries on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].key);
    EXPECT_EQ(got[i].Key, want[i].key);
    EXPECT_EQ(got[i].Value, want[i].value);
    EXPECT_EQ(std::vector<std::string>(got[i].Values.begin(), got[i].Values.end()), want[i].values);
    EXPECT_EQ(got[i].Proof, proof);
  }
}

// substr clamps its count to what is left, so a string shorter than the prefix compares unequal
// instead of reading past its end.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Gives the first match, or null. The pointer reaches into the caller's vector, so a result that
// is kept needs a named vector; passing a temporary works only within the one expression.
const SemanticField* findField(const std::vector<SemanticField>& fields, std::string_view key) {
  for (const auto& f : fields) {
    if (f.Key == key) return &f;
  }
  return nullptr;
}

// The list holds `key` exactly once, with `value`.
void expectOnceWithValue(const std::vector<SemanticField>& fields, std::string_view key, std::string_view value) {
  SCOPED_TRACE(key);
  size_t count = 0;
  for (const auto& field : fields) count += field.Key == key ? 1 : 0;
  // Not fatal, so a wrong count still lets the value be reported. The null check below is fatal
  // because the pointer is dereferenced after it.
  EXPECT_EQ(count, 1u);
  const SemanticField* found = findField(fields, key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Value, value);
}

// The products of a small contract, and a graph holding a node for every element but one
// workload, as the earlier build steps would have left it.
struct Fixture {
  // The members are open so that a test can change them between construction and the call. The
  // graph is built once, in the constructor, and does not follow later changes to the products.
  manifest::Manifest manifest;
  reflexspec::Program program;
  dsl::VornLifecycleSemantics semantics;
  VornExecutionProjection projection;

  Fixture() {
    // The node is "vorn:demo", so finding it takes trimming and lower-casing, while the field must
    // keep the name with its spaces.
    manifest.Name = " Demo ";
    manifest.Intent = "serve";
    // Takes index 0, which puts "API" at index 1. Keys and proof paths therefore have to count
    // positions in the manifest, not named workloads.
    manifest::ManifestWorkload unnamed;
    manifest::ManifestWorkload api;
    api.Name = "API";
    api.Args = {"a", "b"};
    // The workload left without a node; the call must pass over it and still succeed.
    manifest::ManifestWorkload ghost;
    ghost.Name = "ghost";
    manifest.Workloads = {unnamed, api, ghost};

    manifest::GPUProfile gpu;
    manifest::GPUExecutionProfileSpec profile;
    // Name and class differ, so a node looked up by class, "gpu-profile:h100", would not be found.
    profile.Name = "A100";
    profile.Class = "h100";
    gpu.Profiles = {profile};
    manifest::GPUWorkloadClaimSpec claim;
    // Padded on purpose: the lookup must trim it to reach "gpu-claim:api", while the field keeps "
    // api ".
    claim.Workload = " api ";
    claim.Count = 2;
    gpu.Claims = {claim};
    manifest.GPU = gpu;

    manifest::NICProfile nic;
    nic.Name = "eth0";
    manifest.NICProfile = nic;
    manifest::RoCEProfile roce;
    roce.Interface = "mlx0";
    manifest.RoCE = roce;
    manifest::NetworkSpec network;
    // The member needs a value before the next line can reach through it.
    network.RouteIntent = manifest::RouteIntentSpec{};
    network.RouteIntent->Destination = "10.0.0.0/8";
    manifest.Network = network;
    // Its node identifier joins index, kind, target and action: "policy:0:placement:gpu:bind".
    manifest.Policies = std::vector<manifest::PolicyRule>{{"placement", "gpu", "bind", {"api"}, {}}};
    manifest.Telemetry.Metrics = {{"latency", 3, "gauge"}};
    manifest.Telemetry.Signals = {{"latency", 0, "p99", "", "", ""}};
    manifest.Telemetry.Baselines = {{"latency", "p99 < 5"}};
    manifest.Telemetry.Drift = {{"slow", "p99 > 5"}};

    program.Hash = "abc";

    dsl::VornLifecycleRule rule;
    // Trimmed, lower-cased and with its inner space turned into a hyphen, this leads to
    // "reflex:scale-out".
    rule.ID = " Scale Out ";
    rule.Reason = "load";
    semantics.Reflexes.Movement = {rule};
    semantics.Reflexes.Scoped = {dsl::VornLifecycleRule{}};  // no identifier: no node to carry it

    // Spelled out by hand in normalised form. Were they derived with the code under test, a change
    // in how names are normalised would go unnoticed.
    const char* ids[][2] = {
        {"vorn:demo", "vorn"},
        {"workload:api", "workload"},
        {"gpu-profile:a100", "gpu_profile"},
        {"gpu-claim:api", "gpu_claim"},
        {"resource:gpu-execution", "resource"},
        {"nic:eth0", "nic"},
        {"roce:mlx0", "roce"},
        {"resource:network-execution", "resource"},
        {"policy:0:placement:gpu:bind", "policy"},
        {"observable:latency", "observable"},
        {"baseline:latency", "baseline"},
        {"drift:slow", "drift"},
        {"reflex:scale-out", "reflex"},
    };
    for (const auto& [id, kind] : ids) {
      Node node;
      node.ID = id;
      node.Kind = kind;
      node.Name = id;
      node.Proof = manifestProof("Manifest");
      appendProjectionNode(projection, node);
    }
    Transition cutover;
    cutover.ID = "transition:cutover";
    cutover.From = "lifecycle:prepared";
    cutover.To = "lifecycle:current";
    cutover.Kind = "cutover";
    cutover.Proof = kTransitionProof;
    // "reflex:other" names no node here; triggers are copied as listed, without being looked up.
    cutover.Triggers = {"reflex:scale-out", "reflex:other"};
    TransitionBound bound;
    bound.ID = "bound:max-clones";
    bound.Bound = "max_clones";
    bound.SemanticTarget = "adaptation";
    bound.Proof = kBoundProof;
    cutover.Bounds.push_back(bound);
    projection.Transitions.push_back(cutover);
    // Has neither triggers nor bounds, which gives the case where a field must be left out. Tests
    // reach the cutover as index 0 and this one as index 1, so the order of the two pushes
    // matters.
    Transition acceptance;
    acceptance.ID = "transition:acceptance";
    acceptance.From = "lifecycle:current";
    acceptance.To = "lifecycle:accepted";
    acceptance.Kind = "acceptance";
    acceptance.Proof = kQuietTransitionProof;
    projection.Transitions.push_back(acceptance);
  }

  // The identifier must belong to a node already in the graph, as the lookup's result is
  // dereferenced at once.
  Node& node(std::string_view id) { return *projectionNodeByID(projection, id); }
};

TEST(EnrichSemanticPreservationTest, VornNodeCarriesTheThreeProductsInOrderAfterItsOwnFields) {
  Fixture f;
  const Proof own{"manifest_projected", "manifest", "Manifest.Name"};
  // Seeded before the call: the node's own field has to stay first, with its value and proof
  // untouched.
  f.node("vorn:demo").Semantics = {{"aaa.own", "kept", {}, own}};
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  const std::vector<SemanticField> fields = f.node("vorn:demo").Semantics.toVector();
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields[0], (SemanticField{"aaa.own", "kept", {}, own}));

  // Three groups follow, each sorted by key and proven by its product, in this order.
  struct Group {
    std::string prefix;
    Proof proof;
  };
  const std::vector<Group> groups = {
      {"manifest.", manifestProof("Manifest")},
      {"reflex_program.", Proof{"compiled", "reflex_program", "ReflexProgram"}},
      {"vorn_lifecycle.", manifestProof("VornLifecycle")},
  };
  // Starts past the seeded field and is carried from group to group. Each inner loop consumes the
  // fields under one prefix, so groups in the wrong order or a stray key stop it early and the
  // final comparison with the size fails.
  size_t i = 1;
  for (const Group& g : groups) {
    SCOPED_TRACE(g.prefix);
    size_t start = i;
    while (i < fields.size() && startsWith(fields[i].Key, g.prefix)) {
      EXPECT_EQ(fields[i].Proof, g.proof) << fields[i].Key;
      // The first field of a group has no neighbour in its group to compare with. The strict
      // comparison also rejects a key that appears twice.
      if (i > start) {
        EXPECT_LT(fields[i - 1].Key, fields[i].Key);
      }
      ++i;
    }
    // Without this a product that gave no fields at all would pass.
    EXPECT_GT(i, start);
  }
  EXPECT_EQ(i, fields.size());

  struct Want {
    std::string key;
    std::string value;
    std::vector<std::string> values;
  };
  // Strings keep their spaces and case, numbers become text (the metric's 3 is "3"), and a list
  // goes into Values with Value left empty. The program's version is "1" although the fixture sets
  // only its hash.
  const std::vector<Want> wants = {
      {"manifest.name", " Demo ", {}},
      {"manifest.intent", "serve", {}},
      {"manifest.workloads[1].name", "API", {}},
      {"manifest.workloads[1].args", "", {"a", "b"}},
      {"manifest.telemetry.metrics[0].id", "3", {}},
      {"reflex_program.hash", "abc", {}},
      {"reflex_program.version", "1", {}},
      {"vorn_lifecycle.Intent", "", {}},
      {"vorn_lifecycle.Reflexes.Movement[0].ID", " Scale Out ", {}},
      {"vorn_lifecycle.Reflexes.Movement[0].Reason", "load", {}},
  };
  for (const Want& w : wants) {
    const SemanticField* got = findField(fields, w.key);
    ASSERT_NE(got, nullptr) << w.key;
    EXPECT_EQ(got->Value, w.value) << w.key;
    EXPECT_EQ(std::vector<std::string>(got->Values.begin(), got->Values.end()), w.values) << w.key;
  }
  // An empty parameter map gives no field, whereas a blank lifecycle string such as Intent gives a
  // field with an empty value.
  EXPECT_EQ(findField(fields, "vorn_lifecycle.Reflexes.Movement[0].ActionParams"), nullptr);
}

TEST(EnrichSemanticPreservationTest, EachElementCarriesItsOwnRecord) {
  Fixture f;
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  struct Case {
    std::string node;
    Proof proof;
    std::vector<WantField> fields;
  };
  // Lists are exact, so they also fix which unset members show up: the numbers of the RoCE record
  // come out as "0", while the policy's empty last member gives no field. Keys use the manifest's
  // positions and snake-case names, and the proof path names the same element.
  const std::vector<Case> cases = {
      {"gpu-profile:a100",
       manifestProof("Manifest.GPU.Profiles[0]"),
       {{"manifest.gpu.profiles[0].class", "h100", {}}, {"manifest.gpu.profiles[0].name", "A100", {}}}},
      {"gpu-claim:api",
       manifestProof("Manifest.GPU.Claims[0]"),
       {{"manifest.gpu.claims[0].count", "2", {}}, {"manifest.gpu.claims[0].workload", " api ", {}}}},
      {"nic:eth0", manifestProof("Manifest.NICProfile"), {{"manifest.nic_profile.name", "eth0", {}}}},
      {"roce:mlx0",
       manifestProof("Manifest.RoCE"),
       {{"manifest.roce.gid_index", "0", {}},
        {"manifest.roce.interface", "mlx0", {}},
        {"manifest.roce.priority", "0", {}},
        {"manifest.roce.qp_count", "0", {}}}},
      {"resource:network-execution",
       manifestProof("Manifest.Network"),
       {{"manifest.network.route_intent.destination", "10.0.0.0/8", {}}}},
      {"policy:0:placement:gpu:bind",
       manifestProof("Manifest.Policies[0]"),
       {{"manifest.policies[0].action", "bind", {}},
        {"manifest.policies[0].kind", "placement", {}},
        {"manifest.policies[0].target", "gpu", {}},
        {"manifest.policies[0].workloads", "", {"api"}}}},
      {"baseline:latency",
       manifestProof("Manifest.Telemetry.Baselines[0]"),
       {{"manifest.telemetry.baselines[0].expect", "p99 < 5", {}},
        {"manifest.telemetry.baselines[0].signal", "latency", {}}}},
      {"drift:slow",
       manifestProof("Manifest.Telemetry.Drift[0]"),
       {{"manifest.telemetry.drift[0].name", "slow", {}}, {"manifest.telemetry.drift[0].when", "p99 > 5", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    expectFields(f.node(c.node).Semantics.toVector(), c.proof, c.fields);
  }

  // The reflex keys carry the identifier trimmed but not normalised; the node is normalised.
  const std::string r = "vorn_lifecycle.reflexes.Scale Out.";
  // On its own node a reflex is keyed by identifier, not by list and position as on the Vorn node,
  // and its proof is "compiled" where the Vorn's lifecycle fields are "manifest_projected". The ID
  // value still has its outer spaces.
  expectFields(f.node("reflex:scale-out").Semantics.toVector(),
               Proof{"compiled", "reflex_program", "VornLifecycle.Reflexes[Scale Out]"},
               {{r + "AuthoredContinuity", "", {}},
                {r + "AuthoredVerb", "", {}},
                {r + "Condition", "", {}},
                {r + "Duration", "", {}},
                {r + "EffectiveContinuity", "", {}},
                {r + "EffectiveVerb", "", {}},
                {r + "ExecutionProfile", "", {}},
                {r + "ID", " Scale Out ", {}},
                {r + "IntentAction", "", {}},
                {r + "IntentScope", "", {}},
                {r + "IntentTarget", "", {}},
                {r + "IntentType", "", {}},
                {r + "Reason", "load", {}}});

  // A metric and a signal of one name share the observable node, the metric's fields first.
  const std::vector<SemanticField> observable = f.node("observable:latency").Semantics.toVector();
  // Fatal because the slices below step three elements into the vector.
  ASSERT_EQ(observable.size(), 5u);
  // The two records have different proofs and expectFields takes one, so the list is split: three
  // metric fields, then two signal fields.
  expectFields({observable.begin(), observable.begin() + 3}, manifestProof("Manifest.Telemetry.Metrics[0]"),
               {{"manifest.telemetry.metrics[0].id", "3", {}},
                {"manifest.telemetry.metrics[0].kind", "gauge", {}},
                {"manifest.telemetry.metrics[0].name", "latency", {}}});
  expectFields(
      {observable.begin() + 3, observable.end()}, manifestProof("Manifest.Telemetry.Signals[0]"),
      {{"manifest.telemetry.signals[0].kind", "p99", {}}, {"manifest.telemetry.signals[0].name", "latency", {}}});

  // The GPU resource node carries the whole GPU profile, claims and profiles included.
  const std::vector<SemanticField> gpu = f.node("resource:gpu-execution").Semantics.toVector();
  ASSERT_FALSE(gpu.empty());
  // Keys match those on the claim and profile nodes, but the proof here is the whole GPU section,
  // not "Manifest.GPU.Claims[0]" or "Manifest.GPU.Profiles[0]".
  for (const auto& field : gpu) {
    EXPECT_TRUE(startsWith(field.Key, "manifest.gpu.")) << field.Key;
    EXPECT_EQ(field.Proof, manifestProof("Manifest.GPU"));
  }
  ASSERT_NE(findField(gpu, "manifest.gpu.claims[0].count"), nullptr);
  ASSERT_NE(findField(gpu, "manifest.gpu.profiles[0].name"), nullptr);
}

TEST(EnrichSemanticPreservationTest, WorkloadNodeRepeatsTheVornNodesWorkloadFields) {
  Fixture f;
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  // The index counts the unnamed workload before it; the nameless one and "ghost" (no node)
  // are passed over.
  const std::vector<SemanticField> workload = f.node("workload:api").Semantics.toVector();
  std::vector<SemanticField> fromVorn;
  for (const auto& field : f.node("vorn:demo").Semantics.toVector()) {
    if (startsWith(field.Key, "manifest.workloads[1].")) fromVorn.push_back(field);
  }
  // Two empty lists would be equal in size and skip the loop, so emptiness is ruled out first.
  ASSERT_FALSE(workload.empty());
  ASSERT_EQ(workload.size(), fromVorn.size());
  for (size_t i = 0; i < workload.size(); ++i) {
    EXPECT_EQ(workload[i].Key, fromVorn[i].Key);
    EXPECT_EQ(workload[i].Value, fromVorn[i].Value);
    EXPECT_EQ(workload[i].Values, fromVorn[i].Values);
    // The one part that differs: the same field on the Vorn node is proven by "Manifest".
    EXPECT_EQ(workload[i].Proof, manifestProof("Manifest.Workloads[1]"));
  }
  EXPECT_EQ(findField(workload, "manifest.workloads[1].name")->Value, "API");
  // Its fields are the Vorn's rows, read in place: one table, one run, no field of its own.
  const SemanticFieldList& vornFields = f.node("vorn:demo").Semantics;
  const SemanticFieldList& workloadFields = f.node("workload:api").Semantics;
  EXPECT_EQ(workloadFields.table(), vornFields.table());
  // Fatal, as the run is indexed below. A second run would mean that the workload's rows were not
  // contiguous in the table.
  ASSERT_EQ(workloadFields.runs().size(), 1u);
  EXPECT_TRUE(workloadFields.keysAscending());
  // Begin and End bound a range of rows in the shared table. The workload's range must lie within
  // the Vorn's first run, the one that starts with the manifest's fields.
  EXPECT_GE(workloadFields.runs()[0].Begin, vornFields.runs()[0].Begin);
  EXPECT_LE(workloadFields.runs()[0].End, vornFields.runs()[0].End);
}

TEST(EnrichSemanticPreservationTest, EveryElementOfALongListReadsItsOwnRows) {
  // Twelve workloads: "[10]" and "[11]" sort between "[1]" and "[2]", and each workload still
  // carries exactly the Vorn's rows under its own index.
  Fixture f;
  // Drops the fixture's workloads, but "workload:api" stays in the graph as a node that no
  // workload matches.
  f.manifest.Workloads.clear();
  for (int i = 0; i < 12; ++i) {
    manifest::ManifestWorkload workload;
    workload.Name = "w" + std::to_string(i);
    workload.Args = {std::to_string(i)};
    f.manifest.Workloads.push_back(workload);
    Node node;
    node.ID = "workload:w" + std::to_string(i);
    node.Kind = "workload";
    node.Name = node.ID;
    node.Proof = manifestProof("Manifest");
    appendProjectionNode(f.projection, node);
  }
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());
  const std::vector<SemanticField> vorn = f.node("vorn:demo").Semantics.toVector();
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // The closing bracket matters: for 1 the prefix is "manifest.workloads[1].", which does not
    // match the keys of 10 or 11.
    const std::string below = "manifest.workloads[" + std::to_string(i) + "].";
    std::vector<std::string> want;
    for (const auto& field : vorn) {
      if (startsWith(field.Key, below)) want.push_back(field.Key.str());
    }
    std::vector<std::string> got;
    // Walks the list itself instead of a toVector copy, so iteration over shared rows is exercised
    // as well.
    for (const auto& field : f.node("workload:w" + std::to_string(i)).Semantics) got.push_back(field.Key.str());
    // Keeps a prefix that matches nothing from passing as two equal empty lists.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
    EXPECT_EQ(findField(f.node("workload:w" + std::to_string(i)).Semantics.toVector(), below + "name")->Value,
              "w" + std::to_string(i));
  }
}

TEST(EnrichSemanticPreservationTest, ExistingFieldsKeepTheirPlaceAndFillOnlyBlanks) {
  Fixture f;
  const Proof earlier{"compiled", "reflex_program", "Earlier"};
  // The two sides of the rule. A value of one space with an empty proof counts as blank and is
  // filled; a field whose Value is empty but whose Values holds "z" counts as set and must not
  // take the record's {"a", "b"}.
  f.node("workload:api").Semantics = {{"manifest.workloads[1].name", " ", {}, Proof{}},
                                      {"manifest.workloads[1].args", "", {"z"}, earlier}};
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  const std::vector<SemanticField> fields = f.node("workload:api").Semantics.toVector();
  // The fixture sets only a name and args on this workload, so a third field comes from a member
  // left unset and shows that unmatched keys are appended.
  ASSERT_GE(fields.size(), 3u);
  // The proof is filled along with the value, so it names the source the value came from.
  EXPECT_EQ(fields[0],
            (SemanticField{"manifest.workloads[1].name", "API", {}, manifestProof("Manifest.Workloads[1]")}));
  EXPECT_EQ(fields[1], (SemanticField{"manifest.workloads[1].args", "", {"z"}, earlier}));
  // The appended fields must not repeat a key that was already matched, whether it was filled or
  // kept.
  for (size_t i = 2; i < fields.size(); ++i) {
    EXPECT_NE(fields[i].Key, "manifest.workloads[1].name");
    EXPECT_NE(fields[i].Key, "manifest.workloads[1].args");
  }
}

TEST(EnrichSemanticPreservationTest, AKeyFlattenedTwiceKeepsItsFirstValue) {
  // An action parameter named with dots flattens onto the key of a nested one.
  Fixture f;
  base::Mapping nested;
  (void)nested.set("b", base::Value("nested"));
  // The dotted name is set first, yet the nested value is the one expected, so "first" does not
  // mean order of insertion.
  base::Mapping params;
  (void)params.set("a.b", base::Value("flat"));
  (void)params.set("a", base::Value(nested));
  f.semantics.Reflexes.Movement[0].ActionParams = params;
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  // The clash arises under both prefixes, by identifier on the reflex node and by position on the
  // Vorn node, and has to be settled the same way in each.
  const struct {
    std::string node;
    std::string key;
  } cases[] = {
      {"reflex:scale-out", "vorn_lifecycle.reflexes.Scale Out.ActionParams.a.b"},
      {"vorn:demo", "vorn_lifecycle.Reflexes.Movement[0].ActionParams.a.b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    expectOnceWithValue(f.node(c.node).Semantics.toVector(), c.key, "nested");
  }
}

TEST(EnrichSemanticPreservationTest, RecordsSharingANodeMergeByTheirKeys) {
  // Three rules land on one node: the second under the first's prefix, whose keys it meets
  // (blanks filled, first values kept), and the third under a prefix that the first begins but
  // whose keys meet none, which are appended.
  Fixture f;
  dsl::VornLifecycleRule first;
  first.ID = "Scale Out";
  first.AuthoredVerb = "clone";
  dsl::VornLifecycleRule hyphened;
  // Normalises to "reflex:scale-out" like the others, but its keys keep the trailing hyphen:
  // "Scale Out-.Reason" is not "Scale Out.Reason".
  hyphened.ID = "Scale Out-";
  hyphened.Reason = "hyphened";
  // Scoped rules merge before Movement ones: "clone" from here must beat "migrate", while the
  // blank Reason here is filled with the "load" of the Movement rule.
  f.semantics.Reflexes.Scoped = {first};
  f.semantics.Reflexes.Decay = {hyphened};
  f.semantics.Reflexes.Movement[0].AuthoredVerb = "migrate";  // " Scale Out ", reason "load"
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  const std::vector<SemanticField> fields = f.node("reflex:scale-out").Semantics.toVector();
  const struct {
    std::string key;
    std::string value;
  } cases[] = {
      {"vorn_lifecycle.reflexes.Scale Out.AuthoredVerb", "clone"},
      {"vorn_lifecycle.reflexes.Scale Out.Reason", "load"},
      {"vorn_lifecycle.reflexes.Scale Out-.Reason", "hyphened"},
  };
  for (const auto& c : cases) expectOnceWithValue(fields, c.key, c.value);
}

TEST(EnrichSemanticPreservationTest, ManyRecordsOnOneNodeStayLinear) {
  // Every claim of a workload lands on its one claim node.
  constexpr size_t kClaims = 20000;
  Fixture f;
  // A reference into the fixture's manifest, so the claims added below are the ones the call sees.
  std::vector<manifest::GPUWorkloadClaimSpec>& claims = f.manifest.GPU->Claims;
  // Starts at 1 because the fixture already holds claim 0. That makes 20000 claims, and with Count
  // set to the index the last one reads "19999".
  for (size_t i = 1; i < kClaims; ++i) {
    claims.push_back(claims.front());
    claims.back().Count = static_cast<int64_t>(i);
  }
  // Only the call is timed; building the claims and searching the fields stay outside the
  // measurement.
  auto start = std::chrono::steady_clock::now();
  base::Status status = EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(status.ok()) << status.error().message();

  const std::vector<SemanticField> fields = f.node("gpu-claim:api").Semantics.toVector();
  const SemanticField* last = findField(fields, "manifest.gpu.claims[19999].count");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Value, "19999");
  // Claims set the same members, so the total is a whole multiple. At two fields each that is
  // 40000, and a single lost or merged key would leave a remainder.
  EXPECT_EQ(fields.size() % kClaims, 0u);
  // Comparing each claim's keys with every earlier claim's took minutes here; generous enough
  // for sanitizer builds.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

TEST(EnrichSemanticPreservationTest, KeysManyTimesTheirTreesAreRefused) {
  // Forty-eight names of 64 bytes over many values: each value's key repeats 3 KB of names.
  auto paramsOver = [](size_t values) {
    base::Mapping leaves;
    for (size_t i = 0; i < values; ++i) (void)leaves.set("v" + std::to_string(i), base::Value(int64_t{1}));
    base::Value tree(leaves);
    for (int level = 47; level >= 0; --level) {
      base::Mapping holder;
      (void)holder.set("n" + std::to_string(level) + std::string(62, 'x'), std::move(tree));
      // The old tree was moved into the holder just above, so it must be given its new value
      // before the next round.
      tree = base::Value(std::move(holder));
    }
    return tree.asMap();
  };

  Fixture few;
  // 256 keys of about 3 KB come to under 1 MB, which is accepted.
  few.semantics.Reflexes.Movement[0].ActionParams = paramsOver(256);
  base::Status got = EnrichSemanticPreservation(&few.projection, &few.manifest, &few.program, &few.semantics);
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_FALSE(few.node("reflex:scale-out").Semantics.empty());

  Fixture many;
  // 8192 such keys come to roughly 25 MB, which is refused, though the tree holds the 48 long
  // names only once.
  many.semantics.Reflexes.Movement[0].ActionParams = paramsOver(8192);
  got = EnrichSemanticPreservation(&many.projection, &many.manifest, &many.program, &many.semantics);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "projection semantic preservation: lifecycle semantics: semantic fields under \"vorn_lifecycle\" are too "
            "large after flattening");
  // This field is normally present even when blank, so its absence shows that a refused product
  // leaves nothing behind on the Vorn node.
  EXPECT_EQ(findField(many.node("vorn:demo").Semantics.toVector(), "vorn_lifecycle.Intent"), nullptr);
}

TEST(EnrichSemanticPreservationTest, ARecordRefusedAfterTheProductsEndsTheMergesInTheirOrder) {
  // A reflex whose product passes the budget, and whose record, charged again for its own node
  // once every product is flattened, passes it no more: the records merged before it keep
  // their fields, the ones after it and the transitions get none.
  Fixture f;
  base::Mapping leaves;
  // Half of the 8192 values refused above: about 12 MB of keys passes once as part of the product,
  // but not a second time as the reflex's own record.
  for (size_t i = 0; i < 4096; ++i) (void)leaves.set("v" + std::to_string(i), base::Value(int64_t{1}));
  base::Value tree(leaves);
  for (int level = 47; level >= 0; --level) {
    base::Mapping holder;
    (void)holder.set("n" + std::to_string(level) + std::string(62, 'x'), std::move(tree));
    tree = base::Value(std::move(holder));
  }
  f.semantics.Reflexes.Movement[0].ActionParams = tree.asMap();
  base::Status got = EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "projection semantic preservation: reflex \"Scale Out\": semantic fields under "
            "\"vorn_lifecycle.reflexes.Scale Out\" are too large after flattening");
  // The lifecycle product itself was merged, which separates this failure from one in the product
  // stage.
  EXPECT_NE(findField(f.node("vorn:demo").Semantics.toVector(), "vorn_lifecycle.Intent"), nullptr);
  EXPECT_FALSE(f.node("workload:api").Semantics.empty());
  EXPECT_FALSE(f.node("drift:slow").Semantics.empty());
  // The refused record leaves no partial fields on its node.
  EXPECT_TRUE(f.node("reflex:scale-out").Semantics.empty());
  EXPECT_TRUE(f.projection.Transitions[0].Semantics.empty());
}

TEST(EnrichSemanticPreservationTest, RecordsSurveyedAloneCarryWhatTheWalkGives) {
  // Where a record's survey comes from decides only what it is charged, never its fields.
  Fixture walked;
  // Built separately but identically, so any difference after the calls comes from the flag.
  Fixture alone;
  ASSERT_TRUE(enrichSemanticPreservation(&walked.projection, &walked.manifest, &walked.program, &walked.semantics,
                                         true)
                  .ok());
  ASSERT_TRUE(
      enrichSemanticPreservation(&alone.projection, &alone.manifest, &alone.program, &alone.semantics, false).ok());
  // Two projections that were both left unenriched would also be equal, so fields are required
  // first.
  EXPECT_FALSE(alone.node("workload:api").Semantics.empty());
  EXPECT_FALSE(alone.node("reflex:scale-out").Semantics.empty());
  EXPECT_EQ(alone.projection, walked.projection);
}

TEST(EnrichSemanticPreservationTest, TransitionsAndBoundsCarryTheirOwnFacts) {
  Fixture f;
  ASSERT_TRUE(EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics).ok());

  const Transition& cutover = f.projection.Transitions[0];
  // Fields are sorted by key, not by order of declaration, and the transition's ID is not repeated
  // among them.
  expectFields(cutover.Semantics.toVector(), kTransitionProof,
               {{"transition.From", "lifecycle:prepared", {}},
                {"transition.Kind", "cutover", {}},
                {"transition.To", "lifecycle:current", {}},
                {"transition.Triggers", "", {"reflex:scale-out", "reflex:other"}}});
  // The bound's fields carry its own proof, not that of the cutover around it.
  expectFields(cutover.Bounds[0].Semantics.toVector(), kBoundProof,
               {{"transition_bound.Bound", "max_clones", {}}, {"transition_bound.SemanticTarget", "adaptation", {}}});
  // Without triggers there is no Triggers field.
  expectFields(f.projection.Transitions[1].Semantics.toVector(), kQuietTransitionProof,
               {{"transition.From", "lifecycle:current", {}},
                {"transition.Kind", "acceptance", {}},
                {"transition.To", "lifecycle:accepted", {}}});
}

TEST(EnrichSemanticPreservationTest, Failures) {
  Fixture f;
  struct Case {
    const char* name;
    VornExecutionProjection* projection;
    const manifest::Manifest* manifest;
    const reflexspec::Program* program;
    const dsl::VornLifecycleSemantics* semantics;
    std::string want;
  };
  // Where a case lacks more than one argument, the message shows which is checked first:
  // projection, then manifest, then program, then semantics.
  const std::vector<Case> cases = {
      {"all absent", nullptr, nullptr, nullptr, nullptr, "projection semantic preservation: projection is nil"},
      {"manifest before program", &f.projection, nullptr, nullptr, &f.semantics,
       "projection semantic preservation: manifest is nil"},
      {"program before semantics", &f.projection, &f.manifest, nullptr, nullptr,
       "projection semantic preservation: reflex program is nil"},
      {"semantics", &f.projection, &f.manifest, &f.program, nullptr,
       "projection semantic preservation: vorn lifecycle semantics is nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Status got = EnrichSemanticPreservation(c.projection, c.manifest, c.program, c.semantics);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.want);
  }
  // Three of the cases passed this projection, so still having no fields shows that the arguments
  // are checked before anything is merged.
  EXPECT_TRUE(f.node("vorn:demo").Semantics.empty());
}

TEST(EnrichSemanticPreservationTest, MissingVornNodeChangesNothing) {
  Fixture f;
  // Renamed after the fixture has built "vorn:demo", so the lookup for "vorn:other-vorn" finds
  // nothing.
  f.manifest.Name = "Other Vorn";
  // The copy has to be taken before the call, as it is what the result is compared with.
  VornExecutionProjection before = f.projection;
  base::Status got = EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "projection semantic preservation: canonical Vorn node \"vorn:other-vorn\" is missing");
  // The node is looked up before anything is written, so unlike later failures this one leaves the
  // whole projection as it was.
  EXPECT_TRUE(f.projection == before);
}

TEST(EnrichSemanticPreservationTest, UnencodableProductFailsAndKeepsEarlierFields) {
  Fixture f;
  base::Mapping params;
  (void)params.set("ratio", base::Value(std::numeric_limits<double>::quiet_NaN()));
  // Products pass through JSON on their way to fields, and JSON has no form for NaN, so this one
  // parameter fails the whole lifecycle product.
  f.semantics.Reflexes.Movement[0].ActionParams = params;
  base::Status got = EnrichSemanticPreservation(&f.projection, &f.manifest, &f.program, &f.semantics);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message(),
            "projection semantic preservation: lifecycle semantics: marshal accepted semantic product: json: "
            "unsupported value: NaN");
  // Nothing is rolled back: the manifest and the program were merged before the lifecycle failed
  // and stay on the node, so a caller cannot take an error to mean an unchanged projection.
  const std::vector<SemanticField> vorn = f.node("vorn:demo").Semantics.toVector();
  EXPECT_NE(findField(vorn, "manifest.name"), nullptr);
  EXPECT_NE(findField(vorn, "reflex_program.hash"), nullptr);
  EXPECT_EQ(findField(vorn, "vorn_lifecycle.Intent"), nullptr);
  // Element records wait until the three products are done, so even a workload whose manifest
  // fields were already merged on the Vorn node gets none.
  EXPECT_TRUE(f.node("workload:api").Semantics.empty());
}

}  // namespace
}  // namespace vorn::projection
