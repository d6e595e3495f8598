#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_H_

#include <string>

#include "base/result.h"
#include "presentation/focused/focused_composition.h"
#include "presentation/model/model.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of a focused perspective: a header naming the lens and the Vorn, the lens's
// fixed at-a-glance diagram, then the proof or diagnostics view or the authoritative execution
// path frame. A focused run always prints this text, whatever presentation was asked for.
// Writers append to a text the caller owns; given no text or composition they write nothing.

/// The whole focused text; fails only for a missing input, model, focused kind or composition.
base::Result<std::string> RenderFocusedText(const RenderInput* input);
/// RenderFocusedText of an input the caller holds.
base::Result<std::string> RenderFocusedText(const RenderInput& input);

/// Writes the section connector, the lens's at-a-glance title and its fixed diagram.
void renderFocusedAtAGlance(std::string& out, const FocusedComposition& composition);

/// Writes AUTHORITATIVE EXECUTION PATH and its body: the context blocks the lens takes, then its
/// lens block, its paths one by one, or the two lines that say no path is established.
void renderFocusedExecutionPaths(std::string& out, const FocusedComposition& composition, const Model& model);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_TEXT_H_
