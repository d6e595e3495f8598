#include "presentation/model/facts.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "base/text.h"
#include "presentation/model/canonicalize.h"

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

bool isRootSeparator(char c) { return c == '[' || c == ']' || c == '/' || c == ':' || c == '.'; }

// Calls `visit` with the compact form of each non-blank segment of the trimmed key between any of
// "[]/:.", until `visit` returns true; returns whether it did.
template <typename Visit>
bool anyFactRoot(std::string_view key, Visit visit) {
  std::string_view trimmed = trimSpace(key);
  if (trimmed.empty()) return false;
  std::string compact;
  size_t start = 0;
  for (size_t i = 0; i <= trimmed.size(); ++i) {
    if (i < trimmed.size() && !isRootSeparator(trimmed[i])) continue;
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
    if (!compact.empty() && visit(std::string_view(compact))) return true;
  }
  return false;
}

// The facts at the given positions, in position order, each distinct `identity` once.
template <typename Identity>
std::vector<PresentationFact> distinctFactsAt(const std::vector<PresentationFact>& facts,
                                              const std::vector<uint32_t>& positions, Identity identity) {
  std::vector<PresentationFact> out;
  std::unordered_set<std::string> seen;
  for (uint32_t at : positions) {
    const PresentationFact& fact = facts[at];
    if (!seen.insert(identity(fact)).second) continue;
    out.push_back(clonePresentationFact(fact));
  }
  return out;
}

std::string trimmedKeyIdentity(const PresentationFact& fact) { return factIdentity(trimSpace(fact.Key), fact); }

// A hash of a segment.
uint64_t segmentHash(std::string_view segment) { return std::hash<std::string_view>{}(segment); }

// The bit of a segment in a fact's mask of segments: one of 64, from its hash.
uint64_t segmentBit(std::string_view segment) {
  const uint64_t hash = segmentHash(segment);
  return uint64_t{1} << ((hash ^ (hash >> 32)) & 63);
}

// What follows the last "." of a normalised path; the path whole when it has none.
std::string_view lastPathSegment(std::string_view path) {
  size_t at = path.rfind('.');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

// Writes presentationFactLeaf(key) into `out`, reusing its storage for plain ASCII keys.
void factLeafInto(std::string_view key, std::string* out) {
  std::string_view raw = afterLast(afterLast(trimSpace(key), '.'), ']');
  if (std::any_of(raw.begin(), raw.end(), needsGeneralForm)) {
    *out = presentationFactLeaf(key);
    return;
  }
  out->clear();
  for (char c : raw) {
    if (c != '_' && c != '-' && c != '.' && c != ' ') out->push_back(lowerASCII(c));
  }
}

// Calls `visit` with each segment of semanticNormalizedPath(key), in order, reusing `scratch`
// for plain ASCII keys.
template <typename Visit>
void forEachNormalizedSegment(std::string_view key, std::string* scratch, Visit visit) {
  std::string_view trimmed = trimSpace(key);
  if (std::any_of(trimmed.begin(), trimmed.end(), needsGeneralForm)) {
    const std::string path = semanticNormalizedPath(key);
    if (path.empty()) return;
    for (std::string_view segment : base::split(path, ".")) visit(segment);
    return;
  }
  scratch->clear();
  for (char c : trimmed) {
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      if (!scratch->empty()) visit(std::string_view(*scratch));
      scratch->clear();
      continue;
    }
    scratch->push_back(lowerASCII(c));
  }
  if (!scratch->empty()) visit(std::string_view(*scratch));
}

// Lists shorter than this are scanned: an index costs more than the scans it saves there.
constexpr size_t kIndexedFrom = 256;

// The fact's trimmed value and each trimmed item of its values, blanks left out.
void appendNonBlankValues(std::vector<std::string>& out, const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) out.emplace_back(value);
  for (const std::string& v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (!item.empty()) out.emplace_back(item);
  }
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
  if (compactWords.empty()) return false;
  return anyFactRoot(key, [&compactWords](std::string_view compact) { return inSet(compactWords, compact); });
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
    appendNonBlankValues(out, fact);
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

// ---- Indexed lookups ----

bool PresentationFactIndex::scans() const { return facts_.size() < kIndexedFrom; }

bool PresentationFactIndex::canonical() const {
  if (!canonical_.has_value()) canonical_ = presentationFactsCanonical(facts_);
  return *canonical_;
}

void PresentationFactIndex::build() const {
  if (built_) return;
  built_ = true;
  segmentMasks_.assign(facts_.size(), 0);
  rootStarts_.reserve(facts_.size() + 1);
  rootHashes_.reserve(facts_.size() * 8);  // flattened keys run about that deep
  std::string leaf;
  std::string scratch;
  std::string last;
  auto add = [](PositionsByText& index, std::string_view text, size_t position) {
    auto found = index.find(text);
    if (found == index.end()) found = index.emplace(std::string(text), std::vector<uint32_t>()).first;
    found->second.push_back(static_cast<uint32_t>(position));
  };
  for (size_t i = 0; i < facts_.size(); ++i) {
    const std::string& key = facts_[i].Key;
    factLeafInto(key, &leaf);
    add(leaves_, leaf, i);

    uint64_t mask = 0;
    bool any = false;
    forEachNormalizedSegment(key, &scratch, [&](std::string_view segment) {
      mask |= segmentBit(segment);
      last.assign(segment);
      any = true;
    });
    if (any) {
      segmentMasks_[i] = mask;
      add(lastSegments_, last, i);
    }

    rootStarts_.push_back(static_cast<uint32_t>(rootHashes_.size()));
    anyFactRoot(key, [this](std::string_view compact) {
      rootHashes_.push_back(segmentHash(compact));
      return false;
    });
  }
  rootStarts_.push_back(static_cast<uint32_t>(rootHashes_.size()));
}

std::vector<PresentationFact> PresentationFactIndex::factsAt(const std::vector<uint32_t>& positions) const {
  // Facts of a canonical list are distinct already, so the repeats the scan drops cannot occur.
  if (!canonical()) return distinctFactsAt(facts_, positions, trimmedKeyIdentity);
  std::vector<PresentationFact> out;
  out.reserve(positions.size());
  for (uint32_t at : positions) out.push_back(clonePresentationFact(facts_[at]));
  return out;
}

std::vector<PresentationFact> PresentationFactIndex::selectByPath(std::initializer_list<std::string_view> words) const {
  if (scans()) return selectPresentationFactsByPath(facts_, words);
  if (facts_.empty() || words.size() == 0) return {};
  const std::vector<std::string> set = compactSet(words);
  if (set.empty()) return {};
  std::vector<uint64_t> wanted;
  for (const std::string& word : set) wanted.push_back(segmentHash(word));
  build();
  std::vector<uint32_t> positions;
  for (size_t i = 0; i < facts_.size(); ++i) {
    const bool maybe = std::any_of(rootHashes_.begin() + rootStarts_[i], rootHashes_.begin() + rootStarts_[i + 1],
                                   [&wanted](uint64_t hash) {
                                     return std::find(wanted.begin(), wanted.end(), hash) != wanted.end();
                                   });
    // A matching hash is only a candidate: the key itself decides.
    if (maybe && presentationFactPathHasRoot(facts_[i].Key, set)) positions.push_back(static_cast<uint32_t>(i));
  }
  return factsAt(positions);
}

std::vector<PresentationFact> PresentationFactIndex::selectByExactLeaf(
    std::initializer_list<std::string_view> names) const {
  if (scans()) return selectPresentationFactsByExactLeaf(facts_, names);
  if (facts_.empty() || names.size() == 0) return {};
  const std::vector<std::string> set = compactSet(names);
  if (set.empty()) return {};
  build();
  std::vector<uint32_t> positions;
  for (const std::string& name : set) {
    auto found = leaves_.find(name);
    if (found != leaves_.end()) positions.insert(positions.end(), found->second.begin(), found->second.end());
  }
  std::sort(positions.begin(), positions.end());
  return factsAt(positions);
}

std::vector<PresentationFact> PresentationFactIndex::withoutIdentity() const {
  if (scans()) return presentationFactsWithoutIdentity(facts_);
  build();
  auto names = leaves_.find("name");
  if (names == leaves_.end()) return facts_;
  std::vector<PresentationFact> out;
  out.reserve(facts_.size() - names->second.size());
  auto skip = names->second.begin();
  for (size_t i = 0; i < facts_.size(); ++i) {
    if (skip != names->second.end() && *skip == i) {
      ++skip;
      continue;
    }
    out.push_back(clonePresentationFact(facts_[i]));
  }
  return out;
}

std::string PresentationFactIndex::firstValue(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValue(facts_, candidates);
  std::string answer;
  for (std::string_view candidate : candidates) {
    const std::string compact = semanticCompactToken(candidate);
    // The first answering fact of every leaf that holds the candidate; the earliest of them wins.
    build();
    size_t best = facts_.size();
    for (const auto& [leaf, positions] : leaves_) {
      if (!base::contains(leaf, compact)) continue;
      for (uint32_t at : positions) {
        if (at >= best) break;
        std::string unused;
        if (factAnswer(facts_[at], &unused)) {
          best = at;
          break;
        }
      }
    }
    if (best < facts_.size() && factAnswer(facts_[best], &answer)) return answer;
  }
  return "";
}

std::string PresentationFactIndex::firstValueExact(std::initializer_list<std::string_view> candidates) const {
  if (scans()) return firstPresentationValueExact(facts_, candidates);
  build();
  std::string answer;
  // Every dotted candidate is tried before any undotted one, whatever the list's order.
  for (std::string_view candidate : candidates) {
    const std::string path = semanticNormalizedPath(candidate);
    if (path.empty() || path.find('.') == std::string::npos) continue;
    // A key matching the path ends with the path's last segment.
    auto found = lastSegments_.find(lastPathSegment(path));
    if (found == lastSegments_.end()) continue;
    for (uint32_t at : found->second) {
      if (keyMatchesPath(facts_[at].Key, path) && factAnswer(facts_[at], &answer)) return answer;
    }
  }
  for (std::string_view candidate : candidates) {
    const std::string path = semanticNormalizedPath(candidate);
    if (path.empty() || path.find('.') != std::string::npos) continue;
    const std::string leaf = presentationFactLeaf(candidate);
    if (leaf.empty()) continue;
    auto found = leaves_.find(leaf);
    if (found == leaves_.end()) continue;
    for (uint32_t at : found->second) {
      if (factAnswer(facts_[at], &answer)) return answer;
    }
  }
  return "";
}

std::vector<std::string> PresentationFactIndex::valuesExact(std::string_view path) const {
  if (scans()) return presentationValuesExact(facts_, path);
  std::vector<std::string> out;
  const std::string wanted = semanticNormalizedPath(path);
  if (wanted.empty()) return out;
  build();
  auto found = lastSegments_.find(lastPathSegment(wanted));
  if (found == lastSegments_.end()) return out;
  for (uint32_t at : found->second) {
    const PresentationFact& fact = facts_[at];
    if (!keyMatchesPath(fact.Key, wanted)) continue;
    appendNonBlankValues(out, fact);
    return out;
  }
  return out;
}

std::vector<size_t> PresentationFactIndex::positionsMaybeWithSegment(std::string_view segment) const {
  std::vector<size_t> positions;
  if (scans()) {
    positions.resize(facts_.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    return positions;
  }
  build();
  const uint64_t bit = segmentBit(segment);
  for (size_t i = 0; i < facts_.size(); ++i) {
    if ((segmentMasks_[i] & bit) != 0) positions.push_back(i);
  }
  return positions;
}

}  // namespace vorn::presentation
