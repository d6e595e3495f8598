#include "presentation/model/field_key_traits.h"

#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

// A byte that neither is nor may begin or end white space: a key that begins and ends with one
// is left as it stands by trimming.
bool plainEdge(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x80;
}

// Whether the end of a key's leaf that lies in `member` holds a letter or digit that "name" does
// not: the compact leaf keeps every such byte as it is (lower-cased), so it cannot be "name".
bool leafHoldsOtherLetter(std::string_view member) {
  for (size_t i = member.size(); i-- > 0;) {
    const char c = lowerASCII(member[i]);
    if (c == '.' || c == ']') break;
    if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && c != 'n' && c != 'a' && c != 'm' && c != 'e') {
      return true;
    }
  }
  return false;
}

}  // namespace

void FieldKeyTraits::readTable(const std::shared_ptr<const projection::FieldTable>& table) {
  if (table_ != table) {
    table_ = table;
    members_.clear();
    keys_.clear();
    lastParent_ = projection::FieldTable::kNoParent;
    lastAbove_ = kKnown | kEmpty;
    plainMembersRead_ = 0;
    memberNotPlain_ = false;
    // The leaves read stay: views of them may still be held.
    memberLeaves_.clear();
  }
  // A table only grows: the traits of keys and members added since are not known yet.
  if (keys_.size() < table->pathCount()) keys_.resize(table->pathCount(), 0);
  if (members_.size() < table->memberCount()) members_.resize(table->memberCount(), 0);
}

bool FieldKeyTraits::everyMemberPlain() {
  // The members added since the last call are read.
  for (; !memberNotPlain_ && plainMembersRead_ < table_->memberCount(); ++plainMembersRead_) {
    const std::string_view member = table_->memberText(static_cast<uint32_t>(plainMembersRead_));
    memberNotPlain_ = member.empty() || !plainEdge(member.front()) || !plainEdge(member.back()) ||
                      presentationTextHasZeroByte(member);
  }
  return !memberNotPlain_;
}

uint8_t FieldKeyTraits::traitsBelow(uint8_t above, uint16_t member) {
  const bool memberEmpty = (member & kMemberEmpty) != 0;
  uint8_t made = kKnown;
  if ((above & kEmpty) != 0) {
    if (memberEmpty) made |= kEmpty;
    if ((member & kMemberPlainFront) != 0) made |= kPlainStart;
  } else {
    made |= above & kPlainStart;
  }
  if (memberEmpty ? (above & kPlainEnd) != 0 : (member & kMemberPlainBack) != 0) made |= kPlainEnd;
  if ((above & kZero) != 0 || (member & kMemberZero) != 0) made |= kZero;
  return made;
}

uint8_t FieldKeyTraits::readKeyTraits(uint32_t path) {
  const uint32_t parent = table_->parentOf(path);
  if (parent != lastParent_) {
    // Told before lastParent_ changes: telling the parent may read its own parent.
    const uint8_t above = parent == projection::FieldTable::kNoParent ? kKnown | kEmpty : keyTraits(parent);
    lastParent_ = parent;
    lastAbove_ = above;
  }
  uint8_t& traits = keys_[path];
  // Whether the key is an identity may be known already.
  traits = traitsBelow(lastAbove_, memberTraits(path)) | (traits & (kIdentityKnown | kIdentity));
  return traits;
}

uint8_t FieldKeyTraits::readIdentityTraits(uint32_t path) {
  const uint16_t member = memberIdentityTraits(path);
  bool identity;
  if ((member & kMemberNotIdentity) != 0) {
    identity = false;
  } else if (table_->parentOf(path) == projection::FieldTable::kNoParent || (member & kMemberHoldsLeaf) != 0) {
    identity = (member & kMemberIdentity) != 0;
  } else {
    std::string whole;
    table_->appendPath(whole, path);
    identity = presentationFactKeyIsIdentity(whole);
  }
  keys_[path] |= kIdentityKnown | (identity ? kIdentity : 0);
  return keys_[path];
}

uint16_t FieldKeyTraits::memberTraits(uint32_t path) {
  uint16_t& traits = members_[table_->memberNumberOf(path)];
  if ((traits & kMemberKnown) == 0) {
    const std::string_view member = table_->memberOf(path);
    uint16_t made = kMemberKnown;
    if (member.empty()) made |= kMemberEmpty;
    if (!member.empty() && plainEdge(member.front())) made |= kMemberPlainFront;
    if (!member.empty() && plainEdge(member.back())) made |= kMemberPlainBack;
    if (presentationTextHasZeroByte(member)) made |= kMemberZero;
    traits |= made;
  }
  return traits;
}

uint16_t FieldKeyTraits::memberIdentityTraits(uint32_t path) {
  uint16_t& traits = members_[table_->memberNumberOf(path)];
  if ((traits & kMemberIdentityKnown) == 0) {
    const std::string_view member = table_->memberOf(path);
    uint16_t made = kMemberIdentityKnown;
    // Most keys end with a letter or digit other than "e", which ends a leaf that is not "name",
    // or with the "]" of a position, after which the leaf is empty.
    const char last = member.empty() ? '\0' : member.back();
    if ((last >= 'a' && last <= 'z' && last != 'e') || (last >= '0' && last <= '9') || last == ']' ||
        leafHoldsOtherLetter(member)) {
      made |= kMemberNotIdentity;
    }
    if (memberHoldsLeaf(member)) made |= kMemberHoldsLeaf;
    if (presentationFactKeyIsIdentity(member)) made |= kMemberIdentity;
    traits |= made;
  }
  return traits;
}

const std::string* FieldKeyTraits::memberLeaf(uint32_t path) {
  const uint32_t member = table_->memberNumberOf(path);
  const uint32_t hash = member * 0x9E3779B1u;
  auto isMember = [member](const MemberLeaf& slot) { return slot.position == member; };
  const MemberLeaf* found = memberLeaves_.find(hash, isMember);
  if (found == nullptr) {
    MemberLeaf read{hash, member, kNoMemberLeaf};
    const std::string_view text = table_->memberOf(path);
    if (!anyNeedsGeneralForm(text) && memberHoldsLeaf(text)) {
      read.leaf = static_cast<uint32_t>(memberLeafTexts_.size());
      memberLeafTexts_.push_back(std::make_unique<const std::string>(presentationFactLeaf(text)));
    }
    found = memberLeaves_.insert(read, isMember).first;
  }
  return found->leaf != kNoMemberLeaf ? memberLeafTexts_[found->leaf].get() : nullptr;
}

}  // namespace vorn::presentation
