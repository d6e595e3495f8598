#include "presentation/model/fact_index.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <bit>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_keys.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// Whether a single-value lookup finds an answer in the fact: a non-blank value, or values.
bool factAnswers(const PresentationFact& fact) { return !fact.Values.empty() || !trimSpace(fact.Value).empty(); }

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
      assignCompactLeaf(segment, compact);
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

// No text: a key without a last segment.
constexpr uint32_t kNoText = UINT32_MAX;

// What the index keeps of one key: its compact leaf, the last segment of its normalised path and
// a filter of its segments.
struct KeyShape {
  // Left empty when the leaf is the last segment (leafIsLast), as it is for nearly every key.
  std::string leaf;
  bool leafIsLast = false;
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

// How the plain reading treats a byte: kept as it is (lower-case ASCII letters and digits), or
// looked at one by one.
constexpr uint8_t kKeptAsIs = 0;
constexpr uint8_t kLookedAt = 1;

constexpr std::array<uint8_t, 256> byteKinds() {
  std::array<uint8_t, 256> kinds{};
  for (size_t b = 0; b < kinds.size(); ++b) {
    const bool kept = (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    kinds[b] = kept ? kKeptAsIs : kLookedAt;
  }
  return kinds;
}
constexpr std::array<uint8_t, 256> kByteKinds = byteKinds();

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

    // The room only ever grows: the bytes past what is written are never read as text.
    const size_t room = state.length + (trimmed.size() - state.keyEnd) + 8;
    if (shape_.segments.size() < room) shape_.segments.resize(std::max(room, 2 * shape_.segments.size()));
    char* out = shape_.segments.data();
    size_t length = state.length;
    size_t start = length;
    bool afterBracket = false;
    // Where the segment being read starts in the key, and whether it holds any byte once compacted.
    size_t segmentKeyStart = state.keyEnd;
    bool segmentHeld = false;
    auto closeSegment = [&](size_t keyEnd) {
      segmentHeld = length > start;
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
    const char* const key = trimmed.data();
    const size_t keyEnd = trimmed.size();
    for (size_t i = state.keyEnd; i < keyEnd; ++i) {
      // Most bytes are lower-case letters and digits, kept as they are, in runs.
      if (kByteKinds[static_cast<unsigned char>(key[i])] == kKeptAsIs) {
        state.rootsDiffer = state.rootsDiffer || afterBracket;
        do {
          out[length++] = key[i++];
        } while (i < keyEnd && kByteKinds[static_cast<unsigned char>(key[i])] == kKeptAsIs);
        if (i == keyEnd) break;
      }
      const char c = key[i];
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
          segmentKeyStart = i + 1;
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
    // The compact leaf: what follows the last "." then the last "]", without "_", "-", "." and
    // spaces. That is the last segment read when the key's last segment follows a "." (or no
    // separator at all), holds no "]" and is not blank.
    shape_.leafIsLast =
        segmentHeld && !afterBracket && (segmentKeyStart == 0 || trimmed[segmentKeyStart - 1] == '.');
    if (!shape_.leafIsLast) assignCompactLeaf(afterLast(afterLast(trimmed, '.'), ']'), shape_.leaf);
    return true;
  }

  void readGeneral(std::string_view key) {
    shape_.filter[0] = 0;
    shape_.filter[1] = 0;
    shape_.hasLast = false;
    shape_.leafIsLast = false;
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

// ---- Keys read through the members a field table holds them as ----
//
// A table holds a key as its parent key and its last member, and the keys of a long list share
// a few thousand members and far fewer parents than keys. A member that is plain ASCII and
// begins with "." or "[" opens a new segment both where the key is split into normalised
// segments (at "." and "[") and where it is split into roots (at "[]/:."), so nothing before it
// reaches past it: such a key's segments are its parent's followed by its member's, and what
// the index reads of it follows from what it reads of each, each read once. Trimming cannot
// tell them apart either: inside the key only spaces could be trimmed, which every form drops.
// Any other key (at the top, with a member that continues its parent's last segment, or with a
// byte that needs the Unicode forms anywhere) is read whole.

// Whether a member opens a new segment in the plain forms (see above).
bool joinsPlainly(std::string_view member) {
  return !member.empty() && (member.front() == '.' || member.front() == '[') && !anyNeedsGeneralForm(member);
}

// A small cache of what was read of parent keys, by key number: keys in order come in runs
// under one parent, so a few slots hold nearly every parent still wanted.
template <typename Entry>
class ParentCache {
 public:
  ParentCache() : slots_(kSlots) {}
  Entry* find(uint32_t path) {
    Entry& slot = slots_[slotOf(path)];
    return slot.path == path ? &slot : nullptr;
  }
  void put(const Entry& entry) { slots_[slotOf(entry.path)] = entry; }

 private:
  static constexpr unsigned kBits = 12;
  static constexpr size_t kSlots = size_t{1} << kBits;
  static size_t slotOf(uint32_t path) { return (path * 0x9e3779b1u) >> (32 - kBits); }
  std::vector<Entry> slots_;
};

// What the index keeps of one key: a filter of its segments, and the numbers among the texts of
// its last segment (kNoText for none) and of its compact leaf.
struct KeyEntry {
  uint64_t filter[2] = {0, 0};
  uint32_t last = kNoText;
  uint32_t leaf = kNoText;
};

// Reads the shapes of a table's keys through their members. `intern(text, hash)` gives a text's
// number among the index's texts.
template <typename Intern>
class TableKeyShapes {
 public:
  TableKeyShapes(const projection::FieldTable& table, Intern intern)
      : table_(table), intern_(std::move(intern)), members_(table.memberCount()) {}

  KeyEntry of(uint32_t path) {
    KeyEntry key;
    const uint32_t parent = table_.parentOf(path);
    if (parent != projection::FieldTable::kNoParent) {
      const MemberEntry& member = memberEntry(path);
      if (member.joins) {
        const ParentEntry up = parentEntry(parent);
        if (up.plain) {
          key.filter[0] = up.filter[0] | member.filter[0];
          key.filter[1] = up.filter[1] | member.filter[1];
          key.last = member.last != kNoText ? member.last : up.last;
          key.leaf = member.leaf != kNoText ? member.leaf : readWhole(path).leaf;
          return key;
        }
      }
    }
    return readWhole(path);
  }

 private:
  struct MemberEntry {
    bool read = false;
    bool joins = false;
    uint32_t last = kNoText;
    // kNoText when the leaf does not lie wholly in the member.
    uint32_t leaf = kNoText;
    uint64_t filter[2] = {0, 0};
  };
  struct ParentEntry {
    uint32_t path = projection::FieldTable::kNoParent;
    // Whether the whole key is plain ASCII, so that keys below it may be read through it.
    bool plain = false;
    uint32_t last = kNoText;
    uint64_t filter[2] = {0, 0};
  };

  const MemberEntry& memberEntry(uint32_t path) {
    MemberEntry& entry = members_[table_.memberNumberOf(path)];
    if (entry.read) return entry;
    entry.read = true;
    const std::string_view member = table_.memberOf(path);
    entry.joins = joinsPlainly(member);
    if (!entry.joins) return entry;
    // Members stay put in the table, so the reader may resume from the member before.
    const KeyShape& shape = memberReader_.read(member);
    entry.filter[0] = shape.filter[0];
    entry.filter[1] = shape.filter[1];
    entry.last = shape.hasLast ? intern_(shape.last(), shape.lastHash) : kNoText;
    if (memberHoldsLeaf(member)) entry.leaf = leafOf(shape, entry.last);
    return entry;
  }

  ParentEntry parentEntry(uint32_t path) {
    if (const ParentEntry* cached = cache_.find(path)) return *cached;
    ParentEntry entry;
    entry.path = path;
    const uint32_t parent = table_.parentOf(path);
    bool joined = false;
    if (parent != projection::FieldTable::kNoParent) {
      const MemberEntry& member = memberEntry(path);
      if (member.joins) {
        const ParentEntry up = parentEntry(parent);
        if (up.plain) {
          entry.plain = true;
          entry.filter[0] = up.filter[0] | member.filter[0];
          entry.filter[1] = up.filter[1] | member.filter[1];
          entry.last = member.last != kNoText ? member.last : up.last;
          joined = true;
        }
      }
    }
    if (!joined) {
      const KeyEntry whole = readWhole(path);
      // Judged untrimmed: a tab that ends the key alone is inside a key below it.
      entry.plain = !anyNeedsGeneralForm(texts_[flip_]);
      entry.filter[0] = whole.filter[0];
      entry.filter[1] = whole.filter[1];
      entry.last = whole.last;
    }
    cache_.put(entry);
    return entry;
  }

  // The leaf's number: mostly the last segment's, already hashed.
  uint32_t leafOf(const KeyShape& shape, uint32_t last) {
    if (shape.leafIsLast || (shape.hasLast && shape.last() == shape.leaf)) return last;
    return intern_(shape.leaf, segmentHash(shape.leaf));
  }

  KeyEntry readWhole(uint32_t path) {
    // The reader resumes from the key before, so that key stays put while the next is written.
    std::string& text = texts_[flip_ ^= 1];
    text.clear();
    table_.appendPath(text, path);
    const KeyShape& shape = wholeReader_.read(trimSpace(text));
    KeyEntry key;
    key.filter[0] = shape.filter[0];
    key.filter[1] = shape.filter[1];
    key.last = shape.hasLast ? intern_(shape.last(), shape.lastHash) : kNoText;
    key.leaf = leafOf(shape, key.last);
    return key;
  }

  const projection::FieldTable& table_;
  Intern intern_;
  std::vector<MemberEntry> members_;
  ParentCache<ParentEntry> cache_;
  KeyShapeReader memberReader_;
  KeyShapeReader wholeReader_;
  std::string texts_[2];
  unsigned flip_ = 0;
};

// Whether keys of a table have a root among a set of compact words (presentationFactRootEnd),
// read through their members as TableKeyShapes reads them: a key joined to its parent has one
// when its parent or its member has.
class TableRoots {
 public:
  TableRoots(const projection::FieldTable& table, const std::vector<std::string>& words)
      : table_(table), words_(words), members_(table.memberCount(), kUnread) {}

  bool has(uint32_t path) { return read(path).has; }

 private:
  static constexpr int8_t kUnread = -1;
  static constexpr int8_t kApart = 0;
  static constexpr int8_t kLacks = 1;
  static constexpr int8_t kHas = 2;
  struct Entry {
    uint32_t path = projection::FieldTable::kNoParent;
    bool plain = false;
    bool has = false;
  };

  Entry read(uint32_t path) {
    const uint32_t parent = table_.parentOf(path);
    if (parent != projection::FieldTable::kNoParent) {
      int8_t& member = members_[table_.memberNumberOf(path)];
      if (member == kUnread) {
        const std::string_view text = table_.memberOf(path);
        member = !joinsPlainly(text)                                             ? kApart
                 : presentationFactRootEnd(text, words_) != std::string_view::npos ? kHas
                                                                                   : kLacks;
      }
      if (member != kApart) {
        const Entry up = parentEntry(parent);
        if (up.plain) return Entry{path, true, up.has || member == kHas};
      }
    }
    text_.clear();
    table_.appendPath(text_, path);
    return Entry{path, !anyNeedsGeneralForm(text_), presentationFactRootEnd(text_, words_) != std::string_view::npos};
  }

  Entry parentEntry(uint32_t path) {
    if (const Entry* cached = cache_.find(path)) return *cached;
    const Entry entry = read(path);
    cache_.put(entry);
    return entry;
  }

  const projection::FieldTable& table_;
  const std::vector<std::string>& words_;
  std::vector<int8_t> members_;
  ParentCache<Entry> cache_;
  std::string text_;
};

// What the prepared pass reads of one key (see PreparedLookups): the prepared paths that end with
// its last normalised segment, its leaf's number among the prepared leaves, and a bit per
// prepared contained word its leaf holds, per list of root words it has a root in and per
// prepared segment its normalised path holds.
struct PreparedKey {
  const std::vector<uint32_t>* paths = nullptr;
  uint32_t leaf = kNoText;
  uint64_t contained = 0;
  uint64_t roots = 0;
  uint64_t segments = 0;
};

// Reads the keys of a table through their members for the prepared lookups, as TableKeyShapes
// and TableRoots read them: what a key joined to a plain parent has in its segments and roots is
// its parent's and its member's; its leaf and last segment are its member's when the member holds
// them. Any other key is written out and read whole.
class PreparedKeyReader {
 public:
  PreparedKeyReader(const projection::FieldTable& table, const PreparedLookups& lookups)
      : table_(table), lookups_(lookups), members_(table.memberCount()) {}

  PreparedKey of(uint32_t path) {
    PreparedKey key;
    const MemberMarks& member = memberMarks(path);
    const uint32_t parent = table_.parentOf(path);
    bool joined = false;
    if (parent != projection::FieldTable::kNoParent && member.joins) {
      // Keys in order come in runs below one parent.
      if (parent != lastParent_.path) lastParent_ = parentMarks(parent);
      if (lastParent_.plain) {
        key.roots = lastParent_.roots | member.roots;
        key.segments = lastParent_.segments | member.segments;
        joined = true;
      }
    }
    if (!joined) {
      const Marks marks = readWhole(path);
      key.roots = marks.roots;
      key.segments = marks.segments;
    }
    if (member.holdsLeaf) {
      key.leaf = member.leaf;
      key.contained = member.contained;
    } else {
      const std::string leaf = presentationFactLeaf(whole(path));
      key.leaf = leafNumber(leaf);
      key.contained = containedIn(leaf);
    }
    if (member.lastKnown) {
      key.paths = member.paths;
    } else {
      semanticNormalizedPathInto(whole(path), normalized_);
      if (!normalized_.empty()) key.paths = lookups_.pathsEndingWith(lastPathSegment(normalized_));
    }
    return key;
  }

 private:
  struct MemberMarks {
    bool read = false;
    bool joins = false;
    // Whether the member holds the leaf of every key it ends (plain, with a "." something follows).
    bool holdsLeaf = false;
    // Whether the member joins and holds the key's last normalised segment.
    bool lastKnown = false;
    uint32_t leaf = kNoText;
    uint64_t contained = 0;
    uint64_t roots = 0;
    uint64_t segments = 0;
    const std::vector<uint32_t>* paths = nullptr;
  };
  struct Marks {
    uint32_t path = projection::FieldTable::kNoParent;
    // Whether the whole key is plain ASCII, so that keys below it may be read through it.
    bool plain = false;
    uint64_t roots = 0;
    uint64_t segments = 0;
  };

  // Every key asks for its member's marks, and all but the first asking for a member find them
  // read: the reading is a call of its own, so that finding them costs no frame.
  const MemberMarks& memberMarks(uint32_t path) {
    MemberMarks& entry = members_[table_.memberNumberOf(path)];
    if (!entry.read) readMember(entry, path);
    return entry;
  }

  [[gnu::noinline]] void readMember(MemberMarks& entry, uint32_t path) {
    entry.read = true;
    const std::string_view member = table_.memberOf(path);
    // A member at the top is a whole key, and each test below reads all of it: each runs once.
    const bool general = anyNeedsGeneralForm(member);
    entry.joins = !general && !member.empty() && (member.front() == '.' || member.front() == '[');
    if (entry.joins) {
      semanticNormalizedPathInto(member, normalized_);
      const bool rootsSegments = rootsAreSegments(member);
      entry.segments = segmentsOf(normalized_, rootsSegments ? &entry.roots : nullptr);
      if (!rootsSegments) entry.roots = rootsOf(member);
      entry.lastKnown = !normalized_.empty();
      if (entry.lastKnown) entry.paths = lookups_.pathsEndingWith(lastPathSegment(normalized_));
    }
    entry.holdsLeaf = !general && memberHoldsLeaf(member);
    if (entry.holdsLeaf) {
      const std::string leaf = presentationFactLeaf(member);
      entry.leaf = leafNumber(leaf);
      entry.contained = containedIn(leaf);
    }
  }

  Marks read(uint32_t path) {
    const uint32_t parent = table_.parentOf(path);
    if (parent != projection::FieldTable::kNoParent) {
      const MemberMarks& member = memberMarks(path);
      if (member.joins) {
        const Marks up = parentMarks(parent);
        if (up.plain) return Marks{path, true, up.roots | member.roots, up.segments | member.segments};
      }
    }
    return readWhole(path);
  }

  Marks readWhole(uint32_t path) {
    const std::string& text = whole(path);
    Marks marks{path, !anyNeedsGeneralForm(text), rootsOf(text), 0};
    semanticNormalizedPathInto(text, normalized_);
    marks.segments = segmentsOf(normalized_);
    return marks;
  }

  Marks parentMarks(uint32_t path) {
    if (const Marks* cached = cache_.find(path)) return *cached;
    const Marks marks = read(path);
    cache_.put(marks);
    return marks;
  }

  // The whole key, untrimmed, written out once per key read.
  const std::string& whole(uint32_t path) {
    if (wholePath_ != path) {
      wholePath_ = path;
      wholeText_.clear();
      table_.appendPath(wholeText_, path);
    }
    return wholeText_;
  }

  uint32_t leafNumber(std::string_view leaf) const {
    const size_t number = lookups_.leafNumber(leaf);
    return number == PreparedLookups::kNone ? kNoText : static_cast<uint32_t>(number);
  }
  uint64_t containedIn(std::string_view leaf) const {
    uint64_t bits = 0;
    const std::vector<std::string>& words = lookups_.contained();
    for (size_t i = 0; i < words.size(); ++i) {
      if (base::contains(leaf, words[i])) bits |= uint64_t{1} << i;
    }
    return bits;
  }
  // A list of root words holds a key's root when it holds the compact form of one of its
  // segments (presentationFactRootEnd): each segment is compacted once for every list.
  uint64_t rootsOf(std::string_view text) const {
    uint64_t bits = 0;
    anyFactRoot(text, [this, &bits](std::string_view compact) {
      bits |= lookups_.rootBits(compact);
      return false;
    });
    return bits;
  }
  // The bits of the prepared segments a normalised path holds; and, when `roots` is given, the
  // bits of the lists of root words holding one of them (for a text whose roots are its segments).
  uint64_t segmentsOf(std::string_view normalized, uint64_t* roots = nullptr) const {
    uint64_t bits = 0;
    size_t start = 0;
    while (start <= normalized.size()) {
      size_t end = normalized.find('.', start);
      if (end == std::string_view::npos) end = normalized.size();
      const std::string_view segment = normalized.substr(start, end - start);
      const size_t number = lookups_.segmentNumber(segment);
      if (number != PreparedLookups::kNone) bits |= uint64_t{1} << number;
      if (roots != nullptr && !segment.empty()) *roots |= lookups_.rootBits(segment);
      start = end + 1;
    }
    return bits;
  }
  // Whether a plain text's roots (split at "[]/:." and compacted) are its normalised segments
  // (split at "." and "["): it holds no "/" or ":", and nothing but a separator follows a "]".
  static bool rootsAreSegments(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '/' || c == ':') return false;
      if (c == ']' && i + 1 < text.size() && !isRootSeparator(text[i + 1])) return false;
    }
    return true;
  }

  const projection::FieldTable& table_;
  const PreparedLookups& lookups_;
  std::vector<MemberMarks> members_;
  ParentCache<Marks> cache_;
  Marks lastParent_;
  uint32_t wholePath_ = projection::FieldTable::kNoParent;
  std::string wholeText_;
  std::string normalized_;
};

// Whether a row of a table makes a fact, its key written out (the table keeps a key it makes whole).
[[maybe_unused]] bool rowMakesFact(const projection::FieldTable& table, uint32_t row) {
  static const projection::SharedProof kNoProof;
  const projection::FieldTable::Row& at = table.rows()[row];
  std::string key;
  table.appendPath(key, at.path);
  return presentationSemanticFact(
             SemanticFieldRef(base::SharedText(key), table.value(at.value), table.values(at.values), kNoProof))
      .has_value();
}

}  // namespace

size_t PresentationFactIndex::TextHash::operator()(std::string_view text) const { return segmentHash(text); }

PresentationFactIndex::PresentationFactIndex(SemanticFieldList fields, std::vector<uint32_t> rows,
                                             std::optional<bool> canonical)
    : fields_(std::move(fields)), table_(fields_.table().get()), rows_(rows), canonical_(canonical) {
  assert(std::all_of(rows.begin(), rows.end(), [this](uint32_t row) { return rowMakesFact(*table_, row); }) &&
         "every row indexed makes a fact");
  assert((!canonical_.has_value() || *canonical_ == factsCanonical()) && "the facts are as canonical as they were told");
}

PresentationFactIndex::CompactRows::CompactRows(const std::vector<uint32_t>& rows) : offsets_(rows.size()) {
  firsts_.reserve((rows.size() + kBlock - 1) / kBlock);
  for (size_t start = 0; start < rows.size(); start += kBlock) {
    const size_t end = std::min(rows.size(), start + kBlock);
    uint32_t lowest = rows[start];
    uint32_t highest = lowest;
    for (size_t i = start + 1; i < end; ++i) {
      lowest = std::min(lowest, rows[i]);
      highest = std::max(highest, rows[i]);
    }
    if (highest - lowest <= UINT8_MAX && lowest < kWide && wide_.size() < kWide) {
      firsts_.push_back(lowest);
      for (size_t i = start; i < end; ++i) offsets_[i] = static_cast<uint8_t>(rows[i] - lowest);
    } else {
      firsts_.push_back(kWide | static_cast<uint32_t>(wide_.size()));
      wide_.insert(wide_.end(), rows.begin() + static_cast<ptrdiff_t>(start), rows.begin() + static_cast<ptrdiff_t>(end));
    }
  }
}

bool PresentationFactIndex::keyAtMatchesPath(size_t position, std::string_view path) const {
  if (list_ != nullptr) return keyMatchesPath((*list_)[position].Key.view(), path);
  // As keyPathMatches reads the key backwards, read member by member from the last: most keys
  // looked at differ from the path in their last few bytes, and writing each out whole cost
  // more than the comparison. A byte that needs the general forms (trimming among them) sends
  // the key whole, written out and trimmed, to keyMatchesPath.
  const uint32_t key = table_->rows()[rows_[position]].path;
  size_t want = path.size();
  bool emittedAny = false;
  bool pendingDot = false;
  for (uint32_t at = key; at != projection::FieldTable::kNoParent; at = table_->parentOf(at)) {
    const std::string_view member = table_->memberOf(at);
    for (size_t i = member.size(); i-- > 0;) {
      const char c = member[i];
      if (needsGeneralForm(c)) return keyMatchesPath(keyAt(position), path);
      if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
      if (c == '.' || c == '[') {
        if (emittedAny) pendingDot = true;
        continue;
      }
      if (pendingDot) {
        if (want == 0) return true;  // the path ends right after a dot of the key
        if (path[--want] != '.') return false;
        pendingDot = false;
      }
      if (want == 0 || path[--want] != lowerASCII(c)) return false;
      emittedAny = true;
    }
  }
  return want == 0;
}

PresentationFact PresentationFactIndex::factOfRow(uint32_t row) const {
  const projection::FieldTable::Row& at = table_->rows()[row];
  // A key of its own, not the table's kept whole text: most facts handed out here are read
  // once and dropped, and the table would keep every key they made for the rest of the run.
  factKeyText_.clear();
  table_->appendPath(factKeyText_, at.path);
  const base::SharedText key(factKeyText_);
  const base::SharedText& value = table_->value(at.value);
  const base::SharedList<base::SharedText>& values = table_->values(at.values);
  // Nearly every field: one value and no list, nothing to trim, so the fact shares its texts.
  if (values.empty() && trimSpace(key).size() == key.size() && trimSpace(value).size() == value.size()) {
    return PresentationFact{key, value, values};
  }
  static const projection::SharedProof kNoProof;
  std::optional<PresentationFact> fact = presentationSemanticFact(SemanticFieldRef(key, value, values, kNoProof));
  return std::move(*fact);
}

void PresentationFactIndex::fillPostings(Postings* postings, const std::vector<uint32_t>& of, size_t texts) {
  // Sorted by text first, four bytes a position, then written as gaps group by group.
  std::vector<uint32_t> starts(texts + 1, 0);
  for (uint32_t text : of) {
    if (text != kNoText) ++starts[text + 1];
  }
  for (size_t t = 0; t < texts; ++t) starts[t + 1] += starts[t];
  std::vector<uint32_t> positions(starts.back());
  {
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (size_t i = 0; i < of.size(); ++i) {
      if (of[i] != kNoText) positions[next[of[i]]++] = static_cast<uint32_t>(i);
    }
  }
  std::vector<uint8_t>& gaps = postings->gaps;
  gaps.resize(positions.size() + positions.size() / 4);
  postings->starts.assign(texts + 1, 0);
  size_t written = 0;
  for (size_t t = 0; t < texts; ++t) {
    // Room for the group however long its gaps: five bytes hold any.
    const size_t room = written + 5 * size_t{starts[t + 1] - starts[t]};
    if (gaps.size() < room) gaps.resize(std::max(room, 2 * gaps.size()));
    uint8_t* out = gaps.data() + written;
    uint32_t previous = 0;
    for (uint32_t at = starts[t]; at < starts[t + 1]; ++at) {
      uint32_t gap = positions[at] - previous;
      previous = positions[at];
      for (; gap >= 0x80; gap >>= 7) *out++ = static_cast<uint8_t>(gap | 0x80);
      *out++ = static_cast<uint8_t>(gap);
    }
    written = static_cast<size_t>(out - gaps.data());
    postings->starts[t + 1] = static_cast<uint32_t>(written);
  }
  gaps.resize(written);
  gaps.shrink_to_fit();
}

PresentationFactIndex::PostingReader PresentationFactIndex::positionsOf(const Postings& postings, uint32_t number) {
  const uint8_t* gaps = postings.gaps.data();
  return PostingReader(gaps + postings.starts[number], gaps + postings.starts[number + 1]);
}

bool PresentationFactIndex::canonical() const {
  if (!canonical_.has_value()) canonical_ = factsCanonical();
  return *canonical_;
}

bool PresentationFactIndex::factsCanonical() const {
  if (list_ != nullptr) return presentationFactsCanonical(*list_);
  std::vector<PresentationFact> facts;
  facts.reserve(size());
  for (size_t i = 0; i < size(); ++i) facts.push_back(at(i));
  return presentationFactsCanonical(facts);
}

void PresentationFactIndex::build() const {
  if (built_) return;
  built_ = std::make_unique<Built>();
  TextIds& textIds = built_->textIds;
  const size_t count = size();
  // Each fact's filter is folded into its block's.
  std::vector<uint64_t>& filters = built_->segmentFilters;
  filters.assign(2 * ((count + kFilterBlock - 1) / kFilterBlock), 0);
  auto addFilter = [&filters](size_t position, const uint64_t* filter) {
    uint64_t* block = &filters[2 * (position / kFilterBlock)];
    block[0] |= filter[0];
    block[1] |= filter[1];
  };
  // Text numbers per fact, sorted into the postings once every key is read.
  std::vector<uint32_t> leafOf;
  std::vector<uint32_t> lastOf;
  leafOf.reserve(count);
  lastOf.reserve(count);
  auto idOf = [&textIds](std::string_view text, uint64_t hash) {
    auto found = textIds.find(HashedText{text, hash});
    if (found == textIds.end()) {
      found = textIds.emplace(std::string(text), static_cast<uint32_t>(textIds.size())).first;
    }
    return found->second;
  };
  if (list_ == nullptr) {
    TableKeyShapes shapes(*table_, idOf);
    // Parents' and members' last segments no fact ends with are numbered too: each text a fact
    // has is numbered again when first had, and the others are dropped, as lookups walk every text.
    std::vector<uint32_t> renumbered;
    uint32_t next = 0;
    auto numberOf = [&](uint32_t text) {
      if (text >= renumbered.size()) renumbered.resize(textIds.size(), kNoText);
      if (renumbered[text] == kNoText) renumbered[text] = next++;
      return renumbered[text];
    };
    const projection::FieldTable::Rows& tableRows = table_->rows();
    for (size_t i = 0; i < count; ++i) {
      const KeyEntry key = shapes.of(tableRows[rows_[i]].path);
      addFilter(i, key.filter);
      leafOf.push_back(numberOf(key.leaf));
      lastOf.push_back(key.last != kNoText ? numberOf(key.last) : kNoText);
    }
    keepTexts(renumbered);
  } else {
    KeyShapeReader reader;
    for (size_t i = 0; i < count; ++i) {
      const KeyShape& shape = reader.read((*list_)[i].Key.view());
      addFilter(i, shape.filter);
      // The leaf and the last segment are mostly one text, already hashed for the filter.
      const bool leafIsLast = shape.leafIsLast || (shape.hasLast && shape.last() == shape.leaf);
      leafOf.push_back(leafIsLast ? idOf(shape.last(), shape.lastHash) : idOf(shape.leaf, segmentHash(shape.leaf)));
      lastOf.push_back(!shape.hasLast ? kNoText : leafIsLast ? leafOf.back() : idOf(shape.last(), shape.lastHash));
    }
  }
  fillPostings(&built_->lastSegments, lastOf, textIds.size());
  // Only the leaves apart from the last segments are held by leaf.
  built_->leafApart.assign((count + 63) / 64, 0);
  for (size_t i = 0; i < count; ++i) {
    if (leafOf[i] == lastOf[i]) {
      leafOf[i] = kNoText;
    } else {
      built_->leafApart[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  fillPostings(&built_->otherLeaves, leafOf, textIds.size());
}

template <typename Visit>
bool PresentationFactIndex::anyWithLeaf(std::string_view leaf, Visit visit) const {
  auto found = built_->textIds.find(leaf);
  return found != built_->textIds.end() && anyWithLeafNumber(found->second, visit);
}

template <typename Visit>
bool PresentationFactIndex::anyWithLeafNumber(uint32_t number, Visit visit) const {
  const Built& built = *built_;
  // The facts whose last segment is the leaf, less those whose leaf is apart, merged in order
  // with those whose leaf is apart and is this one.
  PostingReader last = positionsOf(built.lastSegments, number);
  PostingReader other = positionsOf(built.otherLeaves, number);
  auto apart = [&built](uint32_t position) { return (built.leafApart[position / 64] >> (position % 64) & 1) != 0; };
  auto nextLast = [&](uint32_t& position) {
    while (!last.done()) {
      position = last.next();
      if (!apart(position)) return true;
    }
    return false;
  };
  auto nextOther = [&](uint32_t& position) {
    if (other.done()) return false;
    position = other.next();
    return true;
  };
  uint32_t lastAt = 0;
  uint32_t otherAt = 0;
  bool hasLast = nextLast(lastAt);
  bool hasOther = nextOther(otherAt);
  while (hasLast || hasOther) {
    uint32_t position;
    if (hasLast && (!hasOther || lastAt < otherAt)) {
      position = lastAt;
      hasLast = nextLast(lastAt);
    } else {
      position = otherAt;
      hasOther = nextOther(otherAt);
    }
    if (visit(position)) return true;
  }
  return false;
}

void PresentationFactIndex::keepTexts(const std::vector<uint32_t>& renumbered) const {
  TextIds& textIds = built_->textIds;
  for (auto at = textIds.begin(); at != textIds.end();) {
    const uint32_t text = at->second < renumbered.size() ? renumbered[at->second] : kNoText;
    if (text == kNoText) {
      at = textIds.erase(at);
    } else {
      at->second = text;
      ++at;
    }
  }
}

PresentationFactIndex::PostingReader PresentationFactIndex::positionsOf(const Postings& postings,
                                                                       std::string_view text) const {
  auto found = built_->textIds.find(text);
  if (found == built_->textIds.end()) return PostingReader();
  return positionsOf(postings, found->second);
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
    PresentationFact fact = at(position);
    if (seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) out.push_back(std::move(fact));
  }
  return out;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPath(std::initializer_list<std::string_view> words) const {
  if (scans()) return selectPresentationFactsByPath(*list_, words);
  return factsAt(positionsByPath(words));
}

PresentationFactList PresentationFactIndex::selectListByPath(std::initializer_list<std::string_view> words) const {
  if (list_ != nullptr || !canonical()) return PresentationFactList(selectByPath(words));
  const std::vector<uint32_t> positions = positionsByPath(words);
  if (positions.empty()) return PresentationFactList();
  // The selected rows, neighbours joined into runs.
  std::vector<SemanticFieldList::Run> runs;
  const bool ascending = fields_.keysAscending();
  for (uint32_t position : positions) {
    const uint32_t row = rows_[position];
    if (!runs.empty() && runs.back().End == row) {
      ++runs.back().End;
    } else {
      runs.push_back(SemanticFieldList::Run{row, row + 1, {}, ascending});
    }
  }
  return PresentationFactList::factsOf(SemanticFieldList(fields_.table(), std::move(runs)), positions.size());
}

std::vector<uint32_t> PresentationFactIndex::positionsByPath(std::initializer_list<std::string_view> words) const {
  if (empty() || words.size() == 0) return {};
  const std::vector<std::string> set = compactSet(words);
  if (set.empty()) return {};
  if (const std::vector<uint32_t>* prepared = preparedRoots(set)) return *prepared;
  // The bit each wanted word sets in either filter word. Every fact is looked at, and most hold
  // none of the words: one test against the first bits of them all settles those.
  struct Probe {
    uint64_t first;
    uint64_t second;
  };
  std::vector<Probe> probes;
  probes.reserve(set.size());
  uint64_t anyFirst = 0;
  uint64_t anySecond = 0;
  for (const std::string& word : set) {
    uint64_t probe[2] = {0, 0};
    addToFilter(probe, segmentHash(word));
    probes.push_back(Probe{probe[0], probe[1]});
    anyFirst |= probe[0];
    anySecond |= probe[1];
  }
  build();
  const uint64_t* filters = built_->segmentFilters.data();
  auto blockMayHold = [&](size_t block) {
    const uint64_t first = filters[2 * block];
    const uint64_t second = filters[2 * block + 1];
    if ((first & anyFirst) == 0 || (second & anySecond) == 0) return false;
    return std::any_of(probes.begin(), probes.end(), [first, second](const Probe& probe) {
      return (first & probe.first) != 0 && (second & probe.second) != 0;
    });
  };
  const size_t count = size();
  // Calls `visit` with each position of the blocks whose filter may hold a word.
  auto eachMaybe = [&](auto visit) {
    for (size_t start = 0; start < count; start += kFilterBlock) {
      if (!blockMayHold(start / kFilterBlock)) continue;
      const size_t end = std::min(count, start + kFilterBlock);
      for (size_t i = start; i < end; ++i) visit(i);
    }
  };
  std::vector<uint32_t> positions;
  // The filter only rules facts out: the key itself decides, read through its members when a
  // table holds it.
  if (list_ == nullptr) {
    TableRoots roots(*table_, set);
    const projection::FieldTable::Rows& tableRows = table_->rows();
    eachMaybe([&](size_t i) {
      if (roots.has(tableRows[rows_[i]].path)) positions.push_back(static_cast<uint32_t>(i));
    });
    return positions;
  }
  // The last key found to hold a word, trimmed, and where its segment holding it ends. Keys in
  // byte order that repeat its bytes up to a separator after that segment hold the same segment.
  std::string matchedKey;
  size_t matchedEnd = std::string_view::npos;
  eachMaybe([&](size_t i) {
    const std::string_view key = trimSpace(keyAt(i));
    const bool sameSegment = matchedEnd != std::string_view::npos && key.size() >= matchedEnd &&
                             key.compare(0, matchedEnd, matchedKey, 0, matchedEnd) == 0 &&
                             (key.size() == matchedEnd || isRootSeparator(key[matchedEnd]));
    if (!sameSegment) {
      const size_t end = presentationFactRootEnd(key, set);
      if (end == std::string_view::npos) return;
      matchedKey = key;
      matchedEnd = end;
    }
    positions.push_back(static_cast<uint32_t>(i));
  });
  return positions;
}

std::vector<PresentationFact> PresentationFactIndex::selectByExactLeaf(
    std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(*list_, names);
  return factsAt(positionsByExactLeaf(names));
}

std::vector<uint32_t> PresentationFactIndex::positionsByExactLeaf(std::initializer_list<std::string_view> names) const {
  if (empty() || names.size() == 0) return {};
  const std::vector<std::string> set = compactSet(names);
  if (set.empty()) return {};
  std::vector<uint32_t> positions;
  for (const std::string& name : set) {
    if (const std::vector<uint32_t>* prepared = preparedLeaf(name)) {
      positions.insert(positions.end(), prepared->begin(), prepared->end());
      continue;
    }
    build();
    anyWithLeaf(name, [&positions](uint32_t position) {
      positions.push_back(position);
      return false;
    });
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPathAndExactLeaf(
    std::initializer_list<std::string_view> words, std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(selectPresentationFactsByPath(*list_, words), names);
  // A repeat is the same key, so it has the same leaf and path: the facts both select, each
  // repeat dropped once, are what selecting one after the other hands out.
  const std::vector<uint32_t> byPath = positionsByPath(words);
  if (byPath.empty()) return {};
  const std::vector<uint32_t> byLeaf = positionsByExactLeaf(names);
  std::vector<uint32_t> both;
  std::set_intersection(byPath.begin(), byPath.end(), byLeaf.begin(), byLeaf.end(), std::back_inserter(both));
  return factsAt(both);
}

std::vector<PresentationFact> PresentationFactIndex::withoutIdentity() const {
  if (scans()) return presentationFactsWithoutIdentity(*list_);
  std::vector<uint32_t> identities;
  if (const std::vector<uint32_t>* prepared = preparedLeaf("name")) {
    identities = *prepared;
  } else {
    build();
    anyWithLeaf("name", [&identities](uint32_t position) {
      identities.push_back(position);
      return false;
    });
  }
  const uint32_t* skip = identities.data();
  const uint32_t* const skipEnd = skip + identities.size();
  std::vector<PresentationFact> out;
  out.reserve(size() - identities.size());
  for (size_t i = 0; i < size(); ++i) {
    if (skip != skipEnd && *skip == i) {
      ++skip;
      continue;
    }
    out.push_back(at(i));
  }
  return out;
}

size_t PresentationFactIndex::identityCount() const {
  if (scans()) {
    return static_cast<size_t>(std::count_if(list_->begin(), list_->end(), [](const PresentationFact& fact) {
      return presentationFactKeyIsIdentity(fact.Key);
    }));
  }
  if (const std::vector<uint32_t>* prepared = preparedLeaf("name")) return prepared->size();
  build();
  size_t count = 0;
  anyWithLeaf("name", [&count](uint32_t) {
    ++count;
    return false;
  });
  return count;
}

std::string PresentationFactIndex::firstValue(std::initializer_list<std::string_view> candidates) const {
  if (scans()) {
    if (leaves_ != nullptr) return PresentationFactLeaves(*list_, *leaves_).firstValue(candidates);
    return firstPresentationValue(*list_, candidates);
  }
  std::string answer;
  std::string storage;
  for (std::string_view candidate : candidates) {
    const std::string_view compact = candidateCompact(candidate, storage);
    if (const std::optional<uint32_t> prepared = preparedContained(compact)) {
      if (*prepared != kNoPosition &&
          withFact(*prepared, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
        return answer;
      }
      continue;
    }
    build();
    // The first answering fact of every leaf that holds the candidate; the earliest of them wins.
    size_t best = size();
    for (const auto& [text, id] : built_->textIds) {
      if (!base::contains(text, compact)) continue;
      anyWithLeafNumber(id, [&](uint32_t position) {
        if (position >= best) return true;
        if (!withFact(position, factAnswers)) return false;
        best = position;
        return true;
      });
    }
    if (best < size() && withFact(best, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
      return answer;
    }
  }
  return "";
}

std::string PresentationFactIndex::firstValueExact(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValueExact(*list_, candidates);
  return indexedFirstValueExact(candidates);
}

std::string PresentationFactIndex::firstValueExact(const ExactCandidates& candidates) const {
  if (scans()) {
    if (leaves_ != nullptr) return PresentationFactLeaves(*list_, *leaves_).firstValueExact(candidates);
    return PresentationFactLeaves(*list_).firstValueExact(candidates);
  }
  return indexedFirstValueExact(candidates);
}

template <typename Candidates>
std::string PresentationFactIndex::indexedFirstValueExact(const Candidates& candidates) const {
  auto answers = [this](uint32_t position, std::string& answer) {
    return withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); });
  };
  return firstExactAnswer(
      candidates,
      [this, &answers](std::string_view path, std::string& answer) {
        if (const std::vector<uint32_t>* prepared = preparedPath(path)) {
          return std::any_of(prepared->begin(), prepared->end(),
                             [&](uint32_t position) { return answers(position, answer); });
        }
        build();
        // A key matching the path ends with the path's last segment.
        for (PostingReader positions = positionsOf(built_->lastSegments, lastPathSegment(path)); !positions.done();) {
          const uint32_t position = positions.next();
          if (keyAtMatchesPath(position, path) &&
              withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); })) {
            return true;
          }
        }
        return false;
      },
      [this, &answers](std::string_view leaf, std::string& answer) {
        if (const std::vector<uint32_t>* prepared = preparedLeaf(leaf)) {
          return std::any_of(prepared->begin(), prepared->end(),
                             [&](uint32_t position) { return answers(position, answer); });
        }
        build();
        return anyWithLeaf(leaf, [&](uint32_t position) {
          return withFact(position, [&answer](const PresentationFact& fact) { return factAnswer(fact, answer); });
        });
      });
}

std::vector<std::string> PresentationFactIndex::valuesExact(std::string_view path) const {
  if (scans()) return presentationValuesExact(*list_, path);
  std::vector<std::string> out;
  const std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  if (const std::vector<uint32_t>* prepared = preparedPath(wanted)) {
    if (!prepared->empty()) {
      withFact(prepared->front(), [&out](const PresentationFact& fact) { appendNonBlankValues(out, fact); });
    }
    return out;
  }
  build();
  for (PostingReader positions = positionsOf(built_->lastSegments, lastPathSegment(wanted)); !positions.done();) {
    const uint32_t position = positions.next();
    if (!keyAtMatchesPath(position, wanted)) continue;
    withFact(position, [&out](const PresentationFact& fact) { appendNonBlankValues(out, fact); });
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
  if (const std::vector<uint32_t>* prepared = preparedSegment(segment)) {
    positions.assign(prepared->begin(), prepared->end());
    return positions;
  }
  build();
  const uint64_t hash = segmentHash(segment);
  for (size_t start = 0; start < size(); start += kFilterBlock) {
    if (!filterMayHold(&built_->segmentFilters[2 * (start / kFilterBlock)], hash)) continue;
    const size_t end = std::min(size(), start + kFilterBlock);
    for (size_t i = start; i < end; ++i) positions.push_back(i);
  }
  return positions;
}

}  // namespace vorn::presentation

namespace vorn::presentation {

// At most this many of each kind held as bits of a word are prepared; any further are left to
// the whole index.
constexpr size_t kPreparedBits = 64;

PreparedLookups::PreparedLookups(const std::vector<std::string_view>& paths,
                                 const std::vector<std::string_view>& leaves,
                                 const std::vector<std::string_view>& contained,
                                 const std::vector<std::vector<std::string_view>>& rootWords,
                                 const std::vector<std::string_view>& segments) {
  std::string storage;
  for (std::string_view path : paths) {
    const std::string_view wanted = candidatePath(path, storage);
    if (wanted.empty() || find(paths_, wanted) != kNone) continue;
    paths_.emplace_back(wanted);
    const std::string_view last = lastPathSegment(wanted);
    // Held in byte order of the segment, as it is looked up once per member read.
    auto group = std::lower_bound(byLastSegment_.begin(), byLastSegment_.end(), last,
                                  [](const auto& held, std::string_view segment) { return held.first < segment; });
    if (group == byLastSegment_.end() || group->first != last) group = byLastSegment_.insert(group, {std::string(last), {}});
    group->second.push_back(static_cast<uint32_t>(paths_.size() - 1));
  }
  for (std::string_view leaf : leaves) {
    const std::string_view wanted = candidateLeaf(leaf, storage);
    if (!wanted.empty() && find(leaves_, wanted) == kNone) leaves_.emplace_back(wanted);
  }
  for (std::string_view word : contained) {
    const std::string_view wanted = candidateCompact(word, storage);
    if (!wanted.empty() && find(contained_, wanted) == kNone && contained_.size() < kPreparedBits) {
      contained_.emplace_back(wanted);
    }
  }
  for (const std::vector<std::string_view>& words : rootWords) {
    // As compactSet makes the set a lookup names.
    std::vector<std::string> set;
    for (std::string_view word : words) {
      std::string compact = semanticCompactToken(word);
      if (!compact.empty() && std::find(set.begin(), set.end(), compact) == set.end()) set.push_back(std::move(compact));
    }
    if (set.empty() || rootsNumber(set) != kNone || roots_.size() >= kPreparedBits) continue;
    const uint64_t bit = uint64_t{1} << roots_.size();
    for (const std::string& word : set) {
      auto held = std::find_if(rootWords_.begin(), rootWords_.end(), [&word](const auto& w) { return w.first == word; });
      if (held == rootWords_.end()) held = rootWords_.insert(rootWords_.end(), {word, 0});
      held->second |= bit;
    }
    roots_.push_back(std::move(set));
  }
  for (std::string_view segment : segments) {
    if (!segment.empty() && find(segments_, segment) == kNone && segments_.size() < kPreparedBits) {
      segments_.emplace_back(segment);
    }
  }
}

size_t PreparedLookups::find(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() == name.size() && std::string_view(names[i]) == name) return i;
  }
  return kNone;
}

size_t PreparedLookups::rootsNumber(const std::vector<std::string>& compactWords) const {
  const auto at = std::find(roots_.begin(), roots_.end(), compactWords);
  return at != roots_.end() ? static_cast<size_t>(at - roots_.begin()) : kNone;
}

const std::vector<uint32_t>* PreparedLookups::pathsEndingWith(std::string_view segment) const {
  const auto group = std::lower_bound(byLastSegment_.begin(), byLastSegment_.end(), segment,
                                     [](const auto& held, std::string_view wanted) { return held.first < wanted; });
  return group != byLastSegment_.end() && group->first == segment ? &group->second : nullptr;
}

const PresentationFactIndex::Prepared& PresentationFactIndex::answerPrepared() const {
  if (answers_ != nullptr) return *answers_;
  answers_ = std::make_unique<Prepared>();
  Prepared& out = *answers_;
  const PreparedLookups& lookups = *prepared_;
  out.paths.resize(lookups.paths().size());
  out.leaves.resize(lookups.leaves().size());
  out.contained.assign(lookups.contained().size(), kNoPosition);
  out.roots.resize(lookups.roots().size());
  out.segments.resize(lookups.segments().size());
  uint64_t unanswered = lookups.contained().size() >= kPreparedBits
                            ? ~uint64_t{0}
                            : (uint64_t{1} << lookups.contained().size()) - 1;
  PreparedKeyReader reader(*table_, lookups);
  const projection::FieldTable::Rows& tableRows = table_->rows();
  const size_t count = size();
  for (size_t i = 0; i < count; ++i) {
    const PreparedKey key = reader.of(tableRows[rows_[i]].path);
    const auto position = static_cast<uint32_t>(i);
    if (key.paths != nullptr) {
      for (uint32_t path : *key.paths) {
        if (keyAtMatchesPath(i, lookups.paths()[path])) out.paths[path].push_back(position);
      }
    }
    if (key.leaf != kNoText) out.leaves[key.leaf].push_back(position);
    // Whether a fact answers does not depend on the word: the first that does answers them all.
    if (const uint64_t wanted = key.contained & unanswered; wanted != 0 && withFact(i, factAnswers)) {
      for (uint64_t bits = wanted; bits != 0; bits &= bits - 1) out.contained[std::countr_zero(bits)] = position;
      unanswered &= ~wanted;
    }
    for (uint64_t bits = key.roots; bits != 0; bits &= bits - 1) out.roots[std::countr_zero(bits)].push_back(position);
    for (uint64_t bits = key.segments; bits != 0; bits &= bits - 1) {
      out.segments[std::countr_zero(bits)].push_back(position);
    }
  }
  return out;
}

const std::vector<uint32_t>* PresentationFactIndex::preparedPath(std::string_view normalisedPath) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->pathNumber(normalisedPath);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().paths[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedLeaf(std::string_view compactLeaf) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->leafNumber(compactLeaf);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().leaves[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedRoots(const std::vector<std::string>& compactWords) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->rootsNumber(compactWords);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().roots[number];
}

const std::vector<uint32_t>* PresentationFactIndex::preparedSegment(std::string_view segment) const {
  if (prepared_ == nullptr || list_ != nullptr) return nullptr;
  const size_t number = prepared_->segmentNumber(segment);
  return number == PreparedLookups::kNone ? nullptr : &answerPrepared().segments[number];
}

std::optional<uint32_t> PresentationFactIndex::preparedContained(std::string_view compact) const {
  if (prepared_ == nullptr || list_ != nullptr) return std::nullopt;
  const size_t number = prepared_->containedNumber(compact);
  if (number == PreparedLookups::kNone) return std::nullopt;
  return answerPrepared().contained[number];
}

}  // namespace vorn::presentation
