/*
 * Exercises verb normalization and the validation of whole programs, including the exact error
 * texts. Most tests start from one valid program, change a few fields and call Validate, so the
 * outcome can be traced to that change. Since Validate also rewrites its program, several tests
 * read the fields afterwards to see what was trimmed, filled in or left alone. Others pin the
 * order of the steps, the result of a second run and the handling of a very long rule list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

// A program that passes validation and has one element in every list.
Program validProgram() {
  Program p;
  // The rest of the program refers to these two signals by name, though validation does not check
  // that such references exist.
  p.Signals = {{.Name = "gpu_utilization"}, {.Name = "ready"}};
  p.Baselines = {{.Signal = "gpu_utilization", .Expect = "< 80"}};
  p.Drifts = {{.Name = "hot", .When = "gpu_utilization > 90", .ForSec = 60}};
  CompiledRule rule;
  rule.ID = "r1";
  // A BoolValue of false is enough to pass, because the check asks for presence; one failure case
  // below resets it.
  rule.When = {.Kind = "boolean", .Metric = "ready", .Op = "==", .BoolValue = false};
  rule.Do = "restart";
  p.Rules = {rule};
  p.Demo.OnCommand = {"fail_over"};
  // The identifier c1 is what the duplicate case later repeats with a trailing space.
  p.Demo.OnCommandRules = {{.ID = "c1", .Command = "scale_out", .Do = "scale_out"}};
  p.Demo.OnTimer = {{.ID = "t1", .EverySec = 30, .Do = "restart"}};
  return p;
}

// Gives the serialized program as one string, which lets a test compare nearly the whole record at
// once; the stored hash is not part of it.
std::string stable(const Program& p) {
  auto bytes = p.StableBytes();
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::string();
}

// The input is trimmed, lowercased and its spaces turned into underscores before the name is
// looked up, so "  Snap Restore  " becomes snap_restore and then snapshot_and_restore. Two inner
// spaces give snap__restore, which is no known alias and passes through without an expansion.
// Lowercasing covers letters beyond ASCII, as the accented E shows, and a no-break space inside a
// word is not turned into an underscore.
TEST(NormalizeVerb, Table) {
  struct Case {
    std::string in, verb, expansion;
  } cases[] = {
      {"  Snap Restore  ", "snapshot_and_restore", "clone_then_switch_then_decay"},
      {"snapshot restore", "snapshot_and_restore", "clone_then_switch_then_decay"},
      {"Snapshot_And_Restore", "snapshot_and_restore", "clone_then_switch_then_decay"},
      {"THROTTLE", "throttle", "reroute:profile=low"},
      {"fail over", "fail_over", ""},
      {"snap  restore", "snap__restore", ""},
      {" \t ", "", ""},
      {"", "", ""},
      {"migrate", "migrate", ""},
      {"throttle", "throttle", "reroute:profile=low"},
      {"snap_restore", "snapshot_and_restore", "clone_then_switch_then_decay"},
      {"MIGR\u00c9R", "migr\u00e9r", ""},
      {"re\u00a0route", "re\u00a0route", ""},
  };
  // The input is printed with a failure because the rows carry no name of their own.
  for (const Case& c : cases) {
    NormalizedVerb got = NormalizeVerb(c.in);
    EXPECT_EQ(got.Verb, c.verb) << c.in;
    EXPECT_EQ(got.Expansion, c.expansion) << c.in;
  }
}

TEST(Validate, AcceptsValidProgram) {
  Program p = validProgram();
  EXPECT_TRUE(p.Validate().ok());
}

// One failure per validation step and check, each on an otherwise valid program.
TEST(Validate, FailuresWithExactMessages) {
  // Each row changes a fresh valid program through breakIt and gives the full message expected.
  // Messages are compared whole, so the index, the quoting of names and the wording are all fixed
  // here. Rows that quote a name after padding it, such as " gpu_utilization ", also show that
  // trimming happens before the message is built.
  struct Case {
    std::string name;
    std::function<void(Program&)> breakIt;
    std::string want;
  } cases[] = {
      {"signal name", [](Program& p) { p.Signals[1].Name = " \t"; },
       "reflex: signal[1] missing name"},
      {"signal duplicate", [](Program& p) { p.Signals[1].Name = " gpu_utilization "; },
       R"(reflex: duplicate signal name "gpu_utilization")"},
      {"baseline signal", [](Program& p) { p.Baselines[0].Signal = " "; },
       "reflex: baseline[0] missing signal"},
      {"baseline expect", [](Program& p) { p.Baselines[0].Expect = ""; },
       "reflex: baseline[0] missing expect"},
      {"drift name", [](Program& p) { p.Drifts[0].Name = ""; }, "reflex: drift[0] missing name"},
      {"drift duplicate", [](Program& p) { p.Drifts.push_back({.Name = " hot", .When = "ready"}); },
       R"(reflex: duplicate drift name "hot")"},
      {"drift when", [](Program& p) { p.Drifts[0].When = "  "; }, "reflex: drift[0] missing when"},
      {"drift grammar", [](Program& p) { p.Drifts[0].When = " gpu>90 "; },
       R"(reflex: drift[0] name="hot" has invalid when condition: comparison operators must be surrounded by spaces in "gpu>90")"},
      {"drift for_sec", [](Program& p) { p.Drifts[0].ForSec = -1; },
       "reflex: drift[0] for_sec must be >= 0"},
      {"rule id", [](Program& p) { p.Rules[0].ID = " "; }, "reflex: rule[0] missing id"},
      {"rule duplicate", [](Program& p) { p.Rules.push_back(p.Rules[0]); },
       R"(reflex: duplicate rule id "r1")"},
      {"rule do", [](Program& p) { p.Rules[0].Do = "\t"; }, R"(reflex: rule "r1" missing do verb)"},
      {"boolean metric", [](Program& p) { p.Rules[0].When.Metric = " "; },
       R"(reflex: rule "r1" when.boolean missing metric)"},
      {"boolean value", [](Program& p) { p.Rules[0].When.BoolValue.reset(); },
       R"(reflex: rule "r1" when.boolean missing bool_value)"},
      {"boolean window", [](Program& p) { p.Rules[0].When.WindowSec = -5; },
       R"(reflex: rule "r1" when.boolean window_sec < 0)"},
      {"threshold metric",
       [](Program& p) { p.Rules[0].When = {.Kind = "threshold", .Op = ">", .Value = "1"}; },
       R"(reflex: rule "r1" when.threshold missing metric)"},
      {"threshold op",
       [](Program& p) {
         // The operator is white space and not empty, and still counts as missing for a threshold.
         p.Rules[0].When = {.Kind = "threshold", .Metric = "a", .Op = " ", .Value = "1"};
       },
       R"(reflex: rule "r1" when.threshold missing op)"},
      {"threshold value",
       [](Program& p) { p.Rules[0].When = {.Kind = "threshold", .Metric = "a", .Op = ">"}; },
       R"(reflex: rule "r1" when.threshold missing value)"},
      {"threshold window",
       [](Program& p) {
         // Metric, operator and value are filled so that the negative window is the sole fault
         // left to report.
         p.Rules[0].When = {
             .Kind = "threshold", .Metric = "a", .Op = ">", .Value = "1", .WindowSec = -1};
       },
       R"(reflex: rule "r1" when.threshold window_sec < 0)"},
      {"expression raw",
       [](Program& p) { p.Rules[0].When = {.Kind = "expression", .ExprRaw = " "}; },
       R"(reflex: rule "r1" when.expression missing expr_raw)"},
      {"expression window",
       [](Program& p) {
         // This condition has two faults, since a>1 also lacks the spaces the grammar demands.
         // Expecting the window message proves that the window is checked before the expression.
         p.Rules[0].When = {.Kind = "expression", .WindowSec = -1, .ExprRaw = "a>1"};
       },
       R"(reflex: rule "r1" when.expression window_sec < 0)"},
      {"expression grammar",
       [](Program& p) { p.Rules[0].When = {.Kind = "expression", .ExprRaw = "a > 1 AND NOT b"}; },
       R"(reflex: rule "r1" when.expression invalid: NOT conditions are not supported)"},
      {"when kind", [](Program& p) { p.Rules[0].When.Kind = "Boolean"; },
       R"(reflex: rule "r1" has invalid when.kind="Boolean")"},
      {"demo verb", [](Program& p) { p.Demo.OnCommand.push_back(" "); },
       "reflex: demo.on_command contains empty verb at index 1"},
      {"command rule command", [](Program& p) { p.Demo.OnCommandRules[0].Command = "  "; },
       "reflex: demo.on_command_rules[0] missing command"},
      {"command rule do", [](Program& p) { p.Demo.OnCommandRules[0].Do = " \t "; },
       "reflex: demo.on_command_rules[0] missing do"},
      {"command rule duplicate",
       [](Program& p) { p.Demo.OnCommandRules.push_back({.ID = "c1 ", .Command = "x"}); },
       R"(reflex: duplicate demo.on_command_rules id "c1")"},
      {"timer do", [](Program& p) { p.Demo.OnTimer[0].Do = " "; },
       "reflex: demo.on_timer[0] missing do"},
      {"timer every", [](Program& p) { p.Demo.OnTimer[0].EverySec = 0; },
       "reflex: demo.on_timer[0] every_sec must be > 0"},
  };
  // The program is rebuilt for each row, so neither the fault nor the trims of one row can reach
  // the next.
  for (const Case& c : cases) {
    Program p = validProgram();
    c.breakIt(p);
    base::Status got = p.Validate();
    // If the program is accepted, the assertion ends the test before an error message is read from
    // a successful status.
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().message(), c.want) << c.name;
  }
}

// Breaks one thing in each of the five steps at once and repairs them one by one, so the sequence
// of messages shows the order in which the steps run.
TEST(Validate, StepsRunInOrder) {
  Program p = validProgram();
  // The faults are planted from the last step to the first, so the order of reports cannot simply
  // follow the order in which they were made.
  p.Demo.OnTimer[0].EverySec = 0;
  p.Rules[0].Do = "";
  p.Drifts[0].When = "";
  p.Baselines[0].Expect = "";
  p.Signals[0].Name = "";
  std::string want[] = {"reflex: signal[0] missing name", "reflex: baseline[0] missing expect",
                        "reflex: drift[0] missing when", R"(reflex: rule "r1" missing do verb)",
                        "reflex: demo.on_timer[0] every_sec must be > 0"};
  // The same program is used in each round. The first round reports the signal and fills its name,
  // the second then gets as far as the baseline, and so on. By the fifth round the timer is the
  // one fault left; no branch repairs it, and the loop ends.
  for (const std::string& w : want) {
    base::Status got = p.Validate();
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), w);
    // Repair the reported fault; the next step's failure must come up.
    if (p.Signals[0].Name.empty())
      p.Signals[0].Name = "gpu_utilization";
    else if (p.Baselines[0].Expect.empty())
      p.Baselines[0].Expect = "< 80";
    else if (p.Drifts[0].When.empty())
      p.Drifts[0].When = "ready";
    else if (p.Rules[0].Do.empty())
      p.Rules[0].Do = "restart";
  }
}

// Pads nearly all the text fields with white space and checks which ones validation cleans, then
// validates again to show that the normal form is stable.
TEST(Validate, NormalisesInPlaceAndIsIdempotent) {
  Program p = validProgram();
  p.Signals[0] = {.Name = " gpu_utilization\t", .Kind = " Metric "};
  p.Baselines[0] = {.Signal = " gpu_utilization ", .Expect = " < 80 "};
  p.Drifts[0] = {
      .Name = " hot ", .When = " gpu_utilization > 90 ", .Severity = " high ", .Domain = " gpu "};
  p.Rules[0].ID = " r1 ";
  p.Rules[0].Do = " restart ";
  // An empty operator in a boolean condition is accepted and becomes "==", as checked below.
  p.Rules[0].When.Op = "";
  p.Demo.OnCommand = {" fail_over "};
  // The first rule has no verb and takes its normalized command, so "  Fail Over " yields
  // fail_over for both fields. The second has its own verb, which keeps its capital letter, and no
  // identifier, which is allowed.
  p.Demo.OnCommandRules = {{.ID = " c1 ", .Command = "  Fail Over "},
                           {.Command = "scale out", .Do = " Scale "}};
  // One second is the smallest interval that passes.
  p.Demo.OnTimer = {{.ID = " t1 ", .EverySec = 1, .Do = " restart "}};

  ASSERT_TRUE(p.Validate().ok());
  EXPECT_EQ(p.Signals[0].Name, "gpu_utilization");
  EXPECT_EQ(p.Signals[0].Kind, " Metric ");  // kinds are not validated here
  EXPECT_EQ(p.Baselines[0].Signal, "gpu_utilization");
  EXPECT_EQ(p.Baselines[0].Expect, "< 80");
  EXPECT_EQ(p.Drifts[0].Name, "hot");
  EXPECT_EQ(p.Drifts[0].When, "gpu_utilization > 90");
  EXPECT_EQ(p.Drifts[0].Severity, "high");
  EXPECT_EQ(p.Drifts[0].Domain, "gpu");
  EXPECT_EQ(p.Rules[0].ID, "r1");
  EXPECT_EQ(p.Rules[0].Do, "restart");
  EXPECT_EQ(p.Rules[0].When.Op, "==");
  EXPECT_EQ(p.Demo.OnCommand[0], "fail_over");
  EXPECT_EQ(p.Demo.OnCommandRules[0].ID, "c1");
  EXPECT_EQ(p.Demo.OnCommandRules[0].Command, "fail_over");
  EXPECT_EQ(p.Demo.OnCommandRules[0].Do, "fail_over");
  EXPECT_EQ(p.Demo.OnCommandRules[1].Command, "scale_out");
  EXPECT_EQ(p.Demo.OnCommandRules[1].Do, "Scale");  // an authored verb is only trimmed
  EXPECT_EQ(p.Demo.OnTimer[0].ID, " t1 ");          // timer identifiers are left as authored
  EXPECT_EQ(p.Demo.OnTimer[0].Do, "restart");

  // The comparison goes through the serialized form, so it also covers fields not read above. A
  // normalization that kept altering its own result would make the second text differ.
  const std::string once = stable(p);
  ASSERT_TRUE(p.Validate().ok());
  EXPECT_EQ(stable(p), once);
}

// Records what validation accepts on purpose, so that a stricter check added later would show up
// here as a change in behaviour.
TEST(Validate, LeavesUncheckedFormsAlone) {
  Program p = validProgram();
  // Baselines may name unknown signals and repeat.
  p.Baselines.push_back({.Signal = "unknown", .Expect = "x"});
  // An exact copy of the previous baseline: there is no duplicate check for this list.
  p.Baselines.push_back({.Signal = "unknown", .Expect = "x"});
  // Command rules without identifiers may repeat.
  p.Demo.OnCommandRules.push_back({.Command = "a"});
  // Neither of these two rules has an identifier, so they do not collide. Both also lack a verb
  // and get their command as one.
  p.Demo.OnCommandRules.push_back({.Command = "b"});
  // Timer identifiers may repeat.
  p.Demo.OnTimer.push_back({.ID = "t1", .EverySec = 5, .Do = "x"});
  // Boolean and threshold forms skip the grammar: any metric text, any operator.
  CompiledRule threshold;
  threshold.ID = "r2";
  threshold.Do = "reroute";
  threshold.When = {.Kind = "threshold", .Metric = "gpu util$", .Op = "~", .Value = "a>b"};
  p.Rules.push_back(threshold);
  // Copying the first rule brings its verb along, but also its identifier r1, which has to be
  // replaced or the duplicate check would refuse the program.
  CompiledRule boolean = p.Rules[0];
  boolean.ID = "r3";
  boolean.When = {.Kind = "boolean", .Metric = "not (ready)", .Op = "!=", .BoolValue = true};
  p.Rules.push_back(boolean);
  base::Status st = p.Validate();
  EXPECT_TRUE(st.ok()) << st.error().message();
  // Index 2 is the boolean rule added last, after r1 and r2. Its authored operator must survive,
  // because the default fills only an empty one.
  EXPECT_EQ(p.Rules[2].When.Op, "!=");
}

// The timer step runs last, so by the time it fails the signal names have already been trimmed.
// There is no rollback: a caller that needs the authored text after a failure must keep its own
// copy.
TEST(Validate, FailureKeepsTrimsAlreadyMade) {
  Program p = validProgram();
  p.Signals[0].Name = " gpu_utilization ";
  p.Demo.OnTimer[0].EverySec = 0;
  ASSERT_FALSE(p.Validate().ok());
  EXPECT_EQ(p.Signals[0].Name, "gpu_utilization");
}

// Sets the size at which comparing each identifier with those before it would show: 50000 rules
// would take about 1.25 billion comparisons. No time limit is asserted, so a slow check would
// appear as a long run and not as a failure.
TEST(Validate, ManyRulesStayLinear) {
  Program p;
  constexpr int kRules = 50000;
  p.Rules.reserve(kRules);
  for (int i = 0; i < kRules; ++i) {
    CompiledRule r;
    r.ID = "r" + std::to_string(i);
    r.Do = "restart";
    // The expression is valid, so the grammar runs for each rule as well and the loop gets past it
    // to the duplicate.
    r.When = {.Kind = "expression", .ExprRaw = "a > 1 AND b OR c"};
    p.Rules.push_back(std::move(r));
  }
  // The repeated rule goes at the very end, so the whole list has to be checked before it is
  // found. Its index is 50000 / 2, hence the r25000 in the message. The argument refers into the
  // vector that grows, which push_back is required to handle.
  p.Rules.push_back(p.Rules[kRules / 2]);
  base::Status st = p.Validate();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message(), R"(reflex: duplicate rule id "r25000")");
}

}  // namespace
}  // namespace vorn::reflexspec
