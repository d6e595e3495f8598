#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "base/text_hash.h"
#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

void trimInPlace(std::string& s) {
  const std::string_view trimmed = base::trimSpace(s);
  if (trimmed.size() == s.size()) return;
  const size_t start = static_cast<size_t>(trimmed.data() - s.data());
  const size_t length = trimmed.size();
  s.erase(start + length);
  s.erase(0, start);
}

bool blank(std::string_view s) { return base::trimSpace(s).empty(); }

// The names of one list, sized once per list so each check is one lookup whatever the list's
// length. It holds views of the list's own strings, which stay in place while the list is
// checked, in one table of positions: no copy and no node per name.
class SeenNames {
 public:
  explicit SeenNames(size_t expected) {
    names_.reserve(expected);
    rehash(2 * expected);
  }
  /// Records `name`; false when it was recorded before.
  bool add(std::string_view name) {
    if (2 * (names_.size() + 1) > slots_.size()) rehash(2 * (names_.size() + 1));
    uint32_t& slot = slots_[slotOf(name)];
    if (slot != 0) return false;
    names_.push_back(name);
    slot = static_cast<uint32_t>(names_.size());
    return true;
  }

 private:
  // The slot holding `name`, or the free slot where it would go.
  size_t slotOf(std::string_view name) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = base::hashText(name) & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0 || names_[slot - 1] == name) return at;
    }
  }
  void rehash(size_t wanted) {
    size_t size = 16;
    while (size < wanted) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < names_.size(); ++i) slots_[slotOf(names_[i])] = static_cast<uint32_t>(i + 1);
  }

  std::vector<std::string_view> names_;
  std::vector<uint32_t> slots_;  // a name's position + 1; 0 is free
};

base::Status validateSignals(std::vector<Signal>& signals) {
  SeenNames seen(signals.size());
  for (size_t i = 0; i < signals.size(); ++i) {
    Signal& s = signals[i];
    trimInPlace(s.Name);
    if (s.Name.empty()) return base::errorf("reflex: signal[%d] missing name", i);
    if (!seen.add(s.Name)) return base::errorf("reflex: duplicate signal name %q", s.Name);
  }
  return base::Ok();
}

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
  SeenNames seen(drifts.size());
  for (size_t i = 0; i < drifts.size(); ++i) {
    Drift& d = drifts[i];
    trimInPlace(d.Name);
    trimInPlace(d.When);
    trimInPlace(d.Severity);
    trimInPlace(d.Domain);
    if (d.Name.empty()) return base::errorf("reflex: drift[%d] missing name", i);
    if (!seen.add(d.Name)) return base::errorf("reflex: duplicate drift name %q", d.Name);
    if (d.When.empty()) return base::errorf("reflex: drift[%d] missing when", i);
    if (auto st = ValidateConditionExpression(d.When); !st.ok()) {
      return base::errorf("reflex: drift[%d] name=%q has invalid when condition: %w", i, d.Name,
                          st.error());
    }
    if (d.ForSec < 0) return base::errorf("reflex: drift[%d] for_sec must be >= 0", i);
  }
  return base::Ok();
}

base::Status validateRules(std::vector<CompiledRule>& rules) {
  SeenNames seen(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    CompiledRule& r = rules[i];
    trimInPlace(r.ID);
    if (r.ID.empty()) return base::errorf("reflex: rule[%d] missing id", i);
    if (!seen.add(r.ID)) return base::errorf("reflex: duplicate rule id %q", r.ID);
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
  SeenNames seen(demo.OnCommandRules.size());
  for (size_t i = 0; i < demo.OnCommandRules.size(); ++i) {
    CommandRule& r = demo.OnCommandRules[i];
    trimInPlace(r.ID);
    r.Command = base::replaceAll(base::toLower(base::trimSpace(r.Command)), " ", "_");
    if (r.Command.empty()) {
      return base::errorf("reflex: demo.on_command_rules[%d] missing command", i);
    }
    // A verb of white space only is not replaced by the command: it was authored, and wrong.
    if (!r.Do.empty()) {
      trimInPlace(r.Do);
    } else {
      r.Do = r.Command;
    }
    if (r.Do.empty()) return base::errorf("reflex: demo.on_command_rules[%d] missing do", i);
    if (!r.ID.empty() && !seen.add(r.ID)) {
      return base::errorf("reflex: duplicate demo.on_command_rules id %q", r.ID);
    }
  }

  for (size_t i = 0; i < demo.OnTimer.size(); ++i) {
    TimerRule& t = demo.OnTimer[i];
    trimInPlace(t.Do);
    if (t.Do.empty()) return base::errorf("reflex: demo.on_timer[%d] missing do", i);
    if (t.EverySec < 1) return base::errorf("reflex: demo.on_timer[%d] every_sec must be > 0", i);
  }
  return base::Ok();
}

}  // namespace

base::Status CompiledWhen::validate(std::string_view ruleID) {
  if (Kind == "boolean") {
    if (blank(Metric)) return base::errorf("reflex: rule %q when.boolean missing metric", ruleID);
    if (!BoolValue) return base::errorf("reflex: rule %q when.boolean missing bool_value", ruleID);
    if (Op.empty()) Op = "==";
    if (WindowSec < 0) return base::errorf("reflex: rule %q when.boolean window_sec < 0", ruleID);
    return base::Ok();
  }
  if (Kind == "threshold") {
    if (blank(Metric)) return base::errorf("reflex: rule %q when.threshold missing metric", ruleID);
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
    if (auto st = ValidateConditionExpression(ExprRaw); !st.ok()) {
      return base::errorf("reflex: rule %q when.expression invalid: %w", ruleID, st.error());
    }
    return base::Ok();
  }
  return base::errorf("reflex: rule %q has invalid when.kind=%q", ruleID, Kind);
}

base::Status Program::Validate() {
  VORN_CHECK(validateSignals(Signals));
  VORN_CHECK(validateBaselines(Baselines));
  VORN_CHECK(validateDrifts(Drifts));
  VORN_CHECK(validateRules(Rules));
  return validateDemo(Demo);
}

}  // namespace vorn::reflexspec
