#ifndef VORN_PROJECTION_TRAVERSAL_INDEX_H_
#define VORN_PROJECTION_TRAVERSAL_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared_text_pool.h"
#include "projection/id_table.h"
#include "projection/projection.h"

namespace vorn::projection {

/// What the stages of one plan read, gathered in one pass: the node each identifier names,
/// nodes by kind (in semantic order and in graph order), relationships by class and by kind
/// with their endpoints resolved, and transitions by kind. A plan has some thirty stages, each
/// selecting by kind or class; with the index each visits only what it selects instead of
/// rescanning the graph. Nodes and relationship ends are found by id. The projection must not
/// change while the index lives, and its node identifiers must be distinct, as its integrity
/// requires (the plans check it first).
class TraversalIndex {
 public:
  using Positions = std::vector<uint32_t>;
  using Words = std::initializer_list<std::string_view>;

  /// Indexes `projection`.
  explicit TraversalIndex(const VornExecutionProjection& projection);
  TraversalIndex(const TraversalIndex&) = delete;
  TraversalIndex& operator=(const TraversalIndex&) = delete;

  /// The indexed projection.
  const VornExecutionProjection& projection() const { return projection_; }

  /// The first node whose ID is exactly `id`, else nullptr (through the projection's own index).
  const Node* nodeByID(std::string_view id) const;
  /// Whether the node `id` names exists and has kind `kind`.
  bool nodeHasKind(std::string_view id, std::string_view kind) const {
    const Node* node = nodeByID(id);
    return node != nullptr && node->Kind == kind;
  }

  /// Positions in SemanticOrder whose entry names a node of one of the kinds, ascending.
  Positions semanticPositionsOfKinds(Words kinds) const { return gather(semanticByKind_, kinds); }
  /// The node SemanticOrder[position] names, else nullptr.
  const Node* semanticNode(size_t position) const { return semanticNodes_[position]; }
  /// Positions in Nodes of the kinds, ascending.
  Positions nodePositionsOfKinds(Words kinds) const { return gather(nodesByKind_, kinds); }
  /// Positions in Relationships of the classes, ascending.
  Positions relationshipsOfClasses(Words classes) const { return gather(relationshipsByClass_, classes); }
  /// Positions in Relationships of the kinds, ascending.
  Positions relationshipsOfKinds(Words kinds) const { return gather(relationshipsByKind_, kinds); }
  Positions relationshipsOfKinds(const std::vector<std::string_view>& kinds) const {
    return gather(relationshipsByKind_, kinds);
  }
  /// The nodes the relationship at `position` starts and ends at, else nullptr.
  const Node* relationshipFrom(size_t position) const { return relationshipEnds_[position].first; }
  const Node* relationshipTo(size_t position) const { return relationshipEnds_[position].second; }
  /// Positions in Transitions of the kinds, ascending.
  Positions transitionsOfKinds(Words kinds) const { return gather(transitionsByKind_, kinds); }

  /// The trimmed SemanticOrder entry of the first node of kind "vorn" in semantic order, else empty.
  std::string_view vornCarrier() const { return vornCarrier_; }
  /// The same as a text: the entry's own when it has nothing to trim (shared with the node).
  base::SharedText vornCarrierText() const {
    const base::SharedText& entry = projection_.SemanticOrder[vornCarrierPosition_];
    return entry.size() == vornCarrier_.size() ? entry : identifierTexts_.get(vornCarrier_);
  }

  /// One text per distinct identifier for the stages' lists: a plan lists most elements in
  /// several stages, and the model's references to an element share its text.
  base::SharedTextPool* identifierTexts() const { return &identifierTexts_; }

 private:
  // Few distinct words occur (some twenty kinds), so a list beats a hash map here.
  using Buckets = std::vector<std::pair<std::string_view, Positions>>;

  static void add(Buckets& buckets, std::string_view word, size_t position);

  // The union of the buckets of the words. Each element sits in one bucket, so the union has
  // no repeats; each bucket is ascending, so buckets are merged rather than the union sorted.
  template <typename WordList>
  static Positions gather(const Buckets& buckets, const WordList& words) {
    Positions out;
    Positions merged;
    for (const auto& [word, positions] : buckets) {
      if (std::find(words.begin(), words.end(), word) == words.end()) continue;
      if (out.empty()) {
        out = positions;
        continue;
      }
      merged.resize(out.size() + positions.size());
      std::merge(out.begin(), out.end(), positions.begin(), positions.end(), merged.begin());
      out.swap(merged);
    }
    return out;
  }

  const VornExecutionProjection& projection_;
  std::vector<const Node*> semanticNodes_;
  Buckets semanticByKind_;
  Buckets nodesByKind_;
  Buckets relationshipsByClass_;
  Buckets relationshipsByKind_;
  std::vector<std::pair<const Node*, const Node*>> relationshipEnds_;
  Buckets transitionsByKind_;
  std::string_view vornCarrier_;
  size_t vornCarrierPosition_ = 0;
  bool hasVornCarrier_ = false;
  // Only hands out texts: nothing the index selects depends on it.
  mutable base::SharedTextPool identifierTexts_;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_TRAVERSAL_INDEX_H_
