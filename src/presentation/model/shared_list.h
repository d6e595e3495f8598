#ifndef VORN_PRESENTATION_MODEL_SHARED_LIST_H_
#define VORN_PRESENTATION_MODEL_SHARED_LIST_H_

#include "base/shared_list.h"

namespace vorn::presentation {

/// The copy-on-write list the model's holders share their lists through.
template <typename T>
using SharedList = base::SharedList<T>;

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_SHARED_LIST_H_
