/*
 * Pins the exact text that a realization facet turns into: envelope sentence, claim lines, sharing
 * and reclaim sentences, data plane line and closing. A test fills a few fields of a
 * RealizationFacet, and renderRealization wraps it in a one-stage model and returns the rendered
 * section for comparison. A facet without envelope fields still yields kFallbackEnvelope, so tests
 * of the later parts expect that text first and kRealizationClosing last. The final tests cover
 * which facet of a model is taken, and which words count as enabled or disabled.
 */
#include "presentation/semantic/semantic_realization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The empty second entry stands for the blank line that ends the envelope; claims, sharing or data
// plane text follow it directly.
const std::string kFallbackEnvelope =
    lines({"  The Vorn realizes its workload execution surfaces inside its authored resource envelope.", ""});

// Renders the facet as the sole carrier of a RealizationTopology stage. EXPECT_TRUE is not fatal,
// so a false result is recorded and the caller still gets the text to compare.
std::string renderRealization(const RealizationFacet& facet) {
  const Model model = modelOf({stageOf(TraversalStageKind::RealizationTopology, {realizationCarrier(facet)})});
  std::string out;
  EXPECT_TRUE(renderSemanticRealizationContractStage(out, model));
  return out;
}

// Builds profiles that have a name and nothing else. The empty braces are positional, so they have
// to keep step with the member list of GPUProfileFacet.
std::vector<GPUProfileFacet> profiles(std::vector<std::string> names) {
  std::vector<GPUProfileFacet> out;
  for (std::string& name : names) out.push_back(GPUProfileFacet{std::move(name), {}, {}, {}, {}, {}, {}, {}, {}, {}});
  return out;
}

// Fixes the order of the parts when they stand together: envelope, claims, sharing, reclaim, data
// plane, closing.
TEST(SemanticRealizationContract, FullFacet) {
  RealizationFacet facet;
  facet.CPU = "32";
  facet.Memory = "128Gi";
  facet.Storage = "2Ti";
  facet.GPUCount = "4";
  facet.Profiles = profiles({"h100", "a100", "l40s"});
  // The first claim repeats its bound profile h100 among the accepted ones, and its line names
  // a100 alone as the alternative. The second has no bound profile, so its line begins with what
  // it accepts.
  facet.Claims = {claim("inference-engine", "h100", {"h100", "a100"}), claim("embedding-worker", "", {"l40s"})};
  facet.SharingModel = "weighted_fair_share";
  facet.BurstCeilingPct = "20";
  facet.MaximumOvercommit = "1.5";
  facet.ReclaimMode = "graceful";
  facet.DrainBeforeReclaim = "true";
  facet.CheckpointReclaim = "true";
  facet.PreserveLineage = "true";
  facet.RebindBeforeStop = "true";
  facet.ReclaimFallback = "l40s";
  facet.NICClass = "rdma-capable";
  facet.NICName = "ens5";
  facet.NICBandwidth = "100";
  facet.RoCEInterface = "mlx5_0";
  facet.RoCEMode = "lossless";
  EXPECT_EQ(renderRealization(facet),
            lines({
                "  The Vorn requires 32 CPU, 128Gi memory, and 2Ti storage as its shared execution envelope,",
                "  with 4-GPU execution across authorized h100, a100, and l40s profiles.",
                "",
                "  inference-engine is bound to the authorized h100 GPU profile and accepts a100 as authorized "
                "alternatives.",
                "",
                "",
                "  embedding-worker accepts l40s.",
                "",
                "",
                "  GPU execution participates in weighted fair sharing, burst bounded at 20%, overcommit bounded "
                "at 1.5, and graceful reclaim.",
                "  Eligible reclaim drains and checkpoints eligible execution before reclaim, preserves lineage, "
                "and prefers rebind through l40s over stopping execution.",
                "  The GPU data plane is realized through RDMA-capable NIC ens5 at 100 Gbps and RoCE lossless "
                "through mlx5 0.",
            }) + kRealizationClosing);
}

// A node without a facet gives false and leaves the output untouched. The fallback envelope needs
// a facet, even a blank one.
TEST(SemanticRealizationContract, NothingWithoutFacet) {
  std::string out;
  const Model model = modelOf({stageOf(TraversalStageKind::RealizationTopology, {nodeRef(Proposition{})})});
  EXPECT_FALSE(renderSemanticRealizationContractStage(out, model));
  EXPECT_EQ(out, "");
}

TEST(SemanticRealizationContract, EnvelopeSentence) {
  struct Case {
    std::string name;
    RealizationFacet facet;
    std::string want;
  };
  RealizationFacet blank;
  RealizationFacet countOnly;
  // The count is trimmed before it joins its suffix, so " 2 " prints as 2-GPU.
  countOnly.GPUCount = " 2 ";
  RealizationFacet namesOnly;
  // H100_sxm and h100 sxm are one profile once underscores become spaces and letter case is
  // ignored. The first spelling stays and the blank name drops out, so four entries print as two.
  namesOnly.Profiles = profiles({"H100_sxm", "h100 sxm", " ", "a100"});
  RealizationFacet itemsOnly;
  itemsOnly.Memory = "64_Gi";
  RealizationFacet twoItemsAndCount;
  twoItemsAndCount.CPU = "8";
  twoItemsAndCount.Storage = "1Ti";
  twoItemsAndCount.GPUCount = "1";
  // Items and a GPU part together spread the sentence over two lines with a comma between them;
  // either one alone makes a single line.
  const Case cases[] = {
      {"all blank", blank, kFallbackEnvelope},
      {"count only", countOnly,
       lines({"  The Vorn requires 2-GPU execution within the authored accelerator envelope.", ""})},
      {"names only, first spelling kept", namesOnly,
       lines({"  The Vorn requires GPU execution across authorized H100 sxm and a100 profiles.", ""})},
      {"items only", itemsOnly,
       lines({"  The Vorn requires 64 Gi memory as its shared execution envelope.", ""})},
      {"items and count", twoItemsAndCount,
       lines({"  The Vorn requires 8 CPU and 1Ti storage as its shared execution envelope,",
              "  with 1-GPU execution within the authored accelerator envelope.", ""})},
  };
  for (const Case& c : cases) EXPECT_EQ(renderRealization(c.facet), c.want + kRealizationClosing) << c.name;
}

TEST(SemanticRealizationContract, ClaimBindings) {
  struct Case {
    GPUClaimFacet claim;
    std::string want;  // the claim's line; empty when it writes none
  };
  // In the first row h100 repeats the binding H100 in another case, a100_pcie and A100-pcie are
  // one profile, and the blank entry is dropped, which leaves one alternative. In the second row
  // nothing remains after the bound profile is taken out, so the accepts clause goes too. A claim
  // with a blank name writes no line, even when it is bound.
  const Case cases[] = {
      {claim("w", "H100", {"h100", "a100_pcie", "A100-pcie", " "}),
       "  w is bound to the authorized H100 GPU profile and accepts a100 pcie as authorized alternatives."},
      {claim("w", "h100_sxm", {"H100_SXM"}), "  w is bound to the authorized h100 sxm GPU profile."},
      {claim(" w-x ", "", {"a", "b", "c"}), "  w-x accepts a, b, and c."},
      {claim("w", "", {}), ""},
      {claim(" ", "h100", {}), ""},
  };
  for (const Case& c : cases) {
    RealizationFacet facet;
    facet.Claims = {c.claim};
    // A written claim is followed by two blank lines. A silent one must add nothing at all, not
    // even those, hence the plain empty string.
    const std::string claimLines = c.want.empty() ? "" : lines({c.want, "", ""});
    EXPECT_EQ(renderRealization(facet), kFallbackEnvelope + claimLines + kRealizationClosing) << c.want;
  }
}

TEST(SemanticRealizationContract, SharingAndReclaim) {
  struct Case {
    std::string name;
    RealizationFacet facet;
    std::string want;
  };
  // Switches in mixed spellings: " Enabled ", "1" and "TRUE" take effect, while "on" does not, so
  // the expected sentence drains but does not checkpoint. The blank fallback removes the "through"
  // part of the rebind clause.
  auto reclaim = [](std::string mode) {
    RealizationFacet f;
    f.ReclaimMode = std::move(mode);
    f.DrainBeforeReclaim = " Enabled ";
    f.CheckpointReclaim = "on";
    f.PreserveLineage = "1";
    f.RebindBeforeStop = "TRUE";
    f.ReclaimFallback = " ";
    return f;
  };
  RealizationFacet sharing;
  // The model name matches despite its capitals, dot and space, so it reads the same as
  // weighted_fair_share in the full facet.
  sharing.SharingModel = "Weighted.Fair Share";
  sharing.BurstCeilingPct = "80%";
  RealizationFacet otherModel;
  otherModel.SharingModel = "weighted_time_slice";
  RealizationFacet checkpointOnly = reclaim("graceful");
  // Leaves checkpointing as the one active switch: "no", "off" and an empty value each drop their
  // clause.
  checkpointOnly.DrainBeforeReclaim = "no";
  checkpointOnly.CheckpointReclaim = "yes";
  checkpointOnly.PreserveLineage = "off";
  checkpointOnly.RebindBeforeStop = "";
  // The reclaim sentence depends on the mode. With "immediate" the same switches produce no text,
  // and "GRACEFUL" works like "graceful".
  const Case cases[] = {
      {"sharing without reclaim", sharing,
       lines({"  GPU execution participates in weighted fair sharing and burst bounded at 80%%."})},
      {"another sharing model says nothing", otherModel, ""},
      {"graceful in any case", reclaim("GRACEFUL"),
       lines({"  GPU execution participates in graceful reclaim.",
              "  Eligible reclaim drains eligible execution before reclaim, preserves lineage, and prefers rebind "
              "over stopping execution."})},
      {"checkpoint only", checkpointOnly,
       lines({"  GPU execution participates in graceful reclaim.",
              "  Eligible reclaim checkpoints eligible execution before reclaim."})},
      {"another mode ignores the switches", reclaim("immediate"), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderRealization(c.facet), kFallbackEnvelope + c.want + kRealizationClosing) << c.name;
  }
}

TEST(SemanticRealizationContract, DataPlane) {
  struct Case {
    std::string nicClass, name, bandwidth, locality, roceInterface, roceMode;
    std::string want;  // the data plane line; empty when it writes none
  };
  // Columns are class, name, bandwidth, locality, RoCE interface, RoCE mode and the expected
  // words. A single NIC field is enough for a NIC phrase, but a RoCE mode without an interface
  // writes nothing. RDMA-Capable gets a fixed spelling, while another class such as connectx-7 is
  // printed in phrase form.
  const Case cases[] = {
      {"", "", "400", "", "", "", "NIC at 400 Gbps"},
      {"", "", "", "rail_aligned", "", "", "NIC execution in rail aligned"},
      {"", "", "", "", "mlx5_0", "", "RoCE through mlx5 0"},
      {"", "", "", "", "", "lossless", ""},
      {"RDMA-Capable", "", "", "", "", "", "RDMA-capable NIC"},
      {"connectx-7", "mlx5_0", "", "hall-b", "", "", "connectx 7 NIC mlx5 0 in hall b"},
      {"", "ens5", "", "", "eth1", "v2", "NIC ens5 and RoCE v2 through eth1"},
  };
  for (const Case& c : cases) {
    RealizationFacet facet;
    facet.NICClass = c.nicClass;
    facet.NICName = c.name;
    facet.NICBandwidth = c.bandwidth;
    facet.NICLocality = c.locality;
    facet.RoCEInterface = c.roceInterface;
    facet.RoCEMode = c.roceMode;
    const std::string line = c.want.empty() ? "" : lines({"  The GPU data plane is realized through " + c.want + "."});
    EXPECT_EQ(renderRealization(facet), kFallbackEnvelope + line + kRealizationClosing) << c.want;
  }
}

TEST(SemanticRealizationContract, FirstFacetInModelOrderAndEscapedText) {
  // The facet in the earlier stage wins although that stage is not the RealizationTopology one,
  // and the node before it, which has no facet, is passed over.
  RealizationFacet first;
  first.CPU = "4\x1b[2J";
  RealizationFacet second;
  second.CPU = "64";
  const Model model = modelOf({
      stageOf(TraversalStageKind::WorkloadLifecycle, {nodeRef(Proposition{}), realizationCarrier(first)}),
      stageOf(TraversalStageKind::RealizationTopology, {realizationCarrier(second)}),
  });
  // Compares addresses, not contents: the finder returns a pointer into the model, so the result
  // lives no longer than the model does.
  EXPECT_EQ(semanticRealizationFacet(model), &*model.Stages[0].References[1].Proposition()->Resource()->Realization());
  std::string out;
  ASSERT_TRUE(renderSemanticRealizationContractStage(out, model));
  // The escape byte in the CPU value comes out as the four visible characters \x1b, so contract
  // text cannot send control codes to a terminal.
  EXPECT_EQ(out, lines({"  The Vorn requires 4\\x1b[2J CPU as its shared execution envelope.", ""}) + kRealizationClosing);
}

TEST(SemanticSwitchWords, EnabledAndDisabled) {
  struct Case {
    std::string text;
    bool enabled;
    bool disabled;
  };
  // The two functions are not opposites: "on", "off", "y", an empty text and "true-ish" are
  // neither enabled nor disabled. Known words match whole, after trimming and without regard to
  // letter case.
  const Case cases[] = {
      {"1", true, false},         {" yes ", true, false},     {"TRUE", true, false},   {"Enabled", true, false},
      {"0", false, true},         {"No", false, true},        {" false", false, true}, {"DISABLED", false, true},
      {"on", false, false},       {"off", false, false},      {"y", false, false},     {"", false, false},
      {"true-ish", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticBoolEnabled(c.text), c.enabled) << c.text;
    EXPECT_EQ(semanticBoolDisabled(c.text), c.disabled) << c.text;
  }
}

}  // namespace
}  // namespace vorn::presentation
