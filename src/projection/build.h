#ifndef VORN_PROJECTION_BUILD_H_
#define VORN_PROJECTION_BUILD_H_

#include <string_view>

#include "base/result.h"
#include "dsl/compile.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "projection/projection.h"
#include "reflexspec/program.h"

namespace vorn::projection {

/// Builds, checks and audits the accepted execution projection from the compiled products.
/// `workloads`, when given, is the workload lifecycle semantics the compile built from the same
/// manifest and program; without it the projection builds them again.
base::Result<VornExecutionProjection> BuildVornExecutionProjection(
    const manifest::Manifest* manifest, const reflexspec::Program* program,
    const dsl::VornLifecycleSemantics* lifecycle, const dsl::WorkloadLifecycleSet* workloads = nullptr);
/// The same, taking the compile's records: each is freed as soon as the last step reading it is
/// done, instead of being held through the larger steps after it.
base::Result<VornExecutionProjection> BuildVornExecutionProjection(dsl::CompileResult compiled);

/// A new projection holding the Vorn node, its intent, objectives, lineage, continuity and workloads.
base::Result<VornExecutionProjection> BuildVornSemanticSpine(const manifest::Manifest* manifest);

/// Adds one objective node per authored objective, each preserved by the Vorn node.
void appendManifestObjectiveNodes(VornExecutionProjection& projection, std::string_view vornID,
                                  const manifest::ObjectiveSpec& objectives);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_BUILD_H_
