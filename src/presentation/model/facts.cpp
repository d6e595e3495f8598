#include "presentation/model/facts.h"

#include <algorithm>
#include <unordered_set>

#include "base/text.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// Replaces every listed byte by `to`, or drops it when `to` is 0.
std::string mapBytes(std::string_view text, std::string_view from, char to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (from.find(c) == std::string_view::npos) {
      out.push_back(c);
    } else if (to != 0) {
      out.push_back(to);
    }
  }
  return out;
}

// What follows the last `sep` when something follows it; else the text whole.
std::string_view afterLast(std::string_view text, char sep) {
  size_t at = text.rfind(sep);
  if (at != std::string_view::npos && at + 1 < text.size()) return text.substr(at + 1);
  return text;
}

std::string joinZero(const std::vector<std::string>& values) { return base::join(values, std::string_view("\0", 1)); }

// Identity of a fact for de-duplication: first part, value and values joined by zero bytes.
std::string factIdentity(std::string_view first, const PresentationFact& fact) {
  std::string id;
  id.append(first);
  id.push_back('\0');
  id.append(trimSpace(fact.Value));
  id.push_back('\0');
  id.append(joinZero(fact.Values));
  return id;
}

std::vector<std::string> compactSet(std::initializer_list<std::string_view> words) {
  std::vector<std::string> set;
  for (std::string_view word : words) {
    std::string compact = semanticCompactToken(word);
    if (!compact.empty() && std::find(set.begin(), set.end(), compact) == set.end()) set.push_back(compact);
  }
  return set;
}

bool inSet(const std::vector<std::string>& set, std::string_view text) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

// The value a single-value lookup answers with: the trimmed value, else the values joined;
// nothing when the fact has neither.
bool factAnswer(const PresentationFact& fact, std::string* out) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) {
    *out = std::string(value);
    return true;
  }
  if (!fact.Values.empty()) {
    *out = base::join(fact.Values, ", ");
    return true;
  }
  return false;
}

// Bytes that make the fast ASCII forms below step aside for the general Unicode ones: anything
// outside ASCII, and white space other than the space character (which trimming would touch).
bool needsGeneralForm(char c) {
  return static_cast<unsigned char>(c) >= 0x80 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a key's normalised path is `path` or ends with "." and `path`, for a `path` that is
// itself normalised and non-blank. Walks the key backwards producing its normalised form lazily,
// so the many lookups over a reference's facts allocate nothing.
bool keyMatchesPath(std::string_view key, std::string_view path) {
  size_t want = path.size();
  bool emittedAny = false;
  bool pendingDot = false;
  for (size_t i = key.size(); i-- > 0;) {
    char c = key[i];
    if (needsGeneralForm(c)) {
      std::string normalized = semanticNormalizedPath(key);
      return normalized == path ||
             (normalized.size() > path.size() && base::endsWith(normalized, path) &&
              normalized[normalized.size() - path.size() - 1] == '.');
    }
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      if (emittedAny) pendingDot = true;
      continue;
    }
    if (pendingDot) {
      if (want == 0) return true;  // the path ends right after a dot of the key
      if (path[--want] != '.') return false;
      pendingDot = false;
    }
    if (want == 0) return false;  // more of the key's last segment than the path holds
    if (path[--want] != lowerASCII(c)) return false;
    emittedAny = true;
  }
  return want == 0;
}

// Whether a key's compact leaf equals `leaf`, without building it for plain ASCII keys.
bool keyLeafIs(std::string_view key, std::string_view leaf) {
  std::string_view raw = afterLast(afterLast(trimSpace(key), '.'), ']');
  if (std::any_of(raw.begin(), raw.end(), needsGeneralForm)) return presentationFactLeaf(key) == leaf;
  size_t at = 0;
  for (char c : raw) {
    if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
    if (at >= leaf.size() || leaf[at] != lowerASCII(c)) return false;
    ++at;
  }
  return at == leaf.size();
}

}  // namespace

// ---- Tokens and keys ----

std::string semanticCompactToken(std::string_view text) {
  return mapBytes(base::toLower(trimSpace(text)), "_-. ", 0);
}

std::string semanticPhraseToken(std::string_view text) {
  std::string_view trimmed = trimSpace(text);
  if (trimmed.empty()) return "";
  return std::string(trimSpace(mapBytes(trimmed, "_-", ' ')));
}

std::string semanticFieldLeaf(std::string_view key) {
  std::string_view leaf = trimSpace(key);
  if (leaf.empty()) return "";
  leaf = afterLast(leaf, '.');
  leaf = afterLast(leaf, ']');
  return std::string(trimSpace(leaf));
}

std::string semanticFieldDisplayKey(std::string_view key) {
  return std::string(trimSpace(mapBytes(semanticFieldLeaf(key), "_-", ' ')));
}

std::string semanticNormalizedPath(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return "";
  // Keys are looked up many times per reference, so plain ASCII keys take a single pass; any
  // other byte goes through the Unicode lower-casing.
  std::string lowered;
  bool ascii = std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) lowered = base::toLower(trimmed);
  std::string_view source = ascii ? trimmed : std::string_view(lowered);
  std::string out;
  out.reserve(source.size());
  size_t segmentStart = 0;  // where the current segment begins in `out`
  auto closeSegment = [&out, &segmentStart]() {
    // Trim the segment just written and drop it when nothing remains.
    std::string_view segment = trimSpace(std::string_view(out).substr(segmentStart));
    std::string kept(segment);
    out.resize(segmentStart);
    if (kept.empty()) {
      if (!out.empty()) out.pop_back();  // the "." that opened it
    } else {
      out.append(kept);
    }
  };
  for (char c : source) {
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      closeSegment();
      if (!out.empty()) out.push_back('.');
      segmentStart = out.size();
      continue;
    }
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  closeSegment();
  return out;
}

std::string presentationFactLeaf(std::string_view key) { return semanticCompactToken(semanticFieldLeaf(key)); }

// ---- Display ----

std::vector<SemanticField> semanticVisibleFields(const std::vector<SemanticField>& fields) {
  std::vector<SemanticField> out;
  for (const SemanticField& field : fields) {
    if (trimSpace(field.Key).empty()) continue;
    if (trimSpace(field.Value).empty() && field.Values.empty()) continue;
    out.push_back(field);
  }
  return out;
}

std::string semanticFieldLine(const SemanticField& field) {
  std::string key = semanticFieldDisplayKey(field.Key);
  if (key.empty()) return "";
  std::string_view value = trimSpace(field.Value);
  if (!value.empty()) return key + ": " + std::string(value);
  std::string joined;
  for (const std::string& v : field.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  if (joined.empty()) return "";
  return key + ": " + joined;
}

std::vector<std::string> semanticBoundLines(const BoundSemantics& bound) {
  std::vector<SemanticField> visible = semanticVisibleFields(bound.Semantics);
  std::vector<std::string> lines;
  if (!visible.empty()) {
    for (const SemanticField& field : visible) {
      std::string line = semanticFieldLine(field);
      if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
  }
  std::string_view text = trimSpace(bound.Bound);
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

std::string presentationFactValue(const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) return std::string(value);
  std::string joined;
  for (const std::string& v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (item.empty()) continue;
    if (!joined.empty()) joined.append(", ");
    joined.append(item);
  }
  return joined;
}

std::string adaptationDisplayToken(std::string_view text) { return mapBytes(trimSpace(text), "_", ' '); }

std::string adaptationParameterName(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return "";
  return adaptationDisplayToken(afterLast(trimmed, '.'));
}

std::string adaptationDisplayValue(std::string_view value) {
  std::string_view trimmed = trimSpace(value);
  if (trimmed == "make_before_break") return "make before break";
  if (trimmed == "snapshot_and_restore") return "snapshot and restore";
  if (trimmed == "currentexecution") return "current execution";
  return std::string(trimmed);
}

std::vector<std::string> canonicalPresentationStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> seen;
  for (const std::string& text : texts) {
    std::string_view trimmed = trimSpace(text);
    if (trimmed.empty() || !seen.insert(trimmed).second) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

// ---- Fact selection ----

std::vector<PresentationFact> presentationSemanticFacts(const std::vector<SemanticField>& fields) {
  std::vector<PresentationFact> facts;
  facts.reserve(fields.size());
  for (const SemanticField& field : fields) {
    std::string_view key = trimSpace(field.Key);
    if (key.empty()) continue;
    PresentationFact fact;
    fact.Key = std::string(key);
    fact.Value = std::string(trimSpace(field.Value));
    for (const std::string& v : field.Values) {
      std::string_view item = trimSpace(v);
      if (!item.empty()) fact.Values.emplace_back(item);
    }
    if (fact.Value.empty() && fact.Values.empty()) continue;
    facts.push_back(std::move(fact));
  }
  return facts;
}

PresentationFact clonePresentationFact(const PresentationFact& fact) { return fact; }

std::vector<PresentationFact> presentationFactsWithoutIdentity(const std::vector<PresentationFact>& facts) {
  std::vector<PresentationFact> out;
  for (const PresentationFact& fact : facts) {
    if (presentationFactLeaf(fact.Key) != "name") out.push_back(clonePresentationFact(fact));
  }
  return out;
}

bool presentationFactPathHasRoot(std::string_view key, const std::vector<std::string>& compactWords) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty() || compactWords.empty()) return false;
  std::string compact;
  size_t start = 0;
  for (size_t i = 0; i <= trimmed.size(); ++i) {
    if (i < trimmed.size() && std::string_view("[]/:.").find(trimmed[i]) == std::string_view::npos) continue;
    std::string_view segment = trimmed.substr(start, i - start);
    start = i + 1;
    if (std::any_of(segment.begin(), segment.end(), needsGeneralForm)) {
      compact = semanticCompactToken(segment);
    } else {
      compact.clear();
      for (char c : segment) {
        if (c != '_' && c != '-' && c != ' ') compact.push_back(lowerASCII(c));
      }
    }
    if (!compact.empty() && inSet(compactWords, compact)) return true;
  }
  return false;
}

std::vector<PresentationFact> selectPresentationFactsByPath(const std::vector<PresentationFact>& facts,
                                                            std::initializer_list<std::string_view> words) {
  std::vector<PresentationFact> out;
  if (facts.empty() || words.size() == 0) return out;
  std::vector<std::string> set = compactSet(words);
  if (set.empty()) return out;
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    if (!presentationFactPathHasRoot(fact.Key, set)) continue;
    if (!seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::vector<PresentationFact> selectPresentationFactsByExactLeaf(const std::vector<PresentationFact>& facts,
                                                                 std::initializer_list<std::string_view> names) {
  std::vector<PresentationFact> out;
  if (facts.empty() || names.size() == 0) return out;
  std::vector<std::string> set = compactSet(names);
  if (set.empty()) return out;
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    if (!inSet(set, presentationFactLeaf(fact.Key))) continue;
    if (!seen.insert(factIdentity(trimSpace(fact.Key), fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::vector<PresentationFact> selectPresentationFacts(const std::vector<PresentationFact>& facts,
                                                      std::initializer_list<std::string_view> names) {
  std::vector<PresentationFact> out;
  std::vector<std::string> compactNames;
  for (std::string_view name : names) compactNames.push_back(semanticCompactToken(name));
  std::unordered_set<std::string> seen;
  for (const PresentationFact& fact : facts) {
    std::string leaf = presentationFactLeaf(fact.Key);
    bool match = std::any_of(compactNames.begin(), compactNames.end(),
                             [&leaf](const std::string& name) { return base::contains(leaf, name); });
    if (!match) continue;
    if (!seen.insert(factIdentity(leaf, fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::string firstPresentationValue(const std::vector<PresentationFact>& facts,
                                   std::initializer_list<std::string_view> candidates) {
  std::vector<std::string> leaves;
  leaves.reserve(facts.size());
  for (const PresentationFact& fact : facts) leaves.push_back(presentationFactLeaf(fact.Key));
  std::string answer;
  for (std::string_view candidate : candidates) {
    std::string compact = semanticCompactToken(candidate);
    for (size_t i = 0; i < facts.size(); ++i) {
      if (base::contains(leaves[i], compact) && factAnswer(facts[i], &answer)) return answer;
    }
  }
  return "";
}

std::string firstPresentationValueExact(const std::vector<PresentationFact>& facts,
                                        std::initializer_list<std::string_view> candidates) {
  std::string answer;
  // Every dotted candidate is tried before any undotted one, whatever the list's order.
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (path.empty() || path.find('.') == std::string::npos) continue;
    for (const PresentationFact& fact : facts) {
      if (keyMatchesPath(fact.Key, path) && factAnswer(fact, &answer)) return answer;
    }
  }
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (path.empty() || path.find('.') != std::string::npos) continue;
    std::string leaf = presentationFactLeaf(candidate);
    if (leaf.empty()) continue;
    for (const PresentationFact& fact : facts) {
      if (keyLeafIs(fact.Key, leaf) && factAnswer(fact, &answer)) return answer;
    }
  }
  return "";
}

std::vector<std::string> presentationValuesExact(const std::vector<PresentationFact>& facts, std::string_view path) {
  std::vector<std::string> out;
  std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  for (const PresentationFact& fact : facts) {
    if (!keyMatchesPath(fact.Key, wanted)) continue;
    std::string_view value = trimSpace(fact.Value);
    if (!value.empty()) out.emplace_back(value);
    for (const std::string& v : fact.Values) {
      std::string_view item = trimSpace(v);
      if (!item.empty()) out.emplace_back(item);
    }
    return out;
  }
  return out;
}

std::vector<std::string> allPresentationValuesExact(const std::vector<PresentationFact>& facts,
                                                    std::initializer_list<std::string_view> candidates) {
  std::vector<std::string> paths;
  std::vector<std::string> leaves;
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (!path.empty()) paths.push_back(std::move(path));
    std::string leaf = presentationFactLeaf(candidate);
    if (!leaf.empty()) leaves.push_back(std::move(leaf));
  }
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto take = [&](std::string_view text) {
    text = trimSpace(text);
    if (text.empty()) return;
    std::string item(text);
    if (seen.insert(item).second) out.push_back(std::move(item));
  };
  for (const PresentationFact& fact : facts) {
    if (!inSet(paths, semanticNormalizedPath(fact.Key)) && !inSet(leaves, presentationFactLeaf(fact.Key))) continue;
    take(fact.Value);
    for (const std::string& v : fact.Values) take(v);
  }
  return out;
}

}  // namespace vorn::presentation
