#include "base/name_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::base {
namespace {

// Each name is held once, found by a view of any text equal to it, through the table's growth.
TEST(NameSet, HoldsEachNameOnceThroughGrowth) {
  NameSet set;
  EXPECT_FALSE(set.contains("a"));
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(set.insert("n" + std::to_string(i)));
  for (int i = 0; i < 1000; i += 7) EXPECT_FALSE(set.insert("n" + std::to_string(i)));
  EXPECT_EQ(set.size(), 1000u);
  const std::string text = "xn999x";
  EXPECT_TRUE(set.contains(std::string_view(text).substr(1, 4)));
  EXPECT_EQ(set.count("n0"), 1u);
  EXPECT_EQ(set.count("n1000"), 0u);
  EXPECT_FALSE(set.contains(""));
  EXPECT_TRUE(set.insert(""));
  EXPECT_TRUE(set.contains(""));
}

// A set of views finds a name by any equal text, not only by the string it holds a view of.
TEST(NameSet, ViewsFindEqualTextsAndRepeats) {
  const std::vector<std::string> names = {"drift", "signal", "drift", "rule", ""};
  NameViewSet seen;
  seen.reserve(names.size());
  std::vector<bool> added;
  for (const std::string& name : names) added.push_back(seen.insert(name));
  EXPECT_EQ(added, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_TRUE(seen.contains(std::string("rule")));
  EXPECT_FALSE(seen.contains("rules"));
  EXPECT_EQ(seen.size(), 4u);
}

// The first item of each key stays, in the items' order; later repeats go wherever they stand.
TEST(NameSet, KeepFirstOfEachKeyKeepsOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"no repeats", {"b=1", "a=2"}, {"b=1", "a=2"}},
      {"repeats after their first", {"a=1", "b=2", "a=3", "c=4", "b=5"}, {"a=1", "b=2", "c=4"}},
      {"all one key", {"k=1", "k=2", "k=3"}, {"k=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> items = c.items;
    keepFirstOfEachKey(items, [](const std::string& item) { return item.substr(0, item.find('=')); });
    EXPECT_EQ(items, c.want);
  }
}

}  // namespace
}  // namespace vorn::base
