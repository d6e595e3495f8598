#ifndef VORN_BASE_DURATION_H_
#define VORN_BASE_DURATION_H_

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace vorn::base {

/// Reads duration text ("90s", "1.5h", "1h30m", "-2m", "0") as signed nanoseconds: an optional
/// sign, then number+unit pairs with units ns, us, µs, μs, ms, s, m, h. Fails on malformed text,
/// a missing or unknown unit, and values beyond the signed 64-bit range.
Result<int64_t> parseDurationNanos(std::string_view text);

}  // namespace vorn::base

#endif  // VORN_BASE_DURATION_H_
