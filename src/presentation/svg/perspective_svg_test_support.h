#ifndef VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_
#define VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_

// Runs an example contract through the pipeline for one lens and keeps every stage alive, so a
// perspective drawing can be called directly on the render input.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsl/compile.h"
#include "presentation/model/render_input.h"
#include "presentation/svg/svg_document.h"
#include "projection/build.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation::svgtest {

/// Every stage of one pipeline run, held where the render input can point into it.
struct PipelineRun {
  std::optional<dsl::CompileResult> compiled;
  std::optional<projection::VornExecutionProjection> projected;
  std::optional<projection::TraversalPlan> plan;
  std::unique_ptr<Model> model;
  std::optional<RenderInput> input;
};

/// The pipeline run of an example contract for a lens; `input` is unset when a stage failed.
inline std::unique_ptr<PipelineRun> runExample(const std::string& path, std::string_view lens) {
  auto run = std::make_unique<PipelineRun>();
  base::Result<dsl::CompileResult> compiled = dsl::CompileFile(path);
  EXPECT_TRUE(compiled.ok()) << path;
  if (!compiled.ok()) return run;
  run->compiled = std::move(*compiled);
  base::Result<projection::VornExecutionProjection> projected = projection::BuildVornExecutionProjection(
      &run->compiled->Manifest, &run->compiled->Program, &run->compiled->Vorn);
  EXPECT_TRUE(projected.ok());
  if (!projected.ok()) return run;
  run->projected = std::move(*projected);
  base::Result<projection::TraversalRequest> request = projection::ParseTraversalRequest(std::string(lens));
  EXPECT_TRUE(request.ok());
  if (!request.ok()) return run;
  base::Result<projection::TraversalPlan> plan = projection::BuildTraversalPlan(&*run->projected, *request);
  EXPECT_TRUE(plan.ok());
  if (!plan.ok()) return run;
  run->plan = std::move(*plan);
  base::Result<Model> model = BuildModel(&*run->projected, &*run->plan);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return run;
  run->model = std::make_unique<Model>(std::move(*model));
  base::Result<RenderInput> input = NewRenderInput(run->model.get());
  EXPECT_TRUE(input.ok());
  if (input.ok()) run->input = std::move(*input);
  return run;
}

/// The rect element the primitive writes for these values.
inline std::string rectAt(double x, double y, double w, double h, double rx, std::string_view cls) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer,
                "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" class=\"", x, y, w, h, rx);
  return std::string(buffer) + std::string(cls) + "\"/>\n";
}

/// The line element the primitive writes for these values.
inline std::string lineAt(std::string_view cls, double x1, double y1, double x2, double y2) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"", x1, y1,
                x2, y2);
  return std::string(buffer) + std::string(cls) + "\"/>\n";
}

/// The text element the primitive writes for an already escaped label, centred or left-aligned.
inline std::string textAt(double x, double y, std::string_view cls, std::string_view label, bool centred) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.1f\" class=\"", x, y);
  return std::string(buffer) + std::string(cls) + "\"" + (centred ? " text-anchor=\"middle\"" : "") + ">" +
         std::string(label) + "</text>\n";
}

/// How often `needle` occurs in `haystack`.
inline size_t countOf(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

/// The lines of a text, without their line ends.
inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace vorn::presentation::svgtest

#endif  // VORN_PRESENTATION_SVG_PERSPECTIVE_SVG_TEST_SUPPORT_H_
