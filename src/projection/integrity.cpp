/*
 * Walks a projection once, in the order nodes, semantic order, relationships, transitions, loops,
 * and returns an error at the first broken rule. Each stage relies on tables filled by earlier
 * ones: the node table answers references from all later stages, and the transition table is
 * needed by loops. Identifiers are compared after trimming, so padding neither hides a duplicate
 * nor breaks a reference. Moving a stage would change which failure is reported, or look names up
 * in a table not yet filled.
 */
#include "projection/integrity.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/id_table.h"

namespace vorn::projection {

namespace {

constexpr std::string_view kPrefix = "projection cross-perspective integrity: ";

// Callers pass only the part of the message after the prefix; %q puts an argument in quotes and
// escapes it, so padding or quotes inside an identifier stay visible.
template <typename... Args>
base::Error integrityError(std::string_view fmt, const Args&... args) {
  std::string message(kPrefix);
  message.append(base::format(fmt, args...));
  return base::Error(std::move(message));
}

}  // namespace

base::Status ValidateCrossPerspectiveIntegrity(const VornExecutionProjection* projection) {
  if (projection == nullptr) return integrityError("projection is nil");

  // Views into the projection's own identifiers: nothing here changes the projection.
  IDTable nodes(projection->Nodes.size());
  for (size_t i = 0; i < projection->Nodes.size(); ++i) {
    std::string_view id = base::trimSpace(projection->Nodes[i].ID);
    if (id.empty()) return integrityError("node has empty ID");
    // The stored value is the node's index, which the trigger check uses to get back to the node;
    // the other tables store 0 and serve as plain sets. insert() yields false for a text already
    // present, so " workload:api " after "workload:api" is a duplicate.
    if (!nodes.insert(id, static_cast<uint32_t>(i)).second) return integrityError("duplicate node ID %q", id);
  }

  // Appending a node lists its identifier at its own position, so an order whose every entry is
  // the identifier of the node at that position names distinct, present nodes; only an order
  // made otherwise is checked by its texts.
  const std::vector<base::SharedText>& order = projection->SemanticOrder;
  // The size test keeps Nodes[i] in range below. A shorter order can still pass, since a node may
  // be left out of it; a longer one must repeat or miss a node, so it goes to the full check,
  // which finds the entry to report.
  bool orderFollowsNodes = order.size() <= projection->Nodes.size();
  for (size_t i = 0; orderFollowsNodes && i < order.size(); ++i) {
    orderFollowsNodes = order[i] == projection->Nodes[i].ID;
  }
  if (!orderFollowsNodes) {
    IDTable ordered(order.size());
    for (const auto& entry : order) {
      std::string_view id = base::trimSpace(entry);
      if (id.empty()) return integrityError("SemanticOrder contains empty node ID");
      if (!nodes.contains(id)) return integrityError("SemanticOrder references missing node %q", id);
      if (!ordered.insert(id, 0).second) return integrityError("SemanticOrder contains duplicate node %q", id);
    }
  }

  IDTable relationships(projection->Relationships.size());
  for (const auto& relationship : projection->Relationships) {
    std::string_view id = base::trimSpace(relationship.ID);
    if (id.empty()) return integrityError("relationship has empty ID");
    if (!relationships.insert(id, 0).second) return integrityError("duplicate relationship ID %q", id);
    // An end with a node's id names that node's identifier exactly; only an end without one is
    // looked for by its trimmed text.
    if (projectionFromID(*projection, relationship) == kNoElement) {
      // A blank end fails here too, because no empty ID was let into the node table; the message
      // then quotes an empty text. The source is tested before the target, so a relationship with
      // both ends missing reports its source.
      std::string_view from = base::trimSpace(relationship.From);
      if (!nodes.contains(from)) {
        return integrityError("relationship %q references missing source node %q", id, from);
      }
    }
    if (projectionToID(*projection, relationship) == kNoElement) {
      std::string_view to = base::trimSpace(relationship.To);
      if (!nodes.contains(to)) {
        return integrityError("relationship %q references missing target node %q", id, to);
      }
    }
  }

  IDTable transitions(projection->Transitions.size());
  for (const auto& transition : projection->Transitions) {
    std::string_view id = base::trimSpace(transition.ID);
    if (id.empty()) return integrityError("transition has empty ID");
    if (transitions.contains(id)) return integrityError("duplicate transition ID %q", id);
    std::string_view from = base::trimSpace(transition.From);
    if (!nodes.contains(from)) {
      return integrityError("transition %q references missing source node %q", id, from);
    }
    std::string_view to = base::trimSpace(transition.To);
    if (!nodes.contains(to)) {
      return integrityError("transition %q references missing target node %q", id, to);
    }
    // Made anew for each transition: one reflex may trigger several transitions, but not the same
    // one twice.
    IDTable triggers(transition.Triggers.size());
    for (const auto& entry : transition.Triggers) {
      std::string_view trigger = base::trimSpace(entry);
      // A blank trigger is treated as a missing node rather than given a message of its own.
      uint32_t position = trigger.empty() ? IDTable::npos : nodes.find(trigger);
      if (position == IDTable::npos) {
        return integrityError("transition %q references missing trigger node %q", id, trigger);
      }
      const Node& node = projection->Nodes[position];
      if (node.Kind != kNodeKindReflex) {
        return integrityError("transition %q trigger %q has kind %q, want %q", id, trigger, node.Kind,
                              kNodeKindReflex);
      }
      if (!triggers.insert(trigger, 0).second) {
        return integrityError("transition %q contains duplicate trigger %q", id, trigger);
      }
    }
    // Bound IDs need to be unique only within their transition, so two transitions may both hold
    // "bound:a".
    IDTable bounds(transition.Bounds.size());
    for (const auto& bound : transition.Bounds) {
      std::string_view boundID = base::trimSpace(bound.ID);
      if (boundID.empty()) return integrityError("transition %q contains bound with empty ID", id);
      if (!bounds.insert(boundID, 0).second) {
        return integrityError("transition %q contains duplicate bound %q", id, boundID);
      }
      if (base::trimSpace(bound.Bound).empty()) {
        return integrityError("transition %q bound %q has empty bound identity", id, boundID);
      }
      if (base::trimSpace(bound.SemanticTarget).empty()) {
        return integrityError("transition %q bound %q has empty semantic target", id, boundID);
      }
    }
    // Loops are checked after this, and can name the transition as a member by its trimmed ID.
    transitions.insert(id, 0);
  }

  IDTable loops(projection->Loops.size());
  for (const auto& loop : projection->Loops) {
    std::string_view id = base::trimSpace(loop.ID);
    if (id.empty()) return integrityError("loop has empty ID");
    if (!loops.insert(id, 0).second) return integrityError("duplicate loop ID %q", id);
    IDTable members(loop.Members.size());
    for (const auto& entry : loop.Members) {
      std::string_view member = base::trimSpace(entry);
      if (member.empty()) return integrityError("loop %q contains empty member", id);
      if (!members.insert(member, 0).second) return integrityError("loop %q contains duplicate member %q", id, member);
      // A member may be a node or a transition. The ID of a relationship or of another loop does
      // not count, even though that element exists.
      if (!nodes.contains(member) && !transitions.contains(member)) {
        return integrityError("loop %q references unknown member %q", id, member);
      }
    }
  }
  return base::Ok();
}

}  // namespace vorn::projection
