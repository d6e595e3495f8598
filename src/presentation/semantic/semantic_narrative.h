#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_NARRATIVE_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_NARRATIVE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// Narrative blocks: prose paragraphs wrapped at 76 bytes under a two-space indent, fact lines at
// four spaces in one or two columns, and an optional hint pointing at another perspective. The
// rich terminal and the semantic drawing tell these apart by their indents and blank lines.
// Block texts are written through appendSafeText, so callers pass contract text as it stands.

/// One fact: a label padded to 20 characters, then its value.
struct FactRow {
  std::string Label;
  std::string Value;
};

/// Facts laid out `Columns` side by side (below 1 counts as 1).
struct FactGroup {
  std::vector<FactRow> Facts;
  int Columns = 1;
};

/// A pointer to another perspective: a label line and a command line.
struct NarrativeLensHint {
  std::string Label;
  std::string Command;
};

/// Paragraphs, fact groups and an optional lens hint of one narrative block.
struct NarrativeBlock {
  std::vector<std::string> Paragraphs;
  std::vector<FactGroup> FactGroups;
  std::optional<NarrativeLensHint> LensHint;
};

/// Cleans the block and appends its layout; false, appending nothing, for a block with nothing
/// left to write.
bool renderNarrativeBlock(std::string& out, const NarrativeBlock& block);
/// The block with texts trimmed, blanks and repeated paragraphs dropped, empty groups and hint dropped.
NarrativeBlock canonicalNarrativeBlock(const NarrativeBlock& block);
/// The group with rows trimmed, empty rows dropped and at least one column.
FactGroup canonicalFactGroup(const FactGroup& group);
/// The texts trimmed, blank ones and later repeats dropped, order kept.
std::vector<std::string> canonicalNarrativeStrings(const std::vector<std::string>& texts);
/// The group's facts as lines, without indent.
std::vector<std::string> narrativeFactGroupLines(const FactGroup& group);
/// The entries in `columns` columns, each padded to the widest entry's byte length plus four.
std::vector<std::string> narrativeColumnLines(const std::vector<std::string>& entries, int columns);
/// The text filled greedily into lines of at most `width` bytes (at least 20); longer words alone.
std::vector<std::string> narrativeWrappedLines(std::string_view text, size_t width);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_NARRATIVE_H_
