/*
 * Checks that a section's heading and prepared body lead to the expected renderer, and that the
 * text written agrees with that choice. The first two tests call the chooser and the recognisers
 * directly, with bodies that are already prepared. The last three go through
 * rtRenderGenericSection with raw lines, so they also cover the removal of outer blank lines and
 * of the trailing arrow. Their expected text joins a header made by rtSectionHeader to literal
 * body lines whose style marks tok expands.
 */
#include "presentation/rich/rich_cascade.h"

#include <gtest/gtest.h>

#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::tok;
using Lines = std::vector<std::string>;
using R = rtCascadeRenderer;

// Holds the three exact response titles plus an indented detail line, which must not disturb the
// match. A row in the table below leaves out DECAY, and the same heading then ends at
// GenericStructured.
const Lines kResponseClasses = {"  SCOPED CORRECTION", "    restart", "  MOVEMENT", "  DECAY"};
// Two awareness titles are the smallest number that counts, and fabric_degraded between them is
// not one. With NAMED DRIFT alone, EXECUTION AWARENESS ends at GenericStructured.
const Lines kAwarenessBlocks = {"  NAMED DRIFT", "    fabric_degraded", "  HEALTHY BASELINES"};
// Two capital node lines are the minimum for an at-a-glance diagram; the bar between them is flow
// and adds nothing to the count.
const Lines kChainNodes = {"  AUTHORED WILL", "      │", "  EXECUTION EVIDENCE"};

// Only the choice is tested here and nothing is drawn, so most rows can leave the body empty when
// the heading alone decides.
TEST(RichCascade, SendsEachHeadingToItsRenderer) {
  struct Case {
    std::string name;
    // Passed to the chooser as it stands, so it must already be in prepared form, without outer
    // blank lines or a closing connector.
    Lines body;
    R want;
  };
  // Several headings satisfy more than one recogniser, so these rows pin the order of the tests as
  // well as their keywords. SECURITY BOUNDS holds a boundary word and a constraint word and goes
  // to Boundary because that test comes first; RESOURCE BOUNDS goes to Realization in the same
  // way. Moving a recogniser within the cascade can change these results.
  const Case cases[] = {
      // The headings of the four primary texts.
      {"SEMANTIC AT A GLANCE", kChainNodes, R::GenericChain},
      {"EXECUTION AWARENESS", kAwarenessBlocks, R::AwarenessComposition},
      {"EXECUTION AWARENESS", {"  NAMED DRIFT", "  fabric_degraded"}, R::GenericStructured},
      {"AUTONOMOUS RESPONSE", kResponseClasses, R::GenericResponse},
      {"AUTONOMOUS RESPONSE", {"  SCOPED CORRECTION", "  MOVEMENT"}, R::GenericStructured},
      {"OUTCOMES TO PRESERVE", {}, R::Outcome},
      {"WORKLOAD LIFE", {}, R::Workload},
      {"REALIZATION CONTRACT", {}, R::Realization},
      {"STABLE EXECUTION IDENTITY", {}, R::Identity},
      {"SEMANTIC ENVELOPE", {}, R::Identity},
      {"NETWORK + POLICY CONTRACT", {}, R::Boundary},
      {"SECURITY BOUNDS", {}, R::Boundary},
      {"REFLEX SAFETY", {}, R::GenericConstraint},
      {"OPERATIONAL BOUNDS", {}, R::GenericConstraint},
      {"AUTHORED WILL", {}, R::GenericStructured},
      {"VORN LIFE", {}, R::GenericStructured},
      {"EXECUTION SURFACES", {}, R::GenericStructured},
      {"EXECUTION ECONOMICS", {}, R::GenericStructured},
      {"CONNECTED EXECUTION", {}, R::ConnectedExecution},
      {"RELATIONSHIPS AT A GLANCE", kChainNodes, R::GenericChain},
      {"WORKLOAD EXECUTION RELATIONSHIPS", {}, R::Workload},
      {"PROTECTION + REALIZATION BOUNDS", {}, R::Realization},
      {"EXECUTION AWARENESS RELATIONSHIPS", kAwarenessBlocks, R::AwarenessRelationship},
      {"AUTONOMOUS RESPONSE RELATIONSHIPS", kResponseClasses, R::ResponseRelationship},
      {"CONTINUITY + LIFE RELATIONSHIPS", {}, R::ContinuityRelationship},
      {"EXECUTION PROOF RELATIONSHIPS", {}, R::GenericStructured},
      {"EXECUTION LIFE", {}, R::LifecycleIntro},
      {"LIFECYCLE AT A GLANCE", kChainNodes, R::GenericChain},
      {"CREATION + IGNITION", {}, R::LifecycleDetail},
      {"CONTINUATION IN PLACE", {}, R::LifecycleDetail},
      {"CANDIDATE PREPARATION", {}, R::LifecycleDetail},
      {"READINESS + CONTINUITY", {}, R::LifecycleDetail},
      {"CUTOVER + ACCEPTANCE", {}, R::LifecycleDetail},
      {"FAILURE + UNCERTAINTY", {}, R::LifecycleDetail},
      {"SUPERSESSION + DECAY", {}, R::LifecycleDetail},
      {"CONTINUED LIFE", {}, R::LifecycleDetail},
      {"WORKLOAD LIFE WITHIN THE VORN", {}, R::LifecycleWorkload},
      {"LIVING ADAPTATION", {}, R::LivingAdaptation},
      {"ADAPTATION AT A GLANCE", {}, R::AdaptationGlance},
      {"EXECUTION RECOGNIZES CHANGE", kResponseClasses, R::GenericResponse},
      {"EXECUTION RECOGNIZES CHANGE", {"  Scoped correction", "  Movement", "  Decay"},
       R::GenericStructured},
      {"ADAPTATION RETURNS TO EXECUTION", {}, R::AdaptationReturn},
      // Headings are matched whatever their letter case; equality ignores outer white space.
      {"execution life", {}, R::LifecycleIntro},
      {" Workload Life Within The Vorn ", {}, R::LifecycleWorkload},
      {"cutover + acceptance", {}, R::LifecycleDetail},
      {"Connected Execution", {}, R::ConnectedExecution},
      {"adaptation returns to execution", {}, R::AdaptationReturn},
      // Earlier rows win over later keywords.
      {"RESOURCE BOUNDS", {}, R::Realization},
      {"PRESERVED WORKLOAD", {}, R::Outcome},
      {"EXECUTION AWARENESS RELATIONSHIP MAP", {}, R::AwarenessRelationship},
      {"RESPONSE + CONTINUITY RELATIONSHIPS", {}, R::ResponseRelationship},
      {"IDENTITY + NETWORK", {}, R::Identity},
      {"WORKLOAD RESPONSE", kResponseClasses, R::GenericResponse},
      {"WORKLOAD IDENTITY", kAwarenessBlocks, R::AwarenessComposition},
      // An at-a-glance heading with fewer than two node lines goes on down the cascade.
      {"SEMANTIC AT A GLANCE", {"  AUTHORED WILL", "  intent: serve"}, R::GenericStructured},
      {"WORKLOAD AT A GLANCE", {"  only prose here"}, R::Workload},
      {"AT A GLANCE", kChainNodes, R::GenericChain},
      {"T A GLANCE", kChainNodes, R::GenericStructured},
      {"at a glance of x", kChainNodes, R::GenericStructured},
      {"Drift at a glance", kChainNodes, R::GenericChain},
      // Nothing recognised: the structured last resort.
      {"ANYTHING ELSE", {}, R::GenericStructured},
      {"", {}, R::GenericStructured},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each
  // labelled with its heading.
  for (const Case& c : cases) EXPECT_EQ(rtCascadeChoice(c.name, c.body), c.want) << c.name;
}

TEST(RichCascade, BodyRecognisersReadExactTrimmedLines) {
  // The titles may stand in any order and with any outer spaces, since each line is trimmed before
  // it is compared.
  EXPECT_TRUE(rtHasAutonomousResponseClasses({"DECAY", "   MOVEMENT   ", "SCOPED CORRECTION"}));
  // A line must equal the title: DECAY(1) only begins with it, so the third class is not found.
  EXPECT_FALSE(rtHasAutonomousResponseClasses({"SCOPED CORRECTION", "MOVEMENT", "DECAY(1)"}));
  EXPECT_FALSE(rtHasAutonomousResponseClasses({"SCOPED CORRECTION", "MOVEMENT", "decay"}));
  // Three titles on one line match none of them, because whole lines are compared and not parts of
  // lines.
  EXPECT_FALSE(rtHasAutonomousResponseClasses({"SCOPED CORRECTION  MOVEMENT  DECAY"}));
  EXPECT_FALSE(rtHasAutonomousResponseClasses({}));

  // The count is of lines and not of distinct titles, so NAMED DRIFT written twice reaches the
  // required two.
  EXPECT_TRUE(rtLooksLikeAwarenessComposition({"  NAMED DRIFT", "x", "    NAMED DRIFT"}));
  EXPECT_TRUE(rtLooksLikeAwarenessComposition(
      {"SIGNALS USED BY EXECUTION", "MEASURED VALUES · EVIDENCE"}));
  // Letter case matters in the body, unlike in the heading, so only one of these two lines counts.
  EXPECT_FALSE(rtLooksLikeAwarenessComposition({"NAMED DRIFT", "Healthy baselines"}));
  EXPECT_FALSE(rtLooksLikeAwarenessComposition({"NAMED DRIFT"}));
  EXPECT_FALSE(rtLooksLikeAwarenessComposition({}));

  // Flow-only lines and blank lines are not nodes, whatever they hold.
  EXPECT_FALSE(rtIsAtAGlanceSection("X AT A GLANCE", {"  NODE", "   ▼", "", "  ↓"}));
  // A digit does not stop a line from being a node, so NODE and 2 NODES make two.
  EXPECT_TRUE(rtIsAtAGlanceSection("X AT A GLANCE", {"  NODE", "   ▼", "  2 NODES"}));
  // Node has small letters and is not counted, which leaves one node, below the minimum.
  EXPECT_FALSE(rtIsAtAGlanceSection("X AT A GLANCE", {"  NODE", "  Node"}));
  EXPECT_FALSE(rtIsAtAGlanceSection("X AT A GLANCE", {}));

  EXPECT_TRUE(rtLooksLikeConstraintSection("reflex safety", {}));
  // The singular BOUND is not a keyword here, and SAFETY in the body cannot make up for it.
  EXPECT_FALSE(rtLooksLikeConstraintSection("BOUND", {"SAFETY"}));
}

// The final newline in the expected text comes from the renderer. The blank lines and the arrow in
// the input leave no trace, so a body prepared twice or not at all would have to give this same
// text to pass.
TEST(RichCascade, PreparesTheBodyOnceAndDropsTheConnector) {
  const Lines lines = {"", "  Plain prose line.", "  detail: value", "", "        ↓", ""};
  std::string out;
  rtRenderGenericSection(out, "ANYTHING ELSE", lines, 78);
  std::string header;
  rtSectionHeader(header, "ANYTHING ELSE", 78, rtWhite);
  EXPECT_EQ(testing::showEscapes(out),
            testing::showEscapes(header + tok("  {w}Plain prose line.{0}\n"
                                              "  {b}detail:{0}{w} value{0}\n"
                                              "\n")));
}

// A body of nothing but blank lines and a connector is empty once prepared, yet the header and one
// closing newline are still written.
TEST(RichCascade, EmptySectionStillWritesItsHeader) {
  std::string out;
  rtRenderGenericSection(out, "EXECUTION PROOF RELATIONSHIPS", {"", "        ↓", ""}, 78);
  std::string want;
  rtSectionHeader(want, "EXECUTION PROOF RELATIONSHIPS", 78, rtWhite);
  want.append("\n");
  EXPECT_EQ(testing::showEscapes(out), testing::showEscapes(want));
}

TEST(RichCascade, SelectedRendererReceivesThePreparedBody) {
  // The chain renderer draws what the cascade prepared: no connector arrow at its end.
  std::string out;
  // The bar between the nodes must survive preparation while the arrow after the last blank line
  // must go; both are flow marks, and only their position tells them apart.
  rtRenderGenericSection(out, "SEMANTIC AT A GLANCE",
                         {"", "  AUTHORED WILL", "      │", "  EXECUTION EVIDENCE", "", "        ↓", ""},
                         78);
  std::string want;
  // The cyan header belongs to the chain renderer; the structured renderer in the tests above uses
  // white, so the colour also shows which one ran.
  rtSectionHeader(want, "SEMANTIC AT A GLANCE", 78, rtCyan);
  want.append(tok("  {B}{w}◆ AUTHORED WILL{0}\n"
                  "      {c}┃{0}\n"
                  "  {B}{c}● EXECUTION EVIDENCE{0}\n"
                  "\n"));
  EXPECT_EQ(testing::showEscapes(out), testing::showEscapes(want));
}

}  // namespace
}  // namespace vorn::presentation
