/*
 * Builds the command's help, entrance and error screens as text with terminal styling, appended to
 * a string the caller owns; nothing here writes to a stream. Small helpers style, centre and pad
 * single lines, and the `Print` functions stack those lines into whole screens. Styling codes take
 * up bytes but no columns, so every width is worked out on the plain text before the codes go in.
 * The blank lines between sections are explicit, and the two map helpers bring their own leading
 * one.
 */
#include "screens.h"

#include "base/safe_text.h"
#include "base/text.h"

namespace vorn::app {

namespace {

// Columns between the two side borders. With the borders a masthead line is 104 characters wide,
// and each row handed to the frame must fill exactly these 102.
constexpr size_t kMastheadInnerWidth = 102;
// The subtitle row puts two spaces before this field, and 2 + 100 gives the inner width, so the
// two constants change together.
constexpr size_t kSubtitleField = 100;
// Width of an option's name with its padding. After the two-space indent, descriptions start 26
// characters into the line.
constexpr size_t kOptionNameColumn = 24;
constexpr std::string_view kCommandIndent = "  ";
constexpr std::string_view kDescriptionIndent = "      ";
constexpr std::string_view kLifeSubtitle =
    "PROJECTED VORN LIFE · authored execution remains the anchor";

// Takes a string because the line-drawing characters are several bytes long in UTF-8, which the
// string's own repeat of a single char cannot produce.
void appendRepeated(std::string& out, std::string_view piece, size_t count) {
  for (size_t i = 0; i < count; ++i) out.append(piece);
}

std::string repeated(std::string_view piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  appendRepeated(out, piece, count);
  return out;
}

// A styled cell padded with unstyled spaces to `width` visible characters.
void appendColumn(std::string& out, std::string_view text,
                  std::initializer_list<std::string_view> codes, size_t width) {
  // Counts the characters of the plain text, not the bytes just appended: "--lens=semantic" has
  // 15, so a width of 25 adds 10 spaces. Text as wide as its column or wider gets none, so callers
  // add the separating space themselves.
  out.append(qvrStyle(text, codes));
  const size_t n = base::runeCount(text);
  if (n < width) out.append(width - n, ' ');
}

// The banner is fixed text and is styled as it stands. The message can quote arguments or contract
// text, so it goes through `appendSafeText`, which keeps an escape sequence in it from reaching
// the terminal as one.
void appendErrorBanner(std::string& out, std::string_view banner, const base::Error& error) {
  out.append(qvrStyle(banner, {kQvrBold, kQvrRed}));
  out.push_back(' ');
  base::appendSafeText(out, error.message());
  out.push_back('\n');
}

}  // namespace

// The codes go out in the order given and one reset ends them all. A styled piece placed inside
// another would therefore switch the outer style off too, which is why mixed lines are built from
// pieces styled side by side. Empty text gives an empty string, without stray codes.
std::string qvrStyle(std::string_view text, std::initializer_list<std::string_view> codes) {
  if (text.empty()) return {};
  std::string out;
  // Five bytes fit a code such as "\x1b[31m". This is only a size hint, and a longer code makes
  // the string grow as usual.
  out.reserve(text.size() + codes.size() * 5 + kQvrReset.size());
  for (std::string_view code : codes) out.append(code);
  out.append(text);
  out.append(kQvrReset);
  return out;
}

// Pads on both sides, so the result fills the width exactly and can stand between two borders.
// Text that is already as wide or wider comes back unchanged, not cut.
std::string qvrCenter(std::string_view text, size_t width) {
  const size_t n = base::runeCount(text);
  if (n >= width) return std::string(text);
  // An odd space goes to the right: 17 characters in 102 leave 85, split into 42 before and 43
  // after.
  const size_t left = (width - n) / 2;
  std::string out;
  out.reserve(text.size() + width - n);
  out.append(left, ' ');
  out.append(text);
  out.append(width - n - left, ' ');
  return out;
}

// `plain` is only measured and `styled` only printed, so both must show the same characters or the
// line ends up off centre. Nothing is added on the right, and a line wider than the screen starts
// at the left edge.
void qvrPrintCenteredStyled(std::string& out, std::string_view plain, std::string_view styled) {
  const size_t n = base::runeCount(plain);
  if (n < kQvrScreenWidth) out.append((kQvrScreenWidth - n) / 2, ' ');
  out.append(styled);
  out.push_back('\n');
}

void qvrRule(std::string& out, std::string_view title) {
  std::string line = "◆  ";
  line.append(base::toUpper(base::trimSpace(title)));
  line.append("  ");
  const size_t n = base::runeCount(line);
  // Fills the line to the screen width but draws at least three bars. "Enter" gives 3 + 5 + 2 = 10
  // characters, leaving the width less 10 for bars. Testing by addition keeps the unsigned
  // subtraction from wrapping when a title is too long; such a line simply runs past the width.
  const size_t fill = n + 3 <= kQvrScreenWidth ? kQvrScreenWidth - n : 3;
  appendRepeated(line, "━", fill);
  out.append(qvrStyle(line, {kQvrBold, kQvrCyan}));
  out.push_back('\n');
}

void qvrPrintCommand(std::string& out, std::string_view command, std::string_view description) {
  out.append(kCommandIndent);
  out.append(qvrStyle(command, {kQvrBold, kQvrGreen}));
  out.push_back('\n');
  // A description that is blank after trimming leaves out its whole line, so no indented empty
  // line appears under the command.
  if (base::trimSpace(description).empty()) return;
  out.append(kDescriptionIndent);
  out.append(qvrStyle(description, {kQvrDim}));
  out.push_back('\n');
}

void qvrPrintOption(std::string& out, std::string_view name, std::string_view description) {
  out.append(kCommandIndent);
  out.append(qvrStyle(name, {kQvrBold, kQvrGreen}));
  const size_t n = base::runeCount(name);
  // Keeps at least two spaces between name and description. A name of 15 characters gets 9 and one
  // of 22 gets 2; from 23 on the gap stays at 2 and the description moves right.
  out.append(n + 2 <= kOptionNameColumn ? kOptionNameColumn - n : 2, ' ');
  out.append(qvrStyle(description, {kQvrDim}));
  out.push_back('\n');
}

void qvrPrintMasthead(std::string& out, std::string_view subtitle) {
  const std::string bar = qvrStyle("┃", {kQvrCyan});
  // The bar is three bytes in UTF-8, so these 102 characters take 306 bytes.
  const std::string rule = repeated("━", kMastheadInnerWidth);

  out.append(qvrStyle("┏" + rule + "┓", {kQvrCyan}));
  out.push_back('\n');

  // Adds the borders without measuring, so the cell must already be 102 visible characters wide; a
  // shorter or longer one would pull the right border out of line.
  const auto row = [&](const std::string& styled) {
    out.append(bar);
    out.append(styled);
    out.append(bar);
    out.push_back('\n');
  };
  // Centred first and styled second: the other way round, the codes would be counted as visible
  // characters and the padding would come out short.
  row(qvrStyle(qvrCenter("QUORVANE · QVR", kMastheadInnerWidth), {kQvrBold, kQvrCyan}));
  row(qvrStyle(qvrCenter("VORN LIFE SURFACE", kMastheadInnerWidth), {kQvrBold}));
  row(qvrStyle(qvrCenter("See the Vorn before it executes.", kMastheadInnerWidth),
               {kQvrBold, kQvrYellow}));
  row(std::string(kMastheadInnerWidth, ' '));
  row(qvrStyle("  " + base::padRight(subtitle, kSubtitleField), {kQvrBold}));

  out.append(qvrStyle("┗" + rule + "┛", {kQvrCyan}));
  out.push_back('\n');
}

void qvrPrintSurfaceMap(std::string& out) {
  const std::string_view connector = " ─────────────── ";
  const std::string stem = qvrStyle("│", {kQvrYellow});
  out.push_back('\n');
  qvrPrintCenteredStyled(out, "SEMANTIC", qvrStyle("SEMANTIC", {kQvrMagenta, kQvrBold}));
  qvrPrintCenteredStyled(out, "│", stem);
  qvrPrintCenteredStyled(out, "│", stem);

  // The unstyled twin of the row below, used only for measuring. A change to a label or connector
  // has to be made in both.
  std::string plain;
  plain.append("RELATIONSHIPS").append(connector).append("VORN LIFE").append(connector).append(
      "LIFECYCLE");
  std::string styled;
  styled.append(qvrStyle("RELATIONSHIPS", {kQvrCyan, kQvrBold}));
  styled.append(qvrStyle(connector, {kQvrYellow}));
  styled.append(qvrStyle("VORN LIFE", {kQvrGreen, kQvrBold}));
  styled.append(qvrStyle(connector, {kQvrYellow}));
  styled.append(qvrStyle("LIFECYCLE", {kQvrCyan, kQvrBold}));
  qvrPrintCenteredStyled(out, plain, styled);

  qvrPrintCenteredStyled(out, "│", stem);
  qvrPrintCenteredStyled(out, "│", stem);
  qvrPrintCenteredStyled(out, "ADAPTATION", qvrStyle("ADAPTATION", {kQvrMagenta, kQvrBold}));
}

// Draws a flow that splits into three outputs. The rows from the fork down are centred one by one,
// and their widths, 65, 65, 71 and 73, are all odd, so the halving rounds the same way and they
// keep their places relative to each other.
void qvrPrintPresentationMap(std::string& out) {
  const std::string_view arrow = " ──────────→ ";
  out.push_back('\n');

  std::string plain;
  plain.append(".vorn").append(arrow).append("canonical execution truth").append(arrow).append(
      "QVR · VORN LIFE SURFACE");
  std::string styled;
  styled.append(qvrStyle(".vorn", {kQvrBold, kQvrYellow}));
  styled.append(qvrStyle(arrow, {kQvrYellow}));
  styled.append(qvrStyle("canonical execution truth", {kQvrCyan}));
  styled.append(qvrStyle(arrow, {kQvrYellow}));
  styled.append(qvrStyle("QVR · VORN LIFE SURFACE", {kQvrGreen, kQvrBold}));
  qvrPrintCenteredStyled(out, plain, styled);

  qvrPrintCenteredStyled(out, "│", qvrStyle("│", {kQvrYellow}));

  // 1 + 31 + 1 + 31 + 1 gives 65 characters with the cross exactly in the middle, under the single
  // bar printed above it.
  const std::string dashes = repeated("─", 31);
  const std::string fork = "┌" + dashes + "┼" + dashes + "┐";
  qvrPrintCenteredStyled(out, fork, qvrStyle(fork, {kQvrYellow}));

  // The same 31-column gaps as in the fork, so the arrowheads stand under its two corners and its
  // cross.
  const std::string gap(31, ' ');
  const std::string arrows = "▼" + gap + "▼" + gap + "▼";
  qvrPrintCenteredStyled(out, arrows, qvrStyle(arrows, {kQvrYellow}));

  // 13 + 20 + 10 + 23 + 5 = 71 characters, so the row starts three columns left of the fork. The
  // arrows then fall on its columns 3, 35 and 67, each within one of the three labels. The gaps of
  // 20 and 23 are repeated in the styled row and must stay equal there.
  plain = "RICH TERMINAL" + std::string(20, ' ') + "HTML / SVG" + std::string(23, ' ') + "VIDEO";
  styled = qvrStyle("RICH TERMINAL", {kQvrCyan, kQvrBold}) + std::string(20, ' ') +
           qvrStyle("HTML / SVG", {kQvrMagenta, kQvrBold}) + std::string(23, ' ') +
           qvrStyle("VIDEO", {kQvrCyan, kQvrBold});
  qvrPrintCenteredStyled(out, plain, styled);

  // 7 + 23 + 14 + 20 + 9 = 73 characters, starting four columns left of the fork, so each caption
  // also lies under its arrow. The line has one style throughout, so the plain text serves both
  // for measuring and for printing.
  plain = "default" + std::string(23, ' ') + "portable views" + std::string(20, ' ') + "traversal";
  qvrPrintCenteredStyled(out, plain, qvrStyle(plain, {kQvrDim}));
}

// Shown for no arguments as well as for the help words. It appends to `out` without clearing it,
// so the caller passes an empty string to get just this screen.
void PrintRootHelp(std::string& out) {
  qvrPrintMasthead(out, "RELEASE 1 · execution authoring preview");
  qvrPrintPresentationMap(out);
  out.push_back('\n');
  qvrRule(out, "Primary Experience");
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn>",
                  "See how one authored Vorn is designed to live before execution.");
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life --help",
                  "Explore Vorn Life perspectives and presentation modes.");
}

// The tables below are text for the reader only. The parser does not consult them, so a new lens
// or flag has to be added there as well as here.
void PrintLifeHelp(std::string& out) {
  struct Entry {
    std::string_view name;
    std::string_view description;
  };
  // These four words, written exactly, are the lenses that keep a requested presentation. With the
  // focused ones listed next, output falls back to plain text whatever flag is given.
  static constexpr Entry kPrimary[] = {
      {"semantic", "authored execution meaning"},
      {"relationships", "how execution truths bind, protect, depend, and participate"},
      {"lifecycle",
       "how the Vorn continues through creation, change, acceptance, failure, and decay"},
      {"adaptation",
       "evidence → expectation → departure → bounded response → continued life"},
  };
  // The longest name, "workload:<name>", has 15 characters and fits the name column, so all these
  // descriptions line up.
  static constexpr Entry kFocused[] = {
      {"objective", "outcomes execution must preserve"},
      {"workload", "workload execution surfaces inside the Vorn"},
      {"workload:<name>", "one named workload execution surface"},
      {"evidence", "execution truth used by evaluation"},
      {"drift", "named meaningful departures from healthy execution"},
      {"reflex", "authored Scoped Correction / Movement / Decay behavior"},
      {"continuity", "what must remain preserved while realization changes"},
      {"recovery", "lifecycle consequences of failed or uncertain change"},
      {"resources", "authorized realization surfaces"},
      {"policy", "authored execution bounds and relationships"},
      {"economics", "objective-bounded economic execution"},
      {"security", "identity, trust, reachability, and protection"},
      {"proof", "what the accepted execution model may authoritatively claim"},
      {"diagnostics", "canonical unresolved, bounded, or informational truth"},
  };
  // The first row is not a word to type: it describes what happens when none of the flags below is
  // given. The flags exclude one another.
  static constexpr Entry kPresentation[] = {
      {"default", "Rich Terminal · primary rich terminal presentation"},
      {"--plain", "deterministic accepted 4.4 composed Vorn Life"},
      {"--html", "self-contained HTML Vorn Life presentation"},
      {"--svg", "portable SVG Vorn Life presentation"},
      {"--video", "Vorn Life traversal as a motion presentation"},
  };
  static constexpr Entry kExamples[] = {
      {"vorn life enterprise.vorn", "whole living Vorn"},
      {"vorn life enterprise.vorn --lens=semantic", "semantic perspective"},
      {"vorn life enterprise.vorn --lens=relationships", "relationships perspective"},
      {"vorn life enterprise.vorn --lens=lifecycle", "lifecycle perspective"},
      {"vorn life enterprise.vorn --lens=adaptation", "adaptation perspective"},
      {"vorn life enterprise.vorn --lens=workload:inference-engine",
       "focused workload perspective"},
      {"vorn life enterprise.vorn --plain", "accepted deterministic text"},
  };

  qvrPrintMasthead(out, kLifeSubtitle);
  // The map starts with its own blank line, so none is added between it and the masthead.
  qvrPrintSurfaceMap(out);
  out.push_back('\n');
  qvrRule(out, "Enter");
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn>", "Open the flagship whole-Vorn experience.");
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn> --lens=<perspective>",
                  "Enter directly through one Vorn perspective.");
  out.push_back('\n');

  qvrRule(out, "Primary Perspectives");
  out.push_back('\n');
  for (const Entry& e : kPrimary) qvrPrintOption(out, e.name, e.description);
  out.push_back('\n');

  qvrRule(out, "Focused Perspectives");
  out.push_back('\n');
  for (const Entry& e : kFocused) qvrPrintOption(out, e.name, e.description);
  out.push_back('\n');

  qvrRule(out, "Presentation");
  out.push_back('\n');
  for (const Entry& e : kPresentation) qvrPrintOption(out, e.name, e.description);
  // As with the surface map, the blank line above this drawing comes from the helper itself.
  qvrPrintPresentationMap(out);
  out.push_back('\n');

  qvrRule(out, "Examples");
  out.push_back('\n');
  // Examples are printed as commands with the description on a line below, since most are too long
  // for the name column. The blank line after each also separates the last one from the next
  // heading.
  for (const Entry& e : kExamples) {
    qvrPrintCommand(out, e.name, e.description);
    out.push_back('\n');
  }

  qvrRule(out, "Companion");
  out.push_back('\n');
  out.append(kCommandIndent);
  out.append(qvrStyle("Vorn Life Companion · Release 1 package", {kQvrBold, kQvrYellow}));
  out.push_back('\n');
  out.append("  How to read projected Vorn behavior, perspectives, continuity, and proof state.\n");
}

// The answer to `life` without arguments. That counts as a success and goes to standard output,
// unlike `life` with only a blank argument, which is a usage error.
void PrintLifeEntrance(std::string& out) {
  qvrPrintMasthead(out, kLifeSubtitle);
  qvrPrintSurfaceMap(out);
  out.push_back('\n');
  qvrRule(out, "Enter QVR");
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn>",
                  "Open the whole living Vorn in the Vorn Life Surface.");
  out.push_back('\n');
  out.append(kCommandIndent);
  out.append(qvrStyle("EXPLORE THE VORN", {kQvrBold, kQvrCyan}));
  out.push_back('\n');
  out.push_back('\n');

  // Both rows share the column widths, so each caption stands under its lens.
  out.append(kCommandIndent);
  // With the indent of 2 and one space after each padded cell, the four columns start at 2, 28, 58
  // and 84. The last cell is not padded, so the row has no trailing spaces.
  appendColumn(out, "--lens=semantic", {kQvrBold, kQvrMagenta}, 25);
  out.push_back(' ');
  appendColumn(out, "--lens=relationships", {kQvrBold, kQvrCyan}, 29);
  out.push_back(' ');
  appendColumn(out, "--lens=lifecycle", {kQvrBold, kQvrCyan}, 25);
  out.push_back(' ');
  out.append(qvrStyle("--lens=adaptation", {kQvrBold, kQvrMagenta}));
  out.push_back('\n');

  out.append(kCommandIndent);
  // The widths 25, 29 and 25 must match the row above; changing one there means changing it here.
  appendColumn(out, "authored meaning", {kQvrDim}, 25);
  out.push_back(' ');
  appendColumn(out, "connected execution", {kQvrDim}, 29);
  out.push_back(' ');
  appendColumn(out, "continued life", {kQvrDim}, 25);
  out.push_back(' ');
  out.append(qvrStyle("bounded response", {kQvrDim}));
  out.push_back('\n');

  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn> --lens=<perspective>",
                  "Enter QVR directly through a perspective.");
  out.push_back('\n');
  out.append(kCommandIndent);
  out.append(qvrStyle(
      "Run `vorn life --help` for focused perspectives, presentation modes, examples, and the "
      "companion.",
      {kQvrDim}));
  out.push_back('\n');
}

// A full screen with masthead, error and the correct form of the command, for arguments that were
// refused before anything ran. The error line is indented here, unlike in the other two error
// printers.
void PrintLifeUsageError(std::string& out, const base::Error& error) {
  qvrPrintMasthead(out, "INVOCATION · no Vorn execution was projected");
  out.push_back('\n');
  out.append(kCommandIndent);
  appendErrorBanner(out, "QVR · ERROR", error);
  out.push_back('\n');
  qvrPrintCommand(out, "vorn life <contract.vorn> [--lens=<perspective>]",
                  "Open a .vorn execution contract in QVR.");
  out.push_back('\n');
  out.append(kCommandIndent);
  out.append(qvrStyle("Run `vorn life --help` for the complete Vorn Life Surface.", {kQvrDim}));
  out.push_back('\n');
}

// One line without masthead or hint, for a run that was accepted and then failed. The message is
// made printable on the way, so text from a contract cannot restyle the terminal.
void PrintLifeRuntimeError(std::string& out, const base::Error& error) {
  appendErrorBanner(out, "QVR · ERROR", error);
}

// For a first argument that names no command. Its banner differs from the one the life errors use,
// and its hint points to the root help instead of the life help.
void PrintRootUsageError(std::string& out, const base::Error& error) {
  appendErrorBanner(out, "QUORVANE · ERROR", error);
  out.push_back('\n');
  out.append(kCommandIndent);
  out.append(qvrStyle("Run `vorn --help` to enter QVR · Vorn Life Surface.", {kQvrDim}));
  out.push_back('\n');
}

}  // namespace vorn::app
