/*
 * Checks that canonical form means the same thing wherever the code decides it: the functions that
 * build a canonical list, the predicates that only test one, and the check fed fact by fact. Small
 * tables of padded, blank and repeated input are run first, then long lists sized to push the
 * predicates onto their different search paths. Bounds and whole propositions follow, the latter
 * exercising the trimming of the facets and the nested lists together. Several tests also compare
 * storage, because input that is canonical already must come back shared and not merely equal.
 */
#include "presentation/model/canonicalize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/proposition_test_support.h"

namespace vorn::presentation {
namespace {

using testing::fact;
using testing::field;

using Facts = std::vector<PresentationFact>;
using Strings = std::vector<std::string>;

TEST(CanonicalPresentationFactsTest, TrimsDropsEmptiesAndRepeats) {
  struct Case {
    const char* name;
    Facts input;
    Facts want;
  };
  // Repeats are judged after trimming. In the second row the values {"x", " x"} shrink to {"x"},
  // so both facts get the identity k, v, x and the later one goes. In the last row the joined
  // identities are "k\0a\0" and "k\0\0a": the zero byte after the value keeps a value apart from a
  // one-item list.
  const Case cases[] = {
      {"empty", {}, {}},
      {"values made canonical make repeats",
       {fact("k", "v", {"x"}), fact("k", "v", {"x", " x"})},
       {fact("k", "v", {"x"})}},
      {"blank key with a value is kept", {fact("  ", "v")}, {fact("", "v")}},
      {"keys differing in white space are repeats", {fact(" a.b", "1"), fact("a.b ", "1")}, {fact("a.b", "1")}},
      {"all-blank fact is left out", {fact(" ", " ", {" ", ""})}, {}},
      {"same key, different values kept",
       {fact("k", "", {"a", "b"}), fact("k", "", {"a", "c"})},
       {fact("k", "", {"a", "b"}), fact("k", "", {"a", "c"})}},
      {"value and values are told apart",
       {fact("k", "a"), fact("k", "", {"a"})},
       {fact("k", "a"), fact("k", "", {"a"})}},
  };
  for (const Case& c : cases) EXPECT_EQ(canonicalPresentationFacts(c.input), c.want) << c.name;
}

// A list that canonicalisation would leave as it is is handed back shared; any other is made
// canonical exactly as canonicalPresentationFacts makes it.
TEST(CanonicalPresentationFactsTest, SharedListsStayWhenCanonicalAlready) {
  // The first two facts share a key and a value and differ only in their list, so they form a run
  // of one key that has to be compared in full before the list counts as canonical.
  const PresentationFactList canonical = Facts{fact("a", "1"), fact("a", "1", {"x"}), fact("b", "", {"x", "y"})};
  EXPECT_TRUE(presentationFactsCanonical(canonical));
  // Equality would also hold for a rebuilt copy; sharesWith proves that the early return handed
  // back the same storage.
  EXPECT_TRUE(canonicalPresentationFactList(canonical).sharesWith(canonical));

  // The explicit length 3 in the last row is needed because a plain literal would end at its zero
  // byte and leave just "x". Both facts there join to "a\0\0x\0y", so the full canonicalisation
  // keeps one of them, and the predicate must refuse the list although the two facts differ.
  const Facts notCanonical[] = {
      {fact(" a", "1")},
      {fact("a", "1 ")},
      {fact("a", "", {"x", " "})},
      {fact("a", "", {"x", "x"})},
      {fact("a", "", {" x"})},
      {fact("", "", {})},
      {fact("a", "1"), fact("b", "2"), fact("a", "1")},
      // Joined by zero bytes, these two are one identity.
      {fact("a", "", {std::string("x\0y", 3)}), fact("a", "", {"x", "y"})},
  };
  for (const Facts& facts : notCanonical) {
    EXPECT_FALSE(presentationFactsCanonical(facts)) << facts.front().Key;
    const PresentationFactList list = facts;
    const PresentationFactList got = canonicalPresentationFactList(list);
    EXPECT_EQ(got, canonicalPresentationFacts(facts));
  }
  EXPECT_TRUE(presentationFactsCanonical({}));
}

// Long lists are told canonical by runs of one key when their keys are in byte order, by hashes
// otherwise; both must find a repeat wherever it stands, and the check made while a list is built
// must agree (or leave the answer to the full look).
TEST(CanonicalPresentationFactsTest, LongListsFindRepeatsWhereverTheyStand) {
  // Counting from 1000 keeps the numbers at four digits, so byte order matches counting order.
  // Starting from 0 would put "k.10" before "k.9" and the list would no longer ascend.
  auto ascending = [](size_t count) {
    Facts facts;
    for (size_t i = 0; i < count; ++i) facts.push_back(fact("k." + std::to_string(1000 + i), "v"));
    return facts;
  };
  // Twenty values exceed the limit of 16 for pairwise comparison, so presentationTextsDistinct
  // takes its set path. The repeat overwrites the last value, v19, with v3, far from its first
  // occurrence.
  auto manyValues = [](bool repeat) {
    Strings values;
    for (int i = 0; i < 20; ++i) values.push_back("v" + std::to_string(i));
    if (repeat) values.back() = "v3";
    return values;
  };
  struct Case {
    const char* name;
    Facts facts;
    bool canonical;
  };
  std::vector<Case> cases;
  cases.push_back({"ascending keys", ascending(300), true});
  {
    Facts facts = ascending(300);
    // The copy lands at index 150 and pushes the original to 151, so the two k.1150 facts are
    // neighbours and the run comparison finds them without hashing.
    facts.insert(facts.begin() + 150, facts[150]);
    cases.push_back({"a repeat beside its first", facts, false});
  }
  {
    Facts facts = ascending(300);
    // Equal keys are allowed as long as the facts differ, but they are not strictly ascending, so
    // the incremental check can give no answer for this list.
    facts.insert(facts.begin() + 150, fact(facts[150].Key.str(), "other"));
    cases.push_back({"one key, two values", facts, true});
  }
  {
    Facts facts = ascending(300);
    // After the swap k.1290 stands at index 10, ahead of k.1011, which ends the sorted scan and
    // sends the list to the hashes. The copy appended at index 300 can then be found only by its
    // hash.
    std::swap(facts[10], facts[290]);
    facts.push_back(facts[10]);
    cases.push_back({"keys out of order, a repeat far away", facts, false});
  }
  {
    Facts facts = ascending(300);
    std::swap(facts[10], facts[290]);
    cases.push_back({"keys out of order, no repeat", facts, true});
  }
  {
    Facts facts;
    // At index 16 the run is 16 facts long and the pairwise scan gives up, so forty facts of one
    // key are settled by the hashes.
    for (int i = 0; i < 40; ++i) facts.push_back(fact("same", "v" + std::to_string(i)));
    cases.push_back({"a long run of one key", facts, true});
    // The case above already holds its own copy of the list, so this append changes only the next
    // one. The repeat of v2 sits at index 40, beyond the part the pairwise scan reaches.
    facts.push_back(facts[2]);
    cases.push_back({"a long run of one key with a repeat", facts, false});
  }
  cases.push_back({"many distinct values", {fact("a", "", manyValues(false))}, true});
  cases.push_back({"many values, one repeated", {fact("a", "", manyValues(true))}, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(presentationFactsCanonical(c.facts), c.canonical);
    // This is the definition the predicates must match: a list is canonical exactly when
    // rebuilding it changes nothing.
    EXPECT_EQ(canonicalPresentationFacts(c.facts) == c.facts, c.canonical);
    std::vector<const PresentationFact*> order;
    for (const PresentationFact& f : c.facts) order.push_back(&f);
    EXPECT_EQ(presentationFactsCanonicalInOrder(order), c.canonical);

    PresentationFactsCanonicalCheck check;
    bool ascendingKeys = true;
    for (size_t i = 0; i < c.facts.size(); ++i) {
      check.add(c.facts[i]);
      // Mirrors the strict comparison in the incremental check: an equal key counts as out of
      // order, since only strictly ascending keys rule out a repeat.
      if (i > 0 && !(c.facts[i - 1].Key < c.facts[i].Key)) ascendingKeys = false;
    }
    if (ascendingKeys) {
      // With ascending keys an empty answer is a failure too. The single fact with a repeated
      // value comes through here and must give false, not none.
      EXPECT_EQ(check.canonical(), std::optional<bool>(c.canonical));
    } else {
      EXPECT_TRUE(!check.canonical().has_value() || *check.canonical() == c.canonical);
    }
  }

  // A fact that is not canonical by itself settles the check whatever the order of the keys.
  PresentationFactsCanonicalCheck check;
  check.add(fact("b", "1"));
  // The trailing space makes this fact fail by itself, while its key also descends from b to a.
  // canonical() looks at the per-fact flag before the key order, so the answer is false rather
  // than none.
  check.add(fact("a", "1 "));
  EXPECT_EQ(check.canonical(), std::optional<bool>(false));
}

TEST(CanonicalBoundSemanticsTest, KeepsTheFirstBoundOfEachIdentityWithItsOwnFields) {
  BoundSemantics first{
      " b1 ", " operations.control.adaptation_enabled ", " adaptation ", {field("z", "2"), field("a", "1")}};
  // Matches the first bound once that one is trimmed. Its different field must vanish with it,
  // neither replacing nor joining the first bound's fields.
  BoundSemantics repeat{"b1", "operations.control.adaptation_enabled", "adaptation", {field("other", "x")}};
  BoundSemantics blank{" ", "", " ", {}};
  BoundSemantics blankAgain{"", "", "", {field("q", "r")}};

  // Unlike blank facts, blank bounds are not skipped: both reduce to the same identity of two zero
  // bytes, so one stays and four inputs give two results.
  std::vector<BoundSemantics> got = canonicalBoundSemantics({first, repeat, blank, blankAgain});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ID, "b1");
  EXPECT_EQ(got[0].Bound, "operations.control.adaptation_enabled");
  EXPECT_EQ(got[0].SemanticTarget, "adaptation");
  ASSERT_EQ(got[0].Semantics.size(), 2u);
  EXPECT_EQ(got[0].Semantics[0].Key, "a");  // sorted copy
  EXPECT_EQ(got[0].Semantics[1].Key, "z");
  // A bound whose three texts are blank is kept once.
  EXPECT_EQ(got[1].ID, "");
  EXPECT_TRUE(got[1].Semantics.empty());
  // The input is not touched.
  EXPECT_EQ(first.Semantics[0].Key, "z");
}

TEST(CanonicalizePropositionTest, NothingStaysNothing) { EXPECT_FALSE(canonicalizeProposition(std::nullopt)); }

TEST(CanonicalizePropositionTest, TrimsTextsAndDeduplicatesLists) {
  Proposition p;
  p.Subject = " restart-on-gpu-fault ";
  p.Condition() = "\tgpu_healthy == false ";
  p.Duration() = " 30s";
  p.Action() = "restart ";
  p.Target() = " llm-engine";
  p.Continuity() = " disruptive ";
  p.Reason() = " recovered in place ";
  // Trimming gives a, a, blank, b, a; the blank and the later repeats go, and first-seen order
  // leaves a, b.
  p.Qualifiers() = {"a", " a", "  ", "b ", "a"};
  p.Preservation() = {" lineage", "lineage", "identity"};
  p.Parameters = {fact(" ActionParams.workload ", " llm-engine "), fact("ActionParams.workload", "llm-engine")};

  std::optional<Proposition> got = canonicalizeProposition(p);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->Subject, "restart-on-gpu-fault");
  EXPECT_EQ(got->Condition(), "gpu_healthy == false");
  EXPECT_EQ(got->Duration(), "30s");
  EXPECT_EQ(got->Action(), "restart");
  EXPECT_EQ(got->Target(), "llm-engine");
  EXPECT_EQ(got->Continuity(), "disruptive");
  EXPECT_EQ(got->Reason(), "recovered in place");
  EXPECT_EQ(got->Qualifiers(), (Strings{"a", "b"}));
  EXPECT_EQ(got->Preservation(), (Strings{"lineage", "identity"}));
  EXPECT_EQ(got->Parameters, (Facts{fact("ActionParams.workload", "llm-engine")}));

  // Canonical form is a fixed point, and a text already trimmed keeps its own bytes.
  std::optional<Proposition> again = canonicalizeProposition(got);
  EXPECT_EQ(again, got);
  // The argument is taken by value, so equal addresses show both that copying a proposition shares
  // its text and that trimming did not assign a new one.
  EXPECT_EQ(again->Subject.data(), got->Subject.data());
  EXPECT_EQ(again->Reason().data(), got->Reason().data());
}

TEST(CanonicalizePropositionTest, DropsAPropositionThatEndsEmptyButKeepsOneWithAFacet) {
  Proposition onlyBlanks;
  onlyBlanks.Subject = "  ";
  onlyBlanks.Qualifiers() = {" ", ""};
  onlyBlanks.Parameters = {fact(" ", "")};
  // Emptiness is judged after trimming, so blank texts and lists that shrink to nothing do not
  // keep a proposition alive.
  EXPECT_FALSE(canonicalizeProposition(onlyBlanks).has_value());

  Proposition withFacet = onlyBlanks;
  // A facet counts by being present, not by its content: its three texts trim to nothing, yet the
  // proposition survives with a default facet.
  withFacet.Control() = ControlFacet{" ", " ", " "};
  std::optional<Proposition> got = canonicalizeProposition(withFacet);
  ASSERT_TRUE(got.has_value());
  ASSERT_TRUE(got->Control().has_value());
  EXPECT_EQ(*got->Control(), ControlFacet{});
  EXPECT_TRUE(got->Qualifiers().empty());
  EXPECT_TRUE(got->Parameters.empty());
}

TEST(CanonicalizePropositionTest, CanonicalisesEveryFacetPresent) {
  Proposition p;
  p.AuthoredWill() = AuthoredWillFacet{" i ", " z ", " r ", " l ", " c "};
  p.Objective() = ObjectiveFacet{" 99.95% ", " 120ms ", " 40ms ", " 55% ", " 1.4 ", " $0.0008 ", " 90s ", " mbb "};
  p.Identity() = IdentityFacet{" s ", " n ", " t ", " l ", " e "};
  // Each field has its own padded letter, so a field left out of the trimming call keeps its
  // spaces and fails the comparison below.
  p.Metadata() = MetadataFacet{" a ", " b ", " c ", " d ", " e ", " f ", " g ", " h ", " i ", " j ", " k ", " l ", " m "};
  p.Operations() = OperationsFacet{" true ", " false ", " true ", " false ", " true ", " false ", " true ", " false "};
  p.Reflex() = ReflexFacet{" scoped ", " workload "};
  p.Observation() = ObservationFacet{" n ", " k ", " s ", " sc ", " d ", " m ", " e ", " dr "};
  TransitionFacet transition;
  transition.Kind = " prepare ";
  transition.FromCanonicalID = " lifecycle:current ";
  transition.ToCanonicalID = " generation:candidate ";
  transition.TriggerCanonicalIDs = {" reflex:a", "reflex:a ", "reflex:b", " "};
  transition.Bounds = {BoundSemantics{" b ", " x ", " adaptation ", {}}, BoundSemantics{"b", "x", "adaptation", {}}};
  p.Transition() = transition;
  ResourceFacet resource;
  resource.Kind = " vorn ";
  resource.Name = " gpu-fabric ";
  resource.Attributes = {fact(" a ", " 1 "), fact("a", "1")};
  RealizationFacet realization;
  realization.CPU = " 32 ";
  resource.Realization() = realization;
  NetworkPolicyFacet network;
  // Canonicalising this list would leave a single "x", so finding both padded entries later proves
  // it was not touched.
  network.IngressAllow = {" x ", " x "};
  resource.NetworkPolicy() = network;
  p.Resource() = resource;
  p.Control() = ControlFacet{" n ", " v ", " e "};

  std::optional<Proposition> got = canonicalizeProposition(p);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got->AuthoredWill(), (AuthoredWillFacet{"i", "z", "r", "l", "c"}));
  EXPECT_EQ(*got->Objective(), (ObjectiveFacet{"99.95%", "120ms", "40ms", "55%", "1.4", "$0.0008", "90s", "mbb"}));
  EXPECT_EQ(*got->Identity(), (IdentityFacet{"s", "n", "t", "l", "e"}));
  EXPECT_EQ(*got->Metadata(), (MetadataFacet{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}));
  EXPECT_EQ(*got->Operations(), (OperationsFacet{"true", "false", "true", "false", "true", "false", "true", "false"}));
  EXPECT_EQ(*got->Reflex(), (ReflexFacet{"scoped", "workload"}));
  EXPECT_EQ(*got->Observation(), (ObservationFacet{"n", "k", "s", "sc", "d", "m", "e", "dr"}));
  EXPECT_EQ(got->Transition()->Kind, "prepare");
  EXPECT_EQ(got->Transition()->FromCanonicalID, "lifecycle:current");
  EXPECT_EQ(got->Transition()->ToCanonicalID, "generation:candidate");
  EXPECT_EQ(got->Transition()->TriggerCanonicalIDs, (Strings{"reflex:a", "reflex:b"}));
  // Triggers canonical already stay shared with the list they came from.
  Proposition canonicalTriggers;
  // The triggers are deliberately not in sorted order: canonical strings need to be trimmed and
  // distinct, not sorted.
  canonicalTriggers.Transition() = TransitionFacet{"prepare", "a", "b", {"reflex:b", "reflex:a"}, {}};
  const base::SharedList<std::string> triggers = canonicalTriggers.Transition()->TriggerCanonicalIDs;
  std::optional<Proposition> kept = canonicalizeProposition(canonicalTriggers);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->Transition()->TriggerCanonicalIDs.sharesWith(triggers));
  // The checks return here to the first proposition, whose two bounds become one after trimming.
  ASSERT_EQ(got->Transition()->Bounds.size(), 1u);
  EXPECT_EQ(got->Transition()->Bounds[0].ID, "b");
  EXPECT_EQ(got->Resource()->Kind, "vorn");
  EXPECT_EQ(got->Resource()->Name, "gpu-fabric");
  EXPECT_EQ(got->Resource()->Attributes, (Facts{fact("a", "1")}));
  // Realization and network policy are left exactly as built.
  EXPECT_EQ(got->Resource()->Realization()->CPU, " 32 ");
  EXPECT_EQ(got->Resource()->NetworkPolicy()->IngressAllow, (Strings{" x ", " x "}));
  EXPECT_EQ(*got->Control(), (ControlFacet{"n", "v", "e"}));
}

}  // namespace
}  // namespace vorn::presentation
