/*
 * Renders the relationships of a model as one plain-text string. RenderRelationshipsText checks
 * its input, then walks the model's stages twice, once for an index of node references by
 * identifier and once for an ordered list of relationship references. It passes both to the
 * section writers, which append to the same string, so the order of the calls is the order of the
 * sections. The tree section first groups relationships by their From node and then prints the
 * groups through tables that pair a list with its label. The relationship list holds pointers into
 * the model, so the model must stay alive and unchanged during a render.
 */
#include "presentation/relationships/relationships_text.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// Ends without a blank line, because what follows brings its own: the note for a model without
// relationships starts with a newline, and so does the connector before a section.
constexpr std::string_view kConnectedExecution =
    "CONNECTED EXECUTION\n"
    "  Execution is continuous; relationships describe how living execution\n"
    "  holds itself together, not static topology.\n"
    "\n"
    "  This lens enters the authored relationships through which workload\n"
    "  execution, realization, policy, evidence, continuity, and proof remain\n"
    "  connected as the Vorn changes underneath them.\n"
    "\n"
    "  Identity is not deployment metadata; it anchors policy, reflex behavior,\n"
    "  evidence, and continuity as realization changes.\n"
    "\n"
    "  Workload relationships remain inside Vorn life; they do not form an\n"
    "  independent subsystem.\n";

// The leading newline makes the blank line between this paragraph and the section above it.
constexpr std::string_view kClosingParagraph =
    "\n"
    "  These relationships do not describe infrastructure around the Vorn.\n"
    "  They describe how this Vorn's execution remains connected while its\n"
    "  realization, evidence, and lifecycle continue to change.\n";

// The tree's value lines, in the order a subject block writes them, each with its label.
struct GlanceWorkloadRow {
  // A pointer to member, so one loop can read the same list from whichever summary it is given.
  RelationshipValues WorkloadRelationshipSummary::*list;
  std::string_view label;
};
// Row order is output order, whatever order the model lists its relationships in. Participates and
// Claims have no row, so a workload that has nothing else gets a subject line with no values under
// it.
constexpr GlanceWorkloadRow kGlanceWorkloadRows[] = {
    {&WorkloadRelationshipSummary::Binds, "binding: "},
    {&WorkloadRelationshipSummary::Prefers, "prefers: "},
    {&WorkloadRelationshipSummary::Accepts, "accepts: "},
    {&WorkloadRelationshipSummary::Depends, "depends on: "},
    {&WorkloadRelationshipSummary::Protected, "protected by: "},
    {&WorkloadRelationshipSummary::Constrained, "constrained by: "},
    {&WorkloadRelationshipSummary::Shared, "shares with: "},
    {&WorkloadRelationshipSummary::Isolated, "isolated from: "},
    {&WorkloadRelationshipSummary::Preserves, "preserves: "},
    {&WorkloadRelationshipSummary::PreservesLineage, "lineage: "},
    {&WorkloadRelationshipSummary::RequiresReady, "readiness: "},
};

struct GlanceResourceRow {
  RelationshipValues ProtectionRelationshipSummary::*list;
  std::string_view label;
};
// Here all seven lists of the summary have a row, so a resource subject shows every value it
// collected.
constexpr GlanceResourceRow kGlanceResourceRows[] = {
    {&ProtectionRelationshipSummary::Participates, "participates in: "},
    {&ProtectionRelationshipSummary::Binds, "binds to: "},
    {&ProtectionRelationshipSummary::Depends, "depends on: "},
    {&ProtectionRelationshipSummary::Constrained, "constrained by: "},
    {&ProtectionRelationshipSummary::Protected, "protected by: "},
    {&ProtectionRelationshipSummary::Shared, "shares with: "},
    {&ProtectionRelationshipSummary::Isolated, "isolated from: "},
};

constexpr std::string_view kTreeRail = "      │";

// One value line of the tree: the rail, five spaces and the label; continued values stand under
// the first one with the rail running on.
void writeGlanceValues(std::string& out, std::string_view label, const RelationshipValues& values) {
  // An empty list leaves out its label too.
  if (values.empty()) return;
  std::string prefix(kTreeRail);
  prefix.append("     ");
  prefix.append(label);
  std::string continuation(kTreeRail);
  // The indent is measured in characters and covers the five spaces and the label. For "depends
  // on: " that is 5 + 12 = 17 spaces after the rail, which puts continued values under the first
  // one.
  continuation.append(base::runeCount(prefix) - base::runeCount(kTreeRail), ' ');
  writeRelationshipWrappedValues(out, prefix, continuation, values.Values, kRelationshipWrapWidth);
}

// The bare rail line separates a subject from whatever stands above it. The subject is model text,
// so it goes through appendSafeText and a newline in it cannot break the tree.
void writeGlanceSubject(std::string& out, std::string_view subject) {
  out.append(kTreeRail).append("\n");
  out.append(kTreeRail).append("   ");
  appendSafeText(out, subject);
  out.push_back('\n');
}

}  // namespace

RelationshipEndpointIndex relationshipNodeIndex(const Model& model) {
  RelationshipEndpointIndex index;
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      // The stored kind comes from the structure, not from the reference itself, so a node without
      // a structure has nothing to be sorted by.
      if (base::trimSpace(reference.Kind()) != kReferenceKindNode || !reference.Structure().has_value()) continue;
      const std::string id(base::trimSpace(reference.CanonicalID()));
      // A node skipped above has not claimed its identifier, so a later one with a structure can
      // still enter under it.
      if (id.empty() || index.count(id) != 0) continue;
      index.emplace(id, RelationshipEndpoint{id, std::string(base::trimSpace(reference.Label())),
                                             std::string(base::trimSpace(reference.Structure()->Kind))});
    }
  }
  return index;
}

// Returns addresses of elements inside the stages' vectors. Adding to or replacing those vectors
// afterwards can leave the pointers dangling.
RelationshipReferences relationshipReferences(const Model& model) {
  RelationshipReferences references;
  std::unordered_set<std::string> taken;
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) {
      if (base::trimSpace(reference.Kind()) != kReferenceKindRelationship || !reference.Structure().has_value()) {
        continue;
      }
      const std::string id(base::trimSpace(reference.CanonicalID()));
      // One set serves all stages, so a repeat in a later stage is dropped as well. Blank
      // identifiers are dropped rather than merged into one.
      if (id.empty() || !taken.insert(id).second) continue;
      references.push_back(&reference);
    }
  }
  return references;
}

// Collects first and writes second: nothing is appended until a subject is known to exist, so a
// false return leaves the text untouched.
bool renderRelationshipContinuityOverview(std::string& out, const Model& model,
                                          const RelationshipReferences& references,
                                          const RelationshipEndpointIndex& index) {
  RelationshipSubjects<WorkloadRelationshipSummary> workloads;
  RelationshipSubjects<ProtectionRelationshipSummary> resources;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    const CanonicalStructure& structure = *reference->Structure();
    const std::string_view kind = base::trimSpace(structure.Kind);
    const std::string from(base::trimSpace(structure.FromCanonicalID));
    auto endpoint = index.find(from);
    if (endpoint == index.end()) continue;
    const std::string target = relationshipEndpointText(structure.ToCanonicalID, index);
    // Tested before a subject is created, so a workload whose targets all lack text does not
    // appear in the tree.
    if (target.empty()) continue;
    if (endpoint->second.Kind == projection::kNodeKindWorkload) {
      // The subject is created before the kind is looked up, so a workload appears even when its
      // kind fills no list. The reference must not be kept past this step, since the next new
      // subject can move the vector.
      WorkloadRelationshipSummary& summary = workloads.findOrCreate(from, relationshipEndpointText(from, index));
      if (RelationshipValues* list = workloadRelationshipList(summary, kind)) {
        appendUniqueRelationshipValue(*list, target);
      }
    } else if (endpoint->second.Kind == projection::kNodeKindResource) {
      // Unlike for workloads, the kind is tested first: a resource that has just "prefers" gets no
      // subject. The dereference below relies on both functions accepting the same kinds.
      if (!isProtectionRelationshipKind(kind)) continue;
      ProtectionRelationshipSummary& summary = resources.findOrCreate(from, relationshipEndpointText(from, index));
      appendUniqueRelationshipValue(*protectionRelationshipList(summary, kind), target);
    }
  }
  if (workloads.Order.empty() && resources.Order.empty()) return false;

  out.append(kRelationshipSectionConnector);
  out.append("RELATIONSHIPS AT A GLANCE\n\n");
  out.append("  LIVING VORN EXECUTION\n");
  // Without a label the arrow goes too, and the rail runs straight to the first branch.
  if (const std::string_view label = base::trimSpace(model.Vorn.Label); !label.empty()) {
    out.append("      │\n      ▼\n  ");
    appendSafeText(out, label);
    out.push_back('\n');
  }
  if (!workloads.Order.empty()) {
    out.append(
        "      │\n"
        "      ├── WORKLOAD RELATIONSHIPS\n"
        "      │   workload life remains inside Vorn life\n");
    for (const WorkloadRelationshipSummary& summary : workloads.Order) {
      if (base::trimSpace(summary.Subject).empty()) continue;
      writeGlanceSubject(out, summary.Subject);
      for (const GlanceWorkloadRow& row : kGlanceWorkloadRows) writeGlanceValues(out, row.label, summary.*row.list);
    }
  }
  if (!resources.Order.empty()) {
    out.append(
        "      │\n"
        "      ├── REALIZATION RELATIONSHIPS\n");
    for (const ProtectionRelationshipSummary& summary : resources.Order) {
      if (base::trimSpace(summary.Subject).empty()) continue;
      writeGlanceSubject(out, summary.Subject);
      for (const GlanceResourceRow& row : kGlanceResourceRows) writeGlanceValues(out, row.label, summary.*row.list);
    }
  }
  // This fixed tail holds the closing corner, so the branches above can use the open one whether
  // one or both are written.
  out.append(
      "      │\n"
      "      ├── POLICY-BOUNDED CHANGE\n"
      "      │     Reflex behavior drives authored execution response\n"
      "      │     policy and protection relationships bound permitted change\n"
      "      │     realization may change without redefining execution\n"
      "      │\n"
      "      └── CONTINUITY RELATIONSHIPS\n"
      "            identity, lineage, readiness, protection, and closure\n"
      "            remain attached where canonical relationships carry them\n"
      "                       │\n"
      "                       ▼\n"
      "             SAME AUTHORED EXECUTION\n");
  return true;
}

base::Result<std::string> RenderRelationshipsText(const RenderInput* input) {
  // Both pointers are tested before the kind, so a missing model is reported even when the kind is
  // wrong as well.
  if (input == nullptr) return base::Error("presentation relationships render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation relationships render: model is nil");
  if (input->Kind != RenderKind::Relationships) {
    return base::errorf("presentation relationships render: render kind %q is not relationships",
                        renderKindName(input->Kind));
  }

  const Model& model = *input->Model;
  const RelationshipEndpointIndex index = relationshipNodeIndex(model);
  const RelationshipReferences references = relationshipReferences(model);

  std::string text;
  text.reserve(16384);
  text.append("VORN LIFE · RELATIONSHIPS\n");
  if (const std::string_view label = base::trimSpace(model.Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }
  text.push_back('\n');
  text.append(kConnectedExecution);

  // Returns before the closing paragraph, which speaks of relationships the text would not have
  // shown.
  if (references.empty()) {
    text.append("\n  No authoritative execution relationships were selected by this traversal.\n");
    return text;
  }

  // The result is not needed here: a tree that is left out adds nothing, and the next section
  // still follows correctly.
  renderRelationshipContinuityOverview(text, model, references, index);
  renderWorkloadExecutionRelationships(text, references, index);
  renderProtectionRelationships(text, references, index);
  renderAwarenessRelationships(text, references, index);
  renderAutonomousResponseRelationships(text, references, index);
  // The last two sections share one writer and differ in heading, introduction and the predicate
  // that picks their kinds.
  renderRelationshipNarrativeGroup(
      text, "CONTINUITY + LIFE RELATIONSHIPS",
      "Execution relationships preserve readiness, lineage, closure, supersession, and recovery consequences as "
      "realization changes.",
      references, index, isContinuityLifeRelationshipKind);
  renderRelationshipNarrativeGroup(
      text, "EXECUTION PROOF RELATIONSHIPS",
      "Proof relationships show how authored execution meaning is carried, materialized, and proven without "
      "turning presentation into another execution authority.",
      references, index, isExecutionProofRelationshipKind);
  text.append(kClosingParagraph);
  return text;
}

base::Result<std::string> RenderRelationshipsText(const RenderInput& input) { return RenderRelationshipsText(&input); }

}  // namespace vorn::presentation
