#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_AUTHORED_CONTEXT_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_AUTHORED_CONTEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/facets.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

// What the contract authored for the concern of a lens (economics, objective, resources,
// continuity, security), restated near the top of the focused text, and the fact and bound
// lines that the context blocks share. Writers append to a text the caller owns; given no text
// they write nothing, and none fails. Contract values always go through appendSafeText.

/// The objective facet of the first reference, stages and references in model order, that
/// carries one; null for no model or when none does.
const ObjectiveFacet* focusedObjectiveFacet(const Model& model);

/// The identity facet of the first reference that carries one; null for no model or none.
const IdentityFacet* focusedIdentityFacet(const Model& model);

/// Writes the authored contract block of the composition's lens, or nothing for other lenses.
void renderFocusedAuthoredContext(std::string& out, const FocusedComposition& composition, const Model& model);

/// Writes "    label: value" with the trimmed value in its display form; nothing for a blank value.
void focusedWriteFact(std::string& out, std::string_view label, std::string_view value);

/// Writes the fact line "label: operator value"; nothing for a blank value.
void focusedWriteBound(std::string& out, std::string_view label, std::string_view op, std::string_view value);

/// Writes the execution envelope, GPU profiles and claims, sharing and reclaim, and data plane
/// of a realization; nothing for none.
void focusedWriteRealization(std::string& out, const RealizationFacet* realization);

/// Writes the twelve network policy facts that have a value; nothing for none.
void focusedWriteNetworkPolicy(std::string& out, const NetworkPolicyFacet* networkPolicy);

/// The envelope items of a realization ("8 CPU", "64Gi memory", ...), non-blank ones in order.
std::vector<std::string> focusedRealizationEnvelope(const RealizationFacet& realization);

/// The NIC name followed by " → " and each non-blank RoCE interface and mode; empty when the
/// NIC name is blank.
std::string focusedRealizationFabric(const RealizationFacet& realization);

/// The trimmed, non-blank texts joined with " · ".
std::string focusedJoinPresent(std::initializer_list<std::string_view> texts);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_AUTHORED_CONTEXT_H_
