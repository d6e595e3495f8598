#ifndef VORN_PRESENTATION_MODEL_FACT_PREPARED_LOOKUPS_H_
#define VORN_PRESENTATION_MODEL_FACT_PREPARED_LOOKUPS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::presentation {

/// Lookups of a long list named before any is asked, so that one pass over the list answers every
/// one of them and the list need not be indexed whole: a model build asks the Vorn's own list a
/// known few dozen questions, each once. Each name is held in the form its lookup compares.
class PreparedLookups {
 public:
  /// Dotted paths looked up exactly (firstValueExact, valuesExact); compact leaves looked up
  /// exactly (firstValueExact, selectByExactLeaf, identityCount); compact words a leaf holds
  /// (firstValue); lists of root words (selectByPath); normalised segments
  /// (positionsMaybeWithSegment).
  PreparedLookups(const std::vector<std::string_view>& paths, const std::vector<std::string_view>& leaves,
                  const std::vector<std::string_view>& contained,
                  const std::vector<std::vector<std::string_view>>& rootWords,
                  const std::vector<std::string_view>& segments);
  /// The same, named in place.
  PreparedLookups(std::initializer_list<std::string_view> paths, std::initializer_list<std::string_view> leaves,
                  std::initializer_list<std::string_view> contained,
                  std::initializer_list<std::initializer_list<std::string_view>> rootWords,
                  std::initializer_list<std::string_view> segments)
      : PreparedLookups(std::vector<std::string_view>(paths), std::vector<std::string_view>(leaves),
                        std::vector<std::string_view>(contained),
                        std::vector<std::vector<std::string_view>>(rootWords.begin(), rootWords.end()),
                        std::vector<std::string_view>(segments)) {}

  /// The number of a prepared name among its kind, kNone when it is not one.
  static constexpr size_t kNone = SIZE_MAX;
  size_t pathNumber(std::string_view normalisedPath) const { return find(paths_, normalisedPath); }
  size_t leafNumber(std::string_view compactLeaf) const { return find(leaves_, compactLeaf); }
  size_t containedNumber(std::string_view compact) const { return find(contained_, compact); }
  size_t rootsNumber(const std::vector<std::string>& compactWords) const;
  size_t segmentNumber(std::string_view segment) const { return find(segments_, segment); }

  /// The prepared names of each kind, in the forms their lookups compare.
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<std::string>& leaves() const { return leaves_; }
  const std::vector<std::string>& contained() const { return contained_; }
  const std::vector<std::vector<std::string>>& roots() const { return roots_; }
  const std::vector<std::string>& segments() const { return segments_; }
  /// A bit per list of root words holding the compact word `compact`.
  uint64_t rootBits(std::string_view compact) const {
    for (const auto& [word, bits] : rootWords_) {
      if (word.size() == compact.size() && std::string_view(word) == compact) return bits;
    }
    return 0;
  }
  /// The numbers of the paths whose last segment is `segment`; null when none.
  const std::vector<uint32_t>* pathsEndingWith(std::string_view segment) const;

 private:
  static size_t find(const std::vector<std::string>& names, std::string_view name);

  std::vector<std::string> paths_;
  std::vector<std::string> leaves_;
  std::vector<std::string> contained_;
  std::vector<std::vector<std::string>> roots_;
  // Each word of roots_ once, with a bit per list holding it.
  std::vector<std::pair<std::string, uint64_t>> rootWords_;
  std::vector<std::string> segments_;
  // The paths grouped by last segment.
  std::vector<std::pair<std::string, std::vector<uint32_t>>> byLastSegment_;
};

/// What one pass over a long list's keys tells of its prepared lookups: the ascending positions
/// of the facts each path matches, each leaf is, each list of root words is in and each segment
/// is in, by their numbers among the prepared names; and the first fact that answers whose leaf
/// holds each contained word (kNoPosition for none).
struct PreparedAnswers {
  static constexpr uint32_t kNoPosition = UINT32_MAX;
  std::vector<std::vector<uint32_t>> Paths;
  std::vector<std::vector<uint32_t>> Leaves;
  std::vector<uint32_t> Contained;
  std::vector<std::vector<uint32_t>> Roots;
  std::vector<std::vector<uint32_t>> Segments;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_PREPARED_LOOKUPS_H_
