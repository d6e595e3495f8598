#ifndef VORN_PROJECTION_INTEGRITY_H_
#define VORN_PROJECTION_INTEGRITY_H_

#include "base/result.h"
#include "projection/projection.h"

namespace vorn::projection {

/// The structural check every perspective relies on: unique, non-blank identifiers and every
/// cross-reference naming an element that exists. Returns the first failure; changes nothing.
base::Status ValidateCrossPerspectiveIntegrity(const VornExecutionProjection* projection);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_INTEGRITY_H_
