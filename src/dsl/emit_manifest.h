#ifndef VORN_DSL_EMIT_MANIFEST_H_
#define VORN_DSL_EMIT_MANIFEST_H_

#include <functional>
#include <map>
#include <string>

#include "base/result.h"
#include "base/value.h"
#include "dsl/telemetry_contract.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// Projects the telemetry contract into the manifest's telemetry section (`ToManifestTelemetry`).
using ManifestTelemetryProjection = std::function<manifest::TelemetrySpec(const TelemetryContract&)>;

/// Emits the manifest of a canonical contract tree and its meta map; neither is changed.
/// `toManifestTelemetry` fills the telemetry section; when empty the section stays empty.
base::Result<manifest::Manifest> EmitManifest(const base::Mapping& canon,
                                              const std::map<std::string, std::string>& meta,
                                              const ManifestTelemetryProjection& toManifestTelemetry);
/// The same, given the telemetry contract already extracted from this tree and meta map (a
/// compile extracts it once for all its steps).
base::Result<manifest::Manifest> EmitManifest(const base::Mapping& canon,
                                              const std::map<std::string, std::string>& meta,
                                              const TelemetryContract& telemetry,
                                              const ManifestTelemetryProjection& toManifestTelemetry);

/// Fills the manifest's identity map from the identity section (service, namespace,
/// trust_domain, "label."+key); does nothing when the section is absent or yields nothing.
void assignStructuredIdentity(manifest::Manifest& manifest, const base::Mapping* identity);

/// The stable JSON-like text of a mapping: keys in byte order, "%q"-quoted, no spaces.
std::string stableJSONMap(const base::Mapping& mapping);
/// The stable text of one value inside `stableJSONMap`.
std::string stableJSONValue(const base::Value& value);

/// Adds the telemetry contract's metric and signal names and identifiers to the metadata.
void preserveTelemetryContractMetadata(manifest::Manifest& manifest, const TelemetryContract& contract);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_MANIFEST_H_
