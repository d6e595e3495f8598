#include "presentation/model/fact_keys.h"

#include <algorithm>

#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

std::string joinZero(const std::vector<base::SharedText>& values) { return base::join(values, std::string_view("\0", 1)); }

// Whether a looked-up path is written in its normal form already (lower-case ASCII letters and
// digits, single inner dots): it is then its own normalised path and, undotted, its own compact
// leaf. The stages look values up by such constant names many times per reference.
bool plainCandidate(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char previous = 0;
  for (char c : text) {
    if (c == '.') {
      if (previous == '.') return false;
    } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
    previous = c;
  }
  return true;
}

}  // namespace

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

bool factAnswer(const PresentationFact& fact, std::string& out) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) {
    out = std::string(value);
    return true;
  }
  if (!fact.Values.empty()) {
    out = base::join(fact.Values, ", ");
    return true;
  }
  return false;
}

// Walks the key backwards producing its normalised form lazily.
bool keyPathMatches(std::string_view key, std::string_view path, bool whole) {
  size_t want = path.size();
  bool emittedAny = false;
  bool pendingDot = false;
  for (size_t i = key.size(); i-- > 0;) {
    char c = key[i];
    if (needsGeneralForm(c)) {
      std::string normalized = semanticNormalizedPath(key);
      return normalized == path ||
             (!whole && normalized.size() > path.size() && base::endsWith(normalized, path) &&
              normalized[normalized.size() - path.size() - 1] == '.');
    }
    if (c == '_' || c == '-' || c == ' ' || c == ']') continue;
    if (c == '.' || c == '[') {
      if (emittedAny) pendingDot = true;
      continue;
    }
    if (pendingDot) {
      if (want == 0) return !whole;  // the path ends right after a dot of the key
      if (path[--want] != '.') return false;
      pendingDot = false;
    }
    if (want == 0) return false;  // more of the key's last segment than the path holds
    if (path[--want] != lowerASCII(c)) return false;
    emittedAny = true;
  }
  return want == 0;
}

std::string_view candidatePath(std::string_view candidate, std::string& storage) {
  if (plainCandidate(candidate)) return candidate;
  semanticNormalizedPathInto(candidate, storage);
  return storage;
}

std::string_view candidateCompact(std::string_view candidate, std::string& storage) {
  if (plainCandidate(candidate) && candidate.find('.') == std::string_view::npos) return candidate;
  storage = semanticCompactToken(candidate);
  return storage;
}

std::string_view candidateLeaf(std::string_view candidate, std::string& storage) {
  if (plainCandidate(candidate)) return candidate;
  storage = presentationFactLeaf(candidate);
  return storage;
}

ExactCandidates::ExactCandidates(std::initializer_list<std::string_view> candidates) {
  anyExactCandidate(
      candidates,
      [this](std::string_view path) {
        Paths.emplace_back(path);
        return false;
      },
      [this](std::string_view leaf) {
        Leaves.emplace_back(leaf);
        return false;
      });
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (!path.empty()) NamingPaths.push_back(std::move(path));
    std::string leaf = presentationFactLeaf(candidate);
    if (!leaf.empty()) NamingLeaves.push_back(std::move(leaf));
  }
}

void appendNonBlankValues(std::vector<std::string>& out, const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) out.emplace_back(value);
  for (std::string_view v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (!item.empty()) out.emplace_back(item);
  }
}

}  // namespace vorn::presentation
