/*
 * Renders the text that applies to the whole Vorn rather than to one path of a focused view. A
 * dispatcher picks a block by the composition's kind. Each block looks up its facets in the model
 * and its stages in the composition's context, returns before writing if its sources are absent,
 * then appends a fixed heading, facts and stage sections. Stage helpers filter and deduplicate
 * references before passing them to the shared section writer. The recovery path stands outside
 * that dispatch and reports whether it wrote. Everything is appended to one string, so call order
 * is text order.
 */
#include "presentation/focused/focused_execution_context.h"

#include <unordered_set>

#include "base/text.h"
#include "presentation/focused/focused_authored_context.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/focused/focused_sections.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;

// `indent` spaces, then `line` with its contract text escaped.
void appendFocusedIndentedLine(std::string& out, size_t indent, std::string_view line) {
  out.append(indent, ' ');
  // Only the content goes through the escaper; the indent and the newline around it are layout and
  // are appended raw, so an escape byte in contract text shows up as visible characters while the
  // line structure stays intact.
  appendSafeText(out, line);
  out.push_back('\n');
}

// "label" followed by the joined items at 4 spaces; nothing when there is no item.
void appendFocusedJoinedLine(std::string& out, std::string_view label, const std::string& joined) {
  // This tests for emptiness, not blankness, so a caller passing a single field has to trim it
  // first or a label with nothing after it would be written.
  if (joined.empty()) return;
  out.append("    ");
  out.append(label);
  appendSafeText(out, joined);
  out.push_back('\n');
}

// One outcome preserved: "prefix value" at 6 spaces for a non-blank value.
void appendFocusedOutcome(std::string& out, std::string_view prefix, std::string_view value) {
  // The view points into the caller's value and is used before this function returns, so no copy
  // is needed.
  const std::string_view trimmed = base::trimSpace(value);
  if (trimmed.empty()) return;
  out.append("      ");
  out.append(prefix);
  appendSafeText(out, trimmed);
  out.push_back('\n');
}

}  // namespace

// Selects the block by lens. Kinds without a case fall to the default and write nothing, so a
// newly added kind stays silent here until it gets its own case.
void renderFocusedExecutionContext(std::string& out, const FocusedComposition& composition, const Model& model) {
  switch (composition.Kind) {
    case TraversalKind::Drift:
    case TraversalKind::Reflex:
    case TraversalKind::Evidence:
      renderFocusedAwarenessExecutionContext(out, composition, model);
      break;
    case TraversalKind::Workload:
      renderFocusedWorkloadExecutionContext(out, model);
      break;
    case TraversalKind::Continuity:
    case TraversalKind::Recovery:
      renderFocusedContinuityExecutionContext(out, composition, model);
      break;
    case TraversalKind::Economics:
      renderFocusedEconomicsExecutionContext(out, composition, model);
      break;
    default:
      break;
  }
}

void renderFocusedAwarenessExecutionContext(std::string& out, const FocusedComposition& composition,
                                            const Model& model) {
  const ObjectiveFacet* objective = focusedObjectiveFacet(model);
  const FocusedExecutionContext& context = composition.Context;
  // The gate looks at presence, not content: an objective facet whose fields are all blank still
  // lets the heading through. Checking before the first append keeps the output untouched when all
  // three sources are missing.
  if (objective == nullptr && context.HealthyEnvelope == nullptr && context.ReflexSafety == nullptr) return;
  out.append(
      "\n"
      "  VORN EXECUTION AWARENESS CONTEXT\n"
      "    This focused path participates in the same authored healthy\n"
      "    execution envelope carried by the Vorn. These are Vorn-level execution\n"
      "    truths, not additional causal edges from every signal, drift, or Reflex.\n");
  // The sub-heading depends on the facet alone, while each outcome below drops itself when blank,
  // so the sub-heading can stand without any line under it.
  if (objective != nullptr) {
    out.append("    outcomes preserved:\n");
    appendFocusedOutcome(out, "availability ≥ ", objective->AvailabilityMinimum);
    appendFocusedOutcome(out, "inference p99 ≤ ", objective->InferenceP99);
    appendFocusedOutcome(out, "embedding p99 ≤ ", objective->EmbeddingP99);
    appendFocusedOutcome(out, "GPU utilization ≥ ", objective->MinimumGPUUtilization);
    appendFocusedOutcome(out, "GPU ROI ≥ ", objective->MinimumGPURoi);
    appendFocusedOutcome(out, "cost/request ≤ ", objective->MaximumCostPerRequest);
    appendFocusedOutcome(out, "checkpoint restore ≤ ", objective->CheckpointRestore);
    // The mode is an identifier, not a measure, so it is turned into display words first:
    // make_before_break becomes "continuity make before break".
    appendFocusedOutcome(out, "continuity ", adaptationDisplayValue(objective->ContinuityMode));
  }
  // Both stage writers accept null, so they are called without a check even when a different
  // source opened the gate.
  renderFocusedContextStage(out, "authored healthy execution", context.HealthyEnvelope);
  renderFocusedReflexSafetyContext(out, context.ReflexSafety);
}

// Takes no composition because all it shows comes from three facets found in the model. Each facet
// is optional by itself, and one of them is enough to write the heading.
void renderFocusedWorkloadExecutionContext(std::string& out, const Model& model) {
  const RealizationFacet* realization = semanticRealizationFacet(model);
  const NetworkPolicyFacet* network = semanticNetworkPolicyFacet(model);
  const IdentityFacet* identity = focusedIdentityFacet(model);
  if (realization == nullptr && network == nullptr && identity == nullptr) return;
  out.append(
      "\n"
      "  VORN EXECUTION CONTEXT\n"
      "    This workload participates in the same authored Vorn execution\n"
      "    envelope. These are Vorn-level execution truths, not synthetic\n"
      "    workload allocation or placement claims.\n");
  if (identity != nullptr) {
    // Blank parts are left out before joining, so service "svc", a blank namespace and trust
    // domain "trust" give "svc · trust" with no empty slot between them.
    appendFocusedJoinedLine(out, "execution identity: ",
                            focusedJoinPresent({identity->Service, identity->Namespace, identity->TrustDomain}));
  }
  if (realization != nullptr) {
    appendFocusedJoinedLine(out, "shared execution envelope: ",
                            base::join(focusedRealizationEnvelope(*realization), " · "));
    appendFocusedJoinedLine(out, "execution fabric: ", focusedRealizationFabric(*realization));
  }
  if (network != nullptr) {
    appendFocusedJoinedLine(out, "execution locality: ",
                            focusedJoinPresent({network->Locality, network->VCN, network->PrimarySubnet}));
    // Trimmed here because the line writer skips only an empty string; a policy holding just
    // spaces would otherwise print the label alone.
    appendFocusedJoinedLine(out, "network boundary: default egress ",
                            std::string(base::trimSpace(network->DefaultEgress)));
  }
}

void renderFocusedContinuityExecutionContext(std::string& out, const FocusedComposition& composition,
                                             const Model& model) {
  const ObjectiveFacet* objective = focusedObjectiveFacet(model);
  const IdentityFacet* identity = focusedIdentityFacet(model);
  const FocusedExecutionContext& context = composition.Context;
  // Six sources can open this block, and the four stages count for the recovery lens too, although
  // that lens returns before writing them. A recovery composition with just a readiness stage
  // therefore gets the heading and its wording alone.
  if (objective == nullptr && identity == nullptr && context.ReadinessContinuity == nullptr &&
      context.Acceptance == nullptr && context.RecoveryHold == nullptr && context.ContinuedLife == nullptr) {
    return;
  }
  const bool recovery = composition.Kind == TraversalKind::Recovery;
  out.append("\n  VORN CONTINUITY CONTEXT\n");
  if (recovery) {
    out.append(
        "    Recovery remains inside the Vorn's authored continuity contract.\n"
        "    Failure, hold, rollback, or corrective re-entry are lifecycle\n"
        "    consequences; they are not a fourth Reflex response class.\n");
  } else {
    out.append(
        "    Continuity preserves the same authored Vorn while execution changes.\n"
        "    Readiness, acceptance, and bounded failure consequences are Vorn-level\n"
        "    execution truths, not synthetic transitions from every entrance.\n");
  }
  if (objective != nullptr) {
    focusedWriteFact(out, "continuity", objective->ContinuityMode);
    focusedWriteBound(out, "checkpoint restore", "≤", objective->CheckpointRestore);
  }
  if (identity != nullptr) {
    // Unlike the workload block, this identity line also carries the lineage.
    appendFocusedJoinedLine(
        out, "stable execution identity: ",
        focusedJoinPresent({identity->Service, identity->Namespace, identity->TrustDomain, identity->Lineage}));
  }
  // The recovery lens ends here, after the facts and identity it shares with the continuity lens;
  // the stage sections below belong to continuity.
  if (recovery) return;
  // The section order is fixed by these four calls and does not depend on the order of the stages
  // in the model. Absent stages are skipped inside the callee.
  renderFocusedStageContext(out, "readiness + continuity", context.ReadinessContinuity);
  renderFocusedStageContext(out, "acceptance boundary", context.Acceptance);
  renderFocusedStageContext(out, "bounded failure consequence", context.RecoveryHold);
  renderFocusedStageContext(out, "continued Vorn life", context.ContinuedLife);
}

void renderFocusedEconomicsExecutionContext(std::string& out, const FocusedComposition& composition,
                                            const Model& model) {
  const ObjectiveFacet* objective = focusedObjectiveFacet(model);
  // The objective facet is required here, unlike in the awareness block: a reflex safety stage
  // without an objective writes nothing, because the safety section is reached only after this
  // check.
  if (objective == nullptr) return;
  out.append(
      "\n"
      "  ECONOMIC PRESERVATION BOUNDARY\n"
      "    Economic adaptation remains subordinate to authored quality,\n"
      "    continuity, and safety. Lower cost alone is never acceptance authority.\n");
  focusedWriteBound(out, "inference p99", "≤", objective->InferenceP99);
  focusedWriteBound(out, "embedding p99", "≤", objective->EmbeddingP99);
  focusedWriteBound(out, "GPU utilization", "≥", objective->MinimumGPUUtilization);
  focusedWriteFact(out, "continuity", objective->ContinuityMode);
  renderFocusedReflexSafetyContext(out, composition.Context.ReflexSafety);
}

void renderFocusedContextStage(std::string& out, std::string_view title, const Stage* stage) {
  if (stage == nullptr) return;
  std::vector<Reference> nodes;
  std::unordered_set<std::string> keys;
  for (const Reference& reference : stage->References) {
    // The kind is tested as well as the proposition, so a relationship is left out even if it
    // carries a proposition.
    if (reference.Kind() != kReferenceKindNode || !reference.Proposition()) continue;
    // The key set lives beside the list for the length of this call; a reference whose key was
    // already seen is not added again, and the first one keeps its place.
    appendUniqueFocusedReference(nodes, keys, reference);
  }
  renderFocusedReferenceSection(out, title, nodes);
}

void renderFocusedStageContext(std::string& out, std::string_view title, const Stage* stage) {
  if (stage == nullptr) return;
  std::vector<Reference> references;
  std::unordered_set<std::string> keys;
  for (const Reference& reference : stage->References) {
    // Looser than renderFocusedContextStage: transitions pass, and no proposition is required, but
    // the reference must have text to show.
    if (reference.Kind() == kReferenceKindRelationship || focusedReferenceText(reference).empty()) continue;
    appendUniqueFocusedReference(references, keys, reference);
  }
  renderFocusedReferenceSection(out, title, references);
}

std::vector<safetyFact> focusedReflexSafetyFacts(const Stage* stage) {
  std::vector<safetyFact> facts;
  if (stage == nullptr) return facts;
  // Key, value and values joined by zero bytes, which no trimmed contract text ends with.
  std::unordered_set<std::string> seen;
  for (const Reference& reference : stage->References) {
    if (reference.Kind() != kReferenceKindNode || !reference.Proposition()) continue;
    for (const PresentationFact& parameter : reference.Proposition()->Parameters) {
      const std::string_view key = base::trimSpace(parameter.Key);
      if (key.empty()) continue;
      // Key and value are trimmed before they enter the identity, so " true " and "true" under the
      // same key count as one parameter.
      const std::string_view value = base::trimSpace(parameter.Value);
      std::string identity(key);
      identity.push_back('\0');
      identity.append(value);
      identity.push_back('\0');
      // The separator is built with an explicit length because a plain "\0" literal would convert
      // to an empty view and let {"a", "b"} run together with {"ab"}. Keeping value and values in
      // separate fields also makes value "15s" differ from an empty value with values {"15s"}.
      identity.append(base::join(parameter.Values, std::string_view("\0", 1)));
      // The identity string is moved into the set, so it must not be read after this line.
      if (!seen.insert(std::move(identity)).second) continue;
      facts.push_back(safetyFact{std::string(key), std::string(value),
                                 std::vector<std::string>(parameter.Values.begin(), parameter.Values.end())});
    }
  }
  return facts;
}

void renderFocusedReflexSafetyContext(std::string& out, const Stage* stage) {
  if (stage == nullptr) return;
  const std::vector<safetyFact> facts = focusedReflexSafetyFacts(stage);
  // The title depends on the collected facts, not on printable lines: a key without any value
  // still yields the title, and the loop below then skips it.
  if (facts.empty()) return;
  out.append(kFocusedDownwardConnector);
  out.append("    Reflex Safety\n");
  for (const safetyFact& fact : facts) {
    const std::string name = adaptationParameterName(fact.Key);
    // A single value wins over the list; the list is joined only when the value is empty, so
    // values h100 and l40s show as "h100 · l40s".
    const std::string shown = fact.Value.empty() && !fact.Values.empty() ? base::join(fact.Values, " · ") : fact.Value;
    if (name.empty() || base::trimSpace(shown).empty()) continue;
    appendFocusedIndentedLine(out, 6, name + ": " + adaptationDisplayValue(shown));
  }
}

bool renderFocusedRecoveryExecutionPath(std::string& out, const FocusedComposition& composition) {
  if (composition.Context.RecoveryHold == nullptr) return false;
  std::vector<Reference> transitions;
  std::unordered_set<std::string> keys;
  for (const Reference& reference : composition.Context.RecoveryHold->References) {
    if (reference.Kind() == kReferenceKindTransition) appendUniqueFocusedReference(transitions, keys, reference);
  }
  // Nothing has been appended up to this point, so a false return leaves the text exactly as the
  // caller passed it.
  if (transitions.empty()) return false;
  // Looks for the first node entrance with text, writes it and stops. If no path qualifies, the
  // transitions are still written, without an entrance line above them.
  for (const FocusedExecutionPath& path : composition.Paths) {
    if (path.Entrance.Kind() != kReferenceKindNode) continue;
    const std::string entrance = focusedReferenceText(path.Entrance);
    if (entrance.empty()) continue;
    out.push_back('\n');
    appendFocusedIndentedLine(out, 2, entrance);
    break;
  }
  renderFocusedReferenceSection(out, "bounded failure consequence", transitions);
  out.append(kFocusedDownwardConnector);
  out.append("    continued Vorn execution\n");
  return true;
}

}  // namespace vorn::presentation
