#include "presentation/focused/focused_sections.h"

#include <unordered_set>

#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/text_safety.h"

namespace vorn::presentation {

namespace {

// One meaning line at 8 spaces.
void appendFocusedMeaningLine(std::string& out, std::string_view label, std::string_view value) {
  appendFocusedLabeledLine(out, "        ", label, value);
}

}  // namespace

void appendFocusedLabeledLine(std::string& out, std::string_view indent, std::string_view label,
                              std::string_view value) {
  if (base::trimSpace(value).empty()) return;
  out.append(indent);
  appendSafeText(out, label);
  out.append(": ");
  appendSafeText(out, value);
  out.push_back('\n');
}

std::string focusedReflexWhen(const Proposition& proposition) {
  const std::string_view condition = base::trimSpace(proposition.Condition);
  if (condition.empty()) return {};
  std::string when(condition);
  if (!proposition.Qualifiers.empty()) {
    when.append(" AND ");
    when.append(base::join(proposition.Qualifiers, " AND "));
  }
  if (const std::string_view duration = base::trimSpace(proposition.Duration); !duration.empty()) {
    when.append(" · sustained ");
    when.append(duration);
  }
  return when;
}

std::string focusedParameterValue(const PresentationFact& parameter) {
  const std::string_view value = base::trimSpace(parameter.Value);
  if (!value.empty()) return std::string(value);
  return base::join(parameter.Values, " · ");
}

std::string focusedReferenceText(const Reference& reference) {
  if (reference.Proposition.has_value()) {
    const Proposition& proposition = *reference.Proposition;
    if (std::string_view subject = base::trimSpace(proposition.Subject); !subject.empty()) return std::string(subject);
    if (proposition.Observation.has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Observation->Name); !name.empty()) {
        return std::string(name);
      }
    }
    if (proposition.Resource.has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Resource->Name); !name.empty()) return std::string(name);
    }
    if (proposition.Control.has_value()) {
      if (std::string_view name = base::trimSpace(proposition.Control->Name); !name.empty()) return std::string(name);
    }
  }
  return std::string(base::trimSpace(reference.Label));
}

void focusedParagraph(std::string* text, std::string_view paragraph) {
  if (text == nullptr) return;
  const std::string_view trimmed = base::trimSpace(paragraph);
  if (trimmed.empty()) return;
  text->append("  ");
  appendSafeText(*text, trimmed);
  text->push_back('\n');
}

void renderFocusedReferenceMeaning(std::string* text, const Reference& reference) {
  if (text == nullptr || !reference.Proposition.has_value()) return;
  std::string& out = *text;
  const Proposition& proposition = *reference.Proposition;
  if (proposition.Observation.has_value()) {
    const ObservationFacet& observation = *proposition.Observation;
    appendFocusedMeaningLine(out, "source", adaptationDisplayValue(observation.Source));
    appendFocusedMeaningLine(out, "scope", adaptationDisplayValue(observation.Scope));
    appendFocusedMeaningLine(out, "domain", adaptationDisplayValue(observation.Domain));
    appendFocusedMeaningLine(out, "healthy", adaptationDisplayValue(observation.Expectation));
    appendFocusedMeaningLine(out, "when", adaptationDisplayValue(observation.Drift));
  }
  if (proposition.Reflex.has_value()) {
    appendFocusedMeaningLine(out, "when", focusedReflexWhen(proposition));
    appendFocusedMeaningLine(out, "response", base::trimSpace(proposition.Action));
    appendFocusedMeaningLine(out, "target", base::trimSpace(proposition.Target));
    appendFocusedMeaningLine(out, "response class", base::trimSpace(proposition.Reflex->Type));
    appendFocusedMeaningLine(out, "continuity", adaptationDisplayValue(proposition.Continuity));
    for (const PresentationFact& parameter : proposition.Parameters) {
      const std::string label = adaptationParameterName(parameter.Key);
      if (label.empty()) continue;
      appendFocusedMeaningLine(out, label, adaptationDisplayValue(focusedParameterValue(parameter)));
    }
  }
  if (proposition.Control.has_value()) {
    appendFocusedMeaningLine(out, "value", base::trimSpace(proposition.Control->Value));
  }
}

void renderFocusedReferenceSection(std::string* text, std::string_view title, const std::vector<Reference>& references) {
  if (text == nullptr || references.empty()) return;
  std::string& out = *text;
  out.append(kFocusedDownwardConnector);
  out.append("    ");
  appendSafeText(out, title);
  out.push_back('\n');
  // Two references with one display text read as one; the first one's meaning stays.
  std::unordered_set<std::string> written;
  for (const Reference& reference : references) {
    std::string display = focusedReferenceText(reference);
    if (display.empty() || written.count(display) > 0) continue;
    out.append("      ");
    appendSafeText(out, display);
    out.push_back('\n');
    renderFocusedReferenceMeaning(text, reference);
    written.insert(std::move(display));
  }
}

void renderFocusedRelationshipSection(std::string* text, std::string_view title,
                                      const std::vector<Reference>& relationships) {
  renderFocusedReferenceSection(text, title, relationships);
}

void renderFocusedExecutionPath(std::string* text, const FocusedExecutionPath& path) {
  if (text == nullptr) return;
  const std::string entrance = focusedReferenceText(path.Entrance);
  if (entrance.empty()) return;
  std::string& out = *text;
  out.push_back('\n');
  out.append("  ");
  appendSafeText(out, entrance);
  out.push_back('\n');
  renderFocusedReferenceSection(text, "execution evidence", path.Evidence);
  renderFocusedReferenceSection(text, "healthy expectation", path.HealthyExpectations);
  renderFocusedReferenceSection(text, "meaningful departure", path.Drift);
  renderFocusedReferenceSection(text, "authored Reflex response", path.Reflexes);
  renderFocusedReferenceSection(text, "affected workload execution", path.Workloads);
  renderFocusedRelationshipSection(text, "execution participation", path.Participation);
  renderFocusedRelationshipSection(text, "resource claims", path.Claims);
  renderFocusedRelationshipSection(text, "preferred realization", path.Preferences);
  renderFocusedRelationshipSection(text, "accepted realization", path.Acceptance);
  renderFocusedRelationshipSection(text, "binding", path.Bindings);
  renderFocusedRelationshipSection(text, "execution constraints", path.Constraints);
  renderFocusedRelationshipSection(text, "protection", path.Protections);
  renderFocusedRelationshipSection(text, "sharing", path.Sharing);
  renderFocusedRelationshipSection(text, "isolation", path.Isolation);
  renderFocusedRelationshipSection(text, "execution dependency", path.Dependencies);
  renderFocusedRelationshipSection(text, "authorization", path.Authorization);
  renderFocusedRelationshipSection(text, "bounded by", path.Bounds);
  renderFocusedRelationshipSection(text, "preservation", path.Preservation);
  renderFocusedRelationshipSection(text, "verification", path.Verification);
  renderFocusedRelationshipSection(text, "recovery consequence", path.Recovery);
  renderFocusedReferenceSection(text, "continuity", path.Continuity);
  renderFocusedReferenceSection(text, "execution transition", path.Transitions);
  out.append(kFocusedDownwardConnector);
  out.append("    continued Vorn execution\n");
}

}  // namespace vorn::presentation
