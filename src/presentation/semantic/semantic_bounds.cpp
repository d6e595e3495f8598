/*
 * Writes two blocks of prose and rows: the descriptive envelope of a Vorn and the bounds on what
 * it may do now. Each stage renderer takes the first node reference that carries its facet,
 * returns false before writing when there is none, and otherwise appends fixed text around rows
 * made from the facet's non-blank values. Neither of them looks at the stage's kind; the
 * model-level function selects the operations stages and runs the bounds renderer on each. Text is
 * appended to the caller's string, so earlier content stays.
 */
#include "presentation/semantic/semantic_bounds.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "presentation/model/facets.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/semantic/semantic_realization.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

namespace {

// The kind is trimmed first, so surrounding spaces do not hide a node. References of other kinds
// are passed over even when their proposition carries a facet.
bool isNodeReference(const Reference& reference) { return base::trimSpace(reference.Kind()) == kReferenceKindNode; }

// Two spaces, the label padded to `width` characters, one space and the value.
void writeBoundsRow(std::string& out, std::string_view label, size_t width, std::string_view value) {
  std::string row = base::padRight(label, width);
  row.push_back(' ');
  row.append(value);
  semanticAppendLine(out, "  ", row);
}

// The word a permission switch shows: its switch meaning, or the value itself when it is neither.
std::string operationsSwitchWord(std::string_view value) {
  // TRUE gives enabled and No gives disabled. A word in neither group, such as paused_now, is
  // shown trimmed but with its underscore kept. The caller has already skipped blank values.
  if (semanticBoolEnabled(value)) return "enabled";
  if (semanticBoolDisabled(value)) return "disabled";
  return std::string(base::trimSpace(value));
}

}  // namespace

// True means the block was written, even if it has no rows: the fixed paragraphs depend on the
// facet being present, not on its values.
bool renderSemanticEnvelopeStage(std::string& out, const Stage& stage) {
  const MetadataFacet* metadata = nullptr;
  for (const Reference& reference : stage.References) {
    if (isNodeReference(reference) && reference.Proposition() && reference.Proposition()->Metadata()) {
      // The facet is borrowed, not copied, and the row table below refers to its strings, so the
      // stage must stay unchanged during the call. Later carriers are ignored, not merged.
      metadata = &*reference.Proposition()->Metadata();
      break;
    }
  }
  if (metadata == nullptr) return false;

  out.append(
      "  The execution relationships above belong to a specific authored Vorn,\n"
      "  not to whichever realization happens to carry them at this moment.\n"
      "\n"
      "  Its semantic context remains attached as execution moves, rebinds,\n"
      "  recovers, and replaces underlying realization.\n"
      "\n");
  // The array order is the display order. The longest label, Execution model, has 15 characters,
  // so a width of 16 plus the separating space leaves two spaces before its value. A label longer
  // than the width would push its value out of line.
  const struct {
    std::string_view Label;
    const std::string& Value;
  } rows[] = {
      {"Service", metadata->Service},
      {"Namespace", metadata->Namespace},
      {"Environment", metadata->Environment},
      {"Service tier", metadata->ServiceTier},
      {"Execution model", metadata->ExecutionModel},
      {"Workload class", metadata->WorkloadClass},
      // The fabric the Vorn runs on is the authored datacenter profile.
      {"Fabric profile", metadata->DatacenterProfile},
      {"Locality", metadata->Locality},
  };
  for (const auto& row : rows) {
    // A blank value drops the whole row, so no label stands without a value.
    if (base::trimSpace(row.Value).empty()) continue;
    writeBoundsRow(out, row.Label, 16, semanticPhraseToken(row.Value));
  }
  out.append(
      "\n"
      "  This semantic envelope extends stable execution identity with the\n"
      "  descriptive context that must remain attached as realization changes.\n"
      "\n"
      "  These authored semantics describe what this execution is and the context\n"
      "  that must survive movement, rebind, recovery, and replacement.\n"
      "  They travel with the Vorn; they do not become another placement,\n"
      "  policy, or adaptation authority.\n");
  return true;
}

bool renderSemanticOperationalBoundsStage(std::string& out, const Stage& stage) {
  const OperationsFacet* operations = nullptr;
  for (const Reference& reference : stage.References) {
    if (isNodeReference(reference) && reference.Proposition() && reference.Proposition()->Operations()) {
      operations = &*reference.Proposition()->Operations();
      break;
    }
  }
  if (operations == nullptr) return false;

  out.append(
      "  The authored Vorn now has meaning, outcomes, identity, awareness,\n"
      "  autonomous behavior, workload life, realization, and policy boundaries.\n"
      "  Operations determine how much of that authored behavior is permitted\n"
      "  to act right now.\n"
      "\n");
  // The width used below is 18 because Profile rebinding has 17 characters.
  const struct {
    std::string_view Label;
    const std::string& Value;
  } permissions[] = {
      {"Adaptation", operations->AdaptationEnabled},
      {"Economics", operations->EconomicsEnabled},
      {"Profile rebinding", operations->ProfileRebindingEnabled},
  };
  for (const auto& permission : permissions) {
    if (base::trimSpace(permission.Value).empty()) continue;
    writeBoundsRow(out, permission.Label, 18, operationsSwitchWord(permission.Value));
  }

  // Only an explicit off value counts as unfrozen; a blank or unknown word such as maybe leaves
  // the capability out. With no, true, 0 and blank in this order, the list holds reflex execution
  // and preemption.
  std::vector<std::string> unfrozen;
  if (semanticBoolDisabled(operations->FreezeReflex)) unfrozen.push_back("reflex execution");
  if (semanticBoolDisabled(operations->FreezeProfileRebind)) unfrozen.push_back("profile rebinding");
  if (semanticBoolDisabled(operations->FreezePreemption)) unfrozen.push_back("preemption");
  if (semanticBoolDisabled(operations->FreezeOvercommit)) unfrozen.push_back("GPU overcommit");
  if (!unfrozen.empty()) {
    // The leading newline belongs to the sentence, so leaving the sentence out leaves no extra
    // gap.
    out.append("\n  ").append(semanticNaturalList(unfrozen)).append(" are currently unfrozen.\n");
  }
  // This switch must be on to add text, the reverse of the freezes above, and it does not depend
  // on them: the paragraph appears even when all four capabilities are frozen.
  if (semanticBoolEnabled(operations->FreezeOnUnresolvedDrift)) {
    out.append(
        "\n"
        "  Unresolved drift may freeze new adaptation rather than allow\n"
        "  uncertain execution changes to continue.\n");
  }
  out.append(
      "\n"
      "  Operators may temporarily constrain these authored capabilities during\n"
      "  investigation or controlled maintenance.\n"
      "\n"
      "  These operational values change what this Vorn may do now; they do not\n"
      "  rewrite its intent, objectives, identity, lifecycle, realization, or\n"
      "  authored reflex semantics.\n"
      "\n"
      "  The authored execution contract remains the authority. Operations bound\n"
      "  its current freedom of action without redefining what the Vorn means.\n");
  return true;
}

// Goes on after the first block, so each operations stage with a carrier adds its own. The result
// is true once one block was written; false means the string is unchanged.
bool renderSemanticOperationalBoundsModel(std::string& out, const Model& model) {
  bool wrote = false;
  for (const Stage& stage : model.Stages) {
    if (stage.Kind != projection::TraversalStageKind::Operations) continue;
    if (renderSemanticOperationalBoundsStage(out, stage)) wrote = true;
  }
  return wrote;
}

}  // namespace vorn::presentation
