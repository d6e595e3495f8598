/*
 * Compares the complete styled output of the diagram and relationship renderers with expected
 * text, and probes their line helpers at the edges. Expected strings use tok's short marks for
 * styles and repeated characters, and showEscapes is applied to both sides so that a mismatch can
 * be read. Section headers come from rtSectionHeader itself, which means these tests pin the
 * header's colour and place but not its drawing. Blank lines are spelled out, since their number
 * is part of each renderer's result.
 */
#include "presentation/rich/rich_glance.h"

#include <gtest/gtest.h>

#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::tok;
using Lines = std::vector<std::string>;

// Fixes the width at 78, the same value the tests pass to the renderers; the two must agree or the
// headers would differ.
std::string header(std::string_view name, std::string_view colour) {
  std::string out;
  rtSectionHeader(out, name, 78, colour);
  return out;
}

// Covers the four kinds of chain line in one body. The bar and the arrow are redrawn as heavier
// marks, while "─→" is kept and loses its trailing space. The small-letter line is a detail and
// moves in by two columns, and 2 WORKLOADS shows that a node may begin with a digit.
TEST(RichChain, DrawsNodesFlowAndDetails) {
  std::string out;
  rtRenderGenericChain(out, "SEMANTIC AT A GLANCE",
                       {"  AUTHORED WILL", "      │", "  serve inference", "      ↓", "",
                        "  NAMED DRIFT", "      ▼", "  REFLEX EVALUATION", "   ─→ ", "  2 WORKLOADS"},
                       78);
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("SEMANTIC AT A GLANCE", rtCyan) +
                        tok("  {B}{w}◆ AUTHORED WILL{0}\n"
                            "      {c}┃{0}\n"
                            "  {m}  {w}serve inference{0}\n"
                            "      {c}▼{0}\n"
                            "\n"
                            "  {B}{o}◈ NAMED DRIFT{0}\n"
                            "      {c}▼{0}\n"
                            "  {B}{v}◆ REFLEX EVALUATION{0}\n"
                            "   {c}─→{0}\n"
                            "  {B}{w}◆ 2 WORKLOADS{0}\n"
                            "\n")));
}

// Only the last line has a branch glyph, yet the first line loses its node glyph and the bar stays
// thin and white. In a tree the style starts before the indentation, whereas a chain writes the
// indentation first.
TEST(RichChain, OneTreeGlyphTurnsTheWholeBodyIntoATree) {
  std::string out;
  rtRenderGenericChain(out, "RELATIONSHIPS AT A GLANCE",
                       {"  LIVING VORN EXECUTION", "      │", "", "      └── CONTINUITY RELATIONSHIPS"},
                       78);
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("RELATIONSHIPS AT A GLANCE", rtCyan) +
                        tok("{B}{w}  LIVING VORN EXECUTION{0}\n"
                            "{w}      │{0}\n"
                            "\n"
                            "{B}{g}      └── CONTINUITY RELATIONSHIPS{0}\n"
                            "\n")));
  // With no lines there is no tree glyph, so the chain path runs, draws nothing, and leaves the
  // header and the closing newline.
  out.clear();
  rtRenderGenericChain(out, "X AT A GLANCE", {}, 78);
  EXPECT_EQ(showEscapes(out), showEscapes(header("X AT A GLANCE", rtCyan) + "\n"));
}

TEST(RichTree, LineColourAndBoldByItsWords) {
  struct Case {
    std::string line;
    std::string want;
  };
  // The first row matches both the green CONTINUITY test and the blue "binds to:" test and must be
  // green, which fixes their order. It is also not bold, because CONTINUITY alone names no group.
  // The "Constrained By:" row shows that the relation words match in any letter case, and the
  // blank row that no style codes are written for it.
  const Case cases[] = {
      {"  │   CONTINUITY through REALIZATION binds to: x", "{g}  │   CONTINUITY through REALIZATION binds to: x{0}"},
      {"             SAME AUTHORED EXECUTION", "{B}{g}             SAME AUTHORED EXECUTION{0}"},
      {"      │     preserves: make_before_break", "{g}      │     preserves: make_before_break{0}"},
      {"      ├── POLICY-BOUNDED CHANGE", "{B}{a}      ├── POLICY-BOUNDED CHANGE{0}"},
      {"      ├── REALIZATION RELATIONSHIPS", "{B}{b}      ├── REALIZATION RELATIONSHIPS{0}"},
      {"      │     binds to: rail-a", "{b}      │     binds to: rail-a{0}"},
      {"      │     Constrained By: x", "{b}      │     Constrained By: x{0}"},
      {"      │     protected by: workload=90", "{b}      │     protected by: workload=90{0}"},
      {"      ├── WORKLOAD RELATIONSHIPS", "{B}{g}      ├── WORKLOAD RELATIONSHIPS{0}"},
      {"  LIVING VORN EXECUTION", "{B}{w}  LIVING VORN EXECUTION{0}"},
      {"      │   kv-cache", "{w}      │   kv-cache{0}"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(showEscapes(rtStyleTreeLine(c.line)), showEscapes(tok(c.want)));
  // Small letters pass because the text is upper-cased before the group names are looked for.
  EXPECT_TRUE(rtTreeGroupHeading("continuity relationships"));
  EXPECT_FALSE(rtTreeGroupHeading("CONTINUITY"));
}

// The last paragraph holds the identity phrase split across two lines. The joined text keeps the
// second line's indentation, so the phrase is not found and the paragraph is written as plain
// narrative.
TEST(RichConnected, EmphasisesTheIdentityAndWorkloadParagraphs) {
  std::string out;
  rtRenderConnectedExecutionSection(
      out, "CONNECTED EXECUTION",
      {"  Execution is continuous.", "", "  Identity is not deployment metadata; it anchors",
       "  policy.", "", "  Workload relationships remain inside Vorn life; they", "", "  Identity is not",
       "  deployment metadata."},
      78);
  // Emphasis covers the whole matching paragraph, not just the phrase: "policy." on the second
  // line is styled too. Each paragraph ends with one blank line, and the section adds none of its
  // own.
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("CONNECTED EXECUTION", rtCyan) +
                        tok("{w}  Execution is continuous.{0}\n\n"
                            "  {B}{c}{U}Identity is not deployment metadata; it anchors{0}\n"
                            "  {B}{c}{U}policy.{0}\n\n"
                            "  {B}{g}{U}Workload relationships remain inside Vorn life; they{0}\n\n"
                            "{w}  Identity is not{0}\n"
                            "{w}  deployment metadata.{0}\n\n")));
}

// The first family title follows a blank line, so two blank lines stand before its frame;
// Stability follows text directly and gets one. The rule lengths are 38 less the title: 19 marks
// for the 19 characters of "GPU execution drift" and 29 for the 9 of "Stability". The lines
// "stability" and "QUALITY DRIFT" differ from the titles in letter case and get no frame.
TEST(RichAwarenessRelationships, FramesFamiliesAndMutesDerivations) {
  std::string out;
  rtRenderAwarenessRelationshipSection(out, "EXECUTION AWARENESS RELATIONSHIPS",
                                       {"  Named drift emerges.", "", "  GPU execution drift", "",
                                        "    fabric_degraded", "      ← derived from queue_pressure",
                                        "  Stability", "  stability", "  QUALITY DRIFT",
                                        "    latency_regression"},
                                       78);
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("EXECUTION AWARENESS RELATIONSHIPS", rtCyan) +
                        tok("  {w}Named drift emerges.{0}\n"
                            "\n"
                            "\n"
                            "    {a}┏━━ {B}{U}GPU execution drift{0}{a} «19*━»{0}\n"
                            "\n"
                            "    {B}{c}fabric_degraded{0}\n"
                            "      {m}← derived from queue_pressure{0}\n"
                            "\n"
                            "    {g}┏━━ {B}{U}Stability{0}{g} «29*━»{0}\n"
                            "  {B}{w}stability{0}\n"
                            "  {B}{w}QUALITY DRIFT{0}\n"
                            "    {w}latency_regression{0}\n"
                            "\n")));
}

TEST(RichAwarenessRelationships, FamilyRuleHasAtLeastEightMarks) {
  // Outer spaces around a title are ignored.
  EXPECT_TRUE(rtIsRelationshipDriftFamily({"x", "   Continuity + readiness drift  "}, 1));
  // Index 1 is just past the end of a one-line body and must give false without reading a line.
  EXPECT_FALSE(rtIsRelationshipDriftFamily({"Fabric drift"}, 1));
  EXPECT_FALSE(rtIsRelationshipDriftFamily({"fabric drift"}, 0));
  // The colour lookup ignores letter case although the family test does not, so this spelling is
  // green even though it would never be framed.
  EXPECT_EQ(showEscapes(rtRelationshipDriftFamilyColor("STABILITY")), showEscapes(rtGreen));
  EXPECT_EQ(showEscapes(rtRelationshipDriftFamilyColor("Fabric drift")), showEscapes(rtAmber));
  std::string out;
  rtRenderAwarenessRelationshipSection(out, "A", {"Evidence + adaptation drift"}, 78);
  // 27 characters leave 11 marks; a longer title would still get 8.
  EXPECT_NE(out.find(tok("{0}{a} «11*━»{0}\n")), std::string::npos) << showEscapes(out);
  // A blank line gives an empty string, so its spaces are dropped and no style codes are written.
  EXPECT_EQ(rtStyleRelationshipDerivationLine("  "), "");
  // Only "_Risk" matches a condition word, after lowering, and the output keeps the capitals of
  // the input.
  EXPECT_EQ(showEscapes(rtStyleRelationshipDerivationLine("  peer_intent_MISMATCH_Risk")),
            showEscapes(tok("  {B}{c}peer_intent_MISMATCH_Risk{0}")));
}

// Walks one section through its three kinds of paragraph. The fixed opening sentence is emphasised
// and the rest of that paragraph is plain. In the rule, the first line is the bold title, and
// "inference-gateway" is white because it follows the title without a relation prefix. Two blank
// lines precede the hand-off, one closing the rule and one opening the hand-off, and the output
// ends right after the figure.
TEST(RichResponseRelationships, OpeningRulesAndHandoff) {
  std::string out;
  rtRenderResponseRelationshipSection(
      out, "AUTONOMOUS RESPONSE RELATIONSHIPS",
      {"  Reflex rules are not policies; they are the Vorn's autonomous execution behavior.",
       "  Named conditions connect.", "", "  restart-on-gpu-fault", "    ← triggered by gpu_healthy",
       "    → acts on llm-engine", "      inference-gateway", "", "  Reflex behavior does not end execution;",
       "  bounded response connects."},
      78);
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("AUTONOMOUS RESPONSE RELATIONSHIPS", rtViolet) +
                        tok("{B}{v}{U}Reflex rules are not policies; they are the Vorn's autonomous "
                            "execution behavior.{0}\n"
                            "{w}Named conditions connect.{0}\n"
                            "\n"
                            "  {B}{w}restart-on-gpu-fault{0}\n"
                            "    {m}← triggered by gpu_healthy{0}\n"
                            "    {c}→ acts on llm-engine{0}\n"
                            "      {w}inference-gateway{0}\n"
                            "\n"
                            "\n"
                            "    {B}{v}Reflex behavior does not end execution;{0}\n"
                            "    {B}{v}bounded response connects.{0}\n"
                            "\n"
                            "«27»{v}◆ BOUNDED RESPONSE{0}\n"
                            "«34»{c}┃{0}\n"
                            "«34»{g}▼{0}\n"
                            "«27»{B}{g}CONTINUITY + VORN LIFE{0}\n")));
}

// Pins the order of the two phrase tests: if the hand-off were tested first, this paragraph would
// be violet and followed by the figure.
TEST(RichResponseRelationships, ParagraphWithBothPhrasesIsTheOpening) {
  std::string out;
  rtRenderResponseRelationshipSection(
      out, "R", {"Reflex rules are not policies; and reflex behavior does not end execution."}, 78);
  // The fixed sentence is not in it, so the opening falls back to narrative and no hand-off follows.
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("R", rtViolet) +
                        tok("{w}Reflex rules are not policies; and reflex behavior does not end "
                            "execution.{0}\n\n")));
}

// The first paragraph goes to the structured writer with green as its accent, seen on the branch
// mark before the title. The blank line after it comes from the section renderer, while the one
// after the key paragraph comes from the paragraph writer, so each paragraph ends with exactly
// one.
TEST(RichContinuityRelationships, KeyParagraphEmphasisedOthersStructured) {
  std::string out;
  rtRenderContinuityRelationshipSection(
      out, "CONTINUITY + LIFE RELATIONSHIPS",
      {"  decay-idle-clones", "    → closes with decay", "", "  They describe how this Vorn's execution remains connected"},
      78);
  EXPECT_EQ(showEscapes(out),
            showEscapes(header("CONTINUITY + LIFE RELATIONSHIPS", rtGreen) +
                        tok("    {g}├─ {0}{B}{U}{w}decay-idle-clones{0}\n"
                            "    {w}→ closes with decay{0}\n"
                            "\n"
                            "  {B}{g}{U}They describe how this Vorn's execution remains connected{0}\n"
                            "\n")));
}

}  // namespace
}  // namespace vorn::presentation
