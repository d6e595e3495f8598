#ifndef VORN_BASE_SHA256_H_
#define VORN_BASE_SHA256_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace vorn::base {

/// SHA-256 of `data`, as 64 lower-case hexadecimal digits; an error when libcrypto cannot
/// compute it (it allocates, so it can fail when memory runs out).
Result<std::string> sha256Hex(std::string_view data);

}  // namespace vorn::base

#endif  // VORN_BASE_SHA256_H_
