/*
 * Turns a block of prose, facts and an optional hint into indented plain text. Rendering makes a
 * cleaned copy, then writes paragraphs, fact groups and hint in that order, with a flag that puts
 * one blank line between parts and none before the first. Paragraphs are wrapped and then escaped,
 * while facts are escaped and then laid out in columns. The layout functions clean their input
 * again, so they can also be called directly with raw text.
 */
#include "presentation/semantic/semantic_narrative.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// The limit leaves out the two-space indent, so a full line takes 78 bytes before escaping.
constexpr size_t kNarrativeParagraphWidth = 76;
constexpr size_t kNarrativeMinimumWidth = 20;
constexpr size_t kNarrativeFactLabelWidth = 20;
constexpr size_t kNarrativeColumnGap = 4;

void trimTrailingSpaces(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

// Contract text is escaped before layout so that widths and padding measure what is printed.
FactGroup safeFactGroup(const FactGroup& group) {
  FactGroup safe;
  safe.Columns = group.Columns;
  safe.Facts.reserve(group.Facts.size());
  for (const FactRow& row : group.Facts) safe.Facts.push_back({safeText(row.Label), safeText(row.Value)});
  return safe;
}

}  // namespace

// The first occurrence wins and keeps its place. Texts are compared after trimming, so {" a", "",
// "a", "b"} gives {"a", "b"}.
std::vector<std::string> canonicalNarrativeStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  std::set<std::string, std::less<>> seen;
  for (const std::string& text : texts) {
    const std::string_view trimmed = base::trimSpace(text);
    if (trimmed.empty()) continue;
    if (!seen.emplace(trimmed).second) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

// A row survives when either side has text. Repeated rows are kept here; they fall away in
// narrativeColumnLines, once label and value have become one entry.
FactGroup canonicalFactGroup(const FactGroup& group) {
  FactGroup out;
  out.Columns = std::max(group.Columns, 1);
  out.Facts.reserve(group.Facts.size());
  for (const FactRow& row : group.Facts) {
    FactRow clean{std::string(base::trimSpace(row.Label)), std::string(base::trimSpace(row.Value))};
    if (clean.Label.empty() && clean.Value.empty()) continue;
    out.Facts.push_back(std::move(clean));
  }
  return out;
}

NarrativeBlock canonicalNarrativeBlock(const NarrativeBlock& block) {
  NarrativeBlock out;
  out.Paragraphs = canonicalNarrativeStrings(block.Paragraphs);
  for (const FactGroup& group : block.FactGroups) {
    // The group is judged after its rows are cleaned, so one that held only blank rows leaves no
    // stray gap in the output.
    FactGroup clean = canonicalFactGroup(group);
    if (!clean.Facts.empty()) out.FactGroups.push_back(std::move(clean));
  }
  if (block.LensHint) {
    NarrativeLensHint hint{std::string(base::trimSpace(block.LensHint->Label)),
                           std::string(base::trimSpace(block.LensHint->Command))};
    // One non-empty part is enough. A hint that is set therefore has something to print, which
    // renderNarrativeBlock relies on when it returns true after writing it.
    if (!hint.Label.empty() || !hint.Command.empty()) out.LensHint = std::move(hint);
  }
  return out;
}

std::vector<std::string> narrativeFactGroupLines(const FactGroup& group) {
  const FactGroup clean = canonicalFactGroup(group);
  std::vector<std::string> entries;
  entries.reserve(clean.Facts.size());
  for (const FactRow& row : clean.Facts) {
    if (!row.Label.empty() && !row.Value.empty()) {
      // A label of up to 20 characters puts its value at column 21, counted from 0; the extra
      // space still parts a longer label from its value. One-sided rows are not padded, so a lone
      // value starts at the left edge.
      std::string entry = base::padRight(row.Label, kNarrativeFactLabelWidth);
      entry.push_back(' ');
      entry.append(row.Value);
      entries.push_back(std::move(entry));
    } else if (!row.Label.empty()) {
      entries.push_back(row.Label);
    } else {
      entries.push_back(row.Value);
    }
  }
  return narrativeColumnLines(entries, clean.Columns);
}

std::vector<std::string> narrativeColumnLines(const std::vector<std::string>& entries, int columns) {
  // Repeats go before the entries are dealt into columns, so whatever follows a dropped entry
  // moves up one place.
  const std::vector<std::string> clean = canonicalNarrativeStrings(entries);
  std::vector<std::string> lines;
  if (clean.empty()) return lines;
  const size_t perLine = static_cast<size_t>(std::max(columns, 1));
  // All columns share one width. For "aa", "b", "cccc", "d" in two columns the widest is 4, the
  // width is 8, and the second column starts at 8 on both lines.
  size_t widest = 0;
  for (const std::string& entry : clean) widest = std::max(widest, entry.size());
  // The width counts bytes but padding counts characters, so a multi-byte entry gets a wider gap.
  const size_t width = widest + kNarrativeColumnGap;
  lines.reserve(clean.size() / perLine + 1);
  for (size_t start = 0; start < clean.size(); start += perLine) {
    const size_t end = std::min(start + perLine, clean.size());
    std::string line;
    for (size_t i = start; i < end; ++i) {
      // The last entry of a line gets no padding, since nothing follows it to be aligned.
      if (i + 1 < end) {
        line.append(base::padRight(clean[i], width));
      } else {
        line.append(clean[i]);
      }
    }
    trimTrailingSpaces(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> narrativeWrappedLines(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  const std::string_view trimmed = base::trimSpace(text);
  if (trimmed.empty()) return lines;
  const size_t limit = std::max(width, kNarrativeMinimumWidth);
  std::string current;
  for (const std::string_view word : base::fields(trimmed)) {
    // The first word of a line is taken without a length check, so an overlong word gets a line of
    // its own and the loop still moves on. The 1 in the next test is the joining space: at a limit
    // of 20, a line of 15 bytes accepts a word of 4 but not one of 5.
    if (current.empty()) {
      current.assign(word);
    } else if (current.size() + 1 + word.size() > limit) {
      // The moved-from string has no value to rely on, so it is assigned the next word at once.
      lines.push_back(std::move(current));
      current.assign(word);
    } else {
      current.push_back(' ');
      current.append(word);
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

bool renderNarrativeBlock(std::string& out, const NarrativeBlock& block) {
  const NarrativeBlock clean = canonicalNarrativeBlock(block);
  bool written = false;
  for (const std::string& paragraph : clean.Paragraphs) {
    if (written) out.push_back('\n');
    // Line ends inside a paragraph are white space, so escaping waits until the words are laid out.
    for (const std::string& line : narrativeWrappedLines(paragraph, kNarrativeParagraphWidth)) {
      out.append("  ");
      appendSafeText(out, line);
      out.push_back('\n');
    }
    written = true;
  }
  for (const FactGroup& group : clean.FactGroups) {
    const std::vector<std::string> lines = narrativeFactGroupLines(safeFactGroup(group));
    if (lines.empty()) continue;
    if (written) out.push_back('\n');
    for (const std::string& line : lines) {
      if (base::trimSpace(line).empty()) continue;
      out.append("    ").append(line).push_back('\n');
    }
    written = true;
  }
  if (clean.LensHint) {
    if (written) out.push_back('\n');
    if (!clean.LensHint->Label.empty()) {
      out.append("  ");
      appendSafeText(out, clean.LensHint->Label);
      out.push_back('\n');
    }
    if (!clean.LensHint->Command.empty()) {
      out.append("    ");
      appendSafeText(out, clean.LensHint->Command);
      out.push_back('\n');
    }
    return true;
  }
  return written;
}

}  // namespace vorn::presentation
