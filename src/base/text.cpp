#include "base/text.h"

#include <unicode/uchar.h>

#include <cstring>

namespace vorn::base {

namespace {

constexpr DecodedRune kInvalid{kReplacementChar, 1};

bool isContinuation(unsigned char b, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  return b >= lo && b <= hi;
}

// Decodes the rune that ends at `end` (end > 0), the way a backward scan sees it: the
// longest valid sequence ending exactly there, else the last byte alone as invalid.
DecodedRune decodeLastRune(std::string_view s, size_t end) {
  const auto last = static_cast<unsigned char>(s[end - 1]);
  if (last < 0x80) return {last, 1};
  size_t limit = end >= 4 ? end - 4 : 0;
  size_t start = end - 1;
  while (start > limit && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  DecodedRune r = decodeRune(s, start);
  if (start + r.width == end) return r;
  return kInvalid;
}

template <typename Map>
std::string mapRunes(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(map(b)));
      ++i;
      continue;
    }
    DecodedRune r = decodeRune(s, i);
    if (!isValidRuneAt(s, i, r)) {
      // Bytes that are not UTF-8 pass through untouched rather than becoming U+FFFD.
      out.push_back(s[i]);
    } else {
      appendRune(out, map(r.rune));
    }
    i += r.width;
  }
  return out;
}

uint32_t gcMask(char32_t r) { return U_GET_GC_MASK(static_cast<UChar32>(r)); }

// The ASCII answers of the Unicode classes below, so that the common ASCII text never pays a
// call into the character database.
bool isAsciiSpace(char32_t r) { return r == ' ' || (r >= '\t' && r <= '\r'); }
bool isAsciiUpper(char32_t r) { return r >= 'A' && r <= 'Z'; }
bool isAsciiLower(char32_t r) { return r >= 'a' && r <= 'z'; }
char lowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

DecodedRune decodeRune(std::string_view s, size_t pos) {
  const size_t n = s.size() - pos;
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1};
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[pos + k]); };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (n < 2 || !isContinuation(at(1))) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // The second byte's range excludes overlong forms (E0) and surrogates (ED).
    unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (n < 2 || !isContinuation(at(1), lo, hi)) return kInvalid;
    if (n < 3 || !isContinuation(at(2))) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F)), 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    // The second byte's range excludes overlong forms (F0) and values past U+10FFFF (F4).
    unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (n < 2 || !isContinuation(at(1), lo, hi)) return kInvalid;
    if (n < 3 || !isContinuation(at(2))) return kInvalid;
    if (n < 4 || !isContinuation(at(3))) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((at(1) & 0x3F) << 12) |
                                  ((at(2) & 0x3F) << 6) | (at(3) & 0x3F)),
            4};
  }
  return kInvalid;
}

bool isValidRuneAt(std::string_view s, size_t pos, DecodedRune r) {
  (void)s;
  (void)pos;
  return !(r.rune == kReplacementChar && r.width == 1);
}

void appendRune(std::string& out, char32_t r) {
  if ((r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) r = kReplacementChar;
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  }
}

bool isAsciiText(std::string_view s) {
  // Eight bytes at a time: this guards the fast paths over every identifier and field.
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    any |= word;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

bool isAsciiLowerCaseText(std::string_view s) {
  // Eight bytes at a time, as isAsciiText. Once no byte has its top bit set, adding 0x80 - 'A'
  // to each sets it in those from 'A' up, and adding 0x80 - ('Z' + 1) in those above 'Z';
  // neither sum carries into the next byte.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kTops = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    if ((word & kTops) != 0) return false;
    const uint64_t fromA = (word + kOnes * (0x80 - 'A')) & kTops;
    const uint64_t aboveZ = (word + kOnes * (0x80 - ('Z' + 1))) & kTops;
    if ((fromA & ~aboveZ) != 0) return false;
  }
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

bool isValidUTF8(std::string_view s) {
  // Nearly all text is ASCII, which the word-wide scan settles at once.
  if (isAsciiText(s)) return true;
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    DecodedRune r = decodeRune(s, i);
    if (!isValidRuneAt(s, i, r)) return false;
    i += r.width;
  }
  return true;
}

size_t runeCount(std::string_view s) {
  size_t count = 0;
  size_t i = 0;
  while (i < s.size()) {
    i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : decodeRune(s, i).width;
    ++count;
  }
  return count;
}

bool isSpace(char32_t r) {
  if (r < 0x80) return isAsciiSpace(r);
  return u_isUWhiteSpace(static_cast<UChar32>(r)) != 0;
}
bool isLetter(char32_t r) {
  if (r < 0x80) return isAsciiUpper(r) || isAsciiLower(r);
  return (gcMask(r) & U_GC_L_MASK) != 0;
}
bool isLower(char32_t r) {
  if (r < 0x80) return isAsciiLower(r);
  return (gcMask(r) & U_GC_LL_MASK) != 0;
}
bool isUpper(char32_t r) {
  if (r < 0x80) return isAsciiUpper(r);
  return (gcMask(r) & U_GC_LU_MASK) != 0;
}
bool isDigit(char32_t r) {
  if (r < 0x80) return r >= '0' && r <= '9';
  return (gcMask(r) & U_GC_ND_MASK) != 0;
}
bool isPrintable(char32_t r) {
  // Every visible ASCII character is a letter, digit, punctuation or symbol.
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  return (gcMask(r) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

char32_t toLowerRune(char32_t r) {
  if (r < 0x80) return isAsciiUpper(r) ? r - 'A' + 'a' : r;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(r)));
}
char32_t toUpperRune(char32_t r) {
  if (r < 0x80) return isAsciiLower(r) ? r - 'a' + 'A' : r;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(r)));
}
char32_t foldRune(char32_t r) {
  if (r < 0x80) return isAsciiUpper(r) ? r - 'A' + 'a' : r;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(r), U_FOLD_CASE_DEFAULT));
}

std::string_view trimSpaceEnds(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    const auto b = static_cast<unsigned char>(s[begin]);
    if (b < 0x80) {
      if (!isAsciiSpace(b)) break;
      ++begin;
      continue;
    }
    DecodedRune r = decodeRune(s, begin);
    if (!isValidRuneAt(s, begin, r) || !isSpace(r.rune)) break;
    begin += r.width;
  }
  size_t end = s.size();
  while (end > begin) {
    const auto b = static_cast<unsigned char>(s[end - 1]);
    if (b < 0x80) {
      if (!isAsciiSpace(b)) break;
      --end;
      continue;
    }
    DecodedRune r = decodeLastRune(s, end);
    if (!isValidRuneAt(s, end - r.width, r) || !isSpace(r.rune)) break;
    end -= r.width;
  }
  return s.substr(begin, end - begin);
}

std::string toLower(std::string_view s) {
  // ASCII text maps letter by letter without the Unicode tables: its simple case mappings
  // are the A-Z/a-z pairs and nothing else. The first byte beyond ASCII hands the whole text
  // to the Unicode mapping. Most text given is lower case already, which a word-wide look tells.
  if (isAsciiLowerCaseText(s)) return std::string(s);
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return mapRunes(s, toLowerRune);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equalAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAsciiLetter(a[i]) != lowerAsciiLetter(b[i])) return false;
  }
  return true;
}

bool lowersTo(std::string_view text, std::string_view lowerWord) {
  if (!isAsciiText(text)) return toLower(text) == lowerWord;
  return equalAsciiIgnoringCase(text, lowerWord);
}

std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return mapRunes(s, toUpperRune);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string lowerTrim(std::string_view s) { return toLower(trimSpace(s)); }

bool equalFold(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    DecodedRune ra = decodeRune(a, i);
    DecodedRune rb = decodeRune(b, j);
    bool va = isValidRuneAt(a, i, ra);
    bool vb = isValidRuneAt(b, j, rb);
    if (va && vb) {
      if (ra.rune != rb.rune && foldRune(ra.rune) != foldRune(rb.rune)) return false;
    } else if (va || vb || a[i] != b[j]) {
      // An invalid byte matches only the same byte.
      return false;
    }
    i += ra.width;
    j += rb.width;
  }
  return i == a.size() && j == b.size();
}

std::string foldKey(std::string_view s) {
  std::string key;
  key.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const DecodedRune r = decodeRune(s, i);
    if (isValidRuneAt(s, i, r)) {
      appendRune(key, foldRune(r.rune));
    } else {
      // An invalid byte matches only itself: it stays behind 0xFF, which valid UTF-8 never holds.
      key.push_back('\xFF');
      key.push_back(s[i]);
    }
    i += r.width;
  }
  return key;
}

std::string padRight(std::string_view s, size_t width) {
  std::string out(s);
  size_t count = runeCount(s);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string padLeft(std::string_view s, size_t width) {
  std::string out;
  size_t count = runeCount(s);
  if (count < width) {
    out.reserve(s.size() + width - count);
    out.append(width - count, ' ');
  }
  out.append(s);
  return out;
}

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  if (sep.empty()) {
    // No separator: one part per code point (an invalid byte alone).
    size_t i = 0;
    while (i < s.size()) {
      size_t w = decodeRune(s, i).width;
      parts.push_back(s.substr(i, w));
      i += w;
    }
    return parts;
  }
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> parts;
  // Most texts split here are short phrases: one allocation instead of one per doubling.
  parts.reserve(8);
  FieldReader reader(s);
  for (std::string_view part; reader.next(part);) parts.push_back(part);
  return parts;
}

bool FieldReader::next(std::string_view& field) {
  size_t start = std::string_view::npos;
  while (pos_ < s_.size()) {
    const auto b = static_cast<unsigned char>(s_[pos_]);
    DecodedRune r = b < 0x80 ? DecodedRune{b, 1} : decodeRune(s_, pos_);
    bool space = b < 0x80 ? isAsciiSpace(b) : isValidRuneAt(s_, pos_, r) && isSpace(r.rune);
    if (space) {
      if (start != std::string_view::npos) {
        field = s_.substr(start, pos_ - start);
        pos_ += r.width;
        return true;
      }
    } else if (start == std::string_view::npos) {
      start = pos_;
    }
    pos_ += r.width;
  }
  if (start == std::string_view::npos) return false;
  field = s_.substr(start);
  return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  size_t total = 0;
  for (const auto& p : parts) total += p.size() + sep.size();
  out.reserve(total);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (startsWith(s, prefix)) return true;
  }
  return false;
}

bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (contains(s, part)) return true;
  }
  return false;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  if (from.empty()) {
    // An empty pattern matches before every code point and at the end.
    size_t i = 0;
    while (i < s.size()) {
      size_t w = decodeRune(s, i).width;
      out.append(to).append(s.substr(i, w));
      i += w;
    }
    out.append(to);
    return out;
  }
  size_t start = 0;
  while (true) {
    size_t at = s.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(s.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(s.substr(start));
  return out;
}

}  // namespace vorn::base
