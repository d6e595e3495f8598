/*
 * Checks the section writers of the life view by comparing their complete output with expected
 * text. Each case fills only the parts of a synthesis it is about, runs one writer on an empty
 * string and compares the result with a fixed head, a body for the case and, where the section has
 * one, a fixed tail. Facets reach a synthesis wrapped in a proposition inside a reference, which
 * small helpers build. Because whole strings are compared, an extra space, blank line or changed
 * order fails a case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "presentation/life/life_composition.h"
#include "presentation/life/life_text.h"
#include "presentation/life/life_text_test_support.h"
#include "presentation/model/facets.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

// Facets are written with designated initializers naming only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::presentation {
namespace {

using lifetest::lines;
using lifetest::networkRef;
using lifetest::observationRef;
using lifetest::parameterRef;
using lifetest::propositionRef;
using lifetest::subjectRef;
using lifetest::workloadRef;

// The blank line, arrow and blank line that come before each section title. It is spelled out here
// rather than taken from the constant used by the writers, so a change to that constant shows up
// as a failure. It must stay above the heads built from it, since strings at namespace scope are
// initialized in the order they are defined.
const std::string kConnector = lines({"", "        ↓", ""});

using SectionWriter = void (*)(std::string&, const LifeSynthesis&);

// Gives every call a new string, because the writers append and would otherwise add to the text of
// an earlier case.
std::string write(SectionWriter writer, const LifeSynthesis& synthesis) {
  std::string text;
  writer(text, synthesis);
  return text;
}

TEST(LifeSectionsTest, WritersWriteNothingWithoutInputs) {
  const SectionWriter writers[] = {renderLifePreservation, renderLifeExecution, renderLifeAwareness,
                                   renderLifeResponse,     renderLifeTransition, renderLifeBounds,
                                   renderLifeContinuation};
  // Only the continuation is written for an empty synthesis.
  const LifeSynthesis empty;
  for (SectionWriter writer : writers) {
    // The expected text of this writer for an empty synthesis is checked in
    // ContinuedExecutionSummary.
    if (writer == renderLifeContinuation) continue;
    EXPECT_EQ(write(writer, empty), "");
  }
  std::string text;
  LifeComposition withoutSynthesis;
  // Called on its own because it takes a composition, not a synthesis, and so does not fit
  // SectionWriter. A default composition has no synthesis, which makes the writer return before
  // its first append.
  renderLifeAtAGlance(text, withoutSynthesis);
  EXPECT_EQ(text, "");
}

// ---- WHAT THIS VORN PRESERVES ----

const std::string kPreservesHead = kConnector + lines({
                                                    "WHAT THIS VORN PRESERVES",
                                                    "  The authored contract defines what execution must continue to mean as",
                                                    "  workloads move, realization changes, evidence evolves, and Reflex",
                                                    "  behavior acts.",
                                                });
// The leading empty item is the blank line that sets the subsection off. Nothing in this text
// comes from the lifecycle references, so one constant serves each case that has any.
const std::string kExecutionLife = lines({
    "",
    "  Execution life",
    "    current execution may continue in place or prepare candidate execution",
    "    candidate → readiness → cutover → acceptance → continued execution",
    "    failed or uncertain change preserves a rollback / hold / corrective re-entry path",
    "    superseded execution becomes eligible for decay only after safe continuation",
});

// Takes the facet by value so that a test can pass a braced list of fields straight in. References
// made here all carry the same subject, so cases with several of them tell them apart by the
// facet's values.
Reference willRef(AuthoredWillFacet will) {
  Proposition p;
  p.AuthoredWill() = std::move(will);
  return propositionRef("vorn:v", p);
}
// An empty braced list still assigns a facet, which is how a case gets objectives that are present
// but have no values.
Reference objectiveRef(ObjectiveFacet objective) {
  Proposition p;
  p.Objective() = std::move(objective);
  return propositionRef("objective:o", p);
}
// Lineage and the three names are independent fields, so a case can set either without the other.
Reference identityRef(IdentityFacet identity) {
  Proposition p;
  p.Identity() = std::move(identity);
  return propositionRef("identity:i", p);
}

// A single lifecycle reference gets past the writer's early return, while the three facet pointers
// stay null. Its label "current" does not appear as a value; the word in the expected text is part
// of the fixed prose.
TEST(LifePreservationTest, LifecycleAloneGivesTheFixedExecutionLife) {
  LifeSynthesis s;
  s.Lifecycle = {subjectRef("lifecycle:current", "current")};
  EXPECT_EQ(write(renderLifePreservation, s), kPreservesHead + kExecutionLife);
}

TEST(LifePreservationTest, EveryFacetInItsSubsection) {
  LifeSynthesis s;
  // These lists fill the fields by position, so reordering the fields of a facet would move the
  // values to other lines. The third value here, "inference", and the last identity value, "zone",
  // have no place in the expected text. The spaces around the intent are there to show that it is
  // trimmed.
  s.AuthoredWill = {willRef({" serve inference ", "edge-east", "inference", "edge/v1", "make_before_break"})};
  // The restore limit comes before the mode in field order, but the expected line shows the mode
  // first, as the writer adds it.
  s.Objectives = {objectiveRef({"99.9", "150ms", "80ms", "0.6", "1.5", "0.002", "30s", "make_before_break"})};
  s.Lifecycle = {subjectRef("lifecycle:current", "current")};
  s.Identity = {identityRef({"inference-api", "edge", "spiffe://edge", "edge/v1", "zone"})};
  EXPECT_EQ(write(renderLifePreservation, s),
            kPreservesHead + lines({
                                 "",
                                 "  Authored execution",
                                 "    intent: serve inference · zone: edge-east",
                                 "    lineage: edge/v1",
                                 "    continuity: make before break",
                                 "",
                                 "  Outcomes that remain invariant",
                                 "    quality: availability ≥ 99.9 · inference p99 ≤ 150ms · embedding p99 ≤ 80ms",
                                 "    execution: GPU utilization ≥ 0.6 · GPU ROI ≥ 1.5 · cost/request ≤ 0.002",
                                 "    continuity + recovery: make before break · checkpoint restore ≤ 30s",
                             }) +
                kExecutionLife +
                lines({
                    "",
                    "  Stable execution identity",
                    "    inference-api · edge · spiffe://edge",
                    "    remains lineage-bound through edge/v1",
                }));
}

// Each body holds only what follows the section head, which is added in the loop at the end. The
// cases show which titles survive when values are absent.
TEST(LifePreservationTest, PartialFacets) {
  struct Case {
    const char* name;
    LifeSynthesis synthesis;
    std::string body;
  };
  std::vector<Case> cases;
  {
    // The zone is looked at only inside the branch for a non-blank intent, so it is dropped here.
    // The facet itself exists, and that is enough for the title.
    LifeSynthesis s;
    s.AuthoredWill = {willRef({.Zone = "edge-east"})};
    cases.push_back({"zone alone keeps only the title", s, lines({"", "  Authored execution"})});
  }
  {
    // An intent of three spaces trims to nothing and takes the zone with it. The lineage has its
    // own branch and is still written, trimmed from " edge/v1 " to "edge/v1".
    LifeSynthesis s;
    s.AuthoredWill = {willRef({.Intent = "   ", .Zone = "edge-east", .Lineage = " edge/v1 "})};
    cases.push_back({"blank intent drops the zone", s, lines({"", "  Authored execution", "    lineage: edge/v1"})});
  }
  {
    // Only the quality line receives a part. The execution and continuity builders stay empty, so
    // their prefixes are not written either.
    LifeSynthesis s;
    s.Objectives = {objectiveRef({.InferenceP99 = "150ms"})};
    cases.push_back({"one objective", s,
                     lines({"", "  Outcomes that remain invariant", "    quality: inference p99 ≤ 150ms"})});
  }
  {
    // The display form leaves the capitals and underscores as they are, whereas
    // "make_before_break" in the full case above becomes "make before break".
    LifeSynthesis s;
    s.Objectives = {objectiveRef({.ContinuityMode = "MAKE_BEFORE_BREAK"})};
    cases.push_back({"mode in capitals stays", s,
                     lines({"", "  Outcomes that remain invariant", "    continuity + recovery: MAKE_BEFORE_BREAK"})});
  }
  {
    // An objective facet without values is not the same as no facet: the pointer is not null, so
    // the section opens and the title is written.
    LifeSynthesis s;
    s.Objectives = {objectiveRef({})};
    cases.push_back({"empty objectives keep the title", s, lines({"", "  Outcomes that remain invariant"})});
  }
  {
    // With the service blank, the namespace becomes the first part and therefore gets no separator
    // in front of it.
    LifeSynthesis s;
    s.Identity = {identityRef({.Namespace = "edge", .TrustDomain = "spiffe://edge"})};
    cases.push_back({"identity without service", s,
                     lines({"", "  Stable execution identity", "    edge · spiffe://edge"})});
  }
  {
    // With no names there is no identity title and no blank line, so the lineage line directly
    // follows the last line of the lifecycle block.
    LifeSynthesis s;
    s.Lifecycle = {subjectRef("lifecycle:current", "current")};
    s.Identity = {identityRef({.Lineage = "edge/v1"})};
    cases.push_back({"identity lineage alone follows directly", s,
                     kExecutionLife + lines({"    remains lineage-bound through edge/v1"})});
  }
  {
    // The first reference has no will facet and is passed over. The second supplies the text, and
    // the third is neither merged in nor shown.
    LifeSynthesis s;
    s.AuthoredWill = {subjectRef("vorn:v", "no facet"), willRef({.Intent = "second"}), willRef({.Intent = "third"})};
    cases.push_back({"first facet found wins", s, lines({"", "  Authored execution", "    intent: second"})});
  }
  // The case name is streamed into the failure message, as all cases share this one assertion.
  for (const Case& c : cases) EXPECT_EQ(write(renderLifePreservation, c.synthesis), kPreservesHead + c.body) << c.name;
}

// ---- WHERE THE CONTRACT LIVES ----

const std::string kContractHead = kConnector + lines({
                                                   "WHERE THE CONTRACT LIVES",
                                                   "  Workload life remains inside Vorn life. Workloads inhabit only the",
                                                   "  realization, protection, locality, and continuity relationships the",
                                                   "  authored execution contract permits.",
                                               });
// Expected at the end of this section in each test below, whichever subsections come before it.
const std::string kContractTail = lines({
    "",
    "  Realization may change; these relationships remain subordinate to the",
    "  authored Vorn contract rather than becoming another scheduler.",
});

// Four references give two names. The first is trimmed, the second repeats it in another letter
// case and is dropped, and the last has no resource to take a name from. The spelling met first is
// the one shown.
TEST(LifeExecutionTest, WorkloadNamesAlone) {
  LifeSynthesis s;
  s.Workloads = {workloadRef("workload:a", " inference-engine "), workloadRef("workload:b", "INFERENCE-ENGINE"),
                 workloadRef("workload:c", "embedder"), subjectRef("workload:d", "not a resource")};
  EXPECT_EQ(write(renderLifeExecution, s),
            kContractHead + lines({"", "  Workload execution surfaces", "    inference-engine · embedder"}) +
                kContractTail);
}

TEST(LifeExecutionTest, AuthorizedRealizationAndClaims) {
  RealizationFacet r;
  r.CPU = "16";
  r.GPUCount = " 4 ";
  // Four profiles become two in the expected line: the blank name is left out, and "A100-80GB"
  // counts as a repeat of "a100-80gb".
  r.Profiles = {GPUProfileFacet{.Name = "a100-80gb"}, GPUProfileFacet{.Name = " "}, GPUProfileFacet{.Name = "A100-80GB"},
                GPUProfileFacet{.Name = "l40s"}};
  r.SharingModel = "time_sliced";
  r.MaximumOvercommit = "1.5";
  r.ReclaimMode = "drain_then_reclaim";
  r.NICName = "cx7";
  r.RoCEMode = "lossless_v2";
  // The three claims cover the outcomes of the reclaim flag and of a bare claim. "FALSE" reads as
  // protected from reclaim in spite of its capitals, "true" reads as reclaimable, and a claim that
  // has only a workload name gets no line.
  r.Claims = {GPUClaimFacet{.Workload = "inference-engine", .PreferredProfile = "a100-80gb", .Priority = "high",
                            .Reclaimable = "FALSE", .Continuity = "make_before_break"},
              GPUClaimFacet{.Workload = "embedder", .Reclaimable = "true"},
              GPUClaimFacet{.Workload = "lonely"}};
  LifeSynthesis s;
  // The first reference has no realization facet, so the one behind it has to be found for the
  // expected text to appear.
  s.Realization = {subjectRef("resource:none", "no facet"), lifetest::realizationRef("resource:gpu", r)};
  EXPECT_EQ(write(renderLifeExecution, s),
            kContractHead + lines({
                                "",
                                "  Authorized realization",
                                "    execution envelope: 16 CPU · 4 GPU",
                                "    authorized GPU profiles: a100-80gb · l40s",
                                "    GPU execution: time sliced · overcommit ≤ 1.5 · drain then reclaim reclaim",
                                "    execution fabric: cx7 → lossless v2",
                                "",
                                "  Workload protection + binding",
                                "    inference-engine — prefers a100-80gb · priority high · protected from reclaim · "
                                "continuity make before break",
                                "    embedder — reclaimable",
                            }) +
                kContractTail);
}

// An empty realization still opens its subsection, as empty objectives do in the section before.
// The only claim says nothing beyond its workload, so the protection title must be absent as well.
TEST(LifeExecutionTest, EmptyRealizationKeepsItsTitleAndNoClaims) {
  RealizationFacet r;
  r.Claims = {GPUClaimFacet{.Workload = "only-a-workload"}};
  LifeSynthesis s;
  s.Realization = {lifetest::realizationRef("resource:gpu", r)};
  EXPECT_EQ(write(renderLifeExecution, s), kContractHead + lines({"", "  Authorized realization"}) + kContractTail);
}

// Sets some fields of each network group and leaves others out, so the expected text fixes both
// the grouping and the line each item belongs to. Items of one line are joined with a dot, and
// fields left unset leave no label behind.
TEST(LifeExecutionTest, NetworkRealizationGroups) {
  NetworkPolicyFacet n;
  n.Locality = "same_rack";
  n.VCN = "vcn-edge";
  n.PrimarySubnet = "10.0.1.0/24";
  n.StandbySubnet = "10.0.2.0/24";
  n.ObservabilitySubnet = "10.0.4.0/24";
  n.IngressAllow = {"10.0.0.0/8", "192.168.0.0/16"};
  // The list has one entry, though an empty one, so the expected text keeps the label with nothing
  // after it. The trailing space in that line is part of the comparison.
  n.EgressAllow = {""};
  n.DefaultEgress = "deny_all";
  n.DNSAllow = {"api.internal"};
  n.BackupPathSet = "paths-b";
  // Set so that the comparison of the whole text would fail if this field were shown.
  n.RouteDestination = "not written";
  LifeSynthesis s;
  s.Policy = {networkRef("policy:net", n)};
  EXPECT_EQ(write(renderLifeExecution, s), kContractHead + lines({
                                                               "",
                                                               "  Network realization + policy bounds",
                                                               "    locality + network",
                                                               "      locality same rack · VCN vcn-edge",
                                                               "      primary 10.0.1.0/24 · standby 10.0.2.0/24",
                                                               "      observability 10.0.4.0/24",
                                                               "    reachability",
                                                               "      ingress 10.0.0.0/8 · 192.168.0.0/16",
                                                               "      approved egress ",
                                                               "      default egress deny all",
                                                               "    approved service access",
                                                               "      DNS api.internal",
                                                               "    service paths",
                                                               "      backup paths-b",
                                                           }) + kContractTail);
}

TEST(LifeExecutionTest, DisplayTokensKeepTheSpacesOfEdgeUnderscores) {
  // Presence is the trimmed value's; the token itself is written as made, so "_" alone is a
  // present value shown as a space.
  RealizationFacet r;
  // The last underscore becomes a space ahead of the separator, which gives two spaces before the
  // dot.
  r.SharingModel = "time_slice_";
  // Trimming leaves "_", which is shown as one space. With the space of the separator before it
  // and the one that starts " reclaim" after it, the expected text has three spaces in a row.
  r.ReclaimMode = " _ ";
  // The adapter name keeps its underscore while the mode beside it is turned into its display
  // form, so the two halves of this line follow different rules.
  r.NICName = "mlx5_1";
  r.RoCEMode = "dedicated_";
  NetworkPolicyFacet n;
  // The underscore in front becomes a second space after the label, giving "locality  rack".
  n.Locality = "_rack";
  n.DefaultEgress = "_";
  LifeSynthesis s;
  // The network facet travels on the realization reference here, and with no policy in the
  // synthesis it is the one that gets shown.
  s.Realization = {lifetest::realizationRef("resource:gpu", r, n)};
  EXPECT_EQ(write(renderLifeExecution, s), kContractHead + lines({
                                                               "",
                                                               "  Authorized realization",
                                                               "    GPU execution: time slice  ·   reclaim",
                                                               "    execution fabric: mlx5_1 → dedicated ",
                                                               "",
                                                               "  Network realization + policy bounds",
                                                               "    locality + network",
                                                               "      locality  rack",
                                                               "    reachability",
                                                               "      default egress  ",
                                                           }) + kContractTail);
}

TEST(LifeExecutionTest, PolicyNetworkFacetWinsOverTheRealizationOne) {
  NetworkPolicyFacet fromPolicy;
  fromPolicy.VCN = "policy-vcn";
  NetworkPolicyFacet fromRealization;
  fromRealization.VCN = "realization-vcn";
  // Set on this facet alone, to tell replacing from merging. If the two facets were merged,
  // "preferred a" would show up beside the policy's VCN in the first expectation.
  fromRealization.PreferredPathSet = "a";
  LifeSynthesis s;
  s.Policy = {networkRef("policy:net", fromPolicy)};
  s.Realization = {lifetest::realizationRef("resource:gpu", RealizationFacet{}, fromRealization)};
  EXPECT_EQ(write(renderLifeExecution, s),
            kContractHead + lines({"", "  Authorized realization", "", "  Network realization + policy bounds",
                                   "    locality + network", "      VCN policy-vcn"}) +
                kContractTail);

  // Without a policy facet the realization reference's one is shown; groups without items vanish.
  s.Policy.clear();
  // Only the policy was cleared; the realization reference is unchanged from the first
  // expectation. Its path set now appears, which shows that it was held back before and not lost.
  EXPECT_EQ(write(renderLifeExecution, s),
            kContractHead + lines({"", "  Authorized realization", "", "  Network realization + policy bounds",
                                   "    locality + network", "      VCN realization-vcn", "    service paths",
                                   "      preferred a"}) +
                kContractTail);
}

// ---- HOW THE VORN KNOWS ----

const std::string kKnowsHead = kConnector + lines({
                                                "HOW THE VORN KNOWS",
                                                "  Execution evidence is part of execution itself. The Vorn evaluates",
                                                "  observed execution against its authored healthy envelope and gives",
                                                "  meaningful names to departures that may drive bounded response.",
                                                "",
                                                "  EXECUTION EVIDENCE",
                                                "          │",
                                            });
// Expected after each body in this section, also when a step that it names has no references.
const std::string kKnowsTail =
    lines({"", "  Evidence → healthy expectation → meaningful departure → Reflex evaluation."});

// The head ends with the line under the evidence box. Each body therefore starts either with the
// arrow to the next box or, with evidence alone, with the counts.
TEST(LifeAwarenessTest, DiagramAndCounts) {
  struct Case {
    const char* name;
    LifeSynthesis synthesis;
    std::string body;
  };
  std::vector<Case> cases;
  {
    // A count of one takes the singular noun. With neither expectations nor departures the diagram
    // stops at the evidence box.
    LifeSynthesis s;
    s.Evidence = {observationRef("observable:gpu", "gpu_util")};
    cases.push_back({"one evidence surface", s, lines({"", "  Execution awareness", "    1 execution evidence surface"})});
  }
  {
    // The count line leaves out the evidence part instead of showing a zero. The bar under the
    // expectation box is there even though no departure box follows.
    LifeSynthesis s;
    s.HealthyExpectation = {observationRef("baseline:a", "a"), observationRef("baseline:b", "b")};
    cases.push_back({"healthy only", s,
                     lines({"          ▼", "  HEALTHY EXPECTATION", "          │", "", "  Execution awareness",
                            "    2 healthy expectations"})});
  }
  {
    // Without evidence or expectations the awareness subsection is missing altogether. The
    // reference is given no family, so the line that lists families is missing too, and only the
    // count remains.
    LifeSynthesis s;
    s.Drift = {observationRef("drift:x", "latency_drift")};
    cases.push_back({"drift only", s,
                     lines({"          ▼", "  MEANINGFUL DEPARTURE", "", "  Named departure families",
                            "    1 authored named departure feed Reflex evaluation."})});
  }
  {
    LifeSynthesis s;
    // Six references are expected to count as 3. They include a repeated id, two entries with an
    // empty id and the same name, and one entry with a blank name.
    s.Evidence = {observationRef("observable:a", "a"), observationRef("observable:b", "b"),
                  observationRef("observable:a", "a again"), observationRef("", "c"), observationRef("", "c"),
                  observationRef("observable:blank", " ")};
    s.HealthyExpectation = {observationRef("baseline:a", "a")};
    // Four departures are expected to count as 3; two of their names differ only in letter case.
    // The family list is shorter still: "gpu_health" and "gpu health" have the same display form
    // and are shown once, and the empty family adds nothing.
    s.Drift = {observationRef("drift:a", "latency", "gpu_health"), observationRef("drift:b", "LATENCY", "gpu health"),
               observationRef("drift:c", "saturation", "Network"), observationRef("drift:d", "loss", "")};
    cases.push_back({"everything", s,
                     lines({"          ▼", "  HEALTHY EXPECTATION", "          │", "          ▼",
                            "  MEANINGFUL DEPARTURE", "", "  Execution awareness",
                            "    3 execution evidence surfaces · 1 healthy expectation", "",
                            "  Named departure families", "    gpu health · Network",
                            "    3 authored named departures feed Reflex evaluation."})});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(write(renderLifeAwareness, c.synthesis), kKnowsHead + c.body + kKnowsTail) << c.name;
  }
}

// ---- HOW THE VORN RESPONDS ----

const std::string kRespondsHead = kConnector + lines({
                                                   "HOW THE VORN RESPONDS",
                                                   "  Reflex behavior is authored execution behavior, not an external",
                                                   "  controller reacting to infrastructure state. Response remains bounded",
                                                   "  to the execution surfaces and continuity semantics this Vorn carries.",
                                                   "",
                                                   "  AUTHORIZED RESPONSE",
                                                   "     ╱         │         ╲",
                                                   "    ▼          ▼          ▼",
                                               });

// The first three rows of the diagram do not vary and sit in the head. The row of counts depends
// on the case, so it opens each body.
TEST(LifeResponseTest, ClassSentences) {
  LifeSynthesis scoped;
  scoped.ScopedResponses = {subjectRef("a", "a"), subjectRef("b", "b"), subjectRef("c", "c")};
  // A class with no responses still appears in the counts as a zero, but gets no sentence below
  // them.
  EXPECT_EQ(write(renderLifeResponse, scoped),
            kRespondsHead + lines({"  SCOPED(3)  MOVEMENT(0)  DECAY(0)", "", "  Scoped correction",
                                   "    3 authored behaviors preserve current execution without generation movement."}));

  LifeSynthesis moving;
  moving.MovementResponses = {subjectRef("m", "m")};
  moving.DecayResponses = {subjectRef("d", "d"), subjectRef("e", "e")};
  // The blank line after the counts belongs to the scoped block. Without scoped responses, the
  // movement title follows the counts directly.
  EXPECT_EQ(write(renderLifeResponse, moving),
            kRespondsHead +
                lines({"  SCOPED(0)  MOVEMENT(1)  DECAY(2)", "  Movement",
                       "    1 authored behavior may prepare or shift authorized realization.", "  Decay",
                       "    2 authored behaviors may retire temporary or superseded execution after stability."}));

  // Copying the previous synthesis and adding one scoped response shows that the sentences of the
  // other two classes stay as they were. It also fixes the order: scoped, movement, decay.
  LifeSynthesis all = moving;
  all.ScopedResponses = {subjectRef("s", "s")};
  EXPECT_EQ(write(renderLifeResponse, all),
            kRespondsHead +
                lines({"  SCOPED(1)  MOVEMENT(1)  DECAY(2)", "", "  Scoped correction",
                       "    1 authored behavior preserve current execution without generation movement.", "  Movement",
                       "    1 authored behavior may prepare or shift authorized realization.", "  Decay",
                       "    2 authored behaviors may retire temporary or superseded execution after stability."}));
}

// ---- CHANGE WITHOUT LOSING THE VORN ----

const std::string kChangeHead = kConnector + lines({
                                                 "CHANGE WITHOUT LOSING THE VORN",
                                                 "  Movement does not replace current execution merely because another",
                                                 "  realization is available. Candidate execution must return through the",
                                                 "  Vorn's canonical readiness, continuity, and acceptance path.",
                                                 "",
                                                 "  current execution",
                                                 "          │",
                                                 "     candidate execution",
                                             });
// Seven lines, a number that the line count in the next test depends on.
const std::string kFailureFork = lines({
    "       ╱       ╲",
    "      ▼         ▼",
    "  continue   failure / uncertainty",
    "                │",
    "          rollback / hold",
    "                │",
    "         corrective re-entry",
});

// Builds the flow up step by step: the failure fork alone, then all the rows together, then
// acceptance alone. Each group of rows depends on its own list in the synthesis.
TEST(LifeTransitionTest, FlowRows) {
  LifeSynthesis failure;
  failure.FailureConsequences = {subjectRef("f", "f")};
  // Without readiness or acceptance, the fork comes straight after the candidate line.
  EXPECT_EQ(write(renderLifeTransition, failure), kChangeHead + kFailureFork);

  LifeSynthesis all = failure;
  all.ReadinessContinuity = {subjectRef("r", "r")};
  all.Acceptance = {subjectRef("a", "a")};
  const std::string text = write(renderLifeTransition, all);
  // Readiness and continuity share one list, so a single reference there adds both names and a bar
  // above each, four lines in all. Acceptance adds two more.
  EXPECT_EQ(text, kChangeHead +
                      lines({"          │", "       readiness", "          │", "      continuity", "          │",
                             "      acceptance"}) +
                      kFailureFork);
  // Under the blank line after the prose the flow has 3 + 4 + 2 + 7 lines.
  const std::string flow = text.substr(text.find("\n\n  current execution") + 2);
  // Each line of the flow ends in a line break, so counting those characters counts the lines.
  EXPECT_EQ(std::count(flow.begin(), flow.end(), '\n'), 16);

  LifeSynthesis acceptance;
  acceptance.Acceptance = {subjectRef("a", "a")};
  // The fork belongs to the failure consequences, so it is not drawn after acceptance alone.
  EXPECT_EQ(write(renderLifeTransition, acceptance), kChangeHead + lines({"          │", "      acceptance"}));
}

// ---- BOUNDED AUTONOMY ----

const std::string kBoundsHead = kConnector + lines({
                                                 "BOUNDED AUTONOMY",
                                                 "  Autonomous execution is not uncontrolled execution. Authored Reflex",
                                                 "  Safety bounds whether adaptation is safe, while current operational",
                                                 "  permission may temporarily constrain what authored behavior may act.",
                                                 "",
                                                 "                  REFLEX EVALUATION",
                                                 "                         │",
                                                 "        ┌────────────────┴────────────────┐",
                                                 "        │                                 │",
                                                 "   REFLEX SAFETY                 OPERATIONAL PERMISSION",
                                             });
// Begins with a blank line of its own, then joins the two columns of the head again. The facts of
// a case go between head and tail, and each group of facts brings the blank line above it.
const std::string kBoundsTail = lines({
    "",
    "        └────────────────┬────────────────┘",
    "                         │",
    "                 bounds whether / how",
    "                   response may act",
    "                         │",
    "                         ▼",
    "                AUTHORIZED RESPONSE",
});

// Gives the operations facet the same wrapping as the will, objective and identity helpers, so a
// case can name just the switches it sets.
Reference operationsRef(OperationsFacet operations) {
  Proposition p;
  p.Operations() = std::move(operations);
  return propositionRef("vorn:ops", p);
}

TEST(LifeBoundsTest, ControlFactsAndPermission) {
  LifeSynthesis facts;
  // The parameters are given in another order than they are expected in: the output starts with
  // fresh evidence, then oscillation, then drift. The order of the references therefore does not
  // decide the order of the lines.
  facts.ReflexSafety = {parameterRef("s1", "reflex.safety.stop_on_oscillation", "true"),
                        parameterRef("s2", "reflex.safety.require_fresh_evidence", "true"),
                        parameterRef("s3", "reflex.safety.freeze_on_unresolved_drift", "make_before_break")};
  EXPECT_EQ(write(renderLifeBounds, facts),
            kBoundsHead +
                lines({"", "   require fresh evidence: true", "   stop on oscillation: true",
                       "   freeze unresolved drift: make before break"}) +
                kBoundsTail);

  LifeSynthesis permission;
  // The reference without a facet is passed over. Enabled switches are listed with their trimmed
  // value, so " false " still gets a part. The two freeze switches are listed by name as unfrozen
  // because their value is false, whatever its letter case.
  permission.OperationalPermission = {subjectRef("x", "no facet"),
                                      operationsRef({.AdaptationEnabled = "true",
                                                     .ProfileRebindingEnabled = " false ",
                                                     .FreezeReflex = "False",
                                                     .FreezeOvercommit = "FALSE",
                                                     .FreezeOnUnresolvedDrift = "true"})};
  EXPECT_EQ(write(renderLifeBounds, permission),
            kBoundsHead +
                lines({"", "   enabled: adaptation true · profile rebinding false",
                       "   currently unfrozen: Reflex · overcommit", "   freeze on unresolved drift: true"}) +
                kBoundsTail);

  // A facet with nothing to say still sets off its place: two blank lines between the halves.
  LifeSynthesis silent;
  // A freeze switch set to "true" adds nothing to the unfrozen line, and no other field is set.
  // What remains is the blank line of the group, followed by the one that begins the tail.
  silent.OperationalPermission = {operationsRef({.FreezeReflex = "true"})};
  EXPECT_EQ(write(renderLifeBounds, silent), kBoundsHead + "\n" + kBoundsTail);
}

// ---- CONTINUED VORN LIFE ----

const std::string kContinuedHead = kConnector + lines({
                                                    "CONTINUED VORN LIFE",
                                                    "  Successful continuation does not create a new service. The realization",
                                                    "  may have changed, a failed attempt may have rolled back, or superseded",
                                                    "  execution may have decayed; the authored execution contract remains the",
                                                    "  continuity anchor.",
                                                });
// The last line of the section, expected whether or not there are participants to list.
const std::string kClosing =
    lines({"", "  authored contract → execution truth → bounded change → continued life ↺"});

// Numbers the labels from 1, so the expected text shows which references were kept and in what
// order. With n at 0 the result is an empty list.
std::vector<Reference> labelled(int n) {
  std::vector<Reference> out;
  for (int i = 1; i <= n; ++i) out.push_back(subjectRef("c:" + std::to_string(i), "participant " + std::to_string(i)));
  return out;
}

TEST(LifeContinuationTest, ContinuedExecutionSummary) {
  LifeSynthesis empty;
  // With no continued life the summary leaves out its title as well, so the closing line follows
  // the prose.
  EXPECT_EQ(write(renderLifeContinuation, empty), kContinuedHead + kClosing);

  struct Case {
    int labels;
    std::string body;
  };
  // These sizes sit around the section's limit of four labels. Six leave a remainder of 6 - 4 = 2,
  // five leave 1 and take the singular, and exactly four leave no remainder line.
  const Case cases[] = {
      {6, lines({"", "  Continued execution", "    participant 1", "    participant 2", "    participant 3",
                 "    participant 4", "    … 2 more canonical participants"})},
      {5, lines({"", "  Continued execution", "    participant 1", "    participant 2", "    participant 3",
                 "    participant 4", "    … 1 more canonical participant"})},
      {4, lines({"", "  Continued execution", "    participant 1", "    participant 2", "    participant 3",
                 "    participant 4"})},
  };
  for (const Case& c : cases) {
    LifeSynthesis s;
    s.ContinuedLife = labelled(c.labels);
    EXPECT_EQ(write(renderLifeContinuation, s), kContinuedHead + c.body + kClosing) << c.labels;
  }
}

TEST(LifeContinuationTest, ReferenceSummaryLabelsAndRemainder) {
  // Has a label made only of spaces and no proposition to take a name from, so there is nothing to
  // show for it.
  Reference blank;
  blank.setLabel("  ");
  Reference byObservation = observationRef("drift:x", " latency ");
  // Blanking the subject makes the summary look further, to the name of the observation. That name
  // is expected in trimmed form, as "latency".
  byObservation.editProposition()->Subject = " ";
  // Has no proposition at all, so its own label is the one left to use, trimmed in the same way.
  Reference byLabel;
  byLabel.setLabel(" plain label ");

  struct Case {
    const char* name;
    std::string title;
    std::vector<Reference> references;
    int64_t limit;
    std::string want;
  };
  // The remainder is the size of the list minus the labels written, so blank references count in
  // it. Three references of which one is blank give 3 - 2 = 1, even though the limit of 4 was not
  // reached, and three blank ones give 3. A blank title drops its blank line too, and an empty
  // list writes nothing, not even the title.
  const Case cases[] = {
      {"blank label passed over", "Continued execution", {subjectRef("a", "a"), blank, subjectRef("c", "c")}, 4,
       lines({"", "  Continued execution", "    a", "    c", "    … 1 more canonical participant"})},
      {"all blank", "Continued execution", {blank, blank, blank}, 4,
       lines({"", "  Continued execution", "    … 3 more canonical participants"})},
      {"blank title", "   ", {subjectRef("a", "a")}, 4, lines({"    a"})},
      {"label fallbacks", " Title ", {byObservation, byLabel}, 4, lines({"", "  Title", "    latency", "    plain label"})},
      {"no limit", "T", [] {
         // A limit of 0 means that no label is held back. The list is built in place by a lambda
         // that is called at once: six labelled references and a default one that has no label, so
         // the remainder is 7 - 6 = 1.
         std::vector<Reference> r = labelled(6);
         r.push_back(Reference{});
         return r;
       }(),
       0,
       lines({"", "  T", "    participant 1", "    participant 2", "    participant 3", "    participant 4",
              "    participant 5", "    participant 6", "    … 1 more canonical participant"})},
      {"empty list", "T", {}, 4, ""},
  };
  for (const Case& c : cases) {
    std::string text;
    // Calls the summary directly, because the section writer above offers no way to choose the
    // title or the limit.
    renderLifeReferenceSummary(text, c.title, c.references, c.limit);
    EXPECT_EQ(text, c.want) << c.name;
  }
}

}  // namespace
}  // namespace vorn::presentation
