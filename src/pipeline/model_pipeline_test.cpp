/*
 * Builds the presentation model of the example contracts under many lenses and checks the rules
 * that hold under each. For each reference, the test derives the structure, proof, label and
 * proposition again from the projection or the stage and compares them with what the model stored.
 * It also compares addresses, to show that references to the same element share one stored object
 * instead of holding equal copies. A second test follows the first reference of the life model,
 * the carrier, and checks its identifiers and its authored will.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "pipeline/pipeline_test_support.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/carriage.h"
#include "presentation/model/labels.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/model/validation.h"

namespace vorn::presentation {
namespace {

// Every lens over the shipped example contracts: the model keeps its invariants whatever the
// perspective.
TEST(BuildModelPipeline, InvariantsForEveryLens) {
  const char* lenses[] = {"",          "semantic", "relationships", "lifecycle", "adaptation", "objective",
                          "evidence",  "drift",    "reflex",        "continuity", "recovery",  "resources",
                          "policy",    "economics", "security",     "proof",     "diagnostics"};
  // Counts over all contracts and lenses together, because a single model may have no shared
  // proposition; the final check needs at least one in the whole run.
  size_t sharedPropositions = 0;
  for (const char* path : {"examples/edge-inference.vorn", "examples/gpu-fabric.vorn"}) {
    for (const char* lens : lenses) {
      SCOPED_TRACE(std::string(path) + " --lens=" + lens);
      std::unique_ptr<pipeline::LifeStages> stages = pipeline::testing::expectLifeStages(path, lens);
      ASSERT_NE(stages, nullptr);
      const projection::VornExecutionProjection* projected = &stages->Projection;

      const Model& m = stages->Life.Presentation;
      EXPECT_EQ(m.Stages.size(), stages->Traversal.Stages.size());
      // The composition has one member ahead of the stages, so stage i is found at member i + 1:
      // three stages give four members, with stage 0 at index 1.
      EXPECT_EQ(m.Composition.MemberIDs.size(), m.Stages.size() + 1);
      EXPECT_FALSE(m.Vorn.Label.empty());
      // Numbering starts at 1 and runs on across stages. If the first stage has three references,
      // the second stage's first one must be number 4.
      int64_t sequence = 1;
      // Remembers the first reference seen for each pair of kind and canonical identifier. The
      // kind is part of the key so that two kinds with the same identifier are not taken for one
      // element. The map is new for each model, so sharing is checked within one model only.
      std::map<std::pair<std::string, std::string>, const Reference*> firstByElement;
      for (size_t i = 0; i < m.Stages.size(); ++i) {
        const Stage& stage = m.Stages[i];
        EXPECT_EQ(stage.Order, static_cast<int64_t>(i));
        EXPECT_EQ(m.Composition.MemberIDs[i + 1], stage.ID);
        for (const Reference& r : stage.References) {
          EXPECT_EQ(r.Sequence(), sequence++);
          EXPECT_EQ(r.Role(), visualRoleForStage(stage.Kind));
          EXPECT_EQ(r.Emphasis(), emphasisForStage(stage.Kind));
          EXPECT_TRUE(r.Structure().has_value());
          EXPECT_TRUE(r.Proof().has_value());
          EXPECT_FALSE(r.Proof()->Level.empty());
          // Structure and proof badge are made once per element and shared: each must still be
          // the one of the element the reference names.
          base::Result<CanonicalStructure> structure = canonicalStructureForReference(&*projected, r);
          // Stops here on failure, since the next line reads the derived value and a failed result
          // has none.
          ASSERT_TRUE(structure.ok()) << structure.error().message();
          EXPECT_TRUE(r.Structure() == *structure) << r.ID();
          base::Result<projection::Proof> proof = canonicalProofForReference(&*projected, r);
          ASSERT_TRUE(proof.ok()) << proof.error().message();
          EXPECT_TRUE(r.Proof() == presentationProofBadge(proof->Level, proof->Authority)) << r.ID();
          base::Result<std::string> label = canonicalLabelForReference(*projected, r);
          ASSERT_TRUE(label.ok()) << label.error().message();
          EXPECT_EQ(r.Label(), *label) << r.ID();
          // Equal propositions of one element are shared across stages: each must still be the
          // one its own stage makes.
          EXPECT_TRUE(r.Proposition() ==
                      canonicalizeProposition(propositionForReference(stage.Kind, r, nullptr, &m.DriftDomains)))
              << r.ID();
          // `try_emplace` leaves an existing entry alone, so `first` stays on the earliest
          // reference and `added` is false for each later one of the same element.
          auto [first, added] = firstByElement.try_emplace({std::string(r.Kind()), r.CanonicalID().str()}, &r);
          if (!added) {
            // These four checks compare addresses, so equal but separately made copies would fail:
            // structure and proof must be the same object, and the label and identifier must use
            // the same characters in memory.
            EXPECT_EQ(&*first->second->Structure(), &*r.Structure()) << r.ID();
            EXPECT_EQ(&*first->second->Proof(), &*r.Proof()) << r.ID();
            EXPECT_EQ(first->second->Label().data(), r.Label().data()) << r.ID();
            EXPECT_EQ(first->second->CanonicalID().data(), r.CanonicalID().data()) << r.ID();
            // Sharing a proposition is counted, not required, because two stages may make
            // different propositions for one element. Both are tested for presence before their
            // addresses are taken.
            if (r.Proposition().has_value() && first->second->Proposition().has_value() &&
                &*first->second->Proposition() == &*r.Proposition()) {
              ++sharedPropositions;
            }
          }
        }
      }
      EXPECT_TRUE(ValidateCanonicalReferences(&m, &*projected).ok());

      const RenderInput& input = stages->Life.Render;
      EXPECT_EQ(input.Model, &m);
      // Each composition must be present exactly when the render kind calls for it. For a focused
      // input, the life and adaptation pointers must therefore both be null.
      EXPECT_EQ(input.Life != nullptr, input.Kind == RenderKind::Life);
      EXPECT_EQ(input.Adaptation != nullptr, input.Kind == RenderKind::Adaptation);
      EXPECT_EQ(input.Focused != nullptr, input.Kind == RenderKind::Focused);
    }
  }
  EXPECT_GT(sharedPropositions, 0u);
}

// The carrier's facets in the life model come from the flattened manifest.
TEST(BuildModelPipeline, CarrierLeadsAuthoredIntent) {
  std::unique_ptr<pipeline::LifeResult> life = pipeline::testing::expectLifeResult("examples/edge-inference.vorn", "");
  ASSERT_NE(life, nullptr);
  const Model* model = &life->Presentation;
  ASSERT_FALSE(model->Stages.empty());
  const Stage& first = model->Stages[0];
  EXPECT_EQ(first.ID, "stage:0:authored_intent");
  ASSERT_FALSE(first.References.empty());
  // The carrier has index 0 within its stage, as its identifier shows, but sequence number 1,
  // because the sequence counts from one.
  const Reference& carrier = first.References[0];
  EXPECT_EQ(carrier.ID(), "stage:0:authored_intent:reference:0:node");
  EXPECT_EQ(carrier.CanonicalID(), model->Vorn.CanonicalID);
  EXPECT_EQ(carrier.Sequence(), 1);
  EXPECT_EQ(carrier.Role(), "authored_will");
  // Both optional layers are asserted before use, so a missing one ends the test here instead of
  // being dereferenced in the last check.
  ASSERT_TRUE(carrier.Proposition().has_value());
  ASSERT_TRUE(carrier.Proposition()->AuthoredWill().has_value());
  EXPECT_FALSE(carrier.Proposition()->AuthoredWill()->Intent.empty());
}

}  // namespace
}  // namespace vorn::presentation
