#include "projection/field_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
  // Interning goes on after the lookups are dropped: they are made again.
  table.dropIndexes();
  EXPECT_EQ(table.internPath("manifest.a"), a);
  EXPECT_EQ(table.internValue("x"), v);
  EXPECT_EQ(table.pathCount(), 2u);
  EXPECT_EQ(table.path(a), "manifest.a");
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
