/*
 * Feeds hand-written relationship lines to the splitter, the parser and the card drawers, and
 * compares the results with values worked out by hand. A drawing test calls a drawer on its own
 * renderer, then looks in `out` for exact pieces of SVG built by `rectAt` and `textAt`, so moving
 * a pinned shape by one unit breaks it. The cursor `y` is the second result: it must end below
 * what was drawn and stay put when nothing was. Both members belong to the renderer, so cases that
 * must not see each other's output each make a new one.
 */
#include "presentation/svg/relationships_svg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "presentation/svg/perspective_svg_test_support.h"

namespace vorn::presentation {
namespace {

using svgtest::countOf;
using svgtest::lineAt;
using svgtest::rectAt;
using svgtest::textAt;

TEST(RelationshipsSVG, RelationPhraseSplitter) {
  struct Case {
    std::string line;
    std::string relation;
    std::string target;
    bool isRelation;
  };
  const std::vector<Case> cases = {
      {"preserves lineage through spiffe://prod", "preserves lineage through", "spiffe://prod", true},
      {"Preserves make_before_break", "preserves", "make_before_break", true},
      {"preserves", "", "", false},
      {"  DERIVED FROM: slo-window ", "is derived from", "slo-window", true},
      {"derived from a baseline", "derived from", "a baseline", true},
      {"bounded by:", "bounded by", "", true},
      {"binding: h100-sxm-full", "binds to", "h100-sxm-full", true},
      {"binds to: rail-a", "", "", false},
      {"shares with: GPU execution", "", "", false},
      {"current → candidate", "current", "candidate", true},
      {"→ candidate", "", "", false},
      {"   ", "", "", false},
  };
  // The input line is streamed into each expectation because the loop shares one set of
  // assertions, and a failure would otherwise not say which row it came from.
  for (const Case& tc : cases) {
    const lifeSVGRelationParts parts = lifeSVGRelationshipParts(tc.line);
    EXPECT_EQ(parts.IsRelation, tc.isRelation) << tc.line;
    EXPECT_EQ(parts.Relation, tc.relation) << tc.line;
    EXPECT_EQ(parts.Target, tc.target) << tc.line;
  }
}

TEST(RelationshipsSVG, RelationGroupTest) {
  struct Case {
    std::vector<std::string> group;
    bool want;
  };
  // Seven words is the longest title accepted here, and eight is refused. The rows with a closing
  // colon or full stop, with an empty target, and with no second line show the other ways a group
  // fails. In the mixed-space row a count that split on ASCII spaces alone would find four words
  // and wrongly accept it.
  const std::vector<Case> cases = {
      {{"  llm-engine", "    → prefers h100-sxm-full"}, true},
      {{"  llm-engine:", "    → prefers h100-sxm-full"}, false},
      {{"  one two three four five six seven eight", "    → prefers h100"}, false},
      // Words are parted by any white space, a no-break or ideographic space too.
      {{"  one\u00a0two\u00a0three\u00a0four\u3000five six seven eight", "    → prefers h100"}, false},
      {{"  one\u00a0two three four five six seven", "    → prefers h100"}, true},
      {{"  Workload execution remains inside.", "    → prefers h100"}, false},
      {{"  kv-cache", "    bounded by:"}, false},
      {{"  kv-cache"}, false},
  };
  for (const Case& tc : cases) EXPECT_EQ(lifeSVGLooksLikeRelationshipGroup(tc.group), tc.want) << tc.group.front();
}

TEST(RelationshipsSVG, RelationGroupCardDrawsOnePillRowPerRelation) {
  // Starting at 100 instead of 0 shows that the card's shapes are placed relative to the cursor
  // and not at fixed heights.
  lifeSVGRenderer r(nullptr);
  r.y = 100;
  renderRelationshipVisualGroupStyled(r, {"  llm-engine", "    → prefers h100 <full>", "    plain words", "    bounded by:",
                                          "    → depends on nvlink"},
                                      "section-surface-blue", "node-authored");
  // Two of the four lines under the name earn a row: "plain words" is no relation and "bounded
  // by:" has no target. The height is therefore 110 + 144 = 254, and the cursor must end at 100 +
  // 254 + 22 = 376.
  const double h = 110 + 72 * 2;
  EXPECT_NE(r.out.find(rectAt(142, 100, 1316, h, 20, "section-surface-blue") +
                       rectAt(166, 122, 390, 56, 14, "node node-authored") +
                       textAt(361, 158, "axis-group-label", "llm-engine", true)),
            std::string::npos);
  EXPECT_NE(r.out.find(rectAt(572, 210, 220, 46, 12, "relationship-pill") + textAt(682, 239, "micro", "PREFERS", true)),
            std::string::npos);
  EXPECT_NE(r.out.find(">h100 &lt;full&gt;</text>"), std::string::npos);
  // The second pill's text stands one row pitch under the first, 239 + 72 = 311, which also proves
  // that the two skipped lines between them leave no gap.
  EXPECT_NE(r.out.find(textAt(682, 311, "micro", "DEPENDS ON", true)), std::string::npos);
  EXPECT_EQ(r.out.find("plain words"), std::string::npos);
  EXPECT_DOUBLE_EQ(r.y, 100 + h + 22);

  // "shares with:" does not count as a relation, so the group has no pill to show and falls back
  // to the wider band that starts at 88 instead of 142.
  lifeSVGRenderer band(nullptr);
  renderRelationshipVisualGroupStyled(band, {"  kv-cache", "    shares with: GPU"}, "section-surface-green",
                                      "node-good");
  EXPECT_NE(band.out.find(rectAt(88, 0, 1424, 128, 20, "section-surface-green")), std::string::npos);
  EXPECT_EQ(band.out.find("relationship-pill"), std::string::npos);
}

TEST(RelationshipsSVG, AwarenessFamilyCardHeights) {
  lifeSVGRenderer three(nullptr);
  renderRelationshipAwarenessFamily(three, "fabric drift",
                                    {{"rdma loss", "derived from: a"}, {"nic", "b"}, {"latency", "c"}});
  EXPECT_NE(three.out.find(rectAt(142, 0, 1316, 402, 20, "section-surface-blue")), std::string::npos);
  EXPECT_NE(three.out.find(textAt(381, 61, "axis-major-label", "FABRIC DRIFT", true)), std::string::npos);
  // Separators stand between rows, so three rows have two and the single row below has none. The
  // card grows from 218 to 402 between those cases, which is 92 for each of the two added rows.
  EXPECT_EQ(countOf(three.out, "drift-separator"), 2u);
  EXPECT_NE(three.out.find(textAt(371, 192, "drift-separator", "♦", true)), std::string::npos);
  EXPECT_DOUBLE_EQ(three.y, 402 + 22);

  lifeSVGRenderer one(nullptr);
  renderRelationshipAwarenessFamily(one, "stability", {{"steady"}});
  EXPECT_NE(one.out.find(rectAt(142, 0, 1316, 218, 20, "section-surface-blue")), std::string::npos);
  EXPECT_EQ(countOf(one.out, "drift-separator"), 0u);

  // With no rows at all the title alone must not produce a card, and the cursor must not leave a
  // gap for one.
  lifeSVGRenderer none(nullptr);
  renderRelationshipAwarenessFamily(none, "stability", {});
  EXPECT_TRUE(none.out.empty());
  EXPECT_DOUBLE_EQ(none.y, 0);
}

// A name, a relation or a target wider than its node, pill or row is shortened or wrapped to it by
// its width, so a drift name no longer runs out of its node over the row's details.
TEST(RelationshipsSVG, LongNamesFitTheirNodesAndPills) {
  // The name is 60 characters without a space, so wrapping at words cannot help and the node has
  // to shorten it. What remains is 40 characters and the mark.
  const std::string drift = "customer_profile_embedding_refresh_backlog_growing_unbounded";
  lifeSVGRenderer family(nullptr);
  renderRelationshipAwarenessFamily(family, "quality drift", {{drift, "← derived from"}});
  // The name's node is 390 wide: the name keeps to its 390 − 12 units of 14 px bold.
  EXPECT_NE(family.out.find(textAt(371, 147, "axis-group-label", "customer_profile_embedding_refresh_backl…", true)),
            std::string::npos);
  // Looking for the full name anywhere in the output also catches a copy drawn outside the node.
  EXPECT_EQ(family.out.find(drift), std::string::npos);

  lifeSVGRenderer group(nullptr);
  renderRelationshipVisualGroupStyled(
      group, {"  " + drift, "    A VERY LONG RELATION WRITTEN IN CAPITALS → " + std::string(200, 'x')},
      "section-surface-blue", "node-authored");
  EXPECT_NE(group.out.find(textAt(361, 58, "axis-group-label", "customer_profile_embedding_refresh_backl…", true)),
            std::string::npos);
  // The pill is 220 wide: 25 mono capitals and the mark fill its 208 units.
  EXPECT_NE(group.out.find(textAt(682, 139, "micro", "A VERY LONG RELATION WRIT…", true)), std::string::npos);
  // Two lines of the target fill the row, each a piece of the word broken at 1458 − 832 − 6 units,
  // the second marked as the rest is left out.
  EXPECT_EQ(countOf(group.out, "class=\"axis-detail-hi\""), 2u);
  // The target is one word of 200 letters. The first line shows 67 of them and the second,
  // indented by two spaces, shows 66, so 133 are visible and the rest is dropped.
  EXPECT_NE(group.out.find(">" + std::string(67, 'x') + "…</text>"), std::string::npos);
  EXPECT_NE(group.out.find(">  " + std::string(66, 'x') + "…</text>"), std::string::npos);
}

TEST(RelationshipsSVG, AwarenessRowJoinsTargetsOfItsOwnRelation) {
  lifeSVGRenderer r(nullptr);
  // Both key lines reduce to the same relation although their case differs, so the row shows one
  // pill and joins "slo" and "window" behind it. The line that is no relation is added to the same
  // text instead of being lost.
  renderRelationshipAwarenessFamily(r, "quality drift",
                                    {{"p99 latency", "derived from: slo", "DERIVED FROM: window", "other words"}});
  EXPECT_NE(r.out.find(textAt(719, 145, "micro", "IS DERIVED FROM", true)), std::string::npos);
  EXPECT_NE(r.out.find(">slo · window · other words</text>"), std::string::npos);
}

TEST(RelationshipsSVG, AwarenessCompositionFamiliesAndClosing) {
  // The closing sentence alone is not enough to draw a closing band: 108 is just the height of the
  // section title, so the cursor shows that nothing follows it.
  lifeSVGRenderer onlyClosing(nullptr);
  renderRelationshipsAwarenessComposition(onlyClosing, "EXECUTION AWARENESS RELATIONSHIPS",
                                          {"  Evidence remains part of execution itself; it", "  closes here."});
  EXPECT_EQ(onlyClosing.out.find("section-surface-blue"), std::string::npos);
  EXPECT_NE(onlyClosing.out.find(">RELATIONSHIPS · EXECUTION TRUTH</text>"), std::string::npos);
  EXPECT_DOUBLE_EQ(onlyClosing.y, 108);

  lifeSVGRenderer r(nullptr);
  // The blank lines part the groups. "FABRIC DRIFT" is followed by another family name before a
  // row arrives, while "stability" gets one. The closing sentence is spread over two lines to
  // check that it is joined with a single space.
  renderRelationshipsAwarenessComposition(
      r, "EXECUTION AWARENESS RELATIONSHIPS",
      {"  loose row", "    derived from: x", "", "  FABRIC DRIFT", "", "  stability", "    steady row", "",
       "  Evidence remains part of execution itself;", "  and continues."});
  // A row before any family name forms EXECUTION TRUTH; a family name with no row draws nothing.
  EXPECT_NE(r.out.find(">EXECUTION TRUTH</text>"), std::string::npos);
  EXPECT_EQ(r.out.find(">FABRIC DRIFT</text>"), std::string::npos);
  EXPECT_NE(r.out.find(">STABILITY</text>"), std::string::npos);
  EXPECT_NE(r.out.find(">Evidence remains part of execution itself; and continues.</text>"), std::string::npos);
}

TEST(RelationshipsSVG, ResponseCompositionDrawsPairsOfCards) {
  lifeSVGRenderer r(nullptr);
  // Nine words of eleven letters wrap three to a line at 44; the group stays under the prose test's 14 words.
  std::string longTarget;
  // Three words take 35 characters with their spaces and a fourth would make 47, past the limit of
  // 44.
  for (int i = 0; i < 9; ++i) longTarget += (i == 0 ? "" : " ") + std::string("abcdefghij") + char('0' + i);
  renderRelationshipsResponseComposition(
      r, "AUTONOMOUS RESPONSE RELATIONSHIPS",
      {"  restart", "    triggered by: " + longTarget, "    plain", "", "  rebind", "    → accepts x", "", "  decay",
       "    → closes with y"});
  // Three target lines plus one plain line: 118 + 29 × 4.
  const double h = 118 + 29 * 4;
  // Cards of a pair share the height of the taller one, 118 + 116 = 234, so the short "rebind"
  // card is stretched to match "restart". The second column starts at 140 + 649 + 22 = 811.
  EXPECT_NE(r.out.find(rectAt(140, 108, 649, h, 20, "section-surface-purple")), std::string::npos);
  EXPECT_NE(r.out.find(rectAt(811, 108, 649, h, 20, "section-surface-purple")), std::string::npos);
  // The plain item after a three-line target sits 29 + 20 × 2 lower.
  EXPECT_NE(r.out.find("<circle cx=\"174.0\" cy=\"281.0\" r=\"3.5\" class=\"dot\"/>"), std::string::npos);
  // The third card opens a new row at 108 + 234 + 22 = 364. Its single line would need 118 + 29 =
  // 147, but the card is held at a minimum of 158.
  const double second = 108 + h + 22;
  EXPECT_NE(r.out.find(rectAt(140, second, 649, 158, 20, "section-surface-purple")), std::string::npos);
  // Three cards and no fourth: the odd one keeps the column width and has no empty partner drawn
  // beside it.
  EXPECT_EQ(countOf(r.out, "\" width=\"649.0\""), 3u);
  EXPECT_NE(r.out.find("Reflex behavior does not end execution; bounded response connects directly into"),
            std::string::npos);
  EXPECT_GT(r.y, second + 158 + 22);
}

TEST(RelationshipsSVG, LivingVornParsing) {
  // The input covers the odd shapes of the tree: the Vorn's title comes after the first heading, a
  // bare connector precedes everything, and a long row continues on a deeper line. That
  // continuation must be glued to its row with " · " and not open a group of its own.
  const lifeSVGLivingVornExecution parsed = lifeSVGParseLivingVornExecution({
      "  │",
      "  ├── WORKLOAD RELATIONSHIPS",
      "  gpu-fabric-use2",
      "  │   workload life remains inside Vorn life",
      "  │   embedding-service",
      "  │     constrained by: gpu.profile=h100 · workload=40",
      "  │                     workload=priority-below-30",
      "  │     shares with: GPU execution",
      "  │     isolated from: failure_domain=rack",
      "  │   kv-cache",
      "  │     k=v",
      "  ├── POLICY-BOUNDED CHANGE",
      "  │     realization may change",
      "  └── CONTINUITY RELATIONSHIPS",
      "        remain attached",
      "              SAME AUTHORED EXECUTION",
  });
  EXPECT_EQ(parsed.TitleLine, "gpu-fabric-use2");
  ASSERT_EQ(parsed.Sections.size(), 3u);
  const lifeSVGRelationshipLivingSection& workload = parsed.Sections[0];
  EXPECT_EQ(workload.Title, "WORKLOAD RELATIONSHIPS");
  EXPECT_EQ(workload.Narrative, std::vector<std::string>{"workload life remains inside Vorn life"});
  const std::vector<std::vector<std::string>> groups = {
      // "shares with:" draws no row but stays with its participant, so the row after it does too.
      {"embedding-service", "constrained by: gpu.profile=h100 · workload=40 · workload=priority-below-30",
       "shares with: GPU execution", "isolated from: failure_domain=rack"},
      {"kv-cache"},
      {"k=v"},
  };
  // "kv-cache" and "k=v" stay separate groups because a plain key and value is neither a relation
  // to attach to the participant nor the continuation of one.
  EXPECT_EQ(workload.Groups, groups);
  EXPECT_EQ(parsed.Sections[1].Narrative, std::vector<std::string>{"realization may change"});
  EXPECT_TRUE(parsed.Sections[2].Groups.empty());
  EXPECT_EQ(parsed.Sections[2].Narrative, (std::vector<std::string>{"remain attached", "SAME AUTHORED EXECUTION"}));

  // The first line becomes the title. "stray" comes after it but before a heading, so it belongs
  // to no section and is discarded, leaving the later section empty.
  const lifeSVGLivingVornExecution dropped = lifeSVGParseLivingVornExecution({"  vorn", "  stray", "  POLICY-BOUNDED CHANGE"});
  EXPECT_EQ(dropped.TitleLine, "vorn");
  ASSERT_EQ(dropped.Sections.size(), 1u);
  EXPECT_TRUE(dropped.Sections[0].Narrative.empty());
}

TEST(RelationshipsSVG, LivingVornParsingGluesALongWrappedRowInLinearTime) {
  constexpr int kContinuations = 40000;
  // The continuations differ in number, so a lost, repeated or reordered one shows up in the
  // comparison. The relation added after them checks that gluing stops there and that the group is
  // still open.
  std::vector<std::string> lines = {"  gpu-fabric-use2", "  ├── WORKLOAD RELATIONSHIPS", "  │   llm-engine",
                                    "  │     binding: workload=w0"};
  std::string row = "binding: workload=w0";
  for (int i = 1; i <= kContinuations; ++i) {
    const std::string item = "workload=w" + std::to_string(i);
    lines.push_back("  │              " + item);
    row += " · " + item;
  }
  lines.push_back("  │     isolated from: failure_domain=rack");
  const auto start = std::chrono::steady_clock::now();
  const lifeSVGLivingVornExecution parsed = lifeSVGParseLivingVornExecution(lines);
  // The time is taken before the assertions, so comparing the very long expected row does not
  // count towards the limit.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(parsed.Sections.size(), 1u);
  const std::vector<std::vector<std::string>> groups = {
      {"llm-engine", row, "isolated from: failure_domain=rack"}};
  EXPECT_EQ(parsed.Sections[0].Groups, groups);
  // Reading the whole row again for each continuation took minutes here; generous enough for
  // sanitizer builds.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

TEST(RelationshipsSVG, LivingVornDrawing) {
  // The marker line is present but nothing follows it, which still draws the bridge, 68 high, and
  // the section title, 108 high. Without the marker, as in the next case, not even the bridge may
  // appear.
  lifeSVGRenderer bare(nullptr);
  renderRelationshipsLivingVornFromAtGlance(bare, "RELATIONSHIPS AT A GLANCE", {"  tree", "  LIVING VORN EXECUTION"});
  EXPECT_NE(bare.out.find(">RELATIONSHIPS · VORN</text>"), std::string::npos);
  EXPECT_DOUBLE_EQ(bare.y, 68 + 108);

  lifeSVGRenderer absent(nullptr);
  renderRelationshipsLivingVornFromAtGlance(absent, "RELATIONSHIPS AT A GLANCE", {"  tree"});
  EXPECT_TRUE(absent.out.empty());

  lifeSVGRenderer r(nullptr);
  renderRelationshipsLivingVornExecution(r, "LIVING VORN EXECUTION",
                                         {"  my-vorn", "  CONTINUITY RELATIONSHIPS", "    one narrative line",
                                          "    same authored execution"});
  EXPECT_NE(r.out.find(rectAt(500, 108, 600, 72, 18, "node node-authored") +
                       textAt(800, 153, "node-title", "my-vorn", true)),
            std::string::npos);
  // The header band of one piece is 126 high, then the closing plaque below it.
  const double band = 108 + 130;
  EXPECT_NE(r.out.find(rectAt(140, band, 1320, 126, 18, "axis-section-band") +
                       textAt(166, band + 24, "axis-section-kicker", "RELATIONSHIPS · CONTINUITY", false)),
            std::string::npos);
  EXPECT_NE(r.out.find(rectAt(480, band + 148, 640, 72, 18, "frame-hi") +
                       textAt(800, band + 193, "node-title", "same authored execution", true)),
            std::string::npos);
  // The closing words arrive as an ordinary narrative line. They must move to the plaque, in the
  // case they were written in, and not be repeated in the band, which is why the band above has
  // the height of one piece.
  EXPECT_EQ(countOf(r.out, "same authored execution"), 1u);
  EXPECT_DOUBLE_EQ(r.y, band + 148 + 96);

  // A lone connector cleans to nothing, so this is the band without narrative: 82 high, 44 less
  // than with one piece.
  lifeSVGRenderer empty(nullptr);
  renderRelationshipsLivingVornSubsectionHeader(empty, "K", "T", {"  │"});
  EXPECT_NE(empty.out.find(rectAt(140, 0, 1320, 82, 18, "axis-section-band")), std::string::npos);
}

}  // namespace
}  // namespace vorn::presentation
