#ifndef VORN_CMD_VORN_SCREENS_H_
#define VORN_CMD_VORN_SCREENS_H_

// The shell's fixed screens. Each appends its bytes to the buffer it is given, so the caller
// can hand a whole screen to its stream in one write. Styling is always written: the screens
// never ask whether the output is a terminal.

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorn::app {

/// Select-graphic-rendition sequences the screens use.
inline constexpr std::string_view kQvrReset = "\x1b[0m";
inline constexpr std::string_view kQvrBold = "\x1b[1m";
inline constexpr std::string_view kQvrDim = "\x1b[2m";
inline constexpr std::string_view kQvrRed = "\x1b[31m";
inline constexpr std::string_view kQvrGreen = "\x1b[32m";
inline constexpr std::string_view kQvrYellow = "\x1b[33m";
inline constexpr std::string_view kQvrMagenta = "\x1b[35m";
inline constexpr std::string_view kQvrCyan = "\x1b[36m";

/// Width of rules and centred lines, in characters.
inline constexpr size_t kQvrScreenWidth = 104;

/// The codes in order, the text, then reset; an empty text stays empty.
std::string qvrStyle(std::string_view text, std::initializer_list<std::string_view> codes);
/// Centres text in `width` characters (the odd space goes right); wider text is unchanged.
std::string qvrCenter(std::string_view text, size_t width);

/// One line centred on the screen by the width of its unstyled text.
void qvrPrintCenteredStyled(std::string& out, std::string_view plain, std::string_view styled);
/// A section rule: "◆  TITLE  " followed by "━" to the screen width.
void qvrRule(std::string& out, std::string_view title);
/// A command line, with its description below when there is one.
void qvrPrintCommand(std::string& out, std::string_view command, std::string_view description);
/// An option name and its description on one line.
void qvrPrintOption(std::string& out, std::string_view name, std::string_view description);
/// The boxed masthead with the screen's subtitle.
void qvrPrintMasthead(std::string& out, std::string_view subtitle);
/// The four primary perspectives around the whole Vorn life.
void qvrPrintSurfaceMap(std::string& out);
/// From the contract to the three presentation families.
void qvrPrintPresentationMap(std::string& out);

/// The screen of `vorn`, `vorn help`, `-h` and `--help`.
void PrintRootHelp(std::string& out);
/// The screen of `vorn life --help`.
void PrintLifeHelp(std::string& out);
/// The screen of `vorn life` without arguments.
void PrintLifeEntrance(std::string& out);
/// The screen of a rejected life invocation.
void PrintLifeUsageError(std::string& out, const base::Error& error);
/// The one line of a run that failed after its arguments were accepted.
void PrintLifeRuntimeError(std::string& out, const base::Error& error);
/// The screen of an unknown command.
void PrintRootUsageError(std::string& out, const base::Error& error);

}  // namespace vorn::app

#endif  // VORN_CMD_VORN_SCREENS_H_
