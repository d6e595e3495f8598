#ifndef VORN_PRESENTATION_LIFE_LIFE_FACTS_H_
#define VORN_PRESENTATION_LIFE_LIFE_FACTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "presentation/life/life_composition.h"
#include "presentation/model/facets.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// The few texts, counts and lines the life tells of its references, shared by the life text and
// the whole-life drawing so both say the same thing in the same words. None fails.

/// The display label of a reference: its subject, else its observation name, else its label.
std::string lifeReferenceLabel(const Reference& reference);
/// The Vorn's authored continuity from the intent, objectives and lifecycle slots, trimmed; or empty.
std::string lifeVornContinuity(const LifeComposition& composition);
/// The distinct workload names (ignoring case, first spelling kept) of the references' resource facets.
std::vector<std::string> lifeWorkloadNames(const std::vector<Reference>& references);
/// One "workload — part · part" line per GPU claim that has a workload and at least one part.
std::vector<std::string> lifeClaimSummaries(const RealizationFacet& realization);
/// The number of distinct named observations, told apart by canonical id, else by name.
int64_t lifeObservationCount(const std::vector<Reference>& references);

/// The drift names and drift families of a list of references.
struct LifeDriftSummary {
  std::vector<std::string> Names;
  std::vector<std::string> Families;
};
/// The distinct observation names and display-token domains (ignoring case), in reference order.
LifeDriftSummary lifeDriftSummary(const std::vector<Reference>& references);

/// The reflex-safety control lines ("label: value") in their fixed label order.
std::vector<std::string> lifeControlFacts(const std::vector<Reference>& references);
/// Appends the enabled, currently unfrozen and freeze-on-drift lines to the text.
void lifeRenderOperationalPermission(std::string& out, const OperationsFacet& operations);

/// A list of trimmed texts unique ignoring case, first spelling kept; indexed so that a long
/// list stays linear.
class LifeUniqueTexts {
 public:
  /// Appends the trimmed text unless it is blank or already listed ignoring case.
  void append(std::string_view text);
  std::vector<std::string> take() { return std::move(list_); }

 private:
  std::vector<std::string> list_;
  std::unordered_set<std::string> seen_;
};
/// The trimmed text with every "_" as a space.
std::string lifeDisplayToken(std::string_view text);
/// The trimmed text with make_before_break and snapshot_and_restore spelt out.
std::string lifeDisplayValue(std::string_view text);
/// "s" unless the count is exactly 1.
std::string_view lifePluralSuffix(int64_t n);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_LIFE_LIFE_FACTS_H_
