#ifndef VORN_PRESENTATION_SVG_SVG_DOCUMENT_H_
#define VORN_PRESENTATION_SVG_SVG_DOCUMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/life/life_composition.h"
#include "presentation/model/render_input.h"

namespace vorn::presentation {

// The SVG document of one drawing: the frame around it, the style sheet, and the primitives every
// drawing places its elements through. Contract text reaches the document only through these
// primitives, which escape it for XML text and attribute values and write control characters
// (which XML 1.0 forbids or a viewer would swallow) as visible escapes.

/// The one extra attribute the drawings pass to `text`: centre the label on its x.
inline constexpr std::string_view kLifeSVGCentred = "text-anchor=\"middle\"";

/// The class of a node drawn in the colour class `colour`: "node " and the colour.
inline std::string lifeSVGNodeClass(std::string_view colour) { return std::string("node ").append(colour); }

/// Appends `text` escaped for XML text and attribute values: "&", "'", "<", ">" and the double
/// quote as entities, control characters, U+FFFE, U+FFFF and invalid UTF-8 as visible escapes.
void appendLifeSVGEscaped(std::string& out, std::string_view text);
/// `text` escaped as appendLifeSVGEscaped does.
std::string lifeSVGEscape(std::string_view text);
/// Appends a number with exactly one decimal ("%.1f").
void appendLifeSVGNumber(std::string& out, double value);
/// Appends a number with no decimals ("%.0f").
void appendLifeSVGWhole(std::string& out, double value);

/// The drawings' estimate of the width of one character of copy, in user units: the reading
/// measure of a wrapped line is counted in these (the room it may take is measured per character).
inline constexpr double kLifeSVGCharacterWidth = 8.5;
/// The width of the content band, from x 88 to x 1512.
inline constexpr double kLifeSVGContentWidth = 1424;
/// The least room a text keeps from the edge of the box it is drawn in, in user units.
inline constexpr double kLifeSVGClearance = 6;
/// The room of a text starting at `x` in a box whose right edge lies at `right`.
constexpr double lifeSVGRoomFrom(double x, double right) { return right - x - kLifeSVGClearance; }
/// The room of a text centred in a box `width` wide.
constexpr double lifeSVGCentredRoom(double width) { return width - 2 * kLifeSVGClearance; }
/// The mark that ends a shortened text and a piece of a word broken across lines.
inline constexpr std::string_view kLifeSVGEllipsis = "…";

/// The estimated width, in user units, of `text` drawn in the style sheet's class `cls`, as the
/// widest font its stack may fall back to draws it (DejaVu Sans, or DejaVu Sans Mono for a mono
/// class), letter spacing included; a character the text primitive escapes counts as its escape.
double lifeSVGTextWidth(std::string_view text, std::string_view cls);
/// `text` trimmed when it fits `width` in class `cls`; otherwise its longest head that fits
/// followed by "…" (only "…" when no character does).
std::string lifeSVGShortenToWidth(std::string_view text, std::string_view cls, double width);
/// One line of wrapped text: the class it is drawn in, the prefix it starts with, and what it may
/// hold: at most `Characters` code points, its prefix included (the reading measure, which a
/// broken word's pieces may pass), and at most `Width` user units as drawn (the room of its box,
/// always held).
struct lifeSVGLine {
  std::string_view Class;
  size_t Characters = 0;
  double Width = 0;
  std::string_view Prefix = {};
};
/// The words filled into lines, single-spaced: the first line as `first` says, every other as
/// `rest`. A word wider than a whole line is broken across lines, each broken piece ending in "…":
/// after other words only just after one of its separators ("-", "_", "/", ".", ":"), keeping at
/// least three characters; at the start of a line after the last separator in the second half of
/// what fits, or where the line ends. `separator` is the width a space between two words takes as
/// drawn, when it is drawn other than as a space.
std::vector<std::string> lifeSVGFillLines(const std::vector<std::string_view>& words, const lifeSVGLine& first,
                                          const lifeSVGLine& rest, double separator = -1);
/// `text` whole when it fits `first`; otherwise its space-separated words filled into lines, the
/// first as `first` says, every other as `rest`. Blank text gives no lines.
std::vector<std::string> lifeSVGWrapWords(std::string_view text, const lifeSVGLine& first, const lifeSVGLine& rest);
/// How many characters of copy fit a span `width` wide less `inset`, at least one.
size_t lifeSVGCharactersThatFit(double width, double inset);
/// The first `count` lines, the last of them shortened to `width` in class `cls` and marked "…"
/// when lines were left out, so a box of fixed height never drops text without a mark.
std::vector<std::string> lifeSVGKeepLines(std::vector<std::string> lines, size_t count, std::string_view cls,
                                          double width);
/// The 28-unit slots a panel `width` wide gives `lines`: one per line, blank or not, and one
/// more for each continuation of a wrapped line.
size_t lifeSVGPanelSlots(const std::vector<std::string>& lines, double width);

/// The renderer of one SVG call: its input, the life synthesis when the input carries one, the
/// document text and the vertical cursor, which only ever grows.
struct lifeSVGRenderer {
  /// Holds the input and, when it carries a life composition, that composition's synthesis.
  explicit lifeSVGRenderer(const RenderInput* input);

  /// The render input; only read.
  const RenderInput* input = nullptr;
  /// The life synthesis of the input, or null.
  const LifeSynthesis* synthesis = nullptr;
  /// The document text being written.
  std::string out;
  /// The top of the next thing to draw, in user units.
  double y = 0;

  /// Draws masthead and body, then writes the document frame around them.
  void render();
  /// Appends the document render() writes to `page`, drawn in place in the page's buffer.
  void renderAppending(std::string& page);
  /// Draws the masthead of the render kind; leaves the cursor at 354.
  void renderHeader();
  /// Writes the definitions block: gradient, arrow marker and style sheet.
  void renderDefs();
  /// The text written so far.
  const std::string& String() const { return out; }
  /// The document from `start` of `out` on: masthead and body drawn there, framed in place.
  void renderDocument(size_t start);

  /// One rect element.
  void rect(std::string_view cls, double x, double y, double width, double height, double rx);
  /// One circle element.
  void circle(std::string_view cls, double cx, double cy, double r);
  /// One line element.
  void line(std::string_view cls, double x1, double y1, double x2, double y2);
  /// One path element (path data first, class second).
  void path(std::string_view d, std::string_view cls);
  /// One text element of the trimmed label; nothing for a blank label. A non-blank `extra` is
  /// written unescaped after the class, so only fixed attribute text may be passed there.
  void text(std::string_view label, std::string_view cls, std::string_view extra, double x, double y);
  /// One text element keeping the label's spaces; nothing for a blank label.
  void textPreserve(std::string_view label, std::string_view cls, double x, double y);

  /// A pill of the given width with its centred label.
  void badge(std::string_view label, double x, double y, double width);
  /// A node frame of the class with its title centred on `titleX`.
  void node(std::string_view cls, double x, double top, double width, double height, double radius,
            std::string_view title, double titleX, double titleY);
  /// A dot and a short spine below the cursor; advances it by 68.
  void renderSectionBridge();
  /// A section heading, optional subtitle wrapped at the content width, and divider; advances
  /// the cursor by 102 and 22 for each line the subtitle takes beyond its first.
  void sectionTitle(std::string_view title, std::string_view subtitle);
  /// A full-width band with an optional kicker above the title; advances the cursor by 108.
  void axisSectionTitle(std::string_view title, std::string_view kicker);
  /// A titled panel with one bulleted line per 28-unit slot; blank lines keep their slot, and a
  /// line wider than the panel wraps into the slots below it, its continuations indented.
  void renderSVGPanel(std::string_view title, const std::vector<std::string>& lines, std::string_view tone, double x,
                      double y, double width, double height);
};

/// The masthead title of a render kind; empty for a kind without one.
std::string_view lifeSVGHeaderTitle(RenderKind kind);
/// The masthead subtitle of a render kind; empty for a kind without one.
std::string_view lifeSVGHeaderSubtitle(RenderKind kind);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_SVG_DOCUMENT_H_
