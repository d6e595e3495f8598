/*
 * Builds the inputs that the stage benchmarks start from, on first request and one stage on top of
 * another: asking for the life stages of size n compiles the contract, which normalises it, which
 * generates its bytes. Each building function keeps its own static map from size to product, so a
 * later request for the same size is only a lookup. The maps hold pointers and nothing is erased
 * from them, so a returned reference stays valid until static destruction at exit.
 */
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/contract_gen.h"
#include "dsl/contract_reader.h"

namespace vorn::bench {

namespace {

// Builds a product once per contract size; the benchmark binary is single-threaded.
template <typename T, typename Make>
const T& cached(std::map<int, std::unique_ptr<T>>& cache, int n, Make make) {
  auto it = cache.find(n);
  // make() may go through the caches of earlier stages and ends the process if a stage fails, so
  // an entry is added only for a finished product.
  if (it == cache.end()) it = cache.emplace(n, std::make_unique<T>(make())).first;
  return *it->second;
}

}  // namespace

[[noreturn]] void failStage(const char* stage, int n, const base::Error& error) {
  std::fprintf(stderr, "%s failed for %d workloads: %s\n", stage, n, error.message().c_str());
  std::exit(1);
}

void setContractCounters(benchmark::State& state, int n) {
  state.counters["workloads"] = n;
  // The library takes the total over all iterations: 10 iterations over a 650,000-byte contract
  // report 6,500,000. The contract's bytes are counted whatever form the stage's own input takes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(contractBytesFor(n).size()));
}

const std::string& contractBytesFor(int n) {
  static std::map<int, std::unique_ptr<std::string>> cache;
  return cached(cache, n, [n] { return GenerateContract(n); });
}

const dsl::NormalizeResult& normalizedFor(int n) {
  static std::map<int, std::unique_ptr<dsl::NormalizeResult>> cache;
  return cached(cache, n, [n] {
    auto parsed = dsl::ParseBytes(contractBytesFor(n));
    if (!parsed.ok()) failStage("parse", n, parsed.error());
    return std::move(parsed).value();
  });
}

const dsl::CompileResult& compiledFor(int n) {
  static std::map<int, std::unique_ptr<dsl::CompileResult>> cache;
  return cached(cache, n, [n] {
    auto compiled = dsl::CompileNormalized(normalizedFor(n));
    if (!compiled.ok()) failStage("compile", n, compiled.error());
    return std::move(compiled).value();
  });
}

const pipeline::LifeStages& lifeFor(int n) {
  static std::map<int, std::unique_ptr<pipeline::LifeStages>> cache;
  if (auto it = cache.find(n); it != cache.end()) return *it->second;
  // The stages already arrive behind a pointer that the map can take over, so cached(), which
  // would wrap the value itself, is not used.
  auto life = pipeline::BuildLifeStages(compiledFor(n), "");
  if (!life.ok()) failStage("pipeline", n, life.error());
  return *cache.emplace(n, std::move(life).value()).first->second;
}

// Planning re-runs the acceptance audit on the projection, which leaves it as it was built.
const projection::VornExecutionProjection& projectionFor(int n) { return lifeFor(n).Projection; }

}  // namespace vorn::bench
