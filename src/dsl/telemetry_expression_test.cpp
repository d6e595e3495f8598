/*
 * Checks how authored telemetry text becomes canonical text plus a sorted list of names, and how
 * rules, programs and contract checks build on that result. Most tests walk a table of inputs with
 * the expected answer beside each, so a change in behaviour shows up as one failing row, labelled
 * with its input. Where a function can also work through a TelemetryExpressionCache, the same
 * input goes both ways and the answers must agree, sometimes down to the address of the result.
 * The later tests build small programs by hand, using a helper for rules and one shared contract,
 * and look at what is rewritten or reported.
 */
#include "dsl/telemetry_expression.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dsl/contract_reader.h"
#include "dsl/reflex_compile.h"

namespace vorn::dsl {
namespace {

using Names = std::vector<std::string>;

// Text is cut into tokens at white space alone. That is why "x≥5" has its operator rewritten but
// yields no name, while "x ≥ 5" becomes three tokens and yields "x".
TEST(CanonicalizeTelemetryExpression, CanonicalTextAndNames) {
  struct Case {
    std::string_view authored;
    std::string_view canonical;
    // Expected names are in byte order and free of duplicates: three spellings of one observable,
    // "gpu", "GPU_UTIL" and "gpu_utilization", give a single entry.
    Names names;
  };
  // To follow one row: in "(bw < 10 or Loss > 0.5)" the brackets are set aside, "bw" and "Loss"
  // are replaced by their aliases, the lone "or" becomes "OR", and the brackets return to their
  // places. The numbers are literals, so two names remain.
  const Case cases[] = {
      {"GPU_Util ≥ 90% FOR 5m", "gpu_utilization >= 90% for 5m", {"gpu_utilization"}},
      {"(bw < 10 or Loss > 0.5)", "(bandwidth < 10 OR packet_loss > 0.5)", {"bandwidth", "packet_loss"}},
      {"(gpu_util > 90 AND bw < 10) OR gpu > 95", "(gpu_utilization > 90 AND bandwidth < 10) OR gpu_utilization > 95",
       {"bandwidth", "gpu_utilization"}},
      {"(NOT idle_time", "(NOT idle", {"idle"}},
      {"Loss,", "packet_loss,", {"packet_loss"}},
      {"0.5)", "0.5)", {}},
      {"x≥5", "x>=5", {}},
      {"x ≥ 5", "x >= 5", {"x"}},
      {"Gpu/Util > 1", "Gpu/Util > 1", {}},
      {"drops > 5 per minute", "drops > 5 per minute", {"drops", "minute"}},
      // White space of any kind collapses to single spaces.
      {"  a\t>\n1   and\r\nb < 2  ", "a > 1 AND b < 2", {"a", "b"}},
      {"", "", {}},
      {" \t\n ", "", {}},
      // Keywords: standalone ones take their canonical case, joined ones keep theirs.
      {"a Or B aNd NOT c", "a OR b AND NOT c", {"a", "b", "c"}},
      {"x FOR 5m PER Cycle CYCLES True FALSE", "x for 5m per cycle cycles true false", {"x"}},
      {"(and) Or,", "(and) Or,", {}},
      // Literals stay as written and are never names; lone "c" and "kb" are identifiers.
      {"NaN Inf% infinityc INF nil NULL Nil", "NaN Inf% infinityc INF nil NULL Nil", {}},
      {"c > 1 kb", "c > 1 kb", {"c", "kb"}},
      {"+Loss -bw .5x 1e3", "+Loss -bw .5x 1e3", {}},
      // Aliases are rewritten inside brackets too; ":" stays inside one identifier.
      {"[GPU], {bw}; (LOSS))", "[gpu_utilization], {bandwidth}; (packet_loss))",
       {"bandwidth", "gpu_utilization", "packet_loss"}},
      {"Node:GPU > 1", "node:gpu > 1", {"node:gpu"}},
      // Outside the identifier set nothing changes.
      {"Gpü > 1 and Temp＞2", "Gpü > 1 AND Temp>2", {}},
      {"gpu > 1 or GPU_UTIL < 2 or gpu_utilization == 3", "gpu_utilization > 1 OR gpu_utilization < 2 OR gpu_utilization == 3",
       {"gpu_utilization"}},
      {"a != b == c <= d", "a != b == c <= d", {"a", "b", "c", "d"}},
      {"a › 1 \xE2\x8C\xAA 2 ❯ 3 ＜ 4 ≤ 5", "a > 1 > 2 > 3 < 4 <= 5", {"a"}},
      {"a ≠ 1 ‹ 2", "a ≠ 1 ‹ 2", {"a"}},
  };
  // A compile's cache gives the same texts and names, the authored and the canonical text
  // sharing one cache as they do in a compile.
  TelemetryExpressionCache cache;
  for (const auto& c : cases) {
    EXPECT_EQ(CanonicalizeTelemetryExpression(c.authored), c.canonical) << c.authored;
    EXPECT_EQ(telemetryExpressionObservableNames(c.authored), c.names) << c.authored;
    // Collected names must already be canonical, since readers of the list use them without
    // converting them again.
    for (const std::string& name : c.names) EXPECT_EQ(canonicalObservableName(name), name) << c.authored;
    // The canonical text is a fixed point.
    EXPECT_EQ(CanonicalizeTelemetryExpression(c.canonical), c.canonical) << c.authored;
    // The second pass asks for texts the cache has already answered, so a stored answer is held to
    // the same expectation as a fresh one.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(cache.canonical(c.authored), c.canonical) << c.authored;
      EXPECT_EQ(canonicalTelemetryExpression(c.canonical, &cache), c.canonical) << c.authored;
      EXPECT_EQ(telemetryExpressionObservableNames(c.authored, &cache), c.names) << c.authored;
    }
  }
  // A text asked for again is the one made the first time, not a new one.
  EXPECT_EQ(&cache.canonical(cases[0].authored), &cache.canonical(std::string(cases[0].authored)));
  // The temporary string holds the same bytes at another address, so getting the same object back
  // shows that lookup goes by content and not by where the text lies.
  EXPECT_EQ(&cache.observableNames(cases[0].authored), &cache.observableNames(std::string(cases[0].authored)));
  // A null cache is accepted and gives the same text as the call without one.
  EXPECT_EQ(canonicalTelemetryExpression(cases[1].authored, nullptr), cases[1].canonical);
}

// A cache of many texts keeps each answer where it first made it and tells texts apart that
// share a prefix, a length or nothing but their bytes.
TEST(TelemetryExpressionCache, ManyTextsKeepTheirAnswers) {
  TelemetryExpressionCache cache;
  // Both results are kept as references while hundreds of further texts go in. The cache must not
  // move or rebuild stored answers as it grows, or these references would dangle.
  const std::string& first = cache.canonical("GPU_UTIL > 1");
  const std::vector<std::string>& firstNames = cache.observableNames("GPU_UTIL > 1");
  std::vector<std::string> texts;
  // Produces texts such as "Q8 > 1" (8 % 7 is 1). "Q1" is a prefix of "Q10", and many texts have
  // equal length, so a lookup comparing less than the full text would mix them up.
  for (int i = 0; i < 300; ++i) texts.push_back("Q" + std::to_string(i) + " > " + std::to_string(i % 7));
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& text : texts) {
      EXPECT_EQ(cache.canonical(text), CanonicalizeTelemetryExpression(text)) << text;
      EXPECT_EQ(cache.observableNames(text), telemetryExpressionObservableNames(text)) << text;
      auto got = cache.ruleCondition(text, "", "");
      // Stops the test here on failure, because the next line reads through the result.
      ASSERT_TRUE(got.ok()) << text;
      EXPECT_EQ(got->Metric, compileRuleWhen(text, "", "")->Metric) << text;
    }
  }
  // Asked again after all the insertions, the first text must still lead to the very same objects,
  // with their contents intact.
  EXPECT_EQ(&first, &cache.canonical("GPU_UTIL > 1"));
  EXPECT_EQ(first, "gpu_utilization > 1");
  EXPECT_EQ(&firstNames, &cache.observableNames("GPU_UTIL > 1"));
  EXPECT_EQ(firstNames, std::vector<std::string>{"gpu_utilization"});
  // The parts of a condition are kept apart: moving text from one to the other is another key.
  EXPECT_EQ(cache.ruleCondition("a > 1", "b > 2", "")->ExprRaw, compileRuleWhen("a > 1", "b > 2", "")->ExprRaw);
  EXPECT_EQ(cache.ruleCondition("a > 1 AND b > 2", "", "")->ExprRaw,
            compileRuleWhen("a > 1 AND b > 2", "", "")->ExprRaw);
  // Only the third part differs between these two calls: "5m" is 5 * 60 = 300 seconds and an empty
  // window is 0. If the window were left out of the key, the second call would return 300.
  EXPECT_EQ(cache.ruleCondition("a > 1", "", "5m")->WindowSec, 300);
  EXPECT_EQ(cache.ruleCondition("a > 1", "", "")->WindowSec, 0);
}

// The single-token form trims its input but does not look for operators inside it, so "x>1" comes
// back whole.
TEST(CanonicalizeTelemetryExpression, SingleTokens) {
  struct Case {
    std::string_view token;
    std::string_view want;
  };
  // Punctuation is put back around the converted core: "IDLE_TIME;" is handled as "IDLE_TIME" plus
  // ";" and ends as "idle;". A literal core such as the one in "(NaN)" keeps its capitals, where
  // an identifier would be lower-cased.
  const Case cases[] = {
      {"", ""},       {"  ", ""},      {" OR ", "OR"},     {"(", "("},       {")", ")"},
      {">=", ">="},   {"==", "=="},    {"Cycles", "cycles"}, {"(gpu", "(gpu_utilization"},
      {"(NOT", "(NOT"}, {"10%)", "10%)"}, {"((", "(("},   {"x>1", "x>1"},   {"IDLE_TIME;", "idle;"},
      {"(NaN)", "(NaN)"}, {"(Inf%)", "(Inf%)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalizeTelemetryExpressionToken(c.token), c.want) << c.token;
  }
}

// Opening marks are taken from the front and closing marks from the back, after trimming. In ")("
// neither end has the right kind of mark, so the whole token is core; in "a(b)" only the last
// bracket comes off, leaving "a(b".
TEST(SplitTelemetryTokenPunctuation, Parts) {
  struct Case {
    std::string_view token;
    std::string_view prefix, core, suffix;
  };
  const Case cases[] = {
      {"x", "", "x", ""},
      {" ([{x}]); ", "([{", "x", "}]);"},
      {"((", "((", "", ""},
      {"))", "", "", "))"},
      {"(,", "(", "", ","},
      {")(", "", ")(", ""},
      {"a(b)", "", "a(b", ")"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    TelemetryTokenParts p = splitTelemetryTokenPunctuation(c.token);
    EXPECT_EQ(p.Prefix, c.prefix) << c.token;
    EXPECT_EQ(p.Core, c.core) << c.token;
    EXPECT_EQ(p.Suffix, c.suffix) << c.token;
  }
}

// The three classes overlap: "90" is both literal and identifier, and "True" is all three. Being
// an identifier is therefore not enough to be a name; code that collects names must also rule out
// literals and keywords.
TEST(TelemetryTokenClasses, LiteralsKeywordsIdentifiers) {
  struct Case {
    std::string_view token;
    bool literal, keyword, identifier;
  };
  // A leading sign or digit makes a literal even when the rest is no number, as in "+x". The words
  // for infinity and not-a-number may carry one trailing "%" or "c", so "nanc" is a literal but
  // "nan%x" is not, and "c" alone has nothing to qualify.
  const Case cases[] = {
      {"90", true, false, true},        {"-1", true, false, true},     {".5", true, false, true},
      {"+x", true, false, false},       {"nil", true, false, true},    {"NULL", true, false, true},
      {"True", true, true, true},       {"inf", true, false, true},    {"Infinity%", true, false, false},
      {"nanc", true, false, true},      {"INFC", true, false, true},   {"c", false, false, true},
      {"kb", false, false, true},       {"infin", false, false, true}, {"nan%x", false, false, false},
      {"or", false, true, true},        {" CYCLE ", false, true, true}, {"a-b.c:d_9", false, false, true},
      {"a/b", false, false, false},     {"gpü", false, false, false},  {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(telemetryTokenLooksLikeLiteral(c.token), c.literal) << c.token;
    EXPECT_EQ(isTelemetryExpressionKeyword(c.token), c.keyword) << c.token;
    EXPECT_EQ(isTelemetryIdentifier(c.token), c.identifier) << c.token;
  }
  // Leading white space is skipped before the first character is judged; blank text has no such
  // character and gives false.
  EXPECT_TRUE(telemetryHasLeadingNumber("  7x"));
  EXPECT_FALSE(telemetryHasLeadingNumber("x7"));
  EXPECT_FALSE(telemetryHasLeadingNumber("   "));
}

// A threshold is a number, a number with one "%" or "c" after it, or a duration. The forms do not
// combine: "5mc" fails because "5m" is not a number. A unit without a number, such as "ms", fails
// too.
TEST(ParseThresholdMaybe, NumbersPercentsCountsAndDurations) {
  struct Case {
    std::string_view token;
    bool want;
  };
  const Case cases[] = {
      {"90", true},     {"90%", true},   {"2c", true},    {"5m", true},    {"1h30m", true},
      {"-2.5e3", true}, {"0x1p4", true}, {"INF%", true},  {"infinityc", true}, {" NaN ", true},
      {"", false},      {"c", false},    {"%", false},    {"kb", false},   {"5mc", false},
      {"x%", false},    {"5 m", false},  {"m5", false},
      {".5S", true},    {"+1h", true},   {"-0", true},    {"ms", false},   {"inf", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parseThresholdMaybe(c.token), c.want) << c.token;
}

// Unlike parseThresholdMaybe, this parser does not trim: " 1" and "1 " are refused. The whole text
// has to be consumed, so "1.2.3" and "1e+" give no value rather than the part that could be read.
TEST(ParseTelemetryFloat, DecimalHexAndWords) {
  struct Case {
    std::string_view text;
    std::optional<double> want;
  };
  // In hexadecimal "e" is a digit and only "p" starts an exponent: "0x1e3" is 256 + 224 + 3 = 483,
  // while "0x1.8p1" is 1.5 * 2 = 3. Too large a result is refused, but one too small to represent,
  // like "1e-400", becomes 0.
  const Case cases[] = {
      {"1.5", 1.5},        {"-2e3", -2000},      {"+.5", 0.5},        {"5.", 5},
      {"1E+2", 100},       {"0x1.8p1", 3},       {"-0X10", -16},      {"0x.8", 0.5},
      {"0xAp-1", 5},       {"1e-400", 0},        {"0e999", 0},        {"1e400", std::nullopt},
      {"0x1p99999", std::nullopt},               {"", std::nullopt},  {"+", std::nullopt},
      {".", std::nullopt}, {"1e", std::nullopt}, {"1e+", std::nullopt}, {"0x", std::nullopt},
      {"0x1e3", 0x1e3},    {"0x1p", std::nullopt}, {"1.2.3", std::nullopt}, {"1_000", std::nullopt},
      {"abc", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"+nan", std::nullopt},
      {"infinit", std::nullopt}, {"0x1.8e1", 1.554931640625},
  };
  for (const auto& c : cases) {
    std::optional<double> got = parseTelemetryFloat(c.text);
    // Presence is compared first and ends the test on a mismatch, so the wanted value is read only
    // when there is one.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.text;
    }
  }
  for (std::string_view word : {"inf", "INF", "Infinity", "+inf", "-infinity"}) {
    auto got = parseTelemetryFloat(word);
    ASSERT_TRUE(got.has_value()) << word;
    EXPECT_TRUE(std::isinf(*got)) << word;
    // Both infinities pass the check above, so the sign is compared separately.
    EXPECT_EQ(*got < 0, word[0] == '-') << word;
  }
  // Not-a-number compares unequal even to itself, so these words cannot sit in the table above,
  // which compares with equality. A signed form such as "+nan" is refused there, although "+inf"
  // is accepted.
  for (std::string_view word : {"nan", "NaN", "NAN"}) {
    auto got = parseTelemetryFloat(word);
    ASSERT_TRUE(got.has_value()) << word;
    EXPECT_TRUE(std::isnan(*got)) << word;
  }
}

// Sets both the metric and the expression whatever the kind, which lets a test fill the field that
// a kind should ignore and check that it is ignored.
reflexspec::CompiledRule rule(std::string id, std::string kind, std::string metric, std::string expr) {
  reflexspec::CompiledRule r;
  r.ID = std::move(id);
  r.When.Kind = std::move(kind);
  r.When.Metric = std::move(metric);
  r.When.ExprRaw = std::move(expr);
  return r;
}

// The kind picks the field that is read: "threshold" and "boolean" use the metric, "expression"
// uses the expression text, and the other kinds tried here give no names. Kinds match exactly, so
// "Threshold" falls in the last group. A blank metric gives an empty list, not a list with an
// empty name.
TEST(RuleReferencedObservableNames, ByConditionKind) {
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "threshold", " GPU ", "")), Names{"gpu_utilization"});
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "boolean", "Link_Up", "")), Names{"link_up"});
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "boolean", "  ", "")), Names{});
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "expression", "ignored", "Loss > 1 or bw < 2 or loss > 3")),
            (Names{"bandwidth", "packet_loss"}));
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "Threshold", "gpu", "gpu > 1")), Names{});
  EXPECT_EQ(RuleReferencedObservableNames(rule("r", "timer", "gpu", "gpu > 1")), Names{});
}

// Through a compile's cache an expression's names are the cache's own list, and each name
// read is canonical as it stands, so no reader makes it canonical again.
TEST(RuleReferencedObservableNames, ThroughCacheGivesTheCachesList) {
  TelemetryExpressionCache cache;
  // Backs the returned reference when the cache has no list to lend, so it has to outlive every
  // use of that reference.
  std::vector<std::string> storage;
  const reflexspec::CompiledRule expression = rule("r", "expression", "", "Loss > 1 or GPU < 2 or bw > 3 or Node:X");
  const std::vector<std::string>& got = RuleReferencedObservableNames(expression, &cache, storage);
  EXPECT_EQ(got, (Names{"bandwidth", "gpu_utilization", "node:x", "packet_loss"}));
  EXPECT_EQ(&got, &cache.observableNames(expression.When.ExprRaw));
  EXPECT_EQ(RuleReferencedObservableNames(expression), got);
  for (const std::string& name : got) EXPECT_EQ(canonicalObservableName(name), name);
  const reflexspec::CompiledRule threshold = rule("r", "threshold", " GPU ", "");
  // A threshold's single name is written into the caller's storage and that same vector is
  // returned, in contrast to the expression above.
  EXPECT_EQ(&RuleReferencedObservableNames(threshold, &cache, storage), &storage);
  EXPECT_EQ(storage, Names{"gpu_utilization"});
}

// Five inputs leave three names: the blank one is dropped, and "GPU" turns into "gpu_utilization",
// which is already present.
TEST(SortedTelemetryNameSet, CanonicalisesAgainAndMerges) {
  EXPECT_EQ(sortedTelemetryNameSet({"b", "GPU", "gpu_utilization", " ", "a"}),
            (Names{"a", "b", "gpu_utilization"}));
  EXPECT_TRUE(sortedTelemetryNameSet({}).empty());
}

// In a rule, only the field its kind reads is rewritten. The threshold rule keeps "Loss > 1" as
// authored, and the rule of kind "other" keeps both fields.
TEST(CanonicalizeProgramTelemetryReferences, RewritesInPlace) {
  reflexspec::Program p;
  p.Signals.push_back({" GPU ", 3, " Gauge ", " dcgm ", " node ", " gpu ", {}});
  p.Baselines.push_back({"bw", " < 5 ", {}});
  p.Drifts.push_back({" Hot ", "Temp ≥ 90  or  LOSS > 1", 60, " high ", " net ", {}});
  p.Rules.push_back(rule("r1", "expression", "", "(GPU > 1)"));
  p.Rules.push_back(rule("r2", "threshold", "Loss", "Loss > 1"));
  p.Rules.push_back(rule("r3", "other", "Loss", "Loss > 1"));
  CanonicalizeProgramTelemetryReferences(p);
  EXPECT_EQ(p.Signals[0].Name, "gpu_utilization");
  EXPECT_EQ(p.Signals[0].ID, 3u);
  EXPECT_EQ(p.Signals[0].Kind, "gauge");
  EXPECT_EQ(p.Signals[0].Source, "dcgm");
  EXPECT_EQ(p.Signals[0].Scope, "node");
  EXPECT_EQ(p.Signals[0].Domain, "gpu");
  EXPECT_EQ(p.Baselines[0].Signal, "bandwidth");
  EXPECT_EQ(p.Baselines[0].Expect, "< 5");
  EXPECT_EQ(p.Drifts[0].Name, "hot");
  // One text passes through each step: "≥" becomes ">=", the double spaces collapse, "or" is
  // upper-cased and "LOSS" is replaced by its alias.
  EXPECT_EQ(p.Drifts[0].When, "temp >= 90 OR packet_loss > 1");
  EXPECT_EQ(p.Drifts[0].ForSec, 60);
  EXPECT_EQ(p.Drifts[0].Severity, "high");
  EXPECT_EQ(p.Drifts[0].Domain, "net");
  EXPECT_EQ(p.Rules[0].When.ExprRaw, "(gpu_utilization > 1)");
  EXPECT_EQ(p.Rules[1].When.Metric, "packet_loss");
  EXPECT_EQ(p.Rules[1].When.ExprRaw, "Loss > 1");
  EXPECT_EQ(p.Rules[2].When.Metric, "Loss");
  EXPECT_EQ(p.Rules[2].When.ExprRaw, "Loss > 1");
}

// Declares one name of each sort a rule may refer to: a metric, a derived observable kept among
// the metrics, a signal, and the output of a drift.
TelemetryContract declaredContract() {
  TelemetryContract c;
  TelemetryObservable metric;
  metric.Name = "gpu_utilization";
  metric.Class = "metric";
  TelemetryObservable signal;
  signal.Name = "link";
  signal.Class = "signal";
  TelemetryObservable derived;
  derived.Name = "drop_packets";
  derived.Class = "derived";
  c.Metrics = {metric, derived};
  c.Signals = {signal};
  c.Drifts.push_back({"starved", "gpu_utilization < 1", 0, "", "", std::nullopt});
  return c;
}

// "GPU" passes because it is looked up by canonical name, and "starved" because a drift's name
// counts as declared. Rule "d" names something undeclared, but its kind refers to no observables,
// so nothing is reported.
TEST(VerifyRuleObservableContract, DeclaredReferencesPass) {
  reflexspec::Program p;
  p.Rules.push_back(rule("a", "threshold", "GPU", ""));
  p.Rules.push_back(rule("b", "boolean", "link", ""));
  p.Rules.push_back(rule("c", "expression", "", "starved > 0 and drop_packets > 1"));
  p.Rules.push_back(rule("d", "custom", "undeclared", "undeclared > 1"));
  EXPECT_TRUE(VerifyRuleObservableContract(&p, declaredContract()).empty());
}

// Rules and names are added out of order on purpose; issues must come back by rule and then by
// name. "x" occurs twice in its rule but is reported once, and "gpu" resolves to a declared
// metric.
TEST(VerifyRuleObservableContract, ReportsEveryUndeclaredReferenceSorted) {
  reflexspec::Program p;
  p.Rules.push_back(rule("r2", "expression", "", "zeta > 1 or alpha < 2 or gpu > 3"));
  p.Rules.push_back(rule("r1", "expression", "", "y > 1 and x > 2 and x < 9"));
  auto issues = VerifyRuleObservableContract(&p, declaredContract());
  auto message = [](std::string_view name) {
    return "rule references \"" + std::string(name) +
           "\" but telemetry does not declare it as a metric, signal, or drift output";
  };
  std::vector<TelemetryContractIssue> want = {
      {"r1", "x", "undeclared_rule_reference", message("x")},
      {"r1", "y", "undeclared_rule_reference", message("y")},
      {"r2", "alpha", "undeclared_rule_reference", message("alpha")},
      {"r2", "zeta", "undeclared_rule_reference", message("zeta")},
  };
  EXPECT_EQ(issues, want);
}

// A null program is reported as a single issue with empty rule and name, so callers handle it like
// the other issues.
TEST(VerifyRuleObservableContract, MissingProgram) {
  auto issues = VerifyRuleObservableContract(nullptr, declaredContract());
  std::vector<TelemetryContractIssue> want = {{"", "", "undeclared_rule_reference", "reflex program is nil"}};
  EXPECT_EQ(issues, want);
}

// Fields are compared in the order they are declared, the first difference deciding: {"a", "x",
// "j", "z"} precedes {"a", "x", "k", "m"} although "z" is after "m". Capitals come before small
// letters in byte order, so "A" leads.
TEST(SortTelemetryContractIssues, ByEveryFieldInBytes) {
  std::vector<TelemetryContractIssue> issues = {
      {"b", "x", "k", "m"}, {"a", "y", "k", "m"}, {"a", "x", "k", "n"}, {"a", "x", "k", "m"},
      {"a", "x", "j", "z"}, {"A", "x", "k", "m"},
  };
  sortTelemetryContractIssues(issues);
  std::vector<TelemetryContractIssue> want = {
      {"A", "x", "k", "m"}, {"a", "x", "j", "z"}, {"a", "x", "k", "m"}, {"a", "x", "k", "n"},
      {"a", "y", "k", "m"}, {"b", "x", "k", "m"},
  };
  EXPECT_EQ(issues, want);
}

}  // namespace
}  // namespace vorn::dsl
