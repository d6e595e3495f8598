#include "heap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/temp_dir_test_support.h"

namespace vorn::app {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(HeapReserveTest, ScalesWithTheContractWithinBounds) {
  struct Case {
    uint64_t contractBytes;
    uint64_t want;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {18'737, 0},
      {(256 << 10) - 1, 0},
      {256 << 10, 16 * kMiB},
      {2'596'502, 2'596'502 * 64},
      {16 * kMiB, 1024 * kMiB},
      {UINT64_MAX, 1024 * kMiB},  // no overflow on the way to the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contractBytes);
    EXPECT_EQ(heapReserveFor(c.contractBytes), c.want);
  }
}

TEST(HeapReserveTest, PreparingLeavesTheReserveFreeAndTheHeapUsable) {
  base::TempDir dir;
  const std::string small = dir.write("small.vorn", std::string(100, '#'));
  const std::string large = dir.write("large.vorn", std::string(size_t{512} << 10, '#'));

  // Only a large contract moves the break. Where the allocator can be tuned (the sanitizers'
  // takes no tuning), the heap then has at least the reserve free at its top; asked again, it
  // has it still.
  const std::vector<std::string> paths = {dir.path() + "/missing.vorn", dir.path(), small, large, large};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const char* before = static_cast<const char*>(sbrk(0));
    prepareHeapForContract(path);
    const char* after = static_cast<const char*>(sbrk(0));
    if (path != large) {
      EXPECT_EQ(after, before);
    }
#if !defined(__SANITIZE_ADDRESS__)
    if (path == large) {
      EXPECT_GE(mallinfo2().keepcost, heapReserveFor(size_t{512} << 10));
    }
#endif
    // Whatever happened, the heap still hands out and takes back blocks of every size.
    std::vector<void*> blocks;
    for (size_t size : {size_t{16}, size_t{4096}, size_t{1} << 20, size_t{40} << 20}) {
      void* block = std::malloc(size);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0xA5, size);
      blocks.push_back(block);
    }
    for (void* block : blocks) std::free(block);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(HeapReserveTest, ALimitNearTheRunsNeedKeepsTheHeapAsItWas) {
  // A contract whose reserve, 256 MiB, is far more than the free top.
  base::TempDir dir;
  const std::string content(size_t{4} << 20, '#');
  const std::string path = dir.write("huge.vorn", content);
  const uint64_t reserve = heapReserveFor(content.size());
  ASSERT_LT(mallinfo2().keepcost, reserve);

  struct Case {
    int resource;
    rlim_t limit;
    bool readied;
  };
  // Ordered so that the heap is readied only by the last.
  const std::vector<Case> cases = {
      {RLIMIT_AS, 4 * reserve - 1, false},
      {RLIMIT_DATA, 4 * reserve - 1, false},
      {RLIMIT_DATA, 4 * reserve, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resource << " " << c.limit);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(c.resource, &saved), 0);
    if (saved.rlim_cur != RLIM_INFINITY || saved.rlim_max != RLIM_INFINITY) continue;  // limited already
    struct rlimit limited = saved;
    limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(c.resource, &limited), 0);
    const char* before = static_cast<const char*>(sbrk(0));
    prepareHeapForContract(path);
    const char* after = static_cast<const char*>(sbrk(0));
    ASSERT_EQ(setrlimit(c.resource, &saved), 0);
    if (c.readied) {
      EXPECT_GE(mallinfo2().keepcost, reserve);
    } else {
      EXPECT_EQ(after, before);
    }
  }
}
#endif

}  // namespace
}  // namespace vorn::app
