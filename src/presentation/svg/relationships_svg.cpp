/*
 * Draws the relationships part of an SVG by reading accepted text back into structure: section
 * titles, groups of lines, and relation rows made of a relation and its target. The entry point
 * fetches the sections, draws a fixed map, then sends the remaining sections by title to an
 * awareness, response, living execution or generic drawing. The drawings share the renderer's
 * vertical cursor `r.y`: a block takes it as its top edge and moves it down by its own height plus
 * a gap, so the order of calls is the order on the page. Heights come from wrapping the text
 * before the background is written, so measuring and drawing have to use the same text classes and
 * widths.
 */
#include "presentation/svg/relationships_svg.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "base/text.h"
#include "presentation/relationships/relationships_text.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

constexpr std::string_view kCentred = kLifeSVGCentred;

bool isBlank(std::string_view text) { return base::trimSpace(text).empty(); }

// The wrapped pieces of a text, or the text itself when wrapping gives none.
std::vector<std::string> wrappedOrWhole(std::string_view text, int width, std::string_view cls, double room) {
  std::vector<std::string> pieces = lifeSVGWrapAcceptedLine(text, width, cls, room);
  if (pieces.empty()) pieces.emplace_back(text);
  return pieces;
}

// A response card is 649 wide: a relation's target starts 252 in, any other line 50 in.
constexpr double kResponseTargetRoom = lifeSVGRoomFrom(252, 649);
constexpr double kResponseLineRoom = lifeSVGRoomFrom(50, 649);

// Serves the sections that have no drawing of their own. The choice is made group by group, so one
// section can mix relation cards with narrative bands, in the order of the text.
void renderGenericComposition(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines) {
  r.axisSectionTitle(title, "RELATIONSHIPS");
  for (const std::vector<std::string>& group : lifeSVGAcceptedGroups(lines)) {
    if (lifeSVGLooksLikeRelationshipGroup(group)) {
      renderRelationshipVisualGroupStyled(r, group, "section-surface-blue", "node-authored");
    } else {
      renderComposedNarrativeBand(r, group, "section-surface-blue");
    }
  }
}

// An awareness row after measuring: the name is already shortened and the details already wrapped,
// so drawing needs no further text layout. The default height of 92 holds a row with no detail
// line or one.
struct renderedRow {
  std::string name;
  std::string relation;
  std::vector<std::string> detailLines;
  bool hasRelation = false;
  double height = 92;
};

// Needs a row with at least one line, since it reads the front unchecked; the family drawing
// filters empty rows out first. The second line decides the form: a relation gives a pill followed
// by targets, anything else gives plain details nearer the name.
renderedRow measureAwarenessRow(const std::vector<std::string>& row) {
  renderedRow out;
  // 390 is the width of the name box that renderRelationshipAwarenessFamily draws, so both have to
  // change together.
  out.name = lifeSVGShortenToWidth(row.front(), "axis-group-label", lifeSVGCentredRoom(390));
  if (row.size() == 1) return out;
  const lifeSVGRelationParts second = lifeSVGRelationshipParts(row[1]);
  if (second.IsRelation) {
    out.hasRelation = true;
    out.relation = second.Relation;
    std::vector<std::string> details = {second.Target};
    for (size_t i = 2; i < row.size(); ++i) {
      const std::string_view line = base::trimSpace(row[i]);
      if (line.empty()) continue;
      const lifeSVGRelationParts parts = lifeSVGRelationshipParts(line);
      // The pill shows the relation once, so a later line with the same relation adds just its
      // target, while a line with another relation stays whole. "depends on A", "depends on B",
      // "prefers C" become the pill "depends on" and the details "A · B · prefers C".
      if (parts.IsRelation && base::equalFold(base::trimSpace(parts.Relation), out.relation)) {
        details.push_back(parts.Target);
      } else {
        details.emplace_back(line);
      }
    }
    // 862 is where the details start to the right of the pill, and 1458 is the right edge of the
    // surface (142 + 1316). The form without a pill starts at 614 and therefore has more room.
    out.detailLines =
        lifeSVGWrapAcceptedLine(base::join(details, " · "), 62, "axis-detail-hi", lifeSVGRoomFrom(862, 1458));
  } else {
    const std::vector<std::string> rest(row.begin() + 1, row.end());
    out.detailLines =
        lifeSVGWrapAcceptedLine(base::join(rest, " · "), 72, "axis-detail-hi", lifeSVGRoomFrom(614, 1458));
  }
  // The first detail line fits the base height and each further one adds the 22 units of line
  // spacing used in drawing: three lines give 92 + 44 = 136.
  if (out.detailLines.size() > 1) out.height = 92 + 22 * static_cast<double>(out.detailLines.size() - 1);
  return out;
}

// Rows gathered under one family title. The title can stay blank while rows are being collected;
// closing the family then fills in a default.
struct awarenessFamily {
  std::string title;
  std::vector<std::vector<std::string>> rows;
};

// How many wrapped lines a response card's item takes.
size_t responseItemLines(std::string_view line) {
  // Wraps with the same widths, classes and rooms as renderResponseCard. If the two differed, the
  // card height computed from this count would no longer fit the lines drawn.
  const lifeSVGRelationParts parts = lifeSVGRelationshipParts(line);
  const size_t count = parts.IsRelation
                           ? lifeSVGWrapAcceptedLine(parts.Target, 44, "axis-detail-hi", kResponseTargetRoom).size()
                           : lifeSVGWrapAcceptedLine(line, 58, "axis-detail", kResponseLineRoom).size();
  // An item whose text wraps to nothing still takes one line, because wrappedOrWhole then draws
  // the text itself as a single piece.
  return std::max<size_t>(count, 1);
}

// Draws one card at left edge `c`. The height comes from the caller because two cards side by side
// share it, and `card` must hold at least its heading line.
void renderResponseCard(lifeSVGRenderer& r, const std::vector<std::string>& card, double c, double top, double h) {
  r.rect("section-surface-purple", c, top, 649, h, 20);
  r.rect("node node-reflex", c + 22, top + 22, 605, 54, 14);
  r.text(lifeSVGShortenToWidth(card.front(), "axis-group-label", lifeSVGCentredRoom(605)), "axis-group-label", kCentred,
         c + 324.5, top + 56);
  // The baseline of the current item; pills, dots and text are placed relative to it.
  double d = top + 108;
  for (size_t i = 1; i < card.size(); ++i) {
    const lifeSVGRelationParts parts = lifeSVGRelationshipParts(card[i]);
    size_t k = 0;
    if (parts.IsRelation) {
      r.rect("relationship-pill", c + 26, d - 20, 180, 40, 11);
      r.text(lifeSVGShortenToWidth(base::toUpper(parts.Relation), "micro", lifeSVGCentredRoom(180)), "micro", kCentred,
             c + 116, d + 5);
      r.line("spine", c + 206, d, c + 234, d);
      const std::vector<std::string> pieces = wrappedOrWhole(parts.Target, 44, "axis-detail-hi", kResponseTargetRoom);
      for (size_t j = 0; j < pieces.size(); ++j) {
        r.textPreserve(pieces[j], "axis-detail-hi", c + 252, d + 5 + 20 * static_cast<double>(j));
      }
      k = pieces.size();
    } else {
      r.circle("dot", c + 34, d - 4, 3.5);
      const std::vector<std::string> pieces = wrappedOrWhole(card[i], 58, "axis-detail", kResponseLineRoom);
      for (size_t j = 0; j < pieces.size(); ++j) {
        r.textPreserve(pieces[j], "axis-detail", c + 50, d + 20 * static_cast<double>(j));
      }
      k = pieces.size();
    }
    // An item takes 29 units for its first line and 20 for each further one, so three lines take
    // 69. The caller reserves 29 per line, here 87, so the items stay within the height it passes.
    d += 29 + 20 * (static_cast<double>(std::max<size_t>(k, 1)) - 1);
  }
}

// Names the two living sections whose lines are parsed into subjects with relation rows; the other
// living sections keep their lines as narrative.
bool isWorkloadOrRealization(std::string_view title) {
  const std::string upper = base::toUpper(base::trimSpace(title));
  return upper == "WORKLOAD RELATIONSHIPS" || upper == "REALIZATION RELATIONSHIPS";
}

}  // namespace

void renderRelationshipsSVG(lifeSVGRenderer& r) {
  std::vector<lifeSVGAcceptedSection> sections;
  // Fills `sections` from the accepted text; on a false return nothing further is drawn here.
  if (!acceptedAxisComposition(r, "RELATIONSHIPS", &RenderRelationshipsText, &sections)) return;
  renderRelationshipsNativeMap(r);
  for (const lifeSVGAcceptedSection& section : sections) {
    if (lifeSVGSectionEquals(section.Title, "RELATIONSHIPS AT A GLANCE")) {
      renderRelationshipsLivingVornFromAtGlance(r, section.Title, section.Lines);
      // The first matching section is the one searched for the living execution, even if that
      // section turns out not to contain it.
      break;
    }
  }
  for (const lifeSVGAcceptedSection& section : sections) {
    // The map drawn above stands for this section, so its lines are not drawn a second time as a
    // composed section.
    if (lifeSVGSectionEquals(section.Title, "RELATIONSHIPS AT A GLANCE")) continue;
    r.renderSectionBridge();
    renderRelationshipsComposedSection(r, section.Title, section.Lines);
  }
}

// Draws a hub with six satellites from fixed labels; nothing here depends on the accepted
// sections.
void renderRelationshipsNativeMap(lifeSVGRenderer& r) {
  r.sectionTitle("RELATIONSHIPS AT A GLANCE",
                 "The Vorn is one connected execution composition: workload, protection, realization, awareness, "
                 "response, continuity, and proof remain related through change.");
  // Read after the title call, so the map hangs from wherever the cursor stands then. The hub
  // frame is 94 high and starts at hub - 47, which puts its centre at (800, hub).
  const double t = r.y;
  const double hub = t + 250;
  r.rect("frame-hi", 620, hub - 47, 360, 94, 22);
  r.text("VORN LIFE", "node-title", kCentred, 800, hub - 5);
  r.text("one authored execution", "copy-hi", kCentred, 800, hub + 27);
  struct Satellite {
    double x;
    double dy;
    std::string_view title;
    std::string_view cls;
  };
  static constexpr Satellite satellites[] = {
      {88, 0, "WORKLOAD EXECUTION", "node node-authored"},
      {1162, 0, "PROTECTION + REALIZATION", "node node-move"},
      {88, 190, "EXECUTION AWARENESS", "node node-evidence"},
      {1162, 190, "AUTONOMOUS RESPONSE", "node node-reflex"},
      {88, 380, "CONTINUITY + LIFE", "node node-good"},
      {1162, 380, "EXECUTION PROOF", "node node"},
  };
  for (const Satellite& s : satellites) {
    const double top = t + s.dy;
    r.rect(s.cls, s.x, top, 350, 82, 18);
    r.text(s.title, "node-title", kCentred, s.x + 175, top + 49);
    // Connects the middle of the satellite box (175 and 41 are half of 350 and 82) to the hub's
    // centre.
    r.line("path", s.x + 175, top + 41, 800, hub);
  }
  // The lowest boxes end at 380 + 82 = 462, so 500 leaves 38 units before whatever follows.
  r.y = t + 500;
}

// Picks the drawing by a phrase contained in the title, not by the whole title. The tests run in
// order and the first match wins, so a title holding two of the phrases takes the earlier branch.
void renderRelationshipsComposedSection(lifeSVGRenderer& r, std::string_view title,
                                        const std::vector<std::string>& lines) {
  const std::string_view trimmed = base::trimSpace(title);
  if (lifeSVGSectionContains(trimmed, "EXECUTION AWARENESS RELATIONSHIPS")) {
    renderRelationshipsAwarenessComposition(r, trimmed, lines);
  } else if (lifeSVGSectionContains(trimmed, "AUTONOMOUS RESPONSE RELATIONSHIPS")) {
    renderRelationshipsResponseComposition(r, trimmed, lines);
  } else if (lifeSVGSectionContains(trimmed, "LIVING VORN EXECUTION")) {
    renderRelationshipsLivingVornExecution(r, trimmed, lines);
  } else {
    renderGenericComposition(r, trimmed, lines);
  }
}

// Accepts a group whose first line reads as a name, at most seven words with no closing full stop
// or colon, and which has a later line with both a relation and a target. A bare key such as
// "prefers:" does not count, since its target is empty.
bool lifeSVGLooksLikeRelationshipGroup(const std::vector<std::string>& group) {
  if (group.size() < 2) return false;
  const std::string first = lifeSVGCleanAcceptedLine(group.front());
  if (first.empty() || base::endsWith(first, ".") || base::endsWith(first, ":") || base::fields(first).size() > 7) {
    return false;
  }
  for (size_t i = 1; i < group.size(); ++i) {
    const lifeSVGRelationParts parts = lifeSVGRelationshipParts(lifeSVGCleanAcceptedLine(group[i]));
    if (parts.IsRelation && !parts.Target.empty()) return true;
  }
  return false;
}

// Draws a group as one card: the first cleaned line is the heading, and later lines that are
// relations with a target become rows. If no line qualifies, the whole group goes to the narrative
// band instead, which receives the uncleaned lines.
void renderRelationshipVisualGroupStyled(lifeSVGRenderer& r, const std::vector<std::string>& group,
                                         std::string_view surfaceClass, std::string_view colourClass) {
  if (group.empty()) return;
  const std::vector<std::string> cleaned = lifeSVGCleanGroup(group);
  if (cleaned.empty()) return;
  std::vector<lifeSVGRelationParts> rows;
  for (size_t i = 1; i < cleaned.size(); ++i) {
    lifeSVGRelationParts parts = lifeSVGRelationshipParts(cleaned[i]);
    if (parts.IsRelation && !parts.Target.empty()) rows.push_back(std::move(parts));
  }
  if (rows.empty()) {
    renderComposedNarrativeBand(r, group, surfaceClass);
    return;
  }
  const double top = r.y;
  // The heading area plus 72 per row: two rows give 254. Rows start 102 below the top, so they end
  // at 246 and leave 8 units under the last one.
  const double h = 110 + 72 * static_cast<double>(rows.size());
  r.rect(surfaceClass, 142, top, 1316, h, 20);
  r.rect(lifeSVGNodeClass(colourClass), 166, top + 22, 390, 56, 14);
  r.text(lifeSVGShortenToWidth(cleaned.front(), "axis-group-label", lifeSVGCentredRoom(390)), "axis-group-label",
         kCentred, 361, top + 58);
  // A row holds two lines of its target; one that wraps onto more ends its second with "…".
  constexpr double kTargetRoom = lifeSVGRoomFrom(832, 1458);
  for (size_t k = 0; k < rows.size(); ++k) {
    const double b = top + 102 + 72 * static_cast<double>(k);
    // Written before the pill and the target text because SVG paints in document order: the rule
    // crosses the row at their height and has to lie beneath them.
    r.line("axis-soft-rule", 180, b + 34, 1420, b + 34);
    r.rect("relationship-pill", 572, b + 8, 220, 46, 12);
    r.text(lifeSVGShortenToWidth(base::toUpper(rows[k].Relation), "micro", lifeSVGCentredRoom(220)), "micro", kCentred,
           682, b + 37);
    const std::vector<std::string> pieces = lifeSVGKeepLines(
        lifeSVGWrapAcceptedLine(rows[k].Target, 58, "axis-detail-hi", kTargetRoom), 2, "axis-detail-hi", kTargetRoom);
    for (size_t j = 0; j < pieces.size(); ++j) {
      r.textPreserve(pieces[j], "axis-detail-hi", 832, b + 27 + 21 * static_cast<double>(j));
    }
    r.line("spine", 792, b + 31, 820, b + 31);
  }
  r.y += h + 22;
}

// Reads a line as a relation and its target, trying a leading phrase, then a key with a colon,
// then an arrow. The first two return the relation in the table's lower-case wording, while an
// arrow keeps the text's own. A line that fits none gives an empty result, which callers see
// through `IsRelation`.
lifeSVGRelationParts lifeSVGRelationshipParts(std::string_view line) {
  const std::string_view s = base::trimSpace(line);
  if (s.empty()) return {};
  // Matching uses the lowered copy while the target is cut from `s`, so the target keeps its
  // capitals. This relies on lowering leaving the matched prefix at the same number of bytes.
  const std::string l = base::toLower(s);
  // The first match wins, so a longer phrase must stand before a shorter one that begins it. With
  // "preserves " first, "preserves lineage through X" would give the relation "preserves" and the
  // target "lineage through X". The trailing space marks the word's end and is cut from the
  // returned relation.
  static constexpr std::string_view leading[] = {
      "participates in ", "prefers ",         "accepts ",         "binds to ",
      "depends on ",      "is constrained by ", "is isolated from ", "preserves lineage through ",
      "preserves ",       "is protected by ", "is derived from ", "derived from ",
      "is triggered by ", "triggered by ",    "closes with ",     "bounded by ",
      "protects ",
  };
  for (std::string_view phrase : leading) {
    if (base::startsWith(l, phrase)) {
      return {std::string(phrase.substr(0, phrase.size() - 1)), std::string(base::trimSpace(s.substr(phrase.size()))),
              true};
    }
  }
  struct KeyForm {
    std::string_view key;
    std::string_view relation;
  };
  // Maps the label form to a relation wording: "Constrained by: budget" gives "is constrained by"
  // and "budget". The target can be empty when nothing follows the colon, which is why callers
  // that need one test for it as well.
  static constexpr KeyForm keys[] = {
      {"participates in:", "participates in"}, {"binding:", "binds to"},
      {"prefers:", "prefers"},                 {"accepts:", "accepts"},
      {"depends on:", "depends on"},           {"constrained by:", "is constrained by"},
      {"isolated from:", "is isolated from"},  {"protected by:", "is protected by"},
      {"preserves:", "preserves"},             {"derived from:", "is derived from"},
      {"triggered by:", "is triggered by"},    {"closes with:", "closes with"},
      {"bounded by:", "bounded by"},
  };
  for (const KeyForm& form : keys) {
    if (base::startsWith(l, form.key)) {
      return {std::string(form.relation), std::string(base::trimSpace(s.substr(form.key.size()))), true};
    }
  }
  const size_t arrow = s.find("→");
  if (arrow != std::string_view::npos) {
    const std::string_view relation = base::trimSpace(s.substr(0, arrow));
    // Skips the arrow by its encoded size, since it takes several bytes in UTF-8. The first arrow
    // splits the line, so "A → B → C" gives the relation "A" and the target "B → C"; both sides
    // must hold text.
    const std::string_view target = base::trimSpace(s.substr(arrow + std::string_view("→").size()));
    if (!relation.empty() && !target.empty()) return {std::string(relation), std::string(target), true};
  }
  return {};
}

// Splits the lines at the first one that starts with the closing phrase, whatever its case. Body
// lines are passed on unchanged, blank ones included, so that they can still be grouped
// afterwards; the closing is cleaned and joined into one paragraph.
std::pair<std::vector<std::string>, std::string> lifeSVGExtractExecutionAwarenessClosing(
    const std::vector<std::string>& lines) {
  std::vector<std::string> body;
  std::vector<std::string> closing;
  bool inClosing = false;
  for (const std::string& line : lines) {
    const std::string clean = lifeSVGCleanAcceptedLine(line);
    if (!inClosing && base::startsWith(base::toLower(clean), "evidence remains part of execution itself")) {
      inClosing = true;
    }
    if (!inClosing) {
      body.push_back(line);
    } else if (!clean.empty()) {
      closing.push_back(clean);
    }
  }
  return {std::move(body), base::join(closing, " ")};
}

// Compares the whole trimmed line without regard to case, so a family name followed by further
// words is not a family title.
bool lifeSVGRelationshipAwarenessFamily(std::string_view line) {
  const std::string l = base::toLower(base::trimSpace(line));
  static constexpr std::string_view families[] = {
      "stability",           "fabric drift",        "quality drift", "economics drift", "gpu execution drift",
      "evidence + adaptation drift", "continuity + readiness drift",
  };
  return std::find(std::begin(families), std::end(families), l) != std::end(families);
}

// Takes the closing paragraph off first, draws the leading narrative groups as bands, sorts the
// other groups into families and draws these before the closing.
void renderRelationshipsAwarenessComposition(lifeSVGRenderer& r, std::string_view title,
                                             const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "RELATIONSHIPS · EXECUTION TRUTH");
  auto [body, closing] = lifeSVGExtractExecutionAwarenessClosing(lines);
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(body);
  if (groups.empty()) return;
  size_t next = 0;
  // Stops at the first group that is not narrative. A narrative group after that point is treated
  // as a family row, with its first line as the name.
  while (next < groups.size() && lifeSVGLooksLikeNarrativeGroup(groups[next])) {
    renderComposedNarrativeBand(r, groups[next], "section-surface-blue");
    ++next;
  }
  std::vector<awarenessFamily> families;
  awarenessFamily current;
  // Stores the family being collected and starts a fresh one. Rows that came before any family
  // title are kept under a default title, and a family with neither title nor rows is dropped, so
  // the call for the first title adds nothing when no rows precede it.
  auto closeFamily = [&]() {
    if (!isBlank(current.title) || !current.rows.empty()) {
      if (isBlank(current.title)) current.title = "EXECUTION TRUTH";
      families.push_back(std::move(current));
    }
    current = awarenessFamily{};
  };
  for (; next < groups.size(); ++next) {
    std::vector<std::string> cleaned = lifeSVGCleanGroup(groups[next]);
    if (cleaned.empty()) continue;
    if (lifeSVGRelationshipAwarenessFamily(cleaned.front())) {
      closeFamily();
      current.title = cleaned.front();
      // Lines that follow the title within the same group form the family's first row; later
      // groups add one row each until the next title.
      if (cleaned.size() > 1) current.rows.emplace_back(cleaned.begin() + 1, cleaned.end());
    } else {
      current.rows.push_back(std::move(cleaned));
    }
  }
  // No title follows the last family, so it has to be closed here or it would be lost.
  closeFamily();
  for (const awarenessFamily& family : families) renderRelationshipAwarenessFamily(r, family.title, family.rows);
  if (!isBlank(closing)) renderComposedNarrativeBand(r, {closing}, "section-surface-blue");
}

// Measures the rows before writing anything, because the surface must come first in the document
// to lie behind them and needs their total height. A family without usable rows draws nothing and
// leaves the cursor alone.
void renderRelationshipAwarenessFamily(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::vector<std::string>>& rows) {
  std::vector<renderedRow> measured;
  for (const std::vector<std::string>& row : rows) {
    if (!row.empty()) measured.push_back(measureAwarenessRow(row));
  }
  if (measured.empty()) return;
  const double top = r.y;
  // 108 units above the first row plus 18 below the last. Two single-line rows give 126 + 184 =
  // 310.
  double h = 126;
  for (const renderedRow& row : measured) h += row.height;
  r.rect("section-surface-blue", 142, top, 1316, h, 20);
  r.rect("node node-evidence", 166, top + 24, 430, 58, 14);
  r.text(base::toUpper(title), "axis-major-label", kCentred, 381, top + 61);
  double rowTop = top + 108;
  for (size_t i = 0; i < measured.size(); ++i) {
    const renderedRow& row = measured[i];
    r.rect("node node-departure", 176, rowTop, 390, 62, 14);
    r.text(row.name, "axis-group-label", kCentred, 371, rowTop + 39);
    if (!row.detailLines.empty() && row.hasRelation) {
      r.rect("relationship-pill", 614, rowTop + 8, 210, 46, 12);
      r.text(lifeSVGShortenToWidth(base::toUpper(row.relation), "micro", lifeSVGCentredRoom(210)), "micro", kCentred,
             719, rowTop + 37);
      r.line("spine", 566, rowTop + 31, 606, rowTop + 31);
      for (size_t j = 0; j < row.detailLines.size(); ++j) {
        r.textPreserve(row.detailLines[j], "axis-detail-hi", 862, rowTop + 37 + 22 * static_cast<double>(j));
      }
    } else if (!row.detailLines.empty()) {
      for (size_t j = 0; j < row.detailLines.size(); ++j) {
        r.textPreserve(row.detailLines[j], "axis-detail-hi", 614, rowTop + 37 + 22 * static_cast<double>(j));
      }
    }
    rowTop += row.height;
    // The mark goes between two rows, so the last one gets none. `rowTop` has already moved on,
    // which places it 8 units above the next name box.
    if (i + 1 < measured.size()) r.text("♦", "drift-separator", kCentred, 371, rowTop - 8);
  }
  r.y += h + 22;
}

// Draws leading narrative groups as bands, then the other groups as cards in pairs, and ends with
// a fixed closing band. With no groups at all, the section title is all that appears.
void renderRelationshipsResponseComposition(lifeSVGRenderer& r, std::string_view title,
                                            const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "RELATIONSHIPS · REFLEX BEHAVIOR");
  const std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  size_t next = 0;
  while (next < groups.size() && lifeSVGLooksLikeNarrativeGroup(groups[next])) {
    renderComposedNarrativeBand(r, groups[next], "section-surface-purple");
    ++next;
  }
  // Pairs are formed from the groups as they stand, before cleaning. A group that cleans to
  // nothing leaves its partner alone in the left position, and an odd last group also stands
  // alone.
  for (; next < groups.size(); next += 2) {
    std::vector<std::vector<std::string>> cards;
    for (size_t i = next; i < next + 2 && i < groups.size(); ++i) {
      std::vector<std::string> cleaned = lifeSVGCleanGroup(groups[i]);
      if (!cleaned.empty()) cards.push_back(std::move(cleaned));
    }
    size_t most = 0;
    for (const std::vector<std::string>& card : cards) {
      size_t measure = 0;
      for (size_t i = 1; i < card.size(); ++i) measure += responseItemLines(card[i]);
      most = std::max(most, measure);
    }
    // The card with more lines sets the height for both, which keeps the pair level. One line
    // would need 147 and is raised to the minimum of 158; two lines give 176.
    const double h = std::max(118 + 29 * static_cast<double>(most), 158.0);
    for (size_t m = 0; m < cards.size(); ++m) {
      // The second card starts at 140 + 671 = 811, which is 22 units after the first one ends at
      // 789.
      renderResponseCard(r, cards[m], 140 + 671 * static_cast<double>(m), r.y, h);
    }
    r.y += h + 22;
  }
  renderComposedNarrativeBand(r,
                              {"Reflex behavior does not end execution; bounded response connects directly into "
                               "continuity and lifecycle relationships."},
                              "section-surface-purple");
}

// Looks inside the at-a-glance lines for the living execution heading and draws what follows it.
// Without that heading nothing is drawn, not even the bridge.
void renderRelationshipsLivingVornFromAtGlance(lifeSVGRenderer& r, std::string_view,
                                               const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (base::equalFold(lifeSVGCleanAcceptedLine(lines[i]), "LIVING VORN EXECUTION")) {
      r.renderSectionBridge();
      const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
      renderRelationshipsLivingVornExecution(r, "LIVING VORN EXECUTION", rest);
      return;
    }
  }
}

// The section title is written before the lines are parsed, so it stays even when they yield
// nothing to draw.
void renderRelationshipsLivingVornExecution(lifeSVGRenderer& r, std::string_view title,
                                            const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "RELATIONSHIPS · VORN");
  const lifeSVGLivingVornExecution parsed = lifeSVGParseLivingVornExecution(lines);
  if (parsed.TitleLine.empty() && parsed.Sections.empty()) return;
  if (!parsed.TitleLine.empty()) {
    const double top = r.y;
    r.rect("node node-authored", 500, top, 600, 72, 18);
    r.text(lifeSVGShortenToWidth(parsed.TitleLine, "node-title", lifeSVGCentredRoom(600)), "node-title", kCentred, 800,
           top + 45);
    r.line("spine", 800, top + 72, 800, top + 114);
    // Covers the 72 high box, the 42 units of spine beneath it and a gap of 16.
    r.y += 130;
  }
  for (const lifeSVGRelationshipLivingSection& section : parsed.Sections) {
    renderRelationshipsLivingVornSubsection(r, section.Title, section.Narrative, section.Groups);
  }
}

// Reads the lines in one pass. The first line that is not a heading becomes the title line, a
// heading opens a section, and later lines join the open section as groups or narrative. Blank
// lines and repeats of the living execution heading are skipped.
lifeSVGLivingVornExecution lifeSVGParseLivingVornExecution(const std::vector<std::string>& lines) {
  lifeSVGLivingVornExecution out;
  std::optional<lifeSVGRelationshipLivingSection> current;
  std::vector<std::string> group;
  // Whether the group's last line is a relation row. A continuation glued onto it keeps it one
  // (its leading phrase, key or first arrow stays where it was), so each line is asked once
  // rather than the whole row again for every continuation of a long wrapped row.
  bool lastIsRelation = false;
  // Moves the open group into its section before the section itself is moved out, and does nothing
  // when no section is open. Clearing the moved-from group gives it a definite empty state for the
  // next section.
  auto closeSection = [&]() {
    if (!current.has_value()) return;
    if (!group.empty()) current->Groups.push_back(std::move(group));
    group.clear();
    out.Sections.push_back(std::move(*current));
    current.reset();
  };
  for (const std::string& line : lines) {
    const std::string c = lifeSVGCleanAcceptedLine(line);
    if (c.empty() || base::equalFold(c, "LIVING VORN EXECUTION")) continue;
    const bool heading = lifeSVGIsLivingVornRelationshipHeading(c);
    if (out.TitleLine.empty() && !heading) {
      out.TitleLine = c;
    } else if (heading) {
      closeSection();
      current = lifeSVGRelationshipLivingSection{c, {}, {}};
    } else if (!current.has_value()) {
      continue;
    } else if (isWorkloadOrRealization(current->Title)) {
      const bool isRelation = lifeSVGRelationshipParts(c).IsRelation;
      // This test has to come before the subject test: "tier=hot" would pass as a subject and
      // start a new group. After "depends on storage" it extends the row to "depends on storage ·
      // tier=hot".
      if (group.size() >= 2 && lastIsRelation && !isRelation && c.find('=') != std::string::npos) {
        // Appended in place: copying the growing row for each continuation would be quadratic.
        std::string& row = group.back();
        const std::string_view kept = base::trimSpace(row);
        if (kept.size() != row.size()) row = std::string(kept);
        row.append(" · ").append(base::trimSpace(c));
      } else if (lifeSVGLooksLikeLivingRelationshipSubject(c)) {
        // A new subject ends the group before it; the lines that follow belong to this subject
        // until the next one.
        if (!group.empty()) current->Groups.push_back(std::move(group));
        group = {c};
        lastIsRelation = false;  // a subject is never a relation row
      } else if (!group.empty()) {
        group.push_back(c);
        lastIsRelation = isRelation;
      } else {
        // No subject has appeared yet, so the line introduces the section rather than describing a
        // participant.
        current->Narrative.push_back(c);
      }
    } else {
      current->Narrative.push_back(c);
    }
  }
  // The last section has no heading after it to close it.
  closeSection();
  return out;
}

// These four titles are also the keys for kicker and colours in
// renderRelationshipsLivingVornSubsection. A heading added here alone would be drawn with an empty
// kicker and empty classes.
bool lifeSVGIsLivingVornRelationshipHeading(std::string_view line) {
  const std::string upper = base::toUpper(base::trimSpace(line));
  return upper == "WORKLOAD RELATIONSHIPS" || upper == "POLICY-BOUNDED CHANGE" ||
         upper == "REALIZATION RELATIONSHIPS" || upper == "CONTINUITY RELATIONSHIPS";
}

// Recognises the name of a participant by ruling out headings, relation rows and sentences:
// "Training job" passes, "The job remains in place" does not.
bool lifeSVGLooksLikeLivingRelationshipSubject(std::string_view line) {
  const std::string_view s = base::trimSpace(line);
  if (s.empty() || lifeSVGIsLivingVornRelationshipHeading(s) || lifeSVGRelationshipParts(s).IsRelation) return false;
  const std::string l = base::toLower(s);
  // The spaces make these match inside a sentence as whole words; " redefine" has none at its end
  // and so covers "redefines" too.
  if (base::containsAny(l, {" remains ", " drives ", " bound ", " attached ", " redefine"})) return false;
  // The text's labels that the splitter draws no row for ("binds to:" has a colon where the
  // splitter's phrase has a space) still describe the participant above them; read as subjects,
  // they would take over the relation rows that follow them.
  if (base::startsWithAny(l, {"shares with: ", "lineage: ", "readiness: ", "binds to: "})) return false;
  return !base::endsWith(s, ".");
}

// Draws the header with its narrative, then one card per group, then the closing frame if there is
// one. The upper-cased title selects the colours, while the title shown keeps its own case.
void renderRelationshipsLivingVornSubsection(lifeSVGRenderer& r, std::string_view title,
                                             const std::vector<std::string>& narrative,
                                             const std::vector<std::vector<std::string>>& groups) {
  const std::string_view trimmed = base::trimSpace(title);
  const std::string upper = base::toUpper(trimmed);
  std::string_view kicker;
  std::string_view surface;
  std::string_view colour;
  if (upper == "WORKLOAD RELATIONSHIPS") {
    kicker = "RELATIONSHIPS · WORKLOAD", surface = "section-surface-green", colour = "node-authored";
  } else if (upper == "POLICY-BOUNDED CHANGE") {
    kicker = "RELATIONSHIPS · POLICY", surface = "section-surface-amber", colour = "node-warn";
  } else if (upper == "REALIZATION RELATIONSHIPS") {
    kicker = "RELATIONSHIPS · REALIZATION", surface = "section-surface-blue", colour = "node-move";
  } else if (upper == "CONTINUITY RELATIONSHIPS") {
    kicker = "RELATIONSHIPS · CONTINUITY", surface = "section-surface-green", colour = "node-good";
  }
  std::vector<std::string> remaining;
  std::string closing;
  for (const std::string& line : narrative) {
    // In the continuity section this line is held back from the header narrative, so that it can
    // stand in a frame of its own beneath the groups.
    if (upper == "CONTINUITY RELATIONSHIPS" && base::equalFold(base::trimSpace(line), "SAME AUTHORED EXECUTION")) {
      closing = line;
    } else {
      remaining.push_back(line);
    }
  }
  renderRelationshipsLivingVornSubsectionHeader(r, kicker, trimmed, remaining);
  for (const std::vector<std::string>& group : groups) renderRelationshipVisualGroupStyled(r, group, surface, colour);
  if (!isBlank(closing)) {
    const double top = r.y;
    r.rect("frame-hi", 480, top, 640, 72, 18);
    r.text(closing, "node-title", kCentred, 800, top + 45);
    r.y += 96;
  }
}

// Wraps all lines before drawing, because the band behind them needs the number of pieces for its
// height.
void renderRelationshipsLivingVornSubsectionHeader(lifeSVGRenderer& r, std::string_view kicker,
                                                   std::string_view title, const std::vector<std::string>& lines) {
  std::vector<std::string> pieces;
  for (const std::string& line : lines) {
    const std::string clean = lifeSVGCleanAcceptedLine(line);
    if (clean.empty()) continue;
    for (std::string& piece : lifeSVGWrapAcceptedLine(clean, 120, "axis-detail-hi", lifeSVGRoomFrom(166, 1460))) {
      pieces.push_back(std::move(piece));
    }
  }
  const double top = r.y;
  // Without text the band ends 16 units below the rule. Three pieces give 104 + 66 = 170, with the
  // last baseline at 138.
  const double h = pieces.empty() ? 82 : 104 + 22 * static_cast<double>(pieces.size());
  r.rect("axis-section-band", 140, top, 1320, h, 18);
  r.text(kicker, "axis-section-kicker", {}, 166, top + 24);
  r.text(title, "axis-major-label", {}, 166, top + 54);
  r.line("axis-soft-rule", 166, top + 66, 1434, top + 66);
  for (size_t k = 0; k < pieces.size(); ++k) {
    r.textPreserve(pieces[k], "axis-detail-hi", 166, top + 94 + 22 * static_cast<double>(k));
  }
  r.y += h + 22;
}

}  // namespace vorn::presentation
