/*
 * Checks that SharedOptional behaves like std::optional to its reader while copies share one value
 * until a holder gets non-const access or is reassigned.
 */
#include "presentation/model/shared_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::presentation {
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
  // Both sides are read as const, since non-const access would separate the copies before their
  // addresses are compared.
  EXPECT_EQ(&*std::as_const(a), &*std::as_const(b));

  b->text = "y";  // non-const access takes a copy of its own
  EXPECT_EQ(a->text, "x");
  EXPECT_EQ(b->text, "y");
  EXPECT_FALSE(a == b);

  // Converting to a std::optional keeps the value, and the two forms still compare equal.
  std::optional<Value> plain = a;
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->text, "x");
  EXPECT_TRUE(a == plain);
  EXPECT_TRUE(SharedOptional<Value>(std::optional<Value>()) == std::nullopt);

  // Emptying one holder must leave the other's value alone.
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
