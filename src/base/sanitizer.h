#ifndef VORN_BASE_SANITIZER_H_
#define VORN_BASE_SANITIZER_H_

namespace vorn::base {

// g++ says so with a macro of its own; clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_BASE_SANITIZER_ADDRESS_ 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_BASE_SANITIZER_ADDRESS_ 1
#endif
#endif

/// Whether this build runs under the address sanitizer. Its allocator owns the heap: it reports
/// memory still held at exit as a leak, and stops the process where an allocation would fail.
#if defined(VORN_BASE_SANITIZER_ADDRESS_)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#undef VORN_BASE_SANITIZER_ADDRESS_

}  // namespace vorn::base

#endif  // VORN_BASE_SANITIZER_H_
