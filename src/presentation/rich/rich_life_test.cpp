/*
 * Pins the rendered sections down to single spaces and colour codes, with expected text written in
 * a compact notation that tok expands: a number in angle quotes stands for that many spaces, and a
 * name in braces for a style code. Tests call a renderer on a few input lines, then compare either
 * the whole body after the header, through bodyOf, or single rows, through hasLine. Renderers
 * append, so a test that renders twice into one string clears it in between. Many cases cover
 * missing, oversized or unrecognised input, where the layout has to hold without the usual facts.
 */
#include "presentation/rich/rich_life.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::tok;
using Lines = std::vector<std::string>;

// The part of a rendered section after its four header lines.
std::string bodyOf(const std::string& out) {
  // Needs at least four line ends in the text. If one were missing, npos + 1 would wrap to 0 and
  // the search would start over from the beginning.
  size_t at = 0;
  for (int i = 0; i < 4; ++i) at = out.find('\n', at) + 1;
  return out.substr(at);
}

bool hasLine(const std::string& out, const std::string& line) {
  // Compares whole rows, colour codes and trailing spaces included, so a row that merely contains
  // the expected text does not count. It says nothing about the position of the row.
  for (const std::string& l : testing::splitLines(out)) {
    if (l == line) return true;
  }
  return false;
}

// With no input lines the continuity row falls back to its default text and each count shows a
// dash, while the number of rows stays the same.
TEST(RichGlance, StandsInForMissingContinuityAndCounts) {
  std::string out;
  rtRenderGlance(out, "VORN LIFE AT A GLANCE", {}, 78);
  EXPECT_TRUE(hasLine(out, tok("«6»{m}│{0}  {g}continuity preserved{0}")));
  EXPECT_TRUE(hasLine(out, tok("«6»{m}│{0}«4»{B}{c}SCOPED —{0}   {B}{b}MOVEMENT —{0}   {B}{r}DECAY —{0}")));
  // four header lines, 29 diagram rows, the closing empty row and the part after the last line end
  EXPECT_EQ(testing::splitLines(out).size(), 4 + 29 + 2u);

  out.clear();
  // Counts are spread over two lines and the later line wins: SCOPED goes from 2 to 5 and DECAY
  // from 1 to 0, while MOVEMENT keeps its 1. The zero is shown as a count and not as a dash. The
  // continuity row keeps the connector that stood before its text.
  rtRenderGlance(out, "VORN LIFE AT A GLANCE",
                 {"  SCOPED(2)  MOVEMENT(1)  DECAY(1)", "  SCOPED(5)  DECAY(0)", "          └─ continuity: disruptive"},
                 78);
  EXPECT_TRUE(hasLine(out, tok("«6»{m}│{0}  {g}└─ continuity: disruptive{0}")));
  EXPECT_TRUE(hasLine(out, tok("«6»{m}│{0}«4»{B}{c}SCOPED 5{0}   {B}{b}MOVEMENT 1{0}   {B}{r}DECAY 0{0}")));
}

TEST(RichAwareness, DetailRowsFollowWhatTheSectionHolds) {
  // The blank line ends the narrative. Without it the lines under test could be taken as part of
  // the lead instead of the rest.
  const Lines lead = {"  Execution evidence is part of execution itself.", ""};
  // Puts the given lines behind the common lead and returns the body only, so each case differs
  // from the others just in its detail rows.
  auto render = [&](Lines rest) {
    Lines lines = lead;
    lines.insert(lines.end(), rest.begin(), rest.end());
    std::string out;
    rtRenderAwareness(out, "HOW THE VORN KNOWS", lines, 78);
    return bodyOf(out);
  };
  const std::string narrative = tok("{w}  Execution evidence is part of execution itself.{0}\n\n");
  // The pieces from here on are the fixed stages of the chain. Each expectation joins them in the
  // same order and inserts the optional rows between them, which shows that a missing detail
  // leaves no gap. The arrow rows keep one colour across the line end, so their reset stands only
  // after the arrowhead.
  const std::string evidence = tok("«4»{B}{c}◉ EXECUTION EVIDENCE{0}\n");
  const std::string toHealthy = tok("«8»{c}│\n«8»▼{0}\n«4»{B}{g}● HEALTHY EXPECTATION{0}\n");
  const std::string toDeparture =
      tok("«8»{o}departure recognized{0}\n«8»{o}│\n«8»▼{0}\n«4»{B}{o}◈ MEANINGFUL DEPARTURE{0}\n");
  const std::string toReflex = tok("«8»{v}│\n«8»▼{0}\n«4»{B}{v}◆ REFLEX EVALUATION{0}\n");

  // healthy expectations only: no evidence row, the whole count line as the healthy row
  EXPECT_EQ(showEscapes(render({"  Execution awareness", "    2 healthy expectations"})),
            showEscapes(narrative + evidence + toHealthy + tok("«8»{m}2 healthy expectations{0}\n") +
                        toDeparture + toReflex + "\n"));

  // evidence only: the flow line names healthy expectations but gives no healthy row
  EXPECT_EQ(showEscapes(render({"    1 execution evidence surface",
                                "  Evidence → healthy expectation → meaningful departure → Reflex evaluation."})),
            showEscapes(narrative + evidence + tok("«8»{m}1 execution evidence surface{0}\n") + toHealthy +
                        toDeparture + toReflex +
                        tok("\n«4»{c}Evidence → healthy expectation → meaningful departure → Reflex "
                            "evaluation.{0}\n\n")));

  // one departure: the tag still says NAMED DEPARTURES
  EXPECT_EQ(showEscapes(render({"    1 authored named departure feed Reflex evaluation."})),
            showEscapes(narrative + evidence + toHealthy + toDeparture +
                        tok("«8»{m}│{0}\n«8»{o}├──╼ {0}{o}{B}[ 1 NAMED DEPARTURES ]{0}\n"
                            "«8»{w}1 authored named departure feed Reflex evaluation.{0}\n") +
                        toReflex + "\n"));

  // a departure line without a leading count gives no tag
  EXPECT_EQ(showEscapes(render({"    several authored named departures"})),
            showEscapes(narrative + evidence + toHealthy + toDeparture +
                        tok("«8»{w}several authored named departures{0}\n") + toReflex + "\n"));
}

TEST(RichFactPanel, InnerWidthFollowsTheWidestRow) {
  std::string out;
  // The input mixes a padded line, an empty one and a single letter: the first is trimmed, the
  // empty one gives no row, and the panel stays at its minimum width. In the title row one space,
  // 20 columns of title and 25 spaces make 46.
  rtFactPanel(out, "◆", "Authored execution", {"  short  ", "", "x"}, rtCyan);
  EXPECT_EQ(out, tok("«4»{c}╭«46*─»╮{0}\n"
                     "«4»{c}│{0} {B}{c}◆ AUTHORED EXECUTION{0}«25»{c}│{0}\n"
                     "«4»{c}│{0} {w}short{0}«40»{c}│{0}\n"
                     "«4»{c}│{0} {w}x{0}«44»{c}│{0}\n"
                     "«4»{c}╰«46*─»╯{0}\n"));
  out.clear();
  // A row of 50 exceeds the minimum, so the inside grows to 54: one space before the text and
  // three after it. The short title is padded to the same width.
  std::string row(50, 'r');
  rtFactPanel(out, "◆", "t", {row}, rtGreen);
  EXPECT_EQ(out, tok("«4»{g}╭«54*─»╮{0}\n"
                     "«4»{g}│{0} {B}{g}◆ T{0}«50»{g}│{0}\n"
                     "«4»{g}│{0} {w}" + row + "{0}«3»{g}│{0}\n"
                     "«4»{g}╰«54*─»╯{0}\n"));
}

TEST(RichPreservation, ExecutionLifeAloneAndUnknownTitles) {
  std::string out;
  // The arrow between groups and the blank line after it give no rows, but the blank line before
  // the arrow does: it shows up as a row of six spaces ahead of the closing empty row.
  rtRenderPreservation(out, "WHAT THIS VORN PRESERVES",
                       {"  lead line", "", "  Execution life", "    a", "    b", "    c", "    d", "", "        ↓", ""},
                       78);
  EXPECT_EQ(showEscapes(bodyOf(out)),
            showEscapes(tok("{w}  lead line{0}\n\n"
                            "«4»{B}{b}◇ EXECUTION LIFE{0}\n"
                            "«6»{B}{w}a{0}\n«6»{B}{w}b{0}\n«6»{B}{w}c{0}\n«6»{B}{w}d{0}\n«6»\n\n")));

  out.clear();
  // Two ways into the fallback: a loose line before any title, printed without a heading, and a
  // title that only rtRenderContractLives gives a layout of its own. Both keep their indentation
  // of four.
  rtRenderPreservation(out, "WHAT THIS VORN PRESERVES",
                       {"  lead line", "", "    loose: fact", "  Workload execution surfaces", "    svc"}, 78);
  EXPECT_EQ(showEscapes(bodyOf(out)),
            showEscapes(tok("{w}  lead line{0}\n\n"
                            "«4»{b}loose:{0}{w} fact{0}\n\n"
                            "«4»{B}{w}Workload execution surfaces{0}\n«4»{w}svc{0}\n\n")));
}

TEST(RichContractLives, LinesBeforeTheFirstTitleFormAnAuthorityBox) {
  std::string out;
  // The first line after the lead has no title above it and so becomes the box, which has no right
  // side. The titled group after it is drawn as a list under a shortened heading.
  rtRenderContractLives(out, "WHERE THE CONTRACT LIVES",
                        {"  lead", "", "    realization stays subordinate", "  Network realization + policy bounds",
                         "    reachability"},
                        78);
  EXPECT_EQ(showEscapes(bodyOf(out)),
            showEscapes(tok("{w}  lead{0}\n\n"
                            "«4»{c}┌─«54*─»\n"
                            "«4»{c}│ {0}{B}{w}realization stays subordinate{0}\n"
                            "«4»{c}└─«54*─»{0}\n\n"
                            "«4»{B}{b}◇ NETWORK + POLICY BOUNDS{0}\n"
                            "«6»{B}{w}reachability{0}\n\n")));
}

TEST(RichResponse, CardsShowDashesWithoutCounts) {
  std::string out;
  // A class name without a number gives no count, so its card shows a dash, yet the line itself is
  // still listed below the cards.
  rtRenderResponse(out, "HOW THE VORN RESPONDS", {"  lead.", "", "  Movement"}, 78);
  // The dash takes three bytes in UTF-8 but one column. Six spaces before it and seven after it
  // fill the 14 columns, so centring goes by columns and not by bytes.
  std::string dash = tok("«7»{c}│{0}{B}{c}«6»—«7»{0}{c}│{0}«3»{b}│{0}{B}{b}«6»—«7»{0}{b}│{0}«3»{r}│{0}{B}{r}«6»—«7»{0}{r}│{0}");
  EXPECT_TRUE(hasLine(out, dash)) << showEscapes(out);
  EXPECT_TRUE(hasLine(out, tok("  {B}{w}Movement{0}")));
}

TEST(RichResponse, CardLinesCentreWithTheExtraSpaceRight) {
  // "DECAY" leaves 9 of 14 columns free, split into 4 on the left and 5 on the right. "12" leaves
  // an even 12, so both sides get 6.
  Lines card = rtCardLines("DECAY", "12", rtRed, 14);
  EXPECT_EQ(card, (Lines{tok("{r}╭«14*─»╮{0}"), tok("{r}│{0}{B}{r}«4»DECAY«5»{0}{r}│{0}"),
                         tok("{r}│{0}{B}{r}«6»12«6»{0}{r}│{0}"), tok("{r}╰«14*─»╯{0}")}));
  // A value of 27 columns in a card of 14 is kept whole and gets no padding.
  Lines wide = rtCardLines("T", "a value wider than fourteen", rtCyan, 14);
  EXPECT_EQ(wide[2], tok("{c}│{0}{B}{c}a value wider than fourteen{0}{c}│{0}"));
}

TEST(RichTransition, DrawsTheWholeDiagramWhateverTheFlowHolds) {
  std::string a;
  rtRenderTransition(a, "CHANGE WITHOUT LOSING THE VORN", {"  lead", "", "  current execution", "          │",
                                                                 "     candidate execution"},
                     78);
  std::string b;
  rtRenderTransition(b, "CHANGE WITHOUT LOSING THE VORN", {"  lead"}, 78);
  // One input has flow lines and the other has only the lead, yet the outputs must be identical:
  // the flow text may not leak into the diagram or change it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(testing::splitLines(bodyOf(a)).size(), 2 + 15 + 2u);  // lead + blank, rows, blank, end
}

TEST(RichBounds, ColumnsFollowTheFacts) {
  auto twoColumnRows = [](const std::string& out) {
    Lines rows;
    for (const std::string& l : testing::splitLines(out)) {
      // Six spaces, a bar and two more spaces start only the rows of the two columns; the bars of
      // the surrounding diagram stand further right.
      if (base::startsWith(l, "      │  ")) rows.push_back(l);
    }
    return rows;
  };
  std::string out;
  rtRenderBounds(out, "BOUNDED AUTONOMY", {"  lead"}, 78);
  // Without facts the headings remain as the single row. "REFLEX SAFETY" takes 13 columns and 19
  // spaces fill the left column up to 32.
  EXPECT_EQ(twoColumnRows(out),
            Lines{tok("«6»│  {B}{a}REFLEX SAFETY{0}«19»│  {B}{b}OPERATIONAL OVERRIDE{0}")});

  out.clear();
  // One safety fact stands against three override facts, so the left side of the last two rows is
  // 32 spaces. The override facts keep their input order, and a value of false does not hide a
  // fact.
  rtRenderBounds(out, "BOUNDED AUTONOMY",
                 {"  lead", "", "   stop on oscillation: true", "   enabled: economics true",
                  "   currently unfrozen: Reflex", "   freeze on unresolved drift: false"},
                 78);
  EXPECT_EQ(twoColumnRows(out),
            (Lines{tok("«6»│  {B}{a}REFLEX SAFETY{0}«19»│  {B}{b}OPERATIONAL OVERRIDE{0}"),
                   tok("«6»│  {a}stop on oscillation: true{0}«7»│  {b}enabled: economics true{0}"),
                   tok("«6»│  «32»│  {b}currently unfrozen: Reflex{0}"),
                   tok("«6»│  «32»│  {b}freeze on unresolved drift: false{0}")}));
}

TEST(RichBounds, AdaptationSectionKeepsItsOwnEvaluationLineAsLead) {
  // The first text line repeats a heading that the diagram also draws. It counts as narrative
  // here, so the phrase appears twice in the body, while the blank line before it and the bar
  // after it leave no trace.
  Lines adaptation = {"",
                      "  REFLEX EVALUATION",
                      "        │",
                      "  adaptation enabled: true",
                      "  freeze reflex: false",
                      "  freeze overcommit: true",
                      "  freeze on unresolved drift: true",
                      "  max evaluation lag: 30s"};
  std::string out;
  rtRenderBounds(out, "BOUNDED AUTONOMY", adaptation, 78);
  std::string body = bodyOf(out);
  EXPECT_TRUE(base::startsWith(body, tok("{w}  REFLEX EVALUATION{0}\n\n«25»{B}{v}◆ REFLEX EVALUATION{0}\n")))
      << showEscapes(body);
  EXPECT_TRUE(hasLine(out, tok("«6»│  {a}max evaluation lag: 30s{0}«9»│  {b}adaptation enabled: true{0}")));
  EXPECT_TRUE(hasLine(out, tok("«6»│  «32»│  {b}freeze on unresolved drift: true{0}")));
  // Not every line becomes a fact: these two freeze settings fit neither column and are dropped,
  // although the one about unresolved drift is kept.
  EXPECT_EQ(body.find("freeze reflex"), std::string::npos);
  EXPECT_EQ(body.find("freeze overcommit"), std::string::npos);
}

TEST(RichContinuation, LabelBoxAndClosingFlow) {
  // The phrase "authored contract →" stands once at the start of a line and once in the middle,
  // and both lines have to disappear. The blank line between them must not leave a gap in the
  // references either.
  Lines lines = {"  Successful continuation does not create a new service.", "", "  Continued execution",
                 "    svc: main", "  prefix authored contract → anything", "",
                 "  authored contract → execution truth → bounded change → continued life ↺"};
  std::string out;
  rtRenderContinuation(out, "CONTINUED VORN LIFE", lines, 78, "");
  std::string body = bodyOf(out);
  EXPECT_TRUE(base::startsWith(body, tok("{w}  Successful continuation does not create a new service.{0}\n\n"
                                         "  {B}{w}Continued execution{0}\n«4»{b}svc:{0}{w} main{0}\n\n")))
      << showEscapes(body);
  EXPECT_TRUE(base::endsWith(body, tok("«25»{B}{g}continued life ─────↺{0}\n")));  // no label, no box
  EXPECT_EQ(body.find("anything"), std::string::npos);

  out.clear();
  // Two columns more than the 48 inside the box: the label row keeps the full text with no
  // padding, and the row below still has its 4 spaces on each side, so an oversized label affects
  // only its own row.
  std::string label(50, 'L');
  rtRenderContinuation(out, "CONTINUED VORN LIFE", {}, 78, label);
  EXPECT_TRUE(hasLine(out, tok("«20»{g}┃{0}{B}{w}" + label + "{0}{g}┃{0}")));
  EXPECT_TRUE(hasLine(out, tok("«20»{g}┃{0}«4»{g}CONTINUED VORN LIFE{0}{m}  •  remains the Vorn{0}«4»{g}┃{0}")));
}

TEST(RichLeadingCount, ReadsTheDigitsThatStartTheText) {
  EXPECT_EQ(rtLeadingCount("  12 authored named departures"), "12");
  EXPECT_EQ(rtLeadingCount("several"), "");
  EXPECT_EQ(rtLeadingCount("   "), "");
  // Digits outside ASCII do not count, even though the text starts with one.
  EXPECT_EQ(rtLeadingCount("٣ arabic-indic digit"), "");
}

}  // namespace
}  // namespace vorn::presentation
