#ifndef VORN_PRESENTATION_RENDER_INPUT_H_
#define VORN_PRESENTATION_RENDER_INPUT_H_

#include "base/result.h"
#include "presentation/model/model.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

// The render input's type lives with the model, so every writer can read it; attaching a
// composition needs the perspectives that build them, so it is done here, above them.

/// The render input of a model, with the composition its render kind needs.
base::Result<RenderInput> NewRenderInput(const Model* model);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RENDER_INPUT_H_
