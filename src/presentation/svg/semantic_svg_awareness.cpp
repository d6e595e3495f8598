/*
 * Draws two sections of the semantic drawing, execution awareness and Vorn life, as shapes at
 * fixed x positions stacked downwards. The helpers share the renderer's cursor r.y: one takes its
 * top from it and moves it past what it drew, so the order of calls is the order on the page.
 * Awareness text passes from groups to marked blocks, then to subgroups or signal families, and
 * each of these becomes a card. Vorn life text is read twice, first for arrow chains and then for
 * clause cards. Where text decides a card's height, the height is worked out before the card is
 * drawn, since the surface has to go under its text.
 */
#include <algorithm>

#include "base/text.h"
#include "presentation/svg/semantic_svg.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

constexpr std::string_view kCentred = kLifeSVGCentred;
constexpr std::string_view kArrow = "→";

// Splits on whitespace, so each word becomes an item of its own and a phrase of three words fills
// three places in the grid. Blank text adds nothing.
void appendWords(std::vector<std::string>& items, std::string_view text) {
  for (std::string_view word : base::fields(base::trimSpace(text))) {
    if (!word.empty()) items.emplace_back(word);
  }
}

// A subgroup card is 649 wide and its lines start 24 in.
constexpr double kSubgroupLineRoom = lifeSVGRoomFrom(24, 649);

// A line of drift names wrapped as driftWordRun draws it: the words of each piece, the space
// between two of them drawn as a bold diamond between spaces.
std::vector<std::string> driftRunPieces(std::string_view line) {
  // The separator's spaces are bold, a little wider than the space of copy.
  const double separator = lifeSVGTextWidth("  ♦ ", "copy-hi");
  // The wrapping has to count the diamond's width between words, not a plain space's, or a piece
  // with many words would run past the card's edge. The pieces are split into words again by
  // driftWordRun.
  return lifeSVGFillLines(base::fields(line), {"copy-hi", 46, kSubgroupLineRoom},
                          {"copy-hi", 46, kSubgroupLineRoom, "  "}, separator);
}

// Six fixed nodes that do not depend on the section's text. They are 200 wide at a step of 220, so
// the last starts at 150 + 220 * 5 = 1250 and ends at 1450, and each connector covers 15 of the 20
// between two nodes.
void awarenessSpine(lifeSVGRenderer& r) {
  constexpr std::string_view kNodes[][2] = {
      {"EXECUTION SURFACES", "node-authored"}, {"SIGNALS", "node-evidence"},     {"MEASURED EXECUTION", "node-evidence"},
      {"HEALTHY EXPECTATION", "node-good"},    {"NAMED DRIFT", "node-departure"}, {"REFLEX EVALUATION", "node-reflex"},
  };
  const double y = r.y;
  for (int i = 0; i < 6; ++i) {
    const double x = 150 + 220.0 * i;
    r.rect(lifeSVGNodeClass(kNodes[i][1]), x, y, 200, 66, 15);
    r.text(kNodes[i][0], "micro", kCentred, x + 100, y + 40);
    if (i < 5) r.line("spine", x + 200, y + 33, x + 215, y + 33);
  }
  // The nodes take 66 and the other 40 is the gap before the next block.
  r.y += 106;
}

// The piece's words separated by red diamonds, each word escaped.
void driftWordRun(lifeSVGRenderer& r, std::string_view piece, double x, double y) {
  // A piece with no words returns before the opening tag is written, so no empty text element is
  // left in the document.
  const std::vector<std::string_view> words = base::fields(base::trimSpace(piece));
  if (words.empty()) return;
  // The element is written straight into r.out because it mixes markup with data: the separators
  // are literal tspans, while the words come from the text and must go through the escaper one by
  // one.
  r.out.append("<text x=\"");
  appendLifeSVGNumber(r.out, x);
  r.out.append("\" y=\"");
  appendLifeSVGNumber(r.out, y);
  // The preserve attribute keeps the spaces on both sides of the diamond, which the width used for
  // wrapping counts on.
  r.out.append("\" class=\"copy-hi\" xml:space=\"preserve\">");
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) r.out.append("<tspan fill=\"#ff6b6b\" font-weight=\"800\"> ♦ </tspan>");
    appendLifeSVGEscaped(r.out, words[i]);
  }
  r.out.append("</text>\n");
}

struct SignalFamily {
  std::string title;
  std::vector<std::string> items;
};

// Reads the lines as a small state machine: lines before the first family name are prose, a family
// name opens a card, and later lines add their words to the open card. A name that appears twice
// gives two cards. With neither prose nor families nothing is drawn and the cursor stays put.
void signalFamilies(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines) {
  constexpr std::string_view kNames[] = {"GPU + admission", "Quality", "Economics", "Fabric",
                                         "Readiness + continuity", "Adaptation + evidence",
                                         "Available execution profiles"};
  std::vector<SignalFamily> families;
  std::vector<std::string> prose;
  // Tells whether a family is open, since current exists from the start and would otherwise be
  // stored as an untitled card.
  bool hasCurrent = false;
  SignalFamily current;
  for (const std::string& line : lines) {
    const std::string t = lifeSVGCleanAcceptedLine(line);
    if (t.empty()) continue;
    const std::string l = base::toLower(t);
    bool family = false;
    for (std::string_view name : kNames) {
      const std::string n = base::toLower(name);
      std::string_view rest;
      if (l == n) {
        // The whole line is the name, so rest stays empty and the family opens without items.
        family = true;
      } else if (base::startsWith(l, n) && l.size() > n.size() && (l[n.size()] == ' ' || l[n.size()] == ':')) {
        // The name must be followed by a space or a colon, so a longer word that merely begins
        // with it does not open a family. For "Quality: score rank" the name is 7 long and the
        // colon adds 1, so rest begins at byte 8 and yields the items "score" and "rank", in the
        // line's own case.
        family = true;
        rest = std::string_view(t).substr(std::min(t.size(), n.size() + (l[n.size()] == ':' ? 1 : 0)));
      }
      if (!family) continue;
      // The open family is stored before current is replaced; the last one has no successor to do
      // this and is stored after the loop.
      if (hasCurrent) families.push_back(std::move(current));
      current = SignalFamily{std::string(name), {}};
      hasCurrent = true;
      appendWords(current.items, rest);
      break;
    }
    if (family) continue;
    if (hasCurrent) {
      appendWords(current.items, t);
    } else {
      prose.push_back(t);
    }
  }
  if (hasCurrent) families.push_back(std::move(current));
  if (prose.empty() && families.empty()) return;
  const double c = r.y;
  r.rect("node node-evidence", 490, c, 620, 68, 18);
  r.text(title, "axis-major-label", kCentred, 800, c + 42);
  r.y = c + 98;
  if (!prose.empty()) renderSemanticProseRail(r, prose, "section-surface-blue");
  for (const SignalFamily& family : families) {
    // Two items share a row and an odd last one takes a row alone. Five items give (5 + 1) / 2 = 3
    // rows and a height of 112 + 38 * 3 = 226; one row would give 150 and is raised to 166. The
    // division must stay in integers to round this way.
    const double rows = static_cast<double>((family.items.size() + 1) / 2);
    const double h = std::max(112 + 38 * rows, 166.0);
    const double y = r.y;
    r.rect("section-surface-blue", 142, y, 1316, h, 20);
    r.rect("node node-evidence", 164, y + 20, 420, 54, 14);
    r.text(family.title, "axis-major-label", kCentred, 374, y + 54);
    for (size_t j = 0; j < family.items.size(); ++j) {
      // Items fill the grid row by row: even ones go in the column at 170, odd ones at 804, and
      // both move down 38 after each pair.
      const double x = 170 + 634.0 * static_cast<double>(j % 2);
      const double v = y + 104 + 38.0 * static_cast<double>(j / 2);
      r.circle("dot", x, v - 5, 3.5);
      // An item is one word: it keeps clear of the next column's dot, or of the surface's edge.
      const double room = lifeSVGRoomFrom(x + 18, j % 2 == 0 ? 800 : 1458);
      r.textPreserve(lifeSVGShortenToWidth(family.items[j], "axis-detail-hi", room), "axis-detail-hi", x + 18, v);
    }
    r.y += h + 22;
  }
  r.rect("node node-evidence", 410, r.y, 780, 70, 18);
  r.text("AUTHORED SIGNAL FAMILIES EXPOSE EXECUTION CONDITION", "node-title", kCentred, 800, r.y + 43);
  r.y += 98;
}

// The sources, the facts node and the chain are fixed labels; the section's own lines appear only
// in the prose rail at the end. When cleaning leaves no line, none of the diagram is drawn.
void measuredValues(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const std::vector<std::string> cleaned = lifeSVGSemanticCleanLines(lines);
  if (cleaned.empty()) return;
  const double c = r.y;
  r.rect("node node-evidence", 490, c, 620, 68, 18);
  r.text("MEASURED VALUES · EVIDENCE", "axis-major-label", kCentred, 800, c + 42);
  // Each level is placed from the one above, so moving one shifts all below it: the sources start
  // at c + 126, the facts node at c + 248, the chain at c + 382, and the cursor ends at c + 486.
  const double d = c + 126;
  const double e = d + 122;
  constexpr std::string_view kSources[] = {"RUNTIME", "SDK", "PROVIDER", "WATCHER", "EVALUATOR"};
  for (int i = 0; i < 5; ++i) {
    const double x = 217 + 238.0 * i;
    r.line("path", 800, c + 68, x + 107, d - 10);
    r.rect("node node-evidence", x, d, 214, 64, 16);
    r.text(kSources[i], "axis-group-label", kCentred, x + 107, d + 39);
  }
  // A second pass joins the bottoms of the sources to the facts node, as the first joined the
  // title to their tops.
  for (int i = 0; i < 5; ++i) {
    const double x = 217 + 238.0 * i;
    r.line("path", x + 107, d + 64, 800, e - 10);
  }
  r.rect("node node-evidence", 410, e, 780, 72, 18);
  r.text("MEASURED EXECUTION FACTS", "node-title", kCentred, 800, e + 44);
  const double f = e + 134;
  r.line("spine", 800, e + 72, 800, f - 10);
  constexpr std::string_view kChain[][2] = {{"EXECUTION SIGNALS", "node-evidence"},
                                            {"HEALTHY BASELINES", "node-good"},
                                            {"NAMED DRIFT", "node-departure"},
                                            {"REFLEX EVALUATION", "node-reflex"}};
  for (int i = 0; i < 4; ++i) {
    const double x = 209 + 302.0 * i;
    r.rect(lifeSVGNodeClass(kChain[i][1]), x, f, 276, 68, 16);
    r.text(kChain[i][0], "node-title", kCentred, x + 138, f + 42);
    if (i < 3) r.line("spine", x + 276, f + 34, x + 296, f + 34);
  }
  // The cursor has to be moved below the chain before the rail is drawn, because the rail is
  // placed from it.
  r.y = f + 104;
  renderSemanticProseRail(r, cleaned, "section-surface-blue");
}

// Two markers have drawings of their own and return early. The rest are drawn as subgroup cards in
// two columns, with green cards and plain wrapped copy for healthy baselines, and departure
// colours with diamond-separated words otherwise.
void awarenessBlock(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines) {
  const std::string upper = base::toUpper(base::trimSpace(title));
  if (upper == "MEASURED VALUES") return measuredValues(r, lines);
  if (upper == "SIGNALS USED BY EXECUTION") return signalFamilies(r, title, lines);
  std::string_view colour = "node-departure";
  std::string_view surface = "section-surface";
  bool driftRuns = true;
  if (upper == "HEALTHY BASELINES") {
    colour = "node-good";
    surface = "section-surface-green";
    driftRuns = false;
  }
  const std::vector<lifeSVGSemanticSubgroup> subgroups = lifeSVGSemanticSubgroups(lines);
  // A marker with no text under it has no subgroups, so its title and closing node are left out
  // too.
  if (subgroups.empty()) return;
  const std::string node = lifeSVGNodeClass(colour);
  const double e = r.y;
  r.rect(node, 530, e, 540, 64, 16);
  r.text(title, "axis-major-label", kCentred, 800, e + 40);
  // Measuring and drawing both wrap through this one function. If they wrapped differently, the
  // line count behind a card's height would no longer match the lines drawn in it.
  auto piecesOf = [&](const std::string& line) {
    return driftRuns ? driftRunPieces(line) : lifeSVGWrapAcceptedLine(line, 46, "copy-hi", kSubgroupLineRoom);
  };
  // Counts wrapped pieces, not source lines. Three pieces give 102 + 22 * 3 = 168, while two give
  // 146 and are raised to 150. The first baseline is 96 down, so above that minimum the last one
  // sits 28 over the card's bottom.
  auto heightOf = [&](const lifeSVGSemanticSubgroup& group) {
    size_t n = 0;
    for (const std::string& line : group.lines) n += piecesOf(line).size();
    return std::max(102 + 22.0 * static_cast<double>(n), 150.0);
  };
  double f = e + 116;
  for (size_t row = 0; row < subgroups.size(); row += 2) {
    const size_t end = std::min(row + 2, subgroups.size());
    double height = 0;
    // Both cards of a row take the height of the taller one, so the next row can start at a single
    // y. With an odd number of subgroups the last card stands alone in the left column.
    for (size_t i = row; i < end; ++i) height = std::max(height, heightOf(subgroups[i]));
    for (size_t i = row; i < end; ++i) {
      const double x = 140 + 671.0 * static_cast<double>(i - row);
      r.line("path", 800, e + 64, x + 324.5, f - 10);
      r.rect(surface, x, f, 649, height, 18);
      r.rect(node, x + 18, f + 18, 613, 50, 13);
      r.text(lifeSVGShortenToWidth(subgroups[i].title, "axis-group-label", lifeSVGCentredRoom(613)), "axis-group-label",
             kCentred, x + 324.5, f + 50);
      double l = f + 96;
      for (const std::string& line : subgroups[i].lines) {
        for (const std::string& piece : piecesOf(line)) {
          if (driftRuns) {
            driftWordRun(r, piece, x + 24, l);
          } else {
            r.textPreserve(piece, "copy-hi", x + 24, l);
          }
          l += 22;
        }
      }
    }
    f += height + 22;
  }
  r.rect(node, 500, f, 600, 62, 15);
  r.text(lifeSVGSemanticAwarenessMeaning(title), "axis-group-label", kCentred, 800, f + 39);
  r.y = f + 90;
}

// The first line becomes the heading beside the dot and the others follow 26 apart. One line gives
// 96, raised to 120; three give 96 + 26 * 2 = 148. Lines are shortened to the card's width instead
// of wrapped, so the height depends on their number alone.
void continuityClause(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const double n = static_cast<double>(lines.size());
  const double h = std::max(96 + 26 * (n - 1), 120.0);
  const double y = r.y;
  r.rect("section-surface-green", 164, y, 1272, h, 18);
  r.circle("dot", 192, y + 36, 5);
  constexpr double kRoom = lifeSVGRoomFrom(212, 1436);
  r.text(lifeSVGShortenToWidth(lines.front(), "axis-major-label", kRoom), "axis-major-label", "", 212, y + 42);
  for (size_t k = 1; k < lines.size(); ++k) {
    r.textPreserve(lifeSVGShortenToWidth(lines[k], "axis-detail", kRoom), "axis-detail", 212, y + 76 + 26.0 * (k - 1));
  }
  r.y += h + 20;
}

// The non-empty trimmed parts of a cleaned line split at every arrow.
std::vector<std::string> arrowParts(std::string_view line) {
  // A line without an arrow gives no parts, and one such as "A →" gives a single part because the
  // blank end is dropped. Callers therefore need to ask for at least two parts before they treat
  // the line as a chain.
  std::vector<std::string> parts;
  if (!base::contains(line, kArrow)) return parts;
  for (std::string_view part : base::split(line, kArrow)) {
    const std::string_view trimmed = base::trimSpace(part);
    if (!trimmed.empty()) parts.emplace_back(trimmed);
  }
  return parts;
}

}  // namespace

void renderSemanticAwarenessComposition(lifeSVGRenderer& r, std::string_view title,
                                        const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · EXECUTION UNDERSTANDING");
  std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  // An opening narrative group is drawn as the statement and then removed, so that it does not
  // come back as an awareness block below the spine.
  if (lifeSVGLooksLikeNarrativeGroup(groups.front())) {
    renderSemanticStatement(r, groups.front(), "section-surface-blue");
    groups.erase(groups.begin());
  }
  awarenessSpine(r);
  const std::vector<lifeSVGAwarenessBlock> blocks = lifeSVGAwarenessBlocks(groups);
  auto isAwareness = [](const lifeSVGAwarenessBlock& block) {
    return lifeSVGSectionEquals(block.title, "EXECUTION AWARENESS");
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    const lifeSVGAwarenessBlock& block = blocks[i];
    if (lifeSVGSectionEquals(block.title, "SIGNALS USED BY EXECUTION")) {
      // Text in a paragraph group after the marker's own group carries no marker and arrives as an
      // "EXECUTION AWARENESS" block. It is joined to the signals here, and stepping i past it
      // keeps it from being drawn again as a statement. Only one following block is taken.
      std::vector<std::string> joined = block.lines;
      if (i + 1 < blocks.size() && isAwareness(blocks[i + 1])) {
        joined.insert(joined.end(), blocks[i + 1].lines.begin(), blocks[i + 1].lines.end());
        ++i;
      }
      awarenessBlock(r, block.title, joined);
    } else if (lifeSVGSectionEquals(block.title, "NAMED DRIFT")) {
      std::vector<std::string> joined = block.lines;
      // Drift takes every unmarked block up to the next marked one, where signals take just one,
      // so a drift list spread over several paragraph groups stays under one title.
      while (i + 1 < blocks.size() && isAwareness(blocks[i + 1])) {
        joined.insert(joined.end(), blocks[i + 1].lines.begin(), blocks[i + 1].lines.end());
        ++i;
      }
      awarenessBlock(r, block.title, joined);
    } else if (isAwareness(block)) {
      // Reached only by unmarked blocks that no signals or drift block before them has taken.
      if (!block.lines.empty()) renderSemanticStatement(r, block.lines, "section-surface-blue");
    } else {
      awarenessBlock(r, block.title, block.lines);
    }
  }
  r.rect("node node-reflex", 450, r.y, 700, 72, 18);
  r.text("EXECUTION MEANING → REFLEX EVALUATION", "node-title", kCentred, 800, r.y + 44);
  r.y += 96;
}

// A marker closes the block before it and opens a new one; other lines go to the open block. The
// open block is closed at the end of each group, so a marker's title does not carry over into the
// next group.
std::vector<lifeSVGAwarenessBlock> lifeSVGAwarenessBlocks(const std::vector<std::vector<std::string>>& groups) {
  constexpr std::string_view kMarkers[] = {"NAMED DRIFT", "HEALTHY BASELINES", "SIGNALS USED BY EXECUTION",
                                           "MEASURED VALUES"};
  std::vector<lifeSVGAwarenessBlock> blocks;
  for (const auto& group : groups) {
    lifeSVGAwarenessBlock current;
    auto close = [&]() {
      // Keeps a block that has a title or lines. A marker without text stays as a block with no
      // lines, while an untitled one with lines gets the name by which the composition recognises
      // unmarked text.
      if (!base::trimSpace(current.title).empty() || !current.lines.empty()) {
        if (base::trimSpace(current.title).empty()) current.title = "EXECUTION AWARENESS";
        blocks.push_back(std::move(current));
      }
      current = lifeSVGAwarenessBlock();
    };
    for (const std::string& line : group) {
      const std::string cleaned = lifeSVGCleanAcceptedLine(line);
      if (cleaned.empty()) continue;
      const std::string u = base::toUpper(cleaned);
      std::string_view marker;
      for (std::string_view m : kMarkers) {
        // A marker must be the whole line or be followed by a colon or a spaced middle dot. "Named
        // drift: latency" opens a block with the line "latency", but "Named drift grows" remains
        // ordinary text.
        if (u == m || base::startsWith(u, std::string(m) + ":") || base::startsWith(u, std::string(m) + " ·")) {
          marker = m;
          break;
        }
      }
      if (marker.empty()) {
        current.lines.push_back(cleaned);
        continue;
      }
      close();
      current.title = std::string(marker);
      // The rest is cut from the cleaned line, not from its upper-case copy, so the text keeps its
      // own case.
      std::string_view rest = base::trimSpace(std::string_view(cleaned).substr(std::min(cleaned.size(), marker.size())));
      while (true) {
        if (base::startsWith(rest, ":") || base::startsWith(rest, " ")) {
          rest.remove_prefix(1);
        } else if (base::startsWith(rest, "·")) {
          // The middle dot takes more than one byte in UTF-8, so its full size is removed;
          // dropping a single byte would leave a broken character at the front.
          rest.remove_prefix(std::string_view("·").size());
        } else {
          break;
        }
      }
      rest = base::trimSpace(rest);
      // In "Measured values · evidence" the last word belongs to the heading, which the measured
      // drawing prints itself, so it is not kept as a line.
      if (!rest.empty() && !base::equalFold(rest, "EVIDENCE")) current.lines.emplace_back(rest);
    }
    close();
  }
  return blocks;
}

std::vector<lifeSVGSemanticSubgroup> lifeSVGSemanticSubgroups(const std::vector<std::string>& lines) {
  std::vector<lifeSVGSemanticSubgroup> groups;
  lifeSVGSemanticSubgroup current;
  auto close = [&]() {
    // Lines before the first heading are kept under the title "EXECUTION". A heading with no lines
    // is kept as well and becomes a card with only its title.
    if (!base::trimSpace(current.title).empty() || !current.lines.empty()) {
      if (base::trimSpace(current.title).empty()) current.title = "EXECUTION";
      groups.push_back(std::move(current));
    }
    current = lifeSVGSemanticSubgroup();
  };
  for (const std::string& line : lines) {
    std::string cleaned = lifeSVGCleanAcceptedLine(line);
    if (cleaned.empty()) continue;
    if (lifeSVGLooksLikeSubgroupHeading(cleaned)) {
      close();
      if (base::endsWith(cleaned, ":")) cleaned.pop_back();
      current.title = std::move(cleaned);
    } else {
      current.lines.push_back(std::move(cleaned));
    }
  }
  close();
  return groups;
}

// Without a final colon the whole line has to equal a known name, ignoring case: "Quality" is a
// heading, "Quality falls" is not.
bool lifeSVGLooksLikeSubgroupHeading(std::string_view line) {
  const std::string_view trimmed = base::trimSpace(line);
  if (trimmed.empty()) return false;
  if (base::endsWith(trimmed, ":")) return true;
  constexpr std::string_view kNames[] = {
      "fabric",          "quality",           "evidence",
      "economics",       "readiness",         "stability",
      "continuity",      "gpu health",        "gpu execution",
      "execution state", "gpu + admission",   "evidence + stability",
      "adaptation + evidence", "evidence + adaptation", "readiness + continuity",
      "realization + continuity", "available execution profiles", "evidence + adaptation health",
  };
  const std::string lower = base::toLower(trimmed);
  for (std::string_view name : kNames) {
    if (lower == name) return true;
  }
  return false;
}

// Other titles give an empty view, which awarenessBlock would print as an empty label in its
// closing node.
std::string_view lifeSVGSemanticAwarenessMeaning(std::string_view title) {
  const std::string upper = base::toUpper(base::trimSpace(title));
  if (upper == "NAMED DRIFT") return "meaningful departure gets an authored name";
  if (upper == "HEALTHY BASELINES") return "baselines define healthy expectation";
  return {};
}

void renderSemanticVornLifeComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · CONTINUITY");
  std::vector<std::vector<std::string>> groups = lifeSVGAcceptedGroups(lines);
  if (groups.empty()) return;
  if (lifeSVGLooksLikeNarrativeGroup(groups.front())) {
    renderComposedNarrativeBand(r, groups.front(), "section-surface-green");
    groups.erase(groups.begin());
  }
  // Chains from all the groups are drawn before any clause card. The flag records that at least
  // one was drawn, and the second pass uses it to leave out groups made of a single arrow line.
  bool chainDrawn = false;
  for (const auto& group : groups) {
    for (const std::string& line : group) {
      const std::vector<std::string> parts = arrowParts(lifeSVGCleanAcceptedLine(line));
      if (parts.size() >= 2) {
        renderSemanticFlowChain(r, parts);
        chainDrawn = true;
      }
    }
  }
  for (const auto& group : groups) {
    const std::vector<std::string> cleaned = lifeSVGCleanGroup(group);
    if (cleaned.empty()) continue;
    // A group that holds an arrow line among others still gets its card, so the remaining lines
    // are not lost.
    if (chainDrawn && cleaned.size() == 1 && base::contains(cleaned.front(), kArrow)) continue;
    continuityClause(r, cleaned);
  }
}

void renderSemanticFlowChain(lifeSVGRenderer& r, const std::vector<std::string>& parts) {
  if (parts.empty()) return;
  const double n = static_cast<double>(parts.size());
  // The nodes share 1304 less the gaps of 22, within 150 to 250. Six parts give (1304 - 110) / 6 =
  // 199 each and start at 800 - 1304 / 2 = 148; four would give 309.5, are held to 250, and start
  // at 267, so a short chain stays centred.
  const double w = std::clamp((1304 - 22 * (n - 1)) / n, 150.0, 250.0);
  const double left = 800 - (n * w + 22 * (n - 1)) / 2;
  const double y = r.y;
  r.rect("section-surface-green", 138, y, 1324, 132, 22);
  for (size_t i = 0; i < parts.size(); ++i) {
    const double x = left + (w + 22) * static_cast<double>(i);
    r.rect("node node-good", x, y + 34, w, 64, 15);
    // Two lines fill the node; a part that wraps onto more ends its second with "…".
    const std::vector<std::string> wrapped = lifeSVGKeepLines(
        lifeSVGWrapAcceptedLine(parts[i], 24, "micro", lifeSVGCentredRoom(w)), 2, "micro", lifeSVGCentredRoom(w));
    for (size_t j = 0; j < wrapped.size(); ++j) {
      r.text(wrapped[j], "micro", kCentred, x + w / 2, y + 63 + 20.0 * j);
    }
    // The connector covers 17 of the 22 between nodes, and the last node has none.
    if (i + 1 < parts.size()) r.line("spine", x + w, y + 66, x + w + 17, y + 66);
  }
  r.y += 160;
}

}  // namespace vorn::presentation
