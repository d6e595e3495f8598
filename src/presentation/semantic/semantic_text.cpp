/*
 * Turns a model into the semantic perspective's plain text. RenderSemanticText checks its input,
 * writes the title and label, and asks composeSemanticSections for an ordered plan of headings. It
 * then writes the glance block and walks the plan, handing each section to the writer its flags or
 * stage select. Every writer appends to the same string and reports by its bool whether it wrote
 * anything, which decides on the fallback line. Plan entries and the collected awareness stages
 * point into the model's stage vector, so that vector must stay unchanged until rendering ends.
 */
#include "presentation/semantic/semantic_text.h"

#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"
#include "presentation/semantic/semantic_sections.h"

namespace vorn::presentation {

using projection::TraversalStageKind;

namespace {

// Goes between sections only. Its leading newline leaves a blank line after a body that ends in a
// newline, and the section loop adds another newline before the next heading.
constexpr std::string_view kSemanticSectionConnector = "\n        ↓\n";

// These four kinds share one section. composeSemanticSections tests for them before asking for a
// label, because semanticStageLabel has none for them and composition would otherwise fail.
bool isSemanticAwarenessKind(TraversalStageKind kind) {
  return kind == TraversalStageKind::Drift || kind == TraversalStageKind::HealthyEnvelope ||
         kind == TraversalStageKind::Signals || kind == TraversalStageKind::Metrics;
}

// Passes on the writer's bool, where false makes the caller print the fallback line. Two of the
// writers receive only the model, so for RealizationTopology and PolicyRelationships the stage
// merely places the section. A kind that gains a label in semanticStageLabel needs a case here
// too, or its heading stands over the fallback line.
bool writeSemanticPlainSection(std::string& out, const Model& model, const Stage& stage) {
  switch (stage.Kind) {
    case TraversalStageKind::AuthoredIntent:
      return renderSemanticAuthoredWillStage(out, stage);
    case TraversalStageKind::Objectives:
      return renderSemanticObjectiveStage(out, stage);
    case TraversalStageKind::VornLifecycle:
      return renderSemanticVornLifecycleStage(out, stage);
    case TraversalStageKind::IdentityContinuity:
      return renderSemanticIdentityStage(out, stage);
    case TraversalStageKind::ReflexBehavior:
      return renderSemanticReflexStage(out, stage);
    case TraversalStageKind::ReflexSafety:
      return renderSemanticReflexSafetyStage(out, stage);
    case TraversalStageKind::WorkloadLifecycle:
      return renderSemanticWorkloadStage(out, model, stage);
    case TraversalStageKind::RealizationTopology:
      return renderSemanticRealizationContractStage(out, model);
    case TraversalStageKind::PolicyRelationships:
      return renderSemanticNetworkPolicyStage(out, model);
    case TraversalStageKind::Metadata:
      return renderSemanticEnvelopeStage(out, stage);
    default:
      // Composition admits only the kinds above as plain sections.
      return false;
  }
}

}  // namespace

base::Result<std::string> RenderSemanticText(const RenderInput* input) {
  // The checks run from the outside in, since each dereferences what the one before has proved
  // present. An input with both a null model and a foreign kind therefore reports the model.
  if (input == nullptr) return base::Error("presentation semantic render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation semantic render: model is nil");
  if (input->Kind != RenderKind::Semantic) {
    return base::errorf("presentation semantic render: render kind %q is not semantic",
                        renderKindName(input->Kind));
  }
  const Model& model = *input->Model;

  std::string text;
  text.reserve(16384);
  text.append("VORN LIFE · SEMANTIC\n");
  // The label is trimmed before the test, so a label of blanks adds no empty line below the title.
  if (const std::string_view label = base::trimSpace(model.Vorn.Label); !label.empty()) {
    appendSafeText(text, label);
    text.push_back('\n');
  }

  const semanticAwarenessStages awareness = collectSemanticAwarenessStages(model);
  // Composed before any section is written, so an unsupported stage kind anywhere in the model
  // yields an error and no partial text.
  VORN_TRY(const std::vector<semanticCompositionSection> sections, composeSemanticSections(&model));

  renderSemanticAtAGlance(text, model);

  for (size_t i = 0; i < sections.size(); ++i) {
    const semanticCompositionSection& section = sections[i];
    if (i > 0) text.append(kSemanticSectionConnector);
    text.push_back('\n');
    text.append(section.Label);
    text.push_back('\n');
    bool written = false;
    // The flags are tested before Stage because both composed sections carry a null Stage.
    if (section.Awareness) {
      written = renderSemanticExecutionAwarenessStage(text, awareness.Drift, awareness.HealthyEnvelope,
                                                      awareness.Signals, awareness.Metrics);
    } else if (section.OperationalBounds) {
      written = renderSemanticOperationalBoundsModel(text, model);
    } else if (section.Stage != nullptr) {
      written = writeSemanticPlainSection(text, model, *section.Stage);
    }
    if (!written) text.append(kSemanticFallbackLine);
  }
  return text;
}

// The address of a reference is not null, so the nil-input error belongs to the pointer overload;
// the model and kind checks still apply.
base::Result<std::string> RenderSemanticText(const RenderInput& input) { return RenderSemanticText(&input); }

base::Result<std::vector<semanticCompositionSection>> composeSemanticSections(const Model* model) {
  if (model == nullptr) return base::Error("presentation semantic composition: model is nil");
  std::vector<semanticCompositionSection> sections;
  // An upper bound: a stage adds one section or, when its composed section already exists, none.
  sections.reserve(model->Stages.size());
  bool haveAwareness = false;
  bool haveOperationalBounds = false;
  for (const Stage& stage : model->Stages) {
    if (isSemanticAwarenessKind(stage.Kind)) {
      // Only the first awareness stage adds the section. Stages Signals, Objectives, Drift give
      // EXECUTION AWARENESS, then OUTCOMES TO PRESERVE, and Drift adds nothing.
      if (!haveAwareness) {
        haveAwareness = true;
        sections.push_back({"EXECUTION AWARENESS", nullptr, true, false});
      }
      continue;
    }
    if (stage.Kind == TraversalStageKind::Operations) {
      if (!haveOperationalBounds) {
        haveOperationalBounds = true;
        sections.push_back({"OPERATIONAL BOUNDS", nullptr, false, true});
      }
      continue;
    }
    const std::optional<std::string_view> label = semanticStageLabel(stage.Kind);
    if (!label) {
      return base::errorf("presentation semantic composition: unsupported semantic stage %q",
                          projection::traversalStageKindName(stage.Kind));
    }
    // Plain kinds are not merged, so two Objectives stages give two sections with the same
    // heading, each pointing at its own stage.
    sections.push_back({std::string(*label), &stage, false, false});
  }
  return sections;
}

std::optional<std::string_view> semanticStageLabel(TraversalStageKind kind) {
  switch (kind) {
    case TraversalStageKind::AuthoredIntent:
      return "AUTHORED WILL";
    case TraversalStageKind::Objectives:
      return "OUTCOMES TO PRESERVE";
    case TraversalStageKind::VornLifecycle:
      return "VORN LIFE";
    case TraversalStageKind::IdentityContinuity:
      return "STABLE EXECUTION IDENTITY";
    case TraversalStageKind::ReflexBehavior:
      return "AUTONOMOUS RESPONSE";
    case TraversalStageKind::ReflexSafety:
      return "REFLEX SAFETY";
    case TraversalStageKind::WorkloadLifecycle:
      return "WORKLOAD LIFE";
    case TraversalStageKind::RealizationTopology:
      return "REALIZATION CONTRACT";
    case TraversalStageKind::PolicyRelationships:
      return "NETWORK + POLICY CONTRACT";
    case TraversalStageKind::Metadata:
      return "SEMANTIC ENVELOPE";
    default:
      return std::nullopt;
  }
}

semanticAwarenessStages collectSemanticAwarenessStages(const Model& model) {
  semanticAwarenessStages stages;
  for (const Stage& stage : model.Stages) {
    switch (stage.Kind) {
      case TraversalStageKind::Drift:
        // A later stage of the same kind overwrites the pointer, so with Signals at indexes 0 and
        // 2 the result points at index 2.
        stages.Drift = &stage;
        break;
      case TraversalStageKind::HealthyEnvelope:
        stages.HealthyEnvelope = &stage;
        break;
      case TraversalStageKind::Signals:
        stages.Signals = &stage;
        break;
      case TraversalStageKind::Metrics:
        stages.Metrics = &stage;
        break;
      default:
        break;
    }
  }
  return stages;
}

std::string semanticNaturalList(const std::vector<std::string>& items) {
  // The views point into the caller's items and are copied only when the result is built. Repeated
  // items are kept: "x", "x" reads "x and x".
  std::vector<std::string_view> kept;
  kept.reserve(items.size());
  for (const std::string& item : items) {
    if (const std::string_view trimmed = base::trimSpace(item); !trimmed.empty()) kept.push_back(trimmed);
  }
  std::string out;
  if (kept.empty()) return out;
  if (kept.size() == 1) return std::string(kept[0]);
  if (kept.size() == 2) {
    out.append(kept[0]).append(" and ").append(kept[1]);
    return out;
  }
  // Stops before the last item, which gets its own joint. For a, b, c the loop writes "a, b" and
  // the line after it adds ", and c".
  for (size_t i = 0; i + 1 < kept.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(kept[i]);
  }
  out.append(", and ").append(kept.back());
  return out;
}

}  // namespace vorn::presentation
