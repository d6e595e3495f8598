#ifndef VORN_BASE_TEXT_HASH_H_
#define VORN_BASE_TEXT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vorn::base {

namespace text_hash_detail {

__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t kSecret0 = 0xa0761d6478bd642full;
constexpr uint64_t kSecret1 = 0xe7037ed1a0b428dbull;
constexpr uint64_t kSecret2 = 0x8ebc6af09c88c6e3ull;

// The full product of two words, folded: every input bit reaches every output bit.
inline uint64_t fold(uint64_t a, uint64_t b) {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t read8(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline uint64_t read4(const char* at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace text_hash_detail

/// A 64-bit hash of the bytes for the program's own hash tables. Identifiers and keys are hashed
/// hundreds of thousands of times in a run of a large contract; this reads sixteen bytes per step
/// and mixes them with one wide multiplication. The values are not stable across versions and
/// nothing may be written from them or depend on their order.
inline uint64_t hashText(std::string_view text) {
  using namespace text_hash_detail;
  const char* at = text.data();
  const size_t size = text.size();
  uint64_t seed = kSecret0 ^ size;
  uint64_t a = 0;
  uint64_t b = 0;
  if (size <= 16) {
    if (size >= 8) {
      a = read8(at);
      b = read8(at + size - 8);
    } else if (size >= 4) {
      a = read4(at);
      b = read4(at + size - 4);
    } else if (size > 0) {
      a = static_cast<uint64_t>(static_cast<unsigned char>(at[0])) << 16 |
          static_cast<uint64_t>(static_cast<unsigned char>(at[size >> 1])) << 8 |
          static_cast<unsigned char>(at[size - 1]);
    }
  } else {
    // At least one step runs, so the last sixteen bytes read below lie inside the text.
    size_t left = size;
    for (; left > 16; at += 16, left -= 16) seed = fold(read8(at) ^ kSecret1, read8(at + 8) ^ seed);
    a = read8(at + left - 16);
    b = read8(at + left - 8);
  }
  const Wide product = static_cast<Wide>(a ^ kSecret1) * (b ^ seed);
  return fold(static_cast<uint64_t>(product) ^ kSecret2 ^ size, static_cast<uint64_t>(product >> 64) ^ kSecret1);
}

}  // namespace vorn::base

#endif  // VORN_BASE_TEXT_HASH_H_
