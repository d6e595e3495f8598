#ifndef VORN_PRESENTATION_TEXT_SAFETY_H_
#define VORN_PRESENTATION_TEXT_SAFETY_H_

#include <string>
#include <string_view>

namespace vorn::presentation {

// Contract text (names, labels, values) reaches a reader's terminal inside every perspective
// text. A control character in it could forge a heading with a line end, move the cursor, or
// start a terminal escape sequence, so every writer of contract-derived text passes it through
// here; only the layout's own line ends and styling are written raw.

/// Appends `text` with every C0 control (line ends included), DEL and C1 control written as a
/// visible escape: "\x1b" for ESC, "\x0a" for a line feed, "\u009b" for U+009B; the
/// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the
/// line and paragraph separators U+2028 and U+2029 likewise ("\u202e"); a byte that is not valid
/// UTF-8 is written "\xNN" as well. Everything else is appended unchanged.
void appendSafeText(std::string& out, std::string_view text);

/// `text` with its control characters written as visible escapes (see appendSafeText).
std::string safeText(std::string_view text);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_TEXT_SAFETY_H_
