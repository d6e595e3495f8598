/*
 * Exercises the acceptance audit on small projections assembled by hand, comparing the diagnostics
 * and error texts it leaves with exact expected values. One helper builds a graph that passes the
 * audit but has deliberate gaps, and the tests audit it as it is, audit it twice, seed it with
 * stale findings or break one element at a time. Two further tests build tiny graphs of their own
 * so that a single rule decides the outcome. Node and relationship positions in the shared graph
 * matter, because the rejection cases reach elements by index and expect their identifiers in the
 * message.
 */
#include "projection/audit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "projection/listing.h"

namespace vorn::projection {
namespace {

const Proof kManifest{"manifest_projected", "manifest", "Manifest.Name"};
// Differs from the manifest proof on purpose: a finding about a reflex is expected to carry the
// reflex node's own proof, and with one proof for everything a mix-up would go unnoticed.
const Proof kCompiled{"compiled", "reflex_program", "ReflexProgram.Rules[r]"};

// A shared proof is replaced whole: the changed copy takes its place.
template <typename Change>
void editProof(SharedProof& proof, const Change& change) {
  // Nodes hold a SharedProof, so their fields are changed through a copy. Transitions, bounds and
  // loops are edited field by field in the rejection cases and don't need this.
  Proof copy = proof;
  change(copy);
  proof = std::move(copy);
}
const Proof kRuntime{"runtime_capable", "apply_sm", "ApplySM scoped ladder"};
// Carried by both the transition bound and the unmapped-bound diagnostic, and expected again on
// the warning the audit derives from that diagnostic.
const Proof kBounds{"manifest_projected", "manifest", "VornLifecycle.Relationships.TransitionBounds"};

Node node(std::string id, std::string kind, std::string name, Proof proof = kManifest) {
  Node n;
  n.ID = std::move(id);
  n.Kind = std::move(kind);
  n.Name = std::move(name);
  n.Proof = std::move(proof);
  return n;
}

void relate(VornExecutionProjection& p, const std::string& from, const std::string& kind, const std::string& to,
            std::string relationshipClass = "evidence") {
  // The identifier is built from both ends and the kind, with each ":" inside an end written as
  // "-". So "vorn:v", "preserves", "objective:availability.minimum" becomes
  // "relationship:vorn-v:preserves:objective-availability.minimum", the text the rejection cases
  // expect. The same three arguments give the same identifier again.
  appendProjectionRelationship(p, Relationship{projectionID("relationship", {from, kind, to}),
                                               std::move(relationshipClass), kind, from, to, "", kManifest});
}

// The graph a build leaves for the audit: objectives, evidence, reflexes and a lifecycle with
// the build steps' own diagnostics.
VornExecutionProjection builtProjection() {
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:v", "vorn", "v"));
  // Linked to nothing but the Vorn, so it gets the objective closure finding. The continuity
  // objective below also depends on a workload and gets none.
  appendProjectionNode(p, node("objective:availability.minimum", "objective", "availability"));
  appendProjectionNode(p, node("objective:continuity.mode", "objective", "continuity"));
  // Must stay the fourth node: the rejection cases blank the proof of Nodes[3] and expect
  // "workload:api" in the error.
  appendProjectionNode(p, node("workload:api", "workload", "api"));
  appendProjectionNode(p, node("observable:gpu_util", "observable", "gpu_util"));
  appendProjectionNode(p, node("baseline:gpu_util", "baseline", "gpu_util"));
  // No relationship reaches this baseline, which yields the missing-evidence warning; its
  // neighbour gpu_util is compared against by an observable.
  appendProjectionNode(p, node("baseline:lonely", "baseline", "lonely"));
  appendProjectionNode(p, node("drift:hot", "drift", "hot"));
  // Has neither a predecessor nor a reflex to trigger, so this one node yields two warnings, while
  // "hot" has both links and yields none.
  appendProjectionNode(p, node("drift:cold", "drift", "cold"));
  appendProjectionNode(p, node("reflex:scale", "reflex", "scale", kCompiled));
  // Absent from every transition's triggers, unlike "scale", and so reported as unattached.
  appendProjectionNode(p, node("reflex:odd", "reflex", "odd", kCompiled));
  // Must stay last: one rejection case breaks Nodes.back() and expects this identifier.
  appendProjectionNode(p, node("lifecycle:current", "lifecycle_state", "current", kRuntime));
  // The first two relationships are broken by index in the rejection cases, so new ones belong
  // after them.
  relate(p, "vorn:v", "preserves", "objective:availability.minimum", "structural");
  relate(p, "vorn:v", "preserves", "objective:continuity.mode", "structural");
  relate(p, "objective:continuity.mode", "depends_on", "workload:api", "structural");
  relate(p, "observable:gpu_util", "compared_against", "baseline:gpu_util");
  relate(p, "observable:gpu_util", "derives", "drift:hot");
  relate(p, "drift:hot", "triggers", "reflex:scale", "adaptive");
  Transition t;
  t.ID = "transition:scoped-adaptation";
  // A scoped transition starts and ends in the same lifecycle state, so one lifecycle node serves
  // both ends.
  t.From = t.To = "lifecycle:current";
  t.Kind = "scoped";
  t.Proof = kRuntime;
  // This entry is what attaches "scale" to an execution transition; the "triggers" relationship
  // from the drift answers a different question, whether the drift has a response.
  t.Triggers = {"reflex:scale"};
  t.Bounds = {TransitionBound{"transition-bound:b", "reflex.safety.stop_on_oscillation", "adaptation", "", kBounds, {}}};
  p.Transitions.push_back(t);
  p.Loops.push_back(Loop{"loop:execution-continuity", "continuity", {"transition:scoped-adaptation"}, "", kRuntime});
  // The audit turns this entry into a warning by repeating its message and adding a suffix, so its
  // text shows up again in the expected results.
  p.Diagnostics.push_back(
      {"info", "adaptive_execution_transition_bound_unmapped",
       "Phase-2 bound \"operations.control.economics_enabled\" targets semantic transition \"economic_adaptation\"; "
       "no direct Phase-3 transition mapping was inferred",
       kBounds});
  // The message is a placeholder; the tests look at the code and position of this entry, which the
  // audit keeps.
  p.Diagnostics.push_back({"warning", "adaptive_execution_unclassified_reflex", "reflex \"odd\" ...", kCompiled});
  return p;
}

// Keeps the stored order, so comparing the result checks sequence and count as well as presence.
std::vector<std::string> codes(const VornExecutionProjection& p) {
  std::vector<std::string> out;
  for (const auto& d : p.Diagnostics) out.push_back(d.Code);
  return out;
}

TEST(AcceptanceAuditTest, DerivesAcceptanceDiagnosticsInOrder) {
  VornExecutionProjection p = builtProjection();
  ASSERT_TRUE(AuditPhase3Acceptance(&p).ok());
  // The build's two entries stay in front, followed by six derived ones grouped by subject:
  // objective, baseline, drift, reflex, bound. Both findings for one drift stand together, cause
  // before response.
  EXPECT_EQ(codes(p), (std::vector<std::string>{
                          "adaptive_execution_transition_bound_unmapped",
                          "adaptive_execution_unclassified_reflex",
                          "phase3_objective_semantic_closure_unavailable",
                          "phase3_baseline_without_evidence_source",
                          "phase3_drift_without_evidence_cause",
                          "phase3_drift_without_reflex_response",
                          "phase3_reflex_without_execution_transition",
                          "phase3_transition_bound_semantic_closure_unavailable",
                      }));
  const auto& d = p.Diagnostics;
  EXPECT_EQ(d[2], (Diagnostic{"info", "phase3_objective_semantic_closure_unavailable",
                              "objective \"availability\" is preserved by the Vorn, but no authoritative "
                              "objective-to-workload or objective-to-evidence relationship is projected; downstream "
                              "views must not infer one from reachability",
                              kManifest}));
  EXPECT_EQ(d[3].Message, "baseline \"lonely\" has no authoritative compared-against evidence relationship");
  EXPECT_EQ(d[3].Severity, "warning");
  EXPECT_EQ(d[4].Message, "drift \"cold\" has no authoritative evidence/derived predecessor");
  EXPECT_EQ(d[5].Message, "drift \"cold\" has no authoritative reflex trigger relationship");
  EXPECT_EQ(d[6], (Diagnostic{"warning", "phase3_reflex_without_execution_transition",
                              "reflex \"odd\" is projected but is not attached to an execution transition; "
                              "downstream views must not infer movement/scoped/decay behavior",
                              kCompiled}));
  // Built from the first entry's message rather than written out, which ties the warning to the
  // diagnostic it comes from. Severity rises from info to warning and the proof is carried over.
  EXPECT_EQ(d[7], (Diagnostic{"warning", "phase3_transition_bound_semantic_closure_unavailable",
                              d[0].Message + "; Phase 4 must not infer a concrete transition mapping", kBounds}));
}

TEST(AcceptanceAuditTest, IsIdempotentAndReplacesStaleFindings) {
  VornExecutionProjection once = builtProjection();
  ASSERT_TRUE(AuditPhase3Acceptance(&once).ok());
  VornExecutionProjection twice = once;
  ASSERT_TRUE(AuditPhase3Acceptance(&twice).ok());
  // The second run must drop the first run's findings before deriving them again, otherwise they
  // would pile up or change position.
  EXPECT_EQ(twice, once);
  EXPECT_EQ(projectionListing(twice), projectionListing(once));

  // A stale acceptance finding among the build's own diagnostics is removed, the others keep order.
  VornExecutionProjection stale = builtProjection();
  // Placed between the build's two entries, under a code that no expected finding uses, so removal
  // has to go by the "phase3_" prefix and not by a list of current codes.
  stale.Diagnostics.insert(stale.Diagnostics.begin() + 1, {"warning", "phase3_made_up", "gone", kManifest});
  // Uses a code the audit does derive here, but with another message. Equality with the clean
  // result shows that the old entry is replaced, not kept beside the new one.
  stale.Diagnostics.push_back({"warning", "phase3_objective_semantic_closure_unavailable", "gone", kManifest});
  ASSERT_TRUE(AuditPhase3Acceptance(&stale).ok());
  EXPECT_EQ(stale, once);
}

TEST(AcceptanceAuditTest, EqualFindingsAreAddedOnce) {
  VornExecutionProjection p = builtProjection();
  // Two unmapped-bound diagnostics with one message give one warning; two drifts with one name too.
  p.Diagnostics.push_back(p.Diagnostics[0]);
  // A separate identifier makes this a second node, while the equal name and proof make its
  // findings identical to those of the first "cold" drift.
  appendProjectionNode(p, node("drift:cold-2", "drift", "cold"));
  ASSERT_TRUE(AuditPhase3Acceptance(&p).ok());
  size_t bounds = 0;
  size_t cold = 0;
  for (const auto& d : p.Diagnostics) {
    if (d.Code == "phase3_transition_bound_semantic_closure_unavailable") ++bounds;
    if (d.Message == "drift \"cold\" has no authoritative evidence/derived predecessor") ++cold;
  }
  EXPECT_EQ(bounds, 1u);
  EXPECT_EQ(cold, 1u);
}

TEST(AcceptanceAuditTest, ObjectiveClosureNeedsANonVornEndpoint) {
  VornExecutionProjection p;
  appendProjectionNode(p, node("vorn:v", "vorn", "v"));
  appendProjectionNode(p, node("objective:a", "objective", "a"));
  appendProjectionNode(p, node("objective:b", "objective", "b"));
  appendProjectionNode(p, node("drift:d", "drift", "d"));
  // The Vorn is at the far end here, reversed from the usual direction. Objective "a" is still
  // reported, so a link to the Vorn gives no closure whichever way it points.
  relate(p, "objective:a", "preserves", "vorn:v");
  // An incoming link from a drift is enough to close objective "b". It leaves the drift itself
  // unexplained, since the link goes out from it and is no predecessor, so both drift warnings
  // remain.
  relate(p, "drift:d", "indicates_drift", "objective:b");
  ASSERT_TRUE(AuditPhase3Acceptance(&p).ok());
  EXPECT_EQ(codes(p), (std::vector<std::string>{"phase3_objective_semantic_closure_unavailable",
                                                "phase3_drift_without_evidence_cause",
                                                "phase3_drift_without_reflex_response"}));
  // Thirteen characters cover exactly the word "objective", a space and the quoted name "a", which
  // tells the two objectives apart.
  EXPECT_EQ(p.Diagnostics[0].Message.substr(0, 13), "objective \"a\"");
}

TEST(AcceptanceAuditTest, UntriggeredDecayReflexWithClosureSaysSo) {
  VornExecutionProjection p;
  appendProjectionNode(p, node("reflex:drain", "reflex", "drain", kCompiled));
  appendProjectionNode(p, node("lifecycle:decay", "lifecycle_state", "decay"));
  // This link to the decay state selects the more specific decay warning for a reflex that no
  // transition lists.
  relate(p, "reflex:drain", "closes_with", "lifecycle:decay", "lifecycle");
  ASSERT_TRUE(AuditPhase3Acceptance(&p).ok());
  // Exactly one entry means the decay warning takes the place of the general unattached-reflex
  // warning instead of joining it.
  ASSERT_EQ(p.Diagnostics.size(), 1u);
  EXPECT_EQ(p.Diagnostics[0],
            (Diagnostic{"warning", "phase3_decay_reflex_without_execution_transition",
                        "decay reflex \"drain\" has authored lifecycle closure but is not attached to an execution "
                        "transition",
                        kCompiled}));
}

TEST(AcceptanceAuditTest, RejectsIncompleteProofsAndKinds) {
  const std::string prefix = "projection phase-3 acceptance: ";
  struct Case {
    const char* name;
    std::function<void(VornExecutionProjection&)> breakIt;
    std::string want;
  };
  const Case cases[] = {
      {"node level", [](auto& p) { editProof(p.Nodes[3].Proof, [](Proof& x) { x.Level = " "; }); }, "node \"workload:api\" has no proof level"},
      {"node authority", [](auto& p) { editProof(p.Nodes[3].Proof, [](Proof& x) { x.Authority = ""; }); },
       "node \"workload:api\" has no semantic authority"},
      {"node source", [](auto& p) { editProof(p.Nodes[3].Proof, [](Proof& x) { x.SourcePath = "\t"; }); },
       "node \"workload:api\" has no proof source path"},
      {"relationship class", [](auto& p) { p.Relationships[0].Class = " "; },
       "relationship \"relationship:vorn-v:preserves:objective-availability.minimum\" has empty relationship class"},
      {"relationship kind", [](auto& p) { p.Relationships[0].Kind = ""; },
       "relationship \"relationship:vorn-v:preserves:objective-availability.minimum\" has empty relationship kind"},
      {"relationship proof", [](auto& p) { p.Relationships[1].Proof = {}; },
       "relationship \"relationship:vorn-v:preserves:objective-continuity.mode\" has no proof level"},
      {"transition kind", [](auto& p) { p.Transitions[0].Kind = ""; },
       "transition \"transition:scoped-adaptation\" has empty transition kind"},
      {"transition proof", [](auto& p) { p.Transitions[0].Proof.Authority = ""; },
       "transition \"transition:scoped-adaptation\" has no semantic authority"},
      {"bound source", [](auto& p) { p.Transitions[0].Bounds[0].Proof.SourcePath = ""; },
       "transition-bound \"transition-bound:b\" has no proof source path"},
      {"loop kind", [](auto& p) { p.Loops[0].Kind = " "; }, "loop \"loop:execution-continuity\" has empty loop kind"},
      {"loop proof", [](auto& p) { p.Loops[0].Proof.Level = ""; },
       "loop \"loop:execution-continuity\" has no proof level"},
      {"nodes before relationships",
       [](auto& p) {
         // The first relationship and the last node are both broken. The error names the node, so
         // the pass over nodes finishes before relationships are looked at.
         p.Relationships[0].Kind = "";
         editProof(p.Nodes.back().Proof, [](Proof& x) { x.SourcePath = ""; });
       },
       "node \"lifecycle:current\" has no proof source path"},
      {"integrity first",
       [](auto& p) {
         // The blank loop kind alone would fail the proof ledger. The trigger naming a workload
         // breaks integrity, and that is the error expected, so integrity is checked before the
         // ledger.
         p.Loops[0].Kind = "";
         p.Transitions[0].Triggers.push_back("workload:api");
       },
       "cross-perspective integrity: projection cross-perspective integrity: transition "
       "\"transition:scoped-adaptation\" trigger \"workload:api\" has kind \"workload\", want \"reflex\""},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh graph, so one breakage can't leak into the next.
    VornExecutionProjection p = builtProjection();
    p.Diagnostics.push_back({"warning", "phase3_stale", "stale", kManifest});
    c.breakIt(p);
    auto status = AuditPhase3Acceptance(&p);
    ASSERT_FALSE(status.ok()) << c.name;
    // Compares the whole text, which also pins which fault is reported when several exist: the
    // case with an entirely empty relationship proof expects the missing level.
    EXPECT_EQ(status.error().message(), prefix + c.want) << c.name;
  }

  // A ledger failure leaves the stale findings removed and adds none.
  VornExecutionProjection p = builtProjection();
  p.Diagnostics.push_back({"warning", "phase3_stale", "stale", kManifest});
  p.Loops[0].Kind = "";
  ASSERT_FALSE(AuditPhase3Acceptance(&p).ok());
  // Stale findings are cleared before the ledger check and new ones are derived after it, so a
  // failed audit can still have changed the diagnostics list.
  EXPECT_EQ(codes(p), (std::vector<std::string>{"adaptive_execution_transition_bound_unmapped",
                                                "adaptive_execution_unclassified_reflex"}));

  // A null projection comes back as an error under the same prefix as other rejections.
  auto status = AuditPhase3Acceptance(nullptr);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "projection phase-3 acceptance: projection is nil");
}

TEST(AcceptanceAuditTest, RequireProjectionProofChecksInOrder) {
  EXPECT_TRUE(requireProjectionProof("node", "x", "compiled", "reflex_program", "P").ok());
  // All three proof fields are blank and the level is named, the first in the order level,
  // authority, source path. The quotes inside the identifier are expected back escaped within the
  // quoted text.
  auto status = requireProjectionProof("transition-bound", "b:\"1\"", "", "", "");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "projection phase-3 acceptance: transition-bound \"b:\\\"1\\\"\" has no proof level");
}

}  // namespace
}  // namespace vorn::projection
