#ifndef VORN_PROJECTION_LISTING_H_
#define VORN_PROJECTION_LISTING_H_

#include <string>

#include "projection/projection.h"

namespace vorn::projection {

/// A compact line-per-element listing of a projection, for comparing graphs against expected
/// files in tests: nodes with kind, relationships, transitions with triggers and bounds, loops
/// with members, and diagnostics with severity, each list in its stored order.
std::string projectionListing(const VornExecutionProjection& projection);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_LISTING_H_
