#include "presentation/model/proposition_facts.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

PropositionFactCache::FieldFacts::FieldFacts(const SemanticFieldList& fields) : Fields(fields) {
  if (fields.size() < PresentationFactIndex::kIndexedFrom) {
    All = PresentationFactList(presentationSemanticFacts(fields));
    Index.emplace(All->items());
    return;
  }
  // The fields are read in place, row by row, deciding as presentationSemanticFact would which
  // make a fact; only a field with a list of values has its fact made to be told.
  static const projection::SharedProof kNoProof;
  const projection::FieldTable& table = *fields.table();
  const std::vector<projection::FieldTable::Row>& tableRows = table.rows();
  std::vector<uint32_t> rows;
  rows.reserve(fields.size());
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
      if (!presentationFactKeyIsIdentity(key)) ++WithoutIdentityCount;
      rows.push_back(row);
      ++taken;
    }
  }
  rows.shrink_to_fit();
  Index.emplace(fields, std::move(rows), canonical.canonical());
}

PropositionFactCache::FieldFacts& PropositionFactCache::entryOf(const SemanticFieldList& fields) {
  if (lastEntry_ == nullptr || lastFields_ != fields.bufferIdentity()) {
    lastFields_ = fields.bufferIdentity();
    lastEntry_ = &byFields_.try_emplace(lastFields_, fields).first->second;
  }
  return *lastEntry_;
}

const PresentationFactIndex& PropositionFactCache::indexOf(const SemanticFieldList& fields) {
  return *entryOf(fields).Index;
}

const std::vector<PresentationFact>& PropositionFactCache::factsOf(const SemanticFieldList& fields) {
  FieldFacts& entry = entryOf(fields);
  if (!entry.All.has_value()) {
    const PresentationFactIndex& index = *entry.Index;
    std::vector<PresentationFact> all;
    all.reserve(index.size());
    for (size_t i = 0; i < index.size(); ++i) all.push_back(index.at(i));
    entry.All = PresentationFactList(std::move(all));
  }
  return entry.All->items();
}

PresentationFactList PropositionFactCache::withoutIdentityOf(const SemanticFieldList& fields) {
  FieldFacts& entry = entryOf(fields);
  if (!entry.WithoutIdentity.has_value() && !entry.All.has_value()) {
    // A long list: the facts are made only if an output reads them.
    entry.WithoutIdentity = PresentationFactList::withoutIdentityOf(entry.Fields, entry.WithoutIdentityCount);
  } else if (!entry.WithoutIdentity.has_value()) {
    const std::vector<PresentationFact>& all = entry.All->items();
    const bool anyIdentity = std::any_of(all.begin(), all.end(), [](const PresentationFact& fact) {
      return presentationFactKeyIsIdentity(fact.Key);
    });
    entry.WithoutIdentity = anyIdentity ? PresentationFactList(presentationFactsWithoutIdentity(all)) : *entry.All;
  }
  const PresentationFactList& made = *entry.WithoutIdentity;
  // Several stages carry this list: it is made canonical once, on first request, unless it is
  // known canonical already.
  if (!entry.CanonicalWithoutIdentity.has_value() && entry.Index->selectionsCanonical()) {
    entry.CanonicalWithoutIdentity = made;
  }
  return made;
}

PresentationFactList PropositionFactCache::selected(std::vector<PresentationFact> facts,
                                                    const PresentationFactIndex& from) {
  PresentationFactList list(std::move(facts));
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
