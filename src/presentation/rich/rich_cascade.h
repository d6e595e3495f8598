#ifndef VORN_PRESENTATION_RICH_RICH_CASCADE_H_
#define VORN_PRESENTATION_RICH_RICH_CASCADE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vorn::presentation {

// Every section that is not one of the nine life sections reaches its renderer through a fixed
// cascade of tests on its heading and on its prepared body (the lines without outer blank lines
// and without the trailing connector); the first test that holds decides.

/// Writes a section that is not one of the nine life sections through the cascade.
void rtRenderGenericSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width);

/// The renderer the cascade picks, in cascade order.
enum class rtCascadeRenderer {
  LifecycleIntro,
  LifecycleWorkload,
  LifecycleDetail,
  LivingAdaptation,
  AdaptationGlance,
  GenericChain,
  ConnectedExecution,
  AwarenessRelationship,
  ResponseRelationship,
  ContinuityRelationship,
  GenericResponse,
  AwarenessComposition,
  Outcome,
  Workload,
  Realization,
  Identity,
  Boundary,
  GenericConstraint,
  AdaptationReturn,
  GenericStructured,
};

/// The renderer for a section heading and its prepared body.
rtCascadeRenderer rtCascadeChoice(std::string_view name, const std::vector<std::string>& body);

// Section recognisers: tests on the heading, the prepared body, or both.

/// Whether the heading is EXECUTION LIFE, any letter case.
bool rtLooksLikeLifecycleIntroSection(std::string_view name);
/// Whether the heading is WORKLOAD LIFE WITHIN THE VORN, any letter case.
bool rtLooksLikeLifecycleWorkloadSection(std::string_view name);
/// Whether the heading is one of the eight lifecycle stage headings, any letter case.
bool rtLooksLikeLifecycleDetailSection(std::string_view name);
/// Whether the section is an at-a-glance diagram with at least two all-capitals node lines.
bool rtIsAtAGlanceSection(std::string_view name, const std::vector<std::string>& body);
/// Whether the heading is CONNECTED EXECUTION, any letter case.
bool rtLooksLikeConnectedExecutionSection(std::string_view name);
/// Whether the heading names awareness relationships.
bool rtLooksLikeAwarenessRelationshipSection(std::string_view name);
/// Whether the heading names response relationships.
bool rtLooksLikeResponseRelationshipSection(std::string_view name);
/// Whether the heading names continuity relationships.
bool rtLooksLikeContinuityRelationshipSection(std::string_view name);
/// Whether the body titles all three response classes: SCOPED CORRECTION, MOVEMENT and DECAY.
bool rtHasAutonomousResponseClasses(const std::vector<std::string>& body);
/// Whether at least two body lines are awareness block titles.
bool rtLooksLikeAwarenessComposition(const std::vector<std::string>& body);
/// Whether the heading names outcomes, objectives or preservation.
bool rtLooksLikeOutcomeSection(std::string_view name);
/// Whether the heading names workloads.
bool rtLooksLikeWorkloadSection(std::string_view name);
/// Whether the heading names realization or resources.
bool rtLooksLikeRealizationSection(std::string_view name);
/// Whether the heading names identity or the semantic envelope.
bool rtLooksLikeIdentitySection(std::string_view name);
/// Whether the heading names network, policy or security.
bool rtLooksLikeBoundarySection(std::string_view name);
/// Whether the heading names safety or bounds (the body is not read).
bool rtLooksLikeConstraintSection(std::string_view name, const std::vector<std::string>& body);

// Renderers the cascade sends sections to. Each writes its own section header and styles the
// prepared body; none fails. The at-a-glance and relationship renderers are in rich_glance.h,
// the structured last resort in rich_blocks.h; these are the lifecycle, adaptation, awareness,
// response and contract section renderers.

/// EXECUTION LIFE of the lifecycle text.
void rtRenderLifecycleIntroSection(std::string& out, std::string_view name,
                                   const std::vector<std::string>& lines, int width);
/// WORKLOAD LIFE WITHIN THE VORN of the lifecycle text.
void rtRenderLifecycleWorkloadSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width);
/// One of the eight lifecycle stage sections.
void rtRenderLifecycleDetailSection(std::string& out, std::string_view name,
                                    const std::vector<std::string>& lines, int width);
/// LIVING ADAPTATION of the adaptation text.
void rtRenderLivingAdaptation(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width);
/// ADAPTATION AT A GLANCE of the adaptation text.
void rtRenderAdaptationGlance(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width);
/// ADAPTATION RETURNS TO EXECUTION of the adaptation text.
void rtRenderAdaptationReturn(std::string& out, std::string_view name,
                              const std::vector<std::string>& lines, int width);
/// A section that titles all three response classes.
void rtRenderGenericResponseSection(std::string& out, std::string_view name,
                                    const std::vector<std::string>& lines, int width);
/// A section made of awareness blocks (drift, baselines, signals, measured values).
void rtRenderAwarenessComposition(std::string& out, std::string_view name,
                                  const std::vector<std::string>& lines, int width);
/// A section of preserved outcomes.
void rtRenderOutcomeSection(std::string& out, std::string_view name,
                            const std::vector<std::string>& lines, int width);
/// A section of workloads.
void rtRenderWorkloadSection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width);
/// A section of realization and resources.
void rtRenderRealizationSection(std::string& out, std::string_view name,
                                const std::vector<std::string>& lines, int width);
/// A section of stable identity or the semantic envelope.
void rtRenderIdentitySection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width);
/// A section of network, policy and security boundaries.
void rtRenderBoundarySection(std::string& out, std::string_view name,
                             const std::vector<std::string>& lines, int width);
/// A section of safety and operational bounds.
void rtRenderGenericConstraintSection(std::string& out, std::string_view name,
                                      const std::vector<std::string>& lines, int width);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_RICH_RICH_CASCADE_H_
