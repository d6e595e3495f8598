#ifndef VORN_DSL_EMIT_GPU_H_
#define VORN_DSL_EMIT_GPU_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// The GPU profile of resources.gpu; none when nothing usable was authored.
base::Result<std::optional<manifest::GPUProfile>> buildManifestGPUProfile(const base::Mapping* gpu);

/// The execution profiles of resources.gpu.profiles (the value under the key, or nullptr).
base::Result<std::vector<manifest::GPUExecutionProfileSpec>> buildManifestGPUExecutionProfiles(
    const base::Value* profiles);
/// The workload claims of resources.gpu.claims (the value under the key, or nullptr).
base::Result<std::vector<manifest::GPUWorkloadClaimSpec>> buildManifestGPUWorkloadClaims(
    const base::Value* claims);
/// The sharing section of resources.gpu.sharing.
base::Result<std::optional<manifest::GPUSharingSpec>> buildManifestGPUSharing(const base::Value* sharing);
/// The overcommit section of resources.gpu.overcommit.
base::Result<std::optional<manifest::GPUOvercommitSpec>> buildManifestGPUOvercommit(
    const base::Value* overcommit);
/// The economics section of resources.gpu.economics.
base::Result<std::optional<manifest::GPUEconomicsSpec>> buildManifestGPUEconomics(
    const base::Value* economics);
/// The reclaim section of resources.gpu.reclaim.
base::Result<std::optional<manifest::GPUReclaimSpec>> buildManifestGPUReclaim(const base::Value* reclaim);

/// The binding policy a GPU mode implies ("fair" -> "weighted", "dedicated" -> "exclusive", ...);
/// blank for any other mode.
std::string gpuBindingPolicyForMode(std::string_view mode);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_GPU_H_
