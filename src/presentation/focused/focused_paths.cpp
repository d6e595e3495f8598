/*
 * Turns a composition's stages into execution paths: for each qualifying node of the entrance
 * stage it follows a single line of causal relationships and files the references it meets into
 * the path's lists. The stages are indexed once into relationships, transitions and nodes, and one
 * builder per entrance then works on those indexes by position, which is how list order survives.
 * The lens decides which nodes start a path, how far the chain runs and whether transitions are
 * gathered. Restaged node copies sit in a cache shared by the builders of one call. Indexes and
 * cache hold pointers and views into the composition, which must stay alive and unchanged until
 * the call ends.
 */
#include "presentation/focused/focused_paths.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;
using projection::TraversalStageKind;

// The lists of a path, in the order of its fields; the number prefixes a reference's key in
// the path's one key set, so each list stays unique on its own.
enum class PathList : uint8_t {
  // Each value ends up as one byte of a key, so the values must be distinct and fit in a char.
  // Their order has no effect on the result, since the key set is never walked.
  Evidence,
  HealthyExpectations,
  Drift,
  Reflexes,
  Workloads,
  Participation,
  Claims,
  Preferences,
  Acceptance,
  Bindings,
  Constraints,
  Protections,
  Sharing,
  Isolation,
  Dependencies,
  Authorization,
  Bounds,
  Preservation,
  Verification,
  Recovery,
  Continuity,
  Transitions,
};

// Maps a tag to the field itself, by mutable reference, so that filing can be written once for all
// lists. The switch has no default, which lets a compiler warn about an enumerator without a case.
std::vector<Reference>& pathList(FocusedExecutionPath& path, PathList list) {
  switch (list) {
    case PathList::Evidence:
      return path.Evidence;
    case PathList::HealthyExpectations:
      return path.HealthyExpectations;
    case PathList::Drift:
      return path.Drift;
    case PathList::Reflexes:
      return path.Reflexes;
    case PathList::Workloads:
      return path.Workloads;
    case PathList::Participation:
      return path.Participation;
    case PathList::Claims:
      return path.Claims;
    case PathList::Preferences:
      return path.Preferences;
    case PathList::Acceptance:
      return path.Acceptance;
    case PathList::Bindings:
      return path.Bindings;
    case PathList::Constraints:
      return path.Constraints;
    case PathList::Protections:
      return path.Protections;
    case PathList::Sharing:
      return path.Sharing;
    case PathList::Isolation:
      return path.Isolation;
    case PathList::Dependencies:
      return path.Dependencies;
    case PathList::Authorization:
      return path.Authorization;
    case PathList::Bounds:
      return path.Bounds;
    case PathList::Preservation:
      return path.Preservation;
    case PathList::Verification:
      return path.Verification;
    case PathList::Recovery:
      return path.Recovery;
    case PathList::Continuity:
      return path.Continuity;
    case PathList::Transitions:
      return path.Transitions;
  }
  // Reached only by a value outside the enumerators; it gives every control path a reference to
  // return.
  return path.Transitions;
}

// The list an entrance relationship of this exact kind is filed into, if any.
std::optional<PathList> entranceRelationshipList(std::string_view kind) {
  // Kinds are compared byte for byte, so "Binds" finds no list. The array size must match the
  // rows: an extra row does not compile, and a missing one leaves a value-initialized entry that
  // would send an empty kind to Evidence.
  static constexpr std::array<std::pair<std::string_view, PathList>, 14> kLists = {{
      {projection::kRelationshipKindBinds, PathList::Bindings},
      {projection::kRelationshipKindBounds, PathList::Bounds},
      {projection::kRelationshipKindClaims, PathList::Claims},
      {projection::kRelationshipKindAccepts, PathList::Acceptance},
      {projection::kRelationshipKindPrefers, PathList::Preferences},
      {"recovers", PathList::Recovery},
      {projection::kRelationshipKindVerifies, PathList::Verification},
      {"authorizes", PathList::Authorization},
      {projection::kRelationshipKindDependsOn, PathList::Dependencies},
      {projection::kRelationshipKindSharesWith, PathList::Sharing},
      {projection::kRelationshipKindProtectedBy, PathList::Protections},
      {projection::kRelationshipKindIsolatedFrom, PathList::Isolation},
      {projection::kRelationshipKindConstrainedBy, PathList::Constraints},
      {projection::kRelationshipKindParticipatesIn, PathList::Participation},
  }};
  for (const auto& [word, list] : kLists) {
    if (word == kind) return list;
  }
  // The causal kinds have no row above and end here: an entrance's acts_on relationship is
  // followed by the chain, not filed by the entrance pass.
  return std::nullopt;
}

// The kinds that can lead a chain from one node to the next. appendCausalStep needs a branch for
// each of them: a kind added only here would count as a way forward and then end the chain there.
bool focusedCausalRelationship(std::string_view kind) {
  return kind == projection::kRelationshipKindActsOn || kind == projection::kRelationshipKindDerives ||
         kind == projection::kRelationshipKindTriggers || kind == projection::kRelationshipKindPreserves ||
         kind == projection::kRelationshipKindIndicatesDrift || kind == projection::kRelationshipKindComparedAgainst ||
         kind == projection::kRelationshipKindPreservesLineage;
}

// Decides whether grow gathers the transitions around the visited nodes; under the other lenses
// the path's Transitions list stays empty.
bool focusedLensCarriesExecutionTransitions(TraversalKind lens) {
  return lens == TraversalKind::Recovery || lens == TraversalKind::Workload || lens == TraversalKind::Continuity;
}

// The trimmed node kind of a reference; empty without a structure.
std::string_view trimmedStructureKind(const Reference& reference) {
  // The view points into the reference's structure, so it must not outlive the reference. Node
  // kinds go through this trim, so " workload " passes as a workload in a chain step, while
  // relationship kinds are compared untrimmed.
  if (!reference.Structure()) return {};
  return base::trimSpace(reference.Structure()->Kind);
}

// Everything the paths of one composition share, indexed once so that growing a path never
// scans the whole relationship list. Keys view into the model's texts.
struct FocusedPathWorkingSets {
  // Both lists are free of duplicate keys, follow stage order and hold only references with a
  // structure, which is why the code below dereferences Structure() on them without a check.
  std::vector<const Reference*> Relationships;
  std::vector<const Reference*> Transitions;
  // Unlike the two lists, this may hold nodes without a structure, so their kind has to be read
  // through trimmedStructureKind.
  std::unordered_map<std::string_view, const Reference*> Nodes;
  // Positions in `Relationships`, ascending, by exact from id and by exact to id.
  std::unordered_map<std::string_view, std::vector<size_t>> RelationshipsFrom;
  std::unordered_map<std::string_view, std::vector<size_t>> RelationshipsTo;
  // Positions in `Transitions`, ascending, by every id that makes a transition part of a chain.
  std::unordered_map<std::string_view, std::vector<size_t>> TransitionsByID;

  // Null means that no stage holds the id as a node reference, even if a relationship or a
  // transition names it.
  const Reference* node(std::string_view id) const {
    auto found = Nodes.find(id);
    return found == Nodes.end() ? nullptr : found->second;
  }

  const std::vector<size_t>& from(std::string_view id) const { return positions(RelationshipsFrom, id); }
  const std::vector<size_t>& to(std::string_view id) const { return positions(RelationshipsTo, id); }

  // A miss yields an empty vector and adds no entry to the map, so callers can loop over the
  // result without a check.
  static const std::vector<size_t>& positions(const std::unordered_map<std::string_view, std::vector<size_t>>& map,
                                              std::string_view id) {
    // Static because the caller goes on using the returned reference after this function has
    // ended.
    static const std::vector<size_t> kNone;
    auto found = map.find(id);
    return found == map.end() ? kNone : found->second;
  }
};

std::vector<const Reference*> focusedCanonicalReferencesOfKind(const FocusedComposition& composition,
                                                               std::string_view kind) {
  // Keeps the first reference for each key, in stage order. A reference without a structure is
  // skipped before its key is recorded, so a later one with the same id and a structure still gets
  // in.
  std::vector<const Reference*> result;
  std::unordered_set<std::string> keys;
  for (const Stage* stage : composition.Stages) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      if (reference.Kind() != kind || !reference.Structure()) continue;
      if (keys.insert(focusedReferenceKey(reference)).second) result.push_back(&reference);
    }
  }
  return result;
}

// The lists are filled before the maps, because the maps store positions in them; reordering or
// shortening a list afterwards would make those positions point at the wrong entries.
FocusedPathWorkingSets buildFocusedPathWorkingSets(const FocusedComposition& composition) {
  FocusedPathWorkingSets sets;
  sets.Relationships = focusedCanonicalRelationships(composition);
  sets.Transitions = focusedCanonicalTransitions(composition);
  for (const Stage* stage : composition.Stages) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      // try_emplace leaves an existing entry alone, so the first node reference with an id wins
      // and later stages cannot replace it.
      if (reference.Kind() == kReferenceKindNode) sets.Nodes.try_emplace(reference.CanonicalID(), &reference);
    }
  }
  for (size_t i = 0; i < sets.Relationships.size(); ++i) {
    const CanonicalStructure& s = *sets.Relationships[i]->Structure();
    // Counting i upwards keeps each position vector ascending, which std::set_union in
    // collectEntranceRelationships depends on. A relationship from a node to itself lands in both
    // maps.
    sets.RelationshipsFrom[s.FromCanonicalID].push_back(i);
    sets.RelationshipsTo[s.ToCanonicalID].push_back(i);
  }
  for (size_t i = 0; i < sets.Transitions.size(); ++i) {
    const CanonicalStructure& s = *sets.Transitions[i]->Structure();
    // One transition can enter the same vector more than once, for example when both endpoints are
    // equal or a trigger repeats an endpoint; collectChainTransitions removes the repeats.
    sets.TransitionsByID[s.FromCanonicalID].push_back(i);
    sets.TransitionsByID[s.ToCanonicalID].push_back(i);
    for (const std::string& trigger : s.TriggerCanonicalIDs()) sets.TransitionsByID[trigger].push_back(i);
  }
  return sets;
}

// The model's nodes restaged for a stage, each made once for every path: many entrances can
// reach one node (each observable of a long condition reaches its drift), and a proposition
// made per path would hold that condition's text once for each of them.
class RestagedNodes {
 public:
  explicit RestagedNodes(const DriftDomainTable* driftDomains) : driftDomains_(driftDomains) {}

  // The key is the stage kind and the node's address, so `node` must be one of the composition's
  // own references: a temporary's address could later belong to another node. The new entry starts
  // empty and is filled on its first request only. The returned reference stays valid while
  // entries are added, because std::map does not move its elements.
  const Reference& get(TraversalStageKind stageKind, const Reference& node) {
    auto [it, added] = made_.try_emplace({stageKind, &node});
    if (added) it->second = focusedReferenceForStage(stageKind, node, driftDomains_);
    return it->second;
  }

  // Needed by seedEntrance, which restages the entrance without going through the cache.
  const DriftDomainTable* driftDomains() const { return driftDomains_; }

 private:
  const DriftDomainTable* driftDomains_;
  std::map<std::pair<TraversalStageKind, const Reference*>, Reference> made_;  // looked up, never walked
};

// One path while it grows: the path and the keys its lists already hold.
class FocusedPathBuilder {
 public:
  // Copies the entrance into the path but only refers to the working sets and the cache, so both
  // must outlive the builder.
  FocusedPathBuilder(TraversalKind lens, const Reference& entrance, const FocusedPathWorkingSets& sets,
                     RestagedNodes& restaged)
      : lens_(lens), sets_(sets), restaged_(restaged) {
    path_.Entrance = entrance;
  }

  // Moves the path out of the builder, so it has to be the last call, after grow.
  FocusedExecutionPath take() { return std::move(path_); }

  // buildFocusedEntranceChain
  void grow() {
    const std::string entranceID(path_.Entrance.CanonicalID());
    // A blank id stops everything, seeding included, so the path holds its entrance and nothing
    // else. The trim serves this test alone; the lookups below use the id's exact bytes.
    if (base::trimSpace(entranceID).empty()) return;
    seedEntrance();
    // Marked before the chain runs, so that a cycle back to the entrance ends there and the
    // entrance's own transitions are found later.
    visited_.insert(entranceID);
    // A drift entrance walks no chain. It may trigger several reflexes, which the chain would
    // treat as a branch and stop at, so they are filed directly.
    if (lens_ == TraversalKind::Drift) {
      collectDirectDriftResponses(entranceID);
      collectEntranceRelationships(entranceID);
      return;
    }
    runCausalChain(entranceID);
    collectEntranceRelationships(entranceID);
    // Must follow the chain, which fills visited_. Nodes the chain has already put into Continuity
    // keep their earlier place.
    if (focusedLensCarriesExecutionTransitions(lens_)) collectChainTransitions();
  }

 private:
  // Files the reference, as made by `make`, unless its list already holds its kind and id.
  template <typename Make>
  void file(PathList list, const Reference& reference, Make make) {
    // With the list's byte in front, one node can stand in Workloads and again in Continuity, yet
    // only once in each.
    std::string key(1, static_cast<char>(list));
    key += focusedReferenceKey(reference);
    // `make` runs only for a new key, so a duplicate costs no derivation. The key comes from the
    // reference passed in, not from what `make` returns.
    if (!keys_.insert(std::move(key)).second) return;
    pathList(path_, list).push_back(make(reference));
  }

  // Files an unchanged copy that keeps the proposition the model gave it.
  void fileAsHeld(PathList list, const Reference& reference) {
    file(list, reference, [](const Reference& r) { return r; });
  }

  // `node` is one of the model's nodes.
  void fileRestaged(PathList list, TraversalStageKind stageKind, const Reference& node) {
    // The lambda returns by value, so the path receives its own copy of the cached reference and
    // does not depend on the cache afterwards.
    file(list, node, [&](const Reference& r) { return restaged_.get(stageKind, r); });
  }

  // seedFocusedPathEntrance
  void seedEntrance() {
    // Puts the entrance at the head of the list for its own kind, so a workload path begins with
    // its own workload. An entrance of another kind, such as a policy, enters no list and stays in
    // path_.Entrance alone.
    const Reference& entrance = path_.Entrance;
    std::string_view kind = trimmedStructureKind(entrance);
    std::optional<PathList> list;
    if (kind == projection::kNodeKindDrift) list = PathList::Drift;
    if (kind == projection::kNodeKindReflex) list = PathList::Reflexes;
    if (kind == projection::kNodeKindBaseline) list = PathList::HealthyExpectations;
    if (kind == projection::kNodeKindWorkload) list = PathList::Workloads;
    if (kind == projection::kNodeKindObservable) list = PathList::Evidence;
    if (!list) return;
    // Restaged directly because the cache goes by address: this entrance is the path's own copy,
    // and its address means nothing once the builder is gone.
    file(*list, entrance,
         [&](const Reference& r) { return focusedReferenceForSemanticRole(r, restaged_.driftDomains()); });
  }

  // collectFocusedDirectDriftResponses
  void collectDirectDriftResponses(std::string_view entranceID) {
    for (size_t position : sets_.from(entranceID)) {
      const CanonicalStructure& s = *sets_.Relationships[position]->Structure();
      if (s.Kind != projection::kRelationshipKindTriggers) continue;
      // The target id is trimmed before the lookup, so a relationship to " r2 " finds the node
      // "r2". The causal chain looks up its targets by exact id instead.
      std::string_view target = base::trimSpace(s.ToCanonicalID);
      if (target.empty()) continue;
      const Reference* node = sets_.node(target);
      // An unfit target is skipped and the loop goes on, whereas in the chain it would end the
      // walk.
      if (node == nullptr || trimmedStructureKind(*node) != projection::kNodeKindReflex) continue;
      fileRestaged(PathList::Reflexes, TraversalStageKind::ReflexBehavior, *node);
    }
  }

  // focusedCompositionHorizonReached
  bool horizonReached() const {
    // Tested before each step. A reflex lens therefore takes no step at all, and an evidence lens
    // still files the first drift: on observable, baseline, drift, reflex it takes two steps and
    // refuses the third.
    if (lens_ == TraversalKind::Reflex) return true;
    return lens_ == TraversalKind::Evidence && !path_.Drift.empty();
  }

  // From the current node there must be exactly one causal relationship; its target is filed,
  // marked visited and becomes the current node. Every other outcome ends the walk quietly and
  // keeps what was filed so far.
  void runCausalChain(const std::string& entranceID) {
    std::string current = entranceID;
    // The chain never branches, and a cycle ends at its first visited node; the step bound
    // keeps a long single line from running through the whole model.
    for (int step = 0; step < 16; ++step) {
      if (horizonReached()) return;
      const Reference* forward = nullptr;
      int count = 0;
      // Relationships of other kinds do not count, so they cannot make a branch. `forward` holds
      // the last match, which is the only one whenever it gets used.
      for (size_t position : sets_.from(current)) {
        const Reference* relationship = sets_.Relationships[position];
        if (!focusedCausalRelationship(relationship->Structure()->Kind)) continue;
        forward = relationship;
        ++count;
      }
      // Zero means the line has ended and two or more mean it branches; choosing one of several
      // would make the path depend on list order. Two relationships of different kinds to the same
      // target also count as two.
      if (count != 1) return;
      std::string target = forward->Structure()->ToCanonicalID.str();
      if (target.empty() || visited_.count(target) != 0) return;
      const Reference* node = sets_.node(target);
      if (node == nullptr) return;
      if (!appendCausalStep(*forward, *node)) return;
      // Marked only after the step was accepted, so a refused target does not bring its
      // transitions into the path.
      visited_.insert(target);
      current = std::move(target);
    }
  }

  // appendFocusedCausalStep
  bool appendCausalStep(const Reference& relationship, const Reference& target) {
    // False means that the target's node kind does not fit the relationship, in which case nothing
    // is filed and the chain ends. A target already in its list still gives true, because `file`
    // drops it without reporting.
    std::string_view kind = relationship.Structure()->Kind;
    std::string_view targetKind = trimmedStructureKind(target);
    if (kind == projection::kRelationshipKindActsOn) {
      if (targetKind != projection::kNodeKindWorkload) return false;
      fileRestaged(PathList::Workloads, TraversalStageKind::ExecutionSurfaces, target);
      return true;
    }
    if (kind == projection::kRelationshipKindTriggers) {
      if (targetKind != projection::kNodeKindReflex) return false;
      fileRestaged(PathList::Reflexes, TraversalStageKind::ReflexBehavior, target);
      return true;
    }
    if (kind == projection::kRelationshipKindComparedAgainst) {
      // The target's kind is not checked: being compared against is enough to make a node a
      // healthy expectation, even one without a kind.
      fileRestaged(PathList::HealthyExpectations, TraversalStageKind::HealthyEnvelope, target);
      return true;
    }
    if (kind == projection::kRelationshipKindDerives || kind == projection::kRelationshipKindIndicatesDrift) {
      if (targetKind != projection::kNodeKindDrift) return false;
      fileRestaged(PathList::Drift, TraversalStageKind::Drift, target);
      return true;
    }
    if (kind == projection::kRelationshipKindPreserves || kind == projection::kRelationshipKindPreservesLineage) {
      // The one kind of step that files the relationship along with its target. Both go in as
      // held, so the target keeps its own proposition.
      fileAsHeld(PathList::Preservation, relationship);
      fileAsHeld(PathList::Continuity, target);
      return true;
    }
    // The chain does not get here as long as each kind in focusedCausalRelationship has a branch
    // above.
    return false;
  }

  // collectFocusedEntranceRelationships: the relationships leaving or entering the entrance,
  // merged back into list order; a relationship from the entrance to itself counts once.
  void collectEntranceRelationships(std::string_view entranceID) {
    const std::vector<size_t>& from = sets_.from(entranceID);
    const std::vector<size_t>& to = sets_.to(entranceID);
    std::vector<size_t> positions;
    positions.reserve(from.size() + to.size());
    // Relies on both inputs being ascending. With from {0, 4} and to {2, 4} the result is {0, 2,
    // 4}, where 4 is the relationship from the entrance to itself.
    std::set_union(from.begin(), from.end(), to.begin(), to.end(), std::back_inserter(positions));
    for (size_t position : positions) {
      const Reference& relationship = *sets_.Relationships[position];
      if (std::optional<PathList> list = entranceRelationshipList(relationship.Structure()->Kind)) {
        fileAsHeld(*list, relationship);
      }
    }
  }

  // collectFocusedChainTransitions
  void collectChainTransitions() {
    std::vector<size_t> positions;
    for (const std::string& id : visited_) {
      auto found = sets_.TransitionsByID.find(id);
      if (found == sets_.TransitionsByID.end()) continue;
      positions.insert(positions.end(), found->second.begin(), found->second.end());
    }
    // The visited set is a hash set; sorting the positions restores list order.
    std::sort(positions.begin(), positions.end());
    // A transition touching two visited nodes was collected for both: {5, 2, 5} sorts to {2, 5, 5}
    // and becomes {2, 5}. std::unique only drops neighbours, so the sort has to come first.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (size_t position : positions) {
      const Reference& transition = *sets_.Transitions[position];
      fileAsHeld(PathList::Transitions, transition);
      for (const base::SharedText* endpoint :
           {&transition.Structure()->FromCanonicalID, &transition.Structure()->ToCanonicalID}) {
        // An endpoint that no stage holds as a node is left out. One that is already filed keeps
        // its place: with s1 in Continuity, a transition from s0 to s1 gives {s1, s0}.
        if (const Reference* node = sets_.node(*endpoint)) fileAsHeld(PathList::Continuity, *node);
      }
    }
  }

  TraversalKind lens_;
  const FocusedPathWorkingSets& sets_;
  RestagedNodes& restaged_;
  FocusedExecutionPath path_;
  // Has to gain a key with every append, so the lists may only be written through `file`.
  std::unordered_set<std::string> keys_;
  // Exact ids of the entrance and of each node the chain accepted; it stops cycles and selects the
  // transitions to gather.
  std::unordered_set<std::string> visited_;
};

}  // namespace

std::string focusedReferenceKey(const Reference& reference) {
  std::string key;
  key.reserve(reference.Kind().size() + 1 + reference.CanonicalID().size());
  key += reference.Kind();
  // Marks where the kind ends. Without it, kind "ab" with id "c" and kind "a" with id "bc" would
  // share one key.
  key += '\0';
  key += reference.CanonicalID();
  return key;
}

bool appendUniqueFocusedReference(std::vector<Reference>& list, std::unordered_set<std::string>& keys,
                                  const Reference& reference) {
  // The insert tests and records in one lookup. The first reference with a key wins; a later one
  // is dropped even if its label differs.
  if (!keys.insert(focusedReferenceKey(reference)).second) return false;
  list.push_back(reference);
  return true;
}

Reference focusedReferenceForStage(TraversalStageKind stageKind, const Reference& reference,
                                   const DriftDomainTable* driftDomains) {
  Reference copy = reference;
  // Derived from the copy, which still carries the old proposition at this point; the caller's
  // reference is left untouched.
  copy.setProposition(canonicalizeProposition(propositionForReference(stageKind, copy, nullptr, driftDomains)));
  return copy;
}

Reference focusedReferenceForSemanticRole(const Reference& reference, const DriftDomainTable* driftDomains) {
  // The stages chosen here match those in appendCausalStep, so a drift reads the same whether it
  // is the entrance or was reached by the chain. Change both together.
  std::string_view kind = trimmedStructureKind(reference);
  if (kind == projection::kNodeKindDrift) {
    return focusedReferenceForStage(TraversalStageKind::Drift, reference, driftDomains);
  }
  if (kind == projection::kNodeKindReflex) {
    return focusedReferenceForStage(TraversalStageKind::ReflexBehavior, reference);
  }
  if (kind == projection::kNodeKindBaseline) {
    return focusedReferenceForStage(TraversalStageKind::HealthyEnvelope, reference);
  }
  if (kind == projection::kNodeKindWorkload) {
    return focusedReferenceForStage(TraversalStageKind::ExecutionSurfaces, reference);
  }
  if (kind == projection::kNodeKindObservable) {
    return focusedReferenceForStage(TraversalStageKind::ExecutionAwareness, reference);
  }
  return reference;
}

std::vector<const Reference*> focusedCanonicalRelationships(const FocusedComposition& composition) {
  return focusedCanonicalReferencesOfKind(composition, kReferenceKindRelationship);
}

std::vector<const Reference*> focusedCanonicalTransitions(const FocusedComposition& composition) {
  return focusedCanonicalReferencesOfKind(composition, kReferenceKindTransition);
}

bool focusedExecutionPathEntrance(TraversalKind lens, const Reference& reference) {
  // No lens accepts a reference without a structure, not even those served by the default branch.
  // The kind is compared untrimmed, so " drift" starts no drift path.
  if (!reference.Structure()) return false;
  std::string_view kind = reference.Structure()->Kind;
  switch (lens) {
    case TraversalKind::Drift:
      return kind == projection::kNodeKindDrift;
    case TraversalKind::Policy:
      return kind == projection::kNodeKindPolicy;
    case TraversalKind::Reflex:
      return kind == projection::kNodeKindReflex;
    case TraversalKind::Evidence:
      return kind == projection::kNodeKindObservable;
    case TraversalKind::Security:
      return kind == projection::kNodeKindSecurityBoundary;
    case TraversalKind::Workload:
      return kind == projection::kNodeKindWorkload;
    case TraversalKind::Objective:
    case TraversalKind::Economics:
      return kind == projection::kNodeKindObjective;
    case TraversalKind::Resources:
      return kind == projection::kNodeKindNIC || kind == projection::kNodeKindRoCE ||
             kind == projection::kNodeKindStorage || kind == projection::kNodeKindResource ||
             kind == projection::kNodeKindGPUClaim || kind == projection::kNodeKindGPUProfile;
    case TraversalKind::Continuity:
      return kind == projection::kNodeKindContinuityState || kind == projection::kNodeKindLineage;
    default:
      // Every node of the entrance stage starts a path of the other lenses.
      return true;
  }
}

std::vector<FocusedExecutionPath> buildFocusedExecutionPaths(const FocusedComposition& composition) {
  std::vector<FocusedExecutionPath> paths;
  if (composition.Entrance == nullptr) return paths;
  // The builders refer to these two locals, so both are declared outside the loop and live until
  // the last path is done.
  FocusedPathWorkingSets sets = buildFocusedPathWorkingSets(composition);
  RestagedNodes restaged(composition.DriftDomains);
  for (const Reference& reference : composition.Entrance->References) {
    if (reference.Kind() != kReferenceKindNode || !focusedExecutionPathEntrance(composition.Kind, reference)) continue;
    // A new builder for each entrance keeps visited nodes and filed keys apart, so two paths can
    // run through the same nodes.
    FocusedPathBuilder builder(composition.Kind, reference, sets, restaged);
    builder.grow();
    paths.push_back(builder.take());
  }
  return paths;
}

}  // namespace vorn::presentation
