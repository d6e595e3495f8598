#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_SECTIONS_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_SECTIONS_H_

#include <optional>
#include <string>

#include "presentation/model/model.h"
#include "presentation/semantic/semantic_narrative.h"

namespace vorn::presentation {

// The section writers of the semantic text. Each appends its body under the heading the frame
// has written and answers whether it wrote the body; on false the frame adds its fallback line
// (text a writer appended before answering false stays). Contract-derived text always goes
// through appendSafeText.

/// AUTHORED WILL: authorship, lineage and the fixed closing paragraph.
bool renderSemanticAuthoredWillStage(std::string& out, const Stage& stage);
/// The cleaned AUTHORED WILL block of the stage's first node carrying an authored will; none
/// when no node carries one.
std::optional<NarrativeBlock> composeSemanticAuthoredWillStage(const Stage& stage);
/// OUTCOMES TO PRESERVE: the authored objectives as bounds.
bool renderSemanticObjectiveStage(std::string& out, const Stage& stage);
/// VORN LIFE: the fixed account of change without losing the service, with its lens hint.
bool renderSemanticVornLifecycleStage(std::string& out, const Stage& stage);
/// STABLE EXECUTION IDENTITY: what execution stays attached to.
bool renderSemanticIdentityStage(std::string& out, const Stage& stage);
/// EXECUTION AWARENESS: prologue, named drift, healthy baselines, signals and measured values.
bool renderSemanticExecutionAwarenessStage(std::string& out, const Stage* drift, const Stage* healthyEnvelope,
                                           const Stage* signals, const Stage* metrics);
/// AUTONOMOUS RESPONSE: the reflexes by response class.
bool renderSemanticReflexStage(std::string& out, const Stage& stage);
/// REFLEX SAFETY: the bounds on autonomous evaluation.
bool renderSemanticReflexSafetyStage(std::string& out, const Stage& stage);
/// REALIZATION CONTRACT: the model's realization facet.
bool renderSemanticRealizationContractStage(std::string& out, const Model& model);
/// NETWORK + POLICY CONTRACT: the model's network-policy facet and policies.
bool renderSemanticNetworkPolicyStage(std::string& out, const Model& model);
/// SEMANTIC ENVELOPE: the metadata carrier of the stage.
bool renderSemanticEnvelopeStage(std::string& out, const Stage& stage);
/// OPERATIONAL BOUNDS: the operations blocks of every operations stage of the model.
bool renderSemanticOperationalBoundsModel(std::string& out, const Model& model);
/// WORKLOAD LIFE: the stage's workloads with their claims and policies from the model.
bool renderSemanticWorkloadStage(std::string& out, const Model& model, const Stage& stage);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_SECTIONS_H_
