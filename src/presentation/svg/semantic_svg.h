#ifndef VORN_PRESENTATION_SVG_SEMANTIC_SVG_H_
#define VORN_PRESENTATION_SVG_SEMANTIC_SVG_H_

#include <string>
#include <string_view>
#include <vector>

#include "presentation/svg/svg_document.h"

namespace vorn::presentation {

// The semantic drawing is drawn from the semantic text read back: each section's title chooses a
// fixed composition that re-reads the section's lines by keyword. The model answers one question
// only, which of the fixed workloads the contract declares, since a declared workload without a
// claim or policy leaves no line that names it. Every label reaches the document through the
// renderer's escaping primitives.

/// The semantic body: the accepted text's sections under the fixed native map.
void renderSemanticSVG(lifeSVGRenderer& r);
/// The fixed at-a-glance map of twelve nodes; advances the cursor by 702.
void renderSemanticNativeMap(lifeSVGRenderer& r);
/// Chooses and draws the composition of one section by its title.
void renderSemanticComposedSection(lifeSVGRenderer& r, std::string_view title, const std::vector<std::string>& lines);
/// One statement card of a paragraph group; nothing when no line is left after cleaning.
void renderSemanticStatement(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface);
/// The prose groups and the other groups, each in their order; empty groups in neither.
void lifeSVGSplitSemanticNarrative(const std::vector<std::vector<std::string>>& groups,
                                   std::vector<std::vector<std::string>>* prose,
                                   std::vector<std::vector<std::string>>* others);
/// The authored-will composition.
void renderSemanticAuthoredWillComposition(lifeSVGRenderer& r, std::string_view title,
                                           const std::vector<std::string>& lines);
/// The outcomes composition: a statement and a grid of outcome cards.
void renderSemanticOutcomesComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines);
/// The stable-identity composition.
void renderSemanticIdentityComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines);
/// The workload composition: statements and up to three workload cards.
void renderSemanticWorkloadComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines);
/// A header node, two-column cards and a closing plaque for the envelope, operations and policy.
void renderSemanticBoundedClosureComposition(lifeSVGRenderer& r, std::string_view title,
                                             const std::vector<std::string>& lines, std::string_view kicker,
                                             std::string_view surface, std::string_view nodeClass);
/// The generic composition of a section no other composition takes.
void renderSemanticDisciplinedSection(lifeSVGRenderer& r, std::string_view title,
                                      const std::vector<std::string>& lines);
/// One facet card of a paragraph group, or a band for a lone prose line.
void renderSemanticFacetGroup(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface);
/// The node colour class of a facet card title.
std::string_view lifeSVGClassForAcceptedSection(std::string_view title);

/// The cleaned lines that are not blank, in order.
std::vector<std::string> lifeSVGSemanticCleanLines(const std::vector<std::string>& lines);
/// A prose card with a rail; nothing when no wrapped line is left.
void renderSemanticProseRail(lifeSVGRenderer& r, const std::vector<std::string>& lines, std::string_view surface);
/// The realization-contract composition.
void renderSemanticRealizationComposition(lifeSVGRenderer& r, std::string_view title,
                                          const std::vector<std::string>& lines);
/// The network + policy composition.
void renderSemanticNetworkPolicyComposition(lifeSVGRenderer& r, std::string_view title,
                                            const std::vector<std::string>& lines);

/// A titled group of reachability lines.
struct lifeSVGSemanticReachGroup {
  /// The group's heading.
  std::string title;
  /// The destinations under it.
  std::vector<std::string> lines;

  bool operator==(const lifeSVGSemanticReachGroup&) const = default;
};
/// The reach groups of the reachability lines, in order.
std::vector<lifeSVGSemanticReachGroup> lifeSVGSemanticReachGroups(const std::vector<std::string>& lines);

/// The autonomous-response composition: class headers and rule cards.
void renderSemanticResponseComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines);
/// The reflex-safety composition: the four-check gate and its outcomes.
void renderSemanticSafetyComposition(lifeSVGRenderer& r, std::string_view title,
                                     const std::vector<std::string>& lines);
/// The departure, action and preserved-meaning lists of one rule's lines.
struct lifeSVGSemanticRuleFacetLists {
  /// What the reflex reacts to.
  std::vector<std::string> departure;
  /// What it is authorized to do.
  std::vector<std::string> action;
  /// What it preserves.
  std::vector<std::string> preserved;
};
/// Sorts a rule's lines into its three facets.
lifeSVGSemanticRuleFacetLists lifeSVGSemanticRuleFacets(const std::vector<std::string>& lines);
/// The other lines and the gate lines of a safety section.
void lifeSVGSemanticSafetySplit(const std::vector<std::string>& lines, std::vector<std::string>* others,
                                std::vector<std::string>* gates);

/// One block of the execution awareness section.
struct lifeSVGAwarenessBlock {
  /// The block's marker, or empty.
  std::string title;
  /// The block's cleaned lines.
  std::vector<std::string> lines;

  bool operator==(const lifeSVGAwarenessBlock&) const = default;
};
/// One titled subgroup of a drift or baseline block.
struct lifeSVGSemanticSubgroup {
  /// The subgroup heading without its final colon.
  std::string title;
  /// The lines under it.
  std::vector<std::string> lines;

  bool operator==(const lifeSVGSemanticSubgroup&) const = default;
};
/// The execution-awareness composition.
void renderSemanticAwarenessComposition(lifeSVGRenderer& r, std::string_view title,
                                        const std::vector<std::string>& lines);
/// The blocks of the awareness groups, each group read on its own.
std::vector<lifeSVGAwarenessBlock> lifeSVGAwarenessBlocks(const std::vector<std::vector<std::string>>& groups);
/// The titled subgroups of a block's lines.
std::vector<lifeSVGSemanticSubgroup> lifeSVGSemanticSubgroups(const std::vector<std::string>& lines);
/// True for a line ending in ":" or one of the known subgroup names.
bool lifeSVGLooksLikeSubgroupHeading(std::string_view line);
/// The closing sentence of a drift or baseline block.
std::string_view lifeSVGSemanticAwarenessMeaning(std::string_view title);

/// The Vorn life composition: a band, arrow chains and clause cards.
void renderSemanticVornLifeComposition(lifeSVGRenderer& r, std::string_view title,
                                       const std::vector<std::string>& lines);
/// One centred chain of arrow parts on a green band; advances the cursor by 160.
void renderSemanticFlowChain(lifeSVGRenderer& r, const std::vector<std::string>& parts);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_SVG_SEMANTIC_SVG_H_
