#ifndef VORN_BASE_EXHAUSTED_MEMORY_TEST_SUPPORT_H_
#define VORN_BASE_EXHAUSTED_MEMORY_TEST_SUPPORT_H_

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>

namespace vorn::base {

/// The bytes of address space the process has mapped now; 0 when it cannot be read.
inline size_t mappedBytes() {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

/// Limits the address space to what is mapped now and takes every block the heap can still give,
/// but for `spare` blocks of `spareSize` bytes set aside first and given back last: afterwards only
/// allocations that fit those succeed. For a death test's child: nothing else is ever returned.
/// False when the blocks or the limit cannot be had.
inline bool exhaustMemoryBut(size_t spareSize, int spare) {
  // Each block holds the previous one's address, so the chains need no memory besides.
  auto push = [](void* block, void* last) {
    *static_cast<void**>(block) = last;
    return block;
  };
  void* spares = nullptr;
  for (int i = 0; i < spare; ++i) {
    void* block = std::malloc(spareSize < sizeof(void*) ? sizeof(void*) : spareSize);
    if (block == nullptr) return false;
    spares = push(block, spares);
  }
  const rlim_t mapped = mappedBytes();
  const struct rlimit full {mapped, mapped};
  if (mapped == 0 || setrlimit(RLIMIT_AS, &full) != 0) return false;
  // Large blocks first, then every small size on its own: the allocator keeps freed small
  // blocks in lists by exact size, which a request of another size never reaches.
  void* taken = nullptr;
  for (size_t size = 4096; size >= 16; size = size > 1024 ? 1024 : size - 16) {
    while (void* block = std::malloc(size)) taken = push(block, taken);
  }
  while (spares != nullptr) {
    void* next = *static_cast<void**>(spares);
    std::free(spares);
    spares = next;
  }
  return true;
}

}  // namespace vorn::base

#endif  // VORN_BASE_EXHAUSTED_MEMORY_TEST_SUPPORT_H_
