/*
 * Pins down the colours and layout of the lifecycle and adaptation sections, from single style
 * choices up to stored texts sent through the full renderer. Table tests feed one heading,
 * transition or line to a helper; section tests render a small body, or none at all, and compare
 * the whole output; golden tests look for chosen lines in a full rendering. Expected text is
 * written in a short notation that tok turns into escape sequences, and showEscapes makes both
 * sides readable when a comparison fails. The last test leaves exact styles aside and checks that
 * no words are lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/rich/rich_cascade.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_sections.h"
#include "presentation/rich/rich_terminal.h"
#include "presentation/rich/rich_sections_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::tok;
using Renderer = testing::SectionRenderer;

// The colour is given in compact notation, such as "{w}", and not as an escape sequence like
// rtWhite.
std::string header(std::string_view name, std::string_view colour) {
  return testing::sectionHeader(name, colour);
}
std::string lensBox(std::string_view text) { return testing::lensHintBox(text); }
std::string render(Renderer renderer, std::string_view name, const std::vector<std::string>& body) {
  return testing::renderSection(renderer, name, body);
}

// A macro rather than a function, so that a failure is reported at the line of the test and
// callers can stream the failing case onto it.
#define EXPECT_STYLED(got, want) EXPECT_EQ(showEscapes(got), showEscapes(want))

TEST(RichLifecycleSections, StageHeadingsTakeTheirColours) {
  struct Case {
    std::string_view heading;
    std::string_view colour;
  };
  // The last three rows mark the limits of the match: case and outer spaces are ignored, a doubled
  // inner space is not, and an unknown heading falls back to white.
  const Case cases[] = {
      {"CREATION + IGNITION", rtCyan},    {"CONTINUATION IN PLACE", rtCyan},
      {"CANDIDATE PREPARATION", rtBlue},  {"READINESS + CONTINUITY", rtGreen},
      {"CUTOVER + ACCEPTANCE", rtGreen},  {"FAILURE + UNCERTAINTY", rtRed},
      {"SUPERSESSION + DECAY", rtRed},    {"CONTINUED LIFE", rtGreen},
      {"  continued life  ", rtGreen},    {"CONTINUED  LIFE", rtWhite},
      {"WORKLOAD LIFE", rtWhite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showEscapes(rtLifecycleSectionColor(c.heading)), showEscapes(c.colour)) << c.heading;
  }
}

TEST(RichLifecycleSections, TransitionColourFollowsWhereTheTransitionLeads) {
  struct Case {
    std::string_view text;
    std::string_view colour;
  };
  // Rows that hold more than one known phrase fix the order of the tests in the function.
  // "degraded hold → current" must be amber although it ends in "→ current", and "accepted →
  // current" must be green, while "candidate → current" has no rule of its own and takes the cyan
  // of its target. "cutover → accepted" matches nothing and is white.
  const Case cases[] = {
      {"uninitialized → current", rtCyan},
      {"current → candidate", rtBlue},
      {"candidate → ready", rtCyan},
      {"Candidate → Ready", rtCyan},
      {"ready → cutover", rtGreen},
      {"accepted → current", rtGreen},
      {"cutover → accepted", rtWhite},
      {"current → decay", rtRed},
      {"decay → retired", rtRed},
      {"cutover → degraded hold", rtAmber},
      {"degraded hold → current", rtAmber},
      {"degraded hold → candidate", rtAmber},
      {"candidate → current", rtCyan},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showEscapes(rtLifecycleTransitionColor(c.text)), showEscapes(c.colour)) << c.text;
  }
}

TEST(RichLifecycleSections, TreeLinesTakeOneStyleWholeWithTheirGlyphs) {
  struct Case {
    std::string_view line;
    std::string_view want;
  };
  // Two rows depend on the order of the tests: "Scoped Correction readiness" follows scoped
  // correction, and "readiness before cutover" follows readiness. "decay" has to be the whole
  // line, so "decay drains" is white. The last row is five spaces and must give an empty string
  // without any escape sequence.
  const Case cases[] = {
      {"  CURRENT VORN EXECUTION", "{B}{w}  CURRENT VORN EXECUTION{0}"},
      {"          ├── scoped correction", "{B}{c}          ├── scoped correction{0}"},
      {"  │  └─ Scoped Correction readiness", "{B}{c}  │  └─ Scoped Correction readiness{0}"},
      {"          └── movement required", "{B}{b}          └── movement required{0}"},
      {"     CANDIDATE EXECUTION", "{B}{b}     CANDIDATE EXECUTION{0}"},
      {"     workload preparation", "{b}     workload preparation{0}"},
      {"        readiness", "{c}        readiness{0}"},
      {"  readiness before cutover", "{c}  readiness before cutover{0}"},
      {"       continuity", "{B}{g}       continuity{0}"},
      {"         cutover", "{g}         cutover{0}"},
      {"       acceptance", "{B}{g}       acceptance{0}"},
      {"    CONTINUED VORN LIFE", "{B}{g}    CONTINUED VORN LIFE{0}"},
      {"     superseded execution", "{r}     superseded execution{0}"},
      {"          decay", "{B}{r}          decay{0}"},
      {"  decay drains", "{w}  decay drains{0}"},
      {"          ├─ llm-engine", "{w}          ├─ llm-engine{0}"},
      {"     ", ""},
  };
  for (const Case& c : cases) {
    // Only the expected column goes through tok. The indentation is typed out in both columns and
    // has to agree, since the helper returns it unchanged.
    EXPECT_STYLED(rtStyleLifecycleTreeLine(c.line), tok(c.want)) << c.line;
  }
}

TEST(RichLifecycleSections, IntroGreensOnlyItsSecondParagraph) {
  // A single paragraph stays white, as the green goes by position and not by wording.
  EXPECT_STYLED(render(rtRenderLifecycleIntroSection, "EXECUTION LIFE", {"  Only paragraph."}),
                header("EXECUTION LIFE", "{w}") + tok("{w}  Only paragraph.{0}\n\n"));
  // The green paragraph has two lines and both must change colour. The two blank lines after it
  // make one gap in the result, not an empty paragraph.
  const std::vector<std::string> three = {
      "  Execution is continuous.", "",  "  Workload life remains inside Vorn life.",
      "  Workloads participate.",   "",  "",
      "  Third paragraph.",
  };
  EXPECT_STYLED(render(rtRenderLifecycleIntroSection, "EXECUTION LIFE", three),
                header("EXECUTION LIFE", "{w}") +
                    tok("{w}  Execution is continuous.{0}\n\n"
                        "{B}{g}  Workload life remains inside Vorn life.{0}\n"
                        "{B}{g}  Workloads participate.{0}\n\n"
                        "{w}  Third paragraph.{0}\n\n"));
  // With no paragraphs only the header is left, without the closing empty line that the workload
  // and detail sections write.
  EXPECT_STYLED(render(rtRenderLifecycleIntroSection, "EXECUTION LIFE", {}),
                header("EXECUTION LIFE", "{w}"));
}

TEST(RichLifecycleSections, WorkloadTreeKeepsFlowLinesCyanAndStylesTheRest) {
  // The tree mixes several kinds of line. The lone │ is pure flow and comes out as a cyan ┃ at
  // column 10; the next line has words after its │, so glyph and words stay together in white; the
  // branch and the final decay are coloured by their words.
  const std::vector<std::string> body = {
      "  Workload execution remains nested inside Vorn life.",
      "",
      "  CURRENT VORN EXECUTION",
      "          │",
      "          │   workload execution carried inside Vorn life",
      "          └── movement required",
      "                    ▼",
      "",
      "                  decay",
  };
  // In the redrawn flow rows the indentation stands before the colour, while in the tree rows the
  // colour starts before the indentation. Swapping the two would look the same on most screens but
  // fail here.
  EXPECT_STYLED(render(rtRenderLifecycleWorkloadSection, "WORKLOAD LIFE WITHIN THE VORN", body),
                header("WORKLOAD LIFE WITHIN THE VORN", "{w}") +
                    tok("{w}  Workload execution remains nested inside Vorn life.{0}\n\n"
                        "{B}{w}  CURRENT VORN EXECUTION{0}\n"
                        "«10»{c}┃{0}\n"
                        "{w}          │   workload execution carried inside Vorn life{0}\n"
                        "{B}{b}          └── movement required{0}\n"
                        "«20»{c}▼{0}\n"
                        "\n"
                        "{B}{r}                  decay{0}\n"
                        "\n"));
  // The extra line break is the closing one, written even when there is nothing to show.
  EXPECT_STYLED(render(rtRenderLifecycleWorkloadSection, "WORKLOAD LIFE WITHIN THE VORN", {}),
                header("WORKLOAD LIFE WITHIN THE VORN", "{w}") + "\n");
}

TEST(RichLifecycleSections, StageSectionMarksGroupsLeadsAndTransitions) {
  // The body walks through the branches of the detail renderer: a lead paragraph, a group heading,
  // two leads with their transitions, a plain line, a label with a colon, a lone flow glyph and a
  // lens hint. The second lead and its transition are followed at once by ordinary text, which
  // shows that the bold does not carry on.
  const std::vector<std::string> body = {
      "  Failure does not create a Recovery Reflex class.",
      "  Canonical consequences preserve execution.",
      "",
      "      Before cutover",
      "",
      "    pre-cutover movement failure discards only the candidate generation",
      "      candidate → current",
      "",
      "    external or corrective reflex may re-enter the existing movement lifecycle",
      "      degraded hold → candidate",
      "    entered by decay-idle-clones",
      "    bounded by: Reflex Safety",
      "      │",
      "    Detailed lifecycle",
      "      --lens lifecycle",
  };
  // Two empty rows follow Before cutover, because the heading writes one itself and the blank
  // source line adds another. The heading moves from indentation 6 to 2, while the leads and
  // transitions keep their 4 and 6. The lone │ leaves just an empty row, unlike in the workload
  // section, where it is redrawn.
  EXPECT_STYLED(
      render(rtRenderLifecycleDetailSection, "FAILURE + UNCERTAINTY", body),
      header("FAILURE + UNCERTAINTY", "{r}") +
          tok("{w}  Failure does not create a Recovery Reflex class.{0}\n"
              "{w}  Canonical consequences preserve execution.{0}\n\n"
              "  {B}{w}Before cutover{0}\n\n"
              "\n"
              "    {B}{w}pre-cutover movement failure discards only the candidate generation{0}\n"
              "      {B}{c}candidate → current{0}\n"
              "\n"
              "    {B}{w}external or corrective reflex may re-enter the existing movement lifecycle{0}\n"
              "      {B}{a}degraded hold → candidate{0}\n"
              "    {w}entered by decay-idle-clones{0}\n"
              "    {b}bounded by:{0}{w} Reflex Safety{0}\n"
              "\n"
              "    {w}Detailed lifecycle{0}\n") +
          lensBox("--lens lifecycle") + "\n");
  // The header colour comes from the section name: green for this one, red for the one above.
  EXPECT_STYLED(render(rtRenderLifecycleDetailSection, "CONTINUED LIFE", {}),
                header("CONTINUED LIFE", "{g}") + "\n");
}

TEST(RichLifecycleSections, TransitionStatementNeedsADeeperArrowLineRightAfterIt) {
  // The checks below use positions in this list: 0, 2, 4, 7 and 9 are the lines tried as leads,
  // one for each row of the layout.
  const std::vector<std::string> lines = {
      "  lead", "    a → b",       // deeper arrow line: a lead
      "  flat", "  c → d",         // same indentation: not a lead
      "  gap",  "",       "    e → f",  // blank in between: not a lead
      "  x → y", "    z → w",      // itself an arrow line: not a lead
      "  last",
  };
  EXPECT_TRUE(rtLifecycleTransitionStatement(lines, 0));
  EXPECT_FALSE(rtLifecycleTransitionStatement(lines, 2));
  EXPECT_FALSE(rtLifecycleTransitionStatement(lines, 4));
  EXPECT_FALSE(rtLifecycleTransitionStatement(lines, 7));
  // Position 9 is the last line and has nothing after it, and 99 lies far past the end; both must
  // be answered with false before the vector is read.
  EXPECT_FALSE(rtLifecycleTransitionStatement(lines, 9));
  EXPECT_FALSE(rtLifecycleTransitionStatement(lines, 99));

  // The padded "After cutover" counts because the line is trimmed first. The lower-case "before
  // cutover" fails on case, and the third entry is simply not one of the fixed headings.
  const std::vector<std::string> groups = {"Before cutover", "  After cutover ",
                                           "Other authoritative recovery paths", "before cutover"};
  EXPECT_TRUE(rtLifecycleGroupHeading(groups, 0));
  EXPECT_TRUE(rtLifecycleGroupHeading(groups, 1));
  EXPECT_FALSE(rtLifecycleGroupHeading(groups, 2));
  EXPECT_FALSE(rtLifecycleGroupHeading(groups, 3));
}

TEST(RichLifecycleSections, LivingAdaptationHighlightsTheArbitraryActionsParagraph) {
  // The phrase stands in the first line of its paragraph only, but the highlight must cover the
  // second line as well.
  const std::vector<std::string> body = {
      "  Adaptation is part of Vorn life.",
      "",
      "  The Vorn does not react to metrics with arbitrary actions. It evaluates",
      "  authored execution truth.",
  };
  EXPECT_STYLED(render(rtRenderLivingAdaptation, "LIVING ADAPTATION", body),
                header("LIVING ADAPTATION", "{w}") +
                    tok("{w}  Adaptation is part of Vorn life.{0}\n\n"
                        "{B}{c}  The Vorn does not react to metrics with arbitrary actions. It evaluates{0}\n"
                        "{B}{c}  authored execution truth.{0}\n\n"));
  // Broken over two lines, the phrase holds the second line's indentation and is not found.
  const std::vector<std::string> broken = {"  The Vorn does not react to metrics with",
                                           "  arbitrary actions."};
  EXPECT_STYLED(render(rtRenderLivingAdaptation, "LIVING ADAPTATION", broken),
                header("LIVING ADAPTATION", "{w}") +
                    tok("{w}  The Vorn does not react to metrics with{0}\n"
                        "{w}  arbitrary actions.{0}\n\n"));
  // As in the intro section, an empty body gives no closing line.
  EXPECT_STYLED(render(rtRenderLivingAdaptation, "LIVING ADAPTATION", {}),
                header("LIVING ADAPTATION", "{w}"));
}

// One input line with the style it should get. The same table supplies both the body to render and
// the expected output.
struct StyledLine {
  std::string_view line;
  std::string_view style;  // compact notation; empty for a blank line
};

// Builds the body and the expected text side by side from one table, so the two cannot get out of
// step. It relies on these sections writing each line whole in one style; a renderer that styles
// parts of a line could not be checked this way.
void expectWholeLineStyles(Renderer renderer, std::string_view name, std::string_view colour,
                           const std::vector<StyledLine>& cases) {
  std::vector<std::string> body;
  std::string want = header(name, colour);
  for (const StyledLine& c : cases) {
    body.emplace_back(c.line);
    if (c.style.empty()) {
      want.append("\n");
    } else {
      // Only the style and the reset go through tok. The line itself is appended as it is, so that
      // its text is never read as notation.
      want.append(tok(c.style)).append(c.line).append(tok("{0}\n"));
    }
  }
  // Stands for the empty line with which both adaptation renderers close the section.
  want.append("\n");
  std::vector<std::string> got = testing::splitLines(render(renderer, name, body));
  std::vector<std::string> expected = testing::splitLines(want);
  // Stops on a different number of lines, because the loop below indexes both vectors with the
  // same i.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Comparing row by row lets a failure name its line, counted from 1 with the header included.
    EXPECT_EQ(showEscapes(got[i]), showEscapes(expected[i])) << "line " << i + 1;
  }
}

TEST(RichLifecycleSections, AdaptationGlanceStylesEachLineByItsWords) {
  // "SCOPED  MOVEMENT  DECAY" is white because each of these names must be a whole line, and
  // "Scoped" is white because of its case. "VERIFIED   FAILURE /" and "SUCCESS    UNCERTAINTY" are
  // two outcomes set side by side: neither row holds the phrase VERIFIED SUCCESS, so both turn
  // orange through their right half. The lower-case "verified success" is green, as phrases match
  // in any case.
  expectWholeLineStyles(rtRenderAdaptationGlance, "ADAPTATION AT A GLANCE", "{c}",
                        {
                            {"  THIS VORN'S EXECUTION", "{w}"},
                            {"          │", "{w}"},
                            {"  EXECUTION EVIDENCE", "{B}{c}"},
                            {"  HEALTHY EXPECTATION", "{B}{g}"},
                            {"  MEANINGFUL DEPARTURE", "{B}{o}"},
                            {"  REFLEX EVALUATION", "{B}{v}"},
                            {" REFLEX SAFETY    OPERATIONAL OVERRIDE", "{B}{a}"},
                            {"     OPERATIONAL OVERRIDE", "{B}{b}"},
                            {"", ""},
                            {"       AUTHORIZED RESPONSE", "{B}{v}"},
                            {"     SCOPED  MOVEMENT  DECAY", "{w}"},
                            {"  SCOPED", "{B}{c}"},
                            {"  Scoped", "{w}"},
                            {"  MOVEMENT", "{B}{b}"},
                            {"  DECAY", "{B}{r}"},
                            {"        OUTCOME EVIDENCE", "{B}{c}"},
                            {"       VERIFIED   FAILURE /", "{B}{o}"},
                            {"       SUCCESS    UNCERTAINTY", "{B}{o}"},
                            {"  verified success", "{B}{g}"},
                            {"       CONTINUED VORN LIFE", "{B}{g}"},
                        });
}

TEST(RichLifecycleSections, AdaptationReturnStylesEachLineByItsWords) {
  // Step names count only as whole lines in lower case, so "Readiness" and the row with │ before
  // "rollback / hold" are white. A bare "decay" is white as well, because this section colours
  // only the full phrase DECAY RESPONSE. The three holding outcomes are the rows with colour but
  // no bold.
  expectWholeLineStyles(rtRenderAdaptationReturn, "ADAPTATION RETURNS TO EXECUTION", "{g}",
                        {
                            {"  Autonomous response is not the end of the adaptation story.", "{w}"},
                            {"", ""},
                            {"  SCOPED RESPONSE", "{B}{c}"},
                            {"  MOVEMENT RESPONSE", "{B}{b}"},
                            {"  DECAY RESPONSE", "{B}{r}"},
                            {"      current execution", "{w}"},
                            {"         readiness", "{B}{c}"},
                            {"Readiness", "{w}"},
                            {"        continuity", "{B}{g}"},
                            {"        acceptance", "{B}{g}"},
                            {"      continued execution", "{B}{g}"},
                            {"      CONTINUED VORN LIFE", "{B}{g}"},
                            {"    verified continuation", "{B}{g}"},
                            {"    failure /", "{B}{o}"},
                            {"    uncertainty", "{B}{o}"},
                            {"      rollback / hold", "{a}"},
                            {"   corrective re-entry", "{a}"},
                            {"             conservative hold", "{a}"},
                            {"       outcome evidence", "{B}{c}"},
                            {"        │     rollback / hold", "{w}"},
                            {"           decay", "{w}"},
                        });
  // An empty body leaves the header and the closing empty line in both adaptation sections.
  std::string out = render(rtRenderAdaptationReturn, "ADAPTATION RETURNS TO EXECUTION", {});
  EXPECT_STYLED(out, header("ADAPTATION RETURNS TO EXECUTION", "{g}") + "\n");
  EXPECT_STYLED(render(rtRenderAdaptationGlance, "ADAPTATION AT A GLANCE", {}),
                header("ADAPTATION AT A GLANCE", "{c}") + "\n");
}

using testing::expectRichLine;

TEST(RichLifecycleSections, LifecycleTextOfTheGpuFabric) {
  std::string text = testing::readGoldenStdout("lifecycle_plain_gpu-fabric");
  // Stops at once when there is no text, since the line checks below would otherwise all fail
  // without pointing to the cause.
  ASSERT_FALSE(text.empty());
  std::string out = RenderRichTerminal(text, false, 0);
  testing::expectOnlyPaletteEscapes(out);
  std::vector<std::string> lines = testing::splitLines(out);
  testing::expectBoxesClose(lines);

  // Title and rule share 70 cells: 14 + 56 here, 19 + 51 for CREATION + IGNITION and 21 + 49 for
  // CONTINUATION IN PLACE.
  expectRichLine(lines, "{w}{B}◆  EXECUTION LIFE{0}  {m}«56*━»{0}");
  expectRichLine(lines, "{B}{g}  Workload life remains inside Vorn life. Workloads participate in the same{0}");
  expectRichLine(lines, "{c}{B}◆  CREATION + IGNITION{0}  {m}«51*━»{0}");
  // The second string is the row that must follow directly, which ties this lead to its own
  // transition and not to another one elsewhere in the text.
  expectRichLine(lines, "  {B}{w}relay bootstrap may establish the first current Vorn execution{0}",
             "    {B}{c}uninitialized → current{0}");
  expectRichLine(lines, "{B}{w}  CURRENT VORN EXECUTION{0}", "«10»{c}┃{0}");
  expectRichLine(lines, "{B}{c}          ├── scoped correction{0}");
  // The line says "current execution" without the word Vorn between, so it does not match CURRENT
  // VORN EXECUTION and stays white.
  expectRichLine(lines, "{w}          │      └─ affected workload remains inside current execution{0}");
  expectRichLine(lines, "{B}{g}            CONTINUED VORN LIFE{0}");
  expectRichLine(lines, "{B}{r}                  decay{0}");
  expectRichLine(lines, "{c}{B}◆  CONTINUATION IN PLACE{0}  {m}«49*━»{0}");
  // A middle dot is not an arrow, so this is an ordinary line, with no bold and with its
  // indentation before the colour.
  expectRichLine(lines, "    {w}entered by restart-on-gpu-fault · rebind-on-latency-regression{0}");
  expectRichLine(lines, "{b}{B}◆  CANDIDATE PREPARATION{0}  {m}«49*━»{0}");
  expectRichLine(lines, "    {B}{b}current → candidate{0}");
  expectRichLine(lines, "{g}{B}◆  READINESS + CONTINUITY{0}  {m}«48*━»{0}");
  expectRichLine(lines, "    {B}{c}candidate → ready{0}");
  expectRichLine(lines, "    {B}{g}ready → cutover{0}");
  // No colour rule fits this transition, so it keeps the bold of a state transition and takes the
  // default white.
  expectRichLine(lines, "    {B}{w}cutover → accepted{0}");
  expectRichLine(lines, "{r}{B}◆  FAILURE + UNCERTAINTY{0}  {m}«49*━»{0}");
  // The empty row after the heading is written by the heading itself, whatever the source has
  // there.
  expectRichLine(lines, "  {B}{w}Before cutover{0}", "");
  expectRichLine(lines, "  {B}{w}Conservative hold + corrective re-entry{0}", "");
  // Amber although the line ends in "→ candidate", which is blue in the check further up, because
  // degraded hold is tested first.
  expectRichLine(lines, "      {B}{a}degraded hold → candidate{0}");
  expectRichLine(lines, "      {B}{a}cutover → degraded hold{0}");
  expectRichLine(lines, "{r}{B}◆  SUPERSESSION + DECAY{0}  {m}«50*━»{0}");
  expectRichLine(lines, "    {B}{r}current → decay{0}");
  expectRichLine(lines, "    {B}{r}decay → retired{0}");
  expectRichLine(lines, "  {B}{w}If retirement cannot be proved safe{0}", "");
  expectRichLine(lines, "{g}{B}◆  CONTINUED LIFE{0}  {m}«56*━»{0}");
  expectRichLine(lines, "    {B}{g}accepted → current{0}");
}

TEST(RichLifecycleSections, AdaptationSectionsOfTheGpuFabric) {
  std::string text = testing::readGoldenStdout("adaptation_plain_gpu-fabric");
  ASSERT_FALSE(text.empty());
  std::string out = RenderRichTerminal(text, false, 0);
  testing::expectOnlyPaletteEscapes(out);
  std::vector<std::string> lines = testing::splitLines(out);

  expectRichLine(lines, "{w}{B}◆  LIVING ADAPTATION{0}  {m}«53*━»{0}");
  // This depends on the stored text keeping the whole phrase on one line; wrapping it elsewhere
  // would remove the highlight and fail the check.
  expectRichLine(lines, "{B}{c}  The Vorn does not react to metrics with arbitrary actions. It evaluates{0}");
  expectRichLine(lines, "{c}{B}◆  ADAPTATION AT A GLANCE{0}  {m}«48*━»{0}");
  expectRichLine(lines, "{B}{a} REFLEX SAFETY    OPERATIONAL OVERRIDE{0}");
  expectRichLine(lines, "{w}     SCOPED  MOVEMENT  DECAY{0}");
  expectRichLine(lines, "{B}{v}       AUTHORIZED RESPONSE{0}");
  expectRichLine(lines, "{B}{g}       CONTINUED VORN LIFE{0}");
  expectRichLine(lines, "{g}{B}◆  ADAPTATION RETURNS TO EXECUTION{0}  {m}«39*━»{0}");
  expectRichLine(lines, "{B}{b}  MOVEMENT RESPONSE{0}");
  expectRichLine(lines, "{B}{c}         readiness{0}");
  // The │ belongs to the trimmed line, so the exact match on "rollback / hold" fails and the row
  // is white. The row checked next has no glyph and gets its amber.
  expectRichLine(lines, "{w}        │     rollback / hold{0}");
  expectRichLine(lines, "{a}             conservative hold{0}");
}

TEST(RichLifecycleSections, NoLineOfTheLifecycleAndAdaptationTextsIsDropped) {
  // Every line these sections hold, apart from flow glyphs that are redrawn, reaches the screen
  // with its words intact.
  const char* const goldenCases[] = {"lifecycle_plain_gpu-fabric", "lifecycle_plain_edge-inference",
                                  "adaptation_plain_gpu-fabric", "adaptation_plain_edge-inference"};
  for (const char* goldenCase : goldenCases) {
    std::string text = testing::readGoldenStdout(goldenCase);
    ASSERT_FALSE(text.empty()) << goldenCase;
    // Counts the compared lines of one text. Without it, a text in which no section reached the
    // checks would pass unnoticed.
    size_t checked = 0;
    for (const rtSection& section : rtParse(text).sections) {
      std::vector<std::string> body = rtSectionBody(section.lines);
      // Sections are selected by the renderer chosen for them and not by a list of names, so the
      // test follows the dispatch rules when they change.
      switch (rtCascadeChoice(section.name, body)) {
        case rtCascadeRenderer::LifecycleIntro:
        case rtCascadeRenderer::LifecycleWorkload:
        case rtCascadeRenderer::LifecycleDetail:
        case rtCascadeRenderer::LivingAdaptation:
        case rtCascadeRenderer::AdaptationGlance:
        case rtCascadeRenderer::AdaptationReturn:
          break;
        default:
          // This moves on to the next section of the for loop, while the break above only leaves
          // the switch and lets the checks below run.
          continue;
      }
      std::string out;
      // Goes through the generic entry point with the section's own lines instead of calling a
      // renderer directly, so the dispatch is part of what is tested.
      rtRenderGenericSection(out, section.name, section.lines, 78);
      testing::expectOnlyPaletteEscapes(out);
      // A line can hold escape sequences between its words, as a blue label followed by white text
      // does, and the search below would then miss it.
      std::string visible = deleteAnsiEscapes(out);
      for (const std::string& line : body) {
        std::string_view trimmed = base::trimSpace(line);
        // Blank lines have no words to look for, and glyph-only lines may be redrawn, for instance
        // │ as ┃, so neither could be found as written.
        if (trimmed.empty() || rtFlowOnly(trimmed)) continue;
        // The trimmed text is searched for because the indentation may change on the way, as it
        // does for group headings.
        EXPECT_NE(visible.find(trimmed), std::string::npos) << goldenCase << ": " << trimmed;
        ++checked;
      }
    }
    EXPECT_GT(checked, 0u) << goldenCase;
  }
}

}  // namespace
}  // namespace vorn::presentation
