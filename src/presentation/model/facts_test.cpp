/*
 * Pins down how the keys and values of semantic fields are cut into tokens, shown as text, turned
 * into facts and looked up. Small builders make fields and facts from plain strings; the earlier
 * tests run tables of inputs through the token and display functions, the later ones select from
 * lists of facts. Several tests measure one function against another: identity comparison against
 * the identity texts, grouped lookups against single ones, path and leaf matching against the
 * normalized forms. A change to a token function therefore moves the expected results of the last
 * test along with it, and only the literal tables hold its own output fixed.
 */
#include "presentation/model/facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "presentation/model/fact_keys.h"

namespace vorn::presentation {
namespace {

// Turns each string of the list into a shared text of its own. Nothing is trimmed or dropped, so
// blank keys and padded values reach the code under test as written.
SemanticField field(std::string key, std::string value, std::vector<std::string> values = {}) {
  SemanticField f;
  f.Key = std::move(key);
  f.Value = std::move(value);
  f.Values = std::vector<base::SharedText>(values.begin(), values.end());
  return f;
}

// Makes a fact directly, without the trimming presentationSemanticFact does, so a test can hold
// facts with padded or empty parts as well as the expected clean ones.
PresentationFact fact(std::string key, std::string value, std::vector<std::string> values = {}) {
  return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
}

// Reduces a selection to its keys in order, so one comparison checks which facts were kept, that
// their order held and that repeats went. Values are not compared.
std::vector<std::string> keysOf(const std::vector<PresentationFact>& facts) {
  std::vector<std::string> keys;
  for (const auto& f : facts) keys.emplace_back(f.Key);
  return keys;
}

// One input goes through four functions so that their differences show side by side: the compact
// token and the phrase work on the whole text, the leaf and the display key on its last segment.
TEST(FactTokens, CompactPhraseLeafAndDisplayKey) {
  struct Case {
    std::string input;
    std::string compact;
    std::string phrase;
    std::string leaf;
    std::string displayKey;
  };
  // The leaf is cut after the last "." and then after the last "]", but a cut that would leave
  // nothing is not made. "a.b[1]x" gives "b[1]x" and then "x", while "manifest.workloads[0]" stops
  // at "workloads[0]" and "ends." stays whole. Lower-casing also covers letters outside ASCII, as
  // "ÄBC_d" shows, and a tab inside the text survives compacting.
  const Case cases[] = {
      {"GPU_Util-Max", "gpuutilmax", "GPU Util Max", "GPU_Util-Max", "GPU Util Max"},
      {" gpu util max ", "gpuutilmax", "gpu util max", "gpu util max", "gpu util max"},
      {"gpu.util.max", "gpuutilmax", "gpu.util.max", "max", "max"},
      {"a\tb_c", "a\tbc", "a\tb c", "a\tb_c", "a\tb c"},
      {"ÄBC_d", "äbcd", "ÄBC d", "ÄBC_d", "ÄBC d"},
      {"_", "", "", "_", ""},
      {"a-b_c", "abc", "a b c", "a-b_c", "a b c"},
      {"a__b", "ab", "a  b", "a__b", "a  b"},
      {"manifest.workloads[0].name", "manifestworkloads[0]name", "manifest.workloads[0].name", "name", "name"},
      {"manifest.workloads[0]", "manifestworkloads[0]", "manifest.workloads[0]", "workloads[0]", "workloads[0]"},
      {"tags[0]", "tags[0]", "tags[0]", "tags[0]", "tags[0]"},
      {"a.b[1]x", "ab[1]x", "a.b[1]x", "x", "x"},
      {"ends.", "ends", "ends.", "ends.", "ends."},
      {"   ", "", "", "", ""},
  };
  // The input is streamed into each expectation, and EXPECT lets the loop go on, so one run
  // reports every row that fails and names it.
  for (const Case& c : cases) {
    EXPECT_EQ(semanticCompactToken(c.input), c.compact) << c.input;
    EXPECT_EQ(semanticPhraseToken(c.input), c.phrase) << c.input;
    EXPECT_EQ(semanticFieldLeaf(c.input), c.leaf) << c.input;
    EXPECT_EQ(semanticFieldDisplayKey(c.input), c.displayKey) << c.input;
  }
}

// The path and the leaf of one key are not interchangeable: "manifest.workloads[0]" has the path
// "manifest.workloads.0" but the leaf "workloads[0]", so the last segment of the path is not
// always the leaf.
TEST(FactTokens, NormalizedPathAndFactLeaf) {
  struct Case {
    std::string key;
    std::string path;
    std::string leaf;
  };
  // An index becomes a path segment of its own, and a blank one vanishes: "a[ \t]" has the path
  // "a". Its leaf loses only the space and keeps the tab between the brackets, because the leaf is
  // a compact token of uncut text.
  const Case cases[] = {
      {"manifest.gpu.claims[10].acceptable_profiles", "manifest.gpu.claims.10.acceptableprofiles", "acceptableprofiles"},
      {"reflex_program.rules[0].when.kind", "reflexprogram.rules.0.when.kind", "kind"},
      {"manifest.identity.labels.execution_scope", "manifest.identity.labels.executionscope", "executionscope"},
      {"manifest.workloads[0]", "manifest.workloads.0", "workloads[0]"},
      {"a..b", "a.b", "b"},
      {"  Manifest.Network.CIDR_Policy.Ingress-Allow  ", "manifest.network.cidrpolicy.ingressallow", "ingressallow"},
      {" \t ", "", ""},
      // Segments are trimmed in place; one left blank goes with the dot that opened it.
      {"a.\tb\t.c", "a.b.c", "c"},
      {"a.\t.b", "a.b", "b"},
      {".\ta", "a", "a"},
      {"a[ \t]", "a", "a[\t]"},
      // Every white-space byte is trimmed from a segment and from the leaf; the control bytes
      // beside them are not.
      {"a.\nb.\nc", "a.b.c", "c"},
      {"a.\vb.\vc", "a.b.c", "c"},
      {"a.\fb.\fc", "a.b.c", "c"},
      {"a.\rb.\rc", "a.b.c", "c"},
      {"a.\x08b.\x0ec", "a.\x08b.\x0ec", "\x0ec"},
      {"Ärger.Übel", "ärger.übel", "übel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(semanticNormalizedPath(c.key), c.path) << c.key;
    EXPECT_EQ(presentationFactLeaf(c.key), c.leaf) << c.key;
  }
}

// A line needs both a display key and some text. The key "a._" has the leaf "_", which turns into
// a space and is trimmed away, so its value "v" gives no line.
TEST(FactDisplay, FieldLinesAndBoundLines) {
  EXPECT_EQ(semanticFieldLine(field("a.max_lag", " 5s ")), "max lag: 5s");
  EXPECT_EQ(semanticFieldLine(field("a.zones", "", {" x ", " ", "y"})), "zones: x, y");
  EXPECT_EQ(semanticFieldLine(field("a._", "v")), "");

  // One blank list item is enough to make a field visible, since visibility counts the items
  // without reading them. The line is still empty, so callers cannot take a visible field to mean
  // a non-empty line.
  SemanticField blankValues = field("a.b", " ", {" "});
  EXPECT_EQ(semanticVisibleFields({blankValues, field(" ", "v"), field("a.c", " ")}).size(), 1u);
  EXPECT_EQ(semanticFieldLine(blankValues), "");

  // The visible field suppresses the bound text even though it yields no line itself, so the
  // result is empty rather than "adaptation". The bound text stands in only when no field is
  // visible, as in the next case.
  BoundSemantics onlyBlank{"id", "adaptation", "t", {blankValues}};
  EXPECT_TRUE(semanticBoundLines(onlyBlank).empty());
  BoundSemantics noFields{"id", "  adaptation  ", "t", {}};
  EXPECT_EQ(semanticBoundLines(noFields), std::vector<std::string>{"adaptation"});
  BoundSemantics blankBound{"id", "  ", "t", {}};
  EXPECT_TRUE(semanticBoundLines(blankBound).empty());
  BoundSemantics withFields{"id", "adaptation", "t", {field("b.max_ratio", "2"), field("b.modes", "", {"a", "b"})}};
  EXPECT_EQ(semanticBoundLines(withFields), (std::vector<std::string>{"max ratio: 2", "modes: a, b"}));
}

// A non-blank value hides the list completely: "v" with the item "x" gives "v", not "v, x". The
// list is joined only when the value is blank, and its blank items are skipped.
TEST(FactDisplay, FactValueAdaptationNamesAndValues) {
  EXPECT_EQ(presentationFactValue(fact("k", " v ", {"x"})), "v");
  EXPECT_EQ(presentationFactValue(fact("k", " ", {"x", " ", "y"})), "x, y");
  EXPECT_EQ(presentationFactValue(fact("k", "", {})), "");

  struct Case {
    std::string input;
    std::string name;
  };
  // Only underscores become spaces here, so "a.b-c" keeps its hyphen, unlike in
  // semanticFieldDisplayKey. The result is not trimmed again, which is why "_x" keeps a leading
  // space, and a key that ends in a dot is taken whole instead of giving an empty name.
  const Case names[] = {
      {"vorn_lifecycle.reflexes.r.ActionParams.target_profile", "target profile"},
      {"ends_with.", "ends with."},
      {"_x", " x"},
      {"a.b-c", "b-c"},
      {"a.b[0]", "b[0]"},
      {"  ", ""},
  };
  for (const Case& c : names) EXPECT_EQ(adaptationParameterName(c.input), c.name) << c.input;

  // The known words are matched whole and by exact case after trimming. "Make_Before_Break" and
  // "make_before_break_now" therefore keep their underscores, and the latter only loses its outer
  // spaces. The name member holds the expected display value in this table.
  const Case values[] = {
      {" make_before_break ", "make before break"},
      {"snapshot_and_restore", "snapshot and restore"},
      {"currentexecution", "current execution"},
      {"Make_Before_Break", "Make_Before_Break"},
      {" make_before_break_now ", "make_before_break_now"},
  };
  for (const Case& c : values) EXPECT_EQ(adaptationDisplayValue(c.input), c.name) << c.input;
}

TEST(FactDisplay, CanonicalStrings) {
  // Repeats are judged after trimming, so " a" counts as a repeat of "a".
  EXPECT_EQ(canonicalPresentationStrings({"a", " a", " ", "b ", "a"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(canonicalPresentationStrings({" ", ""}).empty());
  EXPECT_TRUE(canonicalPresentationStrings({}).empty());
  // Texts canonical already are told so without making them again.
  const struct {
    std::vector<std::string> texts;
    bool canonical;
  } cases[] = {
      {{}, true},          {{"a"}, true},           {{"b", "a", "c"}, true}, {{"a", " b"}, false},
      {{"a", "b\t"}, false}, {{"a", ""}, false},     {{"c", "a", "b", "a"}, false}, {{"a", "b", "b"}, false},
  };
  // The second expectation ties the check to the function it predicts: it must be true exactly
  // when canonicalPresentationStrings returns the same list. {"b", "a", "c"} counts as canonical,
  // so order plays no part.
  for (const auto& c : cases) {
    EXPECT_EQ(presentationStringsCanonical(c.texts), c.canonical) << ::testing::PrintToString(c.texts);
    EXPECT_EQ(canonicalPresentationStrings(c.texts) == c.texts, c.canonical) << ::testing::PrintToString(c.texts);
  }
  // A long list: blanks dropped, each text kept once where first seen, trimmed.
  EXPECT_EQ(canonicalPresentationStrings({"t9", " t1", "t3 ", "", "t1", "t10", " ", "t3", "t2", "t9 ", "t0", "t1 "}),
            (std::vector<std::string>{"t9", "t1", "t3", "t10", "t2", "t0"}));
  // Both repeats stand at the end, "a" after " a " and "b " after the opening "b", with all nine
  // distinct texts already seen. A repeat has to be found however far back its first copy lies and
  // whichever of the two needed trimming.
  EXPECT_EQ(canonicalPresentationTexts({"b", " a ", "c", "d", "e", "f", "g", "h", "i", "a", "b "}),
            (std::vector<base::SharedText>{"b", "a", "c", "d", "e", "f", "g", "h", "i"}));
}

// Facts are told apart by their identity texts, compared without making them: the order is
// that of the texts, so facts whose parts differ but whose texts are the same are equal.
TEST(FactSelection, IdentitiesCompareAsTheirTexts) {
  // The length is given because a string made from the bare literal would stop at the zero byte
  // and be empty.
  const std::string zero("\0", 1);
  // The first part is passed separately from the fact and need not be its key, as the row with a
  // zero byte in it shows. Some rows place the same letters in different parts, {"x", "y"} against
  // one item with a zero byte between them, to test the boundaries between parts. The last two
  // rows test byte order: std::string compares bytes as unsigned, so 0xC3 sorts after "z", and a
  // comparison of signed chars would turn that round.
  const struct {
    std::string first;
    PresentationFact fact;
  } facts[] = {
      {"a", fact("a", "v")},
      {"a", fact(" a ", " v ")},
      {"a", fact("a", "v", {"x"})},
      {"a", fact("a", "v", {"x", "y"})},
      {"a", fact("a", "v", {"x" + zero + "y"})},
      {"a", fact("a", "v", {""})},
      {"a", fact("a", "", {"v"})},
      {"a" + zero + "v", fact("a", "", {})},
      {"a", fact("a", "w")},
      {"ab", fact("ab", "")},
      {"", fact("", "")},
      {"b", fact("b", "\xc3\xa9")},
      {"b", fact("b", "z")},
  };
  // Only the sign of either comparison has a meaning, so both are brought to -1, 0 or 1 before
  // they are compared.
  auto sign = [](int order) { return (order > 0) - (order < 0); };
  // Each row meets each row in both orders, itself included, so the comparison must also give 0
  // for equal facts and change sign when its sides are swapped.
  for (const auto& a : facts) {
    for (const auto& b : facts) {
      const std::string left = factIdentity(a.first, a.fact);
      const std::string right = factIdentity(b.first, b.fact);
      EXPECT_EQ(sign(compareFactIdentity(a.first, a.fact, b.first, b.fact)), sign(left.compare(right)))
          << a.first << " " << a.fact.Value.view() << " / " << b.first << " " << b.fact.Value.view();
    }
  }
}

// Five fields give three facts. "a.blank" is left out although its list has an item, because a
// fact needs something left after trimming; semanticVisibleFields would keep such a field.
TEST(FactSelection, SemanticFactsAndIdentity) {
  std::vector<PresentationFact> facts = presentationSemanticFacts(
      {field(" a.name ", " n "), field(" ", "x"), field("a.blank", " ", {" "}), field("a.list", "", {" x ", " "}),
       field("a.display_name", "d")});
  // ASSERT stops the test here when the count is wrong, since the lines below index the list.
  ASSERT_EQ(facts.size(), 3u);
  EXPECT_EQ(facts[0], fact("a.name", "n"));
  EXPECT_EQ(facts[1], fact("a.list", "", {"x"}));
  // The whole compact leaf must be "name": "a.name" goes, while "a.display_name" compacts to
  // "displayname" and stays.
  EXPECT_EQ(keysOf(presentationFactsWithoutIdentity(facts)), (std::vector<std::string>{"a.list", "a.display_name"}));
}

TEST(FactSelection, SemanticFactSharesTheTextsTrimmingLeaves) {
  // The fact holds the field's own bytes where trimming changes nothing, and new ones where it does.
  const SemanticField kept = field("a.key", "value", {"x", " y ", "", "z"});
  const std::optional<PresentationFact> got = presentationSemanticFact(kept);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, fact("a.key", "value", {"x", "y", "z"}));
  // Equal data pointers prove that the bytes are shared, which comparing the texts would not show,
  // as a copy is equal too.
  EXPECT_EQ(got->Key.data(), kept.Key.data());
  EXPECT_EQ(got->Value.data(), kept.Value.data());
  EXPECT_EQ(got->Values[0].data(), kept.Values[0].data());
  EXPECT_NE(got->Values[1].data(), kept.Values[1].data());
  // Positions shift once a blank item is dropped: "z" was item 3 of the field and is item 2 of the
  // fact, still with the field's own bytes.
  EXPECT_EQ(got->Values[2].data(), kept.Values[3].data());
  // One trimmed or dropped item is enough to need a new list, even though its untouched items go
  // on sharing their texts.
  EXPECT_FALSE(got->Values.sharesWith(kept.Values));

  // A list with nothing to trim or drop is the field's own.
  const SemanticField clean = field("a.list", "", {"x", "y"});
  const std::optional<PresentationFact> shared = presentationSemanticFact(clean);
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(*shared, fact("a.list", "", {"x", "y"}));
  // Here the list itself is shared, not just the texts in it.
  EXPECT_TRUE(shared->Values.sharesWith(clean.Values));

  const SemanticField trimmed = field(" a.key", "value ");
  const std::optional<PresentationFact> made = presentationSemanticFact(trimmed);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, fact("a.key", "value"));
  EXPECT_NE(made->Key.data(), trimmed.Key.data());
  EXPECT_NE(made->Value.data(), trimmed.Value.data());
}

// The three selections differ in how they match and in what they call a repeat, so they run over
// one list. It holds the same owner fact twice, and two service facts with equal values under
// different paths.
TEST(FactSelection, ByPathByLeafAndByContainedWord) {
  std::vector<PresentationFact> facts = {
      fact("manifest.metadata.owner", "team"),
      fact("manifest.nic_profile.name", "nic0"),
      fact("manifest.policies[0].kind", "gpu"),
      fact("manifest.identity.service", "svc"),
      fact("manifest.metadata.service", "svc"),
      fact("manifest.metadata.environment", "prod"),
      fact("manifest.metadata.owner", "team"),
  };
  EXPECT_EQ(keysOf(selectPresentationFactsByPath(facts, {"metadata"})),
            (std::vector<std::string>{"manifest.metadata.owner", "manifest.metadata.service",
                                      "manifest.metadata.environment"}));
  // A word must equal a whole compacted segment: "nic" is only the start of "nicprofile", and
  // "policy" is not "policies". Blank words and an empty list select nothing.
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {"nic"}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {"policy"}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {" ", ""}).empty());
  EXPECT_TRUE(selectPresentationFactsByPath(facts, {}).empty());
  // A ":" ends a segment just as a dot does, so "c" stands alone here.
  EXPECT_TRUE(presentationFactPathHasRoot("a[0]/b:c", {"c"}));
  EXPECT_TRUE(presentationFactPathHasRoot("Manifest.Meta-Data.owner", {"metadata"}));
  // The segment is trimmed, freed of its underscore and lower-cased beyond ASCII before it is
  // compared. The two tab cases below show that a tab is trimmed at the end of a segment but keeps
  // "tab\tz" from matching when it lies inside.
  EXPECT_TRUE(presentationFactPathHasRoot("x.\tÖl_Feld .y", {"ölfeld"}));
  EXPECT_TRUE(presentationFactPathHasRoot("x.tab\t.y", {"tab"}));
  EXPECT_FALSE(presentationFactPathHasRoot("x.tab\tz.y", {"tab"}));
  // A segment with no text never matches, not even an empty word.
  EXPECT_FALSE(presentationFactPathHasRoot("x..y", {""}));
  // A plain segment's compact form is compared in place: a word must match it whole.
  EXPECT_TRUE(presentationFactPathHasRoot("a.Net_Work-Policy .b", {"gpu", "networkpolicy"}));
  EXPECT_FALSE(presentationFactPathHasRoot("a.metadata.b", {"meta"}));
  EXPECT_FALSE(presentationFactPathHasRoot("a.meta.b", {"metadata"}));
  // The middle segment compacts to nothing; the search must pass over it and still reach "b".
  EXPECT_TRUE(presentationFactPathHasRoot("a.__- .b", {"zz", "b"}));

  // The names are compacted as well, so "Service" finds "service". Both service facts stay, since
  // their keys differ.
  EXPECT_EQ(keysOf(selectPresentationFactsByExactLeaf(facts, {"Service", "kind"})),
            (std::vector<std::string>{"manifest.policies[0].kind", "manifest.identity.service",
                                      "manifest.metadata.service"}));
  // By contained word, repeats are judged by leaf: the second service with the same value goes.
  EXPECT_EQ(keysOf(selectPresentationFacts(facts, {"service"})),
            (std::vector<std::string>{"manifest.identity.service"}));
  EXPECT_EQ(keysOf(selectPresentationFacts({fact("a.environment", "p"), fact("a.envoy", "e"), fact("a.x", "1")}, {"env"})),
            (std::vector<std::string>{"a.environment", "a.envoy"}));
  // An empty name is contained in every leaf, so only repeats are dropped: seven facts lose the
  // second owner and the second service, which leaves five.
  EXPECT_EQ(selectPresentationFacts(facts, {""}).size(), 5u);
}

TEST(FactSelection, ValueLookups) {
  std::vector<PresentationFact> facts = {
      fact("r.type", "scoped"),
      fact("r.intent.type", "movement"),
      fact("manifest.lineage_label", "wrong"),
      fact("manifest.lineage", "gen-1"),
      fact("a.empty", ""),
      fact("a.zones", "", {"x", "y"}),
      fact("a.both", "v", {"w", " "}),
  };
  // The dotted candidate is tried first although it is listed second, and it matches the end of
  // "r.intent.type". In plain list order the answer would be "scoped".
  EXPECT_EQ(firstPresentationValueExact(facts, {"type", "intent.type"}), "movement");
  EXPECT_EQ(firstPresentationValueExact(facts, {"manifest.lineage"}), "gen-1");
  EXPECT_EQ(firstPresentationValueExact(facts, {"lineage"}), "gen-1");
  EXPECT_EQ(firstPresentationValueExact(facts, {"zones"}), "x, y");
  // A fact with nothing to show does not answer, so the lookup runs on and ends empty.
  EXPECT_EQ(firstPresentationValueExact(facts, {"empty", "nothing.here"}), "");
  // Here containment is enough: "lineage" lies within "lineagelabel", and that fact comes first.
  // The exact lookups above skip it and give "gen-1".
  EXPECT_EQ(firstPresentationValue(facts, {"lineage"}), "wrong");
  // "empty" finds its fact but gets no value from it, so the next candidate is tried and "zone" is
  // found within "zones".
  EXPECT_EQ(firstPresentationValue(facts, {"empty", "zone"}), "x, y");
  // A candidate not written compact is compacted before it is looked for; a blank one holds in every leaf.
  EXPECT_EQ(firstPresentationValue(facts, {"Lineage_Label"}), "wrong");
  EXPECT_EQ(firstPresentationValue(facts, {"zo.ne"}), "x, y");
  EXPECT_EQ(firstPresentationValue(facts, {" "}), "scoped");
  EXPECT_EQ(presentationValuesExact(facts, "a.both"), (std::vector<std::string>{"v", "w"}));
  EXPECT_TRUE(presentationValuesExact(facts, "a.empty").empty());
  EXPECT_TRUE(presentationValuesExact(facts, "a.none").empty());
  // The value of a fact comes before its items: "a", "b" and then "b", "c", "a" leave "a", "b",
  // "c".
  EXPECT_EQ(allPresentationValuesExact({fact("q.and", "", {"a", "b"}), fact("p.qualifier", "b", {"c", "a"})},
                                       {"and", "qualifier"}),
            (std::vector<std::string>{"a", "b", "c"}));
  // A dotted candidate also counts through its leaf here: "z.y" does not end in "x.y" but has the
  // leaf "y", so its value "2" is included.
  EXPECT_EQ(allPresentationValuesExact({fact("x.y", "1"), fact("z.y", "2"), fact("w.x.y", "3")}, {"x.y"}),
            (std::vector<std::string>{"1", "2", "3"}));
}

// Lookups answered together in one pass answer as each does alone: paths before leaves, the
// first fact that answers, every value named once in order.
TEST(FactSelection, LookupsAnsweredTogetherAnswerAsAlone) {
  const std::vector<PresentationFact> facts = {
      fact("rule.type", "movement"),     fact("rule.intent.Type", ""),        fact("x.intent.type", "scoped"),
      fact("rule.scope", " zone "),      fact("rule.and", "", {"a", "b"}),    fact("rule.qualifier", "b", {"c"}),
      fact("rule.when", "d0"),           fact("rule.condition_", "cpu > 1"),  fact("y.and", "a"),
      fact("rule.target[0]", "w1"),      fact("rule.Target", "w2"),           fact("and", "z"),
  };
  const ExactCandidates type{"intent.type", "intenttype", "type"};
  const ExactCandidates scope{"intent.scope", "scope"};
  const ExactCandidates condition{"condition", "when"};
  const ExactCandidates target{"intent.target", "target"};
  const ExactCandidates missing{"no.such", "nothing"};
  const ExactCandidates qualifiers{"and", "qualifier"};
  const ExactCandidates whens{"when", "rule.when"};
  // The first list holds the single-value lookups and the second the every-value ones. Each is
  // numbered from 0 on its own, so index 0 means `type` in one and `qualifiers` in the other.
  const ExactLookups lookups{{&type, &scope, &condition, &target, &missing}, {&qualifiers, &whens}};
  const PresentationFactLeaves leaves(facts);
  const ExactAnswers answers = leaves.answerEach(lookups);
  // Must keep the order of the first list above, because one index is used for both.
  const ExactCandidates* firsts[] = {&type, &scope, &condition, &target, &missing};
  for (size_t k = 0; k < std::size(firsts); ++k) {
    EXPECT_EQ(leaves.firstValueExact(lookups, answers, k), leaves.firstValueExact(*firsts[k])) << k;
    EXPECT_EQ(leaves.firstSharedValueExact(lookups, answers, k), leaves.firstSharedValueExact(*firsts[k])) << k;
  }
  // "rule.intent.Type" matches the path first but is empty, so "x.intent.type" answers. "movement"
  // is found only by leaf and would come after it.
  EXPECT_EQ(leaves.firstValueExact(lookups, answers, 0), "scoped");
  // The order of the candidates outranks that of the facts: "rule.when" stands earlier in the
  // list, but "condition" is named first and "condition_" compacts to it.
  EXPECT_EQ(leaves.firstValueExact(lookups, answers, 2), "cpu > 1");
  EXPECT_EQ(leaves.allValuesExact(answers, 0), leaves.allValuesExact(qualifiers));
  // The order is that of the facts, not of the candidates: "c" from "rule.qualifier" precedes "z"
  // from the later key "and", although "and" is the first candidate.
  EXPECT_EQ(leaves.allValuesExact(answers, 0), (std::vector<std::string>{"a", "b", "c", "z"}));
  EXPECT_EQ(leaves.allValuesExact(answers, 1), leaves.allValuesExact(whens));
}

// The lookups match keys by path and leaf without building every normalised form; they must
// agree with the normalised forms on every shape of key.
TEST(FactSelection, PathAndLeafMatchingAgreeWithNormalForms) {
  const std::string keys[] = {
      "manifest.zone",      "x.manifest.zone",       ".manifest.zone.",      "a..manifest...zone",
      "xmanifest.zone",     "Manifest.ZONE",         "manifest.zone_",       "manifest.z-o n_e",
      "list[0].zone",       "list[0]zone",           "list.0.zone",          "\tmanifest.zone ",
      "manifest.\tzone",    "manifest.zöne",         "MANIFEST.ZÖNE",        "a.b[1]x",
      "zone",               "zone.",                 "manifest.zone.extra",  "manifest . zone",
      "manifest.zone._",    "manifest.zone[0]",      "zone-",                "a.zone]",
      "a.ZONE_ ",           "a.zo.ne",               "a.name",               "a.Na_Me",
      "a.name[0]",          "name",                  "a.náme",               "a.name\u00a0",
      "a.NAMÉ",             "a.zone_É",
  };
  const std::string candidates[] = {"manifest.zone", "list.0.zone", "zone",  "manifest.zöne", "b.1x",
                                    "x",             "zöne",        "name",  "náme",          "zone[0]",
                                    "namé"};
  for (const std::string& key : keys) {
    std::vector<PresentationFact> facts = {fact(key, "v")};
    std::string normalized = semanticNormalizedPath(key);
    for (const std::string& candidate : candidates) {
      std::string path = semanticNormalizedPath(candidate);
      bool want;
      // The reference rule for a candidate whose path has a dot: the key's path equals it or ends
      // in it right after a dot. For "manifest.zone", 13 long, "x.manifest.zone" has a dot at 15 -
      // 13 - 1 = 1 and matches, while "xmanifest.zone" has "x" at 0 and does not. The size test
      // comes first so that this subtraction cannot wrap. The candidate "zone[0]" is handled here
      // too, since its path is "zone.0".
      if (path.find('.') != std::string::npos) {
        want = normalized == path || (normalized.size() > path.size() &&
                                      normalized.compare(normalized.size() - path.size(), path.size(), path) == 0 &&
                                      normalized[normalized.size() - path.size() - 1] == '.');
        EXPECT_EQ(presentationValuesExact(facts, candidate).size(), want ? 1u : 0u) << key << " / " << candidate;
      } else {
        want = presentationFactLeaf(key) == presentationFactLeaf(candidate);
      }
      EXPECT_EQ(firstPresentationValueExact(facts, {candidate}), want ? "v" : "") << key << " / " << candidate;
      // Every value of a fact named whole by the candidate's path or by its leaf.
      const bool named = normalized == path || presentationFactLeaf(key) == presentationFactLeaf(candidate);
      // This rule differs from the one above: the key "zone" is named by the candidate
      // "manifest.zone" because their leaves agree, yet it gives no first value for it, as its
      // path does not end in the candidate's.
      EXPECT_EQ(allPresentationValuesExact(facts, {candidate}).size(), named ? 1u : 0u) << key << " / " << candidate;
      // The same lookups with the leaves read once and the candidate prepared once.
      const PresentationFactLeaves leaves(facts);
      const ExactCandidates prepared{candidate};
      EXPECT_EQ(leaves.firstValueExact(prepared), want ? "v" : "") << key << " / " << candidate;
      EXPECT_EQ(leaves.allValuesExact(prepared).size(), named ? 1u : 0u) << key << " / " << candidate;
      // And answered together with other lookups in one pass.
      const ExactCandidates other{"other.path", "other"};
      // The unrelated lookup matches none of the keys and takes index 0, so the prepared one has
      // to be read at index 1. Answers stored under the wrong lookup would show up as a missing
      // value.
      const ExactLookups together{{&other, &prepared}, {&other, &prepared}};
      const ExactAnswers answers = leaves.answerEach(together);
      EXPECT_EQ(leaves.firstValueExact(together, answers, 1), want ? "v" : "") << key << " / " << candidate;
      EXPECT_EQ(leaves.allValuesExact(answers, 1).size(), named ? 1u : 0u) << key << " / " << candidate;
    }
    // The identity check must agree with the leaf on every key: "a.Na_Me" compacts to "name" and
    // counts, while "a.name[0]" keeps its index and does not.
    EXPECT_EQ(presentationFactKeyIsIdentity(key), presentationFactLeaf(key) == "name") << key;
  }
}

}  // namespace
}  // namespace vorn::presentation
