#ifndef VORN_PRESENTATION_MODEL_RESOLUTION_H_
#define VORN_PRESENTATION_MODEL_RESOLUTION_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "presentation/model/model.h"
#include "projection/projection.h"

namespace vorn::presentation {

/// Why a reference did not resolve, if it did not.
enum class ResolveOutcome { Found, BlankID, UnsupportedKind, NotFound };

/// The element a reference names, found by its trimmed identifier in the list of its kind.
struct ResolvedReference {
  ResolveOutcome Outcome = ResolveOutcome::NotFound;
  /// The trimmed canonical identifier.
  std::string ID;
  const projection::Node* Node = nullptr;
  const projection::Relationship* Relationship = nullptr;
  const projection::Transition* Transition = nullptr;
  const projection::Loop* Loop = nullptr;
  const projection::Diagnostic* Diagnostic = nullptr;
};

/// The resolutions of one stage's references, in order. The label step of a model build makes
/// them (it fails on the first reference that does not resolve) and the later steps of the same
/// build read them, so each reference is looked up once.
using StageResolutions = std::vector<ResolvedReference>;

/// Resolves references against one projection: the first element whose identifier (a
/// diagnostic's code) equals the trimmed canonical identifier byte for byte.
class ReferenceResolver {
 public:
  /// A resolver over a projection that outlives it.
  explicit ReferenceResolver(const projection::VornExecutionProjection& projection) : projection_(projection) {}
  /// The element one reference names, or why there is none.
  ResolvedReference resolve(const Reference& reference) const;

 private:
  const projection::VornExecutionProjection& projection_;
  // First position of each diagnostic code, built on the first diagnostic lookup.
  mutable std::unordered_map<std::string, size_t> diagnosticCodes_;
  mutable bool diagnosticsIndexed_ = false;
};

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_RESOLUTION_H_
