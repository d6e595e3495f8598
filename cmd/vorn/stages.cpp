/*
 * Adapts the compiler, projection and presentation libraries to the stages the life command runs
 * in order: compile, project, plan, model, render input, render. The building stages move their
 * product into a unique_ptr, which gives it an address that stays put when the owner is moved.
 * That matters because later stages receive pointers to earlier products. The rendering stages
 * forward to the libraries and return text.
 */
#include "stages.h"

#include "presentation/adaptation/adaptation_text.h"
#include "presentation/focused/focused_text.h"
#include "presentation/life/life_text.h"
#include "presentation/page/html_page.h"
#include "presentation/page/motion_page.h"
#include "presentation/lifecycle/lifecycle_text.h"
#include "presentation/relationships/relationships_text.h"
#include "presentation/rich/rich_terminal.h"
#include "presentation/semantic/semantic_text.h"
#include "presentation/svg/life_svg.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::app::stage {

// On success the pointer is never null, because make_unique either returns an object or throws.
base::Result<std::unique_ptr<CompileResult>> CompileFile(const std::string& path) {
  VORN_TRY(CompileResult compiled, dsl::CompileFile(path));
  return std::make_unique<CompileResult>(std::move(compiled));
}

// This and the next two accessors return the address of a member, so the result is never null
// here. It is not owned and dies with the compile result, which must outlive its users.
const Manifest* compiledManifest(const CompileResult& compiled) { return &compiled.Manifest; }
const ReflexProgram* compiledReflexProgram(const CompileResult& compiled) {
  return &compiled.Program;
}
const VornLifecycle* compiledVornLifecycle(const CompileResult& compiled) {
  return &compiled.Vorn;
}

// Taking references rules out null inputs before their addresses are handed on; ownership stays
// with the caller.
base::Result<std::unique_ptr<VornExecutionProjection>> BuildVornExecutionProjection(
    const Manifest& manifest, const ReflexProgram& program, const VornLifecycle& lifecycle) {
  VORN_TRY(VornExecutionProjection built,
           projection::BuildVornExecutionProjection(&manifest, &program, &lifecycle));
  return std::make_unique<VornExecutionProjection>(std::move(built));
}

// The projection is deliberately not const, since planning writes to it. Finish planning before
// relying on its audit diagnostics.
base::Result<std::unique_ptr<TraversalPlan>> BuildTraversalPlan(
    VornExecutionProjection& projection, const projection::TraversalRequest& request) {
  VORN_TRY(TraversalPlan plan, projection::BuildTraversalPlan(&projection, request));
  return std::make_unique<TraversalPlan>(std::move(plan));
}

base::Result<std::unique_ptr<Model>> BuildModel(const VornExecutionProjection& projection,
                                               const TraversalPlan& plan) {
  VORN_TRY(Model model, presentation::BuildModel(&projection, &plan));
  return std::make_unique<Model>(std::move(model));
}

// The render input and its compositions point into the model, which the LifeResult keeps at a
// fixed address until the output is written.
base::Result<std::unique_ptr<RenderInput>> NewRenderInput(const Model& model) {
  VORN_TRY(RenderInput input, presentation::NewRenderInput(&model));
  // Moving the input to the heap leaves its pointers valid, as they aim at the model and not at
  // the input itself.
  return std::make_unique<RenderInput>(std::move(input));
}

base::Result<std::string> RenderLifeText(const RenderInput& input) {
  return presentation::RenderLifeText(input);
}
base::Result<std::string> RenderFocusedText(const RenderInput& input) {
  return presentation::RenderFocusedText(input);
}
base::Result<std::string> RenderSemanticText(const RenderInput& input) {
  return presentation::RenderSemanticText(input);
}
base::Result<std::string> RenderLifecycleText(const RenderInput& input) {
  return presentation::RenderLifecycleText(input);
}
base::Result<std::string> RenderAdaptationText(const RenderInput& input) {
  return presentation::RenderAdaptationText(input);
}
base::Result<std::string> RenderRelationshipsText(const RenderInput& input) {
  return presentation::RenderRelationshipsText(input);
}

// The match is exact and case-sensitive. An unlisted kind gives a successful empty string rather
// than an error, so callers must not take success as proof that there is text.
base::Result<std::string> RenderText(const RenderInput& input) {
  const std::string& kind = input.Kind;
  // The stage qualifier matters: RenderInput belongs to the presentation namespace, so an
  // unqualified call would also find that namespace's function of the same name through
  // argument-dependent lookup.
  if (kind == "life") return stage::RenderLifeText(input);
  if (kind == "focused") return stage::RenderFocusedText(input);
  if (kind == "semantic") return stage::RenderSemanticText(input);
  if (kind == "lifecycle") return stage::RenderLifecycleText(input);
  if (kind == "adaptation") return stage::RenderAdaptationText(input);
  if (kind == "relationships") return stage::RenderRelationshipsText(input);
  return std::string();
}

// Works on text that is already rendered, not on a render input, so it comes after a text
// renderer. With a plain string as result it has no way to report an error.
std::string RenderRichTerminal(const std::string& text, bool passThrough, int width) {
  return presentation::RenderRichTerminal(text, passThrough, width);
}

// This and the two renderers below do not look at the kind themselves; whatever error the library
// reports goes back to the caller as it is.
base::Result<std::string> RenderLifeSVG(const RenderInput& input) {
  return presentation::RenderLifeSVG(input);
}
base::Result<std::string> RenderLifeHTML(const RenderInput& input) {
  return presentation::RenderLifeHTML(input);
}
base::Result<std::string> RenderLifeVideo(const RenderInput& input) {
  return presentation::RenderLifeVideo(input);
}

}  // namespace vorn::app::stage
