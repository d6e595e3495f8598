/*
 * Reads a perspective's accepted text back into titled sections and draws the simple bands and
 * panels that show such lines. acceptedAxisComposition runs a text renderer, hands the text to the
 * parser and, when either step yields nothing usable, draws an error panel instead. The group,
 * clean, wrap and safety-gate functions keep no state and work on the lines of the sections that
 * come out. The drawing functions share the renderer's y: they take it as their top edge and move
 * it below what they drew, so the order of calls is the order down the page.
 */
#include "presentation/svg/svg_text_reader.h"

#include <algorithm>

#include "base/text.h"

namespace vorn::presentation {

namespace {

constexpr std::string_view kFallbackTitle = "EXECUTION COMPOSITION";

bool isBlank(std::string_view line) { return base::trimSpace(line).empty(); }

std::string_view trimTrailingSpacesAndTabs(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(0, end);
}

// The glyphs a line may open with that belong to a diagram, not to what it says.
bool isLeadingGlyph(char32_t r) {
  switch (r) {
    case U'│':
    case U'├':
    case U'└':
    case U'┌':
    case U'┐':
    case U'┘':
    case U'┬':
    case U'┴':
    case U'┼':
    case U'─':
    case U'▼':
    case U'↓':
    case U'→':
    case U'╱':
    case U'╲':
    // The space lets the strip run on through the gaps of a tree prefix such as "│   ├── ";
    // without it the scan would stop after the first bar.
    case U' ':
      return true;
    default:
      return false;
  }
}

// The glyphs that make a line a diagram line, which wrapping would break apart.
bool isDiagramGlyph(char32_t r) {
  // Narrower than the leading set: ▼, ╱ and ╲ are stripped from the start of a line, but a line
  // holding only those still wraps as prose.
  switch (r) {
    case U'→':
    case U'↓':
    case U'├':
    case U'└':
    case U'│':
    case U'┌':
    case U'┐':
    case U'┘':
    case U'┬':
    case U'┴':
    case U'┼':
    case U'─':
      return true;
    default:
      return false;
  }
}

// The section being gathered; an empty title means that no heading has been met yet.
struct OpenSection {
  std::string title;
  std::vector<std::string> lines;
};

// Stores the open section and empties it for the next. A heading without lines is still stored,
// while a section with neither title nor lines is dropped, so closing before the first heading
// adds nothing when no text came before it.
void closeSection(OpenSection& section, std::vector<lifeSVGAcceptedSection>& result) {
  while (!section.lines.empty() && isBlank(section.lines.back())) section.lines.pop_back();
  if (!section.title.empty() || !section.lines.empty()) {
    lifeSVGAcceptedSection done;
    done.Title = section.title.empty() ? std::string(kFallbackTitle) : std::move(section.title);
    done.Lines = std::move(section.lines);
    result.push_back(std::move(done));
  }
  // Title and lines may have been moved out above, which leaves their contents unspecified, so the
  // section is set to a known empty state.
  section = OpenSection{};
}

}  // namespace

bool acceptedAxisComposition(lifeSVGRenderer& renderer, std::string_view axis, lifeSVGTextRenderer textRenderer,
                             std::vector<lifeSVGAcceptedSection>* sections) {
  // Cleared before the renderer runs, so a failure leaves the caller with no sections from an
  // earlier call.
  sections->clear();
  std::string panelTitle(axis);
  panelTitle.append(" COMPOSITION");
  base::Result<std::string> text = textRenderer(renderer.input);
  if (!text.ok()) {
    renderAxisError(renderer, panelTitle, text.error());
    return false;
  }
  *sections = lifeSVGParseAcceptedComposition(*text);
  // A text of nothing but a title line and a label parses to no sections, and there would be
  // nothing to draw.
  if (sections->empty()) {
    renderAxisError(renderer, panelTitle, base::Error("accepted Phase-4.4 composition is empty"));
    return false;
  }
  return true;
}

bool lifeSVGAcceptedHeading(std::string_view line) {
  if (isBlank(line)) return false;
  // Indentation is tested on the untrimmed line, since it alone tells a body line in capitals from
  // a heading. The blank test above ensures there is a first byte to read.
  if (line[0] == ' ' || line[0] == '\t') return false;
  bool capital = false;
  for (char c : base::trimSpace(line)) {
    // Bytes are compared, not letters: those of a non-ASCII character lie outside both ranges and
    // count neither way. "ÉTAPE · 2" passes by its T, while "12 · 34" has no capital and fails.
    if (c >= 'a' && c <= 'z') return false;
    if (c >= 'A' && c <= 'Z') capital = true;
  }
  return capital;
}

std::vector<lifeSVGAcceptedSection> lifeSVGParseAcceptedComposition(std::string_view text) {
  // The split lines are views into this string, so it must live as long as they are read; the
  // sections get copies and may outlive it.
  const std::string normalized = base::replaceAll(text, "\r\n", "\n");
  const std::vector<std::string_view> lines = base::split(normalized, "\n");
  size_t i = 0;
  while (i < lines.size() && isBlank(lines[i])) ++i;
  // The title line is optional, and the label after it is passed over whether or not a title was
  // there: a text that starts with "my-vorn" loses that line too.
  if (i < lines.size() && base::startsWith(base::trimSpace(lines[i]), "VORN LIFE")) ++i;
  while (i < lines.size() && isBlank(lines[i])) ++i;
  // A label that reads like a heading opens a section of its own.
  if (i < lines.size() && !lifeSVGAcceptedHeading(lines[i])) ++i;

  std::vector<lifeSVGAcceptedSection> result;
  OpenSection current;
  for (; i < lines.size(); ++i) {
    const std::string_view line = trimTrailingSpacesAndTabs(lines[i]);
    if (lifeSVGAcceptedHeading(line)) {
      // The previous section is stored before the title is replaced, or its lines would end up
      // under the new heading.
      closeSection(current, result);
      current.title = std::string(base::trimSpace(line));
    } else if (!isBlank(line)) {
      current.lines.emplace_back(line);
    } else if (!current.lines.empty() && !isBlank(current.lines.back())) {
      // A blank is kept only after a line with text, so a run of blanks becomes one empty string
      // and blanks right after a heading vanish.
      current.lines.emplace_back();
    }
  }
  // No heading follows the last section to close it.
  closeSection(current, result);
  return result;
}

bool lifeSVGSectionEquals(std::string_view a, std::string_view b) {
  return base::equalFold(base::trimSpace(a), base::trimSpace(b));
}

bool lifeSVGSectionContains(std::string_view title, std::string_view key) {
  return base::contains(base::toUpper(base::trimSpace(title)), base::toUpper(base::trimSpace(key)));
}

std::vector<std::vector<std::string>> lifeSVGAcceptedGroups(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> groups;
  std::vector<std::string> current;
  for (const std::string& line : lines) {
    if (isBlank(line)) {
      if (!current.empty()) groups.push_back(std::move(current));
      // A moved-from vector has unspecified contents, so it is cleared before the next group
      // starts.
      current.clear();
      continue;
    }
    current.push_back(line);
  }
  // The last group may end with the text rather than with a blank line.
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

std::string lifeSVGCleanAcceptedLine(std::string_view line) {
  std::string_view rest = base::trimSpace(line);
  size_t pos = 0;
  while (pos < rest.size()) {
    base::DecodedRune rune = base::decodeRune(rest, pos);
    // Stops at the first character that is no leading glyph, or at a byte that does not decode, so
    // glyphs further in stay: "│ → fact → end" becomes "fact → end".
    if (!base::isValidRuneAt(rest, pos, rune) || !isLeadingGlyph(rune.rune)) break;
    pos += rune.width;
  }
  return std::string(base::trimSpace(rest.substr(pos)));
}

std::vector<std::string> lifeSVGCleanGroup(const std::vector<std::string>& lines) {
  std::vector<std::string> cleaned;
  cleaned.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string clean = lifeSVGCleanAcceptedLine(line);
    if (!clean.empty()) cleaned.push_back(std::move(clean));
  }
  return cleaned;
}

bool lifeSVGLooksLikeNarrativeGroup(const std::vector<std::string>& group) {
  if (group.empty()) return false;
  size_t words = 0;
  // Words are counted over the cleaned lines, so tree glyphs at the start of a line do not add to
  // the total. Two lines of seven words reach the 14 that settle it; seven and six do not.
  for (const std::string& line : lifeSVGCleanGroup(group)) words += base::fields(line).size();
  if (words >= 14) return true;
  // A shorter group is judged by its first line alone. The two inner words need a space on both
  // sides and match by case, so "the Vorn keeps" counts and "the vorn keeps" does not.
  const std::string first = lifeSVGCleanAcceptedLine(group.front());
  return base::endsWith(first, ".") || base::endsWith(first, ":") || base::contains(first, " execution ") ||
         base::contains(first, " Vorn ");
}

std::vector<std::string> lifeSVGWrapAcceptedLine(std::string_view line, int width, std::string_view cls, double room,
                                                 std::string_view continuationClass) {
  if (width <= 0) return {std::string(line)};
  for (size_t pos = 0; pos < line.size();) {
    base::DecodedRune rune = base::decodeRune(line, pos);
    if (base::isValidRuneAt(line, pos, rune) && isDiagramGlyph(rune.rune)) {
      // A diagram line wider than its room is broken like prose rather than run out of its box.
      if (lifeSVGTextWidth(line, cls) <= room) return {std::string(line)};
      // One diagram glyph settles the question; a line too wide for its room goes on to the
      // wrapping below.
      break;
    }
    // Moves on by at least one byte, so a rune of zero width cannot hold the loop in place.
    pos += rune.width > 0 ? rune.width : 1;
  }
  // The indent also counts towards the limit below. With width 30 and two spaces it is max(28, 24)
  // + 2 = 30; with width 10 and no indent it is 24. The subtraction is signed, so an indent longer
  // than the width gives a negative number and then 24, not a huge unsigned one.
  size_t indentBytes = 0;
  while (indentBytes < line.size() && (line[indentBytes] == ' ' || line[indentBytes] == '\t')) ++indentBytes;
  const std::string_view indent = line.substr(0, indentBytes);
  const std::vector<std::string_view> words = base::fields(line);
  // A blank line yields one empty line rather than none, so it keeps its place among the wrapped
  // lines.
  if (words.empty()) return {std::string()};

  // The indent is spaces and tabs only, so its bytes are its code points.
  const size_t limit =
      static_cast<size_t>(std::max<int64_t>(width - static_cast<int64_t>(indentBytes), 24)) + indentBytes;
  const std::string continuation = std::string(indent) + "  ";
  return lifeSVGFillLines(words, {cls, limit, room, indent},
                          {continuationClass.empty() ? cls : continuationClass, limit, room, continuation});
}

std::optional<lifeSVGSafetyGate> lifeSVGReadSafetyGate(std::string_view cleaned) {
  struct Label {
    std::string_view text;
    lifeSVGSafetyCheck check;
    bool flag;
  };
  static constexpr Label kLabels[] = {
      {"require fresh evidence", lifeSVGSafetyCheck::EvidenceFreshness, true},
      {"max evaluation lag", lifeSVGSafetyCheck::EvaluationTimeliness, false},
      {"stop on oscillation", lifeSVGSafetyCheck::Oscillation, true},
      {"freeze unresolved drift", lifeSVGSafetyCheck::UnresolvedDrift, false},
  };
  // Lower-casing the whole line makes both label and value independent of case, so "TRUE" reads as
  // true.
  const std::string lower = base::toLower(base::trimSpace(cleaned));
  for (const Label& label : kLabels) {
    if (!base::startsWith(lower, label.text)) continue;
    std::string_view value = base::trimSpace(std::string_view(lower).substr(label.text.size()));
    // The colon is optional. "max evaluation lag:" leaves an empty value and is not in force,
    // while "max evaluation lag 0" is, since any text counts for a lag.
    if (!value.empty() && value.front() == ':') value = base::trimSpace(value.substr(1));
    // A flag may be written with the value it was authored off with, so only "true" puts it in
    // force; a lag or a freeze rule is in force with any value at all.
    return lifeSVGSafetyGate{label.check, label.flag ? value == "true" : !value.empty()};
  }
  return std::nullopt;
}

void renderComposedNarrativeBand(lifeSVGRenderer& renderer, const std::vector<std::string>& lines,
                                 std::string_view surfaceClass) {
  std::vector<std::string> pieces;
  for (const std::string& line : lines) {
    const std::string clean = lifeSVGCleanAcceptedLine(line);
    if (clean.empty()) continue;
    // Each line is wrapped by itself, so the breaks of the source stay breaks. The room runs from
    // the text's left edge at 150 to the band's right edge, 88 + 1424 = 1512.
    for (std::string& piece : lifeSVGWrapAcceptedLine(clean, 94, "axis-body-hi", lifeSVGRoomFrom(150, 1512))) {
      pieces.push_back(std::move(piece));
    }
  }
  // Returns before y moves, so a band without text leaves no gap.
  if (pieces.empty()) return;
  const double c = renderer.y;
  // One piece would need 101 and two need 128, so both get the minimum of 128; three pieces give
  // 155.
  const double h = std::max(74.0 + 27.0 * static_cast<double>(pieces.size()), 128.0);
  renderer.rect(surfaceClass, 88, c, 1424, h, 20);
  renderer.circle("dot", 122, c + 38, 6);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The continuation indent is made of leading spaces, which have to be preserved to show.
    renderer.textPreserve(pieces[i], "axis-body-hi", 150, c + 43 + 27.0 * static_cast<double>(i));
  }
  renderer.y += h + 28;
}

void renderAxisSection(lifeSVGRenderer& renderer, std::string_view title, const std::vector<std::string>& lines,
                       std::string_view tone) {
  // Tested before the heading is drawn, so no heading stands without a panel.
  if (lines.empty()) return;
  renderer.sectionTitle(title, "");
  // Read after the heading, which has moved y down; reading it earlier would draw the panel over
  // the heading.
  const double c = renderer.y;
  // One line in one slot gives 28 + 96 = 124. The same height is used for the panel and for the
  // step below it, so the two stay in agreement.
  const double h = 28.0 * static_cast<double>(lifeSVGPanelSlots(lines, 1424)) + 96;
  renderer.renderSVGPanel(title, lines, tone, 88, c, 1424, h);
  renderer.y += h + 34;
}

void renderAxisError(lifeSVGRenderer& renderer, std::string_view title, const base::Error& error) {
  // The message is a list of one line, so the empty-list return is not taken and the panel is
  // drawn even for an empty message.
  renderAxisSection(renderer, title, {error.message()}, "node-recovery");
}

}  // namespace vorn::presentation
