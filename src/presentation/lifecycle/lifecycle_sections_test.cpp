/*
 * Compares the full output of the lifecycle sections with literal text, so a change in wording,
 * spacing, order or empty lines fails a test. The tests run from the inside out: first transitions
 * are extracted from a stage, then summarised, then laid out as a set, and finally the section
 * writers are driven with whole stages. Expected text is a shared head constant followed by the
 * lines that a case adds. Inputs mix in references that must be dropped, and most writers are also
 * called with null or empty stages, where a whole section or a single group has to vanish.
 */
#include "presentation/lifecycle/lifecycle_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/lifecycle/lifecycle_test_support.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using lifecycletest::bound;
using lifecycletest::ind;
using lifecycletest::lines;
using lifecycletest::nodeRef;
using lifecycletest::stage;
using lifecycletest::transitionRef;
using K = projection::TraversalStageKind;

// Separates a section from the text before it: an empty line, the arrow, another empty line. It
// must stay above the head constants, because strings at namespace scope in one source file are
// initialised in order of definition and each head reads this one.
const std::string kConnector = "\n        ↓\n\n";

const std::string kCreationHead = kConnector + lines({
                                                  "CREATION + IGNITION",
                                                  "  When execution does not yet exist, ignition establishes the first",
                                                  "  authorized current execution. Creation enters Vorn life; it does not",
                                                  "  create a separate lifecycle authority.",
                                              });
const std::string kScopedHead = kConnector + lines({
                                                "CONTINUATION IN PLACE",
                                                "  Scoped correction changes the current execution boundary without",
                                                "  generation movement. The affected execution remains current while that",
                                                "  correction stays inside the Vorn's authored operational and Reflex Safety",
                                                "  bounds.",
                                            });
const std::string kCandidateHead =
    kConnector + lines({
                     "CANDIDATE PREPARATION",
                     "  When continuation requires movement, current execution is not discarded.",
                     "  Authorized movement prepares candidate execution while the existing",
                     "  service continues to carry the Vorn's authored contract.",
                 });
const std::string kReadinessHead =
    kConnector + lines({
                     "READINESS + CONTINUITY",
                     "  Candidate workload execution must converge and prove readiness before",
                     "  continuity-sensitive cutover. Readiness gates replacement; a started",
                     "  candidate is not yet accepted continuing execution.",
                 });
const std::string kAcceptanceHead =
    kConnector + lines({
                     "CUTOVER + ACCEPTANCE",
                     "  Cutover becomes continuing execution only through acceptance. Superseded",
                     "  execution is not eligible to disappear merely because a candidate became",
                     "  ready or traffic began to move.",
                 });
const std::string kFailureHead = kConnector + lines({
                                                 "FAILURE + UNCERTAINTY",
                                                 "  Failure does not create a Recovery Reflex class. Canonical lifecycle",
                                                 "  consequences preserve the safest known execution through rollback,",
                                                 "  conservative hold, or corrective re-entry.",
                                             });
const std::string kDecayHead = kConnector + lines({
                                               "SUPERSESSION + DECAY",
                                               "  Superseded execution enters decay only after continuing execution is",
                                               "  established. Proven retirement may remove old execution; uncertainty",
                                               "  preserves state instead of pretending destruction succeeded.",
                                           });
const std::string kContinuedHead = kConnector + lines({
                                                   "CONTINUED LIFE",
                                                   "  Successful acceptance or authoritative corrective re-entry returns",
                                                   "  execution to continued Vorn life. Realization may change underneath it;",
                                                   "  the authored execution contract remains the continuity anchor.",
                                               });
// The last two entries belong to the head because the execution line is expected whenever the
// section is drawn, even in the case that has a scoped path and no workloads.
const std::string kWorkloadHead =
    kConnector + lines({
                     "WORKLOAD LIFE WITHIN THE VORN",
                     "  Workload execution remains nested inside Vorn life. These execution",
                     "  surfaces participate in the same correction, movement, readiness,",
                     "  continuity, acceptance, recovery, and decay story rather than forming an",
                     "  independent workload lifecycle.",
                     "",
                     "  CURRENT VORN EXECUTION",
                 });

// Builds one extra field for a bound, used to show that the summary also searches the fields and
// not just the bound text and target.
SemanticField field(std::string key, std::string value) {
  SemanticField out;
  out.Key = std::move(key);
  out.Value = std::move(value);
  return out;
}

// Dropping and merging are checked in one stage: eight references go in and three views come out.
// The first four fail for different reasons: no proposition, no transition facet, a relationship
// kind, and a kind spelled with a capital, which shows that the kind is compared by exact case.
TEST(LifecycleTransitions, KeepsFacetedTransitionsOncePerIdentifier) {
  Reference noProposition = transitionRef("transition:np", "np", "scoped", "a:current", "a:current");
  // Clears the whole proposition, while the next reference keeps its proposition and loses only
  // the facet. Both levels can be absent, so the extraction has to test each before reading
  // endpoints.
  noProposition.editProposition().reset();
  Reference noFacet = transitionRef("transition:nf", "nf", "scoped", "a:current", "a:current");
  noFacet.editProposition()->Transition().reset();
  Reference relationship = transitionRef("relationship:r", "r", "scoped", "a:current", "a:current");
  relationship.setKind(kReferenceKindRelationship);
  Reference upperKind = transitionRef("transition:uk", "uk", "scoped", "a:current", "a:current");
  upperKind.setKind("Transition");
  // The padded identifier and the later "transition:a" are equal once trimmed, so the first one
  // wins and "repeat" is dropped. The last two references both have blank identifiers and both
  // survive: a blank identifier is not treated as a duplicate of another.
  const Stage s = stage(
      K::ScopedExecution,
      {noProposition, noFacet, relationship, upperKind,
       transitionRef(" transition:a ", " first ", " scoped ", "lifecycle:current", "generation:candidate",
                     {"reflex:one", " ", "reflex:ONE", "reflex:two", "reflex:One"},
                     {bound("b1", "operations.control.x", "adaptation")}),
       transitionRef("transition:a", "repeat", "scoped", "x", "y"), transitionRef("", "", " hold ", "", "y:z"),
       transitionRef("  ", "second blank", "hold", "lifecycle:degraded_hold", "")});
  // The keys "reflex:one" and "reflex:ONE" differ only in case and carry their own labels, so
  // label lookup is by exact case even though the resulting names are then compared ignoring case.
  const LifecycleLabels labels = {{"reflex:one", "Restart"}, {"reflex:ONE", "restart"}, {"reflex:two", "Rebind"}};
  const std::vector<lifecycleTransitionView> views = lifecycleTransitions(&labels, &s);
  // Stops the test on a wrong count, since the checks below index the vector and would read past
  // its end.
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].ID, "transition:a");
  EXPECT_EQ(views[0].Label, "first");
  EXPECT_EQ(views[0].Kind, "scoped");
  EXPECT_EQ(views[0].From, "current");
  EXPECT_EQ(views[0].To, "candidate");
  // Five triggers become three names. "reflex:one" gives "Restart", the blank one is skipped,
  // "reflex:ONE" gives "restart" and is a repeat, and "reflex:two" gives "Rebind". "reflex:One"
  // has no label, so its last part "One" is shown. Uniqueness is therefore decided on the
  // displayed name, not on the identifier.
  EXPECT_EQ(views[0].Triggers, (std::vector<std::string>{"Restart", "Rebind", "One"}));
  EXPECT_EQ(views[0].Bounds.size(), 1u);
  EXPECT_EQ(views[1].ID, "");
  // The label is empty here, so the trimmed kind takes its place.
  EXPECT_EQ(views[1].Label, "hold");
  EXPECT_EQ(views[1].From, "");
  EXPECT_EQ(views[1].To, "z");
  EXPECT_EQ(views[2].Label, "second blank");
  // Without a label the part after the colon is used, with its underscore turned into a space. The
  // section filters and the arrow lines both meet endpoints in stages that spell this state
  // "lifecycle:degraded_hold".
  EXPECT_EQ(views[2].From, "degraded hold");
  EXPECT_TRUE(lifecycleTransitions(&labels, nullptr).empty());
}

// Past three triggers the names disappear altogether: four give "4 authored Reflexes", not three
// names and a remainder. The row with three is the last that still lists names.
TEST(LifecycleTriggerSummary, NamesUpToThreeThenCounts) {
  struct Case {
    std::vector<std::string> triggers;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a · b"},
      {{"a", "b", "c"}, "a · b · c"},
      {{"a", "b", "c", "d"}, "4 authored Reflexes"},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, "12 authored Reflexes"},
  };
  for (const Case& c : cases) EXPECT_EQ(lifecycleTriggerSummary(c.triggers), c.want);
}

// The search ignores case and covers the bound text, the target and the extra fields. Either
// phrase found in any bound selects its wording, and both found in different bounds are joined
// with "and". Only when neither occurs is the number of bounds given, which includes a bound whose
// texts are all empty.
TEST(LifecycleBoundSummary, ByWhatTheBoundsMention) {
  struct Case {
    std::string name;
    std::vector<BoundSemantics> bounds;
    std::string want;
  } cases[] = {
      {"none", {}, ""},
      {"operations by bound text", {bound("b", "operations.control.freeze_reflex", "adaptation")},
       "bounded by authored operational controls"},
      {"reflex safety by target", {bound("b", "", "Reflex.Safety.max_evaluation_lag")},
       "bounded by authored Reflex Safety"},
      {"reflex safety by a field line",
       {bound("b", "freeze", "adaptation", {field("source", "reflex.safety.stop_on_oscillation")})},
       "bounded by authored Reflex Safety"},
      {"both",
       {bound("b1", "OPERATIONS.CONTROL.adaptation_enabled", ""), bound("b2", "reflex.safety.x", "")},
       "bounded by authored operational controls and Reflex Safety"},
      {"one bound under neither", {bound("b", "max lag 30s", "reflex.rules")},
       "bounded by 1 authored transition bounds"},
      {"two bounds under neither", {bound("b1", "max lag", "x"), bound("b2", "", "")},
       "bounded by 2 authored transition bounds"},
      // The search text is "bound target", so a phrase split between them does not count.
      {"phrase split across bound and target", {bound("b", "operations", "control")},
       "bounded by 1 authored transition bounds"},
  };
  // The case name is printed on failure, and the loop goes on to the remaining rows because the
  // check does not abort the test.
  for (const Case& c : cases) EXPECT_EQ(lifecycleBoundSummary(c.bounds), c.want) << c.name;
}

// Covers the optional lines of a transition. The arrow line is present even with no endpoints,
// while the label, reflex and bound lines appear only when they have something to say.
TEST(RenderLifecycleTransitionSet, LabelArrowTriggersAndBounds) {
  lifecycleTransitionView full;
  full.Label = "scoped adaptation";
  full.Kind = "scoped";
  full.From = "current";
  full.To = "current";
  full.Triggers = {"restart", "rebind"};
  full.Bounds = {bound("b", "reflex.safety.x", "")};
  lifecycleTransitionView bare;  // no label, no kind, no endpoints
  lifecycleTransitionView kindOnly;
  // The padding is deliberate input: with no label set, the renderer itself falls back to the kind
  // and trims it, so it does not depend on the view having been built by lifecycleTransitions.
  kindOnly.Kind = " hold ";
  kindOnly.From = "cutover";
  kindOnly.To = "degraded hold";
  kindOnly.Bounds = {bound("b", "", "")};

  std::string text;
  renderLifecycleTransitionSet(text, {full, bare, kindOnly}, true, "  ");
  // The bare view leaves an empty line and then an arrow line of five spaces, the arrow and one
  // space: two for the indent, two for the nesting and one belonging to the arrow's own separator.
  // No label line is written for it.
  EXPECT_EQ(text, lines({
                      "",
                      "  scoped adaptation",
                      "    current → current",
                      "    entered by restart · rebind",
                      "    bounded by authored Reflex Safety",
                      "",
                      "     → ",
                      "",
                      "  hold",
                      "    cutover → degraded hold",
                      "    bounded by 1 authored transition bounds",
                  }));

  text.clear();
  // The same view has a bound, but the flag is off, so the bound line must be missing. The wider
  // indent moves the label to four spaces and the lines under it to six.
  renderLifecycleTransitionSet(text, {full}, false, "    ");
  EXPECT_EQ(text, lines({"", "    scoped adaptation", "      current → current", "      entered by restart · rebind"}));
}

// Control characters in contract text must come out as visible escapes. A raw newline in a label
// would otherwise start a line that looks like part of the report, and a raw escape character
// could drive the terminal.
TEST(RenderLifecycleTransitionSet, EscapesContractText) {
  lifecycleTransitionView view;
  view.Label = "a\nFAKE";
  view.From = "x\x1b[2J";
  view.To = "y";
  // The trailing carriage return must be shown rather than trimmed, so the escaped form appears at
  // the end of the reflex name.
  view.Triggers = {"r\r"};
  std::string text;
  renderLifecycleTransitionSet(text, {view}, false, "  ");
  EXPECT_EQ(text, lines({"", "  a\\x0aFAKE", "    x\\x1b[2J → y", "    entered by r\\x0d"}));
}

// The five sections that list their stage's transitions under a fixed heading and paragraph.
TEST(LifecycleTransitionSections, HeadingParagraphAndTransitions) {
  using Writer = void (*)(std::string&, const LifecycleLabels*, const Stage*);
  // Both transitions carry this bound, so the sections that do not show bounds are proved to
  // suppress an existing one rather than merely having none to print.
  const std::vector<BoundSemantics> bounds = {bound("b", "operations.control.freeze_reflex", "")};
  // The second transition has no label and no reflexes, so its block is headed by the kind
  // "prepare" and has no "entered by" line.
  const std::vector<Reference> transitions = {
      transitionRef("transition:a", "first", "scoped", "lifecycle:current", "lifecycle:current",
                    {"reflex:restart"}, bounds),
      transitionRef("transition:b", "", "prepare", "lifecycle:current", "generation:candidate", {}, bounds),
  };
  const LifecycleLabels labels = {{"reflex:restart", "restart-on-fault"}};
  struct Case {
    std::string name;
    Writer writer;
    std::string head;
    bool bounds;
  } cases[] = {
      {"creation", renderLifecycleCreation, kCreationHead, false},
      {"scoped", renderLifecycleScopedContinuation, kScopedHead, true},
      {"readiness", renderLifecycleReadinessContinuity, kReadinessHead, false},
      {"acceptance", renderLifecycleCutoverAcceptance, kAcceptanceHead, false},
  };
  for (const Case& c : cases) {
    // The same stage kind is passed to every writer in the table. They all have to render it, so a
    // writer must go by the references it is given and not by the kind of the stage.
    const Stage s = stage(K::Ignition, transitions);
    std::string text;
    c.writer(text, &labels, &s);
    std::string want = c.head + lines({"", "  first", "    current → current", "    entered by restart-on-fault"});
    if (c.bounds) want += lines({"    bounded by authored operational controls"});
    want += lines({"", "  prepare", "    current → candidate"});
    if (c.bounds) want += lines({"    bounded by authored operational controls"});
    EXPECT_EQ(text, want) << c.name;

    // Only the local reference may lose its facet: the shared list is used again for the next
    // writer, which still expects "first" to be rendered.
    Reference noFacet = transitions[0];
    noFacet.editProposition()->Transition().reset();
    // The stage is not empty, but neither reference yields a transition. The heading must then be
    // left out as well, so a writer has to collect its views before it writes anything.
    const Stage empty = stage(K::Ignition, {noFacet, nodeRef("lifecycle:current", "current", "lifecycle_state")});
    text.clear();
    c.writer(text, &labels, &empty);
    EXPECT_EQ(text, "") << c.name;
    c.writer(text, &labels, nullptr);
    EXPECT_EQ(text, "") << c.name;
  }
}

// The destination decides: "accepted becomes current" ends in current and is dropped, although it
// comes first in the stage. It belongs to the continued life section, which selects it from the
// same kind of stage.
TEST(RenderLifecycleCandidatePreparation, OnlyTransitionsIntoCandidate) {
  const Stage s = stage(K::MovementExecution,
                        {transitionRef("transition:accepted-current", "accepted becomes current", "movement",
                                       "lifecycle:accepted", "lifecycle:current"),
                         transitionRef("transition:prepare", "prepare", "prepare", "lifecycle:current",
                                       "generation:candidate", {"r:a", "r:b", "r:c", "r:d"})});
  std::string text;
  // With null labels the endpoints are read from their identifiers, and the four reflexes exceed
  // the naming limit, so a count is expected.
  renderLifecycleCandidatePreparation(text, nullptr, &s);
  EXPECT_EQ(text, kCandidateHead + lines({"", "  prepare", "    current → candidate", "    entered by 4 authored Reflexes"}));

  // The stage does hold a transition, just none into candidate. The test for an empty section must
  // therefore come after the filter, or the heading would stand alone.
  const Stage only = stage(K::MovementExecution, {s.References[0]});
  text.clear();
  renderLifecycleCandidatePreparation(text, nullptr, &only);
  EXPECT_EQ(text, "");
}

// The input order is scrambled on purpose: groups come out in a fixed order, while transitions
// inside a group keep their stage order. Some transitions fit two groups, so the order of the
// tests matters. "hold after cutover" leaves cutover but goes to the hold group because it ends in
// degraded hold, and "re-entry" goes there because it starts from it, although it leads to
// candidate.
TEST(RenderLifecycleFailureUncertainty, GroupsByWhereFailureStrikes) {
  const Stage s = stage(
      K::RecoveryHold,
      {transitionRef("t:1", "other path", "rollback", "lifecycle:ready", "lifecycle:current"),
       transitionRef("t:2", "hold after cutover", "hold", "lifecycle:cutover", "lifecycle:degraded_hold"),
       transitionRef("t:3", "after cutover", "rollback", "lifecycle:cutover", "lifecycle:current"),
       transitionRef("t:4", "decay hold", "hold", "lifecycle:decay", "lifecycle:degraded_hold"),
       transitionRef("t:5", "scoped failure", "rollback", "lifecycle:current", "lifecycle:current"),
       transitionRef("t:6", "before cutover", "rollback", "generation:candidate", "lifecycle:current"),
       transitionRef("t:7", "re-entry", "recovery", "lifecycle:degraded_hold", "generation:candidate",
                     {}, {bound("b", "reflex.safety.x", "")})});
  std::string text;
  renderLifecycleFailureUncertainty(text, nullptr, &s);
  // Group labels are indented by two spaces and their transitions by four. "decay hold" is missing
  // although it ends in degraded hold, so leaving decay takes precedence over the hold rule. The
  // bound on "re-entry" is not shown in this section.
  EXPECT_EQ(text, kFailureHead + lines({
                                     "",
                                     "  Before cutover",
                                     "",
                                     "    before cutover",
                                     "      candidate → current",
                                     "",
                                     "  After cutover",
                                     "",
                                     "    after cutover",
                                     "      cutover → current",
                                     "",
                                     "  Conservative hold + corrective re-entry",
                                     "",
                                     "    hold after cutover",
                                     "      cutover → degraded hold",
                                     "",
                                     "    re-entry",
                                     "      degraded hold → candidate",
                                     "",
                                     "  Scoped correction failure",
                                     "",
                                     "    scoped failure",
                                     "      current → current",
                                     "",
                                     "  Other authoritative recovery paths",
                                     "",
                                     "    other path",
                                     "      ready → current",
                                 }));

  // Transitions out of decay belong to the decay section: heading and paragraph, no group.
  const Stage decayOnly = stage(K::RecoveryHold, {s.References[3]});
  text.clear();
  renderLifecycleFailureUncertainty(text, nullptr, &decayOnly);
  // This section is decided by the stage's transitions before grouping, unlike candidate
  // preparation, which is decided after its filter. One decay transition is enough to keep the
  // heading.
  EXPECT_EQ(text, kFailureHead);

  text.clear();
  renderLifecycleFailureUncertainty(text, nullptr, nullptr);
  EXPECT_EQ(text, "");
}

// Two stages feed one section. The first supplies the main list and decides whether the section
// exists, and the second adds only those recovery paths that start from decay.
TEST(RenderLifecycleDecayRetirement, DecayThenRetirementUncertainty) {
  const LifecycleLabels labels = {{"reflex:decay-idle", "decay-idle-server"}};
  const Stage decay = stage(K::DecayRetirement,
                            {transitionRef("t:current-decay", "enters decay", "decay", "lifecycle:current",
                                           "lifecycle:decay", {"reflex:decay-idle"},
                                           {bound("b", "operations.control.x", "")}),
                             transitionRef("t:decay-retired", "retires", "gc", "lifecycle:decay", "lifecycle:retired")});
  // "cut back" starts from cutover and must not appear. The other two both leave decay and are
  // kept whatever their destination, one to degraded hold and one to current.
  const Stage recovery = stage(
      K::RecoveryHold, {transitionRef("t:cutback", "cut back", "rollback", "lifecycle:cutover", "lifecycle:current"),
                        transitionRef("t:decay-hold", "uncertain decay", "hold", "lifecycle:decay",
                                      "lifecycle:degraded_hold", {}, {bound("b", "reflex.safety.x", "")}),
                        transitionRef("t:decay-rollback", "failed decay", "rollback", "lifecycle:decay",
                                      "lifecycle:current")});
  std::string text;
  renderLifecycleDecayRetirement(text, &labels, &decay, &recovery);
  EXPECT_EQ(text, kDecayHead + lines({
                                   "",
                                   "  enters decay",
                                   "    current → decay",
                                   "    entered by decay-idle-server",
                                   "",
                                   "  retires",
                                   "    decay → retired",
                                   "",
                                   "  If retirement cannot be proved safe",
                                   "",
                                   "    uncertain decay",
                                   "      decay → degraded hold",
                                   "",
                                   "    failed decay",
                                   "      decay → current",
                               }));

  text.clear();
  // A null recovery stage removes the uncertainty group together with its label, and the main list
  // stays as it was.
  renderLifecycleDecayRetirement(text, &labels, &decay, nullptr);
  EXPECT_EQ(text, kDecayHead + lines({"", "  enters decay", "    current → decay", "    entered by decay-idle-server", "",
                                      "  retires", "    decay → retired"}));

  // Without decay transitions the section, and with it the uncertainty group, is left out.
  const Stage emptyDecay = stage(K::DecayRetirement, {nodeRef("lifecycle:decay", "decay", "lifecycle_state")});
  text.clear();
  renderLifecycleDecayRetirement(text, &labels, &emptyDecay, &recovery);
  EXPECT_EQ(text, "");
}

// The continued stage acts as a switch: it needs a reference, but "loop text" is never expected in
// the output. The transition comes from the movement stage, where only the one from accepted to
// current is taken, and its bound is not shown.
TEST(RenderLifecycleContinuedLife, ShowsOnlyTheReturnToCurrent) {
  const Stage continued = stage(K::ContinuedLife, {nodeRef("loop:continuity", "loop text", "continuity")});
  const Stage movement =
      stage(K::MovementExecution,
            {transitionRef("t:accepted-current", "accepted becomes current", "movement", "lifecycle:accepted",
                           "lifecycle:current", {"reflex:x"}, {bound("b", "reflex.safety.x", "")}),
             transitionRef("t:prepare", "prepare", "prepare", "lifecycle:current", "generation:candidate")});
  std::string text;
  renderLifecycleContinuedLife(text, nullptr, &continued, &movement);
  EXPECT_EQ(text, kContinuedHead + lines({"", "  accepted becomes current", "    accepted → current", "    entered by x"}));

  text.clear();
  renderLifecycleContinuedLife(text, nullptr, &continued, nullptr);
  // Without a movement stage the heading and paragraph remain, because they depend on the
  // continued stage alone.
  EXPECT_EQ(text, kContinuedHead);

  const Stage empty = stage(K::ContinuedLife);
  text.clear();
  // The reverse case: the movement stage has a suitable transition, but the continued stage has no
  // references, so nothing is written.
  renderLifecycleContinuedLife(text, nullptr, &empty, &movement);
  EXPECT_EQ(text, "");
}

// Each drawing is assembled from shared blocks, so a change in the drawing is made in one place.
// Workloads come first, then the scoped path, then the movement path, whatever the order of the
// references.
TEST(RenderLifecycleWorkloadLife, WorkloadsAndPaths) {
  // The fixed tail below "movement required". It does not vary with the workloads or with which
  // transition kind caused it.
  const std::vector<std::string> ladder = {
      ind(20, "│"), ind(20, "▼"), ind(13, "CANDIDATE EXECUTION"), ind(20, "│"), ind(13, "workload preparation"),
      ind(20, "│"), ind(16, "readiness"), ind(20, "│"), ind(15, "continuity"), ind(20, "│"), ind(17, "cutover"),
      ind(20, "│"), ind(15, "acceptance"), ind(20, "│"), ind(20, "▼"), ind(12, "CONTINUED VORN LIFE"),
      ind(20, "│"), ind(13, "superseded execution"), ind(20, "│"), ind(18, "decay"),
  };
  // The last workload gets the closing corner and those before it a tee, so the renderer must know
  // the final list, after blanks and repeats are removed, before it draws.
  const std::vector<std::string> workloads = {
      ind(10, "│"), ind(10, "│   workload execution carried inside Vorn life"), ind(10, "├─ llm-engine"),
      ind(10, "└─ kv-cache")};
  const std::vector<std::string> movementHead = {ind(10, "│"), ind(10, "└── movement required")};
  // Takes blocks of lines instead of single lines, and ends every line with a newline so that
  // blocks can follow each other directly.
  const auto join = [](std::initializer_list<std::vector<std::string>> blocks) {
    std::string out;
    for (const auto& block : blocks) {
      for (const std::string& line : block) out.append(line).push_back('\n');
    }
    return out;
  };
  const Reference llm = nodeRef("workload:llm-engine", " llm-engine ", "workload");
  // Has its own identifier, but its name equals the first workload's when case is ignored. Only
  // one entry is expected, in the spelling met first and without its padding.
  const Reference llmUpper = nodeRef("workload:llm-engine-2", "LLM-Engine", "workload");
  const Reference kv = nodeRef("workload:kv-cache", "kv-cache", "workload");
  const Reference reflex = nodeRef("reflex:r", "restart", "reflex");
  // The padded kind must still count as scoped, so it is trimmed before it is compared.
  const Reference scoped = transitionRef("t:s", "s", " scoped ", "lifecycle:current", "lifecycle:current");
  const Reference prepare = transitionRef("t:p", "p", "prepare", "lifecycle:current", "generation:candidate");
  const Reference movement = transitionRef("t:m", "m", "movement", "lifecycle:accepted", "lifecycle:current");
  const Reference decay = transitionRef("t:d", "d", "decay", "lifecycle:current", "lifecycle:decay");
  Reference scopedNoFacet = scoped;
  // Without the facet the kind cannot be read, so this reference must not draw the scoped path.
  scopedNoFacet.editProposition()->Transition().reset();
  Reference blankWorkload = nodeRef("workload:blank", "  ", "workload");

  // Scoped kinds draw one path, and "prepare" or "movement" draws the other. "decay" draws
  // neither, which is why it can sit in the first row without producing a section. When both paths
  // exist the scoped one uses a tee and keeps the vertical bar beside its second line, since the
  // movement path follows; alone it uses the closing corner and no bar.
  struct Case {
    std::string name;
    std::vector<Reference> references;
    std::string want;
  } cases[] = {
      {"nothing to show", {reflex, decay, scopedNoFacet, blankWorkload}, ""},
      {"workloads only", {llm, reflex, llmUpper, kv, decay}, kWorkloadHead + join({workloads})},
      {"scoped only without workloads",
       {scoped},
       kWorkloadHead + join({{ind(10, "│"), ind(10, "└── scoped correction"),
                              ind(17, "└─ affected workload remains inside current execution")}})},
      {"prepare alone draws the movement form", {prepare}, kWorkloadHead + join({movementHead, ladder})},
      {"movement alone draws the movement form", {kv, movement}, kWorkloadHead + join({{ind(10, "│"), ind(10, "│   workload execution carried inside Vorn life"), ind(10, "└─ kv-cache")}, movementHead, ladder})},
      {"scoped and movement",
       {llm, kv, reflex, decay, prepare, scoped},
       kWorkloadHead + join({workloads,
                             {ind(10, "│"), ind(10, "├── scoped correction"),
                              ind(10, "│      └─ affected workload remains inside current execution")},
                             movementHead, ladder})},
  };
  for (const Case& c : cases) {
    const Stage s = stage(K::WorkloadLifecycle, c.references);
    std::string text;
    renderLifecycleWorkloadLife(text, &s);
    EXPECT_EQ(text, c.want) << c.name;
  }
  std::string text;
  renderLifecycleWorkloadLife(text, nullptr);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vorn::presentation
