#include "base/slot_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_hash.h"

namespace vorn::base {
namespace {

// Half a hash and a position, as the tables of identifiers keep them.
struct Slot {
  static constexpr uint32_t npos = UINT32_MAX;
  uint32_t hash = 0;
  uint32_t position = npos;
};

uint64_t textHash(std::string_view key) { return hashText(key); }
// Full hashes that differ, all of one low half: every slot keeps the same truncated hash.
uint64_t oneHalfHash(std::string_view key) { return hashText(key) << 32 | 7; }
// A few buckets only, so runs of slots fill and wrap past the end of the array.
uint64_t fewBucketsHash(std::string_view key) { return hashText(key) % 3; }

std::vector<std::string> numbered(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("k" + std::to_string(i));
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Keys inserted in order, each slot holding its key's position in `keys`: every key must then
// be found at the position of its first insert, whatever the hashes share and however the
// array grew, and a key never inserted must not be found.
TEST(SlotTableTest, FindsTheFirstInsertOfEachKey) {
  struct Case {
    const char* name;
    uint64_t (*hashOf)(std::string_view);
    size_t reserve;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"distinct hashes", textHash, 0, {"a", "b", "", "c", "a", ""}},
      {"one truncated hash", oneHalfHash, 0, std::vector<std::string>{"a", "b", "", "c", "a", "d", "c"} + numbered(40)},
      {"growth from empty", textHash, 0, numbered(3000) + numbered(3000)},
      {"growth past a reservation", textHash, 10, numbered(500) + std::vector<std::string>{"k7", "k499"}},
      {"reserved ahead", textHash, 1000, numbered(1000)},
      {"wrapping runs", fewBucketsHash, 0, numbered(200) + numbered(50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotTable<Slot> table;
    table.reserve(c.reserve);
    auto holding = [&](std::string_view key) {
      return [&, key](const Slot& slot) { return c.keys[slot.position] == key; };
    };
    auto insertAll = [&] {
      std::unordered_map<std::string_view, size_t> firstAt;
      for (size_t i = 0; i < c.keys.size(); ++i) {
        const size_t first = firstAt.try_emplace(c.keys[i], i).first->second;
        const Slot fresh{static_cast<uint32_t>(c.hashOf(c.keys[i])), static_cast<uint32_t>(i)};
        auto [slot, added] = table.insert(fresh, holding(c.keys[i]));
        ASSERT_EQ(added, first == i) << c.keys[i];
        ASSERT_EQ(slot->position, first) << c.keys[i];
      }
      for (const std::string& key : c.keys) {
        const Slot* found = table.find(c.hashOf(key), holding(key));
        ASSERT_NE(found, nullptr) << key;
        ASSERT_EQ(found->position, firstAt.at(key)) << key;
      }
      EXPECT_EQ(table.size(), firstAt.size());
      EXPECT_EQ(table.find(c.hashOf("absent"), holding("absent")), nullptr);
    };
    insertAll();
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    for (const std::string& key : c.keys) ASSERT_EQ(table.find(c.hashOf(key), holding(key)), nullptr);
    // A cleared table fills again as a new one.
    insertAll();
  }
}

// `holds` is asked only about slots whose kept hash equals the one asked for: a table of keys
// that compare equal whatever their text tells them apart by the hash alone.
TEST(SlotTableTest, AsksOnlyAboutSlotsOfAnEqualHash) {
  SlotTable<Slot> table;
  auto always = [](const Slot&) { return true; };
  for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(table.insert(Slot{i * 16, i}, always).second);
  EXPECT_EQ(table.size(), 100u);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(table.find(i * 16, always)->position, i);
  EXPECT_EQ(table.find(8, always), nullptr);
  // The bits past the slot's hash play no part.
  EXPECT_EQ(table.find(uint64_t{1} << 40 | 32, always)->position, 2u);
}

}  // namespace
}  // namespace vorn::base
