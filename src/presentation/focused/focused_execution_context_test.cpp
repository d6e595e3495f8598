/*
 * Checks the exact text of each Vorn-level block, including blank lines, connectors and section
 * order. Each case builds a small model whose first stage carries facets, adds stages that it
 * plugs into the composition's context slots, and compares the whole rendered string. Most cases
 * enter through the dispatcher, so lens selection is tested along with the block, while the reflex
 * safety table and the recovery path call their functions directly. The shared heading constants
 * keep the expectations down to the lines that differ.
 */
#include "presentation/focused/focused_execution_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using focusedtest::ind;
using focusedtest::kDown;
using focusedtest::labelled;
using focusedtest::lines;
using focusedtest::subjectNode;
using projection::TraversalKind;

// The leading empty entry stands for the newline the renderer puts before its heading. The
// constant ends with the last explanatory line, so a block that wrote nothing more compares equal
// to it alone.
const std::string kAwareness =
    lines({"", ind(2, "VORN EXECUTION AWARENESS CONTEXT"),
           ind(4, "This focused path participates in the same authored healthy"),
           ind(4, "execution envelope carried by the Vorn. These are Vorn-level execution"),
           ind(4, "truths, not additional causal edges from every signal, drift, or Reflex.")});
const std::string kWorkload = lines({"", ind(2, "VORN EXECUTION CONTEXT"),
                                     ind(4, "This workload participates in the same authored Vorn execution"),
                                     ind(4, "envelope. These are Vorn-level execution truths, not synthetic"),
                                     ind(4, "workload allocation or placement claims.")});
const std::string kContinuity =
    lines({"", ind(2, "VORN CONTINUITY CONTEXT"),
           ind(4, "Continuity preserves the same authored Vorn while execution changes."),
           ind(4, "Readiness, acceptance, and bounded failure consequences are Vorn-level"),
           ind(4, "execution truths, not synthetic transitions from every entrance.")});
// Shares its title line with kContinuity and differs in the three lines below, so comparing
// against the wrong constant fails on the wording.
const std::string kRecovery = lines({"", ind(2, "VORN CONTINUITY CONTEXT"),
                                     ind(4, "Recovery remains inside the Vorn's authored continuity contract."),
                                     ind(4, "Failure, hold, rollback, or corrective re-entry are lifecycle"),
                                     ind(4, "consequences; they are not a fourth Reflex response class.")});
const std::string kEconomics = lines({"", ind(2, "ECONOMIC PRESERVATION BOUNDARY"),
                                      ind(4, "Economic adaptation remains subordinate to authored quality,"),
                                      ind(4, "continuity, and safety. Lower cost alone is never acceptance authority.")});

// A node reference whose proposition carries only the given parameters.
Reference withParameters(std::string id, std::vector<PresentationFact> parameters) {
  // The label is left empty because these references are collected through their parameters and
  // not through their display text.
  Reference reference = subjectNode(std::move(id), "");
  reference.editProposition()->Parameters = std::move(parameters);
  return reference;
}

// A node reference whose proposition carries only the facet set by `attach`.
template <typename Attach>
Reference carrying(std::string id, Attach attach) {
  // Hands the fresh proposition to the callback, so one helper can set an objective, an identity
  // or a resource without a separate builder for each facet.
  Reference reference = subjectNode(std::move(id), "");
  attach(*reference.editProposition());
  return reference;
}

// A model whose first stage holds the facet carriers and whose later stages fill the
// composition's context slots as the test sets them.
struct Fixture {
  // The composition points at stages stored in this model, so both live together. Copying a
  // fixture would leave the copy's context slots pointing into the source model.
  Model model;
  FocusedComposition composition;

  Fixture(TraversalKind lens, std::vector<Reference> carriers) {
    Stage entrance;
    entrance.References = std::move(carriers);
    model.Stages.push_back(std::move(entrance));
    // Keeps stage addresses steady: pointers returned by stage() refer to elements of this
    // container, and growth past the reserved room could move them. The carriers take one of the
    // eight places, leaving seven for a test to add.
    model.Stages.reserve(8);
    composition.Kind = lens;
  }

  // Adds a stage of references and returns it, to be put into a context slot.
  const Stage* stage(std::vector<Reference> references) {
    Stage added;
    added.References = std::move(references);
    model.Stages.push_back(std::move(added));
    // The pointer stays valid as long as the fixture lives and the reserved capacity is not
    // exceeded.
    return &model.Stages.back();
  }

  // Starts from an empty string on each call, so a test can change the lens and render again
  // without leftovers from the previous text.
  std::string context() const {
    std::string text;
    renderFocusedExecutionContext(text, composition, model);
    return text;
  }
};

// The entries cover two forms at once: a prefixed key with a padded value, shown as "require fresh
// evidence: true", and a plain key shown as "max evaluation lag: 15s".
const std::vector<PresentationFact> kSafety = {
    {"reflex.safety.require_fresh_evidence", " true ", {}},
    {"max_evaluation_lag", "15s", {}},
};

// Objective, identity and reflex safety are all supplied, so the empty result can come only from
// the lens and not from missing data.
TEST(FocusedExecutionContext, LensesWithoutContextWriteNothing) {
  ObjectiveFacet objective;
  objective.InferenceP99 = "80ms";
  Fixture fixture(TraversalKind::Objective, {carrying("o", [&](Proposition& p) {
                    p.Objective() = objective;
                    p.Identity() = IdentityFacet{"svc", "", "", "", ""};
                  })});
  fixture.composition.Context.ReflexSafety = fixture.stage({withParameters("s", kSafety)});
  // The same fixture serves all six kinds; the kind name is added to the message because the loop
  // would otherwise not tell which one failed.
  for (TraversalKind lens : {TraversalKind::Objective, TraversalKind::Resources, TraversalKind::Policy,
                             TraversalKind::Security, TraversalKind::Proof, TraversalKind::Life}) {
    fixture.composition.Kind = lens;
    EXPECT_EQ(fixture.context(), "") << projection::traversalKindName(lens);
  }
}

TEST(FocusedAwarenessContext, WritesOutcomesHealthyEnvelopeAndReflexSafety) {
  ObjectiveFacet objective;
  // The padding must disappear in the output, where the line reads "availability ≥ 99.9%".
  objective.AvailabilityMinimum = " 99.9% ";
  objective.InferenceP99 = "80ms";
  objective.EmbeddingP99 = "40ms";
  objective.MinimumGPUUtilization = "55%";
  objective.MinimumGPURoi = "1.4";
  objective.MaximumCostPerRequest = "$0.0008";
  objective.CheckpointRestore = "90s";
  objective.ContinuityMode = "make_before_break";
  Fixture fixture(TraversalKind::Evidence, {carrying("o", [&](Proposition& p) { p.Objective() = objective; })});
  // The baseline is a node with both a proposition and a display text; its observation supplies
  // the "healthy: < 80" line expected beneath its name.
  Reference baseline = subjectNode("baseline:lat", "inference_p99_ms");
  baseline.editProposition()->Observation() = ObservationFacet{"inference_p99_ms", "", "", "", "", "", "< 80", ""};
  // A relationship and a node without a proposition are not part of the envelope; a repeat
  // of the baseline is listed once.
  fixture.composition.Context.HealthyEnvelope =
      fixture.stage({baseline, labelled("relationship", "r", "compared"), labelled("node", "bare", "bare"), baseline});
  fixture.composition.Context.ReflexSafety = fixture.stage({withParameters("s", kSafety)});
  // The three parts are joined in rendering order: outcomes, then the healthy envelope, then
  // reflex safety, with a connector before each of the last two.
  const std::string want =
      kAwareness +
      lines({ind(4, "outcomes preserved:"), ind(6, "availability ≥ 99.9%"), ind(6, "inference p99 ≤ 80ms"),
             ind(6, "embedding p99 ≤ 40ms"), ind(6, "GPU utilization ≥ 55%"), ind(6, "GPU ROI ≥ 1.4"),
             ind(6, "cost/request ≤ $0.0008"), ind(6, "checkpoint restore ≤ 90s"),
             ind(6, "continuity make before break")}) +
      kDown + lines({ind(4, "authored healthy execution"), ind(6, "inference_p99_ms"), ind(8, "healthy: < 80")}) +
      kDown + lines({ind(4, "Reflex Safety"), ind(6, "require fresh evidence: true"), ind(6, "max evaluation lag: 15s")});
  // One expected text for three lenses shows that the awareness block does not vary its wording by
  // kind.
  for (TraversalKind lens : {TraversalKind::Evidence, TraversalKind::Drift, TraversalKind::Reflex}) {
    fixture.composition.Kind = lens;
    EXPECT_EQ(fixture.context(), want) << projection::traversalKindName(lens);
  }
}

TEST(FocusedAwarenessContext, WrittenForAnyOneOfItsSources) {
  // Only a reflex safety stage: no outcomes line.
  Fixture safety(TraversalKind::Drift, {subjectNode("n", "x")});
  safety.composition.Context.ReflexSafety = safety.stage({withParameters("s", kSafety)});
  EXPECT_EQ(safety.context(), kAwareness + kDown +
                                  lines({ind(4, "Reflex Safety"), ind(6, "require fresh evidence: true"),
                                         ind(6, "max evaluation lag: 15s")}));
  // An objective facet with only blank fields still writes its heading line.
  Fixture blank(TraversalKind::Drift, {carrying("o", [](Proposition& p) { p.Objective() = ObjectiveFacet{}; })});
  EXPECT_EQ(blank.context(), kAwareness + lines({ind(4, "outcomes preserved:")}));
  // A healthy envelope stage without a node proposition writes the heading and nothing else.
  Fixture envelope(TraversalKind::Reflex, {subjectNode("n", "x")});
  envelope.composition.Context.HealthyEnvelope = envelope.stage({labelled("node", "bare", "bare")});
  EXPECT_EQ(envelope.context(), kAwareness);
  // With neither a facet nor a context stage, even the heading must be missing.
  Fixture none(TraversalKind::Evidence, {subjectNode("n", "x")});
  EXPECT_EQ(none.context(), "");
}

// Each row gives the references of one stage and the full text expected from it. The rows cover
// merging after trimming, entries kept apart by their values, lists shown when the single value is
// blank, and control characters being escaped.
TEST(FocusedReflexSafetyContext, CollectsEachDistinctParameter) {
  struct Case {
    const char* name;
    std::vector<Reference> references;
    std::string want;
  };
  // The connector belongs to the expected title because the renderer writes both together or
  // neither.
  const std::string title = kDown + lines({ind(4, "Reflex Safety")});
  Reference relationship = withParameters("r", {{"ignored", "yes", {}}});
  // This reference keeps its proposition and parameter, so its kind is the sole reason it is left
  // out.
  relationship.setKind("relationship");
  // In the second row "lag: 15s" is expected twice: one entry has value "15s" and another has an
  // empty value with the list {"15s"}. They are distinct parameters that happen to print alike.
  const Case cases[] = {
      {"same key, value and values on two references",
       {withParameters("a", {{"stop_on_oscillation", "true", {}}}),
        withParameters("b", {{" stop_on_oscillation ", " true", {}}})},
       title + lines({ind(6, "stop on oscillation: true")})},
      {"same key, other values",
       {withParameters("a", {{"lag", "15s", {}}, {"lag", "30s", {}}, {"lag", "", {"15s"}}})},
       title + lines({ind(6, "lag: 15s"), ind(6, "lag: 30s"), ind(6, "lag: 15s")})},
      {"values joined, display value",
       {withParameters("a", {{"safety.target_profiles", " ", {"h100", "l40s"}},
                             {"continuity", "make_before_break", {}}})},
       title + lines({ind(6, "target profiles: h100 · l40s"), ind(6, "continuity: make before break")})},
      {"key without value writes the title only", {withParameters("a", {{"freeze", " ", {}}})}, title},
      {"blank key, relationship and no proposition collect nothing",
       {withParameters("a", {{"  ", "true", {}}}), relationship, labelled("node", "n", "n")},
       ""},
      {"escaped value", {withParameters("a", {{"lag", "1\x1b[2Js", {}}})},
       title + lines({ind(6, "lag: 1\\x1b[2Js")})},
  };
  // Calls the writer on a local stage, without a model or composition, since the function needs
  // nothing else.
  for (const Case& c : cases) {
    Stage stage;
    stage.References = c.references;
    std::string text;
    renderFocusedReflexSafetyContext(text, &stage);
    EXPECT_EQ(text, c.want) << c.name;
  }
  // A null stage must be accepted, because the blocks pass their context slots on unchecked.
  std::string none;
  renderFocusedReflexSafetyContext(none, nullptr);
  EXPECT_EQ(none, "");
}

TEST(FocusedWorkloadContext, WritesIdentityEnvelopeFabricAndLocality) {
  RealizationFacet realization;
  // CPU and GPU count feed the envelope line, "8 CPU · 1 GPU", while the three network fields feed
  // the fabric line, "ens5 → mlx5_0 → lossless".
  realization.CPU = "8";
  realization.GPUCount = "1";
  realization.NICName = "ens5";
  realization.RoCEInterface = "mlx5_0";
  realization.RoCEMode = "lossless";
  NetworkPolicyFacet network;
  network.Locality = "sea1";
  network.PrimarySubnet = "10.0.0.0/24";
  network.DefaultEgress = " deny ";
  // The facets sit on three separate references, so the lookups have to search the stage rather
  // than read one proposition.
  Fixture fixture(
      TraversalKind::Workload,
      {carrying("v", [](Proposition& p) { p.Identity() = IdentityFacet{"svc", " ", "trust", "lineage/v1", ""}; }),
       carrying("g", [&](Proposition& p) { p.Resource() = ResourceFacet{"gpu", "g", {}, realization, {}}; }),
       carrying("n", [&](Proposition& p) { p.Resource() = ResourceFacet{"network", "n", {}, {}, network}; })});
  // The blank namespace is dropped from the identity line, and the lineage does not appear,
  // because this block shows service, namespace and trust domain only.
  EXPECT_EQ(fixture.context(),
            kWorkload + lines({ind(4, "execution identity: svc · trust"),
                               ind(4, "shared execution envelope: 8 CPU · 1 GPU"),
                               ind(4, "execution fabric: ens5 → mlx5_0 → lossless"),
                               ind(4, "execution locality: sea1 · 10.0.0.0/24"),
                               ind(4, "network boundary: default egress deny")}));
  // One facet is enough, and the lines of the two absent facets are left out without a gap.
  Fixture identityOnly(TraversalKind::Workload,
                       {carrying("v", [](Proposition& p) { p.Identity() = IdentityFacet{"svc", "", "", "", ""}; })});
  EXPECT_EQ(identityOnly.context(), kWorkload + lines({ind(4, "execution identity: svc")}));
  // A present but blank identity opens the block yet yields no line, in contrast to the next
  // fixture, which has no facet and gives no text.
  Fixture blankIdentity(TraversalKind::Workload,
                        {carrying("v", [](Proposition& p) { p.Identity() = IdentityFacet{}; })});
  EXPECT_EQ(blankIdentity.context(), kWorkload);
  Fixture none(TraversalKind::Workload, {subjectNode("n", "x")});
  EXPECT_EQ(none.context(), "");
}

TEST(FocusedContinuityContext, ContinuityLensWritesFactsAndItsFourStages) {
  ObjectiveFacet objective;
  objective.ContinuityMode = "make_before_break";
  objective.CheckpointRestore = "90s";
  Fixture fixture(TraversalKind::Continuity,
                  {carrying("o", [&](Proposition& p) { p.Objective() = objective; }),
                   carrying("v", [](Proposition& p) {
                     p.Identity() = IdentityFacet{"svc", "ns", "", "lineage/v1", ""};
                   })});
  FocusedExecutionContext& context = fixture.composition.Context;
  // Out of order on purpose: the sections keep their fixed order. A stage holding only a
  // relationship and a blank reference writes nothing.
  context.ContinuedLife = fixture.stage({labelled("transition", "t", "current → candidate")});
  context.Acceptance = fixture.stage({labelled("relationship", "r", "accepts"), labelled("node", "x", " ")});
  // Both references share the id "ready", so the second is taken as a repeat and its label "again"
  // must not show up.
  context.ReadinessContinuity = fixture.stage({labelled("node", "ready", "ready"), labelled("node", "ready", "again")});
  context.RecoveryHold = fixture.stage({labelled("transition", "hold", "degraded hold")});
  // The acceptance boundary is missing from the expected text altogether: its stage has no
  // reference left after filtering, so neither title nor connector is written.
  EXPECT_EQ(fixture.context(),
            kContinuity +
                lines({ind(4, "continuity: make before break"), ind(4, "checkpoint restore: ≤ 90s"),
                       ind(4, "stable execution identity: svc · ns · lineage/v1")}) +
                kDown + lines({ind(4, "readiness + continuity"), ind(6, "ready")}) + kDown +
                lines({ind(4, "bounded failure consequence"), ind(6, "degraded hold")}) + kDown +
                lines({ind(4, "continued Vorn life"), ind(6, "current → candidate")}));
}

// The two stages open the block, but their contents must not be printed; the expected text is the
// recovery heading alone.
TEST(FocusedContinuityContext, RecoveryLensTakesItsOwnWordingAndNoStages) {
  Fixture fixture(TraversalKind::Recovery, {subjectNode("n", "x")});
  fixture.composition.Context.ReadinessContinuity = fixture.stage({labelled("node", "ready", "ready")});
  fixture.composition.Context.Acceptance = fixture.stage({labelled("node", "accept", "accept")});
  EXPECT_EQ(fixture.context(), kRecovery);
  Fixture none(TraversalKind::Recovery, {subjectNode("n", "x")});
  EXPECT_EQ(none.context(), "");
  // The continuity lens with a blank identity gives the heading alone, so the presence rule holds
  // for this block as well.
  Fixture identity(TraversalKind::Continuity, {carrying("v", [](Proposition& p) { p.Identity() = IdentityFacet{}; })});
  EXPECT_EQ(identity.context(), kContinuity);
}

TEST(FocusedEconomicsContext, NeedsAnObjectiveFacet) {
  ObjectiveFacet objective;
  objective.InferenceP99 = "80ms";
  objective.MinimumGPUUtilization = "55%";
  objective.ContinuityMode = "snapshot_and_restore";
  // Set to show what the block leaves out: the GPU ROI bound belongs to the awareness outcomes and
  // has no line in the expected text here.
  objective.MinimumGPURoi = "1.4";
  Fixture fixture(TraversalKind::Economics, {carrying("o", [&](Proposition& p) { p.Objective() = objective; })});
  fixture.composition.Context.ReflexSafety = fixture.stage({withParameters("s", {{"stop_on_oscillation", "true", {}}})});
  EXPECT_EQ(fixture.context(), kEconomics +
                                   lines({ind(4, "inference p99: ≤ 80ms"), ind(4, "GPU utilization: ≥ 55%"),
                                          ind(4, "continuity: snapshot and restore")}) +
                                   kDown + lines({ind(4, "Reflex Safety"), ind(6, "stop on oscillation: true")}));
  // Same safety stage but no objective facet. The awareness lenses would still write a block from
  // this, whereas the economics lens writes nothing.
  Fixture without(TraversalKind::Economics, {subjectNode("n", "x")});
  without.composition.Context.ReflexSafety = without.stage({withParameters("s", {{"stop_on_oscillation", "true", {}}})});
  EXPECT_EQ(without.context(), "");
}

TEST(FocusedRecoveryExecutionPath, WritesTheRecoveryHoldTransitions) {
  // No carriers are needed, since the function under test reads the composition and never the
  // model; the fixture serves as the owner of the stage.
  Fixture fixture(TraversalKind::Recovery, {});
  FocusedExecutionPath relationshipEntrance;
  relationshipEntrance.Entrance = labelled("relationship", "r", "not a node");
  FocusedExecutionPath blankEntrance;
  blankEntrance.Entrance = labelled("node", "n", " ");
  FocusedExecutionPath entrance;
  entrance.Entrance = subjectNode("hold", " degraded hold ");
  FocusedExecutionPath later;
  later.Entrance = subjectNode("later", "later");
  // The order matters: the first entry is rejected for its kind, the second for its blank text,
  // the third is written as "degraded hold", and the fourth is never reached.
  fixture.composition.Paths = {relationshipEntrance, blankEntrance, entrance, later};
  // The node is filtered out by kind, and the second "t1" is dropped as a repeat of the first,
  // leaving "rollback" and "cut back" in their given order.
  fixture.composition.Context.RecoveryHold =
      fixture.stage({labelled("node", "hold", "degraded hold"), labelled("transition", "t1", "rollback"),
                     labelled("transition", "t2", "cut back"), labelled("transition", "t1", "rollback again")});
  std::string text;
  EXPECT_TRUE(renderFocusedRecoveryExecutionPath(text, fixture.composition));
  EXPECT_EQ(text, lines({"", ind(2, "degraded hold")}) + kDown +
                      lines({ind(4, "bounded failure consequence"), ind(6, "rollback"), ind(6, "cut back")}) + kDown +
                      lines({ind(4, "continued Vorn execution")}));

  // Without a node entrance that has a display text the entrance line is left out.
  fixture.composition.Paths = {relationshipEntrance, blankEntrance};
  std::string noEntrance;
  EXPECT_TRUE(renderFocusedRecoveryExecutionPath(noEntrance, fixture.composition));
  EXPECT_EQ(noEntrance, kDown + lines({ind(4, "bounded failure consequence"), ind(6, "rollback"), ind(6, "cut back")}) +
                            kDown + lines({ind(4, "continued Vorn execution")}));
}

TEST(FocusedRecoveryExecutionPath, WritesNothingWithoutTransitions) {
  Fixture fixture(TraversalKind::Recovery, {});
  std::string text;
  // The first call has no recovery hold stage at all; the second has one without a transition.
  // Both share one string, so the final check covers writes from either call.
  EXPECT_FALSE(renderFocusedRecoveryExecutionPath(text, fixture.composition));
  fixture.composition.Context.RecoveryHold = fixture.stage({labelled("node", "hold", "degraded hold")});
  EXPECT_FALSE(renderFocusedRecoveryExecutionPath(text, fixture.composition));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace vorn::presentation
