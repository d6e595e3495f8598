#include <malloc.h>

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

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemoryForReuse();
  vorn::app::FdWriter out(1, "standard output");
  vorn::app::FdWriter err(2, "standard error");
  const vorn::app::App app = vorn::app::NewApp(out, err);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vorn::app::Context ctx;
  ctx.ExitsAfterRun = true;
  return app.Run(ctx, args);
}
