/*
 * Writes the authored will, objectives, lifecycle and identity sections of the semantic text. The
 * will, objective and identity writers search the stage's node references for the facet they need
 * and answer false, with nothing appended, when they find none to show. The lifecycle writer needs
 * just a stage with at least one reference. What they find is trimmed, turned into sentences or
 * label and value rows, and passed to the narrative renderer as one or two blocks.
 */
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/model/facets.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/proposition.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_narrative.h"
#include "presentation/semantic/semantic_sections.h"

namespace vorn::presentation {

namespace {

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// Other kinds of reference can carry a proposition with the same facets, so the kind has to be
// tested as well as the facet.
bool isNodeReference(const Reference& reference) { return reference.Kind() == kReferenceKindNode; }

// A bound row: the sign, one space and the authored value; nothing when the value is blank.
void addBoundRow(std::vector<FactRow>& rows, std::string_view label, std::string_view sign, std::string_view value) {
  // The blank test comes before the sign is added, otherwise an unset bound would show a lone "≥".
  // For example, " 99.9% " with "≥" becomes "≥ 99.9%".
  const std::string_view clean = base::trimSpace(value);
  if (clean.empty()) return;
  std::string text(sign);
  text.push_back(' ');
  text.append(clean);
  rows.push_back({std::string(label), std::move(text)});
}

void addPlainRow(std::vector<FactRow>& rows, std::string_view label, std::string_view value) {
  const std::string_view clean = base::trimSpace(value);
  if (clean.empty()) return;
  rows.push_back({std::string(label), std::string(clean)});
}

// The push order here is the display order, and it differs from the facet's field order. Minimums
// take "≥" and maximums "≤".
std::vector<FactRow> semanticObjectiveRows(const ObjectiveFacet& objective) {
  std::vector<FactRow> rows;
  addBoundRow(rows, "Availability", "≥", objective.AvailabilityMinimum);
  addBoundRow(rows, "Inference p99", "≤", objective.InferenceP99);
  addBoundRow(rows, "Embedding p99", "≤", objective.EmbeddingP99);
  addBoundRow(rows, "Checkpoint restore", "≤", objective.CheckpointRestore);
  addBoundRow(rows, "GPU utilization", "≥", objective.MinimumGPUUtilization);
  addBoundRow(rows, "GPU ROI", "≥", objective.MinimumGPURoi);
  addBoundRow(rows, "Cost/request", "≤", objective.MaximumCostPerRequest);
  // A continuity mode made only of separators still shows its label.
  if (!base::trimSpace(objective.ContinuityMode).empty()) {
    // Continuity is a mode and not a limit, so it has no sign and is shown as words:
    // "make_before_break" becomes "make before break".
    rows.push_back({"Continuity", semanticPhraseToken(objective.ContinuityMode)});
  }
  return rows;
}

}  // namespace

std::optional<NarrativeBlock> composeSemanticAuthoredWillStage(const Stage& stage) {
  const Proposition* carrier = nullptr;
  for (const Reference& reference : stage.References) {
    // The first node with the facet is final, even if its fields are all blank. Later nodes are
    // not consulted and nothing is merged.
    if (isNodeReference(reference) && reference.Proposition() && reference.Proposition()->AuthoredWill()) {
      carrier = &*reference.Proposition();
      break;
    }
  }
  if (carrier == nullptr) return std::nullopt;
  const AuthoredWillFacet& will = *carrier->AuthoredWill();

  std::string subject = trimmed(carrier->Subject);
  // The role replaces a subject that is blank after trimming, so " " with the role
  // "inference-edge" gives "inference-edge authors ...".
  if (subject.empty()) subject = trimmed(will.Role);
  const std::string intent = trimmed(will.Intent);
  const std::string zone = trimmed(will.Zone);
  const std::string lineage = trimmed(will.Lineage);
  // Continuity is tested for emptiness after this conversion. A value of separators alone, such as
  // " - ", becomes empty and selects the sentence without continuity.
  const std::string continuity = semanticPhraseToken(will.Continuity);

  NarrativeBlock block;
  // Authorship hangs on the intent. Without one no sentence is written, whatever the subject or
  // zone, and a zone is named only when a subject or role is present too.
  if (!subject.empty() && !intent.empty()) {
    std::string authorship = subject + " authors " + intent;
    if (!zone.empty()) authorship.append(" in ").append(zone);
    authorship.push_back('.');
    block.Paragraphs.push_back(std::move(authorship));
  } else if (subject.empty() && !intent.empty()) {
    block.Paragraphs.push_back("This Vorn authors " + intent + ".");
  }
  if (!lineage.empty() && !continuity.empty()) {
    block.Paragraphs.push_back("Execution remains lineage-bound as " + lineage + " with " + continuity +
                               " continuity.");
  } else if (!lineage.empty()) {
    block.Paragraphs.push_back("Execution remains lineage-bound as " + lineage + ".");
  } else if (!continuity.empty()) {
    block.Paragraphs.push_back("Execution preserves " + continuity + " continuity.");
  }
  // Added unconditionally, so a will with all fields blank still gives a block with one paragraph.
  block.Paragraphs.push_back(
      "This authored will defines the execution contract the Vorn must preserve as execution adapts, moves, "
      "rebinds, recovers, and replaces underlying realization.");
  return canonicalNarrativeBlock(block);
}

bool renderSemanticAuthoredWillStage(std::string& out, const Stage& stage) {
  const std::optional<NarrativeBlock> block = composeSemanticAuthoredWillStage(stage);
  if (!block) return false;
  return renderNarrativeBlock(out, *block);
}

// Unlike the will and identity searches, this one passes over a facet that gives no rows and goes
// on to the next node. The first node with at least one row supplies the whole table, and bounds
// from several nodes are not combined.
bool renderSemanticObjectiveStage(std::string& out, const Stage& stage) {
  std::vector<FactRow> rows;
  for (const Reference& reference : stage.References) {
    if (!isNodeReference(reference) || !reference.Proposition() || !reference.Proposition()->Objective()) continue;
    rows = semanticObjectiveRows(*reference.Proposition()->Objective());
    if (!rows.empty()) break;
  }
  // Tested before anything is rendered, so a false answer leaves the output as it was. The rows
  // are moved away further down and can't be tested after that.
  if (rows.empty()) return false;

  // Two blocks are needed because a block prints its paragraphs before its rows. The health
  // paragraph has to follow the table, so it goes in a block of its own.
  NarrativeBlock envelope;
  envelope.Paragraphs.push_back(
      "The authored operating envelope expresses the outcomes execution must preserve. These outcomes anchor "
      "autonomous behavior and define the boundaries of healthy execution.");
  envelope.FactGroups.push_back({std::move(rows), 2});
  renderNarrativeBlock(out, envelope);

  NarrativeBlock health;
  health.Paragraphs.push_back(
      "Execution remains healthy only while these outcomes remain preserved. When execution departs from this "
      "envelope, the Vorn's authored awareness and reflex behavior determine how it may respond.");
  renderNarrativeBlock(out, health);
  return true;
}

bool renderSemanticVornLifecycleStage(std::string& out, const Stage& stage) {
  // The references are only counted. Their contents play no part in the text.
  if (stage.References.empty()) return false;
  NarrativeBlock block;
  block.Paragraphs = {
      "With the outcomes to preserve established, execution is allowed to change without abandoning the service "
      "it carries.",
      "Current execution remains protected while replacement execution is prepared and proves readiness and "
      "continuity.",
      "Authored continuity governs transition and cutover. Superseded execution is retired only after replacement "
      "execution is accepted and stability is established.",
  };
  // The hint prints after the last paragraph, with its label on one line and the option indented
  // below it.
  block.LensHint = NarrativeLensHint{"Detailed lifecycle", "--lens lifecycle"};
  return renderNarrativeBlock(out, block);
}

bool renderSemanticIdentityStage(std::string& out, const Stage& stage) {
  const IdentityFacet* identity = nullptr;
  for (const Reference& reference : stage.References) {
    if (isNodeReference(reference) && reference.Proposition() && reference.Proposition()->Identity()) {
      identity = &*reference.Proposition()->Identity();
      break;
    }
  }
  // Only a missing facet gives false. A facet with all four fields blank still gets the prose,
  // without a table.
  if (identity == nullptr) return false;

  // A blank field adds no row, so the remaining ones close up: without a namespace, "Trust domain"
  // moves up beside "Service".
  std::vector<FactRow> rows;
  addPlainRow(rows, "Service", identity->Service);
  addPlainRow(rows, "Namespace", identity->Namespace);
  addPlainRow(rows, "Trust domain", identity->TrustDomain);
  addPlainRow(rows, "Lineage", identity->Lineage);

  NarrativeBlock anchor;
  anchor.Paragraphs.push_back(
      "While realization may change, execution must continue to belong to the same authored service. Stable "
      "identity anchors policy, evidence, reflex behavior, and continuity across those changes.");
  anchor.FactGroups.push_back({std::move(rows), 2});
  renderNarrativeBlock(out, anchor);

  // A separate block, so that these paragraphs come after the identity rows.
  NarrativeBlock stability;
  stability.Paragraphs = {
      "Execution identity remains stable across scoped correction, movement, recovery, acceptance, and decay. What "
      "changes underneath the Vorn does not redefine what execution belongs to it.",
      "With identity preserved, the Vorn can evaluate whether that same execution is still satisfying its "
      "authored outcomes.",
  };
  renderNarrativeBlock(out, stability);
  return true;
}

}  // namespace vorn::presentation
