/*
 * Builds and compares the normal forms by which facts are identified and looked up. A fact's
 * identity can be written out as one string or compared piece by piece in the same order, without
 * building either string. Key matching reads the key's tail first and normalises the whole key
 * only when that reading calls for it. Looked-up names come back as they stand when already plain,
 * else through the caller's storage. Candidate lists are normalised up front, then merged into
 * numbered tables where a shared name is held once.
 */
#include "presentation/model/fact_keys.h"

#include <algorithm>
#include <cassert>

#include "presentation/model/facts.h"

namespace vorn::presentation {

namespace {

using base::trimSpace;

// The length is given because a view made from the bare literal would stop at the zero and be
// empty.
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

// With first "a", Value " b " and Values "c" and "d", the bytes are a, 0, b, 0, c, 0, d. Value is
// trimmed but Values are not, and the second zero is written even when Values is empty.
// IdentityBytes must yield exactly these bytes, so change both together.
std::string factIdentity(std::string_view first, const PresentationFact& fact) {
  std::string id;
  id.append(first);
  id.push_back('\0');
  id.append(trimSpace(fact.Value));
  id.push_back('\0');
  id.append(joinZero(fact.Values));
  return id;
}

namespace {

// Reads the bytes factIdentity makes of a fact, a piece at a time, without making them.
class IdentityBytes {
 public:
  IdentityBytes(std::string_view first, const PresentationFact& fact)
      : fact_(fact), value_(trimSpace(fact.Value)), piece_(first) {}

  // The bytes not read yet of the current piece; empty once every piece is read.
  std::string_view piece() {
    while (piece_.empty() && step_ < lastStep()) piece_ = pieceAt(++step_);
    return piece_;
  }
  // `bytes` must not exceed the size of the current piece.
  void consume(size_t bytes) { piece_.remove_prefix(bytes); }

 private:
  static constexpr std::string_view kZero{"\0", 1};
  // Step 0 is the first part, 1 a zero byte, 2 the value, 3 a zero byte, then each value and
  // the zero byte after it in turn (none after the last).
  size_t lastStep() const { return fact_.Values.empty() ? 3 : 3 + 2 * fact_.Values.size() - 1; }
  std::string_view pieceAt(size_t step) const {
    if (step == 1 || step == 3) return kZero;
    if (step == 2) return value_;
    const size_t at = step - 4;
    return at % 2 == 0 ? std::string_view(fact_.Values[at / 2]) : kZero;
  }

  const PresentationFact& fact_;
  std::string_view value_;
  std::string_view piece_;
  size_t step_ = 0;
};

}  // namespace

// Negative, zero or positive, as comparing the two factIdentity strings would give.
int compareFactIdentity(std::string_view firstA, const PresentationFact& a, std::string_view firstB,
                        const PresentationFact& b) {
  IdentityBytes left(firstA, a);
  IdentityBytes right(firstB, b);
  for (;;) {
    const std::string_view x = left.piece();
    const std::string_view y = right.piece();
    // A piece is empty only at the end of its identity, so the side that ends first is a prefix of
    // the other and sorts before it.
    if (x.empty() || y.empty()) return x.empty() == y.empty() ? 0 : x.empty() ? -1 : 1;
    // Pieces may break at different places, so only the shared length is compared. For "ab"
    // against "a", the first round uses one byte and the next sets "b" against the zero.
    const size_t length = std::min(x.size(), y.size());
    if (const int order = x.substr(0, length).compare(y.substr(0, length)); order != 0) return order;
    left.consume(length);
    right.consume(length);
  }
}

// Keeps the order of first appearance; words that are blank or repeated once compacted are
// dropped.
std::vector<std::string> compactSet(std::initializer_list<std::string_view> words) {
  std::vector<std::string> set;
  for (std::string_view word : words) {
    std::string compact = semanticCompactToken(word);
    if (!compact.empty() && std::find(set.begin(), set.end(), compact) == set.end()) set.push_back(compact);
  }
  return set;
}

// A non-blank Value wins over Values; on false, `out` is left as it was.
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

bool keyPathMatches(std::string_view key, std::string_view path, bool whole) {
  KeyPathTail tail(path, whole);
  switch (tail.read(key)) {
    case KeyPathTail::Told::kMatches:
      return true;
    case KeyPathTail::Told::kDiffers:
      return false;
    case KeyPathTail::Told::kUndecided:
      return tail.matchesAtKeyStart();
    case KeyPathTail::Told::kNeedsGeneralForms:
      break;
  }
  return normalizedKeyPathMatches(key, path, whole);
}

// `path` is compared as given, so it must be normalised already. For a key "a.gpu.name" and path
// "gpu.name", the byte at 10 - 8 - 1 = 1 must be a dot, which keeps "name" from matching "rename".
// The size test comes first so that this index cannot wrap below zero.
bool normalizedKeyPathMatches(std::string_view key, std::string_view path, bool whole) {
  const std::string normalized = semanticNormalizedPath(key);
  return normalized == path || (!whole && normalized.size() > path.size() && base::endsWith(normalized, path) &&
                                normalized[normalized.size() - path.size() - 1] == '.');
}

// The result views either `candidate` or `storage`, so both must outlive it and `storage` must not
// be changed meanwhile.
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
  // Blank forms are skipped separately in each list, so the same index in both need not mean the
  // same candidate.
  for (std::string_view candidate : candidates) {
    std::string path = semanticNormalizedPath(candidate);
    if (!path.empty()) NamingPaths.push_back(std::move(path));
    std::string leaf = presentationFactLeaf(candidate);
    if (!leaf.empty()) NamingLeaves.push_back(std::move(leaf));
  }
}

ExactLookups::ExactLookups(std::initializer_list<const ExactCandidates*> first,
                           std::initializer_list<const ExactCandidates*> all) {
  // Each every-value lookup is a bit of a 32-bit word.
  assert(all.size() <= 32 && "at most 32 every-value lookups");
  for (const ExactCandidates* candidates : first) {
    std::vector<Name>& names = firsts_.emplace_back();
    for (const std::string& path : candidates->Paths) {
      auto at = std::find(paths_.begin(), paths_.end(), path);
      // Inserting may move the vector's storage, so `at` is taken afresh from the insert. Names
      // hold positions instead of iterators, which stay right as the list grows.
      if (at == paths_.end()) at = paths_.insert(paths_.end(), path);
      names.push_back(Name{true, static_cast<size_t>(at - paths_.begin())});
    }
    for (const std::string& leaf : candidates->Leaves) {
      // The number is taken first because leafOf may lengthen leafTried_.
      const size_t number = leafOf(leaf);
      leafTried_[number] = true;
      names.push_back(Name{false, number});
    }
  }
  // The first lookup in `all` has bit 1, the second 2, the third 4; a name shared by the first and
  // third carries 5.
  uint32_t bit = 1;
  for (const ExactCandidates* candidates : all) {
    for (const std::string& path : candidates->NamingPaths) {
      auto at = std::find(namingPaths_.begin(), namingPaths_.end(), path);
      if (at == namingPaths_.end()) {
        at = namingPaths_.insert(namingPaths_.end(), path);
        // Grows in step with namingPaths_, so one number indexes both.
        namingPathLookups_.push_back(0);
      }
      namingPathLookups_[static_cast<size_t>(at - namingPaths_.begin())] |= bit;
    }
    for (const std::string& leaf : candidates->NamingLeaves) leafLookups_[leafOf(leaf)] |= bit;
    bit <<= 1;
  }
  // A leaf past the table's sizes is found by a scan instead.
  for (size_t size = 0; size < kBySize; ++size) {
    // Leaves of size n have their numbers in bySize_ from bySizeStart_[n] up to, not including,
    // bySizeStart_[n + 1]. This must run after every leaf is added.
    bySizeStart_[size] = bySize_.size();
    for (size_t number = 0; number < leaves_.size(); ++number) {
      if (leaves_[number].size() == size) bySize_.push_back(number);
    }
  }
  // Closes the range of the largest size held.
  bySizeStart_[kBySize] = bySize_.size();
}

// Gives the leaf's number, adding it if new. The three arrays grow together, and a new leaf starts
// untried and with no lookup bits.
size_t ExactLookups::leafOf(const std::string& leaf) {
  auto at = std::find(leaves_.begin(), leaves_.end(), leaf);
  if (at != leaves_.end()) return static_cast<size_t>(at - leaves_.begin());
  leaves_.push_back(leaf);
  leafTried_.push_back(false);
  leafLookups_.push_back(0);
  return leaves_.size() - 1;
}

// Adds to what `out` already holds, Value before Values, keeping duplicates.
void appendNonBlankValues(std::vector<std::string>& out, const PresentationFact& fact) {
  std::string_view value = trimSpace(fact.Value);
  if (!value.empty()) out.emplace_back(value);
  for (std::string_view v : fact.Values) {
    std::string_view item = trimSpace(v);
    if (!item.empty()) out.emplace_back(item);
  }
}

}  // namespace vorn::presentation
