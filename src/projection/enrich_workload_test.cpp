/*
 * Runs EnrichWorkloadExecutionTopology on small manifests and reflex programs, compares what it
 * adds or the error it returns with hand-written tables, and then checks the text helpers for
 * names, kinds and summaries directly. A typical topology test builds a spine, notes the node and
 * relationship counts, runs the step in place on the same projection and inspects the tail from
 * those counts on. The spine's own output therefore stays out of the tables, and the order of the
 * table rows is part of what is checked. Small makers build workloads, policies and rules, and
 * each test owns its inputs, so tests share no state.
 */
#include "projection/enrich_workload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/value.h"
#include "projection/build.h"
#include "projection/enrich.h"
#include "projection/enrich_test_support.h"

namespace vorn::projection {
namespace {

using enrichtest::WantRelationship;
using enrichtest::expectRelationshipsFrom;

// What a build step is expected to add, field by field, as read off the step's rules.
struct WantNode {
  // The tables fill these by position, so reordering the fields would silently shift strings
  // between columns. The last three together form the expected Proof.
  std::string id, kind, name, summary, level, authority, source;
};

// Proof level and authority of the rows that derive from the manifest; the rows derived from
// reflexes use a different pair.
constexpr char kMP[] = "manifest_projected";
constexpr char kM[] = "manifest";

// Compares the nodes from index `from` to the end with the table, by position. The ASSERT lines
// return from this helper only, so after a size mismatch the calling test still goes on to its
// relationship checks.
void expectNodesFrom(const VornExecutionProjection& p, size_t from, const std::vector<WantNode>& want) {
  // The exact count catches extra nodes as well as missing ones. The subtraction is unsigned, so a
  // projection that lost nodes wraps to a huge number and fails too. Stopping here also keeps the
  // loop from indexing past the end.
  ASSERT_EQ(p.Nodes.size() - from, want.size());
  // The loop reads SemanticOrder with node indexes, so both lists must have the same length before
  // it starts.
  ASSERT_EQ(p.SemanticOrder.size(), p.Nodes.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Node& got = p.Nodes[from + i];
    const WantNode& w = want[i];
    SCOPED_TRACE("node " + w.id);
    EXPECT_EQ(got.ID, w.id);
    // The order list must name the new nodes in the same sequence as they sit in Nodes, not merely
    // contain them.
    EXPECT_EQ(p.SemanticOrder[from + i], w.id);
    EXPECT_EQ(got.Kind, w.kind);
    EXPECT_EQ(got.Name, w.name);
    EXPECT_EQ(got.Summary, w.summary);
    // Compared as one value, so a mismatch in level, authority or source path fails the node.
    EXPECT_EQ(got.Proof, (Proof{w.level, w.authority, w.source}));
  }
}

// Takes the name as it is, blank included, which the error table uses to feed in a workload named
// by a single space.
manifest::ManifestWorkload workload(std::string name) {
  manifest::ManifestWorkload w;
  w.Name = std::move(name);
  w.Kind = manifest::WorkloadKind::Container;
  return w;
}

// Builds a compiled rule whose target workload sits in Meta under action_params.workload, the path
// that the expected acts_on proofs quote.
reflexspec::CompiledRule rule(std::string id, std::string verb, std::string target,
                              std::map<std::string, std::string> meta = {}) {
  reflexspec::CompiledRule r;
  r.ID = std::move(id);
  r.Do = std::move(verb);
  // An empty target leaves action_params out altogether instead of storing an empty workload name;
  // the rule "r-free" depends on that.
  if (!target.empty()) {
    base::Mapping params;
    (void)params.set("workload", base::Value(std::move(target)));
    r.Meta["action_params"] = base::Value(std::move(params));
  }
  // Runs after the target is stored, so a caller passing its own "action_params" entry would
  // replace the generated one.
  for (auto& [key, value] : meta) r.Meta[key] = base::Value(value);
  return r;
}

// The braces fill PolicyRule by position: kind, target, action, workloads, params. The first three
// are plain strings, so swapping two of them compiles and only shows up in the IDs and summaries.
manifest::PolicyRule policy(std::string kind, std::string target, std::string action,
                            std::vector<std::string> workloads, std::map<std::string, std::string> params = {}) {
  return manifest::PolicyRule{std::move(kind), std::move(target), std::move(action), std::move(workloads),
                              std::move(params)};
}

// Produces the projection that the step extends. It has to come before the counts are taken,
// because the step looks up workload nodes made here and reports an error when one is missing.
VornExecutionProjection spine(const manifest::Manifest& m) {
  auto built = BuildVornSemanticSpine(&m);
  EXPECT_TRUE(built.ok()) << built.error().message();
  return std::move(built).value();
}

// Two workloads with GPU profiles, claims, sharing, a NIC, policies of every tie and reflexes of
// several classes: one pass through every stage of the step.
manifest::Manifest topologyManifest() {
  manifest::Manifest m;
  // The spine node of this name is expected as "vorn:edge-vorn": lower case, with the space turned
  // into a hyphen.
  m.Name = "Edge Vorn";
  m.Role = "inference";
  // One claim label below spells this same mode differently and another names a different mode, so
  // the continuity tie is tested both ways.
  m.Continuity = "make_before_break";
  m.Workloads = {workload("api"), workload("embedder")};

  manifest::GPUProfile gpu;
  manifest::GPUExecutionProfileSpec big;
  // Padding and capitals are deliberate: the name is expected trimmed as "A100 Large" and the ID
  // as "gpu-profile:a100-large".
  big.Name = " A100 Large ";
  big.Model = "A100";
  big.Mode = "mig";
  big.Pool = " p1 ";
  big.CostTier = "high";
  big.Class = "datacenter";  // not part of the summary
  manifest::GPUExecutionProfileSpec blank;
  // A blank name yields no node, yet the entry keeps its index, so the next profile must report
  // Profiles[2] and not Profiles[1].
  blank.Name = "  ";
  blank.Model = "ignored";
  manifest::GPUExecutionProfileSpec small;
  small.Name = "l4";
  small.Model = "L4";
  // A cost tier of spaces counts as unset, which leaves this profile's summary as just "L4" with
  // no "cost=" part.
  small.CostTier = " ";
  gpu.Profiles = {big, blank, small};

  manifest::GPUWorkloadClaimSpec apiClaim;
  // Must be trimmed before it can match the workload "api".
  apiClaim.Workload = " api ";
  apiClaim.Priority = 5;
  apiClaim.Reclaimable = false;
  // Differs from the profile's own name in one letter's case; both reduce to "a100-large", so the
  // preference still finds its node while its summary keeps the spelling written here.
  apiClaim.PreferredProfile = "A100 large";
  // "L4" resolves to the profile named "l4", and the blank entry is skipped rather than reported
  // as a missing profile.
  apiClaim.AcceptableProfiles = {"L4", " "};
  // Matches the manifest's "make_before_break" once trimmed, lowered and joined with underscores,
  // so a preserves relationship is expected. The claim summary keeps the words as written, minus
  // the padding.
  apiClaim.Labels = {{"continuity", " Make Before Break "}};
  apiClaim.Count = 2;  // not part of the summary
  manifest::GPUWorkloadClaimSpec blankClaim;
  // Skipped like the blank profile, and it still takes index 1, so the embedder claim reports
  // Claims[2].
  blankClaim.Workload = " ";
  manifest::GPUWorkloadClaimSpec embedderClaim;
  embedderClaim.Workload = "embedder";
  embedderClaim.AcceptableProfiles = {"l4"};
  // Appears in the claim's summary, but it is not the manifest's continuity, so no preserves
  // relationship follows.
  embedderClaim.Labels = {{"continuity", "disruptive"}};
  gpu.Claims = {apiClaim, blankClaim, embedderClaim};
  // No sharing field is set: the presence of the spec alone is enough for each claiming workload
  // to get a shares_with relationship.
  gpu.Sharing = manifest::GPUSharingSpec{};
  // The assignment copies, so it has to follow the last change to gpu.
  m.GPU = gpu;

  manifest::NICProfile nic;
  nic.Name = "mlx0";
  m.NICProfile = nic;

  // Entry 0 resolves through its trimmed value to the l4 profile. Entries 1, 3 and 4 name no
  // workloads and so tie to the GPU execution resource. Entry 2 repeats "api" to test
  // deduplication, and its padded " TRUE " must still read as true to give protected_by.
  m.Policies = std::vector<manifest::PolicyRule>{
      policy("placement", "gpu.profile", "bind", {"api"}, {{"value", " l4 "}}),
      policy("economics", "", "Avoid", {}),
      policy("priority", "gpu", "priority", {"embedder", "api", "api"}, {{"protect_from_reclaim", " TRUE "}}),
      policy("fair-share", " ", "bind", {}),
      policy("scheduling", "gpu.memory", "preempt", {}),
  };
  return m;
}

// The rules are listed out of their expected output order on purpose: "r-move" comes first here,
// but "r-scoped" must be emitted before it.
reflexspec::Program topologyProgram() {
  reflexspec::Program program;
  // Rule "r-free" has no target and must leave no node. "Restart" is expected as "restart" in the
  // summary. "R-Decay" is lowered in the node ID but keeps its capitals in the name and in the
  // proof path.
  program.Rules = {
      rule("r-move", "migrate", "api"),
      rule("r-scoped", "Restart", "api", {{"intent.type", "scoped"}, {"reason", " keep warm "}}),
      rule("r-other", "notify", "embedder"),
      rule("r-free", "notify", ""),
      rule("R-Decay", "decay", "api", {{"reason", "idle"}}),
  };
  return program;
}

// Covers the interplay of the stages: later ones refer to nodes of earlier ones, such as a policy
// binding to a profile, and the envelope stage also renames a policy node that already exists.
TEST(EnrichWorkloadExecutionTopologyTest, AddsEveryStageInOrderWithItsProof) {
  manifest::Manifest m = topologyManifest();
  reflexspec::Program program = topologyProgram();
  VornExecutionProjection p = spine(m);
  // Both sizes must be read after the spine is built and before the step runs, since the step
  // appends to this same projection.
  const size_t nodesBefore = p.Nodes.size();
  const size_t relationshipsBefore = p.Relationships.size();

  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  ASSERT_TRUE(status.ok()) << status.error().message();

  // Level and authority of the proofs on reflex nodes and on their acts_on relationships.
  const std::string C = "compiled";
  const std::string R = "reflex_program";
  // Blank policy words drop out of the ID: policy 1 has an empty target, so its ID is
  // "policy:1:economics:avoid" with no empty segment. The leading index keeps two policies with
  // the same words apart.
  expectNodesFrom(p, nodesBefore,
                  {
                      // GPU profiles; the blank one still counts in the positions.
                      {"gpu-profile:a100-large", "gpu_profile", "A100 Large", "A100, mode=mig, pool=p1, cost=high", kMP,
                       kM, "Manifest.GPU.Profiles[0]"},
                      {"gpu-profile:l4", "gpu_profile", "l4", "L4", kMP, kM, "Manifest.GPU.Profiles[2]"},
                      // GPU claims.
                      {"gpu-claim:api", "gpu_claim", "api",
                       "priority=5, reclaimable=false, preferred=A100 large, continuity=Make Before Break", kMP, kM,
                       "Manifest.GPU.Claims[0]"},
                      {"gpu-claim:embedder", "gpu_claim", "embedder", "continuity=disruptive", kMP, kM,
                       "Manifest.GPU.Claims[2]"},
                      // Policies.
                      {"policy:0:placement:gpu.profile:bind", "policy", "gpu.profile=l4", "placement bind gpu.profile",
                       kMP, kM, "Manifest.Policies[0]"},
                      {"policy:1:economics:avoid", "policy", "", "economics Avoid", kMP, kM, "Manifest.Policies[1]"},
                      {"policy:2:priority:gpu:priority", "policy", "gpu", "priority priority gpu", kMP, kM,
                       "Manifest.Policies[2]"},
                      // Named later by the realization envelope, which fills a blank name.
                      {"policy:3:fair-share:bind", "policy", "weighted fair share", "fair-share bind", kMP, kM,
                       "Manifest.Policies[3]"},
                      // Keeps its name: the realization name only fills a blank one.
                      {"policy:4:scheduling:gpu.memory:preempt", "policy", "gpu.memory", "scheduling preempt gpu.memory",
                       kMP, kM, "Manifest.Policies[4]"},
                      // Realization envelope.
                      {"resource:gpu-execution", "resource", "GPU execution", "authored accelerator realization envelope",
                       kMP, kM, "Manifest.GPU"},
                      {"nic:mlx0", "nic", "mlx0", "authored GPU data-plane NIC", kMP, kM, "Manifest.NICProfile"},
                      // Reflexes of api by class (scoped, movement, decay), then of embedder.
                      {"reflex:r-scoped", "reflex", "r-scoped", "scoped · restart · keep warm", C, R,
                       "ReflexProgram.Rules[r-scoped]"},
                      {"reflex:r-move", "reflex", "r-move", "migrate", C, R, "ReflexProgram.Rules[r-move]"},
                      {"reflex:r-decay", "reflex", "R-Decay", "decay · idle", C, R, "ReflexProgram.Rules[R-Decay]"},
                      {"reflex:r-other", "reflex", "r-other", "notify", C, R, "ReflexProgram.Rules[r-other]"},
                  });

  // Relationship IDs take the endpoint IDs with colons turned into hyphens, so "gpu-claim:api"
  // appears as "gpu-claim-api", while underscores and dots inside them stay. Fixed ties write the
  // kind with a hyphen, as in "shares-with", but policy ties keep the underscore, as in
  // "protected_by". Changing either form changes the IDs.
  expectRelationshipsFrom(
      p, relationshipsBefore,
      {
          {"relationship:workload-api:claims:gpu-claim-api", "structural", "claims", "workload:api", "gpu-claim:api",
           "workload carries authored GPU execution claim for api", kMP, kM, "Manifest.GPU.Claims[0]"},
          {"relationship:workload-api:preserves:continuity-make_before_break", "continuity", "preserves",
           "workload:api", "continuity:make_before_break", "workload execution participates in authored Vorn continuity",
           kMP, kM, "Manifest.GPU.Claims[0].Labels.continuity"},
          {"relationship:workload-api:shares-with:resource-gpu-execution", "structural", "shares_with", "workload:api",
           "resource:gpu-execution", "workload participates in authored shared GPU realization", kMP, kM,
           "Manifest.GPU.Sharing"},
          {"relationship:workload-embedder:claims:gpu-claim-embedder", "structural", "claims", "workload:embedder",
           "gpu-claim:embedder", "workload carries authored GPU execution claim for embedder", kMP, kM,
           "Manifest.GPU.Claims[2]"},
          {"relationship:workload-embedder:shares-with:resource-gpu-execution", "structural", "shares_with",
           "workload:embedder", "resource:gpu-execution", "workload participates in authored shared GPU realization",
           kMP, kM, "Manifest.GPU.Sharing"},
          // Profile preferences, keyed by the workload's name.
          {"relationship:workload-api:prefers:gpu-profile-a100-large", "structural", "prefers", "workload:api",
           "gpu-profile:a100-large", "workload prefers GPU execution profile A100 large", kMP, kM,
           "Manifest.GPU.Claims[api].PreferredProfile"},
          {"relationship:workload-api:accepts:gpu-profile-l4", "structural", "accepts", "workload:api", "gpu-profile:l4",
           "workload accepts GPU execution profile L4", kMP, kM, "Manifest.GPU.Claims[api].AcceptableProfiles"},
          {"relationship:workload-embedder:accepts:gpu-profile-l4", "structural", "accepts", "workload:embedder",
           "gpu-profile:l4", "workload accepts GPU execution profile l4", kMP, kM,
           "Manifest.GPU.Claims[embedder].AcceptableProfiles"},
          // A gpu.profile binding lands on the profile it names.
          {"relationship:workload-api:binds:gpu-profile-l4", "structural", "binds", "workload:api", "gpu-profile:l4",
           "workload binds through authored placement bind gpu.profile relationship", kMP, kM,
           "Manifest.Policies[0].Workloads"},
          // The repeated api entry of policy 2 is skipped.
          {"relationship:workload-embedder:protected_by:policy-2-priority-gpu-priority", "structural", "protected_by",
           "workload:embedder", "policy:2:priority:gpu:priority",
           "workload is protected through authored priority priority gpu relationship", kMP, kM,
           "Manifest.Policies[2].Workloads"},
          {"relationship:workload-api:protected_by:policy-2-priority-gpu-priority", "structural", "protected_by",
           "workload:api", "policy:2:priority:gpu:priority",
           "workload is protected through authored priority priority gpu relationship", kMP, kM,
           "Manifest.Policies[2].Workloads"},
          // Realization envelope.
          {"relationship:vorn-edge-vorn:participates-in:resource-gpu-execution", "structural", "participates_in",
           "vorn:edge-vorn", "resource:gpu-execution", "Vorn execution participates in authored GPU realization", kMP,
           kM, "Manifest.GPU"},
          {"relationship:resource-gpu-execution:depends-on:nic-mlx0", "structural", "depends_on",
           "resource:gpu-execution", "nic:mlx0", "GPU execution depends on the authored data-plane NIC relationship",
           kMP, kM, "Manifest.NICProfile"},
          {"relationship:resource-gpu-execution:isolated_from:policy-1-economics-avoid", "structural", "isolated_from",
           "resource:gpu-execution", "policy:1:economics:avoid",
           "GPU realization participates in authored economics Avoid relationship", kMP, kM, "Manifest.Policies[1]"},
          {"relationship:resource-gpu-execution:participates_in:policy-3-fair-share-bind", "structural",
           "participates_in", "resource:gpu-execution", "policy:3:fair-share:bind",
           "GPU realization participates in authored fair-share bind relationship", kMP, kM, "Manifest.Policies[3]"},
          {"relationship:resource-gpu-execution:constrained_by:policy-4-scheduling-gpu.memory-preempt", "structural",
           "constrained_by", "resource:gpu-execution", "policy:4:scheduling:gpu.memory:preempt",
           "GPU realization participates in authored scheduling preempt gpu.memory relationship", kMP, kM,
           "Manifest.Policies[4]"},
          // Reflexes acting on workloads.
          {"relationship:reflex-r-scoped:acts-on:workload-api", "adaptive", "acts_on", "reflex:r-scoped", "workload:api",
           "compiled reflex acts on workload api", C, R, "ReflexProgram.Rules[r-scoped].Meta.action_params.workload"},
          {"relationship:reflex-r-move:acts-on:workload-api", "adaptive", "acts_on", "reflex:r-move", "workload:api",
           "compiled reflex acts on workload api", C, R, "ReflexProgram.Rules[r-move].Meta.action_params.workload"},
          {"relationship:reflex-r-decay:acts-on:workload-api", "adaptive", "acts_on", "reflex:r-decay", "workload:api",
           "compiled reflex acts on workload api", C, R, "ReflexProgram.Rules[R-Decay].Meta.action_params.workload"},
          {"relationship:reflex-r-other:acts-on:workload-embedder", "adaptive", "acts_on", "reflex:r-other",
           "workload:embedder", "compiled reflex acts on workload embedder", C, R,
           "ReflexProgram.Rules[r-other].Meta.action_params.workload"},
      });
  // The step adds nodes and relationships only, so these lists must still be as empty as the spine
  // left them.
  EXPECT_TRUE(p.Transitions.empty());
  EXPECT_TRUE(p.Loops.empty());
  EXPECT_TRUE(p.Diagnostics.empty());
}

// An ungoverned workload is the no-op case: success is returned and not even the GPU execution
// resource appears.
TEST(EnrichWorkloadExecutionTopologyTest, WithoutGPUPoliciesOrRulesAddsNothing) {
  manifest::Manifest m;
  m.Name = "plain";
  m.Workloads = {workload("api")};
  reflexspec::Program program;
  VornExecutionProjection p = spine(m);
  // The step edits p in place, so the copy has to be taken first. Comparing whole projections also
  // catches changes to existing nodes, which a count would miss.
  VornExecutionProjection before = p;
  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(p, before);
}

// Two lookups treat letter case differently. The claim reaches its workload through the lowered ID
// "workload:api", while preferences are matched by the workload's exact name, so "API" finds none
// for "api".
TEST(EnrichWorkloadExecutionTopologyTest, ClaimInAnotherLetterCaseGetsClaimButNoPreferences) {
  manifest::Manifest m;
  m.Name = "v";
  m.Workloads = {workload("api")};
  manifest::GPUProfile gpu;
  manifest::GPUExecutionProfileSpec profile;
  profile.Name = "l4";
  gpu.Profiles = {profile};
  manifest::GPUWorkloadClaimSpec claim;
  claim.Workload = "API";
  // Would resolve to the l4 profile if it were looked up, so the absent prefers relationship comes
  // from the claim's workload name and not from a missing profile.
  claim.PreferredProfile = "L4";
  claim.Reclaimable = true;
  gpu.Claims = {claim};
  m.GPU = gpu;
  reflexspec::Program program;
  VornExecutionProjection p = spine(m);
  const size_t nodesBefore = p.Nodes.size();
  const size_t relationshipsBefore = p.Relationships.size();

  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  ASSERT_TRUE(status.ok()) << status.error().message();
  // A profile with nothing but a name has an empty summary. The claim's ID is lowered while its
  // name stays "API". The GPU execution resource appears although neither sharing nor a NIC is
  // set.
  expectNodesFrom(p, nodesBefore,
                  {
                      {"gpu-profile:l4", "gpu_profile", "l4", "", kMP, kM, "Manifest.GPU.Profiles[0]"},
                      {"gpu-claim:api", "gpu_claim", "API", "reclaimable=true, preferred=L4", kMP, kM,
                       "Manifest.GPU.Claims[0]"},
                      {"resource:gpu-execution", "resource", "GPU execution", "authored accelerator realization envelope",
                       kMP, kM, "Manifest.GPU"},
                  });
  // There is no prefers row, as the name differs in case, and no shares_with row, as the manifest
  // has no sharing spec.
  expectRelationshipsFrom(
      p, relationshipsBefore,
      {
          {"relationship:workload-api:claims:gpu-claim-api", "structural", "claims", "workload:api", "gpu-claim:api",
           "workload carries authored GPU execution claim for API", kMP, kM, "Manifest.GPU.Claims[0]"},
          {"relationship:vorn-v:participates-in:resource-gpu-execution", "structural", "participates_in", "vorn:v",
           "resource:gpu-execution", "Vorn execution participates in authored GPU realization", kMP, kM,
           "Manifest.GPU"},
      });
}

// Covers a node ID that is reached twice: the second visit may update the summary, but the proof
// of the first stays.
TEST(EnrichWorkloadExecutionTopologyTest, FirstMakerFixesClaimAndReflexProofs) {
  manifest::Manifest m;
  m.Name = "v";
  m.Workloads = {workload("api")};
  manifest::GPUProfile gpu;
  manifest::GPUWorkloadClaimSpec first;
  first.Workload = "api";
  first.Priority = 1;
  manifest::GPUWorkloadClaimSpec second;
  // The same workload as the first claim, so both map to "gpu-claim:api". The priorities differ to
  // show which claim supplied which field.
  second.Workload = "api";
  second.Priority = 2;
  gpu.Claims = {first, second};
  m.GPU = gpu;
  reflexspec::Program program;
  program.Rules = {rule("r1", "migrate", "api")};
  VornExecutionProjection p = spine(m);
  // A reflex node already made by someone else keeps its kind, name and proof.
  Node earlier;
  earlier.ID = "reflex:r1";
  earlier.Kind = "reflex";
  earlier.Name = "earlier";
  earlier.Proof = Proof{"authored", "telemetry_contract", "Elsewhere"};
  // Has to run before the step, so that the step meets an existing "reflex:r1" instead of creating
  // it.
  appendProjectionNode(p, earlier);

  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  ASSERT_TRUE(status.ok()) << status.error().message();

  const Node* claim = projectionNodeByID(p, "gpu-claim:api");
  ASSERT_NE(claim, nullptr);
  // The later claim wins the summary, while the proof path checked next still points at the first
  // claim.
  EXPECT_EQ(claim->Summary, "priority=2");
  EXPECT_EQ(claim->Proof->SourcePath, "Manifest.GPU.Claims[0]");
  // Two claims on one workload must give one relationship, not two. The comparison adds 1 for a
  // match and 0 otherwise.
  size_t claims = 0;
  for (const Relationship& r : p.Relationships) claims += r.Kind == "claims";
  EXPECT_EQ(claims, 1u);

  const Node* reflex = projectionNodeByID(p, "reflex:r1");
  ASSERT_NE(reflex, nullptr);
  EXPECT_EQ(reflex->Name, "earlier");
  // The verb of rule r1, filled in on the existing node even though its name and proof are left
  // alone.
  EXPECT_EQ(reflex->Summary, "migrate");
  EXPECT_EQ(reflex->Proof, (Proof{"authored", "telemetry_contract", "Elsewhere"}));
}

// An unresolved gpu.profile binding is no error, unlike a claim whose preferred or acceptable
// profile is missing: the relationship falls back to the policy's own node.
TEST(EnrichWorkloadExecutionTopologyTest, BindingToAProfileThatIsNotThereStaysOnThePolicy) {
  manifest::Manifest m;
  m.Name = "v";
  m.Workloads = {workload("api")};
  // Entry 0 names a profile that does not exist. Entry 1 has the priority action with protection
  // switched off, so it must be constrained_by and not protected_by. Entry 2 has no words at all
  // and still gets a node and a relationship.
  m.Policies = std::vector<manifest::PolicyRule>{
      policy("placement", "GPU.Profile", "bind", {"api"}, {{"value", "h100"}}),
      policy("runtime", "cpu", "priority", {"api"}, {{"protect_from_reclaim", "false"}, {"priority", "7"}}),
      policy("", "", "", {"api"}),
  };
  reflexspec::Program program;
  VornExecutionProjection p = spine(m);
  const size_t nodesBefore = p.Nodes.size();
  const size_t relationshipsBefore = p.Relationships.size();
  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  ASSERT_TRUE(status.ok()) << status.error().message();
  // Names append the policy's value or, without one, its priority: "GPU.Profile=h100" and "cpu=7".
  // With every word blank the ID shrinks to "policy:2". No GPU execution resource is expected,
  // because this manifest has no GPU section.
  expectNodesFrom(p, nodesBefore,
                  {
                      {"policy:0:placement:gpu.profile:bind", "policy", "GPU.Profile=h100", "placement bind GPU.Profile",
                       kMP, kM, "Manifest.Policies[0]"},
                      {"policy:1:runtime:cpu:priority", "policy", "cpu=7", "runtime priority cpu", kMP, kM,
                       "Manifest.Policies[1]"},
                      {"policy:2", "policy", "", "", kMP, kM, "Manifest.Policies[2]"},
                  });
  // The first row ends on the policy node because no "gpu-profile:h100" exists. The IDs lower
  // "GPU.Profile", while the summaries keep it as written.
  expectRelationshipsFrom(
      p, relationshipsBefore,
      {
          {"relationship:workload-api:binds:policy-0-placement-gpu.profile-bind", "structural", "binds", "workload:api",
           "policy:0:placement:gpu.profile:bind",
           "workload binds through authored placement bind GPU.Profile relationship", kMP, kM,
           "Manifest.Policies[0].Workloads"},
          {"relationship:workload-api:constrained_by:policy-1-runtime-cpu-priority", "structural", "constrained_by",
           "workload:api", "policy:1:runtime:cpu:priority",
           "workload is constrained by authored runtime priority cpu policy", kMP, kM,
           "Manifest.Policies[1].Workloads"},
          {"relationship:workload-api:constrained_by:policy-2", "structural", "constrained_by", "workload:api",
           "policy:2", "workload is constrained by authored policy", kMP, kM, "Manifest.Policies[2].Workloads"},
      });
}

// Each table case starts from the same one-workload manifest, breaks one thing in it and expects
// one exact message. Null arguments are checked separately at the end.
TEST(EnrichWorkloadExecutionTopologyTest, ReportsMissingArgumentsAndReferences) {
  struct Case {
    std::string name;
    // Applied to a fresh manifest that already holds the workload "api".
    std::function<void(manifest::Manifest&)> edit;
    // True skips the spine, leaving a projection without any workload node.
    bool emptyProjection;
    std::string message;
  };
  // Gives the manifest a GPU section with the named profiles and the claim under test, placed
  // behind a blank one.
  auto gpuWith = [](manifest::Manifest& m, std::vector<std::string> profiles, manifest::GPUWorkloadClaimSpec claim) {
    manifest::GPUProfile gpu;
    for (auto& name : profiles) {
      manifest::GPUExecutionProfileSpec profile;
      profile.Name = name;
      gpu.Profiles.push_back(profile);
    }
    manifest::GPUWorkloadClaimSpec blank;
    // The blank claim shifts the tested one to index 1. A message that counted only usable claims
    // would say claim[0] and fail.
    gpu.Claims = {blank, claim};
    m.GPU = gpu;
  };
  const std::vector<Case> cases = {
      {"claim names no workload node",
       [&](manifest::Manifest& m) {
         manifest::GPUWorkloadClaimSpec claim;
         // The message quotes the derived node ID, so the space and capitals must come out as
         // "workload:ghost-worker".
         claim.Workload = "Ghost Worker";
         gpuWith(m, {}, claim);
       },
       false,
       R"(projection workload topology: GPU claim[1] references missing workload node "workload:ghost-worker")"},
      {"workload without its spine node", [](manifest::Manifest&) {}, true,
       R"(projection workload topology: workload node "workload:api" is missing)"},
      {"preferred profile missing",
       [&](manifest::Manifest& m) {
         manifest::GPUWorkloadClaimSpec claim;
         claim.Workload = "api";
         // Here the message gives the derived ID "gpu-profile:h100-sxm" rather than the authored
         // text.
         claim.PreferredProfile = "H100 SXM";
         gpuWith(m, {"l4"}, claim);
       },
       false,
       R"(projection workload topology: workload "api" preferred GPU profile node "gpu-profile:h100-sxm" is missing)"},
      {"acceptable profile missing",
       [&](manifest::Manifest& m) {
         manifest::GPUWorkloadClaimSpec claim;
         claim.Workload = "api";
         // "l4" matches the profile "L4" despite the case, so the lookup has to pass it and stop
         // at "a10".
         claim.AcceptableProfiles = {"l4", "a10"};
         gpuWith(m, {"L4"}, claim);
       },
       false,
       R"(projection workload topology: workload "api" acceptable GPU profile node "gpu-profile:a10" is missing)"},
      {"policy names no workload node",
       [](manifest::Manifest& m) {
         // The first policy is valid, so the message must say policy[1]. Within that policy the
         // blank name is skipped and "api" resolves, which leaves "Ghost" as the entry that fails.
         m.Policies = std::vector<manifest::PolicyRule>{policy("a", "b", "c", {"api"}),
                                                        policy("a", "b", "c", {" ", "api", "Ghost"})};
       },
       false, R"(projection workload topology: policy[1] references missing workload node "workload:ghost")"},
      {"blank workload name stops the lifecycle set",
       [](manifest::Manifest& m) { m.Workloads.push_back(workload(" ")); }, false,
       "projection workload topology: build workload lifecycle semantics: workload lifecycle: manifest workload has "
       "empty name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manifest::Manifest m;
    m.Name = "v";
    m.Workloads = {workload("api")};
    // Must precede the spine, which is built from a copy of the edited manifest.
    c.edit(m);
    reflexspec::Program program;
    VornExecutionProjection p;
    if (!c.emptyProjection) {
      manifest::Manifest spineManifest = m;
      // Resets the list to "api" alone, so a workload added by the edit, such as the blank one, is
      // seen only by the step under test and the error comes from there.
      spineManifest.Workloads = {workload("api")};
      p = spine(spineManifest);
    }
    auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
    ASSERT_FALSE(status.ok());
    // Exact text is compared, so the prefix, the index and the quoted ID are all part of the
    // contract.
    EXPECT_EQ(status.error().message(), c.message);
  }

  // One argument is null at a time while the other two point to empty objects, so each message
  // must name the argument that is really missing.
  manifest::Manifest m;
  reflexspec::Program program;
  VornExecutionProjection p;
  auto noProjection = EnrichWorkloadExecutionTopology(nullptr, &m, &program);
  ASSERT_FALSE(noProjection.ok());
  EXPECT_EQ(noProjection.error().message(), "projection workload topology: projection is nil");
  auto noManifest = EnrichWorkloadExecutionTopology(&p, nullptr, &program);
  ASSERT_FALSE(noManifest.ok());
  EXPECT_EQ(noManifest.error().message(), "projection workload topology: manifest is nil");
  auto noProgram = EnrichWorkloadExecutionTopology(&p, &m, nullptr);
  ASSERT_FALSE(noProgram.ok());
  EXPECT_EQ(noProgram.error().message(), "projection workload topology: reflex program is nil");
}

// Guards against lookups that scan a list once per workload. Each workload has its own claim,
// policy and rule, so such a scan would grow with the square of the count.
TEST(EnrichWorkloadExecutionTopologyTest, ThousandsOfWorkloadsRulesAndPoliciesStayLinear) {
  // With 4000 workloads the step must add 1 + 3 * 4000 + 1 = 12002 nodes and 5 * 4000 + 1 = 20001
  // relationships.
  constexpr int kCount = 4000;
  manifest::Manifest m;
  m.Name = "scale";
  manifest::GPUProfile gpu;
  manifest::GPUExecutionProfileSpec profile;
  profile.Name = "l4";
  gpu.Profiles = {profile};
  // An empty spec is enough to add one shares_with relationship per claim, which is one of the
  // five per workload.
  gpu.Sharing = manifest::GPUSharingSpec{};
  // Creates the empty list first, because the loop appends through the arrow operator and needs a
  // value there.
  m.Policies.emplace();
  reflexspec::Program program;
  for (int i = 0; i < kCount; ++i) {
    std::string name = "w" + std::to_string(i);
    m.Workloads.push_back(workload(name));
    manifest::GPUWorkloadClaimSpec claim;
    claim.Workload = name;
    claim.PreferredProfile = "l4";
    gpu.Claims.push_back(claim);
    // Each policy names a single workload, so it contributes one node and one tie to the expected
    // totals.
    m.Policies->push_back(policy("placement", "zone", "require", {name}));
    program.Rules.push_back(rule("r" + std::to_string(i), "migrate", name));
  }
  // Assigned after the loop, since the copy would otherwise hold none of the claims.
  m.GPU = gpu;
  VornExecutionProjection p = spine(m);
  const size_t nodesBefore = p.Nodes.size();
  const size_t relationshipsBefore = p.Relationships.size();

  // The clock starts after the spine is built, so only the step itself is measured. A steady clock
  // is not affected by changes to the system time.
  auto start = std::chrono::steady_clock::now();
  auto status = EnrichWorkloadExecutionTopology(&p, &m, &program);
  // Read before the assertions, to keep their cost out of the measurement.
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(status.ok()) << status.error().message();
  // profile, claims, policies, GPU execution node, reflexes
  EXPECT_EQ(p.Nodes.size() - nodesBefore, 1u + 3u * kCount + 1u);
  // claims, shares-with, prefers, policy ties, Vorn to GPU execution, acts-on
  EXPECT_EQ(p.Relationships.size() - relationshipsBefore, 5u * kCount + 1u);
  // A scan per workload would take minutes here; generous enough for sanitizer builds.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

// Checks that missing or blank parts vanish together with their label and separator, so no summary
// starts with a stray comma or shows an empty "mode=".
TEST(WorkloadTopologyTextTest, SummariesJoinOnlyAuthoredParts) {
  // Entries are trimmed before the emptiness test, so " \t" is dropped and " a " comes back as
  // "a", in the original order.
  EXPECT_EQ(nonEmptyProjectionStrings({" a ", "", " \t", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(policySummary(" placement ", " gpu.profile ", " bind "), "placement bind gpu.profile");
  EXPECT_EQ(policySummary("", "gpu", ""), "gpu");
  EXPECT_EQ(policySummary(" ", " ", " "), "");

  manifest::GPUExecutionProfileSpec profile;
  // A default profile has no authored part, so the result is empty.
  EXPECT_EQ(gpuProfileSummary(profile), "");
  profile.Mode = "full";
  profile.CostTier = "low";
  // Memory is not part of the summary, so setting it must change nothing. The model is unset as
  // well, so the text starts directly with the mode.
  profile.MemoryGB = 80;
  EXPECT_EQ(gpuProfileSummary(profile), "mode=full, cost=low");

  manifest::GPUWorkloadClaimSpec claim;
  // Neither priority nor reclaimable shows up by default: a claim that never set them must not
  // read as "priority=0, reclaimable=false".
  EXPECT_EQ(gpuClaimSummary(claim), "");
  // A negative priority counts as authored and is printed with its sign.
  claim.Priority = -3;
  claim.Reclaimable = true;
  // A blank continuity label is left out, and the "tier" label is ignored because it is not one
  // the summary uses.
  claim.Labels = {{"continuity", " "}, {"tier", "gold"}};
  EXPECT_EQ(gpuClaimSummary(claim), "priority=-3, reclaimable=true");

  dsl::WorkloadLifecycleRule r;
  // With no scope set, the verb and reason checked next must join with one middle dot and no
  // leading separator.
  EXPECT_EQ(reflexSummary(r), "");
  r.AuthoredVerb = "clone";
  r.Reason = "burst";
  EXPECT_EQ(reflexSummary(r), "clone · burst");
}

TEST(WorkloadTopologyTextTest, PolicyRelationshipKindsNamesAndSummaries) {
  struct Case {
    std::string action;
    std::map<std::string, std::string> params;
    std::string kind;
  };
  // Actions are trimmed, compared without case and accepted with a hyphen or an underscore. The
  // whole word must match, so "bind-ish" falls through to constrained_by. For priority, the
  // protect flag decides: " True " counts, "yes" does not.
  const std::vector<Case> kinds = {
      {" Bind ", {}, "binds"},
      {"avoid", {}, "isolated_from"},
      {"anti-affinity", {}, "isolated_from"},
      {"ANTI_AFFINITY", {}, "isolated_from"},
      {"require", {}, "depends_on"},
      {"affinity", {}, "depends_on"},
      {"fair-share", {}, "shares_with"},
      {"fair_share", {}, "shares_with"},
      {"priority", {{"protect_from_reclaim", " True "}}, "protected_by"},
      {"priority", {{"protect_from_reclaim", "yes"}}, "constrained_by"},
      {"priority", {}, "constrained_by"},
      {"bind-ish", {}, "constrained_by"},
      {"", {}, "constrained_by"},
  };
  for (const Case& c : kinds) {
    // The action is printed on failure because several rows share the same expected kind.
    EXPECT_EQ(workloadPolicyRelationshipKind(c.action, c.params), c.kind) << c.action;
  }

  struct SummaryCase {
    std::string kind;
    std::string policyKind, target, action;
    std::string want;
  };
  // The kind picks the fixed phrase and the non-blank policy words fill it in the order kind,
  // target, action. For shares_with those words close the sentence, while constrained_by ends in
  // "policy" rather than "relationship".
  const std::vector<SummaryCase> summaries = {
      {"binds", "placement", "gpu", "bind", "workload binds through authored placement bind gpu relationship"},
      {"depends_on", "", "", "require", "workload depends on authored require relationship"},
      {"shares_with", "gpu", "", "fair-share", "workload participates in authored shared execution through gpu fair-share"},
      {"protected_by", "priority", "", "priority", "workload is protected through authored priority priority relationship"},
      {"isolated_from", "", "zone-a", "avoid", "workload is isolated through authored avoid zone-a relationship"},
      {"constrained_by", "quota", "cpu", "limit", "workload is constrained by authored quota limit cpu policy"},
      {"constrained_by", " ", "", "", "workload is constrained by authored policy"},
      // Blank policy words still give the fixed phrase around nothing.
      {"binds", "", "", "", "workload binds through authored  relationship"},
  };
  for (const SummaryCase& c : summaries) {
    EXPECT_EQ(workloadPolicyRelationshipSummary(c.kind, c.policyKind, c.target, c.action), c.want) << c.want;
  }

  struct NameCase {
    std::string target, action;
    std::map<std::string, std::string> params;
    std::string want;
  };
  // Special names come first: fair-share puts its value in front, giving "3 fair-share", graceful
  // reclaim ignores its value, and overcommit is recognised by target with or without the "gpu."
  // prefix. Otherwise the name is the target plus "=" and the value, or the priority if there is
  // no value. With both set, as for zone, the value "a" wins over 9.
  const std::vector<NameCase> names = {
      {"gpu", "fair-share", {{"value", " 3 "}}, "3 fair-share"},
      {"gpu", "Fair_Share", {}, "fair-share"},
      {"gpu", "graceful-reclaim", {{"value", "x"}}, "graceful reclaim"},
      {"gpu", "graceful_reclaim", {}, "graceful reclaim"},
      {" GPU.Overcommit ", "limit", {{"value", "2"}}, "GPU overcommit"},
      {"overcommit", "", {}, "GPU overcommit"},
      {" zone ", "require", {{"value", " a "}, {"priority", "9"}}, "zone=a"},
      {"zone", "require", {{"priority", " 9 "}}, "zone=9"},
      {"zone", "require", {}, "zone"},
      {" ", "require", {{"value", "a"}}, "=a"},
      {"", "", {}, ""},
  };
  for (const NameCase& c : names) {
    // Target and action are printed together, since several rows differ in only one of them.
    EXPECT_EQ(policyParticipantName(c.target, c.action, c.params), c.want) << c.target << "/" << c.action;
  }
}

}  // namespace
}  // namespace vorn::projection
