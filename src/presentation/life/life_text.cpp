/*
 * Turns one render input into the complete plain text of a life page, or into an error naming the
 * first precondition that does not hold. The checks run from the outer pointer inwards, before
 * anything behind them is read. The section writers then append to one shared string, so the order
 * of the calls is the order of the page.
 */
#include "presentation/life/life_text.h"

#include <string>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

base::Result<std::string> RenderLifeText(const RenderInput* input) {
  if (input == nullptr) return base::Error("presentation life render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation life render: model is nil");
  if (input->Kind != RenderKind::Life) {
    return base::errorf("presentation life render: render kind %q is not life",
                        renderKindName(input->Kind));
  }
  if (input->Life == nullptr) return base::Error("presentation life render: composition is nil");
  if (!input->Life->Synthesis.has_value()) return base::Error("presentation life render: synthesis is nil");

  const LifeComposition& composition = *input->Life;
  const LifeSynthesis& synthesis = *composition.Synthesis;
  std::string text;
  text.reserve(8192);
  text.append("VORN LIFE\n");
  // A label that trims to nothing leaves the title line alone, with no empty line beneath it.
  if (const std::string_view label = base::trimSpace(input->Model->Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }
  renderLifeOpening(text, composition);
  renderLifeAtAGlance(text, composition);
  renderLifePreservation(text, synthesis);
  renderLifeExecution(text, synthesis);
  renderLifeAwareness(text, synthesis);
  renderLifeResponse(text, synthesis);
  renderLifeTransition(text, synthesis);
  renderLifeBounds(text, synthesis);
  renderLifeContinuation(text, synthesis);
  return text;
}

base::Result<std::string> RenderLifeText(const RenderInput& input) { return RenderLifeText(&input); }

}  // namespace vorn::presentation
