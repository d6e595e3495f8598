#ifndef VORN_PRESENTATION_PAGE_MOTION_PAGE_H_
#define VORN_PRESENTATION_PAGE_MOTION_PAGE_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

// A self-contained motion page: an intro card, the drawing scrolling through a 16:9 frame, an
// outro card. It loads and records nothing; contract text reaches it only inside the drawing.

/// The page title and kicker label of a render kind for the motion page.
struct lifeVideoSurface {
  /// The title of the intro card and the page.
  std::string_view Title;
  /// The label after the intro kicker.
  std::string_view Kicker;
};

/// The motion page playing the drawing of the render input.
base::Result<std::string> RenderLifeVideo(const RenderInput* input);
/// RenderLifeVideo of an input the caller holds.
base::Result<std::string> RenderLifeVideo(const RenderInput& input);
/// The motion page's title and kicker label of a render kind; empty texts for another kind.
lifeVideoSurface lifeVideoSurfaceIdentity(RenderKind kind);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_PAGE_MOTION_PAGE_H_
