/*
 * Gathers the reflexes held by a list of execution paths into one block of text. The composition
 * walks a fixed table of classes; for each row the class writer rescans the paths, keeps the
 * matching reflexes and hands each one that has a display text to the meaning writer. No state is
 * kept between calls, so what is appended depends only on the table and the paths.
 */
#include "presentation/focused/focused_reflex.h"

#include <array>
#include <unordered_set>

#include "base/text.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/focused/focused_sections.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/facts.h"
#include "presentation/model/proposition.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// The views do not own their text; the table fills them from string literals, which live as long
// as the program.
struct FocusedReflexClass {
  std::string_view Title;
  std::string_view Description;
  std::string_view Type;
};

// Row order is output order, whatever order the paths hold their reflexes in. Type must stand here
// without outer spaces, since only the authored side is trimmed before the comparison.
constexpr std::array<FocusedReflexClass, 3> kFocusedReflexClasses = {{
    {"SCOPED CORRECTION",
     "Changes execution within the current execution locus while preserving applicable Vorn bounds.", "scoped"},
    {"MOVEMENT", "Prepares or changes execution realization while preserving the applicable continuity contract.",
     "movement"},
    {"DECAY", "Retires no-longer-needed realization after authored stabilization conditions are satisfied.", "decay"},
}};

// One reflex meaning line at 6 spaces.
void appendFocusedReflexLine(std::string& out, std::string_view label, std::string_view value) {
  appendFocusedLabeledLine(out, "      ", label, value);
}

}  // namespace

void renderFocusedReflexComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths) {
  for (const FocusedReflexClass& reflexClass : kFocusedReflexClasses) {
    renderFocusedReflexClass(out, reflexClass.Title, reflexClass.Description, reflexClass.Type, paths);
  }
  // Written even when no class had a member, so the block always ends the same way.
  out.append(kFocusedDownwardConnector);
  out.append("    autonomous response remains bounded by Reflex Safety and authored continuity\n");
  out.append(kFocusedDownwardConnector);
  out.append("    continued Vorn execution\n");
}

void renderFocusedReflexClass(std::string& out, std::string_view title, std::string_view description,
                              std::string_view reflexType, const std::vector<FocusedExecutionPath>& paths) {
  // The type is compared after trimming but with its letter case: "Scoped" is no class.
  std::vector<Reference> members;
  // Shared by all paths of this call, so a reflex that two paths hold is listed once, with the
  // first one's text.
  std::unordered_set<std::string> keys;
  for (const FocusedExecutionPath& path : paths) {
    for (const Reference& reflex : path.Reflexes) {
      // Both levels are tested before the type is read; a reference without a reflex facet belongs
      // to no class.
      if (!reflex.Proposition() || !reflex.Proposition()->Reflex()) continue;
      if (base::trimSpace(reflex.Proposition()->Reflex()->Type) != reflexType) continue;
      appendUniqueFocusedReference(members, keys, reflex);
    }
  }
  if (members.empty()) return;
  out.append("\n  ");
  out.append(title);
  out.push_back('\n');
  if (const std::string_view trimmed = base::trimSpace(description); !trimmed.empty()) {
    out.append("    ");
    appendSafeText(out, trimmed);
    out.push_back('\n');
  }
  for (const Reference& member : members) {
    const std::string display = focusedReferenceText(member);
    if (display.empty()) continue;
    out.append("\n    ");
    appendSafeText(out, display);
    out.push_back('\n');
    renderFocusedReflexMeaning(out, member);
  }
}

void renderFocusedReflexMeaning(std::string& out, const Reference& reference) {
  if (!reference.Proposition() || !reference.Proposition()->Reflex()) return;
  const Proposition& proposition = *reference.Proposition();
  // The condition does not go through adaptationDisplayValue, so make_before_break keeps its
  // underscores here, while the action snapshot_and_restore is shown as "snapshot and restore".
  appendFocusedReflexLine(out, "when", focusedReflexWhen(proposition));
  appendFocusedReflexLine(out, "response", adaptationDisplayValue(proposition.Action()));
  appendFocusedReflexLine(out, "affects", adaptationDisplayValue(proposition.Target()));
  appendFocusedReflexLine(out, "continuity", adaptationDisplayValue(proposition.Continuity()));
  for (const PresentationFact& parameter : proposition.Parameters) {
    const std::string name = adaptationParameterName(parameter.Key);
    // A blank key gives no name, and its line would otherwise start with a bare colon.
    if (name.empty()) continue;
    appendFocusedReflexLine(out, name, adaptationDisplayValue(focusedParameterValue(parameter)));
  }
}

}  // namespace vorn::presentation
