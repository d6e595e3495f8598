#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

bool isOperatorToken(std::string_view token) {
  return token == "<" || token == ">" || token == "==" || token == "!=" || token == ">=" ||
         token == "<=";
}

// A lone "=" or "!" is no glyph: only what could start or be a comparison counts. Tokens hold
// no white space, so a glyph never spans two of them.
bool containsComparisonGlyph(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    const std::string_view t = tokens[i];
    if (t.find('>') != std::string_view::npos || t.find('<') != std::string_view::npos ||
        t.find("==") != std::string_view::npos || t.find("!=") != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool isConditionIdentifier(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.' || c == ':' || c == '/';
    if (!ok) return false;
  }
  return true;
}

// The normalised text of tokens [from, to): joined by single spaces.
std::string joinTokens(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(' ');
    out.append(tokens[i]);
  }
  return out;
}

// A part of the text between logical operators: tokens [From, To).
struct TokenRange {
  size_t From = 0;
  size_t To = 0;
};

// Splits tokens [range.From, range.To) at one logical operator; an operator with nothing on one
// side fails, whether it stands first, last or twice in a row. Messages quote the part split.
base::Status splitConditionRange(const std::vector<std::string_view>& tokens, TokenRange range,
                                 std::string_view op, std::vector<TokenRange>& operands) {
  operands.clear();
  size_t start = range.From;
  for (size_t i = range.From; i <= range.To; ++i) {
    if (i < range.To && !base::equalFold(tokens[i], op)) continue;
    if (i == start) {
      return base::errorf("logical operator %s has a missing operand in %q", op,
                          joinTokens(tokens, range.From, range.To));
    }
    operands.push_back({start, i});
    start = i + 1;
  }
  return base::Ok();
}

base::Status validateConditionAtom(const std::vector<std::string_view>& tokens, TokenRange range) {
  const auto atom = [&] { return joinTokens(tokens, range.From, range.To); };
  size_t operators = 0;
  size_t at = 0;
  for (size_t i = range.From; i < range.To; ++i) {
    if (isOperatorToken(tokens[i])) {
      ++operators;
      at = i;
    }
  }
  if (operators > 1) {
    return base::errorf("condition atom %q contains multiple comparison operators", atom());
  }
  if (operators == 1) {
    const std::string_view op = tokens[at];
    if (at == range.From) {
      return base::errorf("condition atom %q has no observable before operator %q", atom(), op);
    }
    if (at == range.To - 1) {
      return base::errorf("condition atom %q has no value after operator %q", atom(), op);
    }
    if (at > range.From + 1) {
      return base::errorf("condition atom %q has an invalid observable before operator %q", atom(),
                          op);
    }
    if (!isConditionIdentifier(tokens[range.From])) {
      return base::errorf("condition atom %q has invalid observable %q", atom(), tokens[range.From]);
    }
    if (containsComparisonGlyph(tokens, at + 1, range.To)) {
      return base::errorf(
          "condition atom %q contains an additional or unspaced comparison operator", atom());
    }
    // A value of several tokens holds a space, so only a single token can read as a boolean.
    const bool boolean = at + 2 == range.To && (base::equalFold(tokens[at + 1], "true") ||
                                                base::equalFold(tokens[at + 1], "false"));
    if (boolean && op != "==" && op != "!=") {
      return base::errorf("boolean condition %q supports only == or !=", atom());
    }
    return base::Ok();
  }
  if (containsComparisonGlyph(tokens, range.From, range.To)) {
    return base::errorf("comparison operators must be surrounded by spaces in %q", atom());
  }
  if (range.To - range.From == 1) {
    if (isConditionIdentifier(tokens[range.From])) return base::Ok();
    return base::errorf("condition atom %q has an invalid observable name", atom());
  }
  return base::errorf("condition atom %q is not a direct observable or comparison", atom());
}

}  // namespace

base::Status ValidateConditionExpression(std::string_view expression) {
  // Tabs count as white space, so the tokens between white-space runs are the whole
  // normalisation. The text is split once; every part below is a range of tokens, its text
  // (the tokens joined by single spaces, the form messages quote) made only for a message.
  const std::vector<std::string_view> tokens = base::fields(expression);
  if (tokens.empty()) return base::Error("condition is empty");
  for (std::string_view token : tokens) {
    if (token.find_first_of("()") != std::string_view::npos) {
      return base::Error("parenthesized conditions are not supported");
    }
  }
  for (std::string_view token : tokens) {
    if (base::equalFold(token, "not")) return base::Error("NOT conditions are not supported");
  }
  std::vector<TokenRange> disjuncts;
  VORN_CHECK(splitConditionRange(tokens, {0, tokens.size()}, "OR", disjuncts));
  std::vector<TokenRange> atoms;
  for (const TokenRange& disjunct : disjuncts) {
    VORN_CHECK(splitConditionRange(tokens, disjunct, "AND", atoms));
    for (const TokenRange& atom : atoms) VORN_CHECK(validateConditionAtom(tokens, atom));
  }
  return base::Ok();
}

}  // namespace vorn::reflexspec
