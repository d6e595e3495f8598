#include "projection/traversal_index.h"

#include <algorithm>

#include "base/text.h"

namespace vorn::projection {

TraversalIndex::TraversalIndex(const VornExecutionProjection& projection) : projection_(projection) {
  const std::vector<Node>& nodes = projection.Nodes;
  for (size_t i = 0; i < nodes.size(); ++i) add(nodesByKind_, nodes[i].Kind, i);

  // Appending a node lists its identifier at its own position, so an entry is first tried as the
  // node at that position; an order made otherwise is looked up by its texts.
  const std::vector<base::SharedText>& order = projection.SemanticOrder;
  semanticNodes_.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Node* node = i < nodes.size() && order[i] == nodes[i].ID ? &nodes[i] : nodeByID(order[i]);
    semanticNodes_.push_back(node);
    if (node == nullptr) continue;
    add(semanticByKind_, node->Kind, i);
    if (!hasVornCarrier_ && node->Kind == kNodeKindVorn) {
      hasVornCarrier_ = true;
      vornCarrier_ = base::trimSpace(order[i]);
      vornCarrierPosition_ = i;
    }
  }

  const std::vector<Relationship>& relationships = projection.Relationships;
  relationshipEnds_.reserve(relationships.size());
  auto nodeAt = [&nodes](ElementID id) { return id == kNoElement ? nullptr : &nodes[id]; };
  for (size_t i = 0; i < relationships.size(); ++i) {
    const Relationship& relationship = relationships[i];
    add(relationshipsByClass_, relationship.Class, i);
    add(relationshipsByKind_, relationship.Kind, i);
    relationshipEnds_.emplace_back(nodeAt(projectionFromID(projection, relationship)),
                                   nodeAt(projectionToID(projection, relationship)));
  }

  for (size_t i = 0; i < projection.Transitions.size(); ++i) {
    add(transitionsByKind_, projection.Transitions[i].Kind, i);
  }
}

const Node* TraversalIndex::nodeByID(std::string_view id) const { return projectionNodeByID(projection_, id); }

void TraversalIndex::add(Buckets& buckets, std::string_view word, size_t position) {
  // Elements of one kind tend to be added together, so the last bucket is tried first. The
  // words are mostly the one text a build step shared among its elements: the same bytes.
  const auto holds = [word](std::string_view bucket) {
    return (bucket.data() == word.data() && bucket.size() == word.size()) || bucket == word;
  };
  if (buckets.empty() || !holds(buckets.back().first)) {
    auto it = std::find_if(buckets.begin(), buckets.end(), [&](const auto& bucket) { return holds(bucket.first); });
    if (it == buckets.end()) {
      buckets.emplace_back(word, Positions{});
    } else {
      std::rotate(it, it + 1, buckets.end());
    }
  }
  buckets.back().second.push_back(static_cast<uint32_t>(position));
}

}  // namespace vorn::projection
