#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_PATHS_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_PATHS_H_

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

/// The key under which a unique reference list holds a reference: its kind and canonical
/// identifier, exact bytes, joined by a zero byte.
std::string focusedReferenceKey(const Reference& reference);

/// Appends a copy of the reference unless `keys` already holds its key, which it then records;
/// `keys` holds exactly the keys of `list`. True when the reference was appended.
bool appendUniqueFocusedReference(std::vector<Reference>& list, std::unordered_set<std::string>& keys,
                                  const Reference& reference);

/// A copy of the reference whose proposition is derived again as seen from the stage kind; a
/// drift takes its domain from `driftDomains` when given.
Reference focusedReferenceForStage(projection::TraversalStageKind stageKind, const Reference& reference,
                                   const DriftDomainTable* driftDomains = nullptr);

/// A copy re-staged by its node kind (drift, reflex, baseline, workload, observable); any other
/// reference, or one without a structure, unchanged.
Reference focusedReferenceForSemanticRole(const Reference& reference, const DriftDomainTable* driftDomains = nullptr);

/// The composition's relationship references that carry a structure, over its stages in order,
/// one per kind and canonical identifier. Pointers into the model.
std::vector<const Reference*> focusedCanonicalRelationships(const FocusedComposition& composition);

/// The same for the composition's transition references.
std::vector<const Reference*> focusedCanonicalTransitions(const FocusedComposition& composition);

/// Whether a node reference of the entrance stage starts a path of the lens.
bool focusedExecutionPathEntrance(projection::TraversalKind lens, const Reference& reference);

/// The execution paths of a composition whose kind, stages and entrance are set: one per node of
/// the entrance stage that starts a path, in that stage's order.
std::vector<FocusedExecutionPath> buildFocusedExecutionPaths(const FocusedComposition& composition);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_PATHS_H_
