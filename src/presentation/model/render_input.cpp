/*
 * Picks the renderer for a traversal kind and gives each render kind its word. Both switches have
 * no default, so the statement after each is reached only by a value that no case lists.
 */
#include "presentation/model/render_input.h"

#include "base/format.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;

}  // namespace

std::string_view renderKindName(RenderKind kind) {
  switch (kind) {
    case RenderKind::Life: return "life";
    case RenderKind::Focused: return "focused";
    case RenderKind::Semantic: return "semantic";
    case RenderKind::Lifecycle: return "lifecycle";
    case RenderKind::Adaptation: return "adaptation";
    case RenderKind::Relationships: return "relationships";
  }
  // A value outside the enumerators gives an empty view instead of running off the end of the
  // function.
  return {};
}

base::Result<RenderKind> renderKindForTraversal(TraversalKind kind) {
  switch (kind) {
    case TraversalKind::Life: return RenderKind::Life;
    case TraversalKind::Semantic: return RenderKind::Semantic;
    case TraversalKind::Relationships: return RenderKind::Relationships;
    case TraversalKind::Lifecycle: return RenderKind::Lifecycle;
    case TraversalKind::Adaptation: return RenderKind::Adaptation;
    // Thirteen lenses share one renderer, so the result alone no longer tells them apart: Drift
    // and Policy both come back as Focused.
    case TraversalKind::Objective:
    case TraversalKind::Workload:
    case TraversalKind::Evidence:
    case TraversalKind::Drift:
    case TraversalKind::Reflex:
    case TraversalKind::Continuity:
    case TraversalKind::Recovery:
    case TraversalKind::Resources:
    case TraversalKind::Policy:
    case TraversalKind::Economics:
    case TraversalKind::Security:
    case TraversalKind::Proof:
    case TraversalKind::Diagnostics:
      return RenderKind::Focused;
  }
  // A kind no case lists becomes an error, not a fallback to some renderer.
  return base::errorf("presentation render: unsupported traversal kind %q", projection::traversalKindName(kind));
}

}  // namespace vorn::presentation
