/*
 * Checks how plain text about awareness and autonomous response is split into titled groups and
 * drawn as coloured terminal blocks. Some tests call a splitter or a single drawing helper, others
 * render a whole section from a small body, and the last ones send a complete text through
 * RenderRichTerminal. Expected output is written in a compact notation that tok expands: {c} or
 * {B} stands for an escape sequence, {0} for the reset, «5» for five spaces and «18*─» for
 * eighteen copies of a glyph. Where showEscapes is used, both sides are made printable before they
 * are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_sections.h"
#include "presentation/rich/rich_sections_test_support.h"
#include "presentation/rich/rich_terminal.h"

namespace vorn::presentation {
namespace {

using testing::expectRichLine;
using testing::expectSameLines;
using testing::renderSection;
using testing::sectionHeader;
using testing::tok;

// A title opens a group only when the trimmed line equals it in capitals, so the padded HEALTHY
// BASELINES splits the text and the lower-case "named drift" stays as content of the group before
// it.
TEST(RichAwarenessSections, VisualGroupsSplitAtExactTitlesAndKeepBlankLines) {
  const std::vector<std::string> lines = {
      "",
      "  Signals describe execution condition.",
      "",
      "    HEALTHY BASELINES   ",
      "    baseline one",
      "  named drift",
      "",
      "  NAMED DRIFT",
      "  NAMED DRIFT",
      "    a_drift",
      "",
  };
  std::vector<rtVisualGroup> groups = rtSplitMajorVisualGroups(lines);
  // Four groups come from three title lines, because the text before the first title forms a group
  // of its own with an empty name. The ASSERT stops the test before the indexing below could run
  // past the vector.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].name, "");
  // The blank line that opens the input is gone, while the one between the sentence and the next
  // title is kept as spacing at the end of the group.
  EXPECT_EQ(groups[0].lines, (std::vector<std::string>{"  Signals describe execution condition.", ""}));
  EXPECT_EQ(groups[1].name, "HEALTHY BASELINES");
  EXPECT_EQ(groups[1].lines, (std::vector<std::string>{"    baseline one", "  named drift", ""}));
  EXPECT_EQ(groups[2].name, "NAMED DRIFT");
  // Two titles in a row give an empty group; it is neither merged with the next one nor dropped.
  EXPECT_TRUE(groups[2].lines.empty());
  EXPECT_EQ(groups[3].name, "NAMED DRIFT");
  // The blank line that ends the input is trimmed, unlike a blank line that stands before a title.
  EXPECT_EQ(groups[3].lines, (std::vector<std::string>{"    a_drift"}));
  // Blank lines alone give no groups at all, not one unnamed empty group. A line of spaces counts
  // as blank too.
  EXPECT_TRUE(rtSplitMajorVisualGroups({"", "  "}).empty());
}

// In each top bar the title and its fill add up to 42 cells: 11 + 31 for NAMED DRIFT, then 17 +
// 25, 25 + 17 and 26 + 16. The last sum works only if the title is counted in characters, since
// the middle dot takes two bytes in UTF-8.
TEST(RichAwarenessSections, AwarenessCompositionFramesEachBlockInItsColour) {
  // Blank lines in the body show in the result: one that precedes a title becomes an empty row
  // above the closing bar of the block before it. The last block ends without a blank line, so its
  // bar follows the text directly.
  const std::vector<std::string> body = {
      "  The Vorn continuously evaluates execution evidence.",
      "",
      "  Signals describe execution condition.",
      "",
      "  NAMED DRIFT",
      "    Execution state",
      "      cost_overrun          fabric_degraded",
      "",
      "  HEALTHY BASELINES",
      "    inference p99 ms < 120",
      "",
      "  SIGNALS USED BY EXECUTION",
      "    Detailed signals",
      "      --lens evidence",
      "",
      "  MEASURED VALUES · EVIDENCE",
      "    Runtime, SDK, provider, watcher, and evaluator surfaces supply the",
      "    measured execution facts.",
  };
  std::string want = sectionHeader("EXECUTION AWARENESS", "{c}");
  want += tok(
      "{w}  The Vorn continuously evaluates execution evidence.{0}\n\n"
      // The untitled run before the first block title: structured lines in white.
      "  {w}Signals describe execution condition.{0}\n"
      "\n"
      "\n    {o}┏━━ {B}NAMED DRIFT{0}{o} «31*━»{0}\n\n"
      "      {o}├─ {0}{B}{U}{w}Execution state{0}\n"
      "      {w}cost_overrun          fabric_degraded{0}\n"
      "\n"
      "    {o}┗«52*━»{0}\n"
      "\n    {g}┏━━ {B}HEALTHY BASELINES{0}{g} «25*━»{0}\n\n"
      "    {w}inference p99 ms < 120{0}\n"
      "\n"
      "    {g}┗«52*━»{0}\n"
      "\n    {b}┏━━ {B}SIGNALS USED BY EXECUTION{0}{b} «17*━»{0}\n\n"
      "      {b}├─ {0}{B}{U}{w}Detailed signals{0}\n");
  // The indented --lens line is replaced by a box whose expected text comes from the shared
  // helper, so the expected string is interrupted here and continued below.
  want += testing::lensHintBox("--lens evidence");
  want += tok(
      "\n"
      "    {b}┗«52*━»{0}\n"
      "\n    {c}┏━━ {B}MEASURED VALUES · EVIDENCE{0}{c} «16*━»{0}\n\n"
      "      {c}{B}[ RUNTIME ]{0}  {c}{B}[ SDK ]{0}  {c}{B}[ PROVIDER ]{0}\n\n"
      "    {w}Runtime, SDK, provider, watcher, and evaluator surfaces supply the{0}\n"
      "    {w}measured execution facts.{0}\n"
      "    {c}┗«52*━»{0}\n"
      "\n");
  expectSameLines(renderSection(rtRenderAwarenessComposition, "EXECUTION AWARENESS", body), want);
}

TEST(RichAwarenessSections, EvidenceBadgesNeedAllThreeSourcesOnOneLine) {
  // Both calls append to this one string, so the second comparison also relies on the first call
  // having written nothing.
  std::string out;
  rtRenderEvidenceSourceBadges(out, {"    Runtime and SDK surfaces", "    supply provider facts."});
  EXPECT_EQ(out, "");
  // Case is ignored when the three words are looked for, and the badges have a fixed wording that
  // is not copied from the line.
  rtRenderEvidenceSourceBadges(out, {"RUNTIME sdk Provider"});
  EXPECT_EQ(testing::showEscapes(out),
            testing::showEscapes(tok("      {c}{B}[ RUNTIME ]{0}  {c}{B}[ SDK ]{0}  {c}{B}[ PROVIDER ]{0}\n\n")));

  // A measured-values block without all three sources gets no badges.
  std::string section = renderSection(rtRenderAwarenessComposition, "EXECUTION AWARENESS",
                                      {"  Lead.", "", "  MEASURED VALUES · EVIDENCE", "    SDK only."});
  // The bracketed form is searched for because the plain word SDK already stands in the body text
  // and could not tell a badge from it.
  EXPECT_EQ(section.find("[ SDK ]"), std::string::npos);
}

// The inner width is 18 and the left padding is half of the spare space, rounded down. MOVEMENT
// has 8 characters and 10 spare, giving 5 and 5; DECAY has 5 and 13 spare, giving 6 and 7; SCOPED
// CORRECTION has 17 and 1 spare, giving 0 and 1.
TEST(RichAwarenessSections, CardsCentreTheirTitlesWithTheSpareSpaceOnTheRight) {
  struct Case {
    std::string_view title;
    // This is the real escape sequence handed to the function, while middle holds the expected row
    // in compact notation.
    std::string_view colour;
    std::string_view middle;
  };
  const Case cases[] = {
      {"MOVEMENT", rtBlue, "{b}│{0}{B}{b}«5»MOVEMENT«5»{0}{b}│{0}"},
      {"DECAY", rtRed, "{r}│{0}{B}{r}«6»DECAY«7»{0}{r}│{0}"},
      {"SCOPED CORRECTION", rtCyan, "{c}│{0}{B}{c}SCOPED CORRECTION {0}{c}│{0}"},
  };
  for (const Case& c : cases) {
    std::array<std::string, 3> rows = rtSingleCardLines(c.title, c.colour, 18);
    // The first three bytes of middle are its colour token, such as {b}, and are reused for the
    // top and bottom rows. A new case must therefore start its middle with a one-letter token.
    std::string colour(c.middle.substr(0, 3));
    EXPECT_EQ(testing::showEscapes(rows[0]), testing::showEscapes(tok(colour + "╭«18*─»╮{0}")));
    EXPECT_EQ(testing::showEscapes(rows[1]), testing::showEscapes(tok(c.middle)));
    EXPECT_EQ(testing::showEscapes(rows[2]), testing::showEscapes(tok(colour + "╰«18*─»╯{0}")));
  }
}

// Inside a class block the description is plain white, a condition bold white, the → line bold in
// the class colour and the because line {m}. The source indentation is replaced by a fixed gap
// after the rail.
TEST(RichAwarenessSections, ResponseSectionFansOutIntoClassBlocks) {
  // The three classes differ in what they hold: MOVEMENT writes Because with a capital and still
  // gets the same style as the lower-case form, and DECAY has a blank line under its title instead
  // of a description.
  const std::vector<std::string> body = {
      "  Named drift and direct execution conditions drive the Vorn's authored reflex behavior.",
      "",
      "  When execution leaves its healthy envelope, Reflex determines whether",
      "  preserving continuity, or retires temporary capacity after stability.",
      "",
      "  SCOPED CORRECTION",
      "  Correct the current execution boundary without replacing its realization.",
      "",
      "    gpu_healthy == false sustained for 30s",
      "    → restart llm engine within workload execution",
      "    because an unhealthy GPU is recovered in place",
      "",
      "  MOVEMENT",
      "  Prepare or shift execution to another authorized realization.",
      "",
      "    cost_overrun sustained for 10m",
      "    → snapshot restore",
      "    Because embeddings restore onto cheaper capacity",
      "",
      "  DECAY",
      "",
      "    gpu_underutilized sustained for 20m",
      "    → decay",
      "",
      "  OTHER AUTHORED RESPONSE",
      "  Preserve authored behavior whose canonical Reflex class is not primary.",
      "",
      "    peer_intent_mismatch",
      "    → reroute",
  };
  std::string want = sectionHeader("AUTONOMOUS RESPONSE", "{v}");
  // The joints and the arrows under them share columns 14, 31 and 48, counted from zero: 14
  // spaces, a glyph, 16 cells, a glyph, 16 cells, a glyph. In the block headers title and fill add
  // up to 48, as 17 + 31, 8 + 40 and 5 + 43. A blank source line becomes a bare rail, which is why
  // MOVEMENT shows one above its closing bar and DECAY, which ends the body, does not.
  want += tok(
      "{w}  Named drift and direct execution conditions drive the Vorn's authored reflex behavior.{0}\n\n"
      // The second introductory paragraph stands before the first class title and is not shown.
      "«23»{B}{v}◆ AUTHORIZED RESPONSE{0}\n"
      "«32»{m}│{0}\n"
      "«14»{m}┌«16*─»┼«16*─»┐{0}\n"
      "«14»{c}▼«16»{b}▼«16»{r}▼{0}\n\n"
      "  {c}╭«18*─»╮{0}  {b}╭«18*─»╮{0}  {r}╭«18*─»╮{0}\n"
      "  {c}│{0}{B}{c}SCOPED CORRECTION {0}{c}│{0}  {b}│{0}{B}{b}«5»MOVEMENT«5»{0}{b}│{0}"
      "  {r}│{0}{B}{r}«6»DECAY«7»{0}{r}│{0}\n"
      "  {c}╰«18*─»╯{0}  {b}╰«18*─»╯{0}  {r}╰«18*─»╯{0}\n"
      "\n"
      "  {c}┏━━ {B}SCOPED CORRECTION{0}{c} «31*━»{0}\n"
      "  {c}┃  {0}{w}Correct the current execution boundary without replacing its realization.{0}\n"
      "  {c}┃{0}\n"
      "  {c}┃  {0}{B}{w}gpu_healthy == false sustained for 30s{0}\n"
      "  {c}┃  {B}{c}→ restart llm engine within workload execution{0}\n"
      "  {c}┃  {m}because an unhealthy GPU is recovered in place{0}\n"
      "  {c}┃{0}\n"
      "  {c}┗«54*━»{0}\n\n"
      "  {b}┏━━ {B}MOVEMENT{0}{b} «40*━»{0}\n"
      "  {b}┃  {0}{w}Prepare or shift execution to another authorized realization.{0}\n"
      "  {b}┃{0}\n"
      "  {b}┃  {0}{B}{w}cost_overrun sustained for 10m{0}\n"
      "  {b}┃  {B}{b}→ snapshot restore{0}\n"
      "  {b}┃  {m}Because embeddings restore onto cheaper capacity{0}\n"
      "  {b}┃{0}\n"
      "  {b}┗«54*━»{0}\n\n"
      // The other-response lines follow the DECAY title and stay inside its block.
      "  {r}┏━━ {B}DECAY{0}{r} «43*━»{0}\n"
      "  {r}┃{0}\n"
      "  {r}┃  {0}{B}{w}gpu_underutilized sustained for 20m{0}\n"
      "  {r}┃  {B}{r}→ decay{0}\n"
      "  {r}┃{0}\n"
      "  {r}┃  {0}{B}{w}OTHER AUTHORED RESPONSE{0}\n"
      "  {r}┃  {0}{w}Preserve authored behavior whose canonical Reflex class is not primary.{0}\n"
      "  {r}┃{0}\n"
      "  {r}┃  {0}{B}{w}peer_intent_mismatch{0}\n"
      "  {r}┃  {B}{r}→ reroute{0}\n"
      "  {r}┗«54*━»{0}\n\n"
      "\n");
  expectSameLines(renderSection(rtRenderGenericResponseSection, "AUTONOMOUS RESPONSE", body), want);
}

TEST(RichAwarenessSections, ResponseBlocksOpenAtEveryClassTitle) {
  // The intro line before the first title is dropped, "  MOVEMENT " matches after trimming, and "
  // Movement" fails the exact match and stays in the block as content. A repeated title opens a
  // second block instead of adding to the first.
  std::vector<rtResponseBlock> blocks =
      rtSplitResponseBlocks({"  intro", "  MOVEMENT ", "    a", "", "  Movement", "  MOVEMENT", "    b"});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].name, "MOVEMENT");
  EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"    a", "", "  Movement"}));
  EXPECT_EQ(blocks[1].name, "MOVEMENT");
  EXPECT_EQ(blocks[1].lines, (std::vector<std::string>{"    b"}));

  // Any other title is white; a flow-only line leaves the rail alone, a short label is blue.
  std::string out;
  rtRenderResponseBlock(out, "A RESPONSE CLASS TITLE THAT RUNS PAST FORTY CHARACTERS",
                        {"    x: y", "      │"});
  // The title has 54 characters, more than the 48 cells that title and fill share in the shorter
  // headers, so the fill stays at 8 cells instead of going negative.
  expectSameLines(out, tok("  {w}┏━━ {B}A RESPONSE CLASS TITLE THAT RUNS PAST FORTY CHARACTERS{0}{w} «8*━»{0}\n"
                           "  {w}┃  {0}{b}x:{0}{w} y{0}\n"
                           "  {w}┃  {0}\n"
                           "  {w}┗«54*━»{0}\n\n"));
}

// Runs a stored text through the complete renderer, so the division into sections and the choice
// of a renderer are covered along with the drawing.
TEST(RichAwarenessSections, AwarenessOfTheGpuFabricSemanticText) {
  std::string text = testing::readGoldenStdout("semantic_plain_gpu-fabric");
  ASSERT_FALSE(text.empty());
  std::string out = RenderRichTerminal(text, false, 0);
  testing::expectOnlyPaletteEscapes(out);
  std::vector<std::string> lines = testing::splitLines(out);
  // Group and workload bars are open on the right by design, so box closure is not checked here.

  expectRichLine(lines, "{c}{B}◆  EXECUTION AWARENESS{0}  {m}«51*━»{0}");
  expectRichLine(lines, "{w}  The Vorn continuously evaluates execution evidence against its{0}");
  // The third argument is the row that must follow directly; an empty string asks for a blank row.
  expectRichLine(lines, "    {o}┏━━ {B}NAMED DRIFT{0}{o} «31*━»{0}", "");
  expectRichLine(lines, "      {o}├─ {0}{B}{U}{w}Economics{0}");
  expectRichLine(lines, "      {w}cost_overrun         gpu_underutilized{0}");
  expectRichLine(lines, "      {o}├─ {0}{B}{U}{w}Execution state{0}");
  expectRichLine(lines, "      {w}fabric_degraded       latency_regression{0}");
  // The branch glyph takes the colour of the block it stands in: orange in the checks above, green
  // here and blue in the next one.
  expectRichLine(lines, "      {g}├─ {0}{B}{U}{w}Execution envelope{0}");
  expectRichLine(lines, "      {b}├─ {0}{B}{U}{w}Other execution evidence{0}");
  expectRichLine(lines, "      {c}{B}[ RUNTIME ]{0}  {c}{B}[ SDK ]{0}  {c}{B}[ PROVIDER ]{0}", "");
  // Arrows within a sentence do not turn it into a flow line; it is printed whole in white.
  expectRichLine(lines, "    {w}Evidence → signals → healthy baselines → named drift → reflex evaluation.{0}");
  expectRichLine(lines, "    {c}┗«52*━»{0}", "");
}

TEST(RichAwarenessSections, AutonomousResponseWithAllThreeClassesReachesTheClassCards) {
  // All three class titles are present. The lone ↓ connects the DECAY text to the next heading, so
  // REFLEX SAFETY has to follow for the last check to mean anything.
  const std::string text =
      "VORN LIFE · SEMANTIC\n"
      "demo\n"
      "\n"
      "AUTONOMOUS RESPONSE\n"
      "  Named drift and direct execution conditions drive the Vorn's authored reflex behavior.\n"
      "\n"
      "  SCOPED CORRECTION\n"
      "  Correct the current execution boundary without replacing its realization.\n"
      "\n"
      "  MOVEMENT\n"
      "  Prepare or shift execution to another authorized realization.\n"
      "\n"
      "  DECAY\n"
      "  Retire temporary or replaced execution.\n"
      "\n"
      "        ↓\n"
      "\n"
      "REFLEX SAFETY\n"
      "  Reflex behavior is autonomous, but it is never unbounded.\n";
  std::vector<std::string> lines = testing::splitLines(RenderRichTerminal(text, false, 0));
  expectRichLine(lines, "{v}{B}◆  AUTONOMOUS RESPONSE{0}  {m}«51*━»{0}");
  // This heading stands above the three cards, so finding it shows that the section was given the
  // card layout.
  expectRichLine(lines, "«23»{B}{v}◆ AUTHORIZED RESPONSE{0}");
  // The connector before the next heading is gone: the DECAY block closes after its last line.
  expectRichLine(lines, "  {r}┃  {0}{w}Retire temporary or replaced execution.{0}", "  {r}┗«54*━»{0}");
}

}  // namespace
}  // namespace vorn::presentation
