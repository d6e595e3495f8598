#include "heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::app {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(HeapReserveTest, ScalesWithTheContractWithinBounds) {
  struct Case {
    uint64_t contractBytes;
    uint64_t want;
  };
  const std::vector<Case> cases = {
      {0, 4 * kMiB},
      {3'000, 4 * kMiB},
      {2'596'502, 2'596'502 * 64},
      {16 * kMiB, 1024 * kMiB},
      {UINT64_MAX, 1024 * kMiB},  // no overflow on the way to the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contractBytes);
    EXPECT_EQ(heapReserveFor(c.contractBytes), c.want);
  }
}

TEST(HeapReserveTest, PreparingLeavesTheHeapUsable) {
  // Whatever the path names, the heap still hands out and takes back blocks of every size.
  char dir[] = "/tmp/vorn_heap_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/c.vorn";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("vorn: x\n", f);
  std::fclose(f);

  for (const std::string& path : {std::string(dir) + "/missing.vorn", std::string(dir), file}) {
    SCOPED_TRACE(path);
    prepareHeapForContract(path);
    std::vector<void*> blocks;
    for (size_t size : {size_t{16}, size_t{4096}, size_t{1} << 20, size_t{40} << 20}) {
      void* block = std::malloc(size);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0xA5, size);
      blocks.push_back(block);
    }
    for (void* block : blocks) std::free(block);
  }
  std::remove(file.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace vorn::app
