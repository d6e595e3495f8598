#include "presentation/model/proposition.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "dsl/response_class.h"
#include "presentation/model/carriage.h"
#include "presentation/model/facet.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition_facts.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

bool isTransitionWithStructure(const Reference& reference) {
  return reference.Kind() == kReferenceKindTransition && reference.Structure().has_value();
}

// The ten lifecycle stages carry transitions only; their other references keep just a subject.
bool isLifecycleStage(TraversalStageKind kind) {
  switch (kind) {
    case TraversalStageKind::Ignition:
    case TraversalStageKind::VornLifecycle:
    case TraversalStageKind::EstablishedExecution:
    case TraversalStageKind::ScopedExecution:
    case TraversalStageKind::MovementExecution:
    case TraversalStageKind::ReadinessContinuity:
    case TraversalStageKind::Acceptance:
    case TraversalStageKind::RecoveryHold:
    case TraversalStageKind::DecayRetirement:
    case TraversalStageKind::ContinuedLife:
      return true;
    default:
      return false;
  }
}

// A reflex-safety reference named after one of the safety controls carries its value as a
// parameter, so a renderer can print the control beside the Vorn's own safety facts.
bool isSafetyControlName(std::string_view name) {
  static constexpr std::string_view kControls[] = {"requirefreshevidence",
                                                   "maxevaluationlag",
                                                   "stoponoscillation",
                                                   "freezeonunresolveddrift",
                                                   "reflexsafetyrequirefreshevidence",
                                                   "reflexsafetymaxevaluationlag",
                                                   "reflexsafetystoponoscillation",
                                                   "reflexsafetyfreezeonunresolveddrift"};
  const std::string compact = semanticCompactToken(name);
  for (std::string_view control : kControls) {
    if (compact == control) return true;
  }
  return false;
}

}  // namespace

bool referenceIsWholeVornCarrier(const Reference& reference) {
  return reference.Kind() == kReferenceKindNode && reference.Structure().has_value() &&
         base::trimSpace(reference.Structure()->Kind) == projection::kNodeKindVorn;
}

std::optional<Proposition> propositionForReference(TraversalStageKind stageKind, const Reference& reference,
                                                   PropositionFactCache* cache, const DriftDomainTable* driftDomains) {
  // Made only for a caller without a cache: a build asks once per reference, with its own.
  std::optional<PropositionFactCache> own;
  if (cache == nullptr) cache = &own.emplace(&vornPropositionLookups());
  // Made in the value handed back, which is reset when there is none: the proposition is then
  // never moved on its way out.
  std::optional<Proposition> made(std::in_place);
  if (!fillPropositionForReference(*made, stageKind, reference, cache, driftDomains)) made.reset();
  return made;
}

bool fillPropositionForReference(Proposition& proposition, TraversalStageKind stageKind, const Reference& reference,
                                 PropositionFactCache* cache, const DriftDomainTable* driftDomains) {
  proposition.Subject = trimmedPresentationText(reference.Label());
  // The facts are made on first use, as many stages carry no facts. The Vorn's own node carries
  // every flattened manifest value: its lookups go through the index, never the list whole.
  auto index = [&]() -> const PresentationFactIndex& { return cache->indexOf(reference.Semantics()); };
  auto facts = [&]() -> const std::vector<PresentationFact>& { return cache->factsOf(reference.Semantics()); };
  // The facts with their keys' leaves, for the stages that look several names up by leaf.
  auto leaves = [&] { return cache->leavesOf(reference.Semantics()); };
  // Told only by the stages that treat the Vorn's own node apart.
  auto carrier = [&reference] { return referenceIsWholeVornCarrier(reference); };
  auto withoutIdentity = [&] { return cache->withoutIdentityOf(reference.Semantics()); };
  // Lists selected from the facts, which canonicalisation then need not redo.
  auto selected = [&](std::vector<PresentationFact> chosen) { return cache->selected(std::move(chosen), index()); };
  auto selectedByPath = [&](std::initializer_list<std::string_view> words) {
    return cache->selectedByPath(reference.Semantics(), words);
  };
  auto participant = [&] { return resourceFacet(proposition.Subject, withoutIdentity(), reference); };

  switch (stageKind) {
    case TraversalStageKind::Drift: {
      ObservationFacet observation;
      observation.Name = proposition.Subject;
      observation.Drift = cache->firstValueOf(reference.Semantics(), {"when", "condition", "drift"});
      if (driftDomains != nullptr) observation.Domain = std::string(driftDomains->domainOf(observation.Name));
      proposition.Observation() = std::move(observation);
      break;
    }
    case TraversalStageKind::HealthyEnvelope: {
      ObservationFacet observation;
      observation.Name = proposition.Subject;
      observation.Expectation =
          cache->firstValueOf(reference.Semantics(), {"expect", "expectation", "healthy", "baseline"});
      proposition.Observation() = std::move(observation);
      break;
    }
    case TraversalStageKind::Metrics:
      proposition.Observation() = observationFacet(leaves(), false, true, reference);
      break;
    case TraversalStageKind::Signals:
      proposition.Observation() = observationFacet(leaves(), true, false, reference);
      break;
    case TraversalStageKind::ExecutionAwareness:
      proposition.Observation() = observationFacet(leaves(), true, true, reference);
      break;
    case TraversalStageKind::AuthoredIntent:
      if (!carrier()) return false;
      proposition.AuthoredWill() = authoredWillFacet(index());
      proposition.Parameters = selected(index().selectByExactLeaf({"intent", "zone", "role", "lineage", "continuity"}));
      break;
    case TraversalStageKind::Objectives:
      if (!carrier()) return false;
      proposition.Objective() = objectiveFacet(index());
      proposition.Parameters = selectedByPath({"objectives", "objective"});
      break;
    case TraversalStageKind::Operations:
      if (!carrier()) return false;
      proposition.Operations() = operationsFacet(index());
      proposition.Parameters = selectedByPath({"operations", "operation"});
      break;
    case TraversalStageKind::Metadata:
      if (!carrier()) return false;
      proposition.Metadata() = metadataFacet(index());
      proposition.Parameters = selectedByPath({"metadata"});
      break;
    case TraversalStageKind::IdentityContinuity:
      if (carrier()) {
        proposition.Identity() = identityFacet(index());
        proposition.Parameters = selectedByPath({"identity"});
      } else {
        proposition.Parameters = selectPresentationFacts(
            facts(), {"service", "namespace", "trust_domain", "trustdomain", "app", "tier", "env", "environment", "owner",
                    "workload", "fabric", "scope", "lineage", "continuity"});
      }
      break;
    case TraversalStageKind::Security:
    case TraversalStageKind::Economics:
      proposition.Resource() = participant();
      break;
    case TraversalStageKind::WorkloadLifecycle:
    case TraversalStageKind::ExecutionSurfaces:
      if (isTransitionWithStructure(reference)) {
        proposition.Transition() = transitionFacetFromReference(reference);
      } else {
        proposition.Resource() = participant();
      }
      break;
    case TraversalStageKind::RealizationTopology:
      if (carrier()) {
        ResourceFacet resource =
            resourceFacet(proposition.Subject, selectedByPath({"resources", "resource"}), reference);
        resource.Realization() = realizationFacet(index());
        proposition.Resource() = std::move(resource);
      } else {
        proposition.Resource() = participant();
      }
      break;
    case TraversalStageKind::PolicyRelationships:
      if (carrier()) {
        ResourceFacet resource =
            resourceFacet(proposition.Subject,
                          selectedByPath({"network", "policy", "nic", "fabric", "gpu"}), reference);
        resource.NetworkPolicy() = networkPolicyFacet(index());
        proposition.Resource() = std::move(resource);
      } else {
        ResourceFacet resource = participant();
        // A policy has an action and a target, each a fact of that leaf: most participants have
        // neither, and their facts are not made to be looked up.
        const bool mayBePolicy = cache->mayHoldFactWithLeaf(reference.Semantics(), "action") &&
                                 cache->mayHoldFactWithLeaf(reference.Semantics(), "target");
        if (std::optional<PolicySemanticFacet> policy =
                mayBePolicy ? policySemanticFacet(index()) : std::optional<PolicySemanticFacet>()) {
          NetworkPolicyFacet network;
          network.Policies.push_back(std::move(*policy));
          resource.NetworkPolicy() = std::move(network);
        }
        proposition.Resource() = std::move(resource);
      }
      break;
    case TraversalStageKind::ReflexBehavior:
      populateReflexProposition(proposition, leaves());
      break;
    case TraversalStageKind::ReflexSafety:
      proposition.Control() = controlFacet(proposition.Subject, index());
      proposition.Parameters = index().selectByPathAndExactLeaf(
          {"reflex"},
          {"require_fresh_evidence", "max_evaluation_lag", "stop_on_oscillation", "freeze_on_unresolved_drift"});
      if (!carrier() && proposition.Control().has_value() && isSafetyControlName(proposition.Control()->Name)) {
        std::string value = trimmed(proposition.Control()->Value);
        if (!value.empty()) {
          PresentationFact control;
          control.Key = proposition.Control()->Name;
          control.Value = std::move(value);
          proposition.Parameters.push_back(std::move(control));
        }
      }
      break;
    case TraversalStageKind::OperationalBounds:
      proposition.Control() = controlFacet(proposition.Subject, index());
      proposition.Parameters = withoutIdentity();
      break;
    default:
      if (isLifecycleStage(stageKind)) {
        if (isTransitionWithStructure(reference)) proposition.Transition() = transitionFacetFromReference(reference);
      } else {
        proposition.Parameters = withoutIdentity();
      }
      break;
  }

  return !propositionEmpty(proposition);
}

const PreparedLookups& vornPropositionLookups() {
  // Every lookup the stages above and the facets they fill make of the Vorn's own list, by the
  // names they are made with. A lookup left out here is still answered, by the whole index.
  static const PreparedLookups kLookups(
      {"manifest.intent", "manifest.zone", "manifest.role", "manifest.lineage", "manifest.continuity",
       "manifest.objectives.availability.minimum", "manifest.objectives.latency.inference_p99",
       "manifest.objectives.latency.embedding_p99", "manifest.objectives.utilization.minimum_gpu_utilization",
       "manifest.objectives.economics.minimum_gpu_roi", "manifest.objectives.economics.maximum_cost_per_request",
       "manifest.objectives.recovery.checkpoint_restore", "manifest.objectives.continuity.mode",
       "manifest.identity.service", "manifest.identity.namespace", "manifest.identity.trust_domain",
       "manifest.identity.labels.execution_scope", "manifest.metadata.service", "manifest.metadata.namespace",
       "manifest.metadata.locality", "manifest.metadata.trust_domain", "manifest.metadata.environment",
       "manifest.metadata.service_tier", "manifest.metadata.owner", "manifest.metadata.execution_model",
       "manifest.metadata.workload_class", "manifest.metadata.deployment_scope", "manifest.metadata.cloud_profile",
       "manifest.metadata.datacenter_profile", "manifest.metadata.release_profile",
       "manifest.operations.control.adaptation_enabled", "manifest.operations.control.economics_enabled",
       "manifest.operations.control.profile_rebinding_enabled", "manifest.operations.control.freeze_reflex",
       "manifest.operations.control.freeze_profile_rebind", "manifest.operations.control.freeze_preemption",
       "manifest.operations.control.freeze_overcommit", "manifest.operations.control.freeze_on_unresolved_drift",
       "manifest.network.topology.locality", "manifest.network.topology.vcn",
       "manifest.network.topology.subnets.primary", "manifest.network.topology.subnets.standby",
       "manifest.network.topology.subnets.storage", "manifest.network.topology.subnets.observability",
       "manifest.network.cidr_policy.ingress_allow", "manifest.network.cidr_policy.egress_allow",
       "manifest.network.cidr_policy.default_egress", "manifest.network.l7.sni_allow", "manifest.network.l7.dns_allow",
       "manifest.network.route_intent.destination", "manifest.network.route_intent.mode",
       "manifest.network.route_intent.preferred_path_set", "manifest.network.route_intent.backup_path_set",
       "manifest.resources.storage", "manifest.gpu.sharing.model", "manifest.gpu.sharing.burst_ceiling_pct",
       "manifest.gpu.overcommit.maximum_ratio", "manifest.gpu.reclaim.mode", "manifest.gpu.reclaim.drain_before_reclaim",
       "manifest.gpu.reclaim.checkpoint_before_reclaim", "manifest.gpu.reclaim.preserve_lineage",
       "manifest.gpu.reclaim.prefer_rebind_over_stop", "manifest.gpu.reclaim.fallback_profile",
       "manifest.nic_profile.name", "manifest.nic_profile.class", "manifest.nic_profile.locality",
       "manifest.nic_profile.min_bw_gbps"},
      {"cpu", "memory", "gpu", "intent", "zone", "role", "lineage", "continuity", "name", "require_fresh_evidence",
       "max_evaluation_lag", "stop_on_oscillation", "freeze_on_unresolved_drift"},
      {"value", "enabled", "state", "mode", "require_fresh_evidence", "max_evaluation_lag", "stop_on_oscillation",
       "freeze_on_unresolved_drift", "semantic_effect", "effect"},
      {{"objectives", "objective"},
       {"operations", "operation"},
       {"metadata"},
       {"identity"},
       {"resources", "resource"},
       {"network", "policy", "nic", "fabric", "gpu"},
       {"roce"},
       {"reflex"}},
      {"profiles", "claims"});
  return kLookups;
}

uint8_t propositionRecipe(TraversalStageKind stageKind, const Reference& reference) {
  // The ways several stage kinds share; every other kind has a way of its own, past them.
  constexpr uint8_t kParticipant = 1;
  constexpr uint8_t kParameters = 2;
  constexpr uint8_t kSubjectOnly = 3;
  constexpr uint8_t kOwnFrom = 4;
  const auto own = static_cast<uint8_t>(kOwnFrom + static_cast<uint8_t>(stageKind));
  switch (stageKind) {
    case TraversalStageKind::Security:
    case TraversalStageKind::Economics:
      return kParticipant;
    case TraversalStageKind::WorkloadLifecycle:
    case TraversalStageKind::ExecutionSurfaces:
      return isTransitionWithStructure(reference) ? kNoPropositionRecipe : kParticipant;
    case TraversalStageKind::RealizationTopology:
      return referenceIsWholeVornCarrier(reference) ? own : kParticipant;
    case TraversalStageKind::Drift:
    case TraversalStageKind::HealthyEnvelope:
    case TraversalStageKind::Metrics:
    case TraversalStageKind::Signals:
    case TraversalStageKind::ExecutionAwareness:
    case TraversalStageKind::AuthoredIntent:
    case TraversalStageKind::Objectives:
    case TraversalStageKind::Operations:
    case TraversalStageKind::Metadata:
    case TraversalStageKind::IdentityContinuity:
    case TraversalStageKind::PolicyRelationships:
    case TraversalStageKind::ReflexBehavior:
    case TraversalStageKind::ReflexSafety:
    case TraversalStageKind::OperationalBounds:
      return own;
    default:
      if (!isLifecycleStage(stageKind)) return kParameters;
      return isTransitionWithStructure(reference) ? kNoPropositionRecipe : kSubjectOnly;
  }
}

namespace {

// The names a reflex preserves: the rest of each compact leaf that begins with "preserve" and
// whose fact reads "true", read from leaves made once for the whole reflex.
std::vector<std::string> preservationValues(const PresentationFactLeaves& leaves) {
  static constexpr std::string_view kPreserve = "preserve";
  std::vector<std::string> preserved;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < leaves.size(); ++i) {
    const std::string_view leaf = leaves.leafAt(i);
    if (!base::startsWith(leaf, kPreserve)) continue;
    if (!base::equalFold(base::trimSpace(leaves.valueAt(i)), "true")) continue;
    std::string name = trimmed(leaf.substr(kPreserve.size()));
    if (name.empty() || !seen.insert(name).second) continue;
    preserved.push_back(std::move(name));
  }
  return preserved;
}

// A key without its last segment: the record whose field it names.
std::string_view recordOfKey(std::string_view key) {
  // A plain loop: find_last_of asks memchr about the two separators once per character.
  for (size_t cut = key.size(); cut-- > 0;) {
    if (key[cut] == '.' || key[cut] == '[') return key.substr(0, cut);
  }
  return std::string_view();
}

// The class the lifecycle gives the same rule, so no view of a reflex contradicts another: read
// from the rule's own intent type and effective verb. The rule's own fields are keyed one segment
// past the rule ("<rule>.IntentType") and its action parameters further on, whatever their
// names ("<rule>.ActionParams.type"), so the rule's record is the shortest of the keys' records,
// whatever its id holds, and a parameter never classes the rule.
std::string ruleResponseClass(const PresentationFactLeaves& leaves) {
  std::string_view rule;
  for (size_t i = 0; i < leaves.size(); ++i) {
    const std::string_view record = recordOfKey(leaves.keyAt(i));
    if (i == 0 || record.size() < rule.size()) rule = record;
  }
  std::string intentType;
  std::string effectiveVerb;
  for (size_t i = 0; i < leaves.size(); ++i) {
    const std::string_view leaf = leaves.leafAt(i);
    std::string* value = leaf == "intenttype" ? &intentType : leaf == "effectiveverb" ? &effectiveVerb : nullptr;
    if (value == nullptr || !value->empty() || recordOfKey(leaves.keyAt(i)) != rule) continue;
    *value = leaves.valueAt(i);
  }
  return dsl::lifecycleResponseClass(intentType, effectiveVerb);
}

}  // namespace

void populateReflexProposition(Proposition& proposition, const std::vector<PresentationFact>& facts) {
  populateReflexProposition(proposition, PresentationFactLeaves(facts));
}

void populateReflexProposition(Proposition& proposition, const PresentationFactLeaves& leaves) {
  // Every reflex is looked up by the same names: they are read into the forms compared once, and
  // every lookup is answered in one pass over the reflex's facts.
  struct Names {
    ExactCandidates Scope{"intent.scope", "intentscope", "scope"};
    ExactCandidates Condition{"condition", "when"};
    ExactCandidates Duration{"for", "forsec", "duration"};
    ExactCandidates Action{"authoredverb", "effectiveverb", "intent.action", "intentaction", "action"};
    ExactCandidates Target{"intent.target", "intenttarget", "target"};
    ExactCandidates Continuity{"authoredcontinuity", "effectivecontinuity", "continuity"};
    ExactCandidates Reason{"reason"};
    ExactCandidates Qualifiers{"and", "qualifier"};
    // The single-value lookups numbered as listed here, then the one gathering every value.
    ExactLookups Lookups{{&Scope, &Condition, &Duration, &Action, &Target, &Continuity, &Reason}, {&Qualifiers}};
  };
  enum : size_t { kScope, kCondition, kDuration, kAction, kTarget, kContinuity, kReason };
  constexpr size_t kQualifiers = 0;
  static const Names kNames;
  // The classes are a few words: every reflex of a class holds one text of it.
  static const base::SharedText kClasses[] = {dsl::LifecycleResponseClassScoped, dsl::LifecycleResponseClassMovement,
                                              dsl::LifecycleResponseClassDecay};
  const ExactLookups& lookups = kNames.Lookups;
  const ExactAnswers answers = leaves.answerEach(lookups);
  ReflexFacet reflex;
  const std::string type = ruleResponseClass(leaves);
  const auto known = std::find(std::begin(kClasses), std::end(kClasses), type);
  reflex.Type = known != std::end(kClasses) ? *known : base::SharedText(type);
  reflex.Scope = leaves.firstSharedValueExact(lookups, answers, kScope);
  proposition.Reflex() = std::move(reflex);
  proposition.Condition() = leaves.firstSharedValueExact(lookups, answers, kCondition);
  proposition.Qualifiers() = leaves.allValuesExact(answers, kQualifiers);
  proposition.Duration() = leaves.firstSharedValueExact(lookups, answers, kDuration);
  proposition.Action() = leaves.firstSharedValueExact(lookups, answers, kAction);
  proposition.Target() = leaves.firstSharedValueExact(lookups, answers, kTarget);
  proposition.Parameters = selectReflexActionParameters(leaves);
  proposition.Continuity() = leaves.firstSharedValueExact(lookups, answers, kContinuity);
  proposition.Preservation() = preservationValues(leaves);
  proposition.Reason() = leaves.firstSharedValueExact(lookups, answers, kReason);
}

namespace {

// Whether a key's normalised path holds "actionparams." or "actionparam.". The words lie within
// one segment, spelt in either letter case with nothing but "_", "-", " " and "]" (the bytes
// normalising drops within a segment) between the letters, and the segment must end right after
// them and be followed by one that is not blank. So each "p" of the key is looked at, and a key
// where none stands between "action" and "aram" is passed over without normalising; one where
// one does is told in place when it is plain ASCII. A key with a byte outside ASCII next to the
// letters, or with any byte the general forms read, is normalised whole, as lower-casing a byte
// outside ASCII may give a letter and trimming a segment may leave it blank; `path` is room for that.
bool holdsActionParameter(std::string_view key, std::string& path) {
  static constexpr std::string_view kBefore = "noitca";  // "action", read backwards
  static constexpr std::string_view kAfter = "aram";
  constexpr size_t kNo = std::string_view::npos;
  // Told by normalising the key whole.
  constexpr size_t kGeneral = kNo - 1;
  auto skipped = [](char c) { return c == '_' || c == '-' || c == ' ' || c == ']'; };
  // How many bytes the letters of `word` take when they follow from `at` on (backwards, down to
  // the start, when `backwards`), skipped bytes passed over; kNo when they do not follow.
  auto spells = [&](std::string_view word, size_t at, bool backwards) {
    size_t matched = 0;
    size_t n = 0;
    const size_t room = backwards ? at + 1 : key.size() - at;
    for (; matched < word.size() && n < room; ++n) {
      const char c = key[backwards ? at - n : at + n];
      if (static_cast<unsigned char>(c) >= 0x80) return kGeneral;
      if (skipped(c)) continue;
      if (lowerASCII(c) != word[matched]) return kNo;
      ++matched;
    }
    return matched == word.size() ? n : kNo;
  };
  auto normalised = [&] {
    semanticNormalizedPathInto(key, path);
    return base::contains(path, "actionparams.") || base::contains(path, "actionparam.");
  };
  for (const char p : {'p', 'P'}) {
    for (size_t at = key.find(p); at != std::string_view::npos; at = key.find(p, at + 1)) {
      if (at == 0) continue;
      const size_t before = spells(kBefore, at - 1, true);
      if (before == kNo) continue;
      const size_t after = before == kGeneral ? kGeneral : spells(kAfter, at + 1, false);
      if (after == kNo) continue;
      if (after == kGeneral || anyNeedsGeneralForm(key)) return normalised();
      size_t i = at + 1 + after;
      while (i < key.size() && skipped(key[i])) ++i;
      if (i < key.size() && lowerASCII(key[i]) == 's') {
        ++i;
        while (i < key.size() && skipped(key[i])) ++i;
      }
      if (i == key.size() || (key[i] != '.' && key[i] != '[')) continue;
      for (++i; i < key.size(); ++i) {
        if (key[i] != '.' && key[i] != '[' && !skipped(key[i])) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<PresentationFact> selectReflexActionParameters(const std::vector<PresentationFact>& facts) {
  return selectReflexActionParameters(PresentationFactLeaves(facts));
}

std::vector<PresentationFact> selectReflexActionParameters(const PresentationFactLeaves& leaves) {
  // Only the facts chosen are made.
  std::vector<PresentationFact> facts;
  std::string path;
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (holdsActionParameter(leaves.keyAt(i), path)) facts.push_back(leaves.factAt(i));
  }
  // A repeat is dropped after its first, told by its identity without making the identity's
  // text. A reflex has a parameter or two, each looked at beside those before it; a longer list
  // is sorted by identity instead, equals keeping their order, so each but the first of a run
  // of equals is a repeat.
  auto identityOrder = [&facts](size_t a, size_t b) {
    return compareFactIdentity(base::trimSpace(facts[a].Key), facts[a], base::trimSpace(facts[b].Key), facts[b]);
  };
  constexpr size_t kFew = 8;
  const size_t count = facts.size();
  uint32_t fewRepeats = 0;  // a bit per fact, for a list of a few
  std::vector<bool> repeats;
  if (count <= kFew) {
    for (size_t at = 1; at < count; ++at) {
      for (size_t before = 0; before < at; ++before) {
        if (identityOrder(before, at) != 0) continue;
        fewRepeats |= uint32_t{1} << at;
        break;
      }
    }
  } else {
    repeats.resize(count);
    std::vector<uint32_t> byIdentity(count);
    for (uint32_t at = 0; at < count; ++at) byIdentity[at] = at;
    std::stable_sort(byIdentity.begin(), byIdentity.end(),
                     [&](uint32_t a, uint32_t b) { return identityOrder(a, b) < 0; });
    for (size_t at = 1; at < count; ++at) {
      if (identityOrder(byIdentity[at - 1], byIdentity[at]) == 0) repeats[byIdentity[at]] = true;
    }
  }
  size_t kept = 0;
  for (size_t at = 0; at < count; ++at) {
    if (count <= kFew ? (fewRepeats >> at & 1) != 0 : repeats[at]) continue;
    if (kept != at) facts[kept] = std::move(facts[at]);
    ++kept;
  }
  facts.resize(kept);
  return facts;
}

std::vector<std::string> reflexPreservationValues(const std::vector<PresentationFact>& facts) {
  return preservationValues(PresentationFactLeaves(facts));
}

std::optional<TransitionFacet> transitionFacetFromReference(const Reference& reference) {
  if (!isTransitionWithStructure(reference)) return std::nullopt;
  TransitionFacet transition;
  transition.Kind = trimmedPresentationText(reference.Structure()->Kind);
  transition.FromCanonicalID = trimmedPresentationText(reference.Structure()->FromCanonicalID);
  transition.ToCanonicalID = trimmedPresentationText(reference.Structure()->ToCanonicalID);
  transition.TriggerCanonicalIDs = reference.Structure()->TriggerCanonicalIDs();
  transition.Bounds = cloneBoundSemantics(reference.Bounds());
  return transition;
}

std::vector<BoundSemantics> cloneBoundSemantics(const std::vector<BoundSemantics>& bounds) {
  std::vector<BoundSemantics> copies;
  copies.reserve(bounds.size());
  for (const BoundSemantics& bound : bounds) {
    BoundSemantics copy;
    copy.ID = bound.ID;
    copy.Bound = bound.Bound;
    copy.SemanticTarget = bound.SemanticTarget;
    copy.Semantics = sortedSemanticFields(bound.Semantics);
    copies.push_back(std::move(copy));
  }
  return copies;
}

Proposition::Proposition(const Proposition& other) : Subject(other.Subject), Parameters(other.Parameters) {
  copyFrom(other);
}

Proposition::Proposition(Proposition&& other) noexcept
    : Subject(std::move(other.Subject)), Parameters(std::move(other.Parameters)) {
  moveFrom(other);
}

Proposition& Proposition::operator=(const Proposition& other) {
  if (this != &other) *this = Proposition(other);
  return *this;
}

Proposition& Proposition::operator=(Proposition&& other) noexcept {
  if (this == &other) return *this;
  release();
  Subject = std::move(other.Subject);
  Parameters = std::move(other.Parameters);
  moveFrom(other);
  return *this;
}

Proposition::~Proposition() { release(); }

void Proposition::copyFrom(const Proposition& other) {
  other.visitFirst([&](auto* kind) {
    using Holder = std::remove_pointer_t<decltype(kind)>;
    new (first_) Holder(*other.firstAs<typename Holder::value_type>());
  });
  word_ = other.word_;
  if (Extras* held = extras()) held->Owners.fetch_add(1, std::memory_order_relaxed);
}

void Proposition::moveFrom(Proposition& other) noexcept {
  other.visitFirst([&](auto* kind) {
    using Holder = std::remove_pointer_t<decltype(kind)>;
    Holder* from = other.firstAs<typename Holder::value_type>();
    new (first_) Holder(std::move(*from));
    from->~Holder();
  });
  word_ = std::exchange(other.word_, 0);
}

void Proposition::release() noexcept {
  visitFirst([&](auto* kind) {
    using Holder = std::remove_pointer_t<decltype(kind)>;
    firstAs<typename Holder::value_type>()->~Holder();
  });
  Extras* held = extras();
  if (held != nullptr && held->Owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held;
  word_ = 0;
}

Proposition::Extras& Proposition::editExtras() {
  Extras* held = extras();
  if (held != nullptr && held->Owners.load(std::memory_order_acquire) == 1) return *held;
  Extras* made = new Extras;
  if (held != nullptr) {
    made->Clause = held->Clause;
    made->More = held->More;
    made->HasClause = held->HasClause;
    if (held->Owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held;
  }
  word_ = reinterpret_cast<uintptr_t>(made) | (word_ & kKindMask);
  return *made;
}

bool operator==(const Proposition& a, const Proposition& b) {
  auto facetsEqual = [&]<typename... F>(const std::tuple<SharedOptional<F>...>*) {
    return ((a.facet<F>() == b.facet<F>()) && ...);
  };
  return a.Subject == b.Subject && a.Parameters == b.Parameters && a.clause() == b.clause() &&
         facetsEqual(static_cast<const Proposition::Facets*>(nullptr));
}

bool propositionEmpty(const Proposition& p) {
  // Nearly every proposition names its subject with a visible byte first: that answers at once.
  const std::string_view subject = p.Subject.view();
  if (!subject.empty() && static_cast<unsigned char>(subject.front()) > 0x20 &&
      static_cast<unsigned char>(subject.front()) < 0x80) {
    return false;
  }
  auto blank = [](std::string_view text) { return base::trimSpace(text).empty(); };
  return blank(p.Subject) && blank(p.Condition()) && blank(p.Duration()) && blank(p.Action()) && blank(p.Target()) &&
         blank(p.Continuity()) && blank(p.Reason()) && p.Qualifiers().empty() && p.Parameters.empty() &&
         p.Preservation().empty() && !p.AuthoredWill() && !p.Objective() && !p.Identity() && !p.Metadata() && !p.Operations() &&
         !p.Reflex() && !p.Observation() && !p.Transition() && !p.Resource() && !p.Control();
}

}  // namespace vorn::presentation
