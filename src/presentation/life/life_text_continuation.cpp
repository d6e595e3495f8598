/*
 * Writes the last two sections of the life text and the capped reference list that the closing one
 * uses. The bounds section gathers its facts and its operations facet first and leaves no trace
 * when both are missing, while the continuation section is written for every synthesis. Contract
 * values are made printable on the way out: facts and labels through appendSafeText, operation
 * switches through a cleaned copy handed to the shared permission writer.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// The switches as the permission lines will show them: trimmed first, so the writer's own
// trimming and its test for "false" see what they would have seen, then made safe to print.
OperationsFacet lifeSafeOperations(const OperationsFacet& operations) {
  auto safe = [](const std::string& value) { return safeText(base::trimSpace(value)); };
  // Starts from a default facet, so only the switches assigned below reach the permission writer;
  // a switch left out here would print as its default.
  OperationsFacet out;
  out.AdaptationEnabled = safe(operations.AdaptationEnabled);
  out.EconomicsEnabled = safe(operations.EconomicsEnabled);
  out.ProfileRebindingEnabled = safe(operations.ProfileRebindingEnabled);
  out.FreezeReflex = safe(operations.FreezeReflex);
  out.FreezeProfileRebind = safe(operations.FreezeProfileRebind);
  out.FreezePreemption = safe(operations.FreezePreemption);
  out.FreezeOvercommit = safe(operations.FreezeOvercommit);
  out.FreezeOnUnresolvedDrift = safe(operations.FreezeOnUnresolvedDrift);
  return out;
}

}  // namespace

void renderLifeBounds(std::string& out, const LifeSynthesis& synthesis) {
  const std::vector<std::string> facts = lifeControlFacts(synthesis.ReflexSafety);
  const OperationsFacet* operations = lifeOperationsFacet(synthesis.OperationalPermission);
  // Either source alone is enough to draw the section, so the diagram names both branches even
  // when only one has lines under it.
  if (facts.empty() && operations == nullptr) return;

  out.append(kLifeSectionConnector);
  out.append(
      "BOUNDED AUTONOMY\n"
      "  Autonomous execution is not uncontrolled execution. Authored Reflex\n"
      "  Safety bounds whether adaptation is safe, while current operational\n"
      "  permission may temporarily constrain what authored behavior may act.\n"
      "\n"
      "                  REFLEX EVALUATION\n"
      "                         │\n"
      "        ┌────────────────┴────────────────┐\n"
      "        │                                 │\n"
      "   REFLEX SAFETY                 OPERATIONAL PERMISSION\n");
  if (!facts.empty()) {
    out.push_back('\n');
    for (const std::string& fact : facts) {
      out.append("   ");
      appendSafeText(out, fact);
      out.push_back('\n');
    }
  }
  if (operations != nullptr) {
    out.push_back('\n');
    // The permission writer gets the cleaned copy, never the raw facet, because escaping happens
    // here and not at the point of printing.
    const OperationsFacet safe = lifeSafeOperations(*operations);
    lifeRenderOperationalPermission(out, safe);
  }
  // Closes the two branches opened in the heading block; it depends on neither condition, so the
  // diagram is complete whichever details were printed.
  out.append(
      "\n"
      "        └────────────────┬────────────────┘\n"
      "                         │\n"
      "                 bounds whether / how\n"
      "                   response may act\n"
      "                         │\n"
      "                         ▼\n"
      "                AUTHORIZED RESPONSE\n");
}

void renderLifeContinuation(std::string& out, const LifeSynthesis& synthesis) {
  out.append(kLifeSectionConnector);
  out.append(
      "CONTINUED VORN LIFE\n"
      "  Successful continuation does not create a new service. The realization\n"
      "  may have changed, a failed attempt may have rolled back, or superseded\n"
      "  execution may have decayed; the authored execution contract remains the\n"
      "  continuity anchor.\n");
  if (!synthesis.ContinuedLife.empty()) {
    renderLifeReferenceSummary(out, "Continued execution", synthesis.ContinuedLife, 4);
  }
  out.append("\n  authored contract → execution truth → bounded change → continued life ↺\n");
}

void renderLifeReferenceSummary(std::string& out, std::string_view title, const std::vector<Reference>& references,
                                int64_t limit) {
  if (references.empty()) return;
  // A blank title drops both the title and the blank line before it, so the labels follow the
  // preceding text directly.
  if (const std::string_view trimmed = base::trimSpace(title); !trimmed.empty()) {
    out.append("\n  ");
    appendSafeText(out, trimmed);
    out.push_back('\n');
  }
  int64_t written = 0;
  for (const Reference& reference : references) {
    const std::string label = lifeReferenceLabel(reference);
    // A reference whose label is blank takes no line and does not use up the limit, but it still
    // counts in the remainder below.
    if (base::trimSpace(label).empty()) continue;
    out.append("    ");
    appendSafeText(out, label);
    out.push_back('\n');
    ++written;
    // The limit counts lines written, not references visited. With a limit of 4 and seven
    // references, the second of them blank, the loop stops after the fifth and the last line
    // reports 7 - 4 = 3 more.
    if (limit > 0 && written >= limit) break;
  }
  const int64_t remainder = static_cast<int64_t>(references.size()) - written;
  if (remainder > 0) {
    out.append("    … ");
    out.append(base::format("%d more canonical participant%s", remainder, lifePluralSuffix(remainder)));
    out.push_back('\n');
  }
}

}  // namespace vorn::presentation
