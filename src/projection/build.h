#ifndef VORN_PROJECTION_BUILD_H_
#define VORN_PROJECTION_BUILD_H_

#include <string_view>

#include "base/result.h"
#include "dsl/vorn_lifecycle.h"
#include "manifest/manifest.h"
#include "projection/projection.h"
#include "reflexspec/program.h"

namespace vorn::projection {

/// Builds, checks and audits the accepted execution projection from the compiled products.
base::Result<VornExecutionProjection> BuildVornExecutionProjection(const manifest::Manifest* manifest,
                                                                   const reflexspec::Program* program,
                                                                   const dsl::VornLifecycleSemantics* lifecycle);

/// A new projection holding the Vorn node, its intent, objectives, lineage, continuity and workloads.
base::Result<VornExecutionProjection> BuildVornSemanticSpine(const manifest::Manifest* manifest);

/// Adds one objective node per authored objective, each preserved by the Vorn node.
void appendManifestObjectiveNodes(VornExecutionProjection& projection, std::string_view vornID,
                                  const manifest::ObjectiveSpec& objectives);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_BUILD_H_
