/*
 * Checks how a rule's condition and metadata become text and how rules are sorted by response
 * class. The first two tests feed hand-built conditions and a small meta map to the readers and
 * compare the trimmed results. The last files rules through listOf, then checks the lists' order
 * and the class derived from intent and verb.
 */
#include "dsl/lifecycle_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/value.h"

namespace vorn::dsl {
namespace {

using base::Value;
using reflexspec::CompiledRule;
using reflexspec::MetaMap;

TEST(LifecycleRuleCondition, WritesEachConditionKind) {
  struct Case {
    const char* name;
    reflexspec::CompiledWhen when;
    std::string want;
  };
  // Takes the fields in the order kind, metric, op, value, bool, expression, so each row below can
  // fill fields its kind should ignore, such as the metric "x" in the expression row.
  auto when = [](std::string kind, std::string metric, std::string op, std::string value, std::optional<bool> b,
                 std::string expr) {
    reflexspec::CompiledWhen w;
    w.Kind = std::move(kind);
    w.Metric = std::move(metric);
    w.Op = std::move(op);
    w.Value = std::move(value);
    w.BoolValue = b;
    w.ExprRaw = std::move(expr);
    // Every case carries a window, yet no expected text mentions it, which pins that the condition
    // leaves it out.
    w.WindowSec = 300;
    return w;
  };
  const Case cases[] = {
      {"boolean default op", when("boolean", " link_up ", "", "", false, ""), "link_up == false"},
      {"boolean with op", when("boolean", "gpu_healthy", " != ", "", true, ""), "gpu_healthy != true"},
      {"boolean without value", when("boolean", "link_up", "==", "", std::nullopt, ""), ""},
      {"boolean blank metric", when("boolean", " ", "==", "", true, ""), ""},
      {"threshold", when("threshold", " gpu_utilization ", " > ", " 90 ", std::nullopt, ""), "gpu_utilization > 90"},
      {"threshold blank op", when("threshold", "latency", "", "200ms", std::nullopt, ""), "latency 200ms"},
      {"expression", when("expression", "x", ">", "1", std::nullopt, "  a > 1 AND b < 2 "), "a > 1 AND b < 2"},
      {"kind compared by bytes", when("Threshold", "gpu", ">", "1", std::nullopt, " raw "), "raw"},
      {"unknown kind without text", when("", "gpu", ">", "1", std::nullopt, ""), ""},
  };
  for (const Case& c : cases) {
    CompiledRule r;
    r.When = c.when;
    EXPECT_EQ(lifecycleRuleCondition(r), c.want) << c.name;
  }
}

TEST(LifecycleRuleMetaText, ReadsOnlyTextTrimmedInPlace) {
  // The two leading spaces of "  hot  " matter: the address check at the end counts on them.
  MetaMap meta = {{"reason", Value("  hot  ")}, {"count", Value(3)}, {"list", Value(base::List{Value("a")})}};
  EXPECT_EQ(lifecycleRuleMetaString(meta, "reason"), "hot");
  EXPECT_EQ(lifecycleRuleMetaString(meta, "count"), "");
  EXPECT_EQ(lifecycleRuleMetaString(meta, "list"), "");
  EXPECT_EQ(lifecycleRuleMetaString(meta, "missing"), "");
  EXPECT_EQ(lifecycleRuleMetaString({}, "reason"), "");
  // The text is the meta map's own, trimmed.
  const std::string_view text = lifecycleRuleMetaText(meta, "reason");
  EXPECT_EQ(text, "hot");
  // Comparing addresses shows that nothing was copied: the view starts 2 bytes into the stored
  // string, just past its leading spaces.
  EXPECT_EQ(text.data(), meta.find("reason")->second.stringIf()->data() + 2);
}

TEST(LifecycleRulesByClass, FilesEachClassInItsListAndTheRestAsUnclassified) {
  // Has just the two fields that lifecycleRuleClass reads from a record.
  struct Rule {
    std::string IntentType;
    std::string EffectiveVerb;
    bool operator==(const Rule&) const = default;
  };
  LifecycleRulesByClass<Rule> rules;
  struct Case {
    std::string cls;
    // Points at the list inside rules, so it sees what listOf appends.
    const std::vector<Rule>* want;
  };
  const Case cases[] = {
      {"scoped", &rules.Scoped},   {"movement", &rules.Movement}, {"decay", &rules.Decay},
      {"", &rules.Unclassified},   {"Scoped", &rules.Unclassified}, {"other", &rules.Unclassified},
  };
  for (const Case& c : cases) {
    // The class word doubles as the intent type, so the last element of the wanted list tells
    // which push reached it.
    rules.listOf(c.cls).push_back(Rule{c.cls, ""});
    EXPECT_EQ(c.want->back().IntentType, c.cls);
  }
  // One rule per case: three in the named lists and three in Unclassified, where "Scoped" goes
  // because listOf compares case too.
  EXPECT_EQ(rules.size(), 6u);
  const auto lists = rules.lists();
  EXPECT_EQ(lists[0], &rules.Scoped);
  EXPECT_EQ(lists[1], &rules.Movement);
  EXPECT_EQ(lists[2], &rules.Decay);
  EXPECT_EQ(lists[3], &rules.Unclassified);

  // A rule's class comes from its intent type first, then from its effective verb.
  EXPECT_EQ(lifecycleRuleClass(Rule{" Decay ", "migrate"}), "decay");
  // With a blank intent the verb decides, whatever its case.
  EXPECT_EQ(lifecycleRuleClass(Rule{"", "Reroute"}), "movement");
  // A verb of no class gives blank, which listOf files under Unclassified.
  EXPECT_EQ(lifecycleRuleClass(Rule{"", "notify"}), "");
}

}  // namespace
}  // namespace vorn::dsl
