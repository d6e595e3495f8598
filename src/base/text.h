#ifndef VORN_BASE_TEXT_H_
#define VORN_BASE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::base {

/// The replacement character an invalid byte decodes to.
inline constexpr char32_t kReplacementChar = 0xFFFD;

/// One decoded code point and the number of bytes it took; each invalid byte decodes alone
/// as U+FFFD with width 1.
struct DecodedRune {
  char32_t rune;
  size_t width;
};

/// Decodes the code point that starts at `pos` (pos < s.size()).
DecodedRune decodeRune(std::string_view s, size_t pos);

/// Whether `width` bytes at `pos` were a valid encoding (and not a lone invalid byte).
bool isValidRuneAt(std::string_view s, size_t pos, DecodedRune r);

/// Appends the UTF-8 encoding of `r` (surrogates and values past U+10FFFF as U+FFFD).
void appendRune(std::string& out, char32_t r);

/// Whether `s` is valid UTF-8 throughout.
bool isValidUTF8(std::string_view s);
/// Whether every byte is ASCII. Identifiers, keys and most contract text are, and ASCII text
/// needs neither UTF-8 checking nor Unicode case mapping.
bool isAsciiText(std::string_view s);
/// Whether every byte is ASCII and none is a capital letter: text that lower-casing leaves as
/// it is, which names, keys and kinds nearly always are.
bool isAsciiLowerCaseText(std::string_view s);

/// Number of code points (each invalid byte counts as one).
size_t runeCount(std::string_view s);

/// Unicode classes, from the character database.
bool isSpace(char32_t r);  ///< White_Space property
bool isLetter(char32_t r);  ///< general category L
bool isLower(char32_t r);   ///< general category Ll
bool isUpper(char32_t r);   ///< general category Lu
bool isDigit(char32_t r);   ///< general category Nd
bool isPrintable(char32_t r);  ///< categories L, M, N, P, S, and U+0020

/// Simple (one-to-one) case mappings.
char32_t toLowerRune(char32_t r);
char32_t toUpperRune(char32_t r);
char32_t foldRune(char32_t r);

/// Byte equality for short keys searched among their siblings. Nearly every key is a word of a
/// few letters and most searches miss: the length and the first byte settle most unequal pairs,
/// and keys up to sixteen bytes are compared with two loads from each end (which may overlap)
/// instead of a call into the library.
[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (b.size() != n) return false;
  if (n == 0) return true;
  const char* x = a.data();
  const char* y = b.data();
  if (x[0] != y[0]) return false;
  const auto same = [x, y](size_t at, auto word) {
    decltype(word) p;
    decltype(word) q;
    std::memcpy(&p, x + at, sizeof p);
    std::memcpy(&q, y + at, sizeof q);
    return p == q;
  };
  if (n > 16) return std::memcmp(x, y, n) == 0;
  if (n >= 8) return same(0, uint64_t{}) && same(n - 8, uint64_t{});
  if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  // Up to three bytes: the first, the middle and the last are all of them.
  return x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1];
}

/// trimSpace for text that may have something to trim; use trimSpace.
std::string_view trimSpaceEnds(std::string_view s);
/// Removes leading and trailing White_Space.
inline std::string_view trimSpace(std::string_view s) {
  // Called on nearly every token and key, and nearly all of them start and end with a
  // visible ASCII byte: that case stays inline and looks at the two ends alone.
  if (s.empty()) return s;
  const auto front = static_cast<unsigned char>(s.front());
  const auto back = static_cast<unsigned char>(s.back());
  if (front > 0x20 && front < 0x80 && back > 0x20 && back < 0x80) return s;
  return trimSpaceEnds(s);
}
/// Unicode simple lower / upper case of every code point; invalid bytes are kept as they are.
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
/// Trimmed and lower-cased, the canonical form of most tokens.
std::string lowerTrim(std::string_view s);
/// Case-insensitive equality by simple case folding.
bool equalFold(std::string_view a, std::string_view b);
/// Whether ASCII texts `a` and `b` are equal but for the case of their letters.
bool equalAsciiIgnoringCase(std::string_view a, std::string_view b);
/// Whether toLower(text) == lowerWord, for `lowerWord` lower-case ASCII; text of ASCII alone is
/// compared letter by letter without building its lower case.
bool lowersTo(std::string_view text, std::string_view lowerWord);
/// A key equal for two texts exactly when equalFold holds between them, for sets and maps of
/// texts unique ignoring case.
std::string foldKey(std::string_view s);

/// Left-justifies `s` to `width` code points with spaces (no truncation).
std::string padRight(std::string_view s, size_t width);
/// Right-justifies `s` to `width` code points with spaces (no truncation).
std::string padLeft(std::string_view s, size_t width);

/// Splits on every occurrence of `sep` (empty parts kept).
std::vector<std::string_view> split(std::string_view s, std::string_view sep);
/// Splits around runs of White_Space (no empty parts).
std::vector<std::string_view> fields(std::string_view s);
/// Walks the parts `fields` gives, one at a time, for readers that only scan them.
class FieldReader {
 public:
  explicit FieldReader(std::string_view s) : s_(s) {}
  /// Sets `field` to the next part; false once there is none.
  bool next(std::string_view& field);

 private:
  std::string_view s_;
  size_t pos_ = 0;
};
/// Joins parts with `sep`.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view part);
/// Whether `s` starts with any of the prefixes.
bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes);
/// Whether `s` contains any of the parts.
bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts);
/// Replaces every non-overlapping occurrence of `from` (non-empty) by `to`.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace vorn::base

#endif  // VORN_BASE_TEXT_H_
