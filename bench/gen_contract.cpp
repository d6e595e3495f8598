// Writes the benchmark contract with N workloads to standard output.
//
// Usage: gen_contract N > contract.vorn

#include <cstdio>
#include <cstdlib>
#include <string>

#include "contract_gen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_contract N > contract.vorn\n");
    return 2;
  }
  char* end = nullptr;
  const long n = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || n < 1 || n > 1000000) {
    std::fprintf(stderr, "gen_contract: N must be a whole number from 1 to 1000000\n");
    return 2;
  }
  const std::string out = vorn::bench::GenerateContract(static_cast<int>(n));
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
