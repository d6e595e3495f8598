/*
 * Pins the exact text of the execution awareness section. The first two tests build typed stages
 * from shared reference helpers, run the whole section renderer and compare its output with the
 * fixed passages kept as constants below, so a wording change has to be made in the renderer and
 * here together. The remaining tests call the block builders directly, mostly through case tables,
 * and check how domain words choose a family, how names become phrases and how items fall into
 * columns. The builders return family headings without indentation; in the full section the same
 * lines stand four spaces further in.
 */
#include "presentation/semantic/semantic_awareness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_test_support.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;
using semantictest::bareRef;
using semantictest::lines;
using semantictest::nodeRef;
using semantictest::observationRef;
using semantictest::relationshipRef;
using semantictest::stageOf;

// Ends without an empty line, because each block that can follow brings its own leading one. That
// lets a section with no blocks end right after the prologue.
const std::string kPrologue = lines({
    "  The Vorn continuously evaluates execution evidence against its",
    "  authored healthy envelope.",
    "",
    "  Signals describe execution condition. Measured values provide the",
    "  evidence behind those observations. Healthy baselines define what",
    "  execution should preserve; named drift gives meaningful names to",
    "  departures that matter to authored reflex behavior.",
});

// The closing empty line separates the introduction from the first signal family. The families
// after it follow one another without a gap, unlike those of the drift and baseline blocks.
const std::string kSignalIntro = lines({
    "    These authored signals expose the execution condition used by the",
    "    Vorn's baseline, drift, readiness, continuity, and adaptation semantics.",
    "",
});

// Starts with the empty line that sets the block off from what precedes it. The wording does not
// depend on the stage's contents: the tests feed in metrics named gpu_utilization and m, and
// neither name is expected in the block.
const std::string kMeasuredValues = lines({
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

// The padded, upper-case domain of signal:util must still count as gpu, h100_profile_available
// belongs under the profiles heading although its domain is gpu, continuity falls to the other
// evidence, and the bare reference must leave no line. The fabric signal comes first here but its
// family is expected after GPU, so family order cannot follow input order.
Stage signalsStage() {
  return stageOf(TraversalStageKind::Signals,
                 {observationRef("signal:nic", "nic_link_up", "fabric"),
                  observationRef("signal:util", "gpu_utilization", " GPU "),
                  observationRef("signal:h100", "h100_profile_available", "gpu"),
                  observationRef("signal:ckpt", "checkpoint_age", "continuity"), bareRef("signal:bare")});
}

// A node with a subject but no observation. A subject replaces a blank name only where there is an
// observation, so this reference is expected to add no drift line.
Reference subjectOnlyRef(std::string id, std::string subject) {
  Proposition p;
  p.Subject = std::move(subject);
  return nodeRef(std::move(id), std::move(p));
}

// Drift takes its family from its own domain and from the signals it is linked to. fabric_degraded
// has no domain and reaches Fabric through signal:nic; gpu_hot is linked to both signal:nic and
// signal:util, and GPU execution wins. drift:dup repeats the name fabric_degraded under quality
// and is dropped, because drift:fab already holds that name.
TEST(RenderSemanticExecutionAwarenessStage, WritesPrologueAndFourBlocks) {
  const Stage signals = signalsStage();
  // The subject stands in for a blank name.
  Reference unnamed = observationRef("drift:q", "", "Quality ");
  // The spaces around the subject must be trimmed and the domain lower-cased for the line to read
  // quality_drop under Quality. That family is expected first although this reference is the sixth
  // in the stage.
  unnamed.editProposition()->Subject = " quality_drop ";
  const Stage drift = stageOf(
      TraversalStageKind::Drift,
      {
          observationRef("drift:fab", "fabric_degraded"),
          observationRef("drift:gpu", "gpu_hot"),
          observationRef("drift:dup", "fabric_degraded", "quality"),
          bareRef("drift:none"),
          subjectOnlyRef("drift:subject", "subject_only"),
          unnamed,
          relationshipRef("signal:nic", "drift:fab"),
          relationshipRef("signal:nic", "drift:gpu"),
          relationshipRef("drift:gpu", "signal:util"),
      });
  // baseline:util has no domain and gets gpu from the signal of the same name. serving belongs to
  // no baseline family, so odd_thing lands in the execution envelope, and baseline:blank is left
  // out because its expectation is only a space.
  const Stage healthy = stageOf(TraversalStageKind::HealthyEnvelope,
                                {
                                    observationRef("baseline:util", "gpu_utilization", "", "55% to 85%"),
                                    observationRef("baseline:p99", "inference_latency_p99", "quality", "< 80ms"),
                                    observationRef("baseline:odd", "odd_thing", "serving", "ok"),
                                    observationRef("baseline:blank", "blank_expectation", "gpu", " "),
                                    observationRef("baseline:ckpt", "checkpoint_recovery_time", "checkpoint", "< 90s"),
                                });
  const Stage metrics = stageOf(TraversalStageKind::Metrics, {observationRef("metric:a", "gpu_utilization")});

  std::string out;
  // The order is drift, healthy envelope, signals, metrics. The four pointers share one type, so a
  // swapped pair would still compile and show up only in the text.
  ASSERT_TRUE(renderSemanticExecutionAwarenessStage(out, &drift, &healthy, &signals, &metrics));
  const std::string want = kPrologue +
                           lines({
                               "",
                               "  NAMED DRIFT",
                               "    Quality",
                               "      quality_drop",
                               "",
                               "    GPU execution",
                               "      gpu_hot",
                               "",
                               "    Fabric",
                               "      fabric_degraded",
                               "",
                               "  HEALTHY BASELINES",
                               "    Quality",
                               "      inference p99 < 80ms",
                               "",
                               "    GPU execution",
                               "      gpu utilization 55% to 85%",
                               "",
                               "    Readiness + continuity",
                               "      restore < 90s",
                               "",
                               "    Execution envelope",
                               "      odd thing ok",
                               "",
                               "  SIGNALS USED BY EXECUTION",
                           }) +
                           kSignalIntro +
                           lines({
                               "    GPU + admission",
                               "      gpu_utilization",
                               "    Fabric",
                               "      nic_link_up",
                               "    Other execution evidence",
                               "      checkpoint_age",
                               "    Available execution profiles",
                               "      h100_profile_available",
                           }) +
                           kMeasuredValues;
  EXPECT_EQ(out, want);
}

// Tells a missing stage from one that is present but has nothing to list. The string is not
// cleared before the second call, as the first call must have left it empty.
TEST(RenderSemanticExecutionAwarenessStage, AbsentAndEmptyStages) {
  std::string out;
  EXPECT_FALSE(renderSemanticExecutionAwarenessStage(out, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(out, "");
  const Stage metrics = stageOf(TraversalStageKind::Metrics, {bareRef("metric:a")});

  // A metrics stage without observations leaves the prologue alone, and still counts as written.
  EXPECT_TRUE(renderSemanticExecutionAwarenessStage(out, nullptr, nullptr, nullptr, &metrics));
  EXPECT_EQ(out, kPrologue);

  // A signals stage without observations still gives its introduction, ending in an empty line,
  // so two empty lines stand together before the measured values.
  const Stage bareSignals = stageOf(TraversalStageKind::Signals, {bareRef("signal:a")});
  const Stage observedMetrics = stageOf(TraversalStageKind::Metrics, {observationRef("metric:a", "m")});
  // The prologue of the previous call is still in the string and must not mix into the next
  // comparison.
  out.clear();
  EXPECT_TRUE(renderSemanticExecutionAwarenessStage(out, nullptr, nullptr, &bareSignals, &observedMetrics));
  EXPECT_EQ(out, kPrologue + lines({"", "  SIGNALS USED BY EXECUTION"}) + kSignalIntro + kMeasuredValues);
  // The first newline ends the sentence, the second is the introduction's closing empty line and
  // the third is the leading one of the measured values.
  EXPECT_NE(out.find("semantics.\n\n\n  MEASURED VALUES"), std::string::npos);
}

// A link counts in either direction: the second case has one relationship that starts at the
// signal and one that starts at the drift. Execution state is left for drift whose own and linked
// domains give no known word.
TEST(SemanticNamedDriftLines, FamiliesByLinkedDomains) {
  const Stage signals = stageOf(TraversalStageKind::Signals, {observationRef("signal:nic", "nic", "fabric"),
                                                              observationRef("signal:gpu", "util", "gpu")});
  struct Case {
    std::string name;
    std::vector<Reference> drift;
    std::vector<std::string> want;
  };
  // In the second case the drift collects fabric and gpu. A sorted set meets fabric first, so the
  // expected GPU execution shows that the order of the family table decides. In the third case
  // signal:unknown is not in the signals stage, so the link to it adds no domain.
  const std::vector<Case> cases = {
      {"linked to a fabric signal",
       {observationRef("drift:a", "a"), relationshipRef("signal:nic", "drift:a")},
       {"Fabric", "  a"}},
      {"linked to fabric and gpu signals takes the earlier row",
       {observationRef("drift:a", "a"), relationshipRef("signal:nic", "drift:a"),
        relationshipRef("drift:a", "signal:gpu")},
       {"GPU execution", "  a"}},
      {"unknown and absent domains fall to execution state",
       {observationRef("drift:a", "a", "serving"), observationRef("drift:b", "b"),
        relationshipRef("signal:unknown", "drift:b")},
       {"Execution state", "  a    b"}},
      {"the first reference with a name decides",
       {observationRef("drift:a", "a", "recovery"), observationRef("drift:b", "a", "gpu")},
       {"Recovery", "  a"}},
      {"relationships between other ends are ignored",
       {observationRef("drift:a", "a"), relationshipRef("signal:nic", "signal:gpu")},
       {"Execution state", "  a"}},
  };
  for (const Case& c : cases) {
    const Stage drift = stageOf(TraversalStageKind::Drift, c.drift);
    EXPECT_EQ(semanticNamedDriftLines(&signals, &drift), c.want) << c.name;
  }
  // Without a drift stage not even a heading is returned, although signals are present.
  EXPECT_EQ(semanticNamedDriftLines(&signals, nullptr), std::vector<std::string>{});
}

// One set can meet several families, and the earlier table row wins: quality comes before gpu
// although the set sorts gpu first. Words are compared as given, so Quality with a capital matches
// nothing; callers have to pass trimmed, lower-cased words, as the domain index holds them.
TEST(SemanticDriftGroupForDomains, TableOrder) {
  struct Case {
    std::set<std::string> domains;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {{"quality", "gpu"}, "Quality"},
      {{"economics", "gpu"}, "GPU execution"},
      {{"continuity"}, "Realization + continuity"},
      {{"operations", "roce"}, "Evidence + adaptation health"},
      {{"roce"}, "Fabric"},
      {{"recovery"}, "Recovery"},
      {{"Quality"}, "Execution state"},
      {{}, "Execution state"},
  };
  for (const Case& c : cases) EXPECT_EQ(semanticDriftGroupForDomains(c.domains), c.want);
}

// The name is trimmed and its underscores and hyphens become spaces before a short form is sought,
// so roce-tx-queue-depth gives RoCE queue. The match is case-sensitive: Provider_Drop_Rate keeps
// its full phrase, as does gpu_temp, which has no short form.
TEST(SemanticBaselinePhrase, ShortFormsMatchExactPhrases) {
  struct Case {
    std::string name;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"provider_drop_rate", "provider drop < 1"},
      {"roce-tx-queue-depth", "RoCE queue < 1"},
      {" accelerator_cost_per_successful_request ", "cost/request < 1"},
      {"checkpoint_recovery_time", "restore < 1"},
      {"Provider_Drop_Rate", "Provider Drop Rate < 1"},
      {"unresolved_drift_duration", "unresolved drift < 1"},
      {"gpu_temp", "gpu temp < 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(semanticBaselinePhrase(c.name, " < 1 "), c.want) << c.name;
}

// Signals lend their domain by name, so nic_link_up moves to Fabric only when the signals stage is
// given. Equal baselines are not merged, unlike drift names: odd x is expected twice.
TEST(SemanticHealthyBaselineLines, EnvelopeIsLastWithoutTrailingEmptyLine) {
  const Stage signals = signalsStage();
  const Stage healthy = stageOf(TraversalStageKind::HealthyEnvelope,
                                {observationRef("b:1", "odd", "", "x"), observationRef("b:2", "nic_link_up", "", "up"),
                                 observationRef("b:3", "odd", "", "x")});
  EXPECT_EQ(semanticHealthyBaselineLines(&signals, &healthy),
            (std::vector<std::string>{"Fabric", "  nic link up up", "", "Execution envelope", "  odd x    odd x"}));
  // The widest item, nic link up up, has 14 bytes, so a column is 18 wide and the first odd x is
  // followed by 13 spaces. Two items to a row leave the third alone.
  EXPECT_EQ(semanticHealthyBaselineLines(nullptr, &healthy),
            (std::vector<std::string>{"Execution envelope", "  odd x             nic link up up", "  odd x"}));
}

// For a, bbbb, cc and d the column width is 4 + 4 = 8, so a is followed by seven spaces and bbbb
// by four. The last item of a row gets no trailing spaces.
TEST(SemanticTerminalColumns, RowsOfTrimmedItems) {
  struct Case {
    std::string name;
    std::vector<std::string> items;
    int columns;
    std::vector<std::string> want;
  };
  // In the é case the letter takes two bytes, which makes the column 2 + 4 = 6 wide, but it is
  // padded as one character and so gets five spaces. Measuring width and padding in the same unit
  // would give four.
  const std::vector<Case> cases = {
      {"aligned with four spaces after the widest", {"a", "bbbb", "cc", "d"}, 3, {"a       bbbb    cc", "d"}},
      {"seven items in three columns", {"a", "b", "c", "d", "e", "f", "g"}, 3,
       {"a    b    c", "d    e    f", "g"}},
      {"a blank item keeps no place", {"a", " ", "bb"}, 3, {"a     bb"}},
      {"blank rows are dropped", {" ", "\t", "x"}, 2, {"x"}},
      {"column count below one counts as one", {" a ", "b"}, 0, {"a", "b"}},
      {"padding counts characters, width bytes", {"é", "x"}, 2, {"é     x"}},
      {"no items", {}, 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(semanticTerminalColumns(c.items, c.columns), c.want) << c.name;
}

}  // namespace
}  // namespace vorn::presentation
