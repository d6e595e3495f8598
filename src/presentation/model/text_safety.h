#ifndef VORN_PRESENTATION_MODEL_TEXT_SAFETY_H_
#define VORN_PRESENTATION_MODEL_TEXT_SAFETY_H_

#include "base/safe_text.h"

namespace vorn::presentation {

// Contract text (names, labels, values) reaches a reader's terminal inside every perspective
// text, so every writer of contract-derived text passes it through the one escaper the shell's
// own lines use too; only the layout's own line ends and styling are written raw.
using base::appendSafeText;
using base::safeText;

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_TEXT_SAFETY_H_
