/*
 * Checks the full text of both relationship sections against expected lines. Each table case adds
 * its relationships to a common set of nodes, builds a model and a section input from them,
 * renders into an empty string and compares the whole result. The opening and closing lines are
 * constants, so a case states just the blocks between them. A separate test covers the wrapping of
 * long value lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/relationships/relationships_test_support.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {
namespace {

using reltest::lines;
using reltest::modelOf;
using reltest::node;
using reltest::rel;

// The renderer passes the paragraph as one sentence run, so the line breaks here pin the wrapping.
// The second paragraph line is 88 columns wide; adding "carries." would have made it 97.
const std::string kWorkloadOpening = lines({
    "",
    "        ↓",
    "",
    "WORKLOAD EXECUTION RELATIONSHIPS",
    "  Workload execution remains inside Vorn life. Each workload participates through the",
    "  binding, protection, dependency, continuity, and realization relationships it actually",
    "  carries.",
});
// These breaks come from the renderer's own literal and not from wrapping, so the text must match
// it line for line.
const std::string kWorkloadClosing = lines({
    "",
    "  Workload execution participates in realization through binding,",
    "  protection, reclaim posture, fabric requirements, dependencies, and",
    "  continuity relationships.",
});
// The paragraph is wrapped like the one for workloads: its first line is 87 columns wide, and
// "protection," would have taken it to 99.
const std::string kProtectionOpening = lines({
    "",
    "        ↓",
    "",
    "PROTECTION + REALIZATION BOUNDS",
    "  Execution may change realization, but realization remains shaped by authored binding,",
    "  protection, sharing, isolation, dependency, locality, and continuity relationships.",
});
// Expected in every protection case, including those that show the fallback.
const std::string kProtectionClosing = lines({
    "",
    "  These realization relationships are continuously evaluated through",
    "  execution evidence, healthy baselines, and named drift.",
});

// Nodes every case may point at.
std::vector<Reference> withNodes(std::vector<Reference> relationships) {
  // Some labels clash on purpose. policy:p and policy:p2 share the label p, policy:P differs by
  // case alone, and claim:api is labelled API to match the workload api when case is ignored. No
  // node has the ID node:missing, which cases use as an unknown endpoint.
  std::vector<Reference> all = {node("workload:api", "api", "workload"),  node("workload:db", "db", "workload"),
                                node("resource:gpu", "gpu", "resource"),  node("policy:p", "p", "policy"),
                                node("policy:q", "q", "policy"),          node("claim:api", "API", "gpu_claim"),
                                node("claim:other", "other", "gpu_claim"), node("policy:p2", "p", "policy"),
                                node("policy:P", "P", "policy"),          node("vorn:v", "v", "vorn")};
  // The relationships keep the order given by the case, which the expectations on subject and
  // value order depend on.
  all.insert(all.end(), relationships.begin(), relationships.end());
  return all;
}

// An empty want stands for two things at once: the renderer returns false, and it writes nothing,
// not even the opening.
TEST(RenderWorkloadExecutionRelationships, BlocksByWorkload) {
  struct Case {
    const char* name;
    std::vector<Reference> relationships;
    std::string want;  // the subject blocks; empty when the section is left out
  };
  // The first case lists its relationships in the reverse of table order, so the expected text can
  // match only if the rows, not the input, set the line order. The second shows that a workload
  // keeps its subject line when its claim or its unlisted kind adds no value.
  const Case cases[] = {
      {"every relation in table order",
       {rel("requires_readiness", "workload:api", "policy:q"), rel("preserves_lineage", "workload:api", "policy:q"),
        rel("preserves", "workload:api", "policy:q"), rel("isolated_from", "workload:api", "policy:q"),
        rel("shares_with", "workload:api", "resource:gpu"), rel("protected_by", "workload:api", "policy:q"),
        rel("constrained_by", "workload:api", "policy:q"), rel("depends_on", "workload:api", "workload:db"),
        rel("binds", "workload:api", "resource:gpu"), rel("accepts", "workload:api", "policy:p"),
        rel("prefers", "workload:api", "policy:p"), rel("claims", "workload:api", "claim:other"),
        rel("participates_in", "workload:api", "vorn:v")},
       lines({"", "  api", "    → participates in v", "    → claims other", "    → prefers p", "    → accepts p",
              "    → binds to gpu", "    → depends on db", "    → is constrained by q", "    → is protected by q",
              "    → shares execution with gpu", "    → is isolated from q", "    → preserves q",
              "    → preserves lineage through q", "    → requires readiness of q"})},
      {"a claim labelled like its workload, in any case, is left out",
       {rel("claims", "workload:api", "claim:api"), rel("unknown_kind", "workload:db", "policy:p")},
       lines({"", "  api", "", "  db"})},
      {"same labels merge, other cases stay, order is relationship order",
       {rel("depends_on", "workload:api", "policy:q"), rel("depends_on", "workload:api", "policy:p"),
        rel("depends_on", "workload:api", "policy:p2"), rel("depends_on", "workload:api", "policy:P")},
       lines({"", "  api", "    → depends on q · p · P"})},
      {"subjects in order of their first relationship; kinds trimmed, case kept",
       {rel("binds", "workload:db", "resource:gpu"), rel(" binds ", "workload:api", "resource:gpu"),
        rel("Binds", "workload:db", "policy:p")},
       lines({"", "  db", "    → binds to gpu", "", "  api", "    → binds to gpu"})},
      {"other From kinds and unknown endpoints never reach it",
       {rel("binds", "resource:gpu", "policy:p"), rel("binds", "workload:api", "node:missing"),
        rel("binds", "node:missing", "policy:p")},
       ""},
  };
  for (const Case& c : cases) {
    // Puts the case name into failure messages, since all cases share the same expectations below.
    SCOPED_TRACE(c.name);
    // The model is a named local declared before the input built from it, so it is destroyed after
    // that input.
    const Model model = modelOf("v", withNodes(c.relationships));
    const reltest::SectionInput in(model);
    std::string text;
    const bool wrote = renderWorkloadExecutionRelationships(text, in.references, in.index);
    EXPECT_EQ(wrote, !c.want.empty());
    // When the section is expected, the opening and closing lines are added here, which keeps them
    // out of the cases.
    EXPECT_EQ(text, c.want.empty() ? "" : kWorkloadOpening + c.want + kWorkloadClosing);
  }
}

// Here the result is true for every case, so want is never empty; cases without subjects expect
// the fallback lines instead.
TEST(RenderProtectionRelationships, BlocksBySubjectThatIsNotAWorkload) {
  struct Case {
    const char* name;
    std::vector<Reference> relationships;
    std::string want;  // the body between the opening and the closing lines
  };
  const std::string none = lines({"", "  No additional non-workload realization relationships are carried by",
                                  "  this traversal beyond those already attached directly to workloads."});
  // The first case again reverses the table order. In the fallback case each relationship fails
  // one test: a workload as source, a kind outside the table ("prefers", "claims", or "Binds" with
  // its capital), or an endpoint missing from the index.
  const Case cases[] = {
      {"the seven relations in their order",
       {rel("isolated_from", "resource:gpu", "policy:q"), rel("shares_with", "resource:gpu", "workload:db"),
        rel("protected_by", "resource:gpu", "policy:q"), rel("constrained_by", "resource:gpu", "policy:q"),
        rel("depends_on", "resource:gpu", "policy:p"), rel("binds", "resource:gpu", "policy:p"),
        rel("participates_in", "resource:gpu", "vorn:v")},
       lines({"", "  gpu", "    → participates in v", "    → binds to p", "    → depends on p", "    → is constrained by q",
              "    → is protected by q", "    → shares execution with db", "    → is isolated from q"})},
      {"any kind of node but a workload; subjects in first-seen order",
       {rel("depends_on", "policy:p", "resource:gpu"), rel("constrained_by", "vorn:v", "policy:q"),
        rel("protected_by", "policy:p", "policy:q")},
       lines({"", "  p", "    → depends on gpu", "    → is protected by q", "", "  v", "    → is constrained by q"})},
      {"two subjects with one label stay two blocks",
       {rel("depends_on", "policy:p", "resource:gpu"), rel("depends_on", "policy:p2", "policy:q")},
       lines({"", "  p", "    → depends on gpu", "", "  p", "    → depends on q"})},
      {"workloads, other kinds and unknown endpoints leave only the fallback",
       {rel("binds", "workload:api", "resource:gpu"), rel("prefers", "resource:gpu", "policy:p"),
        rel("claims", "policy:p", "policy:q"), rel("binds", "resource:gpu", "node:missing"),
        rel("binds", "node:missing", "policy:p"), rel("Binds", "resource:gpu", "policy:p")},
       none},
      {"no relationships at all", {}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Model model = modelOf("v", withNodes(c.relationships));
    const reltest::SectionInput in(model);
    std::string text;
    EXPECT_TRUE(renderProtectionRelationships(text, in.references, in.index));
    EXPECT_EQ(text, kProtectionOpening + c.want + kProtectionClosing);
  }
}

// Builds its own nodes in place of the common ones, because it needs many values of equal, known
// width in one list.
TEST(RenderProtectionRelationships, LongListsContinueAtSixSpaces) {
  std::vector<Reference> references = {node("resource:gpu", "gpu", "resource")};
  // Seven values are enough to fill one line and start another: four on the first, three on the
  // second.
  for (int i = 0; i < 7; ++i) {
    const std::string id = "subnet:" + std::to_string(i);
    // The loop stays below ten, so the number is one digit and each label is 12 characters long,
    // as the width sum below requires.
    references.push_back(node(id, "10.40." + std::to_string(i) + ".0/24", "resource"));
    // Relationships are added in rising order, and the values are expected in that same order
    // across both lines.
    references.push_back(rel("constrained_by", "resource:gpu", id));
  }
  const Model model = modelOf("v", references);
  const reltest::SectionInput in(model);
  std::string text;
  renderProtectionRelationships(text, in.references, in.index);
  // "    → is constrained by " is 24 wide; each value is 12 and joins at 15, so four fit.
  EXPECT_EQ(text, kProtectionOpening +
                      lines({"", "  gpu",
                             "    → is constrained by 10.40.0.0/24 · 10.40.1.0/24 · 10.40.2.0/24 · 10.40.3.0/24",
                             "      10.40.4.0/24 · 10.40.5.0/24 · 10.40.6.0/24"}) +
                      kProtectionClosing);
}

}  // namespace
}  // namespace vorn::presentation
