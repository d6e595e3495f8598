#ifndef VORN_DSL_EMIT_SECTIONS_H_
#define VORN_DSL_EMIT_SECTIONS_H_

#include <optional>

#include "base/result.h"
#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// The objectives section; none when no objective value was authored.
std::optional<manifest::ObjectiveSpec> buildManifestObjectives(const base::Mapping* objectives);
/// The lifecycle section (continuity mode and decay switches); none when nothing was authored.
base::Result<std::optional<manifest::LifecycleSpec>> buildManifestLifecycle(const base::Mapping* lifecycle);
/// The operations control switches; none without a control mapping holding an authored switch.
base::Result<std::optional<manifest::OperationsSpec>> buildManifestOperations(
    const base::Mapping* operations);
/// The reflex safety guards; none when nothing was authored.
base::Result<std::optional<manifest::ReflexSafetySpec>> buildManifestReflexSafety(
    const base::Mapping* safety);
/// The reflex section: labels, safety, demonstration commands and timers, rules.
base::Result<std::optional<manifest::ReflexSection>> buildManifestReflex(const base::Mapping* reflex);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_SECTIONS_H_
