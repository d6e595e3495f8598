/*
 * Builds tables whose held keys split the same prefix text at different member boundaries, renames
 * their rows and compares whole key texts, so the result must not depend on the split. Each case
 * gets its own table and renamer, and both take two calls over the same held rows.
 */
#include "projection/held_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::projection {
namespace {

TEST(HeldRowsTest, RenamedWhereverTheirMembersPart) {
  // Each held key is built from members, given as a list; "|" parts two members. The held
  // prefix is "p.l[0]" and the rows are renamed under "q.r".
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> want;
  };
  // In "p.l|[0].a" the members are 3 and 5 bytes long, so the 6-byte prefix ends 3 bytes into the
  // second, and only ".a" goes under "q.r".
  const std::vector<Case> cases = {
      {"members end at the prefix",
       {"p|.l|[0]|.a", "p|.l|[0]|.b|.c", "p|.l|[0]|.b|.d"},
       {"q.r.a", "q.r.b.c", "q.r.b.d"}},
      {"keys made whole", {"p.l[0].a", "p.l[0].b.c"}, {"q.r.a", "q.r.b.c"}},
      {"a member spanning the prefix's end",
       {"p.l|[0].a", "p.l|[0].b|.c", "p.l|[0].b|.d"},
       {"q.r.a", "q.r.b.c", "q.r.b.d"}},
      {"whole keys after membered ones", {"p|.l|[0]|.a", "p.l[0].b", "p|.l|[0]|.c"}, {"q.r.a", "q.r.b", "q.r.c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldTable table;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      uint32_t path = FieldTable::kNoParent;
      std::string_view rest = c.keys[i];
      while (!rest.empty()) {
        // The last member has no bar after it, so the failed search is clamped to the remaining
        // length; the clamp below likewise keeps the removal within the text.
        const size_t cut = std::min(rest.find('|'), rest.size());
        path = table.addPath(path, rest.substr(0, cut));
        rest.remove_prefix(std::min(cut + 1, rest.size()));
      }
      table.appendRow(FieldTable::Row{path, table.internValue("v" + std::to_string(i)), 0});
    }
    // Taken before renaming, because the renamed rows are appended to this same table; the second
    // call must cover only the original rows.
    const uint32_t held = static_cast<uint32_t>(table.rows().size());
    HeldRowRenamer renamer;
    const ProductRows renamed = renamer.rename(table, ProductRows{0, held, false}, "p.l[0]", "q.r");
    ASSERT_EQ(renamed.begin, held);
    ASSERT_EQ(renamed.end - renamed.begin, c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      const FieldTable::Row row = table.rows()[renamed.begin + i];
      EXPECT_EQ(table.path(row.path).view(), c.want[i]);
      EXPECT_EQ(table.value(row.value).view(), "v" + std::to_string(i));
    }
    // The renamer keeps only scratch between records: a second record renames as the first.
    const ProductRows again = renamer.rename(table, ProductRows{0, held, false}, "p.l[0]", "q.r");
    ASSERT_EQ(again.end - again.begin, c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(table.path(table.rows()[again.begin + i].path).view(), c.want[i]);
    }
  }
}

}  // namespace
}  // namespace vorn::projection
