#ifndef VORN_PRESENTATION_SVG_RELATIONSHIPS_SVG_H_
#define VORN_PRESENTATION_SVG_RELATIONSHIPS_SVG_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

// The relationships drawing: a fixed map of the Vorn's related concerns, the living Vorn execution
// read from the text's at-a-glance tree, then every section as relation cards chosen by its title.

/// The relation of a line and what it relates to; `IsRelation` is false when the line reads as none.
struct lifeSVGRelationParts {
  std::string Relation;
  std::string Target;
  bool IsRelation = false;
};

/// One subsection of the living Vorn execution: heading, header-band lines and relation groups.
struct lifeSVGRelationshipLivingSection {
  std::string Title;
  std::vector<std::string> Narrative;
  std::vector<std::vector<std::string>> Groups;
};

/// The living Vorn execution read from its lines: the Vorn's title line and its subsections.
struct lifeSVGLivingVornExecution {
  std::string TitleLine;
  std::vector<lifeSVGRelationshipLivingSection> Sections;
};

/// Draws the whole relationships body from the accepted relationships text.
void renderRelationshipsSVG(lifeSVGRenderer& renderer);
/// Draws the fixed at-a-glance map of the Vorn's relationships; advances the cursor by 602.
void renderRelationshipsNativeMap(lifeSVGRenderer& renderer);
/// Draws one accepted section as the composition its title selects.
void renderRelationshipsComposedSection(lifeSVGRenderer& renderer, std::string_view title,
                                        const std::vector<std::string>& lines);
/// True when the group is a short title line followed by at least one relation with a target.
bool lifeSVGLooksLikeRelationshipGroup(const std::vector<std::string>& group);
/// Draws one relation-group card, or a band when no line of the group is a relation.
void renderRelationshipVisualGroupStyled(lifeSVGRenderer& renderer, const std::vector<std::string>& group,
                                         std::string_view surfaceClass, std::string_view colourClass);
/// Splits a line into relation and target by its leading phrase, key form or arrow.
lifeSVGRelationParts lifeSVGRelationshipParts(std::string_view line);
/// Draws the execution awareness relationships: prose bands, drift family cards, closing band.
void renderRelationshipsAwarenessComposition(lifeSVGRenderer& renderer, std::string_view title,
                                             const std::vector<std::string>& lines);
/// The lines before the closing sentence, and the closing sentence joined into one text.
std::pair<std::vector<std::string>, std::string> lifeSVGExtractExecutionAwarenessClosing(
    const std::vector<std::string>& lines);
/// True when the cleaned line names a drift family.
bool lifeSVGRelationshipAwarenessFamily(std::string_view line);
/// Draws one drift family card; nothing when no row has a line.
void renderRelationshipAwarenessFamily(lifeSVGRenderer& renderer, std::string_view title,
                                       const std::vector<std::vector<std::string>>& rows);
/// Draws the autonomous response relationships as pairs of rule cards and a closing band.
void renderRelationshipsResponseComposition(lifeSVGRenderer& renderer, std::string_view title,
                                            const std::vector<std::string>& lines);

/// Draws a bridge and the living Vorn execution from the lines after the at-a-glance section's
/// "LIVING VORN EXECUTION" line; nothing when there is no such line.
void renderRelationshipsLivingVornFromAtGlance(lifeSVGRenderer& renderer, std::string_view title,
                                               const std::vector<std::string>& lines);
/// Draws the living Vorn execution composition of the lines.
void renderRelationshipsLivingVornExecution(lifeSVGRenderer& renderer, std::string_view title,
                                            const std::vector<std::string>& lines);
/// Reads the living Vorn execution lines into a title line and subsections.
lifeSVGLivingVornExecution lifeSVGParseLivingVornExecution(const std::vector<std::string>& lines);
/// True for one of the four living Vorn execution subsection headings.
bool lifeSVGIsLivingVornRelationshipHeading(std::string_view line);
/// True when the cleaned line names a participant rather than a relation or a sentence.
bool lifeSVGLooksLikeLivingRelationshipSubject(std::string_view line);
/// Draws one subsection: its header band, relation cards and, for continuity, the closing plaque.
void renderRelationshipsLivingVornSubsection(lifeSVGRenderer& renderer, std::string_view title,
                                             const std::vector<std::string>& narrative,
                                             const std::vector<std::vector<std::string>>& groups);
/// Draws one subsection header band with its kicker, title and wrapped narrative.
void renderRelationshipsLivingVornSubsectionHeader(lifeSVGRenderer& renderer, std::string_view kicker,
                                                   std::string_view title, const std::vector<std::string>& lines);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_RELATIONSHIPS_SVG_H_
