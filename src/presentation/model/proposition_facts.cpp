#include "presentation/model/proposition_facts.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

using FieldsSummary = PropositionFactCache::FieldsSummary;

// Reads the fields in place, row by row, deciding as presentationSemanticFact would which make a
// fact, and adds to `rows` (when given) the row of each that does; only a field with a list of
// values has its fact made to be told. Each key is written out, not made whole.
FieldsSummary summarizeFieldsByKeys(const SemanticFieldList& fields, std::vector<uint32_t>* rows) {
  FieldsSummary summary;
  static const projection::SharedProof kNoProof;
  const projection::FieldTable& table = *fields.table();
  const projection::FieldTable::Rows& tableRows = table.rows();
  // Told while each field is at hand, rather than by reading the whole list again.
  PresentationFactsCanonicalCheck canonical;
  // A key left as it stands follows the one before it, when that was left as it stands too,
  // in a list of ascending keys: only keys that trimming changed are compared.
  const bool ascending = fields.keysAscending();
  bool previousAsItStands = false;
  // Each key is written out rather than made whole (the table holds keys as members); the key
  // last taken stays put while the next is written, as the check reads it again.
  FieldKeyWriter keyWriters[2] = {FieldKeyWriter(table), FieldKeyWriter(table)};
  size_t taken = 0;
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      const std::string_view keyText = keyWriters[taken % 2].write(field.path);
      const std::string_view key = base::trimSpace(keyText);
      if (key.empty()) continue;
      const base::SharedList<base::SharedText>& values = table.values(field.values);
      const bool asItStands = key.size() == keyText.size();
      const bool inOrder = ascending && asItStands && previousAsItStands;
      if (values.empty()) {
        const std::string_view value = base::trimSpace(table.value(field.value));
        if (value.empty()) continue;
        canonical.addSemanticText(key, value, inOrder);
      } else {
        std::optional<PresentationFact> fact =
            presentationSemanticFact(SemanticFieldRef(table.path(field.path), table.value(field.value), values, kNoProof));
        if (!fact.has_value()) continue;
        canonical.addSemantic(*fact, inOrder);
      }
      previousAsItStands = asItStands;
      if (!presentationFactKeyIsIdentity(key)) ++summary.WithoutIdentity;
      if (rows != nullptr) rows->push_back(row);
      ++taken;
    }
  }
  summary.Canonical = canonical.canonical();
  return summary;
}

// Whether a summary told from what is known of the keys is the one told from the keys written out.
[[maybe_unused]] bool sameSummary(const FieldsSummary& known, const FieldsSummary& written) {
  return known.Canonical == written.Canonical &&
         (known.WithoutIdentity == PropositionFactCache::kUncounted || known.WithoutIdentity == written.WithoutIdentity);
}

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
    const char c = member[i];
    if (c == '.' || c == ']') break;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) && lower != 'n' && lower != 'a' &&
        lower != 'm' && lower != 'e') {
      return true;
    }
  }
  return false;
}

// Whether a fact's values, trimmed and not blank, are canonical: no zero byte, none repeated.
bool itemsCanonical(const std::vector<std::string_view>& items) {
  return std::none_of(items.begin(), items.end(), presentationTextHasZeroByte) && presentationTextsDistinct(items);
}

// Whether a member holds the compact leaf of every key it ends, whatever is above it, and that
// leaf is read plainly.
bool memberHoldsPlainLeaf(std::string_view member) { return !anyNeedsGeneralForm(member) && memberHoldsLeaf(member); }

// presentationSemanticFacts of a short list, each key made for its fact alone: the table keeps
// every whole key made through it for as long as it lives, and these facts are let go as soon as
// the next list is looked up. `made(path, key)` is told of each fact as it is made, with its key
// written out.
template <typename Made>
std::vector<PresentationFact> shortListFacts(const SemanticFieldList& fields, Made made) {
  std::vector<PresentationFact> facts;
  if (fields.empty()) return facts;
  static const projection::SharedProof kNoProof;
  const projection::FieldTable& table = *fields.table();
  const projection::FieldTable::Rows& tableRows = table.rows();
  FieldKeyWriter keys(table);
  facts.reserve(fields.size());
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      const base::SharedText& value = table.value(field.value);
      const base::SharedList<base::SharedText>& values = table.values(field.values);
      // A field with neither a value nor a list makes no fact, whatever its key.
      if (values.empty() && base::trimSpace(value).empty()) continue;
      const std::string_view written = keys.write(field.path);
      const base::SharedText key(written);
      std::optional<PresentationFact> fact = presentationSemanticFact(SemanticFieldRef(key, value, values, kNoProof));
      if (!fact.has_value()) continue;
      facts.push_back(std::move(*fact));
      made(field.path, written);
    }
  }
  return facts;
}

}  // namespace

uint16_t PropositionFactCache::memberTraits(const projection::FieldTable& table, uint32_t path) {
  uint16_t& traits = memberTraits_[table.memberNumberOf(path)];
  if ((traits & kMemberKnown) == 0) {
    const std::string_view member = table.memberOf(path);
    uint16_t made = kMemberKnown;
    if (member.empty()) made |= kMemberEmpty;
    if (!member.empty() && plainEdge(member.front())) made |= kMemberPlainFront;
    if (!member.empty() && plainEdge(member.back())) made |= kMemberPlainBack;
    if (presentationTextHasZeroByte(member)) made |= kMemberZero;
    traits |= made;
  }
  return traits;
}

uint16_t PropositionFactCache::memberIdentityTraits(const projection::FieldTable& table, uint32_t path) {
  uint16_t& traits = memberTraits_[table.memberNumberOf(path)];
  if ((traits & kMemberIdentityKnown) == 0) {
    const std::string_view member = table.memberOf(path);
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

uint8_t PropositionFactCache::keyTraits(const projection::FieldTable& table, uint32_t path) {
  assert(path < traits_.size() && "the key traits are sized for the table");
  uint8_t& traits = traits_[path];
  if ((traits & kKnown) == 0) {
    const uint32_t parent = table.parentOf(path);
    const uint8_t above = parent == projection::FieldTable::kNoParent ? kKnown | kEmpty : keyTraits(table, parent);
    traits = traitsBelow(above, memberTraits(table, path));
  }
  return traits;
}

uint8_t PropositionFactCache::identityTraits(const projection::FieldTable& table, uint32_t path) {
  uint8_t& traits = traits_[path];
  if ((traits & kIdentityKnown) == 0) {
    const uint16_t member = memberIdentityTraits(table, path);
    bool identity;
    if ((member & kMemberNotIdentity) != 0) {
      identity = false;
    } else if (table.parentOf(path) == projection::FieldTable::kNoParent || (member & kMemberHoldsLeaf) != 0) {
      identity = (member & kMemberIdentity) != 0;
    } else {
      std::string whole;
      table.appendPath(whole, path);
      identity = presentationFactKeyIsIdentity(whole);
    }
    traits |= kIdentityKnown | (identity ? kIdentity : 0);
  }
  return traits;
}

bool PropositionFactCache::everyMemberPlain(const projection::FieldTable& table) {
  // A table only grows: the members added since the last call are read.
  for (; !memberNotPlain_ && plainMembersRead_ < table.memberCount(); ++plainMembersRead_) {
    const std::string_view member = table.memberText(static_cast<uint32_t>(plainMembersRead_));
    memberNotPlain_ = member.empty() || !plainEdge(member.front()) || !plainEdge(member.back()) ||
                      presentationTextHasZeroByte(member);
  }
  return !memberNotPlain_;
}

bool PropositionFactCache::stringsCanonical(const base::SharedList<std::string>& texts) {
  if (texts.size() < 2) return presentationStringsCanonical(texts);
  for (const ToldStrings& told : toldStrings_) {
    if (told.Texts.sharesWith(texts)) return told.Canonical;
  }
  ToldStrings& told = toldStrings_[nextTold_];
  nextTold_ = (nextTold_ + 1) % kToldStrings;
  told.Texts = texts;
  told.Canonical = presentationStringsCanonical(texts);
  return told.Canonical;
}

PropositionFactCache::FieldsSummary PropositionFactCache::summarize(const SemanticFieldList& fields,
                                                                    std::vector<uint32_t>* rows, bool countIdentities) {
  FieldsSummary summary;
  if (fields.empty()) {
    summary.Canonical = true;
    return summary;
  }
  // Keys told ascending and left as they stand by trimming need not be written out: what the
  // facts hold is told from what is known of each key, once for the build. Any other list reads
  // its keys written out.
  if (!fields.keysAscending()) return summarizeFieldsByKeys(fields, rows);
  const projection::FieldTable& table = *fields.table();
  const projection::FieldTable::Rows& tableRows = table.rows();
  if (traitsTable_ != &table) {
    traitsTable_ = &table;
    memberTraits_.clear();
    traits_.clear();
    plainMembersRead_ = 0;
    memberNotPlain_ = false;
  }
  // A table only grows: the traits of keys and members added since are not known yet.
  if (traits_.size() < table.pathCount()) traits_.resize(table.pathCount(), 0);
  if (memberTraits_.size() < table.memberCount()) memberTraits_.resize(table.memberCount(), 0);
  // A key is its members one after another: when each is plain, so is every key, and no key's
  // own traits are made to tell it (the Vorn's list has a key of its own per field).
  const bool plainKeys = everyMemberPlain(table);
  bool allCanonical = true;
  std::vector<std::string_view> items;
  // Keys in order come in runs below one parent: its traits are read once per run, and a key's
  // follow from them and its last member's, without a call per key.
  uint32_t lastParent = projection::FieldTable::kNoParent;
  uint8_t lastAbove = kKnown | kEmpty;
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      uint8_t key = plainKeys ? kKnown | kPlainStart | kPlainEnd : traits_[field.path];
      if ((key & kKnown) == 0) {
        const uint32_t parent = table.parentOf(field.path);
        if (parent != lastParent) {
          lastParent = parent;
          lastAbove = parent == projection::FieldTable::kNoParent ? kKnown | kEmpty : traits_[parent];
          if ((lastAbove & kKnown) == 0) lastAbove = keyTraits(table, parent);
        }
        uint16_t member = memberTraits_[table.memberNumberOf(field.path)];
        if ((member & kMemberKnown) == 0) member = memberTraits(table, field.path);
        key = traitsBelow(lastAbove, member);
        traits_[field.path] = key;
      }
      if ((key & (kPlainStart | kPlainEnd)) != (kPlainStart | kPlainEnd)) {
        if (rows != nullptr) rows->clear();
        return summarizeFieldsByKeys(fields, rows);
      }
      const base::SharedList<base::SharedText>& values = table.values(field.values);
      if (values.empty()) {
        const std::string_view value = base::trimSpace(table.value(field.value));
        if (value.empty()) continue;
        if ((key & kZero) != 0 || presentationTextHasZeroByte(value)) allCanonical = false;
      } else {
        // The fact's values are the items trimmed, blank ones left out.
        const std::string_view value = base::trimSpace(table.value(field.value));
        items.clear();
        items.reserve(values.size());
        for (std::string_view item : values) {
          item = base::trimSpace(item);
          if (!item.empty()) items.push_back(item);
        }
        if (value.empty() && items.empty()) continue;
        if (allCanonical) allCanonical = (key & kZero) == 0 && !presentationTextHasZeroByte(value) && itemsCanonical(items);
      }
      if (countIdentities) {
        if (plainKeys) key = traits_[field.path];
        if ((key & kIdentityKnown) == 0) key = identityTraits(table, field.path);
        if ((key & kIdentity) == 0) ++summary.WithoutIdentity;
      }
      if (rows != nullptr) rows->push_back(row);
    }
  }
  if (!countIdentities) summary.WithoutIdentity = kUncounted;
  // Strictly ascending keys cannot make two equal facts.
  summary.Canonical = allCanonical;
  assert(sameSummary(summary, summarizeFieldsByKeys(fields, nullptr)) && "key traits tell what the keys do");
  return summary;
}

bool PropositionFactCache::FieldFacts::isLong() const { return Fields.size() >= PresentationFactIndex::kIndexedFrom; }

const PresentationFactIndex& PropositionFactCache::FieldFacts::index(bool countIdentities) {
  if (Index != nullptr) return *Index;
  if (!isLong()) {
    const std::vector<PresentationFact>& facts = all().items();
    Index = std::make_unique<PresentationFactIndex>(facts, Leaves.has_value() ? &*Leaves : nullptr);
    return *Index;
  }
  // A long list is read through an index over the table's rows, which makes a fact only for
  // what a lookup hands out.
  std::vector<uint32_t> rows;
  rows.reserve(Fields.size());
  // Unless asked for them, the index tells the identity facts from the keys it reads, if ever asked.
  const FieldsSummary summary = Cache->summarize(Fields, &rows, countIdentities);
  WithoutIdentityCount = summary.WithoutIdentity;
  Index = std::make_unique<PresentationFactIndex>(Fields, std::move(rows), summary.Canonical, Cache->prepared_);
  return *Index;
}

const PresentationFactList& PropositionFactCache::FieldFacts::all() {
  if (All.has_value()) return *All;
  if (!isLong()) {
    std::vector<std::string_view> leaves;
    leaves.reserve(Fields.size());
    All = PresentationFactList(shortListFacts(Fields, [&](uint32_t path, std::string_view key) {
      leaves.push_back(Cache->leafOfKey(Fields.table(), path, key, Own));
    }));
    Leaves = std::move(leaves);
    return *All;
  }
  const PresentationFactIndex& facts = index();
  std::vector<PresentationFact> made;
  made.reserve(facts.size());
  for (size_t i = 0; i < facts.size(); ++i) made.push_back(facts.at(i));
  All = PresentationFactList(std::move(made));
  return *All;
}

const std::string* PropositionFactCache::memberLeaf(const std::shared_ptr<const projection::FieldTable>& table,
                                                   uint32_t path) {
  // Held alive, so no other table takes its address while its members' leaves are known.
  if (leavesTable_ != table) {
    leavesTable_ = table;
    memberLeaves_.clear();
  }
  const uint32_t member = table->memberNumberOf(path);
  const uint32_t hash = member * 0x9E3779B1u;
  auto isMember = [member](const MemberLeaf& slot) { return slot.position == member; };
  const MemberLeaf* found = memberLeaves_.find(hash, isMember);
  if (found == nullptr) {
    MemberLeaf read{hash, member, kNoMemberLeaf};
    const std::string_view text = table->memberOf(path);
    if (memberHoldsPlainLeaf(text)) {
      read.leaf = static_cast<uint32_t>(memberLeafTexts_.size());
      memberLeafTexts_.push_back(std::make_unique<const std::string>(presentationFactLeaf(text)));
    }
    found = memberLeaves_.insert(read, isMember).first;
  }
  return found->leaf != kNoMemberLeaf ? memberLeafTexts_[found->leaf].get() : nullptr;
}

std::string_view PropositionFactCache::leafOfKey(const std::shared_ptr<const projection::FieldTable>& table,
                                                uint32_t path, std::string_view key, OwnLeaves& own) {
  if (const std::string* leaf = memberLeaf(table, path)) return *leaf;
  own.push_back(presentationFactLeaf(key));
  return own.back();
}

bool PropositionFactCache::mayHoldFactWithLeaf(const SemanticFieldList& fields, std::string_view leaf) {
  if (fields.empty()) return false;
  if (fields.size() >= PresentationFactIndex::kIndexedFrom) return true;
  const std::shared_ptr<const projection::FieldTable>& table = fields.table();
  const projection::FieldTable::Rows& rows = table->rows();
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row field = rows[row];
      const std::string* held = memberLeaf(table, field.path);
      // A leaf no member holds is told only from the key written out: left to the facts.
      if (held == nullptr) return true;
      if (*held != leaf) continue;
      // The key holds a "." with something after it, so it is not blank: the field makes a fact
      // when its value or one of its items is not blank.
      if (!base::trimSpace(table->value(field.value)).empty()) return true;
      for (std::string_view item : table->values(field.values)) {
        if (!base::trimSpace(item).empty()) return true;
      }
    }
  }
  return false;
}

PresentationFactLeaves PropositionFactCache::leavesOf(const SemanticFieldList& fields) {
  FieldFacts& entry = entryOf(fields);
  if (entry.isLong() || entry.All.has_value()) {
    const std::vector<PresentationFact>& facts = entry.all().items();
    if (entry.Leaves.has_value()) return PresentationFactLeaves(facts, *entry.Leaves);
    return PresentationFactLeaves(facts);
  }
  // Most short lists read so are looked up by a few names and hand out a fact or none: their
  // facts are not made whole.
  if (leafEntry_ != &entry) readInPlace(entry);
  return PresentationFactLeaves(entry.Fields.table().get(), leafRows_, leafKeys_, leafLeaves_);
}

base::SharedText PropositionFactCache::firstValueOf(const SemanticFieldList& fields,
                                                    std::initializer_list<std::string_view> candidates) {
  FieldFacts& entry = entryOf(fields);
  if (entry.isLong()) return base::SharedText(entry.index().firstValue(candidates));
  return leavesOf(fields).firstSharedValue(candidates);
}

void PropositionFactCache::readInPlace(FieldFacts& entry) {
  leafEntry_ = &entry;
  leafRows_.clear();
  leafKeyText_.clear();
  leafKeyEnds_.clear();
  leafKeys_.clear();
  leafLeaves_.clear();
  leafOwnLeaves_.clear();
  const SemanticFieldList& fields = entry.Fields;
  if (fields.empty()) return;
  const std::shared_ptr<const projection::FieldTable>& table = fields.table();
  if (keyWriterTable_ != table) {
    keyWriter_ = std::make_unique<FieldKeyWriter>(*table);
    keyWriterTable_ = table;
  }
  const projection::FieldTable::Rows& tableRows = table->rows();
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row& field = tableRows[row];
      // A field makes a fact as presentationSemanticFact tells: a key not blank, and a value or
      // an item that is not blank.
      const std::string_view value = base::trimSpace(table->value(field.value));
      const base::SharedList<base::SharedText>& values = table->values(field.values);
      if (value.empty() && std::all_of(values.begin(), values.end(), [](const base::SharedText& item) {
            return base::trimSpace(item).empty();
          })) {
        continue;
      }
      const std::string_view written = keyWriter_->write(field.path);
      const std::string_view key = base::trimSpace(written);
      if (key.empty()) continue;
      leafRows_.push_back(row);
      leafKeyText_.append(key);
      leafKeyEnds_.push_back(leafKeyText_.size());
      leafLeaves_.push_back(leafOfKey(table, field.path, written, leafOwnLeaves_));
    }
  }
  size_t start = 0;
  for (size_t end : leafKeyEnds_) {
    leafKeys_.emplace_back(leafKeyText_.data() + start, end - start);
    start = end;
  }
}

size_t PropositionFactCache::KeptLists::hashOf(const void* identity) {
  // Buffers lie at least a word apart: the multiply spreads their addresses over the high bits.
  const uint64_t mixed = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(identity)) >> 3) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 32);
}

PropositionFactCache::Kept* PropositionFactCache::KeptLists::find(const void* identity) {
  if (identity == nullptr) return nullptr;
  const Slot* found = slots_.find(hashOf(identity), [this, identity](const Slot& slot) {
    return kept_[slot.position].Fields.bufferIdentity() == identity;
  });
  return found != nullptr ? &kept_[found->position] : nullptr;
}

void PropositionFactCache::KeptLists::keep(Kept kept) {
  const void* identity = kept.Fields.bufferIdentity();
  const Slot fresh{static_cast<uint32_t>(hashOf(identity)), static_cast<uint32_t>(kept_.size())};
  const auto [slot, placed] = slots_.insert(fresh, [this, identity](const Slot& held) {
    return kept_[held.position].Fields.bufferIdentity() == identity;
  });
  if (placed) {
    kept_.push_back(std::move(kept));
  } else {
    kept_[slot->position] = std::move(kept);
  }
}

PropositionFactCache::FieldFacts& PropositionFactCache::entryOf(const SemanticFieldList& fields) {
  if (lastEntry_ != nullptr && lastFields_ == fields.bufferIdentity()) return *lastEntry_;
  // A short list's facts are read by the stages of one reference after another, and are quickly
  // made again if a later stage reads them too: only the list a later proposition carries, shared
  // with the earlier ones, is kept.
  if (current_.has_value()) {
    // A list without a buffer has no facts: there is nothing to share.
    if (current_->WithoutIdentity.has_value() && lastFields_ != nullptr) {
      kept_.keep(Kept{std::move(current_->Fields), std::move(*current_->WithoutIdentity),
                      std::move(current_->CanonicalWithoutIdentity).value_or(PresentationFactList())});
    }
    current_.reset();
  }
  lastFields_ = fields.bufferIdentity();
  leafEntry_ = nullptr;
  if (fields.size() >= PresentationFactIndex::kIndexedFrom) {
    std::unique_ptr<FieldFacts>& entry = longLists_[lastFields_];
    if (entry == nullptr) entry = std::make_unique<FieldFacts>(fields, this);
    lastEntry_ = entry.get();
    return *lastEntry_;
  }
  current_.emplace(fields, this);
  if (const Kept* found = kept_.find(lastFields_); found != nullptr) {
    current_->WithoutIdentity = found->WithoutIdentity;
    if (!found->CanonicalWithoutIdentity.empty()) current_->CanonicalWithoutIdentity = found->CanonicalWithoutIdentity;
  }
  lastEntry_ = &*current_;
  return *lastEntry_;
}

const PresentationFactIndex& PropositionFactCache::indexOf(const SemanticFieldList& fields) {
  return entryOf(fields).index();
}

const std::vector<PresentationFact>& PropositionFactCache::factsOf(const SemanticFieldList& fields) {
  return entryOf(fields).all().items();
}

PresentationFactList PropositionFactCache::withoutIdentityOf(const SemanticFieldList& fields) {
  FieldFacts& entry = entryOf(fields);
  if (entry.WithoutIdentity.has_value()) return *entry.WithoutIdentity;
  if (!entry.isLong()) {
    // Most stages carry this list whole and most outputs never read it: when the walk tells it
    // canonical, it is made only if read.
    const FieldsSummary summary = summarize(entry.Fields, nullptr);
    if (summary.Canonical == true) {
      entry.WithoutIdentity = PresentationFactList::withoutIdentityOf(entry.Fields, summary.WithoutIdentity);
      entry.CanonicalWithoutIdentity = *entry.WithoutIdentity;
      return *entry.WithoutIdentity;
    }
  }
  // A long list asked first for this list: its walk counts the identity facts as it goes.
  const PresentationFactIndex& index = entry.index(/*countIdentities=*/true);
  if (!entry.All.has_value()) {
    // A long list: the facts are made only if an output reads them.
    if (entry.WithoutIdentityCount == kUncounted) entry.WithoutIdentityCount = index.size() - index.identityCount();
    entry.WithoutIdentity = PresentationFactList::withoutIdentityOf(entry.Fields, entry.WithoutIdentityCount);
  } else {
    const std::vector<PresentationFact>& all = entry.All->items();
    const bool anyIdentity = std::any_of(all.begin(), all.end(), [](const PresentationFact& fact) {
      return presentationFactKeyIsIdentity(fact.Key);
    });
    entry.WithoutIdentity = anyIdentity ? PresentationFactList(presentationFactsWithoutIdentity(all)) : *entry.All;
  }
  const PresentationFactList& made = *entry.WithoutIdentity;
  // Several stages carry this list: it is made canonical once, on first request, unless it is
  // known canonical already.
  if (!entry.CanonicalWithoutIdentity.has_value() && index.selectionsCanonical()) {
    entry.CanonicalWithoutIdentity = made;
  }
  return made;
}

PresentationFactList PropositionFactCache::selected(std::vector<PresentationFact> facts,
                                                    const PresentationFactIndex& from) {
  return remember(PresentationFactList(std::move(facts)), from);
}

PresentationFactList PropositionFactCache::selectedByPath(const SemanticFieldList& fields,
                                                          std::initializer_list<std::string_view> words) {
  const PresentationFactIndex& from = indexOf(fields);
  return remember(from.selectListByPath(words), from);
}

PresentationFactList PropositionFactCache::remember(PresentationFactList list, const PresentationFactIndex& from) {
  if (from.selectionsCanonical() && !list.empty()) {
    recentSelections_[nextSelection_] = list;
    nextSelection_ = (nextSelection_ + 1) % kRecentSelections;
  }
  return list;
}

PresentationFactList PropositionFactCache::canonical(const PresentationFactList& facts) {
  if (!facts.empty()) {
    for (const PresentationFactList& recent : recentSelections_) {
      if (recent.sharesWith(facts)) return facts;
    }
  }
  // A proposition is canonicalised right after it is made, so a list it carries whole is the
  // one of the entry looked up last.
  FieldFacts* entry = lastEntry_;
  if (entry != nullptr && !facts.empty() && entry->WithoutIdentity.has_value() &&
      entry->WithoutIdentity->sharesWith(facts)) {
    if (!entry->CanonicalWithoutIdentity.has_value()) {
      entry->CanonicalWithoutIdentity = canonicalPresentationFactList(facts);
    }
    return *entry->CanonicalWithoutIdentity;
  }
  return canonicalPresentationFactList(facts);
}

}  // namespace vorn::presentation
