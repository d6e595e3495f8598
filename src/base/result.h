#ifndef VORN_BASE_RESULT_H_
#define VORN_BASE_RESULT_H_

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vorn::base {

/// A failure carried as a value: one message holding the whole chain of prefixes.
class [[nodiscard]] Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  /// The full message, e.g. "dsl compile: dsl emit: missing zone".
  const std::string& message() const { return message_; }

  /// Returns "prefix: inner" — the way every stage names itself in front of a failure.
  Error wrap(std::string_view prefix) const& {
    std::string out;
    out.reserve(prefix.size() + 2 + message_.size());
    out.append(prefix).append(": ").append(message_);
    return Error(std::move(out));
  }
  Error wrap(std::string_view prefix) && {
    message_.insert(0, ": ");
    message_.insert(0, prefix);
    return std::move(*this);
  }

  friend bool operator==(const Error& a, const Error& b) { return a.message_ == b.message_; }

 private:
  std::string message_;
};

/// Value-or-error result of an operation that can fail; no exception crosses a stage boundary.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  Error&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

  /// Keeps the value; prefixes an error with "prefix: ".
  Result wrapError(std::string_view prefix) && {
    if (ok()) return std::move(*this);
    return std::move(*this).error().wrap(prefix);
  }

 private:
  std::variant<T, Error> state_;
};

/// The result of an operation that yields nothing but can fail.
struct Unit {};
using Status = Result<Unit>;

/// A successful `Status`.
inline Status Ok() { return Unit{}; }

}  // namespace vorn::base

#define VORN_CONCAT_INNER_(a, b) a##b
#define VORN_CONCAT_(a, b) VORN_CONCAT_INNER_(a, b)

/// Evaluates a Result; on error returns it from the enclosing function, else binds its value.
///   VORN_TRY(auto manifest, EmitManifest(canon, meta));
#define VORN_TRY(decl, expr) VORN_TRY_IMPL_(decl, expr, VORN_CONCAT_(vorn_try_, __LINE__))
#define VORN_TRY_IMPL_(decl, expr, tmp)                   \
  auto tmp = (expr);                                      \
  if (!tmp.ok()) return std::move(tmp).error();           \
  decl = std::move(tmp).value()

/// Evaluates a Status (or any Result whose value is unused); returns its error if it failed.
#define VORN_CHECK(expr)                                                   \
  do {                                                                     \
    auto vorn_check_result_ = (expr);                                      \
    if (!vorn_check_result_.ok()) return std::move(vorn_check_result_).error(); \
  } while (0)

#endif  // VORN_BASE_RESULT_H_
