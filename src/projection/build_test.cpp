/*
 * Tests the parts beneath the full build: the spine made from a manifest alone, the objective
 * nodes, the refusal of absent inputs, and the helpers that write IDs and source paths and link
 * relationships to nodes. BuildVornSemanticSpine trims the manifest's texts, skips blank ones and
 * appends nodes with their relationships, which the tests read as a listing and then by index.
 * Those indexes follow the append order, so a value added to fullManifest shifts the ones after
 * it.
 */
#include "projection/build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projection/enrich.h"
#include "projection/integrity.h"
#include "projection/listing.h"

namespace vorn::projection {
namespace {

manifest::ManifestWorkload workload(std::string name, manifest::WorkloadKind kind) {
  manifest::ManifestWorkload w;
  w.Name = std::move(name);
  w.Kind = kind;
  return w;
}

// Several texts carry outer spaces that must be gone from the result: "  Edge Inference " has to
// give the name "Edge Inference" and the ID vorn:edge-inference.
manifest::Manifest fullManifest() {
  manifest::Manifest m;
  m.Name = "  Edge Inference ";
  m.Intent = " serve inference ";
  m.Zone = " zone-a ";
  m.Role = " inference edge ";
  // The slash stays in the node's name but turns into a dash in its ID, lineage:edge-lineage.
  m.Lineage = " edge/lineage ";
  m.Continuity = " make_before_break ";
  manifest::ObjectiveSpec objectives;
  objectives.Availability.Minimum = "99.9";
  objectives.Latency.InferenceP99 = " 40ms ";
  objectives.Latency.EmbeddingP99 = "   ";  // blank: no node
  objectives.Economics.MinimumGPURoi = "1.5";
  objectives.Economics.MaximumCostPerRequest = "0.002";
  objectives.Utilization.MinimumGPUUtilization = "60";
  // Separate from m.Continuity above: this one gives objective:continuity.mode with the summary
  // "mbb", the other gives continuity:make_before_break.
  objectives.Continuity.Mode = "mbb";
  objectives.Recovery.CheckpointRestore = "true";
  m.Objectives = objectives;
  m.Workloads = {workload("api", manifest::WorkloadKind::Container), workload("  ", manifest::WorkloadKind::VM),
                 workload(" Inference Engine ", manifest::WorkloadKind::Process)};
  return m;
}

TEST(SemanticSpineTest, ProjectsIdentityObjectivesAndWorkloadsInOrder) {
  manifest::Manifest m = fullManifest();
  auto built = BuildVornSemanticSpine(&m);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const VornExecutionProjection& p = *built;
  // Name, intent, zone, role, lineage and continuity, trimmed. The zone is found only here, since
  // it gets no node in the listing.
  EXPECT_EQ(p.Vorn, (ProjectionVorn{"Edge Inference", "serve inference", "zone-a", "inference edge", "edge/lineage",
                                    "make_before_break"}));
  // IDs lower the text and turn spaces and slashes into dashes, while dots and underscores stay,
  // as in availability.minimum and make_before_break. Inside a relationship ID the colon of each
  // end becomes a dash too: workload:api and vorn:edge-inference give
  // workload-api:participates-in:vorn-edge-inference.
  EXPECT_EQ(projectionListing(p),
            "node vorn:edge-inference vorn\n"
            "node intent:serve-inference intent\n"
            "node objective:availability.minimum objective\n"
            "node objective:latency.inference-p99 objective\n"
            "node objective:economics.minimum-gpu-roi objective\n"
            "node objective:economics.maximum-cost-per-request objective\n"
            "node objective:utilization.minimum-gpu-utilization objective\n"
            "node objective:continuity.mode objective\n"
            "node objective:recovery.checkpoint-restore objective\n"
            "node lineage:edge-lineage lineage\n"
            "node continuity:make_before_break continuity_state\n"
            "node workload:api workload\n"
            "node workload:inference-engine workload\n"
            "relationship relationship:vorn-edge-inference:preserves:intent-serve-inference\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-availability.minimum\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-latency.inference-p99\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-economics.minimum-gpu-roi\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-economics.maximum-cost-per-request\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-utilization.minimum-gpu-utilization\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-continuity.mode\n"
            "relationship relationship:vorn-edge-inference:preserves:objective-recovery.checkpoint-restore\n"
            "relationship relationship:vorn-edge-inference:preserves-lineage:lineage-edge-lineage\n"
            "relationship relationship:vorn-edge-inference:constrained-by:continuity-make_before_break\n"
            "relationship relationship:workload-api:participates-in:vorn-edge-inference\n"
            "relationship relationship:workload-inference-engine:participates-in:vorn-edge-inference\n");
  EXPECT_EQ(p.SemanticOrder.size(), p.Nodes.size());
  EXPECT_TRUE(ValidateCrossPerspectiveIntegrity(&p).ok());

  const Proof manifestProof{"manifest_projected", "manifest", ""};
  // Checks the node at position i of the listing above. Semantics must be empty because the spine
  // sets none; the Vorn node gets its manifest, program and lifecycle fields only in the full
  // build.
  auto expectNode = [&](size_t i, const std::string& name, const std::string& summary, const std::string& source) {
    Proof want = manifestProof;
    want.SourcePath = source;
    EXPECT_EQ(p.Nodes[i].Name, name) << i;
    EXPECT_EQ(p.Nodes[i].Summary, summary) << i;
    EXPECT_EQ(p.Nodes[i].Proof, want) << i;
    EXPECT_TRUE(p.Nodes[i].Semantics.empty()) << i;
  };
  expectNode(0, "Edge Inference", "inference edge", "Manifest.Name");
  expectNode(1, "serve inference", "authored Vorn execution intent", "Manifest.Intent");
  expectNode(2, "availability", "99.9", "Manifest.Objectives.Availability.Minimum");
  expectNode(3, "inference latency p99", "40ms", "Manifest.Objectives.Latency.InferenceP99");
  // Index 4 directly follows the inference latency because the blank embedding latency took no
  // place.
  expectNode(4, "minimum GPU ROI", "1.5", "Manifest.Objectives.Economics.MinimumGPURoi");
  expectNode(5, "maximum cost per request", "0.002", "Manifest.Objectives.Economics.MaximumCostPerRequest");
  expectNode(6, "minimum GPU utilization", "60", "Manifest.Objectives.Utilization.MinimumGPUUtilization");
  expectNode(7, "continuity", "mbb", "Manifest.Objectives.Continuity.Mode");
  expectNode(8, "checkpoint restore", "true", "Manifest.Objectives.Recovery.CheckpointRestore");
  expectNode(9, "edge/lineage", "Vorn continuity lineage", "Manifest.Lineage");
  expectNode(10, "make_before_break", "authored Vorn continuity mode", "Manifest.Continuity");
  expectNode(11, "api", "container", "Manifest.Workloads[0]");
  // The workload passed over for its blank name still counts in the position.
  expectNode(12, "Inference Engine", "process", "Manifest.Workloads[2]");

  struct Want {
    std::string relationshipClass, kind, from, to, summary, source;
  };
  const Want wants[] = {
      {"structural", "preserves", "vorn:edge-inference", "intent:serve-inference",
       "Vorn execution preserves its authored intent", "Manifest.Intent"},
      {"structural", "preserves", "vorn:edge-inference", "objective:availability.minimum",
       "Vorn execution preserves authored objective", "Manifest.Objectives.Availability.Minimum"},
  };
  for (size_t i = 0; i < 2; ++i) {
    const Relationship& r = p.Relationships[i];
    EXPECT_EQ(r.Class, wants[i].relationshipClass);
    EXPECT_EQ(r.Kind, wants[i].kind);
    EXPECT_EQ(r.From, wants[i].from);
    EXPECT_EQ(r.To, wants[i].to);
    EXPECT_EQ(r.Summary, wants[i].summary);
    EXPECT_EQ(r.Proof, (Proof{"manifest_projected", "manifest", wants[i].source}));
  }
  // One intent (0) and seven objectives (1 to 7) come first, so the lineage is at 8. Continuity
  // follows at 9, and the two named workloads take 10 and 11.
  const Relationship& lineage = p.Relationships[8];
  EXPECT_EQ(lineage.Class, "continuity");
  EXPECT_EQ(lineage.Kind, "preserves_lineage");
  EXPECT_EQ(lineage.Summary, "Vorn execution remains attached to authored lineage");
  const Relationship& continuity = p.Relationships[9];
  EXPECT_EQ(continuity.Class, "continuity");
  EXPECT_EQ(continuity.Kind, "constrained_by");
  EXPECT_EQ(continuity.Summary, "Vorn adaptation is bounded by authored continuity");
  EXPECT_EQ(continuity.Proof->SourcePath, "Manifest.Continuity");
  const Relationship& engine = p.Relationships[11];
  EXPECT_EQ(engine.Class, "structural");
  EXPECT_EQ(engine.Kind, "participates_in");
  // Participation runs from the workload to the Vorn, the reverse of the intent and objective
  // relationships, which start at the Vorn.
  EXPECT_EQ(engine.From, "workload:inference-engine");
  EXPECT_EQ(engine.Summary, "workload participates in the authored Vorn");
  EXPECT_EQ(engine.Proof->SourcePath, "Manifest.Workloads[2]");
}

TEST(SemanticSpineTest, BareManifestGivesTheVornAndItsWorkloadsOnly) {
  manifest::Manifest m;
  m.Name = "v";
  m.Workloads = {workload("a", manifest::WorkloadKind::Unspecified)};
  auto built = BuildVornSemanticSpine(&m);
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(projectionListing(*built),
            "node vorn:v vorn\n"
            "node workload:a workload\n"
            "relationship relationship:workload-a:participates-in:vorn-v\n");
  EXPECT_EQ(built->Nodes[0].Summary, "");  // no role authored
  EXPECT_EQ(built->Nodes[1].Summary, "");  // no kind authored
}

// The spine neither merges nor refuses a repeated ID; the integrity check does the refusing. Code
// that uses the spine alone has to run that check to notice duplicates.
TEST(SemanticSpineTest, WorkloadsWithOneIdentifierAreBothAppended) {
  manifest::Manifest m;
  m.Name = "v";
  m.Workloads = {workload("Inference Engine", manifest::WorkloadKind::Process),
                 workload("inference-engine", manifest::WorkloadKind::Process)};
  auto built = BuildVornSemanticSpine(&m);
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built->Nodes.size(), 3u);
  auto status = ValidateCrossPerspectiveIntegrity(&*built);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(),
            "projection cross-perspective integrity: duplicate node ID \"workload:inference-engine\"");
}

TEST(SemanticSpineTest, RejectsMissingManifestOrName) {
  auto missing = BuildVornSemanticSpine(nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "projection: manifest is nil");
  manifest::Manifest m;
  m.Name = " \t ";
  auto blank = BuildVornSemanticSpine(&m);
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error().message(), "projection: manifest vorn name is empty");
}

TEST(ObjectiveNodesTest, OnlyAuthoredObjectivesBecomeNodes) {
  VornExecutionProjection p;
  manifest::ObjectiveSpec objectives;
  appendManifestObjectiveNodes(p, "vorn:v", objectives);
  // Default objectives are blank, so nothing is appended and the projection still equals a fresh
  // one.
  EXPECT_EQ(p, VornExecutionProjection{});
  objectives.Recovery.CheckpointRestore = "yes";
  appendManifestObjectiveNodes(p, "vorn:v", objectives);
  // The relationship starts at vorn:v although p has no such node: the ID is taken as given, and
  // adding the Vorn node is left to the caller.
  EXPECT_EQ(projectionListing(p),
            "node objective:recovery.checkpoint-restore objective\n"
            "relationship relationship:vorn-v:preserves:objective-recovery.checkpoint-restore\n");
}

// Each row supplies one more input than the row before, so the messages show the order of the
// checks: manifest, program, lifecycle. The last row has them all, and its unnamed manifest fails
// in the spine step, as the nested prefix shows.
TEST(BuildProjectionTest, RejectsMissingInputsInOrder) {
  manifest::Manifest m;
  reflexspec::Program program;
  dsl::VornLifecycleSemantics lifecycle;
  struct Case {
    const manifest::Manifest* manifest;
    const reflexspec::Program* program;
    const dsl::VornLifecycleSemantics* lifecycle;
    std::string want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "projection build: manifest is nil"},
      {&m, nullptr, nullptr, "projection build: reflex program is nil"},
      {&m, &program, nullptr, "projection build: vorn lifecycle semantics is nil"},
      {&m, &program, &lifecycle, "projection build: vorn semantic spine: projection: manifest vorn name is empty"},
  };
  for (const auto& c : cases) {
    auto built = BuildVornExecutionProjection(c.manifest, c.program, c.lifecycle);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().message(), c.want);
  }
}

// assignProjectionRelationshipID gets ends that are already IDs and must write the same text as
// the general projectionID. Every pairing is tried: 8 sources, 8 targets and 4 words make 256
// comparisons.
TEST(RelationshipIDTest, BetweenMadeIdentifiersItMatchesTheWholePath) {
  // The first text of each entry is the kind, the rest are its parts. Blanks, control characters,
  // slashes, colons, repeated dashes and letters outside ASCII are the inputs on which two ways of
  // normalising could differ.
  const std::vector<std::vector<std::string>> ends = {
      {"workload", "Inference Engine"}, {"policy", "0", "gpu.profile", "  ", "bind"},
      {"workload", "a-\v-b", "//", "x::/y"}, {"workload", "a\rb"}, {"reflex", "\u00dcn\u00efcode Rule"},
      {"workload", " ", "\t"}, {" ", "x"}, {"observable", "---"},
  };
  // Declared outside the loops, so each call writes over the previous text; characters left from a
  // longer ID would fail the comparison.
  std::string id;
  for (const auto& from : ends) {
    for (const auto& to : ends) {
      const std::string fromID = projectionIDFromParts(from[0], {from.begin() + 1, from.end()});
      const std::string toID = projectionIDFromParts(to[0], {to.begin() + 1, to.end()});
      for (std::string_view word : {"claims", "Shares With", "", " - "}) {
        assignProjectionRelationshipID(id, fromID, word, toID);
        EXPECT_EQ(id, projectionID("relationship", {fromID, word, toID})) << fromID << " " << word << " " << toID;
      }
    }
  }
}

TEST(SourcePathTest, WritesTheIndexOrKeyAndTailExactly) {
  struct Case {
    std::string made;
    std::string want;
  };
  // 9 and 10 lie on either side of the step from one digit to two. The tail is joined right behind
  // the bracket, so a caller brings its own dot, and an empty key still gets brackets: L[].
  const Case cases[] = {
      {indexedSourcePath("Manifest.Workloads", 0), "Manifest.Workloads[0]"},
      {indexedSourcePath("Manifest.Workloads", 9), "Manifest.Workloads[9]"},
      {indexedSourcePath("Manifest.Workloads", 10), "Manifest.Workloads[10]"},
      {indexedSourcePath("Manifest.Policies", 12345, ".Workloads"), "Manifest.Policies[12345].Workloads"},
      {keyedSourcePath("ReflexProgram.Rules", "m1"), "ReflexProgram.Rules[m1]"},
      {keyedSourcePath("Manifest.GPU.Claims", "api", ".PreferredProfile"), "Manifest.GPU.Claims[api].PreferredProfile"},
      {keyedSourcePath("L", ""), "L[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, c.want);
}

TEST(SettleProjectionElementsTest, LaterAppendsStillLinkTheirEnds) {
  VornExecutionProjection p;
  // Goes in before either of its nodes exists, so its ends can only be matched later, by
  // resolveProjectionElementIDs.
  appendProjectionRelationship(p, Relationship{"relationship:a:b", "structural", "binds", "node:a", "node:b", "", {}});
  Node a;
  a.ID = "node:a";
  a.Name = "a";
  appendProjectionNode(p, a);
  settleProjectionElements(p);
  // No spare capacity is left, so the next node makes the vector reallocate. A pointer or
  // reference into Nodes must not be kept across that append.
  EXPECT_EQ(p.Nodes.capacity(), p.Nodes.size());
  Node b;
  b.ID = "node:b";
  b.Name = "b";
  appendProjectionNode(p, b);
  appendProjectionRelationship(p, Relationship{"relationship:b:a", "structural", "binds", "node:b", "node:a", "", {}});
  // Runs after the last append, once both ends exist. node:a is at position 0 and node:b at 1, so
  // the first relationship reads 0 to 1 and the second 1 to 0.
  resolveProjectionElementIDs(p);
  ASSERT_EQ(p.Relationships.size(), 2u);
  EXPECT_EQ(p.Relationships[0].FromID, 0u);
  EXPECT_EQ(p.Relationships[0].ToID, 1u);
  EXPECT_EQ(p.Relationships[1].FromID, 1u);
  EXPECT_EQ(p.Relationships[1].ToID, 0u);
  EXPECT_EQ(p.Nodes[1].Name, "b");
  EXPECT_EQ(p.Relationships[1].ID, "relationship:b:a");

  // A copy cuts its texts apart from the original, and both keep theirs.
  VornExecutionProjection copy = p;
  Node c;
  c.ID = "node:c";
  appendProjectionNode(copy, c);
  EXPECT_EQ(copy.Nodes.size(), 3u);
  EXPECT_EQ(p.Nodes.size(), 2u);
  EXPECT_EQ(copy.Nodes[2].ID, "node:c");
  // The order holds node IDs, not names, as they were appended; node:c, added to the copy, must
  // not show up here.
  EXPECT_EQ(p.SemanticOrder, (std::vector<base::SharedText>{"node:a", "node:b"}));
}

}  // namespace
}  // namespace vorn::projection
