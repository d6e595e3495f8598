/*
 * Hand-written byte scanners: one matches a terminal style sequence at a given position, and the
 * deleter calls it at each position, skipping the matched bytes and copying any other byte
 * unchanged. The last one looks for a pair of adjacent spaces.
 */
#include "presentation/rich/rich_pattern.h"

namespace vorn::presentation {

namespace {

constexpr char kEscape = '\x1b';

bool isStyleParameter(char c) { return (c >= '0' && c <= '9') || c == ';'; }

// Exactly the narrow white-space class: vertical tab and Unicode spaces do not belong to it.
bool isNarrowSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

size_t ansiEscapeMatchLength(std::string_view text, size_t pos) {
  if (pos + 1 >= text.size() || text[pos] != kEscape || text[pos + 1] != '[') return 0;
  size_t i = pos + 2;
  while (i < text.size() && isStyleParameter(text[i])) ++i;
  // Running out of text and meeting another final letter both give 0, so "\x1b[2J" is kept.
  if (i >= text.size() || text[i] != 'm') return 0;
  return i + 1 - pos;
}

std::string deleteAnsiEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t n = ansiEscapeMatchLength(text, i);
    if (n > 0) {
      i += n;
      continue;
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

bool multiSpaceMatch(std::string_view text) {
  // Comparing i + 1 avoids size() - 1, which would wrap on empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (isNarrowSpace(text[i]) && isNarrowSpace(text[i + 1])) return true;
  }
  return false;
}

}  // namespace vorn::presentation
