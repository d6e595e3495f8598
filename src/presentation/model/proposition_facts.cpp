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
#include "presentation/model/field_list_walk.h"

namespace vorn::presentation {

namespace {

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
  IndexedFieldList indexed = indexFieldList(Cache->keyTraits_, Fields, Cache->prepared_, countIdentities);
  WithoutIdentityCount = indexed.WithoutIdentity;
  Index = std::move(indexed.Index);
  return *Index;
}

const PresentationFactList& PropositionFactCache::FieldFacts::all() {
  if (All.has_value()) return *All;
  if (!isLong()) {
    std::vector<std::string_view> leaves;
    leaves.reserve(Fields.size());
    if (!Fields.empty()) Cache->keyTraits_.readTable(Fields.table());
    All = PresentationFactList(shortListFacts(Fields, [&](uint32_t path, std::string_view key) {
      leaves.push_back(Cache->leafOfKey(path, key, Own));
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

std::string_view PropositionFactCache::leafOfKey(uint32_t path, std::string_view key, OwnLeaves& own) {
  if (const std::string* leaf = keyTraits_.memberLeaf(path)) return *leaf;
  own.push_back(presentationFactLeaf(key));
  return own.back();
}

bool PropositionFactCache::mayHoldFactWithLeaf(const SemanticFieldList& fields, std::string_view leaf) {
  if (fields.empty()) return false;
  if (fields.size() >= PresentationFactIndex::kIndexedFrom) return true;
  const std::shared_ptr<const projection::FieldTable>& table = fields.table();
  keyTraits_.readTable(table);
  const projection::FieldTable::Rows& rows = table->rows();
  for (const SemanticFieldList::Run& run : fields.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      const projection::FieldTable::Row field = rows[row];
      const std::string* held = keyTraits_.memberLeaf(field.path);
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
  keyTraits_.readTable(table);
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
      leafLeaves_.push_back(leafOfKey(field.path, written, leafOwnLeaves_));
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
    const FieldListSummary summary = summarizeFieldList(keyTraits_, entry.Fields, nullptr);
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
    if (entry.WithoutIdentityCount == FieldListSummary::kUncounted) entry.WithoutIdentityCount = index.size() - index.identityCount();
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
