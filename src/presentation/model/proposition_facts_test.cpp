#include "presentation/model/proposition_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presentation/model/canonicalize.h"
#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"
#include "presentation/model/proposition_test_support.h"

namespace vorn::presentation {
namespace {

using testing::field;
using testing::listField;
using testing::tableList;
using testing::TableField;

// Fields of a flattened manifest: identity names among the other keys, blank fields the facts
// leave out, untrimmed texts, and (when asked) a field repeated so the facts are not canonical.
std::vector<SemanticField> manifestFields(size_t workloads, bool repeat) {
  std::vector<SemanticField> fields;
  fields.push_back(field("manifest.intent", " serve "));
  fields.push_back(field("manifest.name", "fabric"));
  for (size_t w = 0; w < workloads; ++w) {
    const std::string at = "manifest.workloads[" + std::to_string(w) + "]";
    fields.push_back(field(at + ".blank", " "));
    fields.push_back(field(at + ".intent", "w" + std::to_string(w)));
    fields.push_back(listField(at + ".labels", {" a ", "", "b"}));
    fields.push_back(field(at + ".Name", "workload-" + std::to_string(w)));
    fields.push_back(field(at + ".resources.gpu", std::to_string(w % 4)));
  }
  if (repeat) fields.push_back(fields[3]);
  return fields;
}

// A list of manifest fields: how many workloads, and whether a field is repeated.
struct ManifestCase {
  const char* name;
  size_t workloads;
  bool repeat;
};

// What the cache hands out for a list it gave `withoutIdentity` and `canonical` before: the same
// lists shared, and the facts and an index selecting as the free functions do.
void expectSharedListsAndFacts(PropositionFactCache& cache, const SemanticFieldList& fields,
                               const PresentationFactList& withoutIdentity, const PresentationFactList& canonical) {
  const std::vector<PresentationFact> facts = presentationSemanticFacts(fields);
  EXPECT_TRUE(cache.withoutIdentityOf(fields).sharesWith(withoutIdentity));
  EXPECT_TRUE(cache.canonical(withoutIdentity).sharesWith(canonical));
  EXPECT_EQ(cache.factsOf(fields), facts);
  EXPECT_EQ(cache.indexOf(fields).selectByPath({"resources"}), selectPresentationFactsByPath(facts, {"resources"}));
}

// Whatever the length of a list, the cache hands out the facts, the facts without identity and
// an index answering as the scans, as the free functions make them from the fields.
TEST(PropositionFactCacheTest, ListsAndIndexAgreeWithTheFactsOfTheFields) {
  const ManifestCase cases[] = {
      {"short", 3, false},
      {"short with a repeat", 3, true},
      {"long", 80, false},
      {"long with a repeat", 80, true},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SemanticFieldList fields = manifestFields(c.workloads, c.repeat);
    const std::vector<PresentationFact> facts = presentationSemanticFacts(fields);
    PropositionFactCache cache;

    const PresentationFactList withoutIdentity = cache.withoutIdentityOf(fields);
    EXPECT_EQ(withoutIdentity, presentationFactsWithoutIdentity(facts));
    // The list without identity is made canonical once; a canonical one is handed back shared.
    const PresentationFactList canonical = cache.canonical(withoutIdentity);
    EXPECT_EQ(canonical, canonicalPresentationFacts(withoutIdentity));
    EXPECT_EQ(canonical.sharesWith(withoutIdentity), !c.repeat);
    expectSharedListsAndFacts(cache, fields, withoutIdentity, canonical);

    const PresentationFactIndex& index = cache.indexOf(fields);
    ASSERT_EQ(index.size(), facts.size());
    for (size_t i = 0; i < facts.size(); ++i) EXPECT_EQ(index.at(i), facts[i]);
    EXPECT_EQ(index.firstValueExact({"manifest.intent"}), "serve");
    for (std::string_view name : {"intent", "labels", "gpu", "absent"}) {
      EXPECT_EQ(cache.firstValueOf(fields, {"blank", name}), firstPresentationValue(facts, {"blank", name})) << name;
    }
    // A short list's value that answers as it stands is the fields' own text, not a copy.
    if (c.workloads < 10) {
      const auto gpu = std::find_if(facts.begin(), facts.end(),
                                    [](const PresentationFact& f) { return f.Key.view().ends_with(".gpu"); });
      ASSERT_NE(gpu, facts.end());
      EXPECT_EQ(cache.firstValueOf(fields, {"gpu"}).data(), gpu->Value.data());
    }
    EXPECT_EQ(index.selectByExactLeaf({"intent"}), selectPresentationFactsByExactLeaf(facts, {"intent"}));
    EXPECT_EQ(index.selectionsCanonical(), !c.repeat);

    // A selection holds each fact once, trimmed: canonical, and handed back shared, either way.
    const PresentationFactList selected = cache.selected(index.selectByPath({"workloads"}), index);
    EXPECT_TRUE(cache.canonical(selected).sharesWith(selected));
  }
}

// A list looked up again after others is handed back the list without identity, and that list
// made canonical, it had before: every proposition that carries them shares one copy.
TEST(PropositionFactCacheTest, AListLookedUpAgainAfterOthersKeepsItsSharedLists) {
  const ManifestCase cases[] = {
      {"short", 3, false},
      {"short with a repeat", 3, true},
      {"long", 80, true},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SemanticFieldList fields = manifestFields(c.workloads, c.repeat);
    const SemanticFieldList other = manifestFields(2, false);
    const SemanticFieldList onlyRead = manifestFields(1, true);
    PropositionFactCache cache;
    const PresentationFactList withoutIdentity = cache.withoutIdentityOf(fields);
    const PresentationFactList canonical = cache.canonical(withoutIdentity);
    const PresentationFactIndex* index = &cache.indexOf(fields);

    EXPECT_FALSE(cache.withoutIdentityOf(other).sharesWith(withoutIdentity));
    EXPECT_EQ(cache.factsOf(onlyRead), presentationSemanticFacts(onlyRead));
    // A long list keeps its index whole; a short one's is made again, answering the same.
    if (c.workloads > 3) {
      EXPECT_EQ(&cache.indexOf(fields), index);
    }
    expectSharedListsAndFacts(cache, fields, withoutIdentity, canonical);
  }
}

// Every list kept stays found as more are kept than the table first holds room for, repeated
// ones among them: each later lookup shares the lists of its first.
TEST(PropositionFactCacheTest, ManyKeptListsAreEachFoundAgain) {
  std::vector<SemanticFieldList> lists;
  std::vector<PresentationFactList> withoutIdentity;
  std::vector<PresentationFactList> canonical;
  PropositionFactCache cache;
  for (size_t i = 0; i < 300; ++i) {
    lists.push_back(manifestFields(1 + i % 3, i % 2 == 1));
    withoutIdentity.push_back(cache.withoutIdentityOf(lists.back()));
    canonical.push_back(cache.canonical(withoutIdentity.back()));
  }
  for (size_t round = 0; round < 2; ++round) {
    for (size_t i = 0; i < lists.size(); ++i) {
      SCOPED_TRACE(i);
      const PresentationFactList again = cache.withoutIdentityOf(lists[i]);
      EXPECT_TRUE(again.sharesWith(withoutIdentity[i]));
      EXPECT_TRUE(cache.canonical(again).sharesWith(canonical[i]));
    }
  }
}

// A list made on first read, with or without its identity facts, knows its size and compares by
// it before it is made, is made once for every copy, and reads, copies and changes as the list
// made at once.
TEST(PresentationFactListTest, AListMadeOnFirstReadReadsAsTheListMadeAtOnce) {
  const SemanticFieldList fields = manifestFields(80, true);
  const std::vector<PresentationFact> all = presentationSemanticFacts(fields);
  struct Case {
    const char* name;
    PresentationFactList (*make)(SemanticFieldList, size_t);
    std::vector<PresentationFact> expected;
  };
  const Case cases[] = {
      {"without identity", PresentationFactList::withoutIdentityOf, presentationFactsWithoutIdentity(all)},
      {"every fact", PresentationFactList::factsOf, all},
  };
  const PresentationFact extra{"extra.key", "x", {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PresentationFactList list = c.make(fields, c.expected.size());
    const PresentationFactList copy = list;
    EXPECT_TRUE(copy.sharesWith(list));
    EXPECT_EQ(list.size(), c.expected.size());
    EXPECT_FALSE(list == PresentationFactList{extra});
    EXPECT_EQ(list, PresentationFactList(c.expected));
    EXPECT_EQ(&copy.items(), &list.items());
    EXPECT_EQ(std::vector<PresentationFact>(copy.begin(), copy.end()), c.expected);

    // A copy changed before the list is made takes the made facts and leaves the others' alone.
    const PresentationFactList pending = c.make(fields, c.expected.size());
    PresentationFactList changed = pending;
    changed.push_back(extra);
    EXPECT_FALSE(changed.sharesWith(pending));
    EXPECT_EQ(changed.size(), c.expected.size() + 1);
    EXPECT_EQ(changed.back(), extra);
    EXPECT_EQ(pending.items(), c.expected);

    EXPECT_TRUE(c.make(fields, 0).empty());
  }
}

// Leaves that read, fact by fact, as the facts given: key, leaf, value and the fact itself.
void expectLeavesOfFacts(const PresentationFactLeaves& leaves, const std::vector<PresentationFact>& facts) {
  const PresentationFactLeaves written(facts);
  ASSERT_EQ(leaves.size(), facts.size());
  for (size_t i = 0; i < facts.size(); ++i) {
    SCOPED_TRACE(facts[i].Key.view());
    EXPECT_EQ(leaves.leafAt(i), written.leafAt(i));
    EXPECT_EQ(leaves.keyAt(i), facts[i].Key.view());
    EXPECT_EQ(leaves.factAt(i), facts[i]);
    EXPECT_EQ(leaves.valueAt(i), presentationFactValue(facts[i]));
  }
  for (std::string_view name : {"labels", "more", "b", "c", "d", "name", "intent", "w", "a.labels", "a.more"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(leaves.firstValue({name}), firstPresentationValue(facts, {name}));
    EXPECT_EQ(leaves.firstValueExact(ExactCandidates{name}), firstPresentationValueExact(facts, {name}));
    EXPECT_EQ(leaves.firstSharedValue({name}), firstPresentationValue(facts, {name}));
    EXPECT_EQ(leaves.firstSharedValueExact(ExactCandidates{name}), firstPresentationValueExact(facts, {name}));
    EXPECT_EQ(leaves.allValuesExact(ExactCandidates{name, "b"}), allPresentationValuesExact(facts, {name, "b"}));
  }
}

// The facts of a list whose keys the table holds as members are told, without writing the keys
// out where it can, as the facts made from the keys written out: which fields make a fact, which
// are identity facts (the leaf may run into the member before), and whether the list is
// canonical, for keys trimming changes, zero bytes, repeats and keys out of order.
TEST(PropositionFactCacheTest, KeysHeldAsMembersTellTheFactsOfTheKeysWrittenOut) {
  struct Case {
    const char* name;
    std::vector<TableField> fields;
  };
  const std::string zero("z\0z", 3);
  const Case cases[] = {
      {"plain",
       {{{"vorn", ".intent"}, "serve", {}},
        {{"vorn", ".name"}, "fabric", {}},
        {{"vorn", ".workloads", "[0]"}, "w0", {}},
        {{"vorn", ".workloads", "[1]", ".Name"}, "w1", {}},
        {{"vorn", ".workloads", "[1]", ".na-me"}, "w1", {}},
        {{"vorn", ".workloads", "[1]", ".rename"}, "x", {}},
        {{"vorn", ".zone"}, "  ", {}}}},
      {"leaf running into the member before",
       {{{"a.n"}, "1", {}}, {{"a.n", "ame"}, "2", {}}, {{"a.x", "ame"}, "3", {}}, {{"name"}, "4", {}}}},
      {"one member at the top and below a key", {{{"a", "name"}, "1", {}}, {{"b", ".name"}, "2", {}}, {{"name"}, "3", {}}}},
      {"values",
       {{{"a", ".labels"}, "", {" x ", "", "y"}},
        {{"a", ".more"}, "", {"n", "n"}},
        {{"a", ".name"}, "", {"n"}},
        {{"a", ".none"}, "", {" "}}}},
      {"keys trimming changes",
       {{{" a", ".name"}, "1", {}}, {{"b", ".c "}, "2", {}}, {{"c", ".d"}, "3", {}}, {{" "}, "4", {}}}},
      {"a zero byte in a value", {{{"a", ".b"}, zero, {}}, {{"a", ".name"}, "v", {}}}},
      {"a zero byte in an item", {{{"a", ".b"}, "v", {}}, {{"a", ".c"}, "", {"x", zero}}}},
      {"a zero byte in a key", {{{"a", ".b"}, "v", {}}, {{"a", ".name"}, "v", {}}, {{"a", "." + zero}, "v", {}}}},
      {"a zero byte in a parent", {{{"a", ".b"}, "v", {}}, {{"a", "." + zero, ".c"}, "v", {}}}},
      {"runs of keys below parents with and without a zero byte",
       {{{"a", "." + zero, ".c"}, "v", {}},
        {{"a", "." + zero, ".d"}, "v", {}},
        {{"a", ".b"}, "v", {}},
        {{"a", ".e", ".f"}, "v", {}},
        {{"a", ".e", ".g"}, "v", {}},
        {{"b", ".name"}, "v", {}}}},
      {"out of order and repeated",
       {{{"b", ".name"}, "1", {}}, {{"a", ".x"}, "2", {}}, {{"b", ".y"}, "3", {}}, {{"a", ".x"}, "2", {}}}},
      {"a key out of order within a member", {{{"a", ".b"}, "1", {}}, {{"a", ".b"}, "1", {}}}},
      {"members that hold no leaf or not a plain one",
       {{{"a", ".b", "[0]"}, "1", {}}, {{"a", ".c", "[0]", "X_y"}, "2", {}}, {{"a", ".d", ".\xc3\x9c" "ber"}, "3", {}},
        {{"a", ".e", ".f."}, "4", {}}, {{"b", ".Na-me "}, "5", {}}}},
      {"members with nothing after their last dot",
       {{{"a", ".b"}, "1", {}}, {{"a", ".name."}, "2", {}}, {{"c", "name."}, "4", {}}}},
      {"the same, one trimmed", {{{"a", ".b"}, "1", {}}, {{"b", ".name. "}, "3", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SemanticFieldList fields = tableList(c.fields);
    const std::vector<PresentationFact> facts = presentationSemanticFacts(fields);
    const std::vector<PresentationFact> expected = presentationFactsWithoutIdentity(facts);
    PropositionFactCache cache;
    const PresentationFactList withoutIdentity = cache.withoutIdentityOf(fields);
    EXPECT_EQ(withoutIdentity.size(), expected.size());
    EXPECT_EQ(withoutIdentity, expected);
    const PresentationFactList canonical = cache.canonical(withoutIdentity);
    EXPECT_EQ(canonical, canonicalPresentationFacts(expected));
    EXPECT_EQ(canonical.sharesWith(withoutIdentity), presentationFactsCanonical(expected));
    // The facts themselves, and a list looked up again, read the same after the walk.
    EXPECT_EQ(cache.factsOf(fields), facts);
    // The leaves read through the members are those read from the keys written out, whether
    // the facts were made (here) or the fields are read in place (by a cache that made none).
    expectLeavesOfFacts(cache.leavesOf(fields), facts);
    PropositionFactCache inPlace;
    expectLeavesOfFacts(inPlace.leavesOf(fields), facts);
    EXPECT_TRUE(cache.withoutIdentityOf(fields).sharesWith(withoutIdentity));
  }
}

// A table's keys are told left as they stand by trimming, without traits of their own, only while
// every member read is: a list read after its table gained a member ending with a space is told
// by its keys, whose trimmed texts here repeat one another.
TEST(PropositionFactCacheTest, AMemberAddedToTheTableIsReadBeforeTheListsHoldingIt) {
  auto table = std::make_shared<projection::FieldTable>();
  const uint32_t top = table->addPath(projection::FieldTable::kNoParent, "a");
  const uint32_t value = table->internValue("v");
  table->appendRow({table->addPath(top, ".b"), value, 0});
  const SemanticFieldList before(table, {SemanticFieldList::Run{0, 1, {}, false}});
  PropositionFactCache cache;
  EXPECT_EQ(cache.withoutIdentityOf(before), presentationSemanticFacts(before));

  table->appendRow({table->addPath(top, ".z"), value, 0});
  table->appendRow({table->addPath(top, ".z "), value, 0});
  const SemanticFieldList after(table, {SemanticFieldList::Run{1, 3, {}, false}});
  ASSERT_TRUE(after.keysAscending());
  const std::vector<PresentationFact> expected = presentationSemanticFacts(after);
  ASSERT_FALSE(presentationFactsCanonical(expected));
  const PresentationFactList withoutIdentity = cache.withoutIdentityOf(after);
  EXPECT_EQ(withoutIdentity, expected);
  EXPECT_EQ(cache.canonical(withoutIdentity), canonicalPresentationFacts(expected));
}

// A list is told to hold no fact of a leaf only when none of its fields makes one: a member
// holding no plain leaf leaves it to the facts, which then tell.
TEST(PropositionFactCacheTest, ListsWithoutAFactOfALeafAreToldSo) {
  struct Case {
    const char* name;
    std::vector<TableField> fields;
    bool may;
  };
  const Case cases[] = {
      {"a fact of the leaf", {{{"p", ".kind"}, "x", {}}, {{"p", ".Action"}, " stop ", {}}}, true},
      {"a list of the leaf", {{{"p", ".action"}, "", {" ", "stop"}}}, true},
      {"only blank fields of the leaf", {{{"p", ".action"}, " ", {}}, {{"q", ".action"}, "", {" "}}}, false},
      {"other leaves", {{{"p", ".actions"}, "x", {}}, {{"p", ".reaction"}, "y", {}}}, false},
      {"a leaf no member holds", {{{"p", ".x"}, "1", {}}, {{"p", "[0]"}, "2", {}}}, true},
      {"no fields", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SemanticFieldList fields = c.fields.empty() ? SemanticFieldList() : tableList(c.fields);
    PropositionFactCache cache;
    EXPECT_EQ(cache.mayHoldFactWithLeaf(fields, "action"), c.may);
    if (!c.may) {
      const PresentationFactLeaves leaves = cache.leavesOf(fields);
      for (size_t i = 0; i < leaves.size(); ++i) EXPECT_NE(leaves.leafAt(i), "action");
    }
  }
}

// Lists of texts are told canonical as presentationStringsCanonical tells, each list by its own
// buffer however many others are told between two lookups of it.
TEST(PropositionFactCacheTest, ListsOfTextsAreToldCanonicalByTheirOwnTexts) {
  PropositionFactCache cache;
  std::vector<base::SharedList<std::string>> lists;
  for (size_t i = 0; i < 40; ++i) {
    std::vector<std::string> texts = {"t" + std::to_string(i), "a", "b"};
    if (i % 3 == 1) texts.push_back("a");
    if (i % 3 == 2) texts.push_back(" c");
    lists.emplace_back(std::move(texts));
  }
  for (size_t round = 0; round < 2; ++round) {
    for (const base::SharedList<std::string>& texts : lists) {
      EXPECT_EQ(cache.stringsCanonical(texts), presentationStringsCanonical(texts)) << texts[0];
      EXPECT_EQ(cache.stringsCanonical(texts), presentationStringsCanonical(texts)) << texts[0];
    }
  }
  EXPECT_TRUE(cache.stringsCanonical({}));
  EXPECT_FALSE(cache.stringsCanonical({" a"}));
}

// Lists are told apart by their buffers: a list equal to another but not sharing its buffer gets
// its own facts, and a list with no fields has none.
TEST(PropositionFactCacheTest, EachSharedListHasItsOwnEntry) {
  PropositionFactCache cache;
  const SemanticFieldList first = manifestFields(80, false);
  const SemanticFieldList second = manifestFields(1, false);
  const SemanticFieldList none;
  EXPECT_EQ(cache.indexOf(first).size(), presentationSemanticFacts(first).size());
  EXPECT_EQ(cache.indexOf(second).size(), presentationSemanticFacts(second).size());
  EXPECT_EQ(cache.indexOf(first).firstValueExact({"manifest.workloads.79.intent"}), "w79");
  EXPECT_EQ(cache.indexOf(second).firstValueExact({"manifest.workloads.79.intent"}), "");
  EXPECT_TRUE(cache.indexOf(none).empty());
  EXPECT_TRUE(cache.withoutIdentityOf(none).empty());
  EXPECT_TRUE(cache.factsOf(none).empty());
}

}  // namespace
}  // namespace vorn::presentation
