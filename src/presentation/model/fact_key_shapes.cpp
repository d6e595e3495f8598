/*
 * Scans a plain key for a spot where roots and segments would split differently: "a[0].b" passes,
 * "a]b" fails.
 */
#include "presentation/model/fact_key_shapes.h"

namespace vorn::presentation {

bool rootsAreSegments(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' || c == ':') return false;
    if (c == ']' && i + 1 < text.size() && !isRootSeparator(text[i + 1])) return false;
  }
  return true;
}

}  // namespace vorn::presentation
