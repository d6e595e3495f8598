#ifndef VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_
#define VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_

// Builders of hand-made stages for the semantic section writer tests, and the fixed paragraphs
// of each section.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_test_support.h"
#include "presentation/semantic/semantic_sections.h"

namespace vorn::presentation::semantictest {

using texttest::lines;

/// A node reference holding the proposition.
inline Reference nodeRef(Proposition proposition, std::string canonicalID = "node:x") {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID(std::move(canonicalID));
  reference.setLabel(reference.CanonicalID());
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A reference of another kind, holding the proposition when one is given.
inline Reference kindRef(std::string kind, std::optional<Proposition> proposition = std::nullopt) {
  Reference reference;
  reference.setKind(std::move(kind));
  reference.setCanonicalID("element:x");
  reference.setProposition(std::move(proposition));
  return reference;
}

/// A stage of the kind holding the references.
inline Stage stageOf(projection::TraversalStageKind kind, std::vector<Reference> references) {
  Stage stage;
  stage.Kind = kind;
  stage.References = std::move(references);
  return stage;
}

/// A fact with a single value.
inline PresentationFact fact(std::string key, std::string value) {
  PresentationFact f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  return f;
}

/// A fact with a list of values.
inline PresentationFact listFact(std::string key, std::vector<std::string> values) {
  PresentationFact f;
  f.Key = std::move(key);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

/// A proposition whose resource facet has the kind, name and attributes.
inline Proposition resourceProposition(std::string kind, std::string name,
                                       std::vector<PresentationFact> attributes = {}) {
  Proposition p;
  p.Resource() = ResourceFacet{};
  p.Resource()->Kind = std::move(kind);
  p.Resource()->Name = std::move(name);
  p.Resource()->Attributes = std::move(attributes);
  return p;
}

/// A workload node reference of the name, as the workload stage holds one per declared workload.
inline Reference workloadRef(std::string name) {
  Reference reference;
  reference.setKind(kReferenceKindNode);
  reference.setCanonicalID("workload:" + name);
  reference.setLabel(std::move(name));
  reference.setStructure(CanonicalStructure{});
  reference.editStructure()->Kind = projection::kNodeKindWorkload;
  return reference;
}

/// A node reference carrying the realization facet, as the whole-Vorn carrier does.
inline Reference realizationCarrier(RealizationFacet realization) {
  Proposition p = resourceProposition("vorn", "vorn");
  p.Resource()->Realization() = std::move(realization);
  return nodeRef(std::move(p), "vorn:v");
}

/// A node reference carrying the network-policy facet.
inline Reference networkCarrier(NetworkPolicyFacet network) {
  Proposition p = resourceProposition("vorn", "vorn");
  p.Resource()->NetworkPolicy() = std::move(network);
  return nodeRef(std::move(p), "vorn:v");
}

/// A policy reference whose network-policy facet holds the one policy.
inline Reference policyRef(PolicySemanticFacet policy) {
  Proposition p = resourceProposition("policy", "policy");
  p.Resource()->NetworkPolicy() = NetworkPolicyFacet{};
  p.Resource()->NetworkPolicy()->Policies.push_back(std::move(policy));
  return nodeRef(std::move(p), "policy:x");
}

/// A policy of the action, target and value naming one workload, and more in its list.
inline PolicySemanticFacet policy(std::string action, std::string target, std::string value,
                                  std::string workload = {}, std::vector<std::string> workloads = {},
                                  std::string reason = {}) {
  PolicySemanticFacet p;
  p.Action = std::move(action);
  p.Target = std::move(target);
  p.Value = std::move(value);
  p.Workload = std::move(workload);
  p.Workloads = std::move(workloads);
  p.Reason = std::move(reason);
  return p;
}

/// A GPU claim of the workload.
inline GPUClaimFacet claim(std::string workload, std::string preferred = {}, std::vector<std::string> acceptable = {},
                           std::string priority = {}, std::string reclaimable = {}) {
  GPUClaimFacet c;
  c.Workload = std::move(workload);
  c.PreferredProfile = std::move(preferred);
  c.AcceptableProfiles = std::move(acceptable);
  c.Priority = std::move(priority);
  c.Reclaimable = std::move(reclaimable);
  return c;
}

/// A model holding the stages.
inline Model modelOf(std::vector<Stage> stages) {
  Model model;
  model.Traversal.Kind = projection::TraversalKind::Semantic;
  model.Stages = std::move(stages);
  return model;
}

/// The model's stage of the kind; null when it has none.
inline const Stage* stageOfKind(const Model& model, projection::TraversalStageKind kind) {
  for (const Stage& stage : model.Stages) {
    if (stage.Kind == kind) return &stage;
  }
  return nullptr;
}

// The fixed paragraphs each section writer opens and closes with, shared by the writers' own
// tests and the runs of the example contracts.

/// The SEMANTIC ENVELOPE section's opening and closing paragraphs.
inline const std::string kEnvelopeOpening = lines({
    "  The execution relationships above belong to a specific authored Vorn,",
    "  not to whichever realization happens to carry them at this moment.",
    "",
    "  Its semantic context remains attached as execution moves, rebinds,",
    "  recovers, and replaces underlying realization.",
    "",
});
inline const std::string kEnvelopeClosing = lines({
    "",
    "  This semantic envelope extends stable execution identity with the",
    "  descriptive context that must remain attached as realization changes.",
    "",
    "  These authored semantics describe what this execution is and the context",
    "  that must survive movement, rebind, recovery, and replacement.",
    "  They travel with the Vorn; they do not become another placement,",
    "  policy, or adaptation authority.",
});

/// The OPERATIONAL BOUNDS section's opening and closing paragraphs, and its drift-freeze note.
inline const std::string kBoundsOpening = lines({
    "  The authored Vorn now has meaning, outcomes, identity, awareness,",
    "  autonomous behavior, workload life, realization, and policy boundaries.",
    "  Operations determine how much of that authored behavior is permitted",
    "  to act right now.",
    "",
});
inline const std::string kBoundsClosing = lines({
    "",
    "  Operators may temporarily constrain these authored capabilities during",
    "  investigation or controlled maintenance.",
    "",
    "  These operational values change what this Vorn may do now; they do not",
    "  rewrite its intent, objectives, identity, lifecycle, realization, or",
    "  authored reflex semantics.",
    "",
    "  The authored execution contract remains the authority. Operations bound",
    "  its current freedom of action without redefining what the Vorn means.",
});
inline const std::string kDriftFreeze = lines({
    "",
    "  Unresolved drift may freeze new adaptation rather than allow",
    "  uncertain execution changes to continue.",
});

/// The NETWORK + POLICY CONTRACT section's opening, policy constraints and reachability lines.
inline const std::string kNetworkOpening = lines({
    "  The realized workloads remain inside the authored enterprise AI locality",
    "  and its authorized GPU, RoCE, storage, and service paths.",
    "",
    "  Primary execution locality",
});
inline const std::string kPolicyConstraints = lines({
    "",
    "  POLICY CONSTRAINTS",
    "    GPU sharing, overcommit, economics, preemption, locality, and network",
    "    access remain policy-bounded. Critical inference cannot be sacrificed",
    "    merely to obtain a cheaper or more available realization.",
    "",
    "    Movement may change GPU binding, subnet, or traffic path only within",
    "    these authored relationships.",
    "",
    "    Policy constrains realization; it does not become another scheduler",
    "    or execution authority.",
});
inline const std::string kReachability = lines({"", "  Network reachability remains bounded."});

/// The REALIZATION CONTRACT section's closing paragraph.
inline const std::string kRealizationClosing = lines({
    "",
    "  Resource realization remains subordinate to the authored execution contract.",
    "  Reflexes may change realization; they do not rewrite what the Vorn must preserve.",
});

/// The AUTONOMOUS RESPONSE section's introduction.
inline const std::string kResponseIntro = lines({
    "  Named drift and direct execution conditions drive the Vorn's authored reflex behavior.",
    "",
    "  When execution leaves its healthy envelope, Reflex determines whether",
    "  the Vorn corrects execution in place, changes its realization while",
    "  preserving continuity, or retires temporary capacity after stability.",
    "",
});

/// The AUTONOMOUS RESPONSE section written for the stage.
inline std::string renderResponse(const Stage& stage) {
  std::string out;
  EXPECT_TRUE(renderSemanticReflexStage(out, stage));
  return out;
}

/// The REFLEX SAFETY section's opening and closing paragraphs.
inline const std::string kSafetyOpening = lines({
    "  Reflex behavior is autonomous, but it is never unbounded.",
    "",
    "  The execution evidence used to recognize drift also determines whether",
    "  adaptation is safe to begin or continue.",
});
inline const std::string kSafetyClosing = lines({
    "",
    "  Unreliable or stale execution evidence must not be amplified into repeated",
    "  movement or workload disruption.",
    "",
    "  Safety constrains autonomous execution. It does not replace the authored",
    "  reflex program.",
    "",
    "  Those safety bounds protect the workload execution surfaces on which the",
    "  Vorn's authored outcomes actually live.",
});

/// The REFLEX SAFETY section written for the stage.
inline std::string renderSafety(const Stage& stage) {
  std::string out;
  EXPECT_TRUE(renderSemanticReflexSafetyStage(out, stage));
  return out;
}

/// The WORKLOAD LIFE section's introduction after its count, its closing, and the line of a
/// workload that carries no meaning of its own.
inline const std::string kWorkloadIntroTail = lines({
    "  Each participates in the same authored execution contract while",
    "  retaining its own quality, binding, reclaim, and continuity meaning.",
});
inline const std::string kWorkloadClosing = lines({
    "",
    "  These workload execution surfaces must therefore inhabit only",
    "  realizations that preserve their authored quality, binding, reclaim,",
    "  and continuity meaning.",
    "",
    "  Detailed workload execution:",
    "    --lens=workload:<name>",
});
inline const std::string kParticipatesFallback = "    participates in the Vorn's continuity-preserving execution lifecycle";

/// The WORKLOAD LIFE section's introduction for `count` workloads.
inline std::string workloadIntro(int count) {
  return "  The Vorn's bounded reflex behavior preserves " + std::to_string(count) + " workload execution surface" +
         (count == 1 ? "" : "s") + ".\n" + kWorkloadIntroTail;
}

}  // namespace vorn::presentation::semantictest

#endif  // VORN_PRESENTATION_SEMANTIC_SEMANTIC_WRITER_TEST_SUPPORT_H_
