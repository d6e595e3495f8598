/*
 * Builds the plain-text opening of the life view and its at-a-glance diagram by appending fixed
 * text to the caller's string. Both take the authored continuity from the composition and add a
 * line for it only when it is not empty. The diagram also needs a synthesis, and it hands its
 * response part to a helper that writes the three response counts at the indent it is given.
 */
#include <string>
#include <string_view>

#include "base/format.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

// Writes its fixed text even when the composition has no synthesis, unlike the diagram below.
void renderLifeOpening(std::string& out, const LifeComposition& composition) {
  const std::string continuity = lifeVornContinuity(composition);
  out.append(
      "\n"
      "LIVING EXECUTION\n"
      "  This Vorn carries one authored execution contract through changing\n"
      "  realization. Workloads, resources, policy, evidence, Reflex behavior,\n"
      "  continuity, and lifecycle remain parts of that same living execution.\n");
  if (!continuity.empty()) {
    out.append("\n  Authored continuity: ");
    appendSafeText(out, lifeDisplayValue(continuity));
    out.append(".\n");
  }
  out.append(
      "\n"
      "  The views below show how that authored execution remains recognizable,\n"
      "  bounded, and continuous while the realization underneath it may change.\n");
}

void renderLifeAtAGlance(std::string& out, const LifeComposition& composition) {
  // Must stay ahead of the first append, so that nothing is written without a synthesis, and ahead
  // of the dereference of the optional further down.
  if (!composition.Synthesis.has_value()) return;
  const std::string continuity = lifeVornContinuity(composition);
  out.append(kLifeSectionConnector);
  out.append(
      "VORN LIFE AT A GLANCE\n"
      "\n"
      "  AUTHORED EXECUTION CONTRACT\n"
      "          │\n"
      "          ├─ outcomes remain invariant\n");
  if (!continuity.empty()) {
    out.append("          └─ continuity: ");
    appendSafeText(out, lifeDisplayValue(continuity));
    out.push_back('\n');
  }
  out.append(
      "          │\n"
      "          ▼\n"
      "  WORKLOAD EXECUTION INSIDE VORN LIFE\n"
      "          │\n"
      "          ▼\n"
      "  AUTHORIZED REALIZATION + POLICY BOUNDS\n"
      "          │\n"
      "          ▼\n"
      "  EXECUTION EVIDENCE\n"
      "          │\n"
      "          ▼\n"
      "  HEALTHY EXPECTATION → MEANINGFUL DEPARTURE\n"
      "          │\n"
      "          ▼\n"
      "  BOUNDED REFLEX EVALUATION\n"
      "          ▼\n");
  // The text above ends in an arrow that leads into this block, so the ten-space indent has to
  // match that arrow's column.
  renderLifeResponseShape(out, *composition.Synthesis, "          ");
  out.append(
      "          │\n"
      "          ▼\n"
      "  READINESS → CONTINUITY → ACCEPTANCE\n"
      "          │\n"
      "       ╱     ╲\n"
      "      ▼       ▼\n"
      "  continue   rollback / hold\n"
      "      ╲       ╱\n"
      "          ▼\n"
      "  CONTINUED VORN LIFE\n");
}

void renderLifeResponseShape(std::string& out, const LifeSynthesis& synthesis, std::string_view indent) {
  out.append(indent).append("AUTHORIZED RESPONSE\n");
  out.append(indent).append("   ╱         │         ╲\n");
  out.append(indent).append("  ▼          ▼          ▼\n");
  // The casts turn the unsigned sizes into signed 64-bit arguments. Sizes 1, 0 and 2 give
  // "SCOPED(1)  MOVEMENT(0)  DECAY(2)".
  out.append(indent).append(base::format("SCOPED(%d)  MOVEMENT(%d)  DECAY(%d)",
                                         static_cast<int64_t>(synthesis.ScopedResponses.size()),
                                         static_cast<int64_t>(synthesis.MovementResponses.size()),
                                         static_cast<int64_t>(synthesis.DecayResponses.size())));
  out.push_back('\n');
}

}  // namespace vorn::presentation
