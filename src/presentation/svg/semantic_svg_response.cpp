/*
 * Draws the response section and the reflex gate section of the SVG from accepted text lines. The
 * response composition walks groups of lines: one that names a response class draws a header and
 * becomes the current class, and later groups become rule cards in that class's colour, split into
 * departure, action and preserved facets. The safety composition separates gate lines from prose
 * and fills a fixed decision diagram with the gates in force. Both work down the page through the
 * cursor r.y, so call order is page order.
 */
#include <algorithm>
#include <cassert>
#include <optional>

#include "base/text.h"
#include "presentation/svg/adaptation_svg.h"
#include "presentation/svg/semantic_svg.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

using base::containsAny;
using base::startsWithAny;

constexpr std::string_view kCentred = kLifeSVGCentred;

std::string_view classColour(std::string_view cls) {
  if (cls == "DECAY") return "node-decay";
  if (cls == "MOVEMENT") return "node-move";
  return "node-reflex";
}

// A rule facet is a third of the rule card; its lines start 18 in.
constexpr double kFacetWidth = 397.3333333333333;
constexpr double kFacetLineRoom = lifeSVGRoomFrom(18, kFacetWidth);

// Measuring and drawing both wrap through here, so a facet's height and its rows come from the
// same breaks; the assertion in ruleFacet depends on that.
std::vector<std::string> facetPieces(std::string_view line) {
  return lifeSVGWrapAcceptedLine(line, 30, "axis-detail", kFacetLineRoom);
}

// The height a facet's lines take below its title: 20 a wrapped line and 4 more between lines.
double facetLinesHeight(const std::vector<std::string>& lines) {
  // Lines of one and two pieces take 20 * 3 + 4 * 2 = 68.
  size_t pieces = 0;
  for (const std::string& line : lines) pieces += facetPieces(line).size();
  return 20.0 * static_cast<double>(pieces) + 4.0 * static_cast<double>(lines.size());
}

void responseClassHeader(lifeSVGRenderer& r, std::string_view cls, std::string_view description) {
  const double t = r.y;
  r.line("spine", 800, t, 800, t + 42);
  r.rect(lifeSVGNodeClass(classColour(cls)), 510, t + 52, 580, 68, 18);
  r.text(cls, "axis-major-label", kCentred, 800, t + 94);
  r.y = t + 144;
  if (!base::trimSpace(description).empty()) {
    renderSemanticStatement(r, {std::string(description)}, "section-surface-purple");
  }
  // Reads r.y afresh rather than counting from t, so the spine follows wherever the optional
  // description left the cursor.
  r.line("spine", 800, r.y, 800, r.y + 44);
  r.y += 56;
}

// Draws one facet in the height ruleGroup worked out. It does no sizing of its own and leaves the
// cursor alone, since three facets stand side by side.
void ruleFacet(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines,
               std::string_view colour, double x, double y, double width, double height) {
  r.rect(lifeSVGNodeClass(colour), x, y, width, height, 16);
  r.text(title, "micro", "", x + 18, y + 32);
  double e = y + 68;
  for (const std::string& line : lines) {
    for (const std::string& piece : facetPieces(line)) {
      assert(e <= y + height - 20 && "a rule facet is as tall as its lines");
      r.textPreserve(piece, "axis-detail", x + 18, e);
      e += 20;
    }
    e += 4;
  }
}

// Draws one rule as a card: the first line is the title, the rest are sorted into facets. An empty
// group draws nothing, while a title alone still gives three facets without lines, at the 190
// minimum.
void ruleGroup(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view cls) {
  if (lines.empty()) return;
  const std::string title(base::trimSpace(lines.front()));
  const lifeSVGSemanticRuleFacetLists facets =
      lifeSVGSemanticRuleFacets(std::vector<std::string>(lines.begin() + 1, lines.end()));
  const double t = r.y;
  const std::vector<std::string> titleLines =
      lifeSVGWrapAcceptedLine(title, 72, "axis-group-label", lifeSVGCentredRoom(1232));
  const double w = static_cast<double>(titleLines.size());
  // One title line makes the bar 62 high and a further one adds 21; the max keeps an empty title
  // from shrinking it.
  const double f = 62 + 21 * std::max(w - 1, 0.0);
  // The facets are as tall as the longest one's lines, drawn from 68 down, need with 20 to
  // spare below the last, never less than their authored 112 + 20 a line.
  size_t s = 0;
  double longest = 0;
  for (const std::vector<std::string>* lines : {&facets.departure, &facets.action, &facets.preserved}) {
    size_t pieces = 0;
    for (const std::string& line : *lines) pieces += facetPieces(line).size();
    s = std::max(s, pieces);
    longest = std::max(longest, facetLinesHeight(*lines));
  }
  // With n pieces in m lines, a facet's last baseline is 44 + 20n + 4m, so 64 + longest keeps it
  // 20 above the bottom. That term overtakes 112 + 20n once a facet has more than twelve lines: at
  // thirteen it is 116 + 20n.
  const double e = std::max({112 + 20.0 * static_cast<double>(s), 64 + longest, 190.0});
  const std::string_view colour = classColour(cls);
  r.rect("section-surface-purple", 158, t, 1284, f + e + 94, 22);
  r.rect(lifeSVGNodeClass(colour), 184, t + 22, 1232, f, 14);
  for (size_t i = 0; i < titleLines.size(); ++i) {
    r.text(titleLines[i], "axis-group-label", kCentred, 800, t + 58 + 21.0 * i);
  }
  const double p = t + f + 46;
  // The facets start at 184, 601.33 and 1018.67. At 397.33 wide with 20 between them, they fill
  // the 1232 of the title bar.
  ruleFacet(r, "WHEN EXECUTION DEPARTS", facets.departure, "node-departure", 184, p, kFacetWidth, e);
  ruleFacet(r, "AUTHORIZED ACTION", facets.action, colour, 601.3333333333333, p, kFacetWidth, e);
  ruleFacet(r, "PRESERVED MEANING", facets.preserved, "node-good", 1018.6666666666665, p, kFacetWidth, e);
  // The spines leave from a facet's right edge, 184 + 397.33 = 581.33 for the first, and stop 7
  // short of the next.
  r.line("spine", 581.3333333333333, p + 58, 594.3333333333333, p + 58);
  r.line("spine", 998.6666666666665, p + 58, 1011.6666666666665, p + 58);
  r.y += f + e + 94 + 24;
}

}  // namespace

// Sorts rule lines by wording, first match wins. Preserved is tested first, so "scale down and
// preserve state" counts as preserved meaning although it names an action; text that matches
// nothing is a departure. Lines that clean to nothing are skipped.
lifeSVGSemanticRuleFacetLists lifeSVGSemanticRuleFacets(const std::vector<std::string>& lines) {
  lifeSVGSemanticRuleFacetLists facets;
  for (const std::string& line : lines) {
    std::string cleaned = lifeSVGCleanAcceptedLine(line);
    if (cleaned.empty()) continue;
    const std::string l = base::toLower(cleaned);
    if (containsAny(l, {"preserve", "continuity", "make_before_break", "same authored", "remains ",
                        "without generation"})) {
      facets.preserved.push_back(std::move(cleaned));
    } else if (startsWithAny(l, {"response:", "acts on:", "target:", "scope:", "reduction ", "fallback ", "prefer ",
                                 "checkpoint ", "drain ", "victim ", "remove ", "restore "}) ||
               containsAny(l, {"scale ", "rebind", "prepare"})) {
      facets.action.push_back(std::move(cleaned));
    } else {
      facets.departure.push_back(std::move(cleaned));
    }
  }
  // With no action found, the last of two or more departures is taken as the action: {a, b}
  // becomes departure {a} and action {b}. A single departure stays where it is, so its facet isn't
  // emptied.
  if (facets.action.empty() && facets.departure.size() >= 2) {
    facets.action.push_back(std::move(facets.departure.back()));
    facets.departure.pop_back();
  }
  return facets;
}

void renderSemanticResponseComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · LIVING REFLEX BEHAVIOR");
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  size_t first = 0;
  // A narrative first group goes ahead of the authorized response composition, and the loop below
  // starts after it so that it isn't drawn twice.
  if (lifeSVGLooksLikeNarrativeGroup(groups.front())) {
    renderSemanticStatement(r, groups.front(), "section-surface-purple");
    first = 1;
  }
  renderAdaptationAuthorizedResponseComposition(r);
  std::string current;
  for (size_t i = first; i < groups.size(); ++i) {
    const std::vector<std::string> cleaned = lifeSVGCleanGroup(groups[i]);
    if (cleaned.empty()) continue;
    std::string cls = lifeSVGAdaptationResponseClass(cleaned.front()).first;
    if (!cls.empty()) {
      const std::string description = base::join(std::vector<std::string>(cleaned.begin() + 1, cleaned.end()), " ");
      responseClassHeader(r, cls, description);
      // Moved after the header is drawn, since the header works on a view of cls. The class then
      // holds for the groups that follow until another is named.
      current = std::move(cls);
    } else if (!current.empty()) {
      ruleGroup(r, cleaned, current);
    } else {
      // Before a class has been named there is no rule colour to use, so the group is drawn as a
      // plain statement.
      renderSemanticStatement(r, groups[i], "section-surface-purple");
    }
  }
}

// Appends to both lists, which must not be null and are not cleared. The gate test comes first, so
// a gate line is kept whatever else it says; other lines mentioning "current operational
// permission" go to neither list.
void lifeSVGSemanticSafetySplit(const std::vector<std::string>& lines, std::vector<std::string>* others,
                                std::vector<std::string>* gates) {
  for (const std::string& line : lines) {
    std::string cleaned = lifeSVGCleanAcceptedLine(line);
    if (cleaned.empty()) continue;
    if (lifeSVGReadSafetyGate(cleaned).has_value()) {
      gates->push_back(std::move(cleaned));
    } else if (!base::contains(base::toLower(cleaned), "current operational permission")) {
      others->push_back(std::move(cleaned));
    }
  }
}

// Draws a fixed diagram: one node fans out to four checks, which join again in a question with two
// outcomes. The authored lines change the text in the checks and the prose around them, not the
// shapes; nothing is evaluated here.
void renderSemanticSafetyComposition(lifeSVGRenderer& r, std::string_view title,
                                     const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · REFLEX GATE");
  const std::vector<std::string> cleaned = lifeSVGSemanticCleanLines(lines);
  if (cleaned.empty()) return;
  std::vector<std::string> others;
  std::vector<std::string> gates;
  lifeSVGSemanticSafetySplit(cleaned, &others, &gates);
  // The first matching line leads the section and is removed so that it isn't repeated in the
  // prose below the diagram. It is copied before the erase, which would overwrite or destroy it,
  // and the loop stops because the indexes have shifted.
  for (size_t i = 0; i < others.size(); ++i) {
    const std::string l = base::toLower(others[i]);
    if (base::contains(l, "autonomous") && (base::contains(l, "unbounded") || base::contains(l, "safety"))) {
      const std::string lead = others[i];
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
      renderSemanticProseRail(r, {lead}, "section-surface-purple");
      break;
    }
  }
  struct Check {
    std::string_view title;
    std::string value;
    std::string_view colour;
  };
  // In the order of lifeSVGSafetyCheck. A check without a gate line in force is not in force,
  // whether nothing was authored for it or it was authored off.
  Check checks[kLifeSVGSafetyCheckCount] = {
      {"EVIDENCE FRESHNESS", "not in force", "node-evidence"},
      {"EVALUATION TIMELINESS", "not in force", "node-good"},
      {"OSCILLATION", "not in force", "node-reflex"},
      {"UNRESOLVED DRIFT", "not in force", "node-departure"},
  };
  const double c = r.y;
  r.rect("node node-reflex", 540, c, 520, 68, 16);
  r.text("REFLEX EVALUATION", "node-title", kCentred, 800, c + 42);
  for (const std::string& gate : gates) {
    const std::optional<lifeSVGSafetyGate> read = lifeSVGReadSafetyGate(gate);
    // The whole gate line is shown, not a parsed value. If several lines in force name one check,
    // the last one stands.
    if (read.has_value() && read->InForce) checks[static_cast<size_t>(read->Check)].value = gate;
  }
  const double d = c + 126;
  const double g = d + 174;
  for (int j = 0; j < 4; ++j) {
    // Four checks of 264 with 24 between them run from 236 to 1364, centred on 800.
    const double x = 236 + 288.0 * j;
    r.line("path", 800, c + 68, x + 132, d - 10);
    r.rect(lifeSVGNodeClass(checks[j].colour), x, d, 264, 110, 18);
    r.text(checks[j].title, "micro", kCentred, x + 132, d + 34);
    // Three lines fill the check; a value that wraps onto more ends its third with "…".
    constexpr double kRoom = lifeSVGCentredRoom(264);
    const std::vector<std::string> value = lifeSVGKeepLines(
        lifeSVGWrapAcceptedLine(checks[j].value, 30, "axis-group-label", kRoom), 3, "axis-group-label", kRoom);
    for (size_t k = 0; k < value.size(); ++k) {
      r.text(value[k], "axis-group-label", kCentred, x + 132, d + 67 + 19.0 * k);
    }
  }
  for (int j = 0; j < 4; ++j) {
    const double x = 236 + 288.0 * j;
    r.line("path", x + 132, d + 110, 800, g - 8);
  }
  r.rect("frame-hi", 515, g, 570, 72, 18);
  r.text("SAFE TO ACT?", "node-title", kCentred, 800, g + 45);
  const double h = g + 140;
  r.line("path", 800, g + 72, 530, h - 8);
  r.line("path", 800, g + 72, 1070, h - 8);
  r.rect("node node-good", 330, h, 400, 92, 18);
  r.text("PROCEED", "node-title", kCentred, 530, h + 35);
  r.text("bounded authorized response", "copy-hi", kCentred, 530, h + 64);
  r.rect("node node-recovery", 870, h, 400, 92, 18);
  r.text("STOP / FREEZE", "node-title", kCentred, 1070, h + 34);
  r.text("preserve current execution", "copy-hi", kCentred, 1070, h + 63);
  // The outcome nodes are 92 high, so 34 stay clear before the prose or, without any, the final
  // plaque.
  r.y = h + 126;
  if (!others.empty()) renderSemanticProseRail(r, others, "section-surface-purple");
  r.rect("node node-reflex", 380, r.y, 840, 72, 18);
  r.text("REFLEX SAFETY BOUNDS RESPONSE · AUTHORED MEANING REMAINS AUTHORITY", "axis-group-label", kCentred, 800,
         r.y + 44);
  r.y += 98;
}

}  // namespace vorn::presentation
