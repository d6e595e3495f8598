// Contract reading and compilation.

#include <benchmark/benchmark.h>

#include "dsl/compile.h"
#include "dsl/contract_reader.h"
#include "fixture.h"

namespace vorn::bench {
namespace {

// Reading the YAML document into values and normalising it.
void BM_ParseContract(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& bytes = contractBytesFor(n);
  for (auto _ : state) {
    auto parsed = dsl::ParseBytes(bytes);
    if (!parsed.ok()) failStage("parse", n, parsed.error());
    benchmark::DoNotOptimize(parsed);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_ParseContract)->Apply(contractSizes);

// Compiling a normalised contract: manifest, telemetry, reflex program, lifecycle, verifications.
void BM_CompileNormalized(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const dsl::NormalizeResult& normalized = normalizedFor(n);
  for (auto _ : state) {
    state.PauseTiming();
    dsl::NormalizeResult copy = normalized;
    state.ResumeTiming();
    auto compiled = dsl::CompileNormalized(std::move(copy));
    if (!compiled.ok()) failStage("compile", n, compiled.error());
    benchmark::DoNotOptimize(compiled);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_CompileNormalized)->Apply(contractSizes);

// What CompileFile does after reading the file: parse, then compile.
void BM_Compile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& bytes = contractBytesFor(n);
  for (auto _ : state) {
    auto parsed = dsl::ParseBytes(bytes);
    if (!parsed.ok()) failStage("parse", n, parsed.error());
    auto compiled = dsl::CompileNormalized(std::move(parsed).value());
    if (!compiled.ok()) failStage("compile", n, compiled.error());
    benchmark::DoNotOptimize(compiled);
  }
  setContractCounters(state, n);
}
BENCHMARK(BM_Compile)->Apply(contractSizes);

}  // namespace
}  // namespace vorn::bench
