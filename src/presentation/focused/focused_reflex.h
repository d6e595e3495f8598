#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_REFLEX_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_REFLEX_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// The closing block of the reflex perspective: the authored reflexes of all paths grouped by
// response class (scoped correction, movement, decay), each with what it answers, what it does
// and what it preserves. Writers append to a text the caller owns; given no text they write
// nothing, and none fails.

/// Writes the three response classes that have members, then the block's closing lines.
void renderFocusedReflexComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths);

/// Writes one response class: its title, description and every path reflex of that exact type;
/// nothing when no reflex has the type.
void renderFocusedReflexClass(std::string& out, std::string_view title, std::string_view description,
                              std::string_view reflexType, const std::vector<FocusedExecutionPath>& paths);

/// Writes the when, response, affects, continuity and parameter lines of one reflex at 6 spaces.
void renderFocusedReflexMeaning(std::string& out, const Reference& reference);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_REFLEX_H_
