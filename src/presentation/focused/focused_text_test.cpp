/*
 * Tests the focused renderer on small compositions built in memory, without the pipeline.
 * `Fixture` ties a model, a composition and a render input together for one lens. The tests then
 * check the input errors, the header, the diagram of each lens and the body that follows it.
 * Expected text is written out by hand where this renderer decides the wording, and taken from the
 * block writers where only the choice of block is tested. `bodyOf` cuts off the header and diagram
 * so that body tests do not repeat them.
 */
#include "presentation/focused/focused_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/focused/focused_blocks.h"
#include "presentation/focused/focused_reflex.h"
#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {
namespace {

using focusedtest::ind;
using focusedtest::labelled;
using focusedtest::lines;
using focusedtest::subjectNode;

// Begins with the section connector, an arrow at column 8 between two blank lines, since every
// execution path body starts with it.
const std::string kFrame = lines({"", ind(8, "↓"), "", "AUTHORITATIVE EXECUTION PATH",
                                  ind(2, "The perspective begins only from canonical truth selected by this lens"),
                                  ind(2, "and follows only execution relationships already carried by the Vorn.")});
// Opens with a blank line of its own, so it can follow either the frame or a context heading
// directly.
const std::string kNoPath = lines({"", ind(2, "No deeper canonical outward path is established by this traversal."),
                                   ind(2, "Presentation does not manufacture one.")});

// The traversal kind of a lens word, as the life command reads it.
projection::TraversalKind lensKind(std::string_view word) {
  // `EXPECT_TRUE` is used because the fatal gtest assertions need a function that returns void. An
  // unknown word therefore fails the test but goes on with the `Life` kind instead of reading a
  // value from a failed result.
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest(word);
  EXPECT_TRUE(request.ok()) << word;
  return request.ok() ? request->Kind : projection::TraversalKind::Life;
}

// A composition of one lens over a single stage, with the given paths.
struct Fixture {
  // The composition keeps pointers into `model.Stages`. A copied fixture would share the
  // composition and still point at the stages of the first one, and a stage added later can move
  // the vector's storage, so the pointers must then be set again.
  Model model;
  std::shared_ptr<FocusedComposition> composition = std::make_shared<FocusedComposition>();

  Fixture(std::string_view lens, std::vector<FocusedExecutionPath> paths = {}, std::string label = "edge-vision") {
    model.Vorn.Label = std::move(label);
    // The stage has to be in the vector before its address is taken below. One empty stage is
    // enough for both the entrance and the stage list.
    model.Stages.push_back(Stage{});
    composition->Kind = lensKind(lens);
    // The perspective texts come from the real table, so the titles and diagrams tested are the
    // ones the program prints.
    composition->Spec = focusedPerspectiveSpec(composition->Kind);
    composition->Entrance = &model.Stages.front();
    composition->Stages = {&model.Stages.front()};
    composition->Paths = std::move(paths);
  }

  // The model is lent by address while the composition is shared, so the returned input must not
  // outlive the fixture. Tests change single fields of this valid input to make faulty ones.
  RenderInput input() const {
    RenderInput in;
    in.Kind = RenderKind::Focused;
    in.Model = &model;
    in.Focused = composition;
    return in;
  }

  // Renders with the fixture's state at the time of the call, so a selector or stage set after
  // construction is included. A failure is reported and gives an empty string, which keeps the
  // caller from reading a missing value.
  std::string text() const {
    base::Result<std::string> out = RenderFocusedText(input());
    EXPECT_TRUE(out.ok()) << out.error().message();
    return out.ok() ? *out : std::string();
  }
};

// All lists of the path stay empty, so a named entrance gives just the five frame lines and a
// blank one gives nothing.
FocusedExecutionPath pathAt(std::string subject) {
  FocusedExecutionPath path;
  path.Entrance = subjectNode("n", std::move(subject));
  return path;
}

// The text after the at-a-glance part: everything from the line after CONTINUED VORN EXECUTION.
std::string bodyOf(const std::string& text) {
  // The marker is in capitals and so does not match the "continued Vorn execution" that closes
  // each path. If it is missing, the whole text is returned and the comparison that follows shows
  // everything that was rendered.
  const std::string marker = "  CONTINUED VORN EXECUTION\n";
  const size_t at = text.find(marker);
  return at == std::string::npos ? text : text.substr(at + marker.size());
}

// Each faulty input differs from a valid one in a single point, so the message can have only one
// cause. The exception is `wrongAndEmpty`, which fixes which of two errors is reported.
TEST(RenderFocusedText, RefusesIncompleteInput) {
  Fixture drift("drift");
  RenderInput noModel = drift.input();
  noModel.Model = nullptr;
  RenderInput wrongKind = drift.input();
  wrongKind.Kind = RenderKind::Life;
  RenderInput noComposition = drift.input();
  noComposition.Focused = nullptr;
  // Starts from an empty input, so both the kind and the composition are wrong. The kind must be
  // reported, since it is checked first.
  RenderInput wrongAndEmpty;
  wrongAndEmpty.Kind = RenderKind::Semantic;
  wrongAndEmpty.Model = &drift.model;
  struct Case {
    const char* name;
    const RenderInput* input;
    std::string want;
  };
  const Case cases[] = {
      {"no input", nullptr, "presentation focused render: input is nil"},
      {"no model", &noModel, "presentation focused render: model is nil"},
      {"other kind", &wrongKind, "presentation focused render: render kind \"life\" is not focused"},
      {"kind before composition", &wrongAndEmpty,
       "presentation focused render: render kind \"semantic\" is not focused"},
      {"no composition", &noComposition, "presentation focused render: composition is nil"},
  };
  for (const Case& c : cases) {
    base::Result<std::string> text = RenderFocusedText(c.input);
    // Has to stop the test, because the next line reads the error of the result.
    ASSERT_FALSE(text.ok()) << c.name;
    EXPECT_EQ(text.error().message(), c.want) << c.name;
  }
}

// Only the start of the text is compared, up to the length of the expected part. A case can
// therefore stop as soon as its point is made, and a text that is too short still fails.
TEST(RenderFocusedText, WritesTheHeader) {
  struct Case {
    const char* name;
    std::string lens;
    std::string label;
    std::string selector;
    std::string want;
  };
  // The cases cover label and selector present or blank. "  edge-vision " is trimmed to its own
  // line, a blank label leaves no empty line behind, and " encoder " becomes "focus: encoder".
  // With both blank, the title is followed directly by the separating empty line. The last case
  // shows that an escape character in a label is printed as the visible text \x1b.
  const Case cases[] = {
      {"label, no selector", "drift", "  edge-vision ", "",
       lines({"VORN LIFE · DRIFT", "edge-vision", "", "DRIFT PERSPECTIVE",
              ind(2, "Enter Vorn life through meaningful named departures from healthy execution."), "",
              ind(2, "Drift is execution meaning derived from authoritative truth, not an alert, event list, or "
                     "monitoring threshold catalogue.")})},
      {"blank label with selector", "workload", " ", " encoder ",
       lines({"VORN LIFE · WORKLOAD", "focus: encoder", "", "WORKLOAD PERSPECTIVE",
              ind(2, "Enter Vorn life through workload execution surfaces preserved by the Vorn."), "",
              ind(2, "Workloads are execution surfaces inside Vorn life, not deployments, pods, jobs, or an "
                     "independent workload lifecycle.")})},
      {"label and selector", "workload", "gpu", "encoder",
       lines({"VORN LIFE · WORKLOAD", "gpu", "focus: encoder", ""})},
      {"blank label, blank selector", "proof", "", "  ", lines({"VORN LIFE · PROOF", "", "PROOF PERSPECTIVE"})},
      {"escaped label", "policy", "evil\x1b[2J", "", lines({"VORN LIFE · POLICY", "evil\\x1b[2J", ""})},
  };
  for (const Case& c : cases) {
    Fixture fixture(c.lens, {}, c.label);
    // The constructor takes no selector, so it is set here, before the text is rendered.
    fixture.composition->Selector = c.selector;
    const std::string text = fixture.text();
    EXPECT_EQ(text.substr(0, c.want.size()), c.want) << c.name;
  }
}

// Calls the at-a-glance writer directly, so no header has to be skipped. The table holds only what
// differs between lenses; the opening connector and the closing arrow are added in the loop
// because they are the same for each.
TEST(RenderFocusedAtAGlance, WritesEachLensDiagram) {
  // Diagram arrows stand at column 10, unlike the column 8 used by the section connector and the
  // path sections.
  const std::string bar = ind(10, "│");
  const std::string down = ind(10, "▼");
  struct Case {
    std::string lens;
    std::vector<std::string> diagram;
  };
  const Case cases[] = {
      {"drift",
       {"DRIFT AT A GLANCE", "", ind(2, "NAMED EXECUTION DEPARTURE"), bar, ind(5, "evidence + expectation"), bar, down,
        ind(2, "AUTHORED REFLEX RESPONSE"), bar, ind(2, "CONTINUITY OF VORN LIFE")}},
      {"objective",
       {"OBJECTIVE AT A GLANCE", "", ind(2, "AUTHORED OUTCOME"), bar, down, ind(2, "EXECUTION MUST PRESERVE IT"), bar,
        down, ind(2, "EVIDENCE + RESPONSE + CONTINUITY")}},
      {"workload",
       {"WORKLOAD AT A GLANCE", "", ind(2, "WORKLOAD EXECUTION SURFACE"), bar, ind(5, "realization + protection"), bar,
        down, ind(2, "EVIDENCE → DRIFT → BOUNDED RESPONSE"), bar, ind(2, "CONTINUITY → CONTINUED WORKLOAD LIFE")}},
      {"evidence",
       {"EVIDENCE AT A GLANCE", "", ind(2, "EXECUTION TRUTH"), bar, down, ind(2, "HEALTHY EXPECTATION"), bar, down,
        ind(2, "MEANINGFUL DEPARTURE"), bar, ind(7, "REFLEX USE")}},
      {"reflex",
       {"REFLEX AT A GLANCE", "", ind(2, "AUTHORED REFLEX BEHAVIOR"), bar, ind(5, "trigger / condition"), bar,
        ind(4, "safety + permission"), bar, down, ind(2, "SCOPED · MOVEMENT · DECAY"), bar,
        ind(2, "CONTINUED VORN LIFE")}},
      {"continuity",
       {"CONTINUITY AT A GLANCE", "", ind(2, "EXECUTION MUST REMAIN THE SAME VORN"), bar,
        ind(3, "identity + lineage + workload"), bar, down, ind(2, "READINESS → CHANGE → ACCEPTANCE"), bar,
        ind(2, "CONTINUED VORN LIFE")}},
      {"recovery",
       {"RECOVERY AT A GLANCE", "", ind(2, "FAILURE / UNCERTAINTY"), bar, ind(4, "rollback / hold /"),
        ind(4, "corrective re-entry"), bar, down, ind(2, "LAST SAFE EXECUTION TRUTH"), bar,
        ind(2, "CONTINUED VORN LIFE")}},
      {"resources",
       {"RESOURCES AT A GLANCE", "", ind(2, "AUTHORED EXECUTION NEED"), bar, ind(2, "claims + profiles + fabric"), bar,
        ind(3, "binding + sharing + reclaim"), bar, down, ind(2, "AUTHORIZED CHANGING REALIZATION")}},
      {"policy",
       {"POLICY AT A GLANCE", "", ind(2, "AUTHORED EXECUTION RELATIONSHIP"), bar,
        ind(2, "bind · protect · isolate · bound"), bar, down, ind(2, "AUTHORIZED EXECUTION CHANGE"), bar,
        ind(2, "SAME AUTHORED VORN")}},
      {"economics",
       {"ECONOMICS AT A GLANCE", "", ind(2, "ECONOMIC EXECUTION OUTCOME"), bar, ind(3, "objective-bounded execution"),
        bar, down, ind(2, "QUALITY + CONTINUITY REMAIN AUTHORITY")}},
      {"security",
       {"SECURITY AT A GLANCE", "", ind(2, "EXECUTION IDENTITY + TRUST"), bar,
        ind(2, "reachability + protection bounds"), bar, down, ind(2, "CHANGING REALIZATION"), bar,
        ind(2, "SAME SECURITY-BOUND EXECUTION")}},
      {"proof",
       {"PROOF AT A GLANCE", "", ind(2, "AUTHORED / PROJECTED TRUTH"), bar, ind(7, "proof authority"), bar, down,
        ind(2, "WHAT EXECUTION MAY CLAIM")}},
      {"diagnostics",
       {"DIAGNOSTICS AT A GLANCE", "", ind(2, "ACCEPTED EXECUTION TRUTH"), bar,
        ind(2, "unresolved / bounded / informational"), bar, down, ind(2, "CURRENT AUTHORITATIVE CONSEQUENCE")}},
  };
  for (const Case& c : cases) {
    // The expected text is put together in the order the writer appends it: connector, title and
    // diagram of the lens, then the shared ending.
    std::string want = lines({"", ind(8, "↓"), ""});
    for (const std::string& line : c.diagram) want += line + "\n";
    want += lines({bar, down, ind(2, "CONTINUED VORN EXECUTION")});
    Fixture fixture(c.lens);
    std::string text;
    renderFocusedAtAGlance(text, *fixture.composition);
    EXPECT_EQ(text, want) << c.lens;
    // Nothing of the Vorn or the selector reaches the diagram.
    Fixture other(c.lens, {pathAt("x")}, "another");
    other.composition->Selector = "encoder";
    std::string again;
    renderFocusedAtAGlance(again, *other.composition);
    EXPECT_EQ(again, want) << c.lens;
  }
}

TEST(RenderFocusedExecutionPaths, ChoosesTheBodyOfEachLens) {
  // Shows two paths although three are given, because the entrance of the middle one is blank and
  // writes nothing.
  const std::string path = lines({"", ind(2, "availability"), ind(8, "│"), ind(8, "▼"),
                                  ind(4, "continued Vorn execution"), "", ind(2, "latency"), ind(8, "│"),
                                  ind(8, "▼"), ind(4, "continued Vorn execution")});
  const std::vector<FocusedExecutionPath> paths = {pathAt("availability"), pathAt(" "), pathAt("latency")};
  // The model carries no facet and no context stage, so only the authored blocks that are
  // always written show their heading; each lens block is the one its own writer writes.
  const auto block = [&paths](void (*write)(std::string&, const std::vector<FocusedExecutionPath>&)) {
    std::string out;
    write(out, paths);
    return out;
  };
  // These two block writers read the whole composition rather than a path list, so the helper
  // above cannot call them and they need fixtures of their own.
  Fixture policy("policy", paths);
  Fixture economics("economics", paths);
  std::string policyBlock;
  renderFocusedPolicyComposition(policyBlock, *policy.composition);
  std::string economicsBlock;
  renderFocusedEconomicsComposition(economicsBlock, *economics.composition);
  // Economics writes this heading as context ahead of its block. It is kept apart so that the case
  // without paths can expect the heading followed by the no-path lines.
  const std::string economicsHeading = lines({"", ind(2, "AUTHORED ECONOMIC EXECUTION CONTRACT")});
  struct Case {
    std::string lens;
    bool paths;
    std::string want;
  };
  // Objective, workload, security, continuity and recovery list their paths one by one, while the
  // others end in a combined block. Recovery falls in the first group because this model has no
  // recovery hold stage, so its special path is not written. Without paths, evidence gives the
  // no-path lines and not its block, which shows that emptiness is tested before the block is
  // chosen.
  const Case cases[] = {
      {"objective", true, kFrame + path},
      {"workload", true, kFrame + path},
      {"security", true, kFrame + lines({"", ind(2, "SECURITY-BOUND EXECUTION")}) + path},
      {"continuity", true, kFrame + lines({"", ind(2, "AUTHORED CONTINUITY CONTRACT")}) + path},
      {"recovery", true, kFrame + path},
      {"drift", true, kFrame + block(renderFocusedDriftComposition)},
      {"policy", true, kFrame + policyBlock},
      {"reflex", true, kFrame + block(renderFocusedReflexComposition)},
      {"evidence", true, kFrame + block(renderFocusedEvidenceComposition)},
      {"economics", true, kFrame + economicsHeading + economicsBlock},
      {"resources", true, kFrame + block(renderFocusedResourcesComposition)},
      {"objective", false, kFrame + kNoPath},
      {"evidence", false, kFrame + kNoPath},
      {"recovery", false, kFrame + kNoPath},
      {"economics", false, kFrame + economicsHeading + kNoPath},
  };
  for (const Case& c : cases) {
    Fixture fixture(c.lens, c.paths ? paths : std::vector<FocusedExecutionPath>{});
    EXPECT_EQ(bodyOf(fixture.text()), c.want) << c.lens << (c.paths ? " with paths" : " without paths");
  }
  // The expected blocks come from the writers themselves, so two empty strings would also compare
  // equal. These checks make sure that the policy and economics blocks really hold text.
  EXPECT_NE(policyBlock.find("AUTHORED EXECUTION BOUNDS"), std::string::npos);
  EXPECT_NE(economicsBlock.find("ECONOMIC EXECUTION PRESERVATION"), std::string::npos);
}

// With a recovery hold stage the recovery path takes the place of the separate paths. Two paths
// are given, but only "degraded hold" may appear; "latency" must be absent from the expected text.
TEST(RenderFocusedExecutionPaths, RecoveryPathEndsTheText) {
  Fixture fixture("recovery", {pathAt("degraded hold"), pathAt("latency")});
  Stage hold;
  // The reference has no proposition, so its label "rollback" is the display text listed under the
  // failure consequence.
  hold.References = {labelled("transition", "t", "rollback")};
  fixture.model.Stages.push_back(std::move(hold));
  // Adding the second stage may have moved the vector's storage, which would leave the pointers
  // taken by the constructor dangling. They are taken again here, after the last change to the
  // vector.
  fixture.composition->Entrance = &fixture.model.Stages.front();
  fixture.composition->Stages = {&fixture.model.Stages[0], &fixture.model.Stages[1]};
  // Points at the same stage that is second in the stage list. This pointer is what separates the
  // test from the recovery cases above, which list their paths one by one.
  fixture.composition->Context.RecoveryHold = &fixture.model.Stages[1];
  // No facet, but a recovery hold stage: the continuity context with the recovery wording,
  // then the recovery path in place of the per-path sections.
  EXPECT_EQ(bodyOf(fixture.text()),
            kFrame +
                lines({"", ind(2, "VORN CONTINUITY CONTEXT"),
                       ind(4, "Recovery remains inside the Vorn's authored continuity contract."),
                       ind(4, "Failure, hold, rollback, or corrective re-entry are lifecycle"),
                       ind(4, "consequences; they are not a fourth Reflex response class."), "", ind(2, "degraded hold"),
                       ind(8, "│"), ind(8, "▼"), ind(4, "bounded failure consequence"), ind(6, "rollback"),
                       ind(8, "│"), ind(8, "▼"), ind(4, "continued Vorn execution")}));
}

// The composition is given a named path on purpose: neither that name nor the execution path
// heading may show up, since these lenses are sent to their own views.
TEST(RenderFocusedText, ProofAndDiagnosticsTakeTheirViews) {
  for (const char* lens : {"proof", "diagnostics"}) {
    Fixture fixture(lens, {pathAt("availability")});
    // Changes the references inside the existing stage, so the stage itself stays where it is and
    // the composition's pointers remain valid.
    fixture.model.Stages.front().References = {labelled("diagnostic", "D1", "condition")};
    const std::string body = bodyOf(fixture.text());
    EXPECT_EQ(body.find("AUTHORITATIVE EXECUTION PATH"), std::string::npos) << lens;
    EXPECT_EQ(body.find("availability"), std::string::npos) << lens;
    const std::string heading = std::string(lens) == "proof" ? "EXECUTION PROOF AUTHORITY" : "EXECUTION DIAGNOSTICS";
    // The body has to begin with the section connector and the heading of the view, with nothing
    // between the diagram and them. The rest of each view is not compared here.
    const std::string opening = "\n        ↓\n\n" + heading + "\n";
    EXPECT_EQ(body.substr(0, opening.size()), opening) << lens;
  }
}

}  // namespace
}  // namespace vorn::presentation
