/*
 * Checks the relationships text mostly by exact comparison. Small hand-made models go through the
 * whole render, through the tree writer alone or through the two lookups, and the results are
 * compared with text or values spelled out here. The fixed wording is repeated as constants
 * instead of being read from the renderer, so a changed word or blank line there makes a test
 * fail. The model helper builds a single stage; tests that need no stage, a second stage or a
 * reference without a structure edit the model before rendering it.
 */
#include "presentation/relationships/relationships_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/relationships/relationships_test_support.h"

namespace vorn::presentation {
namespace {

using reltest::lines;
using reltest::modelOf;
using reltest::node;
using reltest::rel;
using reltest::render;

// The renderer has a constant of the same name, but both sit in unnamed namespaces of separate
// source files and do not clash.
const std::string kConnectedExecution = lines({
    "CONNECTED EXECUTION",
    "  Execution is continuous; relationships describe how living execution",
    "  holds itself together, not static topology.",
    "",
    "  This lens enters the authored relationships through which workload",
    "  execution, realization, policy, evidence, continuity, and proof remain",
    "  connected as the Vorn changes underneath them.",
    "",
    "  Identity is not deployment metadata; it anchors policy, reflex behavior,",
    "  evidence, and continuity as realization changes.",
    "",
    "  Workload relationships remain inside Vorn life; they do not form an",
    "  independent subsystem.",
});

// The first entry is the bare rail that separates the tail from the last subject or value line, so
// an expected tree body must not end with a rail of its own.
const std::string kTreeTail = lines({
    "      │",
    "      ├── POLICY-BOUNDED CHANGE",
    "      │     Reflex behavior drives authored execution response",
    "      │     policy and protection relationships bound permitted change",
    "      │     realization may change without redefining execution",
    "      │",
    "      └── CONTINUITY RELATIONSHIPS",
    "            identity, lineage, readiness, protection, and closure",
    "            remain attached where canonical relationships carry them",
    "                       │",
    "                       ▼",
    "             SAME AUTHORED EXECUTION",
});

// The empty first entry is the blank line above the closing paragraph.
const std::string kClosing = lines({
    "",
    "  These relationships do not describe infrastructure around the Vorn.",
    "  They describe how this Vorn's execution remains connected while its",
    "  realization, evidence, and lifecycle continue to change.",
});

// The first newline ends in an empty line, because the text before it already closed its last
// line. The value is written out here, so the tests also pin the connector the renderer uses.
const std::string kConnector = "\n        ↓\n\n";

// Covers the three refusals and their exact messages. The model has one empty stage, which does
// not matter, as a refused render never reads it.
TEST(RenderRelationshipsText, RefusesMissingInputModelAndOtherKinds) {
  const Model model = modelOf("demo", {});
  struct Case {
    const char* name;
    // When false, a null pointer is passed and the other fields of the case play no part.
    bool withInput;
    const Model* model;
    RenderKind kind;
    const char* want;
  };
  // The second case breaks two rules at once, a null model and a wrong kind, and expects the model
  // message. That pins the order of the checks.
  const Case cases[] = {
      {"no input", false, &model, RenderKind::Relationships, "presentation relationships render: input is nil"},
      {"no model before a wrong kind", true, nullptr, RenderKind::Semantic,
       "presentation relationships render: model is nil"},
      {"another kind", true, &model, RenderKind::Semantic,
       "presentation relationships render: render kind \"semantic\" is not relationships"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderInput input;
    input.Kind = c.kind;
    input.Model = c.model;
    base::Result<std::string> text = RenderRelationshipsText(c.withInput ? &input : nullptr);
    // Must stop here on failure, because the next line reads an error that a successful result
    // does not have.
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message(), c.want);
  }
}

// Three ways to have no relationships: no stages at all, a stage without a usable relationship,
// and an empty stage. In each the text ends with the note, without sections or closing paragraph.
TEST(RenderRelationshipsText, WithoutRelationshipsOnlyTheFrame) {
  const std::string none = "\n  No authoritative execution relationships were selected by this traversal.\n";
  Model withoutStages = modelOf("demo", {});
  // The helper adds one stage even for an empty list, so it has to be cleared to get a model
  // without stages.
  withoutStages.Stages.clear();
  Model nodesOnly = modelOf(" demo ", {node("workload:api", "api", "workload")});
  // A relationship reference needs a structure to count.
  Reference bare = rel("binds", "workload:api", "workload:api");
  // Takes away the kind and both ends while the identifier stays, so the reference is skipped for
  // its missing structure and not for a blank identifier.
  bare.editStructure().reset();
  nodesOnly.Stages[0].References.push_back(bare);

  // The padded label " demo " of the second model must come out as "demo", the same as the first.
  EXPECT_EQ(render(withoutStages), "VORN LIFE · RELATIONSHIPS\ndemo\n\n" + kConnectedExecution + none);
  EXPECT_EQ(render(nodesOnly), "VORN LIFE · RELATIONSHIPS\ndemo\n\n" + kConnectedExecution + none);
  // A blank label drops its line but keeps the blank line after the heading.
  EXPECT_EQ(render(modelOf("  ", {})), "VORN LIFE · RELATIONSHIPS\n\n" + kConnectedExecution + none);
}

// One small Vorn through every section the frame writes for it.
TEST(RenderRelationshipsText, WholeTextOfASmallVorn) {
  // Several relationships are here to be left out. The one to node:missing has no known target, so
  // no line mentions it, and "prefers" is not among the kinds shown for a resource. The policy
  // starts a relationship but is neither workload nor resource, so it is a subject under the
  // bounds and not in the tree.
  const Model model = modelOf(
      "demo", {node("vorn:demo", "demo", "vorn"), node("workload:api", "api", "workload"),
               node("workload:worker", "worker", "workload"), node("gpu-profile:h100", "h100", "gpu_profile"),
               node("resource:gpu", "GPU execution", "resource"), node("policy:gold", "tier=gold", "policy"),
               node("gpu-claim:api", "API", "gpu_claim"),
               rel("binds", "workload:api", "gpu-profile:h100"), rel("claims", "workload:api", "gpu-claim:api"),
               rel("participates_in", "workload:api", "vorn:demo"),
               rel("claims", "workload:worker", "gpu-claim:api"),
               rel("protected_by", "resource:gpu", "policy:gold"), rel("prefers", "resource:gpu", "gpu-profile:h100"),
               rel("depends_on", "policy:gold", "resource:gpu"), rel("protected_by", "workload:api", "policy:gold"),
               rel("depends_on", "workload:api", "node:missing")});
  // In the tree the worker has no value lines, since its one relationship is a claim and claims
  // have no row there. The workload section does print that claim, while for api, which also binds
  // h100, the claim is not listed. The closing follows the bounds directly because the sections
  // between them find nothing to write in this model.
  const std::string want =
      "VORN LIFE · RELATIONSHIPS\ndemo\n\n" + kConnectedExecution + kConnector +
      lines({
          "RELATIONSHIPS AT A GLANCE",
          "",
          "  LIVING VORN EXECUTION",
          "      │",
          "      ▼",
          "  demo",
          "      │",
          "      ├── WORKLOAD RELATIONSHIPS",
          "      │   workload life remains inside Vorn life",
          "      │",
          "      │   api",
          "      │     binding: h100",
          "      │     protected by: tier=gold",
          "      │",
          "      │   worker",
          "      │",
          "      ├── REALIZATION RELATIONSHIPS",
          "      │",
          "      │   GPU execution",
          "      │     protected by: tier=gold",
      }) +
      kTreeTail + kConnector +
      lines({
          "WORKLOAD EXECUTION RELATIONSHIPS",
          "  Workload execution remains inside Vorn life. Each workload participates through the",
          "  binding, protection, dependency, continuity, and realization relationships it actually",
          "  carries.",
          "",
          "  api",
          "    → participates in demo",
          "    → binds to h100",
          "    → is protected by tier=gold",
          "",
          "  worker",
          "    → claims API",
          "",
          "  Workload execution participates in realization through binding,",
          "  protection, reclaim posture, fabric requirements, dependencies, and",
          "  continuity relationships.",
      }) +
      kConnector +
      lines({
          "PROTECTION + REALIZATION BOUNDS",
          "  Execution may change realization, but realization remains shaped by authored binding,",
          "  protection, sharing, isolation, dependency, locality, and continuity relationships.",
          "",
          "  GPU execution",
          "    → is protected by tier=gold",
          "",
          "  tier=gold",
          "    → depends on GPU execution",
          "",
          "  These realization relationships are continuously evaluated through",
          "  execution evidence, healthy baselines, and named drift.",
      }) +
      kClosing;
  EXPECT_EQ(render(model), want);
}

TEST(RenderRelationshipsText, WithoutSubjectsTheTreeIsLeftOut) {
  // A resource with only kinds outside the seven, a policy, and a workload whose target is unknown.
  const Model model = modelOf(
      "demo", {node("resource:gpu", "GPU execution", "resource"), node("gpu-profile:h100", "h100", "gpu_profile"),
               node("policy:p", "p", "policy"), node("workload:api", "api", "workload"),
               rel("prefers", "resource:gpu", "gpu-profile:h100"), rel("Binds", "resource:gpu", "gpu-profile:h100"),
               rel("binds", "workload:api", "node:missing"), rel("accepts", "policy:p", "gpu-profile:h100")});
  // Kinds are matched with their case: "Binds" is not "binds", so it does not make the resource a
  // subject of the tree.
  const std::string text = render(model);
  // One string runs from the end of the opening to the bounds heading, which proves that nothing
  // was written between them and that the bounds appear even here.
  EXPECT_TRUE(base::contains(text, "  independent subsystem.\n" + kConnector + "PROTECTION + REALIZATION BOUNDS\n"))
      << text;
  EXPECT_FALSE(base::contains(text, "AT A GLANCE"));
  EXPECT_FALSE(base::contains(text, "WORKLOAD EXECUTION RELATIONSHIPS"));
  // Ties the end of the bounds section to the closing paragraph, so a section written between them
  // would fail the test.
  EXPECT_TRUE(base::endsWith(text, "  execution evidence, healthy baselines, and named drift.\n" + kClosing)) << text;
}

// Calls the tree writer alone. The cases vary the label, the kinds and the From nodes, which
// together decide whether there is a tree, which branches it has and which rows a subject gets.
TEST(RenderRelationshipContinuityOverview, SubjectsAndValueLines) {
  struct Case {
    const char* name;
    std::string vornLabel;
    std::vector<Reference> references;
    std::string want;  // the tree's lines between its opening and its fixed tail; empty when no tree
  };
  // Shared by the cases, so a case differs from the others just in its label and relationships. An
  // identifier absent here, such as node:none, is an unknown end.
  std::vector<Reference> nodes = {node("workload:api", "api", "workload"), node("resource:gpu", "gpu", "resource"),
                                  node("policy:p", "p", "policy"), node("profile:h", "h", "gpu_profile"),
                                  node("claim:c", "c", "gpu_claim")};
  // Works on a copy, so the relationships of one case do not reach the next.
  auto with = [&](std::vector<Reference> relationships) {
    std::vector<Reference> all = nodes;
    all.insert(all.end(), relationships.begin(), relationships.end());
    return all;
  };
  // In the third case the relationships arrive as readiness, lineage, constrained, protected and
  // binds, and are expected as binding, protected by, constrained by, lineage and readiness: the
  // order of the row table. The padded kind " requires_readiness " must still find its row.
  const Case cases[] = {
      {"no Vorn label goes straight to the first branch", "",
       with({rel("claims", "workload:api", "claim:c")}),
       lines({"  LIVING VORN EXECUTION", "      │", "      ├── WORKLOAD RELATIONSHIPS",
              "      │   workload life remains inside Vorn life", "      │", "      │   api"})},
      {"a claims-only workload keeps its subject line", "demo",
       with({rel("claims", "workload:api", "claim:c"), rel("participates_in", "workload:api", "policy:p")}),
       lines({"  LIVING VORN EXECUTION", "      │", "      ▼", "  demo", "      │", "      ├── WORKLOAD RELATIONSHIPS",
              "      │   workload life remains inside Vorn life", "      │", "      │   api"})},
      {"workload rows in tree order, kinds trimmed", "",
       with({rel(" requires_readiness ", "workload:api", "policy:p"), rel("preserves_lineage", "workload:api", "claim:c"),
             rel("constrained_by", "workload:api", "policy:p"), rel("protected_by", "workload:api", "claim:c"),
             rel("binds", "workload:api", "profile:h")}),
       lines({"  LIVING VORN EXECUTION", "      │", "      ├── WORKLOAD RELATIONSHIPS",
              "      │   workload life remains inside Vorn life", "      │", "      │   api", "      │     binding: h",
              "      │     protected by: c", "      │     constrained by: p", "      │     lineage: c",
              "      │     readiness: p"})},
      {"resource rows; other kinds and other From kinds stay out", "",
       with({rel("prefers", "resource:gpu", "profile:h"), rel("isolated_from", "resource:gpu", "policy:p"),
             rel("binds", "resource:gpu", "profile:h"), rel("participates_in", "resource:gpu", "claim:c"),
             rel("depends_on", "policy:p", "profile:h")}),
       lines({"  LIVING VORN EXECUTION", "      │", "      ├── REALIZATION RELATIONSHIPS", "      │", "      │   gpu",
              "      │     participates in: c", "      │     binds to: h", "      │     isolated from: p"})},
      {"only foreign kinds and unknown targets: no tree", "demo",
       with({rel("prefers", "resource:gpu", "profile:h"), rel("binds", "workload:api", "node:none"),
             rel("binds", "node:none", "profile:h"), rel("depends_on", "policy:p", "profile:h")}),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needs a named variable that lasts through the call, because the section input holds pointers
    // into the model.
    Model model = modelOf(c.vornLabel, c.references);
    const reltest::SectionInput in(model);
    std::string text;
    const bool wrote = renderRelationshipContinuityOverview(text, model, in.references, in.index);
    // An empty expectation means no tree, and both signs are checked: the false result and a
    // string left as it was.
    if (c.want.empty()) {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_TRUE(wrote);
    // The string started empty, so the comparison covers the connector and heading that the writer
    // itself adds.
    EXPECT_EQ(text, kConnector + "RELATIONSHIPS AT A GLANCE\n\n" + c.want + kTreeTail);
  }
}

// Follows one long list through wrapping: eight values at three to a line give lines of three,
// three and two.
TEST(RenderRelationshipContinuityOverview, LongValueListsContinueUnderTheRail) {
  std::vector<Reference> references = {node("resource:gpu", "gpu", "resource")};
  for (int i = 0; i < 8; ++i) {
    const std::string id = "policy:" + std::to_string(i);
    references.push_back(node(id, "policy-value-" + std::to_string(i), "policy"));
    references.push_back(rel("depends_on", "resource:gpu", id));
  }
  // Two targets share a label: one value.
  references.push_back(node("policy:again", "policy-value-0", "policy"));
  // Has its own identifier, so the lookup keeps it as a ninth relationship; it is dropped later,
  // when its text equals a value already in the list.
  references.push_back(rel("depends_on", "resource:gpu", "policy:again"));
  const Model model = modelOf("", references);
  const reltest::SectionInput in(model);
  std::string text;
  // The expected lines run on to the next branch, so a repeated ninth value after policy-value-7
  // would be noticed. A third value ends at column 24 + 14 + 17 + 17 = 72, and a fourth would end
  // at 89.
  ASSERT_TRUE(renderRelationshipContinuityOverview(text, model, in.references, in.index));
  // "      │     depends on: " is 24 characters wide; values of 14 join at 17 each, so three fit.
  EXPECT_TRUE(base::contains(
      text, lines({"      │     depends on: policy-value-0 · policy-value-1 · policy-value-2",
                   "      │                 policy-value-3 · policy-value-4 · policy-value-5",
                   "      │                 policy-value-6 · policy-value-7", "      │",
                   "      ├── POLICY-BOUNDED CHANGE"})))
      << text;
}

// The first two nodes have the same identifier once trimmed but differ in label and kind, so the
// values found show which one won. The two equal relationships get equal identifiers from the
// helper.
TEST(RelationshipLookups, FirstReferenceOfAnIdentifierWins) {
  Model model = modelOf("", {node(" workload:api ", " api ", " workload "), node("workload:api", "second", "resource"),
                             rel("binds", "workload:api", "profile:h"), rel("binds", "workload:api", "profile:h")});
  Reference unstructured = node("node:bare", "bare", "workload");
  // Leaves a node with a fresh identifier but no structure; the index size of 1 below shows that
  // it was skipped.
  unstructured.editStructure().reset();
  model.Stages[0].References.push_back(unstructured);
  Stage later;
  later.References.push_back(rel("claims", "workload:api", "claim:c"));
  // Repeats a relationship of the first stage, which shows that duplicates are found across stages
  // and not just within one.
  later.References.push_back(rel("binds", "workload:api", "profile:h"));
  model.Stages.push_back(later);

  // The lookups run after the last change to the model. Adding a stage later could move the stages
  // and spoil the pointers compared below.
  const RelationshipEndpointIndex index = relationshipNodeIndex(model);
  ASSERT_EQ(index.size(), 1u);
  const RelationshipEndpoint& api = index.at("workload:api");
  EXPECT_EQ(api.CanonicalID, "workload:api");
  EXPECT_EQ(api.Label, "api");
  EXPECT_EQ(api.Kind, "workload");

  const RelationshipReferences references = relationshipReferences(model);
  ASSERT_EQ(references.size(), 2u);
  // Compares addresses, not contents: the list must point into the model itself. Position 2 is the
  // first of the two equal relationships, right after the two nodes.
  EXPECT_EQ(references[0], &model.Stages[0].References[2]);
  // The claim that opens the second stage is new and kept, and the repeated binding after it is
  // not.
  EXPECT_EQ(references[1], &model.Stages[1].References[0]);

}

// Contract text reaches the terminal only as visible escapes.
TEST(RenderRelationshipsText, ContractTextIsEscaped) {
  // Puts a control character or newline into three places that print model text: the title label,
  // a workload's label and a target's label.
  const Model model = modelOf("demo\x1b[2J", {node("workload:api", "api\nFORGED HEADING", "workload"),
                                              node("policy:p", "p\x07", "policy"),
                                              rel("protected_by", "workload:api", "policy:p")});
  const std::string text = render(model);
  EXPECT_FALSE(base::contains(text, "\x1b"));
  EXPECT_FALSE(base::contains(text, "\x07"));
  // An unescaped newline would let the rest of the label start a line of its own and pass for a
  // heading.
  EXPECT_FALSE(base::contains(text, "\nFORGED HEADING"));
  EXPECT_TRUE(base::contains(text, "VORN LIFE · RELATIONSHIPS\ndemo\\x1b[2J\n")) << text;
  // The newline comes out as the four characters \x0a, so the label stays on one line and its
  // relationship follows directly below.
  EXPECT_TRUE(base::contains(text, "\n  api\\x0aFORGED HEADING\n    → is protected by p\\x07\n")) << text;
}

}  // namespace
}  // namespace vorn::presentation
