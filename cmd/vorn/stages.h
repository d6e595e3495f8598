#ifndef VORN_CMD_VORN_STAGES_H_
#define VORN_CMD_VORN_STAGES_H_

// The pipeline stages the life command drives, one seam each. A stage that has not landed
// yet answers with "<stage> is not built yet", so the shell's error path runs end to end;
// each seam is replaced by the real call (and its product type by the real one) as the
// stage arrives.

#include <memory>
#include <string>

#include "base/result.h"
#include "dsl/compile.h"
#include "projection/projection.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"
#include "projection/traversal_plan.h"
#include "projection/traversal_request.h"

namespace vorn::app::stage {

/// The compiled contract (manifest, reflex program, lifecycle semantics).
using CompileResult = dsl::CompileResult;
/// The compiled manifest.
using Manifest = manifest::Manifest;
/// The compiled reflex program.
using ReflexProgram = reflexspec::Program;
/// The Vorn's compiled lifecycle semantics.
using VornLifecycle = decltype(dsl::CompileResult::Vorn);
/// The accepted execution projection.
using VornExecutionProjection = projection::VornExecutionProjection;
/// The traversal of one perspective.
using TraversalPlan = projection::TraversalPlan;
/// The presentation model of one perspective.
using Model = presentation::Model;
/// What the renderers receive; `Kind` is the render kind ("life", "focused", "semantic", ...).
using RenderInput = presentation::RenderInput;

/// Reads and compiles one contract; null without an error means the compile returned nothing.
base::Result<std::unique_ptr<CompileResult>> CompileFile(const std::string& path);
/// The compiled manifest; null when the compile left it out.
const Manifest* compiledManifest(const CompileResult& compiled);
/// The compiled reflex program; null when the compile left it out.
const ReflexProgram* compiledReflexProgram(const CompileResult& compiled);
/// The compiled Vorn lifecycle semantics; null when the compile left them out.
const VornLifecycle* compiledVornLifecycle(const CompileResult& compiled);

/// Builds the accepted execution projection.
base::Result<std::unique_ptr<VornExecutionProjection>> BuildVornExecutionProjection(
    const Manifest& manifest, const ReflexProgram& program, const VornLifecycle& lifecycle);
/// Plans the traversal of the requested perspective.
/// The planner re-runs the acceptance audit, which rewrites the projection's audit diagnostics.
base::Result<std::unique_ptr<TraversalPlan>> BuildTraversalPlan(
    VornExecutionProjection& projection, const projection::TraversalRequest& request);
/// Builds the presentation model of the plan.
base::Result<std::unique_ptr<Model>> BuildModel(const VornExecutionProjection& projection,
                                               const TraversalPlan& plan);
/// Wraps the model, with the composition its kind needs, for the renderers.
base::Result<std::unique_ptr<RenderInput>> NewRenderInput(const Model& model);

/// The whole life's plain text.
base::Result<std::string> RenderLifeText(const RenderInput& input);
/// A focused perspective's plain text.
base::Result<std::string> RenderFocusedText(const RenderInput& input);
/// The semantic perspective's plain text.
base::Result<std::string> RenderSemanticText(const RenderInput& input);
/// The lifecycle perspective's plain text.
base::Result<std::string> RenderLifecycleText(const RenderInput& input);
/// The adaptation perspective's plain text.
base::Result<std::string> RenderAdaptationText(const RenderInput& input);
/// The relationships perspective's plain text.
base::Result<std::string> RenderRelationshipsText(const RenderInput& input);

/// The plain text of the render kind's own renderer; empty for a kind that has none.
base::Result<std::string> RenderText(const RenderInput& input);

/// Restyles accepted text for a 24-bit colour terminal; never fails.
std::string RenderRichTerminal(const std::string& text, bool passThrough, int width);
/// The SVG drawing of the life or a primary perspective.
base::Result<std::string> RenderLifeSVG(const RenderInput& input);
/// The self-contained HTML page around the drawing.
base::Result<std::string> RenderLifeHTML(const RenderInput& input);
/// The motion page around the drawing.
base::Result<std::string> RenderLifeVideo(const RenderInput& input);

}  // namespace vorn::app::stage

#endif  // VORN_CMD_VORN_STAGES_H_
