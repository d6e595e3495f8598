/*
 * Checks the pipeline's entry points on relative contract paths. Failing inputs must give RunLife
 * and BuildLifeResult the same message, and successful runs must give the same output as rendering
 * the built products by hand. The remaining tests enter with a contract compiled already, and
 * compare a run that gives up its compile products with one that keeps them. Results are asserted
 * ok before they are dereferenced.
 */
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "dsl/contract_reader.h"

namespace vorn::pipeline {
namespace {

using presentation::LifePresentation;

// The first failure ends a run, in the words the shell prints; the products helper stops the
// same way.
TEST(RunLife, EndsAtTheFirstFailureInTheShellsWords) {
  struct Case {
    std::string path;
    std::string lens;
    std::string want;
  };
  // Blanks around a path are trimmed first, so a path of a space and a tab counts as empty, and
  // the second message quotes its path without the spaces. That message gains a prefix from each
  // layer, the pipeline adding the outermost one, compile with the quoted path. The lens error has
  // no pipeline prefix because the parse error is passed on unchanged.
  const Case cases[] = {
      {" \t", "", "execution contract path is empty"},
      {" tests/none.vorn ", "semantic",
       R"(compile "tests/none.vorn": dsl compile: parse "tests/none.vorn": )"
       R"(dsl: read file: open tests/none.vorn: no such file or directory)"},
      // The lens is read only after the projection is built.
      {"examples/edge-inference.vorn", "bogus", R"(projection traversal: unsupported lens "bogus")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.lens);
    base::Result<std::string> output = RunLife(c.path, c.lens, LifePresentation::Plain);
    ASSERT_FALSE(output.ok());
    EXPECT_EQ(output.error().message(), c.want);
    // RunLife starts by calling BuildLifeResult, so both stop at the same stage with the same
    // words; the presentation asked for has no part in it.
    base::Result<std::unique_ptr<LifeResult>> life = BuildLifeResult(c.path, c.lens);
    ASSERT_FALSE(life.ok());
    EXPECT_EQ(life.error().message(), c.want);
  }
}

// The output is the text of the lens's writer in the presentation asked for, whichever of the
// two entries built the products.
TEST(RunLife, OutputIsTheProductsRenderedInThePresentation) {
  struct Case {
    std::string lens;
    LifePresentation presentation;
  };
  const Case cases[] = {
      {"", LifePresentation::Rich},        {"", LifePresentation::Video},
      {"semantic", LifePresentation::Svg}, {"adaptation", LifePresentation::Html},
      {"drift", LifePresentation::Plain},  {"workload:llm-engine", LifePresentation::Plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lens + " " + std::string(presentation::lifePresentationName(c.presentation)));
    base::Result<std::string> output = RunLife(" examples/gpu-fabric.vorn ", c.lens, c.presentation);
    ASSERT_TRUE(output.ok()) << output.error().message();
    base::Result<std::unique_ptr<LifeResult>> life = BuildLifeResult(" examples/gpu-fabric.vorn ", c.lens);
    ASSERT_TRUE(life.ok()) << life.error().message();
    const LifeResult& products = **life;
    EXPECT_EQ(products.VornPath, "examples/gpu-fabric.vorn");
    // The render input has to point at the model in the same heap object; a copy or move of the
    // LifeResult itself would leave it pointing at the old model.
    EXPECT_EQ(products.Render.Model, &products.Presentation);
    base::Result<std::string> text = presentation::RenderText(products.Render);
    ASSERT_TRUE(text.ok()) << text.error().message();
    // RunLife skips RenderPresentation for an empty text, so the comparison below matches its path
    // only when there is text.
    ASSERT_FALSE(text->empty());
    base::Result<std::string> want = presentation::RenderPresentation(products.Render, *text, c.presentation);
    ASSERT_TRUE(want.ok()) << want.error().message();
    EXPECT_TRUE(*output == *want) << "the two entries differ";
  }
}

TEST(BuildLifeStages, FromACompiledContract) {
  base::Result<dsl::NormalizeResult> normalized = dsl::Parse("examples/edge-inference.vorn");
  ASSERT_TRUE(normalized.ok()) << normalized.error().message();
  base::Result<dsl::CompileResult> compiled = dsl::CompileNormalized(std::move(normalized).value());
  ASSERT_TRUE(compiled.ok()) << compiled.error().message();
  base::Result<std::unique_ptr<LifeStages>> stages = BuildLifeStages(std::move(compiled).value(), "lifecycle");
  ASSERT_TRUE(stages.ok()) << stages.error().message();
  const LifeResult& life = (*stages)->Life;
  // Only the overloads that take a path fill VornPath, so an already compiled contract leaves it
  // empty.
  EXPECT_EQ(life.VornPath, "");
  EXPECT_EQ((*stages)->Traversal.Request.Kind, projection::TraversalKind::Lifecycle);
  EXPECT_FALSE((*stages)->Compiled.Manifest.Workloads.empty());
  EXPECT_FALSE((*stages)->Projection.Nodes.empty());
  EXPECT_EQ(life.Render.Kind, presentation::RenderKind::Lifecycle);
  EXPECT_EQ(life.Render.Model, &life.Presentation);
  base::Result<std::string> text = presentation::RenderText(life.Render);
  ASSERT_TRUE(text.ok()) << text.error().message();
  // A search limited to position 0 tests for a prefix.
  EXPECT_EQ(text->rfind("VORN LIFE · LIFECYCLE", 0), 0u) << text->substr(0, 80);
}

// A run that keeps no products hands them to the projection, which frees some before its last
// step; the output is the one of a run that keeps them all.
TEST(BuildLifeResult, HandingTheProductsOverChangesNoOutput) {
  for (const std::string lens : {"", "semantic", "adaptation", "workload:llm-engine"}) {
    SCOPED_TRACE(lens);
    base::Result<std::unique_ptr<LifeResult>> handed = BuildLifeResult("examples/gpu-fabric.vorn", lens);
    ASSERT_TRUE(handed.ok()) << handed.error().message();
    base::Result<std::unique_ptr<LifeStages>> kept = BuildLifeStages("examples/gpu-fabric.vorn", lens);
    ASSERT_TRUE(kept.ok()) << kept.error().message();
    // Keeping the products makes the projection read them through pointers, so the workloads are
    // still here after the run.
    EXPECT_FALSE((*kept)->Compiled.Workloads.Workloads.empty());
    base::Result<std::string> got = presentation::RenderText((*handed)->Render);
    base::Result<std::string> want = presentation::RenderText((*kept)->Life.Render);
    ASSERT_TRUE(got.ok() && want.ok());
    EXPECT_TRUE(*got == *want) << "the handed-over products give another output";
  }
}

}  // namespace
}  // namespace vorn::pipeline
