/*
 * Appends two sections of the relationship text, one on evidence and named drift, the other on
 * reflexes with their triggers and targets. Both work in two steps: a pass over the references
 * resolves endpoints to labels and gathers them into entries in first-seen order, with a map from
 * key to vector position, and then the entries are printed. The output is touched only once the
 * pass has found something, so a false result means nothing was appended. Drift entries are also
 * sorted into fixed groups by a name table.
 */
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"
#include "presentation/relationships/relationships_text.h"

namespace vorn::presentation {

namespace {

// The order here is the order in which groups are printed, and the positions are the numbers used
// in kDriftRows. Moving or inserting a name means renumbering the rows and the default.
constexpr std::array<std::string_view, 7> kDriftGroups = {
    "Quality drift",
    "GPU execution drift",
    "Economics drift",
    "Fabric drift",
    "Evidence + adaptation drift",
    "Continuity + readiness drift",
    "Stability",
};
constexpr size_t kDefaultDriftGroup = 1;  // GPU execution drift takes every name no row lists

struct DriftRow {
  std::string_view name;
  // Indexes kDriftGroups without a range check, so it must stay below 7.
  size_t group;
};
// Rows of group 1 give the same answer as the default, so they make a difference only if the
// default changes.
constexpr DriftRow kDriftRows[] = {
    {"embedding_quality_drift", 0},
    {"inference_quality_drift", 0},
    {"gpu_pressure", 1},
    {"fairness_drift", 1},
    {"gpu_abuse_detected", 1},
    {"gpu_overcommit_risk", 1},
    {"gpu_reclaim_required", 1},
    {"gpu_admission_pressure", 1},
    {"economical_profile_available", 1},
    {"performance_profile_available", 1},
    {"accelerator_roi_drift", 2},
    {"economical_rebind_verified", 2},
    {"gpu_binding_economically_inefficient", 2},
    {"roce_congestion", 3},
    {"unresolved_drift", 4},
    {"adaptation_oscillation", 4},
    {"adaptation_outcome_failed", 4},
    {"adaptation_evidence_degraded", 4},
    {"realization_not_ready", 5},
    {"stability_restored", 6},
};

// Trims the name, then takes the first row that matches exactly, case included. " roce_congestion
// " gives 3, while "Roce_Congestion" matches no row and gives 1.
size_t driftGroupIndex(std::string_view driftName) {
  const std::string_view name = base::trimSpace(driftName);
  for (const DriftRow& row : kDriftRows) {
    if (row.name == name) return row.group;
  }
  return kDefaultDriftGroup;
}

// One named drift with the evidence it derives from.
struct DriftEntry {
  // Holds the label, not the identifier, and is also what selects the group.
  std::string Name;
  RelationshipValues Sources;
};

// One reflex with what triggers it and what it acts on.
struct ReflexRelationshipSummary {
  // The label to print. The identifier that tells reflexes apart lives only as the map key.
  std::string Reflex;
  RelationshipValues Triggers;
  RelationshipValues ActsOn;
};

}  // namespace

// The view points at a string literal, so callers may keep it.
std::string_view relationshipDriftGroup(std::string_view driftName) { return kDriftGroups[driftGroupIndex(driftName)]; }

const std::array<std::string_view, 7>& relationshipDriftGroups() { return kDriftGroups; }

bool renderAwarenessRelationships(std::string& out, const RelationshipReferences& references,
                                  const RelationshipEndpointIndex& index) {
  RelationshipValues facts;
  std::vector<DriftEntry> drifts;
  // Drifts are told apart by label: two drift nodes of one name share an entry.
  std::unordered_map<std::string, size_t> driftByLabel;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    const CanonicalStructure& structure = *reference->Structure();
    // The kind is trimmed but its case is kept, so " derives" counts and "Derives" does not.
    const std::string_view kind = base::trimSpace(structure.Kind);
    if (kind == projection::kRelationshipKindDerives) {
      const std::string source = relationshipEndpointText(structure.FromCanonicalID, index);
      const std::string drift = relationshipEndpointText(structure.ToCanonicalID, index);
      // Both ends must be known before an entry is made; otherwise a drift could be printed
      // without a source.
      if (source.empty() || drift.empty()) continue;
      // The position offered is the one the next push_back will fill. For a known label emplace
      // changes nothing and returns the old position, so a second "roce_congestion" adds its
      // source to the first entry. Positions stay valid when the vector grows, where pointers
      // might not.
      auto [it, inserted] = driftByLabel.emplace(drift, drifts.size());
      if (inserted) drifts.push_back(DriftEntry{drift, {}});
      appendUniqueRelationshipValue(drifts[it->second].Sources, source);
    } else if (kind == projection::kRelationshipKindComparedAgainst) {
      // Only the evidence side is looked up, so an unknown baseline does not matter. An unknown
      // source gives an empty label, which the append drops, and sources with equal labels count
      // once.
      appendUniqueRelationshipValue(facts, relationshipEndpointText(structure.FromCanonicalID, index));
    }
  }
  if (facts.empty() && drifts.empty()) return false;

  writeRelationshipNarrativeHeading(
      out, "EXECUTION AWARENESS RELATIONSHIPS",
      "Living execution is evaluated through authoritative evidence relationships. Evidence is compared with "
      "healthy expectation; meaningful departures become named drift that can participate in Reflex evaluation.");
  if (!facts.empty()) {
    out.append("\n  Execution compares evidence against authored healthy baselines.\n");
    out.append(base::format("    → %d authoritative execution facts participate in that healthy-envelope comparison",
                            facts.Values.size()));
    out.push_back('\n');
  }
  if (!drifts.empty()) {
    out.append("\n  Named drift emerges from execution truth.\n");
    // One pass sorts the drifts into their groups; each group keeps first-seen order.
    std::array<std::vector<const DriftEntry*>, kDriftGroups.size()> grouped;
    // The pointers hold because drifts no longer grows after the loop over the references.
    for (const DriftEntry& drift : drifts) grouped[driftGroupIndex(drift.Name)].push_back(&drift);
    for (size_t group = 0; group < grouped.size(); ++group) {
      if (grouped[group].empty()) continue;
      out.append("\n  ");
      out.append(kDriftGroups[group]);
      out.push_back('\n');
      for (const DriftEntry* drift : grouped[group]) {
        out.append("\n    ");
        // Labels come from the model and go through appendSafeText, while the fixed headings are
        // appended directly.
        appendSafeText(out, drift->Name);
        out.push_back('\n');
        // Sources has at least one value here, since an entry is created and given its first
        // source in the same step.
        writeRelationshipWrappedValues(out, "      ← derived from ", "        ", drift->Sources.Values,
                                       kRelationshipWrapWidth);
      }
    }
  }
  out.append(
      "\n"
      "  Evidence remains part of execution itself: it establishes whether the\n"
      "  relationships above remain healthy enough for bounded response.\n");
  return true;
}

bool renderAutonomousResponseRelationships(std::string& out, const RelationshipReferences& references,
                                           const RelationshipEndpointIndex& index) {
  std::vector<ReflexRelationshipSummary> reflexes;
  // Reflexes are told apart by identifier: two reflexes of one label print as two blocks.
  std::unordered_map<std::string, size_t> reflexByID;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    const CanonicalStructure& structure = *reference->Structure();
    const std::string_view kind = base::trimSpace(structure.Kind);
    // The reflex is the origin of an "acts on" relationship but the target of a "triggers" one, so
    // this flag picks the end to read below.
    const bool actsOn = kind == projection::kRelationshipKindActsOn;
    if (!actsOn && kind != projection::kRelationshipKindTriggers) continue;
    // Trimmed before it becomes the map key, so stray spaces around an identifier do not split one
    // reflex into two blocks.
    const std::string reflex(base::trimSpace(actsOn ? structure.FromCanonicalID : structure.ToCanonicalID));
    const std::string label = relationshipEndpointText(reflex, index);
    const std::string value = relationshipEndpointText(actsOn ? structure.ToCanonicalID : structure.FromCanonicalID, index);
    if (label.empty() || value.empty()) continue;
    auto [it, inserted] = reflexByID.emplace(reflex, reflexes.size());
    if (inserted) reflexes.push_back(ReflexRelationshipSummary{label, {}, {}});
    // Taken after the push_back, which may move the elements and would leave an earlier reference
    // dangling.
    ReflexRelationshipSummary& summary = reflexes[it->second];
    appendUniqueRelationshipValue(actsOn ? summary.ActsOn : summary.Triggers, value);
  }
  if (reflexes.empty()) return false;

  writeRelationshipNarrativeHeading(
      out, "AUTONOMOUS RESPONSE RELATIONSHIPS",
      "Reflex rules are not policies; they are the Vorn's autonomous execution behavior. Named execution "
      "conditions connect to the Reflexes they may trigger, and those Reflexes remain connected to the execution "
      "surfaces they are authorized to affect.");
  for (const ReflexRelationshipSummary& summary : reflexes) {
    if (summary.Reflex.empty()) continue;
    out.append("\n  ");
    appendSafeText(out, summary.Reflex);
    out.push_back('\n');
    // Either list may be empty, and the writer then adds no line, so a reflex with targets but no
    // triggers shows only its "acts on" line.
    writeRelationshipWrappedValues(out, "    ← triggered by ", "      ", summary.Triggers.Values,
                                   kRelationshipWrapWidth);
    writeRelationshipWrappedValues(out, "    → acts on ", "      ", summary.ActsOn.Values, kRelationshipWrapWidth);
  }
  out.append(
      "\n"
      "  Reflex behavior does not end execution; bounded response connects\n"
      "  directly into continuity and lifecycle relationships.\n");
  return true;
}

}  // namespace vorn::presentation
