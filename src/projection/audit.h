#ifndef VORN_PROJECTION_AUDIT_H_
#define VORN_PROJECTION_AUDIT_H_

#include <string_view>

#include "base/result.h"
#include "projection/projection.h"

namespace vorn::projection {

/// Accepts or rejects the finished projection and derives its "phase3_" diagnostics afresh;
/// running it again on an unchanged projection leaves it exactly as it was.
base::Status AuditPhase3Acceptance(VornExecutionProjection* projection);

/// The same audit of a projection whose integrity the caller has just checked.
base::Status auditPhase3AcceptanceOfIntact(VornExecutionProjection& projection);

/// Structural and proof checks of every relationship, transition, bound and loop.
base::Status auditProjectionProofLedger(const VornExecutionProjection& projection);

/// Fails when the level, authority or source path of an element's proof is blank.
base::Status requireProjectionProof(std::string_view elementWord, std::string_view id, std::string_view level,
                                    std::string_view authority, std::string_view sourcePath);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_AUDIT_H_
