/*
 * Finds the nodes that a set of seed identifiers leads to. One function indexes a composition's
 * node references; the other follows selected relationships breadth first and resolves each target
 * through such an index, so a target without a node ends there. Sources match byte for byte, while
 * targets are trimmed to fit the index keys. The index borrows from the model, but the walk
 * returns copies.
 */
#include "presentation/focused/focused_economic_walk.h"

#include <deque>
#include <string_view>
#include <unordered_set>

#include "base/text.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

namespace {

// The comparison is exact and respects case, so "Derives" is not followed.
bool focusedEconomicWalkRelationship(std::string_view kind) {
  return kind == projection::kRelationshipKindDerives || kind == projection::kRelationshipKindTriggers ||
         kind == projection::kRelationshipKindIndicatesDrift || kind == projection::kRelationshipKindComparedAgainst;
}

}  // namespace

FocusedReferenceIndex focusedCompositionReferenceIndex(const FocusedComposition& composition) {
  FocusedReferenceIndex index;
  for (const Stage* stage : composition.Stages) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      if (reference.Kind() != kReferenceKindNode) continue;
      std::string_view id = base::trimSpace(reference.CanonicalID());
      // An existing entry is left alone, so " a " followed later by "a" keeps the first reference.
      if (!id.empty()) index.try_emplace(std::string(id), &reference);
    }
  }
  return index;
}

std::vector<Reference> focusedBoundedEconomicReferences(const std::vector<std::string>& seeds,
                                                        const std::vector<const Reference*>& relationships,
                                                        const FocusedReferenceIndex& index) {
  std::vector<Reference> result;
  if (seeds.empty()) return result;
  // The followed relationships by exact source, each group in list order, so that expanding a
  // node reads only its own edges.
  std::unordered_map<std::string_view, std::vector<const Reference*>> leaving;
  for (const Reference* relationship : relationships) {
    if (relationship == nullptr || !relationship->Structure()) continue;
    const CanonicalStructure& s = *relationship->Structure();
    // The key is a view into the relationship's own string, so the relationships must stay
    // unchanged during the walk.
    if (focusedEconomicWalkRelationship(s.Kind)) leaving[s.FromCanonicalID].push_back(relationship);
  }
  // Seeds count as visited from the start, so a cycle back to one neither lists nor expands it
  // again.
  std::unordered_set<std::string> visited(seeds.begin(), seeds.end());
  std::deque<std::string> queue(seeds.begin(), seeds.end());
  std::unordered_set<std::string> resultKeys;
  while (!queue.empty()) {
    std::string current = std::move(queue.front());
    queue.pop_front();
    auto edges = leaving.find(current);
    if (edges == leaving.end()) continue;
    for (const Reference* relationship : edges->second) {
      std::string target(base::trimSpace(relationship->Structure()->ToCanonicalID));
      if (target.empty() || visited.count(target) != 0) continue;
      auto found = index.find(target);
      if (found == index.end()) continue;
      // Marking on discovery, not on expansion, keeps a node reached from two queued sources from
      // being queued twice.
      visited.insert(target);
      const Reference& reached = *found->second;
      appendUniqueFocusedReference(result, resultKeys, reached);
      // A response ends the walk along its line.
      bool response = reached.Structure() && base::trimSpace(reached.Structure()->Kind) == projection::kNodeKindReflex;
      // The test applies to reached nodes only, so a seed that is itself a reflex is still
      // expanded.
      if (!response) queue.push_back(std::move(target));
    }
  }
  return result;
}

}  // namespace vorn::presentation
