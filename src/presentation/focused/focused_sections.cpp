/*
 * Turns references and whole execution paths into indented plain text. A path writes its entrance
 * and then passes its lists one by one to the section writer, which names each reference, drops
 * repeated names and adds the meaning lines drawn from the proposition's facets. Blank input is
 * dropped at the lowest level, so callers pass values on without testing them first. The text
 * helpers for a reflex's condition and for parameter values also serve the reflex block, which
 * keeps their wording the same in both places.
 */
#include "presentation/focused/focused_sections.h"

#include <unordered_set>

#include "base/text.h"
#include "presentation/model/facets.h"
#include "presentation/model/facts.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// One meaning line at 8 spaces.
void appendFocusedMeaningLine(std::string& out, std::string_view label, std::string_view value) {
  appendFocusedLabeledLine(out, "        ", label, value);
}

}  // namespace

// The blank test looks at a trimmed copy, but the value is passed on as given, so a caller that
// wants outer spaces gone must trim it first. Callers rely on the early return to leave out lines
// for unset fields.
void appendFocusedLabeledLine(std::string& out, std::string_view indent, std::string_view label,
                              std::string_view value) {
  if (base::trimSpace(value).empty()) return;
  out.append(indent);
  appendSafeText(out, label);
  out.append(": ");
  appendSafeText(out, value);
  out.push_back('\n');
}

// The condition carries the line: when it is blank, qualifiers and duration are dropped too. For
// example, "latency > 150" with the qualifier "queue > 4" and the duration "5m" gives "latency >
// 150 AND queue > 4 · sustained 5m".
std::string focusedReflexWhen(const Proposition& proposition) {
  const std::string_view condition = base::trimSpace(proposition.Condition());
  if (condition.empty()) return {};
  // The condition is only a view into the proposition, so it is copied into a string before
  // anything is appended.
  std::string when(condition);
  // Without this test an empty list would leave a dangling " AND " after the condition.
  if (!proposition.Qualifiers().empty()) {
    when.append(" AND ");
    when.append(base::join(proposition.Qualifiers(), " AND "));
  }
  if (const std::string_view duration = base::trimSpace(proposition.Duration()); !duration.empty()) {
    when.append(" · sustained ");
    when.append(duration);
  }
  return when;
}

// A non-blank single value wins and the list is then ignored. With a blank value, the list
// {"h100", "l40s"} becomes "h100 · l40s"; with both empty the result is empty and the caller's
// line is dropped.
std::string focusedParameterValue(const PresentationFact& parameter) {
  const std::string_view value = base::trimSpace(parameter.Value);
  if (!value.empty()) return std::string(value);
  return base::join(parameter.Values, " · ");
}

// Each step falls through when its text is blank, so a facet that is present but unnamed does not
// stop the search. The result is a copy, since the trimmed views point into the reference.
std::string focusedReferenceText(const Reference& reference) {
  if (reference.Proposition().has_value()) {
    const Proposition& proposition = *reference.Proposition();
    if (std::string_view subject = base::trimSpace(proposition.Subject); !subject.empty()) return std::string(subject);
    if (proposition.Observation().has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Observation()->Name); !name.empty()) {
        return std::string(name);
      }
    }
    if (proposition.Resource().has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Resource()->Name); !name.empty()) return std::string(name);
    }
    if (proposition.Control().has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Control()->Name); !name.empty()) return std::string(name);
    }
  }
  return std::string(base::trimSpace(reference.Label()));
}

void focusedParagraph(std::string& out, std::string_view paragraph) {
  const std::string_view trimmed = base::trimSpace(paragraph);
  if (trimmed.empty()) return;
  out.append("  ");
  appendSafeText(out, trimmed);
  out.push_back('\n');
}

// The facets are tested independently, so a proposition that holds several writes the lines of
// each, in the order observation, reflex, control. A reference without a proposition shows only
// its name.
void renderFocusedReferenceMeaning(std::string& out, const Reference& reference) {
  if (!reference.Proposition().has_value()) return;
  const Proposition& proposition = *reference.Proposition();
  if (proposition.Observation().has_value()) {
    const ObservationFacet& observation = *proposition.Observation();
    appendFocusedMeaningLine(out, "source", adaptationDisplayValue(observation.Source));
    appendFocusedMeaningLine(out, "scope", adaptationDisplayValue(observation.Scope));
    appendFocusedMeaningLine(out, "domain", adaptationDisplayValue(observation.Domain));
    // The label "healthy" shows the expectation, and "when" below shows the drift; a reflex facet
    // has a "when" of its own, built from the condition.
    appendFocusedMeaningLine(out, "healthy", adaptationDisplayValue(observation.Expectation));
    appendFocusedMeaningLine(out, "when", adaptationDisplayValue(observation.Drift));
  }
  if (proposition.Reflex().has_value()) {
    appendFocusedMeaningLine(out, "when", focusedReflexWhen(proposition));
    // Action, target and type are trimmed but keep their authored spelling here, whereas
    // renderFocusedReflexMeaning passes action and target through adaptationDisplayValue.
    appendFocusedMeaningLine(out, "response", base::trimSpace(proposition.Action()));
    appendFocusedMeaningLine(out, "target", base::trimSpace(proposition.Target()));
    appendFocusedMeaningLine(out, "response class", base::trimSpace(proposition.Reflex()->Type));
    appendFocusedMeaningLine(out, "continuity", adaptationDisplayValue(proposition.Continuity()));
    for (const PresentationFact& parameter : proposition.Parameters) {
      const std::string label = adaptationParameterName(parameter.Key);
      // The name is derived from the key, so a parameter with a blank key is left out even when it
      // has a value.
      if (label.empty()) continue;
      appendFocusedMeaningLine(out, label, adaptationDisplayValue(focusedParameterValue(parameter)));
    }
  }
  if (proposition.Control().has_value()) {
    appendFocusedMeaningLine(out, "value", base::trimSpace(proposition.Control()->Value));
  }
}

void renderFocusedReferenceSection(std::string& out, std::string_view title, const std::vector<Reference>& references) {
  // Must come before the connector, or each empty list of a path would leave an arrow pointing at
  // nothing.
  if (references.empty()) return;
  out.append(kFocusedDownwardConnector);
  out.append("    ");
  appendSafeText(out, title);
  out.push_back('\n');
  // Two references with one display text read as one; the first one's meaning stays.
  std::unordered_set<std::string> written;
  for (const Reference& reference : references) {
    std::string display = focusedReferenceText(reference);
    // The comparison uses the trimmed display text and not the reference's id, so two different
    // references with the same name share one entry.
    if (display.empty() || written.count(display) > 0) continue;
    out.append("      ");
    appendSafeText(out, display);
    out.push_back('\n');
    renderFocusedReferenceMeaning(out, reference);
    // The insert comes last because it moves the string away, and the lines above still need it.
    written.insert(std::move(display));
  }
}

void renderFocusedRelationshipSection(std::string& out, std::string_view title,
                                      const std::vector<Reference>& relationships) {
  renderFocusedReferenceSection(out, title, relationships);
}

// The order of the calls below is the reading order of the path, from evidence through response
// and constraints to transitions. Sections with an empty list vanish together with their
// connector, so the remaining ones close up.
void renderFocusedExecutionPath(std::string& out, const FocusedExecutionPath& path) {
  const std::string entrance = focusedReferenceText(path.Entrance);
  // Tested before any output, so a path without a name leaves neither a blank line nor a close
  // behind.
  if (entrance.empty()) return;
  out.push_back('\n');
  out.append("  ");
  appendSafeText(out, entrance);
  out.push_back('\n');
  renderFocusedReferenceSection(out, "execution evidence", path.Evidence);
  renderFocusedReferenceSection(out, "healthy expectation", path.HealthyExpectations);
  renderFocusedReferenceSection(out, "meaningful departure", path.Drift);
  renderFocusedReferenceSection(out, "authored Reflex response", path.Reflexes);
  renderFocusedReferenceSection(out, "affected workload execution", path.Workloads);
  renderFocusedRelationshipSection(out, "execution participation", path.Participation);
  renderFocusedRelationshipSection(out, "resource claims", path.Claims);
  renderFocusedRelationshipSection(out, "preferred realization", path.Preferences);
  renderFocusedRelationshipSection(out, "accepted realization", path.Acceptance);
  renderFocusedRelationshipSection(out, "binding", path.Bindings);
  renderFocusedRelationshipSection(out, "execution constraints", path.Constraints);
  renderFocusedRelationshipSection(out, "protection", path.Protections);
  renderFocusedRelationshipSection(out, "sharing", path.Sharing);
  renderFocusedRelationshipSection(out, "isolation", path.Isolation);
  renderFocusedRelationshipSection(out, "execution dependency", path.Dependencies);
  renderFocusedRelationshipSection(out, "authorization", path.Authorization);
  renderFocusedRelationshipSection(out, "bounded by", path.Bounds);
  renderFocusedRelationshipSection(out, "preservation", path.Preservation);
  renderFocusedRelationshipSection(out, "verification", path.Verification);
  renderFocusedRelationshipSection(out, "recovery consequence", path.Recovery);
  renderFocusedReferenceSection(out, "continuity", path.Continuity);
  renderFocusedReferenceSection(out, "execution transition", path.Transitions);
  // Does not depend on the sections: a path whose lists are all empty still shows its entrance
  // followed by this close.
  out.append(kFocusedDownwardConnector);
  out.append("    continued Vorn execution\n");
}

}  // namespace vorn::presentation
