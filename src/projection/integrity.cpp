#include "projection/integrity.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/format.h"
#include "base/text.h"

namespace vorn::projection {

namespace {

constexpr std::string_view kPrefix = "projection cross-perspective integrity: ";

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
  std::unordered_map<std::string_view, const Node*> nodes;
  nodes.reserve(projection->Nodes.size());
  for (const auto& node : projection->Nodes) {
    std::string_view id = base::trimSpace(node.ID);
    if (id.empty()) return integrityError("node has empty ID");
    if (!nodes.emplace(id, &node).second) return integrityError("duplicate node ID %q", id);
  }

  std::unordered_set<std::string_view> ordered;
  ordered.reserve(projection->SemanticOrder.size());
  for (const auto& entry : projection->SemanticOrder) {
    std::string_view id = base::trimSpace(entry);
    if (id.empty()) return integrityError("SemanticOrder contains empty node ID");
    if (nodes.find(id) == nodes.end()) return integrityError("SemanticOrder references missing node %q", id);
    if (!ordered.insert(id).second) return integrityError("SemanticOrder contains duplicate node %q", id);
  }

  std::unordered_set<std::string_view> relationships;
  relationships.reserve(projection->Relationships.size());
  for (const auto& relationship : projection->Relationships) {
    std::string_view id = base::trimSpace(relationship.ID);
    if (id.empty()) return integrityError("relationship has empty ID");
    if (!relationships.insert(id).second) return integrityError("duplicate relationship ID %q", id);
    std::string_view from = base::trimSpace(relationship.From);
    if (nodes.find(from) == nodes.end()) {
      return integrityError("relationship %q references missing source node %q", id, from);
    }
    std::string_view to = base::trimSpace(relationship.To);
    if (nodes.find(to) == nodes.end()) {
      return integrityError("relationship %q references missing target node %q", id, to);
    }
  }

  std::unordered_set<std::string_view> transitions;
  transitions.reserve(projection->Transitions.size());
  for (const auto& transition : projection->Transitions) {
    std::string_view id = base::trimSpace(transition.ID);
    if (id.empty()) return integrityError("transition has empty ID");
    if (transitions.find(id) != transitions.end()) return integrityError("duplicate transition ID %q", id);
    std::string_view from = base::trimSpace(transition.From);
    if (nodes.find(from) == nodes.end()) {
      return integrityError("transition %q references missing source node %q", id, from);
    }
    std::string_view to = base::trimSpace(transition.To);
    if (nodes.find(to) == nodes.end()) {
      return integrityError("transition %q references missing target node %q", id, to);
    }
    std::unordered_set<std::string_view> triggers;
    for (const auto& entry : transition.Triggers) {
      std::string_view trigger = base::trimSpace(entry);
      auto node = trigger.empty() ? nodes.end() : nodes.find(trigger);
      if (node == nodes.end()) {
        return integrityError("transition %q references missing trigger node %q", id, trigger);
      }
      if (node->second->Kind != kNodeKindReflex) {
        return integrityError("transition %q trigger %q has kind %q, want %q", id, trigger, node->second->Kind,
                              kNodeKindReflex);
      }
      if (!triggers.insert(trigger).second) {
        return integrityError("transition %q contains duplicate trigger %q", id, trigger);
      }
    }
    std::unordered_set<std::string_view> bounds;
    for (const auto& bound : transition.Bounds) {
      std::string_view boundID = base::trimSpace(bound.ID);
      if (boundID.empty()) return integrityError("transition %q contains bound with empty ID", id);
      if (!bounds.insert(boundID).second) {
        return integrityError("transition %q contains duplicate bound %q", id, boundID);
      }
      if (base::trimSpace(bound.Bound).empty()) {
        return integrityError("transition %q bound %q has empty bound identity", id, boundID);
      }
      if (base::trimSpace(bound.SemanticTarget).empty()) {
        return integrityError("transition %q bound %q has empty semantic target", id, boundID);
      }
    }
    transitions.insert(id);
  }

  std::unordered_set<std::string_view> loops;
  loops.reserve(projection->Loops.size());
  for (const auto& loop : projection->Loops) {
    std::string_view id = base::trimSpace(loop.ID);
    if (id.empty()) return integrityError("loop has empty ID");
    if (!loops.insert(id).second) return integrityError("duplicate loop ID %q", id);
    std::unordered_set<std::string_view> members;
    for (const auto& entry : loop.Members) {
      std::string_view member = base::trimSpace(entry);
      if (member.empty()) return integrityError("loop %q contains empty member", id);
      if (!members.insert(member).second) return integrityError("loop %q contains duplicate member %q", id, member);
      if (nodes.find(member) == nodes.end() && transitions.find(member) == transitions.end()) {
        return integrityError("loop %q references unknown member %q", id, member);
      }
    }
  }
  return base::Ok();
}

}  // namespace vorn::projection
