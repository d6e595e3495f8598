#include "presentation/model/fact_postings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn::presentation {
namespace {

std::vector<uint32_t> readAll(FactPostings::Reader reader) {
  std::vector<uint32_t> out;
  while (!reader.done()) out.push_back(reader.next());
  return out;
}

// Each number's positions read back in order, whatever their gaps take (one byte, several, the
// first from zero far off), facts without a number in none, and a number no fact has empty.
TEST(FactPostings, EachNumberReadsBackItsPositionsInOrder) {
  const uint32_t none = FactPostings::kNone;
  std::vector<uint32_t> numberOf(70000, none);
  std::vector<std::vector<uint32_t>> expected(4);
  for (uint32_t i = 0; i < numberOf.size(); ++i) {
    uint32_t number = none;
    if (i % 3 == 0) number = 0;                                  // gaps of a byte
    if (i % 200 == 7) number = 1;                                // gaps of two bytes
    if (i == 5 || i == 20000 || i == 69999) number = 2;          // far apart
    if (number == none) continue;
    numberOf[i] = number;
    expected[number].push_back(i);
  }
  const FactPostings postings(numberOf, expected.size());
  for (uint32_t number = 0; number < expected.size(); ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(readAll(postings.positionsOf(number)), expected[number]);
  }
  EXPECT_TRUE(FactPostings::Reader().done());
}

}  // namespace
}  // namespace vorn::presentation
