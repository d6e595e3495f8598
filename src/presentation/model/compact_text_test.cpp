/*
 * Checks that CompactText reads and compares like a std::string, copies deeply, empties a
 * moved-from text and survives self-assignment.
 */
#include "presentation/model/compact_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace vorn::presentation {
namespace {

// Passing a CompactText to these parameters makes its implicit conversions run.
std::string_view asView(std::string_view text) { return text; }
const std::string& asString(const std::string& text) { return text; }

TEST(CompactText, ReadsAndComparesLikeTheStringItHolds) {
  const CompactText none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(asString(none), "");
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(CompactText(std::string()) == none);

  const CompactText text = std::string("on fire");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.size(), 7u);
  EXPECT_EQ(asView(text), "on fire");
  EXPECT_EQ(asString(text), "on fire");
  EXPECT_EQ(std::string(text.begin(), text.end()), "on fire");
  EXPECT_TRUE(text == "on fire");
  EXPECT_TRUE(text == std::string("on fire"));
  EXPECT_TRUE(text == std::string_view("on fire"));
  // With the string on the left, the comparison is still found through the friends of the
  // CompactText operand.
  EXPECT_TRUE(std::string("on fire") == text);
  EXPECT_FALSE(text == "on");
  EXPECT_FALSE(text == none);
}

TEST(CompactText, CopiesAreDeepAndMovesEmptyTheSource) {
  CompactText a = "first";
  CompactText b = a;
  // Given two char pointers, EXPECT_NE compares addresses, not bytes, so equal texts must sit in
  // separate buffers.
  EXPECT_NE(a.data(), b.data());
  b = std::string("second");
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "second");

  CompactText moved(std::move(a));
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(moved, "first");
  // Copy assignment copies before it swaps, so the old text is freed only after it was read.
  moved = moved;  // NOLINT(clang-diagnostic-self-assign-overloaded): self-assignment keeps the text
  EXPECT_EQ(moved, "first");
  CompactText& alias = moved;
  // The temporary takes the pointer, leaving null behind, and the swap hands it back.
  moved = std::move(alias);
  EXPECT_EQ(moved, "first");

  moved = std::string_view("");
  EXPECT_TRUE(moved.empty());
  EXPECT_TRUE(moved == CompactText());
}

}  // namespace
}  // namespace vorn::presentation
