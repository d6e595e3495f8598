/*
 * Checks the envelope and operational bounds blocks against their exact text. Small builders wrap
 * one facet in a node reference and a stage. The envelope tests call the stage renderer directly,
 * while the bounds tests go through the model function, which also selects stages by kind.
 * Expected strings place the variable rows between shared opening and closing constants, so the
 * cases differ only in the middle part.
 */
#include "presentation/semantic/semantic_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/facets.h"
#include "presentation/model/proposition.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_writer_test_support.h"

namespace vorn::presentation {
namespace {

using namespace semantictest;
using projection::TraversalStageKind;

// The facet sits on a node because the renderer does not search other reference kinds.
Stage metadataStage(MetadataFacet metadata) {
  Proposition p;
  p.Metadata() = std::move(metadata);
  return stageOf(TraversalStageKind::Metadata, {nodeRef(std::move(p), "vorn:v")});
}

// The kind matters here, since the model function filters on it; the envelope renderer never reads
// it.
Stage operationsStage(OperationsFacet operations) {
  Proposition p;
  p.Operations() = std::move(operations);
  return stageOf(TraversalStageKind::Operations, {nodeRef(std::move(p), "vorn:v")});
}

// Expects true even for a facet with all fields blank, as its presence alone brings the block. The
// check is not fatal, so the text still reaches the caller's comparison.
std::string renderBounds(const OperationsFacet& operations) {
  const Model model = modelOf({operationsStage(operations)});
  std::string out;
  EXPECT_TRUE(renderSemanticOperationalBoundsModel(out, model));
  return out;
}

// Locality is assigned third but expected last, so the order comes from the renderer's table.
// TrustDomain, Owner, DeploymentScope, CloudProfile and ReleaseProfile are set as well and must
// not appear.
TEST(SemanticEnvelopeStage, RowsInFixedOrder) {
  MetadataFacet metadata;
  metadata.Service = "llm_inference";
  metadata.Namespace = " ai-serving-prod ";
  metadata.Locality = "us-east";
  metadata.TrustDomain = "prod.example";
  metadata.Environment = "production";
  metadata.ServiceTier = "gold";
  metadata.Owner = "team";
  metadata.ExecutionModel = "batch";
  metadata.WorkloadClass = "inference";
  metadata.DeploymentScope = "region";
  metadata.CloudProfile = "oci";
  metadata.DatacenterProfile = "hall_b";
  metadata.ReleaseProfile = "stable";
  const Stage stage = metadataStage(metadata);
  std::string out;
  ASSERT_TRUE(renderSemanticEnvelopeStage(out, stage));
  // Values are trimmed and turned into phrases, so hyphens and underscores become spaces. Each
  // value starts 17 characters after the indent: a label padded to 16 and one space.
  EXPECT_EQ(out, kEnvelopeOpening + lines({
                                        "  Service          llm inference",
                                        "  Namespace        ai serving prod",
                                        "  Environment      production",
                                        "  Service tier     gold",
                                        "  Execution model  batch",
                                        "  Workload class   inference",
                                        "  Fabric profile   hall b",
                                        "  Locality         us east",
                                    }) + kEnvelopeClosing);
}

// Separates a facet with some blank fields, a facet with no values and a stage without a carrier.
// The first two still write the block; only the last returns false.
TEST(SemanticEnvelopeStage, BlankValuesAndMissingCarrier) {
  MetadataFacet partial;
  partial.Service = "  ";
  partial.Locality = "edge";
  partial.CloudProfile = "oci";
  std::string out;
  Stage stage = metadataStage(partial);
  ASSERT_TRUE(renderSemanticEnvelopeStage(out, stage));
  EXPECT_EQ(out, kEnvelopeOpening + lines({"  Locality         edge"}) + kEnvelopeClosing);

  // The renderer appends, so the string has to be emptied between cases.
  out.clear();
  stage = metadataStage(MetadataFacet{});
  ASSERT_TRUE(renderSemanticEnvelopeStage(out, stage));
  EXPECT_EQ(out, kEnvelopeOpening + kEnvelopeClosing);

  // Only a node reference carries the Vorn's metadata.
  out.clear();
  Proposition p;
  p.Metadata() = MetadataFacet{};
  // The proposition does hold a metadata facet, so the reference kind alone makes the renderer
  // pass it over.
  const Stage relationship = stageOf(TraversalStageKind::Metadata, {kindRef("relationship", p)});
  EXPECT_FALSE(renderSemanticEnvelopeStage(out, relationship));
  EXPECT_EQ(out, "");
}

// Recognised words count whatever their case or surrounding spaces. An unknown word keeps its
// underscore, unlike the envelope values, which become phrases.
TEST(SemanticOperationalBounds, PermissionRows) {
  OperationsFacet operations;
  operations.AdaptationEnabled = " TRUE ";
  operations.EconomicsEnabled = "No";
  operations.ProfileRebindingEnabled = " paused_now ";
  EXPECT_EQ(renderBounds(operations), kBoundsOpening + lines({
                                                            "  Adaptation         enabled",
                                                            "  Economics          disabled",
                                                            "  Profile rebinding  paused_now",
                                                        }) + kBoundsClosing);

  struct Case {
    std::string value;
    std::string word;  // empty: no row
  };
  // The word on is not recognised as a switch and is shown as it stands. Empty and blank values
  // both drop the row, so the closing text directly follows the opening.
  const Case cases[] = {{"yes", "enabled"}, {"1", "enabled"}, {"0", "disabled"}, {"FALSE", "disabled"},
                        {"on", "on"},       {"", ""},          {"  ", ""}};
  for (const Case& c : cases) {
    OperationsFacet one;
    one.EconomicsEnabled = c.value;
    // Ten spaces follow Economics: its nine letters are padded to 18 and the separator adds one.
    const std::string row = c.word.empty() ? "" : lines({"  Economics          " + c.word});
    EXPECT_EQ(renderBounds(one), kBoundsOpening + row + kBoundsClosing) << c.value;
  }
}

TEST(SemanticOperationalBounds, UnfrozenCapabilitiesAndDriftFreeze) {
  struct Case {
    std::string name;
    OperationsFacet operations;
    std::string middle;
  };
  // The arguments follow the order in which the sentence names the capabilities. The default blank
  // drift value leaves the drift paragraph out.
  auto freezes = [](std::string reflex, std::string rebind, std::string preemption, std::string overcommit,
                    std::string drift = {}) {
    OperationsFacet f;
    f.FreezeReflex = std::move(reflex);
    f.FreezeProfileRebind = std::move(rebind);
    f.FreezePreemption = std::move(preemption);
    f.FreezeOvercommit = std::move(overcommit);
    f.FreezeOnUnresolvedDrift = std::move(drift);
    return f;
  };
  // In the first case true, blank and maybe each keep their capability out of the sentence, which
  // leaves GPU overcommit. The last case shows that disabled is an off word too, and that the
  // sentence comes before the drift paragraph.
  const Case cases[] = {
      {"overcommit alone keeps the plural", freezes("true", "", "maybe", "false"),
       lines({"", "  GPU overcommit are currently unfrozen."})},
      {"two items", freezes("no", "true", "0", ""), lines({"", "  reflex execution and preemption are currently unfrozen."})},
      {"all four", freezes("false", "false", "false", "false"),
       lines({"", "  reflex execution, profile rebinding, preemption, and GPU overcommit are currently unfrozen."})},
      {"all frozen, drift freeze on", freezes("true", "true", "true", "true", " Yes "), kDriftFreeze},
      {"drift freeze off", freezes("", "", "", "", "false"), ""},
      {"both", freezes("", "", "", "disabled", "true"),
       lines({"", "  GPU overcommit are currently unfrozen."}) + kDriftFreeze},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderBounds(c.operations), kBoundsOpening + c.middle + kBoundsClosing) << c.name;
  }
}

// A block needs both an operations stage and a node with the facet. Blocks of several stages
// follow one another with no separator between them.
TEST(SemanticOperationalBounds, OperationsStagesOfTheModel) {
  std::string out;
  const Model noOperations = modelOf({metadataStage(MetadataFacet{})});
  EXPECT_FALSE(renderSemanticOperationalBoundsModel(out, noOperations));
  // An operations stage without a carrier writes nothing.
  const Model noCarrier = modelOf({stageOf(TraversalStageKind::Operations, {nodeRef(Proposition{})})});
  // The same string passes through both refused models, so the single check below covers both.
  EXPECT_FALSE(renderSemanticOperationalBoundsModel(out, noCarrier));
  EXPECT_EQ(out, "");

  // Every operations stage writes its block; a metadata stage's facet is not read.
  OperationsFacet first;
  first.AdaptationEnabled = "true";
  Stage misplaced = operationsStage(first);
  // Only the kind changes and the operations facet stays. If the kind were not checked, the block
  // with the Adaptation row would be printed twice.
  misplaced.Kind = TraversalStageKind::Metadata;
  const Model model = modelOf({misplaced, operationsStage(first), operationsStage(OperationsFacet{})});
  ASSERT_TRUE(renderSemanticOperationalBoundsModel(out, model));
  // The second block has no rows because its facet is present but empty.
  EXPECT_EQ(out, kBoundsOpening + lines({"  Adaptation         enabled"}) + kBoundsClosing + kBoundsOpening +
                     kBoundsClosing);
}

}  // namespace
}  // namespace vorn::presentation
