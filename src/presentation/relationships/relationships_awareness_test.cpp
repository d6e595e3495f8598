/*
 * Renders the awareness and response sections from small models and compares the whole text, so
 * order, blank lines, indents and wrapping are checked together. The fixed opening and closing of
 * a section are kept as constants, and a case states only the body between them. An empty expected
 * body stands for a section left out, where the renderer must return false and write nothing.
 * Further tests cover long lists, the mapping from drift name to group, and the end of the full
 * text when the response section comes last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/relationships/relationships_test_support.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {
namespace {

using reltest::lines;
using reltest::modelOf;
using reltest::node;
using reltest::rel;

// The description is written out as it wraps at 88. The first line is 86 wide and adding "is"
// would make 89, so a change to the wrap width or to the wording shows up here.
const std::string kAwarenessOpening = lines({
    "",
    "        ↓",
    "",
    "EXECUTION AWARENESS RELATIONSHIPS",
    "  Living execution is evaluated through authoritative evidence relationships. Evidence",
    "  is compared with healthy expectation; meaningful departures become named drift that",
    "  can participate in Reflex evaluation.",
});
// These breaks are part of the renderer's own literal, so they do not follow the wrap width.
const std::string kAwarenessClosing = lines({
    "",
    "  Evidence remains part of execution itself: it establishes whether the",
    "  relationships above remain healthy enough for bounded response.",
});
// The first description line is 83 wide, and "Named" with its space would take it to 89, one past
// the limit.
const std::string kResponseOpening = lines({
    "",
    "        ↓",
    "",
    "AUTONOMOUS RESPONSE RELATIONSHIPS",
    "  Reflex rules are not policies; they are the Vorn's autonomous execution behavior.",
    "  Named execution conditions connect to the Reflexes they may trigger, and those",
    "  Reflexes remain connected to the execution surfaces they are authorized to affect.",
});
const std::string kResponseClosing = lines({
    "",
    "  Reflex behavior does not end execution; bounded response connects",
    "  directly into continuity and lifecycle relationships.",
});

// The sentence keeps its plural for a count of one, as the renderer has a single wording.
std::string facts(int count) {
  return lines({"", "  Execution compares evidence against authored healthy baselines.",
                "    → " + std::to_string(count) +
                    " authoritative execution facts participate in that healthy-envelope comparison"});
}
const std::string kNamedDrift = lines({"", "  Named drift emerges from execution truth."});

// Observables, baselines and drifts every case may point at.
std::vector<Reference> awarenessNodes(std::vector<Reference> relationships) {
  // Some entries are alike on purpose. observable:a and observable:c share the label "latency",
  // and drift:r and drift:r2 share "roce_congestion", to test merging by label. drift:Q and
  // drift:sp differ from a listed name only in case or spacing, to test exact matching.
  std::vector<Reference> all = {
      node("observable:a", "latency", "observable"),   node("observable:b", "queue", "observable"),
      node("observable:c", "latency", "observable"),   node("baseline:a", "latency", "baseline"),
      node("drift:q", "inference_quality_drift", "drift"), node("drift:s", "stability_restored", "drift"),
      node("drift:x", "custom_drift", "drift"),         node("drift:r", "roce_congestion", "drift"),
      node("drift:r2", "roce_congestion", "drift"),     node("drift:e", "accelerator_roi_drift", "drift"),
      node("drift:u", "unresolved_drift", "drift"),     node("drift:n", "realization_not_ready", "drift"),
      node("drift:g", "gpu_pressure", "drift"),         node("drift:Q", "Inference_Quality_Drift", "drift"),
      node("drift:sp", "inference quality drift", "drift")};
  // Relationships go after the nodes. A case that names node:missing relies on no such node being
  // in the list above.
  all.insert(all.end(), relationships.begin(), relationships.end());
  return all;
}

TEST(RenderAwarenessRelationships, FactsAndDriftGroups) {
  struct Case {
    const char* name;
    std::vector<Reference> relationships;
    std::string want;  // the body between opening and closing; empty when the section is left out
  };
  // In the first case, a and c have one label and the third source is unknown, so the count is 1.
  // In the long case stability_restored arrives first but prints last because its group is last,
  // while gpu_pressure precedes custom_drift because it arrived first within their group. In the
  // merge case drift:r brings queue, drift:r2 adds latency, and the second latency is dropped. In
  // the last case "triggers" belongs to the other section and " Derives" still differs in case
  // after trimming.
  const Case cases[] = {
      {"facts only; counted by distinct label",
       {rel("compared_against", "observable:a", "baseline:a"), rel("compared_against", "observable:c", "baseline:a"),
        rel("compared_against", "observable:a", "node:missing")},
       facts(1)},
      {"two facts",
       {rel("compared_against", "observable:a", "baseline:a"), rel("compared_against", "observable:b", "baseline:a"),
        rel("compared_against", "node:missing", "baseline:a")},
       facts(2)},
      {"drifts only, groups in table order, drifts first-seen within a group",
       {rel("derives", "observable:a", "drift:s"), rel("derives", "observable:b", "drift:r"),
        rel("derives", "observable:a", "drift:g"), rel("derives", "observable:b", "drift:x"),
        rel("derives", "observable:a", "drift:n"), rel("derives", "observable:a", "drift:u"),
        rel("derives", "observable:a", "drift:e"), rel("derives", "observable:b", "drift:q")},
       kNamedDrift + lines({"", "  Quality drift", "", "    inference_quality_drift", "      ← derived from queue", "",
                            "  GPU execution drift", "", "    gpu_pressure", "      ← derived from latency", "",
                            "    custom_drift", "      ← derived from queue", "", "  Economics drift", "",
                            "    accelerator_roi_drift", "      ← derived from latency", "", "  Fabric drift", "",
                            "    roce_congestion", "      ← derived from queue", "", "  Evidence + adaptation drift", "",
                            "    unresolved_drift", "      ← derived from latency", "",
                            "  Continuity + readiness drift", "", "    realization_not_ready",
                            "      ← derived from latency", "", "  Stability", "", "    stability_restored",
                            "      ← derived from latency"})},
      {"drifts of one label merge their sources; same-label sources count once",
       {rel("derives", "observable:b", "drift:r"), rel("derives", "observable:a", "drift:r2"),
        rel("derives", "observable:c", "drift:r"), rel("derives", "node:missing", "drift:r"),
        rel("derives", "observable:a", "node:missing")},
       kNamedDrift + lines({"", "  Fabric drift", "", "    roce_congestion", "      ← derived from queue · latency"})},
      {"names match exactly: other case or spaces fall to GPU execution drift",
       {rel("derives", "observable:a", "drift:Q"), rel("derives", "observable:a", "drift:sp")},
       kNamedDrift + lines({"", "  GPU execution drift", "", "    Inference_Quality_Drift", "      ← derived from latency",
                            "", "    inference quality drift", "      ← derived from latency"})},
      {"facts then drifts",
       {rel("derives", "observable:a", "drift:q"), rel("compared_against", "observable:b", "baseline:a")},
       facts(1) + kNamedDrift +
           lines({"", "  Quality drift", "", "    inference_quality_drift", "      ← derived from latency"})},
      {"no fact and no drift", {rel("triggers", "observable:a", "drift:q"), rel(" Derives", "observable:a", "drift:q")},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model holds the full node list in each case, so a drift without a usable relationship
    // would show up as extra text.
    const Model model = modelOf("v", awarenessNodes(c.relationships));
    const reltest::SectionInput in(model);
    std::string text;
    const bool wrote = renderAwarenessRelationships(text, in.references, in.index);
    // The return value is checked apart from the text, as callers learn from it whether the
    // section was written.
    EXPECT_EQ(wrote, !c.want.empty());
    // For an omitted section the text must be empty, which also proves that the heading is not
    // written before the renderer knows it has something to show.
    EXPECT_EQ(text, c.want.empty() ? "" : kAwarenessOpening + c.want + kAwarenessClosing);
  }
}

TEST(RenderAwarenessRelationships, LongSourceListsContinueAtEightSpaces) {
  // No table row lists "fabric_degraded", so it falls into GPU execution drift. Words within a
  // name have no influence on its group.
  std::vector<Reference> references = {node("drift:d", "fabric_degraded", "drift")};
  // The sources are added in number order, and the expected lists rely on that because values keep
  // first-seen order.
  for (int i = 0; i < 6; ++i) {
    const std::string id = "observable:" + std::to_string(i);
    references.push_back(node(id, "observable_signal_" + std::to_string(i), "observable"));
    references.push_back(rel("derives", id, "drift:d"));
  }
  const Model model = modelOf("v", references);
  const reltest::SectionInput in(model);
  std::string text;
  ASSERT_TRUE(renderAwarenessRelationships(text, in.references, in.index));
  // "      ← derived from " is 21 wide; values of 19 join at 22, so three fit in 88.
  EXPECT_EQ(text, kAwarenessOpening + kNamedDrift +
                      lines({"", "  GPU execution drift", "", "    fabric_degraded",
                             "      ← derived from observable_signal_0 · observable_signal_1 · observable_signal_2",
                             "        observable_signal_3 · observable_signal_4 · observable_signal_5"}) +
                      kAwarenessClosing);
}

// The function has an answer for any name: outer spaces are ignored, and a name in other case,
// with inner spaces or empty gets the default group.
TEST(RelationshipDriftGroup, EveryNameLandsInOneGroup) {
  struct Case {
    const char* name;
    const char* group;
  };
  const Case cases[] = {
      {"embedding_quality_drift", "Quality drift"},
      {" inference_quality_drift ", "Quality drift"},
      {"gpu_admission_pressure", "GPU execution drift"},
      {"performance_profile_available", "GPU execution drift"},
      {"gpu_binding_economically_inefficient", "Economics drift"},
      {"economical_rebind_verified", "Economics drift"},
      {"roce_congestion", "Fabric drift"},
      {"adaptation_evidence_degraded", "Evidence + adaptation drift"},
      {"realization_not_ready", "Continuity + readiness drift"},
      {"stability_restored", "Stability"},
      {"Stability_Restored", "GPU execution drift"},
      {"roce congestion", "GPU execution drift"},
      {"", "GPU execution drift"},
  };
  for (const Case& c : cases) EXPECT_EQ(relationshipDriftGroup(c.name), c.group) << c.name;
  const auto& groups = relationshipDriftGroups();
  // The sequence matters as well as the names, because the renderer prints its groups in this
  // order.
  EXPECT_EQ(std::vector<std::string_view>(groups.begin(), groups.end()),
            (std::vector<std::string_view>{"Quality drift", "GPU execution drift", "Economics drift", "Fabric drift",
                                           "Evidence + adaptation drift", "Continuity + readiness drift",
                                           "Stability"}));
}

TEST(RenderAutonomousResponseRelationships, ReflexBlocks) {
  struct Case {
    const char* name;
    std::vector<Reference> relationships;
    std::string want;  // the reflex blocks; empty when the section is left out
  };
  // reflex:a and reflex:b share the label "scale-out", so merging reflexes by label instead of
  // identifier would fail the second case.
  const std::vector<Reference> nodes = {
      node("reflex:a", "scale-out", "reflex"),    node("reflex:b", "scale-out", "reflex"),
      node("reflex:c", "drain", "reflex"),        node("drift:d", "latency_regression", "drift"),
      node("observable:o", "gpu_healthy", "observable"), node("workload:w", "api", "workload"),
      node("workload:x", "db", "workload")};
  // In the first case drain leads because its relationship comes first. Within scale-out the
  // triggers print before the targets although "db" arrived before "gpu_healthy", and the repeated
  // latency_regression is dropped. In the last case each "triggers" or "acts on" relationship has
  // one unknown end, so no reflex gets a block, and "derives" is not a kind this section reads.
  const Case cases[] = {
      {"triggers then acts on, in first-seen order",
       {rel("acts_on", "reflex:c", "workload:w"), rel("triggers", "drift:d", "reflex:a"),
        rel("acts_on", "reflex:a", "workload:x"), rel("triggers", "observable:o", "reflex:a"),
        rel("triggers", "drift:d", "reflex:a"), rel("acts_on", "reflex:a", "workload:w")},
       lines({"", "  drain", "    → acts on api", "", "  scale-out", "    ← triggered by latency_regression · gpu_healthy",
              "    → acts on db · api"})},
      {"two reflexes of one label print two blocks",
       {rel("triggers", "drift:d", "reflex:a"), rel("triggers", "drift:d", "reflex:b")},
       lines({"", "  scale-out", "    ← triggered by latency_regression", "", "  scale-out",
              "    ← triggered by latency_regression"})},
      {"unknown conditions, targets and reflexes create nothing",
       {rel("triggers", "node:missing", "reflex:a"), rel("acts_on", "reflex:b", "node:missing"),
        rel("acts_on", "node:missing", "workload:w"), rel("derives", "drift:d", "reflex:c")},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shared node list is copied so that relationships of one case do not leak into the next.
    std::vector<Reference> all = nodes;
    all.insert(all.end(), c.relationships.begin(), c.relationships.end());
    const Model model = modelOf("v", all);
    const reltest::SectionInput in(model);
    std::string text;
    const bool wrote = renderAutonomousResponseRelationships(text, in.references, in.index);
    EXPECT_EQ(wrote, !c.want.empty());
    // The expected blocks begin with their own blank line, so they join the opening and closing
    // without extra separators.
    EXPECT_EQ(text, c.want.empty() ? "" : kResponseOpening + c.want + kResponseClosing);
  }
}

TEST(RenderAutonomousResponseRelationships, LongTriggerListsContinueAtSixSpaces) {
  // A single reflex with triggers only, so the expected text must also show no "acts on" line.
  std::vector<Reference> references = {node("reflex:r", "rebind", "reflex")};
  for (int i = 0; i < 6; ++i) {
    const std::string id = "observable:" + std::to_string(i);
    references.push_back(node(id, "observable_signal_" + std::to_string(i), "observable"));
    references.push_back(rel("triggers", id, "reflex:r"));
  }
  const Model model = modelOf("v", references);
  const reltest::SectionInput in(model);
  std::string text;
  ASSERT_TRUE(renderAutonomousResponseRelationships(text, in.references, in.index));
  // "    ← triggered by " is 19 wide; values of 19 join at 22, so three fit in 88.
  EXPECT_EQ(text, kResponseOpening +
                      lines({"", "  rebind",
                             "    ← triggered by observable_signal_0 · observable_signal_1 · observable_signal_2",
                             "      observable_signal_3 · observable_signal_4 · observable_signal_5"}) +
                      kResponseClosing);
}

// A text whose last section is the response section ends with the closing paragraph right after it.
TEST(RenderRelationshipsText, ClosingFollowsTheLastSectionWritten) {
  // One "acts on" relationship is enough for the response section, and the model has no evidence
  // or drift for the awareness section.
  const Model model = modelOf("v", {node("reflex:r", "rebind", "reflex"), node("workload:w", "api", "workload"),
                                    rel("acts_on", "reflex:r", "workload:w")});
  const std::string text = reltest::render(model);
  EXPECT_TRUE(text.size() > kResponseClosing.size());
  // The tail starts with the last line of the response section, so the match proves that exactly
  // one blank line, and no other section, stands before the closing paragraph.
  const std::string tail = lines({"  directly into continuity and lifecycle relationships.", "",
                                  "  These relationships do not describe infrastructure around the Vorn.",
                                  "  They describe how this Vorn's execution remains connected while its",
                                  "  realization, evidence, and lifecycle continue to change."});
  // Only the end is compared, which keeps this test independent of what the full text prints
  // earlier.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

}  // namespace
}  // namespace vorn::presentation
