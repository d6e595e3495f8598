#ifndef VORN_CMD_VORN_HEAP_H_
#define VORN_CMD_VORN_HEAP_H_

#include <cstdint>
#include <string_view>

namespace vorn::app {

/// The heap a run over a contract of `contractBytes` bytes is readied for: a margin over what
/// such a run holds at its peak (some fifty bytes per contract byte), at most 1 GiB; none for a
/// small contract.
uint64_t heapReserveFor(uint64_t contractBytes);

/// Readies the process heap for one life run over the contract at `contractPath`. A run keeps
/// everything it builds until it exits, and on a virtual machine the first touch of each 4 KiB page
/// can trap into the kernel for microseconds: at a thousand workloads that was a quarter of the run
/// on one host. The heap is grown once to the run's expected size, large blocks are kept in it, and
/// the kernel is asked for transparent huge pages there, a fault per 2 MiB. That is a bet on the
/// host: one that hands free 2 MiB blocks back and must supply each afresh makes such a fault cost
/// more than the small ones it replaces, and a run of 4,000 workloads slower. Output never depends
/// on it; a small contract, a path that does not name a regular file, a limit on the process's
/// memory within four times the run's expected heap, or a kernel or allocator without these
/// facilities leaves the heap as it was.
void prepareHeapForContract(std::string_view contractPath);

}  // namespace vorn::app

#endif  // VORN_CMD_VORN_HEAP_H_
