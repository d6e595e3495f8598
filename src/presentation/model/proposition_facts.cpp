#include "presentation/model/proposition_facts.h"

#include <utility>

#include "presentation/model/canonicalize.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {

PropositionFactCache::FieldFacts& PropositionFactCache::entryOf(const SemanticFieldList& fields) {
  return byFields_.try_emplace(fields.bufferIdentity(), fields).first->second;
}

const PresentationFactIndex& PropositionFactCache::factsOf(const SemanticFieldList& fields) {
  return entryOf(fields).Index;
}

PresentationFactList PropositionFactCache::withoutIdentityOf(const SemanticFieldList& fields) {
  FieldFacts& entry = entryOf(fields);
  if (!entry.WithoutIdentity.has_value()) {
    entry.WithoutIdentity = PresentationFactList(entry.Index.withoutIdentity());
    const PresentationFactList& made = *entry.WithoutIdentity;
    if (entry.Index.selectionsCanonical()) {
      rememberCanonical(made);
    } else if (!made.empty()) {
      // Several stages carry this list: it is made canonical once, on first request.
      canonicalByList_.try_emplace(made.bufferIdentity(), CanonicalMemo{made, std::nullopt});
    }
  }
  return *entry.WithoutIdentity;
}

void PropositionFactCache::rememberCanonical(const PresentationFactList& facts) {
  if (!facts.empty()) canonicalByList_.try_emplace(facts.bufferIdentity(), CanonicalMemo{facts, facts});
}

PresentationFactList PropositionFactCache::selected(std::vector<PresentationFact> facts,
                                                    const PresentationFactIndex& from) {
  PresentationFactList list(std::move(facts));
  if (from.selectionsCanonical()) rememberCanonical(list);
  return list;
}

PresentationFactList PropositionFactCache::canonical(const PresentationFactList& facts) {
  auto at = canonicalByList_.find(facts.bufferIdentity());
  if (at == canonicalByList_.end() || facts.empty()) return canonicalPresentationFactList(facts);
  if (!at->second.Canonical.has_value()) at->second.Canonical = canonicalPresentationFactList(facts);
  return *at->second.Canonical;
}

}  // namespace vorn::presentation
