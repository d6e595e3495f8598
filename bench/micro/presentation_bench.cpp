// Traversal planning, the presentation model and the life renderers for the whole-life lens.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "fixture.h"
#include "presentation/life/life_text.h"
#include "presentation/model/model.h"
#include "presentation/render_input.h"
#include "presentation/rich/rich_terminal.h"
#include "projection/traversal_plan.h"

namespace vorn::bench {
namespace {

using projection::VornExecutionProjection;

// These three accessors pick stage inputs out of one cached life, so the plan, model and render
// input used at a given size all come from the same run.
const projection::TraversalPlan& lifePlanFor(int n) { return lifeFor(n).Traversal; }
const presentation::Model& lifeModelFor(int n) { return lifeFor(n).Life.Presentation; }
const presentation::RenderInput& lifeInputFor(int n) { return lifeFor(n).Life.Render; }

// Keeps the finished text as input for the rich terminal benchmark, which asks for it before its
// loop, so rendering the text is no part of that benchmark's time.
const std::string& lifeTextFor(int n) {
  static std::map<int, std::unique_ptr<std::string>> cache;
  if (auto it = cache.find(n); it != cache.end()) return *it->second;
  auto text = presentation::RenderLifeText(&lifeInputFor(n));
  if (!text.ok()) failStage("life text", n, text.error());
  return *cache.emplace(n, std::make_unique<std::string>(std::move(text).value())).first->second;
}

// Planning mutates the projection (it re-runs the acceptance audit), so each run gets a copy.
void BM_TraversalPlan(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Fetched before the loop because the first call for a size runs the whole pipeline, which must
  // not count as planning time.
  const VornExecutionProjection& accepted = projectionFor(n);
  for (auto _ : state) {
    state.PauseTiming();
    VornExecutionProjection p = accepted;
    state.ResumeTiming();
    auto plan = projection::BuildTraversalPlan(&p, projection::TraversalRequest{});
    if (!plan.ok()) failStage("traversal plan", n, plan.error());
    benchmark::DoNotOptimize(plan);
    // p would otherwise be destroyed at the end of the loop body, when the clock runs again.
    // Moving it into a block that ends while the clock is stopped keeps freeing its contents out
    // of the figure; destroying the plan stays in it.
    state.PauseTiming();
    {
      VornExecutionProjection discard = std::move(p);
    }
    state.ResumeTiming();
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_TraversalPlan)->Apply(contractSizes);

void BM_BuildModel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const VornExecutionProjection& p = projectionFor(n);
  const projection::TraversalPlan& plan = lifePlanFor(n);
  for (auto _ : state) {
    // The projection and the plan are const here, so the iterations share the cached ones and need
    // no copy or pause. The model is destroyed at the end of each pass, and that time is included.
    auto model = presentation::BuildModel(&p, &plan);
    if (!model.ok()) failStage("presentation model", n, model.error());
    benchmark::DoNotOptimize(model);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_BuildModel)->Apply(contractSizes);

// The render input of the life lens builds the life composition.
void BM_NewRenderInput(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const presentation::Model& model = lifeModelFor(n);
  for (auto _ : state) {
    auto input = presentation::NewRenderInput(&model);
    if (!input.ok()) failStage("render input", n, input.error());
    benchmark::DoNotOptimize(input);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_NewRenderInput)->Apply(contractSizes);

void BM_RenderLifeText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const presentation::RenderInput& input = lifeInputFor(n);
  for (auto _ : state) {
    // Calls the renderer directly, since the cache in lifeTextFor would turn every iteration after
    // the first into a lookup.
    auto text = presentation::RenderLifeText(&input);
    if (!text.ok()) failStage("life text", n, text.error());
    benchmark::DoNotOptimize(text);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_RenderLifeText)->Apply(contractSizes);

void BM_RenderRichTerminal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = lifeTextFor(n);
  for (auto _ : state) {
    std::string rich = presentation::RenderRichTerminal(text, false, 120);
    benchmark::DoNotOptimize(rich);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_RenderRichTerminal)->Apply(contractSizes);

}  // namespace
}  // namespace vorn::bench
