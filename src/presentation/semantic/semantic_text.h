#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEXT_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEXT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of the semantic perspective. The rich terminal and the semantic drawing read it
// back, so the title, headings, connectors and blank lines are written exactly; only headings
// start at the left margin. Section writers append to the one growing text and never remove.

/// The line written under a heading whose writer had nothing to say.
inline constexpr std::string_view kSemanticFallbackLine = "  no accepted semantic facts selected\n";

/// The semantic perspective as plain text; fails for a missing input or model, a kind other than
/// semantic, or a stage kind the text does not know.
base::Result<std::string> RenderSemanticText(const RenderInput* input);
/// RenderSemanticText of an input the caller holds.
base::Result<std::string> RenderSemanticText(const RenderInput& input);

/// One section of the semantic text: a plain section written from its stage, or one of the two
/// sections composed from several stages (awareness, operational bounds).
struct semanticCompositionSection {
  /// The heading line exactly as printed.
  std::string Label;
  /// The stage a plain section is written from; null for the composed sections.
  const presentation::Stage* Stage = nullptr;
  bool Awareness = false;
  bool OperationalBounds = false;
};

/// The last stage of each awareness kind in model order; null where the model has none.
struct semanticAwarenessStages {
  const Stage* Drift = nullptr;
  const Stage* HealthyEnvelope = nullptr;
  const Stage* Signals = nullptr;
  const Stage* Metrics = nullptr;
};

/// The model's sections in stage order, each composed section once at its first stage's place.
base::Result<std::vector<semanticCompositionSection>> composeSemanticSections(const Model* model);
/// The heading of a plain section's stage kind; none for the composed and foreign kinds.
std::optional<std::string_view> semanticStageLabel(projection::TraversalStageKind kind);
/// The awareness stages the EXECUTION AWARENESS section is written from.
semanticAwarenessStages collectSemanticAwarenessStages(const Model& model);
/// The trimmed non-blank items as prose: "a", "a and b", "a, b, and c".
std::string semanticNaturalList(const std::vector<std::string>& items);

/// SEMANTIC AT A GLANCE: the fixed chain of the entries the model's stage kinds make present.
void renderSemanticAtAGlance(std::string& out, const Model& model);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_TEXT_H_
