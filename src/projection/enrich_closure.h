#ifndef VORN_PROJECTION_ENRICH_CLOSURE_H_
#define VORN_PROJECTION_ENRICH_CLOSURE_H_

#include <vector>

#include "base/result.h"
#include "dsl/vorn_lifecycle.h"
#include "projection/projection.h"

namespace vorn::projection {

// The pieces of the adaptive execution closure; `EnrichAdaptiveExecutionClosure` itself is
// declared in enrich.h.

/// Makes every movement, scoped and decay reflex a trigger of its class's entry transition.
base::Status attachAdaptiveReflexTriggers(VornExecutionProjection& projection,
                                          const dsl::VornLifecycleSemantics& semantics);

/// Adds the degraded-hold state and the rollback, hold and corrective transitions of movement.
base::Status enrichMovementRecoveryTopology(VornExecutionProjection& projection);

/// Adds the rollback and degraded-hold transitions out of decay.
base::Status enrichDecayRecoveryTopology(VornExecutionProjection& projection);

/// Hangs each authored adaptation bound on the adaptive entry transitions; any other target
/// becomes an info diagnostic.
void attachPhase2TransitionBounds(VornExecutionProjection& projection,
                                  const std::vector<dsl::VornLifecycleRelationship>& relationships);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ENRICH_CLOSURE_H_
