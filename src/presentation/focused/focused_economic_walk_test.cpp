/*
 * Exercises the node index and the bounded walk on small hand-made graphs. A composition with
 * nothing but stage pointers feeds the index, and the walk then takes that index with a separate
 * list of relationships. Expected results are given in order, because the order of discovery is
 * part of what is checked.
 */
#include "presentation/focused/focused_economic_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_paths.h"
#include "presentation/focused/focused_test_support.h"
#include "presentation/model/model.h"

namespace vorn::presentation {
namespace {

using focused_test::ids;
using focused_test::node;
using focused_test::rel;
using Ids = std::vector<std::string>;

// Only the stage list is filled, since the index reads nothing else. The pointers refer to the
// argument, so the model must outlive the result.
FocusedComposition compositionOf(const Model& m) {
  FocusedComposition composition;
  for (const Stage& stage : m.Stages) composition.Stages.push_back(&stage);
  return composition;
}

TEST(FocusedReferenceIndex, FirstNodeByTrimmedIdentifier) {
  Model m =
      focused_test::model(projection::TraversalKind::Economics,
                          {{node(" a ", "drift", "first"), node("", "x"), node("  ", "x"), rel("a", "derives", "b")},
                           {node("a", "drift", "second"), node("b", "")}});
  FocusedComposition composition = compositionOf(m);
  // A null between the two stages shows that it is skipped and that the stage after it is still
  // read.
  composition.Stages.insert(composition.Stages.begin() + 1, nullptr);
  FocusedReferenceIndex index = focusedCompositionReferenceIndex(composition);
  // Two entries remain from seven references: both blank identifiers and the relationship are
  // dropped, and the second "a" loses to the first.
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at("a")->Label(), "first");
  EXPECT_EQ(index.at("b"), &m.Stages[1].References[1]);
}

TEST(FocusedBoundedEconomicWalk, Walks) {
  // Seeds A and B; one step from A: a1 (derives), a2 (compared_against); one step from B: b1;
  // two steps: a1 -> a11. Reflex r is reached but not expanded.
  Model m = focused_test::model(projection::TraversalKind::Economics,
                                {{node("A", "objective"), node("B", "objective")},
                                 {node("a1", "drift"), node("a2", "baseline"), node("b1", "observable"),
                                  node("a11", "drift"), node("r", " reflex "), node("beyond", "workload"),
                                  node("plain", ""), node("plain2", "drift"), node("acted", "workload")}});
  // Besides the edges that lead on, the list holds ones that must lead nowhere: a cycle back to A,
  // other relationship kinds, a source with a leading space, a capitalised kind, targets without a
  // node and an empty target.
  std::vector<Reference> relationships = {
      rel("A", "derives", "a1"),         rel("B", "indicates_drift", "b1"),
      rel("a1", "triggers", "a11"),      rel("A", "compared_against", " a2 "),
      rel("b1", "triggers", "r"),        rel("r", "derives", "beyond"),
      rel("a11", "derives", "A"),        rel("a2", "derives", "b1"),
      rel("A", "acts_on", "acted"),      rel("A", "preserves", "acted"),
      rel(" A", "derives", "acted"),     rel("A", "Derives", "acted"),
      rel("b1", "derives", "missing"),   rel("a11", "derives", "missing"),
      rel("a11", "derives", ""),         rel("a2", "compared_against", "plain"),
      rel("plain", "derives", "plain2"),
  };
  // The pointers refer to elements of the vector above, which must not grow from here on.
  std::vector<const Reference*> pointers;
  for (const Reference& r : relationships) pointers.push_back(&r);
  FocusedComposition composition = compositionOf(m);
  FocusedReferenceIndex index = focusedCompositionReferenceIndex(composition);

  std::vector<Reference> got = focusedBoundedEconomicReferences({"A", "B"}, pointers, index);
  // A yields a1 and a2 and B yields b1, all before the second step. Then a1 gives a11, a2 gives
  // plain because b1 is already visited, and b1 gives r, which is not expanded. Last, plain gives
  // plain2, so "beyond" never appears.
  EXPECT_EQ(ids(got), (Ids{"a1", "a2", "b1", "a11", "plain", "r", "plain2"}));
  EXPECT_EQ(got[0], m.Stages[1].References[0]);

  EXPECT_TRUE(focusedBoundedEconomicReferences({}, pointers, index).empty());
  // A seed with no outgoing edge gives an empty result, since seeds themselves are not listed.
  EXPECT_TRUE(focusedBoundedEconomicReferences({"acted"}, pointers, index).empty());
  EXPECT_TRUE(focusedBoundedEconomicReferences({"A"}, {}, index).empty());
  // Seeded at a reflex, the walk still expands the seed itself.
  EXPECT_EQ(ids(focusedBoundedEconomicReferences({"r"}, pointers, index)), Ids{"beyond"});
}

}  // namespace
}  // namespace vorn::presentation
