/*
 * Pins down how SharedList and SharedOptional share and separate. Copies use one buffer or value
 * until one of them is changed, and the change must never show in the other. The tests compare
 * addresses as well as contents, since equal contents alone would not prove sharing.
 */
#include "presentation/model/shared_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "presentation/model/shared_optional.h"

namespace vorn::presentation {
namespace {

using Texts = SharedList<std::string>;

TEST(SharedList, CopiesShareUntilOneChanges) {
  Texts a = {"x", "y"};
  Texts b = a;
  EXPECT_TRUE(b.sharesWith(a));
  // Equal addresses show one buffer behind both lists, and that indexing a non-const list does not
  // part them.
  EXPECT_EQ(&a[0], &b[0]);

  b.push_back("z");
  EXPECT_FALSE(b.sharesWith(a));
  EXPECT_EQ(a, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(b, (std::vector<std::string>{"x", "y", "z"}));

  Texts c = a;
  // Writing goes through edit(), which gives c a buffer of its own first; a keeps "x".
  c.edit()[0] = "changed";
  EXPECT_EQ(a[0], "x");
  EXPECT_EQ(c[0], "changed");

  // A list owned alone changes in place.
  const std::string* before = &c[0];
  // c stopped sharing at its first edit, so this one must not copy again and the address taken
  // before still holds.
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
  // Viewing the list as a plain vector counts as reading too.
  const std::vector<std::string>& items = b;
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(b.sharesWith(a));
}

TEST(SharedList, EmptyListsAndEquality) {
  Texts none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  // A list that never held anything has no buffer at all, yet iterates and compares like one built
  // from an empty vector.
  EXPECT_EQ(none.bufferIdentity(), nullptr);
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(Texts(std::vector<std::string>{}), none);
  EXPECT_EQ(Texts({"a"}), Texts(std::vector<std::string>{"a"}));
  EXPECT_FALSE(Texts({"a"}) == Texts({"b"}));

  Texts cleared = {"a"};
  Texts kept = cleared;
  // Clearing lets go of the shared items for this holder alone; the other keeps its one item.
  cleared.clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(kept.size(), 1u);
}

// The defaulted comparison lets the optionals below be compared by content.
struct Value {
  std::string text;
  bool operator==(const Value&) const = default;
};

TEST(SharedOptional, ReadsLikeAnOptionalAndCopiesOnWrite) {
  SharedOptional<Value> none;
  EXPECT_FALSE(none.has_value());
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == std::nullopt);

  SharedOptional<Value> a = Value{"x"};
  SharedOptional<Value> b = a;
  // as_const matters here: dereferencing a non-const holder takes a copy of its own, which would
  // spoil the address comparison.
  EXPECT_EQ(&*std::as_const(a), &*std::as_const(b));

  b->text = "y";  // non-const access takes a copy of its own
  EXPECT_EQ(a->text, "x");
  EXPECT_EQ(b->text, "y");
  EXPECT_FALSE(a == b);

  std::optional<Value> plain = a;
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->text, "x");
  EXPECT_TRUE(a == plain);
  EXPECT_TRUE(SharedOptional<Value>(std::optional<Value>()) == std::nullopt);

  b = std::nullopt;
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(a->text, "x");
  b.emplace(Value{"z"});
  EXPECT_EQ(b.value().text, "z");
  b.reset();
  EXPECT_TRUE(b == std::nullopt);
}

}  // namespace
}  // namespace vorn::presentation
