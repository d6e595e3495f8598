#ifndef VORN_DSL_VERIFY_TELEMETRY_H_
#define VORN_DSL_VERIFY_TELEMETRY_H_

#include <string>

#include "base/result.h"
#include "dsl/telemetry_contract.h"
#include "dsl/telemetry_expression.h"
#include "manifest/telemetry_section.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// Proves that the manifest's telemetry section and the program's signals, baselines and
/// drifts hold exactly what the telemetry contract projects into them.
base::Status VerifyManifestProgramTelemetry(const reflexspec::Program* program, const TelemetryContract& contract,
                                            const manifest::TelemetrySpec& manifestTelemetry,
                                            TelemetryExpressionCache* cache = nullptr);
/// The same proof given the contract's projections made already: the telemetry section
/// (`ToManifestTelemetry`) and a program holding only the projected telemetry
/// (`ApplyToReflexProgram` on an empty program).
base::Status VerifyProjectedTelemetry(const reflexspec::Program* program,
                                      const manifest::TelemetrySpec& expectedManifest,
                                      const reflexspec::Program& expectedProgram,
                                      const manifest::TelemetrySpec& manifestTelemetry);

/// Fails with "expected %s; actual %s" when the two sections' canonical views differ.
base::Status compareManifestTelemetry(const manifest::TelemetrySpec& expected, const manifest::TelemetrySpec& actual);
/// Fails with "expected %s; actual %s" when the two programs' telemetry views differ.
base::Status compareProgramTelemetry(const reflexspec::Program& expected, const reflexspec::Program& actual);

/// Sorted "M|", "S|", "B|" and "D|" lines of a telemetry section, as "[a;b]".
std::string canonicalManifestTelemetryView(const manifest::TelemetrySpec& record);
/// Sorted "O|", "B|" and "D|" lines of a program's telemetry, as "[a;b]".
std::string canonicalProgramTelemetryView(const reflexspec::Program& program);

}  // namespace vorn::dsl

#endif  // VORN_DSL_VERIFY_TELEMETRY_H_
