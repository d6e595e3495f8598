// Writes the benchmark contract with N workloads to standard output.
//
// Usage: gen_contract [--shape full|light] N > contract.vorn
//   --shape   the full fabric (the default) or the light one (see contract_gen.h)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contract_gen.h"

int main(int argc, char** argv) {
  auto shape = vorn::bench::ContractShape::Full;
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "--shape") == 0) {
    if (std::strcmp(argv[2], "light") == 0) {
      shape = vorn::bench::ContractShape::Light;
    } else if (std::strcmp(argv[2], "full") != 0) {
      std::fprintf(stderr, "gen_contract: the shape is full or light\n");
      return 2;
    }
    at = 3;
  }
  if (argc != at + 1) {
    std::fprintf(stderr, "usage: gen_contract [--shape full|light] N > contract.vorn\n");
    return 2;
  }
  char* end = nullptr;
  const long n = std::strtol(argv[at], &end, 10);
  if (end == argv[at] || *end != '\0' || n < 1 || n > 1000000) {
    std::fprintf(stderr, "gen_contract: N must be a whole number from 1 to 1000000\n");
    return 2;
  }
  const std::string out = vorn::bench::GenerateContract(static_cast<int>(n), shape);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
