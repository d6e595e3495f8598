/*
 * Pins the exact text that the rich terminal primitives write or return, from single-line tests up
 * to whole panels. Expected output is mostly written in the tok shorthand, where a braced letter
 * stands for a style sequence, «4» for four spaces and «54*━» for 54 copies of a glyph. Classifier
 * tests run tables of cases, while writer tests append to one string, compare it whole and clear
 * it before the next call unless it is still empty. Byte-for-byte comparison means that a moved
 * reset or a changed space fails a test even where the screen would look the same.
 */
#include "presentation/rich/rich_primitives.h"

#include <gtest/gtest.h>

#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::tok;
using Lines = std::vector<std::string>;

TEST(RichWidth, CountsCodePointsWithoutStyleSequences) {
  EXPECT_EQ(rtVisibleWidth(tok("{B}{c}◆ café{0}")), 6u);
  EXPECT_EQ(rtVisibleWidth("━━━"), 3u);
  // The literal is in two pieces because a hex escape takes in every hex digit after it, and b is
  // one. Written together, it would no longer be an escape followed by a letter.
  EXPECT_EQ(rtVisibleWidth("a\x1b" "b"), 3u);  // a stray escape is a character
  EXPECT_EQ(rtVisibleWidth(""), 0u);
}

TEST(RichLineTests, MajorHeading) {
  struct Case {
    std::string line;
    bool want;
  };
  // Trailing spaces do not matter, but a leading space or tab rules a heading out. One lower-case
  // letter is enough to fail, as in "VORN LIFe", and digits with rules fail because they hold no
  // letter. "ÉTAT" shows that letters outside ASCII are accepted.
  const Case cases[] = {
      {"VORN LIFE AT A GLANCE", true},
      {"NETWORK + POLICY CONTRACT", true},
      {"SCOPED(2)", true},
      {"BOUNDED AUTONOMY   ", true},
      {"ÉTAT", true},
      {"  EXECUTION EVIDENCE", false},
      {"\tEXECUTION EVIDENCE", false},
      {"Continued execution", false},
      {"VORN LIFe", false},
      {"↓", false},
      {"2024 ━━━ 7", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rtMajorHeading(c.line), c.want) << c.line;
}

TEST(RichLineTests, FlowOnlyAndDiagramish) {
  struct Case {
    std::string text;
    bool flow;
    bool diagram;
  };
  // In these rows whatever is flow-only is also a diagram line, but not the reverse. "├─" fails
  // the flow test on its branch glyph alone, since ─ passes elsewhere. An arrow between words or
  // an all-capitals line makes a diagram line, whereas the heavy bar ┃, which the renderers write
  // themselves, counts as neither.
  const Case cases[] = {
      {"↓", true, true},
      {"│     │", true, true},
      {"▲ ▼ ← ↑ → ↺ ─", true, true},
      {"├─", false, true},
      {"╱     ╲", false, true},
      {"┃", false, false},
      {"SCOPED(2)  MOVEMENT(1)  DECAY(1)", false, true},
      {"AUTHORIZED RESPONSE", false, true},
      {"Authorized response", false, false},
      {"a → b", false, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtFlowOnly(c.text), c.flow) << c.text;
    EXPECT_EQ(rtDiagramish(c.text), c.diagram) << c.text;
  }
}

TEST(RichStyleLine, ChoosesBoldLabelOrPlainByIndentAndPunctuation) {
  struct Case {
    std::string line;
    std::string want;
  };
  // At two spaces a short phrase turns bold, but the sentence ending in a full stop stays plain. A
  // colon splits off a blue label unless it comes first or too late. The tabbed line is styled
  // like an unindented title and loses its leading white space, because tabs are not indentation.
  // A flow-only line gives empty text here; rtAppendStyledFlow is what draws those.
  const Case cases[] = {
      {"  Scoped correction", "  {B}{w}Scoped correction{0}"},
      {"    intent: serve inference", "«4»{b}intent:{0}{w} serve inference{0}"},
      {"    no colon here", "«4»{w}no colon here{0}"},
      {"  continuity, and lifecycle remain parts of that same living execution.",
       "  {w}continuity, and lifecycle remain parts of that same living execution.{0}"},
      {"TITLE LINE", "{B}{w}TITLE LINE{0}"},
      {"  Authored continuity: make before break.",
       "  {b}Authored continuity:{0}{w} make before break.{0}"},
      // 34 code points up to and including the colon still take the label colour; 35 do not
      {"    " + std::string(33, 'x') + ": v", "«4»{b}" + std::string(33, 'x') + ":{0}{w} v{0}"},
      {"    " + std::string(34, 'x') + ": v", "«4»{w}" + std::string(34, 'x') + ": v{0}"},
      {"    :leading colon", "«4»{w}:leading colon{0}"},
      {"\t  tabbed line", "{B}{w}tabbed line{0}"},
      {"          │", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::showEscapes(rtStyleLine(c.line)), testing::showEscapes(tok(c.want))) << c.line;
  }
}

TEST(RichStyleLine, FallbackKeepsEveryLineEnd) {
  EXPECT_EQ(rtStyleFallback("TITLE\n  body line.\n"),
            tok("{B}{w}TITLE{0}\n  {w}body line.{0}\n"));
  // No line end is added when the text has none.
  EXPECT_EQ(rtStyleFallback("no end"), tok("{B}{w}no end{0}"));
  // Both newlines survive but the carriage returns do not, and the empty second line gets no style
  // sequences at all.
  EXPECT_EQ(rtStyleFallback("a\r\n\r\n"), tok("{B}{w}a{0}\n\n"));
}

TEST(RichStyleLine, InternalFlowReplacesLoneArrowsAndBars) {
  // The leading ">" shows that the function appends to what is already there instead of replacing
  // it.
  auto styled = [](std::string_view line) {
    std::string out = ">";
    rtAppendStyledFlow(out, line);
    return out;
  };
  // Only a glyph alone on its line is swapped for its heavier form: │ becomes ┃ and ↓ becomes ▼.
  // Two bars, or a sideways arrow, keep their glyphs and just take the colour. Indentation stays
  // outside the styled run.
  EXPECT_EQ(styled("    │"), ">" + tok("«4»{c}┃{0}"));
  EXPECT_EQ(styled("  ↓"), ">" + tok("  {c}▼{0}"));
  EXPECT_EQ(styled("▼"), ">" + tok("{c}▼{0}"));
  EXPECT_EQ(styled("  │   │"), ">" + tok("  {c}│   │{0}"));
  EXPECT_EQ(styled("  →"), ">" + tok("  {c}→{0}"));
}

TEST(RichLineSequences, SectionBodyDropsTheConnectorOnly) {
  Lines lines = {"", "  first", "          │", "  last", "", "        ↓", "", ""};
  // The bar between "first" and "last" stays because text follows it; only the arrow at the end
  // goes, along with the blank line before it. Plain trimming, checked next, keeps both.
  EXPECT_EQ(rtSectionBody(lines), (Lines{"  first", "          │", "  last"}));
  EXPECT_EQ(rtTrimOuterBlank(lines), (Lines{"  first", "          │", "  last", "", "        ↓"}));
  // With nothing but blank and flow-only lines, trimming from the end consumes the whole section.
  EXPECT_EQ(rtSectionBody({"", "  ↓", "  │", ""}), Lines{});
}

TEST(RichLineSequences, LeadingNarrativeSplitsAtBlankOrDiagramLine) {
  struct Case {
    Lines lines;
    Lines lead;
    Lines rest;
  };
  // Blank lines around the split are dropped, so the first case gives a rest of one line although
  // two blanks stand before it and one after. A diagram line that ends the lead is not dropped: it
  // becomes the first line of the rest.
  const Case cases[] = {
      {{"", "  one", "  two", "", "", "  three", ""}, {"  one", "  two"}, {"  three"}},
      {{"  one", "  ├─ part", "  after"}, {"  one"}, {"  ├─ part", "  after"}},
      // a diagram line that comes first stays in the lead; the lead ends at the next one
      {{"  REFLEX EVALUATION", "      │", "  x"}, {"  REFLEX EVALUATION"}, {"      │", "  x"}},
      {{"  only", "  prose"}, {"  only", "  prose"}, {}},
      {{"", "  "}, {}, {}},
  };
  for (const Case& c : cases) {
    rtLeadSplit split = rtLeadingNarrative(c.lines);
    EXPECT_EQ(split.lead, c.lead);
    EXPECT_EQ(split.rest, c.rest);
  }
}

TEST(RichPhrasePickers, FindAndSplitPhrases) {
  Lines lines = {"  EXECUTION EVIDENCE", "    5 Execution Evidence Surfaces · 3 healthy expectations  "};
  // The first line shares two words with the phrase but lacks "surface", so the search moves on.
  // The phrase may end inside a word, and the result is trimmed but keeps its own letter case.
  EXPECT_EQ(rtFindContaining(lines, "execution evidence surface"),
            "5 Execution Evidence Surfaces · 3 healthy expectations");
  EXPECT_EQ(rtFindContaining(lines, "missing"), "");

  EXPECT_EQ(rtAfterDotOrWhole("5 execution evidence surfaces · 3 healthy expectations", "healthy"),
            "3 healthy expectations");
  // The word is looked for before the dot first, so this returns the left side, while the call
  // above falls through to the right. Without a dot the whole line comes back.
  EXPECT_EQ(rtAfterDotOrWhole("3 healthy expectations · 1 other", "healthy"), "3 healthy expectations");
  EXPECT_EQ(rtAfterDotOrWhole("2 healthy expectations", "healthy"), "2 healthy expectations");

  EXPECT_EQ(rtParenCount("SCOPED( 12 )  MOVEMENT(3)", "SCOPED("), "12");
  EXPECT_EQ(rtParenCount("SCOPED(12", "SCOPED("), "");
  EXPECT_EQ(rtParenCount("nothing", "SCOPED("), "");
}

TEST(RichPhrasePickers, ResponseCountsTakeTheLastCountPerClass) {
  rtCounts none = rtResponseCounts({"  no counts here"});
  EXPECT_EQ(none.scoped, "—");
  EXPECT_EQ(none.movement, "—");
  EXPECT_EQ(none.decay, "—");
  // SCOPED goes from 2 to 7 through a lower-case match. MOVEMENT is absent from the second line
  // and keeps 1 until the third sets 9.
  rtCounts counts =
      rtResponseCounts({"  SCOPED(2)  MOVEMENT(1)  DECAY(4)", "  scoped(7)  decay()", "  MOVEMENT(9)"});
  EXPECT_EQ(counts.scoped, "7");
  EXPECT_EQ(counts.movement, "9");
  EXPECT_EQ(counts.decay, "4");  // an empty count keeps the earlier one
}

TEST(RichPhrasePickers, ResponseFacts) {
  Lines lines = {"  AUTHORIZED RESPONSE",
                 "  SCOPED(1)  MOVEMENT(0)  DECAY(0)",
                 "",
                 "  Scoped correction",
                 "    1 authored behavior preserve current execution without generation movement.",
                 "  Scoped correction extra",
                 "  Movement",
                 "  → 2 authored behaviors",
                 "  Decay"};
  // Titles must match in full, so "Scoped correction extra" is left out, and so are the heading,
  // the counts row and the arrow row. Kept lines retain their order and indentation.
  EXPECT_EQ(rtResponseFacts(lines),
            (Lines{"  Scoped correction",
                   "    1 authored behavior preserve current execution without generation movement.",
                   "  Movement", "  Decay"}));
}

TEST(RichPhrasePickers, BoundFactsSortSafetyFromOverride) {
  Lines life = {"                  REFLEX EVALUATION",
                "   REFLEX SAFETY                 OPERATIONAL PERMISSION",
                "   require fresh evidence: true",
                "   freeze unresolved drift: true",
                "   enabled: adaptation true",
                "   currently unfrozen: Reflex",
                "   freeze on unresolved drift: true",
                "                 bounds whether / how",
                "                   response may act",
                "   something else: 1"};
  // One small word decides the list: "freeze unresolved drift" is a safety fact, "freeze on
  // unresolved drift" an override. Headings, the diagram captions and the unknown "something else"
  // land in neither list.
  rtBoundFactLists facts = rtBoundFacts(life);
  EXPECT_EQ(facts.safety, (Lines{"require fresh evidence: true", "freeze unresolved drift: true"}));
  EXPECT_EQ(facts.override,
            (Lines{"enabled: adaptation true", "currently unfrozen: Reflex", "freeze on unresolved drift: true"}));

  Lines adaptation = {"  adaptation enabled: true", "  freeze reflex: false", "  freeze preemption: true",
                      "  max evaluation lag: 30s", "  stop on oscillation: true"};
  // The two freeze lines for reflex and preemption are in neither list, whatever their value.
  facts = rtBoundFacts(adaptation);
  EXPECT_EQ(facts.safety, (Lines{"max evaluation lag: 30s", "stop on oscillation: true"}));
  EXPECT_EQ(facts.override, (Lines{"adaptation enabled: true"}));
}

TEST(RichColumns, SecondBarKeepsItsColumn) {
  std::string out;
  rtTwoColumns(out, {tok("{a}safe{0}")}, {"one", "two"}, 32);
  std::vector<std::string> lines = testing::splitLines(out);
  // Two rows give three entries because the text after the last line end counts as an empty one.
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    std::vector<std::string> cells = testing::visibleCells(lines[i]);
    ASSERT_GT(cells.size(), 41u);
    EXPECT_EQ(cells[6], "│");
    // Six spaces, a bar, two spaces and 32 padded cells put the second bar at index 41. The styled
    // "safe" in the first row proves that padding goes by visible width, not by bytes.
    EXPECT_EQ(cells[41], "│");
  }
  EXPECT_EQ(lines[1], "      │  " + std::string(32, ' ') + "│  two");

  out.clear();
  rtTwoColumns(out, {std::string(40, 'x')}, {}, 32);
  // An entry wider than its column is not cut: two spaces follow it and the bar moves right. The
  // missing right entry leaves only the gap after the bar.
  EXPECT_EQ(out, "      │  " + std::string(40, 'x') + "  │  \n");
}

TEST(RichGroups, SubsectionGroupsByExactTitle) {
  Lines lines = {"", "    loose line", "  Execution life", "    a", "", "  execution life", "  Execution  life",
                 "  Execution life", "    b", ""};
  std::vector<rtSubsectionGroup> groups = rtSubsectionGroups(lines);
  // A repeated title opens a new group instead of joining the earlier one. Variants in letter case
  // or inner spacing are ordinary lines of the open group, and blank lines are dropped.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "");
  EXPECT_EQ(groups[0].lines, Lines{"    loose line"});
  EXPECT_EQ(groups[1].name, "Execution life");
  EXPECT_EQ(groups[1].lines, (Lines{"    a", "  execution life", "  Execution  life"}));
  EXPECT_EQ(groups[2].name, "Execution life");
  EXPECT_EQ(groups[2].lines, Lines{"    b"});
}

TEST(RichPrimitives, SpacedAndCentred) {
  EXPECT_EQ(rtSpaced("VORN LIFE"), "V O R N   L I F E");
  // The text has 20 code points, so 19 spaces go between them: 20 + 19 = 39. Counting bytes would
  // give more, as the middle dot takes two.
  EXPECT_EQ(rtVisibleWidth(rtSpaced("VORN LIFE · SEMANTIC")), 39u);
  EXPECT_EQ(rtSpaced(""), "");
  // Nine spare columns split into four on the left and five on the right.
  EXPECT_EQ(rtCenterVisible("DECAY", 14), "    DECAY     ");
  EXPECT_EQ(rtCenterVisible("7", 14), "      7       ");
  EXPECT_EQ(rtCenterVisible(tok("{B}ab{0}"), 4), tok(" {B}ab{0} "));
  EXPECT_EQ(rtCenterVisible("too wide", 4), "too wide");
}

TEST(RichPrimitives, SectionHeaderRuleFillsTheWidthWithAMinimum) {
  std::string out;
  rtSectionHeader(out, "LIVING EXECUTION", 78, rtCyan);
  // The name has 16 characters and the rule 78 - 16 - 8 = 54 glyphs. For the 70-character name
  // below the same sum gives 0, so the minimum of 8 applies.
  EXPECT_EQ(out, tok("\n{c}{B}◆  LIVING EXECUTION{0}  {m}«54*━»{0}\n{m}   ━━━{0}\n\n"));
  out.clear();
  std::string name(70, 'N');
  rtSectionHeader(out, name, 78, rtWhite);
  EXPECT_EQ(out, tok("\n{w}{B}◆  " + name + "{0}  {m}«8*━»{0}\n{m}   ━━━{0}\n\n"));
}

TEST(RichPrimitives, SpineStandsAtHalfTheWidth) {
  std::string out;
  rtRenderLifeSpine(out, 64);
  EXPECT_EQ(out, tok("\n«32»{m}┃{0}\n«32»{c}{B}◆{0}\n«32»{c}┃{0}\n«32»{c}▼{0}\n"));
  out.clear();
  // Half of 10 would be 5, but the spine is indented by at least 12 spaces.
  rtRenderLifeSpine(out, 10);
  EXPECT_EQ(out.substr(0, 13), "\n" + std::string(12, ' '));
}

TEST(RichPrimitives, FrameLineMargins) {
  std::string out;
  rtFrameLine(out, "abc", 10, false);
  // Inside the bars the content is always brought to 10 columns: 1 + 3 + 6 here, and 3 + 3 + 4
  // when centred.
  EXPECT_EQ(out, tok("{c}┃{0} abc«6»{c}┃{0}\n"));
  out.clear();
  rtFrameLine(out, "abc", 10, true);
  EXPECT_EQ(out, tok("{c}┃{0}«3»abc«4»{c}┃{0}\n"));
  out.clear();
  rtFrameLine(out, "abcdefghijkl", 10, false);  // wider content pushes the right bar out
  EXPECT_EQ(out, tok("{c}┃{0} abcdefghijkl{c}┃{0}\n"));
}

TEST(RichPrimitives, NarrativeAndEmphasis) {
  std::string out;
  rtWriteNarrative(out, {"", "  one", "", "  two", ""});
  // Outer blank lines vanish and the inner one becomes a bare line end. The last line end closes
  // the paragraph with an empty line, which an all-blank input does not get.
  EXPECT_EQ(out, tok("{w}  one{0}\n\n{w}  two{0}\n\n"));
  out.clear();
  rtWriteNarrative(out, {"", "   "});
  EXPECT_EQ(out, "");
  rtWriteEmphasizedLine(out, "   ", rtGreen, true);
  EXPECT_EQ(out, "");
  rtWriteEmphasizedLine(out, "  Key line  ", rtGreen, true);
  // Indentation is written before the styles, so the underline starts at the first letter;
  // trailing spaces are dropped for the same effect at the end.
  EXPECT_EQ(out, tok("  {B}{g}{U}Key line{0}\n"));
}

TEST(RichPrimitives, NodesAndConnectors) {
  std::string out;
  rtNode(out, "◉", "EXECUTION EVIDENCE", rtCyan, 4);
  rtDownColor(out, 8, rtOrange);
  // The connector sets its colour once and resets after the arrow, so both lines depend on a
  // single sequence.
  EXPECT_EQ(out, tok("«4»{B}{c}◉ EXECUTION EVIDENCE{0}\n«8»{o}│\n«8»▼{0}\n"));
}

TEST(RichPrimitives, BindingPanelHangsClaimItems) {
  std::string out;
  rtRenderBindingPanel(out, {"    svc → first · priority high · continuity make before break", "  ", "    solo"});
  // The arrow separates the workload from its claims and each " · " separates one claim from the
  // next. The last claim takes the closing branch, and the continuity claim is green. A line
  // without an arrow gives a node with no branches.
  EXPECT_EQ(out, tok("«4»{B}{g}◆ WORKLOAD PROTECTION + BINDING{0}\n\n"
                     "«6»{B}{w}● svc{0}\n"
                     "«8»{g}├─ {0}{w}first{0}\n"
                     "«8»{g}├─ {0}{w}priority high{0}\n"
                     "«8»{g}└─ {0}{g}continuity make before break{0}\n\n"
                     "«6»{B}{w}● solo{0}\n\n"));
}

TEST(RichPrimitives, AuthorityStatementIsAnOpenBox) {
  std::string out;
  rtAuthorityStatement(out, {"   ", ""});
  // With only blank lines not even the border is written, so the next call can reuse the string
  // without clearing it.
  EXPECT_EQ(out, "");
  rtAuthorityStatement(out, {"  first  ", "", "second"});
  EXPECT_EQ(out, tok("«4»{c}┌─«54*─»\n"
                     "«4»{c}│ {0}{B}{w}first{0}\n"
                     "«4»{c}│ {0}{B}{w}second{0}\n"
                     "«4»{c}└─«54*─»{0}\n"));
}

}  // namespace
}  // namespace vorn::presentation
