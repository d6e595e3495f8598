#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <string>
#include <vector>

#include "app.h"

namespace {

// A run builds its stages' products one after another and frees each once the next has read it.
// Left to its defaults, the allocator maps each large block on its own and hands it, and the top
// of the heap, back to the kernel when freed, so the next stage touches fresh pages for the same
// bytes, and each first touch is a trap into the kernel (on a virtual machine, often into its
// host too). Kept in the heap, freed memory is reused instead: the process exits right after
// writing, so nothing is held longer than the run.
void keepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the allocator accepts
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// How far the heap is readied ahead of a run: past the high point of the largest contracts the
// benchmark runs, and below the trim threshold, so that freeing the probe gives nothing back.
constexpr std::size_t kHeapReach = std::size_t{192} << 20;

// Most of a run's memory is first touched once, and each first touch of a small page traps into
// the kernel (on a virtual machine, into its host too): at 1,000 workloads the traps were about
// a quarter of the run. The heap is grown once to its reach and its unused part marked for large
// pages, so one trap serves 512 small pages' worth. Growing it touches nothing: the memory
// counts against the process only where a stage writes. Where the kernel has no large pages to
// give, or gives them to no one, the heap stays on small pages and the run is unchanged. Under
// the address sanitizer the heap is the sanitizer's own, so it is left alone.
void backHeapWithLargePages() {
#if !defined(__SANITIZE_ADDRESS__)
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
#endif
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
