#ifndef VORN_PIPELINE_PIPELINE_H_
#define VORN_PIPELINE_PIPELINE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dsl/compile.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"
#include "presentation/render.h"
#include "projection/projection.h"
#include "projection/traversal_plan.h"

namespace vorn::pipeline {

/// The output of `vorn life` for the contract at `path` seen through `lens`: compile,
/// projection, plan, model, render input, text and presentation; or the first failure, in the
/// words the shell prints.
base::Result<std::string> RunLife(std::string_view path, std::string_view lens,
                                  presentation::LifePresentation presentation);

/// One run's products up to the render input, for the tests and benchmarks that read a
/// stage's products instead of the output. Each points into those before it, so the whole is
/// kept in one place.
struct LifeResult {
  std::string VornPath;
  dsl::CompileResult Compiled;
  projection::VornExecutionProjection Projection;
  projection::TraversalPlan Traversal;
  presentation::Model Presentation;
  presentation::RenderInput Render;
};

/// RunLife's stages up to the render input, with the same errors.
base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(std::string_view path, std::string_view lens);
/// The same for a contract compiled already (one written in a test, a fuzz input).
base::Result<std::unique_ptr<LifeResult>> BuildLifeResult(dsl::CompileResult compiled, std::string_view lens);

}  // namespace vorn::pipeline

#endif  // VORN_PIPELINE_PIPELINE_H_
