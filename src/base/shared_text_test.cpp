#include "base/shared_text.h"

#include "base/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorn::base {
namespace {

std::string_view asView(std::string_view text) { return text; }

TEST(SharedText, ReadsAndComparesLikeTheStringItHolds) {
  const SharedText none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(asView(none), "");
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(SharedText(std::string()) == none);
  EXPECT_TRUE(SharedText("").empty());

  const SharedText text = std::string("on fire");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.size(), 7u);
  EXPECT_EQ(asView(text), "on fire");
  EXPECT_EQ(text.str(), "on fire");
  EXPECT_EQ(std::string(text), "on fire");
  EXPECT_STREQ(text.c_str(), "on fire");
  EXPECT_EQ(text[3], 'f');
  EXPECT_EQ(std::string(text.begin(), text.end()), "on fire");
  EXPECT_TRUE(text == "on fire");
  EXPECT_TRUE(text == std::string("on fire"));
  EXPECT_TRUE(text == std::string_view("on fire"));
  EXPECT_TRUE(std::string("on fire") == text);
  EXPECT_TRUE("on fire" == text);
  EXPECT_FALSE(text == "on");
  EXPECT_FALSE(text == none);
  EXPECT_TRUE(text != "on");

  // Texts holding a zero byte keep it.
  const SharedText zero = std::string_view("a\0b", 3);
  EXPECT_EQ(zero.size(), 3u);
  EXPECT_EQ(zero.view(), std::string_view("a\0b", 3));
}

TEST(SharedText, OrdersByBytes) {
  // Byte order, not locale or signed-char order: "\xc3\xa9" sorts after every ASCII text.
  std::vector<SharedText> texts = {"b", "\xc3\xa9", "a", "", "ab", "B"};
  std::sort(texts.begin(), texts.end());
  const std::vector<std::string> want = {"", "B", "a", "ab", "b", "\xc3\xa9"};
  ASSERT_EQ(texts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(texts[i], want[i]) << i;

  EXPECT_TRUE(SharedText("a") < std::string_view("b"));
  EXPECT_TRUE(std::string("a") < SharedText("b"));
  EXPECT_TRUE(SharedText("b") > "a");
  EXPECT_TRUE(SharedText() < "a");
}

TEST(SharedText, CopiesShareTheBytesAndMovesEmptyTheSource) {
  SharedText a = "first";
  SharedText b = a;
  EXPECT_EQ(a.data(), b.data());
  b = std::string("second");
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "second");

  SharedText moved(std::move(a));
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(moved, "first");
  SharedText& self = moved;
  moved = self;
  EXPECT_EQ(moved, "first");
  moved = std::move(self);
  EXPECT_EQ(moved, "first");

  {
    // The bytes outlive the holder they were made in.
    SharedText keeper;
    {
      const SharedText maker = std::string(100, 'x');
      keeper = maker;
    }
    EXPECT_EQ(keeper, std::string(100, 'x'));
  }

  moved = std::string_view("");
  EXPECT_TRUE(moved.empty());
  EXPECT_TRUE(moved == SharedText());
}

TEST(SharedText, CopiesMayBeMadeAndDroppedFromManyThreads) {
  // The count is shared by threads holding copies of one text (the sanitizer build checks it).
  const SharedText text = "shared by threads";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&text] {
      std::vector<SharedText> copies;
      for (int i = 0; i < 1000; ++i) copies.push_back(text);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(text, "shared by threads");
}

TEST(SharedTextSlab, CutTextsReadCompareAndShareLikeOthers) {
  std::vector<SharedText> kept;
  {
    SharedTextSlab slab;
    const SharedText key = slab.make("manifest.workloads[0].name");
    EXPECT_EQ(key, "manifest.workloads[0].name");
    EXPECT_EQ(key.size(), 26u);
    EXPECT_STREQ(key.c_str(), "manifest.workloads[0].name");
    EXPECT_EQ(key, SharedText("manifest.workloads[0].name"));
    EXPECT_TRUE(slab.make("").empty());
    const SharedText zero = slab.make(std::string_view("a\0b", 3));
    EXPECT_EQ(zero.view(), std::string_view("a\0b", 3));
    EXPECT_LT(slab.make("a"), slab.make("b"));

    SharedText copy = key;
    EXPECT_EQ(copy.data(), key.data());
    SharedText moved(std::move(copy));
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ(moved.data(), key.data());

    // A long text is made on its own and reads the same.
    const std::string longText(10000, 'k');
    EXPECT_EQ(slab.make(longText), longText);

    // Enough texts to fill several chunks, kept past the slab.
    for (int i = 0; i < 20000; ++i) kept.push_back(slab.make("field." + std::to_string(i)));
    kept.push_back(key);
  }
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(kept[static_cast<size_t>(i)], "field." + std::to_string(i)) << i;
  EXPECT_EQ(kept.back(), "manifest.workloads[0].name");
  // Dropped in any order, each chunk goes with its last text (the sanitizer build checks that
  // none leaks and none goes early).
  for (size_t i = 0; i < kept.size(); i += 2) kept[i] = SharedText();
  for (size_t i = 1; i + 1 < kept.size(); i += 2) EXPECT_EQ(kept[i], "field." + std::to_string(i)) << i;
  kept.clear();
}

TEST(SharedText, FormatsAndJoinsAsText) {
  EXPECT_EQ(format("%s=%q (%v)", SharedText("key"), SharedText("a \"b\""), SharedText()), "key=\"a \\\"b\\\"\" ()");
  EXPECT_EQ(join(std::vector<SharedText>{"a", "", "c"}, ", "), "a, , c");
  EXPECT_EQ(join(std::vector<SharedText>{}, ", "), "");
}

TEST(SharedText, HashesAsItsBytes) {
  std::unordered_set<SharedText> set = {"a", std::string("b")};
  EXPECT_EQ(set.count(SharedText(std::string("a"))), 1u);
  EXPECT_EQ(std::hash<SharedText>()("key"), hashText("key"));
}

}  // namespace
}  // namespace vorn::base
