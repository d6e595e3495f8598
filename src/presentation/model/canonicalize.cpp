#include "presentation/model/canonicalize.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "base/text_hash.h"
#include "presentation/model/carriage.h"
#include "presentation/model/facts.h"
#include "presentation/model/proposition.h"
#include "presentation/model/proposition_facts.h"

namespace vorn::presentation {
namespace {

bool isTrimmed(std::string_view text) { return base::trimSpace(text).size() == text.size(); }

void trimInPlace(std::string& text) {
  std::string_view trimmed = base::trimSpace(text);
  if (trimmed.size() != text.size()) text = std::string(trimmed);
}

// A text already trimmed, nearly every one, is left alone rather than assigned a copy of itself.
void trimInPlace(base::SharedText& text) {
  if (!isTrimmed(text)) text = trimmedPresentationText(text);
}

template <typename... Texts>
void trimAll(Texts&... texts) {
  (trimInPlace(texts), ...);
}

// A hash of a fact's key, value and values; facts the same in all three hash the same.
uint64_t factHash(const PresentationFact& fact) {
  uint64_t h = base::hashText(fact.Key);
  auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(base::hashText(fact.Value));
  for (std::string_view value : fact.Values) mix(base::hashText(value));
  mix(fact.Values.size());
  return h;
}

const PresentationFact& factAt(const std::vector<PresentationFact>& facts, size_t i) { return facts[i]; }
const PresentationFact& factAt(const std::vector<const PresentationFact*>& facts, size_t i) { return *facts[i]; }

// Whether one fact is canonical on its own: every text trimmed, not blank, no blank or repeated
// value. A zero byte could make two different facts one identity (their parts are joined by zero
// bytes); such rare facts take the full canonicalisation.
bool factCanonical(const PresentationFact& fact) {
  if (!isTrimmed(fact.Key) || !isTrimmed(fact.Value) || presentationTextHasZeroByte(fact.Key) ||
      presentationTextHasZeroByte(fact.Value)) {
    return false;
  }
  if (fact.Key.empty() && fact.Value.empty() && fact.Values.empty()) return false;
  for (std::string_view value : fact.Values) {
    if (value.empty() || !isTrimmed(value) || presentationTextHasZeroByte(value)) return false;
  }
  return presentationTextsDistinct(fact.Values);
}

// Whether no two facts of the list are equal, reading the list through factAt. Without zero
// bytes and blank values, two facts share an identity exactly when their key, value and values
// are equal.
template <typename Facts>
bool factsDistinct(const Facts& facts) {
  // Lists made from sorted fields have their keys in byte order, so equal facts sit side by side
  // in runs of one key: only those runs are compared.
  bool sorted = true;
  size_t runStart = 0;
  for (size_t i = 1; i < facts.size() && sorted; ++i) {
    const int order = factAt(facts, i - 1).Key.view().compare(factAt(facts, i).Key);
    if (order > 0) {
      sorted = false;
    } else if (order < 0) {
      runStart = i;
    } else if (i - runStart >= 16) {
      sorted = false;  // a long run of one key (hostile input) is left to the hashes below
    } else {
      for (size_t j = runStart; j < i; ++j) {
        if (factAt(facts, i) == factAt(facts, j)) return false;
      }
    }
  }
  if (sorted) return true;
  std::vector<std::pair<uint64_t, size_t>> hashes;
  hashes.reserve(facts.size());
  for (size_t i = 0; i < facts.size(); ++i) hashes.emplace_back(factHash(factAt(facts, i)), i);
  std::sort(hashes.begin(), hashes.end());
  for (size_t i = 1; i < hashes.size(); ++i) {
    for (size_t j = i; j-- > 0 && hashes[j].first == hashes[i].first;) {
      if (factAt(facts, hashes[i].second) == factAt(facts, hashes[j].second)) return false;
    }
  }
  return true;
}

template <typename Facts>
bool factsCanonical(const Facts& facts) {
  for (size_t i = 0; i < facts.size(); ++i) {
    if (!factCanonical(factAt(facts, i))) return false;
  }
  return factsDistinct(facts);
}

}  // namespace

std::vector<PresentationFact> canonicalPresentationFacts(const std::vector<PresentationFact>& facts) {
  std::vector<PresentationFact> kept;
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    PresentationFact canonical;
    canonical.Key = base::SharedText(base::trimSpace(fact.Key));
    canonical.Value = base::SharedText(base::trimSpace(fact.Value));
    canonical.Values = canonicalPresentationTexts(fact.Values);
    if (canonical.Key.empty() && canonical.Value.empty() && canonical.Values.empty()) continue;
    std::string identity;
    identity.append(canonical.Key).push_back('\0');
    identity.append(canonical.Value).push_back('\0');
    for (size_t i = 0; i < canonical.Values.size(); ++i) {
      if (i > 0) identity.push_back('\0');
      identity.append(canonical.Values[i]);
    }
    if (!seen.insert(std::move(identity)).second) continue;
    kept.push_back(std::move(canonical));
  }
  return kept;
}

bool presentationFactsCanonical(const std::vector<PresentationFact>& facts) { return factsCanonical(facts); }

bool presentationFactsCanonicalInOrder(const std::vector<const PresentationFact*>& facts) { return factsCanonical(facts); }

void PresentationFactsCanonicalCheck::add(const PresentationFact& fact) {
  if (!factCanonical(fact)) allCanonical_ = false;
  follow(fact.Key, false);
}

void PresentationFactsCanonicalCheck::addSemantic(const PresentationFact& fact, bool inOrder) {
  // factCanonical of a fact whose texts are trimmed and whose key and values are not blank.
  if (allCanonical_) {
    bool canonical = !presentationTextHasZeroByte(fact.Key) && !presentationTextHasZeroByte(fact.Value);
    // Most facts hold one value and no list.
    if (canonical && !fact.Values.empty()) {
      canonical = std::none_of(fact.Values.begin(), fact.Values.end(),
                               [](std::string_view value) { return presentationTextHasZeroByte(value); }) &&
                  presentationTextsDistinct(fact.Values);
    }
    if (!canonical) allCanonical_ = false;
  }
  follow(fact.Key, inOrder);
}

void PresentationFactsCanonicalCheck::addSemanticText(std::string_view key, std::string_view value, bool inOrder) {
  if (allCanonical_ && (presentationTextHasZeroByte(key) || presentationTextHasZeroByte(value))) allCanonical_ = false;
  followText(key, inOrder);
}

void PresentationFactsCanonicalCheck::follow(const base::SharedText& key, bool inOrder) {
  // Compared before the key is held: the key held before may hold the bytes compared with.
  followText(key.view(), inOrder);
  heldKey_ = key;
  lastKey_ = heldKey_.view();
}

void PresentationFactsCanonicalCheck::followText(std::string_view key, bool inOrder) {
  if (any_ && !inOrder && keysAscending_ && lastKey_.compare(key) >= 0) keysAscending_ = false;
  lastKey_ = key;
  any_ = true;
}

std::optional<bool> PresentationFactsCanonicalCheck::canonical() const {
  if (!allCanonical_) return false;
  // Facts of strictly ascending keys cannot repeat; others are left to a full look.
  if (keysAscending_) return true;
  return std::nullopt;
}

PresentationFactList canonicalPresentationFactList(const PresentationFactList& facts) {
  // Most propositions carry no parameters: there is nothing to read.
  if (facts.empty()) return facts;
  if (presentationFactsCanonical(facts)) return facts;
  return canonicalPresentationFacts(facts);
}

std::vector<BoundSemantics> canonicalBoundSemantics(const std::vector<BoundSemantics>& bounds) {
  std::vector<BoundSemantics> kept;
  std::unordered_set<std::string> seen;
  for (const BoundSemantics& bound : bounds) {
    BoundSemantics canonical;
    canonical.ID = std::string(base::trimSpace(bound.ID));
    canonical.Bound = std::string(base::trimSpace(bound.Bound));
    canonical.SemanticTarget = std::string(base::trimSpace(bound.SemanticTarget));
    // The fields are not part of a bound's identity: a repeat is dropped with its own fields.
    std::string identity;
    identity.append(canonical.ID).push_back('\0');
    identity.append(canonical.Bound).push_back('\0');
    identity.append(canonical.SemanticTarget);
    if (!seen.insert(std::move(identity)).second) continue;
    canonical.Semantics = sortedSemanticFields(bound.Semantics);
    kept.push_back(std::move(canonical));
  }
  return kept;
}

std::optional<Proposition> canonicalizeProposition(std::optional<Proposition> proposition,
                                                   PropositionFactCache* facts) {
  if (proposition.has_value() && !canonicalizeMadeProposition(*proposition, facts)) proposition.reset();
  return proposition;
}

bool canonicalizeMadeProposition(Proposition& proposition, PropositionFactCache* facts) {
  auto canonicalFacts = [facts](const PresentationFactList& list) {
    return facts != nullptr ? facts->canonical(list) : canonicalPresentationFactList(list);
  };
  Proposition& p = proposition;
  // Read through `held` to tell what the proposition holds: the non-const accessors make room
  // for what they are asked for.
  const Proposition& held = p;
  trimAll(p.Subject);
  if (held.hasReflexClause()) {
    trimAll(p.Condition(), p.Duration(), p.Action(), p.Target(), p.Continuity(), p.Reason());
    p.Qualifiers() = canonicalPresentationStrings(held.Qualifiers());
    p.Preservation() = canonicalPresentationStrings(held.Preservation());
  }
  p.Parameters = canonicalFacts(p.Parameters);

  if (held.AuthoredWill()) {
    AuthoredWillFacet& f = *p.AuthoredWill();
    trimAll(f.Intent, f.Zone, f.Role, f.Lineage, f.Continuity);
  }
  if (held.Objective()) {
    ObjectiveFacet& f = *p.Objective();
    trimAll(f.AvailabilityMinimum, f.InferenceP99, f.EmbeddingP99, f.MinimumGPUUtilization, f.MinimumGPURoi,
            f.MaximumCostPerRequest, f.CheckpointRestore, f.ContinuityMode);
  }
  if (held.Identity()) {
    IdentityFacet& f = *p.Identity();
    trimAll(f.Service, f.Namespace, f.TrustDomain, f.Lineage, f.ExecutionScope);
  }
  if (held.Metadata()) {
    MetadataFacet& f = *p.Metadata();
    trimAll(f.Service, f.Namespace, f.Locality, f.TrustDomain, f.Environment, f.ServiceTier, f.Owner, f.ExecutionModel,
            f.WorkloadClass, f.DeploymentScope, f.CloudProfile, f.DatacenterProfile, f.ReleaseProfile);
  }
  if (held.Operations()) {
    OperationsFacet& f = *p.Operations();
    trimAll(f.AdaptationEnabled, f.EconomicsEnabled, f.ProfileRebindingEnabled, f.FreezeReflex, f.FreezeProfileRebind,
            f.FreezePreemption, f.FreezeOvercommit, f.FreezeOnUnresolvedDrift);
  }
  if (held.Reflex()) trimAll(p.Reflex()->Type, p.Reflex()->Scope);
  if (held.Observation()) {
    ObservationFacet& f = *p.Observation();
    trimAll(f.Name, f.Kind, f.Source, f.Scope, f.Domain, f.MetricID, f.Expectation, f.Drift);
  }
  if (held.Transition()) {
    TransitionFacet& f = *p.Transition();
    trimAll(f.Kind, f.FromCanonicalID, f.ToCanonicalID);
    const bool canonical = facts != nullptr ? facts->stringsCanonical(f.TriggerCanonicalIDs)
                                            : presentationStringsCanonical(f.TriggerCanonicalIDs);
    if (!canonical) {
      f.TriggerCanonicalIDs = canonicalPresentationStrings(f.TriggerCanonicalIDs);
    }
    f.Bounds = canonicalBoundSemantics(f.Bounds);
  }
  if (held.Resource()) {
    // Realization and network policy are built canonical and are left exactly as they are.
    ResourceFacet& f = *p.Resource();
    trimAll(f.Kind, f.Name);
    f.Attributes = canonicalFacts(f.Attributes);
  }
  if (held.Control()) {
    ControlFacet& f = *p.Control();
    trimAll(f.Name, f.Value, f.SemanticEffect);
  }

  return !propositionEmpty(p);
}

}  // namespace vorn::presentation
