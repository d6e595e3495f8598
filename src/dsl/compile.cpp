/*
 * Compiles a contract, from a file path or an already normalised tree, into telemetry, a manifest,
 * a reflex program and lifecycle semantics. CompileFile parses and passes the tree to
 * CompileNormalized, which has readProducts build the first three products and then checks them
 * against each other before deriving the lifecycles. One cache of conditions is shared by the
 * steps of a compilation. Errors are wrapped with the name of the step that raised them.
 * formatRuleObservableIssues stands apart and folds a list of issues into one status.
 */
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

// The products read from the normalised tree. Taking the tree by value lets it go as soon as the
// last of them is built, before the checks that read only the products.
struct ReadProducts {
  TelemetryContract Telemetry;
  manifest::Manifest Manifest;
  reflexspec::Program Program;
  // The contract's telemetry as projected into each product while it was built, kept for the
  // check that the products still hold it, which would otherwise project it all again.
  manifest::TelemetrySpec ProjectedManifestTelemetry;
  reflexspec::Program ProjectedProgramTelemetry;
};

// canon and meta are references into the by-value parameter and end with this call, so whatever is
// returned must not point into the tree. The cache belongs to the caller and lives on for the
// later checks.
Result<ReadProducts> readProducts(NormalizeResult normalized, TelemetryExpressionCache& conditions) {
  const Mapping& canon = normalized.Canon;
  const Meta& meta = normalized.Meta;

  VORN_TRY(TelemetryContract telemetry,
           ExtractTelemetryContract(canon, meta, &conditions).wrapError("extract telemetry contract"));
  // The later steps take the telemetry contract extracted here instead of each extracting it
  // again from the same tree.
  manifest::TelemetrySpec projectedManifest;
  VORN_TRY(manifest::Manifest manifest,
           EmitManifest(canon, meta, telemetry,
                        [&conditions, &projectedManifest](const TelemetryContract& contract) {
                          // Stored first and then returned as a copy: EmitManifest gets its own
                          // projection, and this one stays unchanged for the later comparison with
                          // manifest.Telemetry.
                          projectedManifest = ToManifestTelemetryCached(contract, &conditions);
                          return projectedManifest;
                        })
               .wrapError("emit manifest"));
  // This check compares against the tree itself, so it has to run here, while canon still exists.
  VORN_CHECK(VerifyManifestSemanticProjection(&canon, meta, &manifest)
                 .wrapError("verify manifest semantic projection"));
  reflexspec::Program projectedProgram;
  VORN_TRY(reflexspec::Program program, BuildReflexProgram(canon, meta, telemetry, &conditions, &projectedProgram)
                                            .wrapError("build reflex program"));
  return ReadProducts{std::move(telemetry), std::move(manifest), std::move(program), std::move(projectedManifest),
                      std::move(projectedProgram)};
}

}  // namespace

Result<CompileResult> CompileNormalized(NormalizeResult normalized) {
  // Every step reads the same conditions; each distinct text is made canonical once.
  TelemetryExpressionCache conditions;
  // The argument is moved from here on, so later steps must work from read alone.
  VORN_TRY(ReadProducts read, readProducts(std::move(normalized), conditions));
  // These three are references into read, not copies; read must stay in place until the return
  // statement moves its parts out.
  TelemetryContract& telemetry = read.Telemetry;
  manifest::Manifest& manifest = read.Manifest;
  reflexspec::Program& program = read.Program;

  VORN_CHECK(VerifyProjectedTelemetry(&program, read.ProjectedManifestTelemetry, read.ProjectedProgramTelemetry,
                                      manifest.Telemetry)
                 .wrapError("verify telemetry projections"));
  // A null pointer stands for a manifest without a reflex section. Otherwise it points inside
  // manifest, which must not be moved or reset before the check below.
  const manifest::ReflexSection* manifestReflex =
      manifest.Reflex.has_value() ? &*manifest.Reflex : nullptr;
  VORN_CHECK(VerifyManifestProgramReflex(manifestReflex, &program, &conditions).wrapError("verify reflex projections"));
  VORN_CHECK(VerifyManifestCrossReferences(&manifest, &program, telemetry.Metrics, telemetry.Signals,
                                           telemetry.Baselines, telemetry.Drifts, &conditions)
                 .wrapError("verify cross-reference integrity"));
  // The workload lifecycles come first because the next step takes them as input.
  VORN_TRY(WorkloadLifecycleSet workloads,
           BuildWorkloadLifecycleSemantics(&manifest, &program).wrapError("build workload lifecycle semantics"));
  VORN_TRY(VornLifecycleSemantics vorn,
           BuildVornLifecycleSemantics(&manifest, &telemetry, &program, &workloads, &conditions)
               .wrapError("build vorn lifecycle semantics"));

  // Moving is left to the very end, since the steps above take pointers into these objects.
  return CompileResult{std::move(telemetry), std::move(manifest), std::move(program), std::move(vorn),
                       std::move(workloads)};
}

// The trimmed path is used both for parsing and in messages, and a path of blanks alone is refused
// before Parse sees it.
Result<CompileResult> CompileFile(const std::string& path) {
  const std::string trimmed(base::trimSpace(path));
  if (trimmed.empty()) return Error("dsl compile: path is empty");
  auto parsed = Parse(trimmed);
  if (!parsed.ok()) return base::errorf("dsl compile: parse %q: %w", trimmed, parsed.error());
  // The parsed tree is moved, not copied, so parsed holds nothing useful afterwards.
  auto compiled = CompileNormalized(std::move(parsed).value());
  if (!compiled.ok()) return base::errorf("dsl compile: %q: %w", trimmed, compiled.error());
  return compiled;
}

// An empty list is success. Otherwise the issues are joined in their given order with "; " into
// one error, so a caller sees all of them at once.
Status formatRuleObservableIssues(const std::vector<TelemetryContractIssue>& issues) {
  if (issues.empty()) return base::Ok();
  std::string joined;
  for (size_t i = 0; i < issues.size(); ++i) {
    const TelemetryContractIssue& issue = issues[i];
    // Trimming comes before the emptiness tests, so an ID or name of blanks alone counts as absent
    // and its label is left out. An issue with a rule but a blank name takes the "rule ...:
    // message" form.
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
