/*
 * Checks the mapping from traversal kinds to render kinds against a table, one row per kind.
 */
#include "presentation/model/render_input.h"

#include <gtest/gtest.h>

namespace vorn::presentation {
namespace {

using projection::TraversalKind;

TEST(RenderInput, RenderKindOfEveryTraversalKind) {
  struct Case {
    TraversalKind kind;
    RenderKind want;
  };
  // Eighteen rows: five kinds keep a renderer of their own and thirteen fall to Focused. A kind
  // added to the mapping needs a row here, since the loop checks only what the table lists.
  const Case cases[] = {
      {TraversalKind::Life, RenderKind::Life},           {TraversalKind::Semantic, RenderKind::Semantic},
      {TraversalKind::Relationships, RenderKind::Relationships}, {TraversalKind::Lifecycle, RenderKind::Lifecycle},
      {TraversalKind::Adaptation, RenderKind::Adaptation}, {TraversalKind::Objective, RenderKind::Focused},
      {TraversalKind::Workload, RenderKind::Focused},    {TraversalKind::Evidence, RenderKind::Focused},
      {TraversalKind::Drift, RenderKind::Focused},       {TraversalKind::Reflex, RenderKind::Focused},
      {TraversalKind::Continuity, RenderKind::Focused},  {TraversalKind::Recovery, RenderKind::Focused},
      {TraversalKind::Resources, RenderKind::Focused},   {TraversalKind::Policy, RenderKind::Focused},
      {TraversalKind::Economics, RenderKind::Focused},   {TraversalKind::Security, RenderKind::Focused},
      {TraversalKind::Proof, RenderKind::Focused},       {TraversalKind::Diagnostics, RenderKind::Focused},
  };
  for (const Case& c : cases) {
    base::Result<RenderKind> kind = renderKindForTraversal(c.kind);
    // Stops the test at an error, because the next line reads the value, which a failed result
    // does not hold.
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(*kind, c.want) << projection::traversalKindName(c.kind);
  }
}

}  // namespace
}  // namespace vorn::presentation
