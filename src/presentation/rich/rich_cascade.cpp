/*
 * Chooses the renderer for a perspective section from its heading and body, then calls it.
 * rtRenderGenericSection prepares the body and hands it to rtCascadeChoice, which runs the tests
 * in a fixed order and returns the first match as an enum value; a switch turns that value into
 * the call. Some tests want a whole heading, some look for words inside it and some read the body,
 * so one section can satisfy several. The order of the tests is therefore part of the behaviour,
 * and moving one can change how existing headings are drawn.
 */
#include "presentation/rich/rich_cascade.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "presentation/rich/rich_blocks.h"
#include "presentation/rich/rich_glance.h"
#include "presentation/rich/rich_primitives.h"

namespace vorn::presentation {

namespace {

using base::contains;
using base::trimSpace;

// Compares the whole trimmed heading without regard to letter case, so an added word is enough to
// make it fail.
bool headingIs(std::string_view name, std::string_view literal) {
  return base::equalFold(trimSpace(name), literal);
}

// Only the heading is raised to capitals, so the words must be given in capitals. They match as
// substrings: RESOURCE also finds RESOURCES.
bool upperHolds(std::string_view name, std::initializer_list<std::string_view> words) {
  std::string upper = base::toUpper(name);
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return contains(upper, word); });
}

// The words may stand in any order and apart from each other, so "RELATIONSHIPS OF AWARENESS"
// satisfies AWARENESS and RELATIONSHIP.
bool upperHoldsAll(std::string_view name, std::initializer_list<std::string_view> words) {
  std::string upper = base::toUpper(name);
  return std::all_of(words.begin(), words.end(),
                     [&](std::string_view word) { return contains(upper, word); });
}

}  // namespace

bool rtLooksLikeLifecycleIntroSection(std::string_view name) {
  return headingIs(name, "EXECUTION LIFE");
}

bool rtLooksLikeLifecycleWorkloadSection(std::string_view name) {
  return headingIs(name, "WORKLOAD LIFE WITHIN THE VORN");
}

bool rtLooksLikeLifecycleDetailSection(std::string_view name) {
  // The count must equal the number of titles. A larger one would leave empty entries at the end,
  // and an empty heading would then match.
  static constexpr std::array<std::string_view, 8> kStages = {
      "CREATION + IGNITION",    "CONTINUATION IN PLACE", "CANDIDATE PREPARATION",
      "READINESS + CONTINUITY", "CUTOVER + ACCEPTANCE",  "FAILURE + UNCERTAINTY",
      "SUPERSESSION + DECAY",   "CONTINUED LIFE"};
  std::string upper = base::toUpper(trimSpace(name));
  return std::find(kStages.begin(), kStages.end(), upper) != kStages.end();
}

// The heading alone is not enough: the body must hold at least two nodes to link. "WORKLOAD AT A
// GLANCE" with a single node fails here and can still be taken by the workload test.
bool rtIsAtAGlanceSection(std::string_view name, const std::vector<std::string>& body) {
  std::string upper = base::toUpper(trimSpace(name));
  if (base::runeCount(upper) < 11 || !base::endsWith(upper, "AT A GLANCE")) return false;
  size_t nodes = 0;
  for (const std::string& line : body) {
    std::string_view text = trimSpace(line);
    // Connector lines are left out of the count, so arrows between nodes do not help to reach two.
    if (!text.empty() && !rtFlowOnly(text) && rtVisualNodeLine(text)) ++nodes;
  }
  return nodes >= 2;
}

bool rtLooksLikeConnectedExecutionSection(std::string_view name) {
  return headingIs(name, "CONNECTED EXECUTION");
}

bool rtLooksLikeAwarenessRelationshipSection(std::string_view name) {
  return upperHoldsAll(name, {"AWARENESS", "RELATIONSHIP"});
}

bool rtLooksLikeResponseRelationshipSection(std::string_view name) {
  return upperHoldsAll(name, {"RESPONSE", "RELATIONSHIP"});
}

bool rtLooksLikeContinuityRelationshipSection(std::string_view name) {
  return upperHoldsAll(name, {"CONTINUITY", "RELATIONSHIP"});
}

// All three class titles must be present, in any order, each alone on its line and in capitals.
// The flags stay set once found, so later lines cannot undo them.
bool rtHasAutonomousResponseClasses(const std::vector<std::string>& body) {
  bool scoped = false;
  bool movement = false;
  bool decay = false;
  for (const std::string& line : body) {
    std::string_view text = trimSpace(line);
    scoped = scoped || text == "SCOPED CORRECTION";
    movement = movement || text == "MOVEMENT";
    decay = decay || text == "DECAY";
  }
  return scoped && movement && decay;
}

bool rtLooksLikeAwarenessComposition(const std::vector<std::string>& body) {
  static constexpr std::array<std::string_view, 4> kTitles = {
      "NAMED DRIFT", "HEALTHY BASELINES", "SIGNALS USED BY EXECUTION", "MEASURED VALUES · EVIDENCE"};
  size_t titles = 0;
  for (const std::string& line : body) {
    std::string_view text = trimSpace(line);
    // Lines are counted, not distinct titles, so one title that appears twice also reaches the
    // limit of two.
    if (std::find(kTitles.begin(), kTitles.end(), text) != kTitles.end()) ++titles;
  }
  return titles >= 2;
}

bool rtLooksLikeOutcomeSection(std::string_view name) {
  return upperHolds(name, {"OUTCOME", "OBJECTIVE", "PRESERVE"});
}

bool rtLooksLikeWorkloadSection(std::string_view name) { return upperHolds(name, {"WORKLOAD"}); }

bool rtLooksLikeRealizationSection(std::string_view name) {
  return upperHolds(name, {"REALIZATION", "RESOURCE"});
}

// SEMANTIC ENVELOPE is one phrase here: the two words must stand together with a single space
// between them.
bool rtLooksLikeIdentitySection(std::string_view name) {
  return upperHolds(name, {"IDENTITY", "SEMANTIC ENVELOPE"});
}

bool rtLooksLikeBoundarySection(std::string_view name) {
  return upperHolds(name, {"NETWORK", "POLICY", "SECURITY"});
}

// The word is BOUNDS, so BOUNDARY does not match. "POLICY BOUNDS" does, but the boundary test runs
// earlier and takes it.
bool rtLooksLikeConstraintSection(std::string_view name, const std::vector<std::string>& /*body*/) {
  return upperHolds(name, {"SAFETY", "BOUNDS"});
}

rtCascadeRenderer rtCascadeChoice(std::string_view name, const std::vector<std::string>& body) {
  using R = rtCascadeRenderer;
  if (rtLooksLikeLifecycleIntroSection(name)) return R::LifecycleIntro;
  // Must come before the workload test, which would also accept this heading for the word
  // WORKLOAD.
  if (rtLooksLikeLifecycleWorkloadSection(name)) return R::LifecycleWorkload;
  if (rtLooksLikeLifecycleDetailSection(name)) return R::LifecycleDetail;
  if (headingIs(name, "LIVING ADAPTATION")) return R::LivingAdaptation;
  // This heading also ends in AT A GLANCE, so with two nodes in its body the next test would send
  // it to the generic chain.
  if (headingIs(name, "ADAPTATION AT A GLANCE")) return R::AdaptationGlance;
  if (rtIsAtAGlanceSection(name, body)) return R::GenericChain;
  if (rtLooksLikeConnectedExecutionSection(name)) return R::ConnectedExecution;
  if (rtLooksLikeAwarenessRelationshipSection(name)) return R::AwarenessRelationship;
  if (rtLooksLikeResponseRelationshipSection(name)) return R::ResponseRelationship;
  if (rtLooksLikeContinuityRelationshipSection(name)) return R::ContinuityRelationship;
  // The two body tests outrank the word tests below. A heading with WORKLOAD whose body holds the
  // three response classes is drawn as a response.
  if (rtHasAutonomousResponseClasses(body)) return R::GenericResponse;
  if (rtLooksLikeAwarenessComposition(body)) return R::AwarenessComposition;
  // From here on, the earlier word wins in a mixed heading: "WORKLOAD OUTCOMES" goes to Outcome
  // and "WORKLOAD IDENTITY" to Workload.
  if (rtLooksLikeOutcomeSection(name)) return R::Outcome;
  if (rtLooksLikeWorkloadSection(name)) return R::Workload;
  if (rtLooksLikeRealizationSection(name)) return R::Realization;
  if (rtLooksLikeIdentitySection(name)) return R::Identity;
  if (rtLooksLikeBoundarySection(name)) return R::Boundary;
  if (rtLooksLikeConstraintSection(name, body)) return R::GenericConstraint;
  // Can stand this late because the heading contains none of the words tested above; only a body
  // test can claim it first.
  if (headingIs(name, "ADAPTATION RETURNS TO EXECUTION")) return R::AdaptationReturn;
  // Reached when nothing matched, so every section gets a renderer, even one with an empty heading
  // and body.
  return R::GenericStructured;
}

void rtRenderGenericSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width) {
  // The body is prepared once: every test and every renderer sees it without the connector.
  std::vector<std::string> body = rtSectionBody(lines);
  using R = rtCascadeRenderer;
  // There is no default case, so a compiler that warns about unhandled enum values can point to a
  // new renderer that was not added here. Each case returns, so exactly one renderer writes the
  // section.
  switch (rtCascadeChoice(name, body)) {
    case R::LifecycleIntro: rtRenderLifecycleIntroSection(out, name, body, width); return;
    case R::LifecycleWorkload: rtRenderLifecycleWorkloadSection(out, name, body, width); return;
    case R::LifecycleDetail: rtRenderLifecycleDetailSection(out, name, body, width); return;
    case R::LivingAdaptation: rtRenderLivingAdaptation(out, name, body, width); return;
    case R::AdaptationGlance: rtRenderAdaptationGlance(out, name, body, width); return;
    case R::GenericChain: rtRenderGenericChain(out, name, body, width); return;
    case R::ConnectedExecution: rtRenderConnectedExecutionSection(out, name, body, width); return;
    case R::AwarenessRelationship:
      rtRenderAwarenessRelationshipSection(out, name, body, width);
      return;
    case R::ResponseRelationship:
      rtRenderResponseRelationshipSection(out, name, body, width);
      return;
    case R::ContinuityRelationship:
      rtRenderContinuityRelationshipSection(out, name, body, width);
      return;
    case R::GenericResponse: rtRenderGenericResponseSection(out, name, body, width); return;
    case R::AwarenessComposition: rtRenderAwarenessComposition(out, name, body, width); return;
    case R::Outcome: rtRenderOutcomeSection(out, name, body, width); return;
    case R::Workload: rtRenderWorkloadSection(out, name, body, width); return;
    case R::Realization: rtRenderRealizationSection(out, name, body, width); return;
    case R::Identity: rtRenderIdentitySection(out, name, body, width); return;
    case R::Boundary: rtRenderBoundarySection(out, name, body, width); return;
    case R::GenericConstraint: rtRenderGenericConstraintSection(out, name, body, width); return;
    case R::AdaptationReturn: rtRenderAdaptationReturn(out, name, body, width); return;
    case R::GenericStructured: rtRenderGenericStructuredSection(out, name, body, width); return;
  }
}

}  // namespace vorn::presentation
