#ifndef VORN_BENCH_CONTRACT_GEN_H_
#define VORN_BENCH_CONTRACT_GEN_H_

#include <string>

namespace vorn::bench {

/// A valid contract with n workloads (n >= 1), each with a GPU claim, a metric, a baseline, a
/// named drift and two reflex rules; the same n always gives the same bytes.
std::string GenerateContract(int n);

}  // namespace vorn::bench

#endif  // VORN_BENCH_CONTRACT_GEN_H_
