/*
 * Turns a lifecycle model into one plain-text page: a fixed frame, a diagram of the stages
 * present, then sections in an order set here and not by the model. The input is checked first;
 * then two lookups are built, stages by kind and labels by identifier, and passed to writers that
 * append to one string. The stage map holds pointers into the model, so the model must outlive the
 * render. State names are brought to one normal form before they are compared, so spelling
 * differences do not change the diagram.
 */
#include "presentation/lifecycle/lifecycle_text.h"

#include <string>

#include "base/format.h"
#include "base/text.h"
#include "presentation/lifecycle/lifecycle_sections.h"
#include "presentation/model/facets.h"
#include "presentation/model/reference.h"
#include "presentation/model/render_input.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {
namespace {

using projection::TraversalStageKind;

// Includes the two-space indent, so 74 bytes of words fit on a line.
constexpr size_t kLifecycleWrapWidth = 76;

struct IndentedLine {
  size_t indent;
  std::string_view text;
};

template <size_t N>
void appendLines(std::string& text, const IndentedLine (&lines)[N]) {
  for (const IndentedLine& line : lines) appendLifecycleIndented(text, line.indent, line.text);
}

}  // namespace

base::Result<std::string> RenderLifecycleText(const RenderInput* input) {
  // The order matters: a null input must be caught before it is read, and a missing model is
  // reported even if the kind is wrong too.
  if (input == nullptr) return base::Error("presentation lifecycle render: input is nil");
  if (input->Model == nullptr) return base::Error("presentation lifecycle render: model is nil");
  if (input->Kind != RenderKind::Lifecycle) {
    return base::errorf("presentation lifecycle render: render kind %q is not lifecycle",
                        renderKindName(input->Kind));
  }

  const Model& model = *input->Model;
  const LifecycleStageMap stages = lifecycleStageMap(model);
  const LifecycleLabels labels = lifecycleCanonicalLabels(model);

  std::string text;
  text.reserve(8192);
  text.append("VORN LIFE · LIFECYCLE\n");
  // A blank label drops its own line but not the empty line after it.
  if (const std::string_view label = base::trimSpace(model.Vorn.Label); !label.empty()) {
    // Escaping keeps a line end inside the label from starting a line that would read as a
    // heading.
    appendSafeText(text, label);
    text.push_back('\n');
  }
  text.push_back('\n');

  text.append("EXECUTION LIFE\n");
  lifecycleParagraph(text,
                     "Execution is continuous through time. Creation, correction, movement, failure, acceptance, "
                     "and retirement are changes within Vorn life; they do not redefine the authored execution "
                     "contract.");
  text.push_back('\n');
  lifecycleParagraph(text,
                     "Workload life remains inside Vorn life. Workloads participate in the same continuity path "
                     "as execution is prepared, changed, recovered, accepted, superseded, and retired.");

  renderLifecycleOverview(text, stages);

  // The order of these tests is the order of the sections, whatever the order in the model. A kind
  // without a stage leaves out its section, and established execution has no branch here.
  if (const Stage* stage = stages.find(TraversalStageKind::Ignition)) {
    renderLifecycleCreation(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::WorkloadLifecycle)) {
    renderLifecycleWorkloadLife(text, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::ScopedExecution)) {
    renderLifecycleScopedContinuation(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::MovementExecution)) {
    renderLifecycleCandidatePreparation(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::ReadinessContinuity)) {
    renderLifecycleReadinessContinuity(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::Acceptance)) {
    renderLifecycleCutoverAcceptance(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::RecoveryHold)) {
    renderLifecycleFailureUncertainty(text, &labels, stage);
  }
  if (const Stage* stage = stages.find(TraversalStageKind::DecayRetirement)) {
    // The last argument may be null, unlike `stage`, which the condition has checked.
    renderLifecycleDecayRetirement(text, &labels, stage, stages.find(TraversalStageKind::RecoveryHold));
  }
  if (const Stage* stage = stages.find(TraversalStageKind::ContinuedLife)) {
    renderLifecycleContinuedLife(text, &labels, stage, stages.find(TraversalStageKind::MovementExecution));
  }
  return text;
}

base::Result<std::string> RenderLifecycleText(const RenderInput& input) { return RenderLifecycleText(&input); }

LifecycleStageMap lifecycleStageMap(const Model& model) {
  LifecycleStageMap map;
  // A later stage of the same kind overwrites the earlier pointer. The kind serves as the index,
  // so it must lie below kTraversalStageKindCount.
  for (const Stage& stage : model.Stages) map.stages[static_cast<size_t>(stage.Kind)] = &stage;
  return map;
}

LifecycleLabels lifecycleCanonicalLabels(const Model& model) {
  LifecycleLabels labels;
  const auto add = [&labels](std::string_view id, std::string_view label) {
    id = base::trimSpace(id);
    label = base::trimSpace(label);
    // Skipping a blank label leaves the identifier open, so a later reference may still name it.
    if (id.empty() || label.empty()) return;
    // An existing entry is left alone, which is what makes the first label win.
    labels.try_emplace(std::string(id), label);
  };
  // Added before the references so that none of them can rename the Vorn.
  add(model.Vorn.CanonicalID, model.Vorn.Label);
  for (const Stage& stage : model.Stages) {
    for (const Reference& reference : stage.References) add(reference.CanonicalID(), reference.Label());
  }
  return labels;
}

std::string lifecycleDisplayIdentity(std::string_view identifier, const LifecycleLabels* labels) {
  const std::string_view id = base::trimSpace(identifier);
  if (id.empty()) return {};
  if (labels != nullptr) {
    if (auto found = labels->find(std::string(id)); found != labels->end()) {
      if (const std::string_view label = base::trimSpace(found->second); !label.empty()) return std::string(label);
    }
  }
  std::string_view last = id;
  // A final colon has nothing after it, so "ends:" stays whole, while "a:b:c_d" gives "c_d" and
  // then "c d". Hyphens are kept.
  if (const size_t colon = id.rfind(':'); colon != std::string_view::npos && colon + 1 < id.size()) {
    last = id.substr(colon + 1);
  }
  std::string out(last);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

std::string lifecycleState(std::string_view text) {
  std::string lowered = base::toLower(base::trimSpace(text));
  // Separators become spaces before the split into words, so "_current_" ends up as "current" with
  // no stray spaces.
  for (char& c : lowered) {
    if (c == '_' || c == '-') c = ' ';
  }
  std::string out;
  out.reserve(lowered.size());
  for (std::string_view word : base::fields(lowered)) {
    if (!out.empty()) out.push_back(' ');
    out.append(word);
  }
  return out;
}

void appendLifecycleIndented(std::string& text, size_t count, std::string_view line) {
  text.append(count, ' ');
  text.append(line);
  text.push_back('\n');
}

void appendLifecycleUnique(std::vector<std::string>& list, std::string_view text) {
  const std::string_view item = base::trimSpace(text);
  if (item.empty()) return;
  // A new item is compared with the whole list, so the cost grows with its length; the overload
  // with `seen` uses a hash lookup instead.
  for (const std::string& existing : list) {
    if (base::equalFold(base::trimSpace(existing), item)) return;
  }
  list.emplace_back(item);
}

// The set and the list must grow together: an item put in the list alone would be added again.
void appendLifecycleUnique(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
                           std::string_view text) {
  const std::string_view item = base::trimSpace(text);
  if (item.empty()) return;
  if (!seen.insert(base::foldKey(item)).second) return;
  list.emplace_back(item);
}

void lifecycleSection(std::string& out, std::string_view heading) {
  // Expects `out` to end with a line end; the first one here then makes the empty line above the
  // arrow.
  out.append("\n        ↓\n\n");
  out.append(heading);
  out.push_back('\n');
}

void lifecycleParagraph(std::string& out, std::string_view paragraph) {
  const std::vector<std::string_view> words = base::fields(paragraph);
  if (words.empty()) return;
  out.append("  ");
  size_t width = 2;
  bool first = true;
  for (std::string_view word : words) {
    // After a 72-byte word the width is 74: " b" costs 2 and fits at 76, " bc" costs 3 and wraps.
    // A word is moved whole, never split, so a long one may run past the limit.
    const size_t cost = word.size() + (first ? 0 : 1);
    if (cost + width > kLifecycleWrapWidth) {
      out.append("\n  ");
      out.append(word);
      width = word.size() + 2;
    } else {
      if (!first) {
        out.push_back(' ');
        width += 1;
      }
      out.append(word);
      width += word.size();
    }
    first = false;
  }
  out.push_back('\n');
}

bool lifecycleHasDecayUncertainty(const Stage* stage) {
  if (stage == nullptr) return false;
  for (const Reference& reference : stage->References) {
    if (reference.Kind() != kReferenceKindTransition) continue;
    if (!reference.Proposition().has_value() || !reference.Proposition()->Transition().has_value()) continue;
    const TransitionFacet& transition = *reference.Proposition()->Transition();
    // No labels are passed, so the test rests on the identifier's last part and not on a display
    // label, which may be worded differently. "lifecycle:degraded_hold" becomes "degraded hold".
    if (lifecycleState(lifecycleDisplayIdentity(transition.FromCanonicalID, nullptr)) != "decay") continue;
    const std::string to = lifecycleState(lifecycleDisplayIdentity(transition.ToCanonicalID, nullptr));
    if (to == "degraded hold" || to == "current") return true;
  }
  return false;
}

void renderLifecycleOverview(std::string& out, const LifecycleStageMap& stages) {
  // For these flags presence alone counts: a stage without references still draws its block.
  const bool ig = stages.has(TraversalStageKind::Ignition);
  const bool sc = stages.has(TraversalStageKind::ScopedExecution);
  const bool mv = stages.has(TraversalStageKind::MovementExecution);
  const bool rd = stages.has(TraversalStageKind::ReadinessContinuity);
  const bool ac = stages.has(TraversalStageKind::Acceptance);
  const bool rh = stages.has(TraversalStageKind::RecoveryHold);
  const bool dr = stages.has(TraversalStageKind::DecayRetirement);
  const bool cl = stages.has(TraversalStageKind::ContinuedLife);

  lifecycleSection(out, "LIFECYCLE AT A GLANCE");
  out.push_back('\n');

  if (ig) {
    appendLines(out, {{2, "UNINITIALIZED"}, {7, "│"}, {4, "ignition"}, {7, "│"}, {7, "▼"}});
  }
  appendLifecycleIndented(out, 2, "CURRENT EXECUTION");

  if (sc) {
    appendLifecycleIndented(out, 7, "│");
    // The corner closes the trunk unless the movement branch follows and needs the line to go on.
    appendLifecycleIndented(out, 7,
                            mv ? "├── scoped correction ───────────────→ continued execution"
                               : "└── scoped correction ───────────────→ continued execution");
  }
  if (mv) {
    // The trunk moves from column 7 to column 16 here. The readiness and acceptance blocks hang
    // from column 16 too, even when this one is absent.
    appendLines(out, {{7, "│"}, {7, "└── movement required"}});
    appendLines(out, {{16, "│"}, {16, "▼"}, {9, "CANDIDATE EXECUTION"}});
  }
  if (rd) {
    appendLines(out, {{16, "│"},
                      {8, "workload preparation"},
                      {16, "│"},
                      {12, "readiness"},
                      {16, "│"},
                      {11, "continuity"},
                      {16, "│"},
                      {13, "cutover"}});
  }
  if (ac) appendLines(out, {{16, "│"}, {11, "acceptance"}});
  // What follows acceptance is drawn only if a continued-life stage exists; a recovery stage then
  // turns the straight line into a fork.
  if (ac && cl) {
    if (rh) {
      appendLines(out, {{13, "╱       ╲"},
                        {12, "▼         ▼"},
                        {3, "continued life   failure / uncertainty"},
                        {26, "│"},
                        {19, "rollback / hold"},
                        {26, "│"},
                        {18, "corrective re-entry"},
                        {26, "│"},
                        {26, "▼"},
                        {19, "continued life"}});
    } else {
      appendLines(out, {{16, "│"}, {16, "▼"}, {10, "continued life"}});
    }
  }
  if (dr) {
    out.push_back('\n');
    appendLines(out, {{2, "SUPERSEDED EXECUTION"}, {10, "│"}, {8, "decay"}});
    // Here the content of the recovery stage decides, not its presence: a hold reached from
    // cutover keeps the straight line to retirement. A missing stage gives null, which the check
    // answers with false.
    if (lifecycleHasDecayUncertainty(stages.find(TraversalStageKind::RecoveryHold))) {
      appendLines(out, {{7, "╱     ╲"},
                        {6, "▼       ▼"},
                        {3, "safe     uncertain"},
                        {5, "│         │"},
                        {5, "▼         ▼"},
                        {1, "retirement  conservative hold"},
                        {15, "│"},
                        {10, "preserve state"},
                        {15, "│"},
                        {8, "corrective re-entry"}});
    } else {
      appendLines(out, {{10, "│"}, {10, "▼"}, {6, "retirement"}});
    }
  }
}

}  // namespace vorn::presentation
