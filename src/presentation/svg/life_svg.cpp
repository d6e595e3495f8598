/*
 * Turns a render input into one complete SVG document, or an error when the input lacks what its
 * kind needs. The entry points check the input, and the renderer then draws the body for that kind
 * and puts the root element in front of it once the height is known. The sections of the flagship
 * drawing share one downward cursor, r.y: a section starts where the last one left it and leaves
 * it below its own last shape. The six middle sections return before drawing when the synthesis
 * holds nothing for them. Small string helpers build the panel lines and drop blank values, so a
 * missing fact leaves no dangling label or separator.
 */
#include "presentation/svg/life_svg.h"

#include <algorithm>
#include <initializer_list>

#include "base/format.h"
#include "base/text.h"
#include "presentation/life/life_composition.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/svg/adaptation_svg.h"
#include "presentation/svg/lifecycle_svg.h"
#include "presentation/svg/relationships_svg.h"
#include "presentation/svg/semantic_svg.h"

namespace vorn::presentation {

namespace {

constexpr std::string_view kCentred = kLifeSVGCentred;

// The format must take the number first and the plural suffix second, as in "%d authored
// behavior%s", because the arguments are passed in that order.
std::string countText(std::string_view format, int64_t n) { return base::format(format, n, lifePluralSuffix(n)); }

std::string behaviorCount(size_t n) { return countText("%d authored behavior%s", static_cast<int64_t>(n)); }

// A frame with its centred title, the building block of every chain and card.
void titledFrame(lifeSVGRenderer& r, std::string_view frameClass, double x, double top, double width, double height,
                 double radius, std::string_view title, double titleY) {
  r.rect(frameClass, x, top, width, height, radius);
  r.text(title, "node-title", kCentred, x + width / 2, titleY);
}

void appendIfNotEmpty(std::vector<std::string>& lines, std::string line) {
  if (!line.empty()) lines.push_back(std::move(line));
}

// An empty body gives an empty line rather than a bare label, and appendIfNotEmpty then drops it.
// The two are used as a pair for that reason.
std::string labelled(std::string_view label, const std::string& joined) {
  if (joined.empty()) return {};
  std::string line(label);
  line.append(joined);
  return line;
}

// The label and the non-blank parts joined; nothing when no part is left.
void appendJoined(std::vector<std::string>& lines, std::string_view label, std::string_view separator,
                  const std::vector<std::string>& parts) {
  // With the label "quality: " and the parts "a", " " and "b" joined by " · ", the line is
  // "quality: a · b". If all three were blank, nothing would be appended.
  appendIfNotEmpty(lines, labelled(label, joinNonEmpty(separator, parts)));
}

std::string joinItems(const std::vector<std::string>& items) { return base::join(items, " · "); }

// A null facet gives no lines, so the caller can pass the lookup result on unchecked. The order of
// the appends is the order shown in the panel.
std::vector<std::string> preservationAuthoredLines(const AuthoredWillFacet* will) {
  std::vector<std::string> lines;
  if (will == nullptr) return lines;
  const std::string_view intent = base::trimSpace(will->Intent);
  if (!intent.empty()) {
    std::string line = "intent: ";
    line.append(intent);
    const std::string_view zone = base::trimSpace(will->Zone);
    // The zone is a suffix of the intent line, so a zone authored without an intent is not shown.
    if (!zone.empty()) line.append(" · zone: ").append(zone);
    lines.push_back(std::move(line));
  }
  appendIfNotEmpty(lines, prefixIf("lineage: ", will->Lineage));
  const std::string_view continuity = base::trimSpace(will->Continuity);
  if (!continuity.empty()) lines.push_back("continuity: " + lifeDisplayValue(continuity));
  return lines;
}

// Groups the objectives into at most three lines. A group whose values are all blank leaves no
// line, so the panel height follows the groups that remain.
std::vector<std::string> preservationObjectiveLines(const ObjectiveFacet* objective) {
  std::vector<std::string> lines;
  if (objective == nullptr) return lines;
  const ObjectiveFacet& o = *objective;
  appendJoined(lines, "quality: ", " · ",
               {prefixIf("availability ≥ ", o.AvailabilityMinimum), prefixIf("inference p99 ≤ ", o.InferenceP99),
                prefixIf("embedding p99 ≤ ", o.EmbeddingP99)});
  appendJoined(lines, "execution: ", " · ",
               {prefixIf("GPU utilization ≥ ", o.MinimumGPUUtilization), prefixIf("GPU ROI ≥ ", o.MinimumGPURoi),
                prefixIf("cost/request ≤ ", o.MaximumCostPerRequest)});
  const std::string_view mode = base::trimSpace(o.ContinuityMode);
  appendJoined(lines, "continuity + recovery: ", " · ",
               {mode.empty() ? std::string() : lifeDisplayValue(mode),
                prefixIf("checkpoint restore ≤ ", o.CheckpointRestore)});
  return lines;
}

// The first line has no label: service, namespace and trust domain stand alone, joined in that
// order, with blank ones skipped.
std::vector<std::string> preservationIdentityLines(const IdentityFacet* identity) {
  std::vector<std::string> lines;
  if (identity == nullptr) return lines;
  appendJoined(lines, "", " · ", {identity->Service, identity->Namespace, identity->TrustDomain});
  appendIfNotEmpty(lines, prefixIf("remains lineage-bound through ", identity->Lineage));
  return lines;
}

// Each group becomes one line, and a group with no values disappears. The units are added as
// suffixes by prefixSuffix, which drops the unit together with a blank value: a CPU of "8", a
// blank memory and storage and a GPU count of "2" give "execution envelope: 8 CPU · 2 GPU".
std::vector<std::string> realizationLines(const RealizationFacet* realization) {
  std::vector<std::string> lines;
  if (realization == nullptr) return lines;
  const RealizationFacet& r = *realization;
  appendJoined(lines, "execution envelope: ", " · ",
               {prefixSuffix("", r.CPU, " CPU"), prefixSuffix("", r.Memory, " memory"),
                prefixSuffix("", r.Storage, " storage"), prefixSuffix("", r.GPUCount, " GPU")});
  // Profile names pass through the collector before joining, and take() hands over the list that
  // is joined. With no names the joined text is empty and labelled drops the line.
  LifeUniqueTexts profiles;
  for (const GPUProfileFacet& profile : r.Profiles) profiles.append(profile.Name);
  appendIfNotEmpty(lines, labelled("authorized GPU profiles: ", joinItems(profiles.take())));
  appendJoined(lines, "GPU execution: ", " · ",
               {lifeDisplayToken(r.SharingModel), prefixIf("overcommit ≤ ", r.MaximumOvercommit),
                prefixSuffix("", lifeDisplayToken(r.ReclaimMode), " reclaim")});
  // The arrow joins only the parts that are present, so a blank RoCE interface gives the NIC name
  // followed directly by the mode.
  appendJoined(lines, "execution fabric: ", " → ", {r.NICName, r.RoCEInterface, lifeDisplayToken(r.RoCEMode)});
  return lines;
}

// Takes a reference, not a pointer like the builders above, so the caller must check for null
// first, as renderExecution does.
std::vector<std::string> networkLines(const NetworkPolicyFacet& n) {
  std::vector<std::string> lines;
  appendJoined(lines, "locality + network: ", " · ",
               {prefixIf("locality ", lifeDisplayToken(n.Locality)), prefixIf("VCN ", n.VCN),
                prefixIf("primary ", n.PrimarySubnet), prefixIf("standby ", n.StandbySubnet)});
  appendJoined(lines, "", " · ",
               {prefixIf("storage ", n.StorageSubnet), prefixIf("observability ", n.ObservabilitySubnet)});
  // List items are shown as authored, untrimmed.
  auto listLine = [&](std::string_view label, const std::vector<std::string>& items) {
    // Only the list itself is tested for emptiness. A list holding one blank item still gives a
    // line, unlike the joined parts elsewhere in this function.
    if (!items.empty()) lines.push_back(std::string(label) + joinItems(items));
  };
  listLine("ingress: ", n.IngressAllow);
  listLine("approved egress: ", n.EgressAllow);
  appendIfNotEmpty(lines, prefixIf("default egress: ", lifeDisplayToken(n.DefaultEgress)));
  listLine("approved SNI: ", n.SNIAllow);
  listLine("approved DNS: ", n.DNSAllow);
  appendJoined(lines, "service paths: ", " · ",
               {prefixIf("preferred ", n.PreferredPathSet), prefixIf("backup ", n.BackupPathSet)});
  return lines;
}
// Surrounding blanks and letter case are ignored, so " False " counts. A blank value or another
// spelling such as "0" does not, so a switch that was never set is not reported as unfrozen.
bool isFalseSwitch(std::string_view value) { return base::equalFold(base::trimSpace(value), "false"); }

// The shared height of a row of two 700-wide panels: room for the longer of their two lists, as
// wrapped, and never less than the row's own minimum.
double panelRowHeight(const std::vector<std::string>& left, const std::vector<std::string>& right, double minimum) {
  // Wrapping depends on the width, so the 700 here must match the width the callers pass when they
  // draw the two panels.
  const size_t slots = std::max(lifeSVGPanelSlots(left, 700), lifeSVGPanelSlots(right, 700));
  // With a minimum of 186, three slots need 94 + 84 = 178 and the minimum holds; four slots need
  // 206 and the row grows.
  return std::max(minimum, 94 + 28 * static_cast<double>(slots));
}

// What a row of panels of fixed height grows by: one slot for each continuation of a wrapped line
// in the panel that wraps most.
double wrappedSlots(std::initializer_list<const std::vector<std::string>*> panels, double width) {
  size_t extra = 0;
  for (const std::vector<std::string>* lines : panels) {
    // The subtraction is unsigned, so it relies on a list taking at least one slot per line. Three
    // lines in five slots give 2 and two lines in three slots give 1; the larger wins and the row
    // grows by 2 × 28 = 56.
    extra = std::max(extra, lifeSVGPanelSlots(*lines, width) - lines->size());
  }
  return 28 * static_cast<double>(extra);
}

}  // namespace

// Every check comes before the renderer is created, so a returned error leaves out exactly as it
// was. On success the document is added after whatever out already held.
base::Status AppendLifeSVG(std::string& out, const RenderInput* input) {
  if (input == nullptr) return base::Error("presentation life svg: input is nil");
  if (input->Model == nullptr) return base::Error("presentation life svg: model is nil");
  const RenderKind kind = input->Kind;
  if (kind == RenderKind::Life) {
    // The flagship sections read the synthesis directly, so a Life input without one is refused
    // here instead of being drawn as a page with no sections.
    if (input->Life == nullptr || !input->Life->Synthesis.has_value()) {
      return base::Error("presentation life svg: flagship composition is incomplete");
    }
  } else if (kind == RenderKind::Adaptation) {
    if (input->Adaptation == nullptr) return base::Error("presentation life svg: adaptation composition is incomplete");
  } else if (kind != RenderKind::Semantic && kind != RenderKind::Lifecycle && kind != RenderKind::Relationships) {
    // Semantic, Lifecycle and Relationships need no composition check here beyond the model; any
    // kind not handled above ends in this error.
    return base::errorf("presentation life svg: render kind %q is not a Release-1 SVG entrance", renderKindName(kind));
  }
  lifeSVGRenderer renderer(input);
  renderer.renderAppending(out);
  return base::Ok();
}

// Shares the checks and drawing of AppendLifeSVG, starting from an empty string. The reserve only
// cuts down on regrowth while the body is drawn.
base::Result<std::string> RenderLifeSVG(const RenderInput* input) {
  std::string out;
  out.reserve(64 * 1024);
  VORN_CHECK(AppendLifeSVG(out, input));
  return out;
}

base::Result<std::string> RenderLifeSVG(const RenderInput& input) { return RenderLifeSVG(&input); }

// Draws into the renderer's own buffer and leaves the result there. The buffer is cleared first,
// so the document starts at offset 0.
void lifeSVGRenderer::render() {
  out.clear();
  out.reserve(64 * 1024);
  renderDocument(0);
}

// Lends the caller's string to the renderer as its output buffer, so earlier text is kept and the
// body is written in place. Until the second swap, page holds the renderer's former buffer and not
// the document.
void lifeSVGRenderer::renderAppending(std::string& page) {
  out.swap(page);
  // The size is read after the swap, so it is the length of the text the caller already had, which
  // is where the new document must begin.
  renderDocument(out.size());
  out.swap(page);
}

// The argument is the offset in out where this document begins; text before it belongs to the
// caller and is not touched. The cursor is reset, so one renderer can draw again. With a null
// input, or a Life kind without a synthesis, no branch matches and only the header and the frame
// are written.
void lifeSVGRenderer::renderDocument(size_t start) {
  y = 0;
  renderHeader();
  if (input != nullptr) {
    if (input->Kind == RenderKind::Life && synthesis != nullptr) {
      renderFlagshipSVG(*this);
    } else if (input->Kind == RenderKind::Semantic) {
      renderSemanticSVG(*this);
    } else if (input->Kind == RenderKind::Relationships) {
      renderRelationshipsSVG(*this);
    } else if (input->Kind == RenderKind::Lifecycle) {
      renderLifecycleSVG(*this);
    } else if (input->Kind == RenderKind::Adaptation) {
      renderAdaptationSVG(*this);
    }
  }

  // The root element carries the final height, known only now: the frame is written aside and
  // put in front of the drawn body, which moves once within its buffer.
  std::string page;
  // After this swap page holds the drawn body and out is empty, so the frame can be built with the
  // same calls that append to out.
  page.swap(out);
  out.reserve(8 * 1024);
  // Leaves 96 units under the final cursor position. The same value goes into the height attribute
  // and the viewBox, so the drawing keeps a scale of one: a cursor at 1000 gives 1096 in both
  // places.
  const double height = y + 96;
  out.append("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"");
  appendLifeSVGWhole(out, height);
  out.append("\" viewBox=\"0 0 1600 ");
  appendLifeSVGWhole(out, height);
  out.append("\" role=\"img\" aria-labelledby=\"vorn-life-title vorn-life-desc\">\n");
  // This id and the one on the description must match the aria-labelledby list on the root
  // element, or the image loses its accessible name.
  out.append("<title id=\"vorn-life-title\">Quorvane Vorn Life Surface</title>\n");
  out.append(
      "<desc id=\"vorn-life-desc\">Projected Vorn Life from accepted authored execution composition. Projected "
      "presentation is not runtime occurrence.</desc>\n");
  renderDefs();
  // SVG paints in document order, so the background has to come before the body or it would cover
  // it.
  out.append("<rect width=\"1600\" height=\"100%\" class=\"bg\"/>\n");
  // Inserting at start, not at 0, keeps the caller's earlier text ahead of the svg element. With
  // 500 bytes already present, the frame goes in at offset 500 and the body follows it.
  page.insert(start, out);
  page.append("</svg>\n");
  out.swap(page);
}

// Needs a non-null synthesis, which renderDocument checks before calling. The calls must stay in
// reading order, because each section takes its position from the cursor left by the one before.
void renderFlagshipSVG(lifeSVGRenderer& r) {
  renderLifeSpine(r);
  r.renderSectionBridge();
  renderPreservation(r);
  r.renderSectionBridge();
  renderExecution(r);
  r.renderSectionBridge();
  renderAwareness(r);
  r.renderSectionBridge();
  renderResponse(r);
  r.renderSectionBridge();
  renderTransition(r);
  r.renderSectionBridge();
  renderBounds(r);
  r.renderSectionBridge();
  renderContinuation(r);
}

void renderLifeSpine(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  // Saved before the title is drawn: this section measures from its own top, while the later ones
  // read the cursor after their title. The return curve at the end needs this value too.
  const double y0 = r.y;
  r.sectionTitle("VORN LIFE AT A GLANCE", "the authored execution story");
  const double t = y0 + 102;
  struct ChainNode {
    std::string_view title;
    std::string_view cls;
  };
  static constexpr ChainNode kChain[] = {
      {"AUTHORED EXECUTION CONTRACT", "node node-authored"},
      {"WORKLOAD EXECUTION INSIDE VORN LIFE", "node node"},
      {"AUTHORIZED REALIZATION + POLICY BOUNDS", "node node"},
      {"EXECUTION EVIDENCE", "node node-evidence"},
      {"HEALTHY EXPECTATION", "node node-good"},
      {"MEANINGFUL DEPARTURE", "node node-departure"},
      {"REFLEX EVALUATION", "node node-reflex"},
  };
  // Boxes are 62 high and start 104 apart, which leaves gaps of 42. Each connector covers 34 of
  // that and stops 8 short of the next box; the last box has none because the label below has its
  // own.
  for (int i = 0; i < 7; ++i) {
    const double yi = t + 104.0 * i;
    titledFrame(r, kChain[i].cls, 420, yi, 760, 62, 16, kChain[i].title, yi + 38);
    if (i < 6) r.line("spine", 800, yi + 62, 800, yi + 96);
  }

  // The seventh box starts at t + 624 and ends at t + 686, so 72 units remain above the fan. They
  // hold a short connector, the label and the start of the fan lines, all placed backwards from f.
  const double f = t + 758;
  r.y = f;
  r.text("AUTHORIZED RESPONSE", "node-title", kCentred, 800, f - 34);
  r.line("spine", 800, f - 70, 800, f - 48);
  struct FanNode {
    std::string_view title;
    std::string_view cls;
    size_t count;
  };
  const FanNode fan[] = {
      {"SCOPED CORRECTION", "node node-reflex", s.ScopedResponses.size()},
      {"MOVEMENT", "node node-move", s.MovementResponses.size()},
      {"DECAY", "node node-decay", s.DecayResponses.size()},
  };
  for (int j = 0; j < 3; ++j) {
    // The left edges are 243, 625 and 1007, and the centres 418, 800 and 1182. The middle box
    // therefore sits on the spine and the outer two are equally far from it.
    const double xj = 243 + 382.0 * j;
    r.line("path", 800, f - 28, xj + 175, f);
    titledFrame(r, fan[j].cls, xj, f, 350, 92, 16, fan[j].title, f + 36);
    r.text(behaviorCount(fan[j].count), "micro", kCentred, xj + 175, f + 65);
  }

  // The fan boxes end at f + 92. The connector runs from f + 114 to f + 150, and the next box
  // starts at f + 158.
  const double g = f + 122;
  r.line("spine", 800, g - 8, 800, g + 28);
  const double h = g + 36;
  titledFrame(r, "node node-good", 370, h, 860, 64, 16, "READINESS → CONTINUITY → ACCEPTANCE", h + 39);
  const double k = h + 104;
  r.line("path", 800, k - 38, 590, k);
  r.line("path", 800, k - 38, 1010, k);
  titledFrame(r, "node node-good", 380, k, 380, 76, 16, "CONTINUE", k + 45);
  titledFrame(r, "node node-recovery", 840, k, 380, 76, 16, "FAILURE / UNCERTAINTY", k + 32);
  r.text("rollback · hold · corrective re-entry", "micro", kCentred, 1030, k + 56);
  // The boxes above end at k + 76, so the two converging lines have 44 units in which to meet at
  // the centre of the last box.
  const double l = k + 120;
  r.line("path", 570, k + 76, 800, l);
  r.line("path", 1030, k + 76, 800, l);
  titledFrame(r, "node node-authored", 450, l, 700, 76, 18, "CONTINUED VORN LIFE", l + 46);
  // Chosen so that m - 80 equals l + 38, the middle of the last box. The dashed curve leaves its
  // right edge at x = 450 + 700 = 1150, bends out to 1510 and returns to 1190 at y0 + 110, ten
  // units right of the first box and just below its top.
  const double m = l + 118;
  std::string d = "M ";
  // Writes one whole number and then the separator that follows it, so the calls below read as the
  // path data in order: a start point, two control points and an end point.
  auto whole = [&d](double v, std::string_view after) {
    appendLifeSVGWhole(d, v);
    d.append(after);
  };
  whole(1150, " ");
  whole(m - 80, " C ");
  whole(1510, " ");
  whole(m - 80, ", ");
  whole(1510, " ");
  whole(y0 + 110, ", ");
  whole(1190, " ");
  whole(y0 + 110, "");
  r.path(d, "path-dash");
  // The last box ends at l + 76, so the next section starts 78 units below it.
  r.y = m + 36;
}

void renderPreservation(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  const AuthoredWillFacet* will = lifeAuthoredWillFacet(s.AuthoredWill);
  const ObjectiveFacet* objective = lifeObjectiveFacet(s.Objectives);
  const IdentityFacet* identity = lifeIdentityFacet(s.Identity);
  // Tested before the title is drawn, so a skipped section leaves the cursor where it was. One
  // present fact is enough to draw all four panels, some perhaps without lines.
  if (will == nullptr && objective == nullptr && identity == nullptr && s.Lifecycle.empty()) return;
  r.sectionTitle("WHAT THIS VORN PRESERVES",
                 "The authored contract defines what execution must continue to mean as workloads move, realization "
                 "changes, evidence evolves, and Reflex behavior acts.");
  const double t = r.y;
  std::vector<std::string> lifeLines;
  // These sentences are fixed; only the presence of lifecycle references decides whether they
  // appear, not what the references contain.
  if (!s.Lifecycle.empty()) {
    lifeLines = {
        "current execution may continue in place or prepare candidate execution",
        "candidate → readiness → cutover → acceptance → continued execution",
        "failed / uncertain change → rollback · hold · corrective re-entry",
        "superseded execution decays only after safe continuation",
    };
  }
  const std::vector<std::string> authored = preservationAuthoredLines(will);
  const std::vector<std::string> outcomes = preservationObjectiveLines(objective);
  const std::vector<std::string> identityLines = preservationIdentityLines(identity);
  // Each row gets its own height, shared by both of its panels so that their lower edges line up.
  // The second row is placed from the first row's height and must be computed after it.
  const double first = panelRowHeight(authored, outcomes, 186);
  // The columns run from 88 to 788 and from 812 to 1512, which leaves 24 between them and 88 at
  // each side of the 1600 wide page.
  r.renderSVGPanel("AUTHORED EXECUTION", authored, "node-authored", 88, t, 700, first);
  r.renderSVGPanel("OUTCOMES THAT REMAIN INVARIANT", outcomes, "node-good", 812, t, 700, first);
  const double lower = t + first + 24;
  const double second = panelRowHeight(lifeLines, identityLines, 186);
  r.renderSVGPanel("EXECUTION LIFE", lifeLines, "node-move", 88, lower, 700, second);
  r.renderSVGPanel("STABLE EXECUTION IDENTITY", identityLines, "node", 812, lower, 700, second);
  r.y = lower + second + 46;
}

void renderExecution(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  const std::vector<std::string> names = lifeWorkloadNames(s.Workloads);
  const RealizationFacet* realization = lifeRealizationFacet(s.Realization);
  // The lookup is given both the policy and the realization references, so network facts can
  // appear even when the realization facet is null.
  const NetworkPolicyFacet* network = lifeNetworkPolicyFacet(s.Policy, s.Realization);
  if (names.empty() && realization == nullptr && network == nullptr) return;
  r.sectionTitle("WHERE THE CONTRACT LIVES",
                 "Workload life remains inside Vorn life. Workloads inhabit only realization, protection, locality, "
                 "and continuity relationships the authored execution contract permits.");
  const double t = r.y;
  const std::vector<std::string> realized = realizationLines(realization);
  const double top = panelRowHeight(names, realized, 188);
  r.renderSVGPanel("WORKLOAD EXECUTION SURFACES", names, "node-authored", 88, t, 700, top);
  r.renderSVGPanel("AUTHORIZED REALIZATION", realized, "node", 812, t, 700, top);
  r.y = t + top + 30;
  if (realization != nullptr) {
    const std::vector<std::string> claims = lifeClaimSummaries(*realization);
    if (!claims.empty()) {
      // The slots are counted for 1424, the width the panel is drawn at; the two must change
      // together. Three claims that do not wrap give 94 + 84 = 178.
      const double h = 94 + 28.0 * static_cast<double>(lifeSVGPanelSlots(claims, 1424));
      r.renderSVGPanel("WORKLOAD PROTECTION + BINDING", claims, "node-reflex", 88, r.y, 1424, h);
      r.y += h + 30;
    }
  }
  if (network != nullptr) {
    const std::vector<std::string> lines = networkLines(*network);
    const double h = 96 + 28.0 * static_cast<double>(lifeSVGPanelSlots(lines, 1424));
    r.renderSVGPanel("NETWORK REALIZATION + POLICY BOUNDS", lines, "node-move", 88, r.y, 1424, h);
    // Both optional panels advance the cursor by their own height plus 30, so a missing one leaves
    // no gap and the closing box below moves up.
    r.y += h + 30;
  }
  const double c = r.y;
  titledFrame(r, "node node-authored", 88, c, 1424, 92, 18, "REALIZATION REMAINS SUBORDINATE", c + 38);
  r.text("Realization may change; these relationships never become another scheduler or execution authority.", "copy",
         kCentred, 800, c + 66);
  r.y = c + 134;
}

void renderAwareness(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  const int64_t evidence = lifeObservationCount(s.Evidence);
  const int64_t healthy = lifeObservationCount(s.HealthyExpectation);
  const LifeDriftSummary drift = lifeDriftSummary(s.Drift);
  // Drift families alone do not open this section: without evidence, expectations or named
  // departures it is skipped even if families exist.
  if (evidence == 0 && healthy == 0 && drift.Names.empty()) return;
  r.sectionTitle("HOW THE VORN KNOWS",
                 "Execution evidence is part of execution itself. The Vorn evaluates observed execution against its "
                 "authored healthy envelope and gives meaningful names to departures that may drive bounded response.");
  const double t = r.y;
  struct ChainNode {
    std::string_view title;
    std::string_view cls;
  };
  static constexpr ChainNode kChain[] = {
      {"EXECUTION EVIDENCE", "node node-evidence"},
      {"HEALTHY EXPECTATION", "node node-good"},
      {"MEANINGFUL DEPARTURE", "node node-departure"},
      {"REFLEX EVALUATION", "node node-reflex"},
  };
  for (int i = 0; i < 4; ++i) {
    // Four boxes of 310 at steps of 336 run from 141 to 1459, centred on the page. The gaps are 26
    // wide and each connector fills 20 of them.
    const double xi = 141 + 336.0 * i;
    titledFrame(r, kChain[i].cls, xi, t, 310, 76, 16, kChain[i].title, t + 45);
    if (i < 3) r.line("spine", xi + 310, t + 38, xi + 330, t + 38);
  }
  const double p = t + 118;
  r.y = p;
  std::vector<std::string> awareness;
  if (evidence > 0) awareness.push_back(countText("%d execution evidence surface%s", evidence));
  if (healthy > 0) awareness.push_back(countText("%d healthy expectation%s", healthy));
  std::vector<std::string> departures;
  if (!drift.Families.empty()) departures.push_back("families: " + joinItems(drift.Families));
  if (!drift.Names.empty()) {
    departures.push_back(countText("%d authored named departure%s", static_cast<int64_t>(drift.Names.size())));
    departures.push_back("named departures feed Reflex evaluation");
  }
  // Both lists must be complete before this line, because the shared height depends on how their
  // text wraps at 699, the width used for drawing.
  const double h = 164 + wrappedSlots({&awareness, &departures}, 699);
  r.renderSVGPanel("EXECUTION AWARENESS", awareness, "node-evidence", 88, p, 699, h);
  r.renderSVGPanel("NAMED DEPARTURE FAMILIES", departures, "node-departure", 813, p, 699, h);
  const double q = p + h + 42;
  titledFrame(r, "node node-reflex", 300, q, 1000, 74, 18,
              "Evidence → healthy expectation → meaningful departure → Reflex evaluation", q + 45);
  r.y = q + 116;
}

void renderResponse(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  // One non-empty group draws all three panels; the others then show a count of zero.
  if (s.ScopedResponses.empty() && s.MovementResponses.empty() && s.DecayResponses.empty()) return;
  r.sectionTitle("HOW THE VORN RESPONDS",
                 "Reflex behavior is authored execution behavior, not an external controller reacting to "
                 "infrastructure state.");
  const double t = r.y;
  r.text("Response remains bounded to the execution surfaces and continuity semantics this Vorn carries.", "copy-hi",
         {}, 88, t + 20);
  const double a = t + 54;
  r.y = a;
  titledFrame(r, "node node-reflex", 510, a, 580, 68, 16, "AUTHORIZED RESPONSE", a + 41);
  const double b = a + 104;
  r.y = b;
  struct ResponsePanel {
    std::string_view title;
    std::string_view tone;
    size_t count;
    std::string_view second;
    std::string_view third;
  };
  const ResponsePanel panels[] = {
      {"SCOPED CORRECTION", "node-reflex", s.ScopedResponses.size(), "preserve current execution",
       "without generation movement"},
      {"MOVEMENT", "node-move", s.MovementResponses.size(), "may prepare or shift", "authorized realization"},
      {"DECAY", "node-decay", s.DecayResponses.size(), "may retire superseded execution", "only after stability"},
  };
  // All three lists are built before any panel is drawn, because the common height needs the one
  // that wraps most.
  std::vector<std::string> lines[3];
  for (int j = 0; j < 3; ++j) {
    lines[j] = {behaviorCount(panels[j].count), std::string(panels[j].second), std::string(panels[j].third)};
  }
  const double h = 158 + wrappedSlots({&lines[0], &lines[1], &lines[2]}, 1376.0 / 3);
  for (int j = 0; j < 3; ++j) {
    // Three panels of 1376/3 and two gaps of 24 fill the 1424 between the margins. The step is
    // 1448/3, about 482.7, so the left edges are 88, about 570.7 and about 1053.3, and the middle
    // panel is centred on 800.
    const double xj = 88 + j * 1448.0 / 3;
    // Since b is a + 104, b - 36 is the lower edge of the 68 high box above, and 688/3 is half a
    // panel's width.
    r.line("path", 800, b - 36, xj + 688.0 / 3, b);
    r.renderSVGPanel(panels[j].title, lines[j], panels[j].tone, xj, b, 1376.0 / 3, h);
  }
  r.y = b + h + 44;
}

void renderTransition(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  if (s.ReadinessContinuity.empty() && s.Acceptance.empty() && s.FailureConsequences.empty()) return;
  r.sectionTitle("CHANGE WITHOUT LOSING THE VORN",
                 "Movement does not replace current execution merely because another realization is available.");
  const double t = r.y;
  r.text("Candidate execution must return through the Vorn's canonical readiness, continuity, and acceptance path.",
         "copy-hi", {}, 88, t + 20);
  const double b = t + 58;
  r.y = b;
  static constexpr std::string_view kChain[] = {"CURRENT EXECUTION", "CANDIDATE EXECUTION", "READINESS", "CONTINUITY",
                                                "ACCEPTANCE"};
  for (int i = 0; i < 5; ++i) {
    // Five boxes of 242 at steps of 268 run from 143 to 1457. The last is centred on 1215 + 121 =
    // 1336, where the two branching lines below begin.
    const double xi = 143 + 268.0 * i;
    titledFrame(r, "node node-good", xi, b, 242, 70, 15, kChain[i], b + 42);
    if (i < 4) r.line("spine", xi + 242, b + 35, xi + 263, b + 35);
  }
  const double c = b + 122;
  r.y = c;
  r.line("path", 1336, b + 70, 550, c);
  r.line("path", 1336, b + 70, 1100, c);
  titledFrame(r, "node node-good", 370, c, 360, 72, 16, "CONTINUE", c + 44);
  // Only the right-hand column grows. With failure consequences the cursor ends at the re-entry
  // box, c + 210; without them it stays at c.
  if (!s.FailureConsequences.empty()) {
    titledFrame(r, "node node-recovery", 890, c, 420, 72, 16, "FAILURE / UNCERTAINTY", c + 44);
    const double d = c + 108;
    r.y = d;
    r.line("spine", 1100, d - 36, 1100, d);
    titledFrame(r, "node node-recovery", 920, d, 360, 68, 15, "ROLLBACK / HOLD", d + 41);
    const double f = d + 102;
    r.y = f;
    r.line("spine", 1100, f - 34, 1100, f);
    titledFrame(r, "node node-move", 920, f, 360, 68, 15, "CORRECTIVE RE-ENTRY", f + 41);
  }
  // Added to whichever row was drawn last: the section ends at c + 322 with the failure column and
  // at c + 112 without it.
  r.y += 112;
}

void renderBounds(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  const std::vector<std::string> facts = lifeControlFacts(s.ReflexSafety);
  const OperationsFacet* ops = lifeOperationsFacet(s.OperationalPermission);
  if (facts.empty() && ops == nullptr) return;
  r.sectionTitle("BOUNDED AUTONOMY",
                 "Autonomous execution is not uncontrolled execution. Reflex Safety and current operational "
                 "permission bound whether and how authored response may act.");
  const double a = r.y;
  titledFrame(r, "node node-reflex", 530, a, 540, 68, 16, "REFLEX EVALUATION", a + 41);
  const double p = a + 112;
  r.y = p;
  // Accepts a null facet and then returns no lines, so the section can be drawn with safety facts
  // alone.
  const std::vector<std::string> summary = lifeSVGOperationSummary(ops);
  // Three slots need 84 + 104 = 188, so the minimum of 190 applies; four need 216. The taller list
  // sets the height of both panels.
  const double h = std::max(
      28.0 * static_cast<double>(std::max(lifeSVGPanelSlots(facts, 700), lifeSVGPanelSlots(summary, 700))) + 104,
      190.0);
  // 438 and 1162 are the panel centres, 88 + 350 and 812 + 350. The lines leaving the panels below
  // use the same two values.
  r.line("path", 800, a + 68, 438, p);
  r.line("path", 800, a + 68, 1162, p);
  r.renderSVGPanel("REFLEX SAFETY", facts, "node-reflex", 88, p, 700, h);
  r.renderSVGPanel("OPERATIONAL PERMISSION", summary, "node-warn", 812, p, 700, h);
  const double bottom = p + h;
  const double d = bottom + 46;
  r.line("path", 438, bottom, 800, d);
  r.line("path", 1162, bottom, 800, d);
  r.text("bounds whether / how response may act", "copy-hi", kCentred, 800, d + 32);
  r.line("spine", 800, d + 48, 800, d + 86);
  r.rect("node node-authored", 500, d + 94, 600, 70, 16);
  r.text("AUTHORIZED RESPONSE", "node-title", kCentred, 800, d + 137);
  r.y = d + 208;
}

// Has no early return: the four fixed sentences are shown even when the synthesis names no
// continued life.
void renderContinuation(lifeSVGRenderer& r) {
  const LifeSynthesis& s = *r.synthesis;
  r.sectionTitle("CONTINUED VORN LIFE",
                 "Acceptance, bounded failure consequences, and safe continuation remain part of one Vorn life.");
  const double t = r.y;
  std::vector<std::string> lines = {
      "Successful continuation does not create a new service.",
      "The realization may have changed; a failed attempt may have rolled back.",
      "Superseded execution may have decayed after safe continuation.",
      "The authored execution contract remains the continuity anchor.",
  };
  // At most four labels and one remainder line are added, so the card holds between four and nine
  // lines.
  for (std::string& line : lifeSVGReferenceLabels(s.ContinuedLife, 4)) lines.push_back(std::move(line));
  // Nine lines give 243 + 142 = 385. The closing sentence sits 42 above the lower edge, which
  // keeps it 45 below the last line for any count.
  const double height = 27.0 * static_cast<double>(lines.size()) + 142;
  r.rect("frame-hi", 88, t, 1424, height, 22);
  r.circle("halo", 158, t + 72, 28);
  r.circle("dot", 158, t + 72, 7);
  r.text("THE VORN REMAINS RECOGNIZABLE THROUGH CHANGING REALIZATION", "node-title", {}, 212, t + 46);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Long lines are shortened, not wrapped, because the height allows one row of 27 per line. The
    // room is measured from the text's start at 212 to the card's right edge at 88 + 1424 = 1512.
    r.text(lifeSVGShortenToWidth("• " + lines[k], "copy", lifeSVGRoomFrom(212, 1512)), "copy", {}, 212,
           t + 82 + 27.0 * static_cast<double>(k));
  }
  r.text("authored contract → execution truth → bounded change → continued life ↺", "copy-hi", kCentred, 800,
         t + height - 42);
  r.badge("AUTHORED → PROJECTED", 1230, t + 42, 234);
  r.y = t + height + 46;
}

// Parts are trimmed before the test and before they are added. The separator is written only once
// something has been kept, so " a ", "" and "b" give "a · b" with no stray separator at either
// end.
std::string joinNonEmpty(std::string_view separator, const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    const std::string_view trimmed = base::trimSpace(part);
    if (trimmed.empty()) continue;
    if (!out.empty()) out.append(separator);
    out.append(trimmed);
  }
  return out;
}

std::string prefixIf(std::string_view prefix, std::string_view value) { return prefixSuffix(prefix, value, ""); }

// A blank value returns an empty string, so neither the prefix nor the suffix can appear alone.
// The value is trimmed: " 8 " with the suffix " CPU" gives "8 CPU".
std::string prefixSuffix(std::string_view prefix, std::string_view value, std::string_view suffix) {
  const std::string_view trimmed = base::trimSpace(value);
  if (trimmed.empty()) return {};
  std::string out(prefix);
  out.append(trimmed).append(suffix);
  return out;
}

// The first line repeats the authored values after their names, whatever they are. The second
// lists only switches explicitly set to false, so a frozen or blank switch is simply absent from
// it.
std::vector<std::string> lifeSVGOperationSummary(const OperationsFacet* facet) {
  std::vector<std::string> lines;
  if (facet == nullptr) return lines;
  appendJoined(lines, "enabled: ", " · ",
               {prefixIf("adaptation ", facet->AdaptationEnabled), prefixIf("economics ", facet->EconomicsEnabled),
                prefixIf("profile rebinding ", facet->ProfileRebindingEnabled)});
  std::vector<std::string> unfrozen;
  if (isFalseSwitch(facet->FreezeReflex)) unfrozen.emplace_back("Reflex");
  if (isFalseSwitch(facet->FreezeProfileRebind)) unfrozen.emplace_back("profile rebind");
  if (isFalseSwitch(facet->FreezePreemption)) unfrozen.emplace_back("preemption");
  if (isFalseSwitch(facet->FreezeOvercommit)) unfrozen.emplace_back("overcommit");
  appendIfNotEmpty(lines, labelled("currently unfrozen: ", joinItems(unfrozen)));
  appendIfNotEmpty(lines, prefixIf("freeze on unresolved drift: ", facet->FreezeOnUnresolvedDrift));
  return lines;
}

// A limit of zero or less means no limit. The result can hold one line more than the limit,
// because the remainder line is added after the loop.
std::vector<std::string> lifeSVGReferenceLabels(const std::vector<Reference>& references, int64_t limit) {
  std::vector<std::string> lines;
  if (references.empty()) return lines;
  for (const Reference& reference : references) {
    // The limit counts lines kept, not references visited, so a reference with an empty label does
    // not use up a place.
    if (limit > 0 && static_cast<int64_t>(lines.size()) >= limit) break;
    const std::string label = lifeReferenceLabel(reference);
    if (!label.empty()) lines.push_back("continued execution: " + label);
  }
  // Taken before the remainder line is added, so it counts references without a line, including
  // those with an empty label. Seven labelled references with a limit of 4 leave 3; three
  // references of which one has no label leave 1.
  const int64_t rest = static_cast<int64_t>(references.size()) - static_cast<int64_t>(lines.size());
  if (rest > 0) {
    lines.push_back(
        base::format("%d more canonical participant%s remain in continued Vorn life", rest, lifePluralSuffix(rest)));
  }
  return lines;
}

}  // namespace vorn::presentation
