#ifndef VORN_PRESENTATION_RICH_RICH_SECTIONS_TEST_SUPPORT_H_
#define VORN_PRESENTATION_RICH_RICH_SECTIONS_TEST_SUPPORT_H_

// Helpers shared by the tests of the lifecycle, awareness and contract section renderers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation::testing {

/// The section header at width 78, its colour given in the compact notation of `tok`.
inline std::string sectionHeader(std::string_view name, std::string_view colour) {
  size_t rule = 78 - base::runeCount(name) - 8;
  std::string notation = "\n";
  notation.append(colour).append("{B}◆  ").append(name).append("{0}  {m}«");
  notation.append(std::to_string(rule)).append("*━»{0}\n{m}   ━━━{0}\n\n");
  return tok(notation);
}

/// The boxed lens hint around a text that fits the box.
inline std::string lensHintBox(std::string_view text) {
  std::string notation =
      "\n    {b}╭«47*─»╮{0}\n    {b}│ {0}{B}{b}↳ EXPLORE THIS PERSPECTIVE{0}«20»{b}│{0}\n"
      "    {b}│ {0}{w}";
  notation.append(text).append("{0}«").append(std::to_string(46 - base::runeCount(text)));
  notation.append("»{b}│{0}\n    {b}╰«47*─»╯{0}\n");
  return tok(notation);
}

/// A section renderer of the cascade.
using SectionRenderer = void (*)(std::string&, std::string_view, const std::vector<std::string>&,
                                 int);

/// The renderer's output for a prepared body at width 78.
inline std::string renderSection(SectionRenderer renderer, std::string_view name,
                                 const std::vector<std::string>& body) {
  std::string out;
  renderer(out, name, body, 78);
  return out;
}

/// Compares two styled texts line by line, showing escapes, so a failure names the line.
inline void expectSameLines(const std::string& got, const std::string& want) {
  std::vector<std::string> a = splitLines(got);
  std::vector<std::string> b = splitLines(want);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string x = i < a.size() ? showEscapes(a[i]) : "<none>";
    std::string y = i < b.size() ? showEscapes(b[i]) : "<none>";
    EXPECT_EQ(x, y) << "line " << i + 1;
  }
}

/// Expects a line of the rich output, and the line after it when one is given.
inline void expectRichLine(const std::vector<std::string>& lines, std::string_view notation,
                           const char* next = nullptr) {
  std::string want = tok(notation);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != want) continue;
    if (next != nullptr) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(showEscapes(lines[i + 1]), showEscapes(tok(next))) << "after " << showEscapes(want);
    }
    return;
  }
  ADD_FAILURE() << "missing line " << showEscapes(want);
}

}  // namespace vorn::presentation::testing

#endif  // VORN_PRESENTATION_RICH_RICH_SECTIONS_TEST_SUPPORT_H_
