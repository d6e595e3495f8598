/*
 * Writes three consecutive sections: how departures are noticed, how the Vorn responds, and how a
 * change passes from current to candidate execution. Each writer first reduces the synthesis to
 * counts or presence flags and returns without output when all are empty. Otherwise it writes the
 * connector and fixed prose, then adds only the diagram stages and sentences whose data is
 * present. The diagrams are built from literal fragments that must line up by column, so a stage
 * can be left out without breaking the drawing.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "base/format.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

void renderLifeAwareness(std::string& out, const LifeSynthesis& synthesis) {
  const int64_t evidence = lifeObservationCount(synthesis.Evidence);
  const int64_t healthy = lifeObservationCount(synthesis.HealthyExpectation);
  const LifeDriftSummary drift = lifeDriftSummary(synthesis.Drift);
  // Departures are judged by their names alone; families without any name do not bring the section
  // into being.
  if (evidence == 0 && healthy == 0 && drift.Names.empty()) return;

  out.append(kLifeSectionConnector);
  // The evidence stage belongs to the fixed text, so it heads the diagram even when the evidence
  // count is zero and only the later stages have data.
  out.append(
      "HOW THE VORN KNOWS\n"
      "  Execution evidence is part of execution itself. The Vorn evaluates\n"
      "  observed execution against its authored healthy envelope and gives\n"
      "  meaningful names to departures that may drive bounded response.\n"
      "\n"
      "  EXECUTION EVIDENCE\n"
      "          │\n");
  // Each optional stage begins with its own arrowhead, which completes the stroke left by the
  // stage above. With no healthy expectation, the departure stage joins directly to the evidence
  // stroke.
  if (healthy > 0) {
    out.append(
        "          ▼\n"
        "  HEALTHY EXPECTATION\n"
        "          │\n");
  }
  if (!drift.Names.empty()) {
    out.append(
        "          ▼\n"
        "  MEANINGFUL DEPARTURE\n");
  }

  if (evidence > 0 || healthy > 0) {
    out.append("\n  Execution awareness\n    ");
    if (evidence > 0) out.append(base::format("%d execution evidence surface%s", evidence, lifePluralSuffix(evidence)));
    // The separator needs both counts, so a single count stands alone on the line.
    if (evidence > 0 && healthy > 0) out.append(" · ");
    if (healthy > 0) out.append(base::format("%d healthy expectation%s", healthy, lifePluralSuffix(healthy)));
    out.push_back('\n');
  }

  if (!drift.Names.empty()) {
    out.append("\n  Named departure families\n");
    // Families are listed on one line as context, while the sentence after them counts names.
    // Three names in two families give two listed items and a count of 3.
    if (!drift.Families.empty()) {
      out.append("    ");
      for (size_t i = 0; i < drift.Families.size(); ++i) {
        if (i > 0) out.append(" · ");
        appendSafeText(out, drift.Families[i]);
      }
      out.push_back('\n');
    }
    const int64_t names = static_cast<int64_t>(drift.Names.size());
    out.append("    ");
    out.append(base::format("%d authored named departure%s feed Reflex evaluation.", names, lifePluralSuffix(names)));
    out.push_back('\n');
  }

  out.append("\n  Evidence → healthy expectation → meaningful departure → Reflex evaluation.\n");
}

void renderLifeResponse(std::string& out, const LifeSynthesis& synthesis) {
  const int64_t scoped = static_cast<int64_t>(synthesis.ScopedResponses.size());
  const int64_t movement = static_cast<int64_t>(synthesis.MovementResponses.size());
  const int64_t decay = static_cast<int64_t>(synthesis.DecayResponses.size());
  // One non-empty class is enough for the section; the fork is then drawn from the whole
  // synthesis, and sentences follow only for the classes present.
  if (scoped == 0 && movement == 0 && decay == 0) return;

  out.append(kLifeSectionConnector);
  out.append(
      "HOW THE VORN RESPONDS\n"
      "  Reflex behavior is authored execution behavior, not an external\n"
      "  controller reacting to infrastructure state. Response remains bounded\n"
      "  to the execution surfaces and continuity semantics this Vorn carries.\n"
      "\n");
  renderLifeResponseShape(out, synthesis, "  ");

  // Only the scoped class is set off by a blank line; the others follow the line above.
  if (scoped > 0) {
    out.append("\n  Scoped correction\n    ");
    out.append(base::format("%d authored behavior%s preserve current execution without generation movement.", scoped,
                            lifePluralSuffix(scoped)));
    out.push_back('\n');
  }
  // With no scoped responses, this heading comes directly under the fork with no blank line
  // between, because the literal has no leading newline.
  if (movement > 0) {
    out.append("  Movement\n    ");
    out.append(base::format("%d authored behavior%s may prepare or shift authorized realization.", movement,
                            lifePluralSuffix(movement)));
    out.push_back('\n');
  }
  if (decay > 0) {
    out.append("  Decay\n    ");
    out.append(base::format("%d authored behavior%s may retire temporary or superseded execution after stability.",
                            decay, lifePluralSuffix(decay)));
    out.push_back('\n');
  }
}

void renderLifeTransition(std::string& out, const LifeSynthesis& synthesis) {
  const bool readiness = !synthesis.ReadinessContinuity.empty();
  const bool acceptance = !synthesis.Acceptance.empty();
  const bool failure = !synthesis.FailureConsequences.empty();
  // Any one of the three lists brings in the section, and the current and candidate stages are
  // then drawn regardless of which it was.
  if (!readiness && !acceptance && !failure) return;

  out.append(kLifeSectionConnector);
  out.append(
      "CHANGE WITHOUT LOSING THE VORN\n"
      "  Movement does not replace current execution merely because another\n"
      "  realization is available. Candidate execution must return through the\n"
      "  Vorn's canonical readiness, continuity, and acceptance path.\n"
      "\n"
      "  current execution\n"
      "          │\n"
      "     candidate execution\n");
  // Readiness and continuity come from one list, so the two stages appear or vanish together.
  if (readiness) {
    out.append(
        "          │\n"
        "       readiness\n"
        "          │\n"
        "      continuity\n");
  }
  if (acceptance) {
    out.append(
        "          │\n"
        "      acceptance\n");
  }
  // The fork hangs from whichever stage was written last, so it must stay the final fragment. With
  // failure consequences only, it opens straight under candidate execution. Without them the
  // diagram ends at the last stage and shows no outcome.
  if (failure) {
    out.append(
        "       ╱       ╲\n"
        "      ▼         ▼\n"
        "  continue   failure / uncertainty\n"
        "                │\n"
        "          rollback / hold\n"
        "                │\n"
        "         corrective re-entry\n");
  }
}

}  // namespace vorn::presentation
