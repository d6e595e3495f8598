/*
 * Turns values into message text: a printf-like formatter, a quoter, and number writers that also
 * serve on their own. formatArgs copies literal text, parses the flags, width and precision of a
 * conversion, then lets appendVerb write the argument at the end of the output. Padding comes
 * afterwards, over the text just appended, so the writers know nothing of widths. Misuse does not
 * stop formatting but leaves a "%!" marker in the result. The float writers share one digit
 * extraction and differ only in when they choose an exponent.
 */
#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/text.h"
#include "base/value.h"

namespace vorn::base {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly `digits` hex digits, high ones first and zero-padded: 0x85 with 4 digits gives
// "0085". Bits above that width are dropped.
void appendHex(std::string& out, uint32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHexDigits[(v >> shift) & 0xF]);
}

// Non-finite values read the same in every float text.
bool appendNonFinite(std::string& out, double d) {
  // Callers return at once when this wrote something, since the digit code below can only parse
  // finite numbers. A NaN gets no sign.
  if (std::isnan(d)) {
    out.append("NaN");
    return true;
  }
  if (std::isinf(d)) {
    out.append(d > 0 ? "+Inf" : "-Inf");
    return true;
  }
  return false;
}

// The shortest decimal digits that read back as |d|, and the decimal exponent of the first.
struct ShortestDigits {
  // Not null-terminated; `count` gives the length. A double needs at most 17 significant digits to
  // read back unchanged.
  char digits[32];
  size_t count = 0;
  int exponent = 0;
};

// Needs a finite value. 1234567 is first written as "1.234567e+06", which gives the digits
// "1234567" and exponent 6; zero gives the single digit "0" and exponent 0.
ShortestDigits shortestDigits(double d) {
  char buf[64];
  // Without a precision, to_chars picks the shortest text that reads back the same. The sign is
  // removed here, so callers write it themselves.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  ShortestDigits out;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  // Skip 'e' and parse the signed exponent.
  ++p;
  // The sign is read by hand because from_chars does not accept a leading '+'.
  bool negative = *p == '-';
  ++p;
  int exp = 0;
  std::from_chars(p, res.ptr, exp);
  out.exponent = negative ? -exp : exp;
  return out;
}

void appendPlainDigits(std::string& out, const ShortestDigits& sd) {
  const int n = static_cast<int>(sd.count);
  const int point = sd.exponent + 1;  // digits before the decimal point
  // Below one: 0.00012 has digits "12" and exponent -4, so point is -3 and three zeros go between
  // "0." and the digits.
  if (point <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-point), '0');
    out.append(sd.digits, sd.count);
  } else if (point >= n) {
    // Whole numbers: 1000000 has the one digit "1" and point 7, so six zeros follow.
    out.append(sd.digits, sd.count);
    out.append(static_cast<size_t>(point - n), '0');
  } else {
    // The point falls inside the digits: 123456.7 has point 6, giving "123456", ".", "7".
    out.append(sd.digits, static_cast<size_t>(point));
    out.push_back('.');
    out.append(sd.digits + point, static_cast<size_t>(n - point));
  }
}

// Writes one digit, the rest after a point if there are more, then a signed exponent. The minimum
// exponent width makes the difference between "1e-05" (2) and "1e-7" (1).
void appendExponentDigits(std::string& out, const ShortestDigits& sd, int minExponentDigits) {
  out.push_back(sd.digits[0]);
  if (sd.count > 1) {
    out.push_back('.');
    out.append(sd.digits + 1, sd.count - 1);
  }
  out.push_back('e');
  out.push_back(sd.exponent < 0 ? '-' : '+');
  int e = std::abs(sd.exponent);
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, e);
  for (int len = static_cast<int>(res.ptr - buf); len < minExponentDigits; ++len) out.push_back('0');
  out.append(buf, res.ptr);
}

// `precision` must not be negative, as it sizes the buffer; appendVerb replaces a missing one with
// 6 and formatArgs caps it at 1000.
void appendFixed(std::string& out, double d, int precision) {
  if (appendNonFinite(out, d)) return;
  // Up to 308 integer digits plus the requested fraction.
  std::string buf(static_cast<size_t>(precision) + 330, '\0');
  // Rounds the exact binary value, with true halves going to the even digit: 0.25 at one decimal
  // gives "0.2".
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, precision);
  out.append(buf.data(), res.ptr);
}

// The kind an argument is named by in "%T" and in fault texts: the decoded value's kind name.
std::string_view argKindName(const FormatArg& a) {
  switch (a.kind()) {
    case FormatArg::Kind::Text:
      return kindName(Value::Kind::String);
    case FormatArg::Kind::Signed:
      return kindName(Value::Kind::Int);
    case FormatArg::Kind::Unsigned:
      return kindName(Value::Kind::Uint);
    case FormatArg::Kind::Float:
      return kindName(Value::Kind::Float);
    case FormatArg::Kind::Bool:
      return kindName(Value::Kind::Bool);
    case FormatArg::Kind::Err:
      // An error has no counterpart among the value kinds, so its name is written out here.
      return "error";
    case FormatArg::Kind::Val:
      return kindName(a.value());
    case FormatArg::Kind::TextList:
      return kindName(Value::Kind::List);
  }
  return "unknown";
}

// The default text of an argument, as "%v" prints it.
void appendDefault(std::string& out, const FormatArg& a) {
  // Text goes out raw, and list elements are joined by single spaces without quotes, so a list of
  // "a" and "b c" reads "[a b c]". Use "%q" where the element boundaries matter.
  switch (a.kind()) {
    case FormatArg::Kind::Text:
    case FormatArg::Kind::Err:
      out.append(a.text());
      return;
    case FormatArg::Kind::Signed:
      appendInt(out, a.asSigned());
      return;
    case FormatArg::Kind::Unsigned:
      appendUint(out, a.asUnsigned());
      return;
    case FormatArg::Kind::Float:
      appendFloatDefault(out, a.asFloat());
      return;
    case FormatArg::Kind::Bool:
      out.append(a.asBool() ? "true" : "false");
      return;
    case FormatArg::Kind::Val:
      appendDefaultText(out, a.value());
      return;
    case FormatArg::Kind::TextList: {
      out.push_back('[');
      const auto& list = a.list();
      for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out.append(list[i]);
      }
      out.push_back(']');
      return;
    }
  }
}

// For the verb 'd' and "MISSING" this gives "%!d(MISSING)".
void appendFault(std::string& out, char32_t verb, std::string_view what) {
  out.append("%!");
  appendRune(out, verb);
  out.push_back('(');
  out.append(what);
  out.push_back(')');
}

// Quoted form of a decoded value for "%q": text quoted, lists element by element.
bool appendQuotedValue(std::string& out, const Value& v) {
  if (const std::string* s = v.stringIf()) {
    appendQuoted(out, *s);
    return true;
  }
  if (const List* list = v.listIf()) {
    // Built apart from `out`, so that an element which cannot be quoted, at whatever depth, makes
    // the whole list fail without leaving half of it behind.
    std::string items;
    items.push_back('[');
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) items.push_back(' ');
      if (!appendQuotedValue(items, (*list)[i])) return false;
    }
    items.push_back(']');
    out.append(items);
    return true;
  }
  return false;
}

// Formats one argument under `verb`; returns false when the verb cannot print its kind.
bool appendVerb(std::string& out, char32_t verb, int precision, const FormatArg& a) {
  using K = FormatArg::Kind;
  // A decoded value is unwrapped and treated like the plain argument of its kind. Kinds are not
  // converted into one another: an integer under 'f' or a float under 'd' is refused. Precision
  // matters to 'f' alone.
  switch (verb) {
    case 'v':
    case 's':
      appendDefault(out, a);
      return true;
    case 'q':
      if (a.kind() == K::Text || a.kind() == K::Err) {
        appendQuoted(out, a.text());
        return true;
      }
      if (a.kind() == K::TextList) {
        out.push_back('[');
        const auto& list = a.list();
        for (size_t i = 0; i < list.size(); ++i) {
          if (i > 0) out.push_back(' ');
          appendQuoted(out, list[i]);
        }
        out.push_back(']');
        return true;
      }
      if (a.kind() == K::Val) return appendQuotedValue(out, a.value());
      return false;
    case 'w':
      // Accepts only errors, and prints just their text; the resulting string keeps no link to the
      // error.
      if (a.kind() != K::Err) return false;
      out.append(a.text());
      return true;
    case 'T':
      out.append(argKindName(a));
      return true;
    case 't':
      if (a.kind() == K::Bool) {
        out.append(a.asBool() ? "true" : "false");
        return true;
      }
      if (a.kind() == K::Val && a.value().isBool()) {
        out.append(a.value().asBool() ? "true" : "false");
        return true;
      }
      return false;
    case 'd':
      if (a.kind() == K::Signed) {
        appendInt(out, a.asSigned());
        return true;
      }
      if (a.kind() == K::Unsigned) {
        appendUint(out, a.asUnsigned());
        return true;
      }
      if (a.kind() == K::Val && a.value().isInt()) {
        appendInt(out, a.value().asInt());
        return true;
      }
      if (a.kind() == K::Val && a.value().isUint()) {
        appendUint(out, a.value().asUint());
        return true;
      }
      return false;
    case 'f':
      if (a.kind() == K::Float) {
        // A negative precision means none was given, which selects six decimals.
        appendFixed(out, a.asFloat(), precision < 0 ? 6 : precision);
        return true;
      }
      if (a.kind() == K::Val && a.value().isFloat()) {
        appendFixed(out, a.value().asFloat(), precision < 0 ? 6 : precision);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Pads the text appended since `start` to `width` code points.
void padFrom(std::string& out, size_t start, size_t width, bool left) {
  // `start` is a byte offset while `width` counts code points, so a two-byte letter takes one
  // column. Text that is already wide enough is left whole, never cut.
  size_t count = runeCount(std::string_view(out).substr(start));
  if (count >= width) return;
  if (left) {
    out.append(width - count, ' ');
  } else {
    out.insert(start, width - count, ' ');
  }
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number (capped so hostile widths cannot ask for huge padding).
size_t readNumber(std::string_view fmt, size_t& i) {
  size_t n = 0;
  while (i < fmt.size() && isAsciiDigit(fmt[i])) {
    // The test comes before the multiplication, so the result stays below 10000000 and cannot
    // overflow. Further digits are still consumed, or they would be taken for the verb. Without
    // digits the result is 0.
    if (n < 1000000) n = n * 10 + static_cast<size_t>(fmt[i] - '0');
    ++i;
  }
  return n;
}

// The integer an argument gives to "*"; false when it is not an integer.
bool starValue(const FormatArg& a, int64_t& v) {
  // Only plain integer arguments count; a decoded value holding an integer is refused.
  if (a.kind() == FormatArg::Kind::Signed) {
    v = a.asSigned();
    return true;
  }
  if (a.kind() == FormatArg::Kind::Unsigned) {
    // Clamped before the cast, as a huge unsigned number could otherwise turn negative and be read
    // as left justification.
    v = static_cast<int64_t>(std::min<uint64_t>(a.asUnsigned(), 1000000));
    return true;
  }
  return false;
}

}  // namespace

std::string formatArgs(std::string_view fmt, const FormatArg* args, size_t count) {
  std::string out;
  // Only a guess at the final length; the string still grows when arguments are longer.
  out.reserve(fmt.size() + 16 * count);
  size_t next = 0;  // the next argument to use
  size_t i = 0;
  while (i < fmt.size()) {
    size_t pct = fmt.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(fmt.substr(i));
      break;
    }
    out.append(fmt.substr(i, pct - i));
    i = pct + 1;

    bool left = false;
    // Of these flags only '-' has an effect. The others are skipped, so "%05d" pads with spaces,
    // its zero being consumed here.
    while (i < fmt.size() && (fmt[i] == '-' || fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '0' || fmt[i] == '#')) {
      if (fmt[i] == '-') left = true;
      ++i;
    }
    size_t width = 0;
    bool badWidth = false;
    if (i < fmt.size() && fmt[i] == '*') {
      ++i;
      int64_t w = 0;
      if (next < count && starValue(args[next], w)) {
        // A negative width left-justifies; the bound keeps hostile widths harmless.
        if (w < 0) left = true;
        // The lower bound is tested before negating, because the most negative int64_t has no
        // positive counterpart. A width of -4 becomes 4 with left justification.
        width = static_cast<size_t>(w < 0 ? (w < -1000000 ? 1000000 : -w) : std::min<int64_t>(w, 1000000));
      } else {
        badWidth = true;
      }
      // The argument is used up even when it is no integer, so the verb takes the one after it.
      // This can move `next` past `count`, which is why later checks compare by order and not for
      // equality.
      ++next;
    } else {
      width = readNumber(fmt, i);
    }
    // -1 stands for "not given"; a point without digits gives 0 instead.
    int precision = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      precision = static_cast<int>(readNumber(fmt, i));
      // Bounds the buffer that appendFixed allocates.
      if (precision > 1000) precision = 1000;
    }
    if (badWidth) out.append("%!(BADWIDTH)");
    if (i >= fmt.size()) {
      // The format ended inside a conversion: "50%" gives "50%!(NOVERB)". Leaving the loop still
      // reports unused arguments below.
      out.append("%!(NOVERB)");
      break;
    }
    // The verb is read as a whole code point, so a non-ASCII one appears intact in a fault text.
    DecodedRune verb = decodeRune(fmt, i);
    i += verb.width;
    // Takes no argument, and a width given with it is ignored.
    if (verb.rune == '%') {
      out.push_back('%');
      continue;
    }
    if (next >= count) {
      appendFault(out, verb.rune, "MISSING");
      continue;
    }
    const FormatArg& arg = args[next++];
    const size_t start = out.size();
    if (!appendVerb(out, verb.rune, precision, arg)) {
      // Drops whatever the verb may have written, so the fault stands alone. Faults are not
      // padded, and the argument stays used, which keeps later verbs matched to theirs.
      out.resize(start);
      appendFault(out, verb.rune, argKindName(arg));
      continue;
    }
    if (width > 0) padFrom(out, start, width, left);
  }
  // Unused arguments are listed with kind and default text, so a surplus argument shows up in the
  // message.
  if (next < count) {
    out.append("%!(EXTRA ");
    for (size_t k = next; k < count; ++k) {
      if (k > next) out.append(", ");
      out.append(argKindName(args[k]));
      out.push_back('=');
      appendDefault(out, args[k]);
    }
    out.push_back(')');
  }
  return out;
}

std::string errnoText(int err) {
  const char* description = strerrordesc_np(err);
  if (description == nullptr) return format("errno %d", err);
  std::string text(description);
  // Only an ASCII capital in first place is lowered; later ones, as in "no CSI structure
  // available", stay.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  appendQuoted(out, s);
  return out;
}

void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    DecodedRune r = decodeRune(s, i);
    // An invalid sequence is escaped one byte at a time and decoding resumes at the very next
    // byte, so a valid character after a truncated sequence survives: E2 82 followed by 'x' gives
    // "\xe2\x82x".
    if (!isValidRuneAt(s, i, r)) {
      out.append("\\x");
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
      i += 1;
      continue;
    }
    const size_t width = r.width;
    const char32_t c = r.rune;
    // Must advance before the switch, whose `continue` statements go straight to the next round of
    // the loop.
    i += width;
    switch (c) {
      case '\a': out.append("\\a"); continue;
      case '\b': out.append("\\b"); continue;
      case '\f': out.append("\\f"); continue;
      case '\n': out.append("\\n"); continue;
      case '\r': out.append("\\r"); continue;
      case '\t': out.append("\\t"); continue;
      case '\v': out.append("\\v"); continue;
      case '\\': out.append("\\\\"); continue;
      case '"': out.append("\\\""); continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out.append("\\x");
      appendHex(out, static_cast<uint32_t>(c), 2);
    } else if (isPrintable(c)) {
      out.append(s.substr(i - width, width));
    } else if (c < 0x10000) {
      out.append("\\u");
      appendHex(out, static_cast<uint32_t>(c), 4);
    } else {
      out.append("\\U");
      appendHex(out, static_cast<uint32_t>(c), 8);
    }
  }
  out.push_back('"');
}

void appendFloatDefault(std::string& out, double d) {
  if (appendNonFinite(out, d)) return;
  // signbit rather than a comparison with zero, so that negative zero prints as "-0".
  if (std::signbit(d)) out.push_back('-');
  ShortestDigits sd = shortestDigits(d);
  // 999999 has exponent 5 and stays plain, while 1000000 has exponent 6 and becomes "1e+06";
  // 0.0001 is the smallest power of ten kept plain.
  if (sd.exponent < -4 || sd.exponent >= 6) {
    appendExponentDigits(out, sd, 2);
  } else {
    appendPlainDigits(out, sd);
  }
}

void appendFloatPlain(std::string& out, double d) {
  if (appendNonFinite(out, d)) return;
  if (std::signbit(d)) out.push_back('-');
  // The length follows the magnitude: the smallest positive double takes 323 zeros after the point
  // before its digit.
  appendPlainDigits(out, shortestDigits(d));
}

void appendFloatJSON(std::string& out, double d) {
  if (appendNonFinite(out, d)) return;
  if (std::signbit(d)) out.push_back('-');
  ShortestDigits sd = shortestDigits(d);
  double a = std::fabs(d);
  // Zero is excluded first, since it would otherwise pass the test for tiny values and gain an
  // exponent.
  if (a != 0 && (a < 1e-6 || a >= 1e21)) {
    appendExponentDigits(out, sd, 1);
  } else {
    appendPlainDigits(out, sd);
  }
}

void appendInt(std::string& out, int64_t i) {
  // Room enough for the longest case, the 20 characters of the most negative value; to_chars
  // writes no terminator, so the end pointer marks the length.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

void appendUint(std::string& out, uint64_t u) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, u);
  out.append(buf, res.ptr);
}

}  // namespace vorn::base
