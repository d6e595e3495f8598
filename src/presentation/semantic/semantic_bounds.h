#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_BOUNDS_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_BOUNDS_H_

#include <string>

#include "presentation/model/model.h"

namespace vorn::presentation {

/// The OPERATIONAL BOUNDS block of one operations stage, from the stage's first node carrying an
/// operations facet; false, writing nothing, without one.
bool renderSemanticOperationalBoundsStage(std::string& out, const Stage& stage);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_BOUNDS_H_
