/*
 * Builds the life composition of the example contracts and checks it against the model it came
 * from. The composition's slots point at stages of that model, so the slot checks compare
 * addresses and the life result must outlive them. The lists in its synthesis are then traced back
 * to their source slots through a table of cases, which also says where relationship references
 * are allowed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/pipeline_test_support.h"
#include "presentation/life/life_composition.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

TEST(BuildLifeComposition, ExampleContracts) {
  for (const std::string path : {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<pipeline::LifeResult> life = pipeline::testing::expectLifeResult(path, "");
    ASSERT_NE(life, nullptr);
    const Model& m = life->Presentation;
    auto got = BuildLifeComposition(&m);
    ASSERT_TRUE(got.ok()) << got.error().message();
    const LifeComposition& c = *got;

    // The life road has no execution surfaces; healthy envelope and drift come twice and the
    // later stage of each fills the slot.
    EXPECT_EQ(c.ExecutionSurfaces, nullptr);
    // The loop has no early exit, so each pointer ends on the last stage of its kind. If there is
    // no such stage it stays null, and the slot must be null too.
    const Stage* lastDrift = nullptr;
    const Stage* lastHealthy = nullptr;
    int driftStages = 0;
    for (const Stage& s : m.Stages) {
      if (s.Kind == TraversalStageKind::Drift) {
        lastDrift = &s;
        ++driftStages;
      }
      if (s.Kind == TraversalStageKind::HealthyEnvelope) lastHealthy = &s;
    }
    EXPECT_EQ(c.Drift, lastDrift);
    EXPECT_EQ(c.HealthyEnvelope, lastHealthy);
    // When drift occurs twice, the slot holds the later stage, and that one must carry no
    // relationship references.
    if (driftStages == 2) {
      for (const Reference& r : c.Drift->References) EXPECT_NE(r.Kind(), kReferenceKindRelationship);
    }

    // Every list holds propositional copies of its slot's references, each identifier once.
    const LifeSynthesis& s = *c.Synthesis;
    // `from` names the stages a list may draw on; an entry may be null when the slot is unfilled,
    // as with the execution surfaces here. `responses` marks the lists that may contain
    // relationships.
    struct Case {
      std::string name;
      const LifeMomentList* list;
      std::vector<const Stage*> from;
      bool responses;
    };
    const Case cases[] = {
        {"AuthoredWill", &s.AuthoredWill, {c.AuthoredIntent}, false},
        {"Objectives", &s.Objectives, {c.Objectives}, false},
        {"Workloads", &s.Workloads, {c.WorkloadLifecycle, c.ExecutionSurfaces}, false},
        {"Evidence", &s.Evidence, {c.Evidence}, false},
        {"Drift", &s.Drift, {c.Drift}, false},
        {"ScopedResponses", &s.ScopedResponses, {c.ReflexBehavior}, true},
        {"MovementResponses", &s.MovementResponses, {c.ReflexBehavior}, true},
        {"DecayResponses", &s.DecayResponses, {c.ReflexBehavior}, true},
        {"OperationalPermission", &s.OperationalPermission, {c.Operations, c.OperationalBounds}, false},
        {"ContinuedLife", &s.ContinuedLife, {c.ContinuedLife}, false},
    };
    for (const Case& tc : cases) {
      SCOPED_TRACE(tc.name);
      std::vector<std::string> seen;
      for (const Reference& r : *tc.list) {
        ASSERT_TRUE(r.Proposition().has_value());
        if (!tc.responses) {
          EXPECT_NE(r.Kind(), kReferenceKindRelationship);
        }
        // References without an identifier skip the duplicate check, so several of them may stand
        // in one list.
        if (!r.CanonicalID().empty()) {
          EXPECT_EQ(std::count(seen.begin(), seen.end(), r.CanonicalID()), 0) << r.CanonicalID();
          seen.push_back(r.CanonicalID().str());
        }
        // The list holds copies, so the source is found by value, not by address. One match in any
        // of the allowed stages is enough.
        bool found = false;
        for (const Stage* st : tc.from) {
          if (st == nullptr) continue;
          for (const Reference& orig : st->References) found = found || orig == r;
        }
        EXPECT_TRUE(found) << r.CanonicalID();
      }
    }
    // The loop above passes without checking anything when a list is empty, so these lines demand
    // content where the examples must provide it.
    EXPECT_FALSE(s.AuthoredWill.empty());
    EXPECT_FALSE(s.Workloads.empty());
    EXPECT_FALSE(c.Narrative->Preservation.Moments.empty());
  }
}

}  // namespace
}  // namespace vorn::presentation
