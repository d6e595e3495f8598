/*
 * Runs example contracts through the pipeline with a lens and checks the focused composition that
 * results. The first test checks where the composition enters the model and that its paths follow
 * the references of the entrance stage in order. The second rebuilds the composition from the same
 * model, compares the paths, and then replays the economic walk from the path entrances, checking
 * each reached node against the relationships and the index. The life result owns the model that
 * the composition points into, so it has to stay alive throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "pipeline/pipeline_test_support.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/focused/focused_economic_walk.h"
#include "presentation/focused/focused_paths.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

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
      std::unique_ptr<pipeline::LifeResult> life = pipeline::testing::expectLifeResult(path, c.lens);
      ASSERT_NE(life, nullptr);
      ASSERT_NE(life->Render.Focused, nullptr);
      const FocusedComposition* composition = life->Render.Focused.get();
      // Compares addresses and not contents: the entrance must be the model's own first stage, not
      // an equal copy of it.
      ASSERT_EQ(composition->Entrance, &life->Presentation.Stages[0]);
      if (composition->Entrance->Kind != c.entranceStage) {
        // A lens without entrance nodes enters through the authored intent.
        EXPECT_EQ(composition->Entrance->Kind, TraversalStageKind::AuthoredIntent);
      }
      // Counts the references that should open a path: nodes with a structure whose kind suits the
      // lens. When none qualify, the composition must have no paths.
      size_t starts = 0;
      for (const Reference& r : composition->Entrance->References) {
        if (r.Kind() == "node" && r.Structure() &&
            (c.entranceNodeKind.empty() || r.Structure()->Kind == c.entranceNodeKind)) {
          ++starts;
        }
      }
      ASSERT_EQ(composition->Paths.size(), starts);
      // Walks the references once and moves on by one path at each match, so `next` reaches the
      // full count only if the paths keep the stage's order. For references A, B, C and paths A,
      // C, B, it matches A and C, never finds B afterwards, and stops at 2 instead of 3. The `next
      // < starts` test keeps the index inside the path list.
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
      std::unique_ptr<pipeline::LifeResult> life = pipeline::testing::expectLifeResult(path, lens);
      ASSERT_NE(life, nullptr);
      ASSERT_NE(life->Render.Focused, nullptr);
      base::Result<FocusedComposition> again = BuildFocusedComposition(&life->Presentation);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(life->Render.Focused->Paths, again->Paths);

      // The walk starts from the entrance identifiers, trimmed, without blanks and without
      // repeats, in path order. Several paths may open at one identifier, which must still seed
      // the walk once.
      std::vector<std::string> seeds;
      for (const FocusedExecutionPath& p : again->Paths) {
        std::string id(base::trimSpace(p.Entrance.CanonicalID()));
        if (!id.empty() && std::find(seeds.begin(), seeds.end(), id) == seeds.end()) seeds.push_back(id);
      }
      std::vector<const Reference*> relationships = focusedCanonicalRelationships(*again);
      FocusedReferenceIndex index = focusedCompositionReferenceIndex(*again);
      std::vector<Reference> reached = focusedBoundedEconomicReferences(seeds, relationships, index);
      // Holds the seeds plus whatever has been reached so far, and grows in the order of the
      // walk's result. Each new identifier is tested against it, which catches both a repeat and a
      // seed returned as a find.
      std::vector<std::string> known = seeds;
      for (const Reference& r : reached) {
        std::string id(base::trimSpace(r.CanonicalID()));
        ASSERT_EQ(index.count(id), 1u) << id;
        EXPECT_EQ(r, *index.at(id));
        EXPECT_EQ(std::find(known.begin(), known.end(), id), known.end()) << "reached twice or a seed: " << id;
        // Some relationship must lead to this node from one already known. With seed A and
        // relationships A to B and B to C, the order B, C passes, but C, B fails because B is not
        // yet known when C is checked.
        bool fromKnown = false;
        for (const Reference* rel : relationships) {
          const CanonicalStructure& s = *rel->Structure();
          if (base::trimSpace(s.ToCanonicalID) == id &&
              std::find(known.begin(), known.end(), s.FromCanonicalID) != known.end()) {
            fromKnown = true;
          }
        }
        EXPECT_TRUE(fromKnown) << id;
        // Added after the checks above; added earlier, the node would be found in `known` and be
        // reported as its own repeat.
        known.push_back(id);
      }
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
