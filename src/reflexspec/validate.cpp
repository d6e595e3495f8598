/*
 * Checks a program and brings its text into normal form in the same pass. Program::Validate runs
 * one step per list in a fixed order and returns the first failure, and the rule step hands each
 * condition to CompiledWhen::validate. Strings are trimmed in place before they are tested, so
 * changes made before a failure stay in the program. The duplicate checks hold views into those
 * same strings, which is why a name must have its final text before it enters the set.
 */
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/name_set.h"
#include "base/text.h"
#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

// Both offsets are taken before the first erase, since the view points into the string being
// changed. The tail goes first so that start still counts from the old beginning: for " hot "
// start is 1 and length 3, erase(4) leaves " hot", and erase(0, 1) leaves "hot".
void trimInPlace(std::string& s) {
  const std::string_view trimmed = base::trimSpace(s);
  if (trimmed.size() == s.size()) return;
  const size_t start = static_cast<size_t>(trimmed.data() - s.data());
  const size_t length = trimmed.size();
  s.erase(start + length);
  s.erase(0, start);
}

// Tests without changing the string, so the condition fields checked with it keep their outer
// white space.
bool blank(std::string_view s) { return base::trimSpace(s).empty(); }

// A list's names are checked for repeats through views of the list's own strings, which stay in
// place while the list is checked: no copy and no node per name.
base::NameViewSet seenNames(size_t expected) {
  base::NameViewSet seen;
  seen.reserve(expected);
  return seen;
}

base::Status validateSignals(std::vector<Signal>& signals) {
  base::NameViewSet seen = seenNames(signals.size());
  for (size_t i = 0; i < signals.size(); ++i) {
    Signal& s = signals[i];
    // Trimming must come before the insert, because the set keeps a view of this string and a
    // later trim would change the text beneath it. It also makes " ready " and "ready" count as
    // the same name.
    trimInPlace(s.Name);
    if (s.Name.empty()) return base::errorf("reflex: signal[%d] missing name", i);
    if (!seen.insert(s.Name)) return base::errorf("reflex: duplicate signal name %q", s.Name);
  }
  return base::Ok();
}

// Repeated baselines are accepted, and the signal named is not looked up in the program's signal
// list.
base::Status validateBaselines(std::vector<Baseline>& baselines) {
  for (size_t i = 0; i < baselines.size(); ++i) {
    Baseline& b = baselines[i];
    trimInPlace(b.Signal);
    trimInPlace(b.Expect);
    if (b.Signal.empty()) return base::errorf("reflex: baseline[%d] missing signal", i);
    if (b.Expect.empty()) return base::errorf("reflex: baseline[%d] missing expect", i);
  }
  return base::Ok();
}

base::Status validateDrifts(std::vector<Drift>& drifts) {
  base::NameViewSet seen = seenNames(drifts.size());
  for (size_t i = 0; i < drifts.size(); ++i) {
    Drift& d = drifts[i];
    trimInPlace(d.Name);
    trimInPlace(d.When);
    trimInPlace(d.Severity);
    trimInPlace(d.Domain);
    if (d.Name.empty()) return base::errorf("reflex: drift[%d] missing name", i);
    if (!seen.insert(d.Name)) return base::errorf("reflex: duplicate drift name %q", d.Name);
    if (d.When.empty()) return base::errorf("reflex: drift[%d] missing when", i);
    // The grammar sees the trimmed condition, and its error is wrapped so that the message names
    // both the index and the drift.
    if (auto st = ValidateConditionExpression(d.When); !st.ok()) {
      return base::errorf("reflex: drift[%d] name=%q has invalid when condition: %w", i, d.Name,
                          st.error());
    }
    if (d.ForSec < 0) return base::errorf("reflex: drift[%d] for_sec must be >= 0", i);
  }
  return base::Ok();
}

base::Status validateRules(std::vector<CompiledRule>& rules) {
  base::NameViewSet seen = seenNames(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    CompiledRule& r = rules[i];
    // The identifier is settled first because the later messages for this rule quote it, including
    // those from the condition's own check.
    trimInPlace(r.ID);
    if (r.ID.empty()) return base::errorf("reflex: rule[%d] missing id", i);
    if (!seen.insert(r.ID)) return base::errorf("reflex: duplicate rule id %q", r.ID);
    trimInPlace(r.Do);
    if (r.Do.empty()) return base::errorf("reflex: rule %q missing do verb", r.ID);
    VORN_CHECK(r.When.validate(r.ID));
  }
  return base::Ok();
}

base::Status validateDemo(DemoProgram& demo) {
  for (size_t i = 0; i < demo.OnCommand.size(); ++i) {
    trimInPlace(demo.OnCommand[i]);
    if (demo.OnCommand[i].empty()) {
      return base::errorf("reflex: demo.on_command contains empty verb at index %d", i);
    }
  }

  // Command rules without an identifier may repeat; only given identifiers must be unique.
  base::NameViewSet seen = seenNames(demo.OnCommandRules.size());
  for (size_t i = 0; i < demo.OnCommandRules.size(); ++i) {
    CommandRule& r = demo.OnCommandRules[i];
    trimInPlace(r.ID);
    // Trimming first keeps outer spaces from turning into underscores: "  Fail Over " becomes
    // "fail_over". Each inner space is replaced singly, so two in a row give two underscores.
    r.Command = base::replaceAll(base::toLower(base::trimSpace(r.Command)), " ", "_");
    if (r.Command.empty()) {
      return base::errorf("reflex: demo.on_command_rules[%d] missing command", i);
    }
    // A verb of white space only is not replaced by the command: it was authored, and wrong.
    if (!r.Do.empty()) {
      trimInPlace(r.Do);
    } else {
      // The command is already normalized and not empty at this point, so the copied verb needs no
      // trim and passes the check below.
      r.Do = r.Command;
    }
    if (r.Do.empty()) return base::errorf("reflex: demo.on_command_rules[%d] missing do", i);
    if (!r.ID.empty() && !seen.insert(r.ID)) {
      return base::errorf("reflex: duplicate demo.on_command_rules id %q", r.ID);
    }
  }

  for (size_t i = 0; i < demo.OnTimer.size(); ++i) {
    TimerRule& t = demo.OnTimer[i];
    trimInPlace(t.Do);
    if (t.Do.empty()) return base::errorf("reflex: demo.on_timer[%d] missing do", i);
    // Zero is refused here, unlike a drift's ForSec, where zero is allowed.
    if (t.EverySec < 1) return base::errorf("reflex: demo.on_timer[%d] every_sec must be > 0", i);
  }
  return base::Ok();
}

}  // namespace

// The kind is matched exactly, so "Boolean" falls through to the last error. Fields are tested but
// not trimmed, and the one change made is the default operator of a boolean condition. The ruleID
// serves the messages alone.
base::Status CompiledWhen::validate(std::string_view ruleID) {
  if (Kind == "boolean") {
    if (blank(Metric)) return base::errorf("reflex: rule %q when.boolean missing metric", ruleID);
    // This tests whether a value is present and not what it is, so a condition that waits for
    // false passes.
    if (!BoolValue) return base::errorf("reflex: rule %q when.boolean missing bool_value", ruleID);
    if (Op.empty()) Op = "==";
    if (WindowSec < 0) return base::errorf("reflex: rule %q when.boolean window_sec < 0", ruleID);
    return base::Ok();
  }
  if (Kind == "threshold") {
    if (blank(Metric)) return base::errorf("reflex: rule %q when.threshold missing metric", ruleID);
    // A threshold has no default operator; leaving it out is an error, while a boolean condition
    // falls back to "==".
    if (blank(Op)) return base::errorf("reflex: rule %q when.threshold missing op", ruleID);
    if (blank(Value)) return base::errorf("reflex: rule %q when.threshold missing value", ruleID);
    if (WindowSec < 0) {
      return base::errorf("reflex: rule %q when.threshold window_sec < 0", ruleID);
    }
    return base::Ok();
  }
  if (Kind == "expression") {
    if (blank(ExprRaw)) {
      return base::errorf("reflex: rule %q when.expression missing expr_raw", ruleID);
    }
    if (WindowSec < 0) {
      return base::errorf("reflex: rule %q when.expression window_sec < 0", ruleID);
    }
    // The grammar is checked last, so an expression with both a negative window and bad syntax
    // reports the window.
    if (auto st = ValidateConditionExpression(ExprRaw); !st.ok()) {
      return base::errorf("reflex: rule %q when.expression invalid: %w", ruleID, st.error());
    }
    return base::Ok();
  }
  return base::errorf("reflex: rule %q has invalid when.kind=%q", ruleID, Kind);
}

// The order of the steps decides which failure is reported when several parts are wrong. Each step
// returns at its first failure, and the steps after it then leave their lists untouched.
base::Status Program::Validate() {
  VORN_CHECK(validateSignals(Signals));
  VORN_CHECK(validateBaselines(Baselines));
  VORN_CHECK(validateDrifts(Drifts));
  VORN_CHECK(validateRules(Rules));
  return validateDemo(Demo);
}

}  // namespace vorn::reflexspec
