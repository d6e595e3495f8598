#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

/// The fixed description of one focused lens; every text is constant data of the program.
struct FocusedPerspectiveSpec {
  /// The lens word ("drift", "workload", ...).
  std::string_view Kind;
  /// The lens word in capitals ("DRIFT").
  std::string_view Title;
  /// The title followed by " AT A GLANCE".
  std::string_view AtAGlanceTitle;
  std::string_view EntranceMeaning;
  std::string_view MentalModelBoundary;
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
  /// The lens word of the model's traversal ("drift").
  std::string Kind;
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

/// Whether the lens word names one of the thirteen focused lenses (exact bytes).
bool isFocusedLens(std::string_view kind);

/// The fixed description of a focused lens word; an empty record for any other word.
FocusedPerspectiveSpec focusedPerspectiveSpec(std::string_view kind);

/// The objective lens's description.
FocusedPerspectiveSpec objectivePerspectiveSpec();
/// The workload lens's description.
FocusedPerspectiveSpec workloadPerspectiveSpec();
/// The evidence lens's description.
FocusedPerspectiveSpec evidencePerspectiveSpec();
/// The drift lens's description.
FocusedPerspectiveSpec driftPerspectiveSpec();
/// The reflex lens's description.
FocusedPerspectiveSpec reflexPerspectiveSpec();
/// The continuity lens's description.
FocusedPerspectiveSpec continuityPerspectiveSpec();
/// The recovery lens's description.
FocusedPerspectiveSpec recoveryPerspectiveSpec();
/// The resources lens's description.
FocusedPerspectiveSpec resourcesPerspectiveSpec();
/// The policy lens's description.
FocusedPerspectiveSpec policyPerspectiveSpec();
/// The economics lens's description.
FocusedPerspectiveSpec economicsPerspectiveSpec();
/// The security lens's description.
FocusedPerspectiveSpec securityPerspectiveSpec();
/// The proof lens's description.
FocusedPerspectiveSpec proofPerspectiveSpec();
/// The diagnostics lens's description.
FocusedPerspectiveSpec diagnosticsPerspectiveSpec();

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_COMPOSITION_H_
