#ifndef VORN_DSL_VERIFY_CROSS_REFERENCE_H_
#define VORN_DSL_VERIFY_CROSS_REFERENCE_H_

#include <string>
#include <vector>

#include "base/name_set.h"
#include "base/result.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// A set of trimmed names, compared byte for byte.
using ManifestNameSet = base::NameSet;

/// Checks that every name the manifest uses to point at another part of it resolves, then
/// that every observable a rule reads is declared by the telemetry contract's lists.
base::Status VerifyManifestCrossReferences(const manifest::Manifest* manifest, const reflexspec::Program* program,
                                           const std::vector<TelemetryObservable>& metrics,
                                           const std::vector<TelemetryObservable>& signals,
                                           const std::vector<TelemetryBaselineContract>& baselines,
                                           const std::vector<TelemetryDriftContract>& drifts,
                                           TelemetryExpressionCache* cache = nullptr);

/// The trimmed workload names; fails on a blank or repeated name.
base::Result<ManifestNameSet> manifestWorkloadNamespace(const manifest::Manifest& manifest);
/// The trimmed GPU execution profile names (empty without a GPU profile); fails on a blank
/// or repeated name.
base::Result<ManifestNameSet> manifestGPUProfileNamespace(const manifest::Manifest& manifest);
/// Every GPU claim names a workload and only declared execution profiles.
base::Status verifyGPUClaimReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads,
                                      const ManifestNameSet& profiles);
/// The GPU reclaim's fallback profile, when one is named, is a declared execution profile.
base::Status verifyGPUReclaimReferences(const manifest::Manifest& manifest, const ManifestNameSet& profiles);
/// Every workload a policy rule names is declared.
base::Status verifyPolicyWorkloadReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads);
/// The workload, target_profile and fallback_profile parameters of reflex actions resolve.
base::Status verifyReflexActionReferences(const manifest::Manifest& manifest, const ManifestNameSet& workloads,
                                          const ManifestNameSet& profiles);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VERIFY_CROSS_REFERENCE_H_
