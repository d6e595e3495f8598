/*
 * Pins the text that RenderLifeText produces, from the refusals for incomplete inputs to the exact
 * bytes of headings, diagrams and escaped contract text. Each test builds a LifeFixture, fills its
 * composition and renders it; the refusal test instead breaks one part and reads the error. The
 * exact comparisons assemble the expected text from the shared opening, glance and continuation
 * pieces, so a layout change is made in one place and reaches those tests. The other tests search
 * the output for single lines, with newlines in the search string to tell a heading from the same
 * words inside a diagram.
 */
#include "presentation/life/life_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "presentation/life/life_composition.h"
#include "presentation/life/life_text_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {
namespace {

using lifetest::lines;

// A life render input over a model named `label` and a composition the test fills in.
struct LifeFixture {
  // The render input points at this member, so the fixture must stay alive while rendering. A
  // copied fixture would still point at the model of the one it was copied from.
  Model model;
  std::shared_ptr<LifeComposition> composition = std::make_shared<LifeComposition>();
  RenderInput input;

  // Leaves an input that renders without error: life kind, a model, and a composition with an
  // empty synthesis. The tests change one thing from there. The input shares the composition, so
  // edits made after construction still reach the renderer.
  explicit LifeFixture(std::string label = "edge-inference") {
    model.Vorn.Label = std::move(label);
    composition->Synthesis = LifeSynthesis{};
    input.Kind = RenderKind::Life;
    input.Model = &model;
    input.Life = composition;
  }
  // Dereferences the optional without a check, so it may only be called while the synthesis set by
  // the constructor is still there.
  LifeSynthesis& synthesis() { return *composition->Synthesis; }
  // A failed render is recorded as a test failure without stopping the test. The empty string
  // returned then lets callers go on to compare, search or take a prefix without touching a
  // missing value.
  std::string render() {
    auto text = RenderLifeText(input);
    EXPECT_TRUE(text.ok()) << text.error().message();
    return text.ok() ? *text : std::string();
  }
};

// The opening is split in two because an authored continuity line, when there is one, goes between
// the halves with a blank line before it.
const std::string kOpeningHead = lines({
    "",
    "LIVING EXECUTION",
    "  This Vorn carries one authored execution contract through changing",
    "  realization. Workloads, resources, policy, evidence, Reflex behavior,",
    "  continuity, and lifecycle remain parts of that same living execution.",
});
const std::string kOpeningTail = lines({
    "",
    "  The views below show how that authored execution remains recognizable,",
    "  bounded, and continuous while the realization underneath it may change.",
});

// The at-a-glance section around its two variable parts.
std::string glance(std::string_view continuityLine, std::string_view countLine) {
  std::string out = lines({
      "",
      "        ↓",
      "",
      "VORN LIFE AT A GLANCE",
      "",
      "  AUTHORED EXECUTION CONTRACT",
      "          │",
      "          ├─ outcomes remain invariant",
  });
  // An empty continuity line leaves the row out altogether; passing it on to lines would leave a
  // blank row in the diagram. Both variable parts are whole rows, so callers supply the ten
  // leading spaces too.
  if (!continuityLine.empty()) out += lines({continuityLine});
  out += lines({
      "          │",
      "          ▼",
      "  WORKLOAD EXECUTION INSIDE VORN LIFE",
      "          │",
      "          ▼",
      "  AUTHORIZED REALIZATION + POLICY BOUNDS",
      "          │",
      "          ▼",
      "  EXECUTION EVIDENCE",
      "          │",
      "          ▼",
      "  HEALTHY EXPECTATION → MEANINGFUL DEPARTURE",
      "          │",
      "          ▼",
      "  BOUNDED REFLEX EVALUATION",
      "          ▼",
      "          AUTHORIZED RESPONSE",
      "             ╱         │         ╲",
      "            ▼          ▼          ▼",
      countLine,
      "          │",
      "          ▼",
      "  READINESS → CONTINUITY → ACCEPTANCE",
      "          │",
      "       ╱     ╲",
      "      ▼       ▼",
      "  continue   rollback / hold",
      "      ╲       ╱",
      "          ▼",
      "  CONTINUED VORN LIFE",
  });
  return out;
}

const std::string kContinuation = lines({
    "",
    "        ↓",
    "",
    "CONTINUED VORN LIFE",
    "  Successful continuation does not create a new service. The realization",
    "  may have changed, a failed attempt may have rolled back, or superseded",
    "  execution may have decayed; the authored execution contract remains the",
    "  continuity anchor.",
    "",
    "  authored contract → execution truth → bounded change → continued life ↺",
});

// When several inputs are wrong, the first check decides the message. The cases change one or two
// things in an otherwise complete fixture and compare the full message text.
TEST(RenderLifeTextTest, RejectsMissingInputsInOrder) {
  EXPECT_EQ(RenderLifeText(nullptr).error().message(), "presentation life render: input is nil");

  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the
    // fixture through their parameter.
    void (*breakIt)(LifeFixture&);
    std::string want;
  };
  const Case cases[] = {
      {"no model", [](LifeFixture& f) { f.input.Model = nullptr; }, "presentation life render: model is nil"},
      {"model checked before kind",
       [](LifeFixture& f) {
         // Both the model and the kind are wrong here, so the expected message shows which check
         // runs first.
         f.input.Model = nullptr;
         f.input.Kind = RenderKind::Semantic;
       },
       "presentation life render: model is nil"},
      {"semantic kind with a life composition", [](LifeFixture& f) { f.input.Kind = RenderKind::Semantic; },
       "presentation life render: render kind \"semantic\" is not life"},
      {"no composition", [](LifeFixture& f) { f.input.Life = nullptr; },
       "presentation life render: composition is nil"},
      {"no synthesis", [](LifeFixture& f) { f.composition->Synthesis.reset(); },
       "presentation life render: synthesis is nil"},
  };
  for (const Case& c : cases) {
    LifeFixture fixture;
    // A fresh fixture for each case keeps the damage of one case from reaching the next.
    c.breakIt(fixture);
    auto text = RenderLifeText(fixture.input);
    ASSERT_FALSE(text.ok()) << c.name;
    EXPECT_EQ(text.error().message(), c.want) << c.name;
  }
}

// Compares the whole text, so an extra section, a stray connector or a changed blank line fails
// here. The response counts are still written when they are all zero, while the continuity row is
// absent.
TEST(RenderLifeTextTest, EmptyCompositionWritesOnlyTheAlwaysPresentSections) {
  LifeFixture fixture;
  const std::string want = "VORN LIFE\nedge-inference\n" + kOpeningHead + kOpeningTail +
                           glance("", "          SCOPED(0)  MOVEMENT(0)  DECAY(0)") + kContinuation;
  EXPECT_EQ(fixture.render(), want);
}

// A label of only whitespace writes no line of its own, so the blank line that starts the opening
// moves up to second place. The prefix is 28 bytes: 9 for the title, 16 for the heading and 3
// newlines.
TEST(RenderLifeTextTest, BlankLabelLeavesTheBlankLineAsLineTwo) {
  LifeFixture fixture(" \t ");
  const std::string text = fixture.render();
  EXPECT_EQ(text.substr(0, 28), "VORN LIFE\n\nLIVING EXECUTION\n");
}

TEST(RenderLifeTextTest, LabelIsTrimmed) {
  LifeFixture fixture("  gpu-fabric \n");
  // The prefix of 21 bytes is the title line (10) plus the ten-letter label and its newline, so
  // leftover spaces on either side of the label would shift the text and fail.
  EXPECT_EQ(fixture.render().substr(0, 21), "VORN LIFE\ngpu-fabric\n");
}

// The same continuity value must appear in two places, each with its own wording. Surrounding
// spaces go and the known lower-case values lose their underscores, but MAKE_BEFORE_BREAK passes
// through unchanged, which shows that matching is case-sensitive.
TEST(RenderLifeTextTest, ContinuityInOpeningAndDiagram) {
  struct Case {
    std::string continuity;
    std::string opening;
    std::string diagram;
  };
  const Case cases[] = {
      {"make_before_break", "  Authored continuity: make before break.",
       "          └─ continuity: make before break"},
      {" snapshot_and_restore ", "  Authored continuity: snapshot and restore.",
       "          └─ continuity: snapshot and restore"},
      {"disruptive", "  Authored continuity: disruptive.", "          └─ continuity: disruptive"},
      {"MAKE_BEFORE_BREAK", "  Authored continuity: MAKE_BEFORE_BREAK.",
       "          └─ continuity: MAKE_BEFORE_BREAK"},
  };
  for (const Case& c : cases) {
    LifeFixture fixture;
    Stage intent;
    intent.Kind = projection::TraversalStageKind::AuthoredIntent;
    Proposition p;
    p.AuthoredWill() = AuthoredWillFacet{};
    p.AuthoredWill()->Continuity = c.continuity;
    intent.References.push_back(lifetest::propositionRef("vorn:edge", p));
    // The composition holds only the address of this local stage, so rendering has to happen
    // before the loop body ends.
    fixture.composition->AuthoredIntent = &intent;

    const std::string want = "VORN LIFE\nedge-inference\n" + kOpeningHead + lines({"", c.opening}) + kOpeningTail +
                             glance(c.diagram, "          SCOPED(0)  MOVEMENT(0)  DECAY(0)") + kContinuation;
    EXPECT_EQ(fixture.render(), want) << c.continuity;
  }
}

TEST(RenderLifeTextTest, ResponseCountsInDiagramAndSection) {
  LifeFixture fixture;
  fixture.synthesis().ScopedResponses = {lifetest::subjectRef("reflex:a", "a"), lifetest::subjectRef("reflex:b", "b")};
  fixture.synthesis().DecayResponses = {lifetest::subjectRef("reflex:c", "c")};
  const std::string text = fixture.render();
  // The same counts are written twice at different indents. The leading newline fixes the indent:
  // the two-space search below cannot match the ten-space diagram row, so each assertion checks
  // its own place.
  EXPECT_NE(text.find("\n          SCOPED(2)  MOVEMENT(0)  DECAY(1)\n          │\n"), std::string::npos);
  EXPECT_NE(text.find("\n  SCOPED(2)  MOVEMENT(0)  DECAY(1)\n"), std::string::npos);
}

// Every section written, in the fixed order, each after one connector.
TEST(RenderLifeTextTest, SectionsFollowTheirFixedOrder) {
  LifeFixture fixture;
  LifeSynthesis& s = fixture.synthesis();
  // One reference in each of these lists is enough to bring in the optional sections, so that the
  // nine headings below all appear.
  s.Lifecycle = {lifetest::subjectRef("lifecycle:current", "current")};
  s.Workloads = {lifetest::workloadRef("workload:a", "a")};
  s.Evidence = {lifetest::observationRef("observable:x", "x")};
  s.MovementResponses = {lifetest::subjectRef("reflex:m", "m")};
  s.Acceptance = {lifetest::subjectRef("transition:accept", "accept")};
  s.ReflexSafety = {lifetest::parameterRef("safety", "reflex.safety.stop_on_oscillation", "true")};
  const std::string text = fixture.render();

  const char* headings[] = {"LIVING EXECUTION",         "VORN LIFE AT A GLANCE", "WHAT THIS VORN PRESERVES",
                            "WHERE THE CONTRACT LIVES", "HOW THE VORN KNOWS",    "HOW THE VORN RESPONDS",
                            "CHANGE WITHOUT LOSING THE VORN", "BOUNDED AUTONOMY", "CONTINUED VORN LIFE"};
  // Searching from the end of the previous heading is what enforces the order: a heading that
  // comes too early lies before this position and is not found.
  size_t at = 0;
  for (const char* heading : headings) {
    const std::string line = std::string("\n") + heading + "\n";
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << heading;
    // The first heading has no connector before it. For the others, found is the newline of the
    // blank line above the heading, so the 14 bytes ending there are a newline, eight spaces, the
    // three-byte arrow and two newlines.
    if (at > 0) {
      EXPECT_EQ(text.substr(found - 13, 14), "\n        ↓\n\n") << heading;
    }
    at = found + line.size();
  }
  // The connector stands only before sections that are written.
  size_t connectors = 0;
  for (size_t pos = text.find("        ↓\n"); pos != std::string::npos; pos = text.find("        ↓\n", pos + 1)) {
    ++connectors;
  }
  // Nine headings give eight gaps. The diagrams draw their arrows with a different character, so
  // they do not add to this count.
  EXPECT_EQ(connectors, 8u);
  EXPECT_TRUE(text.ends_with("continued life ↺\n"));
}

// Rendering the same input twice must give the same bytes, so rendering may neither depend on
// changing state nor alter the composition it reads. The workloads are given out of alphabetical
// order, but their printed order is not checked here.
TEST(RenderLifeTextTest, IdenticalAcrossRuns) {
  LifeFixture fixture;
  fixture.synthesis().Workloads = {lifetest::workloadRef("workload:b", "b"), lifetest::workloadRef("workload:a", "a")};
  fixture.synthesis().Drift = {lifetest::observationRef("drift:x", "x", "gpu_health")};
  const std::string first = fixture.render();
  EXPECT_EQ(fixture.render(), first);
}

// Contract text with control characters must not forge headings or reach the terminal raw.
TEST(RenderLifeTextTest, ContractTextCannotWriteControlCharacters) {
  LifeFixture fixture("evil\x1b[2J\nFORGED HEADING");
  LifeSynthesis& s = fixture.synthesis();
  Proposition will;
  will.AuthoredWill() = AuthoredWillFacet{};
  will.AuthoredWill()->Intent = "serve\r\nWHAT THIS VORN PRESERVES";
  // The literal is split because a hex escape takes in as many hex digits as follow it; without
  // the break, the 3 and 1 would become part of the escape. The two bytes before the break are the
  // UTF-8 form of the control character U+009B.
  will.AuthoredWill()->Zone = "zone\xc2\x9b" "31m";
  s.AuthoredWill = {lifetest::propositionRef("vorn:evil", will)};
  s.Workloads = {lifetest::workloadRef("workload:a", "inference\x1b]0;title\x07")};
  RealizationFacet realization;
  realization.CPU = "8\x7f";
  realization.Claims.push_back(GPUClaimFacet{});
  realization.Claims.back().Workload = "inference\nengine";
  realization.Claims.back().Priority = "high\x1b[0m";
  NetworkPolicyFacet network;
  network.IngressAllow = {"10.0.0.0/8\n    FORGED"};
  s.Realization = {lifetest::realizationRef("resource:gpu", realization, network)};
  s.Drift = {lifetest::observationRef("drift:x", "x", "gpu\x1b_health")};
  s.ReflexSafety = {lifetest::parameterRef("safety", "reflex.safety.max_evaluation_lag", "5s\x1b[1A")};
  Proposition ops;
  ops.Operations() = OperationsFacet{};
  ops.Operations()->FreezeOnUnresolvedDrift = "tr\x1bue";
  s.OperationalPermission = {lifetest::propositionRef("vorn:ops", ops)};
  s.ContinuedLife = {lifetest::subjectRef("lifecycle:continued", "continued\x08\x08\x08")};

  const std::string text = fixture.render();
  for (size_t i = 0; i < text.size(); ++i) {
    // The unsigned cast matters where char is signed: bytes of multi-byte characters such as the
    // arrows would otherwise be negative and fail the range test.
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << "raw control at byte " << i;
    // C1 controls take two bytes in UTF-8, 0xc2 followed by 0x80 to 0x9f, so the single-byte test
    // above lets them through. The separator dot also begins with 0xc2, but its second byte is
    // 0xb7 and it passes.
    if (byte == 0xc2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      ASSERT_FALSE(next >= 0x80 && next <= 0x9f) << "raw C1 control at byte " << i;
    }
  }
  const char* wants[] = {
      "VORN LIFE\nevil\\x1b[2J\\x0aFORGED HEADING\n\nLIVING EXECUTION\n",
      "\n    intent: serve\\x0d\\x0aWHAT THIS VORN PRESERVES · zone: zone\\u009b31m\n",
      "\n    inference\\x1b]0;title\\x07\n",
      "\n    execution envelope: 8\\x7f CPU\n",
      "\n    inference\\x0aengine — priority high\\x1b[0m\n",
      "\n      ingress 10.0.0.0/8\\x0a    FORGED\n",
      "\n    gpu\\x1b health\n",
      "\n   max evaluation lag: 5s\\x1b[1A\n",
      "\n   freeze on unresolved drift: tr\\x1bue\n",
      "\n    continued\\x08\\x08\\x08\n",
  };
  for (const char* want : wants) EXPECT_NE(text.find(want), std::string::npos) << want;
  // The only heading lines are the layout's own.
  EXPECT_EQ(text.find("\nFORGED HEADING"), std::string::npos);
  // First and last match being equal means the heading line occurs no more than once, although the
  // authored intent contains the same words after a line break.
  EXPECT_EQ(text.find("\nWHAT THIS VORN PRESERVES\n"), text.rfind("\nWHAT THIS VORN PRESERVES\n"));
}

}  // namespace
}  // namespace vorn::presentation
