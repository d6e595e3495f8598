#include "presentation/focused/focused_composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/focused/focused_economic_walk.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/pipeline_test_support.h"
#include "presentation/render_input.h"

namespace vorn::presentation {
namespace {

using projection::TraversalKind;
using projection::TraversalStageKind;

const TraversalKind kLenses[] = {
    TraversalKind::Objective,   TraversalKind::Workload,   TraversalKind::Evidence, TraversalKind::Drift,
    TraversalKind::Reflex,      TraversalKind::Continuity, TraversalKind::Recovery, TraversalKind::Resources,
    TraversalKind::Policy,      TraversalKind::Economics,  TraversalKind::Security, TraversalKind::Proof,
    TraversalKind::Diagnostics,
};

Model modelOf(TraversalKind kind, std::vector<TraversalStageKind> stages) {
  Model model;
  model.Traversal.Kind = kind;
  for (TraversalStageKind stageKind : stages) {
    Stage stage;
    stage.Kind = stageKind;
    model.Stages.push_back(stage);
  }
  return model;
}

TEST(FocusedPerspectiveSpec, EveryLensHasItsRecord) {
  struct Case {
    std::string kind;
    std::string entrance;
    std::string boundary;
  };
  const Case cases[] = {
      {"objective", "Enter Vorn life through the outcomes execution must preserve.",
       "Objectives are authored execution outcomes, not placement instructions, scheduler preferences, or "
       "configuration."},
      {"workload", "Enter Vorn life through workload execution surfaces preserved by the Vorn.",
       "Workloads are execution surfaces inside Vorn life, not deployments, pods, jobs, or an independent workload "
       "lifecycle."},
      {"evidence",
       "Enter Vorn life through the execution truth used to determine whether authored outcomes remain preserved.",
       "Evidence is part of execution reasoning, not a monitoring dashboard, alert stream, or telemetry inventory."},
      {"drift", "Enter Vorn life through meaningful named departures from healthy execution.",
       "Drift is execution meaning derived from authoritative truth, not an alert, event list, or monitoring "
       "threshold catalogue."},
      {"reflex", "Enter Vorn life through authored autonomous execution behavior.",
       "A Reflex is authored execution behavior, not a policy rule, reconciliation controller, scheduler action, or "
       "automation script."},
      {"continuity", "Enter Vorn life through what must remain preserved while realization changes.",
       "Continuity is preservation of authored execution through change, not replica count, failover "
       "configuration, or deployment availability."},
      {"recovery", "Enter Vorn life through canonical consequences of failed or uncertain execution change.",
       "Recovery is a lifecycle consequence of execution failure or uncertainty, not a fourth Reflex response class "
       "or a separate recovery controller."},
      {"resources", "Enter Vorn life through the realization surfaces execution is authorized to inhabit and preserve.",
       "Resources are execution realization surfaces, not allocations, node inventory, placement output, or "
       "scheduler-owned capacity."},
      {"policy", "Enter Vorn life through authored relationships that bound realizable execution and permitted change.",
       "Policy constrains execution relationships; it is not a policy engine, scheduler, admission controller, or "
       "second execution authority."},
      {"economics", "Enter Vorn life through economic execution outcomes, evidence, and objective-bounded adaptation.",
       "Economics participates in execution preservation; it is not FinOps reporting, a cost dashboard, or an "
       "independent placement authority."},
      {"security",
       "Enter Vorn life through identity, trust, reachability, and protection relationships that must survive "
       "execution change.",
       "Security is bound to living execution identity and relationships, not an ACL dump, firewall configuration, "
       "or external security controller."},
      {"proof", "Enter Vorn life through what the accepted execution model can authoritatively establish and claim.",
       "Proof is evidence-backed execution authority, not a status report, compliance checklist, or presentation "
       "claim manufactured by the renderer."},
      {"diagnostics",
       "Enter Vorn life through canonical unresolved, contradictory, bounded, or informational execution truth.",
       "Diagnostics explain accepted execution truth; they are not logs, alerts, guessed root causes, or a "
       "troubleshooting control plane."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FocusedPerspectiveSpec perspective = focusedPerspectiveSpec(c.kind);
    std::string title;
    for (char ch : c.kind) title += static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(perspective.Kind, c.kind);
    EXPECT_EQ(perspective.Title, title);
    EXPECT_EQ(perspective.AtAGlanceTitle, title + " AT A GLANCE");
    EXPECT_EQ(perspective.EntranceMeaning, c.entrance);
    EXPECT_EQ(perspective.MentalModelBoundary, c.boundary);
    EXPECT_TRUE(isFocusedLens(c.kind));
  }
  EXPECT_EQ(driftPerspectiveSpec().Title, "DRIFT");
  EXPECT_EQ(economicsPerspectiveSpec().Kind, "economics");
  for (const char* word : {"Drift", " drift", "life", "semantic", "adaptation", ""}) {
    EXPECT_FALSE(isFocusedLens(word)) << word;
    EXPECT_TRUE(focusedPerspectiveSpec(word).Title.empty()) << word;
  }
}

TEST(BuildFocusedComposition, Errors) {
  EXPECT_EQ(BuildFocusedComposition(nullptr).error().message(), "presentation focused composition: model is nil");
  for (TraversalKind kind : {TraversalKind::Life, TraversalKind::Semantic, TraversalKind::Relationships,
                             TraversalKind::Lifecycle, TraversalKind::Adaptation}) {
    Model model = modelOf(kind, {TraversalStageKind::AuthoredIntent});
    EXPECT_EQ(BuildFocusedComposition(&model).error().message(), "presentation focused composition: traversal kind \"" +
                                                                     std::string(projection::traversalKindName(kind)) +
                                                                     "\" is not focused");
  }
  for (TraversalKind kind : kLenses) {
    if (kind == TraversalKind::Diagnostics) continue;
    Model model = modelOf(kind, {});
    EXPECT_EQ(BuildFocusedComposition(&model).error().message(), "presentation focused composition: traversal \"" +
                                                                     std::string(projection::traversalKindName(kind)) +
                                                                     "\" has no authoritative entrance");
  }
}

// Without diagnostic conditions the diagnostics plan has no stage: the lens still has its view.
TEST(BuildFocusedComposition, DiagnosticsWithoutStagesHasNoEntrance) {
  Model model = modelOf(TraversalKind::Diagnostics, {});
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok()) << composition.error().message();
  EXPECT_EQ(composition->Kind, "diagnostics");
  EXPECT_EQ(composition->Entrance, nullptr);
  EXPECT_TRUE(composition->Stages.empty());
  EXPECT_TRUE(composition->Paths.empty());
}

TEST(BuildFocusedComposition, EntranceStagesAndContextSlots) {
  using K = TraversalStageKind;
  struct Case {
    std::string name;
    TraversalKind lens;
    std::vector<K> stages;
    // Expected stage index of each slot, -1 for absent: healthy envelope, reflex safety,
    // readiness continuity, acceptance, recovery hold, continued life.
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"entrance only", TraversalKind::Drift, {K::Drift}, {-1, -1, -1, -1, -1, -1}},
      {"recovery entrance is not the recovery slot",
       TraversalKind::Recovery,
       {K::RecoveryHold, K::Acceptance, K::RecoveryHold, K::ContinuedLife},
       {-1, -1, -1, 1, 2, 3}},
      {"continuity entrance leaves its slot absent",
       TraversalKind::Continuity,
       {K::ReadinessContinuity, K::HealthyEnvelope, K::ReflexSafety},
       {1, 2, -1, -1, -1, -1}},
      {"the later of two stages of one kind wins",
       TraversalKind::Objective,
       {K::Objectives, K::HealthyEnvelope, K::Drift, K::HealthyEnvelope, K::ReadinessContinuity},
       {3, -1, 4, -1, -1, -1}},
      {"authored intent entrance of a lens without entrance nodes",
       TraversalKind::Security,
       {K::AuthoredIntent, K::Acceptance, K::ContinuedLife, K::Acceptance},
       {-1, -1, -1, 3, -1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = modelOf(c.lens, c.stages);
    base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
    ASSERT_TRUE(composition.ok()) << composition.error().message();
    EXPECT_EQ(composition->Kind, projection::traversalKindName(c.lens));
    EXPECT_EQ(composition->Entrance, &model.Stages[0]);
    ASSERT_EQ(composition->Stages.size(), model.Stages.size());
    for (size_t i = 0; i < model.Stages.size(); ++i) EXPECT_EQ(composition->Stages[i], &model.Stages[i]);
    const FocusedExecutionContext& context = composition->Context;
    const Stage* slots[] = {context.HealthyEnvelope, context.ReflexSafety, context.ReadinessContinuity,
                            context.Acceptance,      context.RecoveryHold, context.ContinuedLife};
    for (size_t i = 0; i < 6; ++i) {
      const Stage* want = c.slots[i] < 0 ? nullptr : &model.Stages[static_cast<size_t>(c.slots[i])];
      EXPECT_EQ(slots[i], want) << "slot " << i;
    }
  }
}

TEST(BuildFocusedComposition, ProofAndDiagnosticsBuildNoPaths) {
  for (TraversalKind kind : {TraversalKind::Proof, TraversalKind::Diagnostics}) {
    Model model = modelOf(kind, {kind == TraversalKind::Proof ? TraversalStageKind::ProofRelationships
                                                              : TraversalStageKind::Diagnostics});
    Reference node;
    node.setKind("node");
    node.setCanonicalID("vorn:a");
    node.setStructure(CanonicalStructure{});
    node.editStructure()->Kind = "vorn";
    model.Stages[0].References.push_back(node);
    base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
    ASSERT_TRUE(composition.ok());
    EXPECT_EQ(composition->Entrance, &model.Stages[0]);
    EXPECT_TRUE(composition->Paths.empty());
  }
  // The recovery lens over the same stage starts a path at the node.
  Model model = modelOf(TraversalKind::Recovery, {TraversalStageKind::AuthoredIntent});
  Reference node;
  node.setKind("node");
  node.setCanonicalID("vorn:a");
  node.setStructure(CanonicalStructure{});
  node.editStructure()->Kind = "vorn";
  model.Stages[0].References.push_back(node);
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok());
  ASSERT_EQ(composition->Paths.size(), 1u);
  EXPECT_EQ(composition->Paths[0].Entrance, node);
}

TEST(BuildFocusedComposition, KeepsTheSelectorAsHeld) {
  Model model = modelOf(TraversalKind::Workload, {TraversalStageKind::ExecutionSurfaces});
  model.Traversal.Selector = " Inference Engine ";
  base::Result<FocusedComposition> composition = BuildFocusedComposition(&model);
  ASSERT_TRUE(composition.ok());
  EXPECT_EQ(composition->Selector, " Inference Engine ");
  EXPECT_EQ(composition->Spec.Title, "WORKLOAD");
}

// The composition of an example contract seen through a lens: the entrance is the plan's first
// stage, and every path starts at a node of that stage of the lens's kind.
TEST(BuildFocusedComposition, ExampleContracts) {
  struct Case {
    std::string lens;
    std::string entranceNodeKind;  // empty: every kind
    TraversalStageKind entranceStage;
  };
  const Case cases[] = {
      {"drift", "drift", TraversalStageKind::Drift},
      {"reflex", "reflex", TraversalStageKind::ReflexBehavior},
      {"evidence", "observable", TraversalStageKind::ExecutionAwareness},
      {"objective", "objective", TraversalStageKind::Objectives},
      {"economics", "objective", TraversalStageKind::Economics},
      {"recovery", "", TraversalStageKind::RecoveryHold},
  };
  for (const char* path : {"examples/gpu-fabric.vorn", "examples/edge-inference.vorn"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + " " + c.lens);
      std::unique_ptr<pipeline::LifeResult> life = pipeline_test::expectLifeResult(path, c.lens);
      ASSERT_NE(life, nullptr);
      ASSERT_NE(life->Render.Focused, nullptr);
      const FocusedComposition* composition = life->Render.Focused.get();
      ASSERT_EQ(composition->Entrance, &life->Presentation.Stages[0]);
      if (composition->Entrance->Kind != c.entranceStage) {
        // A lens without entrance nodes enters through the authored intent.
        EXPECT_EQ(composition->Entrance->Kind, TraversalStageKind::AuthoredIntent);
      }
      size_t starts = 0;
      for (const Reference& r : composition->Entrance->References) {
        if (r.Kind() == "node" && r.Structure() &&
            (c.entranceNodeKind.empty() || r.Structure()->Kind == c.entranceNodeKind)) {
          ++starts;
        }
      }
      ASSERT_EQ(composition->Paths.size(), starts);
      size_t next = 0;
      for (const Reference& r : composition->Entrance->References) {
        if (next < starts && composition->Paths[next].Entrance == r) ++next;
      }
      EXPECT_EQ(next, starts) << "paths follow the entrance stage's order";
    }
  }
}

// Every lens over the examples: the render input carries the composition, the paths are the
// same on a second build, and the economic walk reaches only indexed nodes, breadth first.
TEST(BuildFocusedComposition, EveryLensOfTheExamples) {
  const char* lenses[] = {"objective", "workload", "evidence",  "drift",    "reflex", "continuity", "recovery",
                          "resources", "policy",   "economics", "security", "proof",  "diagnostics"};
  for (const char* path : {"examples/gpu-fabric.vorn", "examples/edge-inference.vorn"}) {
    for (const char* lens : lenses) {
      SCOPED_TRACE(std::string(path) + " " + lens);
      std::unique_ptr<pipeline::LifeResult> life = pipeline_test::expectLifeResult(path, lens);
      ASSERT_NE(life, nullptr);
      ASSERT_NE(life->Render.Focused, nullptr);
      base::Result<FocusedComposition> again = BuildFocusedComposition(&life->Presentation);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(life->Render.Focused->Paths, again->Paths);

      std::vector<std::string> seeds;
      for (const FocusedExecutionPath& p : again->Paths) {
        std::string id(base::trimSpace(p.Entrance.CanonicalID()));
        if (!id.empty() && std::find(seeds.begin(), seeds.end(), id) == seeds.end()) seeds.push_back(id);
      }
      std::vector<const Reference*> relationships = focusedCanonicalRelationships(*again);
      FocusedReferenceIndex index = focusedCompositionReferenceIndex(*again);
      std::vector<Reference> reached = focusedBoundedEconomicReferences(seeds, relationships, index);
      std::vector<std::string> known = seeds;
      for (const Reference& r : reached) {
        std::string id(base::trimSpace(r.CanonicalID()));
        ASSERT_EQ(index.count(id), 1u) << id;
        EXPECT_EQ(r, *index.at(id));
        EXPECT_EQ(std::find(known.begin(), known.end(), id), known.end()) << "reached twice or a seed: " << id;
        bool fromKnown = false;
        for (const Reference* rel : relationships) {
          const CanonicalStructure& s = *rel->Structure();
          if (base::trimSpace(s.ToCanonicalID) == id &&
              std::find(known.begin(), known.end(), s.FromCanonicalID) != known.end()) {
            fromKnown = true;
          }
        }
        EXPECT_TRUE(fromKnown) << id;
        known.push_back(id);
      }
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
