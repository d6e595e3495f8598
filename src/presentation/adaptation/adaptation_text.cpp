/*
 * Writes the adaptation perspective as one plain text string. RenderAdaptationText checks its
 * input, writes the title, the trimmed label and a fixed introduction, then hands the same string
 * to the section writers in reading order: glance, bounded autonomy, causal stories. The diagrams
 * are literals, while small readers search the composition's stages for the few values that vary.
 * A null stage counts as absent: the readers return an empty result for it, and the part of the
 * text that depends on it is left out.
 */
#include "presentation/adaptation/adaptation_text.h"

#include <array>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// Appends a line of the layout's name followed by contract text.
void factLine(std::string& out, size_t indent, std::string_view name, std::string_view value) {
  out.append(indent, ' ');
  out.append(name);
  out.append(": ");
  // The value comes from the model, so a line feed in it must not start a line of its own. The
  // name is a literal from this file and is written as it stands.
  appendSafeText(out, value);
  out.push_back('\n');
}

// The continuity of the first reference of the stage that authors one; empty when none does.
std::string adaptationStageContinuity(const Stage* stage) {
  if (stage == nullptr) return "";
  for (const Reference& reference : stage->References) {
    if (!reference.Proposition().has_value()) continue;
    const Proposition& p = *reference.Proposition();
    // The authored will is asked before the objective, but within one reference only. A blank will
    // falls through to the objective below, and a reference with neither passes the search on to
    // the next one.
    if (p.AuthoredWill().has_value()) {
      if (std::string_view v = base::trimSpace(p.AuthoredWill()->Continuity); !v.empty()) return std::string(v);
    }
    if (p.Objective().has_value()) {
      if (std::string_view v = base::trimSpace(p.Objective()->ContinuityMode); !v.empty()) return std::string(v);
    }
  }
  return "";
}

}  // namespace

// The checks run in a fixed order: input, model, kind, composition. An input that fails several of
// them reports the first, so a missing model is named even when the kind is wrong too.
base::Result<std::string> RenderAdaptationText(const RenderInput* input) {
  if (input == nullptr) return base::Error("presentation adaptation render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation adaptation render: model is nil");
  if (input->Kind != RenderKind::Adaptation) {
    return base::errorf("presentation adaptation render: render kind %q is not adaptation",
                        renderKindName(input->Kind));
  }
  if (input->Adaptation == nullptr) return base::Error("presentation adaptation render: composition is nil");

  const AdaptationComposition& composition = *input->Adaptation;
  std::string text;
  text.reserve(8192);
  text.append("VORN LIFE · ADAPTATION\n");
  // A blank label drops its whole line, which leaves one blank line between the title and the
  // introduction instead of two.
  if (const std::string_view label = base::trimSpace(input->Model->Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }
  text.push_back('\n');
  text.append(
      "LIVING ADAPTATION\n"
      "  Adaptation is part of Vorn life. Execution evidence establishes whether\n"
      "  the authored operating contract is still being preserved; meaningful\n"
      "  departure may activate bounded autonomous response.\n"
      "\n"
      "  The Vorn does not react to metrics with arbitrary actions. It evaluates\n"
      "  authored execution truth through Reflex behavior, Reflex Safety, current\n"
      "  operational permission, continuity, and outcome evidence.\n");
  // The order of these calls is the order on the page. Sections bring their own leading connector,
  // so one that writes nothing leaves no stray arrow behind.
  renderAdaptationOverview(text, composition);
  renderAdaptationBoundedAutonomy(text, composition);
  renderAdaptationCausalStories(text, composition);
  return text;
}

// The address of a reference is not null, so the first check of the pointer overload cannot fail
// on this path.
base::Result<std::string> RenderAdaptationText(const RenderInput& input) { return RenderAdaptationText(&input); }

// The objectives stage is read only when the established execution gives nothing, whatever order
// the model lists its stages in.
std::string adaptationVornContinuity(const AdaptationComposition& composition) {
  std::string continuity = adaptationStageContinuity(composition.EstablishedExecution);
  if (continuity.empty()) continuity = adaptationStageContinuity(composition.Objectives);
  return continuity;
}

void renderAdaptationOverview(std::string& out, const AdaptationComposition& composition) {
  out.append(kAdaptationSectionConnector);
  out.append(
      "ADAPTATION AT A GLANCE\n"
      "\n"
      "  THIS VORN'S EXECUTION\n"
      "          │\n"
      "          ├─ authored objectives remain invariant\n");
  // The continuity is shown as authored: the glance names the contract's own word.
  if (const std::string continuity = adaptationVornContinuity(composition); !continuity.empty()) {
    out.append("          └─ continuity: ");
    appendSafeText(out, continuity);
    out.push_back('\n');
  }
  out.append(
      "          │\n"
      "          ▼\n"
      "  EXECUTION EVIDENCE\n"
      "          │\n");
  // Only the presence of the stage counts here, not its content. Each optional block starts with
  // an arrowhead and ends with a stem, so with both left out the stem under EXECUTION EVIDENCE
  // meets the arrowhead above REFLEX EVALUATION.
  if (composition.HealthyEnvelope != nullptr) {
    out.append(
        "          ▼\n"
        "  HEALTHY EXPECTATION\n"
        "          │\n");
  }
  if (composition.Drift != nullptr) {
    out.append(
        "          ▼\n"
        "  MEANINGFUL DEPARTURE\n"
        "          │\n");
  }
  out.append(
      "          ▼\n"
      "  REFLEX EVALUATION\n"
      "          │\n"
      "      ┌───┴───────────────┐\n"
      "      │                   │\n"
      " REFLEX SAFETY    OPERATIONAL OVERRIDE\n"
      "      │                   │\n"
      "      └─────────┬─────────┘\n"
      "                │\n"
      "                ▼\n"
      "       AUTHORIZED RESPONSE\n"
      "         ╱      │      ╲\n"
      "        ▼       ▼       ▼\n"
      "     SCOPED  MOVEMENT  DECAY\n"
      "        ╲       │       ╱\n"
      "                ▼\n"
      "        OUTCOME EVIDENCE\n"
      "                │\n"
      "           verification\n"
      "            ╱       ╲\n"
      "           ▼         ▼\n"
      "       VERIFIED   FAILURE /\n"
      "       SUCCESS    UNCERTAINTY\n"
      "           ╲         ╱\n"
      "                ▼\n"
      "       CONTINUED VORN LIFE\n");
}

// The result points into the stage's own reference and is valid only as long as that reference is
// neither changed nor destroyed. A facet whose switches are all blank still counts as found.
const OperationsFacet* adaptationOperations(const Stage* stage) {
  if (stage == nullptr) return nullptr;
  for (const Reference& reference : stage->References) {
    if (reference.Proposition().has_value() && reference.Proposition()->Operations().has_value()) {
      return &*reference.Proposition()->Operations();
    }
  }
  return nullptr;
}

std::vector<std::string> adaptationSafetyFacts(const Stage* stage) {
  std::vector<std::string> lines;
  if (stage == nullptr) return lines;
  struct SafetyName {
    std::string_view Parameter;
    std::string_view Shown;
  };
  // Parameter is the name matched against the model and Shown is the wording printed. They differ
  // in the last row only, and the row order is the order of the printed lines.
  static constexpr std::array<SafetyName, 4> kSafetyNames = {{
      {"require fresh evidence", "require fresh evidence"},
      {"max evaluation lag", "max evaluation lag"},
      {"stop on oscillation", "stop on oscillation"},
      {"freeze on unresolved drift", "freeze unresolved drift"},
  }};
  // The last value given for each name wins; the lines keep the fixed order of the names.
  std::array<std::optional<std::string>, kSafetyNames.size()> recorded;
  for (const Reference& reference : stage->References) {
    if (!reference.Proposition().has_value()) continue;
    for (const PresentationFact& parameter : reference.Proposition()->Parameters) {
      std::string value = adaptationParameterValue(parameter);
      // A parameter without a value is passed over, so a later empty entry does not erase a value
      // recorded earlier.
      if (value.empty()) continue;
      const std::string name = adaptationParameterName(parameter.Key);
      for (size_t i = 0; i < kSafetyNames.size(); ++i) {
        // The four names are distinct, so a value is moved at most once. A parameter that matches
        // none of them is dropped.
        if (name == kSafetyNames[i].Parameter) recorded[i] = std::move(value);
      }
    }
  }
  for (size_t i = 0; i < kSafetyNames.size(); ++i) {
    // A list holding a single space joins to " ", which passes the empty test above. The trim here
    // keeps it from printing a name with nothing after it.
    if (!recorded[i].has_value() || base::trimSpace(*recorded[i]).empty()) continue;
    std::string line(kSafetyNames[i].Shown);
    line.append(": ");
    line.append(adaptationDisplayValue(*recorded[i]));
    lines.push_back(std::move(line));
  }
  return lines;
}

void renderAdaptationOperationalFacts(std::string& out, const OperationsFacet& facet) {
  // The table borrows the facet's strings instead of copying them, and its order is the order of
  // the printed lines.
  const std::array<std::pair<std::string_view, const std::string*>, 8> switches = {{
      {"adaptation enabled", &facet.AdaptationEnabled},
      {"economics enabled", &facet.EconomicsEnabled},
      {"profile rebinding enabled", &facet.ProfileRebindingEnabled},
      {"freeze reflex", &facet.FreezeReflex},
      {"freeze profile rebind", &facet.FreezeProfileRebind},
      {"freeze preemption", &facet.FreezePreemption},
      {"freeze overcommit", &facet.FreezeOvercommit},
      {"freeze on unresolved drift", &facet.FreezeOnUnresolvedDrift},
  }};
  for (const auto& [name, value] : switches) {
    const std::string_view trimmed = base::trimSpace(*value);
    // Values are trimmed but otherwise kept as authored: "make_before_break" keeps its underscores
    // here, while the safety lines print it as "make before break".
    if (!trimmed.empty()) factLine(out, 5, name, trimmed);
  }
}

void renderAdaptationBoundedAutonomy(std::string& out, const AdaptationComposition& composition) {
  const std::vector<std::string> safety = adaptationSafetyFacts(composition.ReflexSafety);
  const OperationsFacet* operations = adaptationOperations(composition.OperationalBounds);
  // Both halves are gathered before anything is written, because the heading cannot be taken back
  // once it is in the text.
  if (safety.empty() && operations == nullptr) return;

  out.append(kAdaptationSectionConnector);
  out.append(
      "BOUNDED AUTONOMY\n"
      "\n"
      "                    REFLEX EVALUATION\n"
      "                           │\n"
      "          ┌────────────────┴────────────────┐\n"
      "          │                                 │\n"
      "     REFLEX SAFETY                 OPERATIONAL OVERRIDE\n"
      "\n");
  for (const std::string& line : safety) {
    out.append(5, ' ');
    // The safety lines still hold contract text as it was given, so they are made safe here, at
    // the point of writing.
    appendSafeText(out, line);
    out.push_back('\n');
  }
  if (operations != nullptr) {
    // This separates permission from safety. It is written even without safety lines, so the
    // section then has two blank lines under its headings.
    out.push_back('\n');
    renderAdaptationOperationalFacts(out, *operations);
  }
  out.append(
      "\n"
      "          └────────────────┬────────────────┘\n"
      "                           │\n"
      "                  bounds whether / how\n"
      "                    response may act\n"
      "                           │\n"
      "                           ▼\n"
      "                  AUTHORIZED RESPONSE\n");
}

std::string adaptationParameterValue(const PresentationFact& fact) {
  std::string value(base::trimSpace(fact.Value));
  // The list is used only when the single value is blank: "" with {"a", "b"} gives "a · b", and
  // with no list either the result stays empty.
  if (value.empty() && !fact.Values.empty()) value = base::join(fact.Values, " · ");
  return value;
}

}  // namespace vorn::presentation
