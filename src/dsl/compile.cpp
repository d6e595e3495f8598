#include "dsl/compile.h"

#include <map>

#include "base/format.h"
#include "base/text.h"
#include "dsl/emit_manifest.h"
#include "dsl/reflex_compile.h"
#include "dsl/telemetry_projection.h"
#include "dsl/verify_cross_reference.h"
#include "dsl/verify_reflex.h"
#include "dsl/verify_semantic.h"
#include "dsl/verify_telemetry.h"

namespace vorn::dsl {

using base::Error;
using base::Mapping;
using base::Result;
using base::Status;

namespace {

using Meta = std::map<std::string, std::string>;

// The compile steps, in the driver's words. A stage that is not built yet answers with an
// error in its own words so that the whole chain of prefixes shows end to end; each stand-in
// gives way to its stage's call when that stage lands.

Result<TelemetryContract> extractTelemetryContractStep(const Mapping& canon, const Meta& meta) {
  return ExtractTelemetryContract(canon, meta);
}

// The steps below take the telemetry contract the first step extracted instead of each
// extracting it again from the same tree.
Result<manifest::Manifest> emitManifestStep(const Mapping& canon, const Meta& meta,
                                            const TelemetryContract& telemetry) {
  return EmitManifest(canon, meta, telemetry, ToManifestTelemetry);
}

Status verifyManifestSemanticProjectionStep(const Mapping& canon, const Meta& meta,
                                            const manifest::Manifest& manifest) {
  return VerifyManifestSemanticProjection(&canon, meta, &manifest);
}

Result<reflexspec::Program> buildReflexProgramStep(const Mapping& canon, const Meta& meta,
                                                   const TelemetryContract& telemetry) {
  return BuildReflexProgram(canon, meta, telemetry);
}

Status verifyTelemetryProjectionsStep(const reflexspec::Program& program,
                                      const TelemetryContract& telemetry,
                                      const manifest::TelemetrySpec& manifestTelemetry) {
  return VerifyManifestProgramTelemetry(&program, telemetry, manifestTelemetry);
}

Status verifyReflexProjectionsStep(const manifest::ReflexSection* manifestReflex,
                                   const reflexspec::Program& program) {
  return VerifyManifestProgramReflex(manifestReflex, &program);
}

Status verifyCrossReferenceIntegrityStep(const manifest::Manifest& manifest,
                                         const reflexspec::Program& program,
                                         const TelemetryContract& telemetry) {
  return VerifyManifestCrossReferences(&manifest, &program, telemetry.Metrics, telemetry.Signals,
                                       telemetry.Baselines, telemetry.Drifts);
}

Result<WorkloadLifecycleSet> buildWorkloadLifecycleSemanticsStep(
    const manifest::Manifest& manifest, const reflexspec::Program& program) {
  return BuildWorkloadLifecycleSemantics(&manifest, &program);
}

Result<VornLifecycleSemantics> buildVornLifecycleSemanticsStep(
    const manifest::Manifest& manifest, const TelemetryContract& telemetry,
    const reflexspec::Program& program, const WorkloadLifecycleSet& workloads) {
  return BuildVornLifecycleSemantics(&manifest, &telemetry, &program, &workloads);
}

}  // namespace

Result<CompileResult> CompileNormalized(NormalizeResult normalized) {
  const Mapping& canon = normalized.Canon;
  const Meta& meta = normalized.Meta;

  VORN_TRY(TelemetryContract telemetry,
           extractTelemetryContractStep(canon, meta).wrapError("extract telemetry contract"));
  VORN_TRY(manifest::Manifest manifest,
           emitManifestStep(canon, meta, telemetry).wrapError("emit manifest"));
  VORN_CHECK(verifyManifestSemanticProjectionStep(canon, meta, manifest)
                 .wrapError("verify manifest semantic projection"));
  VORN_TRY(reflexspec::Program program,
           buildReflexProgramStep(canon, meta, telemetry).wrapError("build reflex program"));
  VORN_CHECK(verifyTelemetryProjectionsStep(program, telemetry, manifest.Telemetry)
                 .wrapError("verify telemetry projections"));
  const manifest::ReflexSection* manifestReflex =
      manifest.Reflex.has_value() ? &*manifest.Reflex : nullptr;
  VORN_CHECK(verifyReflexProjectionsStep(manifestReflex, program)
                 .wrapError("verify reflex projections"));
  VORN_CHECK(verifyCrossReferenceIntegrityStep(manifest, program, telemetry)
                 .wrapError("verify cross-reference integrity"));
  VORN_TRY(WorkloadLifecycleSet workloads,
           buildWorkloadLifecycleSemanticsStep(manifest, program)
               .wrapError("build workload lifecycle semantics"));
  VORN_TRY(VornLifecycleSemantics vorn,
           buildVornLifecycleSemanticsStep(manifest, telemetry, program, workloads)
               .wrapError("build vorn lifecycle semantics"));

  CompileResult result{std::move(normalized), std::move(telemetry), std::move(manifest),
                       std::move(program),    std::move(vorn),      std::move(workloads)};
  return result;
}

Result<CompileResult> CompileFile(const std::string& path) {
  const std::string trimmed(base::trimSpace(path));
  if (trimmed.empty()) return Error("dsl compile: path is empty");
  auto parsed = Parse(trimmed);
  if (!parsed.ok()) return base::errorf("dsl compile: parse %q: %w", trimmed, parsed.error());
  auto compiled = CompileNormalized(std::move(parsed).value());
  if (!compiled.ok()) return base::errorf("dsl compile: %q: %w", trimmed, compiled.error());
  return compiled;
}

Status formatRuleObservableIssues(const std::vector<TelemetryContractIssue>& issues) {
  if (issues.empty()) return base::Ok();
  std::string joined;
  for (size_t i = 0; i < issues.size(); ++i) {
    const TelemetryContractIssue& issue = issues[i];
    const std::string_view rule = base::trimSpace(issue.RuleID);
    const std::string_view name = base::trimSpace(issue.Name);
    const std::string_view message = base::trimSpace(issue.Message);
    if (i > 0) joined.append("; ");
    if (!rule.empty() && !name.empty()) {
      joined.append(base::format("rule %q observable %q: %s", rule, name, message));
    } else if (!rule.empty()) {
      joined.append(base::format("rule %q: %s", rule, message));
    } else if (!name.empty()) {
      joined.append(base::format("observable %q: %s", name, message));
    } else {
      joined.append(message);
    }
  }
  return base::errorf("verify rule observable contract: %s", joined);
}

}  // namespace vorn::dsl
