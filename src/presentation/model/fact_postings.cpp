/*
 * Groups fact positions by number with a counting sort, then writes each group as gaps that Reader
 * adds up again.
 */
#include "presentation/model/fact_postings.h"

namespace vorn::presentation {

FactPostings::FactPostings(const std::vector<uint32_t>& numberOf, size_t numbers) {
  // Sorted by number first, four bytes a position, then written as gaps group by group.
  std::vector<uint32_t> starts(numbers + 1, 0);
  // Each count goes one slot up, so the running sum below leaves in starts[n] where group n
  // begins.
  for (uint32_t number : numberOf) {
    if (number != kNone) ++starts[number + 1];
  }
  for (size_t n = 0; n < numbers; ++n) starts[n + 1] += starts[n];
  std::vector<uint32_t> positions(starts.back());
  {
    // A copy moves forward as groups fill, because starts is still needed for the gaps.
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (size_t i = 0; i < numberOf.size(); ++i) {
      if (numberOf[i] != kNone) positions[next[numberOf[i]]++] = static_cast<uint32_t>(i);
    }
  }
  starts_.assign(numbers + 1, 0);
  gaps_.reserve(positions.size());
  for (size_t n = 0; n < numbers; ++n) {
    uint32_t previous = 0;
    for (uint32_t at = starts[n]; at < starts[n + 1]; ++at) {
      uint32_t gap = positions[at] - previous;
      previous = positions[at];
      // Low seven bits go first: a gap of 200 becomes 0xC8, then 0x01.
      for (; gap >= 0x80; gap >>= 7) gaps_.push_back(static_cast<uint8_t>(gap | 0x80));
      gaps_.push_back(static_cast<uint8_t>(gap));
    }
    starts_[n + 1] = static_cast<uint32_t>(gaps_.size());
  }
  gaps_.shrink_to_fit();
}

}  // namespace vorn::presentation
