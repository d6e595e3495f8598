/*
 * Checks the reflex safety section by comparing the complete rendered text, line breaks and
 * padding included. Each stage holds one proposition built by a local helper, apart from the bare
 * and empty stages made directly. Expected text is put together as opening, optional paragraphs,
 * closing and then rows, which is the order the renderer emits. A change to the wording, the
 * wrapping or the order of settings therefore shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// Puts the parameters and the optional control on the same node, so a case can feed a setting
// through either route. Without a control the facet stays empty and the renderer reads the
// parameters alone.
Stage safetyStage(std::vector<PresentationFact> parameters, std::optional<ControlFacet> control = std::nullopt) {
  Proposition p;
  p.Parameters = std::move(parameters);
  p.Control() = std::move(control);
  return stageOf(TraversalStageKind::ReflexSafety, {nodeRef(p)});
}

// Neither the leaf "other" nor the control name "vorn" matches a bound, so no optional paragraph
// and no row may appear.
TEST(SemanticReflexSafetyStage, FixedParagraphsWithoutSettings) {
  const Stage stage = safetyStage({fact("manifest.reflex.safety.other", "true")}, ControlFacet{"vorn", "false", ""});
  EXPECT_EQ(renderSafety(stage), kSafetyOpening + kSafetyClosing);

  // Any reference counts, with or without a proposition.
  const Stage bare = stageOf(TraversalStageKind::ReflexSafety, {kindRef("diagnostic")});
  EXPECT_EQ(renderSafety(bare), kSafetyOpening + kSafetyClosing);
}

// Calls the renderer directly to see its answer. The false return must leave the output untouched,
// because the caller adds its own fallback line.
TEST(SemanticReflexSafetyStage, NothingWithoutReferences) {
  std::string out;
  const Stage empty = stageOf(TraversalStageKind::ReflexSafety, {});
  EXPECT_FALSE(renderSemanticReflexSafetyStage(out, empty));
  EXPECT_EQ(out, "");
}

// Sets all four bounds together, which also covers the joined condition sentence. "True" with a
// capital shows that the flag test ignores case. Labels are padded to 20 characters plus a space,
// so "Max evaluation lag" (18) gets three spaces, while "Require fresh evidence" (22) overruns the
// padding and gets just one.
TEST(SemanticReflexSafetyStage, EverySettingWithItsParagraphsAndRows) {
  const Stage stage = safetyStage({
      fact("manifest.reflex.safety.require_fresh_evidence", "True"),
      fact("manifest.reflex.safety.max_evaluation_lag", "15s"),
      fact("manifest.reflex.safety.stop_on_oscillation", "true"),
      fact("manifest.reflex.safety.freeze_on_unresolved_drift", "30m"),
  });
  EXPECT_EQ(renderSafety(stage),
            kSafetyOpening + lines({
                                 "",
                                 "  Fresh execution evidence is required before new adaptation proceeds.",
                                 "",
                                 "  Reflex evaluation must remain within 15s.",
                                 "",
                                 "  If adaptation begins oscillating and drift remains unresolved for 30m, the",
                                 "  Vorn can stop or freeze further adaptation while preserving current",
                                 "  execution.",
                             }) +
                kSafetyClosing +
                lines({
                    "",
                    "    Require fresh evidence true",
                    "    Max evaluation lag   15s",
                    "    Stop on oscillation  true",
                    "    Freeze unresolved drift 30m",
                }));
}

// Covers how settings are matched and merged: both key forms, the last text value, flags that stay
// raised, lists standing in for a value, and controls.
TEST(SemanticReflexSafetyStage, SettingsFromFactsAndControls) {
  // The middle and the rows are kept apart because the closing paragraphs stand between them. Both
  // begin with an empty line, the separator from what precedes them, and both are empty when a
  // case sets no bound.
  struct Case {
    std::string name;
    std::vector<PresentationFact> parameters;
    std::optional<ControlFacet> control;
    std::string middle;  // what stands between the fixed paragraphs
    std::string rows;
  };
  // The lag case ends with a blank value to prove that a blank does not erase "2s". The flag case
  // puts "false" on both sides of "TRUE" to prove that neither position lowers it. The two-entry
  // list must give the same output as no setting at all.
  const Case cases[] = {
      {"long leaf without a dot",
       {fact("reflex_safety_max_evaluation_lag", "5_s")},
       std::nullopt,
       lines({"", "  Reflex evaluation must remain within 5 s."}),
       lines({"", "    Max evaluation lag   5 s"})},
      {"later lag wins",
       {fact("a.max_evaluation_lag", "1s"), fact("b.MaxEvaluationLag", "2s"), fact("c.max_evaluation_lag", " ")},
       std::nullopt,
       lines({"", "  Reflex evaluation must remain within 2s."}),
       lines({"", "    Max evaluation lag   2s"})},
      {"a flag once set stays set",
       {fact("x.stop_on_oscillation", "false"), fact("y.stop_on_oscillation", "TRUE"),
        fact("z.stop_on_oscillation", "false")},
       std::nullopt,
       lines({"", "  If adaptation begins oscillating, the Vorn can stop or freeze further",
              "  adaptation while preserving current execution."}),
       lines({"", "    Stop on oscillation  true"})},
      {"a flag is set only by true",
       {fact("x.require_fresh_evidence", "yes")},
       std::nullopt,
       "",
       ""},
      {"one values entry stands for the value",
       {listFact("x.freeze_on_unresolved_drift", {" 10_m "})},
       std::nullopt,
       lines({"", "  If drift remains unresolved for 10 m, the Vorn can stop or freeze further",
              "  adaptation while preserving current execution."}),
       lines({"", "    Freeze unresolved drift 10 m"})},
      {"two values entries count as blank",
       {listFact("x.freeze_on_unresolved_drift", {"10m", "20m"})},
       std::nullopt,
       "",
       ""},
      {"a control counts like a fact",
       {},
       ControlFacet{"stop_on_oscillation", "true", ""},
       lines({"", "  If adaptation begins oscillating, the Vorn can stop or freeze further",
              "  adaptation while preserving current execution."}),
       lines({"", "    Stop on oscillation  true"})},
  };
  for (const Case& c : cases) {
    // The case name is attached to the comparison, since the loop would otherwise not tell which
    // entry failed.
    EXPECT_EQ(renderSafety(safetyStage(c.parameters, c.control)), kSafetyOpening + c.middle + kSafetyClosing + c.rows)
        << c.name;
  }
}

}  // namespace
}  // namespace vorn::presentation
