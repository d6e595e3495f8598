/*
 * Compares the complete text of the proof and diagnostics views with hand-written expectations.
 * Stages are built from small references, wrapped in a composition by compositionOf and rendered
 * into an empty string by proofView or diagnosticsView. The fixed opening and closing lines are
 * constants, so each table case spells out only the entries between them. Separate tests cover the
 * notices written when there is nothing to show.
 */
#include "presentation/focused/focused_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using focusedtest::ind;
using focusedtest::labelled;
using focusedtest::lines;
using focusedtest::subjectNode;
using focusedtest::withProof;

// The leading empty line, arrow and second empty line are the connector that the renderer appends
// before its heading.
const std::string kProofOpening = lines({"", ind(8, "↓"), "", "EXECUTION PROOF AUTHORITY",
                                         ind(2, "Proof remains attached to the canonical execution objects that carry it."),
                                         ind(2, "This view does not upgrade authored truth into runtime proof and does not"),
                                         ind(2, "manufacture a stronger claim than the accepted projection carries.")});
const std::string kProofClosing =
    lines({"", ind(2, "proof-bearing execution truth → bounded claim → continued Vorn execution")});
const std::string kDiagnosticsOpening =
    lines({"", ind(8, "↓"), "", "EXECUTION DIAGNOSTICS",
           ind(2, "Diagnostics report only canonical conditions already carried by the"),
           ind(2, "accepted execution model. They do not infer root cause or prescribe"), ind(2, "operator remediation.")});
const std::string kDiagnosticsClosing =
    lines({"", ind(2, "canonical condition → authoritative consequence → continued execution truth")});

Stage stageOf(std::vector<Reference> references) {
  Stage stage;
  stage.References = std::move(references);
  return stage;
}

// The composition holds pointers into the caller's vector, so that vector must stay alive and
// unchanged while the composition is used. A braced list passed straight to proofView or
// diagnosticsView lasts until the full expression ends, which is long enough.
FocusedComposition compositionOf(const std::vector<Stage>& stages) {
  FocusedComposition composition;
  for (const Stage& stage : stages) composition.Stages.push_back(&stage);
  if (!stages.empty()) composition.Entrance = &stages.front();
  return composition;
}

std::string proofView(const std::vector<Stage>& stages) {
  const FocusedComposition composition = compositionOf(stages);
  std::string text;
  renderFocusedProofPerspective(text, composition);
  return text;
}

std::string diagnosticsView(const std::vector<Stage>& stages) {
  const FocusedComposition composition = compositionOf(stages);
  std::string text;
  renderFocusedDiagnosticsPerspective(text, composition);
  return text;
}

TEST(FocusedProofPerspective, CountsReferencesByTrimmedProof) {
  struct Case {
    const char* name;
    std::vector<Stage> stages;
    std::string want;
  };
  // Every case reuses this one node with the same identifier, which shows that the count is of
  // references carrying a proof, not of distinct identifiers.
  const Reference node = subjectNode("n", "x");
  // In the first case the spaces and the tab are trimmed away, so three spellings over two stages
  // make one group of three. In the second, the bare node carries no proof and adds no line. In
  // the third, "authored" appears twice because its authorities differ, and each group keeps the
  // place of its first reference.
  Case cases[] = {
      {"one group of three",
       {stageOf({withProof(node, "compiled", "reflex_program"), withProof(node, " compiled\t", "reflex_program")}),
        stageOf({withProof(node, "compiled", " reflex_program ")})},
       lines({"  compiled · authority: reflex_program · 3 execution facts"})},
      {"blank level and blank authority",
       {stageOf({withProof(node, " ", "telemetry_contract"), withProof(node, "authored", "  "), node})},
       lines({"  canonical proof · authority: telemetry_contract · 1 execution facts",
              "  authored · 1 execution facts"})},
      {"groups in the order first met",
       {stageOf({withProof(node, "runtime_capable", "apply_sm"), withProof(node, "authored", "manifest")}),
        stageOf({withProof(node, "authored", "manifest"), withProof(node, "authored", "apply_sm"),
                 withProof(node, "runtime_capable", "apply_sm")})},
       lines({"  runtime_capable · authority: apply_sm · 2 execution facts",
              "  authored · authority: manifest · 2 execution facts", "  authored · authority: apply_sm · 1 execution facts"})},
  };
  for (const Case& c : cases) {
    // The extra line end is the blank line the renderer puts between the heading and the first
    // entry.
    EXPECT_EQ(proofView(c.stages), kProofOpening + "\n" + c.want + kProofClosing) << c.name;
  }
}

// The expected text stops at the notice: the closing line must not appear when no group exists.
TEST(FocusedProofPerspective, SaysSoWhenNoProofIsCarried) {
  EXPECT_EQ(proofView({stageOf({subjectNode("n", "x")})}),
            kProofOpening + lines({"", ind(2, "No canonical proof metadata is carried by this traversal.")}));
}

TEST(FocusedDiagnosticsPerspective, ListsEachDiagnosticOnce) {
  struct Case {
    const char* name;
    std::vector<Stage> stages;
    std::string body;
  };
  // D1 keeps its first label, so "again" is never printed. Equal texts under D1 and D2 both stay,
  // because identity comes from the identifier and not from the words. A blank label still counts
  // as a diagnostic, so the closing line follows an empty body instead of the notice. A line end
  // inside a label is written as \x0a, which keeps one diagnostic on one line.
  Case cases[] = {
      {"same code in two stages",
       {stageOf({labelled("diagnostic", "D1", "first"), subjectNode("n", "node")}),
        stageOf({labelled("diagnostic", "D1", "again"), labelled("diagnostic", "D2", "second")})},
       lines({"  first", "  second"})},
      {"same text under two codes",
       {stageOf({labelled("diagnostic", "D1", "same"), labelled("diagnostic", "D2", " same ")})},
       lines({"  same", "  same"})},
      {"only empty display texts", {stageOf({labelled("diagnostic", "D1", " ")})}, ""},
      {"a label with a line end", {stageOf({labelled("diagnostic", "D1", "a\nb")})}, lines({"  a\\x0ab"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnosticsView(c.stages), kDiagnosticsOpening + "\n" + c.body + kDiagnosticsClosing) << c.name;
  }
}

TEST(FocusedDiagnosticsPerspective, SaysSoWhenNoConditionIsCarried) {
  const std::string none =
      kDiagnosticsOpening +
      lines({"", ind(2, "No canonical diagnostic condition is present in this accepted Vorn projection."),
             ind(2, "Absence of a diagnostic is not converted into a fabricated health claim.")});
  // The kind is matched exactly, so "Diagnostic" with a capital letter is not a diagnostic.
  EXPECT_EQ(diagnosticsView({stageOf({labelled("Diagnostic", "D1", "other case"), subjectNode("n", "node")})}), none);
  // With no stages at all the result is the same notice.
  EXPECT_EQ(diagnosticsView({}), none);
}

}  // namespace
}  // namespace vorn::presentation
