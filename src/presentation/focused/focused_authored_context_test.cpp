/*
 * Compares the rendered text, character for character, with expected blocks built from indented
 * lines, so a changed order, indent or label fails as surely as a wrong value. The writers are
 * first tested directly on hand-filled facets. The lens tests then build small models through the
 * helpers below and run the full path from lookup to text. The last test checks the lookups alone,
 * including which carrier wins.
 */
#include "presentation/focused/focused_authored_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {
namespace {

using focusedtest::ind;
using focusedtest::lines;
using focusedtest::subjectNode;
using projection::TraversalKind;

// A node reference whose proposition carries only the facet set by `attach`.
template <typename Attach>
Reference carrying(std::string id, Attach attach) {
  // The reference starts as a plain node, and `attach` edits its proposition in place, so a test
  // states only the facet it cares about.
  Reference reference = subjectNode(std::move(id), "");
  attach(*reference.editProposition());
  return reference;
}

// A model of stages holding the given references.
Model modelOf(std::vector<std::vector<Reference>> stages) {
  // Each outer entry becomes one stage, and order is kept at both levels. The lookup tests depend
  // on this: {{a}, {b, c}} is searched as a, then b, then c.
  Model model;
  for (std::vector<Reference>& references : stages) {
    Stage stage;
    stage.References = std::move(references);
    model.Stages.push_back(std::move(stage));
  }
  return model;
}

// The authored contract block of a lens over a model.
std::string authoredContext(TraversalKind lens, const Model& model) {
  // The text starts empty, so the result is exactly what the lens wrote. Only the kind is set
  // because the renderer reads nothing else from the composition.
  FocusedComposition composition;
  composition.Kind = lens;
  std::string text;
  renderFocusedAuthoredContext(text, composition, model);
  return text;
}

// Facts and bounds share one table because a bound ends as a fact. The cases cover trimming,
// display form, blank values and escaping.
TEST(FocusedWriteFact, WritesTrimmedDisplayValues) {
  struct Case {
    const char* name;
    std::string label;
    // An empty operator selects the fact writer, any other the bound writer.
    std::string op;
    std::string value;
    std::string want;
  };
  // The display form depends on the exact value: "make_before_break" loses its underscores, while
  // "Snapshot_And_Restore" keeps them. In the escaped case the "[" ends the hex escape, so the
  // input holds a single ESC byte, and the expected text spells it out as a backslash followed by
  // x1b.
  const Case cases[] = {
      {"fact", "continuity", "", "  make_before_break ", lines({ind(4, "continuity: make before break")})},
      {"fact keeps other case", "continuity", "", "Snapshot_And_Restore",
       lines({ind(4, "continuity: Snapshot_And_Restore")})},
      {"fact current execution", "scope", "", "currentexecution", lines({ind(4, "scope: current execution")})},
      {"blank fact", "lineage", "", " \t ", ""},
      {"bound at least", "availability", "≥", " 99.9% ", lines({ind(4, "availability: ≥ 99.9%")})},
      {"bound at most", "inference p99", " ≤ ", "80ms", lines({ind(4, "inference p99: ≤ 80ms")})},
      {"blank bound", "GPU ROI", "≥", "   ", ""},
      {"escaped value", "service", "", "a\x1b[31mb", lines({ind(4, "service: a\\x1b[31mb")})},
  };
  for (const Case& c : cases) {
    std::string text;
    if (c.op.empty()) {
      focusedWriteFact(text, c.label, c.value);
    } else {
      focusedWriteBound(text, c.label, c.op, c.value);
    }
    // The case name is printed on failure, since the loop would otherwise hide which row broke.
    EXPECT_EQ(text, c.want) << c.name;
  }
}

// One realization holds full, partial and unusable entries together, so the single comparison also
// proves that skipped entries leave no empty line between their neighbours.
TEST(FocusedWriteRealization, WritesEnvelopeProfilesClaimsSharingAndDataPlane) {
  RealizationFacet realization;
  realization.CPU = " 8 ";
  realization.Memory = "32Gi";
  realization.GPUCount = "1";
  // This field belongs to the economics block. Its text would show up in the comparison if the
  // realization writer printed it; the profile class and the claim count below are set for the
  // same reason.
  realization.EconomicsObjective = "not written here";
  GPUProfileFacet full;
  full.Name = " h100 ";
  full.Model = "H100";
  full.MemoryGB = "80";
  // A blank in the middle of the details must not leave a doubled separator between "80" and
  // "premium".
  full.Pool = " ";
  full.CostTier = "premium";
  full.Fabric = "nvlink";
  full.RDMA = "true";
  full.Class = "not written";
  GPUProfileFacet bare;
  bare.Name = "l40s";
  GPUProfileFacet nameless;
  // Only the name is blank here. The model is set to show that it can't rescue the profile.
  nameless.Name = " ";
  nameless.Model = "L4";
  realization.Profiles = {full, bare, nameless};
  GPUClaimFacet claim;
  claim.Workload = " llm-engine ";
  claim.PreferredProfile = "h100";
  claim.AcceptableProfiles = {"h100", "l40s"};
  claim.Priority = "90";
  claim.Reclaimable = "false";
  claim.Continuity = "make_before_break";
  claim.Count = "2";
  // With no preferred profile, the line must open directly with "accepts" after the colon.
  GPUClaimFacet acceptsOnly;
  acceptsOnly.Workload = "encoder";
  acceptsOnly.AcceptableProfiles = {"a", "b"};
  // A workload with nothing else must appear without a colon.
  GPUClaimFacet alone;
  alone.Workload = "router";
  GPUClaimFacet workloadless;
  workloadless.Workload = "  ";
  workloadless.PreferredProfile = "h100";
  realization.Claims = {claim, acceptsOnly, alone, workloadless};
  // The expected line keeps the underscore in "time_slice", although the claim's continuity loses
  // its own: the display form isn't a general replacement of underscores.
  realization.SharingModel = "time_slice";
  realization.MaximumOvercommit = "1.5";
  realization.ReclaimMode = "graceful";
  realization.NICName = "ens5";
  realization.RoCEInterface = "mlx5_0";
  realization.RoCEMode = "lossless";

  std::string text;
  focusedWriteRealization(text, &realization);
  EXPECT_EQ(text, lines({ind(4, "execution envelope: 8 CPU · 32Gi memory · 1 GPU"),
                         ind(4, "profile h100: H100 · 80 · premium · nvlink · true"), ind(4, "profile l40s"),
                         ind(4,
                             "llm-engine: prefers h100 · accepts h100 · l40s · priority 90 · reclaimable false · "
                             "continuity make before break"),
                         ind(4, "encoder: accepts a · b"), ind(4, "router"), ind(4, "sharing: time_slice"),
                         ind(4, "maximum overcommit: ≤ 1.5"), ind(4, "reclaim: graceful"),
                         ind(4, "data plane: ens5 → mlx5_0 → lossless")}));

  struct DataPlane {
    std::string nic, interface, mode, want;
  };
  // Each row sets only the three data plane fields, so the expected text is one line or nothing.
  // The last row has both RoCE values but no NIC name, which must suppress the line.
  const DataPlane planes[] = {
      {"ens5", " ", "lossless", lines({ind(4, "data plane: ens5 → lossless")})},
      {"ens5", "", "", lines({ind(4, "data plane: ens5")})},
      {" ", "mlx5_0", "lossless", ""},
  };
  for (const DataPlane& p : planes) {
    RealizationFacet fabric;
    fabric.NICName = p.nic;
    fabric.RoCEInterface = p.interface;
    fabric.RoCEMode = p.mode;
    std::string out;
    focusedWriteRealization(out, &fabric);
    // The inputs are joined with bars in the failure message, which makes blank fields visible.
    EXPECT_EQ(out, p.want) << p.nic << "|" << p.interface << "|" << p.mode;
  }
  std::string none;
  // Null must be accepted and leave the text untouched.
  focusedWriteRealization(none, nullptr);
  EXPECT_EQ(none, "");
}

// Eleven lines are expected from the twelve possible facts, because the approved egress list is
// empty and must vanish without disturbing the order.
TEST(FocusedWriteNetworkPolicy, WritesTheTwelveFactsInOrder) {
  NetworkPolicyFacet network;
  network.Locality = "us-east-2a";
  network.VCN = "vcn-1";
  network.PrimarySubnet = "10.0.0.0/24";
  network.StandbySubnet = "10.0.1.0/24";
  network.StorageSubnet = "10.0.2.0/24";
  // This subnet and the route destination below are filled with marker text that must not reach
  // the output.
  network.ObservabilitySubnet = "not written";
  network.IngressAllow = {"10.0.0.0/8", "192.168.0.0/16"};
  network.EgressAllow = {};
  network.DefaultEgress = "deny";
  // The padding inside the entry survives the join and is removed by the fact line, which works
  // here because the entry is the only one in its list.
  network.SNIAllow = {" api.example.com "};
  network.DNSAllow = {"models.internal"};
  network.RouteDestination = "not written";
  network.PreferredPathSet = "rail-a";
  network.BackupPathSet = "rail-b";
  std::string text;
  focusedWriteNetworkPolicy(text, &network);
  EXPECT_EQ(text, lines({ind(4, "locality: us-east-2a"), ind(4, "VCN: vcn-1"), ind(4, "primary subnet: 10.0.0.0/24"),
                         ind(4, "standby subnet: 10.0.1.0/24"), ind(4, "storage subnet: 10.0.2.0/24"),
                         ind(4, "ingress: 10.0.0.0/8 · 192.168.0.0/16"), ind(4, "default egress: deny"),
                         ind(4, "SNI: api.example.com"), ind(4, "DNS: models.internal"),
                         ind(4, "preferred path: rail-a"), ind(4, "backup path: rail-b")}));
}

// All the lenses run over one model that carries every kind of facet used here, so each case also
// shows that a block takes nothing from facets meant for another lens.
TEST(FocusedAuthoredContext, WritesTheBlockOfEachLens) {
  ObjectiveFacet objective;
  objective.AvailabilityMinimum = "99.9%";
  objective.InferenceP99 = "80ms";
  objective.MinimumGPURoi = "1.4";
  objective.MaximumCostPerRequest = "$0.0008";
  objective.CheckpointRestore = "90s";
  objective.ContinuityMode = "snapshot_and_restore";
  // The values are given by position: service, namespace, trust domain and lineage come first. The
  // fifth, "scope", appears in no expected block.
  IdentityFacet identity{"svc", "ns", "trust.example", "lineage/v1", "scope"};
  RealizationFacet realization;
  // Only the CPU is set, so the resources block has just the envelope line, and the economics
  // block gets its two lines from the objective alone.
  realization.CPU = "8";
  NetworkPolicyFacet network;
  network.DefaultEgress = "deny";
  // A resource facet without a realization first: the lookup passes over it.
  const Model model = modelOf(
      {{carrying("objective:a", [&](Proposition& p) { p.Objective() = objective; }),
        carrying("workload:w", [](Proposition& p) { p.Resource() = ResourceFacet{"workload", "w", {}, {}, {}}; })},
       {carrying("vorn", [&](Proposition& p) { p.Identity() = identity; }),
        carrying("realization", [&](Proposition& p) { p.Resource() = ResourceFacet{"gpu", "g", {}, realization, {}}; }),
        carrying("network", [&](Proposition& p) { p.Resource() = ResourceFacet{"network", "n", {}, {}, network}; })}});
  struct Case {
    TraversalKind lens;
    std::string want;
  };
  const Case cases[] = {
      {TraversalKind::Economics, lines({"", ind(2, "AUTHORED ECONOMIC EXECUTION CONTRACT"), ind(4, "GPU ROI: ≥ 1.4"),
                                        ind(4, "cost/request: ≤ $0.0008")})},
      {TraversalKind::Objective,
       lines({"", ind(2, "AUTHORED OUTCOMES"), ind(4, "availability: ≥ 99.9%"), ind(4, "inference p99: ≤ 80ms"),
              ind(4, "GPU ROI: ≥ 1.4"), ind(4, "cost/request: ≤ $0.0008"), ind(4, "checkpoint restore: ≤ 90s"),
              ind(4, "continuity: snapshot and restore")})},
      {TraversalKind::Resources,
       lines({"", ind(2, "AUTHORED REALIZATION CONTRACT"), ind(4, "execution envelope: 8 CPU")})},
      {TraversalKind::Continuity,
       lines({"", ind(2, "AUTHORED CONTINUITY CONTRACT"), ind(4, "continuity: snapshot and restore"),
              ind(4, "checkpoint restore: ≤ 90s"), ind(4, "lineage: lineage/v1")})},
      {TraversalKind::Security,
       lines({"", ind(2, "SECURITY-BOUND EXECUTION"), ind(4, "service: svc"), ind(4, "namespace: ns"),
              ind(4, "trust domain: trust.example"), ind(4, "lineage: lineage/v1"), ind(4, "default egress: deny")})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(authoredContext(c.lens, model), c.want) << projection::traversalKindName(c.lens);
  }
  // These lenses have no authored block. The result must be wholly empty, without even a heading,
  // although the model has facets to offer.
  for (TraversalKind lens :
       {TraversalKind::Policy, TraversalKind::Workload, TraversalKind::Evidence, TraversalKind::Drift,
        TraversalKind::Reflex, TraversalKind::Recovery, TraversalKind::Life}) {
    EXPECT_EQ(authoredContext(lens, model), "") << projection::traversalKindName(lens);
  }
}

// Covers the two ways of having nothing to say: no facet at all, and a facet whose fields are
// blank.
TEST(FocusedAuthoredContext, WithoutFacets) {
  const Model empty = modelOf({{subjectNode("n", "x")}});
  // For economics, continuity and security the heading is expected even when no line follows it.
  EXPECT_EQ(authoredContext(TraversalKind::Economics, empty),
            lines({"", ind(2, "AUTHORED ECONOMIC EXECUTION CONTRACT")}));
  EXPECT_EQ(authoredContext(TraversalKind::Continuity, empty), lines({"", ind(2, "AUTHORED CONTINUITY CONTRACT")}));
  EXPECT_EQ(authoredContext(TraversalKind::Security, empty), lines({"", ind(2, "SECURITY-BOUND EXECUTION")}));
  // Objective and resources drop the heading too when their facet is absent.
  EXPECT_EQ(authoredContext(TraversalKind::Objective, empty), "");
  EXPECT_EQ(authoredContext(TraversalKind::Resources, empty), "");
  // The facet now exists but holds no values, so the heading appears, unlike in the objective case
  // just above.
  const Model blankObjective =
      modelOf({{carrying("objective:a", [](Proposition& p) { p.Objective() = ObjectiveFacet{}; })}});
  EXPECT_EQ(authoredContext(TraversalKind::Objective, blankObjective), lines({"", ind(2, "AUTHORED OUTCOMES")}));
}

TEST(FocusedFacetLookups, TakeTheFirstCarrierInModelOrder) {
  IdentityFacet first{"first", "", "", "", ""};
  IdentityFacet second{"second", "", "", "", ""};
  ObjectiveFacet objective;
  objective.InferenceP99 = "80ms";
  // The first stage has no facets, so a search that stopped there would fail. In the second stage
  // both references carry an identity and the earlier must win, while the objective sits only on
  // the later one, showing that the two lookups don't influence each other.
  const Model model = modelOf({{subjectNode("n", "plain")},
                               {carrying("a", [&](Proposition& p) { p.Identity() = first; }),
                                carrying("b", [&](Proposition& p) {
                                  p.Identity() = second;
                                  p.Objective() = objective;
                                })}});
  // The assertion ends the test on null, so the dereference on the next line is never reached
  // without a facet.
  ASSERT_NE(focusedIdentityFacet(model), nullptr);
  EXPECT_EQ(focusedIdentityFacet(model)->Service, "first");
  ASSERT_NE(focusedObjectiveFacet(model), nullptr);
  EXPECT_EQ(focusedObjectiveFacet(model)->InferenceP99, "80ms");
  // A model with a stage and a reference but no objective must give null, not an empty facet.
  const Model none = modelOf({{subjectNode("n", "x")}});
  EXPECT_EQ(focusedObjectiveFacet(none), nullptr);
}

}  // namespace
}  // namespace vorn::presentation
