#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_VIEWS_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_VIEWS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// The proof and diagnostics lenses have no execution paths; their text ends with one of these
// views in place of the path frame. Neither view claims anything of its own: they count or list
// what the composition's references already carry. Given no text or composition they write
// nothing.

/// One line of the proof view: the trimmed level and authority of a proof and how many
/// references carry it.
struct proofGroup {
  std::string Level;
  std::string Authority;
  int64_t Count = 0;
};

/// The proof groups of every reference of the composition, in the order each was first met.
std::vector<proofGroup> focusedProofGroups(const FocusedComposition& composition);

/// The diagnostic references of the composition, each kind and identifier once, first kept.
std::vector<Reference> focusedDiagnosticReferences(const FocusedComposition& composition);

/// Writes EXECUTION PROOF AUTHORITY: the composition's references counted by their proof.
void renderFocusedProofPerspective(std::string& out, const FocusedComposition& composition);

/// Writes EXECUTION DIAGNOSTICS: the diagnostic conditions the composition carries.
void renderFocusedDiagnosticsPerspective(std::string& out, const FocusedComposition& composition);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_VIEWS_H_
