#include "base/safe_text.h"

#include "base/text.h"

namespace vorn::base {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char byte) {
  out.append("\\x");
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0x0f]);
}

void appendRuneEscape(std::string& out, char32_t rune) {
  out.append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(rune >> shift) & 0x0f]);
}

// Printable ASCII, and where a laid-out text keeps its breaks, its line feeds and tabs.
bool isPlainByte(unsigned char byte, bool keepBreaks) {
  if (byte >= 0x20 && byte < 0x7f) return true;
  return keepBreaks && (byte == '\n' || byte == '\t');
}

// C1 controls, the bidirectional marks, embeddings, overrides and isolates (which could make a
// name read in another order than its bytes), and the line and paragraph separators.
bool isEscapedRune(char32_t rune) {
  return (rune >= 0x80 && rune <= 0x9f) || rune == 0x061c || rune == 0x200e || rune == 0x200f ||
         (rune >= 0x2028 && rune <= 0x202e) || (rune >= 0x2066 && rune <= 0x2069);
}

}  // namespace

void appendSafeText(std::string& out, std::string_view text, LineBreaks breaks) {
  const bool keepBreaks = breaks == LineBreaks::Kept;
  size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run of plain ASCII at once: most text is nothing else.
    const size_t start = i;
    while (i < text.size() && isPlainByte(static_cast<unsigned char>(text[i]), keepBreaks)) ++i;
    out.append(text.substr(start, i - start));
    if (i >= text.size()) break;

    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      // A carriage return ending a line of a laid-out text is that line's end.
      if (keepBreaks && byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        out.push_back('\r');
      } else {
        appendByteEscape(out, byte);
      }
      ++i;
      continue;
    }
    const DecodedRune rune = decodeRune(text, i);
    if (!isValidRuneAt(text, i, rune)) {
      // A stray byte such as 0x9b is a control sequence introducer to an 8-bit terminal.
      appendByteEscape(out, byte);
      ++i;
      continue;
    }
    if (isEscapedRune(rune.rune)) {
      appendRuneEscape(out, rune.rune);
    } else {
      out.append(text.substr(i, rune.width));
    }
    i += rune.width;
  }
}

std::string safeText(std::string_view text, LineBreaks breaks) {
  std::string out;
  out.reserve(text.size());
  appendSafeText(out, text, breaks);
  return out;
}

}  // namespace vorn::base
