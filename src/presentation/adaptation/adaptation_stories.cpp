/*
 * Appends the causal stories of a composition to the adaptation text, followed by a diagram of how
 * their outcomes return to execution. Stories are sorted into response classes, and each one is
 * told downward from evidence through expectation, triggers and condition to the response. The
 * render functions write to one string owned by the caller and keep no state between calls, so
 * call order is output order. Contract text goes through appendSafeText, while the layout's own
 * words are appended unchanged. The stories function calls the closure itself, so a caller wanting
 * both calls just that one.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/adaptation/adaptation_text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/facts.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// One response class of the causal stories with the stories told under it.
struct adaptationStoryGroup {
  std::string_view Title;
  std::string_view Description;
  std::string_view Type;
  // These point into the vector given to adaptationStoryGroups, so that vector must outlive the
  // groups and must not be resized while they are in use.
  std::vector<const AdaptationStory*> Stories;
};

// The three response classes in the order the text tells them; a story of any other type
// (letter case included) belongs to none and is not told.
std::array<adaptationStoryGroup, 3> adaptationStoryGroups(const std::vector<AdaptationStory>& stories) {
  // Array order is output order. Type is the trimmed, exact string a reflex must carry, while
  // Title and Description are printed as headings.
  std::array<adaptationStoryGroup, 3> groups = {{
      {"SCOPED CORRECTION", "Correct current execution without replacing its realization.", "scoped", {}},
      {"MOVEMENT", "Prepare or shift authorized realization while preserving the Vorn contract.", "movement", {}},
      {"DECAY", "Retire temporary or superseded execution only after authored stability.", "decay", {}},
  }};
  for (const AdaptationStory& story : stories) {
    const SharedOptional<Proposition>& p = story.Reflex.Proposition();
    // A story without a proposition or a reflex facet has no type to match, so it is dropped
    // before the facet is read.
    if (!p.has_value() || !p->Reflex().has_value()) continue;
    const std::string_view type = base::trimSpace(p->Reflex()->Type);
    for (adaptationStoryGroup& group : groups) {
      // The type was trimmed above, so " movement " joins the movement group. Stories are pushed
      // in input order, which keeps the composition's order within a group.
      if (type == group.Type) group.Stories.push_back(&story);
    }
  }
  return groups;
}

// Appends a line of the layout's own words at an indent.
void fixedLine(std::string& out, size_t indent, std::string_view line) {
  // Nothing is escaped here, so a value taken from the contract belongs in safeLine instead.
  out.append(indent, ' ');
  out.append(line);
  out.push_back('\n');
}

// Appends a line of contract text at an indent, after an optional fixed lead.
void safeLine(std::string& out, size_t indent, std::string_view lead, std::string_view value) {
  out.append(indent, ' ');
  out.append(lead);
  // Just the value is escaped. A newline inside it becomes visible text such as \x0a, so the line
  // break below remains the one that ends this line.
  appendSafeText(out, value);
  out.push_back('\n');
}

// The trimmed observation source of a reference; empty without one.
std::string_view adaptationObservationSource(const Reference& reference) {
  // The result is a view rather than a copy, so the reference has to stay alive while the caller
  // uses it.
  if (!reference.Proposition().has_value() || !reference.Proposition()->Observation().has_value()) return "";
  return base::trimSpace(reference.Proposition()->Observation()->Source);
}

}  // namespace

// Takes the first candidate that is not blank: the proposition's subject, then its observation
// name, then the reference's own label. With subject " " and observation name " observed " the
// result is "observed". The result is empty when all three are blank, and callers test for that to
// leave a line out.
std::string adaptationReferenceLabel(const Reference& reference) {
  if (reference.Proposition().has_value()) {
    if (std::string_view subject = base::trimSpace(reference.Proposition()->Subject); !subject.empty()) {
      return std::string(subject);
    }
    if (reference.Proposition()->Observation().has_value()) {
      if (std::string_view name = base::trimSpace(reference.Proposition()->Observation()->Name); !name.empty()) {
        return std::string(name);
      }
    }
  }
  return std::string(base::trimSpace(reference.Label()));
}

// Without a proposition or an observation the result is empty, the same as for a blank
// expectation, so callers need one check for all three cases.
std::string adaptationObservationExpectation(const Reference& reference) {
  if (!reference.Proposition().has_value() || !reference.Proposition()->Observation().has_value()) return "";
  return std::string(base::trimSpace(reference.Proposition()->Observation()->Expectation));
}

// The proposition's own continuity wins over the story's references. Otherwise the first reference
// with a usable label is taken and later ones are ignored, so labels " ", "snapshot_and_restore"
// and "disruptive" give "snapshot_and_restore". A null proposition goes straight to the
// references.
std::string adaptationStoryContinuity(const Proposition* proposition, const AdaptationStory& story) {
  if (proposition != nullptr) {
    if (std::string_view own = base::trimSpace(proposition->Continuity()); !own.empty()) return std::string(own);
  }
  for (const Reference& continuity : story.Continuity) {
    std::string label = adaptationReferenceLabel(continuity);
    if (!label.empty()) return label;
  }
  return "";
}

// Writes one indented "name: value" line for each parameter that has both parts. Workload labels
// are gathered first so that a parameter repeating one of them can be dropped.
void renderAdaptationParameters(std::string& out, const Proposition* proposition, const AdaptationStory& story) {
  if (proposition == nullptr || proposition->Parameters.empty()) return;
  std::vector<std::string> workloads;
  workloads.reserve(story.Workloads.size());
  for (const Reference& workload : story.Workloads) {
    std::string label = adaptationReferenceLabel(workload);
    if (!label.empty()) workloads.push_back(std::move(label));
  }
  for (const PresentationFact& parameter : proposition->Parameters) {
    const std::string name = adaptationParameterName(parameter.Key);
    const std::string value = adaptationParameterValue(parameter);
    // A blank key or a blank value leaves nothing useful to print, so the whole line is skipped.
    if (name.empty() || value.empty()) continue;
    // The "acts on" line already names the workloads the reflex targets.
    if (name == "workload" && std::find(workloads.begin(), workloads.end(), value) != workloads.end()) continue;
    out.append(10, ' ');
    appendSafeText(out, name);
    out.append(": ");
    // Escaping comes last, after the value has been reworded for display, so it covers exactly the
    // text that is written.
    appendSafeText(out, adaptationDisplayValue(value));
    out.push_back('\n');
  }
}

void renderAdaptationStory(std::string& out, const AdaptationStory& story) {
  // Both checks come before the first append, so a story that cannot be named leaves the output
  // untouched instead of half written.
  if (!story.Reflex.Proposition().has_value()) return;
  const std::string label = adaptationReferenceLabel(story.Reflex);
  if (label.empty()) return;
  const Proposition& p = *story.Reflex.Proposition();

  out.push_back('\n');
  // The label opens the story at indent 4 and appears again at indent 8 below the arrows, where it
  // heads the response.
  safeLine(out, 4, "", label);
  if (!story.Evidence.empty()) fixedLine(out, 8, "execution evidence");
  for (const Reference& evidence : story.Evidence) {
    const std::string evidenceLabel = adaptationReferenceLabel(evidence);
    if (evidenceLabel.empty()) continue;
    out.append(10, ' ');
    appendSafeText(out, evidenceLabel);
    if (const std::string_view source = adaptationObservationSource(evidence); !source.empty()) {
      out.append(" · source: ");
      appendSafeText(out, source);
    }
    out.push_back('\n');
  }
  if (!story.HealthyExpectations.empty()) {
    // The stems and arrows of a story all sit at indent 14, so they line up as one vertical path
    // whichever optional parts are present.
    fixedLine(out, 14, "│");
    fixedLine(out, 14, "▼");
    fixedLine(out, 8, "healthy expectation");
  }
  for (const Reference& healthy : story.HealthyExpectations) {
    const std::string healthyLabel = adaptationReferenceLabel(healthy);
    const std::string expectation = adaptationObservationExpectation(healthy);
    // Either half is enough for a line. Label "p99" with "< 80" gives "p99: < 80", a label alone
    // is written without the colon, and "< 5" without a label stands by itself.
    if (healthyLabel.empty() && expectation.empty()) continue;
    out.append(10, ' ');
    appendSafeText(out, healthyLabel);
    if (!expectation.empty()) {
      if (!healthyLabel.empty()) out.append(": ");
      appendSafeText(out, expectation);
    }
    out.push_back('\n');
  }
  if (!story.Triggers.empty()) {
    fixedLine(out, 14, "│");
    fixedLine(out, 14, "▼");
  }
  for (const Reference& trigger : story.Triggers) {
    const std::string triggerLabel = adaptationReferenceLabel(trigger);
    if (!triggerLabel.empty()) safeLine(out, 8, "", triggerLabel);
  }
  // The duration is read inside this block because it qualifies the condition. "x > 1" with "5m"
  // gives "x > 1 · sustained 5m", while a duration without a condition is not written.
  if (const std::string_view condition = base::trimSpace(p.Condition()); !condition.empty()) {
    out.append(14, ' ');
    out.append("│  ");
    appendSafeText(out, condition);
    if (const std::string_view duration = base::trimSpace(p.Duration()); !duration.empty()) {
      out.append(" · sustained ");
      appendSafeText(out, duration);
    }
    out.push_back('\n');
  }
  // This arrow does not depend on the optional parts above, so even a story with no evidence,
  // triggers or condition still leads from its label to its response.
  fixedLine(out, 14, "▼");
  safeLine(out, 8, "", label);

  if (const std::string_view action = base::trimSpace(p.Action()); !action.empty()) {
    safeLine(out, 10, "response: ", action);
  }
  if (!story.Workloads.empty()) {
    std::vector<std::string> names;
    names.reserve(story.Workloads.size());
    for (const Reference& workload : story.Workloads) names.push_back(adaptationReferenceLabel(workload));
    safeLine(out, 10, "acts on: ", base::join(names, " · "));
  }
  if (const std::string_view target = base::trimSpace(p.Target()); !target.empty()) {
    safeLine(out, 10, "target: ", target);
  }
  if (p.Reflex().has_value()) {
    if (const std::string_view type = base::trimSpace(p.Reflex()->Type); !type.empty()) {
      safeLine(out, 10, "response class: ", type);
    }
  }
  if (const std::string continuity = adaptationStoryContinuity(&p, story); !continuity.empty()) {
    // Continuity is reworded for display, so "snapshot_and_restore" reads "snapshot and restore".
    // The action and target above are printed as authored apart from trimming and escaping.
    safeLine(out, 10, "continuity: ", adaptationDisplayValue(continuity));
  }
  if (!p.Preservation().empty()) {
    std::vector<std::string> preserved;
    preserved.reserve(p.Preservation().size());
    for (const std::string& item : p.Preservation()) preserved.push_back(adaptationDisplayValue(item));
    safeLine(out, 10, "preservation: ", base::join(preserved, " · "));
  }
  renderAdaptationParameters(out, &p, story);
  fixedLine(out, 14, "│");
  fixedLine(out, 14, "├─ Reflex Safety bounds response");
  fixedLine(out, 14, "└─ Operational Override bounds current permission");
}

void renderAdaptationCausalStories(std::string& out, const AdaptationComposition& composition) {
  // Without stories the section and its closure are both left out, even when outcome stages are
  // present.
  if (composition.Stories.empty()) return;
  out.append(kAdaptationSectionConnector);
  out.append(
      "EXECUTION RECOGNIZES CHANGE\n"
      "  These are this Vorn's authored causal adaptation paths. Their shape\n"
      "  changes with the execution relationships actually carried by the Vorn.\n");
  for (const adaptationStoryGroup& group : adaptationStoryGroups(composition.Stories)) {
    // A class without stories gets no heading. If no story matches a class, the introduction is
    // followed directly by the closure.
    if (group.Stories.empty()) continue;
    out.push_back('\n');
    fixedLine(out, 2, group.Title);
    fixedLine(out, 4, group.Description);
    for (const AdaptationStory* story : group.Stories) renderAdaptationStory(out, *story);
  }
  renderAdaptationOutcomeClosure(out, composition);
}

// Draws each response block whose stage is present. The stage pointers are compared with null and
// not dereferenced, so the drawing depends on presence and not on what a stage contains.
void renderAdaptationOutcomeClosure(std::string& out, const AdaptationComposition& composition) {
  out.append(kAdaptationSectionConnector);
  out.append(
      "ADAPTATION RETURNS TO EXECUTION\n"
      "  Autonomous response is not the end of the adaptation story. Changed\n"
      "  execution must return through the lifecycle truth already carried by\n"
      "  this Vorn: readiness, continuity, acceptance, or a bounded failure\n"
      "  consequence.\n"
      "\n");
  if (composition.ScopedExecution != nullptr) {
    out.append(
        "  SCOPED RESPONSE\n"
        "      current execution\n"
        "            │\n"
        "       bounded correction\n"
        "            │\n"
        "       outcome evidence\n"
        "            │\n"
        "            ▼\n"
        "      continued execution\n"
        "\n");
  }
  if (composition.MovementExecution != nullptr) {
    out.append(
        "  MOVEMENT RESPONSE\n"
        "      current execution\n"
        "            │\n"
        "      candidate execution\n");
    // Readiness and acceptance are steps inside the movement path, so without a movement stage
    // they draw nothing. Each fragment starts with its own stem, which keeps the path joined when
    // one of them is absent.
    if (composition.ReadinessContinuity != nullptr) {
      out.append(
          "            │\n"
          "         readiness\n"
          "            │\n"
          "        continuity\n");
    }
    if (composition.Acceptance != nullptr) {
      out.append(
          "            │\n"
          "        acceptance\n");
    }
    out.append(
        "            │\n"
        "       outcome evidence\n"
        "         ╱        ╲\n"
        "        ▼          ▼\n"
        "    verified     failure /\n"
        "    continuation uncertainty\n");
    // The recovery rows extend both sides of the fork: the left stem carries the verified path
    // down while the right one names the recovery. Both sides meet again below, with or without
    // these rows.
    if (composition.RecoveryHold != nullptr) {
      out.append(
          "        │          │\n"
          "        │     rollback / hold\n"
          "        │          │\n"
          "        │   corrective re-entry\n");
    }
    out.append(
        "         ╲        ╱\n"
        "             ▼\n"
        "      CONTINUED VORN LIFE\n"
        "\n");
  }
  if (composition.DecayRetirement != nullptr) {
    out.append(
        "  DECAY RESPONSE\n"
        "      stability established\n"
        "            │\n"
        "           decay\n"
        "         ╱       ╲\n"
        "        ▼         ▼\n"
        "    retirement  uncertainty\n");
    // The same recovery stage serves the decay block, where it extends just the uncertainty side.
    // This block ends without a blank line, unlike the scoped and movement blocks.
    if (composition.RecoveryHold != nullptr) {
      out.append(
          "                  │\n"
          "             conservative hold\n");
    }
  }
  // The text opens with its own blank line because the decay block leaves none. After a scoped or
  // movement block, or straight after the introduction, this gives two blank lines.
  if (composition.ContinuedLife != nullptr) {
    out.append(
        "\n"
        "  Adaptation closes by returning execution to continued Vorn life.\n"
        "  The realization may have changed; the authored execution contract\n"
        "  remains the thing being preserved.\n");
  }
}

}  // namespace vorn::presentation
