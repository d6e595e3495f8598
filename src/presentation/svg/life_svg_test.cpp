/*
 * Checks the whole-life drawing against small hand-built syntheses. Most tests fill a few lists of
 * a LifeSynthesis, hand it to drawSection with one drawing function, then search the SVG text for
 * exact fragments and compare the cursor's advance with a sum of heights and gaps. Expected
 * coordinates are therefore the start at y 1000 plus offsets down the section. Two tests call the
 * text helpers directly, and the last one goes through RenderLifeSVG with a complete render input.
 */
#include "presentation/svg/life_svg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/life/life_composition.h"
#include "presentation/life/life_text_test_support.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {
namespace {

using lifetest::networkRef;
using lifetest::observationRef;
using lifetest::parameterRef;
using lifetest::propositionRef;
using lifetest::realizationRef;
using lifetest::subjectRef;
using lifetest::workloadRef;

// One section drawn on its own from y 1000; returns the text written and the cursor's advance.
struct Drawn {
  std::string svg;
  double advance = 0;
};
// The renderer keeps a pointer to the synthesis, which only has to live until the call returns, so
// a temporary argument works. A skipped section shows up as an advance of 0.
Drawn drawSection(const LifeSynthesis& synthesis, void (*section)(lifeSVGRenderer&)) {
  lifeSVGRenderer r(nullptr);
  r.synthesis = &synthesis;
  r.y = 1000;
  section(r);
  return {r.out, r.y - 1000};
}

bool has(const std::string& svg, const std::string& part) { return svg.find(part) != std::string::npos; }

size_t countOf(const std::string& svg, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after the last match, so overlapping matches would count
  // separately.
  for (size_t pos = svg.find(part); pos != std::string::npos; pos = svg.find(part, pos + 1)) ++n;
  return n;
}

// Matches a bulleted line from its class attribute to its closing tag, wherever it stands. The
// text must already be in escaped form and must fit on one line, since a wrapped line is written
// as several text elements. In a negative check it rules out only this exact line, not the words
// elsewhere.
std::string copyLine(const std::string& text) { return "class=\"copy\">• " + text + "</text>"; }

Reference authoredWillRef(const std::string& id, AuthoredWillFacet will) {
  Proposition p;
  p.AuthoredWill() = std::move(will);
  return propositionRef(id, std::move(p));
}

Reference operationsRef(const std::string& id, OperationsFacet ops) {
  Proposition p;
  p.Operations() = std::move(ops);
  return propositionRef(id, std::move(p));
}

// With every list empty only the spine and the continuation are drawn, with seven bridges between.
TEST(LifeSVGFlagship, EmptySynthesis) {
  // The five skipped sections add no height, but the bridges around them are still drawn, so the
  // sum is 1396 for the spine, 7 × 68 = 476 for the bridges and 398 for the continuation: 2270 in
  // all.
  const LifeSynthesis s;
  const Drawn d = drawSection(s, renderFlagshipSVG);
  EXPECT_EQ(countOf(d.svg, "class=\"micro\" text-anchor=\"middle\">0 authored behaviors</text>"), 3u);
  EXPECT_EQ(countOf(d.svg, "class=\"section\">"), 2u);
  EXPECT_EQ(d.advance, 1396 + 7 * 68 + 102 + 250 + 46);
  // The seven bridges stand in a row after the spine.
  const double afterSpine = 1000 + 1396;
  for (int i = 0; i < 7; ++i) {
    // Coordinates are written with one decimal, so the whole number gets \".0\" appended. The
    // first dot is expected at 1000 + 1396 + 4 = 2400.0 and the last at 2400 + 68 × 6 = 2808.0.
    const std::string cy = std::to_string(static_cast<int>(afterSpine + 4 + 68 * i)) + ".0";
    EXPECT_TRUE(has(d.svg, "<circle cx=\"800.0\" cy=\"" + cy + "\" r=\"5.0\" class=\"dot\"/>")) << cy;
  }
  // The dashed curve belongs to the spine: it starts 1280 below the spine's top and ends 110 below
  // it.
  EXPECT_TRUE(has(d.svg, "<path d=\"M 1150 2280 C 1510 2280, 1510 1110, 1190 1110\" class=\"path-dash\"/>"));
}

TEST(LifeSVGFlagship, SpineCountsTakeTheirNoun) {
  // One, two and no responses cover the singular and both plural cases. The counts sit 925 below
  // the top, in columns 382 apart, and the advance stays at 1396 whatever they are.
  LifeSynthesis s;
  s.ScopedResponses = {subjectRef("reflex:a", "a")};
  s.MovementResponses = {subjectRef("reflex:b", "b"), subjectRef("reflex:c", "c")};
  const Drawn d = drawSection(s, renderLifeSpine);
  EXPECT_TRUE(
      has(d.svg, "<text x=\"418.0\" y=\"1925.0\" class=\"micro\" text-anchor=\"middle\">1 authored behavior</text>"));
  EXPECT_TRUE(
      has(d.svg, "<text x=\"800.0\" y=\"1925.0\" class=\"micro\" text-anchor=\"middle\">2 authored behaviors</text>"));
  EXPECT_TRUE(
      has(d.svg, "<text x=\"1182.0\" y=\"1925.0\" class=\"micro\" text-anchor=\"middle\">0 authored behaviors</text>"));
  EXPECT_EQ(d.advance, 1396);
}

TEST(LifeSVGFlagship, PreservationPanels) {
  LifeSynthesis lifecycleOnly;
  lifecycleOnly.Lifecycle = {subjectRef("lifecycle:x", "x")};
  Drawn d = drawSection(lifecycleOnly, renderPreservation);
  // The four fixed lines need 94 + 28 × 4 = 206 of the second row; the first keeps its 186.
  EXPECT_EQ(d.advance, 102 + 186 + 24 + 206 + 46);
  // The second row starts under the heading, the first row and the gap: 1000 + 102 + 186 + 24 =
  // 1312.
  EXPECT_TRUE(has(d.svg, "<rect x=\"812.0\" y=\"1312.0\" width=\"700.0\" height=\"206.0\""));
  EXPECT_TRUE(has(d.svg, copyLine("current execution may continue in place or prepare candidate execution")));
  EXPECT_TRUE(has(d.svg, copyLine("superseded execution decays only after safe continuation")));
  // Just the four lifecycle lines carry bullets, so nothing is listed for the will, objectives or
  // identity that this synthesis lacks.
  EXPECT_EQ(countOf(d.svg, "class=\"copy\">•"), 4u);

  EXPECT_EQ(drawSection(LifeSynthesis{}, renderPreservation).advance, 0);

  LifeSynthesis will;
  // The blank intent takes the zone of the same will with it, and the second will's intent is not
  // drawn in its place. Lineage and continuity are trimmed, and the underscores of the continuity
  // become spaces.
  will.AuthoredWill = {authoredWillRef("vorn:a", {" ", "zone-a", "role", " lin ", " make_before_break "}),
                       authoredWillRef("vorn:b", {"second intent", "", "", "", ""})};
  d = drawSection(will, renderPreservation);
  EXPECT_FALSE(has(d.svg, "zone-a"));
  EXPECT_FALSE(has(d.svg, "intent"));
  EXPECT_FALSE(has(d.svg, "role"));
  EXPECT_TRUE(has(d.svg, copyLine("lineage: lin")));
  EXPECT_TRUE(has(d.svg, copyLine("continuity: make before break")));

  // With an intent present the zone joins it on one line.
  will.AuthoredWill = {authoredWillRef("vorn:a", {"serve", "zone-a", "", "", "mbb"})};
  d = drawSection(will, renderPreservation);
  EXPECT_TRUE(has(d.svg, copyLine("intent: serve · zone: zone-a")));
  EXPECT_TRUE(has(d.svg, copyLine("continuity: mbb")));

  LifeSynthesis outcomes;
  Proposition p;
  p.Objective() = ObjectiveFacet{};
  // The value is trimmed before it goes behind its label, so the spaces do not reach the line.
  p.Objective()->InferenceP99 = " 120ms ";
  p.Objective()->MaximumCostPerRequest = "$0.01";
  p.Objective()->ContinuityMode = "snapshot_and_restore";
  outcomes.Objectives = {propositionRef("vorn:o", p)};
  Proposition id;
  // The blank second and fourth values leave no doubled separator in the joined line, and the
  // fifth value is not part of it.
  id.Identity() = IdentityFacet{"svc", " ", "trust", "", "scope"};
  outcomes.Identity = {propositionRef("vorn:i", id)};
  d = drawSection(outcomes, renderPreservation);
  EXPECT_TRUE(has(d.svg, copyLine("quality: inference p99 ≤ 120ms")));
  EXPECT_TRUE(has(d.svg, copyLine("execution: cost/request ≤ $0.01")));
  EXPECT_TRUE(has(d.svg, copyLine("continuity + recovery: snapshot and restore")));
  EXPECT_TRUE(has(d.svg, copyLine("svc · trust")));
  EXPECT_FALSE(has(d.svg, "lineage-bound"));
}

TEST(LifeSVGFlagship, ExecutionPanels) {
  LifeSynthesis names;
  // Names are compared trimmed and without regard to case, and the first spelling is kept: three
  // workloads give the two lines \"Engine\" and \"cache\".
  names.Workloads = {workloadRef("workload:a", "Engine"), workloadRef("workload:b", "engine"),
                     workloadRef("workload:c", " cache ")};
  Drawn d = drawSection(names, renderExecution);
  // Two names need only 94 + 28 × 2 = 150, so the row keeps its least advance of 218. Panels for
  // claims and network add nothing when they have no source.
  EXPECT_EQ(d.advance, 102 + 218 + 134);
  EXPECT_TRUE(has(d.svg, copyLine("Engine")));
  EXPECT_TRUE(has(d.svg, copyLine("cache")));
  EXPECT_FALSE(has(d.svg, copyLine("engine")));
  EXPECT_FALSE(has(d.svg, "WORKLOAD PROTECTION"));
  EXPECT_FALSE(has(d.svg, "NETWORK REALIZATION"));
  EXPECT_TRUE(has(d.svg, ">AUTHORIZED REALIZATION</text>"));

  EXPECT_EQ(drawSection(LifeSynthesis{}, renderExecution).advance, 0);

  // A blank network facet found in the realization list still draws its empty 96-high panel.
  LifeSynthesis network;
  network.Realization = {networkRef("policy:n", NetworkPolicyFacet{})};
  d = drawSection(network, renderExecution);
  EXPECT_TRUE(has(
      d.svg, "<rect x=\"88.0\" y=\"1320.0\" width=\"1424.0\" height=\"96.0\" rx=\"18.0\" class=\"node node-move\"/>"));
  // The extra 126 is the 96-high network panel and the 30 below it.
  EXPECT_EQ(d.advance, 102 + 218 + 126 + 134);

  RealizationFacet realization;
  realization.CPU = "8";
  realization.GPUCount = " 2 ";
  // The second profile has a blank name and the third repeats the first in another case, so one
  // name is left on the line.
  realization.Profiles = {GPUProfileFacet{}, GPUProfileFacet{}, GPUProfileFacet{}};
  realization.Profiles[0].Name = "H100-Full";
  realization.Profiles[1].Name = " ";
  realization.Profiles[2].Name = "h100-full";
  realization.SharingModel = "weighted_time_slice";
  realization.ReclaimMode = "graceful";
  // The NIC name keeps its underscore because it is an identifier, while the mode beside it is
  // turned into words: \"mlx5_0 → lossless dedicated\".
  realization.NICName = "mlx5_0";
  realization.RoCEMode = "lossless_dedicated";
  GPUClaimFacet claim;
  claim.Workload = "engine";
  claim.Priority = "90";
  // The flag is read without regard to case, so \"FALSE\" still yields \"protected from reclaim\".
  claim.Reclaimable = "FALSE";
  realization.Claims = {claim};
  NetworkPolicyFacet policy;
  policy.Locality = "us_east";
  policy.StorageSubnet = "s1";
  // Items are shown as stored, untrimmed.
  policy.IngressAllow = {" 10.0.0.0/8", "b"};
  policy.DefaultEgress = "deny_all";
  policy.BackupPathSet = "rail-b";
  LifeSynthesis full;
  full.Realization = {realizationRef("resource:r", realization)};
  full.Policy = {networkRef("policy:p", policy)};
  d = drawSection(full, renderExecution);
  EXPECT_TRUE(has(d.svg, copyLine("execution envelope: 8 CPU · 2 GPU")));
  EXPECT_TRUE(has(d.svg, copyLine("authorized GPU profiles: H100-Full")));
  EXPECT_TRUE(has(d.svg, copyLine("GPU execution: weighted time slice · graceful reclaim")));
  EXPECT_TRUE(has(d.svg, copyLine("execution fabric: mlx5_0 → lossless dedicated")));
  EXPECT_TRUE(has(d.svg, copyLine("engine — priority 90 · protected from reclaim")));
  EXPECT_TRUE(has(d.svg, copyLine("locality + network: locality us east")));
  EXPECT_TRUE(has(d.svg, copyLine("storage s1")));
  EXPECT_TRUE(has(d.svg, copyLine("ingress:  10.0.0.0/8 · b")));
  EXPECT_TRUE(has(d.svg, copyLine("default egress: deny all")));
  EXPECT_TRUE(has(d.svg, copyLine("service paths: backup rail-b")));
  // Four realization lines (94 + 28 × 4 + 30), one claim line (122 + 30) and five network lines
  // (236 + 30).
  EXPECT_EQ(d.advance, 102 + 236 + 152 + 266 + 134);
}

TEST(LifeSVGFlagship, PanelsGrowWithTheirWrappedLines) {
  // A 700-wide panel holds (700 − 52) / 8.5 = 76 characters a line, the bullet's two included.
  const std::string intent =
      "serve multi-tenant LLM chat, retrieval-augmented search and embedding inference for every regional "
      "product team";
  LifeSynthesis will;
  will.AuthoredWill = {authoredWillRef("vorn:a", {intent, "z1", "", "lin", ""})};
  Drawn d = drawSection(will, renderPreservation);
  // This line has 69 characters; a space and \"embedding\" would make 79, above the 76 that fit,
  // so the break falls after \"and\". Its baseline is 1000 + 102 + 76 = 1178.
  EXPECT_TRUE(has(d.svg, "<text x=\"114.0\" y=\"1178.0\" class=\"copy\">• intent: serve multi-tenant LLM chat, "
                         "retrieval-augmented search and</text>"));
  // Continuations hang under the text after the bullet, one 28-unit slot each.
  EXPECT_TRUE(has(d.svg, "<text x=\"128.0\" y=\"1206.0\" class=\"copy\">embedding inference for every regional "
                         "product team · zone: z1</text>"));
  // The next item follows the last continuation by one slot, 1206 + 28, so a wrapped item pushes
  // the later ones down.
  EXPECT_TRUE(has(d.svg, "<text x=\"114.0\" y=\"1234.0\" class=\"copy\">• lineage: lin</text>"));
  // Three slots: 94 + 84 = 178 stays within the row's 186.
  EXPECT_EQ(d.advance, 102 + 186 + 24 + 186 + 46);
  // A word wider than a line starts the next one and is broken where each line ends, each piece
  // marked: 71 x (8.9 units each) and "…" fill a continuation's 700 − 40 − 6 = 654 units.
  will.AuthoredWill = {authoredWillRef("vorn:a", {std::string(200, 'x'), "", "", "lin", "mbb"})};
  d = drawSection(will, renderPreservation);
  EXPECT_TRUE(has(d.svg, "class=\"copy\">• intent:</text>"));
  // The 200 characters split into 71 + 71 + 58. Only a piece that is cut short carries the mark,
  // so the last one has none.
  EXPECT_EQ(countOf(d.svg, "class=\"copy\">" + std::string(71, 'x') + "…</text>"), 2u);
  EXPECT_TRUE(has(d.svg, "class=\"copy\">" + std::string(58, 'x') + "</text>"));
  // Six slots: 94 + 168 = 262 for both panels of the first row.
  EXPECT_EQ(countOf(d.svg, "height=\"262.0\""), 2u);
  // The six slots are the \"intent:\" line, the three pieces, the lineage and the continuity. Only
  // the first row grows; the second keeps its 186.
  EXPECT_EQ(d.advance, 102 + 262 + 24 + 186 + 46);

  // Five workloads take the row to 94 + 28 × 5 = 234, so the fifth sits inside its panel.
  LifeSynthesis names;
  for (const char* name : {"a", "b", "c", "d", "e"}) names.Workloads.push_back(workloadRef(name, name));
  d = drawSection(names, renderExecution);
  // Both panels of a row take the height of the fuller one, so the count is two although only the
  // workload panel has five lines.
  EXPECT_EQ(countOf(d.svg, "height=\"234.0\""), 2u);
  EXPECT_EQ(d.advance, 102 + 234 + 30 + 134);
}

TEST(LifeSVGFlagship, Awareness) {
  LifeSynthesis families;
  Proposition p;
  p.Observation() = ObservationFacet{};
  p.Observation()->Domain = "gpu_execution";
  // The observation has a domain but no name, and a drift without a name does not open the
  // section.
  families.Drift = {propositionRef("drift:a", p)};
  EXPECT_EQ(drawSection(families, renderAwareness).advance, 0);

  LifeSynthesis s;
  s.Evidence = {observationRef("metric:a", "latency")};
  s.HealthyExpectation = {observationRef("baseline:a", "a"), observationRef("baseline:b", "b")};
  const Drawn d = drawSection(s, renderAwareness);
  // The heading's subtitle takes two lines: 102 + 22, then 118 + 206 + 116.
  EXPECT_EQ(d.advance, 564);
  EXPECT_TRUE(has(d.svg, copyLine("1 execution evidence surface")));
  EXPECT_TRUE(has(d.svg, copyLine("2 healthy expectations")));
  // A count of zero leaves its line out here, unlike the response panels, which print \"0 authored
  // behaviors\".
  EXPECT_FALSE(has(d.svg, "named departure"));

  LifeSynthesis drift;
  // The third argument supplies the drift family, which is drawn with a space for its underscore.
  // The evidence line is absent because that list is empty.
  drift.Drift = {observationRef("drift:a", "slow", "quality_drift")};
  const Drawn named = drawSection(drift, renderAwareness);
  EXPECT_TRUE(has(named.svg, copyLine("families: quality drift")));
  EXPECT_TRUE(has(named.svg, copyLine("1 authored named departure")));
  EXPECT_TRUE(has(named.svg, copyLine("named departures feed Reflex evaluation")));
  EXPECT_FALSE(has(named.svg, "execution evidence surface"));
}

TEST(LifeSVGFlagship, ResponseAndTransition) {
  LifeSynthesis decay;
  // One kind of response is enough to draw all three panels, the two others with a count of zero.
  decay.DecayResponses = {subjectRef("reflex:d", "d")};
  Drawn d = drawSection(decay, renderResponse);
  EXPECT_EQ(d.advance, 462);
  EXPECT_EQ(countOf(d.svg, copyLine("0 authored behaviors")), 2u);
  EXPECT_TRUE(has(d.svg, copyLine("1 authored behavior")));
  // Three panels with two gaps of 24 share the 1424 width: (1424 − 48) / 3 = 458.67, written as
  // 458.7. The middle one starts at 88 + 458.67 + 24 = 570.67.
  EXPECT_TRUE(has(
      d.svg, "<rect x=\"570.7\" y=\"1260.0\" width=\"458.7\" height=\"158.0\" rx=\"18.0\" class=\"node node-move\"/>"));
  // The connector ends at the top centre of the third panel: 88 + 2 × 482.67 + 229.33 = 1282.67.
  EXPECT_TRUE(has(d.svg, "<line x1=\"800.0\" y1=\"1224.0\" x2=\"1282.7\" y2=\"1260.0\" class=\"path\"/>"));
  EXPECT_EQ(drawSection(LifeSynthesis{}, renderResponse).advance, 0);

  LifeSynthesis accepted;
  accepted.Acceptance = {subjectRef("state:a", "a")};
  d = drawSection(accepted, renderTransition);
  // Acceptance alone draws the section without its failure part. With failure consequences the
  // advance below is 604, which is 210 more.
  EXPECT_EQ(d.advance, 394);
  EXPECT_TRUE(has(d.svg, "<line x1=\"1336.0\" y1=\"1230.0\" x2=\"1100.0\" y2=\"1282.0\" class=\"path\"/>"));
  EXPECT_TRUE(has(d.svg, ">CONTINUE</text>"));
  EXPECT_FALSE(has(d.svg, "FAILURE"));
  EXPECT_TRUE(has(d.svg, "Vorn&#39;s canonical readiness"));

  LifeSynthesis failing;
  failing.FailureConsequences = {subjectRef("state:f", "f")};
  d = drawSection(failing, renderTransition);
  EXPECT_EQ(d.advance, 604);
  EXPECT_TRUE(has(d.svg, ">ROLLBACK / HOLD</text>"));
  EXPECT_TRUE(has(d.svg, ">CORRECTIVE RE-ENTRY</text>"));
}

TEST(LifeSVGFlagship, Bounds) {
  LifeSynthesis blank;
  // An operations facet with no values still counts as a control fact, so both panels are drawn at
  // their least height of 190.
  blank.OperationalPermission = {operationsRef("vorn:o", OperationsFacet{})};
  Drawn d = drawSection(blank, renderBounds);
  EXPECT_EQ(d.advance, 468 + 190);
  EXPECT_EQ(countOf(d.svg, "height=\"190.0\""), 2u);
  EXPECT_EQ(drawSection(LifeSynthesis{}, renderBounds).advance, 0);

  LifeSynthesis s;
  s.ReflexSafety = {parameterRef("safety:a", "reflex.require_fresh_evidence", "true"),
                    parameterRef("safety:b", "max_evaluation_lag", "15s"),
                    parameterRef("safety:c", "stop_on_oscillation", "true"),
                    parameterRef("safety:d", "freeze_on_unresolved_drift", "make_before_break")};
  OperationsFacet ops;
  // Unfrozen means the trimmed value equals \"false\" in either case. Reflex and preemption
  // qualify; overcommit is \"true\" and stays off the line. None of the enabling switches is set,
  // so the \"enabled:\" line is missing altogether.
  ops.FreezeReflex = "FALSE";
  ops.FreezePreemption = " false ";
  ops.FreezeOvercommit = "true";
  s.OperationalPermission = {operationsRef("vorn:o", ops)};
  d = drawSection(s, renderBounds);
  // The filled panels bring the row to 216, 26 above its least height; the other 468 does not
  // change.
  EXPECT_EQ(d.advance, 468 + 216);
  EXPECT_TRUE(has(d.svg, copyLine("freeze unresolved drift: make before break")));
  EXPECT_TRUE(has(d.svg, copyLine("currently unfrozen: Reflex · preemption")));
  EXPECT_FALSE(has(d.svg, "enabled:"));
}

TEST(LifeSVGFlagship, OperationSummary) {
  EXPECT_TRUE(lifeSVGOperationSummary(nullptr).empty());
  OperationsFacet ops;
  ops.AdaptationEnabled = "true";
  // The first line states each set switch with its trimmed value, so a disabled one appears as
  // \"economics false\" instead of being dropped.
  ops.EconomicsEnabled = " false ";
  ops.FreezeProfileRebind = "false";
  // \"no\" is not read as false, so Reflex is not reported as unfrozen.
  ops.FreezeReflex = "no";
  ops.FreezeOnUnresolvedDrift = " true ";
  EXPECT_EQ(lifeSVGOperationSummary(&ops),
            (std::vector<std::string>{"enabled: adaptation true · economics false",
                                      "currently unfrozen: profile rebind", "freeze on unresolved drift: true"}));
}

TEST(LifeSVGFlagship, ContinuationAndReferenceLabels) {
  Drawn d = drawSection(LifeSynthesis{}, renderContinuation);
  EXPECT_EQ(d.advance, 102 + 250 + 46);
  EXPECT_TRUE(
      has(d.svg, "<rect x=\"88.0\" y=\"1102.0\" width=\"1424.0\" height=\"250.0\" rx=\"22.0\" class=\"frame-hi\"/>"));

  LifeSynthesis six;
  for (int i = 0; i < 6; ++i)
    six.ContinuedLife.push_back(subjectRef("c:" + std::to_string(i), "c" + std::to_string(i)));
  // Six participants give four labelled lines, c0 to c3, and a closing line for the other 6 − 4 =
  // 2. The panel grows from 250 to 385 to hold them.
  d = drawSection(six, renderContinuation);
  EXPECT_EQ(d.advance, 102 + 385 + 46);
  EXPECT_TRUE(has(d.svg, copyLine("continued execution: c3")));
  EXPECT_FALSE(has(d.svg, "c4"));
  EXPECT_TRUE(has(d.svg, copyLine("2 more canonical participants remain in continued Vorn life")));

  // The reference without a label uses up none of the four places, but it still counts as unshown:
  // five entries less four drawn labels leave 1.
  std::vector<Reference> five = {Reference{}};
  for (int i = 0; i < 4; ++i) five.push_back(subjectRef("c:" + std::to_string(i), "c" + std::to_string(i)));
  EXPECT_EQ(lifeSVGReferenceLabels(five, 4),
            (std::vector<std::string>{"continued execution: c0", "continued execution: c1", "continued execution: c2",
                                      "continued execution: c3",
                                      "1 more canonical participant remain in continued Vorn life"}));
  EXPECT_TRUE(lifeSVGReferenceLabels({}, 4).empty());
  // A limit of 0 means no limit: both labels are returned and no closing line follows.
  EXPECT_EQ(lifeSVGReferenceLabels({subjectRef("a", "a"), subjectRef("b", "b")}, 0),
            (std::vector<std::string>{"continued execution: a", "continued execution: b"}));
}

TEST(LifeSVGFlagship, SmallHelpers) {
  // Parts are trimmed before the blank test, so a part of spaces adds neither text nor a
  // separator.
  EXPECT_EQ(joinNonEmpty(" · ", {" a ", " ", "", "b"}), "a · b");
  EXPECT_EQ(joinNonEmpty(" · ", {" "}), "");
  // The prefix goes together with its blank value, so joinNonEmpty can drop such a piece from a
  // longer line.
  EXPECT_EQ(prefixIf("x ", "  "), "");
  EXPECT_EQ(prefixIf("x ", " v "), "x v");
  EXPECT_EQ(prefixSuffix("", " 8 ", " CPU"), "8 CPU");
}

// Hostile contract text in workload names, labels and network items is escaped in the document:
// it can neither close the SVG, open a script, nor break out of an attribute.
TEST(LifeSVGFlagship, HostileContractText) {
  // The text holds quotes of both kinds, a closing tag, a script element and something that
  // already looks like an entity.
  const std::string hostile = "x</svg><script>alert(\"pwn\")</script>&amp;'";
  Model model;
  model.Vorn.Label = hostile;
  auto life = std::make_shared<LifeComposition>();
  // The synthesis has to be assigned before it is dereferenced on the next line.
  life->Synthesis = LifeSynthesis{};
  LifeSynthesis& s = *life->Synthesis;
  s.Workloads = {workloadRef("workload:x", hostile)};
  NetworkPolicyFacet policy;
  policy.SNIAllow = {hostile};
  s.Policy = {networkRef("policy:x", policy)};
  s.ContinuedLife = {subjectRef("c:x", hostile)};
  RenderInput input;
  input.Kind = RenderKind::Life;
  // The input refers to the model by address, so the model must outlive the rendering.
  input.Model = &model;
  input.Life = life;
  base::Result<std::string> got = RenderLifeSVG(input);
  ASSERT_TRUE(got.ok());
  // Each ampersand is escaped whatever follows it, so \"&amp;\" in the input becomes \"&amp;amp;\"
  // and is displayed as it was written.
  const std::string escaped = "x&lt;/svg&gt;&lt;script&gt;alert(&#34;pwn&#34;)&lt;/script&gt;&amp;amp;&#39;";
  // The text was put into four values: the Vorn label, a workload, an SNI item and a
  // continued-life label. The only closing svg tag left is the document's own.
  EXPECT_EQ(countOf(*got, escaped), 4u);
  EXPECT_EQ(countOf(*got, "</svg>"), 1u);
  EXPECT_EQ(got->find("<script"), std::string::npos);
  EXPECT_TRUE(has(*got, copyLine("approved SNI: " + escaped)));
}

}  // namespace
}  // namespace vorn::presentation
