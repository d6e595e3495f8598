#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/reference.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

/// The fixed description of one focused lens; every text is constant data of the program.
struct FocusedPerspectiveSpec {
  /// The lens; Life in the empty record of a kind that is no focused lens.
  projection::TraversalKind Kind = projection::TraversalKind::Life;
  /// The lens word in capitals ("DRIFT").
  std::string_view Title;
  /// The title followed by " AT A GLANCE".
  std::string_view AtAGlanceTitle;
  std::string_view EntranceMeaning;
  std::string_view MentalModelBoundary;
  /// The lines of the at-a-glance diagram between its title and the close every lens shares.
  std::string_view AtAGlanceDiagram;
};

/// One authoritative execution path: the entrance node as the entrance stage holds it and the
/// copies of what the model carries around it. Every list keeps first-filed order and holds one
/// reference per reference kind and canonical identifier (exact bytes; the first copy stays).
struct FocusedExecutionPath {
  Reference Entrance;
  std::vector<Reference> Evidence;
  std::vector<Reference> HealthyExpectations;
  std::vector<Reference> Drift;
  std::vector<Reference> Reflexes;
  std::vector<Reference> Workloads;
  std::vector<Reference> Participation;
  std::vector<Reference> Claims;
  std::vector<Reference> Preferences;
  std::vector<Reference> Acceptance;
  std::vector<Reference> Bindings;
  std::vector<Reference> Constraints;
  std::vector<Reference> Protections;
  std::vector<Reference> Sharing;
  std::vector<Reference> Isolation;
  std::vector<Reference> Dependencies;
  std::vector<Reference> Authorization;
  std::vector<Reference> Bounds;
  std::vector<Reference> Preservation;
  std::vector<Reference> Verification;
  std::vector<Reference> Recovery;
  std::vector<Reference> Continuity;
  std::vector<Reference> Transitions;

  bool operator==(const FocusedExecutionPath&) const = default;
};

/// The Vorn-level context stages of a focused run: each slot holds the last stage of its kind
/// after the entrance stage, null when there is none. Pointers into the model.
struct FocusedExecutionContext {
  const Stage* HealthyEnvelope = nullptr;
  const Stage* ReflexSafety = nullptr;
  const Stage* ReadinessContinuity = nullptr;
  const Stage* Acceptance = nullptr;
  const Stage* RecoveryHold = nullptr;
  const Stage* ContinuedLife = nullptr;
};

/// What a focused text is written from. The stage pointers point into the model, which must
/// outlive the composition unchanged.
struct FocusedComposition {
  /// The model's traversal kind, one of the focused lenses.
  projection::TraversalKind Kind = projection::TraversalKind::Life;
  /// The traversal's selector exactly as the model holds it (a workload name, or empty).
  std::string Selector;
  FocusedPerspectiveSpec Spec;
  /// The model's first stage; null only for the diagnostics lens of a Vorn without diagnostics.
  const Stage* Entrance = nullptr;
  /// Every stage of the model in model order, the entrance included.
  std::vector<const Stage*> Stages;
  /// One path per qualifying entrance node, in entrance stage order; empty for proof and
  /// diagnostics.
  std::vector<FocusedExecutionPath> Paths;
  FocusedExecutionContext Context;
  /// The model's drift families, for the drift references the perspective restages.
  const DriftDomainTable* DriftDomains = nullptr;
};

/// Builds the focused composition of a focused model; fails for no model, a traversal kind that
/// is not a focused lens, or a model without stages unless the lens is diagnostics.
base::Result<FocusedComposition> BuildFocusedComposition(const Model* model);

/// Whether the traversal kind is one of the thirteen focused lenses.
bool isFocusedLens(projection::TraversalKind kind);

/// The fixed description of a focused lens; an empty record for any other kind.
FocusedPerspectiveSpec focusedPerspectiveSpec(projection::TraversalKind kind);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_
