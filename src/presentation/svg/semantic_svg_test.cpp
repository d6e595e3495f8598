/*
 * Checks the SVG markup that the semantic compositions write, comparing output text and final
 * cursor position with worked-out values. Text goes in as a flat list of lines in which
 * indentation and blank lines carry the structure. Drawing appends markup to the renderer's out
 * and moves y down by the height used, so a sum of block heights tests the layout as much as a
 * matched rectangle does. The helper drawn uses a renderer without input, while drawnDeclaring
 * supplies a model that names workloads, which the binding columns depend on. Some tests also call
 * the line-sorting helpers directly and compare the groups they return.
 */
#include "presentation/svg/semantic_svg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/svg/perspective_svg_test_support.h"

namespace vorn::presentation {
namespace {

using Lines = std::vector<std::string>;
using svgtest::textsOutside;

// Counts matches that do not overlap, since each search resumes just after the previous match. The
// part must not be empty: an empty part would be found at the same position again and again, and
// the loop would not end.
size_t countOf(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The body a composition draws on a fresh renderer whose cursor starts at `y`.
std::string drawn(void (*draw)(lifeSVGRenderer&, std::string_view, const Lines&), std::string_view title,
                  const Lines& lines, double y = 0, double* end = nullptr) {
  // The null input means there is no model, so a composition drawn this way knows of no declared
  // workloads and has only the title and lines to go by.
  lifeSVGRenderer r(nullptr);
  r.y = y;
  draw(r, title, lines);
  // The final cursor is the start plus the height of everything drawn, so callers can check the
  // vertical layout without searching the markup. The pointer may be null when only the text
  // matters.
  if (end != nullptr) *end = r.y;
  return r.out;
}

// The body a composition draws, cursor from 0, on a renderer whose model declares the workloads.
std::string drawnDeclaring(void (*draw)(lifeSVGRenderer&, std::string_view, const Lines&), std::string_view title,
                           const Lines& lines, const std::vector<std::string>& workloads, double* end = nullptr) {
  // One lifecycle stage holds a node reference for each workload. A name such as "api" becomes
  // canonical ID "workload:api" with label "api" and a structure of the workload kind.
  Stage stage;
  stage.Kind = projection::TraversalStageKind::WorkloadLifecycle;
  for (const std::string& name : workloads) {
    Reference reference;
    reference.setKind(kReferenceKindNode);
    reference.setCanonicalID("workload:" + name);
    reference.setLabel(name);
    // An empty structure is set first, and the next line then writes the kind into it through the
    // pointer that editStructure returns.
    reference.setStructure(CanonicalStructure{});
    reference.editStructure()->Kind = projection::kNodeKindWorkload;
    stage.References.push_back(std::move(reference));
  }
  Model model;
  model.Traversal.Kind = projection::TraversalKind::Semantic;
  // The stage is moved into the model only after its references are complete, because the local
  // stage is not to be used after the move.
  model.Stages.push_back(std::move(stage));
  RenderInput input;
  input.Kind = RenderKind::Semantic;
  // The input points to the model and the renderer is built on a pointer to the input, so all
  // three must live until the drawing is done. They are locals of this function, and only a copy
  // of the output text leaves it.
  input.Model = &model;
  lifeSVGRenderer r(&input);
  draw(r, title, lines);
  if (end != nullptr) *end = r.y;
  return r.out;
}

// The workload names that get binding columns, listed from left to right. The order in which a
// model declares them does not change the order of the columns.
const std::vector<std::string> kFixedWorkloads = {"inference-engine", "embedding-worker", "checkpoint-manager"};

// The input here has the semantic kind but no model, so there is no text to compose. The error
// panel must then be the whole result: it carries its own heading, moves the cursor by 260 from
// wherever it stood, and the normal summary heading does not appear.
TEST(SemanticSVG, TextRendererFailureDrawsOnlyTheErrorPanel) {
  RenderInput input;
  input.Kind = RenderKind::Semantic;
  lifeSVGRenderer r(&input);
  r.y = 72;
  renderSemanticSVG(r);
  EXPECT_NE(r.out.find(">SEMANTIC EXECUTION COMPOSITION</text>"), std::string::npos);
  EXPECT_EQ(r.out.find("SEMANTIC AT A GLANCE"), std::string::npos);
  EXPECT_EQ(r.y, 72 + 260);
}

// The map is two columns of nodes, 392 wide, with left edges at 376 and 832. Rows are 96 apart, so
// the third row is at 102 + 2 × 96 = 294 and the sixth at 102 + 5 × 96 = 582. Node titles are
// centred: 832 + 392 / 2 = 1028.
TEST(SemanticSVG, NativeMapGeometry) {
  lifeSVGRenderer r(nullptr);
  renderSemanticNativeMap(r);
  EXPECT_EQ(r.y, 702);
  const std::string& out = r.out;
  EXPECT_NE(out.find("<rect x=\"376.0\" y=\"102.0\" width=\"392.0\" height=\"70.0\" rx=\"16.0\" class=\"node "
                     "node-authored\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<rect x=\"832.0\" y=\"294.0\" width=\"392.0\" height=\"70.0\" rx=\"16.0\" class=\"node "
                     "node\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<text x=\"1028.0\" y=\"625.0\" class=\"node-title\" text-anchor=\"middle\">SAME AUTHORED "
                     "EXECUTION</text>"),
            std::string::npos);
  // Six rows give six dashes, one across the gap in each row, and ten spines, five links between
  // the six nodes of each of the two columns.
  EXPECT_EQ(countOf(out, "class=\"path-dash\""), 6u);
  EXPECT_EQ(countOf(out, "class=\"spine\""), 10u);
  // The dash of the sixth row runs at the middle of its nodes, 582 + 70 / 2 = 617. It starts at
  // the left node's right edge, 376 + 392 = 768, and stops 10 short of the right node at 832.
  EXPECT_NE(out.find("<line x1=\"768.0\" y1=\"617.0\" x2=\"822.0\" y2=\"617.0\" class=\"path-dash\"/>"),
            std::string::npos);
  // The row dashes come after both columns, the first one after the last node's title.
  EXPECT_GT(out.find("class=\"path-dash\""), out.rfind("class=\"node-title\""));
}

// The kicker above a section's heading shows which composition was chosen. Case does not matter,
// as "vorn life" shows. "VORN LIFECYCLE NOTES" is matched by a part of the title while "VORN LIFE
// NOTES" is not, so widening the match for the short title would break that row. Titles that match
// no composition get the plain kicker "SEMANTIC".
TEST(SemanticSVG, DispatchChoosesCompositionByTitle) {
  struct Case {
    const char* title;
    const char* kicker;
  };
  const Case cases[] = {
      {"AUTHORED WILL", "SEMANTIC · AUTHORITY"},
      {"OUTCOMES TO PRESERVE", "SEMANTIC · PRESERVATION ENVELOPE"},
      {"VORN LIFE", "SEMANTIC · CONTINUITY"},
      {"vorn life", "SEMANTIC · CONTINUITY"},
      {"VORN LIFECYCLE NOTES", "SEMANTIC · CONTINUITY"},
      {"VORN LIFE NOTES", "SEMANTIC"},
      {"STABLE EXECUTION IDENTITY", "SEMANTIC · IDENTITY"},
      {"EXECUTION AWARENESS", "SEMANTIC · EXECUTION UNDERSTANDING"},
      {"AUTONOMOUS RESPONSE", "SEMANTIC · LIVING REFLEX BEHAVIOR"},
      {"REFLEX SAFETY", "SEMANTIC · REFLEX GATE"},
      {"WORKLOAD LIFE", "SEMANTIC · WORKLOAD EXECUTION"},
      {"REALIZATION CONTRACT", "SEMANTIC · RESOURCE REALIZATION"},
      {"NETWORK + POLICY CONTRACT", "SEMANTIC · EXECUTION BOUNDARY"},
      {"SEMANTIC ENVELOPE + POLICY CONSTRAINT", "SEMANTIC · POLICY"},
      {"SEMANTIC ENVELOPE", "SEMANTIC · ENVELOPE"},
      {"OPERATIONAL BOUNDS", "SEMANTIC · OPERATIONS"},
      {"SECURITY BOUNDS", "SEMANTIC"},
      {"EXECUTION COMPOSITION", "SEMANTIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    double end = 0;
    const std::string out = drawn(&renderSemanticComposedSection, c.title, {}, 0, &end);
    // A section without lines draws its heading band and nothing else.
    EXPECT_EQ(end, 108);
    // The closing quote and bracket before the kicker and the end tag after it make this a match
    // of the whole text. Without the end tag, the plain "SEMANTIC" would also be found at the
    // start of every longer kicker.
    EXPECT_NE(out.find("class=\"axis-section-kicker\">" + std::string(c.kicker) + "</text>"), std::string::npos);
  }
  // Containment decides: the policy row comes before the envelope row, and so do its words.
  const std::string mixed =
      drawn(&renderSemanticComposedSection, "SEMANTIC ENVELOPE + POLICY CONSTRAINT", {"  a", "  b"});
  // The two lines give the section a body, so the words chosen for the policy composition appear
  // as well as its kicker.
  EXPECT_NE(mixed.find(">POLICY-BOUNDED EXECUTION</text>"), std::string::npos);
  EXPECT_NE(mixed.find(">PERMITTED CHANGE · SAME EXECUTION MEANING</text>"), std::string::npos);
}

// A blank line ends a group, so the three input lines make two statement cards. They stand at 108
// and 108 + 112 = 220, and the plaque follows at 332. The title is given with spaces around it to
// show that they do no harm, and the second statement holds markup characters, which must come out
// escaped.
TEST(SemanticSVG, StatementCardsAndClosingPlaque) {
  double end = 0;
  const std::string out = drawn(&renderSemanticAuthoredWillComposition, "  AUTHORED WILL ",
                                {"  One short line.", "", "  <b> & more"}, 0, &end);
  // Heading 108; two one-line cards of 92 + 20; plaque 98.
  EXPECT_EQ(end, 108 + 112 + 112 + 98);
  EXPECT_NE(out.find("<rect x=\"126.0\" y=\"108.0\" width=\"1348.0\" height=\"92.0\" rx=\"18.0\" "
                     "class=\"section-surface-green\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<text x=\"178.0\" y=\"260.0\" class=\"axis-detail-hi\" xml:space=\"preserve\">&lt;b&gt; "
                     "&amp; more</text>"),
            std::string::npos);
  // The plaque is centred on the page's middle line, 440 + 720 / 2 = 800, which is also where its
  // text is anchored.
  EXPECT_NE(out.find("<rect x=\"440.0\" y=\"332.0\" width=\"720.0\" height=\"72.0\" rx=\"18.0\" class=\"frame-hi\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<text x=\"800.0\" y=\"376.0\" class=\"node-title\" text-anchor=\"middle\">AUTHORED MEANING "
                     "REMAINS THE CONTINUITY ANCHOR</text>"),
            std::string::npos);
}

// Outcomes are the deeper-indented lines below the statement, laid out three to a row, so seven of
// them need three rows. The grid starts at 108 + 112 = 220, below the statement card.
TEST(SemanticSVG, OutcomeGrid) {
  Lines lines = {"  The authored operating envelope expresses the outcomes execution must preserve.", ""};
  for (const char* outcome : {"Availability ≥ 99.95%", "p99 ≤ 120ms", "GPU ROI 1.4", "Continuity make before break",
                              "Checkpoint 90s", "cost/request 0.0008", "utilization 55%"}) {
    lines.push_back(std::string("    ") + outcome);
  }
  // This line has the same indent as the outcomes but none of their wording, so it must be left
  // out. The grid height could not show this, because eight cards would still fill three rows; the
  // absent text and the count of seven cards below do.
  lines.push_back("    not an outcome");
  double end = 0;
  const std::string out = drawn(&renderSemanticOutcomesComposition, "OUTCOMES TO PRESERVE", lines, 0, &end);
  // Heading 108, the statement card 92 + 20, then seven outcomes in three rows: H = 348.
  EXPECT_EQ(end, 108 + 112 + 348 + 22);
  EXPECT_NE(out.find("<rect x=\"124.0\" y=\"220.0\" width=\"1352.0\" height=\"348.0\" rx=\"22.0\" "
                     "class=\"section-surface-green\"/>"),
            std::string::npos);
  // The seventh card stands in the left column of the third row.
  EXPECT_NE(out.find("<rect x=\"142.0\" y=\"446.0\" width=\"426.7\" height=\"82.0\" rx=\"15.0\" class=\"node "
                     "node-good\"/>"),
            std::string::npos);
  // The text is anchored at the card's centre, 142 + 426.67 / 2 = 355.3, worked out from the width
  // before it is rounded to one decimal.
  EXPECT_NE(out.find("<text x=\"355.3\" y=\"478.0\" class=\"axis-group-label\" "
                     "text-anchor=\"middle\">utilization 55%</text>"),
            std::string::npos);
  EXPECT_EQ(out.find("not an outcome"), std::string::npos);
  EXPECT_EQ(countOf(out, "class=\"node node-good\""), 7u);
}

// The groups grow on purpose: w0 to w3 get 1, 4, 7 and 10 detail lines. All cards take the height
// that the longest group needs, even though that group is past the three that are drawn.
TEST(SemanticSVG, WorkloadCardsShareTheTallestHeight) {
  Lines lines = {"  The Vorn's bounded reflex behavior preserves 4 workload execution surfaces.", ""};
  for (int i = 0; i < 4; ++i) {
    lines.push_back("  w" + std::to_string(i));
    for (int d = 0; d <= i * 3; ++d) lines.push_back("    detail " + std::to_string(d));
    lines.push_back("");
  }
  // Takes off the blank line after the last group, so that the list ends with a detail line and no
  // empty group follows.
  lines.pop_back();
  double end = 0;
  const std::string out = drawn(&renderSemanticWorkloadComposition, "WORKLOAD LIFE", lines, 0, &end);
  // The fourth group is not drawn but its ten details make L = 11: H = 130 + 250 = 380.
  EXPECT_EQ(countOf(out, "class=\"node node-authored\""), 3u);
  EXPECT_EQ(out.find(">w3</text>"), std::string::npos);
  // This is the third and last card in the row: columns are 482 apart, 460 of card and 22 of gap,
  // so it stands at 88 + 2 × 482 = 1052. Its 380 comes from the undrawn fourth group, not from its
  // own seven details.
  EXPECT_NE(out.find("<rect x=\"1052.0\" y=\"220.0\" width=\"460.0\" height=\"380.0\" rx=\"20.0\" "
                     "class=\"section-surface-blue\"/>"),
            std::string::npos);
  EXPECT_EQ(end, 220 + 380 + 26);
}

// Cards go two to a row, with left edges at 164 and 811. Each card keeps its own height, but the
// next row starts below the taller card of the pair plus a gap of 24: 350 + 208 + 24 = 582.
TEST(SemanticSVG, BoundedClosureRows) {
  Lines lines = {"  Operations bound current action.", ""};
  // Six wrapped lines on the left (m = 208), one on the right (m = 142), then a lone left card.
  lines.push_back("  left");
  for (int i = 0; i < 5; ++i) lines.push_back("    l" + std::to_string(i));
  lines.insert(lines.end(), {"", "  right", "", "  last"});
  double end = 0;
  // This composition also takes a kicker and two style classes, which do not fit the function type
  // that drawn expects. A lambda that captures nothing converts to that type, so the extra
  // arguments must be written inside it as constants.
  const std::string out = drawn(
      [](lifeSVGRenderer& r, std::string_view t, const Lines& l) {
        renderSemanticBoundedClosureComposition(r, t, l, "SEMANTIC · OPERATIONS", "section-surface-amber",
                                                "node-warn");
      },
                                "OPERATIONAL BOUNDS", lines, 0, &end);
  // Heading 108, statement 112: F = 220; first row at 350 moves 232; the lone card 142 + 24.
  EXPECT_NE(out.find("<rect x=\"450.0\" y=\"220.0\" width=\"700.0\" height=\"74.0\" rx=\"18.0\" class=\"node "
                     "node-warn\"/>"),
            std::string::npos);
  EXPECT_NE(out.find(">CURRENT OPERATIONAL AUTHORITY</text>"), std::string::npos);
  EXPECT_NE(out.find("<rect x=\"164.0\" y=\"350.0\" width=\"625.0\" height=\"208.0\" rx=\"18.0\""), std::string::npos);
  EXPECT_NE(out.find("<rect x=\"811.0\" y=\"350.0\" width=\"625.0\" height=\"142.0\" rx=\"18.0\""), std::string::npos);
  EXPECT_NE(out.find("<rect x=\"164.0\" y=\"582.0\" width=\"625.0\" height=\"142.0\" rx=\"18.0\""), std::string::npos);
  // The connector leaves the hub at its bottom centre, 220 + 74 = 294, and aims at the centre of
  // the right card, 811 + 625 / 2 = 1123.5. It stops 8 above the card's top edge at 350.
  EXPECT_NE(out.find("<line x1=\"800.0\" y1=\"294.0\" x2=\"1123.5\" y2=\"342.0\" class=\"path\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<text x=\"186.0\" y=\"384.0\" class=\"axis-group-label\">left</text>"), std::string::npos);
  // The last row holds one card, so it adds 142 + 24 = 166 to its start at 582, and the closing
  // plaque adds 98.
  EXPECT_EQ(end, 582 + 166 + 98);
}

// A group that holds only the arrow has no text left once it is cleaned. If no other group
// remains, the hub and the closing plaque are left out too, so that no frame stands around
// nothing.
TEST(SemanticSVG, BoundedClosureWithOnlyEmptyGroupsDrawsNoFrame) {
  auto envelope = [](lifeSVGRenderer& r, std::string_view t, const Lines& l) {
    renderSemanticBoundedClosureComposition(r, t, l, "SEMANTIC · ENVELOPE", "section-surface-green", "node-authored");
  };
  const std::string statement = "  These authored semantics describe what this execution is and what must survive.";
  double end = 0;
  // The section connector forms a group of its own that cleans to nothing.
  std::string out = drawn(envelope, "SEMANTIC ENVELOPE", {statement, "", "        ↓"}, 0, &end);
  EXPECT_EQ(out.find("THIS IS WHAT THE VORN MUST CONTINUE TO MEAN"), std::string::npos);
  EXPECT_EQ(out.find("SAME AUTHORED EXECUTION"), std::string::npos);
  // Heading 108, the statement card 92 + 20.
  EXPECT_EQ(end, 108 + 112);

  // Beside a card the empty group still keeps its slot: the card stands in the right column.
  out = drawn(envelope, "SEMANTIC ENVELOPE", {statement, "", "        ↓", "", "  service", "    api"}, 0, &end);
  EXPECT_NE(out.find(">THIS IS WHAT THE VORN MUST CONTINUE TO MEAN</text>"), std::string::npos);
  EXPECT_NE(out.find("<rect x=\"811.0\" y=\"350.0\" width=\"625.0\" height=\"142.0\""), std::string::npos);
  // The row advances by the height of its one visible card and the gap, 142 + 24 = 166. The empty
  // slot on the left adds no height.
  EXPECT_EQ(end, 350 + 166 + 98);
}

// The fallback has to tell short facet text from sentence-like prose by the lines alone. The
// single "x" becomes a small card, while the long sentence on its own becomes a band across the
// section.
TEST(SemanticSVG, FallbackFacetsAndColourClasses) {
  const std::string prose = "  This is one long line of prose that reads as a sentence about execution today.";
  double end = 0;
  std::string out = drawn(&renderSemanticDisciplinedSection, "SECURITY BOUNDS", {"  x", "", prose}, 0, &end);
  // A one-line facet card of "x" (no listed word: plain node), then the lone prose line as a band.
  EXPECT_NE(out.find("<rect x=\"152.0\" y=\"132.0\" width=\"420.0\" height=\"58.0\" rx=\"14.0\" class=\"node "
                     "node\"/>"),
            std::string::npos);
  EXPECT_EQ(end, 108 + 172 + 156);
  // Here the prose line shares its group with a second line, and it is drawn as a centred title.
  // Only its first words are matched, so the check does not depend on where the rest of the line
  // goes.
  out = drawn(&renderSemanticDisciplinedSection, "EXECUTION ECONOMICS", {"  x", "", prose, "  second"}, 0, &end);
  EXPECT_NE(out.find("class=\"node-title\" text-anchor=\"middle\">This is one long line"), std::string::npos);

  const struct {
    const char* title;
    const char* cls;
  } classes[] = {{"Authored intent", "node-authored"}, {"signal set", "node-evidence"},
                 {"drift", "node-departure"},          {"reflex", "node-reflex"},
                 {"Hold", "node-recovery"},            {"retire", "node-decay"},
                 {"bound", "node-warn"},               {"lifecycle", "node-move"},
                 {"readiness", "node-good"},           {"identity", "node"}};
  // The class is chosen by words found in the title, whatever their case: "Authored intent" and
  // "Hold" match as well as "drift" does. A title without a listed word, such as "identity", falls
  // back to plain "node".
  for (const auto& c : classes) EXPECT_EQ(lifeSVGClassForAcceptedSection(c.title), c.cls) << c.title;
}

// The lines arrive without headings, so each one is placed by the words it contains. The line
// naming a declared workload belongs to that workload's column, and the others go to the opening
// statement, the GPU profiles or one of the lanes.
TEST(SemanticSVG, RealizationSortsLinesIntoBlocks) {
  const Lines lines = {
      "  Opening words here.",
      "  The Vorn requires 192 CPU as its envelope.",
      "  h100 sxm full profile",
      "  inference-engine prefers rdma",
      "  binds to: rail a",
      "  technical note",
      "  reclaim drains",
      "  Resource realization remains subordinate to the authored execution contract.",
  };
  double end = 0;
  const std::string out =
      drawnDeclaring(&renderSemanticRealizationComposition, "REALIZATION CONTRACT", lines, kFixedWorkloads, &end);
  EXPECT_NE(out.find(">inference-engine prefers rdma</text>"), std::string::npos);
  // "nic" is a substring test: "technical" lands in the data plane lane (x 812 + 28).
  EXPECT_NE(out.find("<text x=\"840.0\""), std::string::npos);
  EXPECT_NE(out.find(">technical note</text>"), std::string::npos);
  EXPECT_NE(out.find("class=\"axis-detail-hi\" xml:space=\"preserve\">Opening words here.</text>"),
            std::string::npos);
  EXPECT_NE(out.find(">AUTHORIZED GPU PROFILES</text>"), std::string::npos);
  EXPECT_NE(out.find("class=\"micro\" text-anchor=\"middle\">h100 sxm full profile</text>"), std::string::npos);
  EXPECT_NE(out.find(">GPU DATA PLANE · RDMA · RoCE</text>"), std::string::npos);
  EXPECT_EQ(countOf(out, "class=\"section-surface-green\""), 1u);
  // The three declared workloads each have a column, at least 300 high.
  EXPECT_EQ(countOf(out, "height=\"300.0\" rx=\"20.0\" class=\"section-surface-blue\""), 3u);
}

// A column needs two things: the model declares the workload, and its name is one of the fixed
// three. "api" is declared in the first case but gets no column. Each case also checks the total
// height, since the whole binding block has to vanish when there are no columns.
TEST(SemanticSVG, WorkloadColumnsOnlyForDeclaredWorkloads) {
  struct Case {
    std::string name;
    void (*draw)(lifeSVGRenderer&, std::string_view, const Lines&);
    Lines lines;
    std::vector<std::string> workloads;
    // The left edge of each column drawn, in the fixed order of the workload names.
    std::vector<std::pair<double, std::string>> columns;
    double end;
  };
  // Realization: heading 108, envelope hub 92, link, profile band 92, link: the bindings at 400.
  // With them, 100 + 300 + 24 and a link, then the lanes (260 + 24) and the plaque (104).
  const Lines realization = {"  inference-engine prefers rdma"};
  // Network + policy, with the workload block the text writes for a declared checkpoint-manager.
  const Lines network = {"  checkpoint-manager", "    → participates in checkpoint and storage continuity"};
  // Columns are 460 wide with 22 between them, and the row is centred on 800. One column starts at
  // 800 − 230 = 570. Two take 942, so they start at 800 − 471 = 329 and 329 + 482 = 811. Three
  // take 1424 and start at 88.
  const Case cases[] = {
      {"realization, none declared: the line naming an undeclared workload goes to the data plane",
       &renderSemanticRealizationComposition, realization, {"api"}, {}, 400 + 284 + 104},
      {"realization, one column at the centre", &renderSemanticRealizationComposition, realization,
       {"checkpoint-manager"}, {{570, "checkpoint-manager"}}, 400 + 478 + 284 + 104},
      {"realization, two columns in the fixed order", &renderSemanticRealizationComposition, realization,
       {"embedding-worker", "inference-engine"}, {{329, "inference-engine"}, {811, "embedding-worker"}},
       400 + 478 + 284 + 104},
      {"realization, all three", &renderSemanticRealizationComposition, realization, kFixedWorkloads,
       {{88, "inference-engine"}, {570, "embedding-worker"}, {1052, "checkpoint-manager"}}, 400 + 478 + 284 + 104},
      // Heading 108; the hub holds both lines (96 + 122 + 24), then link, fabric 92, link, reach
      // 92, link, paths 92, link, policy 92, plaque 104.
      {"network, not declared: the workload name is no marker", &renderSemanticNetworkPolicyComposition, network,
       {}, {}, 108 + 242 + 54 + 92 + 54 + 92 + 54 + 92 + 54 + 92 + 104},
      // Heading 108, hub 92, link, fabric 92, link: the bindings at 400, then 424 and a link.
      {"network, declared", &renderSemanticNetworkPolicyComposition, network, {"checkpoint-manager"},
       {{570, "checkpoint-manager"}}, 400 + 478 + 92 + 54 + 92 + 54 + 92 + 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double end = 0;
    // The case table stores only the function, so the heading that goes with it is picked by
    // comparing function pointers.
    const std::string title = c.draw == &renderSemanticRealizationComposition ? "REALIZATION CONTRACT"
                                                                                : "NETWORK + POLICY CONTRACT";
    const std::string out = drawnDeclaring(c.draw, title, c.lines, c.workloads, &end);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(countOf(out, ">WORKLOAD PARTICIPANTS + BINDINGS</text>"), c.columns.empty() ? 0u : 1u);
    // The count catches a column too many, which the checks on the expected positions below would
    // not notice.
    EXPECT_EQ(countOf(out, "width=\"460.0\" height=\"300.0\" rx=\"20.0\" class=\"section-surface-blue\""),
              c.columns.size());
    for (const auto& [x, name] : c.columns) {
      // The drawing writes coordinates with one decimal, so the expected numbers are formatted in
      // the same way before they are searched for: 570 becomes "570.0", and its centre 570 + 230
      // becomes "800.0".
      const std::string left = base::format("%.1f", x);
      const std::string centre = base::format("%.1f", x + 230);
      EXPECT_NE(out.find("<line x1=\"800.0\" y1=\"468.0\" x2=\"" + centre + "\" y2=\"490.0\" class=\"path\"/>"),
                std::string::npos)
          << name;
      EXPECT_NE(out.find("<rect x=\"" + left + "\" y=\"500.0\" width=\"460.0\" height=\"300.0\""), std::string::npos)
          << name;
      EXPECT_NE(out.find("<text x=\"" + centre + "\" y=\"559.0\" class=\"axis-major-label\" text-anchor=\"middle\">" +
                         name + "</text>"),
                std::string::npos)
          << name;
    }
  }
}

// Headings switch the block that the following lines belong to. A line can also carry its block
// without a heading, as the declared checkpoint-manager name and the sentence about reachability
// do. The opening sentence runs over two lines, and its second part must stay with it although it
// mentions GPU paths.
TEST(SemanticSVG, NetworkPolicyModesAndReachGroups) {
  const Lines lines = {
      "  The realized workloads remain inside the authored enterprise AI locality",
      "  and its authorized GPU paths.",
      "  GPU + FABRIC PARTICIPATION",
      "    fabric line",
      "  checkpoint-manager",
      "    → participates in checkpoint and storage continuity",
      "  Network reachability remains bounded.",
      "    orphan.example.com",
      "    ingress",
      "      10.0.0.0/8",
      "    approved egress: api.example.com",
      "  SERVICE PATHS",
      "    The preferred service path uses rail a.",
      "    ignored path line",
      "  POLICY CONSTRAINTS",
      "    Policy constrains <realization>.",
  };
  double end = 0;
  const std::string out = drawnDeclaring(&renderSemanticNetworkPolicyComposition, "NETWORK + POLICY CONTRACT", lines,
                                         kFixedWorkloads, &end);
  EXPECT_NE(out.find("xml:space=\"preserve\">and its authorized GPU paths.</text>"), std::string::npos);
  EXPECT_NE(out.find("class=\"relationship-pill\""), std::string::npos);
  EXPECT_NE(out.find(">PARTICIPATES IN</text>"), std::string::npos);
  // The three titles show the ways an entry finds its group: before any group heading it goes to
  // the authorized destinations, below "ingress" it joins that group, and after "approved egress:"
  // it is taken from the heading line itself.
  for (std::string_view title : {"AUTHORIZED DESTINATIONS", "INGRESS ALLOWED", "APPROVED EGRESS"}) {
    EXPECT_NE(out.find(">" + std::string(title) + "</text>"), std::string::npos) << title;
  }
  EXPECT_EQ(out.find("ignored path line"), std::string::npos);
  EXPECT_NE(out.find(">AUTHORED BACKUP PATH</text>"), std::string::npos);
  EXPECT_NE(out.find("Policy constrains &lt;realization&gt;."), std::string::npos);

  // The sentence about reachability yields no entry. "a.example" has no heading yet and gets the
  // default group, "approved egress" collects the line below it with the indent cut off, and
  // "default egress:deny" is split at the colon even without a space.
  const std::vector<lifeSVGSemanticReachGroup> groups = lifeSVGSemanticReachGroups(
      {"Network reachability remains bounded.", "a.example", "approved egress", "  10.0.0.0/8", "default egress:deny"});
  const std::vector<lifeSVGSemanticReachGroup> want = {
      {"AUTHORIZED DESTINATIONS", {"a.example"}}, {"APPROVED EGRESS", {"10.0.0.0/8"}}, {"DEFAULT EGRESS", {"deny"}}};
  EXPECT_EQ(groups, want);
}

// A response class such as "movement" is recognised in lower case and drawn in capitals, and it
// gives its rules their node style. A group that comes before the first class has no card to join,
// but its text must still be drawn.
TEST(SemanticSVG, ResponseClassesAndRuleFacets) {
  const Lines lines = {
      "  Named drift drives the Vorn's authored reflex behavior.", "",
      "  early group",                                              "",
      "  movement",
      "  Shift execution.",                                          "",
      "    cost_overrun sustained for 10m",
      "    → snapshot restore",
      "    → preserve execution through snapshot and restore",
  };
  double end = 0;
  const std::string out = drawn(&renderSemanticResponseComposition, "AUTONOMOUS RESPONSE", lines, 0, &end);
  EXPECT_NE(out.find(">AUTHORIZED RESPONSE</text>"), std::string::npos);
  EXPECT_NE(out.find("class=\"axis-major-label\" text-anchor=\"middle\">MOVEMENT</text>"), std::string::npos);
  EXPECT_NE(out.find("class=\"node node-move\""), std::string::npos);
  EXPECT_NE(out.find(">WHEN EXECUTION DEPARTS</text>"), std::string::npos);
  EXPECT_NE(out.find("xml:space=\"preserve\">early group</text>"), std::string::npos);

  // Both lines speak of drift, yet only the first becomes the departure; the second falls to the
  // actions.
  lifeSVGSemanticRuleFacetLists facets = lifeSVGSemanticRuleFacets({"a drift", "another drift"});
  EXPECT_EQ(facets.departure, Lines{"a drift"});
  EXPECT_EQ(facets.action, Lines{"another drift"});
  // The arrow is cut off and does not make a line an action by itself: with no departure found
  // yet, the line that mentions drift is used as the departure.
  facets = lifeSVGSemanticRuleFacets({"→ only drift"});
  EXPECT_EQ(facets.departure, Lines{"only drift"});
  EXPECT_TRUE(facets.action.empty());
  // A line about preserving goes to its own list, and a line with no special wording, here "Scope:
  // x", stays among the actions in input order.
  facets = lifeSVGSemanticRuleFacets({"→ Rebind profile", "→ preserve execution", "Scope: x"});
  EXPECT_EQ(facets.action, (Lines{"Rebind profile", "Scope: x"}));
  EXPECT_EQ(facets.preserved, Lines{"preserve execution"});
}

// A card is as tall as the lines it draws, at the pitch it draws them with: ten egress
// destinations, twelve binding relations and fourteen departure lines all stay inside their cards.
TEST(SemanticSVG, CardsAreAsTallAsTheLinesTheyDraw) {
  Lines reach = {"  NETWORK REACHABILITY", "    approved egress"};
  for (int i = 0; i < 10; ++i) reach.push_back(base::format("      10.%d.0.0/16", 60 + i));
  reach.push_back("    default egress: deny");
  const std::string network = drawn(&renderSemanticNetworkPolicyComposition, "NETWORK + POLICY CONTRACT", reach);
  // Ten destinations and the "deny" of the default egress make eleven lines. Counting them first
  // matters, because the check for lines outside a card would also pass if no lines had been
  // drawn.
  EXPECT_EQ(countOf(network, "class=\"axis-detail-hi\""), 11u);
  EXPECT_EQ(textsOutside(network, "axis-detail-hi", "section-surface-blue", 20), Lines{});

  Lines bindings = {"  inference-engine"};
  for (int i = 0; i < 12; ++i) bindings.push_back(base::format("    participates in: service path %d", i));
  bindings.push_back("    a line of its own");
  const std::string columns =
      drawnDeclaring(&renderSemanticNetworkPolicyComposition, "NETWORK + POLICY CONTRACT", bindings, kFixedWorkloads);
  EXPECT_EQ(countOf(columns, "class=\"relationship-pill\""), 12u);
  EXPECT_EQ(textsOutside(columns, "axis-detail-hi", "section-surface-blue", 20), Lines{});

  Lines rule = {"  SCOPED CORRECTION", "  Correct in place.", "", "  restart-on-fault"};
  for (int i = 0; i < 14; ++i) rule.push_back(base::format("    when fault %d", i));
  rule.push_back("    response: restart");
  const std::string facets = drawn(&renderSemanticResponseComposition, "AUTONOMOUS RESPONSE", rule);
  EXPECT_EQ(countOf(facets, ">when fault "), 14u) << "no departure line is left out";
  // The departure lines have to stay inside the departure card. The response line uses the same
  // text class but belongs to another card, so it is the one line expected outside.
  const Lines outsideDeparture = textsOutside(facets, "axis-detail", "node node-departure", 20);
  // This has to stop the test when it fails, because calling front on an empty list is undefined.
  ASSERT_EQ(outsideDeparture.size(), 1u);
  EXPECT_NE(outsideDeparture.front().find(">response: restart</text>"), std::string::npos);
}

// Names are shortened, and lines wrapped, by their width in the fonts they are drawn in.
TEST(SemanticSVG, LongNamesFitTheirCards) {
  const std::string card = "multilingual-retrieval-augmented-generation-inference-engine";
  const std::string capitals = "CUSTOMER-PROFILE-EMBEDDING-REFRESH-WORKER-EU-TENANTS";
  const std::string out = drawn(
      &renderSemanticWorkloadComposition, "WORKLOAD LIFE",
      {"  " + card, "    participates in the Vorn's", "", "  " + capitals, "    binds to " + std::string(60, 'x')});
  // The title nodes are 416 wide: each name keeps to 416 − 12 = 404 units of 18 px bold.
  EXPECT_NE(out.find(">multilingual-retrieval-augmented-g…</text>"), std::string::npos);
  EXPECT_NE(out.find(">CUSTOMER-PROFILE-EMBEDDING-RE…</text>"), std::string::npos);
  // The detail line's long word is broken inside the card's 460 − 46 − 6 units.
  for (const std::string& line : svgtest::splitLines(out)) {
    // The quote right after the class name keeps lines of class "axis-detail-hi" out of this
    // check, because they are drawn in another style.
    const size_t at = line.find("class=\"axis-detail\" xml:space=\"preserve\">");
    if (at == std::string::npos) continue;
    const size_t start = line.find('>', at) + 1;
    EXPECT_LE(lifeSVGTextWidth(line.substr(start, line.find("</text>") - start), "axis-detail"), 460 - 46 - 6) << line;
  }
  EXPECT_NE(out.find("…</text>"), std::string::npos);
}

// Four checks are always shown. One that has a gate line shows that line, and one without says it
// is not in force, so the drawing does not state limits the text never gave.
TEST(SemanticSVG, SafetyGateDefaultsAndGateLines) {
  double end = 0;
  std::string out = drawn(&renderSemanticSafetyComposition, "REFLEX SAFETY",
                          {"  current operational permission holds"}, 0, &end);
  // No gate line: every check says it is not in force, and nothing claims a value of its own.
  size_t notInForce = 0;
  for (size_t at = out.find(">not in force</text>"); at != std::string::npos;
       at = out.find(">not in force</text>", at + 1)) {
    ++notInForce;
  }
  EXPECT_EQ(notInForce, 4u);
  for (std::string_view invented : {"fresh evidence<", "≤ 5s", "stop on oscillation", "10m"}) {
    EXPECT_EQ(out.find(invented), std::string::npos) << invented;
  }
  // Heading 108; gate node to outcomes 126 + 174 + 140 + 126; plaque 98.
  EXPECT_EQ(end, 108 + 566 + 98);

  // The two indented gate lines fill the lag and freeze checks. The three spaces before "15s" are
  // drawn as one.
  out = drawn(&renderSemanticSafetyComposition, "REFLEX SAFETY",
              {"  Reflex behavior is autonomous, but it is never unbounded.", "  Safety constrains autonomous x.",
               "    Max evaluation lag   15s", "    Freeze unresolved drift 30m"});
  EXPECT_NE(out.find(">Max evaluation lag 15s</text>"), std::string::npos);
  EXPECT_NE(out.find(">Freeze unresolved drift 30m</text>"), std::string::npos);
  // The two checks without a gate line (freshness, oscillation) are not in force.
  EXPECT_EQ(out.find(">not in force</text>", out.find(">not in force</text>") + 1),
            out.rfind(">not in force</text>"));
  // The checks keep their fixed order: one that is not in force comes before the lag check and the
  // other after it.
  EXPECT_LT(out.find(">not in force</text>"), out.find(">Max evaluation lag 15s</text>"));
  EXPECT_GT(out.rfind(">not in force</text>"), out.find(">Max evaluation lag 15s</text>"));
  // The first lead line stands above the gate, the second in the rail below it.
  EXPECT_LT(out.find("never unbounded"), out.find("REFLEX EVALUATION"));
  EXPECT_GT(out.find("Safety constrains autonomous x."), out.find("SAFE TO ACT?"));
}

// Headings split the text into blocks, and within the drift block a run of spaces separates a
// drift's name from its description. The name is drawn first, then a coloured mark, then the
// description with its "<" escaped.
TEST(SemanticSVG, AwarenessBlocksAndDriftRuns) {
  const Lines lines = {
      "  The Vorn continuously evaluates execution evidence against its healthy envelope.", "",
      "  NAMED DRIFT",
      "    Execution state",
      "      cost_overrun   a<b",                                                        "",
      "      late_drift",                                                                "",
      "  SIGNALS USED BY EXECUTION",
      "    Quality: ttft itl",
      "      p99",                                                                       "",
      "  MEASURED VALUES · EVIDENCE",
  };
  double end = 0;
  const std::string out = drawn(&renderSemanticAwarenessComposition, "EXECUTION AWARENESS", lines, 0, &end);
  EXPECT_NE(out.find("xml:space=\"preserve\">cost_overrun<tspan fill=\"#ff6b6b\" font-weight=\"800\"> ♦ "
                     "</tspan>a&lt;b</text>"),
            std::string::npos);
  // The group after the drift block is joined back to it.
  EXPECT_NE(out.find(">late_drift</text>"), std::string::npos);
  EXPECT_NE(out.find(">meaningful departure gets an authored name</text>"), std::string::npos);
  // Quality holds three items: 112 + 38 * 2 = 188.
  EXPECT_NE(out.find("width=\"1316.0\" height=\"188.0\""), std::string::npos);
  EXPECT_NE(out.find(">Quality</text>"), std::string::npos);
  // The measured values block without lines draws nothing.
  EXPECT_EQ(out.find("MEASURED VALUES · EVIDENCE"), std::string::npos);
  EXPECT_NE(out.find(">EXECUTION MEANING → REFLEX EVALUATION</text>"), std::string::npos);

  // Text after the heading's colon becomes the block's first line, while the "· evidence" suffix
  // is dropped from the name. A group without a heading gets the default name, and in this call it
  // is not joined to the drift block before it.
  const std::vector<lifeSVGAwarenessBlock> blocks =
      lifeSVGAwarenessBlocks({{"NAMED DRIFT: gpu_hot", "x"}, {"y"}, {"MEASURED VALUES · evidence", "z"}});
  const std::vector<lifeSVGAwarenessBlock> want = {{"NAMED DRIFT", {"gpu_hot", "x"}},
                                                  {"EXECUTION AWARENESS", {"y"}},
                                                  {"MEASURED VALUES", {"z"}}};
  EXPECT_EQ(blocks, want);
  // A heading is recognised with or without a colon, and the colon is cut off. Items before the
  // first heading go to the default subgroup "EXECUTION".
  const std::vector<lifeSVGSemanticSubgroup> subgroups = lifeSVGSemanticSubgroups({"loose", "GPU health", "a", "Other:", "b"});
  const std::vector<lifeSVGSemanticSubgroup> wantSubgroups = {
      {"EXECUTION", {"loose"}}, {"GPU health", {"a"}}, {"Other", {"b"}}};
  EXPECT_EQ(subgroups, wantSubgroups);
}

// The first part draws flow chains of different lengths directly, and the second checks how the
// whole composition orders its band, chains and clauses.
TEST(SemanticSVG, VornLifeChainsAndClauses) {
  struct Case {
    size_t parts;
    const char* firstX;
    const char* width;
  };
  // Boxes are 22 apart and each row is centred on 800. Three boxes of 250 take 794 and start at
  // 800 − 397 = 403; five of 243.2 take 1304 and start at 148; eight of 150 take 1354 and start at
  // 123. The height stays 160 for each length.
  for (const Case& c : {Case{3, "403.0", "250.0"}, Case{5, "148.0", "243.2"}, Case{8, "123.0", "150.0"}}) {
    lifeSVGRenderer r(nullptr);
    Lines parts;
    for (size_t i = 0; i < c.parts; ++i) parts.push_back("p" + std::to_string(i));
    renderSemanticFlowChain(r, parts);
    EXPECT_EQ(r.y, 160);
    EXPECT_NE(r.out.find("<rect x=\"" + std::string(c.firstX) + "\" y=\"34.0\" width=\"" + c.width + "\""),
              std::string::npos)
        << c.parts;
  }
  const Lines lines = {
      "  With the outcomes established, execution may change.", "",
      "  Detailed lifecycle",
      "    --lens lifecycle", "",
      "  a → b → c", "",
      "  lonely →",
  };
  double end = 0;
  const std::string out = drawn(&renderSemanticVornLifeComposition, "VORN LIFE", lines, 0, &end);
  // Band 128 + 28; one chain 160; the clause of two lines 122 + 20; the arrow-only groups not drawn.
  EXPECT_EQ(end, 108 + 156 + 160 + 142);
  // The clause comes before the chain in the input but is drawn after it: the heading, band and
  // chain take 108 + 156 + 160 = 424, and the clause title sits 42 below that.
  EXPECT_NE(out.find("<text x=\"212.0\" y=\"466.0\" class=\"axis-major-label\">Detailed lifecycle</text>"),
            std::string::npos);
  // A chain needs parts to connect. Splitting "lonely →" at the arrow leaves a single part, so the
  // group is dropped and adds no height.
  EXPECT_EQ(out.find("lonely"), std::string::npos);
}

}  // namespace
}  // namespace vorn::presentation
