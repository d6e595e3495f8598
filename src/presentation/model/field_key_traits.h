#ifndef VORN_PRESENTATION_MODEL_FIELD_KEY_TRAITS_H_
#define VORN_PRESENTATION_MODEL_FIELD_KEY_TRAITS_H_

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/slot_table.h"
#include "projection/field_table.h"

namespace vorn::presentation {

/// What is known of the keys and members of one field table, each told once for a whole model
/// build: most field lists are walked to be counted and told canonical, and never read as facts.
/// A key's traits follow from its parent's and its last member's; the keys of a long list are
/// tens of thousands, their members a few thousand.
class FieldKeyTraits {
 public:
  /// Traits of a key.
  static constexpr uint8_t kKnown = 1;
  static constexpr uint8_t kEmpty = 2;       // no byte at all
  static constexpr uint8_t kPlainStart = 4;  // begins with a byte trimming leaves
  static constexpr uint8_t kPlainEnd = 8;    // ends with one
  static constexpr uint8_t kZero = 16;       // holds a zero byte
  static constexpr uint8_t kIdentityKnown = 32;
  static constexpr uint8_t kIdentity = 64;  // compact leaf "name"

  /// Reads the keys of `table` from here on, which it holds alive: what was known of another
  /// table's keys is forgotten, and room is made for the keys and members added since.
  void readTable(const std::shared_ptr<const projection::FieldTable>& table);
  /// The table read.
  const projection::FieldTable& table() const { return *table_; }

  /// Whether every member of the table is plain at both ends, not empty and without a zero byte,
  /// so that every key of it is too: the table's keys then need no traits of their own to be
  /// told left as they stand and canonical.
  bool everyMemberPlain();
  /// The traits of key `path`, made known.
  uint8_t keyTraits(uint32_t path) {
    assert(path < keys_.size() && "the key traits are sized for the table");
    const uint8_t traits = keys_[path];
    return (traits & kKnown) != 0 ? traits : readKeyTraits(path);
  }
  /// The same with whether its compact leaf is "name" (presentationFactKeyIsIdentity) made known,
  /// for a key known not blank and left as it stands by trimming.
  uint8_t identityTraits(uint32_t path) {
    const uint8_t traits = keys_[path];
    return (traits & kIdentityKnown) != 0 ? traits : readIdentityTraits(path);
  }
  /// The compact leaf the last member of key `path` holds for every key it ends, read plainly;
  /// null when it holds none. The leaf lives as long as these traits.
  const std::string* memberLeaf(uint32_t path);

 private:
  // What a key's traits take from its last member.
  static constexpr uint16_t kMemberKnown = 1;
  static constexpr uint16_t kMemberEmpty = 2;
  static constexpr uint16_t kMemberPlainFront = 4;
  static constexpr uint16_t kMemberPlainBack = 8;
  static constexpr uint16_t kMemberZero = 16;
  static constexpr uint16_t kMemberIdentityKnown = 32;
  static constexpr uint16_t kMemberNotIdentity = 64;  // its leaf cannot be "name", whatever is above
  static constexpr uint16_t kMemberHoldsLeaf = 128;   // the leaf lies in it (memberHoldsLeaf)
  static constexpr uint16_t kMemberIdentity = 256;    // its own compact leaf is "name"

  // The traits of a key from its parent's (those of the empty key at the top) and its last
  // member's.
  static uint8_t traitsBelow(uint8_t above, uint16_t member);
  uint8_t readKeyTraits(uint32_t path);
  uint8_t readIdentityTraits(uint32_t path);
  uint16_t memberTraits(uint32_t path);
  uint16_t memberIdentityTraits(uint32_t path);

  std::shared_ptr<const projection::FieldTable> table_;
  // By member number and by key number.
  std::vector<uint16_t> members_;
  std::vector<uint8_t> keys_;
  // Keys in order come in runs below one parent: the traits of the parent read last.
  uint32_t lastParent_ = projection::FieldTable::kNoParent;
  uint8_t lastAbove_ = kKnown | kEmpty;
  // How many members everyMemberPlain read, and whether one of them was not plain.
  size_t plainMembersRead_ = 0;
  bool memberNotPlain_ = false;
  // The compact leaf each member read so far holds, as a position in memberLeafTexts_
  // (kNoMemberLeaf for a member that holds none), by member number: the short lists' keys end
  // with a few dozen members.
  static constexpr uint32_t kNoMemberLeaf = UINT32_MAX;
  struct MemberLeaf {
    static constexpr uint32_t npos = UINT32_MAX;
    uint32_t hash = 0;
    // The member's number.
    uint32_t position = npos;
    uint32_t leaf = kNoMemberLeaf;
  };
  base::SlotTable<MemberLeaf> memberLeaves_;
  std::vector<std::unique_ptr<const std::string>> memberLeafTexts_;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_FIELD_KEY_TRAITS_H_
