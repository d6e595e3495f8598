#include "base/text_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace vorn::base {
namespace {

TEST(TextHash, DependsOnTheBytesAloneNotWhereTheyAre) {
  const std::string text = "manifest.workloads[12].gpu.claim";
  const std::string padded = "xx" + text + "yy";
  EXPECT_EQ(hashText(text), hashText(std::string_view(padded).substr(2, text.size())));
  EXPECT_EQ(hashText(""), hashText(std::string_view()));
}

// Every length through three steps of sixteen bytes, each byte changed in turn: the short forms
// read overlapping words, the long form a tail that overlaps the last step, and a byte any of
// them left out would hash equal.
TEST(TextHash, EveryByteAndTheLengthCount) {
  for (size_t size = 0; size <= 52; ++size) {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    const uint64_t hash = hashText(text);
    for (size_t i = 0; i < size; ++i) {
      std::string changed = text;
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      EXPECT_NE(hashText(changed), hash) << "size " << size << ", byte " << i;
    }
    // The same bytes one longer, with a zero byte: the length tells them apart.
    EXPECT_NE(hashText(text + std::string(1, '\0')), hash) << "size " << size;
  }
}

// Tables index by the low bits: identifiers that differ in a digit or two must spread over them.
TEST(TextHash, SpreadsSimilarIdentifiersOverTheLowBits) {
  constexpr size_t kCount = 1 << 16;
  std::vector<uint32_t> buckets(kCount);
  std::unordered_set<uint64_t> hashes;
  for (size_t i = 0; i < kCount; ++i) {
    const std::string id = "relationship:workload:w" + std::to_string(i) + ":claims:gpu";
    const uint64_t hash = hashText(id);
    hashes.insert(hash);
    ++buckets[hash & (kCount - 1)];
  }
  EXPECT_EQ(hashes.size(), kCount);
  // As many texts as buckets: a uniform hash fills the fullest with about eight.
  EXPECT_LE(*std::max_element(buckets.begin(), buckets.end()), 16u);
}

}  // namespace
}  // namespace vorn::base
