#ifndef VORN_BASE_TIME_TEST_SUPPORT_H_
#define VORN_BASE_TIME_TEST_SUPPORT_H_

#include <cstdint>

#include "base/value.h"

namespace vorn::base {

/// A date and time with no zone written.
inline Time dateTime(int year, int month, int day, int hour, int minute, int second, uint32_t nanos = 0) {
  Time t;
  t.year = year;
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  t.nanos = nanos;
  return t;
}

/// A date written without a time.
inline Time dateOnly(int year, int month, int day) {
  Time t = dateTime(year, month, day, 0, 0, 0);
  t.dateOnly = true;
  return t;
}

/// The time with a zone written as an offset east of UTC.
inline Time withOffset(Time t, int32_t seconds) {
  t.zone = Time::Zone::Offset;
  t.offsetSeconds = seconds;
  return t;
}

/// The time with its zone written as UTC.
inline Time inUTC(Time t) {
  t.zone = Time::Zone::UTC;
  return t;
}

}  // namespace vorn::base

#endif  // VORN_BASE_TIME_TEST_SUPPORT_H_
