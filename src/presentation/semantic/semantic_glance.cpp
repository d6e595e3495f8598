/*
 * Writes a short outline of a model: a heading, then one entry for each concern that at least one
 * stage touches, joined by arrows. Each stage kind is mapped to an index, the index sets a flag,
 * and a second pass over the flags prints the matching rows of a constant table. Because only
 * flags are kept, neither the order of the stages nor a repeated kind changes the output.
 */
#include <string>
#include <string_view>

#include "presentation/model/model.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

using projection::TraversalStageKind;

namespace {

// The entries stand in this fixed order whatever the order of the stages that make them present.
enum SemanticGlanceEntry : unsigned {
  kGlanceAuthoredWill,
  kGlanceOutcomes,
  kGlanceVornLife,
  kGlanceAwareness,
  kGlanceResponse,
  kGlanceReflexSafety,
  kGlanceWorkloadLife,
  kGlanceRealization,
  kGlanceNetworkPolicy,
  kGlanceEnvelope,
  kGlanceOperationalBounds,
  // Stays last, since its value sizes both the text table and the flag array and ends the print
  // loop.
  kGlanceEntryCount,
};

struct SemanticGlanceText {
  std::string_view Entry;
  std::string_view SubLine;
};

// Row n belongs to the enumerator with value n, so both lists must change together; a row left out
// at the end would still compile and print an empty name. A sub-line carries its own six-space
// indent.
constexpr SemanticGlanceText kSemanticGlanceTexts[kGlanceEntryCount] = {
    {"AUTHORED WILL", ""},
    {"OUTCOMES TO PRESERVE", ""},
    {"VORN LIFE + STABLE EXECUTION IDENTITY", ""},
    {"EXECUTION AWARENESS", "      named drift → healthy baselines → signals → measured values"},
    {"AUTONOMOUS RESPONSE", "      scoped correction · movement · decay"},
    {"REFLEX SAFETY", ""},
    {"WORKLOAD LIFE", ""},
    {"REALIZATION CONTRACT", ""},
    {"NETWORK + POLICY CONTRACT", ""},
    {"SEMANTIC ENVELOPE", ""},
    {"OPERATIONAL BOUNDS", ""},
};

// Drift and Metrics both give 3, so a model with both shows EXECUTION AWARENESS once. A kind
// without an entry gives -1, which the caller must test for before indexing.
int semanticGlanceEntryFor(TraversalStageKind kind) {
  switch (kind) {
    case TraversalStageKind::AuthoredIntent:
      return kGlanceAuthoredWill;
    case TraversalStageKind::Objectives:
      return kGlanceOutcomes;
    case TraversalStageKind::VornLifecycle:
    case TraversalStageKind::IdentityContinuity:
      return kGlanceVornLife;
    case TraversalStageKind::Drift:
    case TraversalStageKind::HealthyEnvelope:
    case TraversalStageKind::Signals:
    case TraversalStageKind::Metrics:
      return kGlanceAwareness;
    case TraversalStageKind::ReflexBehavior:
      return kGlanceResponse;
    case TraversalStageKind::ReflexSafety:
      return kGlanceReflexSafety;
    case TraversalStageKind::WorkloadLifecycle:
      return kGlanceWorkloadLife;
    case TraversalStageKind::RealizationTopology:
      return kGlanceRealization;
    case TraversalStageKind::PolicyRelationships:
      return kGlanceNetworkPolicy;
    case TraversalStageKind::Metadata:
      return kGlanceEnvelope;
    case TraversalStageKind::Operations:
      return kGlanceOperationalBounds;
    default:
      return -1;
  }
}

}  // namespace

void renderSemanticAtAGlance(std::string& out, const Model& model) {
  bool present[kGlanceEntryCount] = {};
  bool any = false;
  for (const Stage& stage : model.Stages) {
    if (const int entry = semanticGlanceEntryFor(stage.Kind); entry >= 0) {
      present[entry] = true;
      any = true;
    }
  }
  // Without a mapped stage the heading is left out too, and the output stays as it was.
  if (!any) return;

  out.append("\nSEMANTIC AT A GLANCE\n\n");
  bool first = true;
  for (unsigned entry = 0; entry < kGlanceEntryCount; ++entry) {
    if (!present[entry]) continue;
    // Written before each entry but the first one present, so no arrow trails after the last.
    if (!first) out.append("          │\n          ▼\n");
    first = false;
    out.append("  ").append(kSemanticGlanceTexts[entry].Entry).push_back('\n');
    if (!kSemanticGlanceTexts[entry].SubLine.empty()) {
      out.append(kSemanticGlanceTexts[entry].SubLine).push_back('\n');
    }
  }
}

}  // namespace vorn::presentation
