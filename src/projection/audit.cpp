#include "projection/audit.h"

#include <array>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/id_table.h"
#include "projection/integrity.h"

namespace vorn::projection {

namespace {

constexpr std::string_view kAcceptanceCodePrefix = "phase3_";

bool isBlank(std::string_view s) { return base::trimSpace(s).empty(); }

/// The audit's diagnostics, appended once per code and message.
class AcceptanceDiagnostics {
 public:
  explicit AcceptanceDiagnostics(VornExecutionProjection& projection) : projection_(projection) {
    for (const auto& diagnostic : projection.Diagnostics) seen_.insert(identity(diagnostic.Code, diagnostic.Message));
  }

  void append(std::string_view severity, std::string_view code, std::string message, const Proof& proof) {
    if (code.empty()) return;
    if (!seen_.insert(identity(code, message)).second) return;
    projection_.Diagnostics.push_back(Diagnostic{std::string(severity), std::string(code), std::move(message), proof});
  }

 private:
  static std::string identity(std::string_view code, std::string_view message) {
    std::string key;
    key.reserve(code.size() + 1 + message.size());
    key.append(code).push_back('\0');
    key.append(message);
    return key;
  }

  VornExecutionProjection& projection_;
  std::unordered_set<std::string> seen_;
};

// The closure walks read nodes, relationships and transitions and append only to the
// diagnostics, so the views into the graph's identifiers stay valid throughout.

void auditObjectiveSemanticClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  const std::vector<Node>& nodes = projection.Nodes;
  // Only objectives can lack closure, and a graph holds few of them: an endpoint is hashed
  // only when its length and first byte could belong to an objective's identifier.
  IDTable objectives;
  std::array<bool, 256> lengths{};
  std::array<bool, 256> firstBytes{};
  bool emptyObjective = false;
  for (const auto& node : nodes) {
    if (node.Kind != kNodeKindObjective) continue;
    objectives.insert(node.ID, 0);
    if (node.ID.size() < lengths.size()) lengths[node.ID.size()] = true;
    if (node.ID.empty()) {
      emptyObjective = true;
    } else {
      firstBytes[static_cast<unsigned char>(node.ID[0])] = true;
    }
  }
  if (objectives.size() == 0) return;
  auto mayBeObjective = [&](std::string_view id) {
    if (id.size() < lengths.size() && !lengths[id.size()]) return false;
    if (id.empty()) return emptyObjective;
    return firstBytes[static_cast<unsigned char>(id.front())] && objectives.contains(id);
  };
  auto isNonVornNode = [&](std::string_view id) {
    const Node* node = projectionNodeByID(projection, id);
    return node != nullptr && node->Kind != kNodeKindVorn;
  };
  // An objective is closed when some relationship joins it to a node other than the Vorn's.
  IDTable closed;
  for (const auto& relationship : projection.Relationships) {
    if (mayBeObjective(relationship.From) && isNonVornNode(relationship.To)) closed.insert(relationship.From, 0);
    if (mayBeObjective(relationship.To) && isNonVornNode(relationship.From)) closed.insert(relationship.To, 0);
  }
  for (const auto& node : nodes) {
    if (node.Kind != kNodeKindObjective || closed.contains(node.ID)) continue;
    out.append(kDiagnosticSeverityInfo, "phase3_objective_semantic_closure_unavailable",
               base::format("objective %q is preserved by the Vorn, but no authoritative objective-to-workload or "
                            "objective-to-evidence relationship is projected; downstream views must not infer one "
                            "from reachability",
                            node.Name),
               node.Proof);
  }
}

void auditAdaptiveCausalClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  IDTable derived;
  IDTable triggering;
  IDTable compared;
  for (const auto& relationship : projection.Relationships) {
    if (relationship.Kind == kRelationshipKindDerives || relationship.Kind == kRelationshipKindIndicatesDrift) {
      derived.insert(relationship.To, 0);
    }
    if (relationship.Kind == kRelationshipKindTriggers) triggering.insert(relationship.From, 0);
    if (relationship.Kind == kRelationshipKindComparedAgainst) compared.insert(relationship.To, 0);
  }
  for (const auto& node : projection.Nodes) {
    if (node.Kind == kNodeKindDrift) {
      if (!derived.contains(node.ID)) {
        out.append(kDiagnosticSeverityWarning, "phase3_drift_without_evidence_cause",
                   base::format("drift %q has no authoritative evidence/derived predecessor", node.Name), node.Proof);
      }
      if (!triggering.contains(node.ID)) {
        out.append(kDiagnosticSeverityWarning, "phase3_drift_without_reflex_response",
                   base::format("drift %q has no authoritative reflex trigger relationship", node.Name), node.Proof);
      }
    } else if (node.Kind == kNodeKindBaseline && !compared.contains(node.ID)) {
      out.append(kDiagnosticSeverityWarning, "phase3_baseline_without_evidence_source",
                 base::format("baseline %q has no authoritative compared-against evidence relationship", node.Name),
                 node.Proof);
    }
  }
}

void auditReflexExecutionClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  IDTable triggers;
  for (const auto& transition : projection.Transitions) {
    for (const auto& trigger : transition.Triggers) triggers.insert(trigger, 0);
  }
  IDTable closing;
  for (const auto& relationship : projection.Relationships) {
    if (relationship.Kind == kRelationshipKindClosesWith) closing.insert(relationship.From, 0);
  }
  for (const auto& node : projection.Nodes) {
    if (node.Kind != kNodeKindReflex || triggers.contains(node.ID)) continue;
    // A decay reflex that closes through the authored decay lifecycle says so in its own words.
    if (closing.contains(node.ID)) {
      out.append(kDiagnosticSeverityWarning, "phase3_decay_reflex_without_execution_transition",
                 base::format("decay reflex %q has authored lifecycle closure but is not attached to an execution "
                              "transition",
                              node.Name),
                 node.Proof);
    } else {
      out.append(kDiagnosticSeverityWarning, "phase3_reflex_without_execution_transition",
                 base::format("reflex %q is projected but is not attached to an execution transition; downstream "
                              "views must not infer movement/scoped/decay behavior",
                              node.Name),
                 node.Proof);
    }
  }
}

void auditTransitionBoundClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  // A copy, so that the warnings added here are not visited.
  const std::vector<Diagnostic> diagnostics = projection.Diagnostics;
  for (const auto& diagnostic : diagnostics) {
    if (diagnostic.Code != "adaptive_execution_transition_bound_unmapped") continue;
    out.append(kDiagnosticSeverityWarning, "phase3_transition_bound_semantic_closure_unavailable",
               diagnostic.Message + "; Phase 4 must not infer a concrete transition mapping", diagnostic.Proof);
  }
}

}  // namespace

base::Status requireProjectionProof(std::string_view elementWord, std::string_view id, std::string_view level,
                                    std::string_view authority, std::string_view sourcePath) {
  if (isBlank(level)) return base::errorf("projection phase-3 acceptance: %s %q has no proof level", elementWord, id);
  if (isBlank(authority)) {
    return base::errorf("projection phase-3 acceptance: %s %q has no semantic authority", elementWord, id);
  }
  if (isBlank(sourcePath)) {
    return base::errorf("projection phase-3 acceptance: %s %q has no proof source path", elementWord, id);
  }
  return base::Ok();
}

base::Status auditProjectionProofLedger(const VornExecutionProjection& projection) {
  auto proofOf = [](std::string_view word, std::string_view id, const Proof& proof) {
    return requireProjectionProof(word, id, proof.Level, proof.Authority, proof.SourcePath);
  };
  for (const auto& node : projection.Nodes) VORN_CHECK(proofOf("node", node.ID, node.Proof));
  for (const auto& relationship : projection.Relationships) {
    if (isBlank(relationship.Class)) {
      return base::errorf("projection phase-3 acceptance: relationship %q has empty relationship class",
                          relationship.ID);
    }
    if (isBlank(relationship.Kind)) {
      return base::errorf("projection phase-3 acceptance: relationship %q has empty relationship kind",
                          relationship.ID);
    }
    VORN_CHECK(proofOf("relationship", relationship.ID, relationship.Proof));
  }
  for (const auto& transition : projection.Transitions) {
    if (isBlank(transition.Kind)) {
      return base::errorf("projection phase-3 acceptance: transition %q has empty transition kind", transition.ID);
    }
    VORN_CHECK(proofOf("transition", transition.ID, transition.Proof));
    for (const auto& bound : transition.Bounds) VORN_CHECK(proofOf("transition-bound", bound.ID, bound.Proof));
  }
  for (const auto& loop : projection.Loops) {
    if (isBlank(loop.Kind)) return base::errorf("projection phase-3 acceptance: loop %q has empty loop kind", loop.ID);
    VORN_CHECK(proofOf("loop", loop.ID, loop.Proof));
  }
  return base::Ok();
}

base::Status AuditPhase3Acceptance(VornExecutionProjection* projection) {
  if (projection == nullptr) return base::Error("projection phase-3 acceptance: projection is nil");
  VORN_CHECK(
      ValidateCrossPerspectiveIntegrity(projection).wrapError("projection phase-3 acceptance: cross-perspective integrity"));
  return auditPhase3AcceptanceOfIntact(*projection);
}

base::Status auditPhase3AcceptanceOfIntact(VornExecutionProjection& projection) {
  std::vector<Diagnostic> kept;
  kept.reserve(projection.Diagnostics.size());
  for (auto& diagnostic : projection.Diagnostics) {
    if (!base::startsWith(diagnostic.Code, kAcceptanceCodePrefix)) kept.push_back(std::move(diagnostic));
  }
  projection.Diagnostics = std::move(kept);

  VORN_CHECK(auditProjectionProofLedger(projection));

  AcceptanceDiagnostics out(projection);
  auditObjectiveSemanticClosure(projection, out);
  auditAdaptiveCausalClosure(projection, out);
  auditReflexExecutionClosure(projection, out);
  auditTransitionBoundClosure(projection, out);
  return base::Ok();
}

}  // namespace vorn::projection
