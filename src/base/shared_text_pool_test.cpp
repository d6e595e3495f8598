/*
 * Tests that a pool keeps one text per distinct content, judging by data() addresses, because
 * equal bytes in separate blocks also compare equal.
 */
#include "base/shared_text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::base {
namespace {

TEST(SharedTextPool, EqualBytesShareOneBlock) {
  SharedTextPool pool;
  const SharedText first = pool.get("gpu");
  const std::string again = "gpu";  // other storage, same bytes
  const SharedText second = pool.get(again);
  EXPECT_EQ(first, "gpu");
  EXPECT_EQ(first.data(), second.data());

  const SharedText other = pool.get("gpus");
  EXPECT_EQ(other, "gpus");
  EXPECT_NE(other.data(), first.data());
  // A prefix, and bytes beyond a zero byte, are other texts.
  EXPECT_EQ(pool.get("gp"), "gp");
  // The explicit length keeps all five bytes; a view made from the plain literal would stop at the
  // zero byte and find "gpu".
  const SharedText withZero = pool.get(std::string_view("gpu\0x", 5));
  EXPECT_EQ(withZero.size(), 5u);
  EXPECT_NE(withZero.data(), first.data());

  EXPECT_TRUE(pool.get("").empty());
  // The four are "gpu", "gpus", "gp" and the five-byte text; the empty text is returned without
  // being stored.
  EXPECT_EQ(pool.size(), 4u);
}

TEST(SharedTextPool, SharingKeepsAGivenTextUnlessThePoolHasItsBytes) {
  SharedTextPool pool;
  const SharedText given("acts_on");
  const SharedText kept = pool.share(given);
  EXPECT_EQ(kept.data(), given.data());
  EXPECT_EQ(pool.get("acts_on").data(), given.data());
  const SharedText later("acts_on");
  EXPECT_EQ(pool.share(later).data(), given.data());
  EXPECT_TRUE(pool.share(SharedText()).empty());
  // A caller that hashed the bytes already finds the same texts.
  EXPECT_EQ(pool.get("acts_on", SharedTextPool::hashOf("acts_on")).data(), given.data());
  EXPECT_EQ(pool.share(SharedText("acts_on"), SharedTextPool::hashOf("acts_on")).data(), given.data());

  // A copy starts with the same texts and grows apart.
  SharedTextPool copy = pool;
  EXPECT_EQ(copy.get("acts_on").data(), given.data());
  const SharedText onlyInCopy = copy.get("preserves");
  // The copy filed this text in its own table only, so pool makes a second block for the same
  // bytes.
  EXPECT_NE(pool.get("preserves").data(), onlyInCopy.data());
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(pool.size(), 2u);
}

TEST(SharedTextPool, KeepsEveryTextAcrossGrowthAndOutlivesThePool) {
  std::vector<SharedText> made;
  {
    SharedTextPool pool;
    // Growth of the pool's vector relocates the one-pointer handles, not the bytes, so addresses
    // taken early still match below.
    for (int i = 0; i < 5000; ++i) made.push_back(pool.get("value-" + std::to_string(i)));
    EXPECT_EQ(pool.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
      const SharedText again = pool.get("value-" + std::to_string(i));
      ASSERT_EQ(again.data(), made[static_cast<size_t>(i)].data()) << i;
    }
    EXPECT_EQ(pool.size(), 5000u);
  }
  // The pool is gone here; the counts held by made keep the blocks alive.
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(made[static_cast<size_t>(i)], "value-" + std::to_string(i));
}

}  // namespace
}  // namespace vorn::base
