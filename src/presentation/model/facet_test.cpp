/*
 * Checks what the facet builders make of small, hand-written fact lists. Each case builds its
 * facts with the `fact` helper, some with a list of values besides the key and value, calls one
 * builder and compares the resulting fields or the whole facet. Many inputs hold near misses, such
 * as a shared last key segment or a stray blank, so that a looser lookup would show up as a wrong
 * value. Absent data is expected as empty text, an empty list or an empty optional, not as an
 * error. The cases share no state and can run in any order.
 */
#include "presentation/model/facet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/proposition_test_support.h"

namespace vorn::presentation {
namespace {

using testing::fact;
using testing::nodeReference;

using Strings = std::vector<std::string>;

// The pair "b, a" would come back changed if the parts were sorted. In " h100 ,, l40s ," both the
// doubled comma and the trailing one produce a blank part, and neither may reach the result.
TEST(SplitPresentationValuesTest, TrimsDropsBlanksAndKeepsOrder) {
  struct Case {
    std::string text;
    Strings want;
  };
  const Case cases[] = {
      {"", {}}, {" , ,  ", {}}, {"b, a", {"b", "a"}}, {" h100 ,, l40s ,", {"h100", "l40s"}}, {"single", {"single"}},
  };
  // The input text is streamed into the assertion, since the loop would otherwise not tell which
  // case failed.
  for (const Case& c : cases) EXPECT_EQ(splitPresentationValues(c.text), c.want) << c.text;
}

// Two kinds of nothing are kept apart: an empty fact list gives no facet, while a list without
// network keys gives a facet whose fields are all at their defaults.
TEST(NetworkPolicyFacetTest, AbsentForNoFactsAndEmptyWithoutNetworkKeys) {
  EXPECT_FALSE(networkPolicyFacet({}).has_value());

  auto network = networkPolicyFacet({fact("manifest.zone", "us-east-2a")});
  ASSERT_TRUE(network.has_value());
  EXPECT_EQ(*network, NetworkPolicyFacet{});
}

// No two fields share an expected value, so a lookup that reads the wrong path cannot pass by
// coincidence. The four subnets, for instance, differ only in their last key segment and in one
// octet.
TEST(NetworkPolicyFacetTest, ReadsEveryFieldByPath) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.network.cidr_policy.default_egress", "deny"),
      fact("manifest.network.cidr_policy.egress_allow", "", {"10.40.0.0/14", "object_storage"}),
      // A value and values both: the value leads.
      fact("manifest.network.cidr_policy.ingress_allow", "10.0.0.0/8", {"10.1.0.0/16"}),
      fact("manifest.network.l7.dns_allow", "", {"models.internal"}),
      fact("manifest.network.l7.sni_allow", "", {"api.example.com"}),
      fact("manifest.network.route_intent.backup_path_set", "rail-b"),
      fact("manifest.network.route_intent.destination", "10.40.0.0/16"),
      fact("manifest.network.route_intent.mode", "ecmp"),
      fact("manifest.network.route_intent.preferred_path_set", "rail-a"),
      fact("manifest.network.topology.locality", "us-east-2a/hall-b"),
      fact("manifest.network.topology.subnets.observability", "10.0.4.0/24"),
      fact("manifest.network.topology.subnets.primary", "10.0.1.0/24"),
      fact("manifest.network.topology.subnets.standby", "10.0.2.0/24"),
      fact("manifest.network.topology.subnets.storage", "10.0.3.0/24"),
      fact("manifest.network.topology.vcn", "ai_vcn"),
  };
  auto network = networkPolicyFacet(facts);
  ASSERT_TRUE(network.has_value());
  EXPECT_EQ(network->Locality, "us-east-2a/hall-b");
  EXPECT_EQ(network->VCN, "ai_vcn");
  EXPECT_EQ(network->PrimarySubnet, "10.0.1.0/24");
  EXPECT_EQ(network->StandbySubnet, "10.0.2.0/24");
  EXPECT_EQ(network->StorageSubnet, "10.0.3.0/24");
  EXPECT_EQ(network->ObservabilitySubnet, "10.0.4.0/24");
  EXPECT_EQ(network->IngressAllow, (Strings{"10.0.0.0/8", "10.1.0.0/16"}));
  // The egress fact has an empty value beside its two listed values; the empty one must not become
  // a blank first entry.
  EXPECT_EQ(network->EgressAllow, (Strings{"10.40.0.0/14", "object_storage"}));
  EXPECT_EQ(network->DefaultEgress, "deny");
  EXPECT_EQ(network->SNIAllow, (Strings{"api.example.com"}));
  EXPECT_EQ(network->DNSAllow, (Strings{"models.internal"}));
  EXPECT_EQ(network->RouteDestination, "10.40.0.0/16");
  EXPECT_EQ(network->RouteMode, "ecmp");
  EXPECT_EQ(network->PreferredPathSet, "rail-a");
  EXPECT_EQ(network->BackupPathSet, "rail-b");
  EXPECT_TRUE(network->Policies.empty());
}

// The action and the target are each tried alone, so a builder that tested for only one of them
// would fail on one of the first two lines.
TEST(PolicySemanticFacetTest, NeedsBothActionAndTarget) {
  EXPECT_FALSE(policySemanticFacet({fact("manifest.policies[0].action", "bind")}).has_value());
  EXPECT_FALSE(policySemanticFacet({fact("manifest.policies[0].target", "gpu.profile")}).has_value());
  EXPECT_FALSE(policySemanticFacet({}).has_value());
}

// The fields come from different depths: `action` sits directly under the policy node and `reason`
// under its `params`, yet both are found by their last key segment.
TEST(PolicySemanticFacetTest, ReadsFieldsByLeafAndKeepsEveryPolicyFactAsParameter) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.policies[3].action", "bind"),
      fact("manifest.policies[3].kind", "binding"),
      fact("manifest.policies[3].params.acceptable_profiles", "h100, , l40s"),
      fact("manifest.policies[3].params.binding_policy", "strict"),
      fact("manifest.policies[3].params.protect_from_reclaim", "true"),
      fact("manifest.policies[3].params.reason", "keeps the model server on full GPUs"),
      fact("manifest.policies[3].params.value", "h100-sxm-full"),
      fact("manifest.policies[3].target", "gpu.profile"),
      fact("manifest.policies[3].workloads", "", {"kv-cache", "llm-engine"}),
  };
  auto policy = policySemanticFacet(facts);
  ASSERT_TRUE(policy.has_value());
  EXPECT_EQ(policy->Action, "bind");
  EXPECT_EQ(policy->Kind, "binding");
  EXPECT_EQ(policy->Target, "gpu.profile");
  EXPECT_EQ(policy->Value, "h100-sxm-full");
  // `workloads` and `workload` are separate fields. The fact with the plural key fills the list
  // below and leaves the single one empty.
  EXPECT_EQ(policy->Workload, "");
  EXPECT_EQ(policy->Workloads, (Strings{"kv-cache", "llm-engine"}));
  // The text "h100, , l40s" is split like any comma-separated value, so the blank middle part
  // disappears and two profiles remain.
  EXPECT_EQ(policy->AcceptableProfiles, (Strings{"h100", "l40s"}));
  EXPECT_EQ(policy->BindingPolicy, "strict");
  EXPECT_EQ(policy->ProtectFromReclaim, "true");
  EXPECT_EQ(policy->Reason, "keeps the model server on full GPUs");
  // The whole key decides, not its leaf: every fact of a policy node stays a parameter.
  EXPECT_EQ(policy->Parameters, facts);
}

// The key is trimmed and lower-cased before it is compared as a whole, so " Action " counts as a
// bare field name and is left out. "acceptable profiles" with a space is left out too, but
// "acceptable_profiles" stays, so underscores are not treated as spaces here. "reasons" stays
// because a longer word that merely begins with a field name is no match.
TEST(PolicySemanticParametersTest, LeavesOutOnlyFactsKeyedByABareFieldName) {
  const std::vector<PresentationFact> facts = {
      fact(" Action ", "bind"),         fact("target", "gpu"),
      fact("acceptable profiles", "a"), fact("manifest.policies[0].action", "bind"),
      fact("acceptable_profiles", "b"), fact("note", "kept"),
      // Lower-cased as Unicode text: the Kelvin sign and the dotted capital I become ASCII letters.
      fact("\u212Aind", "k"),           fact("PRİORİTY", "p"),
      fact("reasons", "kept too"),
  };
  // The comparison covers order as well: the four facts kept must appear in the order they had in
  // the input.
  EXPECT_EQ(policySemanticParameters(facts),
            (std::vector<PresentationFact>{fact("manifest.policies[0].action", "bind"),
                                           fact("acceptable_profiles", "b"), fact("note", "kept"),
                                           fact("reasons", "kept too")}));
}

// The facet read through the index of a long list (the lookups then go through its indexes) is
// the one read from the list.
TEST(PolicySemanticFacetTest, ReadThroughAnIndexOfALongList) {
  std::vector<PresentationFact> facts;
  // The filler makes the list long without matching any field. Counting from 1000 gives every key
  // four digits, "x.note1000" to "x.note1299", so they are distinct and rise in byte order.
  for (int i = 0; i < 300; ++i) facts.push_back(fact("x.note" + std::to_string(1000 + i), "n"));
  facts.push_back(fact("x.Action", "bind"));
  // The leaf is written with a hyphen here and with an underscore in the list-based test; both
  // spellings must fill `AcceptableProfiles`.
  facts.push_back(fact("x.params.acceptable-profiles", "h100, l40s"));
  facts.push_back(fact("x.priority", "", {"high"}));
  facts.push_back(fact("x.target", "gpu.profile"));
  facts.push_back(fact("target", "bare"));
  // The index is built after the last fact is added, so that it covers the bare `target` as well.
  const PresentationFactIndex index(facts);
  const std::optional<PolicySemanticFacet> viaIndex = policySemanticFacet(index);
  ASSERT_TRUE(viaIndex.has_value());
  EXPECT_EQ(viaIndex->Action, "bind");
  // Two facts end in `target`. The value must be that of "x.target", which comes earlier in the
  // list, and not "bare".
  EXPECT_EQ(viaIndex->Target, "gpu.profile");
  // This fact has an empty value and one listed value, so a single-text field must fall back to
  // the list.
  EXPECT_EQ(viaIndex->Priority, "high");
  EXPECT_EQ(viaIndex->AcceptableProfiles, (Strings{"h100", "l40s"}));
  // The list holds 300 fillers and 5 more facts, 305 in all, and 304 remain as parameters. Only
  // the bare "target" goes; "x.Action" and "x.target" stay because their whole keys are not field
  // names.
  EXPECT_EQ(viaIndex->Parameters.size(), facts.size() - 1);
}

// Several facts share a last segment: `mode` occurs under reclaim, the NIC profile and RoCE. Each
// field must therefore be matched by more of its path than the leaf.
TEST(RealizationFacetTest, ReadsTheVornRealization) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.gpu.overcommit.maximum_ratio", "1.5"),
      fact("manifest.gpu.reclaim.checkpoint_before_reclaim", "true"),
      fact("manifest.gpu.reclaim.drain_before_reclaim", "true"),
      fact("manifest.gpu.reclaim.fallback_profile", "l40s"),
      fact("manifest.gpu.reclaim.mode", "graceful"),
      fact("manifest.gpu.reclaim.prefer_rebind_over_stop", "true"),
      fact("manifest.gpu.reclaim.preserve_lineage", "false"),
      fact("manifest.gpu.sharing.burst_ceiling_pct", "20"),
      fact("manifest.gpu.sharing.model", "weighted_fair_share"),
      fact("manifest.nic_profile.class", "rdma-capable"),
      fact("manifest.nic_profile.locality", "rail-aligned"),
      fact("manifest.nic_profile.min_bw_gbps", "100"),
      fact("manifest.nic_profile.mode", "shared"),
      fact("manifest.nic_profile.name", "ens5"),
      fact("manifest.resources.cpu", "32"),
      fact("manifest.resources.gpu", "4"),
      fact("manifest.resources.memory", "128Gi"),
      fact("manifest.resources.nic_bw", "3200Gbps"),
      fact("manifest.resources.storage", "2Ti"),
      fact("manifest.roce.interface", "mlx5_0"),
      fact("manifest.roce.mode", "lossless"),
      fact("manifest.roce.priority", "3"),
      fact("manifest.workloads[0].resources.cpu", "48"),
  };
  RealizationFacet r = realizationFacet(facts);
  // A workload's own "resources.cpu" of 48 is also in the list and ends in the same two segments.
  // The Vorn's total must still read 32.
  EXPECT_EQ(r.CPU, "32");
  EXPECT_EQ(r.Memory, "128Gi");
  EXPECT_EQ(r.Storage, "2Ti");
  EXPECT_EQ(r.GPUCount, "4");
  EXPECT_EQ(r.SharingModel, "weighted_fair_share");
  EXPECT_EQ(r.BurstCeilingPct, "20");
  EXPECT_EQ(r.MaximumOvercommit, "1.5");
  EXPECT_EQ(r.ReclaimMode, "graceful");
  EXPECT_EQ(r.DrainBeforeReclaim, "true");
  EXPECT_EQ(r.CheckpointReclaim, "true");
  // Switches stay text, which keeps an explicit "false" distinct from an absent fact, read as "".
  EXPECT_EQ(r.PreserveLineage, "false");
  EXPECT_EQ(r.RebindBeforeStop, "true");
  EXPECT_EQ(r.ReclaimFallback, "l40s");
  EXPECT_EQ(r.NICName, "ens5");
  EXPECT_EQ(r.NICClass, "rdma-capable");
  EXPECT_EQ(r.NICLocality, "rail-aligned");
  EXPECT_EQ(r.NICBandwidth, "100");
  EXPECT_EQ(r.RoCEInterface, "mlx5_0");
  EXPECT_EQ(r.RoCEMode, "lossless");
  EXPECT_EQ(r.RoCEPriority, "3");
  // No fact in the list concerns economics, so this field and the six after it must stay empty and
  // not borrow a value from elsewhere.
  EXPECT_EQ(r.EconomicsObjective, "");
  EXPECT_EQ(r.MaximumAcceleratorCost, "");
  EXPECT_EQ(r.MaximumCostPerRequest, "");
  EXPECT_EQ(r.MinimumAcceleratorROI, "");
  EXPECT_EQ(r.MinimumProductiveUse, "");
  EXPECT_EQ(r.MaximumIdleRatio, "");
  EXPECT_EQ(r.MaximumStrandedCapacity, "");
}

// The facts here are all lookalikes. Matching on the leaf alone would put "fair_share" into
// `RoCEMode` and "50" into `RoCEPriority`, and taking the resource total would put "3200Gbps" into
// `NICBandwidth`.
TEST(RealizationFacetTest, RoCEFieldsComeOnlyFromRoCEFactsAndBandwidthOnlyFromTheNICProfile) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.gpu.mode", "fair_share"),
      fact("manifest.gpu.priority", "50"),
      fact("manifest.resources.nic_bw", "3200Gbps"),
  };
  RealizationFacet r = realizationFacet(facts);
  EXPECT_EQ(r.RoCEMode, "");
  EXPECT_EQ(r.RoCEPriority, "");
  EXPECT_EQ(r.NICBandwidth, "");
}

TEST(RealizationFacetTest, ClaimsFollowKeyOrderAndNeedAWorkload) {
  std::vector<PresentationFact> facts;
  // Keys in byte order, as a reference carries them: "[10]" sorts before "[1]" since "0" < "]".
  facts.push_back(fact("manifest.gpu.claims[0].workload", "w0"));
  facts.push_back(fact("manifest.gpu.claims[10].workload", "w10"));
  // Claims 1 to 9 are added after claim 10 on purpose, to follow the byte order described above.
  for (int i = 1; i <= 9; ++i) {
    facts.push_back(fact("manifest.gpu.claims[" + std::to_string(i) + "].workload", "w" + std::to_string(i)));
  }
  // A claim holding only a count is left out.
  facts.push_back(fact("manifest.gpu.claims[11].count", "2"));
  RealizationFacet r = realizationFacet(facts);
  Strings workloads;
  for (const GPUClaimFacet& claim : r.Claims) workloads.push_back(claim.Workload.str());
  // Claims keep the order of their facts and are not renumbered: "w10" follows "w0" directly.
  // Twelve claim indexes occur in the facts but eleven workloads are expected, since claim 11
  // names none.
  EXPECT_EQ(workloads, (Strings{"w0", "w10", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}));
}

TEST(RealizationFacetTest, ClaimFieldsComeFromSerialisedNamesAndLabels) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.gpu.claims[0].acceptable_profiles", "", {"h100-sxm-full", "h100-mig-3g40"}),
      fact("manifest.gpu.claims[0].count", "4"),
      fact("manifest.gpu.claims[0].labels.continuity", "make_before_break"),
      fact("manifest.gpu.claims[0].labels.maximum_cost_per_request", "0.0008"),
      fact("manifest.gpu.claims[0].labels.service_class", "interactive"),
      fact("manifest.gpu.claims[0].maximum_cost_per_successful_request", "0.0009"),
      fact("manifest.gpu.claims[0].maximum_inference_latency_p99_ms", "120"),
      fact("manifest.gpu.claims[0].preferred_profile", "h100-sxm-full"),
      fact("manifest.gpu.claims[0].priority", "90"),
      fact("manifest.gpu.claims[0].reclaimable", "false"),
      fact("manifest.gpu.claims[0].workload", " llm-engine "),
      fact("manifest.gpu.claims[1].acceptable_profiles", "a100, , l40s"),
      fact("manifest.gpu.claims[1].workload", "embedding"),
  };
  RealizationFacet r = realizationFacet(facts);
  // A fatal assertion, because the lines below index both claims and would read past the end of a
  // shorter list.
  ASSERT_EQ(r.Claims.size(), 2u);
  const GPUClaimFacet& c = r.Claims[0];
  EXPECT_EQ(c.Workload, "llm-engine");
  EXPECT_EQ(c.Count, "4");
  EXPECT_EQ(c.PreferredProfile, "h100-sxm-full");
  // The profiles of claim 0 arrive as listed values and those of claim 1 as one comma-separated
  // text; both forms must give a plain list.
  EXPECT_EQ(c.AcceptableProfiles, (Strings{"h100-sxm-full", "h100-mig-3g40"}));
  EXPECT_EQ(c.Priority, "90");
  EXPECT_EQ(c.Reclaimable, "false");
  EXPECT_EQ(c.Continuity, "make_before_break");
  EXPECT_EQ(c.ServiceClass, "interactive");
  // Only a label whose name compacts to the field's word fills it; the serialised names do not.
  EXPECT_EQ(c.MaximumCostPerRequest, "0.0008");
  EXPECT_EQ(c.MaximumInferenceLatency, "");
  EXPECT_EQ(r.Claims[1].AcceptableProfiles, (Strings{"a100", "l40s"}));
}

// The second profile has a class and a model but no name, so it is dropped whole and one profile
// is left.
TEST(RealizationFacetTest, ProfilesNeedANameAndTakeExtrasFromLabels) {
  const std::vector<PresentationFact> facts = {
      fact("manifest.gpu.profiles[0].class", "datacenter"),
      fact("manifest.gpu.profiles[0].cost_tier", "premium"),
      fact("manifest.gpu.profiles[0].labels.fabric", "nvlink"),
      fact("manifest.gpu.profiles[0].labels.rdma", "true"),
      fact("manifest.gpu.profiles[0].memory_gb", "80"),
      fact("manifest.gpu.profiles[0].mode", "dedicated"),
      fact("manifest.gpu.profiles[0].model", "H100-SXM5-80GB"),
      fact("manifest.gpu.profiles[0].name", "h100-sxm-full"),
      fact("manifest.gpu.profiles[0].pool", "hot"),
      fact("manifest.gpu.profiles[0].relative_cost_index", "1.00"),
      fact("manifest.gpu.profiles[1].class", "datacenter"),
      fact("manifest.gpu.profiles[1].model", "L40S"),
  };
  RealizationFacet r = realizationFacet(facts);
  ASSERT_EQ(r.Profiles.size(), 1u);
  // The expected profile starts from defaults and sets eight fields. Comparing it whole also
  // proves that the `mode` and `relative_cost_index` facts end up in none of its fields.
  GPUProfileFacet want;
  want.Name = "h100-sxm-full";
  want.Class = "datacenter";
  want.Model = "H100-SXM5-80GB";
  want.MemoryGB = "80";
  want.Pool = "hot";
  want.CostTier = "premium";
  want.Fabric = "nvlink";
  want.RDMA = "true";
  EXPECT_EQ(r.Profiles[0], want);
}

TEST(ControlFacetTest, AbsentOnlyWhenNameValueAndEffectAreEmpty) {
  // The name is only blanks and trims to nothing, and an owner label supplies neither a value nor
  // an effect, so all three parts are empty even though a fact was given.
  EXPECT_FALSE(controlFacet("  ", {fact("manifest.reflex.labels.owner", "sre")}).has_value());

  // A value alone is enough for a control to exist; the missing name is kept as empty text.
  auto unnamed = controlFacet("", {fact("manifest.operations.control.adaptation_enabled", "true")});
  ASSERT_TRUE(unnamed.has_value());
  EXPECT_EQ(unnamed->Name, "");
  EXPECT_EQ(unnamed->Value, "true");

  auto control = controlFacet(" Max evaluation lag ", {fact("x.semantic_effect", "bounds adaptation"),
                                                       fact("x.max_evaluation_lag", "15s"), fact("x.mode", "strict")});
  ASSERT_TRUE(control.has_value());
  EXPECT_EQ(control->Name, "Max evaluation lag");
  // "mode" is tried before "max_evaluation_lag", whatever the facts' order.
  EXPECT_EQ(control->Value, "strict");
  EXPECT_EQ(control->SemanticEffect, "bounds adaptation");
}

// Both calls get the same five facts and the same reference, so any difference comes from the two
// flags. `Kind` is filled in either way; source, scope and domain follow the first flag and the
// metric identifier follows the second.
TEST(ObservationFacetTest, MetricsAskForTheMetricOnlyAndSignalsForDetails) {
  const Reference reference = nodeReference("observable", " gpu_healthy ");
  const std::vector<PresentationFact> facts = {
      fact("manifest.telemetry.signals[0].domain", "compute"),
      fact("manifest.telemetry.signals[0].kind", "boolean"),
      fact("manifest.telemetry.signals[0].metric_id", "2001"),
      fact("manifest.telemetry.signals[0].scope", "gpu"),
      fact("manifest.telemetry.signals[0].source", "dcgm-health"),
  };
  ObservationFacet metric = observationFacet(facts, false, true, reference);
  // The name comes from the reference, not from the facts, and loses its surrounding blanks.
  EXPECT_EQ(metric.Name, "gpu_healthy");
  EXPECT_EQ(metric.Kind, "boolean");
  EXPECT_EQ(metric.MetricID, "2001");
  EXPECT_EQ(metric.Source, "");
  EXPECT_EQ(metric.Scope, "");
  EXPECT_EQ(metric.Domain, "");

  ObservationFacet signal = observationFacet(facts, true, false, reference);
  EXPECT_EQ(signal.Kind, "boolean");
  EXPECT_EQ(signal.Source, "dcgm-health");
  EXPECT_EQ(signal.Scope, "gpu");
  EXPECT_EQ(signal.Domain, "compute");
  EXPECT_EQ(signal.MetricID, "");
}

TEST(ResourceFacetTest, TakesStructureKindAndTrimmedName) {
  // The kind carries blanks here, and so does the name passed to the builder below; both must come
  // out trimmed.
  Reference reference = nodeReference(" gpu_claim ", "llm-engine");
  ResourceFacet resource = resourceFacet(" llm-engine ", {fact("a.b", "c")}, reference);
  EXPECT_EQ(resource.Kind, "gpu_claim");
  EXPECT_EQ(resource.Name, "llm-engine");
  EXPECT_EQ(resource.Attributes, (std::vector<PresentationFact>{fact("a.b", "c")}));
  EXPECT_FALSE(resource.Realization().has_value());
  EXPECT_FALSE(resource.NetworkPolicy().has_value());

  // A reference without a structure must give an empty kind and not fail.
  reference.editStructure().reset();
  EXPECT_EQ(resourceFacet("x", {}, reference).Kind, "");
}

// The realization and network policy sit apart: a facet that made room for them without filling
// it reads and compares as one that never did, and a copy changed keeps the original as it was.
TEST(ResourceFacetTest, RealizationAndNetworkPolicyReadAsPlainParts) {
  RealizationFacet realization;
  realization.CPU = "32";
  NetworkPolicyFacet network;
  network.VCN = "vcn";
  const ResourceFacet plain("workload", "w", {});
  ResourceFacet roomOnly = plain;
  roomOnly.Realization().reset();
  EXPECT_EQ(roomOnly, plain);
  // `std::as_const` selects the read-only accessor, so the check itself does not make room for a
  // network policy in the facet it examines.
  EXPECT_FALSE(std::as_const(roomOnly).NetworkPolicy().has_value());

  const ResourceFacet carrier("vorn", "v", {}, realization, network);
  ResourceFacet changed = carrier;
  // The write goes through the copy. If the copy still shared its network policy with `carrier`,
  // the next line would read "other" instead of "vcn".
  changed.NetworkPolicy()->VCN = "other";
  EXPECT_EQ(carrier.NetworkPolicy()->VCN, "vcn");
  EXPECT_EQ(changed.Realization(), carrier.Realization());
  EXPECT_NE(changed, carrier);
  changed.NetworkPolicy() = network;
  // Once the original policy is put back the two are equal again, so equality depends on the
  // contents and not on which object holds them.
  EXPECT_EQ(changed, carrier);
  // A facet lacking only the network policy must differ from the full one, whereas passing empty
  // optionals must equal leaving the arguments out.
  EXPECT_NE(ResourceFacet("vorn", "v", {}, realization), carrier);
  EXPECT_EQ(ResourceFacet("vorn", "v", {}, std::nullopt, std::nullopt), ResourceFacet("vorn", "v", {}));
}

}  // namespace
}  // namespace vorn::presentation
