#ifndef VORN_PRESENTATION_SVG_ADAPTATION_SVG_H_
#define VORN_PRESENTATION_SVG_ADAPTATION_SVG_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/svg/svg_document.h"
#include "presentation/svg/svg_text_reader.h"

namespace vorn::presentation {

// The adaptation drawing: a fixed map from evidence to authorized response and back to continued
// life, then every section of the accepted adaptation text as the composition its title selects.

/// One causal story read back from the accepted text: its reflex and the lines of each step.
struct lifeSVGAdaptationStory {
  std::string Title;
  std::vector<std::string> Evidence;
  std::vector<std::string> Healthy;
  std::vector<std::string> Departure;
  std::vector<std::string> Response;
  std::vector<std::string> Bounded;
};

/// Draws the whole adaptation body from the accepted adaptation text.
void renderAdaptationSVG(lifeSVGRenderer& renderer);
/// Draws the at-a-glance map of adaptation, the reflex safety node captioned with the checks in
/// force; advances the cursor by 920, and 18 more for each line the longer of its two captions
/// wraps onto.
void renderAdaptationNativeMap(lifeSVGRenderer& renderer, std::string_view safetyCaption);
/// The reflex safety checks the bounded-autonomy section puts in force, named in their order and
/// joined by " · ", or "no safety check in force".
std::string lifeSVGAdaptationSafetyCaption(const std::vector<lifeSVGAcceptedSection>& sections);
/// Draws one accepted section as the composition its title selects.
void renderAdaptationComposedSection(lifeSVGRenderer& renderer, std::string_view title,
                                     const std::vector<std::string>& lines);
/// Draws the living adaptation: its title band and every paragraph as a band.
void renderAdaptationLivingComposition(lifeSVGRenderer& renderer, std::string_view title,
                                       const std::vector<std::string>& lines);
/// Draws the governance diagram with each of the section's facts in the column of its kind.
void renderAdaptationBoundedAutonomyComposition(lifeSVGRenderer& renderer, std::string_view title,
                                                const std::vector<std::string>& lines);
/// Draws the opening band, the three fixed response columns and the closing band.
void renderAdaptationReturnComposition(lifeSVGRenderer& renderer, std::string_view title,
                                       const std::vector<std::string>& lines);
/// Writes one governance fact, its value highlighted when it reads "label: value", wrapped in lines
/// 25 apart inside its column; answers how many lines it took.
size_t renderAdaptationGovernanceFact(lifeSVGRenderer& renderer, std::string_view fact, double x, double y);
/// How many lines renderAdaptationGovernanceFact draws the fact on.
size_t lifeSVGAdaptationGovernanceFactLines(std::string_view fact);
/// Draws the fixed authorized-response diagram; advances the cursor by 238.
void renderAdaptationAuthorizedResponseComposition(lifeSVGRenderer& renderer);
/// The response class a line names ("SCOPED CORRECTION", "MOVEMENT", "DECAY"), and whether it names one.
std::pair<std::string, bool> lifeSVGAdaptationResponseClass(std::string_view line);

/// Draws the causal stories: prose band, response diagram, class bands and story cards.
void renderAdaptationStoriesComposition(lifeSVGRenderer& renderer, std::string_view title,
                                        const std::vector<std::string>& lines);
/// Draws one response-class band with up to two lines of its detail.
void renderAdaptationResponseClassBand(lifeSVGRenderer& renderer, std::string_view responseClass,
                                       std::string_view detail);
/// Draws one story card in the colour of the current response class.
void renderAdaptationCausalStory(lifeSVGRenderer& renderer, std::string_view responseClass,
                                 const lifeSVGAdaptationStory& story);
/// Draws one column of a story card, each line wrapped inside it, the lines cut to its height.
void renderAdaptationRailFacet(lifeSVGRenderer& renderer, std::string_view title,
                               const std::vector<std::string>& lines, std::string_view colourClass, double x,
                               double y, double width, double height);
/// The height the lines of a story's column `width` wide take as drawn: 20 a wrapped line and 5
/// after each line.
double lifeSVGAdaptationRailFacetLinesHeight(const std::vector<std::string>& lines, double width);
/// Sorts the lines of one story group, as the text has them, into its steps: each block below
/// an arrow is the next step of the chain.
lifeSVGAdaptationStory lifeSVGParseAdaptationStory(const std::vector<std::string>& lines);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_ADAPTATION_SVG_H_
