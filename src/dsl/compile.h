#ifndef VORN_DSL_COMPILE_H_
#define VORN_DSL_COMPILE_H_

#include <string>
#include <vector>

#include "base/result.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/contract_reader.h"
#include "dsl/telemetry_contract.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::dsl {

/// Everything one compilation produces, in the order the steps make it.
/// The typed products of a contract. The normalised tree they were read from is not kept: nothing
/// after the compile reads it.
struct CompileResult {
  TelemetryContract Telemetry;
  manifest::Manifest Manifest;
  reflexspec::Program Program;
  VornLifecycleSemantics Vorn;
  WorkloadLifecycleSet Workloads;
};

/// Reads, normalises and compiles the contract file at `path`.
base::Result<CompileResult> CompileFile(const std::string& path);
/// Runs the compile steps over an already normalised contract; the first failure ends the run.
base::Result<CompileResult> CompileNormalized(NormalizeResult normalized);

/// Joins rule/observable findings into one error ("verify rule observable contract: ..."); Ok when none.
base::Status formatRuleObservableIssues(const std::vector<TelemetryContractIssue>& issues);

}  // namespace vorn::dsl

#endif  // VORN_DSL_COMPILE_H_
