/*
 * Checks the reflex block by comparing whole output strings, so order, indents and blank lines
 * count as much as the words. The tests go from the full composition over several paths, through a
 * single class, down to the meaning lines of one reflex. The inputs mix valid reflexes with ones
 * that must leave no trace, and a stray line from any of those breaks the comparison.
 */
#include "presentation/focused/focused_reflex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {
namespace {

using focusedtest::blockClose;
using focusedtest::ind;
using focusedtest::lines;
using focusedtest::subjectNode;

// Shared by both composition tests: the close is the same with and without class members.
const std::string kClose = blockClose("autonomous response remains bounded by Reflex Safety and authored continuity");

// A reflex reference of a response class, named by its subject.
Reference reflex(std::string id, std::string subject, std::string type) {
  Reference reference = subjectNode(std::move(id), std::move(subject));
  // The facet is what makes the node a reflex; conditions, actions and the like stay unset until a
  // test needs them.
  reference.editProposition()->Reflex() = ReflexFacet{std::move(type), ""};
  return reference;
}

// Two paths feed one composition, which shows that grouping and duplicate removal work across
// paths and not only within one.
TEST(FocusedReflexComposition, GroupsPathReflexesByResponseClass) {
  FocusedExecutionPath first;
  // The spaces around the type must be trimmed for this reflex to land under SCOPED CORRECTION.
  Reference restart = reflex("reflex:restart", "restart-on-gpu-fault", " scoped ");
  restart.editProposition()->Condition() = "gpu_healthy == false";
  restart.editProposition()->Action() = "restart";
  restart.editProposition()->Target() = "llm-engine";
  Reference decay = reflex("reflex:decay", "decay-idle-clones", "decay");
  decay.editProposition()->Continuity() = "make_before_break";
  // Decay comes first in the path but last in the expected text, because the class table sets the
  // order.
  first.Reflexes = {decay, restart};
  FocusedExecutionPath second;
  // The same reflex again, one whose class differs in letter case or holds more than the word,
  // one without a reflex facet, and one without a display text.
  Reference moved = reflex("reflex:move", "migrate", "movement");
  Reference blank = reflex("reflex:blank", " ", "movement");
  // With the subject blank and the label cleared, no source of a display text is left, so this
  // member of the movement class is skipped.
  blank.setLabel("");
  Reference plain = subjectNode("reflex:plain", "no facet");
  // The first entry repeats the id reflex:restart under another subject; the expected text keeps
  // "restart-on-gpu-fault" from the first path.
  second.Reflexes = {reflex("reflex:restart", "restart again", "scoped"), reflex("reflex:Scoped", "upper", "Scoped"),
                     reflex("reflex:more", "more", "scoped fix"), plain, blank, moved};

  std::string text;
  renderFocusedReflexComposition(text, {first, second});
  // "migrate" has no lines below it because only its subject and type are set, and blank values
  // write no line.
  const std::string want =
      lines({"", ind(2, "SCOPED CORRECTION"),
             ind(4, "Changes execution within the current execution locus while preserving applicable Vorn bounds."), "",
             ind(4, "restart-on-gpu-fault"), ind(6, "when: gpu_healthy == false"), ind(6, "response: restart"),
             ind(6, "affects: llm-engine"), "", ind(2, "MOVEMENT"),
             ind(4, "Prepares or changes execution realization while preserving the applicable continuity contract."),
             "", ind(4, "migrate"), "", ind(2, "DECAY"),
             ind(4, "Retires no-longer-needed realization after authored stabilization conditions are satisfied."), "",
             ind(4, "decay-idle-clones"), ind(6, "continuity: make before break")}) +
      kClose;
  EXPECT_EQ(text, want);
}

TEST(FocusedReflexComposition, WithoutClassedReflexWritesOnlyTheClose) {
  FocusedExecutionPath path;
  // Neither an empty type nor "recovery" equals a type in the class table, so both reflexes are
  // passed over.
  path.Reflexes = {reflex("reflex:a", "a", ""), reflex("reflex:b", "b", "recovery")};
  // Starting from a filled string shows that the writer appends and leaves earlier text alone.
  std::string text = "previous block\n";
  renderFocusedReflexComposition(text, {path});
  EXPECT_EQ(text, "previous block\n" + kClose);
}

// A description of spaces only drops its line, leaving the title, a blank line and the member.
// Asking the same path for "decay" finds no member, so not even the title appears.
TEST(FocusedReflexClass, UsesTheTrimmedDescription) {
  FocusedExecutionPath path;
  path.Reflexes = {reflex("reflex:a", "a", "scoped")};
  std::string text;
  renderFocusedReflexClass(text, "SCOPED CORRECTION", "  ", "scoped", {path});
  EXPECT_EQ(text, lines({"", ind(2, "SCOPED CORRECTION"), "", ind(4, "a")}));
  std::string none;
  renderFocusedReflexClass(none, "DECAY", "d", "decay", {path});
  EXPECT_EQ(none, "");
}

// Each case gives one proposition and the exact lines expected from it; the name is printed on
// failure to tell the cases apart.
TEST(FocusedReflexMeaning, WritesEachLineWithItsValue) {
  struct Case {
    const char* name;
    Proposition proposition;
    std::string want;
  };
  Proposition full;
  full.Condition() = "  latency > 150  ";
  // Qualifiers are joined as authored while condition and duration are trimmed, hence the doubled
  // spaces around "fresh" in the expected line.
  full.Qualifiers() = {"queue > 4", " fresh "};
  full.Duration() = " 5m ";
  full.Action() = "snapshot_and_restore";
  full.Target() = " llm-engine ";
  full.Continuity() = " make_before_break ";
  // The parameters cover values joined from a list, a mixed-case value that keeps its underscores,
  // a blank key, a blank value, and a longer text that merely contains make_before_break and stays
  // as written.
  full.Parameters = {{"then.params.target_profile", "", {"h100", "l40s"}},
                     {"mode", " Make_Before_Break ", {}},
                     {"  ", "ignored", {}},
                     {"empty", " ", {}},
                     {"then.params.preserve", "make_before_break and more", {}}};
  full.Reflex() = ReflexFacet{"scoped", ""};
  Proposition noCondition;
  // Qualifiers and a duration cannot make a "when" line by themselves; without a condition both
  // are dropped.
  noCondition.Qualifiers() = {"queue > 4"};
  noCondition.Duration() = "5m";
  noCondition.Action() = "restart";
  // An empty facet is enough, since the meaning writer tests only that it is present and does not
  // read its type.
  noCondition.Reflex() = ReflexFacet{};
  // The condition and action are set here, yet nothing is written, because the missing facet stops
  // the writer before the first line.
  Proposition noFacet;
  noFacet.Condition() = "x";
  noFacet.Action() = "restart";
  Proposition conditionAsWritten;
  conditionAsWritten.Condition() = "make_before_break";
  conditionAsWritten.Reflex() = ReflexFacet{};
  const Case cases[] = {
      {"every line", full,
       lines({ind(6, "when: latency > 150 AND queue > 4 AND  fresh  · sustained 5m"),
              ind(6, "response: snapshot and restore"), ind(6, "affects: llm-engine"),
              ind(6, "continuity: make before break"), ind(6, "target profile: h100 · l40s"),
              ind(6, "mode: Make_Before_Break"), ind(6, "preserve: make_before_break and more")})},
      {"no condition, no when line", noCondition, lines({ind(6, "response: restart")})},
      {"no reflex facet", noFacet, ""},
      {"condition never humanised", conditionAsWritten, lines({ind(6, "when: make_before_break")})},
  };
  for (const Case& c : cases) {
    Reference reference = subjectNode("reflex:x", "x");
    reference.setProposition(c.proposition);
    std::string text;
    renderFocusedReflexMeaning(text, reference);
    EXPECT_EQ(text, c.want) << c.name;
  }
  std::string none;
  renderFocusedReflexMeaning(none, focusedtest::labelled("node", "reflex:x", "x"));
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace vorn::presentation
