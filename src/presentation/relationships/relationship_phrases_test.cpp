/*
 * Checks the writers that turn relationships into wrapped, indented text, comparing exact strings
 * so that a moved break, space or separator fails. The small steps come first: wrapping words and
 * value lists, trimming values, resolving an endpoint to its label and a kind to its phrase. The
 * group tests then show these steps in one result, with references and an endpoint index that
 * SectionInput takes from a small model. The writers append to a string the caller owns, so the
 * tests start from an empty one. Widths count characters, not bytes, because arrows, bars and dots
 * take several bytes each.
 */
#include "presentation/relationships/relationship_phrases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "presentation/model/model.h"
#include "presentation/relationships/relationships_test_support.h"

namespace vorn::presentation {
namespace {

using reltest::lines;
using reltest::modelOf;
using reltest::node;
using reltest::rel;

// The width covers prefix and words together. With width 10 and a prefix of 2, eight characters
// are left: "aaaa bbbb" needs 9 and breaks, while "bbbb ccc" needs exactly 8 and stays on one
// line.
TEST(WriteRelationshipWrapped, WrapsByCharactersAfterThePrefix) {
  struct Case {
    const char* name;
    std::string prefix;
    std::string text;
    size_t width;
    std::string want;
  };
  const std::string wide(85, 'x');
  // The wide prefix case shows the lower bound on room: 85 characters of prefix would leave 3 of
  // 88, so the limit becomes 85 + 8 = 93. "aaaa bbbb" needs 9 and still breaks, and the second
  // line is indented by 85 spaces instead of repeating the prefix. The glyph case is 10 characters
  // but more than 10 bytes, so counting bytes would break it.
  const Case cases[] = {
      {"fits on one line", "  ", "aaa bbb", 10, "  aaa bbb\n"},
      {"exactly the limit fits", "  ", "aaaa bbbb ccc", 10, "  aaaa\n  bbbb ccc\n"},
      {"a long word stays beside the prefix", "  ", "abcdefghijklmnop q", 10, "  abcdefghijklmnop\n  q\n"},
      {"white space runs collapse", "  ", " a \t\n  b  ", 88, "  a b\n"},
      {"a wide prefix enlarges the limit to prefix plus 8", wide, "aaaa bbbb", 88,
       wide + "aaaa\n" + std::string(85, ' ') + "bbbb\n"},
      {"glyphs count one character each", "│ ", "abc· d·f", 10, "│ abc· d·f\n"},
      {"blank text writes nothing", "  ", " \n\t ", 88, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    writeRelationshipWrapped(text, c.prefix, c.text, c.width);
    EXPECT_EQ(text, c.want);
  }
}

TEST(WriteRelationshipWrapped, NoLinePassesTheWidthUnlessItHoldsOneWord) {
  std::string words;
  // Word lengths run from 1 to 13 in a mixed order, since 7 and 13 share no factor, so lines end
  // at many different distances from the limit.
  for (int i = 0; i < 60; ++i) words.append(std::string(1 + (i * 7) % 13, 'w')).append(" ");
  // At 95 characters this word cannot fit in 88 even on its own line, which gives the single-word
  // exception something to act on.
  words.append(std::string(95, 'L'));
  std::string text;
  writeRelationshipWrapped(text, "  ", words, 88);
  ASSERT_TRUE(base::endsWith(text, "\n"));
  // Dropping the final newline keeps an empty last piece out of the split, as it would fail the
  // indent check. The named string also gives the views in the loop storage that outlives it.
  const std::string body = text.substr(0, text.size() - 1);
  for (std::string_view line : base::split(body, "\n")) {
    EXPECT_TRUE(base::startsWith(line, "  ")) << line;
    EXPECT_FALSE(base::endsWith(line, " ")) << line;
    // An overlong line is accepted only when it holds a single word, because words are not cut. A
    // second word on such a line would mean a missed break.
    if (base::runeCount(line) > 88) {
      EXPECT_EQ(base::fields(line).size(), 1u) << line;
    }
  }
}

TEST(WriteRelationshipNarrativeHeading, ConnectorHeadingAndWrappedDescription) {
  std::string text;
  writeRelationshipNarrativeHeading(
      text, " PROTECTION + REALIZATION BOUNDS ",
      "Execution may change realization, but realization remains shaped by authored binding, protection, sharing, "
      "isolation, dependency, locality, and continuity relationships.");
  // The heading loses its outer spaces and the description is indented by two. The first
  // description line is 87 wide, so "protection," has to start the next one.
  EXPECT_EQ(text, lines({"", "        ↓", "", "PROTECTION + REALIZATION BOUNDS",
                         "  Execution may change realization, but realization remains shaped by authored binding,",
                         "  protection, sharing, isolation, dependency, locality, and continuity relationships."}));

  // A blank description ends the output right after the heading line, with no indented empty line.
  std::string bare;
  writeRelationshipNarrativeHeading(bare, "HEADING", "  ");
  EXPECT_EQ(bare, "\n        ↓\n\nHEADING\n");
}

// Unlike word wrapping, a value is kept whole and the separator " · " counts as three characters.
// It is written only between two values on the same line, so a break replaces it.
TEST(WriteRelationshipWrappedValues, JoinsAndContinuesWithoutSeparatorAtLineEdges) {
  struct Case {
    const char* name;
    std::string prefix;
    std::string continuation;
    std::vector<std::string> values;
    size_t width;
    std::string want;
  };
  // With the 3-wide prefix, "aaaa · bbbb" ends at 3 + 4 + 3 + 4 = 14: too wide for 12, an exact
  // fit for 14, and within 16, where a third value would reach 21. In the last case "aa · bb"
  // would fit under a limit of 20 + 8, so the break proves that no such minimum applies here. The
  // first value stays beside the prefix even when it is too long.
  const Case cases[] = {
      {"no values", "p: ", "   ", {}, 88, ""},
      {"one value", "p: ", "   ", {"aaaa"}, 88, "p: aaaa\n"},
      {"each value on its own line", "p: ", "   ", {"aaaa", "bbbb", "cccc"}, 12, "p: aaaa\n   bbbb\n   cccc\n"},
      {"two fit, the third continues", "p: ", "   ", {"aaaa", "bbbb", "cccc"}, 16, "p: aaaa · bbbb\n   cccc\n"},
      {"exactly the width fits", "p: ", "   ", {"aaaa", "bbbb"}, 14, "p: aaaa · bbbb\n"},
      {"a first value longer than the room stays", "p: ", "   ", {"abcdefghijklmnop", "x"}, 10,
       "p: abcdefghijklmnop\n   x\n"},
      {"blank values are skipped", "p: ", "   ", {" ", "a", "  ", "b"}, 88, "p: a · b\n"},
      {"glyphs count one character each", "│ → ", "│   ", {"ab·", "c·d"}, 13, "│ → ab· · c·d\n"},
      {"the limit is the width, not the prefix plus 8", std::string(20, 'p'), "  ", {"aa", "bb"}, 10,
       std::string(20, 'p') + "aa\n  bb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    writeRelationshipWrappedValues(text, c.prefix, c.continuation, c.values, c.width);
    EXPECT_EQ(text, c.want);
  }
}

TEST(WriteRelationshipValuesLine, LabelsAndContinuesAtSixSpaces) {
  std::string text;
  writeRelationshipValuesLine(text, " binds to ", {"a", "b"});
  // The label is trimmed before it is set between the arrow and the values.
  EXPECT_EQ(text, "    → binds to a · b\n");

  // A blank label or an empty list leaves the text unchanged, so no arrow appears without
  // something to say.
  std::string none;
  writeRelationshipValuesLine(none, "  ", {"a"});
  writeRelationshipValuesLine(none, "claims", {});
  EXPECT_EQ(none, "");

  // 11 values of 9 characters: the prefix "    → depends on " is 17 wide, so six fit in 88.
  std::vector<std::string> values;
  for (int i = 0; i < 11; ++i) values.push_back("value-" + std::string(3, static_cast<char>('a' + i)));
  std::string wrapped;
  writeRelationshipValuesLine(wrapped, "depends on", values);
  // Six values end at 17 + 6 * 9 + 5 * 3 = 86, and a seventh would reach 98. The other five start
  // after six spaces, not under the first value, and end at 63.
  EXPECT_EQ(wrapped,
            lines({"    → depends on value-aaa · value-bbb · value-ccc · value-ddd · value-eee · value-fff",
                   "      value-ggg · value-hhh · value-iii · value-jjj · value-kkk"}));
  const std::string body = wrapped.substr(0, wrapped.size() - 1);
  for (std::string_view line : base::split(body, "\n")) {
    EXPECT_LE(base::runeCount(line), 88u) << line;
  }
}

TEST(AppendUniqueRelationshipValue, TrimsDropsBlanksAndExactRepeats) {
  RelationshipValues list;
  // Trimming comes before the comparison, so " GPU " and "gpu\t" are repeats. Case still counts,
  // which is why both GPU and gpu remain, in the order they arrived.
  for (const char* value : {"GPU", "gpu", " GPU ", "", "  ", "gpu\t"}) appendUniqueRelationshipValue(list, value);
  EXPECT_EQ(list.Values, (std::vector<std::string>{"GPU", "gpu"}));
}

// The identifier is trimmed for the lookup and the label is trimmed on return. Unknown
// identifiers, blank identifiers and blank labels all give an empty string, so callers need one
// check to leave out an endpoint they cannot name.
TEST(RelationshipEndpointText, LabelOfAnIndexedNodeOnly) {
  RelationshipEndpointIndex index;
  index.emplace("workload:api", RelationshipEndpoint{"workload:api", " api ", "workload"});
  index.emplace("node:blank", RelationshipEndpoint{"node:blank", "  ", "resource"});
  EXPECT_EQ(relationshipEndpointText(" workload:api ", index), "api");
  EXPECT_EQ(relationshipEndpointText("workload:other", index), "");
  EXPECT_EQ(relationshipEndpointText("  ", index), "");
  EXPECT_EQ(relationshipEndpointText("node:blank", index), "");
}

TEST(RelationshipNarrativePhrase, ExactKindsOnly) {
  struct Case {
    const char* kind;
    const char* want;
  };
  // The lookup neither trims nor folds case, as "Binds" and " binds" show, so a caller has to pass
  // a trimmed kind.
  const Case cases[] = {
      {"binds", "binds to"},
      {"recovers", "recovers through"},
      {"observed_by", "is observed by"},
      {"shares_with", "shares execution with"},
      {"materializes", "materializes through"},
      {"compared_against", "is evaluated against"},
      {"preserves_lineage", "preserves lineage through"},
      {"requires_readiness", "requires readiness of"},
      {"indicates_drift", "indicates drift in"},
      {"Binds", ""},
      {" binds", ""},
      {"unknown", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(relationshipNarrativePhrase(c.kind), c.want) << c.kind;
}

TEST(RenderRelationshipNarrativeGroup, WritesOneBlockPerPlaceableRelationship) {
  // Two of the four relationships give blocks: one of the others points to a node the model lacks,
  // and "binds" is refused by the kind predicate.
  const Model model = modelOf(
      "demo", {node("reflex:a", "decay-a", "reflex"), node("lifecycle:decay", "decay", "lifecycle_state"),
               node("vorn:demo", "demo", "vorn"), node("lineage:l", "team/app/v1", "lineage"),
               rel("closes_with", "reflex:a", "lifecycle:decay", "decay reflex closes_through-lifecycle"),
               rel("preserves_lineage", "vorn:demo", "lineage:l", "Preserves_Lineage"),
               rel("supersedes", "vorn:demo", "node:missing", "gone"),
               rel("binds", "vorn:demo", "lineage:l", "not in the set")});
  const reltest::SectionInput in(model);
  std::string text;
  EXPECT_TRUE(renderRelationshipNarrativeGroup(text, "CONTINUITY + LIFE RELATIONSHIPS", " Long description. ",
                                               in.references, in.index, isContinuityLifeRelationshipKind));
  // Underscores and hyphens in the relationship's text become spaces in the "because" line. The
  // second text only repeats its kind in other case, so it adds no such line.
  EXPECT_EQ(text, lines({"", "        ↓", "", "CONTINUITY + LIFE RELATIONSHIPS", "  Long description.", "",
                         "  decay-a", "    → closes with decay", "    because decay reflex closes through lifecycle", "",
                         "  demo", "    → preserves lineage through team/app/v1"}));
}

TEST(RenderRelationshipNarrativeGroup, NothingWithoutSelectedRelationships) {
  const Model model = modelOf("demo", {node("vorn:demo", "demo", "vorn"), node("lineage:l", "l", "lineage"),
                                       rel("preserves_lineage", "vorn:demo", "lineage:l")});
  const reltest::SectionInput in(model);
  std::string text;
  // The relationship can be placed, but its kind is outside the chosen set. A null predicate and
  // an empty reference list end the same way: false, with not even the heading written.
  EXPECT_FALSE(renderRelationshipNarrativeGroup(text, "EXECUTION PROOF RELATIONSHIPS", "d", in.references, in.index,
                                                isExecutionProofRelationshipKind));
  EXPECT_FALSE(renderRelationshipNarrativeGroup(text, "H", "d", in.references, in.index, nullptr));
  EXPECT_FALSE(renderRelationshipNarrativeGroup(text, "H", "d", {}, in.index, isContinuityLifeRelationshipKind));
  EXPECT_EQ(text, "");
}

// A selected relationship whose endpoints are not both nodes of the model writes no block; the
// heading is already written by then.
TEST(RenderRelationshipNarrativeGroup, HeadingWithoutBlocksReportsNoBlock) {
  const Model model = modelOf("demo", {node("vorn:demo", "demo", "vorn"), rel("recovers", "vorn:demo", "node:x")});
  const reltest::SectionInput in(model);
  std::string text;
  // False means that no block was written, not that the text is unchanged, so a caller must not
  // use it to tell whether output was added.
  EXPECT_FALSE(renderRelationshipNarrativeGroup(text, "CONTINUITY + LIFE RELATIONSHIPS", "", in.references, in.index,
                                                isContinuityLifeRelationshipKind));
  EXPECT_EQ(text, "\n        ↓\n\nCONTINUITY + LIFE RELATIONSHIPS\n");
}

TEST(RelationshipKindSets, ContinuityLifeAndExecutionProof) {
  // Each kind is tested against both predicates, so one that slipped into both sets, and would
  // print under two headings, fails here.
  for (const char* kind : {"precedes", "requires_readiness", "supersedes", "preserves_lineage", "closes_with", "recovers"}) {
    EXPECT_TRUE(isContinuityLifeRelationshipKind(kind)) << kind;
    EXPECT_FALSE(isExecutionProofRelationshipKind(kind)) << kind;
  }
  for (const char* kind : {"proves", "carries", "materializes"}) {
    EXPECT_TRUE(isExecutionProofRelationshipKind(kind)) << kind;
    EXPECT_FALSE(isContinuityLifeRelationshipKind(kind)) << kind;
  }
  // Near misses must match neither set: other case, a leading space, the bare start of
  // "preserves_lineage", and the empty string.
  for (const char* kind : {"Precedes", " proves", "preserves", ""}) {
    EXPECT_FALSE(isContinuityLifeRelationshipKind(kind)) << kind;
    EXPECT_FALSE(isExecutionProofRelationshipKind(kind)) << kind;
  }
}

}  // namespace
}  // namespace vorn::presentation
