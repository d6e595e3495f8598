/*
 * Checks the blocks mostly by comparing the whole output with an expected string, so a moved
 * section, an extra blank line or a lost connector fails a test. The expected text is put together
 * from shared heading and close constants plus indented lines, with titles at four spaces, items
 * at six and meaning lines at eight. Most cases fill path structures by hand, which keeps them
 * independent of how a composition is built. The economics cases go through the real builder
 * instead, since the walk needs relationships and indexed nodes. The last test checks that control
 * characters from contract text come out escaped.
 */
#include "presentation/focused/focused_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/focused/focused_test_support.h"
#include "presentation/focused/focused_text_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"

namespace vorn::presentation {
namespace {

using focusedtest::blockClose;
using focusedtest::ind;
using focusedtest::kDown;
using focusedtest::labelled;
using focusedtest::lines;
using focusedtest::subjectNode;

// A reflex reference named by its subject, with a "when" condition and no response class.
Reference reflexNode(std::string id, std::string subject, std::string condition) {
  // The subject helper must run first: the two edits below change the proposition it has set up.
  Reference reference = subjectNode(std::move(id), std::move(subject));
  reference.editProposition()->Condition() = std::move(condition);
  // Present but empty: the facet marks the proposition as a reflex, while the only meaning line it
  // yields in these tests is the "when" taken from the condition.
  reference.editProposition()->Reflex() = ReflexFacet{};
  return reference;
}

// The empty first entry is the blank line that sets the block apart from earlier text.
const std::string kEvidenceHeading =
    lines({"", ind(2, "EXECUTION EVIDENCE"), ind(4, "Canonical observations used by the Vorn to evaluate whether authored"),
           ind(4, "execution remains inside its healthy operating envelope.")});
const std::string kEvidenceClose =
    blockClose("evidence remains bounded by authored healthy execution and Reflex Safety");

// Two paths that overlap in one observable and one drift show the merge across paths and the rule
// that the first copy wins.
TEST(FocusedEvidenceComposition, GathersEachListOverAllPaths) {
  FocusedExecutionPath first;
  Reference gpu = subjectNode("observable:gpu", "gpu_utilization");
  // The third and fourth fields come out as the "source" and "scope" lines. The first repeats the
  // subject and gets no line of its own.
  gpu.editProposition()->Observation() = ObservationFacet{"gpu_utilization", "", "dcgm", "gpu", "", "", "", ""};
  first.Evidence = {gpu};
  first.Drift = {subjectNode("drift:hot", "gpu_hot")};
  FocusedExecutionPath second;
  // The same observable again, with another proposition: the first copy stays.
  Reference again = subjectNode("observable:gpu", "renamed");
  second.Evidence = {again, subjectNode("observable:lat", "latency")};
  second.HealthyExpectations = {subjectNode("baseline:lat", "latency below 80")};
  // The repeated drift:hot adds nothing, while drift:slow is new, so the section reads gpu_hot,
  // slow.
  second.Drift = {subjectNode("drift:hot", "gpu_hot"), subjectNode("drift:slow", "slow")};

  std::string text;
  renderFocusedEvidenceComposition(text, {first, second});
  // The observables arrive as gpu, then gpu again and lat. The union is gpu, lat, and the source
  // and scope lines under gpu_utilization show that the copy kept is the first path's, as the
  // second has no observation. The expectation comes from the second path alone, so a list that is
  // empty on one path does not suppress its section.
  const std::string want =
      kEvidenceHeading + kDown +
      lines({ind(4, "observed execution truth"), ind(6, "gpu_utilization"), ind(8, "source: dcgm"),
             ind(8, "scope: gpu"), ind(6, "latency")}) +
      kDown + lines({ind(4, "applicable healthy expectation"), ind(6, "latency below 80")}) + kDown +
      lines({ind(4, "named departures this evidence can establish"), ind(6, "gpu_hot"), ind(6, "slow")}) +
      kEvidenceClose;
  EXPECT_EQ(text, want);
}

// Separates two cases that look alike: a list with no references, which leaves out the section,
// and a list whose references show no text, which keeps the title.
TEST(FocusedEvidenceComposition, EmptyListsWriteOnlyTheFixedLines) {
  std::string text;
  renderFocusedEvidenceComposition(text, {FocusedExecutionPath{}, FocusedExecutionPath{}});
  EXPECT_EQ(text, kEvidenceHeading + kEvidenceClose);
  // A union whose references have no display text still writes its title.
  FocusedExecutionPath blank;
  // The identifier is not blank, only the label is, so the reference enters the union and makes it
  // non-empty.
  blank.Evidence = {labelled("node", "observable:x", "  ")};
  std::string titled;
  renderFocusedEvidenceComposition(titled, {blank});
  EXPECT_EQ(titled, kEvidenceHeading + kDown + lines({ind(4, "observed execution truth")}) + kEvidenceClose);
}

const std::string kDriftHeading =
    lines({"", ind(2, "NAMED EXECUTION DEPARTURES"),
           ind(4, "Each departure below is canonical execution meaning. Authored Reflex"),
           ind(4, "coverage is shown only where the selected relationships establish it.")});
const std::string kDriftClose = blockClose("continuity remains the Vorn-level preservation boundary");

// Covers the three forms a departure's key can take (identifier, display text, none) and ties each
// shown departure to the reflexes of the path that showed it.
TEST(FocusedDriftComposition, ShowsEachDepartureOnceWithItsFirstPathsCoverage) {
  FocusedExecutionPath first;
  Reference hot = subjectNode("drift:hot", "gpu_hot");
  // The last field is the condition of the observation and is printed as the "when" line under the
  // departure.
  hot.editProposition()->Observation() = ObservationFacet{"gpu_hot", "", "", "", "", "", "", "gpu_util > 90"};
  // A second reference with the same key in one path is not written again.
  first.Drift = {hot, subjectNode(" drift:hot ", "gpu_hot again")};
  // The identifiers differ but the subject is the same, so the coverage section prints cool-down
  // once, with the condition of the first of the two.
  first.Reflexes = {reflexNode("reflex:cool", "cool-down", "gpu_hot"), reflexNode("reflex:cool2", "cool-down", "x")};
  FocusedExecutionPath second;
  // The same drift by trimmed identifier, then one keyed by its display text, then one with
  // neither identifier nor display text.
  second.Drift = {subjectNode("  drift:hot", "other name"), subjectNode(" ", "unnamed drift"),
                  labelled("node", "", " ")};
  // This response appears only under "unnamed drift". The second path also reaches drift:hot, but
  // that departure was already shown with the first path's coverage.
  second.Reflexes = {reflexNode("reflex:other", "other-response", "y")};
  FocusedExecutionPath third;
  // The empty identifier falls back to the display text, the same key the second path produced
  // from an identifier of one space, so only "slow" is new here. This path has no reflexes, which
  // brings out the line for missing coverage.
  third.Drift = {subjectNode("drift:slow", "slow"), subjectNode("", "unnamed drift")};

  std::string text;
  renderFocusedDriftComposition(text, {first, second, third});
  // Of the seven drift references three remain: gpu_hot from the first path, "unnamed drift" from
  // the second and "slow" from the third. Each starts with its own blank line. The
  // missing-coverage line sits at eight spaces with no connector, unlike a real coverage section.
  const std::string want =
      kDriftHeading + lines({"", ind(4, "gpu_hot"), ind(8, "when: gpu_util > 90")}) + kDown +
      lines({ind(4, "authored response coverage"), ind(6, "cool-down"), ind(8, "when: gpu_hot")}) +
      lines({"", ind(4, "unnamed drift")}) + kDown +
      lines({ind(4, "authored response coverage"), ind(6, "other-response"), ind(8, "when: y")}) +
      lines({"", ind(4, "slow"), ind(8, "authored response coverage: none established by this focused path")}) +
      kDriftClose;
  EXPECT_EQ(text, want);
}

// The path does have a reflex, which shows that coverage is written only beneath a departure and
// never by itself.
TEST(FocusedDriftComposition, WithoutDepartureWritesNoBlankLineBeforeTheClose) {
  FocusedExecutionPath path;
  path.Reflexes = {reflexNode("reflex:a", "a", "x")};
  std::string text;
  renderFocusedDriftComposition(text, {path});
  EXPECT_EQ(text, kDriftHeading + kDriftClose);
}

const std::string kResourcesHeading =
    lines({"", ind(2, "REALIZATION PARTICIPATION"),
           ind(4, "Authored workloads inhabit authorized realization through canonical"),
           ind(4, "claims, profile choice, sharing, binding, and execution-fabric relationships.")});
const std::string kResourcesClose = blockClose("realization may change only inside the authored execution contract");

// The ten lists are split between two paths out of section order, so the expected order can come
// only from the block's own table.
TEST(FocusedResourcesComposition, WritesTheTenSectionsInOrder) {
  FocusedExecutionPath first;
  first.Claims = {labelled("relationship", "r:claim:a", "claims a")};
  // Set on the first path, yet expected in the last section.
  first.Dependencies = {labelled("relationship", "r:dep", "depends on nic")};
  first.Sharing = {labelled("relationship", "r:share", "shares gpu")};
  first.Participation = {labelled("relationship", "r:part", "participates")};
  FocusedExecutionPath second;
  // The same claim again (listed once, at the first path's place), one more claim, and a
  // reference of another kind with the claim's identifier and display text: it enters the
  // union, but the section writes its text once.
  second.Claims = {labelled("relationship", "r:claim:b", "claims b"), labelled("relationship", "r:claim:a", "claims a"),
                   labelled("node", "r:claim:a", "claims a")};
  second.Preferences = {labelled("relationship", "r:pref", "prefers h100")};
  second.Acceptance = {labelled("relationship", "r:acc", "accepts l40s")};
  second.Bindings = {labelled("relationship", "r:bind", "binds rail")};
  second.Constraints = {labelled("relationship", "r:con", "constrained")};
  second.Protections = {labelled("relationship", "r:prot", "protected")};
  second.Isolation = {labelled("relationship", "r:iso", "isolated")};
  // Lists the block does not read.
  second.Authorization = {labelled("relationship", "r:auth", "authorizes")};
  second.Evidence = {labelled("node", "o", "observable")};

  std::string text;
  renderFocusedResourcesComposition(text, {first, second});
  // Builds one expected section: the connector, the title at four spaces and each item at six. It
  // fits here because these labelled references carry no meaning lines.
  const auto section = [](const std::string& title, std::initializer_list<std::string_view> items) {
    std::string out = kDown + lines({ind(4, title)});
    for (std::string_view item : items) out += ind(6, item) + "\n";
    return out;
  };
  // "claims a" precedes "claims b" although the second path lists them the other way round,
  // because the first path is read first.
  const std::string want = kResourcesHeading + section("workload claims", {"claims a", "claims b"}) +
                           section("preferred realization", {"prefers h100"}) +
                           section("accepted realization", {"accepts l40s"}) + section("binding", {"binds rail"}) +
                           section("realization participation", {"participates"}) +
                           section("sharing + reclaim bounds", {"shares gpu"}) +
                           section("execution bounds", {"constrained"}) + section("protection", {"protected"}) +
                           section("execution isolation", {"isolated"}) +
                           section("execution fabric + locality", {"depends on nic"}) + kResourcesClose;
  EXPECT_EQ(text, want);

  // With no lists at all, the heading meets the close with no connector or title of a section
  // between them.
  std::string empty;
  renderFocusedResourcesComposition(empty, {FocusedExecutionPath{}});
  EXPECT_EQ(empty, kResourcesHeading + kResourcesClose);
}

const std::string kPolicyBounds =
    lines({"", ind(2, "AUTHORED EXECUTION BOUNDS"),
           ind(4, "Policy preserves the authored boundaries within which Vorn execution"),
           ind(4, "may be realized and changed. Resource, workload, network, reachability,"),
           ind(4, "protection, and locality truth remain part of the same execution contract.")});
const std::string kPolicyRelationships =
    lines({"", ind(2, "EXECUTION RELATIONSHIPS"),
           ind(4, "Where canonical relationships exist, they explain how those authored"),
           ind(4, "bounds participate in execution. Absence of an edge does not erase the"),
           ind(4, "authored bound and does not permit presentation to manufacture one.")});
const std::string kPolicyClose = blockClose("execution may change only inside the authored policy envelope");

// Five paths with a repeated node, a repeated text and a non-node entrance test the filters of the
// envelope; their lists then fill all ten relationship sections.
TEST(FocusedPolicyComposition, WritesTheEnvelopeThenTheRelationships) {
  FocusedComposition composition;
  FocusedExecutionPath first;
  first.Entrance = subjectNode("policy:a", "tenant_isolation=strict");
  // An entrance with a meaning: the envelope shows no meaning lines.
  first.Entrance.editProposition()->Control() = ControlFacet{"", "strict", ""};
  first.Bindings = {labelled("relationship", "r:bind", "binds")};
  first.Participation = {labelled("relationship", "r:part", "participates")};
  FocusedExecutionPath second;
  second.Entrance = subjectNode("policy:a", "tenant_isolation=strict");  // same node again
  second.Sharing = {labelled("relationship", "r:share", "shares")};
  second.Preservation = {labelled("relationship", "r:keep", "preserves")};
  FocusedExecutionPath third;
  third.Entrance = subjectNode("policy:b", "tenant_isolation=strict");  // same display text
  FocusedExecutionPath fourth;
  fourth.Entrance = labelled("relationship", "r:x", "not a node");
  FocusedExecutionPath fifth;
  fifth.Entrance = subjectNode("policy:c", "rack=b14");
  // This path carries most of the lists, in an order unlike the sections, so neither path order
  // nor assignment order could give the expected text by chance.
  fifth.Bounds = {labelled("relationship", "r:bound", "bounds")};
  fifth.Authorization = {labelled("relationship", "r:auth", "authorizes")};
  fifth.Dependencies = {labelled("relationship", "r:dep", "depends")};
  fifth.Constraints = {labelled("relationship", "r:con", "constrained")};
  fifth.Isolation = {labelled("relationship", "r:iso", "isolated")};
  fifth.Protections = {labelled("relationship", "r:prot", "protected")};
  composition.Paths = {first, second, third, fourth, fifth};

  std::string text;
  renderFocusedPolicyComposition(text, composition);
  const auto section = [](const std::string& title, const std::string& item) {
    return kDown + lines({ind(4, title), ind(6, item)});
  };
  // The entrances reduce in three steps. The second is policy:a again and is dropped by
  // identifier; the fourth is a relationship and is dropped by kind; the third, policy:b, survives
  // both but repeats a text already written. That leaves tenant_isolation=strict and rack=b14, in
  // path order.
  const std::string want =
      kPolicyBounds + kDown +
      lines({ind(4, "authored policy envelope"), ind(6, "tenant_isolation=strict"), ind(6, "rack=b14")}) +
      kPolicyRelationships + section("binding", "binds") + section("protection", "protected") +
      section("isolation", "isolated") + section("execution bounds", "constrained") +
      section("execution dependencies", "depends") + section("sharing", "shares") +
      section("execution participation", "participates") + section("authorization", "authorizes") +
      section("bounded change", "bounds") + section("preservation", "preserves") + kPolicyClose;
  EXPECT_EQ(text, want);
}

// The envelope depends on the entrances alone, so it is written even when no path has a
// relationship to show.
TEST(FocusedPolicyComposition, WithoutListsWritesHeadingsEnvelopeAndClose) {
  FocusedComposition composition;
  FocusedExecutionPath path;
  // The spaces around the subject are there to be trimmed: the expected line holds the text
  // without them.
  path.Entrance = subjectNode("policy:a", "  gpu.profile=h100  ");
  composition.Paths = {path};
  std::string text;
  renderFocusedPolicyComposition(text, composition);
  // Both headings remain although no section follows the second one.
  EXPECT_EQ(text, kPolicyBounds + kDown + lines({ind(4, "authored policy envelope"), ind(6, "gpu.profile=h100")}) +
                      kPolicyRelationships + kPolicyClose);
  // Called directly with no entrances, the envelope writer must leave the text empty, with neither
  // connector nor title.
  std::string none;
  renderFocusedPolicyBounds(none, {});
  EXPECT_EQ(none, "");
}

const std::string kEconomicsHeading =
    lines({"", ind(2, "ECONOMIC EXECUTION PRESERVATION"),
           ind(4, "Economic execution is evaluated from canonical evidence and may adapt"),
           ind(4, "only through authored behavior while quality and continuity remain authoritative.")});
const std::string kEconomicsClose = blockClose("quality + continuity remain the acceptance authority");

// The composition of an economics model whose stages hold the given references.
struct EconomicsFixture {
  // Declared before the composition, so it is built first and destroyed last; the constructor body
  // builds the composition from its address.
  Model model;
  FocusedComposition composition;

  explicit EconomicsFixture(std::vector<std::vector<Reference>> stages)
      : model(focused_test::model(projection::TraversalKind::Economics, std::move(stages))) {
    base::Result<FocusedComposition> built = BuildFocusedComposition(&model);
    // A fatal assertion cannot be used in a constructor, so a failed build is only recorded here.
    // The composition then stays empty, and the path count each test asserts first stops it from
    // going on.
    EXPECT_TRUE(built.ok()) << built.error().message();
    if (built.ok()) composition = std::move(*built);
  }
};

// Follows a full chain from the objective through observable, baseline and drift to the reflex,
// with one node for each of the four sections and a workload that belongs to none.
TEST(FocusedEconomicsComposition, FilesWhatTheWalkReachesByNodeKind) {
  using focused_test::node;
  using focused_test::rel;
  // A stale proposition on the indexed observable: the block shows the one derived again for
  // the execution awareness stage, not this one.
  Reference cost = node("observable:cost", "observable", "cost_per_request");
  // A proposition is set first so that there is one to edit; its subject differs from the label
  // cost_per_request, which makes the two sources easy to tell apart in the output.
  cost.setProposition(Proposition{});
  cost.editProposition()->Subject = "stale subject";
  // The objective alone forms the first stage and becomes the entrance, so objective:cost is the
  // only seed. From there the edges lead to observable:cost, then to baseline:cost and
  // drift:overrun, and from the drift to reflex:rebalance.
  EconomicsFixture fixture({{node("objective:cost", "objective", "maximum cost per request")},
                            {cost, node("baseline:cost", "baseline", "cost below budget"),
                             node("drift:overrun", "drift", "cost_overrun"),
                             node("reflex:rebalance", "reflex", "rebalance-on-cost-overrun"),
                             node("workload:llm", "workload", "llm-engine"),
                             rel("objective:cost", "derives", "observable:cost"),
                             rel("observable:cost", "compared_against", "baseline:cost"),
                             rel("observable:cost", "derives", "drift:overrun"),
                             rel("drift:overrun", "triggers", "reflex:rebalance"),
                             rel("reflex:rebalance", "acts_on", "workload:llm")}});
  ASSERT_EQ(fixture.composition.Paths.size(), 1u);
  std::string text;
  renderFocusedEconomicsComposition(text, fixture.composition);
  EXPECT_EQ(text.find("stale subject"), std::string::npos) << text;
  // The workload sits at the end of the chain, but the block has no section for its kind.
  EXPECT_EQ(text.find("llm-engine"), std::string::npos) << text;
  // Each pattern spans the title line and the item line right after it, so a match also proves
  // that the item stands first under the right title. Looking for parts keeps the test free of the
  // meaning lines that may follow an item.
  const size_t evidence = text.find("\n    economic execution evidence\n      cost_per_request\n");
  const size_t expectation = text.find("\n    economic healthy expectation\n      cost below budget\n");
  const size_t departure = text.find("\n    economic execution departure\n      cost_overrun\n");
  const size_t response = text.find("\n    authored economic response\n      rebalance-on-cost-overrun\n");
  // These must be fatal and come before the order checks: npos is the largest size_t, so a missing
  // response section would still pass as coming after the departure.
  ASSERT_NE(evidence, std::string::npos) << text;
  ASSERT_NE(expectation, std::string::npos) << text;
  ASSERT_NE(departure, std::string::npos) << text;
  ASSERT_NE(response, std::string::npos) << text;
  EXPECT_LT(evidence, expectation);
  EXPECT_LT(expectation, departure);
  EXPECT_LT(departure, response);
  EXPECT_EQ(text.substr(0, kEconomicsHeading.size()), kEconomicsHeading);
  EXPECT_EQ(text.substr(text.size() - kEconomicsClose.size()), kEconomicsClose);
}

// The counterpart of the full chain: with nothing to file, all four sections vanish and the text
// is the heading followed by the close.
TEST(FocusedEconomicsComposition, NothingReachedWritesOnlyTheFixedLines) {
  using focused_test::node;
  using focused_test::rel;
  // Objectives from which only relationships the walk does not follow leave, and an objective
  // with a blank identifier, which gives no seed.
  EconomicsFixture fixture({{node("objective:a", "objective", "a"), node("  ", "objective", "blank")},
                            {node("workload:w", "workload", "w"), rel("objective:a", "acts_on", "workload:w"),
                             rel("  ", "derives", "workload:w")}});
  // Both objectives become paths, the blank one included, so it is the block that has to leave out
  // the blank identifier when it collects seeds.
  ASSERT_EQ(fixture.composition.Paths.size(), 2u);
  std::string text;
  renderFocusedEconomicsComposition(text, fixture.composition);
  EXPECT_EQ(text, kEconomicsHeading + kEconomicsClose);
}

// Checks two separate writers, the departure line and the envelope line, since each passes its
// display text to the escaping function itself.
TEST(FocusedBlocks, EscapeContractText) {
  FocusedExecutionPath path;
  // Holds an escape character and a newline. Both must come out as visible \x1b and \x0a, which
  // keeps "FAKE HEADING" on the departure's own line.
  path.Drift = {subjectNode("drift:x", "evil\x1b[2Jdrift\nFAKE HEADING")};
  std::string text;
  renderFocusedDriftComposition(text, {path});
  EXPECT_NE(text.find(ind(4, "evil\\x1b[2Jdrift\\x0aFAKE HEADING\n")), std::string::npos) << text;
  FocusedComposition composition;
  FocusedExecutionPath policy;
  // The literal is split because a hex escape takes in every hex digit that follows: written as
  // one piece, the b14 would become part of the escape.
  policy.Entrance = subjectNode("policy:x", "rack=\x07" "b14");
  composition.Paths = {policy};
  std::string bounds;
  renderFocusedPolicyComposition(bounds, composition);
  EXPECT_NE(bounds.find(ind(6, "rack=\\x07b14\n")), std::string::npos) << bounds;
}

}  // namespace
}  // namespace vorn::presentation
