#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/duration.h"
#include "base/format.h"
#include "base/text.h"
#include "dsl/reflex_compile.h"
#include "dsl/value_ops.h"

namespace vorn::dsl {

using base::Result;
using reflexspec::CompiledWhen;

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

bool isMarkerLetter(char c, char lower) { return c == lower || c == lower - ('a' - 'A'); }

// Position of the last " for " in any letter case, or npos.
size_t lastWindowMarker(std::string_view text) {
  if (text.size() < 5) return std::string_view::npos;
  for (size_t i = text.size() - 5 + 1; i-- > 0;) {
    if (text[i] == ' ' && isMarkerLetter(text[i + 1], 'f') && isMarkerLetter(text[i + 2], 'o') &&
        isMarkerLetter(text[i + 3], 'r') && text[i + 4] == ' ') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The text before and after `sep` when `sep` occurs exactly once: what splitting at every
// `sep` gives when it gives two parts, without building the parts.
std::optional<std::pair<std::string_view, std::string_view>> splitOnce(std::string_view text,
                                                                       std::string_view sep) {
  const size_t at = text.find(sep);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view after = text.substr(at + sep.size());
  if (after.find(sep) != std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, at), after};
}

// A condition with an optional " for <duration>" still inside it, as the form parsers see it.
struct FormCondition {
  std::string Condition;
  int64_t WindowSec = 0;
};

// Splits at the lower-case " for "; a window the duration reader rejects, or one of zero or
// less, means the text has neither form.
std::optional<FormCondition> splitFormWindow(std::string_view text) {
  FormCondition out;
  if (base::contains(text, " for ")) {
    if (const auto pieces = splitOnce(text, " for ")) {
      Result<int64_t> nanos = base::parseDurationNanos(base::trimSpace(pieces->second));
      if (!nanos.ok() || *nanos <= 0) return std::nullopt;
      out.Condition = std::string(base::trimSpace(pieces->first));
      out.WindowSec = *nanos / kNanosPerSecond;
      return out;
    }
  }
  out.Condition = std::string(text);
  return out;
}

// Trimmed, glyphs replaced, tabs as spaces, white-space runs as single spaces.
std::string normalizeWhenText(std::string_view text) {
  std::string glyphs = normalizeOperatorGlyphs(base::trimSpace(text));
  for (char& c : glyphs) {
    if (c == '\t') c = ' ';
  }
  std::string out;
  out.reserve(glyphs.size());
  base::FieldReader tokens(glyphs);
  for (std::string_view token; tokens.next(token);) {
    if (!out.empty()) out.push_back(' ');
    out.append(token);
  }
  return out;
}

// The boolean form of a condition whose window is split off already.
std::optional<BooleanWhen> booleanForm(const FormCondition& form) {
  for (std::string_view op : {std::string_view("=="), std::string_view("!=")}) {
    const auto pieces = splitOnce(form.Condition, op);
    if (!pieces) continue;
    const std::string_view metric = base::trimSpace(pieces->first);
    const std::string_view value = base::trimSpace(pieces->second);
    if (metric.empty()) continue;
    const bool isTrue = base::lowersTo(value, "true");
    if (!isTrue && !base::lowersTo(value, "false")) continue;
    return BooleanWhen{std::string(metric), std::string(op), isTrue, form.WindowSec};
  }
  return std::nullopt;
}

// The threshold form of a condition whose window is split off already; `mayJoin` is false
// for a condition already known to hold no and/or word.
std::optional<ThresholdWhen> thresholdForm(const FormCondition& form, bool mayJoin) {
  if (mayJoin) {
    const std::string lower = base::toLower(form.Condition);
    if (base::contains(lower, " and ") || base::contains(lower, " or ")) return std::nullopt;
  }
  // Each operator with the single spaces around it that a threshold is written with.
  static constexpr std::array<std::string_view, 6> kSpacedOps = {" >= ", " <= ", " == ", " != ", " > ", " < "};
  for (std::string_view spaced : kSpacedOps) {
    const std::string_view op = spaced.substr(1, spaced.size() - 2);
    const auto pieces = splitOnce(form.Condition, spaced);
    if (!pieces) continue;
    std::string_view metric = base::trimSpace(pieces->first);
    std::string_view value = base::trimSpace(pieces->second);
    if (metric.empty() || value.empty()) continue;
    // A boolean literal is never a threshold, whatever operator would match next.
    if (base::lowersTo(value, "true") || base::lowersTo(value, "false")) return std::nullopt;
    return ThresholdWhen{std::string(metric), std::string(op), std::string(value), form.WindowSec};
  }
  return std::nullopt;
}

}  // namespace

bool telemetryExpressionHasLogicalOperator(std::string_view text) {
  base::FieldReader tokens(text);
  for (std::string_view token; tokens.next(token);) {
    // No letter beyond ASCII lower-cases to a letter of these words: a longer token is neither.
    if (token.size() > 3) continue;
    if (base::lowersTo(token, "and") || base::lowersTo(token, "or")) return true;
  }
  return false;
}

std::optional<BooleanWhen> parseBooleanWhen(std::string_view text) {
  std::optional<FormCondition> form = splitFormWindow(text);
  if (!form) return std::nullopt;
  return booleanForm(*form);
}

std::optional<ThresholdWhen> parseThresholdWhen(std::string_view text) {
  std::optional<FormCondition> form = splitFormWindow(text);
  if (!form) return std::nullopt;
  return thresholdForm(*form, true);
}

CompiledWhen compileWhen(std::string_view text) {
  std::string normalized = normalizeWhenText(text);
  CompiledWhen out;
  // Without an and/or word, the condition is read for its two simple forms, its window split
  // off once for both.
  std::optional<FormCondition> simple;
  if (!telemetryExpressionHasLogicalOperator(normalized)) simple = splitFormWindow(normalized);
  if (simple) {
    if (std::optional<BooleanWhen> form = booleanForm(*simple)) {
      out.Kind = "boolean";
      out.Metric = std::move(form->Metric);
      out.Op = std::move(form->Op);
      out.BoolValue = form->Value;
      out.WindowSec = form->WindowSec;
      return out;
    }
    // The tokens hold no and/or word, and neither does the part before the window.
    if (std::optional<ThresholdWhen> form = thresholdForm(*simple, false)) {
      out.Kind = "threshold";
      out.Metric = std::move(form->Metric);
      out.Op = std::move(form->Op);
      out.Value = std::move(form->Value);
      out.WindowSec = form->WindowSec;
      return out;
    }
  }
  out.Kind = "expression";
  out.ExprRaw = std::move(normalized);
  return out;
}

Result<WhenWindowSplit> splitTrailingWhenWindow(std::string_view text) {
  const std::string_view trimmedText = base::trimSpace(text);
  WhenWindowSplit out;
  const size_t marker = lastWindowMarker(trimmedText);
  if (marker == std::string_view::npos) {
    out.Condition = std::string(trimmedText);
    return out;
  }
  out.Condition = std::string(base::trimSpace(trimmedText.substr(0, marker)));
  VORN_TRY(out.WindowSec, parseWindowSeconds(trimmedText.substr(marker + 5)));
  out.Found = true;
  return out;
}

Result<std::optional<int64_t>> parseAuthoredRuleWindow(std::string_view text) {
  if (base::trimSpace(text).empty()) return std::optional<int64_t>();
  VORN_TRY(int64_t seconds, parseWindowSeconds(text));
  return std::optional<int64_t>(seconds);
}

Result<CompiledWhen> compileRuleWhen(std::string_view when, std::string_view andText,
                                     std::string_view forText) {
  const std::string_view forTrimmed = base::trimSpace(forText);
  const std::string_view andTrimmed = base::trimSpace(andText);

  auto inline_ = splitTrailingWhenWindow(base::trimSpace(when));
  if (!inline_.ok()) return base::errorf("invalid inline condition window: %w", inline_.error());
  std::string condition = inline_->Condition;

  if (!andTrimmed.empty()) {
    auto andSplit = splitTrailingWhenWindow(andTrimmed);
    if (!andSplit.ok()) return base::errorf("invalid and condition window: %w", andSplit.error());
    if (andSplit->Found) {
      return base::errorf(
          "and condition must not declare its own window of %ds; use the rule-level for field",
          andSplit->WindowSec);
    }
    condition = std::string(base::trimSpace(condition));
    condition.append(" AND ").append(andSplit->Condition);
  }

  auto forWindow = parseAuthoredRuleWindow(forTrimmed);
  if (!forWindow.ok()) return base::errorf("invalid for value %q: %w", forTrimmed, forWindow.error());

  if (inline_->Found && forWindow->has_value() && inline_->WindowSec != **forWindow) {
    return base::errorf("conflicting condition windows: when specifies %ds but for specifies %ds",
                        inline_->WindowSec, **forWindow);
  }

  CompiledWhen compiled = compileWhen(condition);
  if (forWindow->has_value()) {
    compiled.WindowSec = **forWindow;
  } else if (inline_->Found) {
    compiled.WindowSec = inline_->WindowSec;
  } else {
    compiled.WindowSec = 0;
  }
  return compiled;
}

}  // namespace vorn::dsl
