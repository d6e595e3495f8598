/*
 * Checks the will, objective, lifecycle and identity sections against their full expected text.
 * Fixed prose is kept in constants and each case supplies only the lines that vary. Small helpers
 * wrap one facet in a node reference, in the will and identity stages behind a bare reference that
 * the search must pass over. The failing paths are covered too: a writer that answers false must
 * leave the output string as it found it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_test_support.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;
using semantictest::bareRef;
using semantictest::lines;
using semantictest::nodeRef;
using semantictest::stageOf;

// This paragraph ends the section in each will case. It has no leading blank line, so a case with
// a sentence before it adds the separator itself.
const std::string kWillClosing = lines({
    "  This authored will defines the execution contract the Vorn must preserve as",
    "  execution adapts, moves, rebinds, recovers, and replaces underlying",
    "  realization.",
});

// The bare reference stands first on purpose: a search that looked only at the first reference
// would fail all the cases.
Stage willStage(std::string subject, AuthoredWillFacet will) {
  Proposition p;
  p.Subject = std::move(subject);
  p.AuthoredWill() = std::move(will);
  return stageOf(TraversalStageKind::AuthoredIntent, {bareRef("workload:a"), nodeRef("vorn:v", std::move(p))});
}

TEST(RenderSemanticAuthoredWillStage, ChoosesAuthorshipAndLineageSentences) {
  struct Case {
    std::string name;
    std::string subject;
    AuthoredWillFacet will;
    std::string want;
  };
  // The facet's values are given in the order intent, zone, role, lineage, continuity. Padded
  // inputs such as " serve frames " prove the trimming, and " - " proves that a continuity made
  // only of separators counts as absent. The last entry has an empty facet, for which the closing
  // paragraph alone is expected and the answer is still true.
  const std::vector<Case> cases = {
      {"subject, intent and zone",
       " edge ",
       {" serve frames ", " z1 ", "", "", ""},
       lines({"  edge authors serve frames in z1.", ""}) + kWillClosing},
      {"no zone",
       "edge",
       {"serve frames", " ", "", "", ""},
       lines({"  edge authors serve frames.", ""}) + kWillClosing},
      {"role stands in for a blank subject",
       " ",
       {"serve", "", "inference-edge", "", ""},
       lines({"  inference-edge authors serve.", ""}) + kWillClosing},
      {"neither subject nor role",
       "",
       {"serve", "z1", "", "", ""},
       lines({"  This Vorn authors serve.", ""}) + kWillClosing},
      {"a zone alone is not shown", "edge", {"", "z1", "", "", ""}, kWillClosing},
      {"lineage with continuity as words",
       "",
       {"", "", "", " fleet/v4 ", "make_before_break"},
       lines({"  Execution remains lineage-bound as fleet/v4 with make before break", "  continuity.", ""}) +
           kWillClosing},
      {"lineage alone",
       "",
       {"", "", "", "fleet/v4", " - "},
       lines({"  Execution remains lineage-bound as fleet/v4.", ""}) + kWillClosing},
      {"continuity alone",
       "",
       {"", "", "", "", "snapshot-and-restore"},
       lines({"  Execution preserves snapshot and restore continuity.", ""}) + kWillClosing},
      {"nothing but the facet", "", {}, kWillClosing},
  };
  for (const Case& c : cases) {
    const Stage stage = willStage(c.subject, c.will);
    std::string out;
    EXPECT_TRUE(renderSemanticAuthoredWillStage(out, stage)) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
}

// The facet is present here, but on a reference whose kind is changed to relationship, so the kind
// alone must rule it out.
TEST(RenderSemanticAuthoredWillStage, NeedsANodeCarryingTheFacet) {
  Proposition p;
  p.AuthoredWill() = AuthoredWillFacet{"serve", "", "", "", ""};
  Reference relationship = nodeRef("r", p);
  relationship.setKind(kReferenceKindRelationship);
  const Stage stage = stageOf(TraversalStageKind::AuthoredIntent, {bareRef("vorn:v"), relationship});
  // Starting from "x" shows that a failed call neither appends to the output nor clears it.
  std::string out = "x";
  EXPECT_FALSE(renderSemanticAuthoredWillStage(out, stage));
  EXPECT_EQ(out, "x");
  EXPECT_FALSE(composeSemanticAuthoredWillStage(stage).has_value());
}

// The trailing empty line separates the prose from the table. The closing text has none before it,
// because the second block starts directly under the last row.
const std::string kOutcomesLead = lines({
    "  The authored operating envelope expresses the outcomes execution must",
    "  preserve. These outcomes anchor autonomous behavior and define the",
    "  boundaries of healthy execution.",
    "",
});
const std::string kOutcomesClose = lines({
    "  Execution remains healthy only while these outcomes remain preserved. When",
    "  execution departs from this envelope, the Vorn's authored awareness and",
    "  reflex behavior determine how it may respond.",
});

// Wraps one objective facet in a node, so a stage can hold several and test which of them supplies
// the table.
Reference objectiveRef(std::string id, ObjectiveFacet objective) {
  Proposition p;
  p.Objective() = std::move(objective);
  return nodeRef(std::move(id), std::move(p));
}

TEST(RenderSemanticObjectiveStage, WritesBoundsInTwoColumns) {
  // Two spaces count as blank, so this facet gives no rows and the search must continue past it,
  // and past the bare reference, to the third entry.
  ObjectiveFacet blank;
  blank.AvailabilityMinimum = "  ";
  ObjectiveFacet three;
  three.AvailabilityMinimum = " 99.9% ";
  three.InferenceP99 = "80ms";
  three.MinimumGPUUtilization = "40%";
  // The widest entry is "Availability" padded, "≥ 99.9%": 30 bytes, so columns are 34 wide.
  std::string want = kOutcomesLead +
                     lines({"    Availability         ≥ 99.9%      Inference p99        ≤ 80ms",
                            "    GPU utilization      ≥ 40%"}) +
                     kOutcomesClose;
  const Stage stage = stageOf(TraversalStageKind::Objectives,
                              {objectiveRef("vorn:a", blank), bareRef("objective:x"), objectiveRef("vorn:b", three)});
  std::string out;
  EXPECT_TRUE(renderSemanticObjectiveStage(out, stage));
  EXPECT_EQ(out, want);
}

TEST(RenderSemanticObjectiveStage, RowOrderSignsAndContinuity) {
  // The values follow the facet's field order, not the order of display: "within 90s" is seventh
  // here, yet checkpoint restore is the fourth row.
  ObjectiveFacet all{"99.95%", "120ms", "40ms", "55%", "1.4", "$0.0008", "within 90s", "make_before_break"};
  const Stage stage = stageOf(TraversalStageKind::Objectives, {objectiveRef("vorn:a", all)});
  std::string out;
  // A false answer stops the test here, as comparing the text would then say nothing useful.
  ASSERT_TRUE(renderSemanticObjectiveStage(out, stage));
  // Longest entry: "Continuity" padded, "make before break": 38 bytes, so columns are 42 wide.
  EXPECT_EQ(out, kOutcomesLead +
                     lines({
                         "    Availability         ≥ 99.95%             Inference p99        ≤ 120ms",
                         "    Embedding p99        ≤ 40ms               Checkpoint restore   ≤ within 90s",
                         "    GPU utilization      ≥ 55%                GPU ROI              ≥ 1.4",
                         "    Cost/request         ≤ $0.0008            Continuity           make before break",
                     }) +
                     kOutcomesClose);

  // The mode isn't blank, so its row is kept, but its words come out empty. The label then prints
  // without trailing padding.
  ObjectiveFacet separators;
  separators.ContinuityMode = "_-_";
  const Stage onlyLabel = stageOf(TraversalStageKind::Objectives, {objectiveRef("vorn:a", separators)});
  // The writers append, so the string has to be emptied before it is used again.
  out.clear();
  ASSERT_TRUE(renderSemanticObjectiveStage(out, onlyLabel));
  EXPECT_EQ(out, kOutcomesLead + lines({"    Continuity"}) + kOutcomesClose);

  // An empty facet and a bare reference together give no rows, which is the false case even though
  // the stage has references.
  const Stage empty = stageOf(TraversalStageKind::Objectives, {objectiveRef("vorn:a", {}), bareRef("b")});
  out.clear();
  EXPECT_FALSE(renderSemanticObjectiveStage(out, empty));
  EXPECT_EQ(out, "");
}

const std::string kVornLife = lines({
    "  With the outcomes to preserve established, execution is allowed to change",
    "  without abandoning the service it carries.",
    "",
    "  Current execution remains protected while replacement execution is prepared",
    "  and proves readiness and continuity.",
    "",
    "  Authored continuity governs transition and cutover. Superseded execution is",
    "  retired only after replacement execution is accepted and stability is",
    "  established.",
    "",
    "  Detailed lifecycle",
    "    --lens lifecycle",
});

// One bare reference is enough for the complete text, which shows that the writer depends on the
// stage being non-empty and on nothing inside it.
TEST(RenderSemanticVornLifecycleStage, FixedTextForAnyNonEmptyStage) {
  const Stage stage = stageOf(TraversalStageKind::VornLifecycle, {bareRef("lifecycle:current")});
  std::string out;
  EXPECT_TRUE(renderSemanticVornLifecycleStage(out, stage));
  EXPECT_EQ(out, kVornLife);

  const Stage empty = stageOf(TraversalStageKind::VornLifecycle);
  out.clear();
  EXPECT_FALSE(renderSemanticVornLifecycleStage(out, empty));
  EXPECT_EQ(out, "");
}

// No blank line ends this constant, since the separator belongs to the table. Cases with rows
// begin with an empty line of their own, and without rows the closing text follows at once.
const std::string kIdentityLead = lines({
    "  While realization may change, execution must continue to belong to the same",
    "  authored service. Stable identity anchors policy, evidence, reflex behavior,",
    "  and continuity across those changes.",
});
const std::string kIdentityClose = lines({
    "  Execution identity remains stable across scoped correction, movement,",
    "  recovery, acceptance, and decay. What changes underneath the Vorn does not",
    "  redefine what execution belongs to it.",
    "",
    "  With identity preserved, the Vorn can evaluate whether that same execution",
    "  is still satisfying its authored outcomes.",
});

// As in the will stage, a bare reference comes first, so the identity has to be found in second
// place.
Stage identityStage(IdentityFacet identity) {
  Proposition p;
  p.Identity() = std::move(identity);
  return stageOf(TraversalStageKind::IdentityContinuity, {bareRef("x"), nodeRef("vorn:v", std::move(p))});
}

TEST(RenderSemanticIdentityStage, WritesPresentFieldsAndFixedProse) {
  struct Case {
    std::string name;
    IdentityFacet identity;
    std::string want;
  };
  // The fifth value of each facet is a scope, which must not appear in the output. Column width
  // follows the widest entry: "Trust domain" padded to 21 plus "example.internal" (16) is 37, and
  // four spaces of gap make 41. In the second case "Service" with "api" is widest at 24, so the
  // next column starts 28 further on.
  const std::vector<Case> cases = {
      {"all four fields",
       {" api ", "prod", "example.internal", "fleet/v4", "ignored-scope"},
       kIdentityLead +
           lines({"", "    Service              api                 Namespace            prod",
                  "    Trust domain         example.internal    Lineage              fleet/v4"}) +
           kIdentityClose},
      {"three fields leave the third alone",
       {"api", "", "t", "l", ""},
       kIdentityLead +
           lines({"", "    Service              api    Trust domain         t", "    Lineage              l"}) +
           kIdentityClose},
      {"no field present", {"", " ", "", "", "scope"}, kIdentityLead + kIdentityClose},
  };
  for (const Case& c : cases) {
    const Stage stage = identityStage(c.identity);
    std::string out;
    EXPECT_TRUE(renderSemanticIdentityStage(out, stage)) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
  // Without an identity facet the answer is false, in contrast to the case above where the facet
  // exists but its displayed fields are blank.
  const Stage none = stageOf(TraversalStageKind::IdentityContinuity, {bareRef("vorn:v")});
  std::string out;
  EXPECT_FALSE(renderSemanticIdentityStage(out, none));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace vorn::presentation
