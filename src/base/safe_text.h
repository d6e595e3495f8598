#ifndef VORN_BASE_SAFE_TEXT_H_
#define VORN_BASE_SAFE_TEXT_H_

#include <string>
#include <string_view>

namespace vorn::base {

// Text from a contract or a command line reaches a reader's terminal in every perspective and
// in the shell's error lines. A control character in it could forge a heading with a line end,
// move the cursor or start a terminal escape sequence, and a bidirectional control could make a
// name read in another order than its bytes; so all such text passes through here, and only
// the layout's own line ends and styling are written raw.

/// Whether a text's line feeds, tabs and carriage returns before a line feed are escaped (text
/// from a contract or a command line) or kept (a whole laid-out text, whose contract pieces
/// were escaped already).
enum class LineBreaks { Escaped, Kept };

/// Appends `text` with every C0 control (line ends included, unless kept), DEL and C1 control
/// written as a visible escape: "\x1b" for ESC, "\x0a" for a line feed, "\u009b" for U+009B;
/// the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and
/// the line and paragraph separators U+2028 and U+2029 likewise ("\u202e"); a byte that is not
/// valid UTF-8 is written "\xNN" as well. Everything else is appended unchanged.
void appendSafeText(std::string& out, std::string_view text, LineBreaks breaks = LineBreaks::Escaped);

/// `text` with its control characters written as visible escapes (see appendSafeText).
std::string safeText(std::string_view text, LineBreaks breaks = LineBreaks::Escaped);

}  // namespace vorn::base

#endif  // VORN_BASE_SAFE_TEXT_H_
