#include "projection/projection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "projection/integrity.h"

namespace vorn::projection {
namespace {

Node makeNode(std::string id, std::string kind, std::string name = "", std::string summary = "",
              Proof proof = {"manifest_projected", "manifest", "Manifest.Name"}) {
  Node node;
  node.ID = std::move(id);
  node.Kind = std::move(kind);
  node.Name = std::move(name);
  node.Summary = std::move(summary);
  node.Proof = std::move(proof);
  return node;
}

Transition makeTransition(std::string id, std::string from, std::string to) {
  Transition transition;
  transition.ID = std::move(id);
  transition.From = std::move(from);
  transition.To = std::move(to);
  transition.Kind = "prepare";
  transition.Proof = {"runtime_capable", "apply_sm", "ApplySM"};
  return transition;
}

TEST(ProjectionIDTest, NormalisesEveryPart) {
  struct Case {
    std::string kind;
    std::vector<std::string> parts;
    std::string want;
  };
  const Case cases[] = {
      {"workload", {"Inference Engine"}, "workload:inference-engine"},
      {"objective", {"latency.inference-p99"}, "objective:latency.inference-p99"},
      {"policy", {"0", "gpu.profile", "  ", "bind"}, "policy:0:gpu.profile:bind"},
      {"relationship", {"workload:api", "claims", "gpu-claim:api"}, "relationship:workload-api:claims:gpu-claim-api"},
      {"workload", {"  A/B:c  d "}, "workload:a-b-c-d"},
      {"workload", {"--x--"}, "workload:x"},
      {"workload", {" ", "\t", ""}, "workload"},
      {" ", {"x"}, "x"},
      {"objective", {"a.b_c"}, "objective:a.b_c"},
      {"Workload", {"a\tb\nc"}, "workload:a-b-c"},
      // A carriage return inside a part is not among the replaced characters.
      {"workload", {"a\rb"}, "workload:a\rb"},
      {"workload", {"a - - b"}, "workload:a-b"},
      // White space that trimming the hyphens bares at an end goes too, or the identifier
      // would end in it and no reader, which trims identifiers, could find it.
      {"intent", {"fresh evidence \u00a0-"}, "intent:fresh-evidence"},
      {"workload", {"- \u3000a"}, "workload:a"},
      {"workload", {"a\r -"}, "workload:a"},
      // Every ASCII blank, "/" and ":" at an end goes, whichever way it would be written.
      {"workload", {"\v\f-/:a:/-\r\n"}, "workload:a"},
      {"workload", {"a-\v-b", "//", "x::/y"}, "workload:a-\v-b:x-y"},
      {"workload", {"W-", "-1"}, "workload:w:1"},
      {"workload", {"a -\u00a0- b"}, "workload:a-\u00a0-b"},
      {"lifecycle", {"degraded_hold"}, "lifecycle:degraded_hold"},
      {"reflex", {"Ünïcode Rule"}, "reflex:ünïcode-rule"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(projectionIDFromParts(c.kind, c.parts), c.want) << c.kind;
  }
  EXPECT_EQ(projectionID("transition-bound", {"reflex.safety.require_fresh_evidence", "adaptation",
                                              "transition:prepare-candidate"}),
            "transition-bound:reflex.safety.require_fresh_evidence:adaptation:transition-prepare-candidate");
}

// The normalisation of an ASCII part written out step by step: lower-cased, blanks, "/" and
// ":" as "-", runs of "-" as one, then what is written as "-" or white space trimmed from both ends.
std::string normalizeASCIIPartByHand(std::string_view text) {
  std::string written;
  for (const char c : text) {
    const char as = c == ' ' || c == '\t' || c == '\n' || c == '/' || c == ':' ? '-'
                    : c >= 'A' && c <= 'Z'                                      ? static_cast<char>(c - 'A' + 'a')
                                                                                : c;
    if (as == '-' && !written.empty() && written.back() == '-') continue;
    written.push_back(as);
  }
  const auto trimmed = [](char c) { return c == '-' || c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t begin = 0;
  size_t end = written.size();
  while (begin < end && trimmed(written[begin])) ++begin;
  while (end > begin && trimmed(written[end - 1])) --end;
  return written.substr(begin, end - begin);
}

TEST(ProjectionIDTest, PartsAlreadyNormalAndPartsNotAgreeWithTheRule) {
  // Every part of up to five bytes over bytes that each treat differently: parts already
  // normal are passed on whole, and any byte that needs writing must send a part the long way.
  const std::string_view alphabet = "a9-A :/\r\v.";
  std::string part;
  size_t checked = 0;
  const auto check = [&](const auto& self, size_t left) -> void {
    ASSERT_EQ(normalizeProjectionIDPart(part), normalizeASCIIPartByHand(part)) << "part \"" << part << "\"";
    ++checked;
    if (left == 0) return;
    for (const char c : alphabet) {
      part.push_back(c);
      self(self, left - 1);
      part.pop_back();
    }
  };
  check(check, 5);
  EXPECT_GT(checked, size_t{100000});
  struct Case {
    std::string part;
    std::string want;
  };
  const Case cases[] = {
      {"inference-p99", "inference-p99"},
      {"gpu.profile_2", "gpu.profile_2"},
      {"a--b", "a-b"},
      {"-a", "a"},
      {"a-", "a"},
      {"aB", "ab"},
      {"a\rb", "a\rb"},
      {"a\r", "a"},
      {"x\xc3\x9c", "x\xc3\xbc"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeProjectionIDPart(c.part), c.want) << c.part;
}

TEST(ProjectionIDTest, AppendingAPartWritesItsNormalFormAfterWhatIsThere) {
  // A part beyond ASCII takes the Unicode-aware path, which must not disturb the bytes before it.
  for (std::string_view part : {"Inference Engine", "a--b", " - ", "", "x\xc3\x9c ", "\u00a0-a-\u00a0", "---"}) {
    std::string out = "reflex:";
    appendProjectionIDPart(out, part);
    EXPECT_EQ(out, "reflex:" + normalizeProjectionIDPart(part)) << part;
  }
}

TEST(ProjectionIDTest, SemanticTokensIgnoreCaseAndSeparators) {
  EXPECT_TRUE(equalProjectionSemanticToken(" Make Before Break ", "make_before_break"));
  EXPECT_TRUE(equalProjectionSemanticToken("make-before-break", "MAKE BEFORE BREAK"));
  EXPECT_FALSE(equalProjectionSemanticToken("make_before_break", "snapshot_and_restore"));
  EXPECT_FALSE(equalProjectionSemanticToken(" - _ ", ""));
  EXPECT_FALSE(equalProjectionSemanticToken("", ""));
}

TEST(ElementOperationsTest, LookupsTrimTheQueryButAppendsCompareExactly) {
  VornExecutionProjection p;
  appendProjectionNodeIfMissing(p, makeNode("workload:api", "workload", "api"));
  EXPECT_TRUE(projectionHasNode(p, "  workload:api \t"));
  EXPECT_FALSE(projectionHasNode(p, "   "));

  // The padded identifier is not the same node to the IfMissing operation.
  appendProjectionNodeIfMissing(p, makeNode(" workload:api ", "workload", "api"));
  ASSERT_EQ(p.Nodes.size(), 2u);
  EXPECT_EQ(p.SemanticOrder, (std::vector<base::SharedText>{"workload:api", " workload:api "}));
  auto status = ValidateCrossPerspectiveIntegrity(&p);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "projection cross-perspective integrity: duplicate node ID \"workload:api\"");

  EXPECT_NE(projectionNodeByID(p, "workload:api"), nullptr);
  EXPECT_EQ(projectionNodeByID(p, " workload:api"), nullptr);
  EXPECT_EQ(projectionNodeMutable(p, " workload:api "), &p.Nodes[0]);
  EXPECT_EQ(projectionNodeMutable(p, "  "), nullptr);
}

TEST(ElementOperationsTest, BlankIdentifiersAddNothing) {
  VornExecutionProjection p;
  appendProjectionNode(p, makeNode("  ", "workload"));
  appendProjectionNodeIfMissing(p, makeNode("", "workload"));
  appendProjectionRelationship(p, Relationship{"r", "structural", "binds", "a", " ", "", {}});
  appendProjectionRelationshipIfMissing(p, Relationship{" ", "structural", "binds", "a", "b", "", {}});
  appendProjectionTransitionIfMissing(p, makeTransition("t", "", "b"));
  appendProjectionLoopIfMissing(p, Loop{" ", "continuity", {}, "", {}});
  EXPECT_EQ(p, VornExecutionProjection{});
}

TEST(ElementOperationsTest, DuplicatesAreSkippedByTrimmedIdentifier) {
  VornExecutionProjection p;
  appendProjectionNode(p, makeNode("a", "workload"));
  appendProjectionNode(p, makeNode("b", "workload"));
  appendProjectionRelationshipIfMissing(p, Relationship{"r", "structural", "binds", "a", "b", "first", {}});
  appendProjectionRelationshipIfMissing(p, Relationship{" r ", "structural", "binds", "b", "a", "second", {}});
  ASSERT_EQ(p.Relationships.size(), 1u);
  EXPECT_EQ(p.Relationships[0].Summary, "first");

  appendProjectionTransitionIfMissing(p, makeTransition("t", "a", "b"));
  appendProjectionTransitionIfMissing(p, makeTransition("t ", "b", "a"));
  ASSERT_EQ(p.Transitions.size(), 1u);
  EXPECT_EQ(p.Transitions[0].From, "a");

  appendProjectionLoopIfMissing(p, Loop{"l", "continuity", {"t"}, "first", {}});
  appendProjectionLoopIfMissing(p, Loop{"l", "continuity", {"x"}, "second", {}});
  ASSERT_EQ(p.Loops.size(), 1u);
  EXPECT_EQ(p.Loops[0].Summary, "first");

  // The plain appends make duplicates on purpose.
  appendProjectionNode(p, makeNode("a", "reflex"));
  EXPECT_EQ(p.Nodes.size(), 3u);
  EXPECT_EQ(projectionNodeByID(p, "a")->Kind, "workload");
}

TEST(ElementOperationsTest, ElementsShareTheirWordsAndEndpoints) {
  VornExecutionProjection p;
  appendProjectionNode(p, makeNode("a", "workload"));
  appendProjectionNode(p, makeNode("b", "workload"));
  const Proof cited{"compiled", "reflex_program", "ReflexProgram.Rules"};
  appendProjectionRelationship(p, Relationship{"r1", "structural", "binds", "a", "b", "a binds b", cited});
  appendProjectionRelationship(p, Relationship{"r2", "structural", "binds", "a", " b", "a binds b", cited});
  appendProjectionRelationship(
      p, Relationship{"r3", "structural", "binds", "b", "a", "b binds a", Proof{"compiled", "reflex_program", "x"}});
  ASSERT_EQ(p.Relationships.size(), 3u);
  const Relationship& first = p.Relationships[0];
  const Relationship& second = p.Relationships[1];
  EXPECT_EQ(p.Nodes[0].Kind.data(), p.Nodes[1].Kind.data());
  EXPECT_EQ(p.SemanticOrder[0].data(), p.Nodes[0].ID.data());
  EXPECT_EQ(first.Class.data(), second.Class.data());
  EXPECT_EQ(first.Kind.data(), second.Kind.data());
  EXPECT_EQ(first.From.data(), second.From.data());
  EXPECT_EQ(first.From.data(), p.Nodes[0].ID.data());
  EXPECT_EQ(first.Summary.data(), second.Summary.data());
  EXPECT_EQ(&first.Proof.get(), &second.Proof.get());
  EXPECT_EQ(p.Relationships[2].Proof->SourcePath, "x");
  EXPECT_EQ(p.Relationships[2].Summary, "b binds a");
  // Endpoints keep their bytes: a padded one is a text of its own.
  EXPECT_EQ(second.To, " b");
  EXPECT_NE(first.To.data(), second.To.data());
}

TEST(ElementOperationsTest, RelationshipEndsCarryTheIdsOfTheirNodes) {
  VornExecutionProjection p;
  appendProjectionNode(p, makeNode("a", "workload"));
  appendProjectionNode(p, makeNode("b", "workload"));
  appendProjectionRelationship(p, Relationship{"r1", "structural", "binds", "b", "a", "", {}});
  // An end appended before its node has no id until the ids are resolved.
  appendProjectionRelationship(p, Relationship{"r2", "structural", "binds", "a", "c", "", {}});
  // An end that names no node exactly (the appends do not trim) has none either.
  appendProjectionRelationship(p, Relationship{"r3", "structural", "binds", " a", "b", "", {}});
  EXPECT_EQ(p.Relationships[0].FromID, 1u);
  EXPECT_EQ(p.Relationships[0].ToID, 0u);
  EXPECT_EQ(p.Relationships[1].ToID, kNoElement);
  appendProjectionNode(p, makeNode("c", "workload"));
  EXPECT_EQ(projectionToID(p, p.Relationships[1]), 2u);
  resolveProjectionElementIDs(p);
  EXPECT_EQ(p.Relationships[1].FromID, 0u);
  EXPECT_EQ(p.Relationships[1].ToID, 2u);
  EXPECT_EQ(p.Relationships[2].FromID, kNoElement);
  EXPECT_EQ(p.Relationships[2].ToID, 1u);

  // The lists are public: an end edited after the append is found by its text, not its old id.
  p.Relationships[0].From = "c";
  EXPECT_EQ(projectionFromID(p, p.Relationships[0]), 2u);
  p.Relationships[0].To = "gone";
  EXPECT_EQ(projectionToID(p, p.Relationships[0]), kNoElement);

  // The ids follow from the texts, so they take no part in comparing relationships.
  Relationship unresolved{"r1", "structural", "binds", "c", "gone", "", {}};
  EXPECT_EQ(p.Relationships[0], unresolved);
}

TEST(ElementOperationsTest, RelationshipEndIdsGivenWithTheAppendAreCheckedAgainstTheirText) {
  VornExecutionProjection p;
  appendProjectionNode(p, makeNode("a", "workload"));
  appendProjectionNode(p, makeNode("b", "workload"));
  struct Case {
    std::string from;
    ElementID fromID;
    std::string to;
    ElementID toID;
    ElementID wantFrom;
    ElementID wantTo;
  };
  const Case cases[] = {
      // Ids that name the ends' nodes are kept.
      {"a", 0, "b", 1, 0, 1},
      // An id at a node of another identifier, or past the list, is looked up by the end's text.
      {"a", 1, "b", 0, 0, 1},
      {"b", 7, "a", kNoElement, 1, 0},
      // An end that names no node gets no id, whatever id came with it.
      {"c", 0, " a", 0, kNoElement, kNoElement},
  };
  for (const auto& c : cases) {
    Relationship r{"r:" + c.from + ":" + c.to, "structural", "binds", c.from, c.to, "", {}};
    r.FromID = c.fromID;
    r.ToID = c.toID;
    appendProjectionRelationship(p, r);
    const Relationship& got = p.Relationships.back();
    EXPECT_EQ(got.FromID, c.wantFrom) << got.ID;
    EXPECT_EQ(got.ToID, c.wantTo) << got.ID;
    EXPECT_EQ(got.From, c.from);
    EXPECT_EQ(got.To, c.to);
  }
  // An end with a node holds the node's own text.
  EXPECT_EQ(p.Relationships[0].From.data(), p.Nodes[0].ID.data());
}

TEST(ElementOperationsTest, MergeKeepsTheFirstMakersIdentity) {
  VornExecutionProjection p;
  appendProjectionNodeIfMissing(p, makeNode("continuity:mbb", "continuity_state", "mbb",
                                            "authored Vorn continuity mode",
                                            {"manifest_projected", "manifest", "Manifest.Continuity"}));
  appendProjectionNodeIfMissing(p, makeNode("continuity:mbb", "lifecycle_state", "other",
                                            "Vorn continuity semantic",
                                            {"runtime_capable", "apply_sm", "VornLifecycle.Continuity"}));
  appendProjectionNodeIfMissing(p, makeNode("continuity:mbb", "", "", "  "));
  ASSERT_EQ(p.Nodes.size(), 1u);
  const Node& node = p.Nodes[0];
  EXPECT_EQ(node.Kind, "continuity_state");
  EXPECT_EQ(node.Name, "mbb");
  EXPECT_EQ(node.Summary, "Vorn continuity semantic");
  EXPECT_EQ(node.Proof, (Proof{"manifest_projected", "manifest", "Manifest.Continuity"}));
  EXPECT_EQ(p.SemanticOrder, std::vector<base::SharedText>{"continuity:mbb"});
}

TEST(ElementOperationsTest, MergeFillsBlankKindNameAndProof) {
  Node existing = makeNode("x", "", "  ", "", {});
  Node incoming = makeNode("y", "drift", "", "", {"compiled", "reflex_program", "ReflexProgram.Rules[r]"});
  mergeProjectionNode(existing, incoming);
  EXPECT_EQ(existing.ID, "x");
  EXPECT_EQ(existing.Kind, "drift");
  EXPECT_EQ(existing.Name, "");  // a blank name takes the new one, blank too
  EXPECT_EQ(existing.Proof->SourcePath, "ReflexProgram.Rules[r]");
}

TEST(ElementOperationsTest, MembershipsAreUnitedByKind) {
  Proof metric{"manifest_projected", "manifest", "VornLifecycle.Awareness.Metrics[0]"};
  Proof signal{"manifest_projected", "manifest", "VornLifecycle.Awareness.Signals[0]"};
  Node existing = makeNode("observable:gpu", "observable");
  existing.ObservableAuthoredMemberships = {{"metric", metric}};
  Node incoming = makeNode("observable:gpu", "observable");
  incoming.ObservableAuthoredMemberships = {{"metric", signal}, {"signal", signal}, {"signal", metric}};
  mergeProjectionNode(existing, incoming);
  EXPECT_EQ(existing.ObservableAuthoredMemberships,
            (std::vector<ObservableAuthoredMembership>{{"metric", metric}, {"signal", signal}}));
}

TEST(SemanticFieldMergeTest, ExistingKeysKeepPlaceAndFillOnlyBlanks) {
  Proof a{"manifest_projected", "manifest", "Manifest"};
  Proof b{"compiled", "reflex_program", "ReflexProgram"};
  std::vector<SemanticField> existing = {{"k", "a", {}, a}};
  std::vector<SemanticField> incoming = {{"k", "", {"x", "y"}, b}, {"m", "1", {}, b}};
  EXPECT_EQ(mergeProjectionSemanticFields(existing, incoming),
            (std::vector<SemanticField>{{"k", "a", {"x", "y"}, a}, {"m", "1", {}, b}}));

  // Blank value and empty proof are filled; keys compare trimmed; blank keys are skipped; a
  // repeated new key merges into its first appearance.
  existing = {{" k ", "  ", {}, {}}, {"z", "", {"1"}, a}};
  incoming = {{"k", "v", {"w"}, b}, {"  ", "lost", {}, b}, {"n", "", {}, b}, {"n ", "late", {}, a}, {"z", "", {"2"}, b}};
  EXPECT_EQ(mergeProjectionSemanticFields(existing, incoming),
            (std::vector<SemanticField>{{" k ", "v", {"w"}, b}, {"z", "", {"1"}, a}, {"n", "late", {}, b}}));

  EXPECT_EQ(mergeProjectionSemanticFields(existing, {}), existing);

  // Handing the new fields over merges exactly as copying them does.
  std::vector<SemanticField> copied = mergeProjectionSemanticFields(existing, incoming);
  EXPECT_EQ(mergeProjectionSemanticFields(existing, std::vector<SemanticField>(incoming)), copied);
}

TEST(SemanticFieldMergeTest, SharedProofsReadAndCompareAsTheirValue) {
  const Proof manifest{"manifest_projected", "manifest", "Manifest"};
  SharedProof one = manifest;
  SharedProof copy = one;
  SharedProof apart = manifest;
  EXPECT_EQ(&copy.get(), &one.get());  // a copy shares the proof
  EXPECT_NE(&apart.get(), &one.get());
  EXPECT_TRUE(apart == one);  // equal by value, shared or not
  EXPECT_TRUE(one == manifest);
  EXPECT_EQ(one->SourcePath, "Manifest");
  EXPECT_FALSE(one == SharedProof(Proof{"compiled", "manifest", "Manifest"}));

  // Holding nothing reads as the empty proof.
  SharedProof none;
  EXPECT_TRUE(none->Level.empty());
  EXPECT_TRUE(none == Proof{});
  EXPECT_TRUE(none == SharedProof(Proof{}));
  EXPECT_FALSE(none == one);

  // Fields differing only in their proof's value differ.
  EXPECT_FALSE((SemanticField{"k", "v", {}, manifest}) == (SemanticField{"k", "v", {}, {}}));
}

TEST(ElementOperationsTest, MergingIntoASharedFieldListLeavesOtherHoldersAlone) {
  const Proof proof{"manifest_projected", "manifest", "Manifest"};
  Node existing = makeNode("x", "workload");
  existing.Semantics = {{"a", "", {}, proof}};
  const SemanticFieldList held = existing.Semantics;  // as the presentation model holds it
  Node incoming = makeNode("x", "workload");
  incoming.Semantics = {{"a", "1", {}, proof}, {"b", "2", {}, proof}};
  mergeProjectionNode(existing, incoming);
  EXPECT_EQ(existing.Semantics, (std::vector<SemanticField>{{"a", "1", {}, proof}, {"b", "2", {}, proof}}));
  EXPECT_EQ(held, (std::vector<SemanticField>{{"a", "", {}, proof}}));

  // Nothing to merge leaves the list shared.
  const SemanticFieldList before = existing.Semantics;
  mergeProjectionNode(existing, makeNode("x", "workload"));
  EXPECT_TRUE(existing.Semantics.sharesWith(before));
}

TEST(SemanticFieldMergeTest, LargeListsMergeInLinearTime) {
  // Tens of thousands of fields, as the Vorn node carries for a large contract: a quadratic
  // merge would take minutes here.
  constexpr size_t kCount = 50000;
  std::vector<SemanticField> existing;
  std::vector<SemanticField> incoming;
  existing.reserve(kCount);
  incoming.reserve(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    existing.push_back({"manifest.workloads[" + std::to_string(i) + "].name", "", {}, {}});
    incoming.push_back({"manifest.workloads[" + std::to_string(i) + "].name", "w", {}, {}});
    incoming.push_back({"reflex_program.rules[" + std::to_string(i) + "].id", "r", {}, {}});
  }
  auto merged = mergeProjectionSemanticFields(std::move(existing), incoming);
  ASSERT_EQ(merged.size(), 2 * kCount);
  EXPECT_EQ(merged[kCount - 1].Value, "w");
  EXPECT_EQ(merged[kCount].Key, "reflex_program.rules[0].id");
}

TEST(TransitionMembersTest, TriggersAndBoundsAreAddedOnce) {
  VornExecutionProjection p;
  appendProjectionTransitionIfMissing(p, makeTransition("transition:prepare-candidate", "a", "b"));
  appendProjectionTransitionIfMissing(p, makeTransition("transition:scoped-adaptation", "a", "a"));
  appendTransitionTriggerIfMissing(p, "transition:prepare-candidate", "reflex:b");
  appendTransitionTriggerIfMissing(p, "transition:prepare-candidate", "reflex:a");
  appendTransitionTriggerIfMissing(p, "transition:prepare-candidate", "reflex:b");
  appendTransitionTriggerIfMissing(p, "transition:scoped-adaptation", "reflex:b");
  appendTransitionTriggerIfMissing(p, " transition:scoped-adaptation", "reflex:c");  // exact transition ID
  appendTransitionTriggerIfMissing(p, "transition:missing", "reflex:c");
  appendTransitionTriggerIfMissing(p, "transition:scoped-adaptation", "  ");
  EXPECT_EQ(p.Transitions[0].Triggers, (std::vector<std::string>{"reflex:b", "reflex:a"}));
  EXPECT_EQ(p.Transitions[1].Triggers, (std::vector<std::string>{"reflex:b"}));

  TransitionBound bound{"bound:1", "reflex.safety.stop_on_oscillation", "adaptation", "first", {}, {}};
  appendTransitionBoundIfMissing(p, "transition:prepare-candidate", bound);
  bound.Summary = "second";
  appendTransitionBoundIfMissing(p, "transition:prepare-candidate", bound);
  bound.ID = " ";
  appendTransitionBoundIfMissing(p, "transition:prepare-candidate", bound);
  bound.ID = "bound:2";
  appendTransitionBoundIfMissing(p, "transition:missing", bound);
  ASSERT_EQ(p.Transitions[0].Bounds.size(), 1u);
  EXPECT_EQ(p.Transitions[0].Bounds[0].Summary, "first");
  EXPECT_TRUE(p.Transitions[1].Bounds.empty());

  EXPECT_FALSE(projectionHasAllTransitions(p, {}));
  EXPECT_TRUE(projectionHasAllTransitions(p, {"transition:prepare-candidate", " transition:scoped-adaptation "}));
  EXPECT_FALSE(projectionHasAllTransitions(p, {"transition:prepare-candidate", "transition:missing"}));
}

TEST(ElementOperationsTest, LookupsFollowListsEditedDirectly) {
  VornExecutionProjection p;
  appendProjectionNodeIfMissing(p, makeNode("a", "workload"));
  appendProjectionNodeIfMissing(p, makeNode("b", "workload"));
  appendProjectionTransitionIfMissing(p, makeTransition("t", "a", "b"));
  appendTransitionTriggerIfMissing(p, "t", "reflex:x");
  ASSERT_TRUE(projectionHasNode(p, "b"));

  // Lists shrunk, replaced or extended behind the operations' backs are still looked up right.
  p.Nodes.erase(p.Nodes.begin());
  EXPECT_FALSE(projectionHasNode(p, "a"));
  EXPECT_TRUE(projectionHasNode(p, "b"));
  p.Nodes.push_back(makeNode("c", "workload"));
  EXPECT_EQ(projectionNodeByID(p, "c"), &p.Nodes[1]);
  // Of two elements with one identifier the first is found.
  appendProjectionNode(p, makeNode("c", "policy"));
  EXPECT_EQ(projectionNodeByID(p, "c"), &p.Nodes[1]);
  p.Transitions[0] = makeTransition("u", "a", "b");
  EXPECT_FALSE(projectionHasTransition(p, "t"));
  appendTransitionTriggerIfMissing(p, "u", "reflex:x");
  EXPECT_EQ(p.Transitions[0].Triggers, std::vector<std::string>{"reflex:x"});
  p.Transitions[0].Triggers.clear();
  appendTransitionTriggerIfMissing(p, "u", "reflex:x");
  EXPECT_EQ(p.Transitions[0].Triggers, std::vector<std::string>{"reflex:x"});

  // A copy looks up in its own lists.
  VornExecutionProjection copy = p;
  copy.Nodes.clear();
  EXPECT_FALSE(projectionHasNode(copy, "b"));
  EXPECT_TRUE(projectionHasNode(p, "b"));
}

TEST(ElementOperationsTest, IdentifiersSharingHalfAHashAreToldApart) {
  // The index keeps half of each identifier's hash; two identifiers that agree on it must still
  // be told apart, and neither may pass for the other.
  std::unordered_map<uint32_t, std::string> seen;
  std::pair<std::string, std::string> pair;
  for (int i = 0; pair.first.empty(); ++i) {
    std::string id = "relationship:r" + std::to_string(i);
    auto [at, added] = seen.try_emplace(static_cast<uint32_t>(idHash(id)), id);
    if (!added) pair = {at->second, id};
  }
  const auto& [first, second] = pair;
  VornExecutionProjection p;
  appendProjectionRelationshipIfMissing(p, Relationship{first, "structural", "binds", "a", "b", "", {}});
  EXPECT_TRUE(projectionHasRelationship(p, first));
  EXPECT_FALSE(projectionHasRelationship(p, second));
  appendProjectionRelationshipIfMissing(p, Relationship{second, "structural", "binds", "a", "b", "", {}});
  appendProjectionRelationshipIfMissing(p, Relationship{second, "structural", "binds", "b", "a", "", {}});
  ASSERT_EQ(p.Relationships.size(), 2u);
  EXPECT_EQ(p.Relationships[1].ID, second);
  EXPECT_TRUE(projectionHasRelationship(p, first));
  EXPECT_TRUE(projectionHasRelationship(p, second));
  // An element edited behind the index is still seen when a lookup meets it.
  p.Relationships[0].ID = "relationship:renamed";
  EXPECT_FALSE(projectionHasRelationship(p, first));
  EXPECT_TRUE(projectionHasRelationship(p, "relationship:renamed"));
  EXPECT_TRUE(projectionHasRelationship(p, second));
}

TEST(ElementOperationsTest, ManyElementsAreIndexed) {
  // Adding tens of thousands of elements through the IfMissing operations stays fast.
  constexpr int kCount = 20000;
  VornExecutionProjection p;
  for (int i = 0; i < kCount; ++i) {
    std::string id = "workload:w" + std::to_string(i);
    appendProjectionNodeIfMissing(p, makeNode(id, "workload"));
    appendProjectionNodeIfMissing(p, makeNode(id, "workload", "", "again"));
    appendProjectionRelationshipIfMissing(p, Relationship{"relationship:" + id, "structural", "binds", id, id, "", {}});
  }
  appendProjectionTransitionIfMissing(p, makeTransition("t", "workload:w0", "workload:w1"));
  for (int i = 0; i < kCount; ++i) appendTransitionTriggerIfMissing(p, "t", "reflex:r" + std::to_string(i % 1000));
  EXPECT_EQ(p.Nodes.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(p.Relationships.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(p.Transitions[0].Triggers.size(), 1000u);
  EXPECT_EQ(p.Nodes[kCount - 1].Summary, "again");
}

}  // namespace
}  // namespace vorn::projection
