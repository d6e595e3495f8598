/*
 * Checks the adaptation text by comparing whole renderings exactly. The render helper builds a
 * composition from a hand-made model and runs the renderer on it, while glance and boundedAutonomy
 * rebuild the expected sections from column counts. Expected texts are joined in page order: head,
 * introduction, glance, then the bounded section where a case has one. Because whole strings are
 * compared, an extra blank line or a shifted glyph fails a test just as a wrong value does.
 * Refused inputs and null slots are tested by calling the functions directly.
 */
#include "presentation/adaptation/adaptation_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "presentation/adaptation/adaptation_test_support.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {
namespace {

using namespace adaptationtest;

const std::string kIntro = lines({
    "LIVING ADAPTATION",
    "  Adaptation is part of Vorn life. Execution evidence establishes whether",
    "  the authored operating contract is still being preserved; meaningful",
    "  departure may activate bounded autonomous response.",
    "",
    "  The Vorn does not react to metrics with arbitrary actions. It evaluates",
    "  authored execution truth through Reflex behavior, Reflex Safety, current",
    "  operational permission, continuity, and outcome evidence.",
});

// Each item becomes one line with its own line feed, so the three items give "\n        ↓\n\n",
// the same characters as kAdaptationSectionConnector. Spelling it out here means that a change to
// the constant is noticed.
const std::string kConnector = lines({"", "        ↓", ""});

// The glance as its table gives it, with the optional continuity branch and nodes.
std::string glance(std::string_view continuity, bool healthy, bool drift) {
  std::string out = kConnector;
  out += lines({"ADAPTATION AT A GLANCE", "", ind(2, "THIS VORN'S EXECUTION"), ind(10, "│"),
                ind(10, "├─ authored objectives remain invariant")});
  // Without a continuity the branch line is missing altogether, and the stem below follows the
  // objectives line directly.
  if (!continuity.empty()) out += lines({ind(10, "└─ continuity: " + std::string(continuity))});
  out += lines({ind(10, "│"), ind(10, "▼"), ind(2, "EXECUTION EVIDENCE"), ind(10, "│")});
  if (healthy) out += lines({ind(10, "▼"), ind(2, "HEALTHY EXPECTATION"), ind(10, "│")});
  if (drift) out += lines({ind(10, "▼"), ind(2, "MEANINGFUL DEPARTURE"), ind(10, "│")});
  // The widths depend on one another. The top edge has 3 + 1 + 15 = 19 glyphs between its corners,
  // which is why the sides are 19 spaces apart, and the bottom edge has 9 + 1 + 9. Its junction
  // falls in column 6 + 1 + 9 = 16, where the stem below continues.
  out += lines({
      ind(10, "▼"),
      ind(2, "REFLEX EVALUATION"),
      ind(10, "│"),
      ind(6, "┌" + repeat("─", 3) + "┴" + repeat("─", 15) + "┐"),
      ind(6, "│" + repeat(" ", 19) + "│"),
      ind(1, "REFLEX SAFETY    OPERATIONAL OVERRIDE"),
      ind(6, "│" + repeat(" ", 19) + "│"),
      ind(6, "└" + repeat("─", 9) + "┬" + repeat("─", 9) + "┘"),
      ind(16, "│"),
      ind(16, "▼"),
      ind(7, "AUTHORIZED RESPONSE"),
      ind(9, "╱" + repeat(" ", 6) + "│" + repeat(" ", 6) + "╲"),
      ind(8, "▼" + repeat(" ", 7) + "▼" + repeat(" ", 7) + "▼"),
      ind(5, "SCOPED  MOVEMENT  DECAY"),
      ind(8, "╲" + repeat(" ", 7) + "│" + repeat(" ", 7) + "╱"),
      ind(16, "▼"),
      ind(8, "OUTCOME EVIDENCE"),
      ind(16, "│"),
      ind(11, "verification"),
      ind(12, "╱" + repeat(" ", 7) + "╲"),
      ind(11, "▼" + repeat(" ", 9) + "▼"),
      ind(7, "VERIFIED   FAILURE /"),
      ind(7, "SUCCESS    UNCERTAINTY"),
      ind(11, "╲" + repeat(" ", 9) + "╱"),
      ind(16, "▼"),
      ind(7, "CONTINUED VORN LIFE"),
  });
  return out;
}

// BOUNDED AUTONOMY around the given body lines (safety lines, blank, permission lines).
std::string boundedAutonomy(std::initializer_list<std::string_view> body) {
  // The body holds views, often of strings built in the call itself. Those temporaries live until
  // the full expression ends, so the body must be used up here and not kept.
  std::string out = kConnector;
  out += lines({
      "BOUNDED AUTONOMY",
      "",
      ind(20, "REFLEX EVALUATION"),
      ind(27, "│"),
      ind(10, "┌" + repeat("─", 16) + "┴" + repeat("─", 16) + "┐"),
      ind(10, "│" + repeat(" ", 33) + "│"),
      ind(5, "REFLEX SAFETY" + repeat(" ", 17) + "OPERATIONAL OVERRIDE"),
      "",
  });
  out += lines(body);
  out += lines({
      "",
      ind(10, "└" + repeat("─", 16) + "┬" + repeat("─", 16) + "┘"),
      ind(27, "│"),
      ind(18, "bounds whether / how"),
      ind(20, "response may act"),
      ind(27, "│"),
      ind(27, "▼"),
      ind(18, "AUTHORIZED RESPONSE"),
  });
  return out;
}

// The text of a model through its own composition.
std::string render(const Model& m) {
  // The composition and the input both work from the caller's model, which has to outlive this
  // call. The returned text is a string of its own.
  base::Result<AdaptationComposition> composition = BuildAdaptationComposition(&m);
  EXPECT_TRUE(composition.ok()) << composition.error().message();
  // EXPECT_TRUE records a failure but carries on, so this return is what keeps a failed result
  // from being dereferenced below.
  if (!composition.ok()) return {};
  RenderInput input;
  input.Kind = RenderKind::Adaptation;
  input.Model = &m;
  input.Adaptation = std::make_shared<const AdaptationComposition>(std::move(*composition));
  base::Result<std::string> text = RenderAdaptationText(input);
  EXPECT_TRUE(text.ok()) << text.error().message();
  return text.ok() ? *text : std::string();
}

// Built with subject and not node, because the facet is stored in a proposition and node does not
// set one.
Reference operationsCarrier(OperationsFacet facet) {
  Reference carrier = subject("vorn:v", "v", "vorn");
  carrier.editProposition()->Operations() = std::move(facet);
  return carrier;
}

// The parameters replace the whole list of the proposition, so a case sees exactly the facts it
// names.
Reference safetyCarrier(std::vector<PresentationFact> parameters) {
  Reference carrier = subject("vorn:v", "v", "vorn");
  carrier.editProposition()->Parameters = std::move(parameters);
  return carrier;
}

// Each case breaks one more condition in the order in which the renderer checks them, and the
// exact message shows which check answered.
TEST(AdaptationText, RefusesIncompleteInput) {
  Model m = model({});
  auto composition = std::make_shared<const AdaptationComposition>();
  struct Case {
    std::string name;
    RenderInput input;
    std::string want;
  };
  const Case cases[] = {
      {"no model", RenderInput{RenderKind::Semantic, nullptr, nullptr, composition, nullptr},
       "presentation adaptation render: model is nil"},
      {"semantic kind", RenderInput{RenderKind::Semantic, &m, nullptr, composition, nullptr},
       "presentation adaptation render: render kind \"semantic\" is not adaptation"},
      {"no composition", RenderInput{RenderKind::Adaptation, &m, nullptr, nullptr, nullptr},
       "presentation adaptation render: composition is nil"},
  };
  for (const Case& c : cases) {
    base::Result<std::string> text = RenderAdaptationText(c.input);
    ASSERT_FALSE(text.ok()) << c.name;
    EXPECT_EQ(text.error().message(), c.want) << c.name;
  }
  // A bare nullptr selects the pointer overload, the only way to reach the missing input check,
  // since the cases above go through the reference overload.
  EXPECT_EQ(RenderAdaptationText(nullptr).error().message(), "presentation adaptation render: input is nil");
}

// With neither safety, operations nor stories, the glance must be the last thing in the text. The
// labels cover the head: plain, padded, empty, blank and with a line feed inside.
TEST(AdaptationText, BareCompositionEndsWithTheGlance) {
  struct Case {
    std::string label;
    std::string head;
  };
  const Case cases[] = {
      {"edge-a", lines({"VORN LIFE · ADAPTATION", "edge-a", ""})},
      {"  spaced  ", lines({"VORN LIFE · ADAPTATION", "spaced", ""})},
      {"", lines({"VORN LIFE · ADAPTATION", ""})},
      {" \t ", lines({"VORN LIFE · ADAPTATION", ""})},
      // A control character in the name could forge a line of its own.
      {"a\nHEADING", lines({"VORN LIFE · ADAPTATION", "a\\x0aHEADING", ""})},
  };
  for (const Case& c : cases) {
    // Outcome slots are present, but without stories no closure is written.
    Model m = model({stage(TraversalStageKind::ScopedExecution, {node("lifecycle:current", "current")}),
                     stage(TraversalStageKind::ContinuedLife, {node("loop:l", "l")})},
                    c.label);
    EXPECT_EQ(render(m), c.head + kIntro + glance("", false, false)) << c.label;
  }
}

// Covers where the continuity is looked up and which optional nodes the glance shows. The label is
// empty in these cases, so the head is just the title and a blank line.
TEST(AdaptationText, GlanceShowsTheVornsContinuityAndPresentNodes) {
  auto willOf = [](std::string id, std::string continuity) {
    Reference r = subject(std::move(id), "v", "vorn");
    r.editProposition()->AuthoredWill() = AuthoredWillFacet{"", "", "", "", std::move(continuity)};
    return r;
  };
  auto objectiveOf = [](std::string id, std::string mode) {
    Reference r = subject(std::move(id), "v", "vorn");
    ObjectiveFacet objective;
    objective.ContinuityMode = std::move(mode);
    r.editProposition()->Objective() = std::move(objective);
    return r;
  };
  // The will is present but blank, and the same reference also has an objective. The lookup must
  // not stop at the will merely because the facet exists.
  Reference both = willOf("vorn:both", "  ");
  both.editProposition()->Objective() = ObjectiveFacet{};
  both.editProposition()->Objective()->ContinuityMode = "from-objective";

  struct Case {
    std::string name;
    std::vector<Stage> stages;
    std::string continuity;
    bool healthy;
    bool drift;
  };
  const std::vector<Case> cases = {
      {"objective mode kept raw",
       {stage(TraversalStageKind::Objectives, {objectiveOf("vorn:v", " make_before_break ")})},
       "make_before_break", false, false},
      {"established execution before objectives",
       {stage(TraversalStageKind::Objectives, {objectiveOf("vorn:v", "from-objectives")}),
        stage(TraversalStageKind::EstablishedExecution, {node("lifecycle:current", "current"),
                                                         willOf("lifecycle:x", "from-established")})},
       "from-established", false, false},
      {"blank will falls to the objective of the same reference",
       {stage(TraversalStageKind::EstablishedExecution, {both})}, "from-objective", false, false},
      {"first reference with a value wins",
       {stage(TraversalStageKind::Objectives, {objectiveOf("a", ""), objectiveOf("b", "second"),
                                               willOf("c", "third")})},
       "second", false, false},
      {"no continuity anywhere",
       {stage(TraversalStageKind::Objectives, {objectiveOf("a", "")}),
        stage(TraversalStageKind::HealthyEnvelope, {node("baseline:b", "b")})},
       "", true, false},
      {"healthy envelope and drift",
       {stage(TraversalStageKind::HealthyEnvelope, {node("baseline:b", "b")}),
        stage(TraversalStageKind::Drift, {node("drift:d", "d")})},
       "", true, true},
      {"drift alone", {stage(TraversalStageKind::Drift, {node("drift:d", "d")})}, "", false, true},
  };
  for (const Case& c : cases) {
    Model m = model(c.stages, "");
    EXPECT_EQ(render(m), lines({"VORN LIFE · ADAPTATION", ""}) + kIntro + glance(c.continuity, c.healthy, c.drift))
        << c.name;
  }
}

// Covers both halves of the section, alone and together, along with the cases in which it is left
// out or has no lines to show.
TEST(AdaptationText, BoundedAutonomyWritesSafetyThenPermission) {
  OperationsFacet some;
  some.AdaptationEnabled = "true";
  // The padding must be trimmed away, while the underscores in the value of the next switch must
  // stay.
  some.FreezeReflex = " false ";
  some.FreezeOnUnresolvedDrift = "make_before_break";
  OperationsFacet all;
  // The values are given by position and alternate, so two neighbouring switches swapped in the
  // renderer would show up as wrong text.
  all = OperationsFacet{"true", "false", "true", "false", "true", "false", "true", "false"};
  // One list covers several rules. Keys come with a prefix, with underscores or with spaces and
  // still reach the same name. The drift value "30m" is replaced by the later entry, the blank
  // evidence value gives no line, the two-item list is joined, and the unknown switch is ignored.
  const std::vector<PresentationFact> safety = {
      {"reflex.safety.freeze_on_unresolved_drift", "30m", {}},
      {"max_evaluation_lag", "15s", {}},
      {"stop_on_oscillation", "", {"a", "b"}},
      {"require_fresh_evidence", "  ", {}},
      {"reflex.safety.unknown_switch", "true", {}},
      {"freeze on unresolved drift", "make_before_break", {}},
  };

  struct Case {
    std::string name;
    std::vector<Stage> stages;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"nothing to bound", {stage(TraversalStageKind::ReflexSafety, {safetyCarrier({{"reason", "x", {}}})})}, ""},
      {"blank switches still open the section",
       {stage(TraversalStageKind::Operations, {node("vorn:plain", "v"), operationsCarrier({})})},
       boundedAutonomy({""})},
      {"safety lines in fixed order, last value wins",
       {stage(TraversalStageKind::ReflexSafety, {node("vorn:v", "v"), safetyCarrier(safety)})},
       boundedAutonomy({ind(5, "max evaluation lag: 15s"), ind(5, "stop on oscillation: a · b"),
                        ind(5, "freeze unresolved drift: make before break")})},
      {"a later reference replaces a value",
       {stage(TraversalStageKind::ReflexSafety,
              {safetyCarrier({{"require_fresh_evidence", "true", {}}}),
               safetyCarrier({{"reflex.safety.require_fresh_evidence", "false", {}}})})},
       boundedAutonomy({ind(5, "require fresh evidence: false")})},
      {"permission lines keep their values as authored",
       {stage(TraversalStageKind::Operations, {operationsCarrier(some), operationsCarrier(all)})},
       boundedAutonomy({"", ind(5, "adaptation enabled: true"), ind(5, "freeze reflex: false"),
                        ind(5, "freeze on unresolved drift: make_before_break")})},
      {"every switch",
       {stage(TraversalStageKind::Operations, {operationsCarrier(all)}),
        stage(TraversalStageKind::ReflexSafety, {safetyCarrier({{"max_evaluation_lag", "15s", {}}})})},
       boundedAutonomy({ind(5, "max evaluation lag: 15s"), "", ind(5, "adaptation enabled: true"),
                        ind(5, "economics enabled: false"), ind(5, "profile rebinding enabled: true"),
                        ind(5, "freeze reflex: false"), ind(5, "freeze profile rebind: true"),
                        ind(5, "freeze preemption: false"), ind(5, "freeze overcommit: true"),
                        ind(5, "freeze on unresolved drift: false")})},
  };
  for (const Case& c : cases) {
    Model m = model(c.stages, "v");
    EXPECT_EQ(render(m), lines({"VORN LIFE · ADAPTATION", "v", ""}) + kIntro + glance("", false, false) + c.want)
        << c.name;
  }
}

// Calls the functions directly with null arguments: the writer must leave the text untouched, and
// the two readers must answer with null and with an empty list.
TEST(AdaptationText, AbsentSlotsWriteNothing) {
  std::string text;
  renderAdaptationParameters(text, nullptr, AdaptationStory{});
  EXPECT_EQ(text, "");
  EXPECT_EQ(adaptationOperations(nullptr), nullptr);
  EXPECT_TRUE(adaptationSafetyFacts(nullptr).empty());
}

}  // namespace
}  // namespace vorn::presentation
