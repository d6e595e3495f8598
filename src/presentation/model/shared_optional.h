#ifndef VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_
#define VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_

#include "base/shared_optional.h"

namespace vorn::presentation {

/// The shared optional the model's references hold their propositions, facets, structures and
/// proof badges through.
template <typename T>
using SharedOptional = base::SharedOptional<T>;

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_SHARED_OPTIONAL_H_
