/*
 * Collects relationship references into per-subject summaries and writes them as two text
 * sections, one for workloads and one for other nodes. Both renderers take two passes: the first
 * resolves endpoints through the index and files the target texts into lists, the second prints
 * those lists. A table per section drives both passes, since its rows tie a relationship kind to a
 * summary list and a printed label. The list lookups compare kinds exactly, so the renderers trim
 * a kind before they ask.
 */
#include <string>

#include "base/text.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {

namespace {

// The value lines of a workload block, in the order they are written.
struct WorkloadRow {
  std::string_view kind;
  // Names the summary member for this kind. The lookup fills the list through it and the printing
  // loop reads it back, so both stay in step.
  RelationshipValues WorkloadRelationshipSummary::*list;
  std::string_view label;
};
// A kind without a row here is not collected. With the "binds" row, a relationship from
// workload:api to a node labelled gpu goes into Binds and is printed as "→ binds to gpu".
constexpr WorkloadRow kWorkloadRows[] = {
    {projection::kRelationshipKindParticipatesIn, &WorkloadRelationshipSummary::Participates, "participates in"},
    {projection::kRelationshipKindClaims, &WorkloadRelationshipSummary::Claims, "claims"},
    {projection::kRelationshipKindPrefers, &WorkloadRelationshipSummary::Prefers, "prefers"},
    {projection::kRelationshipKindAccepts, &WorkloadRelationshipSummary::Accepts, "accepts"},
    {projection::kRelationshipKindBinds, &WorkloadRelationshipSummary::Binds, "binds to"},
    {projection::kRelationshipKindDependsOn, &WorkloadRelationshipSummary::Depends, "depends on"},
    {projection::kRelationshipKindConstrainedBy, &WorkloadRelationshipSummary::Constrained, "is constrained by"},
    {projection::kRelationshipKindProtectedBy, &WorkloadRelationshipSummary::Protected, "is protected by"},
    {projection::kRelationshipKindSharesWith, &WorkloadRelationshipSummary::Shared, "shares execution with"},
    {projection::kRelationshipKindIsolatedFrom, &WorkloadRelationshipSummary::Isolated, "is isolated from"},
    {projection::kRelationshipKindPreserves, &WorkloadRelationshipSummary::Preserves, "preserves"},
    {projection::kRelationshipKindPreservesLineage, &WorkloadRelationshipSummary::PreservesLineage,
     "preserves lineage through"},
    {"requires_readiness", &WorkloadRelationshipSummary::RequiresReady, "requires readiness of"},
};

// The value lines of a protection block, in the order they are written.
struct ProtectionRow {
  std::string_view kind;
  RelationshipValues ProtectionRelationshipSummary::*list;
  std::string_view label;
};
// Claims, prefers, accepts, both preserves kinds and readiness have no row, so such relationships
// from a non-workload node do not show in this section.
constexpr ProtectionRow kProtectionRows[] = {
    {projection::kRelationshipKindParticipatesIn, &ProtectionRelationshipSummary::Participates, "participates in"},
    {projection::kRelationshipKindBinds, &ProtectionRelationshipSummary::Binds, "binds to"},
    {projection::kRelationshipKindDependsOn, &ProtectionRelationshipSummary::Depends, "depends on"},
    {projection::kRelationshipKindConstrainedBy, &ProtectionRelationshipSummary::Constrained, "is constrained by"},
    {projection::kRelationshipKindProtectedBy, &ProtectionRelationshipSummary::Protected, "is protected by"},
    {projection::kRelationshipKindSharesWith, &ProtectionRelationshipSummary::Shared, "shares execution with"},
    {projection::kRelationshipKindIsolatedFrom, &ProtectionRelationshipSummary::Isolated, "is isolated from"},
};

// The leading newline leaves a blank line above the subject, because the text before it has
// already ended its own line.
void writeSubjectLine(std::string& out, std::string_view subject) {
  out.append("\n  ");
  appendSafeText(out, subject);
  out.push_back('\n');
}

}  // namespace

// Returns null for a kind outside the table, so callers have to check. The match is case-sensitive
// and does no trimming: "Binds" finds nothing. The pointer leads into the given summary and must
// not outlive it.
RelationshipValues* workloadRelationshipList(WorkloadRelationshipSummary& summary, std::string_view kind) {
  for (const WorkloadRow& row : kWorkloadRows) {
    if (row.kind == kind) return &(summary.*row.list);
  }
  return nullptr;
}

// Answers from the kind alone, so the renderer can reject a relationship before it creates a
// summary for the subject.
bool isProtectionRelationshipKind(std::string_view kind) {
  for (const ProtectionRow& row : kProtectionRows) {
    if (row.kind == kind) return true;
  }
  return false;
}

// Reads the same rows as isProtectionRelationshipKind, so the result is non-null exactly for the
// kinds accepted there.
RelationshipValues* protectionRelationshipList(ProtectionRelationshipSummary& summary, std::string_view kind) {
  for (const ProtectionRow& row : kProtectionRows) {
    if (row.kind == kind) return &(summary.*row.list);
  }
  return nullptr;
}

// Returns whether the section was written. It needs at least one relationship from a known
// workload to a target with a non-empty text.
bool renderWorkloadExecutionRelationships(std::string& out, const RelationshipReferences& references,
                                          const RelationshipEndpointIndex& index) {
  RelationshipSubjects<WorkloadRelationshipSummary> subjects;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    const CanonicalStructure& structure = *reference->Structure();
    const std::string from(base::trimSpace(structure.FromCanonicalID));
    auto endpoint = index.find(from);
    if (endpoint == index.end() || endpoint->second.Kind != projection::kNodeKindWorkload) continue;
    const std::string target = relationshipEndpointText(structure.ToCanonicalID, index);
    // Tested before findOrCreate, so a workload whose targets are all unknown gets no block.
    if (target.empty()) continue;
    // The subject is created before its kind is looked up. A workload with nothing but an unlisted
    // kind still gets its subject line, with no value lines below it.
    WorkloadRelationshipSummary& summary = subjects.findOrCreate(from, relationshipEndpointText(from, index));
    const std::string_view kind = base::trimSpace(structure.Kind);
    RelationshipValues* list = workloadRelationshipList(summary, kind);
    if (list == nullptr) continue;
    // A workload's claim on itself says nothing a reader does not already see in the subject.
    if (kind == projection::kRelationshipKindClaims && base::equalFold(target, base::trimSpace(summary.Subject)))
      continue;
    // Equal texts merge even when they come from different nodes: targets labelled q, p, p and P
    // become "q · p · P".
    appendUniqueRelationshipValue(*list, target);
  }
  // Leaves before the heading is written, so out is unchanged when the result is false.
  if (subjects.Order.empty()) return false;

  writeRelationshipNarrativeHeading(
      out, "WORKLOAD EXECUTION RELATIONSHIPS",
      "Workload execution remains inside Vorn life. Each workload participates through the binding, protection, "
      "dependency, continuity, and realization relationships it actually carries.");
  for (const WorkloadRelationshipSummary& summary : subjects.Order) {
    // A workload with an empty label is collected above but gets no block.
    if (summary.Subject.empty()) continue;
    writeSubjectLine(out, summary.Subject);
    // A row whose list stayed empty adds no line, so the whole table can be passed through for
    // each subject.
    for (const WorkloadRow& row : kWorkloadRows) writeRelationshipValuesLine(out, row.label, (summary.*row.list).Values);
  }
  out.append(
      "\n"
      "  Workload execution participates in realization through binding,\n"
      "  protection, reclaim posture, fabric requirements, dependencies, and\n"
      "  continuity relationships.\n");
  return true;
}

// Unlike the workload section, this one is written even without subjects, so its result is true on
// every path.
bool renderProtectionRelationships(std::string& out, const RelationshipReferences& references,
                                   const RelationshipEndpointIndex& index) {
  RelationshipSubjects<ProtectionRelationshipSummary> subjects;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    const CanonicalStructure& structure = *reference->Structure();
    const std::string_view kind = base::trimSpace(structure.Kind);
    // Must come before findOrCreate: a node with just a "prefers" relationship would otherwise
    // count as a subject and suppress the fallback text.
    if (!isProtectionRelationshipKind(kind)) continue;
    const std::string from(base::trimSpace(structure.FromCanonicalID));
    auto endpoint = index.find(from);
    if (endpoint == index.end() || endpoint->second.Kind == projection::kNodeKindWorkload) continue;
    const std::string subject = relationshipEndpointText(from, index);
    const std::string target = relationshipEndpointText(structure.ToCanonicalID, index);
    if (subject.empty() || target.empty()) continue;
    // Subjects are told apart by canonical ID, not by label. Nodes policy:p and policy:p2, both
    // labelled p, keep separate blocks.
    ProtectionRelationshipSummary& summary = subjects.findOrCreate(from, subject);
    // The dereference relies on the kind check at the top of the loop, which reads the same table
    // as this lookup.
    appendUniqueRelationshipValue(*protectionRelationshipList(summary, kind), target);
  }

  writeRelationshipNarrativeHeading(
      out, "PROTECTION + REALIZATION BOUNDS",
      "Execution may change realization, but realization remains shaped by authored binding, protection, sharing, "
      "isolation, dependency, locality, and continuity relationships.");
  // The fallback stands in for the subject blocks, between the same heading and closing text.
  if (subjects.Order.empty()) {
    out.append(
        "\n"
        "  No additional non-workload realization relationships are carried by\n"
        "  this traversal beyond those already attached directly to workloads.\n");
  } else {
    for (const ProtectionRelationshipSummary& summary : subjects.Order) {
      writeSubjectLine(out, summary.Subject);
      for (const ProtectionRow& row : kProtectionRows) {
        writeRelationshipValuesLine(out, row.label, (summary.*row.list).Values);
      }
    }
  }
  out.append(
      "\n"
      "  These realization relationships are continuously evaluated through\n"
      "  execution evidence, healthy baselines, and named drift.\n");
  return true;
}

}  // namespace vorn::presentation
