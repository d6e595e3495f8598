#ifndef VORN_PRESENTATION_MODEL_FACT_KEY_SHAPES_H_
#define VORN_PRESENTATION_MODEL_FACT_KEY_SHAPES_H_

// What a lookup reads of a fact's key, read once per key by every index over a long list: its
// normalised segments, its roots and its compact leaf, in the forms the lookups of facts.h
// compare. A key of a field table is read through the parent and the last member it is held as.
// Internal to the model.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"
#include "projection/field_table.h"

namespace vorn::presentation {

/// Writes the keys of a field table one after another into one buffer, each from the key before
/// when the two share a parent: a pass over every key of a large list reads them so, and the
/// table never makes them whole.
class FieldKeyWriter {
 public:
  explicit FieldKeyWriter(const projection::FieldTable& table) : table_(table) {}
  /// The whole text of key `path`, valid until the next write.
  std::string_view write(uint32_t path) {
    const uint32_t parent = table_.parentOf(path);
    if (parent != parent_) {
      text_.clear();
      if (parent != projection::FieldTable::kNoParent) table_.appendPath(text_, parent);
      parent_ = parent;
      parentLength_ = text_.size();
    } else {
      text_.resize(parentLength_);
    }
    text_.append(table_.memberOf(path));
    return text_;
  }

 private:
  const projection::FieldTable& table_;
  std::string text_;
  uint32_t parent_ = projection::FieldTable::kNoParent;
  size_t parentLength_ = 0;
};

/// Calls `visit` with the compact form of each non-blank segment of the trimmed key between any
/// of "[]/:." (the roots presentationFactPathHasRoot looks for), until `visit` returns true;
/// says whether it did.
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

/// What follows the last "." of a normalised path; the path whole when it has none.
inline std::string_view lastPathSegment(std::string_view path) {
  const size_t at = path.rfind('.');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

/// Whether a plain text's roots are its normalised segments: it holds no "/" or ":", and nothing
/// but a root separator follows a "]" (the roots split at "[]/:.", the segments at "." and "[").
bool rootsAreSegments(std::string_view text);

/// Calls `segment` with each non-blank segment of the key's normalised path
/// (semanticNormalizedPath split at "."), in order, and `root` with each of its roots (anyFactRoot).
/// The last segment passed is the key's last. `scratch` is room reused from call to call; a view
/// passed lives until the next call.
template <typename Segment, typename Root>
void readKeyParts(std::string_view key, std::string& scratch, Segment segment, Root root) {
  semanticNormalizedPathInto(key, scratch);
  const bool rootsSegments = !anyNeedsGeneralForm(key) && rootsAreSegments(key);
  const std::string_view path = scratch;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    segment(part);
    if (rootsSegments) root(part);
    start = end + 1;
  }
  if (!rootsSegments) {
    anyFactRoot(key, [&root](std::string_view compact) {
      root(compact);
      return false;
    });
  }
}

/// Whether a member opens a new segment in the plain forms: plain ASCII, beginning with "." or
/// "[", which split a key both into normalised segments and into roots (see TableKeyReader).
inline bool joinsPlainly(std::string_view member) {
  return !member.empty() && (member.front() == '.' || member.front() == '[') && !anyNeedsGeneralForm(member);
}

/// What is kept of each key a TableKeyReader reads: `Reading` says what its parts give.
///
///   Marks: what its segments and roots give, the marks of two texts one after the other being
///     `a | b`; `segment(marks, s)` and `root(marks, r)` add one segment or root.
///   Last: what its last normalised segment gives, `last(s)`.
///   Leaf: what its compact leaf gives, `leaf(l)`; an empty type when the reading needs none.
template <typename Reading>
struct KeyReading {
  typename Reading::Marks Marks{};
  bool HasLast = false;
  typename Reading::Last Last{};
  typename Reading::Leaf Leaf{};
};

/// What `reading` keeps of a key read whole, its leaf only when `withLeaf`; `scratch` is room
/// reused from call to call.
template <typename Reading>
KeyReading<Reading> readWholeKey(Reading& reading, std::string_view key, std::string& scratch, bool withLeaf = true) {
  KeyReading<Reading> out;
  std::string_view last;
  readKeyParts(
      key, scratch,
      [&](std::string_view segment) {
        reading.segment(out.Marks, segment);
        last = segment;
      },
      [&](std::string_view root) { reading.root(out.Marks, root); });
  out.HasLast = !last.empty();
  if (out.HasLast) out.Last = reading.last(last);
  if constexpr (!std::is_empty_v<typename Reading::Leaf>) {
    if (withLeaf) out.Leaf = reading.leaf(presentationFactLeaf(key));
  }
  return out;
}

/// Reads the keys of a field table through the parent and the last member each is held as.
///
/// The keys of a long list share a few thousand members and far fewer parents than keys. A member
/// that joins plainly opens a new segment both where the key is split into normalised segments
/// and where it is split into roots, so nothing before it reaches past it: a key below a plain
/// parent (no byte of it needs the general forms) has its parent's segments and roots followed by
/// its member's, and its last segment is its member's last, or its parent's when the member has
/// none. Trimming cannot tell them apart either: inside the key only spaces could be trimmed,
/// which every form drops. Its compact leaf is its member's when the member holds it
/// (memberHoldsLeaf). Any other key is written out and read whole. Each member is read once, and
/// the parents of a run of keys once per run.
template <typename Reading>
class TableKeyReader {
 public:
  using Key = KeyReading<Reading>;

  TableKeyReader(const projection::FieldTable& table, Reading& reading)
      : table_(table), reading_(reading), members_(table.memberCount()), parents_(kParentSlots) {}

  /// What the reading keeps of key `path`.
  Key of(uint32_t path) {
    const MemberEntry& member = memberEntry(path);
    const uint32_t parent = table_.parentOf(path);
    if (parent == projection::FieldTable::kNoParent || !member.joins) return readWhole(path);
    const ParentEntry& up = parentEntry(parent);
    if (!up.plain) return readWhole(path);
    Key key;
    key.Marks = up.key.Marks | member.key.Marks;
    key.HasLast = member.key.HasLast || up.key.HasLast;
    key.Last = member.key.HasLast ? member.key.Last : up.key.Last;
    if constexpr (kReadsLeaf) {
      key.Leaf = member.holdsLeaf ? member.key.Leaf : reading_.leaf(presentationFactLeaf(whole(path)));
    }
    return key;
  }

 private:
  static constexpr bool kReadsLeaf = !std::is_empty_v<typename Reading::Leaf>;

  struct MemberEntry {
    bool read = false;
    bool joins = false;
    bool holdsLeaf = false;
    // What a key ending with the member takes from it: its marks and last segment when it
    // joins, its leaf when it holds it.
    Key key;
  };
  struct ParentEntry {
    uint32_t path = projection::FieldTable::kNoParent;
    // Whether the whole key is plain ASCII, so that keys below it may be read through it.
    bool plain = false;
    Key key;
  };

  // Nearly every key finds its member read: the reading is a call of its own, so that finding
  // it costs no frame.
  const MemberEntry& memberEntry(uint32_t path) {
    MemberEntry& entry = members_[table_.memberNumberOf(path)];
    if (!entry.read) readMember(entry, path);
    return entry;
  }

  [[gnu::noinline]] void readMember(MemberEntry& entry, uint32_t path) {
    entry.read = true;
    const std::string_view member = table_.memberOf(path);
    entry.joins = joinsPlainly(member);
    entry.holdsLeaf = memberHoldsLeaf(member);
    if (!entry.joins && !entry.holdsLeaf) return;
    entry.key = readWholeKey(reading_, member, scratch_, entry.holdsLeaf);
  }

  // Keys in order come in runs below one parent, and a parent's parents are met again and
  // again: the parents read are held in a few slots by key number, each read again only when
  // another took its slot.
  const ParentEntry& parentEntry(uint32_t path) {
    ParentEntry& slot = parents_[(path * 0x9e3779b1u) >> (32 - kParentBits)];
    if (slot.path != path) readParent(slot, path);
    return slot;
  }

  [[gnu::noinline]] void readParent(ParentEntry& slot, uint32_t path) {
    ParentEntry entry;
    entry.path = path;
    const MemberEntry& member = memberEntry(path);
    const uint32_t parent = table_.parentOf(path);
    bool joined = false;
    if (parent != projection::FieldTable::kNoParent && member.joins) {
      const ParentEntry up = parentEntry(parent);
      if (up.plain) {
        entry.plain = true;
        entry.key.Marks = up.key.Marks | member.key.Marks;
        entry.key.HasLast = member.key.HasLast || up.key.HasLast;
        entry.key.Last = member.key.HasLast ? member.key.Last : up.key.Last;
        joined = true;
      }
    }
    if (!joined) {
      // Judged untrimmed: a tab that ends the key alone is inside a key below it.
      entry.plain = !anyNeedsGeneralForm(whole(path));
      entry.key = readWholeKey(reading_, whole(path), scratch_, false);
    }
    slot = entry;
  }

  Key readWhole(uint32_t path) { return readWholeKey(reading_, whole(path), scratch_); }

  // The whole key, untrimmed, written out once per key read.
  const std::string& whole(uint32_t path) {
    if (wholePath_ != path) {
      wholePath_ = path;
      wholeText_.clear();
      table_.appendPath(wholeText_, path);
    }
    return wholeText_;
  }

  static constexpr unsigned kParentBits = 12;
  static constexpr size_t kParentSlots = size_t{1} << kParentBits;

  const projection::FieldTable& table_;
  Reading& reading_;
  std::vector<MemberEntry> members_;
  std::vector<ParentEntry> parents_;
  uint32_t wholePath_ = projection::FieldTable::kNoParent;
  std::string wholeText_;
  std::string scratch_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FACT_KEY_SHAPES_H_
