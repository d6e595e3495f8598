/*
 * Pins down how texts are looked up: IDTable keeps one position per text, the first given, while
 * IDPositionLists keeps every position added and is read after seal(). Neither trims nor folds
 * case, and an absent text gives npos or an empty span.
 */
#include "projection/id_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::projection {
namespace {

TEST(IDTableTest, KeepsTheFirstPositionOfEachText) {
  IDTable table;
  EXPECT_EQ(table.find("a"), IDTable::npos);
  EXPECT_EQ(table.insert("a", 3), (std::pair<uint32_t, bool>{3, true}));
  EXPECT_EQ(table.insert("a", 7), (std::pair<uint32_t, bool>{3, false}));
  // The empty text is a key like any other, so it counts towards the size of 2 checked below.
  EXPECT_EQ(table.insert("", 1), (std::pair<uint32_t, bool>{1, true}));
  EXPECT_EQ(table.find("a"), 3u);
  EXPECT_EQ(table.find(""), 1u);
  EXPECT_FALSE(table.contains("a "));
  EXPECT_FALSE(table.contains("A"));
  EXPECT_EQ(table.size(), 2u);
}

TEST(IDTableTest, GrowsPastItsReservation) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back("node:" + std::to_string(i));
  IDTable table(10);
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(table.insert(ids[i], static_cast<uint32_t>(i)).second);
  EXPECT_EQ(table.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(table.find(ids[i]), i);
  // The texts run from node:0 to node:4999, so this is the first one absent.
  EXPECT_EQ(table.find("node:5000"), IDTable::npos);
}

TEST(IDPositionListsTest, GroupsPositionsByTextInOrderOfAddition) {
  IDPositionLists lists;
  // The pair {"b", 4} comes twice and must be kept twice: "b" gives 4, 2, 4, neither sorted nor
  // deduplicated.
  const std::vector<std::pair<std::string, uint32_t>> added = {{"b", 4}, {"a", 1}, {"b", 2}, {"a", 9}, {"b", 4}};
  for (const auto& [id, position] : added) lists.add(id, position);
  lists.seal();
  auto positions = [&](std::string_view id) {
    std::span<const uint32_t> found = lists.positionsOf(id);
    return std::vector<uint32_t>(found.begin(), found.end());
  };
  EXPECT_EQ(positions("b"), (std::vector<uint32_t>{4, 2, 4}));
  EXPECT_EQ(positions("a"), (std::vector<uint32_t>{1, 9}));
  EXPECT_TRUE(positions("c").empty());
  EXPECT_TRUE(positions("a ").empty());

  IDPositionLists none;
  none.seal();
  EXPECT_TRUE(none.positionsOf("a").empty());
}

}  // namespace
}  // namespace vorn::projection
