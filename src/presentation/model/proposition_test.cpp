#include "presentation/model/proposition.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "presentation/model/fact_index.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition_facts.h"
#include "presentation/model/proposition_test_support.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;
using testing::carrierReference;
using testing::fact;
using testing::field;
using testing::listField;
using testing::nodeReference;

using Facts = std::vector<PresentationFact>;
using Strings = std::vector<std::string>;

Proposition subjectOnly(std::string subject) {
  Proposition p;
  p.Subject = std::move(subject);
  return p;
}

Reference relationshipReference(std::string label) {
  Reference r;
  r.setKind(kReferenceKindRelationship);
  r.setCanonicalID("relationship:a:preserves:b");
  r.setLabel(std::move(label));
  r.setStructure(CanonicalStructure{"preserves", "a", "b", {}, {}});
  return r;
}

Reference transitionReference() {
  Reference r;
  r.setKind(kReferenceKindTransition);
  r.setCanonicalID("transition:prepare-candidate");
  r.setLabel("prepare a candidate generation");
  r.setSemantics({field("transition.From", "lifecycle:current"), field("transition.Kind", "prepare"),
                 field("transition.To", "generation:candidate"),
                 listField("transition.Triggers", {"reflex:clone", "reflex:migrate"})});
  r.setStructure(CanonicalStructure{
      " prepare ", " lifecycle:current ", "generation:candidate ", {" reflex:clone", "reflex:migrate"}, {}});
  r.setBounds({BoundSemantics{"bound:1",
                             "operations.control.adaptation_enabled",
                             "adaptation",
                             {field("transition_bound.SemanticTarget", "adaptation"),
                              field("transition_bound.Bound", "operations.control.adaptation_enabled")}}});
  return r;
}

Reference reflexReference() {
  const std::string p = "vorn_lifecycle.reflexes.restart-on-gpu-fault.";
  return nodeReference(
      "reflex", "restart-on-gpu-fault",
      {field(p + "ActionParams.workload", "llm-engine"), field(p + "AuthoredContinuity", "disruptive"),
       field(p + "AuthoredVerb", "restart"), field(p + "Condition", "gpu_healthy == false"),
       field(p + "Duration", "30s"), field(p + "EffectiveContinuity", "make_before_break"),
       field(p + "EffectiveVerb", "restart_now"), field(p + "ID", "restart-on-gpu-fault"),
       field(p + "IntentScope", "workload"), field(p + "IntentTarget", "llm-engine"), field(p + "IntentType", "scoped"),
       field(p + "Reason", "an unhealthy GPU is recovered in place")});
}

TEST(ReferenceIsWholeVornCarrierTest, NeedsNodeKindAndTrimmedVornStructure) {
  struct Case {
    const char* name;
    Reference reference;
    bool want;
  };
  Reference spaced = nodeReference(" vorn ", "v");
  Reference nodeWithSpace = nodeReference("vorn", "v");
  nodeWithSpace.setKind(" node");
  Reference capital = nodeReference("Vorn", "v");
  Reference noStructure = nodeReference("vorn", "v");
  noStructure.editStructure().reset();
  Reference workload = nodeReference("workload", "w");
  const Case cases[] = {
      {"plain", carrierReference(), true},
      {"structure kind with spaces", spaced, true},
      {"reference kind with a space", nodeWithSpace, false},
      {"structure kind in capitals", capital, false},
      {"no structure", noStructure, false},
      {"another node", workload, false},
  };
  for (const Case& c : cases) EXPECT_EQ(referenceIsWholeVornCarrier(c.reference), c.want) << c.name;
}

TEST(PropositionForReferenceTest, CarrierStagesGiveNothingToOtherReferences) {
  const Reference workload =
      nodeReference("workload", "llm-engine", {field("manifest.workloads[0].name", "llm-engine")});
  for (TraversalStageKind kind : {TraversalStageKind::AuthoredIntent, TraversalStageKind::Objectives,
                                  TraversalStageKind::Operations, TraversalStageKind::Metadata}) {
    EXPECT_FALSE(propositionForReference(kind, workload).has_value()) << projection::traversalStageKindName(kind);
  }
}

TEST(PropositionForReferenceTest, CarrierFacetsExistEvenWhenNothingMatches) {
  const Reference carrier = carrierReference();
  auto will = propositionForReference(TraversalStageKind::AuthoredIntent, carrier);
  ASSERT_TRUE(will.has_value());
  EXPECT_EQ(*will->AuthoredWill(), AuthoredWillFacet{});
  EXPECT_EQ(will->Subject, "gpu-fabric-use2");
  EXPECT_TRUE(propositionForReference(TraversalStageKind::Objectives, carrier)->Objective().has_value());
  EXPECT_TRUE(propositionForReference(TraversalStageKind::Operations, carrier)->Operations().has_value());
  EXPECT_TRUE(propositionForReference(TraversalStageKind::Metadata, carrier)->Metadata().has_value());
  EXPECT_TRUE(propositionForReference(TraversalStageKind::IdentityContinuity, carrier)->Identity().has_value());
}

// The stages read the Vorn's own list, long in any real contract, through lookups prepared for
// it: one pass answers them all, and each proposition is the one the whole index gives.
TEST(PropositionForReferenceTest, CarrierStagesAskOnlyThePreparedLookups) {
  std::vector<SemanticField> fields = {
      field("manifest.intent", "serve"), field("manifest.gpu.claims[0].workload", "llm"),
      field("manifest.gpu.profiles[0].name", "a100"), field("manifest.gpu.reclaim.mode", "drain"),
      field("manifest.identity.service", "svc"), field("manifest.metadata.owner", "team"),
      field("manifest.network.topology.vcn", "vcn-1"), listField("manifest.network.l7.sni_allow", {"a", "b"}),
      field("manifest.objectives.continuity.mode", "warm"), field("manifest.operations.control.freeze_reflex", "no"),
      field("manifest.resources.cpu", "4"), field("manifest.roce.mode", "lossless"),
      field("manifest.reflex.safety.stop_on_oscillation", "true"), field("manifest.safety.semantic_effect", "hold")};
  for (int w = 0; w < 300; ++w) {
    const std::string at = "manifest.workloads[" + std::to_string(w) + "]";
    fields.push_back(field(at + ".name", "w" + std::to_string(w)));
    fields.push_back(field(at + ".resources.gpu", "1"));
  }
  const Reference carrier = carrierReference(fields);
  PropositionFactCache prepared(&vornPropositionLookups());
  PropositionFactCache whole;
  for (TraversalStageKind kind :
       {TraversalStageKind::AuthoredIntent, TraversalStageKind::Objectives, TraversalStageKind::IdentityContinuity,
        TraversalStageKind::ReflexSafety, TraversalStageKind::RealizationTopology,
        TraversalStageKind::PolicyRelationships, TraversalStageKind::Metadata, TraversalStageKind::Operations,
        TraversalStageKind::OperationalBounds, TraversalStageKind::BoundedAdaptation}) {
    SCOPED_TRACE(std::string(projection::traversalStageKindName(kind)));
    EXPECT_EQ(propositionForReference(kind, carrier, &prepared), propositionForReference(kind, carrier, &whole));
  }
  EXPECT_FALSE(prepared.indexOf(carrier.Semantics()).builtWhole());
  EXPECT_TRUE(whole.indexOf(carrier.Semantics()).builtWhole());
}

TEST(PropositionForReferenceTest, DriftAndHealthyEnvelopeBuildTheirObservation) {
  const Reference drift = nodeReference("drift", "latency_regression",
                                        {field("manifest.telemetry.drift[3].name", "latency_regression"),
                                         field("manifest.telemetry.drift[3].when", "inference_p99_ms > 150")});
  auto p = propositionForReference(TraversalStageKind::Drift, drift);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p->Observation(),
            (ObservationFacet{"latency_regression", "", "", "", "", "", "", "inference_p99_ms > 150"}));
  EXPECT_TRUE(p->Parameters.empty());
  // The domain comes from the drift families the model hands over, by the drift's name.
  DriftDomainTable families;
  families.Entries = {{"latency_regression", "serving"}};
  auto withFamily = propositionForReference(TraversalStageKind::Drift, drift, nullptr, &families);
  ASSERT_TRUE(withFamily.has_value());
  EXPECT_EQ(withFamily->Observation()->Domain, "serving");
  // Only the drift row takes it.
  auto other = propositionForReference(TraversalStageKind::HealthyEnvelope, drift, nullptr, &families);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->Observation()->Domain, "");

  // A relationship carries no fields but still gets an observation named by its subject.
  auto rel = propositionForReference(TraversalStageKind::Drift, relationshipReference(" Vorn preserves drift "));
  ASSERT_TRUE(rel.has_value());
  EXPECT_EQ(*rel->Observation(), (ObservationFacet{"Vorn preserves drift", "", "", "", "", "", "", ""}));

  const Reference baseline = nodeReference("baseline", "gpu_utilization",
                                           {field("manifest.telemetry.baselines[0].expect", "55% to 85% sustained"),
                                            field("manifest.telemetry.baselines[0].signal", "gpu_utilization")});
  auto healthy = propositionForReference(TraversalStageKind::HealthyEnvelope, baseline);
  ASSERT_TRUE(healthy.has_value());
  EXPECT_EQ(healthy->Observation()->Name, "gpu_utilization");
  EXPECT_EQ(healthy->Observation()->Expectation, "55% to 85% sustained");
  EXPECT_EQ(healthy->Observation()->Drift, "");
}

TEST(PropositionForReferenceTest, AwarenessStagesChooseDetailsAndMetric) {
  const Reference signal = nodeReference(
      "observable", "nic_link_up",
      {field("manifest.telemetry.signals[1].domain", "network"), field("manifest.telemetry.signals[1].kind", "boolean"),
       field("manifest.telemetry.signals[1].scope", "nic"),
       field("manifest.telemetry.signals[1].source", "rdma-core")});
  ObservationFacet metrics = *propositionForReference(TraversalStageKind::Metrics, signal)->Observation();
  EXPECT_EQ(metrics, (ObservationFacet{"nic_link_up", "boolean", "", "", "", "", "", ""}));
  ObservationFacet signals = *propositionForReference(TraversalStageKind::Signals, signal)->Observation();
  EXPECT_EQ(signals, (ObservationFacet{"nic_link_up", "boolean", "rdma-core", "nic", "network", "", "", ""}));
  ObservationFacet both = *propositionForReference(TraversalStageKind::ExecutionAwareness, signal)->Observation();
  EXPECT_EQ(both, signals);
}

TEST(PropositionForReferenceTest, LifecycleStagesCarryTransitionsOnly) {
  const TraversalStageKind lifecycle[] = {TraversalStageKind::Ignition,
                                          TraversalStageKind::VornLifecycle,
                                          TraversalStageKind::EstablishedExecution,
                                          TraversalStageKind::ScopedExecution,
                                          TraversalStageKind::MovementExecution,
                                          TraversalStageKind::ReadinessContinuity,
                                          TraversalStageKind::Acceptance,
                                          TraversalStageKind::RecoveryHold,
                                          TraversalStageKind::DecayRetirement,
                                          TraversalStageKind::ContinuedLife};
  const Reference transition = transitionReference();
  Reference bare = transitionReference();
  bare.editStructure().reset();
  const Reference state = nodeReference("lifecycle_state", "current", {field("x.y", "z")});
  const Reference unnamed = nodeReference("lifecycle_state", "  ", {field("x.y", "z")});
  for (TraversalStageKind kind : lifecycle) {
    SCOPED_TRACE(std::string(projection::traversalStageKindName(kind)));
    auto p = propositionForReference(kind, transition);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->Transition().has_value());
    EXPECT_EQ(p->Transition()->Kind, "prepare");
    EXPECT_EQ(p->Transition()->FromCanonicalID, "lifecycle:current");
    EXPECT_EQ(p->Transition()->ToCanonicalID, "generation:candidate");
    // Trigger identifiers are copied as the structure holds them; canonicalisation trims them.
    EXPECT_EQ(p->Transition()->TriggerCanonicalIDs, (Strings{" reflex:clone", "reflex:migrate"}));
    ASSERT_EQ(p->Transition()->Bounds.size(), 1u);
    // The bound's fields are a sorted copy.
    EXPECT_EQ(p->Transition()->Bounds[0].Semantics[0].Key, "transition_bound.Bound");
    EXPECT_TRUE(p->Parameters.empty());

    auto onlySubject = propositionForReference(kind, bare);
    ASSERT_TRUE(onlySubject.has_value());
    EXPECT_EQ(*onlySubject, subjectOnly("prepare a candidate generation"));
    EXPECT_EQ(*propositionForReference(kind, state), subjectOnly("current"));
    EXPECT_FALSE(propositionForReference(kind, unnamed).has_value());
  }
}

TEST(PropositionForReferenceTest, WorkloadStagesMakeTransitionsOrParticipants) {
  for (TraversalStageKind kind : {TraversalStageKind::WorkloadLifecycle, TraversalStageKind::ExecutionSurfaces}) {
    EXPECT_TRUE(propositionForReference(kind, transitionReference())->Transition().has_value());
    const Reference workload = nodeReference(
        "workload", "llm-engine",
        {field("manifest.workloads[0].image", "vllm:v0.6.3"), field("manifest.workloads[0].name", "llm-engine")});
    auto p = propositionForReference(kind, workload);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->Resource().has_value());
    EXPECT_EQ(p->Resource()->Kind, "workload");
    EXPECT_EQ(p->Resource()->Name, "llm-engine");
    // The name is identity, not an attribute.
    EXPECT_EQ(p->Resource()->Attributes, (Facts{fact("manifest.workloads[0].image", "vllm:v0.6.3")}));
    EXPECT_FALSE(p->Transition().has_value());
  }
}

TEST(PropositionForReferenceTest, ReflexBehaviorFillsTheResponse) {
  auto p = propositionForReference(TraversalStageKind::ReflexBehavior, reflexReference());
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->Subject, "restart-on-gpu-fault");
  EXPECT_EQ(*p->Reflex(), (ReflexFacet{"scoped", "workload"}));
  EXPECT_EQ(p->Condition(), "gpu_healthy == false");
  EXPECT_EQ(p->Duration(), "30s");
  EXPECT_EQ(p->Action(), "restart");  // the authored verb before the effective one
  EXPECT_EQ(p->Target(), "llm-engine");
  EXPECT_EQ(p->Continuity(), "disruptive");
  EXPECT_EQ(p->Reason(), "an unhealthy GPU is recovered in place");
  EXPECT_EQ(p->Parameters,
            (Facts{fact("vorn_lifecycle.reflexes.restart-on-gpu-fault.ActionParams.workload", "llm-engine")}));
  EXPECT_TRUE(p->Qualifiers().empty());
  EXPECT_TRUE(p->Preservation().empty());
}

TEST(PopulateReflexPropositionTest, DottedCandidatesComeFirst) {
  Proposition p;
  populateReflexProposition(p, {fact("rule.authored_verb", "clone"), fact("rule.intent.action", "scale_out")});
  EXPECT_EQ(p.Action(), "scale_out");
}

TEST(PopulateReflexPropositionTest, TypeIsTheLifecycleResponseClass) {
  const std::string rule = "vorn_lifecycle.reflexes.r.";
  struct Case {
    const char* name;
    Facts facts;
    const char* want;
  };
  const Case cases[] = {
      {"clone without intent type", {fact(rule + "EffectiveVerb", "clone")}, "movement"},
      {"throttle runs as reroute", {fact(rule + "AuthoredVerb", "throttle"), fact(rule + "EffectiveVerb", "reroute")},
       "movement"},
      {"decay verb", {fact(rule + "EffectiveVerb", "decay"), fact(rule + "IntentType", "")}, "decay"},
      {"intent type wins over the verb", {fact(rule + "EffectiveVerb", "migrate"), fact(rule + "IntentType", " Scoped ")},
       "scoped"},
      {"other intent type falls back to the verb",
       {fact(rule + "EffectiveVerb", "decay"), fact(rule + "IntentType", "retire")}, "decay"},
      {"other intent type and verb", {fact(rule + "EffectiveVerb", "notify"), fact(rule + "IntentType", "global")}, ""},
      {"notify is unclassified", {fact(rule + "EffectiveVerb", "notify")}, ""},
      {"authored verb alone does not class", {fact(rule + "AuthoredVerb", "clone")}, ""},
      // An action parameter is the action's, whatever its name.
      {"parameter named type", {fact(rule + "EffectiveVerb", "notify"), fact(rule + "ActionParams.type", "movement")},
       ""},
      {"parameter named intent.type",
       {fact(rule + "ActionParams.intent.type", "decay"), fact(rule + "EffectiveVerb", "restart"),
        fact(rule + "IntentType", "scoped")},
       "scoped"},
      {"parameters named as the rule's own fields",
       {fact(rule + "ActionParams.IntentType", "decay"), fact(rule + "ActionParams.effective_verb", "migrate"),
        fact(rule + "EffectiveVerb", "notify")},
       ""},
      {"rule id that reads like a parameter",
       {fact("vorn_lifecycle.reflexes.x.ActionParams.y.EffectiveVerb", "restart"),
        fact("vorn_lifecycle.reflexes.x.ActionParams.y.IntentType", "scoped"),
        fact("vorn_lifecycle.reflexes.x.ActionParams.y.ActionParams.IntentType", "decay")},
       "scoped"},
  };
  for (const Case& c : cases) {
    Proposition p;
    populateReflexProposition(p, c.facts);
    ASSERT_TRUE(p.Reflex().has_value()) << c.name;
    EXPECT_EQ(p.Reflex()->Type, c.want) << c.name;
  }
}

TEST(PopulateReflexPropositionTest, QualifiersGatherEveryValueOnce) {
  Proposition p;
  populateReflexProposition(
      p, {fact("rule.and", "", {"a > 1", "b < 2"}), fact("rule.qualifier", "a > 1"), fact("x.and", "c == true")});
  EXPECT_EQ(p.Qualifiers(), (Strings{"a > 1", "b < 2", "c == true"}));
}

TEST(ReflexPreservationValuesTest, TakesTrueNamedPreserveFactsOnce) {
  struct Case {
    const char* name;
    Facts facts;
    Strings want;
  };
  const Case cases[] = {
      {"true with spaces", {fact("r.preserve_lineage", " TRUE ")}, {"lineage"}},
      {"yes is not true", {fact("r.preserve_lineage", "yes")}, {}},
      {"bare preserve names nothing", {fact("r.preserve", "true")}, {}},
      {"mixed case leaf", {fact("r.PreserveIdentity", "true")}, {"identity"}},
      {"values joined are not true", {fact("r.preserve_policy", "", {"true", "true"})}, {}},
      {"each once in first order",
       {fact("a.preserve_lineage", "true"), fact("b.preserve_policy", "true"), fact("c.preserveLineage", "true")},
       {"lineage", "policy"}},
  };
  for (const Case& c : cases) EXPECT_EQ(reflexPreservationValues(c.facts), c.want) << c.name;
}

TEST(SelectReflexActionParametersTest, KeepsActionParametersOnce) {
  const Facts facts = {
      fact("vorn_lifecycle.reflexes.x.ActionParams.replicas", "1"),
      fact("vorn_lifecycle.reflexes.x.ActionParams.replicas", "1"),
      fact("reflex_program.rules[0].action_param.target", "h100"),
      fact("vorn_lifecycle.reflexes.x.ActionParamsCount", "2"),
      fact("vorn_lifecycle.reflexes.x.Reason", "r"),
  };
  EXPECT_EQ(selectReflexActionParameters(facts), (Facts{fact("vorn_lifecycle.reflexes.x.ActionParams.replicas", "1"),
                                                        fact("reflex_program.rules[0].action_param.target", "h100")}));
}

// However many parameters a reflex has, each is kept once, at its first place; a value and a
// list of the same text are told apart.
TEST(SelectReflexActionParametersTest, KeepsEachOfManyParametersOnceInOrder) {
  auto param = [](const char* name, const char* value, std::vector<std::string> values = {}) {
    return fact(std::string("r.actionparams.") + name, value, std::move(values));
  };
  const Facts many = {param("p1", "1"), param("p2", "1"),        param("p1", " 1 "), param("p3", "", {"1", "2"}),
                      param("p2", "1"), param("p3", "1"),        param("p1", "1"),   param("p4", "1"),
                      param("p3", "", {"1", "2"}), param("p5", "1"), param("p2", " 1"), param("p6", "", {"1"})};
  const struct {
    size_t count;
    Facts want;
  } cases[] = {
      {4, {param("p1", "1"), param("p2", "1"), param("p3", "", {"1", "2"})}},
      {many.size(),
       {param("p1", "1"), param("p2", "1"), param("p3", "", {"1", "2"}), param("p3", "1"), param("p4", "1"),
        param("p5", "1"), param("p6", "", {"1"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(selectReflexActionParameters(Facts(many.begin(), many.begin() + static_cast<ptrdiff_t>(c.count))), c.want);
  }
}

TEST(SelectReflexActionParametersTest, SpellingsOfTheParameterPath) {
  // The word may be split by "_", "-", " " and "]" and written in any case; a "." or "[" in it,
  // or a word without a following segment, is no parameter path.
  const struct {
    const char* key;
    bool kept;
  } cases[] = {
      {"r.Action_Params.replicas", true},
      {"r.ACTION-PARAM.replicas", true},
      {"r.action param[0]", true},
      {"r.action]param.x", true},
      {"r.actionpactionparams.x", true},  // resumes inside a partial match
      {"r.actionparaactionparam.x", true},
      {"r.caf\xc3\xa9.actionparams.x", true},  // a non-ASCII key takes the full check
      {"r.action.params.x", false},
      {"r.action\tparams.x", false},
      {"r.actionparams", false},
      {"r.actionparamsx", false},
      {"r.actionpara.m", false},
      {"r.caf\xc3\xa9.action.params.x", false},
  };
  for (const auto& c : cases) {
    const Facts facts = {fact(c.key, "1")};
    EXPECT_EQ(selectReflexActionParameters(facts).size(), c.kept ? 1u : 0u) << c.key;
  }
}

TEST(PropositionForReferenceTest, ReflexSafetyAddsTheControlParameterOutsideTheCarrier) {
  const std::vector<SemanticField> fields = {field("manifest.reflex.safety.max_evaluation_lag", "15s"),
                                             field("manifest.reflex.safety.require_fresh_evidence", "true"),
                                             field("vorn_lifecycle.Bounds.Safety.MaxEvaluationLag", "15s")};
  Reference control = nodeReference("resource", "Reflex safety max evaluation lag", fields);
  auto p = propositionForReference(TraversalStageKind::ReflexSafety, control);
  ASSERT_TRUE(p.has_value());
  ASSERT_TRUE(p->Control().has_value());
  EXPECT_EQ(p->Control()->Name, "Reflex safety max evaluation lag");
  // The control's value is the first candidate that any fact's leaf holds: the fresh-evidence
  // switch comes before the evaluation lag among the candidates.
  EXPECT_EQ(p->Control()->Value, "true");
  EXPECT_EQ(p->Parameters, (Facts{fact("manifest.reflex.safety.max_evaluation_lag", "15s"),
                                  fact("manifest.reflex.safety.require_fresh_evidence", "true"),
                                  fact("Reflex safety max evaluation lag", "true")}));

  Reference carrier = carrierReference(fields);
  carrier.setLabel("max evaluation lag");
  auto c = propositionForReference(TraversalStageKind::ReflexSafety, carrier);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->Parameters.size(), 2u);  // no control parameter for the carrier

  Reference other = nodeReference("resource", "oscillation guard", fields);
  EXPECT_EQ(propositionForReference(TraversalStageKind::ReflexSafety, other)->Parameters.size(), 2u);
}

TEST(PropositionForReferenceTest, OperationalBoundsCarryControlAndFacts) {
  Reference bound =
      nodeReference("resource", "adaptation", {field("x.enabled", "true"), field("x.name", "adaptation")});
  auto p = propositionForReference(TraversalStageKind::OperationalBounds, bound);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p->Control(), (ControlFacet{"adaptation", "true", ""}));
  EXPECT_EQ(p->Parameters, (Facts{fact("x.enabled", "true")}));
}

TEST(PropositionForReferenceTest, PolicyStageGivesEachPolicyItsOwnNetworkPolicy) {
  const Reference policy =
      nodeReference("policy", "gpu.profile=h100-sxm-full",
                    {field("manifest.policies[10].action", "bind"), field("manifest.policies[10].kind", "binding"),
                     field("manifest.policies[10].params.value", "h100-sxm-full"),
                     field("manifest.policies[10].target", "gpu.profile"),
                     listField("manifest.policies[10].workloads", {"llm-engine"})});
  auto p = propositionForReference(TraversalStageKind::PolicyRelationships, policy);
  ASSERT_TRUE(p.has_value());
  ASSERT_TRUE(p->Resource().has_value());
  EXPECT_EQ(p->Resource()->Kind, "policy");
  EXPECT_EQ(p->Resource()->Attributes.size(), 5u);
  ASSERT_TRUE(p->Resource()->NetworkPolicy().has_value());
  const NetworkPolicyFacet& network = *p->Resource()->NetworkPolicy();
  EXPECT_EQ(network.Locality, "");
  ASSERT_EQ(network.Policies.size(), 1u);
  EXPECT_EQ(network.Policies[0].Action, "bind");
  EXPECT_EQ(network.Policies[0].Target, "gpu.profile");
  EXPECT_EQ(network.Policies[0].Value, "h100-sxm-full");
  EXPECT_EQ(network.Policies[0].Workloads, (Strings{"llm-engine"}));

  const Reference noTarget = nodeReference(
      "policy", "p", {field("manifest.policies[0].action", "bind"), field("manifest.policies[0].kind", "x")});
  auto q = propositionForReference(TraversalStageKind::PolicyRelationships, noTarget);
  ASSERT_TRUE(q->Resource().has_value());
  EXPECT_FALSE(q->Resource()->NetworkPolicy().has_value());

  auto carrier = propositionForReference(TraversalStageKind::PolicyRelationships, carrierReference());
  ASSERT_TRUE(carrier->Resource().has_value());
  EXPECT_EQ(carrier->Resource()->Kind, "vorn");
  EXPECT_TRUE(carrier->Resource()->Attributes.empty());
  EXPECT_FALSE(carrier->Resource()->NetworkPolicy().has_value());
}

TEST(PropositionForReferenceTest, OtherStagesCarryFactsWithoutIdentity) {
  const Reference workload = nodeReference(
      "workload", "llm-engine",
      {field("manifest.workloads[0].display_name", "LLM"), field("manifest.workloads[0].name", "llm-engine")});
  for (TraversalStageKind kind : {TraversalStageKind::BoundedAdaptation, TraversalStageKind::StructuralRelationships,
                                  TraversalStageKind::Diagnostics}) {
    auto p = propositionForReference(kind, workload);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Parameters, (Facts{fact("manifest.workloads[0].display_name", "LLM")}));
    EXPECT_FALSE(p->Resource().has_value());
  }
}

TEST(PropositionForReferenceTest, IdentityStageSelectsIdentityFactsOfOtherReferences) {
  const Reference workload = nodeReference(
      "workload", "llm-engine",
      {field("manifest.workloads[0].labels.app", "llm-engine"),
       field("manifest.workloads[0].labels.environment", "production"),
       field("manifest.workloads[0].labels.model", "llama"), field("manifest.workloads[1].labels.app", "llm-engine")});
  auto p = propositionForReference(TraversalStageKind::IdentityContinuity, workload);
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(p->Identity().has_value());
  EXPECT_EQ(p->Parameters, (Facts{fact("manifest.workloads[0].labels.app", "llm-engine"),
                                  fact("manifest.workloads[0].labels.environment", "production")}));
}

TEST(PropositionEmptyTest, AnyFacetMakesItNonEmpty) {
  Proposition p;
  p.Subject = "  ";
  EXPECT_TRUE(propositionEmpty(p));
  p.Reflex() = ReflexFacet{};
  EXPECT_FALSE(propositionEmpty(p));
}

TEST(PropositionTest, FacetsAndReflexTextsReadTheSameHoweverHeld) {
  // One facet sits in the proposition itself, any other beside it: a second facet, one given
  // room but never filled, or a reflex text must neither change what is read nor equality.
  Proposition observed;
  observed.Observation() = ObservationFacet{"latency", "", "", "", "", "", "", ""};
  Proposition both = observed;
  both.Control() = ControlFacet{"freeze", "true", ""};
  Proposition controlFirst;
  controlFirst.Control() = ControlFacet{"freeze", "true", ""};
  controlFirst.Observation() = ObservationFacet{"latency", "", "", "", "", "", "", ""};
  EXPECT_EQ(both, controlFirst);
  EXPECT_EQ(std::as_const(both).Control()->Name, "freeze");
  EXPECT_EQ(std::as_const(controlFirst).Observation()->Name, "latency");
  EXPECT_NE(observed, both);
  // The copy kept its single facet: the second went to the copy's own holder.
  EXPECT_FALSE(std::as_const(observed).Control().has_value());

  Proposition roomOnly = observed;
  roomOnly.Reflex();
  roomOnly.Reason();
  EXPECT_TRUE(roomOnly.hasReflexClause());
  EXPECT_EQ(roomOnly, observed);
  EXPECT_TRUE(propositionEmpty(Proposition{}));
  Proposition emptyRoom;
  emptyRoom.Transition();
  emptyRoom.Qualifiers();
  EXPECT_TRUE(propositionEmpty(emptyRoom));
  EXPECT_EQ(emptyRoom, Proposition{});

  Proposition reason = observed;
  reason.Reason() = "why";
  EXPECT_NE(reason, observed);
  EXPECT_EQ(std::as_const(observed).Reason(), "");
  // Extras held for a second facet alone hold no reflex texts, nor do they once a copy of the
  // proposition is given some.
  Proposition bothWithReason = both;
  bothWithReason.Condition() = "when";
  EXPECT_FALSE(both.hasReflexClause());
  EXPECT_TRUE(bothWithReason.hasReflexClause());
  EXPECT_EQ(std::as_const(both).Condition(), "");
  EXPECT_EQ(std::as_const(bothWithReason).Control()->Name, "freeze");
}

TEST(PropositionTest, CopiesMovesAndAssignmentsKeepEachHoldersOwnFacets) {
  // Each case starts from a proposition whose first facet, second facet and reflex texts are
  // all held, and must read the same after the holder is copied, moved or assigned.
  Proposition full;
  full.Subject = "restart";
  full.Reflex() = ReflexFacet{"scoped", "workload"};
  full.Control() = ControlFacet{"freeze", "true", ""};
  full.Reason() = "fault";
  const Proposition want = full;
  auto same = [&](const Proposition& p) {
    EXPECT_EQ(p, want);
    EXPECT_EQ(p.Reflex()->Type, "scoped");
    EXPECT_EQ(p.Control()->Name, "freeze");
    EXPECT_EQ(p.Reason(), "fault");
  };

  Proposition copy = full;
  copy.Reflex()->Type = "movement";
  copy.Control()->Value = "false";
  copy.Reason() = "drift";
  same(full);
  EXPECT_EQ(copy.Reflex()->Type, "movement");
  EXPECT_EQ(std::as_const(copy).Control()->Value, "false");

  Proposition moved = std::move(copy);
  EXPECT_EQ(std::as_const(moved).Reason(), "drift");
  Proposition assigned;
  assigned.Observation() = ObservationFacet{"latency", "", "", "", "", "", "", ""};
  assigned = full;
  same(assigned);
  EXPECT_FALSE(std::as_const(assigned).Observation().has_value());
  assigned = std::as_const(assigned);
  same(assigned);
  Proposition taken;
  taken.Transition() = TransitionFacet{};
  taken = std::move(assigned);
  same(taken);
  same(full);
}

TEST(CloneBoundSemanticsTest, CopiesEveryBoundWithSortedFields) {
  EXPECT_TRUE(cloneBoundSemantics({}).empty());
  const std::vector<BoundSemantics> bounds = {BoundSemantics{" b ", " x ", " y ", {field("z", "1"), field("a", "2")}},
                                              BoundSemantics{" b ", " x ", " y ", {}}};
  std::vector<BoundSemantics> copies = cloneBoundSemantics(bounds);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].ID, " b ");
  EXPECT_EQ(copies[0].Semantics[0].Key, "a");
  EXPECT_EQ(copies[1].Semantics.size(), 0u);
}

}  // namespace
}  // namespace vorn::presentation
