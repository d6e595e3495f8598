/*
 * Checks the outcome, workload, realization, identity, boundary and constraint renderers, along
 * with the two line classifiers and the subject extractor they rely on. Most tests feed a small
 * body to one renderer and compare the entire output with a header plus a marked-up string, in
 * which braces stand for colour and style codes and «» for repeated characters or padding. The
 * last two run stored plain texts through the full terminal renderer and look for selected lines,
 * which shows that section names reach the intended renderers.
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
using testing::lensHintBox;
using testing::renderSection;
using testing::sectionHeader;
using testing::tok;

// The cases separate the three ways to qualify. "Cost/request ≤ $0.0008" has single spaces and
// passes on its sign alone, "Make Before Break" passes without the word continuity and in any
// letter case, and the two "continuity" rows differ by one space, which decides the result.
TEST(RichOutcomeSections, OutcomeFactsAreBoundsOrTheContinuityMode) {
  struct Case {
    std::string_view line;
    bool fact;
  };
  const Case cases[] = {
      {"    Availability         ≥ 99.95%", true},
      {"Cost/request ≤ $0.0008", true},
      {"    Continuity           make before break", true},
      {"  Make Before Break", true},
      {"  continuity  mbb", true},
      {"  continuity mbb", false},
      {"  Execution remains healthy only while these outcomes remain preserved.", false},
      {"", false},
      {"    ", false},
  };
  // Streaming the line into the message tells which row of the table failed.
  for (const Case& c : cases) EXPECT_EQ(rtLooksLikeOutcomeFact(c.line), c.fact) << c.line;
}

// The two functions are checked separately because they can disagree: "llm-engine is bound to the
// h100 profile" is no binding statement, since "authorized" is missing, yet it still yields a
// subject. The rows starting with the phrase cover both fallbacks: with a leading space the match
// is at position 0, without it there is no match.
TEST(RichOutcomeSections, BindingStatementsNameTheirSubjectInItsOwnCase) {
  struct Case {
    std::string_view line;
    bool binding;
    std::string_view subject;
  };
  const Case cases[] = {
      {"llm-engine is bound to the authorized h100 sxm full GPU profile", true, "llm-engine"},
      {"LLM-Engine Is Bound To the Authorized pool", true, "LLM-Engine"},
      {"llm-engine is bound to the h100 profile", false, "llm-engine"},
      {" is bound to the authorized pool", true, "EXECUTION"},
      {"is bound to the authorized pool", false, "EXECUTION"},
      {"the authorized pool", false, "EXECUTION"},
      // Lower-casing lengthens these letters; the subject is still cut where the phrase starts.
      {"ȺȺ-engine is bound to the authorized pool", true, "ȺȺ-engine"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtLooksLikeBindingStatement(c.line), c.binding) << c.line;
    EXPECT_EQ(rtBindingSubject(c.line), c.subject) << c.line;
  }
}

// Two adjacent facts share one panel, and the prose line after them closes the window, so the cost
// row stays an ordinary line although it has a bound sign.
TEST(RichOutcomeSections, OutcomePanelGathersTheOpeningFacts) {
  const std::vector<std::string> body = {
      "  The authored operating envelope expresses the outcomes.",
      "",
      "    Availability  ≥ 99.95%",
      "    Continuity  make before break",
      "  Execution remains healthy only while these outcomes remain preserved.",
      "    Cost/request         ≤ $0.0008",
  };
  std::string want = sectionHeader("OUTCOMES TO PRESERVE", "{g}");
  // Padding follows from an inner width of 54. The title takes 1 space plus 38 characters, which
  // leaves 15, and "Availability  ≥ 99.95%" takes 1 plus 22, which leaves 31. The lead has its
  // colour code before the indent, while lines styled one by one have it after.
  want += tok(
      "{w}  The authored operating envelope expresses the outcomes.{0}\n\n"
      "    {g}┏«54*━»┓{0}\n"
      "    {g}┃{0} {B}{g}◆ AUTHORED OUTCOMES · REMAIN INVARIANT{0}«15»{g}┃{0}\n"
      "    {g}┃{0} {w}Availability  ≥ 99.95%{0}«31»{g}┃{0}\n"
      "    {g}┃{0} {w}Continuity  make before break{0}«24»{g}┃{0}\n"
      "    {g}┗«54*━»┛{0}\n"
      "\n"
      // A fact after the first prose line is not gathered.
      "  {w}Execution remains healthy only while these outcomes remain preserved.{0}\n"
      "    {w}Cost/request         ≤ $0.0008{0}\n");
  expectSameLines(renderSection(rtRenderOutcomeSection, "OUTCOMES TO PRESERVE", body), want);
}

// The hint and the blank lines ahead of the first fact leave the window open, so Availability is
// gathered. The blank after it closes the window, and Latency, a fact by its form, falls to the
// other lines.
TEST(RichOutcomeSections, OutcomeFactWindowClosesAtABlankAfterAFact) {
  const std::vector<std::string> body = {
      "  Lead.",
      "",
      "    --lens objective",
      "",
      "    Availability  ≥ 99.95%",
      "",
      "    Latency  ≤ 120ms",
      "  Prose line",
      "    Cost  ≤ $1",
  };
  std::string want = sectionHeader("OUTCOMES TO PRESERVE", "{g}");
  // The panel is written before the other lines, so it precedes the hint box even though the hint
  // comes first in the body.
  want += tok(
      "{w}  Lead.{0}\n\n"
      "    {g}┏«54*━»┓{0}\n"
      "    {g}┃{0} {B}{g}◆ AUTHORED OUTCOMES · REMAIN INVARIANT{0}«15»{g}┃{0}\n"
      "    {g}┃{0} {w}Availability  ≥ 99.95%{0}«31»{g}┃{0}\n"
      "    {g}┗«54*━»┛{0}\n"
      "\n");
  // The other lines lose their blank lines; the prose line now stands above a deeper line.
  want += lensHintBox("--lens objective");
  want += tok(
      "    {w}Latency  ≤ 120ms{0}\n"
      "    {g}├─ {0}{B}{U}{w}Prose line{0}\n"
      "    {w}Cost  ≤ $1{0}\n");
  expectSameLines(renderSection(rtRenderOutcomeSection, "OUTCOMES TO PRESERVE", body), want);

  // Without facts there is neither a panel nor the blank line that follows one.
  expectSameLines(renderSection(rtRenderOutcomeSection, "OUTCOMES TO PRESERVE",
                                {"  Lead.", "", "  Execution remains healthy."}),
                  sectionHeader("OUTCOMES TO PRESERVE", "{g}") +
                      tok("{w}  Lead.{0}\n\n  {w}Execution remains healthy.{0}\n"));
}

// A bar needs a name that is not in capitals and has deeper lines below it; a lens hint counts as
// such a line, as the last heading shows.
TEST(RichOutcomeSections, WorkloadNamesBecomeBars) {
  const std::vector<std::string> body = {
      "  The Vorn's bounded reflex behavior preserves 2 workload execution surfaces.",
      "",
      "  llm-engine",
      "    prefers h100 sxm full · accepts h100 mig 3g40",
      "    continuity preserved through make before break",
      "",
      "  KV-CACHE",
      "    requires nvlink domain",
      "",
      "  telemetry-agent",
      "",
      "  Detailed workload execution:",
      "    --lens=workload:<name>",
  };
  std::string want = sectionHeader("WORKLOAD LIFE", "{w}");
  // A bar starts with its own newline, so a blank line in the body followed by a bar gives two
  // empty rows. The rule lengths are 42 minus the name: 10 characters give 32, and the 28 of
  // "Detailed workload execution:" give 14.
  want += tok(
      "{w}  The Vorn's bounded reflex behavior preserves 2 workload execution surfaces.{0}\n\n"
      "\n    {g}┏━━ {B}{w}● llm-engine{0}{g} «32*━»{0}\n"
      "    {w}prefers h100 sxm full · accepts h100 mig 3g40{0}\n"
      "    {w}continuity preserved through make before break{0}\n"
      "\n"
      // A name in capitals is not a bar.
      "  {B}{w}KV-CACHE{0}\n"
      "    {w}requires nvlink domain{0}\n"
      "\n"
      // A name without deeper lines is not a bar either.
      "  {B}{w}telemetry-agent{0}\n"
      "\n"
      "\n    {g}┏━━ {B}{w}● Detailed workload execution:{0}{g} «14*━»{0}\n");
  want += lensHintBox("--lens=workload:<name>");
  want += "\n";
  expectSameLines(renderSection(rtRenderWorkloadSection, "WORKLOAD LIFE", body), want);
}

// The lead spans two source lines, so the test also covers how they are joined and how the text
// after the emphasised sentence moves to a line of its own.
TEST(RichOutcomeSections, WorkloadSectionEmphasisesItsOpeningSentence) {
  const std::vector<std::string> body = {
      "  Workload execution remains inside Vorn life. Each workload participates through the",
      "  binding relationships it actually carries.",
      "",
      "  kv-cache",
      "    → depends on nvlink_domain=nvlink-domain-0",
  };
  std::string want = sectionHeader("WORKLOAD EXECUTION RELATIONSHIPS", "{w}");
  // The three spaces before "binding" are the joining space plus the second line's two-space
  // indent, which is kept. The name kv-cache has 8 characters, hence a rule of 34.
  want += tok(
      "{B}{g}{U}Workload execution remains inside Vorn life.{0}\n"
      "{w}Each workload participates through the   binding relationships it actually carries.{0}\n"
      "\n"
      "\n    {g}┏━━ {B}{w}● kv-cache{0}{g} «34*━»{0}\n"
      "    {w}→ depends on nvlink_domain=nvlink-domain-0{0}\n"
      "\n");
  expectSameLines(renderSection(rtRenderWorkloadSection, "WORKLOAD EXECUTION RELATIONSHIPS", body),
                  want);

  // The phrase in another letter case is found, the sentence is not: the paragraph stays prose.
  expectSameLines(renderSection(rtRenderWorkloadSection, "WORKLOAD LIFE",
                                {"  workload execution remains inside vorn life. More."}),
                  sectionHeader("WORKLOAD LIFE", "{w}") +
                      tok("{w}  workload execution remains inside vorn life. More.{0}\n\n\n"));
}

// The two binding lines differ in the word "authorized": the first becomes a panel titled with its
// subject, the second is styled as an ordinary line. Subjects with deeper lines, including a lens
// hint, get the ◇ mark.
TEST(RichOutcomeSections, RealizationPanelsBindingsAndMarksSubjects) {
  const std::vector<std::string> body = {
      "  The Vorn requires 192 CPU as its shared execution envelope.",
      "",
      "  llm-engine is bound to the authorized h100 sxm full GPU profile.",
      "  gateway is bound to the h100 profile",
      "",
      "  GPU execution",
      "    → participates in shared fair-share",
      "  Detailed resources",
      "    --lens resources",
  };
  std::string want = sectionHeader("REALIZATION CONTRACT", "{b}");
  // The first line has its colour code after the indent because this section does not treat
  // opening prose as a lead. The panel grows with its row: the sentence has 64 characters, and 4
  // more make the inner width 68.
  want += tok(
      "  {w}The Vorn requires 192 CPU as its shared execution envelope.{0}\n"
      "\n"
      "    {b}┏«68*━»┓{0}\n"
      "    {b}┃{0} {B}{b}◇ AUTHORIZED BINDING · llm-engine{0}«34»{b}┃{0}\n"
      "    {b}┃{0} {w}llm-engine is bound to the authorized h100 sxm full GPU profile.{0}«3»{b}┃{0}\n"
      "    {b}┗«68*━»┛{0}\n"
      "\n"
      "  {B}{w}gateway is bound to the h100 profile{0}\n"
      "\n"
      "    {B}{b}◇ GPU execution{0}\n"
      "    {w}→ participates in shared fair-share{0}\n"
      "    {B}{b}◇ Detailed resources{0}\n");
  want += lensHintBox("--lens resources");
  want += "\n";
  expectSameLines(renderSection(rtRenderRealizationSection, "REALIZATION CONTRACT", body), want);
}

// A blank line between rows ends one panel and starts another with the same title, and a prose
// line ends the run as well. No empty line follows the last prose line, since this renderer adds
// none of its own.
TEST(RichOutcomeSections, IdentityRowsBecomePanelsSplitByBlankLines) {
  const std::vector<std::string> body = {
      "  While realization may change, execution must continue to belong.",
      "",
      "    Service              llm-inference-fabric",
      "    Namespace            ai-serving-prod",
      "",
      "    Lineage              ai-platform/gpu-fabric/v7",
      "  Execution identity remains stable.",
  };
  std::string want = sectionHeader("STABLE EXECUTION IDENTITY", "{w}");
  want += tok(
      "{w}  While realization may change, execution must continue to belong.{0}\n\n"
      "    {w}┏«54*━»┓{0}\n"
      "    {w}┃{0} {B}{w}◆ STABLE VORN IDENTITY{0}«31»{w}┃{0}\n"
      "    {w}┃{0} {w}Service              llm-inference-fabric{0}«12»{w}┃{0}\n"
      "    {w}┃{0} {w}Namespace            ai-serving-prod{0}«17»{w}┃{0}\n"
      "    {w}┗«54*━»┛{0}\n"
      "\n"
      "    {w}┏«54*━»┓{0}\n"
      "    {w}┃{0} {B}{w}◆ STABLE VORN IDENTITY{0}«31»{w}┃{0}\n"
      "    {w}┃{0} {w}Lineage              ai-platform/gpu-fabric/v7{0}«7»{w}┃{0}\n"
      "    {w}┗«54*━»┛{0}\n"
      "\n"
      "  {w}Execution identity remains stable.{0}\n");
  expectSameLines(renderSection(rtRenderIdentitySection, "STABLE EXECUTION IDENTITY", body), want);
}

// Subheadings get the same six-space position whether the source indents them by two or four,
// while ordinary lines keep their indent. A name in capitals counts as a subheading here, unlike
// the workload bars. The sentence about reachability stays prose although a deeper line follows
// it.
TEST(RichOutcomeSections, BoundarySubheadingsHangAtSixSpaces) {
  const std::vector<std::string> body = {
      "  The realized workloads remain inside the authored locality.",
      "",
      "  GPU + FABRIC PARTICIPATION",
      "    GPU execution participates through rail aligned.",
      "",
      "  checkpoint-manager",
      "    → participates in checkpoint continuity",
      "  Network reachability remains bounded.",
      "    ingress",
      "      10.0.0.0/8",
  };
  std::string want = sectionHeader("NETWORK + POLICY CONTRACT", "{b}");
  want += tok(
      "{w}  The realized workloads remain inside the authored locality.{0}\n\n"
      "      {b}├─ {0}{B}{U}{w}GPU + FABRIC PARTICIPATION{0}\n"
      "    {w}GPU execution participates through rail aligned.{0}\n"
      "\n"
      "      {b}├─ {0}{B}{U}{w}checkpoint-manager{0}\n"
      "    {w}→ participates in checkpoint continuity{0}\n"
      "  {w}Network reachability remains bounded.{0}\n"
      "      {b}├─ {0}{B}{U}{w}ingress{0}\n"
      "      {w}10.0.0.0/8{0}\n"
      "\n");
  expectSameLines(renderSection(rtRenderBoundarySection, "NETWORK + POLICY CONTRACT", body), want);
}

// A row can qualify without a wide gap, as "Require fresh evidence true" does, while the sentence
// about fresh evidence stays prose. The blank line splits the rows into two panels.
TEST(RichOutcomeSections, ConstraintPermissionRowsBecomePanels) {
  const std::vector<std::string> body = {
      "  Reflex behavior is autonomous, but it is never unbounded.",
      "",
      "  Fresh execution evidence is required before new adaptation proceeds.",
      "",
      "    Require fresh evidence true",
      "    Max evaluation lag   15s",
      "",
      "  Adaptation         enabled",
      "  reflex execution is currently unfrozen.",
      "  SAFETY NOTES",
  };
  std::string want = sectionHeader("REFLEX SAFETY", "{a}");
  // The closing "SAFETY NOTES" becomes a subheading although nothing follows it, so in this
  // section capitals are enough. The final empty line comes from the renderer itself.
  want += tok(
      // No lead paragraph here: the opening prose is styled line by line.
      "  {w}Reflex behavior is autonomous, but it is never unbounded.{0}\n"
      "\n"
      "  {w}Fresh execution evidence is required before new adaptation proceeds.{0}\n"
      "\n"
      "    {a}┏«54*━»┓{0}\n"
      "    {a}┃{0} {B}{a}◆ CURRENT OPERATIONAL PERMISSION{0}«21»{a}┃{0}\n"
      "    {a}┃{0} {w}Require fresh evidence true{0}«26»{a}┃{0}\n"
      "    {a}┃{0} {w}Max evaluation lag   15s{0}«29»{a}┃{0}\n"
      "    {a}┗«54*━»┛{0}\n"
      "\n"
      "    {a}┏«54*━»┓{0}\n"
      "    {a}┃{0} {B}{a}◆ CURRENT OPERATIONAL PERMISSION{0}«21»{a}┃{0}\n"
      "    {a}┃{0} {w}Adaptation         enabled{0}«27»{a}┃{0}\n"
      "    {a}┗«54*━»┛{0}\n"
      "\n"
      "  {w}reflex execution is currently unfrozen.{0}\n"
      "    {a}├─ {0}{B}{U}{w}SAFETY NOTES{0}\n"
      "\n");
  expectSameLines(renderSection(rtRenderGenericConstraintSection, "REFLEX SAFETY", body), want);
}

// An empty body must not produce an empty panel or a stray lead. The outcome and identity sections
// then consist of the header alone, while the other four still add their closing newline, so the
// expected strings differ in that one character.
TEST(RichOutcomeSections, EmptyBodiesWriteTheHeaderAndFixedLines) {
  expectSameLines(renderSection(rtRenderOutcomeSection, "OUTCOMES", {}),
                  sectionHeader("OUTCOMES", "{g}"));
  expectSameLines(renderSection(rtRenderWorkloadSection, "WORKLOAD", {}),
                  sectionHeader("WORKLOAD", "{w}") + "\n");
  expectSameLines(renderSection(rtRenderRealizationSection, "RESOURCE", {}),
                  sectionHeader("RESOURCE", "{b}") + "\n");
  expectSameLines(renderSection(rtRenderIdentitySection, "IDENTITY", {}),
                  sectionHeader("IDENTITY", "{w}"));
  expectSameLines(renderSection(rtRenderBoundarySection, "POLICY", {}),
                  sectionHeader("POLICY", "{b}") + "\n");
  expectSameLines(renderSection(rtRenderGenericConstraintSection, "BOUNDS", {}),
                  sectionHeader("BOUNDS", "{a}") + "\n");
}

// Starts from text for the whole report, so it also covers how headings are recognised and matched
// to a renderer and a colour. Lines are picked from each section and not compared as a whole,
// which leaves the rest of the stored text free to change.
TEST(RichOutcomeSections, ContractSectionsOfTheGpuFabricSemanticText) {
  std::string text = testing::readGoldenStdout("semantic_plain_gpu-fabric");
  // Stops the test at once if the stored text could not be read, so that the failures below are
  // not a long list of lines missing from empty output.
  ASSERT_FALSE(text.empty());
  std::string out = RenderRichTerminal(text, false, 0);
  testing::expectOnlyPaletteEscapes(out);
  std::vector<std::string> lines = testing::splitLines(out);
  // Group and workload bars are open on the right by design, so box closure is not checked here.

  expectRichLine(lines, "{g}{B}◆  OUTCOMES TO PRESERVE{0}  {m}«50*━»{0}");
  // The widest fact row (80 characters) sets the panel's inner width to 84.
  expectRichLine(lines, "    {g}┃{0} {B}{g}◆ AUTHORED OUTCOMES · REMAIN INVARIANT{0}«45»{g}┃{0}");
  expectRichLine(lines,
                 "    {g}┃{0} {w}Availability         ≥ 99.95%             Inference p99        ≤ 120ms{0}"
                 "«13»{g}┃{0}");
  expectRichLine(lines,
                 "    {g}┃{0} {w}Cost/request         ≤ $0.0008            Continuity           make before break{0}"
                 "«3»{g}┃{0}",
                 "    {g}┗«84*━»┛{0}");
  // Here the sentence runs on to the next source line, so this one ends in "When" with no full
  // stop and comes out bold, while the complete sentence in the smaller tests is plain white.
  expectRichLine(lines, "  {B}{w}Execution remains healthy only while these outcomes remain preserved. When{0}");
  expectRichLine(lines, "{w}{B}◆  STABLE EXECUTION IDENTITY{0}  {m}«45*━»{0}");
  // The padding shows the width of the panel: 1 space, 22 characters of title and 77 of padding
  // make 100, so by the same margin of 4 its widest row has 96 characters.
  expectRichLine(lines, "    {w}┃{0} {B}{w}◆ STABLE VORN IDENTITY{0}«77»{w}┃{0}");
  expectRichLine(lines, "{a}{B}◆  REFLEX SAFETY{0}  {m}«57*━»{0}");
  // Short rows leave a panel at its smallest inner width: 1 plus 24 characters plus 29 of padding
  // is 54.
  expectRichLine(lines, "    {a}┃{0} {w}Max evaluation lag   15s{0}«29»{a}┃{0}");
  expectRichLine(lines, "{w}{B}◆  WORKLOAD LIFE{0}  {m}«57*━»{0}");
  expectRichLine(lines, "    {g}┏━━ {B}{w}● llm-engine{0}{g} «32*━»{0}");
  expectRichLine(lines, "    {g}┏━━ {B}{w}● Detailed workload execution:{0}{g} «14*━»{0}");
  expectRichLine(lines, "    {b}│ {0}{w}--lens=workload:<name>{0}«24»{b}│{0}");
  expectRichLine(lines, "{b}{B}◆  REALIZATION CONTRACT{0}  {m}«50*━»{0}");
  // The title with its leading space takes 41 columns, and 85 more give an inner width of 126, set
  // by the long binding sentence below it and not by the title.
  expectRichLine(lines, "    {b}┃{0} {B}{b}◇ AUTHORIZED BINDING · embedding-service{0}«85»{b}┃{0}");
  expectRichLine(lines, "{b}{B}◆  NETWORK + POLICY CONTRACT{0}  {m}«45*━»{0}");
  expectRichLine(lines, "      {b}├─ {0}{B}{U}{w}GPU + FABRIC PARTICIPATION{0}");
  expectRichLine(lines, "      {b}├─ {0}{B}{U}{w}SERVICE PATHS{0}");
  expectRichLine(lines, "{w}{B}◆  SEMANTIC ENVELOPE{0}  {m}«53*━»{0}");
  expectRichLine(lines, "{a}{B}◆  OPERATIONAL BOUNDS{0}  {m}«52*━»{0}");
  expectRichLine(lines, "    {a}┃{0} {w}Profile rebinding  enabled{0}«27»{a}┃{0}");
}

// The second stored text reaches the workload and realization renderers under other section names,
// "WORKLOAD EXECUTION RELATIONSHIPS" and "PROTECTION + REALIZATION BOUNDS", so it guards the
// matching of those names as well as the layout.
TEST(RichOutcomeSections, ContractSectionsOfTheGpuFabricRelationshipsText) {
  std::string text = testing::readGoldenStdout("relationships_plain_gpu-fabric");
  ASSERT_FALSE(text.empty());
  std::vector<std::string> lines = testing::splitLines(RenderRichTerminal(text, false, 0));

  // This name has 32 characters, so its rule shrinks to 38 and keeps the total of 70.
  expectRichLine(lines, "{w}{B}◆  WORKLOAD EXECUTION RELATIONSHIPS{0}  {m}«38*━»{0}",
                 "{m}   ━━━{0}");
  // The stored text spells the sentence exactly as the renderer expects, so it is emphasised and
  // not left as prose.
  expectRichLine(lines, "{B}{g}{U}Workload execution remains inside Vorn life.{0}");
  // The name has 17 characters, so the bar's rule is 42 - 17 = 25.
  expectRichLine(lines, "    {g}┏━━ {B}{w}● embedding-service{0}{g} «25*━»{0}");
  expectRichLine(lines, "    {w}→ is isolated from failure_domain=rack{0}");
  expectRichLine(lines, "{b}{B}◆  PROTECTION + REALIZATION BOUNDS{0}  {m}«39*━»{0}");
  expectRichLine(lines, "    {B}{b}◇ GPU execution{0}");
  expectRichLine(lines, "    {B}{b}◇ gpu-fabric-use2{0}");
}

}  // namespace
}  // namespace vorn::presentation
