#include "base/shared_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::base {
namespace {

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
  EXPECT_EQ(&*std::as_const(a), &*std::as_const(b));

  b->text = "y";  // non-const access takes a copy of its own
  EXPECT_EQ(a->text, "x");
  EXPECT_EQ(b->text, "y");
  EXPECT_FALSE(a == b);

  std::optional<Value> plain = a;
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->text, "x");
  EXPECT_TRUE(a == plain);
  EXPECT_TRUE(a == Value{"x"});
  EXPECT_FALSE(a == Value{"y"});
  EXPECT_FALSE(none == Value{"x"});
  EXPECT_TRUE(SharedOptional<Value>(std::optional<Value>()) == std::nullopt);

  b = std::nullopt;
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(a->text, "x");
  b.emplace(Value{"z"});
  EXPECT_EQ(b.value().text, "z");
  b.reset();
  EXPECT_TRUE(b == std::nullopt);
}

TEST(SharedOptional, EmptyReadsAsAnEmptyValueAndEditsMakeOneOwnedByTheHolder) {
  const SharedOptional<Value> none;
  EXPECT_EQ(none.valueOrEmpty(), Value{});
  EXPECT_FALSE(none.has_value());

  SharedOptional<Value> a;
  a.valueToEdit().text = "x";
  EXPECT_EQ(std::as_const(a).valueOrEmpty().text, "x");

  SharedOptional<Value> b = a;
  b.valueToEdit().text = "y";  // the shared value is copied before the edit
  EXPECT_EQ(a->text, "x");
  EXPECT_EQ(b->text, "y");
}

TEST(SharedOptional, HoldersCopiedMovedAndAssignedKeepTheirOwnValues) {
  SharedOptional<Value> a = Value{"a"};
  SharedOptional<Value> copy(a);
  SharedOptional<Value> moved(std::move(copy));
  EXPECT_FALSE(copy.has_value());  // NOLINT(bugprone-use-after-move): a moved-from holder is empty
  EXPECT_EQ(&*std::as_const(moved), &*std::as_const(a));

  SharedOptional<Value> assigned = Value{"old"};
  assigned = a;
  EXPECT_EQ(&*std::as_const(assigned), &*std::as_const(a));
  assigned = std::as_const(assigned);  // self-assignment keeps the value
  EXPECT_EQ(assigned->text, "a");
  SharedOptional<Value>& alias = assigned;
  assigned = std::move(alias);  // self-move keeps the value
  EXPECT_EQ(std::as_const(assigned)->text, "a");

  // The value outlives the holder it was made in, and a change after every other holder let go
  // needs no copy.
  a.reset();
  moved = std::nullopt;
  ASSERT_TRUE(assigned.has_value());
  const Value* before = &*std::as_const(assigned);
  assigned->text = "changed";
  EXPECT_EQ(&*std::as_const(assigned), before);
  EXPECT_EQ(assigned->text, "changed");

  // emplace may be given the holder's own value.
  assigned.emplace(*std::as_const(assigned));
  EXPECT_EQ(assigned->text, "changed");

  std::vector<SharedOptional<Value>> many(3, SharedOptional<Value>(Value{"shared"}));
  many.push_back(many.front());
  many.erase(many.begin());
  for (const SharedOptional<Value>& holder : many) EXPECT_EQ(holder->text, "shared");
  EXPECT_EQ(&*std::as_const(many)[0], &*std::as_const(many)[2]);
}

}  // namespace
}  // namespace vorn::base
