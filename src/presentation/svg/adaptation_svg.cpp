/*
 * Draws the adaptation axis as SVG from the sections of its accepted text: first a fixed map with
 * a caption read from those sections, then one composition for each remaining section, chosen by
 * its title. The compositions share the renderer's y as a cursor: each takes it as its top and
 * leaves it below what it drew, so they must run in page order. Frames are sized before their text
 * is drawn, by helpers that wrap exactly as the drawing code does; the two sides must change
 * together.
 */
#include "presentation/svg/adaptation_svg.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "presentation/adaptation/adaptation_text.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

using base::containsAny;
using base::startsWithAny;

constexpr std::string_view kCentred = kLifeSVGCentred;

// The class is trimmed and compared without case. Whatever is neither DECAY nor MOVEMENT takes the
// reflex colour, including the empty class of a story that comes before the first class heading.
std::string_view classColour(std::string_view responseClass) {
  const std::string upper = base::toUpper(base::trimSpace(responseClass));
  if (upper == "DECAY") return "node-decay";
  if (upper == "MOVEMENT") return "node-move";
  return "node-reflex";
}

// Every run of spaces reduced to one.
std::string squeezeSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Other white space is kept as it is, and a leading run still leaves one space.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// The labels of the text's own governance diagram, which the composition draws itself.
bool isGovernanceDiagramLabel(std::string_view clean) {
  if (base::equalFold(clean, "REFLEX EVALUATION") || base::equalFold(clean, "AUTHORIZED RESPONSE")) return true;
  // These two labels stand side by side on one line of the text's diagram, so the gap between them
  // is squeezed before comparing.
  if (base::equalFold(squeezeSpaces(clean), "REFLEX SAFETY OPERATIONAL OVERRIDE")) return true;
  const std::string lower = base::toLower(clean);
  // These are substring tests, so a longer line that holds one of the phrases is dropped as well.
  return lower.find("bounds whether") != std::string::npos || lower.find("response may act") != std::string::npos;
}

// The compositions a section's title can choose, the first key its title holds deciding.
enum class SectionComposition { Living, BoundedAutonomy, Stories, Return, Fallback };

// The map's caption and the section drawing both decide through this function, so they agree on
// which section holds the governance facts.
SectionComposition compositionOf(std::string_view title) {
  if (lifeSVGSectionContains(title, "LIVING ADAPTATION")) return SectionComposition::Living;
  if (lifeSVGSectionContains(title, "BOUNDED AUTONOMY")) return SectionComposition::BoundedAutonomy;
  if (lifeSVGSectionContains(title, "EXECUTION RECOGNIZES CHANGE")) return SectionComposition::Stories;
  if (lifeSVGSectionContains(title, "ADAPTATION RETURNS TO EXECUTION")) return SectionComposition::Return;
  return SectionComposition::Fallback;
}

// The bounded-autonomy section's facts: every cleaned line but blanks and the diagram's labels.
std::vector<std::string> governanceFacts(const std::vector<std::string>& lines) {
  // Both the map's caption and the two governance columns take their facts from here, which keeps
  // them consistent.
  std::vector<std::string> facts;
  for (const std::vector<std::string>& group : lifeSVGAcceptedGroups(lines)) {
    for (const std::string& line : group) {
      std::string clean = lifeSVGCleanAcceptedLine(line);
      if (clean.empty() || isGovernanceDiagramLabel(clean)) continue;
      facts.push_back(std::move(clean));
    }
  }
  return facts;
}

// What the map's caption calls each reflex safety check, in the order of lifeSVGSafetyCheck.
constexpr std::string_view kSafetyCaptionWords[kLifeSVGSafetyCheckCount] = {
    "evidence freshness", "timeliness", "oscillation", "unresolved drift"};

// Writes one column's facts from the first row down, each on as many rows as it wraps onto.
void governanceColumn(lifeSVGRenderer& r, const std::vector<std::string>& facts, double x, double firstRow) {
  double row = firstRow;
  // The row advances by the number of lines really drawn: a fact on three lines moves the next one
  // 75 down.
  for (const std::string& fact : facts) row += 25.0 * static_cast<double>(renderAdaptationGovernanceFact(r, fact, x, row));
}

void renderBands(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  for (const std::vector<std::string>& group : lifeSVGAcceptedGroups(lines)) {
    renderComposedNarrativeBand(r, group, "section-surface-purple");
  }
}

}  // namespace

namespace {

// The pieces of one line of a story's column: its lines start 18 in, and their measure keeps 18
// clear on the right as well.
std::vector<std::string> railFacetPieces(std::string_view line, double width) {
  // The character limit does not fall below 22 in a narrow column; the measured room is passed
  // along with it. Drawing and height measurement both call this function, so a frame fits the
  // pieces put in it.
  const int wrap = std::max(static_cast<int>(lifeSVGCharactersThatFit(width, 36)), 22);
  return lifeSVGWrapAcceptedLine(line, wrap, "axis-detail", lifeSVGRoomFrom(18, width));
}

}  // namespace

void renderAdaptationSVG(lifeSVGRenderer& r) {
  std::vector<lifeSVGAcceptedSection> sections;
  // The text is split into sections before anything of the map is drawn, because the map's caption
  // depends on them.
  if (!acceptedAxisComposition(r, "ADAPTATION", &RenderAdaptationText, &sections)) return;
  renderAdaptationNativeMap(r, lifeSVGAdaptationSafetyCaption(sections));
  for (const lifeSVGAcceptedSection& section : sections) {
    // The map has already been drawn under this title, so the text's own section of that name is
    // skipped.
    if (lifeSVGSectionEquals(section.Title, "ADAPTATION AT A GLANCE")) continue;
    r.renderSectionBridge();
    renderAdaptationComposedSection(r, section.Title, section.Lines);
  }
}

std::string lifeSVGAdaptationSafetyCaption(const std::vector<lifeSVGAcceptedSection>& sections) {
  // Indexing by check makes repeated facts count once and fixes the caption's order. Facts for
  // unresolved drift and then evidence freshness still read "evidence freshness · unresolved
  // drift".
  bool inForce[kLifeSVGSafetyCheckCount] = {};
  for (const lifeSVGAcceptedSection& section : sections) {
    if (compositionOf(base::trimSpace(section.Title)) != SectionComposition::BoundedAutonomy) continue;
    for (const std::string& fact : governanceFacts(section.Lines)) {
      const std::optional<lifeSVGSafetyGate> gate = lifeSVGReadSafetyGate(fact);
      // A fact that is no safety check yields no gate, and a check that is not in force is left
      // out of the caption.
      if (gate.has_value() && gate->InForce) inForce[static_cast<size_t>(gate->Check)] = true;
    }
  }
  std::vector<std::string> named;
  for (size_t i = 0; i < kLifeSVGSafetyCheckCount; ++i) {
    if (inForce[i]) named.emplace_back(kSafetyCaptionWords[i]);
  }
  if (named.empty()) return "no safety check in force";
  return base::join(named, " · ");
}

void renderAdaptationNativeMap(lifeSVGRenderer& r, std::string_view safetyCaption) {
  r.sectionTitle("ADAPTATION AT A GLANCE",
                 "Execution evidence is evaluated against healthy expectation; meaningful departure may authorize "
                 "bounded response without changing authored authority.");
  // From here each row's top is derived from the row above, so a change in one height shifts what
  // follows. With one-line captions the map takes 818 from this point to the final cursor.
  const double c = r.y;
  struct Node {
    std::string_view title;
    std::string_view colour;
  };
  static constexpr Node chain[] = {{"EXECUTION EVIDENCE", "node-evidence"},
                                   {"HEALTHY EXPECTATION", "node-good"},
                                   {"MEANINGFUL DEPARTURE", "node-departure"},
                                   {"REFLEX EVALUATION", "node-reflex"}};
  for (int i = 0; i < 4; ++i) {
    // The nodes start at 235, 525, 815 and 1105 and the last ends at 1365, which centres the chain
    // on 800. Each connector stops 7 short of the next node.
    const double x = 235 + 290 * i;
    r.node(lifeSVGNodeClass(chain[i].colour), x, c, 260, 76, 16, chain[i].title, x + 130, c + 45);
    if (i < 3) r.line("spine", x + 260, c + 38, x + 283, c + 38);
  }
  const double d = c + 136;
  r.line("spine", 800, c + 76, 800, d - 16);
  // Each caption wraps inside its frame; both frames grow by the longer caption's extra lines.
  const lifeSVGLine fit{"micro", lifeSVGCharactersThatFit(430, 52), 430 - 52};
  const std::vector<std::string> safety =
      lifeSVGWrapWords(safetyCaption, fit, fit);
  const std::vector<std::string> operational =
      lifeSVGWrapWords("current operational authority bounds whether response may act", fit, fit);
  // The subtraction cannot go below zero because the fixed operational caption has at least one
  // line. If the safety caption wraps onto two lines and the other stays on one, grow is 18 and
  // both frames become 104 high.
  const double grow = 18 * static_cast<double>(std::max(safety.size(), operational.size()) - 1);
  r.node("node node-reflex", 352, d, 430, 86 + grow, 18, "REFLEX SAFETY", 567, d + 35);
  for (size_t k = 0; k < safety.size(); ++k) {
    r.text(safety[k], "micro", kCentred, 567, d + 61 + 18 * static_cast<double>(k));
  }
  r.node("node node-warn", 818, d, 430, 86 + grow, 18, "OPERATIONAL OVERRIDE", 1033, d + 35);
  for (size_t k = 0; k < operational.size(); ++k) {
    r.text(operational[k], "micro", kCentred, 1033, d + 61 + 18 * static_cast<double>(k));
  }
  // The growth is added here once, and the rows below follow because they are all computed from
  // this value.
  const double e = d + 150 + grow;
  r.line("path", 567, d + 86 + grow, 800, e);
  r.line("path", 1033, d + 86 + grow, 800, e);
  r.node("node node-reflex", 550, e, 500, 72, 18, "AUTHORIZED RESPONSE", 800, e + 44);
  const double f = e + 132;
  static constexpr Node responses[] = {
      {"SCOPED CORRECTION", "node-reflex"}, {"MOVEMENT", "node-move"}, {"DECAY", "node-decay"}};
  for (int j = 0; j < 3; ++j) {
    // The responses start at 262, 630 and 998 and the last ends at 1338, so the row is centred on
    // 800 like the chain above.
    const double x = 262 + 368 * j;
    r.line("path", 800, e + 72, x + 170, f);
    r.node(lifeSVGNodeClass(responses[j].colour), x, f, 340, 78, 18, responses[j].title, x + 170, f + 47);
  }
  const double g = f + 142;
  for (int j = 0; j < 3; ++j) r.line("path-dash", 262 + 368 * j + 170, f + 78, 800, g);
  r.node("node node-good", 410, g, 780, 84, 20, "READINESS → CONTINUITY → ACCEPTANCE", 800, g + 35);
  r.text("accepted outcome returns execution to continued Vorn life", "copy-hi", kCentred, 800, g + 62);
  const double h = g + 140;
  r.line("spine", 800, g + 84, 800, h - 8);
  r.node("frame-hi", 500, h, 600, 78, 20, "CONTINUED VORN LIFE", 800, h + 47);
  r.y = h + 118;
}

void renderAdaptationComposedSection(lifeSVGRenderer& r, std::string_view title,
                                     const std::vector<std::string>& lines) {
  // The trimmed view points into the title, so nothing is copied, and the choice and the heading
  // use the same text.
  const std::string_view trimmed = base::trimSpace(title);
  switch (compositionOf(trimmed)) {
    case SectionComposition::Living:
      renderAdaptationLivingComposition(r, trimmed, lines);
      break;
    case SectionComposition::BoundedAutonomy:
      renderAdaptationBoundedAutonomyComposition(r, trimmed, lines);
      break;
    case SectionComposition::Stories:
      renderAdaptationStoriesComposition(r, trimmed, lines);
      break;
    case SectionComposition::Return:
      renderAdaptationReturnComposition(r, trimmed, lines);
      break;
    case SectionComposition::Fallback:
      // A section with an unrecognised title is still drawn, one band for each of its groups.
      r.axisSectionTitle(trimmed, "ADAPTATION");
      renderBands(r, lines);
      break;
  }
}

void renderAdaptationLivingComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "ADAPTATION · ORIENTATION");
  renderBands(r, lines);
}

void renderAdaptationBoundedAutonomyComposition(lifeSVGRenderer& r, std::string_view title,
                                                const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "ADAPTATION · GOVERNANCE");
  const double top = r.y;
  // Each fact stands under the column of its kind: the reflex safety checks under REFLEX SAFETY,
  // every operational switch under OPERATIONAL OVERRIDE. A fact wider than its column wraps, and
  // the column grows by a row for each line.
  std::vector<std::string> safety;
  std::vector<std::string> operational;
  // Rows are counted rather than facts, since a wrapped fact takes several. The count must equal
  // what the drawing function later returns, or text would run out of its frame.
  size_t safetyRows = 0;
  size_t operationalRows = 0;
  for (std::string& fact : governanceFacts(lines)) {
    const size_t rows = lifeSVGAdaptationGovernanceFactLines(fact);
    // The fact's rows and kind are both read before it is moved into a column; afterwards its text
    // can no longer be relied on.
    if (lifeSVGReadSafetyGate(fact).has_value()) {
      safetyRows += rows;
      safety.push_back(std::move(fact));
    } else {
      operationalRows += rows;
      operational.push_back(std::move(fact));
    }
  }
  // Both frames take the height of the fuller column. Four rows need 200 and so get the minimum of
  // 210, while five rows need 225.
  const double a = std::max(100 + 25 * static_cast<double>(std::max(safetyRows, operationalRows)), 210.0);
  const double c = top + 170;
  const double d = c + a + 58;
  // The surface comes first because SVG paints later elements over earlier ones. Its height ends
  // it 20 below the final node, whose bottom is at d + 156.
  r.rect("section-surface-purple", 158, top, 1284, d + 176 - top, 24);
  r.node("node node-reflex", 540, top + 42, 520, 68, 16, "REFLEX EVALUATION", 800, top + 83);
  r.line("path", 800, top + 110, 498, c);
  r.line("path", 800, top + 110, 1130, c);
  r.node("node node-reflex", 238, c, 520, a, 18, "REFLEX SAFETY", 498, c + 40);
  r.node("node node-warn", 870, c, 520, a, 18, "OPERATIONAL OVERRIDE", 1130, c + 40);
  governanceColumn(r, safety, 264, c + 78);
  governanceColumn(r, operational, 896, c + 78);
  r.line("path", 498, c + a, 800, d);
  r.line("path", 1130, c + a, 800, d);
  r.text("bounds whether / how response may act", "copy-hi", kCentred, 800, d + 25);
  r.line("spine", 800, d + 40, 800, d + 78);
  r.node("node node-authored", 520, d + 88, 560, 68, 16, "AUTHORIZED RESPONSE", 800, d + 130);
  r.y = d + 204;
}

namespace {

// A governance column is 520 wide and its facts start 26 in.
constexpr double kFactRoom = lifeSVGRoomFrom(26, 520);
// A fact's value is drawn bold at the size of copy, as no class of the style sheet is: it is
// measured as the node title, a size larger.
constexpr std::string_view kFactValueClass = "node-title";
// The largest size_t switches the character limit off, so measured width alone decides where a
// fact breaks.
constexpr size_t kAnyLength = static_cast<size_t>(-1);

// A fact as drawn: its label ("label:" before a highlighted value; empty when the fact is not
// one) and its lines, the value's when it has a label.
struct GovernanceFact {
  // This is a view into the fact that was passed in, so the fact must outlive the struct.
  std::string_view label;
  std::vector<std::string> lines;
};

GovernanceFact governanceFactLines(std::string_view fact) {
  // The first colon separates label and value, so "window: 10:30" has the value "10:30". A fact
  // that ends at its colon has no value to highlight and is handled as plain text.
  const size_t colon = fact.find(':');
  if (colon != std::string_view::npos && !base::trimSpace(fact.substr(colon + 1)).empty()) {
    const std::string_view label = base::trimSpace(fact.substr(0, colon));
    const std::string_view value = base::trimSpace(fact.substr(colon + 1));
    // The colon is measured here though the label is stored without it, because drawing adds it
    // back.
    const double labelWidth = lifeSVGTextWidth(std::string(label) + ":", "copy-hi");
    const std::string whole = " " + std::string(value);
    // A value that fits keeps its inner spacing and gains a leading space to part it from the
    // colon. Splitting into words is left to values that must wrap.
    if (labelWidth + lifeSVGTextWidth(whole, kFactValueClass) <= kFactRoom) return {label, {whole}};
    // The first line has just the room left beside the label; the following lines have the whole
    // column.
    return {label, lifeSVGFillLines(base::fields(value), {kFactValueClass, kAnyLength, kFactRoom - labelWidth, " "},
                                    {kFactValueClass, kAnyLength, kFactRoom, "  "})};
  }
  if (lifeSVGTextWidth(fact, "copy-hi") <= kFactRoom) return {{}, {std::string(fact)}};
  return {{},
          lifeSVGFillLines(base::fields(fact), {"copy-hi", kAnyLength, kFactRoom},
                           {"copy-hi", kAnyLength, kFactRoom, "  "})};
}

}  // namespace

size_t lifeSVGAdaptationGovernanceFactLines(std::string_view fact) {
  // A fact without any line still takes a row, as in the count the drawing function returns for an
  // unlabelled fact.
  return std::max<size_t>(governanceFactLines(fact).lines.size(), 1);
}

size_t renderAdaptationGovernanceFact(lifeSVGRenderer& r, std::string_view fact, double x, double y) {
  const GovernanceFact drawn = governanceFactLines(fact);
  if (drawn.label.empty()) {
    for (size_t k = 0; k < drawn.lines.size(); ++k) r.textPreserve(drawn.lines[k], "copy-hi", x, y + 25.0 * k);
    return std::max<size_t>(drawn.lines.size(), 1);
  }
  // The markup is written by hand because label and value need different styling within one text
  // element. The label goes on the first row alone, and wrapped rows repeat only the value's
  // styling. Both parts are escaped, since they are text placed inside markup.
  for (size_t k = 0; k < drawn.lines.size(); ++k) {
    r.out.append("<text x=\"");
    appendLifeSVGNumber(r.out, x);
    r.out.append("\" y=\"");
    appendLifeSVGNumber(r.out, y + 25.0 * k);
    r.out.append("\" class=\"copy-hi\" xml:space=\"preserve\">");
    if (k == 0) {
      r.out.append("<tspan>");
      appendLifeSVGEscaped(r.out, drawn.label);
      r.out.append(":</tspan>");
    }
    r.out.append("<tspan fill=\"#9ff5e8\" font-weight=\"800\">");
    appendLifeSVGEscaped(r.out, drawn.lines[k]);
    r.out.append("</tspan></text>\n");
  }
  return drawn.lines.size();
}

void renderAdaptationReturnComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "ADAPTATION · RETURN");
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  // The first and last groups are the ones that can become bands; between them stand the fixed
  // columns, which are not read from the text.
  if (!groups.empty() && groups.front().size() <= 6) {
    renderComposedNarrativeBand(r, groups.front(), "section-surface-green");
  }
  struct Column {
    std::string_view title;
    std::string_view colour;
    std::vector<std::string_view> steps;
  };
  const Column columns[] = {
      {"SCOPED RESPONSE",
       "node-reflex",
       {"CURRENT EXECUTION", "BOUNDED CORRECTION", "OUTCOME EVIDENCE", "CONTINUED EXECUTION"}},
      {"MOVEMENT RESPONSE",
       "node-move",
       {"CURRENT EXECUTION", "CANDIDATE EXECUTION", "READINESS", "CONTINUITY", "ACCEPTANCE", "OUTCOME EVIDENCE",
        "VERIFIED CONTINUATION / FAILURE", "ROLLBACK / HOLD", "CORRECTIVE RE-ENTRY", "CONTINUED VORN LIFE"}},
      {"DECAY RESPONSE",
       "node-decay",
       {"STABILITY ESTABLISHED", "DECAY", "RETIREMENT / UNCERTAINTY", "CONSERVATIVE HOLD", "PRESERVE STATE"}},
  };
  // The surfaces follow the longest column, never shorter than 650, so no step runs past its surface.
  size_t most = 0;
  for (const Column& column : columns) most = std::max(most, column.steps.size());
  // 128 is the offset of the first step, 62 the distance between steps, 46 a step's height and 24
  // the space below the last. The movement column's ten steps give 128 + 558 + 46 + 24 = 756,
  // which exceeds the minimum.
  const double height = std::max(650.0, 128 + 62 * static_cast<double>(most - 1) + 46 + 24);
  const double f = r.y;
  for (int i = 0; i < 3; ++i) {
    const Column& column = columns[i];
    // Each surface is a third of 1376 wide, with 24 between neighbours, so the three run from 88
    // to 1512 around the centre at 800. The literals with a decimal point keep the thirds from
    // being cut to whole numbers.
    const double x = 88 + i * 1448.0 / 3;
    const double v = x + 688.0 / 3;
    r.rect("section-surface-green", x, f, 1376.0 / 3, height, 20);
    r.node(lifeSVGNodeClass(column.colour), x + 24, f + 28, 1232.0 / 3, 62, 15, column.title, v, f + 67);
    for (size_t k = 0; k < column.steps.size(); ++k) {
      const std::string_view step = column.steps[k];
      const double w = f + 128 + 62 * static_cast<double>(k);
      std::string_view cls = "node node-good";
      // The step's own words choose its colour: "RETIREMENT / UNCERTAINTY" is decay, "ROLLBACK /
      // HOLD" is recovery, and steps with none of these words stay good.
      if (containsAny(step, {"DECAY", "RETIREMENT"})) {
        cls = "node node-decay";
      } else if (containsAny(step, {"FAILURE", "HOLD"})) {
        cls = "node node-recovery";
      }
      r.rect(cls, x + 42, w, 1124.0 / 3, 46, 12);
      r.text(step, "micro", kCentred, v, w + 29);
      // The connector fills the 16 between one step and the next, so the last step has none.
      if (k + 1 < column.steps.size()) r.line("spine", v, w + 46, v, w + 62);
    }
  }
  r.y = f + height + 30;
  // Requiring two groups keeps a lone group, already considered above as the first, from being
  // drawn twice.
  if (groups.size() >= 2 && lifeSVGLooksLikeNarrativeGroup(groups.back())) {
    renderComposedNarrativeBand(r, groups.back(), "section-surface-green");
  }
}

void renderAdaptationAuthorizedResponseComposition(lifeSVGRenderer& r) {
  const double top = r.y;
  r.node("node node-reflex", 550, top, 500, 68, 16, "AUTHORIZED RESPONSE", 800, top + 42);
  const double c = top + 126;
  struct Node {
    std::string_view title;
    std::string_view colour;
  };
  static constexpr Node responses[] = {
      {"SCOPED CORRECTION", "node-reflex"}, {"MOVEMENT", "node-move"}, {"DECAY", "node-decay"}};
  for (int i = 0; i < 3; ++i) {
    const double x = 262 + 368 * i;
    r.line("path", 800, top + 68, x + 170, c - 8);
    r.node(lifeSVGNodeClass(responses[i].colour), x, c, 340, 70, 16, responses[i].title, x + 170, c + 43);
  }
  // The nodes end 70 below c, which leaves 42 before the first class band or story.
  r.y = c + 112;
}

std::pair<std::string, bool> lifeSVGAdaptationResponseClass(std::string_view line) {
  // The whole trimmed line must be the class name, so a line such as "Response class: movement" is
  // not taken for a heading. The upper-case form is returned, giving the band one spelling
  // whatever the text used.
  std::string upper = base::toUpper(base::trimSpace(line));
  if (upper == "SCOPED CORRECTION" || upper == "MOVEMENT" || upper == "DECAY") return {std::move(upper), true};
  return {std::string(), false};
}

void renderAdaptationStoriesComposition(lifeSVGRenderer& r, std::string_view title,
                                        const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "ADAPTATION · CAUSAL RESPONSE");
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  // This indexes the first group not yet drawn; it moves on when the opening group is narrative
  // and has become a band.
  size_t next = 0;
  if (lifeSVGLooksLikeNarrativeGroup(groups.front())) {
    renderComposedNarrativeBand(r, groups.front(), "section-surface-purple");
    next = 1;
  }
  renderAdaptationAuthorizedResponseComposition(r);
  std::string current;
  for (; next < groups.size(); ++next) {
    // Cleaning is used to recognise a heading and to skip groups with no text. A story is parsed
    // from the raw group instead, because the parser needs the arrows that cleaning removes.
    const std::vector<std::string> cleaned = lifeSVGCleanGroup(groups[next]);
    if (cleaned.empty()) continue;
    auto [responseClass, isClass] = lifeSVGAdaptationResponseClass(cleaned.front());
    if (isClass) {
      const std::vector<std::string> rest(cleaned.begin() + 1, cleaned.end());
      renderAdaptationResponseClassBand(r, responseClass, base::join(rest, " "));
      // The class colours the stories that follow until another heading replaces it. It is moved
      // only after the band above has used it.
      current = std::move(responseClass);
    } else {
      renderAdaptationCausalStory(r, current, lifeSVGParseAdaptationStory(groups[next]));
    }
  }
}

void renderAdaptationResponseClassBand(lifeSVGRenderer& r, std::string_view responseClass, std::string_view detail) {
  const bool hasDetail = !base::trimSpace(detail).empty();
  // The extra 18 makes room for the second line of detail, whose baseline is 22 below the first.
  const double h = hasDetail ? 122 : 104;
  const double top = r.y;
  r.rect("axis-section-band", 140, top, 1320, h, 20);
  r.rect(lifeSVGNodeClass(classColour(responseClass)), 166, top + 20, 430, 62, 15);
  r.text(responseClass, "axis-major-label", kCentred, 381, top + 59);
  if (hasDetail) {
    // Two lines fill the band; a detail that wraps onto more ends its second with "…".
    constexpr double kRoom = lifeSVGRoomFrom(636, 1460);
    const std::vector<std::string> pieces =
        lifeSVGKeepLines(lifeSVGWrapAcceptedLine(detail, 76, "axis-detail-hi", kRoom), 2, "axis-detail-hi", kRoom);
    for (size_t k = 0; k < pieces.size(); ++k) {
      r.textPreserve(pieces[k], "axis-detail-hi", 636, top + 49 + 22 * static_cast<double>(k));
    }
  }
  r.y = top + h + 22;
}

void renderAdaptationCausalStory(lifeSVGRenderer& r, std::string_view responseClass,
                                 const lifeSVGAdaptationStory& story) {
  // The widths here must equal those passed to the facets below, or the measured wrapping would
  // differ from the drawn one. The tallest step sets the height of all four: four unwrapped lines
  // need 116 + 100 = 216, while two need 166 and get the minimum of 190.
  const double g = std::max({116 + lifeSVGAdaptationRailFacetLinesHeight(story.Evidence, 286),
                             116 + lifeSVGAdaptationRailFacetLinesHeight(story.Healthy, 262),
                             116 + lifeSVGAdaptationRailFacetLinesHeight(story.Departure, 286),
                             116 + lifeSVGAdaptationRailFacetLinesHeight(story.Response, 370), 190.0});
  // The facets start 112 below the top, leaving 30 under them. The further 88 holds the bounds
  // box, which starts 24 below the facets and is 62 high.
  const double h = 142 + g + (story.Bounded.empty() ? 0 : 88);
  const double top = r.y;
  const std::string_view colour = classColour(responseClass);
  r.rect("section-surface-purple", 158, top, 1284, h, 22);
  r.rect(lifeSVGNodeClass(colour), 184, top + 24, 500, 58, 14);
  // The title has a frame of fixed height, so a long one is shortened to a single line instead of
  // wrapped.
  r.text(lifeSVGShortenToWidth(story.Title, "axis-group-label", lifeSVGCentredRoom(500)), "axis-group-label", kCentred,
         434, top + 61);
  const double m = top + 112;
  renderAdaptationRailFacet(r, "EXECUTION EVIDENCE", story.Evidence, "node-evidence", 184, m, 286, g);
  renderAdaptationRailFacet(r, "HEALTHY EXPECTATION", story.Healthy, "node-good", 488, m, 262, g);
  renderAdaptationRailFacet(r, "MEANINGFUL DEPARTURE", story.Departure, "node-departure", 768, m, 286, g);
  renderAdaptationRailFacet(r, "AUTHORIZED RESPONSE", story.Response, colour, 1072, m, 370, g);
  // Each connector starts at the right edge of one facet and stops 6 short of the next, so these
  // positions follow the facets' x and width.
  r.line("spine", 470, m + 54, 482, m + 54);
  r.line("spine", 750, m + 54, 762, m + 54);
  r.line("spine", 1054, m + 54, 1066, m + 54);
  if (!story.Bounded.empty()) {
    const double b = m + g + 24;
    r.rect("node node-reflex", 184, b, 1232, 62, 14);
    r.text("BOUNDED RESPONSE", "micro", {}, 202, b + 25);
    // Two lines fill the box; bounds that wrap onto more end its second with "…".
    constexpr double kRoom = lifeSVGRoomFrom(348, 1416);
    const std::vector<std::string> pieces =
        lifeSVGKeepLines(lifeSVGWrapAcceptedLine(base::join(story.Bounded, " · "), 112, "axis-detail-hi", kRoom), 2,
                         "axis-detail-hi", kRoom);
    for (size_t k = 0; k < pieces.size(); ++k) {
      r.textPreserve(pieces[k], "axis-detail-hi", 348, b + 25 + 21 * static_cast<double>(k));
    }
  }
  r.y = top + h + 24;
}

void renderAdaptationRailFacet(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines,
                               std::string_view colourClass, double x, double y, double width, double height) {
  r.rect(lifeSVGNodeClass(colourClass), x, y, width, height, 16);
  r.text(title, "micro", {}, x + 18, y + 32);
  double e = y + 66;
  for (const std::string& line : lines) {
    // The check is made before a line, not before each of its pieces. A story's facets are tall
    // enough for all their lines, so this matters for a caller that passes a smaller height.
    if (e > y + height - 20) break;
    for (const std::string& piece : railFacetPieces(line, width)) {
      r.textPreserve(piece, "axis-detail", x + 18, e);
      e += 20;
    }
    e += 5;
  }
}

double lifeSVGAdaptationRailFacetLinesHeight(const std::vector<std::string>& lines, double width) {
  double height = 0;
  // The steps mirror the drawing loop: 20 for a piece and 5 after each line. Two lines that wrap
  // into two pieces and one piece measure 45 + 25 = 70.
  for (const std::string& line : lines) height += 20 * static_cast<double>(railFacetPieces(line, width).size()) + 5;
  return height;
}

// Walks the lines with a current step that decides where plain text goes. Take the title "Queue
// drift", the heading "EXECUTION EVIDENCE", "queue depth", an arrow, "depth above bound", "Queue
// drift" again and "add capacity". The depth becomes evidence, the arrow sends the bound to the
// departure, and the repeated title sends the last line to the response.
lifeSVGAdaptationStory lifeSVGParseAdaptationStory(const std::vector<std::string>& lines) {
  lifeSVGAdaptationStory story;
  enum class Mode { None, Evidence, Healthy, Departure, Response };
  Mode mode = Mode::None;
  bool titled = false;
  bool titleRepeated = false;
  // A line is kept once in its step: a rule fired by a named drift names the drift both as the
  // departure and as the condition on the arrow below it.
  auto keep = [](std::vector<std::string>& step, const std::string& line) {
    // The comparison is exact and the first occurrence keeps its place, so the order of the text
    // is preserved.
    if (std::find(step.begin(), step.end(), line) == step.end()) step.push_back(line);
  };
  for (const std::string& line : lines) {
    const std::string s = lifeSVGCleanAcceptedLine(line);
    if (s.empty()) {
      // The story runs evidence, healthy expectation, departure, response, each block below an
      // arrow: the block after the evidence or the expectation is the departure, whether or not
      // an expectation came between, and only a marker or the response's lines move on from it.
      if (base::contains(line, "▼") && (mode == Mode::None || mode == Mode::Evidence || mode == Mode::Healthy)) {
        mode = Mode::Departure;
      }
      continue;
    }
    // The first line with text is the title whatever it says, so it is taken before any heading is
    // looked for.
    if (!titled) {
      story.Title = s;
      titled = true;
      continue;
    }
    const std::string t = base::toLower(s);
    if (base::equalFold(s, "execution evidence")) {
      mode = Mode::Evidence;
    } else if (base::equalFold(s, "healthy expectation")) {
      mode = Mode::Healthy;
    } else if (containsAny(t, {"reflex safety", "operational override"})) {
      // Bounds are collected without changing the step, so the lines after them continue where the
      // text was.
      keep(story.Bounded, s);
    } else if (base::equalFold(s, story.Title)) {
      // The first repeat of the title opens the response. Later repeats are dropped without moving
      // the step, and no repeat is kept as a line.
      if (!titleRepeated) mode = Mode::Response;
      titleRepeated = true;
    } else if (base::startsWith(base::trimSpace(line), "│")) {
      // Text on the arrow into the response is the condition of the departure.
      keep(story.Departure, s);
    } else if (startsWithAny(t, {"response:", "acts on:", "target:", "response class:", "continuity:", "scope:",
                                 "reduction ", "fallback ", "prefer ", "preserve ", "checkpoint ", "drain ", "victim ",
                                 "remove ", "restore "})) {
      keep(story.Response, s);
      // Such a line opens the response even when the title was not repeated, so plain lines after
      // it are kept there too.
      mode = Mode::Response;
    } else if (mode == Mode::Evidence) {
      keep(story.Evidence, s);
    } else if (mode == Mode::Healthy) {
      keep(story.Healthy, s);
    } else if (mode == Mode::Response) {
      keep(story.Response, s);
    } else {
      // Text that comes before any heading also lands here, as does text after an arrow that
      // follows the evidence or the expectation.
      keep(story.Departure, s);
    }
  }
  return story;
}

}  // namespace vorn::presentation
