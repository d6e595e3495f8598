/*
 * Checks the lifecycle text byte for byte. Page tests build a small model, render it and compare
 * the result with a frame rebuilt here plus the lines expected for its stages. Helper tests run
 * tables of inputs through one function at a time, and the diagram tests put their expected text
 * together from blocks, one or two for a stage. Because the blocks are written as indents and
 * repeat counts, a glyph that moves by one column fails the comparison.
 */
#include "presentation/lifecycle/lifecycle_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/lifecycle/lifecycle_test_support.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {
namespace {

using lifecycletest::ind;
using lifecycletest::lines;
using lifecycletest::nodeRef;
using lifecycletest::repeat;
using lifecycletest::stage;
using lifecycletest::transitionRef;
using projection::TraversalStageKind;

// The lines before the diagram for a Vorn with a label.
std::string frameHead(std::string_view label) {
  std::string out = "VORN LIFE · LIFECYCLE\n";
  // The renderer drops the label line for a blank label; the empty string stands for that case.
  if (!label.empty()) out.append(label).push_back('\n');
  // The prose is broken by hand at the 76-byte limit: the line ending in "they do" has 75 bytes,
  // and "not" would bring it to 79.
  out += lines({
      "",
      "EXECUTION LIFE",
      "  Execution is continuous through time. Creation, correction, movement,",
      "  failure, acceptance, and retirement are changes within Vorn life; they do",
      "  not redefine the authored execution contract.",
      "",
      "  Workload life remains inside Vorn life. Workloads participate in the same",
      "  continuity path as execution is prepared, changed, recovered, accepted,",
      "  superseded, and retired.",
      "",
      "        ↓",
      "",
      "LIFECYCLE AT A GLANCE",
      "",
  });
  return out;
}

// Goes through the overload taking a reference; the pointer overload is called directly where null
// matters. The input may die on return because the result owns its text.
base::Result<std::string> render(const Model& model) {
  RenderInput input;
  input.Kind = RenderKind::Lifecycle;
  input.Model = &model;
  return RenderLifecycleText(input);
}

TEST(RenderLifecycleText, RejectsBadInputInOrder) {
  Model model;
  RenderInput noModel;
  // Wrong in two ways, with no model and a kind other than lifecycle, so the expected message
  // shows which check comes first.
  noModel.Kind = RenderKind::Semantic;
  RenderInput otherKind;
  otherKind.Kind = RenderKind::Relationships;
  otherKind.Model = &model;
  struct Case {
    const RenderInput* input;
    std::string want;
  } cases[] = {
      {nullptr, "presentation lifecycle render: input is nil"},
      {&noModel, "presentation lifecycle render: model is nil"},
      {&otherKind, "presentation lifecycle render: render kind \"relationships\" is not lifecycle"},
  };
  for (const Case& c : cases) {
    base::Result<std::string> text = RenderLifecycleText(c.input);
    // Stops the test when a result is ok, since the next line reads its error.
    ASSERT_FALSE(text.ok()) << c.want;
    EXPECT_EQ(text.error().message(), c.want);
  }
}

TEST(RenderLifecycleText, ModelWithoutStagesIsFrameAndCurrentExecution) {
  Model model;
  // The outer spaces must vanish, and with no stages CURRENT EXECUTION is the one diagram line
  // left.
  model.Vorn.Label = "  edge-vision  ";
  base::Result<std::string> text = render(model);
  ASSERT_TRUE(text.ok()) << text.error().message();
  EXPECT_EQ(*text, frameHead("edge-vision") + "  CURRENT EXECUTION\n");
}

TEST(RenderLifecycleText, BlankLabelLeavesNoLabelLine) {
  Model model;
  model.Vorn.Label = " \t ";
  base::Result<std::string> text = render(model);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, frameHead("") + "  CURRENT EXECUTION\n");
  // Pins the gap as well: one empty line after the title, not two.
  EXPECT_EQ(text->substr(0, text->find("EXECUTION LIFE")), "VORN LIFE · LIFECYCLE\n\n");
}

TEST(RenderLifecycleText, LabelControlCharactersAreEscaped) {
  Model model;
  // Written raw, the line end would put FAKE HEADING in column 0, where headings stand, and the
  // escape byte could start a terminal colour code.
  model.Vorn.Label = "edge\nFAKE HEADING\x1b[31m";
  base::Result<std::string> text = render(model);
  ASSERT_TRUE(text.ok());
  // The doubled backslashes are literal characters: the label has to stay on one line, with its
  // control bytes as visible escapes.
  EXPECT_EQ(text->substr(0, text->find("\n\nEXECUTION LIFE")),
            "VORN LIFE · LIFECYCLE\nedge\\x0aFAKE HEADING\\x1b[31m");
}

// The later of two stages of one kind fills the slot, for the diagram and for its section.
TEST(RenderLifecycleText, LaterStageOfAKindWins) {
  Model model;
  model.Vorn.Label = "v";
  // Both stages have the same kind and their transitions the same ends, so the label tells which
  // one was rendered.
  model.Stages.push_back(stage(TraversalStageKind::Acceptance,
                               {transitionRef("transition:first", "first acceptance", "acceptance",
                                              "lifecycle:cutover", "lifecycle:accepted")}));
  model.Stages.push_back(stage(TraversalStageKind::Acceptance,
                               {transitionRef("transition:second", "second acceptance", "acceptance",
                                              "lifecycle:cutover", "lifecycle:accepted")}));
  base::Result<std::string> text = render(model);
  ASSERT_TRUE(text.ok());
  // The first stage is dropped whole, not merged, and the diagram stops at acceptance since there
  // is no continued-life stage.
  EXPECT_EQ(*text, frameHead("v") + lines({
                                        "  CURRENT EXECUTION",
                                        "                │",
                                        "           acceptance",
                                        "",
                                        "        ↓",
                                        "",
                                        "CUTOVER + ACCEPTANCE",
                                        "  Cutover becomes continuing execution only through acceptance. Superseded",
                                        "  execution is not eligible to disappear merely because a candidate became",
                                        "  ready or traffic began to move.",
                                        "",
                                        "  second acceptance",
                                        "    cutover → accepted",
                                    }));
}

// Sections follow their fixed order whatever the order of the model's stages, and the
// established_execution stage is never shown.
TEST(RenderLifecycleText, SectionsFollowFixedOrder) {
  Model model;
  model.Vorn.CanonicalID = "vorn:v";
  model.Vorn.Label = "v";
  // The section expected last is pushed first, so a renderer that walked the model's order would
  // fail the comparisons below.
  model.Stages.push_back(stage(TraversalStageKind::ContinuedLife, {nodeRef("loop:l", "loop", "continuity")}));
  model.Stages.push_back(stage(TraversalStageKind::ScopedExecution,
                               {transitionRef("transition:s", "scoped", "scoped", "lifecycle:current",
                                              "lifecycle:current")}));
  model.Stages.push_back(stage(TraversalStageKind::EstablishedExecution,
                               {nodeRef("lifecycle:current", "current", "lifecycle_state")}));
  model.Stages.push_back(stage(TraversalStageKind::Ignition,
                               {transitionRef("transition:i", "ignite", "ignition", "lifecycle:uninitialized",
                                              "lifecycle:current")}));
  base::Result<std::string> text = render(model);
  ASSERT_TRUE(text.ok());
  // The line ends around the heading make the search match a full line and not part of another
  // one.
  const size_t creation = text->find("\nCREATION + IGNITION\n");
  const size_t scoped = text->find("\nCONTINUATION IN PLACE\n");
  const size_t continued = text->find("\nCONTINUED LIFE\n");
  // Needed before the comparisons: npos is the largest size_t, so a missing CONTINUED LIFE would
  // otherwise pass as coming last.
  ASSERT_NE(creation, std::string::npos);
  ASSERT_NE(scoped, std::string::npos);
  ASSERT_NE(continued, std::string::npos);
  EXPECT_LT(creation, scoped);
  EXPECT_LT(scoped, continued);
  // Headings stand in column 0; every other non-empty line after the label is indented.
  size_t start = 0;
  int lineNo = 0;
  while (start < text->size()) {
    const size_t end = text->find('\n', start);
    ASSERT_NE(end, std::string::npos) << "text ends without a line end";
    const std::string line = text->substr(start, end - start);
    ++lineNo;
    if (lineNo > 2 && !line.empty() && line[0] != ' ') {
      bool upper = true;
      // Just ASCII small letters count against a heading, so signs such as + pass.
      for (char c : line) upper = upper && !(c >= 'a' && c <= 'z');
      EXPECT_TRUE(upper) << "unindented line is not a heading: " << line;
    }
    start = end + 1;
  }
}

TEST(LifecycleParagraph, WrapsAtSeventySixBytes) {
  const std::string w72(72, 'a');  // with the indent, a line of 74 bytes
  // With the indent this makes 73 bytes, which leaves 3 for a space and one two-byte letter.
  const std::string w71(71, 'a');
  struct Case {
    std::string name;
    std::string paragraph;
    std::string want;
  } cases[] = {
      {"no words", " \t\n ", ""},
      {"single word", "word", "  word\n"},
      {"runs of white space collapse", "one  \t two\nthree", "  one two three\n"},
      {"word ending at byte 76 stays", w72 + " b", "  " + w72 + " b\n"},
      {"word ending at byte 77 moves", w72 + " bc", "  " + w72 + "\n  bc\n"},
      // "é" is two bytes: after 71 letters " é" ends at byte 76 and stays, while " éé" ends at
      // byte 78 and moves although it would end at character 76.
      {"two-byte word ending at byte 76 stays", w71 + " é", "  " + w71 + " é\n"},
      {"bytes, not characters", w71 + " éé", "  " + w71 + "\n  éé\n"},
      {"long word alone", "a " + std::string(80, 'x') + " b",
       "  a\n  " + std::string(80, 'x') + "\n  b\n"},
      // Every word that does not fit starts a new line, the first one too, so an over-long first
      // word leaves the indent alone on the line before it.
      {"long first word", std::string(80, 'x'), "  \n  " + std::string(80, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    // Text already present shows that the function appends, and that a paragraph without words
    // adds nothing, not even a line end.
    std::string text = "before\n";
    lifecycleParagraph(text, c.paragraph);
    EXPECT_EQ(text, "before\n" + c.want) << c.name;
  }
}

TEST(LifecycleSection, WritesConnectorAndHeading) {
  // Ends with a line end, as the function expects; its own first line end then shows as an empty
  // line.
  std::string text = "  last line\n";
  lifecycleSection(text, "CONTINUED LIFE");
  EXPECT_EQ(text, "  last line\n\n        ↓\n\nCONTINUED LIFE\n");
}

TEST(LifecycleState, NormalForm) {
  // The cases cover both separators, letter case, runs of white space and separators at the edges.
  // "ÉTAT_Final" needs lower-casing beyond ASCII.
  struct Case {
    std::string in, want;
  } cases[] = {
      {"degraded_hold", "degraded hold"},   {"degraded-hold", "degraded hold"}, {"DEGRADED_HOLD", "degraded hold"},
      {"  Degraded  \t Hold ", "degraded hold"}, {"_current_", "current"},      {"", ""},
      {"  ", ""},                            {"ÉTAT_Final", "état final"},
  };
  for (const Case& c : cases) EXPECT_EQ(lifecycleState(c.in), c.want) << c.in;
}

TEST(LifecycleDisplayIdentity, LabelElseLastPart) {
  // The blank label could not come from lifecycleCanonicalLabels, which skips such labels. Written
  // by hand, it shows the fall back to the identifier's last part.
  const LifecycleLabels labels = {{"reflex:restart", "restart-on-fault"}, {"lifecycle:blank", "  "}};
  // Spaces around the identifier are cut before the lookup. "ends:" keeps its colon because
  // nothing follows it, and "candidate-two" keeps its hyphen because underscores alone become
  // spaces.
  struct Case {
    std::string id;
    const LifecycleLabels* labels;
    std::string want;
  } cases[] = {
      {" reflex:restart ", &labels, "restart-on-fault"},
      {"reflex:restart", nullptr, "restart"},
      {"lifecycle:degraded_hold", nullptr, "degraded hold"},
      {"lifecycle:degraded_hold", &labels, "degraded hold"},
      {"lifecycle:blank", &labels, "blank"},
      {"generation:candidate-two", nullptr, "candidate-two"},
      {"plain_name", nullptr, "plain name"},
      {"ends:", nullptr, "ends:"},
      {"a:b:c_d", nullptr, "c d"},
      {"  ", &labels, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lifecycleDisplayIdentity(c.id, c.labels), c.want) << c.id;
}

TEST(AppendLifecycleUnique, FirstFormWinsIgnoringCase) {
  // The first spelling is kept, trimmed. Folding works letter by letter, so "Straße" and "STRASSE"
  // stay apart while "ÉCOLE" and "école" meet. The last case ends in bytes that are not valid
  // UTF-8: they must count as they are, so "A\xc3" repeats "a\xc3" but "a\xc4" does not.
  struct Case {
    std::vector<std::string> items;
    std::vector<std::string> want;
  } cases[] = {
      {{" Alpha ", "beta", "ALPHA", "", "  ", "alpha", "Beta ", "gamma"}, {"Alpha", "beta", "gamma"}},
      {{"Straße", "STRASSE", "straße", "ÉCOLE", "école"}, {"Straße", "STRASSE", "ÉCOLE"}},
      {{"k", "\u212a", "K"}, {"k"}},  // KELVIN SIGN folds with k
      {{"a\xc3", "A\xc3", "a\xc4", "a\xff"}, {"a\xc3", "a\xc4", "a\xff"}},
  };
  for (const Case& c : cases) {
    // Both overloads get the same items in the same order, so the scan and the folded index have
    // to agree on what counts as a repeat.
    std::vector<std::string> scanned;
    std::vector<std::string> indexed;
    std::unordered_set<std::string> seen;
    for (const std::string& item : c.items) {
      appendLifecycleUnique(scanned, item);
      appendLifecycleUnique(indexed, seen, item);
    }
    EXPECT_EQ(scanned, c.want);
    EXPECT_EQ(indexed, c.want);
  }
}

TEST(LifecycleCanonicalLabels, VornFirstThenFirstReference) {
  Model model;
  model.Vorn.CanonicalID = " vorn:v ";
  model.Vorn.Label = " The Vorn ";
  // The Vorn's own label beats "other", the blank label and the blank identifier add nothing, and
  // "current" is stored without its spaces.
  model.Stages.push_back(stage(TraversalStageKind::Ignition,
                               {nodeRef("vorn:v", "other", "vorn"), nodeRef(" lifecycle:current ", " current ", "x"),
                                nodeRef("lifecycle:blank", "  ", "x"), nodeRef("  ", "no id", "x")}));
  // "later" loses to the label already stored, but "b" is taken because the earlier blank left no
  // entry.
  model.Stages.push_back(stage(TraversalStageKind::Acceptance,
                               {nodeRef("lifecycle:current", "later", "x"), nodeRef("lifecycle:blank", "b", "x")}));
  const LifecycleLabels labels = lifecycleCanonicalLabels(model);
  // Comparing whole maps also catches an entry that should not be there.
  EXPECT_EQ(labels, (LifecycleLabels{{"vorn:v", "The Vorn"}, {"lifecycle:current", "current"},
                                     {"lifecycle:blank", "b"}}));
}

TEST(LifecycleHasDecayUncertainty, DecayBackToHoldOrCurrent) {
  // The prefix before the colon plays no part, nor does the kind of the transition; the two end
  // states decide. "X:DECAY" to "x:Degraded-Hold" counts because both are normalised first.
  struct Case {
    std::string name;
    std::vector<Reference> references;
    bool want;
  } cases[] = {
      {"empty", {}, false},
      {"decay to current", {transitionRef("t", "", "rollback", "lifecycle:decay", "lifecycle:current")}, true},
      {"decay to degraded hold", {transitionRef("t", "", "hold", "x:decay", "lifecycle:degraded_hold")}, true},
      {"case and hyphen", {transitionRef("t", "", "hold", "X:DECAY", "x:Degraded-Hold")}, true},
      {"decay to retired", {transitionRef("t", "", "gc", "lifecycle:decay", "lifecycle:retired")}, false},
      {"cutover to hold", {transitionRef("t", "", "hold", "lifecycle:cutover", "lifecycle:degraded_hold")}, false},
  };
  for (Case& c : cases) {
    Stage s = stage(TraversalStageKind::RecoveryHold, c.references);
    EXPECT_EQ(lifecycleHasDecayUncertainty(&s), c.want) << c.name;
  }
  // The ends match, so just the reference kind can rule this one out.
  Reference relationship = transitionRef("t", "", "hold", "lifecycle:decay", "lifecycle:current");
  relationship.setKind(kReferenceKindRelationship);
  Reference noFacet = transitionRef("t", "", "hold", "lifecycle:decay", "lifecycle:current");
  // Clears the facet but keeps the proposition, which reaches the second half of the optional
  // check. The structure still names both ends and must not be used in its place.
  noFacet.editProposition()->Transition().reset();
  Stage s = stage(TraversalStageKind::RecoveryHold, {relationship, noFacet});
  EXPECT_FALSE(lifecycleHasDecayUncertainty(&s));
  // The overview passes null here when a model has a decay stage but no recovery stage.
  EXPECT_FALSE(lifecycleHasDecayUncertainty(nullptr));
}

// ---- The at-a-glance diagram ----

std::string scopedLine(std::string_view branch) {
  // The branch glyph is the one part that varies: ├ when a movement line follows, └ when this is
  // the last branch.
  return ind(7, std::string(branch) + "── scoped correction " + repeat("─", 15) + "→ continued execution");
}

// Each indent is the column, counted from 0, in which the line's text starts; joinLines adds the
// line ends. This block stands above CURRENT EXECUTION and ends in an arrow pointing down to it.
std::vector<std::string> block1() { return {ind(2, "UNINITIALIZED"), ind(7, "│"), ind(4, "ignition"), ind(7, "│"), ind(7, "▼")}; }
// Starts with a connector in column 16, as the readiness and acceptance blocks do, so they still
// line up when one of them is left out.
std::vector<std::string> block4() { return {ind(16, "│"), ind(16, "▼"), ind(9, "CANDIDATE EXECUTION")}; }
std::vector<std::string> block5() {
  return {ind(16, "│"), ind(8, "workload preparation"), ind(16, "│"), ind(12, "readiness"), ind(16, "│"),
          ind(11, "continuity"), ind(16, "│"), ind(13, "cutover")};
}
std::vector<std::string> block6() { return {ind(16, "│"), ind(11, "acceptance")}; }
// The arms stand in columns 13 and 21 and the arrows in 12 and 22. The lower line drops in column
// 26, beneath "failure / uncertainty", which begins in column 20.
std::vector<std::string> block7Fork() {
  return {ind(13, "╱" + repeat(" ", 7) + "╲"),
          ind(12, "▼" + repeat(" ", 9) + "▼"),
          ind(3, "continued life" + repeat(" ", 3) + "failure / uncertainty"),
          ind(26, "│"),
          ind(19, "rollback / hold"),
          ind(26, "│"),
          ind(18, "corrective re-entry"),
          ind(26, "│"),
          ind(26, "▼"),
          ind(19, "continued life")};
}
// Takes the place of the fork when there is no recovery stage.
std::vector<std::string> block7Straight() { return {ind(16, "│"), ind(16, "▼"), ind(10, "continued life")}; }
// The empty first line sets this strand apart from the trunk above.
std::vector<std::string> block8Head() { return {"", ind(2, "SUPERSEDED EXECUTION"), ind(10, "│"), ind(8, "decay")}; }
std::vector<std::string> block8Straight() { return {ind(10, "│"), ind(10, "▼"), ind(6, "retirement")}; }
// The arms widen by one column a row: 7 and 13, then 6 and 14, then 5 and 15. The line goes on in
// column 15 under "conservative hold", which begins in column 13.
std::vector<std::string> block8Fork() {
  return {ind(7, "╱" + repeat(" ", 5) + "╲"),
          ind(6, "▼" + repeat(" ", 7) + "▼"),
          ind(3, "safe" + repeat(" ", 5) + "uncertain"),
          ind(5, "│" + repeat(" ", 9) + "│"),
          ind(5, "▼" + repeat(" ", 9) + "▼"),
          ind(1, "retirement" + repeat(" ", 2) + "conservative hold"),
          ind(15, "│"),
          ind(10, "preserve state"),
          ind(15, "│"),
          ind(8, "corrective re-entry")};
}

// The line end is added to an empty string too, which is how a block yields an empty line.
std::string joinLines(std::initializer_list<std::vector<std::string>> blocks) {
  std::string out;
  for (const auto& block : blocks) {
    for (const std::string& line : block) out.append(line).push_back('\n');
  }
  return out;
}

TEST(RenderLifecycleOverview, DrawsBlocksOfPresentStages) {
  using K = TraversalStageKind;
  // Part of each expected diagram, since no stage controls this line.
  const std::vector<std::string> current = {ind(2, "CURRENT EXECUTION")};
  // This stage and the next both lead to a state that would qualify; they differ in the state they
  // leave, decay or cutover, and that decides whether the decay block forks.
  const Stage decayToCurrent = stage(K::RecoveryHold, {transitionRef("t", "", "rollback", "lifecycle:decay",
                                                                     "lifecycle:current")});
  const Stage holdOnly = stage(K::RecoveryHold, {transitionRef("t", "", "hold", "lifecycle:cutover",
                                                               "lifecycle:degraded_hold")});
  // Stages come without references wherever presence is enough. Movement is listed before scoped
  // to show that list order does not matter, and recovery draws nothing when acceptance or
  // continued life is absent and there is no decay stage.
  struct Case {
    std::string name;
    std::vector<Stage> stages;
    std::string want;
  } cases[] = {
      {"nothing", {}, joinLines({current})},
      {"ignition", {stage(K::Ignition)}, joinLines({block1(), current})},
      {"scoped only", {stage(K::ScopedExecution)}, joinLines({current, {ind(7, "│"), scopedLine("└")}})},
      {"movement only",
       {stage(K::MovementExecution)},
       joinLines({current, {ind(7, "│"), ind(7, "└── movement required")}, block4()})},
      {"scoped and movement",
       {stage(K::MovementExecution), stage(K::ScopedExecution)},
       joinLines({current, {ind(7, "│"), scopedLine("├"), ind(7, "│"), ind(7, "└── movement required")}, block4()})},
      {"readiness", {stage(K::ReadinessContinuity)}, joinLines({current, block5()})},
      {"acceptance without continued life", {stage(K::Acceptance), stage(K::RecoveryHold)},
       joinLines({current, block6()})},
      {"acceptance and continued life", {stage(K::Acceptance), stage(K::ContinuedLife)},
       joinLines({current, block6(), block7Straight()})},
      {"acceptance, continued life and recovery",
       {stage(K::Acceptance), stage(K::ContinuedLife), stage(K::RecoveryHold)},
       joinLines({current, block6(), block7Fork()})},
      {"continued life and recovery without acceptance", {stage(K::ContinuedLife), stage(K::RecoveryHold)},
       joinLines({current})},
      {"decay without recovery", {stage(K::DecayRetirement)}, joinLines({current, block8Head(), block8Straight()})},
      {"decay with recovery out of decay", {stage(K::DecayRetirement), decayToCurrent},
       joinLines({current, block8Head(), block8Fork()})},
      {"decay with recovery not out of decay", {stage(K::DecayRetirement), holdOnly},
       joinLines({current, block8Head(), block8Straight()})},
  };
  for (const Case& c : cases) {
    // The stage map points into `model`, so the model has to live until the text is written.
    Model model;
    model.Stages = c.stages;
    std::string text;
    renderLifecycleOverview(text, lifecycleStageMap(model));
    EXPECT_EQ(text, "\n        ↓\n\nLIFECYCLE AT A GLANCE\n\n" + c.want) << c.name;
  }
}

TEST(RenderLifecycleOverview, WholeLifeInDiagramOrder) {
  using K = TraversalStageKind;
  Model model;
  // Empty stages suffice for these blocks. Established execution and workload lifecycle are in the
  // list but add no lines to the diagram.
  for (K kind : {K::EstablishedExecution, K::Ignition, K::ScopedExecution, K::WorkloadLifecycle, K::MovementExecution,
                 K::ReadinessContinuity, K::Acceptance, K::DecayRetirement, K::ContinuedLife}) {
    model.Stages.push_back(stage(kind));
  }
  // The one stage whose content counts: its presence forks the line after acceptance, and its
  // transition out of decay forks the decay block.
  model.Stages.push_back(stage(K::RecoveryHold, {transitionRef("t", "", "hold", "lifecycle:decay",
                                                               "lifecycle:degraded_hold")}));
  std::string text;
  renderLifecycleOverview(text, lifecycleStageMap(model));
  // The scoped branch takes ├ because movement follows, and the superseded strand comes last
  // although continued life was pushed after decay.
  EXPECT_EQ(text, "\n        ↓\n\nLIFECYCLE AT A GLANCE\n\n" +
                      joinLines({block1(),
                                 {ind(2, "CURRENT EXECUTION"), ind(7, "│"), scopedLine("├"), ind(7, "│"),
                                  ind(7, "└── movement required")},
                                 block4(), block5(), block6(), block7Fork(), block8Head(), block8Fork()}));
}

}  // namespace
}  // namespace vorn::presentation
