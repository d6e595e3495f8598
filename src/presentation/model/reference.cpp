/*
 * Implements a reference whose kind, role, emphasis and identifier live either in one packed word
 * or in a shared, counted box of texts. Setters stay with the packed form while a word is in its
 * table and a place fits its bits; otherwise they move all four parts to texts through editWords.
 * Setters never turn texts back into codes, so a reference in text form stays there until it is
 * assigned or moved from. Getters answer alike for both forms, and equality falls back to
 * comparing what they return when the forms differ.
 */
#include "presentation/model/reference.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "presentation/model/model.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

// ---- Reference codes ----
//
// The packed word: bit 0 tags it as codes; bits 1-3 the kind's code, 4-8 the role's, 9-10 the
// emphasis's (0: empty); bit 11 set when the identifier is made from its place, then bits
// 12-14 the kind's code as it was when the place was set, 15-20 the stage kind, 21-31 the
// stage's order and 32-63 the position in the stage.

constexpr std::string_view kKindWords[] = {"", kReferenceKindNode, kReferenceKindRelationship,
                                           kReferenceKindTransition, kReferenceKindLoop, kReferenceKindDiagnostic};
// A word's index is its code. Index 0 must stay the empty word, because a default reference has
// all code bits zero and has to read as empty.
constexpr std::string_view kRoleWords[] = {
    "",           "authored_will", "objective",   "lifecycle",     "identity",       "drift",
    "healthy_envelope", "awareness", "reflex",    "safety",        "workload",       "realization",
    "policy",     "metadata",      "operational", "security",      "economics",      "scoped_action",
    "movement",   "continuity",    "acceptance",  "recovery",      "decay",          "continued_life",
    "relationship", "proof",       "diagnostic",  "participant"};
constexpr std::string_view kEmphasisWords[] = {"", kEmphasisFocus, kEmphasisContext};
// A table that outgrew its field would have its high code bits masked off by put, so a later word
// would silently read back as an earlier one.
static_assert(std::size(kKindWords) <= 8 && std::size(kRoleWords) <= 32 && std::size(kEmphasisWords) <= 4);
static_assert(projection::kTraversalStageKindCount <= 64);

// One bit range of the packed word. For example, kind "node" (1), role "drift" (5) and emphasis
// "focus" (1) give 1 + (1 << 1) + (5 << 4) + (1 << 9) = 595.
struct CodeField {
  unsigned shift;
  unsigned bits;
  uint64_t get(uint64_t word) const { return (word >> shift) & ((uint64_t{1} << bits) - 1); }
  // Replaces only this field's bits; a value too wide is cut without notice, so check it with fits
  // first.
  uint64_t put(uint64_t word, uint64_t value) const {
    const uint64_t mask = ((uint64_t{1} << bits) - 1) << shift;
    return (word & ~mask) | ((value << shift) & mask);
  }
  bool fits(uint64_t value) const { return value < (uint64_t{1} << bits); }
};
constexpr CodeField kKindCode{1, 3};
constexpr CodeField kRoleCode{4, 5};
constexpr CodeField kEmphasisCode{9, 2};
constexpr CodeField kHasPlace{11, 1};
constexpr CodeField kPlaceKind{12, 3};
constexpr CodeField kPlaceStageKind{15, 6};
constexpr CodeField kPlaceStageOrder{21, 11};
constexpr CodeField kPlacePosition{32, 32};

// The code of a word in a vocabulary; none when it is not one of them.
template <size_t N>
std::optional<uint64_t> codeOf(const std::string_view (&words)[N], std::string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (words[i] == word) return i;
  }
  return std::nullopt;
}

// The identifier of a reference at a place.
std::string placeID(uint64_t codes) {
  const auto stageKind = static_cast<TraversalStageKind>(kPlaceStageKind.get(codes));
  std::string id = presentationStageID(static_cast<int64_t>(kPlaceStageOrder.get(codes)), stageKind);
  id.append(":reference:").append(std::to_string(kPlacePosition.get(codes))).push_back(':');
  id.append(kKindWords[kPlaceKind.get(codes)]);
  return id;
}
}  // namespace

// Copy on write: with other holders present, the words are copied before this holder's count is
// released, since that release may free the old box if the others let go meanwhile.
Reference::Words& Reference::Tags::editWords() {
  if (box()->refs.load(std::memory_order_acquire) > 1) {
    Box* copy = new Box;
    copy->words = box()->words;
    release();
    word_ = reinterpret_cast<uintptr_t>(copy);
  }
  return box()->words;
}

void Reference::Tags::holdWords(Words words) {
  Box* made = new Box;
  made->words = std::move(words);
  release();
  word_ = reinterpret_cast<uintptr_t>(made);
}

Reference::Words& Reference::editWords() {
  if (!tags_.packed()) return tags_.editWords();
  // All four texts are read while the codes are still in place, because holdWords overwrites the
  // word they are decoded from. A placed identifier is spelled out here and no longer follows from
  // codes.
  tags_.holdWords(Words{base::SharedText(Kind()), base::SharedText(Role()), base::SharedText(Emphasis()),
                        base::SharedText(ID())});
  return tags_.editWords();
}

// An absent element reads as one static empty element, so getters can return references without
// allocating.
const ReferenceElement& Reference::element() const {
  static const ReferenceElement kNone;
  return element_.has_value() ? *element_ : kNone;
}

const ElementMarks& Reference::marks() const {
  static const ElementMarks kNone;
  const ReferenceElement& parts = element();
  return parts.Marks.has_value() ? *parts.Marks : kNone;
}

std::string Reference::ID() const {
  if (!tags_.packed()) return tags_.words().ID.str();
  if (kHasPlace.get(tags_.codes()) == 0) return {};
  return placeID(tags_.codes());
}

// The view points into a static table or into the held text, so in text form it must not be kept
// across a change to the reference.
std::string_view Reference::Kind() const {
  return tags_.packed() ? kKindWords[kKindCode.get(tags_.codes())] : tags_.words().Kind.view();
}

std::string_view Reference::Role() const {
  return tags_.packed() ? kRoleWords[kRoleCode.get(tags_.codes())] : tags_.words().Role.view();
}

std::string_view Reference::Emphasis() const {
  return tags_.packed() ? kEmphasisWords[kEmphasisCode.get(tags_.codes())] : tags_.words().Emphasis.view();
}

void Reference::setID(std::string_view id) {
  if (id.empty() && tags_.packed()) {
    // No place: the place's fields are cleared with it, so equal references hold equal codes.
    tags_.setCodes(tags_.codes() & ((uint64_t{1} << kHasPlace.shift) - 1));
    return;
  }
  editWords().ID = id;
}

void Reference::setPlace(int64_t stageOrder, TraversalStageKind stageKind, size_t position) {
  // The order must be 0 to 2047 and the position below 2^32. Anything else, or a reference already
  // holding texts, gets the same identifier spelled out as text.
  if (tags_.packed() && stageOrder >= 0 && kPlaceStageOrder.fits(static_cast<uint64_t>(stageOrder)) &&
      kPlacePosition.fits(position) && static_cast<size_t>(stageKind) < projection::kTraversalStageKindCount) {
    uint64_t codes = tags_.codes();
    codes = kHasPlace.put(codes, 1);
    // The kind is copied into the place, so a later setKind leaves the identifier as it was; set
    // the kind before the place.
    codes = kPlaceKind.put(codes, kKindCode.get(codes));
    codes = kPlaceStageKind.put(codes, static_cast<uint64_t>(stageKind));
    codes = kPlaceStageOrder.put(codes, static_cast<uint64_t>(stageOrder));
    codes = kPlacePosition.put(codes, position);
    tags_.setCodes(codes);
    return;
  }
  std::string id = presentationStageID(stageOrder, stageKind);
  id.append(":reference:").append(std::to_string(position)).push_back(':');
  id.append(Kind());
  setID(id);
}

void Reference::setKind(std::string_view kind) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kKindWords, kind)) {
      tags_.setCodes(kKindCode.put(tags_.codes(), *code));
      return;
    }
  }
  // An unknown word moves the whole reference to texts, keeping its other parts.
  editWords().Kind = kind;
}

void Reference::setRole(std::string_view role) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kRoleWords, role)) {
      tags_.setCodes(kRoleCode.put(tags_.codes(), *code));
      return;
    }
  }
  editWords().Role = role;
}

void Reference::setEmphasis(std::string_view emphasis) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kEmphasisWords, emphasis)) {
      tags_.setCodes(kEmphasisCode.put(tags_.codes(), *code));
      return;
    }
  }
  editWords().Emphasis = emphasis;
}

void Reference::setVisualOf(const Reference& other) {
  if (tags_.packed() && other.tags_.packed()) {
    uint64_t codes = kRoleCode.put(tags_.codes(), kRoleCode.get(other.tags_.codes()));
    tags_.setCodes(kEmphasisCode.put(codes, kEmphasisCode.get(other.tags_.codes())));
    return;
  }
  // With either side in text form, the words go through the setters, so a packed reference stays
  // packed if both words are known.
  setRole(other.Role());
  setEmphasis(other.Emphasis());
}

bool operator==(const Reference& a, const Reference& b) {
  if (a.sequence_ != b.sequence_ || !(a.proposition_ == b.proposition_)) return false;
  if (a.tags_.packed() && b.tags_.packed()) {
    if (a.tags_.codes() != b.tags_.codes()) return false;
  } else if (a.Kind() != b.Kind() || a.Role() != b.Role() || a.Emphasis() != b.Emphasis() || a.ID() != b.ID()) {
    return false;
  }
  // Comparing the handles comes first; the second test makes a reference without an element equal
  // to one whose element is present but empty.
  return a.element_ == b.element_ || a.element() == b.element();
}

}  // namespace vorn::presentation
