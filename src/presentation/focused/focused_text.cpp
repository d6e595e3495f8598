#include "presentation/focused/focused_text.h"

#include <initializer_list>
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
#include "presentation/text_safety.h"

namespace vorn::presentation {

namespace {

// The lines of each lens's at-a-glance diagram between its title and the common close. The
// flow glyphs stand two columns right of a reference section's downward connector.
std::string_view focusedAtAGlanceDiagram(std::string_view kind) {
  if (kind == "objective") {
    return "  AUTHORED OUTCOME\n"
           "          │\n"
           "          ▼\n"
           "  EXECUTION MUST PRESERVE IT\n"
           "          │\n"
           "          ▼\n"
           "  EVIDENCE + RESPONSE + CONTINUITY\n";
  }
  if (kind == "workload") {
    return "  WORKLOAD EXECUTION SURFACE\n"
           "          │\n"
           "     realization + protection\n"
           "          │\n"
           "          ▼\n"
           "  EVIDENCE → DRIFT → BOUNDED RESPONSE\n"
           "          │\n"
           "  CONTINUITY → CONTINUED WORKLOAD LIFE\n";
  }
  if (kind == "evidence") {
    return "  EXECUTION TRUTH\n"
           "          │\n"
           "          ▼\n"
           "  HEALTHY EXPECTATION\n"
           "          │\n"
           "          ▼\n"
           "  MEANINGFUL DEPARTURE\n"
           "          │\n"
           "       REFLEX USE\n";
  }
  if (kind == "drift") {
    return "  NAMED EXECUTION DEPARTURE\n"
           "          │\n"
           "     evidence + expectation\n"
           "          │\n"
           "          ▼\n"
           "  AUTHORED REFLEX RESPONSE\n"
           "          │\n"
           "  CONTINUITY OF VORN LIFE\n";
  }
  if (kind == "reflex") {
    return "  AUTHORED REFLEX BEHAVIOR\n"
           "          │\n"
           "     trigger / condition\n"
           "          │\n"
           "    safety + permission\n"
           "          │\n"
           "          ▼\n"
           "  SCOPED · MOVEMENT · DECAY\n"
           "          │\n"
           "  CONTINUED VORN LIFE\n";
  }
  if (kind == "continuity") {
    return "  EXECUTION MUST REMAIN THE SAME VORN\n"
           "          │\n"
           "   identity + lineage + workload\n"
           "          │\n"
           "          ▼\n"
           "  READINESS → CHANGE → ACCEPTANCE\n"
           "          │\n"
           "  CONTINUED VORN LIFE\n";
  }
  if (kind == "recovery") {
    return "  FAILURE / UNCERTAINTY\n"
           "          │\n"
           "    rollback / hold /\n"
           "    corrective re-entry\n"
           "          │\n"
           "          ▼\n"
           "  LAST SAFE EXECUTION TRUTH\n"
           "          │\n"
           "  CONTINUED VORN LIFE\n";
  }
  if (kind == "resources") {
    return "  AUTHORED EXECUTION NEED\n"
           "          │\n"
           "  claims + profiles + fabric\n"
           "          │\n"
           "   binding + sharing + reclaim\n"
           "          │\n"
           "          ▼\n"
           "  AUTHORIZED CHANGING REALIZATION\n";
  }
  if (kind == "policy") {
    return "  AUTHORED EXECUTION RELATIONSHIP\n"
           "          │\n"
           "  bind · protect · isolate · bound\n"
           "          │\n"
           "          ▼\n"
           "  AUTHORIZED EXECUTION CHANGE\n"
           "          │\n"
           "  SAME AUTHORED VORN\n";
  }
  if (kind == "economics") {
    return "  ECONOMIC EXECUTION OUTCOME\n"
           "          │\n"
           "   objective-bounded execution\n"
           "          │\n"
           "          ▼\n"
           "  QUALITY + CONTINUITY REMAIN AUTHORITY\n";
  }
  if (kind == "security") {
    return "  EXECUTION IDENTITY + TRUST\n"
           "          │\n"
           "  reachability + protection bounds\n"
           "          │\n"
           "          ▼\n"
           "  CHANGING REALIZATION\n"
           "          │\n"
           "  SAME SECURITY-BOUND EXECUTION\n";
  }
  if (kind == "proof") {
    return "  AUTHORED / PROJECTED TRUTH\n"
           "          │\n"
           "       proof authority\n"
           "          │\n"
           "          ▼\n"
           "  WHAT EXECUTION MAY CLAIM\n";
  }
  if (kind == "diagnostics") {
    return "  ACCEPTED EXECUTION TRUTH\n"
           "          │\n"
           "  unresolved / bounded / informational\n"
           "          │\n"
           "          ▼\n"
           "  CURRENT AUTHORITATIVE CONSEQUENCE\n";
  }
  return {};
}

bool focusedLensIsOneOf(std::string_view kind, std::initializer_list<std::string_view> lenses) {
  for (std::string_view lens : lenses) {
    if (kind == lens) return true;
  }
  return false;
}

// The closing block of a composed lens, which ends the text.
void renderFocusedLensBlock(std::string& out, const FocusedComposition& composition) {
  const std::string_view kind = composition.Kind;
  if (kind == "drift") {
    renderFocusedDriftComposition(out, composition.Paths);
  } else if (kind == "policy") {
    renderFocusedPolicyComposition(out, composition);
  } else if (kind == "reflex") {
    renderFocusedReflexComposition(out, composition.Paths);
  } else if (kind == "evidence") {
    renderFocusedEvidenceComposition(out, composition.Paths);
  } else if (kind == "economics") {
    renderFocusedEconomicsComposition(out, composition);
  } else if (kind == "resources") {
    renderFocusedResourcesComposition(out, composition.Paths);
  }
}

}  // namespace

base::Result<std::string> RenderFocusedText(const RenderInput* input) {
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
  text.reserve(8192);
  text.append("VORN LIFE · ");
  text.append(lensPerspective.Title);
  text.push_back('\n');
  if (const std::string_view label = base::trimSpace(input->Model->Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }
  if (const std::string_view selector = base::trimSpace(composition.Selector); !selector.empty()) {
    text.append("focus: ");
    appendSafeText(text, selector);
    text.push_back('\n');
  }
  text.push_back('\n');
  text.append(lensPerspective.Title);
  text.append(" PERSPECTIVE\n");
  focusedParagraph(text, lensPerspective.EntranceMeaning);
  text.push_back('\n');
  focusedParagraph(text, lensPerspective.MentalModelBoundary);

  renderFocusedAtAGlance(text, composition);
  if (composition.Kind == "proof") {
    renderFocusedProofPerspective(text, composition);
  } else if (composition.Kind == "diagnostics") {
    renderFocusedDiagnosticsPerspective(text, composition);
  } else {
    renderFocusedExecutionPaths(text, composition, *input->Model);
  }
  return text;
}

base::Result<std::string> RenderFocusedText(const RenderInput& input) { return RenderFocusedText(&input); }

void renderFocusedAtAGlance(std::string& out, const FocusedComposition& composition) {
  out.append(kFocusedSectionConnector);
  out.append(composition.Spec.AtAGlanceTitle);
  out.append("\n\n");
  out.append(focusedAtAGlanceDiagram(composition.Kind));
  out.append(
      "          │\n"
      "          ▼\n"
      "  CONTINUED VORN EXECUTION\n");
}

void renderFocusedExecutionPaths(std::string& out, const FocusedComposition& composition, const Model& model) {
  const std::string_view kind = composition.Kind;
  out.append(kFocusedSectionConnector);
  out.append(
      "AUTHORITATIVE EXECUTION PATH\n"
      "  The perspective begins only from canonical truth selected by this lens\n"
      "  and follows only execution relationships already carried by the Vorn.\n");
  // Each block chooses by the lens itself and writes nothing for a lens it does not serve.
  renderFocusedAuthoredContext(out, composition, model);
  renderFocusedExecutionContext(out, composition, model);
  if (kind == "recovery" && renderFocusedRecoveryExecutionPath(out, composition)) return;
  if (composition.Paths.empty()) {
    out.append(
        "\n"
        "  No deeper canonical outward path is established by this traversal.\n"
        "  Presentation does not manufacture one.\n");
    return;
  }
  if (focusedLensIsOneOf(kind, {"drift", "policy", "reflex", "evidence", "economics", "resources"})) {
    renderFocusedLensBlock(out, composition);
    return;
  }
  for (const FocusedExecutionPath& path : composition.Paths) renderFocusedExecutionPath(out, path);
}

}  // namespace vorn::presentation
