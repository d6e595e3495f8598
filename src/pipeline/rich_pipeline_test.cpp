#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "pipeline/pipeline_test_support.h"
#include "presentation/life/life_text.h"
#include "presentation/rich/rich_pattern.h"
#include "presentation/rich/rich_primitives.h"
#include "presentation/rich/rich_terminal.h"
#include "presentation/rich/rich_test_support.h"

namespace vorn::presentation {
namespace {

using testing::showEscapes;
using testing::splitLines;

constexpr size_t kColumns = 78;

// The whole life of a contract as plain text, through the same stages as the default run.
std::string lifeTextOf(const std::string& path) {
  return pipeline::testing::renderThroughPipeline(path, "",
                                                  [](const RenderInput& input) { return RenderLifeText(input); });
}

// The example contracts and the small contracts of the plain life cases.
std::vector<std::string> contractPaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator("examples")) {
    if (entry.path().extension() == ".vorn") paths.push_back(entry.path().string());
  }
  for (const auto& entry : std::filesystem::directory_iterator("tests/golden")) {
    std::filesystem::path contract = entry.path() / "contract.vorn";
    if (base::startsWith(entry.path().filename().string(), "life_plain_") &&
        std::filesystem::exists(contract)) {
      paths.push_back(contract.string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Pieces of a rich line between its bars, without the tree and node glyphs that lead them.
std::vector<std::string> textPieces(std::string_view visible) {
  std::string cut = base::replaceAll(base::replaceAll(visible, "┃", "│"), "│", "\n");
  std::vector<std::string> pieces;
  for (std::string_view part : base::split(cut, "\n")) {
    std::string_view piece = base::trimSpace(part);
    for (std::string_view lead : {"● ", "├─ ", "└─ "}) {
      if (base::startsWith(piece, lead)) piece = base::trimSpace(piece.substr(lead.size()));
    }
    if (!piece.empty()) pieces.emplace_back(piece);
  }
  return pieces;
}

TEST(RichPipeline, ContractsFindAtLeastTheTwoExamples) {
  std::vector<std::string> paths = contractPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "examples/edge-inference.vorn"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "examples/gpu-fabric.vorn"), paths.end());
}

// Only the palette's escapes reach the terminal, and no other control byte but the line end
// and a tab that the contract wrote.
TEST(RichPipeline, OnlyPaletteEscapesAndNoOtherControls) {
  for (const std::string& path : contractPaths()) {
    SCOPED_TRACE(path);
    std::string out = RenderRichTerminal(lifeTextOf(path), false, 0);
    ASSERT_FALSE(out.empty());
    testing::expectOnlyPaletteEscapes(out);
    std::string plain = deleteAnsiEscapes(out);
    for (size_t i = 0; i < plain.size(); ++i) {
      auto byte = static_cast<unsigned char>(plain[i]);
      EXPECT_FALSE((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F)
          << "control byte " << int(byte) << " at " << i;
      if (byte == 0xC2 && i + 1 < plain.size()) {
        auto next = static_cast<unsigned char>(plain[i + 1]);
        EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "C1 control at " << i;
      }
    }
    ASSERT_TRUE(base::endsWith(out, "\n"));
    EXPECT_FALSE(base::endsWith(out, "\n\n"));
  }
}

// Lines [first, last] of every rounded or heavy box, found by its top-left corner.
std::vector<std::pair<size_t, size_t>> boxSpans(const std::vector<std::string>& lines) {
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> top = testing::visibleCells(lines[i]);
    for (size_t c = 0; c < top.size(); ++c) {
      if (!testing::isOneOf(top, c, {"╭", "┏"})) continue;
      size_t j = i + 1;
      while (j < lines.size() && !testing::isOneOf(testing::visibleCells(lines[j]), c, {"╰", "┗"})) ++j;
      if (j < lines.size()) spans.emplace_back(i, j);
    }
  }
  return spans;
}

// The plain life's lines that carry words (a lower-case letter), trimmed: node names, count
// forks and other all-capital diagram lines are left out, because the rich diagrams draw
// those words themselves.
std::vector<std::string> wordLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(text)) {
    std::string_view trimmed = base::trimSpace(line);
    if (!trimmed.empty() && !rtMajorHeading(trimmed)) lines.emplace_back(trimmed);
  }
  return lines;
}

// How many columns of a line its fixed parts take: a piece of at least four characters that
// stands in a word line of the plain life is carried text and does not count.
size_t fixedColumns(const std::string& line, const std::vector<std::string>& words) {
  std::string visible = deleteAnsiEscapes(line);
  size_t carried = 0;
  for (const std::string& piece : textPieces(visible)) {
    size_t n = base::runeCount(piece);
    if (n < 4) continue;
    for (const std::string& word : words) {
      if (base::contains(word, piece)) {
        carried += n;
        break;
      }
    }
  }
  return rtVisibleWidth(line) - carried;
}

// The frame, headers, spines and fixed diagrams stay within 78 columns; only text carried
// from the plain life may push a line past them, and a box past them only through its
// widest row.
TEST(RichPipeline, FixedPartsStayWithinTheColumns) {
  for (const std::string& path : contractPaths()) {
    SCOPED_TRACE(path);
    std::string text = lifeTextOf(path);
    std::vector<std::string> words = wordLines(text);
    std::string out = RenderRichTerminal(text, false, 0);
    std::vector<std::string> lines = splitLines(out);
    ASSERT_GE(lines.size(), 7u);
    lines.pop_back();  // the empty part after the final line end
    EXPECT_EQ(rtVisibleWidth(lines[0]), kColumns);
    EXPECT_EQ(rtVisibleWidth(lines[5]), kColumns);
    testing::expectBoxesClose(lines);

    std::vector<bool> inBox(lines.size(), false);
    for (auto [first, last] : boxSpans(lines)) {
      size_t fixed = rtVisibleWidth(lines[first]);
      for (size_t i = first; i <= last; ++i) {
        inBox[i] = true;
        fixed = std::min(fixed, fixedColumns(lines[i], words));
      }
      EXPECT_LE(fixed, kColumns) << "box on lines " << first + 1 << "-" << last + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      if (base::startsWith(deleteAnsiEscapes(lines[i]), "◆  ")) {
        EXPECT_EQ(rtVisibleWidth(lines[i]), 75u) << "header on line " << i + 1;
      }
      if (inBox[i] || rtVisibleWidth(lines[i]) <= kColumns) continue;
      EXPECT_LE(fixedColumns(lines[i], words), kColumns)
          << "line " << i + 1 << ": " << deleteAnsiEscapes(lines[i]);
    }
  }
}

// Every heading of the plain life opens one rich section, in order, with its renderer's colour.
TEST(RichPipeline, EveryPlainHeadingOpensItsSection) {
  const std::map<std::string, std::string_view> colours = {
      {"LIVING EXECUTION", rtCyan},         {"VORN LIFE AT A GLANCE", rtCyan},
      {"WHAT THIS VORN PRESERVES", rtWhite}, {"WHERE THE CONTRACT LIVES", rtBlue},
      {"HOW THE VORN KNOWS", rtGreen},      {"HOW THE VORN RESPONDS", rtViolet},
      {"CHANGE WITHOUT LOSING THE VORN", rtBlue}, {"BOUNDED AUTONOMY", rtAmber},
      {"CONTINUED VORN LIFE", rtGreen}};
  for (const std::string& path : contractPaths()) {
    SCOPED_TRACE(path);
    std::string text = lifeTextOf(path);
    std::vector<std::string> headings;
    std::vector<std::string> textLines = splitLines(text);
    for (size_t i = 2; i < textLines.size(); ++i) {
      if (rtMajorHeading(textLines[i])) headings.push_back(textLines[i]);
    }
    std::vector<std::string> opened;
    std::string out = RenderRichTerminal(text, false, 0);
    for (const std::string& line : splitLines(out)) {
      if (base::startsWith(deleteAnsiEscapes(line), "◆  ")) opened.push_back(line);
    }
    ASSERT_EQ(opened.size(), headings.size());
    for (size_t i = 0; i < headings.size(); ++i) {
      auto colour = colours.find(headings[i]);
      ASSERT_NE(colour, colours.end()) << headings[i];
      std::string head = std::string(colour->second).append(rtBold).append("◆  ").append(headings[i]);
      EXPECT_TRUE(base::startsWith(opened[i], head)) << showEscapes(opened[i]);
    }
  }
}

}  // namespace
}  // namespace vorn::presentation
