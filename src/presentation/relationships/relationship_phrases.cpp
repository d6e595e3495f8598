/*
 * Turns relationship references into indented narrative text, appended to a string the caller
 * owns. For a group, the references are first filtered by a kind set, then each one's two node
 * identifiers are resolved to labels through the index and joined by the phrase of its kind. The
 * other writers produce headings, wrapped descriptions and value lists, measuring lines in
 * characters rather than bytes. No state is kept between calls apart from the constant tables.
 * Sections open with a connector that starts with a line end, so the text before it should already
 * end in one to give a blank line.
 */
#include "presentation/relationships/relationship_phrases.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

struct PhraseRow {
  std::string_view kind;
  std::string_view phrase;
};

// Each phrase is followed by the target's label, so it must read on into a name: "recovers"
// becomes "recovers through" and then the label. The size has to follow the rows, as extra rows do
// not compile and missing ones leave blank entries.
constexpr std::array<PhraseRow, 30> kRelationshipPhrases = {{
    {projection::kRelationshipKindBinds, "binds to"},
    {projection::kRelationshipKindBounds, "bounds"},
    {projection::kRelationshipKindClaims, "claims"},
    {"proves", "proves"},
    {"carries", "carries"},
    {projection::kRelationshipKindDerives, "derives"},
    {projection::kRelationshipKindPrefers, "prefers"},
    {projection::kRelationshipKindAccepts, "accepts"},
    {projection::kRelationshipKindActsOn, "acts on"},
    {projection::kRelationshipKindTriggers, "triggers"},
    {projection::kRelationshipKindVerifies, "verifies"},
    {"precedes", "precedes"},
    {"recovers", "recovers through"},
    {projection::kRelationshipKindPreserves, "preserves"},
    {"authorizes", "authorizes"},
    {projection::kRelationshipKindDependsOn, "depends on"},
    {"supersedes", "supersedes"},
    {"observed_by", "is observed by"},
    {projection::kRelationshipKindSharesWith, "shares execution with"},
    {projection::kRelationshipKindClosesWith, "closes with"},
    {"measured_by", "is measured by"},
    {"materializes", "materializes through"},
    {projection::kRelationshipKindProtectedBy, "is protected by"},
    {projection::kRelationshipKindIsolatedFrom, "is isolated from"},
    {projection::kRelationshipKindConstrainedBy, "is constrained by"},
    {projection::kRelationshipKindIndicatesDrift, "indicates drift in"},
    {projection::kRelationshipKindParticipatesIn, "participates in"},
    {projection::kRelationshipKindComparedAgainst, "is evaluated against"},
    {projection::kRelationshipKindPreservesLineage, "preserves lineage through"},
    {"requires_readiness", "requires readiness of"},
}};

// A kind listed here also needs a row in kRelationshipPhrases, or its references are selected and
// then written without a block. The size must equal the number of entries: a spare slot would be
// an empty text, and listed would then accept a blank kind.
constexpr std::array<std::string_view, 6> kContinuityLifeRelationshipKinds = {
    "precedes", "requires_readiness", "supersedes", projection::kRelationshipKindPreservesLineage,
    projection::kRelationshipKindClosesWith, "recovers"};
constexpr std::array<std::string_view, 3> kExecutionProofRelationshipKinds = {"proves", "carries", "materializes"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

}  // namespace

bool isContinuityLifeRelationshipKind(std::string_view kind) { return listed(kContinuityLifeRelationshipKinds, kind); }

bool isExecutionProofRelationshipKind(std::string_view kind) { return listed(kExecutionProofRelationshipKinds, kind); }

void appendUniqueRelationshipValue(RelationshipValues& list, std::string_view value) {
  const std::string_view trimmed = base::trimSpace(value);
  if (trimmed.empty()) return;
  // The set decides whether the value is new and the vector keeps the order: " a " after "a" trims
  // to the same text and is dropped.
  auto [it, inserted] = list.Seen.emplace(trimmed);
  if (!inserted) return;
  list.Values.push_back(*it);
}

std::string relationshipEndpointText(std::string_view canonicalID, const RelationshipEndpointIndex& index) {
  const std::string_view id = base::trimSpace(canonicalID);
  if (id.empty()) return {};
  // The index is keyed by trimmed identifiers, so looking up the untrimmed one could miss.
  auto found = index.find(std::string(id));
  if (found == index.end()) return {};
  return std::string(base::trimSpace(found->second.Label));
}

std::string_view relationshipNarrativePhrase(std::string_view kind) {
  for (const PhraseRow& row : kRelationshipPhrases) {
    if (row.kind == kind) return row.phrase;
  }
  return {};
}

void writeRelationshipNarrativeHeading(std::string& out, std::string_view heading, std::string_view description) {
  out.append(kRelationshipSectionConnector);
  out.append(base::trimSpace(heading));
  out.push_back('\n');
  if (!base::trimSpace(description).empty()) {
    // The description passes through safeText word by word in there, while the heading above is
    // written as given apart from trimming.
    writeRelationshipWrapped(out, "  ", description, kRelationshipWrapWidth);
  }
}

void writeRelationshipWrapped(std::string& out, std::string_view prefix, std::string_view words, size_t width) {
  const std::string_view trimmed = base::trimSpace(words);
  if (trimmed.empty()) return;

  const size_t prefixChars = base::runeCount(prefix);
  // A long prefix still leaves room for 8 characters: a prefix of 2 with width 4 gives a limit of
  // 10, with width 88 it stays 88.
  const size_t limit = std::max(width, prefixChars + 8);
  std::string line(prefix);
  size_t lineChars = prefixChars;
  for (std::string_view raw : base::fields(trimmed)) {
    const std::string word = safeText(raw);
    const size_t wordChars = base::runeCount(word);
    const bool holdsWord = lineChars > prefixChars;
    const size_t separator = holdsWord ? 1 : 0;
    // The first word on a line is never moved, so a word longer than the limit stands whole on its
    // own line. At limit 88, a line of 82 takes a word of 5 (82 + 1 + 5 = 88), but a word of 6
    // wraps.
    if (holdsWord && lineChars + separator + wordChars > limit) {
      out.append(line);
      out.push_back('\n');
      // Spaces replace the prefix, one per character and not per byte, so that an arrow or "·" in
      // it does not push the text out of line.
      line.assign(prefixChars, ' ');
      line.append(word);
      lineChars = prefixChars + wordChars;
      continue;
    }
    if (holdsWord) line.push_back(' ');
    line.append(word);
    lineChars += separator + wordChars;
  }
  out.append(line);
  out.push_back('\n');
}

void writeRelationshipWrappedValues(std::string& out, std::string_view prefix, std::string_view continuation,
                                    const std::vector<std::string>& values, size_t width) {
  if (values.empty()) return;
  static constexpr std::string_view kSeparator = " · ";
  static constexpr size_t kSeparatorChars = 3;  // a space, "·" and a space

  std::string line(prefix);
  size_t lineChars = base::runeCount(prefix);
  // The length of the line before any value, by which the loop tells a line holding only its
  // prefix or continuation from one with values.
  size_t startChars = lineChars;
  const size_t continuationChars = base::runeCount(continuation);
  bool first = true;
  for (const std::string& raw : values) {
    const std::string_view trimmed = base::trimSpace(raw);
    if (trimmed.empty()) continue;
    const std::string value = safeText(trimmed);
    const size_t valueChars = base::runeCount(value);
    const size_t itemChars = first ? valueChars : kSeparatorChars + valueChars;
    // With a prefix of 11 and a first value of 70 the line is 81 long; a value of 4 fits (81 + 3 +
    // 4 = 88), one of 5 starts a new line. No separator is written at the break. An oversized
    // value directly after the prefix stays there, since wrapping would leave the prefix alone.
    if (lineChars + itemChars > width && lineChars > startChars) {
      out.append(line);
      out.push_back('\n');
      line.assign(continuation);
      line.append(value);
      lineChars = continuationChars + valueChars;
      startChars = continuationChars;
    } else {
      if (!first) line.append(kSeparator);
      line.append(value);
      lineChars += itemChars;
    }
    first = false;
  }
  // If all values were blank, the line is just the prefix, and it is dropped only when that is
  // blank too.
  if (base::trimSpace(line).empty()) return;
  out.append(line);
  out.push_back('\n');
}

void writeRelationshipValuesLine(std::string& out, std::string_view label, const std::vector<std::string>& values) {
  if (values.empty()) return;
  const std::string_view trimmed = base::trimSpace(label);
  if (trimmed.empty()) return;
  std::string prefix("    → ");
  appendSafeText(prefix, trimmed);
  prefix.push_back(' ');
  writeRelationshipWrappedValues(out, prefix, "      ", values, kRelationshipWrapWidth);
}

bool renderRelationshipNarrativeGroup(std::string& out, std::string_view heading, std::string_view description,
                                      const RelationshipReferences& references, const RelationshipEndpointIndex& index,
                                      RelationshipKindSet kinds) {
  if (references.empty() || kinds == nullptr) return false;
  // Selecting comes before any output, so a group without a matching reference leaves the text
  // untouched, connector included.
  RelationshipReferences selected;
  for (const Reference* reference : references) {
    if (reference == nullptr || !reference->Structure().has_value()) continue;
    if (kinds(base::trimSpace(reference->Structure()->Kind))) selected.push_back(reference);
  }
  if (selected.empty()) return false;

  out.append(kRelationshipSectionConnector);
  out.append(heading);
  out.push_back('\n');
  if (const std::string_view trimmed = base::trimSpace(description); !trimmed.empty()) {
    out.append("  ");
    appendSafeText(out, trimmed);
    out.push_back('\n');
  }

  // The heading is already out by now, so a false result can still mean that text was added: it
  // says only that no block followed.
  bool wrote = false;
  for (const Reference* reference : selected) {
    const CanonicalStructure& structure = *reference->Structure();
    const std::string from = relationshipEndpointText(structure.FromCanonicalID, index);
    const std::string to = relationshipEndpointText(structure.ToCanonicalID, index);
    // Both ends need a label; a reference with a blank or unknown node is passed over.
    if (from.empty() || to.empty()) continue;
    // The phrase is looked up by the kind as stored, so a kind with stray blanks has none.
    const std::string_view phrase = relationshipNarrativePhrase(structure.Kind);
    if (phrase.empty()) continue;

    out.append("\n  ");
    appendSafeText(out, from);
    out.append("\n    → ");
    out.append(phrase);
    out.push_back(' ');
    appendSafeText(out, to);
    const std::string_view label = base::trimSpace(reference->Label());
    // A label that merely repeats the kind gives no reason: for kind "proves", the label "Proves"
    // adds no "because" line.
    if (!label.empty() && !base::equalFold(label, base::trimSpace(structure.Kind))) {
      out.append("\n    because ");
      appendSafeText(out, semanticPhraseToken(label));
    }
    out.push_back('\n');
    wrote = true;
  }
  return wrote;
}

}  // namespace vorn::presentation
