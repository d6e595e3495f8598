#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "reflexspec/program.h"

namespace vorn::reflexspec {
namespace {

using Tokens = std::span<const std::string_view>;

// Whether the token is `word` (ASCII) in any letter case, as base::equalFold tells. Folding
// goes character by character, and a character beyond ASCII takes two bytes or more even when
// it folds to an ASCII letter (as the long s does): a token shorter than the word never
// matches, one of the same length matches only letter by letter, and only a longer one that
// holds such characters is left to equalFold. A condition's every token is compared with the
// logical words, and nearly all differ from them in length.
bool isWordFold(std::string_view token, std::string_view word) {
  if (token.size() < word.size()) return false;
  if (token.size() == word.size()) return base::equalAsciiIgnoringCase(token, word);
  return !base::isAsciiText(token) && base::equalFold(token, word);
}

bool isOperatorToken(std::string_view token) {
  return token == "<" || token == ">" || token == "==" || token == "!=" || token == ">=" ||
         token == "<=";
}

// A lone "=" or "!" is no glyph: only what could start or be a comparison counts. Tokens hold
// no white space, so a glyph never spans two of them.
bool containsComparisonGlyph(Tokens tokens, size_t from, size_t to) {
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
std::string joinTokens(Tokens tokens, size_t from, size_t to) {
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

// Checks that tokens [range.From, range.To) split at one logical operator leave no side empty,
// whether the operator stands first, last or twice in a row. Messages quote the part split.
base::Status checkConditionSplit(Tokens tokens, TokenRange range, std::string_view op) {
  size_t start = range.From;
  for (size_t i = range.From; i <= range.To; ++i) {
    if (i < range.To && !isWordFold(tokens[i], op)) continue;
    if (i == start) {
      return base::errorf("logical operator %s has a missing operand in %q", op,
                          joinTokens(tokens, range.From, range.To));
    }
    start = i + 1;
  }
  return base::Ok();
}

// The operands of a split that `checkConditionSplit` accepted, one after another.
class ConditionOperands {
 public:
  ConditionOperands(Tokens tokens, TokenRange range, std::string_view op)
      : tokens_(tokens), range_(range), op_(op), start_(range.From) {}
  bool next(TokenRange& operand) {
    if (start_ > range_.To) return false;
    size_t i = start_;
    while (i < range_.To && !isWordFold(tokens_[i], op_)) ++i;
    operand = {start_, i};
    start_ = i + 1;
    return true;
  }

 private:
  Tokens tokens_;
  TokenRange range_;
  std::string_view op_;
  size_t start_;
};

base::Status validateConditionAtom(Tokens tokens, TokenRange range) {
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
    const bool boolean = at + 2 == range.To && (isWordFold(tokens[at + 1], "true") ||
                                                isWordFold(tokens[at + 1], "false"));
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
  // A condition has a few tokens: they are held in place, and only a long one takes a vector.
  constexpr size_t kInPlace = 32;
  std::array<std::string_view, kInPlace> inPlace;
  std::vector<std::string_view> spilled;
  size_t count = 0;
  base::FieldReader reader(expression);
  for (std::string_view token; reader.next(token); ++count) {
    if (count < kInPlace) {
      inPlace[count] = token;
      continue;
    }
    if (count == kInPlace) spilled.assign(inPlace.begin(), inPlace.end());
    spilled.push_back(token);
  }
  const Tokens tokens = count <= kInPlace ? Tokens(inPlace.data(), count) : Tokens(spilled);
  if (tokens.empty()) return base::Error("condition is empty");
  for (std::string_view token : tokens) {
    if (token.find_first_of("()") != std::string_view::npos) {
      return base::Error("parenthesized conditions are not supported");
    }
  }
  for (std::string_view token : tokens) {
    if (isWordFold(token, "not")) return base::Error("NOT conditions are not supported");
  }
  const TokenRange whole{0, tokens.size()};
  VORN_CHECK(checkConditionSplit(tokens, whole, "OR"));
  ConditionOperands disjuncts(tokens, whole, "OR");
  for (TokenRange disjunct; disjuncts.next(disjunct);) {
    VORN_CHECK(checkConditionSplit(tokens, disjunct, "AND"));
    ConditionOperands atoms(tokens, disjunct, "AND");
    for (TokenRange atom; atoms.next(atom);) VORN_CHECK(validateConditionAtom(tokens, atom));
  }
  return base::Ok();
}

}  // namespace vorn::reflexspec
