/*
 * Feeds condition texts to ValidateConditionExpression and compares the resulting status with an
 * expected outcome: acceptance, or one exact error message. The first test walks single
 * conditions, one rule per row, and takes an empty expectation as acceptance. The second uses
 * conditions with several faults, or with many tokens, to pin down which fault is reported first.
 * Messages are compared whole, so rewording one in the validator means changing its rows here.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

struct ConditionCase {
  // Passed on unchanged, odd spacing included. Messages quote it with runs of blanks collapsed:
  // "a\t>  5  OR" comes back as "a > 5 OR".
  std::string expression;
  std::string want;  // empty: accepted
};

TEST(ValidateConditionExpression, GrammarTable) {
  // The quoted part shows how far parsing got. A missing OR operand quotes the whole condition, a
  // missing AND operand just its disjunct: "a AND OR b" is first split at OR into "a AND" and "b",
  // so AND is blamed. Likewise "a > 5 > 6" has two free-standing operators, while in "a > 5>6" the
  // second is stuck inside the value, which gives a different message.
  const ConditionCase cases[] = {
      // Accepted forms.
      {"ready", ""},
      {"a.b-c_d:e/F9", ""},
      {"a > 5 OR b", ""},
      {"a > 1 AND b < 2 OR ready", ""},
      {"a >= 1 and b <= 2 or c == x", ""},
      {"ready != false", ""},
      {"ready == TRUE", ""},
      {"gpu/util:0 > 90 percent", ""},
      {"a > =5", ""},  // a lone "=" is no comparison glyph
      {"notable > 5", ""},
      {"  a\t>   5  ", ""},
      // Empty text.
      {"", "condition is empty"},
      {" \t  ", "condition is empty"},
      // Parentheses and NOT come before anything else.
      {"(a > 5) OR b", "parenthesized conditions are not supported"},
      {"NOT (a)", "parenthesized conditions are not supported"},
      {"a>5 OR b)", "parenthesized conditions are not supported"},
      {"Not ready", "NOT conditions are not supported"},
      {"a > 5 AND not b", "NOT conditions are not supported"},
      {"a>5 OR NOT", "NOT conditions are not supported"},
      // Missing operands.
      {"a > 5 or", R"(logical operator OR has a missing operand in "a > 5 or")"},
      {"OR a", R"(logical operator OR has a missing operand in "OR a")"},
      {"a OR or b", R"(logical operator OR has a missing operand in "a OR or b")"},
      {"AND a > 5", R"(logical operator AND has a missing operand in "AND a > 5")"},
      {"b OR a and", R"(logical operator AND has a missing operand in "a and")"},
      {"a AND OR b", R"(logical operator AND has a missing operand in "a AND")"},
      {"a\t>  5  OR", R"(logical operator OR has a missing operand in "a > 5 OR")"},
      // Atoms with one operator.
      {"> 5", R"(condition atom "> 5" has no observable before operator ">")"},
      {"a <=", R"(condition atom "a <=" has no value after operator "<=")"},
      {"a b > 5", R"(condition atom "a b > 5" has an invalid observable before operator ">")"},
      {"co$t > 5", R"(condition atom "co$t > 5" has invalid observable "co$t")"},
      {"a > 5>6",
       R"(condition atom "a > 5>6" contains an additional or unspaced comparison operator)"},
      {"a == x!=y",
       R"(condition atom "a == x!=y" contains an additional or unspaced comparison operator)"},
      {"ready >= TRUE", R"(boolean condition "ready >= TRUE" supports only == or !=)"},
      {"ready < false", R"(boolean condition "ready < false" supports only == or !=)"},
      // Atoms with several operators or none.
      {"a > 5 > 6", R"(condition atom "a > 5 > 6" contains multiple comparison operators)"},
      {"a == b == c", R"(condition atom "a == b == c" contains multiple comparison operators)"},
      {"a>5", R"(comparison operators must be surrounded by spaces in "a>5")"},
      {"a => 5", R"(comparison operators must be surrounded by spaces in "a => 5")"},
      {"x OR a\t>  5>6",
       R"(condition atom "a > 5>6" contains an additional or unspaced comparison operator)"},
      {"a = 5", R"(condition atom "a = 5" is not a direct observable or comparison)"},
      {"co$t", R"(condition atom "co$t" has an invalid observable name)"},
      {"größe", R"(condition atom "größe" has an invalid observable name)"},
      {"ready AND a!", R"(condition atom "a!" has an invalid observable name)"},
      // A letter beyond ASCII that folds to an ASCII one: the long s reads as "s".
      {"ready < fal\u017fe", "boolean condition \"ready < fal\u017fe\" supports only == or !="},
      {"ready == fal\u017fe", ""},
      // A token as long as a logical word, but not all ASCII, is never that word.
      {"n\u00f6 > 5", "condition atom \"n\u00f6 > 5\" has invalid observable \"n\u00f6\""},
  };
  for (const ConditionCase& c : cases) {
    base::Status got = ValidateConditionExpression(c.expression);
    if (c.want.empty()) {
      // The streamed text is evaluated only when the check fails, so error() is not called on an
      // accepted condition.
      EXPECT_TRUE(got.ok()) << c.expression << ": " << got.error().message();
    } else {
      // Must stop the test rather than carry on, because the next line reads an error that an
      // accepted condition does not have.
      ASSERT_FALSE(got.ok()) << c.expression;
      EXPECT_EQ(got.error().message(), c.want) << c.expression;
    }
  }
}

// Each disjunct is split and its atoms checked before the next disjunct is looked at.
TEST(ValidateConditionExpression, ChecksDisjunctsInOrder) {
  // Every row here must fail, so an empty expectation has no special meaning.
  struct Case {
    std::string expression;
    std::string want;
  } cases[] = {
      {"a>5 OR b AND", R"(comparison operators must be surrounded by spaces in "a>5")"},
      {"b AND OR a>5", R"(logical operator AND has a missing operand in "b AND")"},
      {"a > 5 AND b$ OR c > 5 > 6", R"(condition atom "b$" has an invalid observable name)"},
  };
  // A long condition holds more tokens than are kept in place; it reads the same.
  std::string many;
  // Twelve disjuncts of four tokens each, "x0 > 1 OR " to "x11 > 1 OR ". The text ends in an open
  // OR, so each use has to append an operand.
  for (int i = 0; i < 12; ++i) many += "x" + std::to_string(i) + " > 1 OR ";
  // Shows the prefix is valid by itself, so the failures below come from what is appended.
  EXPECT_TRUE(ValidateConditionExpression(many + "ready").ok());
  const Case longCases[] = {
      {many + "ready OR", R"(logical operator OR has a missing operand in ")" + many + R"(ready OR")"},
      {many + "y > 1 AND z >", R"(condition atom "z >" has no value after operator ">")"},
  };
  // Spans let one loop take arrays of different lengths, three rows and two.
  for (const auto& table : {std::span<const Case>(cases), std::span<const Case>(longCases)}) {
    for (const Case& c : table) {
      base::Status got = ValidateConditionExpression(c.expression);
      ASSERT_FALSE(got.ok()) << c.expression;
      EXPECT_EQ(got.error().message(), c.want) << c.expression;
    }
  }
}

}  // namespace
}  // namespace vorn::reflexspec
