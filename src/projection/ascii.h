#ifndef VORN_PROJECTION_ASCII_H_
#define VORN_PROJECTION_ASCII_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vorn::projection {

/// Whether every byte of `s` is ASCII, tested eight bytes at a time: identifiers and flattened
/// keys and values are nearly always ASCII, which needs neither UTF-8 checking nor Unicode case
/// mapping.
inline bool isAsciiText(std::string_view s) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    any |= word;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ASCII_H_
