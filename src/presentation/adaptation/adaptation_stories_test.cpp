/*
 * Checks the rendered stories and outcome closure against complete expected strings, so spacing,
 * order and omissions count as much as wording. Shared constants and small builders hold the fixed
 * layout, and each test adds the lines its own data should produce. Most tests go through
 * storiesOf, which returns stories and closure together, while others call a single render
 * function to isolate its output. Expected text is built separately from the renderer's literals,
 * so a layout change has to be made in both places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/adaptation/adaptation_test_support.h"
#include "presentation/adaptation/adaptation_text.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using namespace adaptationtest;

// Namespace-scope strings in one source file are initialized in the order they are defined, so
// this one has to stay above the headings that are built from it.
const std::string kConnector = lines({"", "        ↓", ""});

const std::string kStoriesHead =
    kConnector + lines({
                     "EXECUTION RECOGNIZES CHANGE",
                     "  These are this Vorn's authored causal adaptation paths. Their shape",
                     "  changes with the execution relationships actually carried by the Vorn.",
                 });

// The empty last entry is the blank line after the introduction. Every closure starts with this
// text, and a composition with no outcome stages ends here.
const std::string kClosureHead =
    kConnector + lines({
                     "ADAPTATION RETURNS TO EXECUTION",
                     "  Autonomous response is not the end of the adaptation story. Changed",
                     "  execution must return through the lifecycle truth already carried by",
                     "  this Vorn: readiness, continuity, acceptance, or a bounded failure",
                     "  consequence.",
                     "",
                 });

// The leading empty entry is the blank line that separates a class heading from whatever came
// before, whether that is the introduction or the last story of another class.
const std::string kScopedTitle =
    lines({"", ind(2, "SCOPED CORRECTION"), ind(4, "Correct current execution without replacing its realization.")});
const std::string kMovementTitle = lines(
    {"", ind(2, "MOVEMENT"), ind(4, "Prepare or shift authorized realization while preserving the Vorn contract.")});
const std::string kDecayTitle = lines(
    {"", ind(2, "DECAY"), ind(4, "Retire temporary or superseded execution only after authored stability.")});

// These lines end every told story, whatever optional parts it has, so the tests append them
// separately from the story body.
const std::string kBounds = lines({ind(14, "│"), ind(14, "├─ Reflex Safety bounds response"),
                                   ind(14, "└─ Operational Override bounds current permission")});

// The empty last entry matters: the scoped block ends with a blank line, which the next block or
// the closing paragraph follows.
const std::string kScopedBlock = lines({ind(2, "SCOPED RESPONSE"), ind(6, "current execution"), ind(12, "│"),
                                        ind(7, "bounded correction"), ind(12, "│"), ind(7, "outcome evidence"),
                                        ind(12, "│"), ind(12, "▼"), ind(6, "continued execution"), ""});

// Starts with a blank line of its own, so it reads correctly after a decay block, which ends
// without one.
const std::string kClosingParagraph =
    lines({"", ind(2, "Adaptation closes by returning execution to continued Vorn life."),
           ind(2, "The realization may have changed; the authored execution contract"),
           ind(2, "remains the thing being preserved.")});

// The movement block as its table gives it.
std::string movementBlock(bool readiness, bool acceptance, bool recovery) {
  // The flags follow the order of the optional rows in the drawing. Passing all three as false
  // gives the shortest block, which goes from candidate execution straight to outcome evidence.
  std::string out = lines({ind(2, "MOVEMENT RESPONSE"), ind(6, "current execution"), ind(12, "│"),
                           ind(6, "candidate execution")});
  if (readiness) out += lines({ind(12, "│"), ind(9, "readiness"), ind(12, "│"), ind(8, "continuity")});
  if (acceptance) out += lines({ind(12, "│"), ind(8, "acceptance")});
  // The fork opens by one column on each side: the slashes stand at columns 9 and 18, and the
  // arrows below them at 8 and 19.
  out += lines({ind(12, "│"), ind(7, "outcome evidence"), ind(9, "╱" + repeat(" ", 8) + "╲"),
                ind(8, "▼" + repeat(" ", 10) + "▼"), ind(4, "verified     failure /"),
                ind(4, "continuation uncertainty")});
  if (recovery) {
    // The stems continue under the arrows: column 8, then ten spaces, then column 19. The text
    // rows keep the left stem and put the recovery wording where the right one would be.
    out += lines({ind(8, "│" + repeat(" ", 10) + "│"), ind(8, "│" + repeat(" ", 5) + "rollback / hold"),
                  ind(8, "│" + repeat(" ", 10) + "│"), ind(8, "│" + repeat(" ", 3) + "corrective re-entry")});
  }
  out += lines({ind(9, "╲" + repeat(" ", 8) + "╱"), ind(13, "▼"), ind(6, "CONTINUED VORN LIFE"), ""});
  return out;
}

// The decay block as its table gives it; it ends without a blank line.
std::string decayBlock(bool recovery) {
  // This fork is one column narrower than the movement fork, with its arrows at columns 8 and 18.
  std::string out = lines({ind(2, "DECAY RESPONSE"), ind(6, "stability established"), ind(12, "│"), ind(11, "decay"),
                           ind(9, "╱" + repeat(" ", 7) + "╲"), ind(8, "▼" + repeat(" ", 9) + "▼"),
                           ind(4, "retirement  uncertainty")});
  // The stem at indent 18 stands directly under the right arrow, so the hold hangs from the
  // uncertainty side.
  if (recovery) out += lines({ind(18, "│"), ind(13, "conservative hold")});
  return out;
}

// A story of a reflex with nothing around it but its response.
AdaptationStory bareStory(std::string label, std::string type) {
  AdaptationStory story;
  // Evidence, expectations, triggers, workloads and continuity stay empty, so a test that fills
  // one of them sees the effect of that part alone.
  story.Reflex = reflex("reflex:" + label, label, std::move(type));
  return story;
}

// The lines of a bare story before its bounds: label, arrow, label again and the response class.
std::string bareStoryBody(const std::string& label, const std::string& type) {
  // The type is given as it should be printed, which means trimmed: a story built with " movement
  // " is expected here with "movement".
  return lines({"", ind(4, label), ind(14, "▼"), ind(8, label), ind(10, "response class: " + type)});
}

// The whole bare story.
std::string bareStoryText(const std::string& label, const std::string& type) {
  return bareStoryBody(label, type) + kBounds;
}

// The closure tests its stage pointers for null and reads nothing behind them, so one stage can
// stand in every slot whatever its kind. Being at namespace scope, it outlives the compositions
// that point to it.
const Stage kAnyStage = stage(TraversalStageKind::ScopedExecution);

std::string storiesOf(const AdaptationComposition& composition) {
  std::string text;
  renderAdaptationCausalStories(text, composition);
  return text;
}

// Fills every part of a story at once, which fixes the order of the parts as well as their
// wording. The padded values show that labels, condition, duration, action, target, source and
// expectation are trimmed.
TEST(AdaptationStories, TellsAWholeCausalStory) {
  AdaptationStory story;
  story.Reflex = reflex("reflex:rebind", "  rebind-on-latency  ", "scoped");
  Proposition& p = *story.Reflex.editProposition();
  p.Condition() = " latency_regression ";
  p.Duration() = " 5m ";
  p.Action() = " rebind_profile ";
  p.Target() = " llm-engine ";
  p.Continuity() = " snapshot_and_restore ";
  // Both items are reworded or trimmed for display: "currentexecution" is expected as two words
  // and " lineage " without its spaces.
  p.Preservation() = {"currentexecution", " lineage "};
  // Seven parameters give four lines. The first repeats a listed workload and is dropped, while
  // "other-engine" is kept. The long key prefixes disappear, "target_profile" is shown with a
  // space, and the two paths are joined. The last two go because one has a blank value and the
  // other a blank key. The continuity parameter stays although the story has a continuity line,
  // since just workloads are checked for repetition.
  p.Parameters = {
      {"vorn_lifecycle.reflexes.rebind.ActionParams.workload", "llm-engine", {}},
      {"vorn_lifecycle.reflexes.rebind.ActionParams.workload", "other-engine", {}},
      {"ActionParams.target_profile", "h100", {}},
      {"ActionParams.continuity", "make_before_break", {}},
      {"ActionParams.paths", "", {"rail-a", "rail-b"}},
      {"ActionParams.empty", " ", {}},
      {"  ", "unnamed", {}},
  };
  // The second entry has no source and so gets no source suffix. The third has a blank label and
  // produces no line.
  story.Evidence = {observation("observable:p99", "p99", " gateway "), observation("observable:q", "q", ""),
                    node("observable:blank", " ")};
  story.HealthyExpectations = {observation("baseline:p99", "p99", "", " < 80 "), observation("baseline:q", "q", ""),
                               observation("baseline:anon", "", "", "< 5"), node("baseline:none", "")};
  // Clearing the subject leaves this entry without any label, so its expectation is printed alone
  // as "< 5". The entry after it has neither part and is skipped.
  story.HealthyExpectations[2].editProposition()->Subject = "";
  story.Triggers = {subject("drift:slow", "latency_regression", "drift")};
  story.Workloads = {subject("workload:llm", "llm-engine", "workload"), node("workload:b", "b", "workload")};

  // No outcome stage is set, so the expected text ends with the closure introduction.
  AdaptationComposition composition;
  composition.Stories = {story};
  const std::string want =
      kStoriesHead + kScopedTitle +
      lines({
          "",
          ind(4, "rebind-on-latency"),
          ind(8, "execution evidence"),
          ind(10, "p99 · source: gateway"),
          ind(10, "q"),
          ind(14, "│"),
          ind(14, "▼"),
          ind(8, "healthy expectation"),
          ind(10, "p99: < 80"),
          ind(10, "q"),
          ind(10, "< 5"),
          ind(14, "│"),
          ind(14, "▼"),
          ind(8, "latency_regression"),
          ind(14, "│  latency_regression · sustained 5m"),
          ind(14, "▼"),
          ind(8, "rebind-on-latency"),
          ind(10, "response: rebind_profile"),
          ind(10, "acts on: llm-engine · b"),
          ind(10, "target: llm-engine"),
          ind(10, "response class: scoped"),
          ind(10, "continuity: snapshot and restore"),
          ind(10, "preservation: current execution · lineage"),
          ind(10, "workload: other-engine"),
          ind(10, "target profile: h100"),
          ind(10, "continuity: make before break"),
          ind(10, "paths: rail-a · rail-b"),
      }) +
      kBounds + kClosureHead;
  EXPECT_EQ(storiesOf(composition), want);
}

// Each case changes one part of a bare story, and the shared heading, bounds and closure are added
// in the loop. The expected text in the table therefore shows just what that part adds or leaves
// out.
TEST(AdaptationStories, ShortStoriesLeaveOutTheirEmptyParts) {
  auto withCondition = [](std::string condition, std::string duration) {
    AdaptationStory story = bareStory("r", "scoped");
    story.Reflex.editProposition()->Condition() = std::move(condition);
    story.Reflex.editProposition()->Duration() = std::move(duration);
    return story;
  };
  // The first reference is blank and is passed over, the second supplies the text, and the third
  // shows that the search stops at the first usable label.
  AdaptationStory continuityFallback = bareStory("r", "scoped");
  continuityFallback.Continuity = {node("continuity:a", " "), subject("continuity:b", "snapshot_and_restore"),
                                   subject("continuity:c", "disruptive")};
  AdaptationStory observationName = bareStory("r", "scoped");
  observationName.Reflex.editProposition()->Subject = " ";
  // The facet has to exist before its name can be set on the next line. The blank subject above it
  // makes the label fall through to that name.
  observationName.Reflex.editProposition()->Observation() = ObservationFacet{};
  observationName.Reflex.editProposition()->Observation()->Name = " observed ";
  AdaptationStory plainLabel = bareStory("r", "scoped");
  // With no subject and no observation name, the label set on the reference itself is the last
  // candidate, and it is trimmed as well.
  plainLabel.Reflex.editProposition()->Subject = "";
  plainLabel.Reflex.setLabel(" plain ");
  AdaptationStory trigger = bareStory("r", "scoped");
  // The arrow belongs to the trigger list and not to each entry, so it is drawn once, and the
  // blank trigger adds no line.
  trigger.Triggers = {subject("drift:d", "d", "drift"), node("drift:blank", "")};

  struct Case {
    std::string name;
    AdaptationStory story;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"condition without a duration", withCondition(" x > 1 ", " "),
       lines({"", ind(4, "r"), ind(14, "│  x > 1"), ind(14, "▼"), ind(8, "r"), ind(10, "response class: scoped")})},
      {"no condition: the arrow follows the label", withCondition("", "5m"), bareStoryBody("r", "scoped")},
      {"a duration alone is not written", withCondition(" ", "5m"), bareStoryBody("r", "scoped")},
      {"continuity from the first labelled continuity reference", continuityFallback,
       lines({"", ind(4, "r"), ind(14, "▼"), ind(8, "r"), ind(10, "response class: scoped"),
              ind(10, "continuity: snapshot and restore")})},
      {"label from the observation name", observationName, bareStoryBody("observed", "scoped")},
      {"label from the reference", plainLabel, bareStoryBody("plain", "scoped")},
      {"triggers after their arrow", trigger,
       lines({"", ind(4, "r"), ind(14, "│"), ind(14, "▼"), ind(8, "d"), ind(14, "▼"), ind(8, "r"),
              ind(10, "response class: scoped")})},
  };
  for (const Case& c : cases) {
    AdaptationComposition composition;
    composition.Stories = {c.story};
    const std::string want = kStoriesHead + kScopedTitle + c.want + kBounds + kClosureHead;
    EXPECT_EQ(storiesOf(composition), want) << c.name;
  }
}

// Subject and reference label are both blanked because either one would be enough to name the
// story. The kept story after it shows that skipping one leaves the rest of the group intact.
TEST(AdaptationStories, StoryWithoutAUsableLabelIsLeftOut) {
  AdaptationStory unlabelled = bareStory("r", "scoped");
  unlabelled.Reflex.editProposition()->Subject = "";
  unlabelled.Reflex.setLabel("  ");
  AdaptationComposition composition;
  composition.Stories = {unlabelled, bareStory("kept", "scoped")};
  EXPECT_EQ(storiesOf(composition), kStoriesHead + kScopedTitle + bareStoryText("kept", "scoped") + kClosureHead);

  std::string text;
  AdaptationStory noProposition = bareStory("r", "scoped");
  noProposition.Reflex.editProposition().reset();
  // The story is rendered directly because grouping would already drop one without a proposition,
  // and the function's own check would not be reached.
  renderAdaptationStory(text, noProposition);
  EXPECT_EQ(text, "");
}

TEST(AdaptationStories, GroupsFollowTheResponseClasses) {
  struct Case {
    std::string name;
    std::vector<AdaptationStory> stories;
    std::string body;
  };
  // The facet is removed after the story was built with a told type, so the missing facet alone is
  // what keeps it out of the groups.
  AdaptationStory noFacet = bareStory("facetless", "scoped");
  noFacet.Reflex.editProposition()->Reflex().reset();
  const std::vector<Case> cases = {
      {"classes in fixed order, stories in composition order",
       {bareStory("d1", "decay"), bareStory("m1", " movement "), bareStory("s1", "scoped"), bareStory("d2", "decay")},
       kScopedTitle + bareStoryText("s1", "scoped") + kMovementTitle + bareStoryText("m1", "movement") +
           kDecayTitle + bareStoryText("d1", "decay") + bareStoryText("d2", "decay")},
      {"only scoped", {bareStory("s1", "scoped"), bareStory("s2", "scoped")},
       kScopedTitle + bareStoryText("s1", "scoped") + bareStoryText("s2", "scoped")},
      // Other classes are not told, but the stories still close the adaptation.
      {"untold classes", {bareStory("s", "Scoped"), bareStory("u", "unclassified"), noFacet}, ""},
  };
  for (const Case& c : cases) {
    AdaptationComposition composition;
    composition.Stories = c.stories;
    EXPECT_EQ(storiesOf(composition), kStoriesHead + c.body + kClosureHead) << c.name;
  }
}

// A parameter is dropped when its name is exactly "workload" and its whole value equals a workload
// label. The cases vary one side at a time: a different value, no workloads, the name "workloads",
// and a joined "a · b" that equals neither single label.
TEST(AdaptationStories, WorkloadParameterIsNotRepeated) {
  struct Case {
    std::string name;
    std::vector<PresentationFact> parameters;
    std::vector<Reference> workloads;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"acts-on workload", {{"params.workload", "a", {}}}, {subject("workload:a", "a", "workload")}, ""},
      {"another workload", {{"params.workload", "b", {}}}, {subject("workload:a", "a", "workload")},
       ind(10, "workload: b") + "\n"},
      {"no workloads", {{"workload", "a", {}}}, {}, ind(10, "workload: a") + "\n"},
      {"only the exact name", {{"params.workloads", "a", {}}}, {subject("workload:a", "a", "workload")},
       ind(10, "workloads: a") + "\n"},
      {"values joined", {{"workload", "", {"a", "b"}}}, {subject("workload:a", "a", "workload")},
       ind(10, "workload: a · b") + "\n"},
  };
  for (const Case& c : cases) {
    AdaptationStory story = bareStory("r", "scoped");
    story.Reflex.editProposition()->Parameters = c.parameters;
    story.Workloads = c.workloads;
    std::string text;
    // Calling the parameter writer directly leaves headings and the "acts on" line out of the
    // result, so an empty string means that nothing at all was written.
    renderAdaptationParameters(text, &*story.Reflex.Proposition(), story);
    EXPECT_EQ(text, c.want) << c.name;
  }
}

TEST(AdaptationStories, ClosureDrawsThePresentOutcomeStages) {
  const Stage* any = &kAnyStage;
  struct Case {
    std::string name;
    // Each entry is the address of a pointer field inside the composition, so a case can list the
    // stages to fill in without naming them again in the loop.
    std::vector<const Stage**> present;
    std::string want;
  };
  // This has to be declared before the table, which stores addresses of its fields, and the loop
  // must keep using this same object.
  AdaptationComposition c;
  const std::vector<Case> cases = {
      {"every stage",
       {&c.ScopedExecution, &c.MovementExecution, &c.ReadinessContinuity, &c.Acceptance, &c.RecoveryHold,
        &c.DecayRetirement, &c.ContinuedLife},
       kScopedBlock + movementBlock(true, true, true) + decayBlock(true) + kClosingParagraph},
      {"movement alone", {&c.MovementExecution}, movementBlock(false, false, false)},
      {"movement with acceptance and its closing",
       {&c.MovementExecution, &c.Acceptance, &c.ContinuedLife},
       movementBlock(false, true, false) + kClosingParagraph},
      {"readiness without movement draws nothing", {&c.ReadinessContinuity, &c.RecoveryHold}, ""},
      {"scoped then closing after two blank lines", {&c.ScopedExecution, &c.ContinuedLife},
       kScopedBlock + kClosingParagraph},
      {"decay without recovery", {&c.DecayRetirement}, decayBlock(false)},
      {"closing after the introduction", {&c.ContinuedLife}, kClosingParagraph},
  };
  for (const Case& k : cases) {
    // Assigning a fresh value clears the stages and the story left by the previous case while the
    // fields keep their addresses, so the slots in the table stay valid.
    c = AdaptationComposition{};
    for (const Stage** slot : k.present) *slot = any;
    std::string text;
    renderAdaptationOutcomeClosure(text, c);
    EXPECT_EQ(text, kClosureHead + k.want) << k.name;

    // The closure follows the stories and is written only when a story exists.
    EXPECT_EQ(storiesOf(c), "") << k.name;
    // The story is added after the empty check above, which needs a composition that has stages
    // but no stories. The same closure is then expected behind the story text.
    c.Stories = {bareStory("s", "scoped")};
    EXPECT_EQ(storiesOf(c), kStoriesHead + kScopedTitle + bareStoryText("s", "scoped") + kClosureHead + k.want)
        << k.name;
  }
}

// The condition carries a newline followed by a real section heading, and the label carries an
// escape character. Both must come out as visible text within their own line, since otherwise
// contract text could look like the layout's own headings.
TEST(AdaptationStories, ContractTextCannotForgeLines) {
  AdaptationStory story = bareStory("r\x1b[2J", "scoped");
  story.Reflex.editProposition()->Condition() = "a\nEXECUTION RECOGNIZES CHANGE";
  AdaptationComposition composition;
  composition.Stories = {story};
  const std::string text = storiesOf(composition);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // The doubled backslash asks for the printed characters \x0a, not for a newline. Searching with
  // the stem in front and the line end behind proves that the whole condition stayed on one line.
  EXPECT_NE(text.find(ind(14, "│  a\\x0aEXECUTION RECOGNIZES CHANGE\n")), std::string::npos);
  EXPECT_NE(text.find(ind(4, "r\\x1b[2J\n")), std::string::npos);
}

}  // namespace
}  // namespace vorn::presentation
