#ifndef VORN_PRESENTATION_MODEL_TEXT_TEST_SUPPORT_H_
#define VORN_PRESENTATION_MODEL_TEXT_TEST_SUPPORT_H_

// Builders of expected texts for the writers' tests.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorn::presentation::texttest {

/// The given lines, each followed by a line end.
inline std::string lines(std::initializer_list<std::string_view> list) {
  std::string out;
  for (std::string_view line : list) out.append(line).push_back('\n');
  return out;
}

/// `count` spaces followed by `text`.
inline std::string ind(size_t count, std::string_view text) { return std::string(count, ' ') + std::string(text); }

/// `text` repeated `count` times.
inline std::string repeat(std::string_view text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out.append(text);
  return out;
}

}  // namespace vorn::presentation::texttest

#endif  // VORN_PRESENTATION_MODEL_TEXT_TEST_SUPPORT_H_
