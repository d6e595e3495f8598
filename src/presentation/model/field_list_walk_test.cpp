#include "presentation/model/field_list_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/model/canonicalize.h"
#include "presentation/model/facts.h"
#include "presentation/model/proposition_test_support.h"

namespace vorn::presentation {
namespace {

using testing::tableList;
using testing::TableField;

// What the walk must tell of a list: the facts made of its fields, counted and told canonical.
void expectSummaryOfTheFacts(FieldKeyTraits& traits, const SemanticFieldList& fields) {
  const std::vector<PresentationFact> facts = presentationSemanticFacts(fields);
  std::vector<uint32_t> rows;
  const FieldListSummary summary = summarizeFieldList(traits, fields, &rows);
  EXPECT_EQ(summary.WithoutIdentity, presentationFactsWithoutIdentity(facts).size());
  EXPECT_EQ(summary.Canonical, presentationFactsCanonical(facts));
  EXPECT_EQ(rows.size(), facts.size());
}

// One set of traits reads one table at a time: lists of two tables read in turn, whose keys have
// the same numbers but other members (an identity or not, with a zero byte or without), are each
// told by their own keys, and the first again after the second. A member with a zero byte in each
// table has every key's traits told.
TEST(FieldListWalk, ListsOfTwoTablesReadInTurnAreToldByTheirOwnKeys) {
  const std::string zero("z\0z", 3);
  const SemanticFieldList first =
      tableList({{{"a", ".b"}, "1", {}}, {{"a", ".c" + zero}, "2", {}}, {{"a", ".name"}, "3", {}}});
  const SemanticFieldList secondWhole =
      tableList({{{"a", ".b"}, "1", {}}, {{"a", ".c"}, "2", {}}, {{"a", ".d"}, "3", {}}, {{"q" + zero}, "4", {}}});
  const SemanticFieldList second(secondWhole.table(), {SemanticFieldList::Run{0, 3, {}, false}});
  ASSERT_TRUE(first.keysAscending() && second.keysAscending());
  FieldKeyTraits traits;
  for (const SemanticFieldList* fields : {&first, &second, &first}) {
    SCOPED_TRACE(fields == &first ? "first" : "second");
    expectSummaryOfTheFacts(traits, *fields);
  }
}

}  // namespace
}  // namespace vorn::presentation
