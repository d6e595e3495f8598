#ifndef VORN_PRESENTATION_RICH_RICH_PATTERN_H_
#define VORN_PRESENTATION_RICH_RICH_PATTERN_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::presentation {

// The two fixed text patterns the rich terminal relies on, written as small scanners:
// a terminal style sequence (ESC "[" any run of digits and ";" then "m") and a run of two or
// more white-space characters (tab, line feed, form feed, carriage return, space).

/// Byte length of the terminal style sequence that starts at `pos`, or 0 when none starts there.
size_t ansiEscapeMatchLength(std::string_view text, size_t pos);

/// The text with every terminal style sequence deleted, scanning left to right.
std::string deleteAnsiEscapes(std::string_view text);

/// Whether the text holds two or more white-space characters (tab, LF, FF, CR, space) in a row.
bool multiSpaceMatch(std::string_view text);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_PATTERN_H_
