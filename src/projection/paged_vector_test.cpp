#include "projection/paged_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn::projection {
namespace {

// Pages of four: every step below crosses or ends on a page boundary, and the array must read
// as a vector given the same steps does.
TEST(PagedVectorTest, ReadsAsAVectorAcrossPages) {
  struct Step {
    enum { Push, Resize } kind;
    size_t count;  // elements pushed, or the new size
  };
  const std::vector<Step> steps = {
      {Step::Push, 3},   {Step::Push, 6},    {Step::Resize, 13}, {Step::Resize, 7}, {Step::Push, 2},
      {Step::Resize, 8}, {Step::Resize, 20}, {Step::Resize, 4},  {Step::Resize, 0}, {Step::Push, 9},
  };
  PagedVector<uint32_t, 2> paged;
  std::vector<uint32_t> want;
  uint32_t next = 1;
  for (const Step& step : steps) {
    if (step.kind == Step::Push) {
      for (size_t i = 0; i < step.count; ++i, ++next) {
        paged.push_back(next);
        want.push_back(next);
      }
    } else {
      paged.resize(step.count);
      want.resize(step.count);
    }
    // Elements past a truncation come back as zeros when the array grows again.
    ASSERT_EQ(paged.size(), want.size());
    EXPECT_TRUE(std::equal(paged.begin(), paged.end(), want.begin(), want.end()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(paged[i], want[i]) << i;
  }
  // Sorted and searched across pages, as the rows of a product are.
  std::reverse(paged.begin() + 1, paged.end());
  std::stable_sort(paged.begin() + 1, paged.end() - 1);
  EXPECT_TRUE(std::is_sorted(paged.begin() + 1, paged.end() - 1));
  const auto found = std::lower_bound(paged.begin() + 1, paged.end() - 1, want[5]);
  EXPECT_EQ(*found, want[5]);
  EXPECT_EQ(found - paged.begin(), 4);
}

// Once the first page is whole, an element never moves however much the array grows.
TEST(PagedVectorTest, ElementsStayPutOnceThePageIsWhole) {
  PagedVector<uint32_t, 3> paged;
  paged.resize(8);
  const uint32_t* first = &paged[0];
  for (uint32_t i = 0; i < 100; ++i) paged.push_back(i);
  paged.resize(1000);
  EXPECT_EQ(&paged[0], first);
  EXPECT_EQ(paged[8 + 99], 99u);
}

}  // namespace
}  // namespace vorn::projection
