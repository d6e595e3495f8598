#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

// Tabs count as white space, so splitting at white-space runs and joining with one space is
// the whole normalisation; messages quote this form.
std::string normalizeConditionExpression(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view token : base::fields(text)) {
    if (!out.empty()) out.push_back(' ');
    out.append(token);
  }
  return out;
}

bool isOperatorToken(std::string_view token) {
  return token == "<" || token == ">" || token == "==" || token == "!=" || token == ">=" ||
         token == "<=";
}

// A lone "=" or "!" is no glyph: only what could start or be a comparison counts.
bool conditionContainsComparisonGlyph(std::string_view text) {
  text = base::trimSpace(text);
  return text.find('>') != std::string_view::npos || text.find('<') != std::string_view::npos ||
         text.find("==") != std::string_view::npos || text.find("!=") != std::string_view::npos;
}

bool isConditionIdentifier(std::string_view text) {
  text = base::trimSpace(text);
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.' || c == ':' || c == '/';
    if (!ok) return false;
  }
  return true;
}

std::string joinTokens(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(' ');
    out.append(tokens[i]);
  }
  return out;
}

// Splits a normalised text at one logical operator; an operator with nothing on one side
// fails, whether it stands first, last or twice in a row.
base::Result<std::vector<std::string>> splitConditionExpression(std::string_view text,
                                                                std::string_view op) {
  const std::vector<std::string_view> tokens = base::fields(text);
  std::vector<std::string> operands;
  size_t start = 0;
  for (size_t i = 0; i <= tokens.size(); ++i) {
    if (i < tokens.size() && !base::equalFold(tokens[i], op)) continue;
    if (i == start) {
      return base::errorf("logical operator %s has a missing operand in %q", op, text);
    }
    operands.push_back(joinTokens(tokens, start, i));
    start = i + 1;
  }
  return operands;
}

base::Status validateConditionAtom(std::string_view raw) {
  const std::string atom = normalizeConditionExpression(raw);
  const std::vector<std::string_view> tokens = base::fields(atom);
  size_t operators = 0;
  size_t at = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (isOperatorToken(tokens[i])) {
      ++operators;
      at = i;
    }
  }
  if (operators > 1) {
    return base::errorf("condition atom %q contains multiple comparison operators", atom);
  }
  if (operators == 1) {
    const std::string_view op = tokens[at];
    if (at == 0) {
      return base::errorf("condition atom %q has no observable before operator %q", atom, op);
    }
    if (at == tokens.size() - 1) {
      return base::errorf("condition atom %q has no value after operator %q", atom, op);
    }
    if (at > 1) {
      return base::errorf("condition atom %q has an invalid observable before operator %q", atom,
                          op);
    }
    if (!isConditionIdentifier(tokens[0])) {
      return base::errorf("condition atom %q has invalid observable %q", atom, tokens[0]);
    }
    const std::string value = joinTokens(tokens, at + 1, tokens.size());
    if (conditionContainsComparisonGlyph(value)) {
      return base::errorf(
          "condition atom %q contains an additional or unspaced comparison operator", atom);
    }
    if ((base::equalFold(value, "true") || base::equalFold(value, "false")) && op != "==" &&
        op != "!=") {
      return base::errorf("boolean condition %q supports only == or !=", atom);
    }
    return base::Ok();
  }
  if (conditionContainsComparisonGlyph(atom)) {
    return base::errorf("comparison operators must be surrounded by spaces in %q", atom);
  }
  if (tokens.size() == 1) {
    if (isConditionIdentifier(tokens[0])) return base::Ok();
    return base::errorf("condition atom %q has an invalid observable name", atom);
  }
  return base::errorf("condition atom %q is not a direct observable or comparison", atom);
}

}  // namespace

base::Status ValidateConditionExpression(std::string_view expression) {
  const std::string text = normalizeConditionExpression(expression);
  if (text.empty()) return base::Error("condition is empty");
  if (text.find_first_of("()") != std::string::npos) {
    return base::Error("parenthesized conditions are not supported");
  }
  for (std::string_view token : base::fields(text)) {
    if (base::equalFold(token, "not")) return base::Error("NOT conditions are not supported");
  }
  VORN_TRY(const std::vector<std::string> disjuncts, splitConditionExpression(text, "OR"));
  for (const std::string& disjunct : disjuncts) {
    VORN_TRY(const std::vector<std::string> atoms, splitConditionExpression(disjunct, "AND"));
    for (const std::string& atom : atoms) VORN_CHECK(validateConditionAtom(atom));
  }
  return base::Ok();
}

}  // namespace vorn::reflexspec
