#ifndef VORN_PIPELINE_PIPELINE_H_
#define VORN_PIPELINE_PIPELINE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dsl/compile.h"
#include "presentation/model/model.h"
#include "presentation/render.h"
#include "presentation/render_input.h"
#include "projection/projection.h"
#include "projection/traversal_plan.h"

namespace vorn::pipeline {

/// Who gives back the memory of the model a run's output was written from.
enum class ModelRelease {
  /// Freed before the run returns.
  Freed,
  /// Left to the process's exit, for a shell that exits once the output is written: freeing a
  /// large model piece by piece costs as much as a stage of the run, and the exit gives the
  /// memory back at once. A sanitizer build frees it all the same, so its checks still cover
  /// the model's destruction.
  AtExit,
};

/// The output of `vorn life` for the contract at `path` seen through `lens`: compile,
/// projection, plan, model, render input, text and presentation; or the first failure, in the
/// words the shell prints.
base::Result<std::string> RunLife(std::string_view path, std::string_view lens,
                                  presentation::LifePresentation presentation,
                                  ModelRelease release = ModelRelease::Freed);

/// What a run keeps to write its output: the model and the render input that points into it.
/// The products before the model are released as soon as the next stage has read them.
struct LifeResult {
  std::string VornPath;
  presentation::Model Presentation;
  presentation::RenderInput Render;
};

/// RunLife's stages up to the render input, with the same errors.
base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(std::string_view path, std::string_view lens);
/// The same for a contract compiled already (one written in a test, a fuzz input).
base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(dsl::CompileResult compiled, std::string_view lens);

/// Every stage's products, for the tests and benchmarks that read a stage before the model.
struct LifeStages {
  dsl::CompileResult Compiled;
  projection::VornExecutionProjection Projection;
  projection::TraversalPlan Traversal;
  LifeResult Life;
};

/// BuildLifeResult, keeping the products before the model.
base::Result<std::unique_ptr<LifeStages>> BuildLifeStages(std::string_view path, std::string_view lens);
base::Result<std::unique_ptr<LifeStages>> BuildLifeStages(dsl::CompileResult compiled, std::string_view lens);

}  // namespace vorn::pipeline

#endif  // VORN_PIPELINE_PIPELINE_H_
