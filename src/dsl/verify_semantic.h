#ifndef VORN_DSL_VERIFY_SEMANTIC_H_
#define VORN_DSL_VERIFY_SEMANTIC_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// Checks that the emitted manifest carries what the contract authored; the first difference
/// is the error. `meta` is accepted for the compile driver's sake and not read.
base::Status VerifyManifestSemanticProjection(const base::Mapping* canon,
                                              const std::map<std::string, std::string>& meta,
                                              const manifest::Manifest* manifest);

/// The Vorn's identity keys (vorn, intent, zone, role, lineage, continuity).
base::Status verifyManifestVornSemanticProjection(const base::Mapping& canon, const manifest::Manifest& manifest);
/// The objectives section.
base::Status verifyManifestObjectiveSemanticProjection(const base::Mapping& canon,
                                                       const manifest::Manifest& manifest);
/// The lifecycle section.
base::Status verifyManifestLifecycleSemanticProjection(const base::Mapping& canon,
                                                       const manifest::Manifest& manifest);
/// The workload list: count, names, kinds, types and images.
base::Status verifyManifestWorkloadSemanticProjection(const base::Mapping& canon,
                                                      const manifest::Manifest& manifest);
/// The resources' CPU, memory and storage.
base::Status verifyManifestResourceSemanticProjection(const base::Mapping& canon,
                                                      const manifest::Manifest& manifest);
/// The GPU profile: execution profiles, claims and its four control sections.
base::Status verifyManifestGPUSemanticProjection(const base::Mapping& canon, const manifest::Manifest& manifest);
/// The GPU sharing, overcommit, economics and reclaim sections of an authored gpu mapping.
base::Status verifyManifestGPUControlProjection(const base::Mapping& gpu, const manifest::GPUProfile& profile);
/// Presence of the network section.
base::Status verifyManifestNetworkSemanticProjection(const base::Mapping& canon,
                                                     const manifest::Manifest& manifest);
/// The reflex safety section.
base::Status verifyManifestReflexSafetySemanticProjection(const base::Mapping& canon,
                                                          const manifest::Manifest& manifest);
/// The operations control switches.
base::Status verifyManifestOperationsSemanticProjection(const base::Mapping& canon,
                                                        const manifest::Manifest& manifest);

/// The value at a dotted path below `mapping`; nullptr when a key on the way is not authored.
/// Fails when a value before the last key is not a mapping.
base::Result<const base::Value*> semanticLeaf(const base::Mapping& mapping, std::string_view path);
/// The authored text at `path` must equal `manifestText`; not authored passes.
base::Status compareStringLeaf(const base::Mapping& mapping, std::string_view path, std::string_view manifestText);
/// The authored text under `key` must equal `manifestText`; not present passes.
base::Status compareMapString(const base::Mapping& mapping, std::string_view key, std::string_view manifestText);
/// The authored whole number at `path` must equal `manifestValue`; not authored passes.
base::Status compareIntLeaf(const base::Mapping& mapping, std::string_view path, int64_t manifestValue);
/// An authored switch under `key` must be a boolean equal to the manifest's; an unauthored
/// switch must be unset in the manifest.
base::Status compareOptionalBoolLeaf(const base::Mapping& mapping, std::string_view key,
                                     const std::optional<bool>& manifestValue);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VERIFY_SEMANTIC_H_
