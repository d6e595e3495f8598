#include "heap.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn::app {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
// Measured at a thousand and four thousand generated workloads: 48 bytes of peak heap per
// contract byte; the margin covers the lenses and drawings.
constexpr uint64_t kHeapBytesPerContractByte = 64;
// Below this a run's heap is a few megabytes, and its faults are a small part of the run.
constexpr uint64_t kSmallestContract = 256 << 10;
// Address space only: pages are taken as they are touched.
constexpr uint64_t kLargestReserve = 1024 * kMiB;
// glibc's ceiling for the size below which blocks come from the heap instead of a mapping of
// their own; the large lists a run builds are under it and stay in the huge pages.
constexpr int kLargestHeapBlock = 32 << 20;
// How far above a run's expected heap a limit on the process's memory must be for the heap to
// be readied.
constexpr uint64_t kLimitOverExpected = 4;
// glibc's own pad for each growth of the heap.
constexpr int kDefaultTopPad = 128 << 10;

// What a run over the contract is expected to hold, without bound.
uint64_t expectedHeapFor(uint64_t contractBytes) {
  return contractBytes > UINT64_MAX / kHeapBytesPerContractByte ? UINT64_MAX
                                                                 : contractBytes * kHeapBytesPerContractByte;
}

}  // namespace

uint64_t heapReserveFor(uint64_t contractBytes) {
  if (contractBytes < kSmallestContract) return 0;
  return std::min(expectedHeapFor(contractBytes), kLargestReserve);
}

void prepareHeapForContract(std::string_view contractPath) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  struct stat info {};
  if (stat(std::string(contractPath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const auto contractBytes = static_cast<uint64_t>(info.st_size);
  const uint64_t reserve = heapReserveFor(contractBytes);
  if (reserve == 0) return;
  // A heap that keeps its top and its large blocks holds somewhat more address space than one
  // that hands them back: under a limit on the process's memory that is near what the run
  // needs, a run that fitted before must still fit, so the heap is left as it was.
  const uint64_t expected = expectedHeapFor(contractBytes);
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur / kLimitOverExpected < expected) return;
  }

  // Never hand the top back: growing again would add a region without huge pages.
  if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargestReserve)) != 1) return;
  if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1) return;
  uintptr_t freeTop = mallinfo2().keepcost;
  if (freeTop < reserve) {
    if (mallopt(M_TOP_PAD, static_cast<int>(reserve)) != 1) return;
    // A block larger than the free top makes the heap grow by it and the pad at once. Volatile,
    // or the compiler drops the pair.
    if (freeTop + kMiB < static_cast<uintptr_t>(kLargestHeapBlock)) {
      void* volatile block = std::malloc(freeTop + kMiB);
      std::free(block);
    }
    // Later growth, past the estimate, asks for no more than it needs again.
    (void)mallopt(M_TOP_PAD, kDefaultTopPad);
    freeTop = mallinfo2().keepcost;
  }

  // The free top ends at the break.
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  if (end == static_cast<uintptr_t>(-1) || freeTop == 0 || freeTop > end) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (end - freeTop + page - 1) / page * page;
  // Advice only: a kernel without huge pages refuses it and the run goes on as before.
  if (end > from) (void)madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
#else
  (void)contractPath;
#endif
}

}  // namespace vorn::app
