/*
 * Builds the rows that link evidence, drifts, reflex rules, workloads and transitions, and checks
 * that both ends of a row name something known. Projection collects names into sets, fills seven
 * of the eight relationship lists and sorts them all at the end. Validation draws its own identity
 * sets from the compiled products and the lifecycle's bounds and continuity, not from the rows,
 * then resolves each end by its kind. Observable names are compared in canonical form, other names
 * by their trimmed text. One walk over the authored bounds serves projection, validation and the
 * two public bound sets, which keeps them in step.
 */
#include "dsl/lifecycle_relationships.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "base/name_set.h"
#include "dsl/telemetry_expression.h"

namespace vorn::dsl {
namespace {

using Relationships = std::vector<VornLifecycleRelationship>;

std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

bool has(const base::NameSet& set, std::string_view name) { return set.contains(name); }

// Blank canonical names are not stored, so a blank name can never be found in these sets.
void insertCanonicalName(base::NameSet& set, std::string_view name) {
  std::string canonical = canonicalObservableName(name);
  if (!canonical.empty()) set.insert(std::move(canonical));
}

// The names of `TelemetryContract::DirectObservableNames` and `DerivedObservableNames`, in
// hashed sets: these passes only ask whether a name is among them.
base::NameSet directObservableNames(const TelemetryContract& telemetry) {
  base::NameSet names;
  names.reserve(telemetry.Metrics.size() + telemetry.Signals.size());
  for (const auto* list : {&telemetry.Metrics, &telemetry.Signals}) {
    for (const TelemetryObservable& obs : *list) {
      // Derived observables are left to derivedObservableNames, which also adds the drifts. A name
      // can still be in both sets, for instance when a drift is called like a direct metric, so
      // the order in which a pass asks them decides the row's kind.
      if (obs.Class != TelemetryClassDerived) insertCanonicalName(names, obs.Name);
    }
  }
  return names;
}

base::NameSet derivedObservableNames(const TelemetryContract& telemetry) {
  base::NameSet names;
  names.reserve(telemetry.Drifts.size());
  for (const auto* list : {&telemetry.Metrics, &telemetry.Signals}) {
    for (const TelemetryObservable& obs : *list) {
      if (obs.Class == TelemetryClassDerived) insertCanonicalName(names, obs.Name);
    }
  }
  for (const TelemetryDriftContract& d : telemetry.Drifts) insertCanonicalName(names, d.Name);
  return names;
}

// The endpoints are taken by value so that a caller can move a text it no longer needs and copy
// one it uses again.
void appendRelationship(Relationships& out, std::string_view fromKind, std::string from, std::string_view relation,
                        std::string_view toKind, std::string to) {
  out.push_back(VornLifecycleRelationship{std::string(fromKind), std::move(from), std::string(relation),
                                          std::string(toKind), std::move(to)});
}

// The trimmed, non-blank names of the manifest's telemetry metrics, signals and drifts.
struct ManifestTelemetryNames {
  base::NameSet metrics;
  base::NameSet signals;
  base::NameSet drifts;
};

ManifestTelemetryNames manifestTelemetryNames(const manifest::TelemetrySpec& telemetry) {
  // Names are trimmed here, not canonicalised. The passes that look up canonical names count on
  // the manifest spelling them that way already.
  ManifestTelemetryNames names;
  auto add = [](base::NameSet& set, std::string_view name) {
    std::string n = trimmed(name);
    if (!n.empty()) set.insert(std::move(n));
  };
  for (const auto& metric : telemetry.Metrics) add(names.metrics, metric.Name);
  for (const auto& signal : telemetry.Signals) add(names.signals, signal.Name);
  for (const auto& drift : telemetry.Drift) add(names.drifts, drift.Name);
  return names;
}

// "signal" or "metric" for a manifest observable (a name that is both is a signal); else blank.
std::string_view lifecycleEvidenceKind(std::string_view name, const ManifestTelemetryNames& names) {
  const std::string_view n = base::trimSpace(name);
  if (n.empty()) return {};
  if (has(names.signals, n)) return "signal";
  if (has(names.metrics, n)) return "metric";
  return {};
}

// Never blank: callers have found the name among the derived ones, so what is no drift must be a
// derived observable.
std::string_view driftOrDerivedKind(const std::string& name, const ManifestTelemetryNames& names) {
  return has(names.drifts, base::trimSpace(name)) ? "drift" : "derived";
}

void projectEvidenceBaselineRelationships(Relationships& out, const manifest::Manifest& manifest,
                                          const ManifestTelemetryNames& names) {
  for (const manifest::TelemetryBaseline& baseline : manifest.Telemetry.Baselines) {
    std::string signal = trimmed(baseline.Signal);
    if (signal.empty()) continue;
    std::string_view kind = lifecycleEvidenceKind(signal, names);
    // A baseline on a name the manifest lists neither as signal nor as metric is skipped, not
    // reported.
    if (kind.empty()) continue;
    // Both ends carry the same name, so signal is copied twice; moving it into one argument could
    // empty the other.
    appendRelationship(out, kind, signal, "bounded_by", "baseline", signal);
  }
}

void projectEvidenceDriftRelationships(Relationships& out, const TelemetryContract& telemetry,
                                       const base::NameSet& direct, const base::NameSet& derived,
                                       const ManifestTelemetryNames& names, TelemetryExpressionCache* cache) {
  // A drift's condition is the one of the first drift bearing its canonical name; the index
  // keeps that lookup constant-time however many drifts there are.
  std::unordered_map<std::string, size_t> firstDrift;
  // Parallel to telemetry.Drifts, blanks included, so that index i means the same drift in both.
  std::vector<std::string> canonical;
  canonical.reserve(telemetry.Drifts.size());
  for (size_t i = 0; i < telemetry.Drifts.size(); ++i) {
    canonical.push_back(canonicalObservableName(telemetry.Drifts[i].Name));
    // emplace leaves an existing key alone. If drifts 0 and 2 share a canonical name, the index
    // holds 0, and the pass for drift 2 reads the condition of drift 0 and repeats its rows.
    if (!canonical.back().empty()) firstDrift.emplace(canonical.back(), i);
  }
  for (size_t i = 0; i < telemetry.Drifts.size(); ++i) {
    const std::string& drift = canonical[i];
    if (drift.empty() || !has(derived, drift)) continue;
    // at cannot throw here, because every non-blank canonical name was entered in the loop above.
    const std::string& condition = telemetry.Drifts[firstDrift.at(drift)].When;
    std::vector<std::string> storage;
    // The names a condition reads are canonical already.
    for (const std::string& name : telemetryExpressionObservableNames(condition, cache, storage)) {
      // Skipping the drift's own name keeps a drift from contributing to itself.
      if (name.empty() || name == drift) continue;
      std::string_view kind;
      // Direct evidence is asked first. For a drift latency_regression with the condition
      // inference_p99_ms > 100, where that name is a direct metric, the row reads: metric
      // inference_p99_ms contributes_to drift latency_regression.
      if (has(direct, name)) {
        kind = lifecycleEvidenceKind(name, names);
        // A direct name the manifest does not list is dropped at this point; it does not fall
        // through to the derived case.
        if (kind.empty()) continue;
      } else if (has(derived, name)) {
        kind = driftOrDerivedKind(name, names);
      } else {
        continue;
      }
      appendRelationship(out, kind, name, "contributes_to", "drift", drift);
    }
  }
}

void projectObservableReflexRelationships(Relationships& out, const reflexspec::Program& program,
                                          const base::NameSet& direct, const base::NameSet& derived,
                                          const ManifestTelemetryNames& names, TelemetryExpressionCache* cache) {
  std::vector<std::string> references;  // one rule's at a time, its room kept for the next
  out.reserve(out.size() + program.Rules.size());  // a rule usually reads one observable
  for (const reflexspec::CompiledRule& rule : program.Rules) {
    std::string id = trimmed(rule.ID);
    if (id.empty()) continue;
    // The names a rule reads are canonical already.
    for (const std::string& name : RuleReferencedObservableNames(rule, cache, references)) {
      if (name.empty()) continue;
      // Opposite precedence to the drift evidence: a trigger that is also derived reads as
      // the drift (or derived truth) it stands for.
      std::string_view kind;
      if (has(derived, name)) {
        kind = driftOrDerivedKind(name, names);
      } else if (has(direct, name)) {
        kind = lifecycleEvidenceKind(name, names);
        if (kind.empty()) continue;
      } else {
        continue;
      }
      // id is copied, not moved, because a rule that reads two observables gives two rows.
      appendRelationship(out, kind, name, "triggers", "reflex", id);
    }
  }
}

void projectReflexWorkloadRelationships(Relationships& out, const WorkloadLifecycleSet& workloads) {
  // Counted first so that the list grows at most once. Workloads and rules with blank names are
  // included, which makes this an upper bound.
  size_t rules = 0;
  for (const WorkloadLifecycleSemantics& workload : workloads.Workloads) rules += workload.Reflexes.size();
  out.reserve(out.size() + rules);
  for (const WorkloadLifecycleSemantics& workload : workloads.Workloads) {
    std::string name = trimmed(workload.Name);
    if (name.empty()) continue;
    for (const auto* list : workload.Reflexes.lists()) {
      for (const WorkloadLifecycleRule& rule : *list) {
        std::string id = trimmed(rule.ID);
        // The rule's id is used once and can be moved; the workload's name is needed again for its
        // next rule.
        if (!id.empty()) appendRelationship(out, "reflex", std::move(id), "targets", "workload", name);
      }
    }
  }
}

void projectReflexContinuityRelationships(Relationships& out, const VornLifecycleReflexes& reflexes) {
  out.reserve(out.size() + reflexes.size());
  for (const auto* list : reflexes.lists()) {
    for (const VornLifecycleRule& rule : *list) {
      std::string continuity = trimmed(rule.EffectiveContinuity);
      // A rule without an effective continuity preserves nothing and gives no row.
      if (continuity.empty()) continue;
      appendRelationship(out, "reflex", rule.ID, "preserves_continuity", "continuity", std::move(continuity));
    }
  }
}

void projectDecayClosureRelationships(Relationships& out, const VornLifecycleReflexes& reflexes,
                                      const VornLifecycleContinuity& continuity) {
  // The same condition decides whether validation knows the endpoint lifecycle:decay. Rows written
  // without it would fail there as unresolved targets.
  if (!continuity.Decay.Present) return;
  out.reserve(out.size() + reflexes.Decay.size());
  for (const VornLifecycleRule& rule : reflexes.Decay) {
    if (base::trimSpace(rule.ID).empty()) continue;
    appendRelationship(out, "reflex", rule.ID, "closes_with", "lifecycle", "decay");
  }
}

// Calls `visit(key, transition)` for each authored switch that bounds a transition, in the
// fixed row order.
template <typename Visit>
void forEachLifecycleBound(const VornLifecycleBounds& bounds, Visit visit) {
  // Projection and validation both go through this walk, so a switch added here gains its row and
  // its resolvable endpoints together. The keys and transitions passed on are string literals,
  // which lets visitors keep views of them.
  const VornLifecycleSafety& safety = bounds.Safety;
  if (safety.Present) {
    if (safety.RequireFreshEvidence) visit("reflex.safety.require_fresh_evidence", "adaptation");
    if (!base::trimSpace(safety.MaxEvaluationLag).empty()) visit("reflex.safety.max_evaluation_lag", "adaptation");
    if (safety.StopOnOscillation) visit("reflex.safety.stop_on_oscillation", "adaptation");
    if (!base::trimSpace(safety.FreezeOnUnresolvedDrift).empty()) {
      visit("reflex.safety.freeze_on_unresolved_drift", "adaptation");
    }
  }
  const VornLifecycleOperations& ops = bounds.Operations;
  if (ops.Present) {
    // Presence counts, not the value: an authored freeze_preemption: false still yields its bound.
    if (ops.AdaptationEnabled) visit("operations.control.adaptation_enabled", "adaptation");
    if (ops.EconomicsEnabled) visit("operations.control.economics_enabled", "economic_adaptation");
    if (ops.ProfileRebindingEnabled) visit("operations.control.profile_rebinding_enabled", "profile_rebinding");
    if (ops.FreezeReflex) visit("operations.control.freeze_reflex", "adaptation");
    if (ops.FreezeProfileRebind) visit("operations.control.freeze_profile_rebind", "profile_rebinding");
    if (ops.FreezePreemption) visit("operations.control.freeze_preemption", "preemption");
    if (ops.FreezeOvercommit) visit("operations.control.freeze_overcommit", "overcommit");
    if (ops.FreezeOnUnresolvedDrift) visit("operations.control.freeze_on_unresolved_drift", "adaptation");
  }
}

void appendLifecycleBoundRelationship(Relationships& out, std::string_view key, std::string_view transition) {
  std::string k = trimmed(key);
  std::string t = trimmed(transition);
  if (k.empty() || t.empty()) return;
  appendRelationship(out, "bound", std::move(k), "bounds", "transition", std::move(t));
}

void projectTransitionBoundRelationships(Relationships& out, const VornLifecycleBounds& bounds) {
  forEachLifecycleBound(bounds, [&out](std::string_view key, std::string_view transition) {
    appendLifecycleBoundRelationship(out, key, transition);
  });
}

void sortRelationshipList(Relationships& list) {
  if (list.size() < 2) return;
  // Each relationship's key, its five texts joined by NUL bytes, is written into one buffer
  // sized up front, so the keys cost one allocation between them.
  size_t total = 0;
  for (const VornLifecycleRelationship& r : list) {
    // The 4 stands for the NUL bytes between the five texts. For metric, a, triggers, reflex, b
    // that is 6 + 1 + 8 + 6 + 1 + 4 = 26.
    total += r.FromKind.size() + r.From.size() + r.Relation.size() + r.ToKind.size() + r.To.size() + 4;
  }
  std::string buffer;
  buffer.reserve(total);
  std::vector<size_t> ends;
  ends.reserve(list.size());
  for (const VornLifecycleRelationship& r : list) {
    // NUL sorts below any other byte, so comparing whole keys equals comparing field by field: a
    // source "a" comes before "a b" whatever relation follows. This holds as long as the texts
    // contain no NUL themselves.
    buffer.append(r.FromKind).push_back('\0');
    buffer.append(r.From).push_back('\0');
    buffer.append(r.Relation).push_back('\0');
    buffer.append(r.ToKind).push_back('\0');
    buffer.append(r.To);
    // Offsets are recorded, not views, because a view would dangle if the buffer had to grow.
    ends.push_back(buffer.size());
  }
  std::vector<std::string_view> keys;
  keys.reserve(list.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    // With ends of 26 and 50, the second key starts at 26 and is 24 bytes long.
    const size_t begin = i == 0 ? 0 : ends[i - 1];
    keys.push_back(std::string_view(buffer).substr(begin, ends[i] - begin));
  }
  // Lists are mostly built in order already; those are left as they are.
  if (std::is_sorted(keys.begin(), keys.end())) return;
  // Indices are sorted instead of rows, because keys[i] describes list[i] only while the rows stay
  // where they are.
  std::vector<size_t> order(list.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  Relationships sorted;
  sorted.reserve(list.size());
  // order is a permutation, so each row is moved out exactly once and none is read after its move.
  for (size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

// The names each endpoint kind resolves against, and whether its values compare canonical. The
// names are views of the products they are read from; one that only becomes canonical here is
// kept in `made`, whose texts stay in place.
struct LifecycleIdentitySets {
  // These sets hold views, so the semantics, telemetry, program and workloads they were read from
  // must outlive them and stay unchanged.
  base::NameViewSet bound, transition, metric, signal, drift, baseline, derived, reflex, workload, lifecycle, continuity;
  // A deque, because adding at its end leaves existing elements in place. A growing vector would
  // move its strings, and views of short texts stored inside the string objects would dangle. For
  // the same reason the struct may be moved but not copied: a copy's views would still point into
  // the original.
  std::deque<std::string> made;
};

void insertNonBlank(base::NameViewSet& set, std::string_view value) {
  if (!value.empty()) set.insert(value);
}

void insertCanonicalView(LifecycleIdentitySets& sets, base::NameViewSet& set, std::string_view name) {
  std::string scratch;
  std::string_view canonical = canonicalObservableNameView(name, scratch);
  if (canonical.empty()) return;
  // The canonical name is either a view that needs no new text or one built in scratch; comparing
  // the data pointers tells which. Scratch ends with this function, so its text moves into made
  // before a view of it is stored. The stored view covers the whole string, which takes scratch to
  // hold exactly the canonical name.
  if (canonical.data() == scratch.data()) canonical = sets.made.emplace_back(std::move(scratch));
  set.insert(canonical);
}

LifecycleIdentitySets lifecycleIdentitySets(const VornLifecycleSemantics& semantics,
                                            const TelemetryContract& telemetry, const reflexspec::Program& program,
                                            const WorkloadLifecycleSet& workloads) {
  LifecycleIdentitySets sets;
  forEachLifecycleBound(semantics.Bounds, [&sets](std::string_view key, std::string_view transition) {
    insertNonBlank(sets.bound, base::trimSpace(key));
    insertNonBlank(sets.transition, base::trimSpace(transition));
  });
  sets.metric.reserve(telemetry.Metrics.size());
  // Entered whatever its class, so a derived metric resolves both as metric and as derived.
  for (const TelemetryObservable& metric : telemetry.Metrics) insertCanonicalView(sets, sets.metric, metric.Name);
  sets.signal.reserve(telemetry.Signals.size());
  for (const TelemetryObservable& signal : telemetry.Signals) insertCanonicalView(sets, sets.signal, signal.Name);
  sets.drift.reserve(telemetry.Drifts.size());
  for (const TelemetryDriftContract& drift : telemetry.Drifts) insertCanonicalView(sets, sets.drift, drift.Name);
  sets.baseline.reserve(telemetry.Baselines.size());
  for (const TelemetryBaselineContract& baseline : telemetry.Baselines) {
    insertCanonicalView(sets, sets.baseline, baseline.Signal);
  }
  // As `derivedObservableNames` gives them.
  sets.derived.reserve(telemetry.Drifts.size());
  for (const auto* list : {&telemetry.Metrics, &telemetry.Signals}) {
    for (const TelemetryObservable& obs : *list) {
      if (obs.Class == TelemetryClassDerived) insertCanonicalView(sets, sets.derived, obs.Name);
    }
  }
  for (const TelemetryDriftContract& d : telemetry.Drifts) insertCanonicalView(sets, sets.derived, d.Name);
  sets.reflex.reserve(program.Rules.size());
  for (const reflexspec::CompiledRule& rule : program.Rules) insertNonBlank(sets.reflex, base::trimSpace(rule.ID));
  sets.workload.reserve(workloads.Workloads.size());
  for (const WorkloadLifecycleSemantics& workload : workloads.Workloads) {
    insertNonBlank(sets.workload, base::trimSpace(workload.Name));
  }
  const VornLifecycleContinuity& continuity = semantics.Continuity;
  // Matches the condition in projectDecayClosureRelationships, the pass that writes this endpoint.
  if (continuity.Decay.Present) sets.lifecycle.insert("decay");
  insertNonBlank(sets.continuity, base::trimSpace(continuity.AuthoredMode));
  insertNonBlank(sets.continuity, base::trimSpace(continuity.LifecycleMode));
  // The list of rule continuities may be absent. Its modes are needed next to the two contract
  // modes, since a rule's effective continuity has to be found in this set for its row to resolve.
  if (continuity.RuleContinuities) {
    for (const std::string& mode : *continuity.RuleContinuities) insertNonBlank(sets.continuity, base::trimSpace(mode));
  }
  return sets;
}

// The names an endpoint kind resolves against, and whether its values compare canonical.
struct EndpointKind {
  std::string_view kind;
  // A pointer to member, so the constant table can name a set before any LifecycleIdentitySets
  // exists.
  base::NameViewSet LifecycleIdentitySets::*set;
  // Must agree with how lifecycleIdentitySets filled the set: true where names went in through
  // insertCanonicalView, false where they were merely trimmed.
  bool canonical;
};

// A kind missing from this table never resolves, so a new endpoint kind needs a set, its filling
// and an entry here, or validation rejects its rows.
constexpr EndpointKind kEndpointKinds[] = {
    {"bound", &LifecycleIdentitySets::bound, false},
    {"transition", &LifecycleIdentitySets::transition, false},
    {"metric", &LifecycleIdentitySets::metric, true},
    {"signal", &LifecycleIdentitySets::signal, true},
    {"drift", &LifecycleIdentitySets::drift, true},
    {"baseline", &LifecycleIdentitySets::baseline, true},
    {"derived", &LifecycleIdentitySets::derived, true},
    {"reflex", &LifecycleIdentitySets::reflex, false},
    {"workload", &LifecycleIdentitySets::workload, false},
    {"lifecycle", &LifecycleIdentitySets::lifecycle, false},
    {"continuity", &LifecycleIdentitySets::continuity, false},
};

// The kind of each endpoint, looked up once for a run of endpoints of one kind: a family's
// relationships nearly all join the same two kinds.
class EndpointKinds {
 public:
  const EndpointKind* find(std::string_view kind) {
    // An unknown kind is remembered as well, with a null entry, so a run of them is searched once.
    // The initial state, a blank kind with no entry, is already a correct answer.
    if (kind != last_) {
      last_ = kind;
      found_ = nullptr;
      for (const EndpointKind& entry : kEndpointKinds) {
        if (entry.kind == kind) found_ = &entry;
      }
    }
    return found_;
  }

 private:
  // A view of the caller's text, which must still exist at the next call. Validation passes views
  // of rows that do not change while it runs.
  std::string_view last_;
  const EndpointKind* found_ = nullptr;
};

bool lifecycleEndpointResolves(const LifecycleIdentitySets& sets, EndpointKinds& kinds, std::string_view kind,
                               std::string_view value) {
  if (kind.empty() || value.empty()) return false;
  const EndpointKind* entry = kinds.find(kind);
  if (entry == nullptr) return false;
  // The arrow binds tighter than the member-pointer operator, so this reads the pointer from the
  // entry and then applies it to sets.
  const base::NameViewSet& set = sets.*entry->set;
  if (!entry->canonical) return set.contains(value);
  // Has to be a named variable that lasts through the lookup, because the canonical view may point
  // into it.
  std::string scratch;
  return set.contains(canonicalObservableNameView(value, scratch));
}

}  // namespace

void projectLifecycleRelationships(VornLifecycleRelationships& relationships, const manifest::Manifest& manifest,
                                   const TelemetryContract& telemetry, const reflexspec::Program& program,
                                   const WorkloadLifecycleSet& workloads, const VornLifecycleReflexes& reflexes,
                                   const VornLifecycleBounds& bounds, const VornLifecycleContinuity& continuity,
                                   TelemetryExpressionCache* cache) {
  ManifestTelemetryNames names = manifestTelemetryNames(manifest.Telemetry);
  // Built once and shared by the drift and reflex passes, which ask them in opposite order.
  const base::NameSet direct = directObservableNames(telemetry);
  const base::NameSet derived = derivedObservableNames(telemetry);
  // The passes append and do not clear, so the lists should come in empty; a second call on the
  // same relationships would double the rows.
  projectEvidenceBaselineRelationships(relationships.EvidenceBaseline, manifest, names);
  projectEvidenceDriftRelationships(relationships.EvidenceDrift, telemetry, direct, derived, names, cache);
  projectObservableReflexRelationships(relationships.DriftReflex, program, direct, derived, names, cache);
  projectReflexWorkloadRelationships(relationships.ReflexWorkload, workloads);
  projectReflexContinuityRelationships(relationships.ReflexContinuity, reflexes);
  projectDecayClosureRelationships(relationships.DecayClosure, reflexes, continuity);
  projectTransitionBoundRelationships(relationships.TransitionBounds, bounds);
  sortLifecycleRelationships(relationships);
}

void sortLifecycleRelationships(VornLifecycleRelationships& r) {
  // ObjectiveEvidence is sorted too, though projectLifecycleRelationships does not fill it. Code
  // that adds rows after this call has to sort again.
  for (Relationships* list : {&r.ObjectiveEvidence, &r.EvidenceBaseline, &r.EvidenceDrift, &r.DriftReflex,
                              &r.ReflexWorkload, &r.ReflexContinuity, &r.DecayClosure, &r.TransitionBounds}) {
    sortRelationshipList(*list);
  }
}

std::set<std::string> lifecycleBoundIdentitySet(const VornLifecycleBounds& bounds) {
  std::set<std::string> out;
  forEachLifecycleBound(bounds, [&out](std::string_view key, std::string_view) {
    std::string k = trimmed(key);
    if (!k.empty()) out.insert(std::move(k));
  });
  return out;
}

// Smaller than the bound set as a rule, because seven of the twelve switches bound adaptation.
// With max_evaluation_lag and freeze_reflex authored there are two bounds but the single
// transition adaptation.
std::set<std::string> lifecycleTransitionIdentitySet(const VornLifecycleBounds& bounds) {
  std::set<std::string> out;
  forEachLifecycleBound(bounds, [&out](std::string_view, std::string_view transition) {
    std::string t = trimmed(transition);
    if (!t.empty()) out.insert(std::move(t));
  });
  return out;
}

base::Status validateVornLifecycleSemanticClosure(const VornLifecycleSemantics* semantics,
                                                  const TelemetryContract* telemetry,
                                                  const reflexspec::Program* program,
                                                  const WorkloadLifecycleSet* workloads) {
  // The null checks precede the dereferences below, and each missing product is named in its own
  // message.
  if (semantics == nullptr) return vornLifecycleBuildError("semantic closure validation: lifecycle is nil");
  if (telemetry == nullptr) return vornLifecycleBuildError("semantic closure validation: telemetry contract is nil");
  if (program == nullptr) return vornLifecycleBuildError("semantic closure validation: reflex program is nil");
  if (workloads == nullptr) return vornLifecycleBuildError("semantic closure validation: workload lifecycle is nil");

  LifecycleIdentitySets sets = lifecycleIdentitySets(*semantics, *telemetry, *program, *workloads);
  const VornLifecycleRelationships& r = semantics->Relationships;
  // The names used in error messages; DriftReflex appears as observable_reflex, since its sources
  // may be metrics and signals as well as drifts.
  const std::pair<std::string_view, const Relationships*> families[] = {
      {"objective_evidence", &r.ObjectiveEvidence}, {"evidence_baseline", &r.EvidenceBaseline},
      {"evidence_drift", &r.EvidenceDrift},         {"observable_reflex", &r.DriftReflex},
      {"reflex_workload", &r.ReflexWorkload},       {"reflex_continuity", &r.ReflexContinuity},
      {"decay_closure", &r.DecayClosure},           {"transition_bounds", &r.TransitionBounds},
  };
  // One lookup memory for each side. A shared one would swing between, say, metric and baseline on
  // every row and search the table each time.
  EndpointKinds fromKinds;
  EndpointKinds toKinds;
  for (const auto& [family, list] : families) {
    for (const VornLifecycleRelationship& relationship : *list) {
      const std::string_view fromKind = base::trimSpace(relationship.FromKind);
      const std::string_view from = base::trimSpace(relationship.From);
      const std::string_view toKind = base::trimSpace(relationship.ToKind);
      const std::string_view to = base::trimSpace(relationship.To);
      // The first bad row ends the check, source before target before relation. A baseline row
      // from an unknown metric foo is reported as: evidence_baseline relationship has unresolved
      // source metric:foo.
      if (!lifecycleEndpointResolves(sets, fromKinds, fromKind, from)) {
        return base::errorf("vorn lifecycle: semantic closure validation: %s relationship has unresolved source %s:%s",
                            family, fromKind, from);
      }
      if (!lifecycleEndpointResolves(sets, toKinds, toKind, to)) {
        return base::errorf("vorn lifecycle: semantic closure validation: %s relationship has unresolved target %s:%s",
                            family, toKind, to);
      }
      // The relation's wording is not compared with any list; it just must not be blank.
      if (base::trimSpace(relationship.Relation).empty()) {
        return base::errorf(
            "vorn lifecycle: semantic closure validation: %s relationship %s:%s -> %s:%s has empty relation", family,
            fromKind, from, toKind, to);
      }
    }
  }
  return base::Ok();
}

}  // namespace vorn::dsl
