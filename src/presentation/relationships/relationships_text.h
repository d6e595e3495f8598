#ifndef VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEXT_H_
#define VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEXT_H_

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/relationships/relationship_phrases.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of the relationships perspective. The rich terminal and the relationships
// drawing read it back, so headings, indents, glyphs and key phrases are written exactly. Every
// section writer appends to the text being built, decides by itself whether it writes, and never
// fails; lists follow model order and keep the first occurrence.

/// The relationships perspective as plain text; fails only for a missing input or model or a
/// render kind other than relationships.
base::Result<std::string> RenderRelationshipsText(const RenderInput* input);
/// RenderRelationshipsText of an input the caller holds.
base::Result<std::string> RenderRelationshipsText(const RenderInput& input);

/// The model's node references by trimmed identifier, the first reference of each winning.
RelationshipEndpointIndex relationshipNodeIndex(const Model& model);
/// The model's relationship references with a structure, unique by trimmed identifier.
RelationshipReferences relationshipReferences(const Model& model);

/// The relationship lists of one workload subject, one per relation kind.
struct WorkloadRelationshipSummary {
  std::string Subject;
  RelationshipValues Participates;
  RelationshipValues Claims;
  RelationshipValues Prefers;
  RelationshipValues Accepts;
  RelationshipValues Binds;
  RelationshipValues Depends;
  RelationshipValues Constrained;
  RelationshipValues Protected;
  RelationshipValues Shared;
  RelationshipValues Isolated;
  RelationshipValues Preserves;
  RelationshipValues PreservesLineage;
  RelationshipValues RequiresReady;
};

/// The relationship lists of one subject that is not a workload.
struct ProtectionRelationshipSummary {
  std::string Subject;
  RelationshipValues Participates;
  RelationshipValues Depends;
  RelationshipValues Constrained;
  RelationshipValues Protected;
  RelationshipValues Shared;
  RelationshipValues Isolated;
  RelationshipValues Binds;
};

/// The list of a workload summary that a trimmed relationship kind fills; null for other kinds.
RelationshipValues* workloadRelationshipList(WorkloadRelationshipSummary& summary, std::string_view kind);
/// Whether a trimmed relationship kind is one of the seven that bound a subject that is not a workload.
bool isProtectionRelationshipKind(std::string_view kind);
/// The list of a protection summary that a trimmed relationship kind fills; null for other kinds.
RelationshipValues* protectionRelationshipList(ProtectionRelationshipSummary& summary, std::string_view kind);

/// Subjects kept in first-seen order with an index by trimmed From identifier.
template <typename Summary>
struct RelationshipSubjects {
  std::vector<Summary> Order;
  std::unordered_map<std::string, size_t> ByID;

  /// The subject of `id`, created with `subject` when it is new.
  Summary& findOrCreate(const std::string& id, const std::string& subject) {
    auto [it, inserted] = ByID.emplace(id, Order.size());
    if (inserted) {
      Order.emplace_back();
      Order.back().Subject = subject;
    }
    return Order[it->second];
  }
};

/// RELATIONSHIPS AT A GLANCE: the tree of workload and resource subjects under the living Vorn;
/// nothing when no subject qualifies.
bool renderRelationshipContinuityOverview(std::string& out, const Model& model,
                                          const RelationshipReferences& references,
                                          const RelationshipEndpointIndex& index);

/// WORKLOAD EXECUTION RELATIONSHIPS: each workload with its targets by relation; nothing
/// without a workload subject.
bool renderWorkloadExecutionRelationships(std::string& out, const RelationshipReferences& references,
                                          const RelationshipEndpointIndex& index);
/// PROTECTION + REALIZATION BOUNDS: each subject that is not a workload with its bounds; always written.
bool renderProtectionRelationships(std::string& out, const RelationshipReferences& references,
                                   const RelationshipEndpointIndex& index);

/// EXECUTION AWARENESS RELATIONSHIPS: the evidence compared with healthy baselines and the
/// named drifts by group; nothing without either.
bool renderAwarenessRelationships(std::string& out, const RelationshipReferences& references,
                                  const RelationshipEndpointIndex& index);
/// AUTONOMOUS RESPONSE RELATIONSHIPS: each reflex with its triggers and the surfaces it acts on;
/// nothing without a reflex.
bool renderAutonomousResponseRelationships(std::string& out, const RelationshipReferences& references,
                                           const RelationshipEndpointIndex& index);

/// The drift group of a drift name, matched exactly after trimming; unknown names are GPU execution drift.
std::string_view relationshipDriftGroup(std::string_view driftName);
/// The seven drift groups in display order.
const std::array<std::string_view, 7>& relationshipDriftGroups();

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIPS_TEXT_H_
