#ifndef VORN_PRESENTATION_MODEL_FACT_POSTINGS_H_
#define VORN_PRESENTATION_MODEL_FACT_POSTINGS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::presentation {

/// The positions of the facts of a long list grouped by a number each fact has (the number of
/// its last segment or of its leaf among an index's texts), ascending within each group, each
/// group held as the gaps between its positions (the first from zero) in bytes of seven bits.
/// Most texts recur throughout a long list, every few dozen facts, so most gaps take one byte.
class FactPostings {
 public:
  /// A fact with no number.
  static constexpr uint32_t kNone = UINT32_MAX;

  FactPostings() = default;
  /// The positions of `numberOf`, each fact's number below `numbers` (or kNone), grouped.
  FactPostings(const std::vector<uint32_t>& numberOf, size_t numbers);

  /// Reads the positions of one group in order.
  class Reader {
   public:
    Reader() = default;
    Reader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
    bool done() const { return at_ == end_; }
    /// The next position; there must be one.
    uint32_t next() {
      assert(!done() && "a group read past its end");
      uint32_t gap = 0;
      for (unsigned shift = 0;; shift += 7) {
        const uint8_t byte = *at_++;
        gap |= static_cast<uint32_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) break;
      }
      position_ += gap;
      return position_;
    }

   private:
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint32_t position_ = 0;
  };

  /// The positions of the facts of a number below `numbers`.
  Reader positionsOf(uint32_t number) const {
    return Reader(gaps_.data() + starts_[number], gaps_.data() + starts_[number + 1]);
  }

 private:
  // The gaps of number n lie from starts_[n] to starts_[n + 1].
  std::vector<uint32_t> starts_;
  std::vector<uint8_t> gaps_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_POSTINGS_H_
