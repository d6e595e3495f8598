#ifndef VORN_PRESENTATION_RICH_RICH_TEST_SUPPORT_H_
#define VORN_PRESENTATION_RICH_RICH_TEST_SUPPORT_H_

// Helpers shared by the rich terminal tests only.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/rich/rich_pattern.h"
#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation::testing {

/// Expands the compact notation of expected output: {c} {w} {m} {g} {b} {v} {r} {o} {a} are the
/// palette colours, {B} bold, {U} underline, {0} reset, «n» n spaces and «n*X» n copies of X.
inline std::string tok(std::string_view notation) {
  std::string out;
  size_t i = 0;
  constexpr std::string_view kOpen = "«";
  constexpr std::string_view kClose = "»";
  while (i < notation.size()) {
    if (notation[i] == '{' && i + 2 < notation.size() && notation[i + 2] == '}') {
      switch (notation[i + 1]) {
        case 'c': out.append(rtCyan); break;
        case 'w': out.append(rtWhite); break;
        case 'm': out.append(rtMuted); break;
        case 'g': out.append(rtGreen); break;
        case 'b': out.append(rtBlue); break;
        case 'v': out.append(rtViolet); break;
        case 'r': out.append(rtRed); break;
        case 'o': out.append(rtOrange); break;
        case 'a': out.append(rtAmber); break;
        case 'B': out.append(rtBold); break;
        case 'U': out.append(rtUnderline); break;
        case '0': out.append(rtReset); break;
        default: out.append(notation.substr(i, 3)); break;
      }
      i += 3;
      continue;
    }
    if (notation.substr(i, kOpen.size()) == kOpen) {
      size_t end = notation.find(kClose, i);
      std::string_view inner = notation.substr(i + kOpen.size(), end - i - kOpen.size());
      size_t star = inner.find('*');
      size_t count = std::stoul(std::string(inner.substr(0, star)));
      std::string_view unit = star == std::string_view::npos ? " " : inner.substr(star + 1);
      for (size_t k = 0; k < count; ++k) out.append(unit);
      i = end + kClose.size();
      continue;
    }
    out.push_back(notation[i]);
    ++i;
  }
  return out;
}

/// Splits on "\n", keeping a final empty part when the text ends with a line end.
inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view part : base::split(text, "\n")) lines.emplace_back(part);
  return lines;
}

/// The code points of a line after its style sequences are deleted.
inline std::vector<std::string> visibleCells(std::string_view line) {
  std::string plain = deleteAnsiEscapes(line);
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < plain.size()) {
    size_t width = base::decodeRune(plain, i).width;
    cells.push_back(plain.substr(i, width));
    i += width;
  }
  return cells;
}

/// The path of a file of the rich fixtures folder; tests run from the repository root.
inline std::string fixturePath(std::string_view name) {
  return (std::filesystem::path("tests") / "fixtures" / "rich" / std::string(name)).string();
}

/// Reads a file of the rich fixtures folder.
inline std::string readFixture(std::string_view name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

/// The expected standard output of a golden command-line case, such as a perspective's plain
/// text (`semantic_plain_gpu-fabric`); tests run from the repository root.
inline std::string readGoldenStdout(std::string_view caseName) {
  std::filesystem::path path = std::filesystem::path("tests") / "golden" / std::string(caseName) / "stdout";
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

/// Shows escape characters as \e so that a failing comparison is readable.
inline std::string showEscapes(std::string_view text) {
  return base::replaceAll(text, "\x1b", "\\e");
}

/// Every escape character starts one of the twelve sequences of the palette.
inline void expectOnlyPaletteEscapes(const std::string& out) {
  static constexpr std::array<std::string_view, 12> kAllowed = {
      rtReset, rtBold, rtUnderline, rtCyan, rtWhite, rtMuted, rtGreen, rtBlue, rtViolet, rtRed, rtOrange, rtAmber};
  for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    size_t n = ansiEscapeMatchLength(out, at);
    ASSERT_GT(n, 0u) << "stray escape at byte " << at;
    std::string_view seq = std::string_view(out).substr(at, n);
    EXPECT_NE(std::find(kAllowed.begin(), kAllowed.end(), seq), kAllowed.end()) << showEscapes(seq);
  }
}

/// Whether the cell at the column is one of the glyphs.
inline bool isOneOf(const std::vector<std::string>& cells, size_t col,
                    std::initializer_list<std::string_view> glyphs) {
  if (col >= cells.size()) return false;
  for (std::string_view g : glyphs) {
    if (cells[col] == g) return true;
  }
  return false;
}

/// Every rounded or heavy box closes: each row between its corners has its bars under them.
inline void expectBoxesClose(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> top = visibleCells(lines[i]);
    for (size_t c = 0; c < top.size(); ++c) {
      if (!isOneOf(top, c, {"╭", "┏"})) continue;
      size_t e = c + 1;
      while (e < top.size() && !isOneOf(top, e, {"╮", "┓"})) ++e;
      ASSERT_LT(e, top.size()) << "box without a right corner on line " << i + 1;
      size_t j = i + 1;
      for (; j < lines.size(); ++j) {
        std::vector<std::string> row = visibleCells(lines[j]);
        if (isOneOf(row, c, {"╰", "┗"})) {
          EXPECT_TRUE(isOneOf(row, e, {"╯", "┛"})) << "bottom of box on line " << j + 1;
          break;
        }
        EXPECT_TRUE(isOneOf(row, c, {"│", "┃"})) << "left bar on line " << j + 1;
        EXPECT_TRUE(isOneOf(row, e, {"│", "┃"})) << "right bar on line " << j + 1 << ": "
                                                 << deleteAnsiEscapes(lines[j]);
      }
      EXPECT_LT(j, lines.size()) << "box opened on line " << i + 1 << " never closes";
    }
  }
}

}  // namespace vorn::presentation::testing

#endif  // VORN_PRESENTATION_RICH_RICH_TEST_SUPPORT_H_
