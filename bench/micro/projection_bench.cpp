// The accepted execution projection: the whole build, then each build step on its own.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "fixture.h"
#include "projection/audit.h"
#include "projection/build.h"
#include "projection/enrich.h"
#include "projection/integrity.h"

namespace vorn::bench {
namespace {

using projection::VornExecutionProjection;

void BM_ProjectionBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const dsl::CompileResult& c = compiledFor(n);
  for (auto _ : state) {
    // The build starts from the compiled contract alone, so this figure covers the spine and the
    // later steps together, to be set against the separate figures below.
    auto built = projection::BuildVornExecutionProjection(&c.Manifest, &c.Program, &c.Vorn);
    if (!built.ok()) failStage("projection build", n, built.error());
    benchmark::DoNotOptimize(built);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_ProjectionBuild)->Apply(contractSizes);

// The build steps after the spine, in the order the build runs them.
using Step = std::function<base::Status(VornExecutionProjection*, const dsl::CompileResult&)>;
// The name serves both as the last part of the benchmark's name and as the stage named in the
// error when the step fails.
struct NamedStep {
  const char* name;
  Step run;
};

// The order of this list matters: the input of step i is made by running steps 0 to i-1 on the
// spine, so moving an entry changes what the steps after it are given. The lambdas bring the
// differing argument lists of the steps to one signature.
const std::vector<NamedStep>& buildSteps() {
  static const std::vector<NamedStep> steps = {
      {"workload_topology",
       [](VornExecutionProjection* p, const dsl::CompileResult& c) {
         return projection::EnrichWorkloadExecutionTopology(p, &c.Manifest, &c.Program);
       }},
      {"adaptation_topology",
       [](VornExecutionProjection* p, const dsl::CompileResult& c) {
         return projection::EnrichAdaptationTopology(p, &c.Vorn);
       }},
      {"lifecycle_topology",
       [](VornExecutionProjection* p, const dsl::CompileResult& c) {
         return projection::EnrichLifecycleTopology(p, &c.Vorn);
       }},
      {"adaptive_closure",
       [](VornExecutionProjection* p, const dsl::CompileResult& c) {
         return projection::EnrichAdaptiveExecutionClosure(p, &c.Vorn);
       }},
      {"semantic_preservation",
       [](VornExecutionProjection* p, const dsl::CompileResult& c) {
         return projection::EnrichSemanticPreservation(p, &c.Manifest, &c.Program, &c.Vorn);
       }},
      {"integrity",
       [](VornExecutionProjection* p, const dsl::CompileResult&) {
         return projection::ValidateCrossPerspectiveIntegrity(p);
       }},
      {"acceptance_audit",
       [](VornExecutionProjection* p, const dsl::CompileResult&) {
         return projection::AuditPhase3Acceptance(p);
       }},
  };
  return steps;
}

// The projection as it stands before step `index` (0 is the bare spine), built once per size.
const VornExecutionProjection& projectionBeforeStep(int n, size_t index) {
  // One map serves all steps, keyed by size and step index. The recursive call below inserts into
  // it too, which is harmless to references handed out earlier because the projections sit behind
  // pointers.
  static std::map<std::pair<int, size_t>, std::unique_ptr<VornExecutionProjection>> cache;
  const auto key = std::make_pair(n, index);
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  const dsl::CompileResult& c = compiledFor(n);
  VornExecutionProjection p;
  if (index == 0) {
    auto spine = projection::BuildVornSemanticSpine(&c.Manifest);
    if (!spine.ok()) failStage("projection spine", n, spine.error());
    p = std::move(spine).value();
  } else {
    // Index 2 asks for index 1, which asks for index 0, the spine; step 0 then gives the
    // projection for index 1 and step 1 the one for index 2. Each level works on a copy, because
    // the cached projection must remain as it was before its step. A later request for index 3
    // runs step 2 only.
    p = projectionBeforeStep(n, index - 1);
    const base::Status st = buildSteps()[index - 1].run(&p, c);
    if (!st.ok()) failStage(buildSteps()[index - 1].name, n, st.error());
  }
  return *cache.emplace(key, std::make_unique<VornExecutionProjection>(std::move(p))).first->second;
}

void BM_ProjectionSpine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const dsl::CompileResult& c = compiledFor(n);
  for (auto _ : state) {
    auto spine = projection::BuildVornSemanticSpine(&c.Manifest);
    if (!spine.ok()) failStage("projection spine", n, spine.error());
    benchmark::DoNotOptimize(spine);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_ProjectionSpine)->Apply(contractSizes);

// One step on a copy of the projection before it; the copy is not timed.
void runStep(benchmark::State& state, size_t index) {
  const int n = static_cast<int>(state.range(0));
  const dsl::CompileResult& c = compiledFor(n);
  // Fetched ahead of the loop, so that running the earlier steps on a first request is not timed.
  const VornExecutionProjection& before = projectionBeforeStep(n, index);
  for (auto _ : state) {
    state.PauseTiming();
    // A step changes the projection in place, so running it twice on the same object would measure
    // a step applied to its own output.
    VornExecutionProjection p = before;
    state.ResumeTiming();
    const base::Status st = buildSteps()[index].run(&p, c);
    if (!st.ok()) failStage(buildSteps()[index].name, n, st.error());
    // The step returns only a status; its real result is in p, so p is what must be kept from
    // being optimised away.
    benchmark::DoNotOptimize(p);
    // Frees the contents of p while the clock is stopped, as its destructor would otherwise run
    // after timing resumes.
    state.PauseTiming();
    {
      VornExecutionProjection discard = std::move(p);
    }
    state.ResumeTiming();
  }
  setContractCounters(state, n);
}

// Registers one benchmark per build step, named BM_ProjectionStep/<step>/<workloads>.
const bool registered = [] {
  // This runs during static initialisation, before main. The list is a local static of
  // buildSteps(), so it is constructed by this first call and does not depend on initialisation
  // order.
  for (size_t i = 0; i < buildSteps().size(); ++i) {
    const std::string name = std::string("BM_ProjectionStep/") + buildSteps()[i].name;
    // i is captured by value because the lambda is called long after this loop has ended.
    benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State& state) { runStep(state, i); })
        ->Apply(contractSizes);
  }
  // The value carries no information; initialising a constant is what makes the registration run.
  return true;
}();

}  // namespace
}  // namespace vorn::bench
