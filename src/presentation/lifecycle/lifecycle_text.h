#ifndef VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEXT_H_
#define VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEXT_H_

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "presentation/model/model.h"
#include "projection/traversal_plan.h"

namespace vorn::presentation {

struct RenderInput;

// The plain text of the lifecycle perspective: one Vorn's life told as changes inside it. The
// rich terminal and the lifecycle drawing read this text back, so every heading, indent and
// glyph is written exactly; contract text (labels, state names, reflex names) always goes
// through appendSafeText. Writers append to a text the caller owns; given no text they write
// nothing, and none of them fails.

/// The stages of a lifecycle model by kind; the last stage of a kind wins.
struct LifecycleStageMap {
  std::array<const Stage*, projection::kTraversalStageKindCount> stages{};

  /// The stage of a kind, or null when the model holds none.
  const Stage* find(projection::TraversalStageKind kind) const { return stages[static_cast<size_t>(kind)]; }
  /// Whether the model holds a stage of the kind, whatever it holds.
  bool has(projection::TraversalStageKind kind) const { return find(kind) != nullptr; }
};

/// Trimmed canonical identifier to trimmed label; the first label met for an identifier wins.
using LifecycleLabels = std::unordered_map<std::string, std::string>;

/// The lifecycle perspective as plain text; fails only for a missing input or model or a kind
/// other than "lifecycle".
base::Result<std::string> RenderLifecycleText(const RenderInput* input);
/// RenderLifecycleText of an input the caller holds.
base::Result<std::string> RenderLifecycleText(const RenderInput& input);

/// The model's stages by kind; an absent model gives an empty map.
LifecycleStageMap lifecycleStageMap(const Model& model);
/// The label of every identifier named by the Vorn or a reference, the Vorn's own first.
LifecycleLabels lifecycleCanonicalLabels(const Model& model);
/// The label an identifier has in `labels` (which may be null), else its last part in words.
std::string lifecycleDisplayIdentity(std::string_view identifier, const LifecycleLabels* labels);
/// The normal form in which lifecycle state names are compared ("degraded hold").
std::string lifecycleState(std::string_view text);
/// Appends `count` spaces, then `line` and a line end.
void appendLifecycleIndented(std::string& text, size_t count, std::string_view line);
/// Appends the trimmed text unless it is blank or already listed, ignoring letter case.
void appendLifecycleUnique(std::vector<std::string>& list, std::string_view text);
/// appendLifecycleUnique for long lists: `seen` holds the case-folded form of every item listed.
void appendLifecycleUnique(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
                           std::string_view text);

/// The connector and a heading line of one section.
void lifecycleSection(std::string& out, std::string_view heading);
/// One prose paragraph wrapped at 76 bytes behind a two-space indent.
void lifecycleParagraph(std::string& out, std::string_view paragraph);
/// LIFECYCLE AT A GLANCE: the diagram of the stages the plan holds.
void renderLifecycleOverview(std::string& out, const LifecycleStageMap& stages);
/// Whether a stage holds a transition from decay back to degraded hold or current.
bool lifecycleHasDecayUncertainty(const Stage* stage);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_LIFECYCLE_LIFECYCLE_TEXT_H_
