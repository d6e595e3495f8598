#ifndef VORN_DSL_LIFECYCLE_RELATIONSHIPS_H_
#define VORN_DSL_LIFECYCLE_RELATIONSHIPS_H_

#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "dsl/telemetry_contract.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// Fills the eight relationship families from the compiled products and the parts of the Vorn
/// lifecycle built so far, then sorts each family.
void projectLifecycleRelationships(VornLifecycleRelationships& relationships, const manifest::Manifest& manifest,
                                   const TelemetryContract& telemetry, const reflexspec::Program& program,
                                   const WorkloadLifecycleSet& workloads, const VornLifecycleReflexes& reflexes,
                                   const VornLifecycleBounds& bounds, const VornLifecycleContinuity& continuity,
                                   TelemetryExpressionCache* cache = nullptr);

/// Sorts each family stably by FromKind, From, Relation, ToKind, To joined with zero bytes.
void sortLifecycleRelationships(VornLifecycleRelationships& relationships);

/// The keys of the authored switches that bound adaptation.
std::set<std::string> lifecycleBoundIdentitySet(const VornLifecycleBounds& bounds);
/// The transitions those switches bound.
std::set<std::string> lifecycleTransitionIdentitySet(const VornLifecycleBounds& bounds);

/// Checks that every relationship's endpoints name something the compiled contract knows and
/// that it has a relation; the first violation is the error.
base::Status validateVornLifecycleSemanticClosure(const VornLifecycleSemantics* semantics,
                                                  const TelemetryContract* telemetry,
                                                  const reflexspec::Program* program,
                                                  const WorkloadLifecycleSet* workloads);

}  // namespace vorn::dsl

#endif  // VORN_DSL_LIFECYCLE_RELATIONSHIPS_H_
