#ifndef VORN_PROJECTION_COMPILED_RECORDS_H_
#define VORN_PROJECTION_COMPILED_RECORDS_H_

#include <memory>

#include "dsl/compile.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "reflexspec/program.h"

namespace vorn::projection {

/// The compile's records the projection build reads, each given up as soon as the last step
/// reading it is done. Records handed over are freed then, so they are not held through the
/// larger steps after; records lent by a caller that keeps them are only no longer read. A
/// record given up reads as absent either way, so a step that reads one too late fails in every
/// test, not only in runs that hand their records over.
class CompiledRecords {
 public:
  /// Records lent by a caller that keeps them; `workloads` may be null.
  CompiledRecords(const manifest::Manifest* manifest, const reflexspec::Program* program,
                  const dsl::VornLifecycleSemantics* lifecycle, const dsl::WorkloadLifecycleSet* workloads);
  /// Records handed over. No step reads the telemetry contract (the manifest and the program
  /// hold it as they read it), so it is freed at once.
  explicit CompiledRecords(dsl::CompileResult compiled);
  CompiledRecords(const CompiledRecords&) = delete;
  CompiledRecords& operator=(const CompiledRecords&) = delete;

  /// The manifest, or null once given up.
  const manifest::Manifest* manifest() const { return manifest_; }
  /// The reflex program, or null once given up.
  const reflexspec::Program* program() const { return program_; }
  /// The Vorn lifecycle semantics, or null once given up.
  const dsl::VornLifecycleSemantics* lifecycle() const { return lifecycle_; }
  /// The workload lifecycle semantics, or null when not given or given up.
  const dsl::WorkloadLifecycleSet* workloads() const { return workloads_; }

  /// Gives up the manifest.
  void releaseManifest();
  /// Gives up the reflex program.
  void releaseProgram();
  /// Gives up the Vorn lifecycle semantics.
  void releaseLifecycle();
  /// Gives up the workload lifecycle semantics.
  void releaseWorkloads();

 private:
  std::unique_ptr<dsl::CompileResult> owned_;
  const manifest::Manifest* manifest_ = nullptr;
  const reflexspec::Program* program_ = nullptr;
  const dsl::VornLifecycleSemantics* lifecycle_ = nullptr;
  const dsl::WorkloadLifecycleSet* workloads_ = nullptr;
};

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_COMPILED_RECORDS_H_
