#ifndef VORN_PRESENTATION_FOCUSED_FOCUSED_SECTIONS_H_
#define VORN_PRESENTATION_FOCUSED_FOCUSED_SECTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/focused/focused_composition.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"

namespace vorn::presentation {

// The smallest units of a focused perspective's plain text: how one reference is named, what
// its proposition means, one titled section of references and one authoritative execution path.
// Every block of the focused text writes references through these, so a reference reads the
// same wherever it appears. Writers append to a text the caller owns; given no text they write
// nothing, and none of them fails. Contract text always goes through appendSafeText.

/// The blank line, arrow line and blank line that stand before every focused section.
inline constexpr std::string_view kFocusedSectionConnector = "\n        ↓\n\n";
/// The two lines, "│" then "▼" at 8 spaces, that open a reference section and a block's close.
inline constexpr std::string_view kFocusedDownwardConnector = "        │\n        ▼\n";

/// The one-line name of a reference: its subject, else its observation, resource or control
/// name, else its label, all trimmed; possibly empty.
std::string focusedReferenceText(const Reference& reference);

/// Writes the trimmed text as one line after 2 spaces; nothing for a blank text.
void focusedParagraph(std::string& out, std::string_view paragraph);

/// Writes the meaning lines (8 spaces, "label: value") of a reference's proposition.
void renderFocusedReferenceMeaning(std::string& out, const Reference& reference);

/// Writes the downward connector, the title at 4 spaces and each distinct display text at 6
/// spaces with its meaning lines; nothing for an empty list.
void renderFocusedReferenceSection(std::string& out, std::string_view title, const std::vector<Reference>& references);

/// Writes a section of relationship references, exactly as renderFocusedReferenceSection does.
void renderFocusedRelationshipSection(std::string& out, std::string_view title,
                                      const std::vector<Reference>& relationships);

/// Writes the indent, the label, ": " and the value as one line, nothing for a blank value. The
/// value is contract text and the label may be a parameter's name, so both are made safe.
void appendFocusedLabeledLine(std::string& out, std::string_view indent, std::string_view label,
                              std::string_view value);

/// The "when" text of a reflex: its trimmed condition, " AND " and each qualifier as authored,
/// then " · sustained " and the trimmed duration; empty when the condition is blank.
std::string focusedReflexWhen(const Proposition& proposition);

/// The shown value of a parameter: its trimmed value, else its values joined with " · ".
std::string focusedParameterValue(const PresentationFact& parameter);

/// Writes one execution path: its entrance, its twenty-two sections and its closing line;
/// nothing when the entrance has no display text.
void renderFocusedExecutionPath(std::string& out, const FocusedExecutionPath& path);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_FOCUSED_FOCUSED_SECTIONS_H_
