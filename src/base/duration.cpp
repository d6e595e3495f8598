/*
 * Parses a signed duration such as "-1h30m" into nanoseconds. Each number and unit pair is scaled
 * and added to an unsigned total, and the sign, which may appear only once at the front, is
 * applied at the end. The magnitude may reach 2^63 on the way, but only a negative result may keep
 * it.
 */
#include "base/duration.h"

#include <string>

#include "base/format.h"

namespace vorn::base {

namespace {

constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of the most negative duration

struct DurationUnit {
  std::string_view name;
  uint64_t nanos;
};

constexpr DurationUnit kUnits[] = {
    {"ns", 1},
    {"us", 1000},
    {"\xC2\xB5s", 1000},  // U+00B5 micro sign
    {"\xCE\xBCs", 1000},  // U+03BC Greek small letter mu
    {"ms", 1000000},
    {"s", 1000000000},
    {"m", 60ull * 1000000000},
    {"h", 3600ull * 1000000000},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Error invalid(std::string_view orig) { return errorf("time: invalid duration %q", orig); }

}  // namespace

Result<int64_t> parseDurationNanos(std::string_view text) {
  // The view is consumed while parsing, so errors quote this untouched copy.
  const std::string_view orig = text;
  std::string_view s = text;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // Zero alone needs no unit, with or without a sign; "00" does.
  if (s == "0") return int64_t{0};
  if (s.empty()) return invalid(orig);

  uint64_t total = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || isDigit(s[0]))) return invalid(orig);

    // Whole part; its magnitude alone may not pass the limit.
    uint64_t whole = 0;
    size_t i = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
      // Checked before multiplying, so the product plus a digit cannot wrap; the check after it
      // catches a last digit that goes just past the limit.
      if (whole > kLimit / 10) return invalid(orig);
      whole = whole * 10 + static_cast<uint64_t>(s[i] - '0');
      if (whole > kLimit) return invalid(orig);
    }
    const bool pre = i > 0;
    s.remove_prefix(i);

    // Fraction: digits past what fits are read and ignored.
    uint64_t frac = 0;
    double scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      size_t j = 0;
      bool overflow = false;
      for (; j < s.size() && isDigit(s[j]); ++j) {
        // Ignored digits must still be consumed, or they would be taken for the unit. The scale
        // stays matched to the digits kept.
        if (overflow) continue;
        if (frac > (kLimit - 1) / 10) {
          overflow = true;
          continue;
        }
        const uint64_t next = frac * 10 + static_cast<uint64_t>(s[j] - '0');
        if (next > kLimit) {
          overflow = true;
          continue;
        }
        frac = next;
        scale *= 10;
      }
      post = j > 0;
      s.remove_prefix(j);
    }
    // Accepts "1.s" and ".5s" but not ".s".
    if (!pre && !post) return invalid(orig);

    // The unit runs to the next digit or dot, so "1h30m" splits after "h", while "1h-30m" fails on
    // the unknown unit "h-".
    size_t u = 0;
    while (u < s.size() && s[u] != '.' && !isDigit(s[u])) ++u;
    if (u == 0) return errorf("time: missing unit in duration %q", orig);
    const std::string_view unitText = s.substr(0, u);
    s.remove_prefix(u);
    uint64_t unit = 0;
    for (const DurationUnit& candidate : kUnits) {
      if (candidate.name == unitText) unit = candidate.nanos;
    }
    if (unit == 0) return errorf("time: unknown unit %q in duration %q", unitText, orig);

    if (whole > kLimit / unit) return invalid(orig);
    uint64_t value = whole * unit;
    if (frac > 0) {
      // For "1.5h", 5 times a tenth of an hour adds 1.8e12 to 3.6e12. Parts below a nanosecond are
      // cut off: "0.5ns" gives 0.
      value += static_cast<uint64_t>(static_cast<double>(frac) *
                                     (static_cast<double>(unit) / scale));
      if (value > kLimit) return invalid(orig);
    }
    // Checked before adding so that two maximal terms cannot wrap around to a small total.
    if (value > kLimit - total) return invalid(orig);
    total += value;
  }
  if (neg) {
    // -2^63 is representable; negate in unsigned arithmetic to reach it.
    return static_cast<int64_t>(~total + 1);
  }
  // The positive range ends one lower, at 2^63 - 1.
  if (total > kLimit - 1) return invalid(orig);
  return static_cast<int64_t>(total);
}

}  // namespace vorn::base
