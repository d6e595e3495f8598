/*
 * Draws the resource realization and network policy sections of the SVG, turning accepted text
 * lines into stacked cards. A composition cleans its lines, sorts them into lists by keyword or by
 * the heading they stand under, and hands the lists to block helpers in a fixed order. The helpers
 * share the renderer's vertical cursor r.y: a helper takes it as its top edge, wraps its lines
 * before sizing its surface, and leaves the cursor below what it drew, so calls must run in page
 * order. Reachability lines are sorted a second time, into titled groups.
 */
#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/text.h"
#include "presentation/semantic/semantic_network.h"
#include "presentation/svg/relationships_svg.h"
#include "presentation/svg/semantic_svg.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

namespace {

using base::containsAny;

constexpr std::string_view kCentred = kLifeSVGCentred;

// Flattens the wrapped pieces of all lines into one list, in order, so a surface can be sized from
// the piece count alone. Line boundaries are lost, which is why workloadBindings and
// networkReachability, with extra space between lines, wrap line by line instead.
std::vector<std::string> wrapAll(const std::vector<std::string>& lines, int width, std::string_view cls, double room) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    for (std::string& piece : lifeSVGWrapAcceptedLine(line, width, cls, room)) out.push_back(std::move(piece));
  }
  return out;
}

// The connector is 42 long and the cursor moves 54, which leaves 12 clear before the next block.
void link(lifeSVGRenderer& r) {
  r.line("spine", 800, r.y, 800, r.y + 42);
  r.y += 54;
}

void closingPlaque(lifeSVGRenderer& r, std::string_view words) {
  r.rect("frame-hi", 370, r.y, 860, 78, 18);
  r.text(words, "node-title", kCentred, 800, r.y + 47);
  r.y += 104;
}

// Draws a titled node and, when there are lines, a surface under it joined by a spine. Both exits
// leave 24 below the last shape: without lines the cursor moves 92, the node's 68 plus 24.
void semanticHub(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines,
                 std::string_view nodeColour, std::string_view surface) {
  const double y = r.y;
  r.rect(lifeSVGNodeClass(nodeColour), 470, y, 660, 68, 18);
  r.text(title, "axis-major-label", kCentred, 800, y + 42);
  if (lines.empty()) {
    r.y += 92;
    return;
  }
  const std::vector<std::string> wrapped = wrapAll(lines, 104, "copy-hi", lifeSVGRoomFrom(224, 1412));
  // The count must be of wrapped pieces, since a long line takes several rows. Two pieces give 58
  // + 48 = 106 and are raised to 122; three give 130.
  const double h = std::max(58 + 24.0 * static_cast<double>(wrapped.size()), 122.0);
  const double d = y + 96;
  r.line("spine", 800, y + 68, 800, d - 10);
  r.rect(surface, 188, d, 1224, h, 20);
  for (size_t k = 0; k < wrapped.size(); ++k) r.textPreserve(wrapped[k], "copy-hi", 224, d + 42 + 24.0 * k);
  r.y = d + h + 24;
}

// Lays the lines out as pills, two to a row. A line that wraps becomes several pills, one a piece,
// because a pill's height is fixed at 30.
void profileBand(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const double y = r.y;
  r.rect("node node-move", 480, y, 640, 68, 18);
  r.text("AUTHORIZED GPU PROFILES", "axis-major-label", kCentred, 800, y + 42);
  if (lines.empty()) {
    r.y += 92;
    return;
  }
  const std::vector<std::string> pills = wrapAll(lines, 48, "micro", lifeSVGCentredRoom(593));
  // Rounds up so that an odd last pill gets its row: five pills make (5 + 1) / 2 = 3 rows and a
  // surface of 110 + 38 * 3 = 224. One row would give 148, raised to 178.
  const double rows = static_cast<double>((pills.size() + 1) / 2);
  const double h = std::max(110 + 38 * rows, 178.0);
  r.rect("section-surface-blue", 178, y + 96, 1244, h, 20);
  for (size_t i = 0; i < pills.size(); ++i) {
    const double x = 196 + 633.0 * static_cast<double>(i % 2);
    const double t = y + 120 + 38.0 * static_cast<double>(i / 2);
    r.rect("node node-move", x, t, 593, 30, 12);
    r.text(pills[i], "micro", kCentred, x + 296.5, t + 20);
  }
  r.y = y + 96 + h + 24;
}

// The workload columns, one for each fixed workload the contract declares, centred as a row;
// without any, nothing is drawn and the cursor stays. Answers whether anything was drawn.
bool workloadBindings(lifeSVGRenderer& r, const std::vector<std::string_view>& declared,
                      const std::vector<std::string>& inference, const std::vector<std::string>& embedding,
                      const std::vector<std::string>& checkpoint) {
  if (declared.empty()) return false;
  const double y = r.y;
  r.rect("node node-reflex", 485, y, 630, 68, 18);
  r.text("WORKLOAD PARTICIPANTS + BINDINGS", "axis-major-label", kCentred, 800, y + 42);
  // Indexed in step with kSemanticFixedWorkloads: entry 0 is inference, 1 embedding, 2 checkpoint.
  // Reordering or extending that table without this array would put lines under the wrong name or
  // read past the end.
  const std::vector<std::string>* listOf[] = {&inference, &embedding, &checkpoint};
  struct Column {
    std::string_view name;
    const std::vector<std::string>& lines;
  };
  // Columns follow the order of the declared names, not of the table. A column without lines is
  // still drawn, at the minimum height.
  std::vector<Column> columns;
  for (const std::string_view name : declared) {
    for (size_t i = 0; i < std::size(kSemanticFixedWorkloads); ++i) {
      if (name == kSemanticFixedWorkloads[i]) columns.push_back({name, *listOf[i]});
    }
  }
  // What a column draws under its name, from 116 down: a relation's target beside its pill, 20 a
  // line and 18 more after it; any other line beside a dot, 21 a line and 11 more after it.
  struct Item {
    bool isRelation = false;
    std::string relation;
    std::vector<std::string> pieces;
  };
  // Lines are wrapped and measured here before a column is drawn, because the columns share one
  // height. The pieces are kept so that the drawing loop uses exactly what was measured.
  std::vector<std::vector<Item>> items(columns.size());
  double tallest = 0;
  for (size_t j = 0; j < columns.size(); ++j) {
    double extent = 116;
    for (const std::string& line : columns[j].lines) {
      const lifeSVGRelationParts parts = lifeSVGRelationshipParts(line);
      Item item;
      // A relation without a target has nothing to stand beside its pill, so it is treated as a
      // plain line with its full text.
      if (parts.IsRelation && !parts.Target.empty()) {
        item.isRelation = true;
        item.relation =
            lifeSVGShortenToWidth(base::toUpper(base::trimSpace(parts.Relation)), "micro", lifeSVGCentredRoom(150));
        item.pieces = lifeSVGWrapAcceptedLine(parts.Target, 24, "axis-detail-hi", lifeSVGRoomFrom(212, 460));
        // These steps must match the advances of e in the drawing loop. A target of two pieces
        // adds 20 * 2 + 18 = 58 here and moves e by 20 + 20 + 18 there.
        extent += 20 * static_cast<double>(item.pieces.size()) + 18;
      } else {
        item.pieces = lifeSVGWrapAcceptedLine(line, 34, "axis-detail-hi", lifeSVGRoomFrom(50, 460));
        extent += 21 * static_cast<double>(item.pieces.size()) + 11;
      }
      items[j].push_back(std::move(item));
    }
    tallest = std::max(tallest, extent);
  }
  // The columns end 8 below where a next line would start, and are never shorter than 300.
  const double h = std::max(tallest + 8, 300.0);
  const double d = y + 100;
  const double k = static_cast<double>(columns.size());
  // A column is 460 wide with 22 between neighbours, so k columns span 482 * k - 22, centred on
  // 800. Three span 1424 and start at 88, 570 and 1052; a single one starts at 570.
  const double left = 800 - (482 * k - 22) / 2;
  for (size_t j = 0; j < columns.size(); ++j) {
    const double x = left + 482.0 * static_cast<double>(j);
    r.line("path", 800, y + 68, x + 230, d - 10);
    r.rect("section-surface-blue", x, d, 460, h, 20);
    r.rect("node node-authored", x + 22, d + 22, 416, 58, 14);
    r.text(columns[j].name, "axis-major-label", kCentred, x + 230, d + 59);
    double e = d + 116;
    for (const Item& item : items[j]) {
      if (item.isRelation) {
        r.rect("relationship-pill", x + 24, e - 20, 150, 38, 11);
        r.text(item.relation, "micro", kCentred, x + 99, e + 4);
        r.line("spine", x + 174, e, x + 198, e);
        for (const std::string& piece : item.pieces) {
          r.textPreserve(piece, "axis-detail-hi", x + 212, e + 4);
          e += 20;
        }
        e += 18;
      } else {
        r.circle("dot", x + 34, e - 5, 3.5);
        for (const std::string& piece : item.pieces) {
          r.textPreserve(piece, "axis-detail-hi", x + 50, e);
          e += 21;
        }
        e += 11;
      }
    }
  }
  r.y = d + h + 24;
  return true;
}

// The fixed workloads the contract declares: the drawing gives a column, and its lines, only to
// a workload that exists, exactly as the text writes a block only for one.
std::vector<std::string_view> declaredWorkloads(const lifeSVGRenderer& r) {
  // Without an input or a model nothing counts as declared, so no columns are drawn and lines
  // naming a workload go through the callers' other rules.
  if (r.input == nullptr || r.input->Model == nullptr) return {};
  return semanticDeclaredFixedWorkloads(*r.input->Model);
}

bool declares(const std::vector<std::string_view>& declared, std::string_view name) {
  return std::find(declared.begin(), declared.end(), name) != declared.end();
}

// Draws two lanes that share one height, taken from the longer list, so their bottoms line up. A
// lane with no lines still shows its title over a blank surface.
void twoLaneContract(lifeSVGRenderer& r, std::string_view leftTitle, const std::vector<std::string>& leftLines,
                     std::string_view rightTitle, const std::vector<std::string>& rightLines) {
  const double t = r.y;
  const std::vector<std::string> left = wrapAll(leftLines, 48, "axis-detail-hi", lifeSVGRoomFrom(28, 700));
  const std::vector<std::string> right = wrapAll(rightLines, 48, "axis-detail-hi", lifeSVGRoomFrom(28, 700));
  // Up to five pieces stay at the minimum, as 142 + 22 * 5 = 252; six give 274.
  const double h = std::max(142 + 22.0 * static_cast<double>(std::max(left.size(), right.size())), 260.0);
  const struct {
    double x;
    std::string_view cls;
    std::string_view title;
    const std::vector<std::string>& lines;
  } lanes[] = {{88, "node node-warn", leftTitle, left}, {812, "node node-evidence", rightTitle, right}};
  for (const auto& lane : lanes) {
    r.rect("section-surface-blue", lane.x, t, 700, h, 20);
    r.rect(lane.cls, lane.x + 22, t + 22, 656, 60, 14);
    r.text(lane.title, "axis-major-label", kCentred, lane.x + 350, t + 60);
    for (size_t k = 0; k < lane.lines.size(); ++k) {
      r.textPreserve(lane.lines[k], "axis-detail-hi", lane.x + 28, t + 116 + 22.0 * k);
    }
  }
  r.y = t + h + 24;
}

void fabricParticipation(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const double y = r.y;
  r.rect("node node-evidence", 485, y, 630, 68, 18);
  r.text("GPU + FABRIC PARTICIPATION", "axis-major-label", kCentred, 800, y + 42);
  if (lines.empty()) {
    r.y += 92;
    return;
  }
  const std::vector<std::string> wrapped = wrapAll(lines, 104, "axis-detail-hi", lifeSVGRoomFrom(242, 1412));
  // Two pieces need 72 + 48 = 120 and are raised to 136; three give 144.
  const double h = std::max(72 + 24.0 * static_cast<double>(wrapped.size()), 136.0);
  r.rect("section-surface-blue", 188, y + 96, 1224, h, 20);
  for (size_t k = 0; k < wrapped.size(); ++k) {
    const double d = y + 138 + 24.0 * k;
    r.circle("dot", 220, d - 5, 3.5);
    r.textPreserve(wrapped[k], "axis-detail-hi", 242, d);
  }
  r.y = y + 96 + h + 24;
}

// Draws the reach groups as cards, two to a row. Rows can differ in height, so b carries the top
// of the current row and becomes the cursor at the end, 22 below the last row.
void networkReachability(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const double a = r.y;
  r.rect("node node-warn", 485, a, 630, 68, 18);
  r.text("NETWORK REACHABILITY", "axis-major-label", kCentred, 800, a + 42);
  const std::vector<lifeSVGSemanticReachGroup> groups = lifeSVGSemanticReachGroups(lines);
  // The test is on the groups, not the lines: lines can be present and still yield no group, when
  // they hold nothing but the sentence that reachability remains bounded.
  if (groups.empty()) {
    r.y += 92;
    return;
  }
  // Measuring and drawing both wrap through this function, so a card's height and its rows come
  // from the same breaks.
  auto piecesOf = [](const std::string& line) {
    return lifeSVGWrapAcceptedLine(line, 42, "axis-detail-hi", lifeSVGRoomFrom(50, 626));
  };
  // A group's lines start 104 below its card's top, 21 apart within a line and 29 from one line
  // to the next; the card ends 30 below the last of them.
  auto heightOf = [&](const lifeSVGSemanticReachGroup& group) {
    // Starts one step of 29 early so that the first line lands on 104. Lines of one, two and one
    // pieces give 75 + 29 + 50 + 29 = 183, the last baseline, and a card 213 high.
    double last = 104 - 29;
    for (const std::string& line : group.lines) {
      last += 29 + 21 * (static_cast<double>(piecesOf(line).size()) - 1);
    }
    return std::max(last + 30, 170.0);
  };
  double b = a + 116;
  for (size_t row = 0; row < groups.size(); row += 2) {
    const size_t end = std::min(row + 2, groups.size());
    double height = 0;
    // Both cards of a row take the height of the taller one, so it has to be known before either
    // is drawn. An odd last group stands alone on the left.
    for (size_t i = row; i < end; ++i) height = std::max(height, heightOf(groups[i]));
    for (size_t i = row; i < end; ++i) {
      const double x = 164 + 646.0 * static_cast<double>(i - row);
      r.line("path", 800, a + 68, x + 313, b - 10);
      r.rect("section-surface-blue", x, b, 626, height, 18);
      r.rect("node node-warn", x + 20, b + 20, 586, 52, 13);
      r.text(groups[i].title, "axis-group-label", kCentred, x + 313, b + 53);
      double e = b + 104;
      for (const std::string& line : groups[i].lines) {
        r.circle("dot", x + 32, e - 5, 3.5);
        for (const std::string& piece : piecesOf(line)) {
          r.textPreserve(piece, "axis-detail-hi", x + 50, e);
          e += 21;
        }
        // With the 21 already added after the last piece, this makes the 29 between lines that
        // heightOf counts on.
        e += 8;
      }
    }
    b += height + 22;
  }
  r.y = b;
}

// Splits the lines into a preferred and a backup lane and draws both, even if one has no lines.
// Unlike in twoLaneContract, the lanes have separate heights, so the cursor follows the taller.
void servicePaths(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const double y = r.y;
  r.rect("node node-good", 515, y, 570, 68, 18);
  r.text("SERVICE PATHS", "axis-major-label", kCentred, 800, y + 42);
  if (lines.empty()) {
    r.y += 92;
    return;
  }
  std::vector<std::string> preferred;
  std::vector<std::string> backup;
  for (const std::string& line : lines) {
    const std::string lower = base::toLower(line);
    // Preferred is tested first, so a line with both words, such as "preferred over backup", goes
    // to the preferred lane.
    if (base::contains(lower, "preferred")) {
      preferred.push_back(line);
    } else if (base::contains(lower, "backup")) {
      backup.push_back(line);
    }
  }
  const double t = y + 112;
  const struct {
    double x;
    std::string_view title;
    std::string_view cls;
    // Held by value, since the results of wrapAll are temporaries with no other owner.
    std::vector<std::string> lines;
  } lanes[] = {
      {88, "PREFERRED PATH", "node node-good", wrapAll(preferred, 48, "axis-detail-hi", lifeSVGRoomFrom(28, 700))},
      {812, "AUTHORED BACKUP PATH", "node node-move", wrapAll(backup, 48, "axis-detail-hi", lifeSVGRoomFrom(28, 700))}};
  double tallest = 0;
  for (const auto& lane : lanes) {
    const double h = std::max(112 + 23.0 * static_cast<double>(lane.lines.size()), 184.0);
    tallest = std::max(tallest, h);
    r.rect("section-surface-green", lane.x, t, 700, h, 20);
    r.rect(lane.cls, lane.x + 22, t + 22, 656, 54, 14);
    r.text(lane.title, "axis-group-label", kCentred, lane.x + 350, t + 56);
    for (size_t k = 0; k < lane.lines.size(); ++k) {
      r.textPreserve(lane.lines[k], "axis-detail-hi", lane.x + 28, t + 110 + 23.0 * k);
    }
  }
  // 438 and 1162 are the middles of the lanes, 88 + 350 and 812 + 350.
  r.line("path", 800, y + 68, 438, t - 10);
  r.line("path", 800, y + 68, 1162, t - 10);
  r.y = t + tallest + 24;
}

void policyConstraints(lifeSVGRenderer& r, const std::vector<std::string>& lines) {
  const double y = r.y;
  r.rect("node node-warn", 500, y, 600, 68, 18);
  r.text("POLICY CONSTRAINTS", "axis-major-label", kCentred, 800, y + 42);
  if (lines.empty()) {
    r.y += 92;
    return;
  }
  const std::vector<std::string> wrapped = wrapAll(lines, 102, "axis-detail-hi", lifeSVGRoomFrom(242, 1418));
  // Three pieces need 70 + 75 = 145 and are raised to 166; four give 170. The rail follows this
  // height, cut 26 short at both ends.
  const double h = std::max(70 + 25.0 * static_cast<double>(wrapped.size()), 166.0);
  const double d = y + 100;
  r.line("spine", 800, y + 68, 800, d - 10);
  r.rect("section-surface-amber", 182, d, 1236, h, 20);
  r.line("axis-rail", 214, d + 26, 214, d + h - 26);
  for (size_t k = 0; k < wrapped.size(); ++k) r.textPreserve(wrapped[k], "axis-detail-hi", 242, d + 42 + 25.0 * k);
  r.y = d + h + 24;
}

}  // namespace

std::vector<std::string> lifeSVGSemanticCleanLines(const std::vector<std::string>& lines) {
  return lifeSVGCleanGroup(lines);
}

// Draws prose on a surface beside a rail. It cleans the lines itself, so callers may pass raw
// ones. If no text is left after cleaning and wrapping, nothing is drawn and the cursor stays.
void renderSemanticProseRail(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface) {
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    for (std::string& piece :
         lifeSVGWrapAcceptedLine(lifeSVGCleanAcceptedLine(line), 106, "axis-detail-hi", lifeSVGRoomFrom(210, 1442))) {
      if (!base::trimSpace(piece).empty()) wrapped.push_back(std::move(piece));
    }
  }
  if (wrapped.empty()) return;
  const double y = r.y;
  const double h = std::max(58 + 24.0 * static_cast<double>(wrapped.size()), 112.0);
  r.rect(surface, 158, y, 1284, h, 18);
  r.line("axis-rail", 186, y + 24, 186, y + h - 24);
  for (size_t k = 0; k < wrapped.size(); ++k) r.textPreserve(wrapped[k], "axis-detail-hi", 210, y + 40 + 24.0 * k);
  r.y += h + 24;
}

// Sorts the cleaned lines into nine lists and draws them as a chain. The title comes before the
// empty check, so a section without lines still has its heading. Once there are lines, the hub,
// the profiles and the two lanes appear even if their own lists are empty, while the opening,
// closing and workload blocks can drop out.
void renderSemanticRealizationComposition(lifeSVGRenderer& r, std::string_view title,
                                          const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · RESOURCE REALIZATION");
  const std::vector<std::string> cleaned = lifeSVGSemanticCleanLines(lines);
  if (cleaned.empty()) return;
  const std::vector<std::string_view> declared = declaredWorkloads(r);
  // A line naming a fixed workload the contract does not declare has no column to stand in, so it
  // is sorted by the later rules rather than lost.
  const bool inferenceColumn = declares(declared, kSemanticFixedWorkloads[0]);
  const bool embeddingColumn = declares(declared, kSemanticFixedWorkloads[1]);
  const bool checkpointColumn = declares(declared, kSemanticFixedWorkloads[2]);
  std::vector<std::string> closing, inference, embedding, checkpoint, sharing, dataPlane, profiles, envelope, opening;
  // The first match wins, so the order of the tests matters. "Drain GPU memory" goes to sharing
  // because drain is tested before memory, and a line with both RDMA and H100 goes to the data
  // plane, not the profiles. Matches are substrings of the lower-cased line, so a new keyword must
  // be lower case.
  for (const std::string& line : cleaned) {
    const std::string l = base::toLower(line);
    if (containsAny(l, {"resource realization remains subordinate", "reflexes may change realization"})) {
      closing.push_back(line);
    } else if (inferenceColumn && base::contains(l, kSemanticFixedWorkloads[0])) {
      inference.push_back(line);
    } else if (embeddingColumn && base::contains(l, kSemanticFixedWorkloads[1])) {
      embedding.push_back(line);
    } else if (checkpointColumn && base::contains(l, kSemanticFixedWorkloads[2])) {
      checkpoint.push_back(line);
    } else if (containsAny(l, {"weighted fair", "overcommit", "reclaim", "drain", "lineage"})) {
      sharing.push_back(line);
    } else if (containsAny(l, {"rdma", "roce", "mlx", "ens5", "data plane", "nic"})) {
      dataPlane.push_back(line);
    } else if (containsAny(l, {"h100", "a100", "l40s", "authorized gpu profile"})) {
      profiles.push_back(line);
    } else if (containsAny(l, {"cpu", "memory", "storage", "gpu execution", "execution envelope"})) {
      envelope.push_back(line);
    } else {
      // What no rule claims opens the section as prose, so the sorting drops no line.
      opening.push_back(line);
    }
  }
  if (!opening.empty()) renderSemanticProseRail(r, opening, "section-surface-blue");
  semanticHub(r, "VORN EXECUTION ENVELOPE", envelope, "node-authored", "section-surface-blue");
  link(r);
  profileBand(r, profiles);
  link(r);
  // The link depends on the columns: without them, two connectors would follow each other with
  // nothing between.
  if (workloadBindings(r, declared, inference, embedding, checkpoint)) link(r);
  twoLaneContract(r, "SHARING + OVERCOMMIT + RECLAIM", sharing, "GPU DATA PLANE · RDMA · RoCE", dataPlane);
  if (!closing.empty()) renderSemanticProseRail(r, closing, "section-surface-green");
  closingPlaque(r, "REALIZATION MAY CHANGE · AUTHORED EXECUTION REMAINS AUTHORITY");
}

// Reads the lines as a small state machine: a heading sets the mode, and ordinary lines after it
// go to that mode's list. Plain headings are not stored, because the blocks draw their own titles.
void renderSemanticNetworkPolicyComposition(lifeSVGRenderer& r, std::string_view title,
                                            const std::vector<std::string>& lines) {
  r.axisSectionTitle(base::trimSpace(title), "SEMANTIC · EXECUTION BOUNDARY");
  const std::vector<std::string> cleaned = lifeSVGSemanticCleanLines(lines);
  if (cleaned.empty()) return;
  const std::vector<std::string_view> declared = declaredWorkloads(r);
  enum class Mode { kNone, kLocality, kFabric, kInference, kEmbedding, kCheckpoint, kReach, kPaths, kPolicy };
  Mode mode = Mode::kNone;
  std::vector<std::string> opening, locality, fabric, inference, embedding, checkpoint, reach, paths, policy;
  for (const std::string& line : cleaned) {
    const std::string upper = base::toUpper(base::trimSpace(line));
    const std::string lower = base::toLower(base::trimSpace(line));
    if (upper == "AUTHORIZED EXECUTION LOCALITY") {
      mode = Mode::kLocality;
    } else if (upper == "GPU + FABRIC PARTICIPATION") {
      mode = Mode::kFabric;
    } else if (declares(declared, kSemanticFixedWorkloads[0]) && base::equalFold(line, kSemanticFixedWorkloads[0])) {
      // A workload name is a heading only if the contract declares it and the line is nothing but
      // that name, in whatever case. Otherwise the line stays in the running and can still join
      // the current mode's list.
      mode = Mode::kInference;
    } else if (declares(declared, kSemanticFixedWorkloads[1]) && base::equalFold(line, kSemanticFixedWorkloads[1])) {
      mode = Mode::kEmbedding;
    } else if (declares(declared, kSemanticFixedWorkloads[2]) && base::equalFold(line, kSemanticFixedWorkloads[2])) {
      mode = Mode::kCheckpoint;
    } else if (upper == "NETWORK REACHABILITY") {
      mode = Mode::kReach;
    } else if (base::startsWith(upper, "NETWORK REACHABILITY REMAINS BOUNDED")) {
      // This sentence is both heading and content. It is kept as a line, and
      // lifeSVGSemanticReachGroups drops it again when it reads exactly "network reachability
      // remains bounded."
      mode = Mode::kReach;
      reach.push_back(line);
    } else if (upper == "SERVICE PATHS") {
      mode = Mode::kPaths;
    } else if (upper == "POLICY CONSTRAINTS") {
      mode = Mode::kPolicy;
    } else if (containsAny(lower, {"realized workloads remain inside", "authored enterprise ai locality"})) {
      // These sentences are recognised under whichever heading they stand and leave the mode
      // alone, so the lines after them still go to the same list.
      opening.push_back(line);
    } else {
      switch (mode) {
        // Text ahead of the first heading counts as locality.
        case Mode::kNone:
        case Mode::kLocality: locality.push_back(line); break;
        case Mode::kFabric: fabric.push_back(line); break;
        case Mode::kInference: inference.push_back(line); break;
        case Mode::kEmbedding: embedding.push_back(line); break;
        case Mode::kCheckpoint: checkpoint.push_back(line); break;
        case Mode::kReach: reach.push_back(line); break;
        case Mode::kPaths: paths.push_back(line); break;
        case Mode::kPolicy: policy.push_back(line); break;
      }
    }
  }
  if (!opening.empty()) renderSemanticProseRail(r, opening, "section-surface-blue");
  semanticHub(r, "AUTHORIZED EXECUTION LOCALITY", locality, "node-authored", "section-surface-blue");
  link(r);
  fabricParticipation(r, fabric);
  link(r);
  if (workloadBindings(r, declared, inference, embedding, checkpoint)) link(r);
  networkReachability(r, reach);
  link(r);
  servicePaths(r, paths);
  link(r);
  policyConstraints(r, policy);
  closingPlaque(r, "NETWORK + POLICY BOUND EXECUTION · THEY DO NOT BECOME EXECUTION AUTHORITY");
}

// Breaks reachability lines into titled groups, in input order. A start word opens a group and
// ordinary lines join it until the next one; those before the first form a group titled AUTHORIZED
// DESTINATIONS. Repeated start words make separate groups.
std::vector<lifeSVGSemanticReachGroup> lifeSVGSemanticReachGroups(const std::vector<std::string>& lines) {
  struct Start {
    std::string_view word;
    std::string_view title;
  };
  constexpr Start kStarts[] = {
      {"ingress", "INGRESS ALLOWED"},       {"approved egress", "APPROVED EGRESS"}, {"approved dns", "APPROVED DNS"},
      {"approved sni", "APPROVED SNI"},     {"default egress", "DEFAULT EGRESS"},
  };
  std::vector<lifeSVGSemanticReachGroup> groups;
  lifeSVGSemanticReachGroup current;
  // Files the current group if it has a title or lines, then resets it. The check keeps empty
  // input, or a start word on the first line, from producing an empty group; the reset is needed
  // because the group may just have been moved from.
  auto close = [&]() {
    if (!base::trimSpace(current.title).empty() || !current.lines.empty()) {
      if (base::trimSpace(current.title).empty()) current.title = "AUTHORIZED DESTINATIONS";
      groups.push_back(std::move(current));
    }
    current = lifeSVGSemanticReachGroup();
  };
  for (const std::string& raw : lines) {
    const std::string_view line = base::trimSpace(raw);
    const std::string lower = base::toLower(line);
    if (lower == "network reachability remains bounded.") continue;
    const Start* start = nullptr;
    for (const Start& s : kStarts) {
      // The word must be the whole line or be followed by a colon: "Ingress: gateway" opens a
      // group, while "Ingress from gateway" is an ordinary line of the current one. The size check
      // precedes the index so that the character read exists.
      if (lower == s.word || (base::startsWith(lower, s.word) && lower.size() > s.word.size() &&
                              lower[s.word.size()] == ':')) {
        start = &s;
        break;
      }
    }
    if (start == nullptr) {
      current.lines.emplace_back(line);
      continue;
    }
    // The previous group must be filed before the title is set, or it would take the new title.
    close();
    current.title = std::string(start->title);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      // Text after the colon becomes the group's first line: "Approved DNS: resolver" gives the
      // title APPROVED DNS and the line "resolver".
      const std::string_view rest = base::trimSpace(line.substr(colon + 1));
      if (!rest.empty()) current.lines.emplace_back(rest);
    }
  }
  // No start word follows the last group, so it is filed here.
  close();
  return groups;
}

}  // namespace vorn::presentation
