/*
 * Holds four record pointers that aim either at a caller's objects or into a heap-held compile
 * result, so readers treat both alike. Each release resets the owned record, if there is one,
 * before nulling its pointer.
 */
#include "projection/compiled_records.h"

#include <utility>

namespace vorn::projection {

CompiledRecords::CompiledRecords(const manifest::Manifest* manifest, const reflexspec::Program* program,
                                 const dsl::VornLifecycleSemantics* lifecycle,
                                 const dsl::WorkloadLifecycleSet* workloads)
    : manifest_(manifest), program_(program), lifecycle_(lifecycle), workloads_(workloads) {}

CompiledRecords::CompiledRecords(dsl::CompileResult compiled)
    : owned_(std::make_unique<dsl::CompileResult>(std::move(compiled))) {
  owned_->Telemetry = dsl::TelemetryContract{};
  // These aim inside the heap object, whose address stays fixed while owned_ holds it.
  manifest_ = &owned_->Manifest;
  program_ = &owned_->Program;
  lifecycle_ = &owned_->Vorn;
  workloads_ = &owned_->Workloads;
}

void CompiledRecords::releaseManifest() {
  // Lent records leave owned_ null, so the caller's manifest is untouched; the second test makes a
  // repeated release skip the reset.
  if (owned_ != nullptr && manifest_ != nullptr) owned_->Manifest = manifest::Manifest{};
  manifest_ = nullptr;
}

void CompiledRecords::releaseProgram() {
  if (owned_ != nullptr && program_ != nullptr) owned_->Program = reflexspec::Program{};
  program_ = nullptr;
}

void CompiledRecords::releaseLifecycle() {
  if (owned_ != nullptr && lifecycle_ != nullptr) owned_->Vorn = dsl::VornLifecycleSemantics{};
  lifecycle_ = nullptr;
}

void CompiledRecords::releaseWorkloads() {
  // When null workloads were lent, this call changes nothing.
  if (owned_ != nullptr && workloads_ != nullptr) owned_->Workloads = dsl::WorkloadLifecycleSet{};
  workloads_ = nullptr;
}

}  // namespace vorn::projection
