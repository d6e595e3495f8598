/*
 * Pins down the text-to-nanoseconds parser with two tables, one of accepted texts with their exact
 * values and one of rejected texts with their exact messages. Both loops stop at the first case
 * whose outcome is of the wrong sort, because reading a value or an error needs the matching
 * result. The cases at the 64-bit limits check the range from both sides.
 */
#include "base/duration.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

namespace vorn::base {
namespace {

// Nanoseconds in one second, the scale of the larger expected values.
constexpr int64_t kSec = 1000000000;

TEST(ParseDurationNanos, AcceptedForms) {
  struct Case {
    std::string_view text;
    int64_t want;
  };
  // Pairs add up: "2h45m30.5s" is 7200 + 2700 + 30.5 = 9930.5 seconds. The last row is the largest
  // whole number of hours that fits.
  const Case cases[] = {
      {"0", 0},
      {"+0", 0},
      {"-0", 0},
      {"0s", 0},
      {"90s", 90 * kSec},
      {"1.5h", 5400 * kSec},
      {"1h30m", 5400 * kSec},
      {"2h45m30.5s", 9930 * kSec + kSec / 2},
      {"-2m", -120 * kSec},
      {"+5s", 5 * kSec},
      {".5s", kSec / 2},
      {"1.s", kSec},
      {"300ms", 300000000},
      {"5ns", 5},
      {"7us", 7000},
      {"7\xC2\xB5s", 7000},  // micro sign
      {"7\xCE\xBCs", 7000},  // Greek mu
      {"1.0000000001s", kSec},  // below a nanosecond is dropped
      {"0.1234567890123456789012345s", 123456789},  // digits past what fits are ignored
      {"9223372036854775807ns", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808ns", std::numeric_limits<int64_t>::min()},
      {"2562047h", int64_t{2562047} * 3600 * kSec},
  };
  for (const Case& c : cases) {
    auto got = parseDurationNanos(c.text);
    // The error is read only when the assertion fails, so a successful result is never asked for
    // one.
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseDurationNanos, RejectedForms) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // A sign counts only at the front. An unknown unit is quoted up to the next digit or point, so
  // "1h-5m" reports "h-" and "1e3s" reports "e".
  const Case cases[] = {
      {"", R"(time: invalid duration "")"},
      {"-", R"(time: invalid duration "-")"},
      {"x", R"(time: invalid duration "x")"},
      {".", R"(time: invalid duration ".")"},
      {".s", R"(time: invalid duration ".s")"},
      {" 5s", R"(time: invalid duration " 5s")"},
      {"1h-5m", R"(time: unknown unit "h-" in duration "1h-5m")"},
      {"-5m+", R"(time: unknown unit "m+" in duration "-5m+")"},
      {"5s-", R"(time: unknown unit "s-" in duration "5s-")"},
      {"1h.", R"(time: invalid duration "1h.")"},
      {"30", R"(time: missing unit in duration "30")"},
      {"1h30", R"(time: missing unit in duration "1h30")"},
      {"5d", R"(time: unknown unit "d" in duration "5d")"},
      {"1e3s", R"(time: unknown unit "e" in duration "1e3s")"},
      {"5 s", R"(time: unknown unit " s" in duration "5 s")"},
      {"9223372036854775808ns", R"(time: invalid duration "9223372036854775808ns")"},
      {"99999999999999999999ns", R"(time: invalid duration "99999999999999999999ns")"},
      {"2562048h", R"(time: invalid duration "2562048h")"},
      {"-9223372036854775809ns", R"(time: invalid duration "-9223372036854775809ns")"},
      // Two maximal terms must not wrap around to a small total.
      {"9223372036854775808ns9223372036854775808ns",
       R"(time: invalid duration "9223372036854775808ns9223372036854775808ns")"},
      {"9223372036854775807ns1ns", R"(time: invalid duration "9223372036854775807ns1ns")"},
  };
  for (const Case& c : cases) {
    auto got = parseDurationNanos(c.text);
    ASSERT_FALSE(got.ok()) << c.text << " read as " << *got;
    EXPECT_EQ(got.error().message(), c.want);
  }
}

}  // namespace
}  // namespace vorn::base
