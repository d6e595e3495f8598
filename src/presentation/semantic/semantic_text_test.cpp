/*
 * Pins the semantic text to exact strings, from whole renders down to the helpers they rest on.
 * The render tests build small models with stageOf and the reference builders, then compare the
 * complete output, so a changed blank line or connector fails as surely as a changed word. The
 * later tests call section composition, awareness collection, list joining and the glance block
 * directly. Expected text is spelled out here or built with lines, which ends each entry with a
 * newline.
 */
#include "presentation/semantic/semantic_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/render_input.h"
#include "presentation/semantic/semantic_test_support.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;
using semantictest::bareRef;
using semantictest::lines;
using semantictest::observationRef;
using semantictest::stageOf;

// Longer by one newline than the renderer's own connector, because it includes the newline written
// before every heading.
constexpr std::string_view kConnector = "\n        ↓\n\n";
// Repeated here instead of using kSemanticFallbackLine, so that an edit to the header's wording
// shows up as a failing test.
constexpr std::string_view kFallback = "  no accepted semantic facts selected\n";

// Expected after the prologue when the metrics stage carries an observation facet. The empty first
// entry is the blank line that parts the two.
const std::string kMeasuredValuesBlock = lines({
    "",
    "  MEASURED VALUES · EVIDENCE",
    "    Runtime, SDK, provider, watcher, and evaluator surfaces supply the",
    "    measured execution facts carried by this Vorn.",
    "",
    "    The SDK is an authored evidence surface alongside runtime and",
    "    execution-derived observation; measurements do not exist merely",
    "    for reporting.",
    "",
    "    Measured evidence becomes execution signals; those signals are evaluated",
    "    against authored healthy baselines. Departures from that envelope become",
    "    recognizable as named drift.",
    "",
    "    Evidence → signals → healthy baselines → named drift → reflex evaluation.",
    "",
    "    Reflex evaluation may then authorize bounded adaptation while preserving",
    "    the Vorn's objectives and continuity contract.",
});

// Opens the awareness section in both render tests that have one, whether or not the metrics
// reference carries a proposition.
const std::string kAwarenessPrologue = lines({
    "  The Vorn continuously evaluates execution evidence against its",
    "  authored healthy envelope.",
    "",
    "  Signals describe execution condition. Measured values provide the",
    "  evidence behind those observations. Healthy baselines define what",
    "  execution should preserve; named drift gives meaningful names to",
    "  departures that matter to authored reflex behavior.",
});

// Keeps only the pointer, so the model must outlive the returned input. A null model is accepted
// on purpose, for the rejection test.
RenderInput semanticInput(const Model* model) {
  RenderInput input;
  input.Kind = RenderKind::Semantic;
  input.Model = model;
  return input;
}

TEST(RenderSemanticText, RejectsMissingInputModelAndForeignKind) {
  Model model;
  RenderInput noModel = semanticInput(nullptr);
  RenderInput lifeKind = semanticInput(&model);
  // The model is present in this input, so the first two checks pass and the kind check is the one
  // that answers.
  lifeKind.Kind = RenderKind::Life;
  struct Case {
    const RenderInput* input;
    std::string want;
  };
  const std::vector<Case> cases = {
      {nullptr, "presentation semantic render: input is nil"},
      {&noModel, "presentation semantic render: model is nil"},
      {&lifeKind, "presentation semantic render: render kind \"life\" is not semantic"},
  };
  for (const Case& c : cases) {
    // The cases hold pointers, which selects the pointer overload; the reference overload could
    // not express the null input.
    base::Result<std::string> text = RenderSemanticText(c.input);
    ASSERT_FALSE(text.ok()) << c.want;
    EXPECT_EQ(text.error().message(), c.want);
  }
}

// Without stages there are no sections and the glance block writes nothing, which leaves the title
// and label alone to compare. The second half shows that a label of blanks drops its line
// entirely.
TEST(RenderSemanticText, ModelWithoutStagesGivesTitleAndLabel) {
  Model model;
  model.Vorn.Label = "  edge-vision \t";
  base::Result<std::string> text = RenderSemanticText(semanticInput(&model));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "VORN LIFE · SEMANTIC\nedge-vision\n");

  model.Vorn.Label = " \t ";
  text = RenderSemanticText(semanticInput(&model));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "VORN LIFE · SEMANTIC\n");
}

TEST(RenderSemanticText, FrameConnectsSectionsAndFallsBack) {
  // The awareness section stands once, at the first awareness stage, and is written from the
  // later metrics stage; writers with nothing to say leave the fallback line.
  Model model;
  model.Vorn.Label = "   ";
  // Metrics occurs twice around an identity stage. The first occurrence fixes where the section
  // stands, the second supplies its content: metric:a has no proposition, while metric:b carries
  // the observation that brings in the measured values block.
  model.Stages = {
      stageOf(TraversalStageKind::VornLifecycle),
      stageOf(TraversalStageKind::Metrics, {bareRef("metric:a")}),
      stageOf(TraversalStageKind::IdentityContinuity, {bareRef("vorn:x")}),
      stageOf(TraversalStageKind::Metrics, {observationRef("metric:b", "gpu_utilization")}),
  };
  base::Result<std::string> text = RenderSemanticText(semanticInput(&model));
  ASSERT_TRUE(text.ok()) << text.error().message();
  // The lifecycle and identity stages share one glance entry here, yet each gets its own section
  // further down.
  std::string want = lines({
      "VORN LIFE · SEMANTIC",
      "",
      "SEMANTIC AT A GLANCE",
      "",
      "  VORN LIFE + STABLE EXECUTION IDENTITY",
      "          │",
      "          ▼",
      "  EXECUTION AWARENESS",
      "      named drift → healthy baselines → signals → measured values",
      "",
      "VORN LIFE",
  });
  // The lifecycle stage has no references, so its writer reports nothing written. The identity
  // stage falls back as well, although it holds a reference, because that reference is bare.
  want.append(kFallback);
  want.append(kConnector).append("EXECUTION AWARENESS\n").append(kAwarenessPrologue).append(kMeasuredValuesBlock);
  want.append(kConnector).append("STABLE EXECUTION IDENTITY\n").append(kFallback);
  EXPECT_EQ(*text, want);
}

TEST(RenderSemanticText, AwarenessPrologueAloneNeedsNoFallback) {
  Model model;
  model.Vorn.Label = "v";
  // A bare reference yields no measured values, but the prologue already counts as written text,
  // so the fallback line must not follow it.
  model.Stages = {stageOf(TraversalStageKind::Metrics, {bareRef("metric:a")})};
  base::Result<std::string> text = RenderSemanticText(semanticInput(&model));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, lines({"VORN LIFE · SEMANTIC", "v", "", "SEMANTIC AT A GLANCE", "", "  EXECUTION AWARENESS",
                          "      named drift → healthy baselines → signals → measured values", "",
                          "EXECUTION AWARENESS"}) +
                       kAwarenessPrologue);
}

// The supported AuthoredIntent stage comes first to show that a valid section ahead of the unknown
// kind does not rescue the render: the caller gets the error and no text.
TEST(RenderSemanticText, UnknownStageKindFailsWholeText) {
  Model model;
  model.Stages = {stageOf(TraversalStageKind::AuthoredIntent, {bareRef("vorn:x")}),
                  stageOf(TraversalStageKind::Ignition, {bareRef("t")})};
  base::Result<std::string> text = RenderSemanticText(semanticInput(&model));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().message(), "presentation semantic composition: unsupported semantic stage \"ignition\"");
}

TEST(ComposeSemanticSections, GroupsComposedKindsAndLabelsPlainOnes) {
  base::Result<std::vector<semanticCompositionSection>> none = composeSemanticSections(nullptr);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "presentation semantic composition: model is nil");

  Model model;
  // Sixteen stages give twelve sections: the four awareness kinds fold into one, which removes
  // three, and the repeated Operations stage removes one more.
  for (TraversalStageKind kind :
       {TraversalStageKind::AuthoredIntent, TraversalStageKind::Objectives, TraversalStageKind::VornLifecycle,
        TraversalStageKind::IdentityContinuity, TraversalStageKind::Drift, TraversalStageKind::HealthyEnvelope,
        TraversalStageKind::Signals, TraversalStageKind::Metrics, TraversalStageKind::ReflexBehavior,
        TraversalStageKind::ReflexSafety, TraversalStageKind::WorkloadLifecycle,
        TraversalStageKind::RealizationTopology, TraversalStageKind::PolicyRelationships,
        TraversalStageKind::Metadata, TraversalStageKind::Operations, TraversalStageKind::Operations}) {
    model.Stages.push_back(stageOf(kind, {bareRef("x")}));
  }
  base::Result<std::vector<semanticCompositionSection>> sections = composeSemanticSections(&model);
  ASSERT_TRUE(sections.ok());
  std::vector<std::string> labels;
  for (const semanticCompositionSection& section : *sections) labels.push_back(section.Label);
  EXPECT_EQ(labels, (std::vector<std::string>{"AUTHORED WILL", "OUTCOMES TO PRESERVE", "VORN LIFE",
                                              "STABLE EXECUTION IDENTITY", "EXECUTION AWARENESS",
                                              "AUTONOMOUS RESPONSE", "REFLEX SAFETY", "WORKLOAD LIFE",
                                              "REALIZATION CONTRACT", "NETWORK + POLICY CONTRACT",
                                              "SEMANTIC ENVELOPE", "OPERATIONAL BOUNDS"}));
  // Index 4 is where Drift, the first awareness kind, stands in the list above. The composed
  // entries carry a flag and a null stage.
  const semanticCompositionSection& awareness = (*sections)[4];
  EXPECT_TRUE(awareness.Awareness);
  EXPECT_FALSE(awareness.OperationalBounds);
  EXPECT_EQ(awareness.Stage, nullptr);
  EXPECT_TRUE(sections->back().OperationalBounds);
  EXPECT_EQ(sections->back().Stage, nullptr);
  // Compares addresses, since a plain section must refer to the model's own stage and not to a
  // copy.
  EXPECT_EQ((*sections)[0].Stage, &model.Stages[0]);

  // Drift and Operations have no label because they are composed. ExecutionAwareness and
  // OperationalBounds have none either, and as composition does not group them, a stage of either
  // kind would make it fail.
  for (TraversalStageKind kind : {TraversalStageKind::Drift, TraversalStageKind::Operations,
                                  TraversalStageKind::ExecutionAwareness, TraversalStageKind::OperationalBounds}) {
    EXPECT_FALSE(semanticStageLabel(kind).has_value()) << projection::traversalStageKindName(kind);
  }
}

TEST(CollectSemanticAwarenessStages, KeepsTheLastOfEachKind) {
  Model model;
  // Signals stands at 0 and 2, so the result must point at 2. AuthoredIntent shows that other
  // kinds are passed over, and the two absent kinds stay null.
  model.Stages = {stageOf(TraversalStageKind::Signals), stageOf(TraversalStageKind::Drift),
                  stageOf(TraversalStageKind::Signals), stageOf(TraversalStageKind::AuthoredIntent)};
  const semanticAwarenessStages stages = collectSemanticAwarenessStages(model);
  EXPECT_EQ(stages.Signals, &model.Stages[2]);
  EXPECT_EQ(stages.Drift, &model.Stages[1]);
  EXPECT_EQ(stages.HealthyEnvelope, nullptr);
  EXPECT_EQ(stages.Metrics, nullptr);
}

TEST(SemanticNaturalList, JoinsTrimmedItemsWithSerialComma) {
  struct Case {
    std::vector<std::string> items;
    std::string want;
  };
  // Blank items must vanish before the count picks a form: " a ", "", "b" has three entries but
  // reads as a pair. The repeated x shows that duplicates survive.
  const std::vector<Case> cases = {
      {{}, ""},
      {{" ", "\t"}, ""},
      {{" a "}, "a"},
      {{" a ", "", "b"}, "a and b"},
      {{"x", "x"}, "x and x"},
      {{"a", "b", "c"}, "a, b, and c"},
      {{"a", " ", "b", "c", "d"}, "a, b, c, and d"},
  };
  for (const Case& c : cases) EXPECT_EQ(semanticNaturalList(c.items), c.want);
}

TEST(RenderSemanticAtAGlance, WritesPresentEntriesInTableOrder) {
  struct Case {
    std::string name;
    std::vector<TraversalStageKind> kinds;
    std::string want;
  };
  // The expected strings follow the fixed entry order, so Operations listed first still ends up
  // last. Where an entry has a sub-line, the arrow to the next entry comes after it.
  const std::vector<Case> cases = {
      {"no listed kind writes nothing", {}, ""},
      {"identity alone shows the third entry",
       {TraversalStageKind::IdentityContinuity},
       lines({"", "SEMANTIC AT A GLANCE", "", "  VORN LIFE + STABLE EXECUTION IDENTITY"})},
      {"stage order does not matter",
       {TraversalStageKind::Operations, TraversalStageKind::ReflexBehavior, TraversalStageKind::AuthoredIntent},
       lines({"", "SEMANTIC AT A GLANCE", "", "  AUTHORED WILL", "          │", "          ▼",
              "  AUTONOMOUS RESPONSE", "      scoped correction · movement · decay", "          │", "          ▼",
              "  OPERATIONAL BOUNDS"})},
      {"one entry for several awareness kinds, sub-line under it",
       {TraversalStageKind::Signals, TraversalStageKind::Metrics, TraversalStageKind::Metadata},
       lines({"", "SEMANTIC AT A GLANCE", "", "  EXECUTION AWARENESS",
              "      named drift → healthy baselines → signals → measured values", "          │", "          ▼",
              "  SEMANTIC ENVELOPE"})},
      {"kinds outside the list add nothing",
       {TraversalStageKind::Ignition, TraversalStageKind::ReflexSafety},
       lines({"", "SEMANTIC AT A GLANCE", "", "  REFLEX SAFETY"})},
  };
  for (const Case& c : cases) {
    Model model;
    // The stages carry no references, which shows that the presence of a kind is enough to list
    // its entry.
    for (TraversalStageKind kind : c.kinds) model.Stages.push_back(stageOf(kind));
    // Starts from existing text to check that the writer appends, and that with no listed kind it
    // leaves the text untouched.
    std::string out = "label\n";
    renderSemanticAtAGlance(out, model);
    EXPECT_EQ(out, "label\n" + c.want) << c.name;
  }
}

}  // namespace
}  // namespace vorn::presentation
