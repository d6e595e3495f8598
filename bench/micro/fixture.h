#ifndef VORN_BENCH_MICRO_FIXTURE_H_
#define VORN_BENCH_MICRO_FIXTURE_H_

// Products of the pipeline for the benchmark contract of N workloads, each built once per N
// and shared by every benchmark that starts from it. A stage that fails aborts the benchmark
// binary with its error, since timing a failing stage would measure nothing useful.

#include <benchmark/benchmark.h>

#include <string>

#include "dsl/compile.h"
#include "pipeline/pipeline.h"
#include "projection/projection.h"

namespace vorn::bench {

/// The contract sizes every stage benchmark runs at: N and 4N, small enough that a stage
/// which is still slow cannot exhaust a shared machine (bench/run.sh measures 4,000).
inline void contractSizes(benchmark::internal::Benchmark* b) {
  b->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
}

/// The benchmark contract's bytes.
const std::string& contractBytesFor(int n);
/// The contract read and normalised.
const dsl::NormalizeResult& normalizedFor(int n);
/// The compiled contract.
const dsl::CompileResult& compiledFor(int n);
/// The whole life's products, from the compiled contract to the render input.
const pipeline::LifeStages& lifeFor(int n);
/// The accepted execution projection.
const projection::VornExecutionProjection& projectionFor(int n);

/// Stops the run with the stage's error.
[[noreturn]] void failStage(const char* stage, int n, const base::Error& error);

/// Records the contract size and bytes processed per iteration.
void setContractCounters(benchmark::State& state, int n);

}  // namespace vorn::bench

#endif  // VORN_BENCH_MICRO_FIXTURE_H_
