/*
 * Builds the plain text of a focused perspective by appending to one string from top to bottom, so
 * the order of the calls is the order on the page. The input is checked first, and those checks
 * are the only source of errors here. Then come the header and the at-a-glance diagram, which
 * every lens gets. After that the traversal kind of the composition picks the proof view, the
 * diagnostics view or the execution path frame. Within that frame, context blocks come first and
 * one body follows.
 */
#include "presentation/focused/focused_text.h"

#include <string_view>

#include "base/format.h"
#include "base/text.h"
#include "presentation/focused/focused_authored_context.h"
#include "presentation/focused/focused_blocks.h"
#include "presentation/focused/focused_execution_context.h"
#include "presentation/focused/focused_reflex.h"
#include "presentation/focused/focused_sections.h"
#include "presentation/focused/focused_views.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;

// The closing block of a lens that composes its paths into one, which ends the text; false for
// a lens that writes its paths one by one.
bool renderFocusedLensBlock(std::string& out, const FocusedComposition& composition) {
  // Policy and economics receive the whole composition, the other blocks only its paths. A kind
  // without a case here is not an error: the caller then writes its paths one by one, so a new
  // lens with a combined block needs its own case.
  switch (composition.Kind) {
    case TraversalKind::Drift:
      renderFocusedDriftComposition(out, composition.Paths);
      return true;
    case TraversalKind::Policy:
      renderFocusedPolicyComposition(out, composition);
      return true;
    case TraversalKind::Reflex:
      renderFocusedReflexComposition(out, composition.Paths);
      return true;
    case TraversalKind::Evidence:
      renderFocusedEvidenceComposition(out, composition.Paths);
      return true;
    case TraversalKind::Economics:
      renderFocusedEconomicsComposition(out, composition);
      return true;
    case TraversalKind::Resources:
      renderFocusedResourcesComposition(out, composition.Paths);
      return true;
    default:
      return false;
  }
}

}  // namespace

base::Result<std::string> RenderFocusedText(const RenderInput* input) {
  // The order of the checks matters: each pointer is tested before it is read. The render kind is
  // tested before the composition, so an input of another kind with no composition is reported as
  // the wrong kind.
  if (input == nullptr) return base::Error("presentation focused render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation focused render: model is nil");
  if (input->Kind != RenderKind::Focused) {
    return base::errorf("presentation focused render: render kind %q is not focused",
                        renderKindName(input->Kind));
  }
  if (input->Focused == nullptr) return base::Error("presentation focused render: composition is nil");

  const FocusedComposition& composition = *input->Focused;
  const FocusedPerspectiveSpec& lensPerspective = composition.Spec;
  std::string text;
  // Only a starting capacity that saves reallocations; longer text still grows the string.
  text.reserve(8192);
  text.append("VORN LIFE · ");
  text.append(lensPerspective.Title);
  text.push_back('\n');
  // A blank label leaves out its whole line. Label and selector come from the input and go through
  // `appendSafeText`, which turns control characters into visible escapes, while the titles of the
  // lens are appended as they are.
  if (const std::string_view label = base::trimSpace(input->Model->Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }
  if (const std::string_view selector = base::trimSpace(composition.Selector); !selector.empty()) {
    text.append("focus: ");
    appendSafeText(text, selector);
    text.push_back('\n');
  }
  // Written even when label and selector are both blank, so one empty line stands before the
  // perspective title in every case.
  text.push_back('\n');
  text.append(lensPerspective.Title);
  text.append(" PERSPECTIVE\n");
  focusedParagraph(text, lensPerspective.EntranceMeaning);
  text.push_back('\n');
  focusedParagraph(text, lensPerspective.MentalModelBoundary);

  renderFocusedAtAGlance(text, composition);
  // Proof and diagnostics take their own views and never reach `renderFocusedExecutionPaths`, so
  // paths held by such a composition are not written by it.
  if (composition.Kind == TraversalKind::Proof) {
    renderFocusedProofPerspective(text, composition);
  } else if (composition.Kind == TraversalKind::Diagnostics) {
    renderFocusedDiagnosticsPerspective(text, composition);
  } else {
    renderFocusedExecutionPaths(text, composition, *input->Model);
  }
  return text;
}

// The address of a reference is not null, so the missing-input error cannot come from this
// overload; the other checks still apply.
base::Result<std::string> RenderFocusedText(const RenderInput& input) { return RenderFocusedText(&input); }

void renderFocusedAtAGlance(std::string& out, const FocusedComposition& composition) {
  out.append(kFocusedSectionConnector);
  out.append(composition.Spec.AtAGlanceTitle);
  out.append("\n\n");
  // The diagram has to end with its own newline, because the shared closing arrow is appended
  // directly after it and would otherwise continue its last line.
  out.append(composition.Spec.AtAGlanceDiagram);
  out.append(
      "          │\n"
      "          ▼\n"
      "  CONTINUED VORN EXECUTION\n");
}

void renderFocusedExecutionPaths(std::string& out, const FocusedComposition& composition, const Model& model) {
  out.append(kFocusedSectionConnector);
  out.append(
      "AUTHORITATIVE EXECUTION PATH\n"
      "  The perspective begins only from canonical truth selected by this lens\n"
      "  and follows only execution relationships already carried by the Vorn.\n");
  // Each block chooses by the lens itself and writes nothing for a lens it does not serve.
  renderFocusedAuthoredContext(out, composition, model);
  // Both context writers run before the test for empty paths, so a lens can show its authored
  // contract even when no path follows. Economics without paths, for instance, writes its contract
  // heading and then the no-path lines.
  renderFocusedExecutionContext(out, composition, model);
  // The kind is tested first, so the recovery writer runs for no other lens. When it returns true
  // its path replaces everything below; when it returns false the text goes on as for other
  // lenses, so it must not leave a half-written path behind.
  if (composition.Kind == TraversalKind::Recovery && renderFocusedRecoveryExecutionPath(out, composition)) return;
  // Stands before the lens block, so the block writers are not called from here with an empty path
  // list.
  if (composition.Paths.empty()) {
    out.append(
        "\n"
        "  No deeper canonical outward path is established by this traversal.\n"
        "  Presentation does not manufacture one.\n");
    return;
  }
  if (renderFocusedLensBlock(out, composition)) return;
  // A path whose entrance has no display name writes nothing, so fewer paths may appear than the
  // list holds.
  for (const FocusedExecutionPath& path : composition.Paths) renderFocusedExecutionPath(out, path);
}

}  // namespace vorn::presentation
