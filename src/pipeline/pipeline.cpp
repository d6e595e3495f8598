#include "pipeline/pipeline.h"

#include <utility>

#include "base/format.h"
#include "base/sanitizer.h"
#include "base/text.h"
#include "projection/build.h"
#include "projection/traversal_request.h"

namespace vorn::pipeline {

namespace {

using dsl::CompileResult;
using presentation::Model;
using presentation::RenderInput;
using projection::TraversalPlan;
using projection::VornExecutionProjection;

// The stages in the order a run takes them, each failure in the shell's words.

base::Result<CompileResult> compileContract(const std::string& path) {
  if (path.empty()) return base::Error("execution contract path is empty");
  base::Result<CompileResult> compiled = dsl::CompileFile(path);
  if (!compiled.ok()) return base::errorf("compile %q: %w", path, compiled.error());
  return compiled;
}

// Unless `kept` takes the compile's products for a test, the projection takes them and frees
// each as soon as the last of its steps reading it is done: the steps after would otherwise hold
// them through the projection's own high point.
base::Result<VornExecutionProjection> buildProjection(CompileResult compiled, LifeStages* kept) {
  if (kept == nullptr) {
    return projection::BuildVornExecutionProjection(std::move(compiled))
        .wrapError("build accepted Vorn execution projection");
  }
  VORN_TRY(VornExecutionProjection projected,
           projection::BuildVornExecutionProjection(&compiled.Manifest, &compiled.Program, &compiled.Vorn,
                                                    &compiled.Workloads)
               .wrapError("build accepted Vorn execution projection"));
  kept->Compiled = std::move(compiled);
  return projected;
}

// The projection comes straight from its build, which ended with the acceptance audit.
base::Result<TraversalPlan> planTraversal(const VornExecutionProjection& projected, std::string_view lens) {
  VORN_TRY(const projection::TraversalRequest request, projection::ParseTraversalRequest(lens));
  return projection::buildTraversalPlanOfAccepted(projected, request).wrapError("build Vorn life traversal");
}

base::Result<Model> buildModel(const VornExecutionProjection& projected, const TraversalPlan& plan) {
  return presentation::BuildModel(&projected, &plan).wrapError("build Vorn presentation model");
}

// The render input and its compositions point into the model, which must not move after.
base::Result<RenderInput> buildRenderInput(const Model& model) {
  return presentation::NewRenderInput(&model).wrapError("build Vorn render input");
}

// The model of a compiled contract. The model points into none of the products before it, so
// each of them goes as soon as the stage reading it is done, unless `kept` takes it for a test:
// at the end of the model, the compile products and the projection would otherwise be half of
// the memory a run holds.
base::Result<Model> modelOf(CompileResult compiled, std::string_view lens, LifeStages* kept) {
  VORN_TRY(VornExecutionProjection projected, buildProjection(std::move(compiled), kept));
  VORN_TRY(TraversalPlan plan, planTraversal(projected, lens));
  VORN_TRY(Model model, buildModel(projected, plan));
  if (kept != nullptr) {
    kept->Projection = std::move(projected);
    kept->Traversal = std::move(plan);
  }
  return model;
}

// Fills `life` in place: its render input points into its model.
base::Status buildLife(CompileResult compiled, std::string_view lens, LifeResult& life, LifeStages* kept) {
  VORN_TRY(life.Presentation, modelOf(std::move(compiled), lens, kept));
  VORN_TRY(life.Render, buildRenderInput(life.Presentation));
  return base::Ok();
}

// Under the address sanitizer the model is freed all the same: a model left to the exit would
// be reported as a leak, and its destruction would go unchecked.
void leaveToExit(std::unique_ptr<LifeResult> life) {
  if (!base::kAddressSanitizer) static_cast<void>(life.release());
}

}  // namespace

base::Result<std::string> RunLife(std::string_view path, std::string_view lens,
                                  presentation::LifePresentation presentation, ModelRelease release) {
  VORN_TRY(std::unique_ptr<LifeResult> life, BuildLifeResult(path, lens));
  // The text is written for every presentation, so a broken perspective fails the same way
  // whatever was asked for; an empty one prints nothing.
  VORN_TRY(std::string text, presentation::RenderText(life->Render));
  if (!text.empty()) {
    VORN_TRY(text, presentation::RenderPresentation(life->Render, std::move(text), presentation));
  }
  if (release == ModelRelease::AtExit) leaveToExit(std::move(life));
  return text;
}

base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(std::string_view path, std::string_view lens) {
  const std::string contract(base::trimSpace(path));
  VORN_TRY(CompileResult compiled, compileContract(contract));
  VORN_TRY(std::unique_ptr<LifeResult> life, BuildLifeResult(std::move(compiled), lens));
  life->VornPath = contract;
  return life;
}

base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(CompileResult compiled, std::string_view lens) {
  auto life = std::make_unique<LifeResult>();
  VORN_CHECK(buildLife(std::move(compiled), lens, *life, nullptr));
  return life;
}

base::Result<std::unique_ptr<LifeStages>> BuildLifeStages(std::string_view path, std::string_view lens) {
  const std::string contract(base::trimSpace(path));
  VORN_TRY(CompileResult compiled, compileContract(contract));
  VORN_TRY(std::unique_ptr<LifeStages> stages, BuildLifeStages(std::move(compiled), lens));
  stages->Life.VornPath = contract;
  return stages;
}

base::Result<std::unique_ptr<LifeStages>> BuildLifeStages(CompileResult compiled, std::string_view lens) {
  auto stages = std::make_unique<LifeStages>();
  VORN_CHECK(buildLife(std::move(compiled), lens, stages->Life, stages.get()));
  return stages;
}

}  // namespace vorn::pipeline
