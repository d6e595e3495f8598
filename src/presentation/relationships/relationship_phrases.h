#ifndef VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIP_PHRASES_H_
#define VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIP_PHRASES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "presentation/model/reference.h"

namespace vorn::presentation {

// The pieces every section of the relationships text is written with. Each writer appends to
// the text being built and does nothing without one. Widths count characters (code points), so
// the box glyphs, arrows and "·" count one each. Contract text (labels, values) is written
// through appendSafeText and measured in the form it is written in.

/// The blank line, arrow line and blank line that open every section after CONNECTED EXECUTION.
inline constexpr std::string_view kRelationshipSectionConnector = "\n        ↓\n\n";
/// The width, in characters, at which descriptions and value lists wrap.
inline constexpr size_t kRelationshipWrapWidth = 88;

/// A node of the model as a relationship endpoint: its identifier, label and node kind, trimmed.
struct RelationshipEndpoint {
  std::string CanonicalID;
  std::string Label;
  std::string Kind;
};

/// Trimmed canonical node identifier to its endpoint; an index only, never walked for output.
using RelationshipEndpointIndex = std::unordered_map<std::string, RelationshipEndpoint>;

/// The model's relationship references, unique by identifier, in model order.
using RelationshipReferences = std::vector<const Reference*>;

/// A set of relationship kinds, asked with a trimmed kind.
using RelationshipKindSet = bool (*)(std::string_view kind);

/// Relationship kinds of the relationships text's continuity and life section.
bool isContinuityLifeRelationshipKind(std::string_view kind);
/// Relationship kinds of the relationships text's execution proof section.
bool isExecutionProofRelationshipKind(std::string_view kind);

/// Values in first-seen order, each trimmed, non-blank and distinct byte for byte.
struct RelationshipValues {
  std::vector<std::string> Values;
  /// The values already taken, so that long lists stay linear to fill.
  std::unordered_set<std::string> Seen;

  bool empty() const { return Values.empty(); }
};

/// Appends the trimmed value unless it is blank or already in the list (case matters).
void appendUniqueRelationshipValue(RelationshipValues& list, std::string_view value);

/// The trimmed label of the indexed node, or empty for a blank or unknown identifier.
std::string relationshipEndpointText(std::string_view canonicalID, const RelationshipEndpointIndex& index);

/// The verb phrase of a relationship kind, matched exactly; empty for a kind without one.
std::string_view relationshipNarrativePhrase(std::string_view kind);

/// Writes the section connector, the trimmed heading and the description wrapped after two spaces.
void writeRelationshipNarrativeHeading(std::string& out, std::string_view heading, std::string_view description);

/// Writes the text's words after `prefix`, wrapped at `width` characters (at least the prefix
/// plus 8); continuation lines hang under the first word.
void writeRelationshipWrapped(std::string& out, std::string_view prefix, std::string_view words, size_t width);

/// Writes the values joined by " · " after `prefix`, a value that would pass `width` characters
/// starting a new line after `continuation`.
void writeRelationshipWrappedValues(std::string& out, std::string_view prefix, std::string_view continuation,
                                    const std::vector<std::string>& values, size_t width);

/// Writes one value line of a subject block: "    → <label> " and the values, continued at six spaces.
void writeRelationshipValuesLine(std::string& out, std::string_view label, const std::vector<std::string>& values);

/// Writes one narrative group section (heading, one-line description, a block per relationship
/// of the kind set); returns whether it wrote a relationship block.
bool renderRelationshipNarrativeGroup(std::string& out, std::string_view heading, std::string_view description,
                                      const RelationshipReferences& references, const RelationshipEndpointIndex& index,
                                      RelationshipKindSet kinds);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RELATIONSHIPS_RELATIONSHIP_PHRASES_H_
