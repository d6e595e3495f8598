/*
 * Turns the text of an unquoted YAML scalar into a typed value and maps tags between their long,
 * short and enum forms. resolvePlainScalar switches on the first byte; where a number could begin
 * it tries the readers in a fixed order, timestamp, integer, then float, and nullopt from one
 * hands the text to the next. A reader must match the whole text, not a prefix, and text that none
 * takes comes back unchanged as a string. parseInteger and parseFloat read s[0] unchecked, so
 * empty text has to be answered before them. plainScalarIsPlainlyTextSlow repeats the same first
 * bytes and words, so the two must change together.
 */
#include "base/yaml_scalar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vorn::base {

namespace {

constexpr std::string_view kStandardTagPrefix = "tag:yaml.org,2002:";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A century is a leap year only when 400 divides it: 2000 has a 29 February, 1900 does not.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1..12, because it indexes the table directly.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads minDigits..maxDigits decimal digits at s[i]; false when there are fewer.
bool readDigits(std::string_view s, size_t& i, size_t minDigits, size_t maxDigits, int& out) {
  size_t start = i;
  int v = 0;
  // Digits beyond maxDigits stay unread for the caller to trip over: "2024-01-155" yields day 15,
  // and the leftover '5' is then neither a "T" nor a blank.
  while (i < s.size() && isDigit(s[i]) && i - start < maxDigits) {
    // No caller asks for more than four digits, so v cannot overflow.
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  // On failure i has already moved past the digits read while out is untouched; callers give up on
  // the text instead of retrying from i.
  if (i - start < minDigits) return false;
  out = v;
  return true;
}

// Reads a number as readDigits does and the separator that must follow it.
bool readDigitsThen(std::string_view s, size_t& i, size_t minDigits, size_t maxDigits, char separator, int& out) {
  if (!readDigits(s, i, minDigits, maxDigits, out) || i >= s.size() || s[i] != separator) return false;
  ++i;
  return true;
}

// A date "2024-01-15" or a date and time "2024-01-15T10:00:00.5+01:00" ("t" or blanks may
// stand for the "T"; blanks may precede the zone) that names a real calendar moment.
std::optional<Time> parseTimestamp(std::string_view s) {
  // The shortest accepted form, "2024-1-5", has 8 characters. Text over 64, for instance with a
  // very long fraction, is not read as a timestamp.
  if (s.size() < 8 || s.size() > 64) return std::nullopt;
  size_t i = 0;
  int year = 0, month = 0, day = 0;
  if (!readDigitsThen(s, i, 4, 4, '-', year) || !readDigitsThen(s, i, 1, 2, '-', month) ||
      !readDigits(s, i, 1, 2, day)) {
    return std::nullopt;
  }
  // The month range is tested first so that daysInMonth is never called with a month outside its
  // table.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  Time t;
  t.year = year;
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  if (i == s.size()) {
    t.dateOnly = true;
    return t;
  }
  if (s[i] == 'T' || s[i] == 't') {
    ++i;
  } else if (s[i] == ' ' || s[i] == '\t') {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  } else {
    return std::nullopt;
  }
  int hour = 0, minute = 0, second = 0;
  if (!readDigitsThen(s, i, 1, 2, ':', hour) || !readDigitsThen(s, i, 2, 2, ':', minute) ||
      !readDigits(s, i, 2, 2, second)) {
    return std::nullopt;
  }
  // A second of 60 is refused too, so a time written with a leap second stays text.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    uint32_t nanos = 0;
    while (i < s.size() && isDigit(s[i])) {
      // Digits past the ninth are below a nanosecond and are dropped.
      if (i - start < 9) nanos = nanos * 10 + static_cast<uint32_t>(s[i] - '0');
      ++i;
    }
    // A point needs at least one digit after it; "10:00:00.Z" is not a time.
    if (i == start) return std::nullopt;
    // Scales a short fraction up to nanoseconds: ".5" leaves nanos at 5 after one digit, and eight
    // multiplications make it 500000000. With nine or more digits the loop does not run.
    for (size_t n = i - start; n < 9; ++n) nanos *= 10;
    t.nanos = nanos;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i == s.size()) {
    // Blanks after the time that lead to no zone are not part of a timestamp.
    if (s.back() == ' ' || s.back() == '\t') return std::nullopt;
    return t;
  }
  if (s[i] == 'Z') {
    ++i;
    t.zone = Time::Zone::UTC;
  } else if (s[i] == '+' || s[i] == '-') {
    const bool negative = s[i] == '-';
    ++i;
    int oh = 0, om = 0;
    // Minutes need the colon. "+0530" reads 05 as the hours, leaves "30" behind and fails the
    // end-of-text check below.
    if (!readDigits(s, i, 1, 2, oh)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!readDigits(s, i, 2, 2, om)) return std::nullopt;
    }
    if (oh > 23 || om > 59) return std::nullopt;
    // The sign is applied to the whole sum, so "-05:30" gives -19800 and "-00:30" gives -1800; a
    // sign put on the hour alone would be lost when the hour is 0.
    const int32_t offset = (oh * 3600 + om * 60) * (negative ? -1 : 1);
    // A zero offset of either sign becomes UTC, so "+00:00" and "Z" produce the same value.
    if (offset == 0) {
      t.zone = Time::Zone::UTC;
    } else {
      t.zone = Time::Zone::Offset;
      t.offsetSeconds = offset;
    }
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return t;
}

// "[-+]?[0-9]+", "0o[0-7]+", "0x[0-9a-fA-F]+": signed 64-bit when it fits, else unsigned
// 64-bit; a decimal beyond both is left to the float reading.
std::optional<Value> parseInteger(std::string_view s) {
  // The prefixes are lower case and unsigned. "-0x1F" and a bare "0x" miss this branch and fail
  // the decimal scan below at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'x')) {
    const int base = s[1] == 'o' ? 8 : 16;
    uint64_t u = 0;
    // from_chars does not skip a "0x" prefix itself, hence the + 2. Reading into an unsigned type
    // also makes it refuse a minus sign after the prefix.
    auto [ptr, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), u, base);
    // A value beyond 64 bits ends here as well. parseFloat stops at the prefix letter too, so such
    // text remains a string.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value(static_cast<int64_t>(u));
    return Value(Uint{u});
  }
  size_t start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (start == s.size()) return std::nullopt;
  // This scan has to come before from_chars: in "+-5" the '+' is skipped below, and from_chars
  // would then accept "-5".
  for (size_t i = start; i < s.size(); ++i) {
    if (!isDigit(s[i])) return std::nullopt;
  }
  // from_chars takes a leading '-' but not a '+'.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const char* last = s.data() + s.size();
  int64_t i = 0;
  auto [ptr, ec] = std::from_chars(first, last, i);
  if (ec == std::errc() && ptr == last) return Value(i);
  // Only a number without a minus sign can fit the unsigned range: "9223372036854775808" becomes a
  // Uint, while "-9223372036854775809" goes on to parseFloat.
  if (s[0] != '-') {
    uint64_t u = 0;
    auto [uptr, uec] = std::from_chars(s.data() + start, last, u);
    if (uec == std::errc() && uptr == last) return Value(Uint{u});
  }
  return std::nullopt;
}

// Whether |x| >= 1 for the well-formed decimal float text `s` (used to tell an overflow
// from an underflow when the number does not fit).
bool magnitudeAtLeastOne(std::string_view s) {
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // The number is seen as 0.d1d2... times ten to the power position, with d1 non-zero. "123.4"
  // gives 3; "0.001" gives -2, one step down for each zero after the point.
  int64_t position = 0;  // digits before the point, counted from the first non-zero digit
  bool seenNonZero = false, afterPoint = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      afterPoint = true;
      continue;
    }
    if (!seenNonZero && s[i] != '0') {
      seenNonZero = true;
      // With the first non-zero digit after the point, position is final. The loop below then
      // skips ahead to the exponent.
      if (afterPoint) break;
    }
    if (seenNonZero && !afterPoint) ++position;
    if (!seenNonZero && afterPoint) --position;
  }
  if (!seenNonZero) return false;
  while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
  int64_t exponent = 0;
  if (i < s.size()) {
    ++i;
    bool negative = false;
    // Reading s[i] unchecked relies on parseFloat having found at least one exponent digit.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    for (; i < s.size(); ++i) {
      // Growth stops once the exponent reaches 1000000000, so a long run of digits cannot overflow
      // it.
      if (exponent < 1000000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // "0.001e3" has position -2 and exponent 3; the sum 1 is positive, and the number is exactly 1.
  return position + exponent > 0;
}

// "[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?", ".inf" and ".nan" forms.
std::optional<double> parseFloat(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    ++i;
  }
  std::string_view rest = s.substr(i);
  if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // Unlike infinity, not-a-number takes no sign, so "+.nan" is text.
  if (i == 0 && (rest == ".nan" || rest == ".NaN" || rest == ".NAN")) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // The shape is checked by hand because from_chars alone would also accept spellings such as
  // "-inf". The counts require a digit on at least one side of the point: "1." and ".5" pass, "."
  // does not.
  size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  } else if (intDigits == 0) {
    return std::nullopt;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double d = 0;
  auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), d);
  // from_chars reports overflow and underflow with the same code and leaves d unchanged, so the
  // text itself must tell them apart: "1e400" stays text, "1e-400" becomes zero.
  if (ec == std::errc::result_out_of_range) {
    // Too large to hold is not a number at all; too small rounds to zero.
    if (magnitudeAtLeastOne(s)) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return d;
}

}  // namespace


// Expects the long form of a standard tag: "!!int" itself lacks the prefix and is classified as
// Other.
YamlTag classifyYamlTag(std::string_view tag) {
  if (tag.empty()) return YamlTag::None;
  if (tag == "!") return YamlTag::NonSpecific;
  // substr shortens the count for a tag shorter than the prefix, so such a tag just compares
  // unequal.
  if (tag.substr(0, kStandardTagPrefix.size()) != kStandardTagPrefix) return YamlTag::Other;
  std::string_view name = tag.substr(kStandardTagPrefix.size());
  if (name == "str") return YamlTag::Str;
  if (name == "int") return YamlTag::Int;
  if (name == "float") return YamlTag::Float;
  if (name == "bool") return YamlTag::Bool;
  if (name == "null") return YamlTag::Null;
  if (name == "timestamp") return YamlTag::Timestamp;
  if (name == "map") return YamlTag::Map;
  if (name == "seq") return YamlTag::Seq;
  return YamlTag::Other;
}

// The prefix is replaced whatever name follows, so a tag that classifyYamlTag calls Other can
// still get a short form, as "!!binary" does.
std::string shortYamlTag(std::string_view tag) {
  if (tag.substr(0, kStandardTagPrefix.size()) == kStandardTagPrefix) {
    return "!!" + std::string(tag.substr(kStandardTagPrefix.size()));
  }
  return std::string(tag);
}

std::string_view yamlTagOfKind(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "!!null";
    case Value::Kind::Bool: return "!!bool";
    case Value::Kind::Int:
    case Value::Kind::Uint: return "!!int";
    case Value::Kind::Float: return "!!float";
    case Value::Kind::String: return "!!str";
    case Value::Kind::Time: return "!!timestamp";
    case Value::Kind::List: return "!!seq";
    case Value::Kind::Map:
    case Value::Kind::StringMap:
    case Value::Kind::AnyMap: return "!!map";
  }
  return "!!str";
}

// False means "not sure", so "-abc" gives false although it resolves to text. True is a promise
// that resolvePlainScalar returns the text, and a new spelling there must be excluded here first.
bool plainScalarIsPlainlyTextSlow(std::string_view s) {
  if (s.empty()) return false;
  switch (s[0]) {
    // The words `resolvePlainScalar` reads as null or a boolean.
    case '~':
      return s.size() != 1;
    case 'n':
    case 'N':
      return !(s == "null" || s == "Null" || s == "NULL");
    case 't':
    case 'T':
      return !(s == "true" || s == "True" || s == "TRUE");
    case 'f':
    case 'F':
      return !(s == "false" || s == "False" || s == "FALSE");
    // Where a number or a timestamp may begin.
    case '.':
    case '+':
    case '-':
      return false;
    default:
      return !isDigit(s[0]);
  }
}

Value resolvePlainScalar(std::string_view s) {
  if (s.empty()) return Value();
  switch (s[0]) {
    case '~':
    case 'n':
    case 'N':
      if (s == "~" || s == "null" || s == "Null" || s == "NULL") return Value();
      break;
    case 't':
    case 'T':
      if (s == "true" || s == "True" || s == "TRUE") return Value(true);
      break;
    case 'f':
    case 'F':
      if (s == "false" || s == "False" || s == "FALSE") return Value(false);
      break;
    case '.':
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      if (isDigit(s[0])) {
        // Digits alone, as nearly every number of a contract is written: below 10^18 they fit a
        // signed 64-bit integer, and no other reading takes them.
        if (s.size() <= 18 && std::all_of(s.begin(), s.end(), isDigit)) {
          int64_t v = 0;
          // Leading zeros carry no octal meaning: "007" gives 7.
          for (char c : s) v = v * 10 + (c - '0');
          return Value(v);
        }
        if (auto t = parseTimestamp(s)) return Value(*t);
      }
      if (s[0] != '.') {
        // Integers go before floats because parseFloat also accepts plain digits and would turn
        // "1000000000000000000" into a double. A leading '.' rules an integer out.
        if (auto i = parseInteger(s)) return std::move(*i);
      }
      if (auto d = parseFloat(s)) return Value(*d);
      break;
    }
    default:
      break;
  }
  return Value(std::string(s));
}

}  // namespace vorn::base
