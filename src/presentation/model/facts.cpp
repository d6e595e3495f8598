#include "presentation/model/facts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// Replaces every listed byte by `to`, or drops it when `to` is 0.
std::string mapBytes(std::string_view text, std::string_view from, char to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (from.find(c) == std::string_view::npos) {
      out.push_back(c);
    } else if (to != 0) {
      out.push_back(to);
    }
  }
  return out;
}

// What follows the last `sep` when something follows it; else the text whole.
std::string_view afterLast(std::string_view text, char sep) {
  // memrchr reads a word at a time where rfind steps back a byte at a time; every fact's leaf
  // is found this way.
  const void* found = text.empty() ? nullptr : memrchr(text.data(), sep, text.size());
  if (found == nullptr) return text;
  const size_t at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
  return at + 1 < text.size() ? text.substr(at + 1) : text;
}

std::string joinZero(const std::vector<base::SharedText>& values) { return base::join(values, std::string_view("\0", 1)); }

// Identity of a fact for de-duplication: first part, value and values joined by zero bytes.
std::string factIdentity(std::string_view first, const PresentationFact& fact) {
  std::string id;
  id.append(first);
  id.push_back('\0');
  id.append(trimSpace(fact.Value));
  id.push_back('\0');
  id.append(joinZero(fact.Values));
  return id;
}

std::vector<std::string> compactSet(std::initializer_list<std::string_view> words) {
  std::vector<std::string> set;
  for (std::string_view word : words) {
    std::string compact = semanticCompactToken(word);
    if (!compact.empty() && std::find(set.begin(), set.end(), compact) == set.end()) set.push_back(compact);
  }
  return set;
}

bool inSet(const std::vector<std::string>& set, std::string_view text) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

// Whether a single-value lookup finds an answer in the fact: a non-blank value, or values.
bool factAnswers(const PresentationFact& fact) { return !fact.Values.empty() || !trimSpace(fact.Value).empty(); }

// The value a single-value lookup answers with: the trimmed value, else the values joined;
// nothing when the fact has neither.
bool factAnswer(const PresentationFact& fact, std::string* out) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) {
    *out = std::string(value);
    return true;
  }
  if (!fact.Values.empty()) {
    *out = base::join(fact.Values, ", ");
    return true;
  }
  return false;
}

// Bytes that make the fast ASCII forms below step aside for the general Unicode ones: anything
// outside ASCII, and white space other than the space character (which trimming would touch).
bool needsGeneralForm(char c) {
  // '\t', '\n', '\v', '\f' and '\r' are the bytes 9 to 13.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || static_cast<unsigned char>(byte - '\t') <= '\r' - '\t';
}

// Whether any byte of the text needs the general forms. Every key read is asked this, so the
// test is written where the compiler can see it rather than passed to std::any_of by pointer.
bool anyNeedsGeneralForm(std::string_view text) {
  for (char c : text) {
    if (needsGeneralForm(c)) return true;
  }
  return false;
}

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How many leading bytes two texts share, compared a word at a time: neighbouring keys of a
// sorted list share most of their bytes.
size_t sharedPrefixLength(std::string_view a, std::string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= limit; at += sizeof(uint64_t)) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a.data() + at, sizeof x);
    std::memcpy(&y, b.data() + at, sizeof y);
    if (x == y) continue;
    const int differingBits =
        std::endian::native == std::endian::little ? std::countr_zero(x ^ y) : std::countl_zero(x ^ y);
    return at + static_cast<size_t>(differingBits) / 8;
  }
  while (at < limit && a[at] == b[at]) ++at;
  return at;
}

// Sets `out` to the compact form of a plain ASCII leaf: lower-cased, without "_", "-", "." and
// spaces. Written through a pointer, as every fact of every lookup passes here.
void assignCompactLeaf(std::string_view raw, std::string* out) {
  out->resize(raw.size());
  char* const begin = out->data();
  char* end = begin;
  for (char c : raw) {
    if (c != '_' && c != '-' && c != '.' && c != ' ') *end++ = lowerASCII(c);
  }
  out->resize(static_cast<size_t>(end - begin));
}

// Whether the compact form assignCompactLeaf would make of `raw` is `leaf`, read in place
// without building it: lookups compare thousands of keys and most differ in their first letter.
bool plainCompactLeafIs(std::string_view raw, std::string_view leaf) {
  size_t at = 0;
  for (char c : raw) {
    if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
    if (at == leaf.size() || leaf[at] != lowerASCII(c)) return false;
    ++at;
  }
  return at == leaf.size();
}

// Whether a key's normalised path is `path` or, unless `whole`, ends with "." and `path`, for a
// `path` that is itself normalised and non-blank. Walks the key backwards producing its
// normalised form lazily, so the many lookups over a reference's facts allocate nothing.
bool keyPathMatches(std::string_view key, std::string_view path, bool whole) {
  size_t want = path.size();
  bool emittedAny = false;
  bool pendingDot = false;
  for (size_t i = key.size(); i-- > 0;) {
    char c = key[i];
    if (needsGeneralForm(c)) {
      std::string normalized = semanticNormalizedPath(key);
      return normalized == path ||
             (!whole && normalized.size() > path.size() && base::endsWith(normalized, path) &&
              normalized[normalized.size() - path.size() - 1] == '.');
    }
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      if (emittedAny) pendingDot = true;
      continue;
    }
    if (pendingDot) {
      if (want == 0) return !whole;  // the path ends right after a dot of the key
      if (path[--want] != '.') return false;
      pendingDot = false;
    }
    if (want == 0) return false;  // more of the key's last segment than the path holds
    if (path[--want] != lowerASCII(c)) return false;
    emittedAny = true;
  }
  return want == 0;
}

bool keyMatchesPath(std::string_view key, std::string_view path) { return keyPathMatches(key, path, false); }
bool keyPathIs(std::string_view key, std::string_view path) { return keyPathMatches(key, path, true); }

// Whether a key's compact leaf equals `leaf`, without building it for plain ASCII keys.
bool keyLeafIs(std::string_view key, std::string_view leaf) {
  const std::string_view trimmed = trimSpace(key);
  // A non-blank leaf ends with the key's last letter: most keys differ there, which settles them
  // without finding their leaf.
  if (!leaf.empty()) {
    for (size_t i = trimmed.size(); i-- > 0;) {
      const char c = trimmed[i];
      if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
      if (!needsGeneralForm(c) && lowerASCII(c) != leaf.back()) return false;
      break;
    }
  }
  std::string_view raw = afterLast(afterLast(trimmed, '.'), ']');
  if (anyNeedsGeneralForm(raw)) return presentationFactLeaf(key) == leaf;
  return plainCompactLeafIs(raw, leaf);
}

bool isRootSeparator(char c) { return c == '[' || c == ']' || c == '/' || c == ':' || c == '.'; }

// Calls `visit` with each segment of the trimmed key between any of "[]/:.", blank ones too,
// until `visit` returns true; returns whether it did.
template <typename Visit>
bool anyRootSegment(std::string_view key, Visit visit) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return false;
  size_t start = 0;
  for (size_t i = 0; i <= trimmed.size(); ++i) {
    if (i < trimmed.size() && !isRootSeparator(trimmed[i])) continue;
    if (visit(trimmed.substr(start, i - start))) return true;
    start = i + 1;
  }
  return false;
}

// Calls `visit` with the compact form of each non-blank segment of the trimmed key between any of
// "[]/:.", until `visit` returns true; returns whether it did.
template <typename Visit>
bool anyFactRoot(std::string_view key, Visit visit) {
  std::string compact;
  return anyRootSegment(key, [&compact, &visit](std::string_view segment) {
    if (anyNeedsGeneralForm(segment)) {
      compact = semanticCompactToken(segment);
    } else {
      // A segment holds no ".", so its compact form is made as a leaf's is.
      assignCompactLeaf(segment, &compact);
    }
    return !compact.empty() && visit(std::string_view(compact));
  });
}

// ---- Key shapes, read once per fact when an index is built ----

// Spreads every input bit over the whole word.
uint64_t mix(uint64_t word) {
  word ^= word >> 33;
  word *= 0xff51afd7ed558ccdull;
  word ^= word >> 33;
  return word;
}

// One step of the segment hash over up to eight bytes held in a word.
uint64_t hashWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
  return hash ^ (hash >> 29);
}

// A hash of a segment, eight bytes at a time: segments are short, and every key of a long list
// is hashed segment by segment when its index is built. The hash never leaves the process.
uint64_t segmentHash(std::string_view segment) {
  uint64_t hash = segment.size();
  const char* at = segment.data();
  size_t left = segment.size();
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    hash = hashWord(hash, word);
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, at, left);
    hash = hashWord(hash, word);
  }
  return mix(hash);
}

// segmentHash of the `length` bytes at `at`, which may be followed by at least eight readable
// bytes of any value: the tail is read as one word and masked, without a byte-wise copy.
uint64_t paddedSegmentHash(const char* at, size_t length) {
  uint64_t hash = length;
  size_t left = length;
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    hash = hashWord(hash, word);
  }
  if (left > 0) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    // Keeps the word's first `left` bytes in memory order, as segmentHash's shorter copy reads them.
    word &= std::endian::native == std::endian::little ? (uint64_t{1} << (8 * left)) - 1
                                                       : ~(~uint64_t{0} >> (8 * left));
    hash = hashWord(hash, word);
  }
  return mix(hash);
}

// One bit in each of a fact's two filter words.
void addToFilter(uint64_t* filter, uint64_t hash) {
  filter[0] |= uint64_t{1} << (hash & 63);
  filter[1] |= uint64_t{1} << ((hash >> 32) & 63);
}

bool filterMayHold(const uint64_t* filter, uint64_t hash) {
  return (filter[0] >> (hash & 63) & 1) != 0 && (filter[1] >> ((hash >> 32) & 63) & 1) != 0;
}

// What follows the last "." of a normalised path; the path whole when it has none.
std::string_view lastPathSegment(std::string_view path) {
  size_t at = path.rfind('.');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

// Whether a looked-up path is written in its normal form already (lower-case ASCII letters and
// digits, single inner dots): it is then its own normalised path and, undotted, its own compact
// leaf. The stages look values up by such constant names many times per reference.
bool plainCandidate(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char previous = 0;
  for (char c : text) {
    if (c == '.') {
      if (previous == '.') return false;
    } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
    previous = c;
  }
  return true;
}

// semanticNormalizedPath of a candidate: the candidate itself when plain, else made in `storage`.
std::string_view candidatePath(std::string_view candidate, std::string* storage) {
  if (plainCandidate(candidate)) return candidate;
  semanticNormalizedPathInto(candidate, storage);
  return *storage;
}

// presentationFactLeaf of an undotted candidate: the candidate itself when plain, else made in
// `storage`.
std::string_view candidateLeaf(std::string_view candidate, std::string* storage) {
  if (plainCandidate(candidate)) return candidate;
  *storage = presentationFactLeaf(candidate);
  return *storage;
}

// What the index keeps of one key: its compact leaf, the last segment of its normalised path and
// a filter of its segments.
struct KeyShape {
  std::string leaf;
  // The normalised path's segments run together, without their dots, with eight spare bytes
  // (see paddedSegmentHash) after the plain form.
  std::string segments;
  size_t lastStart = 0;
  size_t lastEnd = 0;
  bool hasLast = false;
  uint64_t lastHash = 0;
  uint64_t filter[2] = {0, 0};

  std::string_view last() const { return std::string_view(segments).substr(lastStart, lastEnd - lastStart); }
};

// Reads the shape of each key of a list in turn, as presentationFactLeaf, semanticNormalizedPath
// and anyFactRoot read the key.
//
// Plain ASCII keys are read in one pass over their bytes. Keys in byte order share long prefixes
// ("manifest.workloads[12].gpu..."), so the reader keeps its state at every segment boundary of
// the key before and resumes a key from the last boundary inside the prefix the two share.
class KeyShapeReader {
 public:
  const KeyShape& read(std::string_view key) {
    const std::string_view trimmed = trimSpace(key);
    if (!readPlain(trimmed)) readGeneral(key);
    return shape_;
  }

 private:
  // The state after the separator ending one segment: what a key sharing the bytes up to there
  // resumes from.
  struct Boundary {
    size_t keyEnd;
    size_t length;
    uint64_t filter[2];
    size_t lastStart;
    size_t lastEnd;
    uint64_t lastHash;
    bool hasLast;
    bool rootsDiffer;
  };

  // Normalised segments split at "." and "[", as the roots are split at "[]/:.". The two splits
  // give the same segments unless the key holds "/" or ":", or text follows a "]" inside a
  // segment; the roots are then read apart too. False for a key that needs the general forms.
  bool readPlain(std::string_view trimmed) {
    const size_t shared = sharedPrefixLength(previous_, trimmed);
    while (!boundaries_.empty() && boundaries_.back().keyEnd > shared) boundaries_.pop_back();
    Boundary state{0, 0, {0, 0}, 0, 0, 0, false, false};
    if (!boundaries_.empty()) state = boundaries_.back();
    previous_ = std::string_view();

    shape_.segments.resize(state.length + (trimmed.size() - state.keyEnd) + 8);
    char* out = shape_.segments.data();
    size_t length = state.length;
    size_t start = length;
    bool afterBracket = false;
    auto closeSegment = [&](size_t keyEnd) {
      if (length > start) {
        const uint64_t hash = paddedSegmentHash(out + start, length - start);
        addToFilter(state.filter, hash);
        state.lastStart = start;
        state.lastEnd = length;
        state.lastHash = hash;
        state.hasLast = true;
      }
      start = length;
      state.keyEnd = keyEnd;
      state.length = length;
    };
    for (size_t i = state.keyEnd; i < trimmed.size(); ++i) {
      const char c = trimmed[i];
      switch (c) {
        case '_':
        case '-':
        case ' ':
          continue;
        case ']':
          afterBracket = true;
          continue;
        case '.':
        case '[':
          closeSegment(i + 1);
          afterBracket = false;
          boundaries_.push_back(state);
          continue;
        case '/':
        case ':':
          state.rootsDiffer = true;
          break;
        default:
          if (needsGeneralForm(c)) {
            boundaries_.clear();
            return false;
          }
          state.rootsDiffer = state.rootsDiffer || afterBracket;
          break;
      }
      out[length++] = lowerASCII(c);
    }
    closeSegment(trimmed.size());
    previous_ = trimmed;

    shape_.filter[0] = state.filter[0];
    shape_.filter[1] = state.filter[1];
    shape_.lastStart = state.lastStart;
    shape_.lastEnd = state.lastEnd;
    shape_.lastHash = state.lastHash;
    shape_.hasLast = state.hasLast;
    if (state.rootsDiffer) {
      anyFactRoot(trimmed, [this](std::string_view compact) {
        addToFilter(shape_.filter, segmentHash(compact));
        return false;
      });
    }
    // The compact leaf: what follows the last "." then the last "]", without "_", "-", "." and spaces.
    assignCompactLeaf(afterLast(afterLast(trimmed, '.'), ']'), &shape_.leaf);
    return true;
  }

  void readGeneral(std::string_view key) {
    shape_.filter[0] = 0;
    shape_.filter[1] = 0;
    shape_.hasLast = false;
    shape_.leaf = presentationFactLeaf(key);
    const std::string path = semanticNormalizedPath(key);
    for (std::string_view segment : base::split(path, ".")) {
      if (!segment.empty()) addToFilter(shape_.filter, segmentHash(segment));
    }
    if (!path.empty()) {
      shape_.segments.assign(lastPathSegment(path));
      shape_.lastStart = 0;
      shape_.lastEnd = shape_.segments.size();
      shape_.lastHash = segmentHash(shape_.segments);
      shape_.hasLast = true;
    }
    anyFactRoot(key, [this](std::string_view compact) {
      addToFilter(shape_.filter, segmentHash(compact));
      return false;
    });
  }

  KeyShape shape_;
  // The trimmed key read before, when it was read in the plain form; its boundaries follow.
  std::string_view previous_;
  std::vector<Boundary> boundaries_;
};

// Sorts the positions of the facts into groups by their text number (`of`, kNoText for none),
// ascending within each group.
constexpr uint32_t kNoText = UINT32_MAX;

void fillPostings(std::vector<uint32_t>* starts, std::vector<uint32_t>* positions, const std::vector<uint32_t>& of,
                  size_t texts) {
  starts->assign(texts + 1, 0);
  for (uint32_t text : of) {
    if (text != kNoText) ++(*starts)[text + 1];
  }
  for (size_t t = 0; t < texts; ++t) (*starts)[t + 1] += (*starts)[t];
  positions->resize(starts->back());
  std::vector<uint32_t> next(starts->begin(), starts->end() - 1);
  for (size_t i = 0; i < of.size(); ++i) {
    if (of[i] != kNoText) (*positions)[next[of[i]]++] = static_cast<uint32_t>(i);
  }
}

// The fact's trimmed value and each trimmed item of its values, blanks left out.
void appendNonBlankValues(std::vector<std::string>& out, const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) out.emplace_back(value);
  for (std::string_view v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (!item.empty()) out.emplace_back(item);
  }
}

}  // namespace

// ---- Tokens and keys ----

std::string semanticCompactToken(std::string_view text) {
  return mapBytes(base::toLower(trimSpace(text)), "_-. ", 0);
}

std::string semanticPhraseToken(std::string_view text) {
  std::string_view trimmed = trimSpace(text);
  if (trimmed.empty()) return "";
  return std::string(trimSpace(mapBytes(trimmed, "_-", ' ')));
}

std::string semanticFieldLeaf(std::string_view key) {
  std::string_view leaf = trimSpace(key);
  if (leaf.empty()) return "";
  leaf = afterLast(leaf, '.');
  leaf = afterLast(leaf, ']');
  return std::string(trimSpace(leaf));
}

std::string semanticFieldDisplayKey(std::string_view key) {
  return std::string(trimSpace(mapBytes(semanticFieldLeaf(key), "_-", ' ')));
}

std::string semanticNormalizedPath(std::string_view key) {
  std::string out;
  semanticNormalizedPathInto(key, &out);
  return out;
}

void semanticNormalizedPathInto(std::string_view key, std::string* out) {
  out->clear();
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return;
  // Keys are looked up many times per reference, so plain ASCII keys take a single pass; any
  // other byte goes through the Unicode lower-casing.
  std::string lowered;
  const bool ascii = base::isAsciiText(trimmed);
  if (!ascii) lowered = base::toLower(trimmed);
  std::string_view source = ascii ? trimmed : std::string_view(lowered);
  // The path is never longer than its source, so it is written through a pointer into room
  // made once: these keys are read for every fact of every lookup.
  out->resize(source.size());
  char* const begin = out->data();
  char* end = begin;
  char* segmentStart = begin;  // where the current segment begins
  auto closeSegment = [begin, &end, &segmentStart]() {
    // Trim the segment just written and drop it when nothing remains.
    const std::string_view segment(segmentStart, static_cast<size_t>(end - segmentStart));
    const std::string_view kept = trimSpace(segment);
    if (kept.empty()) {
      end = segmentStart;
      if (end != begin) --end;  // the "." that opened it
    } else if (kept.size() != segment.size()) {
      std::memmove(segmentStart, kept.data(), kept.size());
      end = segmentStart + kept.size();
    }
  };
  for (char c : source) {
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      closeSegment();
      if (end != begin) *end++ = '.';
      segmentStart = end;
      continue;
    }
    *end++ = lowerASCII(c);
  }
  closeSegment();
  out->resize(static_cast<size_t>(end - begin));
}

std::string presentationFactLeaf(std::string_view key) {
  // Leaves are read for every fact of every lookup: a plain ASCII leaf is made in one pass.
  const std::string_view raw = afterLast(afterLast(trimSpace(key), '.'), ']');
  if (anyNeedsGeneralForm(raw)) return semanticCompactToken(semanticFieldLeaf(key));
  std::string leaf;
  assignCompactLeaf(raw, &leaf);
  return leaf;
}

// ---- Display ----

std::vector<SemanticField> semanticVisibleFields(const std::vector<SemanticField>& fields) {
  std::vector<SemanticField> out;
  for (const SemanticField& field : fields) {
    if (trimSpace(field.Key).empty()) continue;
    if (trimSpace(field.Value).empty() && field.Values.empty()) continue;
    out.push_back(field);
  }
  return out;
}

std::string semanticFieldLine(const SemanticField& field) {
  std::string key = semanticFieldDisplayKey(field.Key);
  if (key.empty()) return "";
  std::string_view value = trimSpace(field.Value);
  if (!value.empty()) return key + ": " + std::string(value);
  std::string joined;
  for (std::string_view v : field.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  if (joined.empty()) return "";
  return key + ": " + joined;
}

std::vector<std::string> semanticBoundLines(const BoundSemantics& bound) {
  std::vector<SemanticField> visible = semanticVisibleFields(bound.Semantics);
  std::vector<std::string> lines;
  if (!visible.empty()) {
    for (const SemanticField& field : visible) {
      std::string line = semanticFieldLine(field);
      if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
  }
  std::string_view text = trimSpace(bound.Bound);
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

std::string presentationFactValue(const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) return std::string(value);
  std::string joined;
  for (std::string_view v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  return joined;
}

std::string adaptationDisplayToken(std::string_view text) { return mapBytes(trimSpace(text), "_", ' '); }

std::string adaptationParameterName(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return "";
  return adaptationDisplayToken(afterLast(trimmed, '.'));
}

std::string adaptationDisplayValue(std::string_view value) {
  std::string_view trimmed = trimSpace(value);
  if (trimmed == "make_before_break") return "make before break";
  if (trimmed == "snapshot_and_restore") return "snapshot and restore";
  if (trimmed == "currentexecution") return "current execution";
  return std::string(trimmed);
}

namespace {

// trimmedPresentationText for a caller that holds the trimmed view already.
base::SharedText trimmedShared(const base::SharedText& text, std::string_view trimmed) {
  return trimmed.size() == text.size() ? text : base::SharedText(trimmed);
}

// The texts trimmed, without empty ones and repeats, in first-seen order; `keep` makes the text
// kept for an item from the item and its trimmed view.
template <typename Text, typename Keep>
std::vector<Text> canonicalTexts(const std::vector<Text>& texts, Keep keep) {
  std::vector<Text> out;
  std::unordered_set<std::string_view> seen;
  for (const Text& text : texts) {
    std::string_view trimmed = trimSpace(text);
    if (trimmed.empty() || !seen.insert(trimmed).second) continue;
    out.push_back(keep(text, trimmed));
  }
  return out;
}

}  // namespace

std::vector<std::string> canonicalPresentationStrings(const std::vector<std::string>& texts) {
  return canonicalTexts(texts, [](const std::string&, std::string_view trimmed) { return std::string(trimmed); });
}

std::vector<base::SharedText> canonicalPresentationTexts(const std::vector<base::SharedText>& texts) {
  return canonicalTexts(texts, trimmedShared);
}

base::SharedText trimmedPresentationText(const base::SharedText& text) {
  return trimmedShared(text, trimSpace(text));
}

// ---- Fact selection ----

std::optional<PresentationFact> presentationSemanticFact(const SemanticField& field) {
  const std::string_view key = trimSpace(field.Key);
  if (key.empty()) return std::nullopt;
  const std::string_view value = trimSpace(field.Value);
  const bool anyItem = std::any_of(field.Values.begin(), field.Values.end(),
                                   [](const base::SharedText& item) { return !trimSpace(item).empty(); });
  if (value.empty() && !anyItem) return std::nullopt;
  std::optional<PresentationFact> fact(std::in_place);
  fact->Key = trimmedShared(field.Key, key);
  fact->Value = trimmedShared(field.Value, value);
  const bool itemsAsTheyStand = std::all_of(field.Values.begin(), field.Values.end(), [](const base::SharedText& item) {
    return !item.empty() && trimSpace(item).size() == item.size();
  });
  if (itemsAsTheyStand) {
    // The usual list: nothing to trim or drop, so the fact shares the field's.
    fact->Values = field.Values;
  } else if (anyItem) {
    fact->Values.reserve(field.Values.size());
    for (const base::SharedText& item : field.Values) {
      const std::string_view trimmed = trimSpace(item);
      if (!trimmed.empty()) fact->Values.push_back(trimmedShared(item, trimmed));
    }
  }
  return fact;
}

std::vector<PresentationFact> presentationSemanticFacts(const std::vector<SemanticField>& fields) {
  std::vector<PresentationFact> facts;
  facts.reserve(fields.size());
  for (const SemanticField& field : fields) {
    if (std::optional<PresentationFact> fact = presentationSemanticFact(field)) facts.push_back(std::move(*fact));
  }
  return facts;
}

PresentationFact clonePresentationFact(const PresentationFact& fact) { return fact; }

bool presentationFactKeyIsIdentity(std::string_view key) { return keyLeafIs(key, "name"); }

std::vector<PresentationFact> presentationFactsWithoutIdentity(const std::vector<PresentationFact>& facts) {
  std::vector<bool> identity(facts.size());
  size_t kept = 0;
  for (size_t i = 0; i < facts.size(); ++i) {
    identity[i] = presentationFactKeyIsIdentity(facts[i].Key);
    if (!identity[i]) ++kept;
  }
  std::vector<PresentationFact> out;
  out.reserve(kept);
  for (size_t i = 0; i < facts.size(); ++i) {
    if (!identity[i]) out.push_back(facts[i]);
  }
  return out;
}

bool presentationFactPathHasRoot(std::string_view key, const std::vector<std::string>& compactWords) {
  if (compactWords.empty()) return false;
  return anyRootSegment(key, [&compactWords](std::string_view segment) {
    if (anyNeedsGeneralForm(segment)) {
      const std::string compact = semanticCompactToken(segment);
      return !compact.empty() && inSet(compactWords, compact);
    }
    // A segment holds no ".", so its compact form is a leaf's; a blank one names no root.
    return std::any_of(compactWords.begin(), compactWords.end(), [segment](const std::string& word) {
      return !word.empty() && plainCompactLeafIs(segment, word);
    });
  });
}

namespace {

// The facts `matches(fact, compactWords)` holds for, each distinct fact once, in list order.
template <typename Matches>
std::vector<PresentationFact> selectDistinctFacts(const std::vector<PresentationFact>& facts,
                                                  std::initializer_list<std::string_view> words, Matches matches) {
  std::vector<PresentationFact> out;
  if (facts.empty() || words.size() == 0) return out;
  std::vector<std::string> set = compactSet(words);
  if (set.empty()) return out;
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    if (!matches(fact, set)) continue;
    if (!seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

}  // namespace

std::vector<PresentationFact> selectPresentationFactsByPath(const std::vector<PresentationFact>& facts,
                                                            std::initializer_list<std::string_view> words) {
  return selectDistinctFacts(facts, words, [](const PresentationFact& fact, const std::vector<std::string>& set) {
    return presentationFactPathHasRoot(fact.Key, set);
  });
}

std::vector<PresentationFact> selectPresentationFactsByExactLeaf(const std::vector<PresentationFact>& facts,
                                                                 std::initializer_list<std::string_view> names) {
  return selectDistinctFacts(facts, names, [](const PresentationFact& fact, const std::vector<std::string>& set) {
    return inSet(set, presentationFactLeaf(fact.Key));
  });
}

std::vector<PresentationFact> selectPresentationFacts(const std::vector<PresentationFact>& facts,
                                                      std::initializer_list<std::string_view> names) {
  std::vector<PresentationFact> out;
  std::vector<std::string> compactNames;
  for (std::string_view name : names) compactNames.push_back(semanticCompactToken(name));
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    std::string leaf = presentationFactLeaf(fact.Key);
    bool match = std::any_of(compactNames.begin(), compactNames.end(),
                             [&leaf](const std::string& name) { return base::contains(leaf, name); });
    if (!match) continue;
    if (!seen.insert(factIdentity(leaf, fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::string firstPresentationValue(const std::vector<PresentationFact>& facts,
                                   std::initializer_list<std::string_view> candidates) {
  std::vector<std::string> leaves;
  leaves.reserve(facts.size());
  for (const PresentationFact& fact : facts) leaves.push_back(presentationFactLeaf(fact.Key));
  std::string answer;
  for (std::string_view candidate : candidates) {
    std::string compact = semanticCompactToken(candidate);
    for (size_t i = 0; i < facts.size(); ++i) {
      if (base::contains(leaves[i], compact) && factAnswer(facts[i], &answer)) return answer;
    }
  }
  return "";
}

std::string firstPresentationValueExact(const std::vector<PresentationFact>& facts,
                                        std::initializer_list<std::string_view> candidates) {
  std::string answer;
  std::string path;
  std::string leaf;
  // Every dotted candidate is tried before any undotted one, whatever the list's order.
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, &path);
    if (wanted.empty() || wanted.find('.') == std::string_view::npos) continue;
    for (const PresentationFact& fact : facts) {
      if (keyMatchesPath(fact.Key, wanted) && factAnswer(fact, &answer)) return answer;
    }
  }
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, &path);
    if (wanted.empty() || wanted.find('.') != std::string_view::npos) continue;
    const std::string_view wantedLeaf = candidateLeaf(candidate, &leaf);
    if (wantedLeaf.empty()) continue;
    for (const PresentationFact& fact : facts) {
      if (keyLeafIs(fact.Key, wantedLeaf) && factAnswer(fact, &answer)) return answer;
    }
  }
  return "";
}

std::vector<std::string> presentationValuesExact(const std::vector<PresentationFact>& facts, std::string_view path) {
  std::vector<std::string> out;
  std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  for (const PresentationFact& fact : facts) {
    if (!keyMatchesPath(fact.Key, wanted)) continue;
    appendNonBlankValues(out, fact);
    return out;
  }
  return out;
}

std::vector<std::string> allPresentationValuesExact(const std::vector<PresentationFact>& facts,
                                                    std::initializer_list<std::string_view> candidates) {
  std::vector<std::string> paths;
  std::vector<std::string> leaves;
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (!path.empty()) paths.push_back(std::move(path));
    std::string leaf = presentationFactLeaf(candidate);
    if (!leaf.empty()) leaves.push_back(std::move(leaf));
  }
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto take = [&](std::string_view text) {
    text = trimSpace(text);
    if (text.empty()) return;
    std::string item(text);
    if (seen.insert(item).second) out.push_back(std::move(item));
  };
  for (const PresentationFact& fact : facts) {
    const bool named =
        std::any_of(paths.begin(), paths.end(), [&fact](const std::string& path) { return keyPathIs(fact.Key, path); }) ||
        std::any_of(leaves.begin(), leaves.end(), [&fact](const std::string& leaf) { return keyLeafIs(fact.Key, leaf); });
    if (!named) continue;
    take(fact.Value);
    for (std::string_view v : fact.Values) take(v);
  }
  return out;
}

// ---- Indexed lookups ----

size_t PresentationFactIndex::TextHash::operator()(std::string_view text) const { return segmentHash(text); }

bool PresentationFactIndex::canonical() const {
  if (!canonical_.has_value()) {
    canonical_ = list_ != nullptr ? presentationFactsCanonical(*list_) : presentationFactsCanonicalInOrder(order_);
  }
  return *canonical_;
}

void PresentationFactIndex::build() const {
  if (built_) return;
  built_ = std::make_unique<Built>();
  TextIds& textIds = built_->textIds;
  const size_t count = size();
  built_->segmentFilters.assign(2 * count, 0);
  // Text numbers per fact, sorted into the postings once every key is read.
  std::vector<uint32_t> leafOf(count);
  std::vector<uint32_t> lastOf(count, kNoText);
  KeyShapeReader reader;
  auto idOf = [&textIds](std::string_view text, uint64_t hash) {
    auto found = textIds.find(HashedText{text, hash});
    if (found == textIds.end()) {
      found = textIds.emplace(std::string(text), static_cast<uint32_t>(textIds.size())).first;
    }
    return found->second;
  };
  for (size_t i = 0; i < count; ++i) {
    const KeyShape& shape = reader.read(at(i).Key);
    built_->segmentFilters[2 * i] = shape.filter[0];
    built_->segmentFilters[2 * i + 1] = shape.filter[1];
    // The leaf and the last segment are mostly one text, already hashed for the filter.
    const bool leafIsLast = shape.hasLast && shape.last() == shape.leaf;
    leafOf[i] = idOf(shape.leaf, leafIsLast ? shape.lastHash : segmentHash(shape.leaf));
    if (shape.hasLast) lastOf[i] = leafIsLast ? leafOf[i] : idOf(shape.last(), shape.lastHash);
  }
  fillPostings(&built_->leaves.starts, &built_->leaves.positions, leafOf, textIds.size());
  fillPostings(&built_->lastSegments.starts, &built_->lastSegments.positions, lastOf, textIds.size());
}

std::pair<const uint32_t*, const uint32_t*> PresentationFactIndex::positionsOf(const Postings& postings,
                                                                                std::string_view text) const {
  auto found = built_->textIds.find(text);
  if (found == built_->textIds.end()) return {nullptr, nullptr};
  const uint32_t* base = postings.positions.data();
  return {base + postings.starts[found->second], base + postings.starts[found->second + 1]};
}

std::vector<PresentationFact> PresentationFactIndex::factsAt(const std::vector<uint32_t>& positions) const {
  std::vector<PresentationFact> out;
  out.reserve(positions.size());
  // Facts of a canonical list are distinct already, so the repeats the scan drops cannot occur.
  if (canonical()) {
    for (uint32_t position : positions) out.push_back(at(position));
    return out;
  }
  std::unordered_set<std::string> seen;
  for (uint32_t position : positions) {
    const PresentationFact& fact = at(position);
    if (seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) out.push_back(fact);
  }
  return out;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPath(std::initializer_list<std::string_view> words) const {
  if (scans()) return selectPresentationFactsByPath(*list_, words);
  if (empty() || words.size() == 0) return {};
  const std::vector<std::string> set = compactSet(words);
  if (set.empty()) return {};
  // The bit each wanted word sets in either filter word. Every fact is looked at, and most hold
  // none of the words: one test against the first bits of them all settles those.
  struct Probe {
    uint64_t first;
    uint64_t second;
  };
  std::vector<Probe> probes;
  probes.reserve(set.size());
  uint64_t anyFirst = 0;
  for (const std::string& word : set) {
    uint64_t probe[2] = {0, 0};
    addToFilter(probe, segmentHash(word));
    probes.push_back(Probe{probe[0], probe[1]});
    anyFirst |= probe[0];
  }
  build();
  const uint64_t* filters = built_->segmentFilters.data();
  std::vector<uint32_t> positions;
  for (size_t i = 0; i < size(); ++i) {
    const uint64_t first = filters[2 * i];
    if ((first & anyFirst) == 0) continue;
    const uint64_t second = filters[2 * i + 1];
    const bool maybe = std::any_of(probes.begin(), probes.end(), [first, second](const Probe& probe) {
      return (first & probe.first) != 0 && (second & probe.second) != 0;
    });
    // The filter only rules facts out: the key itself decides.
    if (maybe && presentationFactPathHasRoot(at(i).Key, set)) positions.push_back(static_cast<uint32_t>(i));
  }
  return factsAt(positions);
}

std::vector<PresentationFact> PresentationFactIndex::selectByExactLeaf(
    std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(*list_, names);
  if (empty() || names.size() == 0) return {};
  const std::vector<std::string> set = compactSet(names);
  if (set.empty()) return {};
  build();
  std::vector<uint32_t> positions;
  for (const std::string& name : set) {
    auto [first, last] = positionsOf(built_->leaves, name);
    positions.insert(positions.end(), first, last);
  }
  std::sort(positions.begin(), positions.end());
  return factsAt(positions);
}

std::vector<PresentationFact> PresentationFactIndex::withoutIdentity() const {
  if (scans()) return presentationFactsWithoutIdentity(*list_);
  build();
  auto [skip, skipEnd] = positionsOf(built_->leaves, "name");
  std::vector<PresentationFact> out;
  out.reserve(size() - static_cast<size_t>(skipEnd - skip));
  for (size_t i = 0; i < size(); ++i) {
    if (skip != skipEnd && *skip == i) {
      ++skip;
      continue;
    }
    out.push_back(at(i));
  }
  return out;
}

std::string PresentationFactIndex::firstValue(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValue(*list_, candidates);
  build();
  std::string answer;
  for (std::string_view candidate : candidates) {
    const std::string compact = semanticCompactToken(candidate);
    // The first answering fact of every leaf that holds the candidate; the earliest of them wins.
    size_t best = size();
    for (const auto& [text, id] : built_->textIds) {
      if (!base::contains(text, compact)) continue;
      for (uint32_t k = built_->leaves.starts[id]; k < built_->leaves.starts[id + 1]; ++k) {
        const uint32_t position = built_->leaves.positions[k];
        if (position >= best) break;
        if (factAnswers(at(position))) {
          best = position;
          break;
        }
      }
    }
    if (best < size() && factAnswer(at(best), &answer)) return answer;
  }
  return "";
}

std::string PresentationFactIndex::firstValueExact(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValueExact(*list_, candidates);
  build();
  std::string answer;
  std::string path;
  std::string leaf;
  // Every dotted candidate is tried before any undotted one, whatever the list's order.
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, &path);
    if (wanted.empty() || wanted.find('.') == std::string_view::npos) continue;
    // A key matching the path ends with the path's last segment.
    auto [first, last] = positionsOf(built_->lastSegments, lastPathSegment(wanted));
    for (; first != last; ++first) {
      const PresentationFact& fact = at(*first);
      if (keyMatchesPath(fact.Key, wanted) && factAnswer(fact, &answer)) return answer;
    }
  }
  for (std::string_view candidate : candidates) {
    const std::string_view wanted = candidatePath(candidate, &path);
    if (wanted.empty() || wanted.find('.') != std::string_view::npos) continue;
    const std::string_view wantedLeaf = candidateLeaf(candidate, &leaf);
    if (wantedLeaf.empty()) continue;
    auto [first, last] = positionsOf(built_->leaves, wantedLeaf);
    for (; first != last; ++first) {
      if (factAnswer(at(*first), &answer)) return answer;
    }
  }
  return "";
}

std::vector<std::string> PresentationFactIndex::valuesExact(std::string_view path) const {
  if (scans()) return presentationValuesExact(*list_, path);
  std::vector<std::string> out;
  const std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  build();
  auto [first, last] = positionsOf(built_->lastSegments, lastPathSegment(wanted));
  for (; first != last; ++first) {
    const PresentationFact& fact = at(*first);
    if (!keyMatchesPath(fact.Key, wanted)) continue;
    appendNonBlankValues(out, fact);
    return out;
  }
  return out;
}

std::vector<size_t> PresentationFactIndex::positionsMaybeWithSegment(std::string_view segment) const {
  std::vector<size_t> positions;
  if (scans()) {
    positions.resize(size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    return positions;
  }
  build();
  const uint64_t hash = segmentHash(segment);
  for (size_t i = 0; i < size(); ++i) {
    if (filterMayHold(&built_->segmentFilters[2 * i], hash)) positions.push_back(i);
  }
  return positions;
}

}  // namespace vorn::presentation
