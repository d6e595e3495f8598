#include "presentation/model/fact_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/model/fact_keys.h"
#include "presentation/model/facts.h"

namespace vorn::presentation {
namespace {

PresentationFact fact(std::string key, std::string value, std::vector<std::string> values = {}) {
  return PresentationFact{std::move(key), std::move(value), std::vector<base::SharedText>(values.begin(), values.end())};
}

// A list long enough to be indexed: a flattened manifest of many workloads, with keys that take
// every slow path (capitals, brackets, tabs, non-ASCII, blank segments, repeats) and values that
// answer some lookups only through their list.
std::vector<PresentationFact> indexedFacts(bool canonical) {
  std::vector<PresentationFact> facts;
  const std::vector<std::string> oddKeys = {
      "manifest.intent",          "Manifest.Intent",           "x.manifest.intent",      "manifest.Objectives.Mode",
      "manifest.gpu.profiles[1].Name", "manifest.gpu.claims[0].workload", "manifest.gpu.pro]files[2].name",
      "a[0]/b:c",                 "x.\tÖl_Feld .y",            "x.tab\t.y",              "x..y",
      "metadata",                 "policy.name",               "reflex.name",            "manifest.nic_profile.name",
      "manifest.network.cidr_policy.ingress_allow", "ÜBER.Cpu",  "tail.",                  "[3]",
      "manifest.resources.storage", "workload_state",          "semantic_effect",        "x.value"};
  for (int w = 0; w < 40; ++w) {
    const std::string at = "manifest.workloads[" + std::to_string(w) + "]";
    facts.push_back(fact(at + ".name", "w" + std::to_string(w)));
    facts.push_back(fact(at + ".resources.cpu", std::to_string(w % 3)));
    facts.push_back(fact(at + ".labels.app", "", {"app-" + std::to_string(w), "shared"}));
    facts.push_back(fact(at + ".Intent-Type", w % 2 == 0 ? "serve" : ""));
    facts.push_back(fact(at + ".gpu.memory_gb", "80"));
    facts.push_back(fact(at + ".policy.mode", "strict"));
    facts.push_back(fact("manifest.gpu.claims[" + std::to_string(w) + "].count", "1"));
  }
  for (size_t i = 0; i < oddKeys.size(); ++i) {
    facts.push_back(fact(oddKeys[i], i % 3 == 0 ? "" : "v" + std::to_string(i), {"l" + std::to_string(i)}));
  }
  if (!canonical) {
    const PresentationFact repeat = facts[3];
    facts.push_back(repeat);  // a repeat the selections drop
    facts.push_back(fact(" spaced.key ", " spaced "));
  }
  return facts;
}

// An index over rows hands out, fact by fact, the facts made of the same fields, keys and all.
void expectReadsAsFacts(const PresentationFactIndex& index, const std::vector<PresentationFact>& made) {
  ASSERT_EQ(index.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(index.at(i), made[i]);
    EXPECT_EQ(index.keyAt(i), made[i].Key.view());
  }
}

const std::vector<std::vector<std::string_view>> kWordLists = {
    {"metadata"}, {"objectives", "objective"}, {"network", "policy", "nic", "fabric", "gpu"},
    {"reflex"},   {"ölfeld"},                  {"c"},
    {"tab"},      {""},                        {"profiles"},
    {"resources", "resource"}, {"b", "d"},     {"cö"},
    {"name"},     {"workloads", "claims", "labels"}, {"intent", "mode", "tail", "x"}};
const std::vector<std::string_view> kCandidates = {
    "manifest.intent", "intent", "intent.type", "intenttype", "name", "cpu", "Cpu", "memory", "gpu",
    "manifest.resources.storage", "manifest.nic_profile.name", "mode", "objectives.mode", "manifest.objectives.mode",
    "y", "x.y", "app", "labels.app", "value", "effect", "semantic_effect", "state", "absent", "absent.path",
    "spaced.key", "3", "tail", "memorygb", "manifest.network.cidr_policy.ingress_allow",
    "b.c", "c", "cd", "d", "0x", "c.0", "b", "c.d", "a.b", "x.c"};
const std::vector<std::string_view> kSegments = {"profiles", "claims", "workloads", "y", "b", "c", "d", "0x"};
// Words the keys read through their members are looked up by.
const std::vector<std::string_view> kMemberWords = {
    "name", "a", "b", "c", "d", "x", "y", "k", "v", "ab", "bc", "abc", "2", "3", "0", "workloads", "items", "alone",
    "ölfeld", "über", "manifest", "top", "tab", "profiles", "workloads[3]", "items[0]", "manifesta", "c1a", "a[2]", "c3"};

// Every lookup expectAnswersAsScans makes, prepared, with those the member shapes below make.
const PreparedLookups& preparedForTests() {
  static const PreparedLookups kPrepared = [] {
    std::vector<std::string_view> names = kCandidates;
    for (const auto& words : kWordLists) names.insert(names.end(), words.begin(), words.end());
    names.insert(names.end(), kMemberWords.begin(), kMemberWords.end());
    std::vector<std::string_view> paths = names;
    for (std::string_view path : {"workloads.3.name", "a.b", "x.y", "a.2", "items.0", "k.v", "gpu.profiles.1.name",
                                  "über.a.b", "tab.x.y", "y.2.alone.1", "a.bc", "ölfeld.name", "c1.a", "c3.a",
                                  "top.c1.a", "c1.k", "c3.items.0", "c1.x.y", "c1.p", "c1.q", "c3.r", "c1.s",
                                  "alone.0", "3.name", "profiles.1.name", "x.y.2.alone.3", "a.b.c", "y.a"}) {
      paths.push_back(path);
    }
    // Lists of root words, segments and contained words past the bits of a word are left to
    // the whole index.
    std::vector<std::vector<std::string_view>> roots = kWordLists;
    for (std::string_view name : kMemberWords) roots.push_back({name});
    std::vector<std::string_view> segments = kSegments;
    segments.insert(segments.end(), kMemberWords.begin(), kMemberWords.end());
    return PreparedLookups(paths, names, names, roots, segments);
  }();
  return kPrepared;
}

void expectAnswersAsScans(const PresentationFactIndex& index, const std::vector<PresentationFact>& facts) {
  using Words = std::initializer_list<std::string_view>;
  const std::vector<std::vector<std::string_view>>& wordLists = kWordLists;
  auto call = [](const auto& f, const std::vector<std::string_view>& words) {
    // The lookups take a braced list of words, so each length a list above has is spelt out.
    switch (words.size()) {
      case 1: return f({words[0]});
      case 2: return f({words[0], words[1]});
      case 3: return f({words[0], words[1], words[2]});
      case 4: return f({words[0], words[1], words[2], words[3]});
      case 5: return f({words[0], words[1], words[2], words[3], words[4]});
      default:
        ADD_FAILURE() << "no call for a list of " << words.size() << " words";
        return f({});
    }
  };
  for (const auto& words : wordLists) {
    SCOPED_TRACE(std::string(words[0]));
    EXPECT_EQ(call([&](Words w) { return index.selectByPath(w); }, words),
              call([&](Words w) { return selectPresentationFactsByPath(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.selectListByPath(w).items(); }, words),
              call([&](Words w) { return selectPresentationFactsByPath(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.selectByExactLeaf(w); }, words),
              call([&](Words w) { return selectPresentationFactsByExactLeaf(facts, w); }, words));
    const Words leafLists[] = {{"name"}, {"cpu", "mode", "memorygb", "app"}, {"c", "d", "y"}};
    for (const Words leaves : leafLists) {
      EXPECT_EQ(call([&](Words w) { return index.selectByPathAndExactLeaf(w, leaves); }, words),
                selectPresentationFactsByExactLeaf(
                    call([&](Words w) { return selectPresentationFactsByPath(facts, w); }, words), leaves));
    }
    EXPECT_EQ(call([&](Words w) { return index.firstValue(w); }, words),
              call([&](Words w) { return firstPresentationValue(facts, w); }, words));
    EXPECT_EQ(call([&](Words w) { return index.firstValueExact(w); }, words),
              call([&](Words w) { return firstPresentationValueExact(facts, w); }, words));
  }
  for (std::string_view candidate : kCandidates) {
    SCOPED_TRACE(std::string(candidate));
    EXPECT_EQ(index.firstValueExact({candidate}), firstPresentationValueExact(facts, {candidate}));
    EXPECT_EQ(index.firstValueExact(ExactCandidates{candidate}), firstPresentationValueExact(facts, {candidate}));
    EXPECT_EQ(index.firstValue({candidate}), firstPresentationValue(facts, {candidate}));
    EXPECT_EQ(index.valuesExact(candidate), presentationValuesExact(facts, candidate));
    EXPECT_EQ(index.selectByExactLeaf({candidate}), selectPresentationFactsByExactLeaf(facts, {candidate}));
  }
  EXPECT_EQ(index.withoutIdentity(), presentationFactsWithoutIdentity(facts));
  EXPECT_EQ(index.identityCount(), facts.size() - presentationFactsWithoutIdentity(facts).size());

  // Every fact whose normalised path holds a segment is among the candidates for it.
  for (std::string_view segment : kSegments) {
    const std::vector<size_t> maybe = index.positionsMaybeWithSegment(segment);
    for (size_t i = 0; i < facts.size(); ++i) {
      const std::string path = "." + semanticNormalizedPath(facts[i].Key) + ".";
      if (path.find("." + std::string(segment) + ".") == std::string::npos) continue;
      EXPECT_TRUE(std::binary_search(maybe.begin(), maybe.end(), i)) << facts[i].Key;
    }
  }
}

// Both kinds of index over one long list: over the list itself, and over the rows of a field
// list, as the fact cache indexes a long list, making each fact only when it is handed out.
void expectIndexAnswersAsScans(const std::vector<PresentationFact>& facts) {
  ASSERT_GE(facts.size(), 256u);
  {
    SCOPED_TRACE("over the list");
    expectAnswersAsScans(PresentationFactIndex(facts), facts);
  }
  {
    SCOPED_TRACE("over the rows of fields");
    std::vector<SemanticField> fields;
    for (const PresentationFact& f : facts) fields.push_back(SemanticField{f.Key, f.Value, f.Values, {}});
    const SemanticFieldList list(fields);
    std::vector<uint32_t> rows;
    for (const SemanticFieldList::Run& run : list.runs()) {
      for (uint32_t row = run.Begin; row < run.End; ++row) {
        const projection::FieldTable::Row& at = list.table()->rows()[row];
        const SemanticField field{list.table()->path(at.path), list.table()->value(at.value),
                                  list.table()->values(at.values), {}};
        if (presentationSemanticFact(field).has_value()) rows.push_back(row);
      }
    }
    const PresentationFactIndex index(list, rows);
    const std::vector<PresentationFact> made = presentationSemanticFacts(list);
    expectReadsAsFacts(index, made);
    expectAnswersAsScans(index, made);
    SCOPED_TRACE("with the lookups prepared");
    expectAnswersAsScans(PresentationFactIndex(list, rows, std::nullopt, &preparedForTests()), made);
  }
}

// Keys that share a prefix with the key before them and then turn: into a longer segment, an
// index, text after "]", a root separator, a byte that needs the Unicode forms, and back. Each
// turn comes again after longer prefixes, so that it falls at every byte of a word the shared
// prefix is compared by.
std::vector<PresentationFact> turningKeys() {
  const std::vector<std::string> keys = {
      "a.b.c",   "a.b.c[0]", "a.b.c[0]x", "a.b.c/d", "a.b.c:d", "a.b.cd",  "a.b.cÖ.d", "a.b.c\t.d", "a.b.c.d",
      "a.b_c.d", "a.b-c",    "a.b]c",     "a.b]",    "a.b..",   "a.b.",    "a.bc.d",   "a.b.name",   "a.b.NAME",
      "a.b.c.x", "a.b c.x",  "a.b.c.0x",  "a[b].c",  "a[b]c.d", "a.b.c.d", "a.b.c.d.e"};
  std::vector<PresentationFact> facts;
  for (size_t i = 0; i < keys.size(); ++i) {
    facts.push_back(fact(keys[i], "t" + std::to_string(i)));
    for (size_t pad = 0; pad < 8; ++pad) {
      facts.push_back(fact("manifest.w" + std::string(pad, 'w') + "." + keys[i], "p" + std::to_string(i)));
    }
  }
  return facts;
}

// Canonical facts skip the de-duplication the selections make; the others keep it.
TEST(PresentationFactIndex, AnswersAsTheScansOverALongList) {
  {
    SCOPED_TRACE("canonical");
    expectIndexAnswersAsScans(indexedFacts(true));
  }
  {
    SCOPED_TRACE("with a repeat and untrimmed texts");
    expectIndexAnswersAsScans(indexedFacts(false));
  }
}

// Keys in byte order share long prefixes, which the index reads once: every answer must still be
// the scan's, whatever the keys turn into after the prefix they share.
TEST(PresentationFactIndex, AnswersAsTheScansOverKeysInByteOrder) {
  for (bool canonical : {true, false}) {
    SCOPED_TRACE(canonical ? "canonical" : "with a repeat and untrimmed texts");
    std::vector<PresentationFact> facts = indexedFacts(canonical);
    for (PresentationFact& f : turningKeys()) facts.push_back(std::move(f));
    std::stable_sort(facts.begin(), facts.end(),
                     [](const PresentationFact& a, const PresentationFact& b) { return a.Key < b.Key; });
    expectIndexAnswersAsScans(facts);
  }
}

// A field table holds each key as its parent and its last member, and the index reads a key
// through them where it can. Each shape below is a key's members from the top; each is written
// under many parents, with a row for every key along the way, so that members and parents repeat
// as in a flattened manifest. The index over the rows must read every key as the same index over
// the same keys written whole does: the same answers, and the same candidates for any segment.
TEST(PresentationFactIndex, KeysReadThroughTheirMembersAnswerAsWholeKeys) {
  const std::vector<std::vector<std::string>> shapes = {
      {".workloads", "[3]", ".name"},          // the usual: segments and an element below a parent
      {".Gpu.Profiles", "[1]", ".Name"},       // a member holding "." and capitals
      {".a.", ".b"},                           // a member ending with ".": its leaf reaches back
      {".a.", "b"},                            // a member continuing its parent's last segment
      {".a", "-b_c"},                          // the same with bytes every form drops
      {".a", "]b"},                            // a member opening with "]", text after it
      {".a]b", ".c"},                          // text after "]" inside a member: roots differ
      {".a/b:c", ".d"},                        // root separators that split no normalised segment
      {"[", "]", ".x"},                        // a bracket opening and one closing apart
      {".a[", "2]"},                           // an index split across members
      {". Öl_Feld ", ".Name"},                 // a member that needs the Unicode forms
      {".k  ", ".v "},                         // blanks after members, trimmed only at the end
      {".  ", ".y"},                           // a member blank after its dot
      {"", ".y"},                              // an empty member
      {".a", " "},                             // a member of blanks alone, ending the key
      {".p", "."},                             // members with no segment: the parent's last one ends
      {".q", ".  "},                           // the key
      {".r", "["},
      {".s", "[", "."},
      {".a._", ".b"},                          // a member whose leaf compacts to nothing
      {".items", "[0]"},                       // an element as a key of its own
      {".NAME"},                               // an identity, in capitals
      {".x", "\t.y"},                         // a tab opening a member
  };
  const std::vector<std::string> tops = {"manifest", " Top ", "ÜBER", "tab\t", "", "x.y[2]"};
  std::vector<SemanticField> wholeFields;
  auto table = std::make_shared<projection::FieldTable>();
  std::vector<uint32_t> keys;
  for (int copy = 0; copy < 4; ++copy) {
    for (const std::string& top : tops) {
      for (const std::vector<std::string>& shape : shapes) {
        uint32_t key = table->addPath(top);
        std::string whole = top;
        if (copy > 0) {
          whole += ".c" + std::to_string(copy);
          key = table->addPath(key, whole.substr(top.size()));
        }
        for (size_t m = 0; m < shape.size(); ++m) {
          key = table->addPath(key, shape[m]);
          whole += shape[m];
          keys.push_back(key);
          // In odd copies only a shape's whole key makes a fact, so what a key takes from its
          // parent is all that finds it.
          const bool blank = copy % 2 == 1 && m + 1 < shape.size();
          wholeFields.push_back(SemanticField{whole, blank ? "" : "v" + std::to_string(keys.size() % 7), {}, {}});
        }
      }
      // A key at the top alone, and one with an index of its own under the same parent.
      keys.push_back(table->addPath(top + ".alone[" + std::to_string(copy) + "]"));
      wholeFields.push_back(SemanticField{top + ".alone[" + std::to_string(copy) + "]", "top", {}, {}});
    }
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    table->appendRow(projection::FieldTable::Row{keys[i], table->internValue(wholeFields[i].Value), 0});
  }
  const SemanticFieldList list(table, {SemanticFieldList::Run{0, static_cast<uint32_t>(keys.size()), {}, false}});
  std::vector<uint32_t> rows;
  for (uint32_t row = 0; row < keys.size(); ++row) {
    if (presentationSemanticFact(list[row]).has_value()) rows.push_back(row);
  }
  ASSERT_EQ(SemanticFieldList(wholeFields), list);
  const std::vector<PresentationFact> made = presentationSemanticFacts(list);
  ASSERT_GE(made.size(), 256u);
  const PresentationFactIndex throughMembers(list, rows);
  const PresentationFactIndex whole(made);
  expectAnswersAsScans(throughMembers, made);
  const PresentationFactIndex prepared(list, rows, std::nullopt, &preparedForTests());
  {
    SCOPED_TRACE("with the lookups prepared");
    expectAnswersAsScans(prepared, made);
  }
  for (std::string_view word : kMemberWords) {
    SCOPED_TRACE(std::string(word));
    EXPECT_EQ(throughMembers.positionsMaybeWithSegment(word), whole.positionsMaybeWithSegment(word));
    EXPECT_EQ(throughMembers.selectByPath({word}), selectPresentationFactsByPath(made, {word}));
    EXPECT_EQ(throughMembers.selectListByPath({word}).items(), selectPresentationFactsByPath(made, {word}));
    EXPECT_EQ(throughMembers.selectByExactLeaf({word}), selectPresentationFactsByExactLeaf(made, {word}));
    EXPECT_EQ(throughMembers.firstValueExact({word}), firstPresentationValueExact(made, {word}));
    // Only the facts whose normalised path holds the segment, where the lookup is prepared.
    std::vector<size_t> holding;
    for (size_t i = 0; i < made.size(); ++i) {
      const std::string path = "." + semanticNormalizedPath(made[i].Key) + ".";
      if (path.find("." + std::string(word) + ".") != std::string::npos) holding.push_back(i);
    }
    EXPECT_EQ(prepared.positionsMaybeWithSegment(word), holding);
    EXPECT_EQ(prepared.selectByPath({word}), selectPresentationFactsByPath(made, {word}));
    EXPECT_EQ(prepared.selectListByPath({word}).items(), selectPresentationFactsByPath(made, {word}));
    EXPECT_EQ(prepared.selectByExactLeaf({word}), selectPresentationFactsByExactLeaf(made, {word}));
    EXPECT_EQ(prepared.firstValueExact({word}), firstPresentationValueExact(made, {word}));
    EXPECT_EQ(prepared.firstValue({word}), firstPresentationValue(made, {word}));
  }
  for (std::string_view path : {"workloads.3.name", "a.b", "ab", "x.y", "a.2", "items.0", "k.v", "gpu.profiles.1.name",
                                "über.a.b", "tab.x.y", "y.2.alone.1", "a.bc", "ölfeld.name", "c1.a", "c3.a",
                                "top.c1.a", "c1.k", "c3.items.0", "c1.x.y", "c3", "c1.p", "c1.q", "c3.r", "c1.s",
                                // paths matched by a key's tail alone, or by none
                                "alone.0", "3.name", "profiles.1.name", "x.y.2.alone.3", "a.b.c", "y.a"}) {
    SCOPED_TRACE(std::string(path));
    EXPECT_EQ(throughMembers.valuesExact(path), presentationValuesExact(made, path));
    EXPECT_EQ(throughMembers.firstValueExact({path}), firstPresentationValueExact(made, {path}));
    EXPECT_EQ(prepared.valuesExact(path), presentationValuesExact(made, path));
    EXPECT_EQ(prepared.firstValueExact({path}), firstPresentationValueExact(made, {path}));
  }
}

// The index holds its rows compactly, each by its distance from the lowest of a few: rows far
// apart (after a long stretch of blank fields) and runs of the table out of order must still
// read as the facts of the list.
TEST(PresentationFactIndex, RowsFarApartAndOutOfOrderReadAsTheirFacts) {
  auto table = std::make_shared<projection::FieldTable>();
  for (uint32_t row = 0; row < 3000; ++row) {
    const bool blank = (row >= 2100 && row < 2600) || (row >= 300 && row < 700) || row % 7 == 3;
    const std::string value = blank ? " " : "v" + std::to_string(row);
    table->appendRow(projection::FieldTable::Row{table->addPath("k" + std::to_string(row)), table->internValue(value), 0});
  }
  const SemanticFieldList list(table, {SemanticFieldList::Run{2000, 3000, {}, false},
                                       SemanticFieldList::Run{0, 1000, {}, false},
                                       SemanticFieldList::Run{1990, 2000, {}, false}});
  std::vector<uint32_t> rows;
  for (const SemanticFieldList::Run& run : list.runs()) {
    for (uint32_t row = run.Begin; row < run.End; ++row) {
      if (row % 7 != 3 && !(row >= 2100 && row < 2600) && !(row >= 300 && row < 700)) rows.push_back(row);
    }
  }
  const PresentationFactIndex index(list, rows);
  const std::vector<PresentationFact> made = presentationSemanticFacts(list);
  expectReadsAsFacts(index, made);
  EXPECT_EQ(index.firstValueExact({"k2601"}), "v2601");
  EXPECT_EQ(index.selectListByPath({"k1995"}).items(), selectPresentationFactsByPath(made, {"k1995"}));
}

TEST(PresentationFactIndex, ShortListsAreScannedWithTheSameAnswers) {
  const std::vector<PresentationFact> facts = {fact("a.name", "x"), fact("a.b", "1"), fact("a.b", "1"),
                                               fact("c.B", "2")};
  const PresentationFactIndex index(facts);
  EXPECT_EQ(index.selectByPath({"a"}), selectPresentationFactsByPath(facts, {"a"}));
  EXPECT_EQ(index.selectByExactLeaf({"b"}), (std::vector<PresentationFact>{fact("a.b", "1"), fact("c.B", "2")}));
  EXPECT_EQ(index.withoutIdentity(), presentationFactsWithoutIdentity(facts));
  EXPECT_EQ(index.identityCount(), facts.size() - presentationFactsWithoutIdentity(facts).size());
  EXPECT_EQ(index.firstValueExact({"a.b"}), "1");
  EXPECT_EQ(index.firstValueExact(ExactCandidates{"b", "a.b"}), "1");
  EXPECT_EQ(index.positionsMaybeWithSegment("zzz").size(), facts.size());
}

// Lookups prepared before any is asked are answered by one pass over the rows, and the index
// is built whole only for a lookup that is not among them.
TEST(PresentationFactIndex, PreparedLookupsAreAnsweredWithoutTheWholeIndex) {
  std::vector<SemanticField> fields;
  for (const PresentationFact& f : indexedFacts(true)) fields.push_back(SemanticField{f.Key, f.Value, f.Values, {}});
  const SemanticFieldList list(fields);
  std::vector<uint32_t> rows;
  for (uint32_t row = 0; row < list.size(); ++row) {
    if (presentationSemanticFact(list[row]).has_value()) rows.push_back(row);
  }
  const PreparedLookups prepared({"manifest.intent", "manifest.resources.storage"}, {"cpu", "name"}, {"effect"},
                                 {{"objectives", "objective"}}, {"claims"});
  const PresentationFactIndex index(list, rows, std::nullopt, &prepared);
  const std::vector<PresentationFact> made = presentationSemanticFacts(list);
  EXPECT_EQ(index.firstValueExact({"manifest.intent"}), firstPresentationValueExact(made, {"manifest.intent"}));
  EXPECT_EQ(index.valuesExact("manifest.resources.storage"), presentationValuesExact(made, "manifest.resources.storage"));
  EXPECT_EQ(index.firstValueExact({"cpu"}), firstPresentationValueExact(made, {"cpu"}));
  EXPECT_EQ(index.identityCount(), made.size() - presentationFactsWithoutIdentity(made).size());
  EXPECT_EQ(index.firstValue({"effect"}), firstPresentationValue(made, {"effect"}));
  EXPECT_EQ(index.selectListByPath({"objectives", "objective"}).items(),
            selectPresentationFactsByPath(made, {"objectives", "objective"}));
  EXPECT_EQ(index.positionsMaybeWithSegment("claims").size(), 41u);
  EXPECT_FALSE(index.builtWhole());
  EXPECT_EQ(index.firstValueExact({"manifest.zone"}), firstPresentationValueExact(made, {"manifest.zone"}));
  EXPECT_TRUE(index.builtWhole());
}

}  // namespace
}  // namespace vorn::presentation
