#ifndef VORN_BENCH_CONTRACT_GEN_H_
#define VORN_BENCH_CONTRACT_GEN_H_

#include <string>

namespace vorn::bench {

/// The two shapes of the benchmark contract.
enum class ContractShape {
  /// Every section of a full fabric, each workload written out at length (some 2.6 KB each).
  Full,
  /// One short entry per workload (image, env, one port, resources), one GPU claim, one metric,
  /// one drift and two rules (a migrate and a decay), under short names (some 630 bytes each).
  Light,
};

/// A valid contract of the given shape with n workloads (n >= 1); in the full shape each has a
/// GPU claim, a metric, a baseline, a named drift and two reflex rules. The same n and shape
/// always give the same bytes.
std::string GenerateContract(int n, ContractShape shape = ContractShape::Full);

}  // namespace vorn::bench

#endif  // VORN_BENCH_CONTRACT_GEN_H_
