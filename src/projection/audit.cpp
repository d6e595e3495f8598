/*
 * Audits a projection in two degrees. A missing proof field, class or kind is an error and ends
 * the audit, while a gap in meaning, such as a drift nothing triggers on, is only appended to the
 * projection's diagnostics. The public entry checks integrity first and then calls the part that
 * relies on it. That part removes the findings of an earlier audit, checks the proofs, and runs
 * four walks that share one AcceptanceDiagnostics to keep findings unique, so auditing twice does
 * not pile them up.
 */
#include "projection/audit.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/integrity.h"

namespace vorn::projection {

namespace {

// Marks the diagnostics that belong to this audit. Every code appended here starts with it, and a
// later audit removes its old findings by it; a new code without the prefix would outlive the
// condition it reports.
constexpr std::string_view kAcceptanceCodePrefix = "phase3_";

bool isBlank(std::string_view s) { return base::trimSpace(s).empty(); }

/// The audit's diagnostics, appended once per code and message.
class AcceptanceDiagnostics {
 public:
  // Starts from the diagnostics already present, so a finding equal to one of them is not added
  // again. The projection is held by reference and must outlive this object.
  explicit AcceptanceDiagnostics(VornExecutionProjection& projection) : projection_(projection) {
    for (const auto& diagnostic : projection.Diagnostics) seen_.insert(identity(diagnostic.Code, diagnostic.Message));
  }

  // Severity and proof are not part of the identity: for the same code and message the first one
  // stays, with its own proof. An empty code is ignored.
  void append(std::string_view severity, std::string_view code, std::string message, const Proof& proof) {
    if (code.empty()) return;
    if (!seen_.insert(identity(code, message)).second) return;
    projection_.Diagnostics.push_back(Diagnostic{std::string(severity), std::string(code), std::move(message), proof});
  }

 private:
  static std::string identity(std::string_view code, std::string_view message) {
    std::string key;
    key.reserve(code.size() + 1 + message.size());
    // The zero byte keeps the two parts apart; without it the code "ab" with message "c" and the
    // code "a" with message "bc" would share a key.
    key.append(code).push_back('\0');
    key.append(message);
    return key;
  }

  VornExecutionProjection& projection_;
  std::unordered_set<std::string> seen_;
};

// The closure walks find elements by id, through per-node marks; they append only to the
// diagnostics. The audit runs on a graph whose integrity holds, so node identifiers are distinct
// and an end's id names the one node its text names.

void auditObjectiveSemanticClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  // The reference stays valid during the walk, because only the diagnostics grow.
  const std::vector<Node>& nodes = projection.Nodes;
  // kOther is a node that is no objective; an objective starts as kOpen and turns kClosed at its
  // first fitting relationship.
  enum : uint8_t { kOther, kOpen, kClosed };
  std::vector<uint8_t> objectives(nodes.size(), kOther);
  bool any = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].Kind != kNodeKindObjective) continue;
    objectives[i] = kOpen;
    any = true;
  }
  // Without objectives there is nothing to close, so the relationships need not be walked.
  if (!any) return;
  // An id serves as an index into the nodes, so kNoElement has to be ruled out before the lookup.
  auto isNonVornNode = [&](ElementID id) { return id != kNoElement && nodes[id].Kind != kNodeKindVorn; };
  // An objective is closed when some relationship joins it to a node other than the Vorn's.
  for (const auto& relationship : projection.Relationships) {
    const ElementID from = projectionFromID(projection, relationship);
    const ElementID to = projectionToID(projection, relationship);
    // Both ends are tested, since an objective may stand on either side. A relationship between
    // two objectives closes both, as neither is a Vorn node.
    if (from != kNoElement && objectives[from] != kOther && isNonVornNode(to)) objectives[from] = kClosed;
    if (to != kNoElement && objectives[to] != kOther && isNonVornNode(from)) objectives[to] = kClosed;
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (objectives[i] != kOpen) continue;
    out.append(kDiagnosticSeverityInfo, "phase3_objective_semantic_closure_unavailable",
               base::format("objective %q is preserved by the Vorn, but no authoritative objective-to-workload or "
                            "objective-to-evidence relationship is projected; downstream views must not infer one "
                            "from reachability",
                            nodes[i].Name),
               nodes[i].Proof);
  }
}

void auditAdaptiveCausalClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  // Separate bits, so one node can hold several marks: a drift that is both derived and triggering
  // has 1 | 2 = 3 and draws no warning.
  enum : uint8_t { kDerived = 1, kTriggering = 2, kCompared = 4 };
  std::vector<uint8_t> marks(projection.Nodes.size(), 0);
  auto mark = [&marks](ElementID id, uint8_t bit) {
    if (id != kNoElement) marks[id] |= bit;
  };
  for (const auto& relationship : projection.Relationships) {
    // Direction matters: a drift is derived when one of these two kinds points at it, but it
    // triggers when it is the starting end of a trigger relationship.
    if (relationship.Kind == kRelationshipKindDerives || relationship.Kind == kRelationshipKindIndicatesDrift) {
      mark(projectionToID(projection, relationship), kDerived);
    }
    if (relationship.Kind == kRelationshipKindTriggers) mark(projectionFromID(projection, relationship), kTriggering);
    if (relationship.Kind == kRelationshipKindComparedAgainst) {
      mark(projectionToID(projection, relationship), kCompared);
    }
  }
  for (size_t i = 0; i < projection.Nodes.size(); ++i) {
    const Node& node = projection.Nodes[i];
    // A drift can draw both warnings, since a missing cause and a missing response are independent
    // gaps. A baseline needs only an incoming comparison.
    if (node.Kind == kNodeKindDrift) {
      if ((marks[i] & kDerived) == 0) {
        out.append(kDiagnosticSeverityWarning, "phase3_drift_without_evidence_cause",
                   base::format("drift %q has no authoritative evidence/derived predecessor", node.Name), node.Proof);
      }
      if ((marks[i] & kTriggering) == 0) {
        out.append(kDiagnosticSeverityWarning, "phase3_drift_without_reflex_response",
                   base::format("drift %q has no authoritative reflex trigger relationship", node.Name), node.Proof);
      }
    } else if (node.Kind == kNodeKindBaseline && (marks[i] & kCompared) == 0) {
      out.append(kDiagnosticSeverityWarning, "phase3_baseline_without_evidence_source",
                 base::format("baseline %q has no authoritative compared-against evidence relationship", node.Name),
                 node.Proof);
    }
  }
}

void auditReflexExecutionClosure(VornExecutionProjection& projection, AcceptanceDiagnostics& out) {
  enum : uint8_t { kTriggered = 1, kClosing = 2 };
  std::vector<uint8_t> marks(projection.Nodes.size(), 0);
  for (const auto& transition : projection.Transitions) {
    for (const auto& trigger : transition.Triggers) {
      const Node* node = projectionNodeByID(projection, trigger);
      // The position of the node is its distance from the start of the array, which is also the
      // index of its mark. A trigger that names no node is passed over.
      if (node != nullptr) marks[static_cast<size_t>(node - projection.Nodes.data())] |= kTriggered;
    }
  }
  for (const auto& relationship : projection.Relationships) {
    if (relationship.Kind != kRelationshipKindClosesWith) continue;
    const ElementID from = projectionFromID(projection, relationship);
    if (from != kNoElement) marks[from] |= kClosing;
  }
  for (size_t i = 0; i < projection.Nodes.size(); ++i) {
    const Node& node = projection.Nodes[i];
    // One trigger in any transition is enough. The closing mark is looked at only for reflexes
    // without one, and there it picks the wording, not whether to warn.
    if (node.Kind != kNodeKindReflex || (marks[i] & kTriggered) != 0) continue;
    // A decay reflex that closes through the authored decay lifecycle says so in its own words.
    if ((marks[i] & kClosing) != 0) {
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
    // The new message repeats the original with a suffix and takes over its proof, so each
    // unmapped bound leads back to the same source.
    out.append(kDiagnosticSeverityWarning, "phase3_transition_bound_semantic_closure_unavailable",
               diagnostic.Message + "; Phase 4 must not infer a concrete transition mapping", diagnostic.Proof);
  }
}

}  // namespace

// Fields are tested in the order level, authority, source path, and the first one missing is
// reported. A field of white space alone counts as missing. The element word and id serve only to
// name the element in the error.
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

// Stops at the first gap, in the order nodes, relationships, transitions with their bounds, loops.
// It changes nothing, so a failure leaves the projection as it was on entry here.
base::Status auditProjectionProofLedger(const VornExecutionProjection& projection) {
  auto proofOf = [](std::string_view word, std::string_view id, const Proof& proof) {
    return requireProjectionProof(word, id, proof.Level, proof.Authority, proof.SourcePath);
  };
  for (const auto& node : projection.Nodes) VORN_CHECK(proofOf("node", node.ID, node.Proof));
  for (const auto& relationship : projection.Relationships) {
    // Class and kind are tested before the proof, so a relationship lacking several of them is
    // reported for its class first.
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
    // Bounds carry proofs of their own; the proof of the transition does not stand in for them.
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
  // Reached only once integrity holds, because the walks use element ids as indexes without
  // testing their range.
  return auditPhase3AcceptanceOfIntact(*projection);
}

// For callers that have already established integrity; it is not checked again here.
base::Status auditPhase3AcceptanceOfIntact(VornExecutionProjection& projection) {
  std::vector<Diagnostic> kept;
  kept.reserve(projection.Diagnostics.size());
  for (auto& diagnostic : projection.Diagnostics) {
    // Diagnostics from other sources keep their order. Old findings of this audit go first, so one
    // whose cause has since been resolved does not linger.
    if (!base::startsWith(diagnostic.Code, kAcceptanceCodePrefix)) kept.push_back(std::move(diagnostic));
  }
  projection.Diagnostics = std::move(kept);

  // A failure here returns after the old findings were removed and before new ones are added, so
  // the projection then holds none from this audit.
  VORN_CHECK(auditProjectionProofLedger(projection));

  // Built only after the filtered list is back in place, since it takes its known identities from
  // that list; built earlier, it would hold back findings that were just removed and still apply.
  AcceptanceDiagnostics out(projection);
  // The order of the walks is the order in which their findings appear in the diagnostics.
  auditObjectiveSemanticClosure(projection, out);
  auditAdaptiveCausalClosure(projection, out);
  auditReflexExecutionClosure(projection, out);
  auditTransitionBoundClosure(projection, out);
  return base::Ok();
}

}  // namespace vorn::projection
