#ifndef VORN_PRESENTATION_SVG_SVG_TEXT_READER_H_
#define VORN_PRESENTATION_SVG_SVG_TEXT_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/render_input.h"
#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

// The drawings of the primary perspectives are drawn from their accepted text, read back here
// into titled sections. Text the reader does not recognise is never an error: it lands in a
// section of its own and the drawing falls back to its generic cards.

/// One titled section of an accepted text; blank lines kept as single empty texts between lines.
struct lifeSVGAcceptedSection {
  /// The heading trimmed, or "EXECUTION COMPOSITION" for lines before the first heading.
  std::string Title;
  /// The lines in text order, indentation kept, trailing spaces and tabs removed.
  std::vector<std::string> Lines;

  bool operator==(const lifeSVGAcceptedSection&) const = default;
};

/// A perspective's text renderer, called again with the drawing's own render input.
using lifeSVGTextRenderer = base::Result<std::string> (*)(const RenderInput*);

/// Runs the text renderer on the renderer's input and reads its sections; on failure or an empty
/// text draws the error panel titled `axis` + " COMPOSITION" and returns false.
bool acceptedAxisComposition(lifeSVGRenderer& renderer, std::string_view axis, lifeSVGTextRenderer textRenderer,
                             std::vector<lifeSVGAcceptedSection>* sections);
/// The titled sections of an accepted text, title and label lines passed over.
std::vector<lifeSVGAcceptedSection> lifeSVGParseAcceptedComposition(std::string_view text);
/// True when the unindented line holds an ASCII capital and no ASCII lower-case letter.
bool lifeSVGAcceptedHeading(std::string_view line);
/// True when both titles are equal after trimming, ignoring letter case.
bool lifeSVGSectionEquals(std::string_view a, std::string_view b);
/// True when the upper-cased trimmed title contains the upper-cased trimmed key.
bool lifeSVGSectionContains(std::string_view title, std::string_view key);
/// The runs of non-blank lines, each run one group.
std::vector<std::vector<std::string>> lifeSVGAcceptedGroups(const std::vector<std::string>& lines);
/// The line trimmed and stripped of leading tree, arrow and box-drawing glyphs.
std::string lifeSVGCleanAcceptedLine(std::string_view line);
/// The cleaned lines, those left empty dropped.
std::vector<std::string> lifeSVGCleanGroup(const std::vector<std::string>& lines);
/// True when a paragraph group reads as prose rather than a list of facts.
bool lifeSVGLooksLikeNarrativeGroup(const std::vector<std::string>& group);
/// The line wrapped at `width` code points (at least 24 beyond its indent) and at `room` user
/// units of class `cls`, continuation lines indented two more spaces and drawn in
/// `continuationClass` (`cls` when empty), a word no line holds broken with "…"; a line holding
/// arrows or box-drawing glyphs is left whole when it fits `room`, and any line is left whole for
/// a width of 0 or less.
std::vector<std::string> lifeSVGWrapAcceptedLine(std::string_view line, int width, std::string_view cls, double room,
                                                 std::string_view continuationClass = {});

/// The reflex safety checks, in the order every drawing names them.
enum class lifeSVGSafetyCheck { EvidenceFreshness, EvaluationTimeliness, Oscillation, UnresolvedDrift };
/// How many reflex safety checks there are.
inline constexpr size_t kLifeSVGSafetyCheckCount = 4;
/// A line of accepted text that states one reflex safety check.
struct lifeSVGSafetyGate {
  /// The check the line states.
  lifeSVGSafetyCheck Check;
  /// Whether its value puts the check in force: a flag when it reads true, a lag or a freeze rule
  /// when it has any value.
  bool InForce;
};
/// The check a cleaned line states when it opens with the check's label ("require fresh evidence",
/// "max evaluation lag", "stop on oscillation", "freeze unresolved drift", in any letter case),
/// its value following after a colon or spaces; none for any other line.
std::optional<lifeSVGSafetyGate> lifeSVGReadSafetyGate(std::string_view cleaned);

/// One full-width band of prose on the given surface class; nothing when no line is left.
void renderComposedNarrativeBand(lifeSVGRenderer& renderer, const std::vector<std::string>& lines,
                                 std::string_view surfaceClass);
/// A section heading and one panel holding the lines; nothing for no lines.
void renderAxisSection(lifeSVGRenderer& renderer, std::string_view title, const std::vector<std::string>& lines,
                       std::string_view tone);
/// The recovery-toned panel showing an error's message under the title.
void renderAxisError(lifeSVGRenderer& renderer, std::string_view title, const base::Error& error);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_SVG_TEXT_READER_H_
