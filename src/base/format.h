#ifndef VORN_BASE_FORMAT_H_
#define VORN_BASE_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"

namespace vorn::base {

class Value;

/// One argument of `format`; built implicitly from the kinds that messages print.
class FormatArg {
 public:
  enum class Kind { Text, Signed, Unsigned, Float, Bool, Err, Val, TextList };

  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}  // NOLINT: implicit by design
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}  // NOLINT
  FormatArg(const char* s) : kind_(Kind::Text), text_(s) {}  // NOLINT
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                             !std::is_same_v<I, char>,
                                         int> = 0>
  FormatArg(I i)  // NOLINT
      : kind_(std::is_signed_v<I> ? Kind::Signed : Kind::Unsigned) {
    if constexpr (std::is_signed_v<I>) {
      signed_ = static_cast<int64_t>(i);
    } else {
      unsigned_ = static_cast<uint64_t>(i);
    }
  }
  FormatArg(double d) : kind_(Kind::Float), float_(d) {}  // NOLINT
  FormatArg(bool b) : kind_(Kind::Bool), bool_(b) {}  // NOLINT
  FormatArg(const Error& e) : kind_(Kind::Err), text_(e.message()) {}  // NOLINT
  FormatArg(const Value& v) : kind_(Kind::Val), value_(&v) {}  // NOLINT
  FormatArg(const std::vector<std::string>& list) : kind_(Kind::TextList), list_(&list) {}  // NOLINT

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  int64_t asSigned() const { return signed_; }
  uint64_t asUnsigned() const { return unsigned_; }
  double asFloat() const { return float_; }
  bool asBool() const { return bool_; }
  const Value& value() const { return *value_; }
  const std::vector<std::string>& list() const { return *list_; }

 private:
  Kind kind_;
  std::string_view text_;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double float_ = 0;
  bool bool_ = false;
  const Value* value_ = nullptr;
  const std::vector<std::string>* list_ = nullptr;
};

/// Formats a message from a printf-style format written as the messages give it:
/// %s %v %q %w %T %t %d, %-Ns / %Ns (padded by code points), %.Nf, and %%.
/// A verb without an argument prints "%!v(MISSING)"; an argument of a kind the verb
/// cannot print prints "%!v(kind)" — both programming faults, visible in tests.
std::string formatArgs(std::string_view fmt, const FormatArg* args, size_t count);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return formatArgs(fmt, nullptr, 0);
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return formatArgs(fmt, list, sizeof...(Args));
  }
}

/// An Error whose message is formatted like `format`.
template <typename... Args>
Error errorf(std::string_view fmt, const Args&... args) {
  return Error(format(fmt, args...));
}

/// The system's description of an errno in the wording of the other messages: its first letter
/// lower-cased ("no such file or directory"), or "errno N" when the system has none. Unlike
/// strerror, the description table does not depend on the locale.
std::string errnoText(int err);

/// Double-quoted text with backslash escapes, as "%q" prints it.
std::string quote(std::string_view s);
void appendQuoted(std::string& out, std::string_view s);

/// The three texts of a float, all with the fewest digits that read back as the same value:
/// default ("%v": exponent form "1e+06", "1.5e-05" when the decimal exponent is < -4 or >= 6;
/// "NaN", "+Inf", "-Inf"), plain (never an exponent: "1000000", "0.00001"), and JSON
/// (plain for 0 and 1e-6 <= |x| < 1e21, else "1e-07"-free exponent form "1e-7", "1e+21";
/// callers reject NaN and infinities before asking for it).
void appendFloatDefault(std::string& out, double d);
void appendFloatPlain(std::string& out, double d);
void appendFloatJSON(std::string& out, double d);

/// Decimal text of an integer.
void appendInt(std::string& out, int64_t i);
void appendUint(std::string& out, uint64_t u);

}  // namespace vorn::base

#endif  // VORN_BASE_FORMAT_H_
