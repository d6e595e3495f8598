/*
 * Appends the closing text of two lenses to the caller's string, built from the references in a
 * composition's stages. Each renderer writes the connector and a fixed heading, then asks its
 * helper for the data: proofs grouped and counted, or diagnostics listed once. With no data it
 * writes a notice and returns; otherwise it writes the entries and a closing line. Both helpers
 * walk stages and references in order and skip null stages, so the output follows the order of
 * first occurrence.
 */
#include "presentation/focused/focused_views.h"

#include <unordered_map>
#include <unordered_set>

#include "base/format.h"
#include "base/text.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/focused/focused_sections.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

std::vector<proofGroup> focusedProofGroups(const FocusedComposition& composition) {
  std::vector<proofGroup> groups;
  // Few distinct proofs exist, but a model may hold many references: index the groups.
  std::unordered_map<std::string, size_t> index;
  for (const Stage* stage : composition.Stages) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      if (!reference.Proof().has_value()) continue;
      const std::string_view level = base::trimSpace(reference.Proof()->Level);
      const std::string_view authority = base::trimSpace(reference.Proof()->Authority);
      // Prefixing the level's length keeps any two (level, authority) pairs apart in one key.
      std::string key = std::to_string(level.size());
      // The colon ends the length's digits, so a level that itself starts with a digit cannot run
      // into them. Level "a" with authority "bc" gives "1:abc", while "ab" with "c" gives "2:abc".
      key.push_back(':');
      key.append(level);
      key.append(authority);
      // A new key stores the position its group is about to take, so the push below must follow
      // before anything else is added. For a known key, emplace leaves the stored position alone.
      auto [it, inserted] = index.emplace(std::move(key), groups.size());
      if (inserted) {
        groups.push_back(proofGroup{std::string(level), std::string(authority), 1});
      } else {
        ++groups[it->second].Count;
      }
    }
  }
  return groups;
}

std::vector<Reference> focusedDiagnosticReferences(const FocusedComposition& composition) {
  std::vector<Reference> diagnostics;
  // Shared by all stages, so a diagnostic repeated in a later stage is dropped too.
  std::unordered_set<std::string> seen;
  for (const Stage* stage : composition.Stages) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      if (reference.Kind() != kReferenceKindDiagnostic) continue;
      appendUniqueFocusedReference(diagnostics, seen, reference);
    }
  }
  return diagnostics;
}

void renderFocusedProofPerspective(std::string& out, const FocusedComposition& composition) {
  out.append(kFocusedSectionConnector);
  out.append(
      "EXECUTION PROOF AUTHORITY\n"
      "  Proof remains attached to the canonical execution objects that carry it.\n"
      "  This view does not upgrade authored truth into runtime proof and does not\n"
      "  manufacture a stronger claim than the accepted projection carries.\n");
  const std::vector<proofGroup> groups = focusedProofGroups(composition);
  if (groups.empty()) {
    out.append("\n  No canonical proof metadata is carried by this traversal.\n");
    return;
  }
  out.push_back('\n');
  for (const proofGroup& group : groups) {
    out.append("  ");
    // A blank level gets a general phrase so the line still has a beginning; a blank authority
    // drops its whole part, label included.
    if (group.Level.empty()) {
      out.append("canonical proof");
    } else {
      appendSafeText(out, group.Level);
    }
    if (!group.Authority.empty()) {
      out.append(" · authority: ");
      appendSafeText(out, group.Authority);
    }
    // The noun is fixed, so a single reference reads "1 execution facts".
    out.append(base::format(" · %d execution facts", group.Count));
    out.push_back('\n');
  }
  out.append("\n  proof-bearing execution truth → bounded claim → continued Vorn execution\n");
}

void renderFocusedDiagnosticsPerspective(std::string& out, const FocusedComposition& composition) {
  out.append(kFocusedSectionConnector);
  out.append(
      "EXECUTION DIAGNOSTICS\n"
      "  Diagnostics report only canonical conditions already carried by the\n"
      "  accepted execution model. They do not infer root cause or prescribe\n"
      "  operator remediation.\n");
  const std::vector<Reference> diagnostics = focusedDiagnosticReferences(composition);
  if (diagnostics.empty()) {
    out.append(
        "\n"
        "  No canonical diagnostic condition is present in this accepted Vorn projection.\n"
        "  Absence of a diagnostic is not converted into a fabricated health claim.\n");
    return;
  }
  out.push_back('\n');
  for (const Reference& diagnostic : diagnostics) {
    const std::string display = focusedReferenceText(diagnostic);
    // The emptiness check above looked at the list, not at the texts. If every diagnostic has an
    // empty text, the view shows its heading and closing line with nothing between.
    if (display.empty()) continue;
    out.append("  ");
    appendSafeText(out, display);
    out.push_back('\n');
  }
  out.append("\n  canonical condition → authoritative consequence → continued execution truth\n");
}

}  // namespace vorn::presentation
