#include "projection/field_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "projection/projection.h"

namespace vorn::projection {
namespace {

const Proof kVorn{"manifest_projected", "manifest", "Manifest"};
const Proof kWorkload{"manifest_projected", "manifest", "Manifest.Workloads[1]"};

SemanticField field(std::string key, std::string value, const Proof& proof, std::vector<std::string> values = {}) {
  return SemanticField{std::move(key), std::move(value),
                       std::vector<base::SharedText>(values.begin(), values.end()), proof};
}

TEST(FieldTableTest, InternsKeysAndValues) {
  FieldTable table;
  EXPECT_EQ(table.internValue(""), 0u);
  EXPECT_TRUE(table.value(0).empty());
  EXPECT_TRUE(table.values(0).empty());
  const uint32_t a = table.internPath("manifest.a");
  EXPECT_EQ(table.internPath("manifest.b"), a + 1);
  EXPECT_EQ(table.internPath("manifest.a"), a);
  const uint32_t v = table.internValue("x");
  EXPECT_EQ(table.internValue(std::string("x")), v);
  EXPECT_EQ(table.addValues({}), 0u);
  // Interning goes on after the lookup of values is dropped: it is made again.
  table.dropValueLookup();
  EXPECT_EQ(table.internPath("manifest.a"), a);
  EXPECT_EQ(table.internValue("x"), v);
  EXPECT_EQ(table.pathCount(), 2u);
  EXPECT_EQ(table.path(a), "manifest.a");
}

// A text is a value as an encoder carries it only when it is valid UTF-8; one held already is
// taken as valid unless the table holds some invalid text, which a field made elsewhere may bring.
TEST(FieldTableTest, InternsValidValuesOnly) {
  const std::string invalid = "bad\xff";
  struct Case {
    const char* name;
    bool holdInvalid;  // the table holds `invalid`, shared from a field made elsewhere
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"new valid text", false, "x", true},
      {"held valid text", false, "held", true},
      {"new invalid text", false, invalid, false},
      {"held invalid text", true, invalid, false},
      {"held valid text beside an invalid one", true, "held", true},
      {"empty text", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldTable table;
    const uint32_t held = table.internValue("held");
    if (c.holdInvalid) table.shareValue(base::SharedText(invalid));
    const uint32_t got = table.internValidValue(c.text);
    if (!c.valid) {
      EXPECT_EQ(got, FieldTable::kInvalidValue);
      continue;
    }
    EXPECT_EQ(table.value(got), c.text);
    EXPECT_EQ(table.internValue(c.text), got);
    if (c.text == "held") {
      EXPECT_EQ(got, held);
    }
    // Found again after the lookups are dropped.
    table.dropValueLookup();
    EXPECT_EQ(table.internValidValue(c.text), got);
  }
}

// Keys held as members under their parents order and read as their whole texts do, however
// the members split them: a member may hold a "." of its own, and a key may be whole at the top.
TEST(FieldTableTest, KeysHeldAsMembersCompareAsTheirWholeTexts) {
  const std::vector<std::vector<std::string>> keys = {
      {"a"},
      {"a", ".b"},
      {"a", ".b", ".c"},
      {"a", ".b.c"},
      {"a.b.c"},
      {"a", ".b", "[1]"},
      {"a", ".b", "[10]"},
      {"a", ".b", "[1]", ".x"},
      {"a", ".b", "[2]"},
      {"a", ".bc"},
      {"a", ".b-c"},
      {"a", "[1]"},
      {"a", "[1]", ".b"},
      {"a", "."},
      {"a", ".", ".b"},
      {"ab"},
      {"a", "b"},
      {"a.b"},
      {"a", ".\xc3\xa9"},
      {"a", ".z"},
      {"b", ".a"},
      {""},
  };
  FieldTable table;
  std::vector<uint32_t> ids;
  std::vector<std::string> texts;
  // Keys that begin with the same members share those members' keys, as a flattening makes them.
  std::map<std::vector<std::string>, uint32_t> made;
  for (const std::vector<std::string>& members : keys) {
    uint32_t parent = FieldTable::kNoParent;
    std::vector<std::string> sofar;
    for (const std::string& member : members) {
      sofar.push_back(member);
      auto [at, added] = made.try_emplace(sofar, 0);
      if (added) at->second = table.addPath(parent, member);
      parent = at->second;
    }
    ids.push_back(parent);
    std::string text;
    for (const std::string& member : members) text += member;
    texts.push_back(text);
  }
  auto sign = [](int order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string written = "<";
    table.appendPath(written, ids[i]);
    EXPECT_EQ(written, "<" + texts[i]);
    for (size_t j = 0; j < ids.size(); ++j) {
      EXPECT_EQ(table.comparePaths(ids[i], ids[j]), sign(texts[i].compare(texts[j])))
          << "\"" << texts[i] << "\" against \"" << texts[j] << "\"";
      EXPECT_EQ(table.comparePath(ids[i], texts[j]), sign(texts[i].compare(texts[j])))
          << "\"" << texts[i] << "\" against the text \"" << texts[j] << "\"";
    }
  }
  // Looked up by its whole text, a key is the one key internPath made for that text, held whole
  // at the top, however the keys addPath made of that text split it: those are never found.
  std::map<std::string, uint32_t> interned;
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const uint32_t found = table.internPath(texts[i]);
    const auto [first, added] = interned.try_emplace(texts[i], found);
    EXPECT_EQ(found, first->second);
    EXPECT_NE(found, ids[i]);
    EXPECT_EQ(table.parentOf(found), FieldTable::kNoParent);
    EXPECT_EQ(table.comparePaths(found, ids[i]), 0);
    EXPECT_EQ(table.path(found), texts[i]);
  }
  const size_t count = table.pathCount();
  for (const auto& [text, id] : interned) EXPECT_EQ(table.internPath(text), id) << text;
  EXPECT_EQ(table.pathCount(), count);
  EXPECT_EQ(table.path(table.internPath("a.b.c.d")), "a.b.c.d");
  EXPECT_EQ(table.pathCount(), count + 1);
}

// A row reads back as written whether it holds a value, a list, both or neither, however it
// was written, copied or sorted; the pair a row holding both names is its own.
TEST(FieldTableTest, RowsReadBackWhateverTheyHold) {
  FieldTable table;
  const uint32_t list = table.addValues({base::SharedText("x"), base::SharedText("y")});
  const uint32_t value = table.internValue("v");
  const uint32_t z = table.addPath("z");
  const uint32_t a = table.addPath("a");
  const std::vector<FieldTable::Row> rows = {
      {z, value, 0}, {z, 0, list}, {z, value, list}, {z, 0, 0}, {a, value, list},
  };
  for (const FieldTable::Row& row : rows) table.appendRow(row);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table.rows()[i], rows[i]) << i;
  // Rewritten in place, and copied over one another in their stored form.
  table.setRow(0, FieldTable::Row{z, value, list});
  table.setRow(2, FieldTable::Row{z, value, 0});
  table.copyRow(1, 4);
  table.copyRow(4, 3);
  const std::vector<FieldTable::Row> changed = {
      {z, value, list}, {a, value, list}, {z, value, 0}, {z, 0, 0}, {z, 0, 0},
  };
  EXPECT_TRUE(std::equal(table.rows().begin(), table.rows().end(), changed.begin(), changed.end()));
  table.sortRowsByPath(0, 3);
  EXPECT_EQ(table.rows()[0], (FieldTable::Row{a, value, list}));
  EXPECT_EQ(table.rows()[1], (FieldTable::Row{z, value, list}));
  EXPECT_EQ(table.rows()[2], (FieldTable::Row{z, value, 0}));
  EXPECT_EQ(table.rows().begin()->path, a);
}

TEST(FieldTableTest, RowsArePlacedWherePositionsSay) {
  // Rows made in one order are put in another in place, from a first row on, whatever each
  // holds; the rows before it stay.
  FieldTable table;
  const uint32_t list = table.addValues({base::SharedText("x")});
  std::vector<FieldTable::Row> rows;
  for (uint32_t i = 0; i < 9; ++i) {
    rows.push_back(FieldTable::Row{table.addPath("k" + std::to_string(i)), table.internValue(std::to_string(i)),
                                   i % 3 == 0 ? list : 0});
  }
  for (const FieldTable::Row& row : rows) table.appendRow(row);
  const std::vector<uint32_t> places = {4, 0, 7, 1, 3, 6, 2, 5};  // two cycles of four
  std::vector<uint32_t> to = places;
  table.placeRows(1, to);
  std::vector<FieldTable::Row> want(rows.size());
  want[0] = rows[0];
  for (uint32_t i = 0; i < places.size(); ++i) want[1 + places[i]] = rows[1 + i];
  EXPECT_TRUE(std::equal(table.rows().begin(), table.rows().end(), want.begin(), want.end()));
}

TEST(FieldTableTest, KeysReadWholeStayPutWhileTheTableGrows) {
  FieldTable table;
  const uint32_t top = table.addPath(FieldTable::kNoParent, "workloads[12]");
  const uint32_t resources = table.addPath(top, ".resources");
  const uint32_t count = table.addPath(table.addPath(resources, ".gpu"), ".count");
  const base::SharedText& whole = table.path(count);
  const char* bytes = whole.data();
  for (int i = 0; i < 5000; ++i) table.addPath(resources, "[" + std::to_string(i) + "]");
  EXPECT_EQ(whole, "workloads[12].resources.gpu.count");
  EXPECT_EQ(table.path(count).data(), bytes);
  EXPECT_EQ(table.path(4900), "workloads[12].resources[4896]");
  EXPECT_EQ(table.parentOf(resources), top);
  EXPECT_EQ(table.memberOf(count), ".count");
}

TEST(FieldTableTest, ListsReadRunsOfRowsWithTheirProofs) {
  auto table = std::make_shared<FieldTable>();
  const std::vector<SemanticField> vorn = {field("manifest.workloads[0].name", "a", kVorn),
                                           field("manifest.workloads[1].name", "b", kVorn),
                                           field("manifest.workloads[1].tags", "", kVorn, {"x", "y"}),
                                           field("manifest.zone", "eu", kVorn)};
  const std::vector<SemanticFieldList::Run> runs = appendSemanticFieldRows(*table, vorn);
  ASSERT_EQ(runs.size(), 1u);
  const SemanticFieldList whole(table, runs);
  EXPECT_EQ(whole, vorn);
  EXPECT_TRUE(whole.keysAscending());

  // An element's fields: a slice of the Vorn's rows under a proof of its own, read in place.
  const SemanticFieldList workload(table, {SemanticFieldList::Run{1, 3, kWorkload}, SemanticFieldList::Run{3, 3, kVorn}});
  ASSERT_EQ(workload.size(), 2u);
  EXPECT_EQ(workload.runs().size(), 1u);
  EXPECT_EQ(workload[1].Key, "manifest.workloads[1].tags");
  EXPECT_EQ(&workload[1].Key, &whole[2].Key);
  EXPECT_EQ(workload[1].Proof, kWorkload);
  EXPECT_EQ(workload, (std::vector<SemanticField>{field("manifest.workloads[1].name", "b", kWorkload),
                                                  field("manifest.workloads[1].tags", "", kWorkload, {"x", "y"})}));

  // Runs out of key order: read in run order, position by position and by iteration.
  const SemanticFieldList both(table, {SemanticFieldList::Run{3, 4, kVorn}, SemanticFieldList::Run{0, 2, kWorkload}});
  EXPECT_FALSE(both.keysAscending());
  std::vector<std::string> keys;
  for (SemanticFieldRef f : both) keys.push_back(f.Key.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"manifest.zone", "manifest.workloads[0].name", "manifest.workloads[1].name"}));
  EXPECT_EQ(both[2].Value, "b");
  EXPECT_EQ(both[2].Proof, kWorkload);
  EXPECT_EQ(both[0].Proof, kVorn);

  // Copies share one body; equal fields in another table are equal.
  const SemanticFieldList copy = both;
  EXPECT_TRUE(copy.sharesWith(both));
  EXPECT_EQ(copy.bufferIdentity(), both.bufferIdentity());
  const SemanticFieldList own = both.toVector();
  EXPECT_FALSE(own.sharesWith(both));
  EXPECT_EQ(own, both);
  EXPECT_FALSE(own == whole);
}

TEST(FieldTableTest, HandMadeListsKeepEveryFieldAsGiven) {
  const std::vector<SemanticField> fields = {field(" b ", " ", kVorn), field("a", "1", kWorkload),
                                             field("a", "1", kWorkload), field("c", "", Proof{}, {"x"})};
  const SemanticFieldList list = fields;
  EXPECT_EQ(list, fields);
  EXPECT_EQ(list.toVector(), fields);
  // A run per stretch of one proof.
  EXPECT_EQ(list.runs().size(), 3u);
  // Reached by position across runs, and within the one run of a list that has one.
  const SemanticFieldList oneRun = std::vector<SemanticField>(fields.begin() + 1, fields.begin() + 3);
  ASSERT_EQ(oneRun.runs().size(), 1u);
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(SemanticField(list[i]), fields[i]) << i;
  for (size_t i = 0; i < oneRun.size(); ++i) EXPECT_EQ(SemanticField(oneRun[i]), fields[i + 1]) << i;
  EXPECT_FALSE(list.keysAscending());
  EXPECT_TRUE(SemanticFieldList().empty());
  EXPECT_TRUE(SemanticFieldList().keysAscending());
  EXPECT_EQ(SemanticFieldList(), std::vector<SemanticField>{});
  EXPECT_TRUE(SemanticFieldList({field("a", "", kVorn), field("b", "", kWorkload)}).keysAscending());
  // An equal key twice does not ascend.
  EXPECT_FALSE(SemanticFieldList({field("a", "", kVorn), field("a", "", kVorn)}).keysAscending());
}

}  // namespace
}  // namespace vorn::projection
