/*
 * Writes the section on what a Vorn preserves, from the authored will, objectives, lifecycle and
 * identity of a synthesis. The facets are looked up first, and the section is left out when there
 * is nothing to show. After that each present part adds its own subsection in a fixed order. Lines
 * made of several optional values are collected in a small builder, which places the separators
 * and drops a line that stayed empty.
 */
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// One line made of optional parts: a part is added only when its value is not blank.
class LifeLineParts {
 public:
  // The separator goes in front of a part only when the line already holds one, so a skipped part
  // leaves no stray dot. Values "99.9", "" and "80ms" give two parts and one separator. Only the
  // value passes through appendSafeText; before and after are appended as they are, so pass fixed
  // text there.
  void add(std::string_view before, std::string_view value, std::string_view after = {}) {
    const std::string_view trimmed = base::trimSpace(value);
    if (trimmed.empty()) return;
    if (!line_.empty()) line_.append(" · ");
    line_.append(before);
    appendSafeText(line_, trimmed);
    line_.append(after);
  }
  // Blankness is judged on the trimmed value before it is turned into its display form. A value of
  // "_" therefore counts as present.
  void addDisplayValue(std::string_view value) {
    const std::string_view trimmed = base::trimSpace(value);
    if (trimmed.empty()) return;
    if (!line_.empty()) line_.append(" · ");
    appendSafeText(line_, lifeDisplayValue(trimmed));
  }
  // Writes prefix, parts and a line end; nothing when no part was added.
  void writeLine(std::string& out, std::string_view prefix) const {
    if (line_.empty()) return;
    out.append(prefix).append(line_).push_back('\n');
  }

 private:
  std::string line_;
};

}  // namespace

void renderLifePreservation(std::string& out, const LifeSynthesis& synthesis) {
  const AuthoredWillFacet* will = lifeAuthoredWillFacet(synthesis.AuthoredWill);
  const ObjectiveFacet* objectives = lifeObjectiveFacet(synthesis.Objectives);
  const IdentityFacet* identity = lifeIdentityFacet(synthesis.Identity);
  // A null pointer means that no such facet was found. Lifecycle has no facet here; one reference
  // in it is enough to open the section.
  if (will == nullptr && objectives == nullptr && identity == nullptr && synthesis.Lifecycle.empty()) return;

  out.append(kLifeSectionConnector);
  out.append(
      "WHAT THIS VORN PRESERVES\n"
      "  The authored contract defines what execution must continue to mean as\n"
      "  workloads move, realization changes, evidence evolves, and Reflex\n"
      "  behavior acts.\n");

  if (will != nullptr) {
    out.append("\n  Authored execution\n");
    const std::string_view intent = base::trimSpace(will->Intent);
    // Only a facet's values are optional: its title is already written by now, so a facet with
    // blank values still shows the title alone.
    if (!intent.empty()) {
      out.append("    intent: ");
      appendSafeText(out, intent);
      // A zone is told only beside the intent it qualifies.
      if (const std::string_view zone = base::trimSpace(will->Zone); !zone.empty()) {
        out.append(" · zone: ");
        appendSafeText(out, zone);
      }
      out.push_back('\n');
    }
    if (const std::string_view lineage = base::trimSpace(will->Lineage); !lineage.empty()) {
      out.append("    lineage: ");
      appendSafeText(out, lineage);
      out.push_back('\n');
    }
    if (const std::string_view continuity = base::trimSpace(will->Continuity); !continuity.empty()) {
      out.append("    continuity: ");
      appendSafeText(out, lifeDisplayValue(continuity));
      out.push_back('\n');
    }
  }

  if (objectives != nullptr) {
    out.append("\n  Outcomes that remain invariant\n");
    LifeLineParts quality;
    quality.add("availability ≥ ", objectives->AvailabilityMinimum);
    quality.add("inference p99 ≤ ", objectives->InferenceP99);
    quality.add("embedding p99 ≤ ", objectives->EmbeddingP99);
    quality.writeLine(out, "    quality: ");
    LifeLineParts execution;
    execution.add("GPU utilization ≥ ", objectives->MinimumGPUUtilization);
    execution.add("GPU ROI ≥ ", objectives->MinimumGPURoi);
    execution.add("cost/request ≤ ", objectives->MaximumCostPerRequest);
    execution.writeLine(out, "    execution: ");
    // The mode is added before the restore limit, so it leads the line when both are set.
    LifeLineParts continuity;
    continuity.addDisplayValue(objectives->ContinuityMode);
    continuity.add("checkpoint restore ≤ ", objectives->CheckpointRestore);
    continuity.writeLine(out, "    continuity + recovery: ");
  }

  if (!synthesis.Lifecycle.empty()) {
    out.append(
        "\n"
        "  Execution life\n"
        "    current execution may continue in place or prepare candidate execution\n"
        "    candidate → readiness → cutover → acceptance → continued execution\n"
        "    failed or uncertain change preserves a rollback / hold / corrective re-entry path\n"
        "    superseded execution becomes eligible for decay only after safe continuation\n");
  }

  if (identity != nullptr) {
    LifeLineParts names;
    names.add("", identity->Service);
    names.add("", identity->Namespace);
    names.add("", identity->TrustDomain);
    // The names go to a local string first, because the title is wanted only if at least one name
    // is present. A lineage without names is then written with no title or blank line before it.
    std::string line;
    names.writeLine(line, "    ");
    if (!line.empty()) out.append("\n  Stable execution identity\n").append(line);
    if (const std::string_view lineage = base::trimSpace(identity->Lineage); !lineage.empty()) {
      out.append("    remains lineage-bound through ");
      appendSafeText(out, lineage);
      out.push_back('\n');
    }
  }
}

}  // namespace vorn::presentation
