/*
 * Pins the text that the workload stage writer produces, by comparing whole strings so that order,
 * indents and blank lines count as much as wording. The rendering tests put workloads in a first
 * stage and their GPU claims and policies in a second, then render the first, which shows that the
 * writer gathers meaning across the model. The last parts check the policy sentences and the
 * attribute lookup directly, and that control characters come out escaped.
 */
#include "presentation/semantic/semantic_workload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/fact_list.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The canonical ID is the same for each workload built here, so when a test puts several in one
// stage their resource names are what tells them apart.
Reference workload(std::string name, std::vector<PresentationFact> attributes = {}) {
  return nodeRef(resourceProposition("workload", std::move(name), std::move(attributes)), "workload:x");
}

// The body written for a workload stage, with realization and policy references in a later stage.
std::string renderWorkloads(std::vector<Reference> stageReferences, std::vector<Reference> others = {}) {
  // The writer is given the model along with the stage because the claims and policies it needs
  // stand in the second stage.
  const Model model = modelOf({stageOf(TraversalStageKind::WorkloadLifecycle, std::move(stageReferences)),
                               stageOf(TraversalStageKind::PolicyRelationships, std::move(others))});
  std::string out;
  // An ASSERT cannot be used in a function that returns a value, so after a failure the caller
  // still compares whatever text was written.
  EXPECT_TRUE(renderSemanticWorkloadStage(out, model, model.Stages[0]));
  return out;
}

TEST(SemanticWorkloadStage, OneWorkloadWithEveryKindOfMeaning) {
  RealizationFacet realization;
  // The preferred profile and H100_FULL are one profile once trimmed and compared without case, so
  // "accepts" lists a100 alone. The blank entry is dropped, FALSE reads as protected, and the
  // priority of 90 leaves no line.
  GPUClaimFacet engineClaim = claim("llm-engine", " h100_full ", {"H100_FULL", " ", "a100"}, "90", "FALSE");
  // The workload's own attributes already give a service class and a continuity, so these two
  // values must not reach the text.
  engineClaim.ServiceClass = "ignored";
  engineClaim.Continuity = "ignored";
  realization.Claims = {engineClaim};
  const std::string out = renderWorkloads(
      {workload(" llm-engine ", {fact("x.labels.component", "vllm"), fact("x.labels.service_class", "critical_tier"),
                                 fact("x.labels.continuity", "make_before_break"),
                                 fact("x.labels.role", "server, Gateway, SERVER"),
                                 fact("x.purpose", "participates in VLLM execution")})},
      {realizationCarrier(realization), policyRef(policy("bind", "gpu.profile", "h100-full", "llm-engine")),
       policyRef(policy("deny", "egress", "", "", {"other", " LLM-ENGINE "})),
       policyRef(policy("bind", "gpu.profile", "H100_FULL", "llm-engine")),
       policyRef(policy("bind", "gpu.profile", "x", "other"))});
  // The two profile bindings differ in case and punctuation but give one line, in the spelling of
  // the first. The egress policy names the workload through its list, with spaces and capitals,
  // and still applies, while the policy for "other" adds nothing. The purpose repeats the sentence
  // made from the component, so it is written once too.
  EXPECT_EQ(out, workloadIntro(1) + lines({
                                        "",
                                        "  llm-engine",
                                        "    critical tier",
                                        "    prefers h100 full · accepts a100",
                                        "    protected from reclaim",
                                        "    continuity preserved through make before break",
                                        "    bound to the authorized h100 full GPU profile",
                                        "    remains denied access to egress",
                                        "    participates in vllm execution",
                                        "    serves as server",
                                        "    serves as Gateway",
                                    }) + kWorkloadClosing);
}

TEST(SemanticWorkloadStage, WorkloadsOfTheStageOnceEach) {
  // Both are near misses: a node whose resource is not a workload, and a workload resource held by
  // a reference that is not a node.
  Proposition reflex = resourceProposition("reflex", "restart");
  Proposition workloadRelationship = resourceProposition("workload", "ghost");
  const std::string out = renderWorkloads({
      workload("api"),
      kindRef("relationship", workloadRelationship),
      nodeRef(reflex),
      workload(" api "),
      workload("API"),
      nodeRef(resourceProposition(" workload ", "batch")),
      workload("  "),
  });
  // Seven references give three workloads. Names are trimmed before they are compared, so " api "
  // repeats "api", but case counts, so "API" stands alone; the blank name is dropped.
  EXPECT_EQ(out, workloadIntro(3) + lines({"", "  api", kParticipatesFallback, "", "  API", kParticipatesFallback, "",
                                           "  batch", kParticipatesFallback}) +
                     kWorkloadClosing);
}

TEST(SemanticWorkloadStage, NothingWithoutWorkloads) {
  const Model model = modelOf({stageOf(TraversalStageKind::WorkloadLifecycle,
                                       {kindRef("transition"), nodeRef(resourceProposition("reflex", "r")),
                                        kindRef("relationship", resourceProposition("workload", "w"))})});
  std::string out;
  // A false result goes with empty output: not even the introduction or the closing may be
  // written.
  EXPECT_FALSE(renderSemanticWorkloadStage(out, model, model.Stages[0]));
  EXPECT_EQ(out, "");
}

TEST(SemanticWorkloadStage, WorkloadBlocks) {
  struct Case {
    std::string name;
    std::vector<PresentationFact> attributes;
    std::vector<GPUClaimFacet> claims;
    std::vector<PolicySemanticFacet> policies;
    std::vector<std::string> want;  // the lines under the workload's name
  };
  // The claim builder has no parameters for these two fields, so they are set on a copy here.
  auto withClassAndContinuity = [](GPUClaimFacet c) {
    c.ServiceClass = "best_effort";
    c.Continuity = "snapshot_and_restore";
    return c;
  };
  // Claims match a workload's name with case, so a claim for "W" leaves "w" with the fallback
  // line, while a policy naming "W" does apply to "w". A matching claim with an unreadable
  // reclaimable text suppresses the fallback and adds no line, leaving the bare name. The fallback
  // constant carries its own four-space indent, which substr(4) removes because the loop adds it
  // again.
  const Case cases[] = {
      {"an unknown reclaimable text alone", {}, {claim("w", "", {}, "", "maybe")}, {}, {}},
      {"reclaimable", {}, {claim("w", "", {}, "", "True")}, {}, {"reclaimable under bounded pressure"}},
      {"only the preferred profile accepted", {}, {claim("w", "l40s", {"L40S"})}, {}, {"prefers l40s"}},
      {"accepted only", {}, {claim("w", "", {"a_1", "b", "a_1"})}, {}, {"accepts a 1, b, and a 1"}},
      {"claim of another workload", {}, {claim("W", "h100", {}, "", "false")}, {}, {kParticipatesFallback.substr(4)}},
      {"attributes outrank the claim",
       {fact("manifest.workloads[0].labels.serviceClass", "gold"), fact("x.Continuity", "mbb")},
       {withClassAndContinuity(claim("w"))},
       {},
       {"gold", "continuity preserved through mbb"}},
      {"claim fills what attributes leave blank",
       {},
       {withClassAndContinuity(claim("w"))},
       {},
       {"best effort", "continuity preserved through snapshot and restore"}},
      {"policies come before participation, repeats ignoring case once",
       {fact("x.tier", "gold"), fact("x.role", "a, b, A")},
       {},
       {policy("anti_affinity", "rack", "", "", {"W"}), policy("ANTI_AFFINITY", "rack", "", "w"),
        policy("anti-affinity", "RACK", "", "w")},
       {"isolated from unsafe rack contention", "ANTI AFFINITY rack", "participates in authorized gold continuity",
        "serves as a", "serves as b"}},
      {"a policy of another workload", {}, {}, {policy("deny", "egress", "", "other")}, {kParticipatesFallback.substr(4)}},
  };
  for (const Case& c : cases) {
    RealizationFacet realization;
    realization.Claims = c.claims;
    // The carrier is present even when a case has no claims, so an empty realization is covered as
    // well.
    std::vector<Reference> others{realizationCarrier(realization)};
    for (const PolicySemanticFacet& p : c.policies) others.push_back(policyRef(p));
    std::string want = workloadIntro(1) + lines({"", "  w"});
    for (const std::string& line : c.want) want += "    " + line + "\n";
    EXPECT_EQ(renderWorkloads({workload("w", c.attributes)}, others), want + kWorkloadClosing) << c.name;
  }
}

TEST(SemanticWorkloadStage, PolicySentences) {
  struct Case {
    std::string action, target, value;
    std::string want;
  };
  // Actions match with case: "Bind" misses the binding rule and gets the plain action and target,
  // where the dot of gpu.profile stays. Underscores and hyphens turn into spaces, so "domain-0"
  // reads "domain 0". For gpu.rdma the value "Required" adds nothing to the sentence, while
  // "roce_v2" is put in front. A missing target gives no sentence, except for anti-affinity, which
  // then speaks of shared contention.
  const Case cases[] = {
      {"bind", "gpu.profile", "h100_sxm", "bound to the authorized h100 sxm GPU profile"},
      {"bind", "gpu.profile", " ", "bound to an authorized GPU profile"},
      {"affinity", "gpu.fabric", "nvlink", "requires nvlink GPU fabric"},
      {"affinity", "gpu.fabric", "", "requires authorized GPU fabric"},
      {"affinity", "gpu.rdma", "", "requires RDMA-capable GPU fabric"},
      {"affinity", "gpu.rdma", "Required", "requires RDMA-capable GPU fabric"},
      {"affinity", "gpu.rdma", "roce_v2", "requires roce v2 RDMA-capable GPU fabric"},
      {"priority", "gpu.claim", "90", "priority determined by GPU claim semantics"},
      {"priority", "workload", "90", "priority workload"},
      {"bind", "nic", "mlx5_0", "bound to authorized nic mlx5 0"},
      {"bind", "nic", "", "bound to authorized nic"},
      {"bind", "", "", ""},
      {"affinity", "nvlink_domain", "domain-0", "requires domain 0 nvlink domain"},
      {"affinity", "rack", "", "requires rack"},
      {"affinity", "", "", ""},
      {"anti_affinity", "failure_domain", "rack", "isolated from unsafe failure domain contention"},
      {"anti-affinity", "", "rack", "isolated from unsafe shared contention"},
      {"allow", "object_store", "", "retains authorized access to object store"},
      {"deny", "ssh", "", "remains denied access to ssh"},
      {"deny", "", "", ""},
      {"Bind", "gpu.profile", "h100", "Bind gpu.profile"},
      {"", "gpu", "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticWorkloadPolicySentence(policy(c.action, c.target, c.value)), c.want)
        << c.action << "/" << c.target << "/" << c.value;
  }
}

TEST(SemanticWorkloadStage, AttributeValues) {
  ResourceFacet facet;
  facet.Attributes = {
      fact("manifest.workloads[0].labels.service_class", "Gold, silver"),
      listFact("x.Service-Class", {" GOLD ", "", "bronze,,Silver"}),
      fact("x.service_class_name", "other"),
      fact("labels[2]", "indexed"),
  };
  // The first fact gives Gold and silver; from the list, GOLD and Silver are repeats and the empty
  // pieces vanish, so bronze alone is added. The first spelling wins, and service_class_name is a
  // different key because the whole leaf must match.
  EXPECT_EQ(semanticResourceAttributeValues(&facet, "serviceclass"),
            (std::vector<std::string>{"Gold", "silver", "bronze"}));
  EXPECT_EQ(semanticResourceAttributeValue(&facet, "Service_Class"), "Gold");
  // A key made of spaces and an underscore compacts to nothing and counts as blank, so it matches
  // no attribute.
  EXPECT_TRUE(semanticResourceAttributeValues(&facet, " _ ").empty());
  EXPECT_TRUE(semanticResourceAttributeValues(nullptr, "serviceclass").empty());
  EXPECT_EQ(semanticResourceAttributeValue(&facet, "role"), "");
}

TEST(SemanticWorkloadStage, EscapesContractText) {
  const std::string out = renderWorkloads({workload("api\r\n  injected", {fact("x.role", "\x1b[1mboss")})});
  // The line breaks searched for around the text prove that the carriage return and line feed
  // inside the name stayed on the name's line in escaped form, and that the escape character was
  // written as text.
  EXPECT_NE(out.find("\n  api\\x0d\\x0a  injected\n    serves as \\x1b[1mboss\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vorn::presentation
