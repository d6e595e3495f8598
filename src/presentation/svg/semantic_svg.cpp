/*
 * Draws the semantic view from the accepted semantic text: a fixed map first, then one composition
 * per section, chosen by words in the section's title. The renderer is the state they share. A
 * drawer starts at the cursor `r.y` and moves it past what it drew, so the order of the calls is
 * the order on the page, and a drawer that returns early leaves no gap. A composition draws its
 * section title, splits the lines into groups, and turns those into statement cards, columns or
 * node cards. Text is wrapped before its card is drawn, because the number of lines sets the
 * height.
 */
#include "presentation/svg/semantic_svg.h"

#include <algorithm>

#include "base/text.h"
#include "presentation/semantic/semantic_text.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

constexpr std::string_view kCentred = kLifeSVGCentred;

using Groups = std::vector<std::vector<std::string>>;

// Both members view string literals, so the tables own no memory and remain valid for the whole
// run.
struct MapNode {
  std::string_view label;
  std::string_view colour;
};

// Entry i shares a row with entry i of `kRightMap`, so reordering one table changes the pairs.
// `renderSemanticNativeMap` reads six entries from each without looking at their length; a table
// of another size needs its loops and its final advance changed too.
constexpr MapNode kLeftMap[] = {
    {"AUTHORED WILL", "node-authored"},       {"OUTCOMES TO PRESERVE", "node-good"},
    {"VORN LIFE + STABLE IDENTITY", "node-move"}, {"EXECUTION AWARENESS", "node-evidence"},
    {"AUTONOMOUS RESPONSE", "node-reflex"},   {"REFLEX SAFETY", "node-reflex"},
};
constexpr MapNode kRightMap[] = {
    {"WORKLOAD LIFE", "node-authored"},     {"REALIZATION CONTRACT", "node-move"},
    {"NETWORK + POLICY CONTRACT", "node"},  {"SEMANTIC ENVELOPE", "node-authored"},
    {"OPERATIONAL BOUNDS", "node-warn"},    {"SAME AUTHORED EXECUTION", "node-good"},
};

// The signs are looked for in the line as written and the words in a lowered copy, so "p99 ≤
// 250ms" matches by its sign and "Checkpoint age" by its word. A word may stand anywhere in the
// line, even inside a longer one.
bool isOutcomeLine(std::string_view line) {
  if (base::contains(line, "≤") || base::contains(line, "≥") || base::contains(line, "%")) return true;
  const std::string lower = base::toLower(line);
  for (std::string_view key : {"continuity", "checkpoint", "roi", "cost/request"}) {
    if (base::contains(lower, key)) return true;
  }
  return false;
}

// The statement-carded opening of the authored will and the identity: one card per group and
// the closing plaque.
bool drawStatementGroups(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines,
                         std::string_view kicker, std::string_view surface) {
  // Drawn before the groups are examined, so a section without content still shows its title. The
  // false result then tells the caller to leave out its closing plaque.
  r.axisSectionTitle(base::trimSpace(title), kicker);
  const Groups groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return false;
  for (const auto& group : groups) renderSemanticStatement(r, group, surface);
  return true;
}

}  // namespace

void renderSemanticSVG(lifeSVGRenderer& r) {
  std::vector<lifeSVGAcceptedSection> sections;
  // `sections` is filled by this call. When it returns false the function stops here, so neither
  // the map nor a section is drawn.
  if (!acceptedAxisComposition(r, "SEMANTIC EXECUTION", &RenderSemanticText, &sections)) return;
  renderSemanticNativeMap(r);
  for (const lifeSVGAcceptedSection& section : sections) {
    // The native map has already been drawn for this section; composing its lines as well would
    // show the same summary twice.
    if (lifeSVGSectionEquals(section.Title, "SEMANTIC AT A GLANCE")) continue;
    r.renderSectionBridge();
    renderSemanticComposedSection(r, section.Title, section.Lines);
  }
}

void renderSemanticNativeMap(lifeSVGRenderer& r) {
  r.sectionTitle("SEMANTIC AT A GLANCE",
                 "Authored meaning remains the continuity anchor while execution, evidence, response, and realization "
                 "change underneath it.");
  // The top is kept because the cursor stays still until the end. Rows are 96 apart and 70 high,
  // so the last ends at t + 550, and the final advance of 600 leaves 50 below it.
  const double t = r.y;
  for (int i = 0; i < 6; ++i) {
    const double top = t + 96.0 * i;
    // The left nodes end at 376 + 392 = 768 and the right ones start at 832. The dashes drawn
    // later run from 768 to 822 and so stop 10 short of the right node.
    const struct {
      const MapNode& node;
      double x;
    } columns[] = {{kLeftMap[i], 376}, {kRightMap[i], 832}};
    for (const auto& column : columns) {
      r.rect(lifeSVGNodeClass(column.node.colour), column.x, top, 392, 70, 16);
      r.text(column.node.label, "node-title", kCentred, column.x + 196, top + 43);
      // The last row has nothing beneath it to join. The line covers 19 of the 26 units between
      // two nodes and stops 7 above the next.
      if (i < 5) r.line("spine", column.x + 196, top + 70, column.x + 196, top + 89);
    }
  }
  // The dashes joining the rows follow both columns in the document.
  for (int i = 0; i < 6; ++i) r.line("path-dash", 768, t + 96.0 * i + 35, 822, t + 96.0 * i + 35);
  r.y = t + 600;
}

// The tests run from top to bottom and the first match wins, so a title that holds two of these
// phrases gets the composition of the earlier one. A new phrase that overlaps an existing one has
// to be placed with that in mind.
void renderSemanticComposedSection(lifeSVGRenderer& r, std::string_view rawTitle,
                                   const std::vector<std::string>& lines) {
  const std::string_view title = base::trimSpace(rawTitle);
  auto has = [&](std::string_view key) { return lifeSVGSectionContains(title, key); };
  if (has("AUTHORED WILL")) return renderSemanticAuthoredWillComposition(r, title, lines);
  if (has("OUTCOMES TO PRESERVE")) return renderSemanticOutcomesComposition(r, title, lines);
  // "VORN LIFE" must be the whole title. As a contained phrase it would also claim longer titles
  // such as "CONTINUED VORN LIFE", which now go on to the later tests.
  if (has("VORN LIFECYCLE") || lifeSVGSectionEquals(title, "VORN LIFE")) {
    return renderSemanticVornLifeComposition(r, title, lines);
  }
  if (has("STABLE EXECUTION IDENTITY")) return renderSemanticIdentityComposition(r, title, lines);
  if (has("EXECUTION AWARENESS")) return renderSemanticAwarenessComposition(r, title, lines);
  if (has("AUTONOMOUS RESPONSE")) return renderSemanticResponseComposition(r, title, lines);
  if (has("REFLEX SAFETY")) return renderSemanticSafetyComposition(r, title, lines);
  if (has("WORKLOAD LIFE")) return renderSemanticWorkloadComposition(r, title, lines);
  if (has("REALIZATION CONTRACT")) return renderSemanticRealizationComposition(r, title, lines);
  if (has("NETWORK + POLICY CONTRACT")) return renderSemanticNetworkPolicyComposition(r, title, lines);
  // Policy, envelope and operational bounds share one layout. The call passes the kicker and the
  // colours, while the header and closing words are picked inside from the title.
  if (has("POLICY CONSTRAINT")) {
    return renderSemanticBoundedClosureComposition(r, title, lines, "SEMANTIC · POLICY", "section-surface-amber",
                                                   "node-warn");
  }
  if (has("SEMANTIC ENVELOPE")) {
    return renderSemanticBoundedClosureComposition(r, title, lines, "SEMANTIC · ENVELOPE", "section-surface-green",
                                                   "node-authored");
  }
  if (has("OPERATIONAL BOUNDS")) {
    return renderSemanticBoundedClosureComposition(r, title, lines, "SEMANTIC · OPERATIONS",
                                                   "section-surface-amber", "node-warn");
  }
  renderSemanticDisciplinedSection(r, title, lines);
}

// Lines that clean to nothing are skipped, and if none is left there is no card and the cursor
// does not move. Otherwise the lines are stacked 26 apart in a single card.
void renderSemanticStatement(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface) {
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    const std::string cleaned = lifeSVGCleanAcceptedLine(line);
    if (cleaned.empty()) continue;
    for (std::string& piece : lifeSVGWrapAcceptedLine(cleaned, 108, "axis-detail-hi", lifeSVGRoomFrom(178, 1474))) {
      wrapped.push_back(std::move(piece));
    }
  }
  if (wrapped.empty()) return;
  const double n = static_cast<double>(wrapped.size());
  // One line would need 80 and is raised to 92, so that the card does not look cramped around its
  // dot; two lines take 106.
  const double h = std::max(54 + 26 * n, 92.0);
  const double y = r.y;
  r.rect(surface, 126, y, 1348, h, 18);
  r.circle("dot", 156, y + 34, 5);
  for (size_t k = 0; k < wrapped.size(); ++k) r.textPreserve(wrapped[k], "axis-detail-hi", 178, y + 40 + 26.0 * k);
  r.y += h + 20;
}

// Groups are copied and keep their order within each list. Their order relative to the other list
// is lost, so a caller that draws the prose first moves it above cards it stood between. The lists
// are appended to, not cleared.
void lifeSVGSplitSemanticNarrative(const Groups& groups, Groups* prose, Groups* others) {
  for (const auto& group : groups) {
    if (group.empty()) continue;
    (lifeSVGLooksLikeNarrativeGroup(group) ? prose : others)->push_back(group);
  }
}

void renderSemanticAuthoredWillComposition(lifeSVGRenderer& r, std::string_view title,
                                           const std::vector<std::string>& lines) {
  if (!drawStatementGroups(r, title, lines, "SEMANTIC · AUTHORITY", "section-surface-green")) return;
  r.rect("frame-hi", 440, r.y, 720, 72, 18);
  r.text("AUTHORED MEANING REMAINS THE CONTINUITY ANCHOR", "node-title", kCentred, 800, r.y + 44);
  // The plaque is 72 high, which leaves 26 before whatever follows.
  r.y += 98;
}

// Works as the authored will does, with its own surface and plaque: the statements come first, and
// the plaque appears only if the section had a group.
void renderSemanticIdentityComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  if (!drawStatementGroups(r, title, lines, "SEMANTIC · IDENTITY", "section-surface-blue")) return;
  r.rect("node node-authored", 470, r.y, 660, 70, 18);
  r.text("IDENTITY STAYS ATTACHED THROUGH REALIZATION CHANGE", "node-title", kCentred, 800, r.y + 43);
  r.y += 96;
}

void renderSemanticOutcomesComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · PRESERVATION ENVELOPE");
  const Groups groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  std::vector<std::string> outcomes;
  // A single statement opens the section: the first narrative group that has text. Outcome lines
  // are still collected from later groups, and from the statement itself, so a line with "%" in
  // the statement appears there and again as a card.
  bool statementDrawn = false;
  for (const auto& group : groups) {
    const std::vector<std::string> cleaned = lifeSVGCleanGroup(group);
    for (const std::string& line : cleaned) {
      if (isOutcomeLine(line)) outcomes.push_back(line);
    }
    if (!cleaned.empty() && !statementDrawn && lifeSVGLooksLikeNarrativeGroup(group)) {
      renderSemanticStatement(r, group, "section-surface-green");
      statementDrawn = true;
    }
  }
  if (outcomes.empty()) return;
  // Rounds up to whole rows of three: seven outcomes give (7 + 2) / 3 = 3 rows and a height of 36
  // + 312 = 348.
  const size_t rows = (outcomes.size() + 2) / 3;
  const double height = 36 + 104.0 * rows;
  const double y = r.y;
  r.rect("section-surface-green", 124, y, 1352, height, 22);
  for (size_t j = 0; j < outcomes.size(); ++j) {
    // Cards fill from left to right and then downwards. Outcome 4, counted from 0, lands in column
    // 1 of row 1, at x = 598.67 and 122 below the panel's top.
    const double x = 142 + 456.6666666666667 * static_cast<double>(j % 3);
    const double t = y + 18 + 104.0 * static_cast<double>(j / 3);
    r.rect("node node-good", x, t, 426.6666666666667, 82, 15);
    // Three lines fill the card; an outcome that wraps onto more ends its third with "…".
    constexpr double kRoom = lifeSVGCentredRoom(426.6666666666667);
    const std::vector<std::string> wrapped = lifeSVGKeepLines(
        lifeSVGWrapAcceptedLine(outcomes[j], 38, "axis-group-label", kRoom), 3, "axis-group-label", kRoom);
    for (size_t k = 0; k < wrapped.size(); ++k) {
      r.text(wrapped[k], "axis-group-label", kCentred, x + 213.33333333333334, t + 32 + 20.0 * k);
    }
  }
  r.y += height + 22;
}

void renderSemanticWorkloadComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · WORKLOAD EXECUTION");
  const Groups groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  struct Card {
    std::string title;
    std::vector<std::string> details;
  };
  std::vector<Card> cards;
  // Counts the title and the wrapped details of the fullest card, so that cards side by side can
  // share one height.
  size_t largest = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::vector<std::string> cleaned = lifeSVGCleanGroup(groups[i]);
    if (cleaned.empty()) continue;
    const bool prose = lifeSVGLooksLikeNarrativeGroup(groups[i]);
    // A narrative group becomes a full-width statement if it opens the section or if its first
    // line is over 52 bytes. A later one with a shorter first line is taken as a card, that line
    // being its title.
    if (prose && (i == 0 || cleaned.front().size() > 52)) {
      renderSemanticStatement(r, groups[i], "section-surface-blue");
      continue;
    }
    Card card{cleaned.front(), {}};
    for (size_t k = 1; k < cleaned.size(); ++k) {
      // The room is measured within the card: details start 46 from its left edge and the card is
      // 460 wide. The same 46 is added to x when they are drawn, so the two have to change
      // together.
      for (std::string& piece : lifeSVGWrapAcceptedLine(cleaned[k], 42, "axis-detail", lifeSVGRoomFrom(46, 460))) {
        card.details.push_back(std::move(piece));
      }
    }
    largest = std::max(largest, 1 + card.details.size());
    cards.push_back(std::move(card));
  }
  if (cards.empty()) return;
  // Six details need 130 + 150 = 280 and are raised to the minimum of 290; seven take 305.
  const double height = std::max(130 + 25.0 * static_cast<double>(largest - 1), 290.0);
  // Read after the loop because statements drawn there have moved the cursor. The row of cards
  // therefore stands below them, even when a statement came later in the text.
  const double y = r.y;
  for (size_t k = 0; k < cards.size() && k < 3; ++k) {
    const double x = 88 + 482.0 * k;
    r.rect("section-surface-blue", x, y, 460, height, 20);
    r.rect("node node-authored", x + 22, y + 22, 416, 58, 14);
    r.text(lifeSVGShortenToWidth(cards[k].title, "axis-major-label", lifeSVGCentredRoom(416)), "axis-major-label",
           kCentred, x + 230, y + 59);
    for (size_t d = 0; d < cards[k].details.size(); ++d) {
      const double e = y + 112 + 25.0 * d;
      r.circle("dot", x + 30, e - 5, 3.5);
      r.textPreserve(cards[k].details[d], "axis-detail", x + 46, e);
    }
  }
  r.y += height + 26;
}

void renderSemanticBoundedClosureComposition(lifeSVGRenderer& r, std::string_view title,
                                             const std::vector<std::string>& lines, std::string_view kicker,
                                             std::string_view surface, std::string_view nodeColour) {
  const std::string_view trimmed = base::trimSpace(title);
  r.axisSectionTitle(trimmed, kicker);
  const Groups groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  Groups prose;
  Groups others;
  lifeSVGSplitSemanticNarrative(groups, &prose, &others);
  // Prose is drawn ahead of the check below, so a section of prose alone shows its statements
  // without the header node and plaque.
  for (const auto& group : prose) renderSemanticStatement(r, group, surface);
  // A group of connector lines alone cleans to nothing: it keeps its card slot below, but on its
  // own it would leave a header and plaque around no cards.
  if (std::none_of(others.begin(), others.end(),
                   [](const std::vector<std::string>& group) { return !lifeSVGCleanGroup(group).empty(); })) {
    return;
  }

  // Policy is tested first, so a title that also speaks of operations gets the policy wording. The
  // envelope changes the header alone and keeps the default closing words, as does a title that
  // matches none.
  const std::string upper = base::toUpper(trimmed);
  std::string_view header = "ONE SEMANTIC BOUNDARY";
  std::string_view closing = "SAME AUTHORED EXECUTION";
  if (base::contains(upper, "POLICY")) {
    header = "POLICY-BOUNDED EXECUTION";
    closing = "PERMITTED CHANGE · SAME EXECUTION MEANING";
  } else if (base::contains(upper, "OPERATIONAL")) {
    header = "CURRENT OPERATIONAL AUTHORITY";
    closing = "BOUNDS ACTION · DOES NOT REWRITE MEANING";
  } else if (base::contains(upper, "SEMANTIC ENVELOPE")) {
    header = "THIS IS WHAT THE VORN MUST CONTINUE TO MEAN";
  }

  const double f = r.y;
  r.rect(lifeSVGNodeClass(nodeColour), 450, f, 700, 74, 18);
  r.text(header, "node-title", kCentred, 800, f + 45);
  // Leaves 130 − 74 = 56 under the header node for the lines that lead to the first row of cards.
  double g = f + 130;
  double rowHeight = 0;
  bool rowDrawn = false;
  for (size_t i = 0; i < others.size(); ++i) {
    // The columns start at 164 and 811, each 625 wide with 22 between them, so the pair is centred
    // on 800 like the header and the plaque. The slot follows the group's index, so a group
    // without text leaves its place blank and does not shift its neighbours.
    const double x = 164 + 647.0 * static_cast<double>(i % 2);
    // The card's first line is its heading, drawn larger than the lines under it.
    std::vector<std::string> wrapped;
    for (const std::string& line : lifeSVGCleanGroup(others[i])) {
      // Heading type is used until something has been wrapped, which makes the first non-empty
      // line the heading. If that line itself wraps, its further pieces are measured in the detail
      // type, since they are drawn in it below.
      const std::string_view cls = wrapped.empty() ? "axis-group-label" : "axis-detail";
      for (std::string& piece : lifeSVGWrapAcceptedLine(line, 48, cls, lifeSVGRoomFrom(22, 625), "axis-detail")) {
        wrapped.push_back(std::move(piece));
      }
    }
    if (!wrapped.empty()) {
      // Up to three lines fit the minimum of 142, as 98 + 44 = 142; a fourth makes it 164.
      const double m = std::max(98 + 22.0 * static_cast<double>(wrapped.size() - 1), 142.0);
      r.line("path", 800, f + 74, x + 312.5, g - 8);
      r.rect(surface, x, g, 625, m, 18);
      r.text(wrapped.front(), "axis-group-label", "", x + 22, g + 34);
      for (size_t k = 1; k < wrapped.size(); ++k) {
        r.textPreserve(wrapped[k], "axis-detail", x + 22, g + 68 + 22.0 * static_cast<double>(k - 1));
      }
      rowHeight = std::max(rowHeight, m);
      rowDrawn = true;
    }
    // A row ends after its right-hand card or after the last group. It advances by the taller
    // card, so heights of 142 and 164 move it by 164 + 24 = 188. A row in which neither group had
    // text takes no space.
    if (i % 2 == 1 || i + 1 == others.size()) {
      if (rowDrawn) g += rowHeight + 24;
      rowHeight = 0;
      rowDrawn = false;
    }
  }
  r.rect("frame-hi", 440, g, 720, 72, 18);
  r.text(closing, "node-title", kCentred, 800, g + 44);
  r.y = g + 98;
}

void renderSemanticDisciplinedSection(lifeSVGRenderer& r, std::string_view title,
                                      const std::vector<std::string>& lines) {
  const std::string_view trimmed = base::trimSpace(title);
  r.axisSectionTitle(trimmed, "SEMANTIC");
  const Groups groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  auto any = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
      if (lifeSVGSectionContains(trimmed, key)) return true;
    }
    return false;
  };
  // The tests are ordered, and the first that matches decides: "REFLEX SIGNALS" becomes blue
  // because "SIGNALS" is tried before "REFLEX". Titles with none of the words keep the plain
  // surface.
  std::string_view surface = "section-surface";
  if (any({"AUTHORED", "OUTCOMES", "SEMANTIC ENVELOPE"})) {
    surface = "section-surface-green";
  } else if (any({"AWARENESS", "SIGNALS", "MEASURED"})) {
    surface = "section-surface-blue";
  } else if (any({"AUTONOMOUS RESPONSE", "REFLEX"})) {
    surface = "section-surface-purple";
  } else if (any({"OPERATIONAL"})) {
    surface = "section-surface-amber";
  }
  size_t first = 0;
  // A narrative opening becomes a band and is then skipped by the loop. Later groups go to
  // `renderSemanticFacetGroup`, which decides for itself between a band and a card.
  if (lifeSVGLooksLikeNarrativeGroup(groups.front())) {
    renderComposedNarrativeBand(r, groups.front(), surface);
    first = 1;
  }
  for (size_t i = first; i < groups.size(); ++i) renderSemanticFacetGroup(r, groups[i], surface);
}

void renderSemanticFacetGroup(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface) {
  const std::vector<std::string> cleaned = lifeSVGCleanGroup(lines);
  if (cleaned.empty()) return;
  // A lone sentence has no details to put under a heading, so it is drawn as a band. A lone line
  // that does not read as narrative still gets a card, with just its heading node.
  if (cleaned.size() == 1 && lifeSVGLooksLikeNarrativeGroup(lines)) {
    renderComposedNarrativeBand(r, lines, surface);
    return;
  }
  std::vector<std::string> details;
  for (size_t k = 1; k < cleaned.size(); ++k) {
    for (std::string& piece : lifeSVGWrapAcceptedLine(cleaned[k], 86, "axis-body", lifeSVGRoomFrom(184, 1470))) {
      details.push_back(std::move(piece));
    }
  }
  // One detail would need 143 and is raised to 150; two take 170.
  const double height = std::max(116 + 27.0 * static_cast<double>(details.size()), 150.0);
  const double y = r.y;
  r.rect(surface, 130, y, 1340, height, 20);
  // The node's colour comes from the group's own first line and the card's surface from the
  // section, so facets within one section can differ.
  r.rect(lifeSVGNodeClass(lifeSVGClassForAcceptedSection(cleaned.front())), 152, y + 24, 420, 58, 14);
  r.text(lifeSVGShortenToWidth(cleaned.front(), "node-title", lifeSVGCentredRoom(420)), "node-title", kCentred, 362,
         y + 61);
  for (size_t d = 0; d < details.size(); ++d) {
    const double e = y + 112 + 27.0 * d;
    r.circle("dot", 164, e - 6, 4);
    r.textPreserve(details[d], "axis-body", 184, e);
  }
  r.y += height + 22;
}

// The rows are tried in order against the upper-cased title, and a word counts even within a
// longer one, as "BOUND" does in "BOUNDARY". "EVIDENCE OF DRIFT" gives node-evidence because that
// row comes before the one with "DRIFT". The result views a string literal, so it outlives the
// local table.
std::string_view lifeSVGClassForAcceptedSection(std::string_view title) {
  struct Row {
    std::initializer_list<std::string_view> words;
    std::string_view cls;
  };
  const Row kRows[] = {
      {{"AUTHORED", "OUTCOMES", "CONTINUED VORN LIFE", "SEMANTIC ENVELOPE"}, "node-authored"},
      {{"EVIDENCE", "AWARENESS", "SIGNAL"}, "node-evidence"},
      {{"DEPARTURE", "DRIFT"}, "node-departure"},
      {{"REFLEX", "AUTONOMOUS RESPONSE"}, "node-reflex"},
      {{"RECOVERY", "FAILURE", "ROLLBACK", "HOLD"}, "node-recovery"},
      {{"DECAY", "RETIRE"}, "node-decay"},
      {{"OPERATIONAL", "BOUND"}, "node-warn"},
      {{"MOVEMENT", "REALIZATION", "LIFECYCLE"}, "node-move"},
      {{"HEALTHY", "READINESS", "ACCEPTANCE"}, "node-good"},
  };
  const std::string upper = base::toUpper(base::trimSpace(title));
  for (const Row& row : kRows) {
    for (std::string_view word : row.words) {
      if (base::contains(upper, word)) return row.cls;
    }
  }
  return "node";
}

}  // namespace vorn::presentation
