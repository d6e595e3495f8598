#include "dsl/telemetry_expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "base/duration.h"
#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "dsl/reflex_compile.h"
#include "dsl/value_ops.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsAsciiFold(std::string_view s, std::string_view lowerWord) {
  if (s.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (asciiLower(s[i]) != lowerWord[i]) return false;
  }
  return true;
}

// Whether `t` is the word `w`: the length first, then the bytes, compared in line. Every token
// of every condition is held against a dozen words before it is read as a name.
inline bool isWord(std::string_view t, std::string_view w) {
  return t.size() == w.size() && std::memcmp(t.data(), w.data(), w.size()) == 0;
}

// The exact tokens of a condition and their canonical text; nullopt when the lower-cased
// token is not one of them.
std::optional<std::string_view> exactTelemetryToken(std::string_view lower, std::string_view trimmed) {
  if (isWord(lower, "or")) return std::string_view("OR");
  if (isWord(lower, "and")) return std::string_view("AND");
  if (isWord(lower, "not")) return std::string_view("NOT");
  if (isWord(lower, "for") || isWord(lower, "per") || isWord(lower, "true") || isWord(lower, "false") ||
      isWord(lower, "cycle") || isWord(lower, "cycles")) {
    return lower;
  }
  if (isWord(lower, "(") || isWord(lower, ")") || isWord(lower, "<") || isWord(lower, ">") ||
      isWord(lower, "==") || isWord(lower, "!=") || isWord(lower, "<=") || isWord(lower, ">=")) {
    return trimmed;
  }
  return std::nullopt;
}

// The lower case of ASCII text, written into `buffer` so that one buffer serves every token
// of an expression.
std::string_view asciiLowerInto(std::string& buffer, std::string_view s) {
  buffer.assign(s);
  for (char& c : buffer) c = asciiLower(c);
  return buffer;
}

bool isOpeningBracket(char c) { return c == '(' || c == '[' || c == '{'; }
bool isClosingPunctuation(char c) { return c == ')' || c == ']' || c == ',' || c == ';' || c == '}'; }

// Scans `digits` (decimal or hexadecimal) with an optional point; returns the end position
// and the count of digits, plus the power (of the digit base) of the leading non-zero digit,
// which tells an overflow from an underflow.
struct Mantissa {
  size_t end = 0;
  size_t digits = 0;
  int64_t leadingPower = 0;
  bool nonZero = false;
};

Mantissa scanMantissa(std::string_view s, size_t pos, bool hex) {
  Mantissa m;
  int64_t intDigits = 0;
  int64_t fracZeros = 0;
  bool seenPoint = false;
  bool seenNonZero = false;
  size_t i = pos;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      if (seenPoint) break;
      seenPoint = true;
      continue;
    }
    if (!(hex ? isHexDigit(c) : isAsciiDigit(c))) break;
    ++m.digits;
    if (c != '0') seenNonZero = true;
    if (!seenPoint) {
      if (seenNonZero) ++intDigits;
    } else if (!seenNonZero) {
      ++fracZeros;
    }
  }
  m.end = i;
  m.nonZero = seenNonZero;
  m.leadingPower = intDigits > 0 ? intDigits : -fracZeros;
  return m;
}

}  // namespace

std::optional<double> parseTelemetryFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t pos = 0;
  bool negative = false;
  bool signedText = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    signedText = true;
    pos = 1;
  }
  std::string_view rest = text.substr(pos);
  if (equalsAsciiFold(rest, "inf") || equalsAsciiFold(rest, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (!signedText && equalsAsciiFold(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();

  bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
  size_t start = hex ? 2 : 0;
  Mantissa m = scanMantissa(rest, start, hex);
  if (m.digits == 0) return std::nullopt;
  size_t i = m.end;
  int64_t exponent = 0;
  if (i < rest.size()) {
    char e = asciiLower(rest[i]);
    if (e != (hex ? 'p' : 'e')) return std::nullopt;
    ++i;
    bool expNegative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
      expNegative = rest[i] == '-';
      ++i;
    }
    size_t expStart = i;
    for (; i < rest.size() && isAsciiDigit(rest[i]); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (rest[i] - '0');
    }
    if (i == expStart || i != rest.size()) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }

  std::string_view body = rest.substr(start);
  double value = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                   hex ? std::chars_format::hex : std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large is no number at all; too small rounds to zero.
    int64_t magnitude = hex ? m.leadingPower * 4 + exponent : m.leadingPower + exponent;
    if (m.nonZero && magnitude > 0) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

bool telemetryHasLeadingNumber(std::string_view text) {
  std::string_view t = base::trimSpace(text);
  if (t.empty()) return false;
  char c = t[0];
  return isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

namespace {

// `t` is already trimmed and lower-cased. A duration starts with a sign, a digit or a point;
// anything else would only build a parse error to throw away.
bool loweredThresholdMaybe(std::string_view t) {
  if (t.empty()) return false;
  if (base::endsWith(t, "%") || base::endsWith(t, "c")) {
    return parseTelemetryFloat(t.substr(0, t.size() - 1)).has_value();
  }
  const char c = t[0];
  const bool durationStart = isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  if (durationStart && base::parseDurationNanos(t).ok()) return true;
  return parseTelemetryFloat(t).has_value();
}

}  // namespace

bool parseThresholdMaybe(std::string_view token) { return loweredThresholdMaybe(base::lowerTrim(token)); }

namespace {

// The checks below on text already trimmed and lower-cased, so a token is lowered only once.
bool loweredLooksLikeLiteral(std::string_view t) {
  if (t.empty()) return false;
  if (isWord(t, "nil") || isWord(t, "null") || isWord(t, "true") || isWord(t, "false")) return true;
  if (telemetryHasLeadingNumber(t)) return true;
  return loweredThresholdMaybe(t);
}

bool loweredIsKeyword(std::string_view t) {
  return isWord(t, "or") || isWord(t, "and") || isWord(t, "not") || isWord(t, "for") || isWord(t, "per") ||
         isWord(t, "true") || isWord(t, "false") || isWord(t, "cycle") || isWord(t, "cycles");
}

}  // namespace

bool telemetryTokenLooksLikeLiteral(std::string_view token) { return loweredLooksLikeLiteral(base::lowerTrim(token)); }

bool isTelemetryExpressionKeyword(std::string_view token) { return loweredIsKeyword(base::lowerTrim(token)); }

bool isTelemetryIdentifier(std::string_view text) {
  std::string_view t = base::trimSpace(text);
  if (t.empty()) return false;
  for (char c : t) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isAsciiDigit(c) || c == '_' ||
              c == '-' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

TelemetryTokenParts splitTelemetryTokenPunctuation(std::string_view token) {
  std::string_view t = base::trimSpace(token);
  size_t prefixEnd = 0;
  while (prefixEnd < t.size() && isOpeningBracket(t[prefixEnd])) ++prefixEnd;
  size_t suffixStart = t.size();
  while (suffixStart > prefixEnd && isClosingPunctuation(t[suffixStart - 1])) --suffixStart;
  return TelemetryTokenParts{t.substr(0, prefixEnd), t.substr(prefixEnd, suffixStart - prefixEnd),
                             t.substr(suffixStart)};
}

namespace {

// The canonical text of a token that holds text beyond ASCII, where lower-casing may change
// the length of the text.
std::string canonicalizeUnicodeToken(std::string_view t) {
  std::string lower = base::toLower(t);
  if (auto exact = exactTelemetryToken(lower, t)) return std::string(*exact);
  if (loweredLooksLikeLiteral(lower)) return std::string(t);
  TelemetryTokenParts parts = splitTelemetryTokenPunctuation(t);
  if (parts.Core.empty()) return std::string(t);
  std::string coreLower = base::lowerTrim(parts.Core);
  if (loweredIsKeyword(coreLower) || loweredLooksLikeLiteral(coreLower)) return std::string(t);
  if (isTelemetryIdentifier(parts.Core)) {
    std::string out;
    std::string name = canonicalObservableName(parts.Core);
    out.reserve(parts.Prefix.size() + name.size() + parts.Suffix.size());
    out.append(parts.Prefix).append(name).append(parts.Suffix);
    return out;
  }
  return std::string(t);
}

// Appends the canonical text of one token to `out`. Conditions are read many times over in a
// compile, so the common ASCII token is canonicalised without building any text of its own;
// `scratch` holds its lower case and is reused from token to token.
void appendCanonicalToken(std::string& out, std::string_view token, std::string& scratch) {
  std::string_view t = base::trimSpace(token);
  if (t.empty()) return;
  if (!base::isAsciiText(t)) {
    out.append(canonicalizeUnicodeToken(t));
    return;
  }
  const std::string_view lower = asciiLowerInto(scratch, t);
  if (auto exact = exactTelemetryToken(lower, t)) {
    out.append(*exact);
    return;
  }
  if (loweredLooksLikeLiteral(lower)) {
    out.append(t);
    return;
  }
  TelemetryTokenParts parts = splitTelemetryTokenPunctuation(t);
  if (parts.Core.empty()) {
    out.append(t);
    return;
  }
  // ASCII lower-casing keeps every byte in place: the core's lower case is the same span of
  // `lower`, and so is the trimmed, lower-cased core an observable name is made from.
  const std::string_view coreLower = base::trimSpace(lower.substr(parts.Prefix.size(), parts.Core.size()));
  if (loweredIsKeyword(coreLower) || loweredLooksLikeLiteral(coreLower) || !isTelemetryIdentifier(parts.Core)) {
    out.append(t);
    return;
  }
  out.append(parts.Prefix);
  const auto alias = telemetryNameAliases().find(coreLower);
  out.append(alias ? *alias : coreLower);
  out.append(parts.Suffix);
}

}  // namespace

std::string canonicalizeTelemetryExpressionToken(std::string_view token) {
  std::string out;
  std::string scratch;
  appendCanonicalToken(out, token, scratch);
  return out;
}

std::string CanonicalizeTelemetryExpression(std::string_view expression) {
  std::string_view trimmed = base::trimSpace(expression);
  if (trimmed.empty()) return std::string();
  std::string replaced = normalizeOperatorGlyphs(trimmed);
  std::string out;
  out.reserve(replaced.size());
  std::string scratch;
  base::FieldReader tokens(replaced);
  for (std::string_view token; tokens.next(token);) {
    if (!out.empty()) out.push_back(' ');
    appendCanonicalToken(out, token, scratch);
  }
  return out;
}

const std::string& TelemetryExpressionCache::canonical(std::string_view expression) {
  if (const std::string* found = canonical_.find(expression)) return *found;
  return canonical_.add(expression, CanonicalizeTelemetryExpression(expression));
}

base::Result<reflexspec::CompiledWhen> TelemetryExpressionCache::ruleCondition(std::string_view when,
                                                                               std::string_view andText,
                                                                               std::string_view forText) {
  return ruleConditionInPlace(when, andText, forText);
}

const base::Result<reflexspec::CompiledWhen>& TelemetryExpressionCache::ruleConditionInPlace(std::string_view when,
                                                                                            std::string_view andText,
                                                                                            std::string_view forText) {
  // Each text goes behind its length, written as its eight raw bytes, so no two triples share
  // a key.
  conditionKey_.clear();
  for (std::string_view part : {when, andText}) {
    const uint64_t size = part.size();
    conditionKey_.append(reinterpret_cast<const char*>(&size), sizeof size);
    conditionKey_.append(part);
  }
  conditionKey_.append(forText);
  if (const Condition* found = conditions_.find(conditionKey_)) return *found;
  return conditions_.add(conditionKey_, compileRuleWhen(when, andText, forText));
}

std::string canonicalTelemetryExpression(std::string_view expression, TelemetryExpressionCache* cache) {
  return cache != nullptr ? cache->canonical(expression) : CanonicalizeTelemetryExpression(expression);
}

base::Result<reflexspec::CompiledWhen> compileRuleCondition(std::string_view when, std::string_view andText,
                                                            std::string_view forText, TelemetryExpressionCache* cache) {
  return cache != nullptr ? cache->ruleCondition(when, andText, forText) : compileRuleWhen(when, andText, forText);
}

namespace {

std::vector<std::string> readObservableNames(std::string_view expression, TelemetryExpressionCache* cache) {
  std::string storage;
  const std::string& canonical =
      cache != nullptr ? cache->canonical(expression) : (storage = CanonicalizeTelemetryExpression(expression));
  if (canonical.empty()) return {};
  // Gathered with repeats and put in order once: an expression names a few observables.
  std::vector<std::string> names;
  std::string scratch;
  for (size_t start = 0; start <= canonical.size();) {
    size_t end = canonical.find(' ', start);
    if (end == std::string::npos) end = canonical.size();
    const std::string_view token = std::string_view(canonical).substr(start, end - start);
    start = end + 1;
    std::string_view core = base::trimSpace(splitTelemetryTokenPunctuation(token).Core);
    if (core.empty()) continue;
    std::string_view coreLower;
    if (base::isAsciiText(core)) {
      coreLower = asciiLowerInto(scratch, core);
    } else {
      scratch = base::toLower(core);
      coreLower = scratch;
    }
    if (loweredIsKeyword(coreLower) || loweredLooksLikeLiteral(coreLower) || !isTelemetryIdentifier(core)) continue;
    // An identifier is ASCII and `core` is trimmed, so its canonical name is the alias of its
    // lower case, or that lower case itself. Either is canonical as it stands: no alias names
    // another, so making it canonical again, as a name set's members are, changes nothing.
    const auto alias = telemetryNameAliases().find(coreLower);
    names.emplace_back(alias ? *alias : coreLower);
  }
  // Each kept once, in byte order.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

const std::vector<std::string>& TelemetryExpressionCache::observableNames(std::string_view expression) {
  if (const std::vector<std::string>* found = names_.find(expression)) return *found;
  return names_.add(expression, readObservableNames(expression, this));
}

std::vector<std::string> telemetryExpressionObservableNames(std::string_view expression,
                                                            TelemetryExpressionCache* cache) {
  return cache != nullptr ? cache->observableNames(expression) : readObservableNames(expression, nullptr);
}

const std::vector<std::string>& telemetryExpressionObservableNames(std::string_view expression,
                                                                   TelemetryExpressionCache* cache,
                                                                   std::vector<std::string>& storage) {
  if (cache != nullptr) return cache->observableNames(expression);
  storage = readObservableNames(expression, nullptr);
  return storage;
}

namespace {

// The names made canonical, in byte order, each once: canonicalising again can map two names
// onto one.
template <typename Names>
std::vector<std::string> sortedCanonicalNames(const Names& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    std::string canonical = canonicalObservableName(name);
    if (!canonical.empty()) out.push_back(std::move(canonical));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

std::vector<std::string> sortedTelemetryNameSet(const TelemetryNameSet& names) { return sortedCanonicalNames(names); }

std::vector<std::string> RuleReferencedObservableNames(const reflexspec::CompiledRule& rule,
                                                       TelemetryExpressionCache* cache) {
  std::vector<std::string> storage;
  return RuleReferencedObservableNames(rule, cache, storage);
}

const std::vector<std::string>& RuleReferencedObservableNames(const reflexspec::CompiledRule& rule,
                                                              TelemetryExpressionCache* cache,
                                                              std::vector<std::string>& storage) {
  // The names made canonical, in byte order, each once: what a name set gives, gathered in a
  // vector that is sorted once instead of a tree built name by name.
  storage.clear();
  const std::string& kind = rule.When.Kind;
  if (kind == "boolean" || kind == "threshold") {
    std::string once;
    std::string twice;
    const std::string_view name =
        canonicalObservableNameView(canonicalObservableNameView(rule.When.Metric, once), twice);
    if (!name.empty()) storage.emplace_back(name);
    return storage;
  }
  // An expression's names are canonical, distinct and in byte order already: the cache's list
  // is the answer as it stands.
  if (kind == "expression") return telemetryExpressionObservableNames(rule.When.ExprRaw, cache, storage);
  return storage;
}

void CanonicalizeCompiledRuleTelemetry(reflexspec::CompiledRule& rule, TelemetryExpressionCache* cache) {
  const std::string& kind = rule.When.Kind;
  if (kind == "expression") {
    rule.When.ExprRaw = canonicalTelemetryExpression(rule.When.ExprRaw, cache);
  } else if (kind == "threshold" || kind == "boolean") {
    canonicalizeObservableName(rule.When.Metric);
  }
}

void CanonicalizeProgramTelemetryReferences(reflexspec::Program& program, TelemetryExpressionCache* cache) {
  for (reflexspec::Signal& s : program.Signals) {
    canonicalizeObservableName(s.Name);
    s.Kind = normalizeTelemetryKind(s.Kind);
    s.Source = std::string(base::trimSpace(s.Source));
    s.Scope = std::string(base::trimSpace(s.Scope));
    s.Domain = std::string(base::trimSpace(s.Domain));
  }
  for (reflexspec::Baseline& b : program.Baselines) {
    canonicalizeObservableName(b.Signal);
    b.Expect = std::string(base::trimSpace(b.Expect));
  }
  for (reflexspec::Drift& d : program.Drifts) {
    canonicalizeObservableName(d.Name);
    d.When = canonicalTelemetryExpression(d.When, cache);
    d.Severity = std::string(base::trimSpace(d.Severity));
    d.Domain = std::string(base::trimSpace(d.Domain));
  }
  for (reflexspec::CompiledRule& rule : program.Rules) CanonicalizeCompiledRuleTelemetry(rule, cache);
}

std::vector<TelemetryContractIssue> VerifyRuleObservableContract(const reflexspec::Program* program,
                                                                 const TelemetryContract& contract,
                                                                 TelemetryExpressionCache* cache) {
  return VerifyRuleObservableContract(program, contract.Metrics, contract.Signals, contract.Drifts, cache);
}

namespace {

// The canonical names of the declared metrics, signals and drifts, as
// `TelemetryContract::AllObservableNames` gives them, hashed: the check only asks whether a name
// is declared. A contract's names are canonical already, so the set nearly always views them in
// place; a name made canonical here is kept in `made`, whose texts never move.
struct DeclaredObservableNames {
  base::NameViewSet names;
  std::deque<std::string> made;
};

void declareObservableNames(DeclaredObservableNames& declared, const std::vector<TelemetryObservable>& metrics,
                            const std::vector<TelemetryObservable>& signals,
                            const std::vector<TelemetryDriftContract>& drifts) {
  declared.names.reserve(metrics.size() + signals.size() + drifts.size());
  std::string scratch;
  auto declare = [&declared, &scratch](std::string_view name) {
    std::string_view canonical = canonicalObservableNameView(name, scratch);
    if (canonical.empty()) return;
    if (canonical.data() == scratch.data()) canonical = declared.made.emplace_back(std::move(scratch));
    declared.names.insert(canonical);
  };
  for (const auto* list : {&metrics, &signals}) {
    for (const TelemetryObservable& obs : *list) declare(obs.Name);
  }
  for (const TelemetryDriftContract& d : drifts) declare(d.Name);
}

}  // namespace

std::vector<TelemetryContractIssue> VerifyRuleObservableContract(const reflexspec::Program* program,
                                                                 const std::vector<TelemetryObservable>& metrics,
                                                                 const std::vector<TelemetryObservable>& signals,
                                                                 const std::vector<TelemetryDriftContract>& drifts,
                                                                 TelemetryExpressionCache* cache) {
  std::vector<TelemetryContractIssue> issues;
  if (program == nullptr) {
    issues.push_back(TelemetryContractIssue{"", "", std::string(TelemetryIssueUndeclaredRuleReference),
                                            "reflex program is nil"});
    return issues;
  }
  DeclaredObservableNames declared;
  declareObservableNames(declared, metrics, signals, drifts);
  std::vector<std::string> names;  // one rule's at a time, its room kept for the next
  for (const reflexspec::CompiledRule& rule : program->Rules) {
    for (const std::string& name : RuleReferencedObservableNames(rule, cache, names)) {
      if (declared.names.contains(name)) continue;
      std::string message = base::format(
          "rule references %q but telemetry does not declare it as a metric, signal, or drift output", name);
      issues.push_back(TelemetryContractIssue{rule.ID, name,
                                              std::string(TelemetryIssueUndeclaredRuleReference),
                                              std::move(message)});
    }
  }
  sortTelemetryContractIssues(issues);
  return issues;
}

void sortTelemetryContractIssues(std::vector<TelemetryContractIssue>& issues) {
  std::stable_sort(issues.begin(), issues.end(),
                   [](const TelemetryContractIssue& a, const TelemetryContractIssue& b) {
                     return std::tie(a.RuleID, a.Name, a.Kind, a.Message) <
                            std::tie(b.RuleID, b.Name, b.Kind, b.Message);
                   });
}

}  // namespace vorn::dsl
