/*
 * Turns the references of a life composition into short display texts, counts and lines. The
 * functions share one pattern: skip a reference that lacks the needed proposition or facet, trim
 * what is read, and drop blanks, so missing data shortens the result instead of failing. Name
 * lists go through LifeUniqueTexts, which keeps the first spelling. Results are owned strings, so
 * they do not depend on the lifetime of the references.
 */
#include "presentation/life/life_facts.h"

#include <array>
#include <optional>

#include "base/text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {

namespace {

// Copies the trimmed view into an owned string, so the result may outlive the text it came from.
std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

}  // namespace

std::string lifeDisplayToken(std::string_view text) {
  std::string out(base::trimSpace(text));
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

// The match is exact and case-sensitive. Other values pass through trimmed but unchanged, so
// "other_value" keeps its underscore, unlike in lifeDisplayToken.
std::string lifeDisplayValue(std::string_view text) {
  const std::string_view value = base::trimSpace(text);
  if (value == "make_before_break") return "make before break";
  if (value == "snapshot_and_restore") return "snapshot and restore";
  return std::string(value);
}

std::string_view lifePluralSuffix(int64_t n) { return n == 1 ? "" : "s"; }

void LifeUniqueTexts::append(std::string_view text) {
  const std::string_view trimmed = base::trimSpace(text);
  if (trimmed.empty()) return;
  // Only the folded key decides whether a text is new, while the trimmed original is stored:
  // "Inference" followed by "INFERENCE" leaves "Inference". The set stays filled after take(), so
  // a list already taken still blocks its texts.
  if (!seen_.insert(base::foldKey(trimmed)).second) return;
  list_.emplace_back(trimmed);
}

// A blank subject or observation name counts as missing and falls through to the next choice; the
// label is returned even when it is blank.
std::string lifeReferenceLabel(const Reference& reference) {
  if (reference.Proposition().has_value()) {
    const Proposition& p = *reference.Proposition();
    std::string subject = trimmed(p.Subject);
    if (!subject.empty()) return subject;
    if (p.Observation().has_value()) {
      std::string name = trimmed(p.Observation()->Name);
      if (!name.empty()) return name;
    }
  }
  return trimmed(reference.Label());
}

// The search goes reference by reference. Within one reference the authored will comes first, then
// the objective, then the proposition's own continuity, and the first non-blank value ends the
// search. It is returned as written, without lifeDisplayValue.
std::string lifeVornContinuity(const LifeComposition& composition) {
  for (const Stage* stage : {composition.AuthoredIntent, composition.Objectives, composition.VornLifecycle}) {
    if (stage == nullptr) continue;
    for (const Reference& reference : stage->References) {
      if (!reference.Proposition().has_value()) continue;
      const Proposition& p = *reference.Proposition();
      if (p.AuthoredWill().has_value()) {
        std::string value = trimmed(p.AuthoredWill()->Continuity);
        if (!value.empty()) return value;
      }
      if (p.Objective().has_value()) {
        std::string value = trimmed(p.Objective()->ContinuityMode);
        if (!value.empty()) return value;
      }
      std::string value = trimmed(p.Continuity());
      if (!value.empty()) return value;
    }
  }
  return "";
}

std::vector<std::string> lifeWorkloadNames(const std::vector<Reference>& references) {
  LifeUniqueTexts names;
  for (const Reference& reference : references) {
    if (!reference.Proposition().has_value() || !reference.Proposition()->Resource().has_value()) continue;
    const ResourceFacet& resource = *reference.Proposition()->Resource();
    // The kind must match in case, so "Workload" is skipped, whereas the names collected below are
    // compared ignoring case.
    if (base::trimSpace(resource.Kind) != projection::kNodeKindWorkload) continue;
    names.append(resource.Name);
  }
  return names.take();
}

std::vector<std::string> lifeClaimSummaries(const RealizationFacet& realization) {
  std::vector<std::string> lines;
  for (const GPUClaimFacet& claim : realization.Claims) {
    // A view into the claim, valid here because the realization outlives the loop.
    const std::string_view workload = base::trimSpace(claim.Workload);
    if (workload.empty()) continue;
    std::vector<std::string> parts;
    if (std::string_view v = base::trimSpace(claim.PreferredProfile); !v.empty()) {
      parts.push_back(std::string("prefers ").append(v));
    }
    if (std::string_view v = base::trimSpace(claim.Priority); !v.empty()) {
      parts.push_back(std::string("priority ").append(v));
    }
    // Case and padding are ignored, so " TRUE " reads as reclaimable. Any word other than true or
    // false adds no part.
    const std::string reclaimable = base::lowerTrim(claim.Reclaimable);
    if (reclaimable == "true") {
      parts.emplace_back("reclaimable");
    } else if (reclaimable == "false") {
      parts.emplace_back("protected from reclaim");
    }
    if (!base::trimSpace(claim.Continuity).empty()) {
      parts.push_back("continuity " + lifeDisplayValue(claim.Continuity));
    }
    // A workload name with nothing to say about it gets no line. Claims are not merged, so one
    // workload may have several lines.
    if (parts.empty()) continue;
    std::string line(workload);
    line.append(" — ").append(base::join(parts, " · "));
    lines.push_back(std::move(line));
  }
  return lines;
}

int64_t lifeObservationCount(const std::vector<Reference>& references) {
  // Identifiers and name keys share one set, so a name equal to another reference's identifier
  // is the same observation.
  std::unordered_set<std::string> seen;
  int64_t count = 0;
  for (const Reference& reference : references) {
    if (!reference.Proposition().has_value() || !reference.Proposition()->Observation().has_value()) continue;
    const std::string_view name = base::trimSpace(reference.Proposition()->Observation()->Name);
    // An unnamed observation is not counted, even if its reference has an id.
    if (name.empty()) continue;
    // Two references with ids signal:a and signal:b count twice though both are named "latency";
    // without ids they would count once.
    std::string key = reference.CanonicalID().empty() ? std::string(name) : reference.CanonicalID().str();
    if (seen.insert(std::move(key)).second) ++count;
  }
  return count;
}

LifeDriftSummary lifeDriftSummary(const std::vector<Reference>& references) {
  LifeUniqueTexts names;
  LifeUniqueTexts families;
  for (const Reference& reference : references) {
    if (!reference.Proposition().has_value() || !reference.Proposition()->Observation().has_value()) continue;
    const ObservationFacet& observation = *reference.Proposition()->Observation();
    names.append(observation.Name);
    // Underscores are replaced before the comparison, so "gpu_capacity" and "gpu capacity" become
    // one family.
    if (!base::trimSpace(observation.Domain).empty()) families.append(lifeDisplayToken(observation.Domain));
  }
  return LifeDriftSummary{names.take(), families.take()};
}

std::vector<std::string> lifeControlFacts(const std::vector<Reference>& references) {
  // The position of a label is both its index in values and its place in the output, and the slot
  // numbers used below depend on this order.
  static constexpr std::array<std::string_view, 4> kLabels = {
      "require fresh evidence", "max evaluation lag", "stop on oscillation", "freeze unresolved drift"};
  std::array<std::optional<std::string>, 4> values;
  for (const Reference& reference : references) {
    if (!reference.Proposition().has_value()) continue;
    for (const PresentationFact& fact : reference.Proposition()->Parameters) {
      const std::string_view key = base::trimSpace(fact.Key);
      if (key.empty()) continue;
      std::string_view leaf = key;
      // Takes the part after the last dot. A key that ends in a dot has no such part and is kept
      // whole, so it matches no label.
      if (size_t dot = key.rfind('.'); dot != std::string_view::npos && dot + 1 < key.size()) {
        leaf = key.substr(dot + 1);
      }
      const std::string label = lifeDisplayToken(leaf);
      std::string value = trimmed(fact.Value);
      // The list of values is used only when the single value is blank. A fact with neither is
      // skipped and does not erase an earlier one.
      if (value.empty()) value = base::join(fact.Values, " · ");
      if (value.empty()) continue;
      size_t slot = kLabels.size();
      // The key says "on" but the printed label does not, so this slot is matched separately. The
      // loop below stops before index 3, which leaves the printed wording itself unrecognised as a
      // key.
      if (label == "freeze on unresolved drift") {
        slot = 3;
      } else {
        for (size_t i = 0; i < 3; ++i) {
          if (label == kLabels[i]) slot = i;
        }
      }
      // Assigning without a check lets a later fact replace an earlier one.
      if (slot < kLabels.size()) values[slot] = std::move(value);
    }
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < kLabels.size(); ++i) {
    // A joined value may consist of white space only. It has passed the empty test above and
    // replaced what was there, and it is dropped here.
    if (!values[i].has_value() || base::trimSpace(*values[i]).empty()) continue;
    std::string line(kLabels[i]);
    line.append(": ").append(lifeDisplayValue(*values[i]));
    lines.push_back(std::move(line));
  }
  return lines;
}

void lifeRenderOperationalPermission(std::string& out, const OperationsFacet& operations) {
  const OperationsFacet& o = operations;

  std::vector<std::string> enabled;
  // The table holds pointers into the caller's facet, so the values are read in place; the order
  // of rows is the order in the line.
  const std::pair<std::string_view, const std::string*> switches[] = {
      {"adaptation", &o.AdaptationEnabled},
      {"economics", &o.EconomicsEnabled},
      {"profile rebinding", &o.ProfileRebindingEnabled},
  };
  for (const auto& [word, field] : switches) {
    const std::string_view value = base::trimSpace(*field);
    if (value.empty()) continue;
    // The value is shown as written, so "false" also appears under the enabled heading and
    // underscores stay.
    enabled.push_back(std::string(word).append(" ").append(value));
  }
  if (!enabled.empty()) out.append("   enabled: ").append(base::join(enabled, " · ")).append("\n");

  std::vector<std::string> unfrozen;
  const std::pair<std::string_view, const std::string*> freezes[] = {
      {"Reflex", &o.FreezeReflex},
      {"profile rebind", &o.FreezeProfileRebind},
      {"preemption", &o.FreezePreemption},
      {"overcommit", &o.FreezeOvercommit},
  };
  for (const auto& [word, field] : freezes) {
    // Only an explicit "false", in any case, counts as unfrozen. A blank or another word such as
    // "no" leaves the item out.
    if (base::equalFold(base::trimSpace(*field), "false")) unfrozen.emplace_back(word);
  }
  if (!unfrozen.empty()) out.append("   currently unfrozen: ").append(base::join(unfrozen, " · ")).append("\n");

  if (const std::string_view drift = base::trimSpace(o.FreezeOnUnresolvedDrift); !drift.empty()) {
    out.append("   freeze on unresolved drift: ").append(drift).append("\n");
  }
}

}  // namespace vorn::presentation
