#include "presentation/model/proposition_facts.h"

#include <algorithm>
#include <utility>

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
  std::vector<PresentationFact> withoutIdentity;
  withoutIdentity.reserve(fields.size());
  // Per fact in key order, whether it went to Identity.
  std::vector<bool> identityAt;
  identityAt.reserve(fields.size());
  // Told while each fact is at hand, rather than by reading the whole list again.
  PresentationFactsCanonicalCheck canonical;
  // A key left as it stands follows the one before it, when that was left as it stands too,
  // in a list of ascending keys: only keys that trimming changed are compared.
  const bool ascending = fields.keysAscending();
  bool previousAsItStands = false;
  for (SemanticFieldRef field : fields) {
    std::optional<PresentationFact> fact = presentationSemanticFact(field);
    if (!fact.has_value()) continue;
    const bool asItStands = fact->Key.size() == field.Key.size();
    canonical.addSemantic(*fact, ascending && asItStands && previousAsItStands);
    previousAsItStands = asItStands;
    const bool identity = presentationFactKeyIsIdentity(fact->Key);
    identityAt.push_back(identity);
    (identity ? Identity : withoutIdentity).push_back(std::move(*fact));
  }
  WithoutIdentity = PresentationFactList(std::move(withoutIdentity));
  std::vector<const PresentationFact*> order;
  order.reserve(identityAt.size());
  size_t nextIdentity = 0;
  size_t nextOther = 0;
  for (bool identity : identityAt) {
    order.push_back(identity ? &Identity[nextIdentity++] : &(*WithoutIdentity)[nextOther++]);
  }
  Index.emplace(std::move(order), canonical.canonical());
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
  if (!entry.WithoutIdentity.has_value()) {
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
