#ifndef VORN_PRESENTATION_MODEL_FACT_KEYS_H_
#define VORN_PRESENTATION_MODEL_FACT_KEYS_H_

// How a fact's key is read, byte by byte, by the list lookups of facts.h and by the fact index:
// both must agree on every key, so they share these forms. Internal to the model.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "presentation/model/fact_list.h"

namespace vorn::presentation {

/// Bytes that make the fast ASCII forms below step aside for the general Unicode ones: anything
/// outside ASCII, and white space other than the space character (which trimming would touch).
inline bool needsGeneralForm(char c) {
  // '\t', '\n', '\v', '\f' and '\r' are the bytes 9 to 13.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || static_cast<unsigned char>(byte - '\t') <= '\r' - '\t';
}

/// Whether any byte of the text needs the general forms. Every key read is asked this, so the
/// test is written where the compiler can see it rather than passed to std::any_of by pointer.
inline bool anyNeedsGeneralForm(std::string_view text) {
  for (char c : text) {
    if (needsGeneralForm(c)) return true;
  }
  return false;
}

/// The ASCII lower case of a byte; every other byte as it is.
inline char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// What follows the last `sep` when something follows it; else the text whole.
inline std::string_view afterLast(std::string_view text, char sep) {
  // memrchr reads a word at a time where rfind steps back a byte at a time; every fact's leaf
  // is found this way.
  const void* found = text.empty() ? nullptr : memrchr(text.data(), sep, text.size());
  if (found == nullptr) return text;
  const size_t at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
  return at + 1 < text.size() ? text.substr(at + 1) : text;
}

/// Sets `out` to the compact form of a plain ASCII leaf: lower-cased, without "_", "-", "." and
/// spaces, reusing its storage.
inline void assignCompactLeaf(std::string_view raw, std::string& out) {
  out.clear();
  for (char c : raw) {
    if (c != '_' && c != '-' && c != '.' && c != ' ') out.push_back(lowerASCII(c));
  }
}

/// Whether the compact leaf of every key ending with `member` lies wholly in it, whatever is
/// above: the trimmed member holds a "." with something after it, so the key's last "." is the
/// member's. Otherwise the leaf may reach into the member before ("[3]" below "workloads" ends
/// the leaf "workloads[3]", and "name." below "a" the leaf "aname").
inline bool memberHoldsLeaf(std::string_view member) {
  const std::string_view trimmed = base::trimSpace(member);
  const size_t dot = trimmed.rfind('.');
  return dot != std::string_view::npos && dot + 1 < trimmed.size();
}

/// The bytes between a key's root segments.
inline bool isRootSeparator(char c) { return c == '[' || c == ']' || c == '/' || c == ':' || c == '.'; }

/// Calls `visit` with each segment of the trimmed key between any of "[]/:.", blank ones too,
/// until `visit` returns true; returns whether it did.
template <typename Visit>
bool anyRootSegment(std::string_view key, Visit visit) {
  std::string_view trimmed = base::trimSpace(key);
  if (trimmed.empty()) return false;
  size_t start = 0;
  for (size_t i = 0; i <= trimmed.size(); ++i) {
    if (i < trimmed.size() && !isRootSeparator(trimmed[i])) continue;
    if (visit(trimmed.substr(start, i - start))) return true;
    start = i + 1;
  }
  return false;
}

/// Where the first segment of the trimmed key that presentationFactPathHasRoot finds in the set
/// of compact words ends, counted from the start of the trimmed key; npos when none is.
size_t presentationFactRootEnd(std::string_view key, const std::vector<std::string>& compactWords);

/// Compares a key's normalised path with `path`, itself normalised and non-blank, from their ends:
/// the path matches when it is the key's normalised path or, unless `whole`, ends it after a ".".
/// The key is read a piece at a time from its last byte (a whole key, or the members a field
/// table holds it as, the last first), allocating nothing.
class KeyPathTail {
 public:
  enum class Told { kMatches, kDiffers, kUndecided, kNeedsGeneralForms };

  KeyPathTail(std::string_view path, bool whole) : path_(path), want_(path.size()), whole_(whole) {}

  /// Reads the piece before those read, from its last byte: kUndecided when the pieces before
  /// it may still tell, kNeedsGeneralForms at a byte that needs them (the whole key must then
  /// be normalised to tell).
  Told read(std::string_view piece) {
    for (size_t i = piece.size(); i-- > 0;) {
      const char c = piece[i];
      if (needsGeneralForm(c)) return Told::kNeedsGeneralForms;
      if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
      if (c == '.' || c == '[') {
        if (emittedAny_) pendingDot_ = true;
        continue;
      }
      if (pendingDot_) {
        // The path ends right after a dot of the key.
        if (want_ == 0) return whole_ ? Told::kDiffers : Told::kMatches;
        if (path_[--want_] != '.') return Told::kDiffers;
        pendingDot_ = false;
      }
      // Past the path's first byte, the key's first segment holds more than the path does.
      if (want_ == 0 || path_[--want_] != lowerASCII(c)) return Told::kDiffers;
      emittedAny_ = true;
    }
    return Told::kUndecided;
  }
  /// Whether the path matches once the whole key was read undecided.
  bool matchesAtKeyStart() const { return want_ == 0; }

 private:
  std::string_view path_;
  size_t want_;
  bool whole_;
  bool emittedAny_ = false;
  bool pendingDot_ = false;
};

/// Whether a key's normalised path is `path` or, unless `whole`, ends with "." and `path`, for a
/// `path` that is itself normalised and non-blank; allocates nothing for plain ASCII keys.
bool keyPathMatches(std::string_view key, std::string_view path, bool whole);
/// keyPathMatches of a key whose bytes need the general forms, normalised whole.
bool normalizedKeyPathMatches(std::string_view key, std::string_view path, bool whole);
/// Whether the key's normalised path is `path` or ends with "." and `path`.
inline bool keyMatchesPath(std::string_view key, std::string_view path) { return keyPathMatches(key, path, false); }

/// Identity of a fact for de-duplication: first part, trimmed value and values joined by zero bytes.
std::string factIdentity(std::string_view first, const PresentationFact& fact);
/// The byte order of factIdentity(firstA, a) against factIdentity(firstB, b), told without
/// making either: below zero, zero or above zero.
int compareFactIdentity(std::string_view firstA, const PresentationFact& a, std::string_view firstB,
                        const PresentationFact& b);
/// The compact tokens of the words, blank ones and repeats left out, order kept.
std::vector<std::string> compactSet(std::initializer_list<std::string_view> words);
/// Whether a single-value lookup finds an answer in the fact: a non-blank value, or values.
inline bool factHasAnswer(const PresentationFact& fact) {
  return !fact.Values.empty() || !base::trimSpace(fact.Value).empty();
}
/// The value a single-value lookup answers with: the trimmed value, else the values joined;
/// nothing when the fact has neither.
bool factAnswer(const PresentationFact& fact, std::string& out);
/// The fact's trimmed value and each trimmed item of its values, blanks left out.
void appendNonBlankValues(std::vector<std::string>& out, const PresentationFact& fact);
/// semanticNormalizedPath of a looked-up candidate: the candidate itself when already in that
/// form, else made in `storage`.
std::string_view candidatePath(std::string_view candidate, std::string& storage);
/// semanticCompactToken of a looked-up candidate: the candidate itself when already in that
/// form, else made in `storage`.
std::string_view candidateCompact(std::string_view candidate, std::string& storage);
/// presentationFactLeaf of an undotted candidate: the candidate itself when already in that form,
/// else made in `storage`.
std::string_view candidateLeaf(std::string_view candidate, std::string& storage);

/// Calls `byPath` with each dotted candidate's normalised path, then `byLeaf` with the compact
/// leaf of each candidate whose normalised path is undotted, each in the candidates' order,
/// until one returns true; says whether one did. Blank forms are skipped; a view passed lives
/// until the next call.
template <typename ByPath, typename ByLeaf>
bool anyExactCandidate(std::initializer_list<std::string_view> candidates, ByPath byPath, ByLeaf byLeaf) {
  std::string path;
  std::string leaf;
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, path);
    if (wanted.empty() || wanted.find('.') == std::string_view::npos) continue;
    if (byPath(wanted)) return true;
  }
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, path);
    if (wanted.empty() || wanted.find('.') != std::string_view::npos) continue;
    const std::string_view wantedLeaf = candidateLeaf(candidate, leaf);
    if (wantedLeaf.empty()) continue;
    if (byLeaf(wantedLeaf)) return true;
  }
  return false;
}

/// The candidates of a lookup by exact names in the forms the lookups compare, made once for
/// names looked up many times (a reflex's are looked up once per reflex).
struct ExactCandidates {
  explicit ExactCandidates(std::initializer_list<std::string_view> candidates);

  /// For firstExactAnswer: the forms anyExactCandidate passes, dotted paths and leaves apart.
  std::vector<std::string> Paths;
  std::vector<std::string> Leaves;
  /// For a lookup of every value named: each candidate's non-blank normalised path, and its
  /// non-blank compact leaf.
  std::vector<std::string> NamingPaths;
  std::vector<std::string> NamingLeaves;
};

/// Several lookups by exact names prepared to be answered together in one pass over a list's
/// facts: each lookup on its own reads every key of the list again, and a reflex is looked up by
/// about ten lists of names. Made once for names looked up many times.
class ExactLookups {
 public:
  /// A name no fact is keyed by.
  static constexpr size_t kNoName = SIZE_MAX;

  /// The lookups of `first`, answered as a single-value lookup by exact names answers them,
  /// numbered from zero in order; then those of `all`, which gather every value named,
  /// numbered from zero apart. At most 32 of these.
  ExactLookups(std::initializer_list<const ExactCandidates*> first, std::initializer_list<const ExactCandidates*> all);

  /// The distinct dotted paths the single-value lookups try.
  const std::vector<std::string>& paths() const { return paths_; }
  /// The distinct normalised paths the every-value lookups name, each with a bit per lookup.
  const std::vector<std::string>& namingPaths() const { return namingPaths_; }
  uint32_t namingPathLookups(size_t number) const { return namingPathLookups_[number]; }
  /// How many distinct compact leaves any lookup reads.
  size_t leafCount() const { return leaves_.size(); }
  /// The number of a compact leaf among them, kNoName when none.
  size_t leafNumber(std::string_view leaf) const {
    if (leaf.size() >= kBySize) {
      const auto at = std::find(leaves_.begin(), leaves_.end(), leaf);
      return at != leaves_.end() ? static_cast<size_t>(at - leaves_.begin()) : kNoName;
    }
    for (size_t at = bySizeStart_[leaf.size()]; at < bySizeStart_[leaf.size() + 1]; ++at) {
      if (leaves_[bySize_[at]] == leaf) return bySize_[at];
    }
    return kNoName;
  }
  /// Whether a single-value lookup tries the leaf, and a bit per every-value lookup naming it.
  bool leafTried(size_t number) const { return leafTried_[number]; }
  uint32_t leafLookups(size_t number) const { return leafLookups_[number]; }
  /// The names single-value lookup `lookup` tries, in order: paths (numbered among paths())
  /// before leaves (numbered among the leaves), told apart by `IsPath`.
  struct Name {
    bool IsPath;
    size_t Number;
  };
  const std::vector<Name>& namesOf(size_t lookup) const { return firsts_[lookup]; }

 private:
  static constexpr size_t kBySize = 64;
  size_t leafOf(const std::string& leaf);

  std::vector<std::string> paths_;
  std::vector<std::string> namingPaths_;
  std::vector<uint32_t> namingPathLookups_;
  std::vector<std::string> leaves_;
  std::vector<bool> leafTried_;
  std::vector<uint32_t> leafLookups_;
  // The leaves' numbers ordered by size, those of size n from bySizeStart_[n].
  std::vector<size_t> bySize_;
  size_t bySizeStart_[kBySize + 1] = {};
  std::vector<std::vector<Name>> firsts_;
};

/// What one pass over a list's facts tells of prepared lookups (see ExactLookups).
struct ExactAnswers {
  /// The position of the first fact that answers a single-value lookup, by path and by leaf
  /// number; ExactLookups::kNoName where none does.
  std::vector<size_t> PathAt;
  std::vector<size_t> LeafAt;
  /// The positions of the facts an every-value lookup names, in order, each with a bit per
  /// lookup naming it.
  std::vector<std::pair<size_t, uint32_t>> Named;
};

/// The answer of a lookup by prepared candidates: every dotted candidate's normalised path is
/// tried before any undotted candidate's compact leaf, whatever the list's order. `byPath(path,
/// answer)` and `byLeaf(leaf, answer)` set the answer of the first fact there that has one and say
/// whether they found it. Empty when no candidate finds an answer.
template <typename ByPath, typename ByLeaf>
std::string firstExactAnswer(const ExactCandidates& candidates, ByPath byPath, ByLeaf byLeaf) {
  std::string answer;
  for (const std::string& path : candidates.Paths) {
    if (byPath(std::string_view(path), answer)) return answer;
  }
  for (const std::string& leaf : candidates.Leaves) {
    if (byLeaf(std::string_view(leaf), answer)) return answer;
  }
  return "";
}

/// The same for candidates read as they come.
template <typename ByPath, typename ByLeaf>
std::string firstExactAnswer(std::initializer_list<std::string_view> candidates, ByPath byPath, ByLeaf byLeaf) {
  std::string answer;
  const bool found = anyExactCandidate(
      candidates, [&](std::string_view path) { return byPath(path, answer); },
      [&](std::string_view leaf) { return byLeaf(leaf, answer); });
  return found ? answer : "";
}

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_KEYS_H_
