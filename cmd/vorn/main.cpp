#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <string>
#include <vector>

#include "app.h"
#include "base/sanitizer.h"

namespace {

// The allocator settings and the heap a run is served from. Each saves the kernel traps of
// touching fresh pages; what they give and cost is measured in bench/README.md.

// Freed memory stays in the heap for the next stage rather than going back to the kernel to be
// touched afresh: the process exits right after writing, so nothing is held past the run.
void keepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the allocator accepts
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// How far the heap is grown ahead of a run: past the high point of the largest contracts the
// benchmark runs, and below the trim threshold, so that freeing the probe gives nothing back.
constexpr std::size_t kHeapReach = std::size_t{192} << 20;

// Grows the heap once, touching nothing, and marks it for transparent huge pages, so that one
// first touch serves 512 small pages' worth; where the kernel gives none, nothing changes. The
// address sanitizer's heap is its own, so it is left alone.
void backHeapWithLargePages() {
  if (vorn::base::kAddressSanitizer) return;
  mallopt(M_TOP_PAD, static_cast<int>(kHeapReach));
  void* probe = std::malloc(1 << 20);  // larger than the top the heap starts with
  mallopt(M_TOP_PAD, 128 << 10);       // the allocator's default, for any later growth
  if (probe == nullptr) return;
  const std::uintptr_t page = 4096;
  auto* from = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(probe) + page - 1) & ~(page - 1));
  auto* end = static_cast<char*>(sbrk(0));
  std::free(probe);
  // Served from a separate mapping (the heap could not grow): nothing to mark.
  if (from >= end || static_cast<std::size_t>(end - from) > kHeapReach + (2 << 20)) return;
  madvise(from, static_cast<std::size_t>(end - from), MADV_HUGEPAGE);
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemoryForReuse();
  vorn::app::FdWriter out(1, "standard output");
  vorn::app::FdWriter err(2, "standard error");
  const vorn::app::App app = vorn::app::NewApp(out, err);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vorn::app::Context ctx;
  ctx.ExitsAfterRun = true;
  ctx.BeforeRun = backHeapWithLargePages;
  return app.Run(ctx, args);
}
