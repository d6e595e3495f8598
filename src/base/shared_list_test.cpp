/*
 * Tests copy-on-write by comparing buffer addresses as well as contents, since equal lists in
 * separate buffers would pass a comparison of contents alone.
 */
#include "base/shared_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::base {
namespace {

using Texts = SharedList<std::string>;

TEST(SharedList, CopiesShareUntilOneChanges) {
  Texts a = {"x", "y"};
  Texts b = a;
  EXPECT_TRUE(b.sharesWith(a));
  EXPECT_EQ(&a[0], &b[0]);

  // Two holders share the buffer here, so push_back copies the vector first and appends to b's
  // copy alone.
  b.push_back("z");
  EXPECT_FALSE(b.sharesWith(a));
  EXPECT_EQ(a, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(b, (std::vector<std::string>{"x", "y", "z"}));

  Texts c = a;
  c.edit()[0] = "changed";
  EXPECT_EQ(a[0], "x");
  EXPECT_EQ(c[0], "changed");

  // A list owned alone changes in place.
  const std::string* before = &c[0];
  c.edit()[1] = "w";
  EXPECT_EQ(&c[0], before);
}

TEST(SharedList, ReadingNeverUnshares) {
  Texts a = {"x"};
  Texts b = a;
  // Non-const holders read through const access only: the buffer stays shared.
  for (const std::string& text : b) EXPECT_EQ(text, "x");
  EXPECT_EQ(b[0], "x");
  EXPECT_EQ(b.front(), "x");
  const std::vector<std::string>& items = b;
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(b.sharesWith(a));
}

TEST(SharedList, EmptyListsAndEquality) {
  Texts none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.bufferIdentity(), nullptr);
  EXPECT_EQ(none.begin(), none.end());
  // An empty vector gets no buffer either, so both sides have a null identity.
  EXPECT_EQ(Texts(std::vector<std::string>{}), none);
  EXPECT_EQ(Texts({"a"}), Texts(std::vector<std::string>{"a"}));
  EXPECT_FALSE(Texts({"a"}) == Texts({"b"}));

  Texts cleared = {"a"};
  Texts kept = cleared;
  // Drops only this holder's count; clearing the shared vector in place would empty kept too.
  cleared.clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace vorn::base
