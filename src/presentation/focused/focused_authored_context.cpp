/*
 * Builds the indented text block that restates authored contract values for the lens of a
 * composition. The render function picks a branch by lens, looks up the first matching facet in
 * stage order and hands its fields to the fact and bound writers, which skip blank values. A bound
 * is a fact whose value starts with an operator, so both share one path of trimming, display form
 * and escaping. Text is appended to the caller's string, so the order of calls is the order of
 * lines, and nothing is remembered between calls.
 */
#include "presentation/focused/focused_authored_context.h"

#include "base/text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

using projection::TraversalKind;

// One line of 4 spaces and `line`, whose contract text is escaped.
void appendFocusedContextLine(std::string& out, std::string_view line) {
  // Only `line` goes through the escaper. The indent and the closing newline are layout and are
  // added as they are.
  out.append("    ");
  appendSafeText(out, line);
  out.push_back('\n');
}

// The opening of an authored contract block: an empty line and the heading at 2 spaces.
void appendFocusedBlockHeading(std::string& out, std::string_view heading) {
  // The first newline gives an empty line only when `out` is empty or already ends in a newline,
  // as the line writers here leave it. The heading isn't escaped; callers pass literals.
  out.append("\n  ");
  out.append(heading);
  out.push_back('\n');
}

// "text suffix" for a non-blank text, appended to the items.
void appendFocusedItem(std::vector<std::string>& items, std::string_view text, std::string_view suffix) {
  // The suffix brings its own leading space, so " 8 " with " CPU" becomes "8 CPU".
  const std::string_view trimmed = base::trimSpace(text);
  if (trimmed.empty()) return;
  std::string item(trimmed);
  item.append(suffix);
  items.push_back(std::move(item));
}

// "prefix text" for a non-blank text, appended to the parts.
void appendFocusedPart(std::vector<std::string>& parts, std::string_view prefix, std::string_view text) {
  // The text is tested as it arrives, without trimming, so whitespace alone would count as present
  // here.
  if (text.empty()) return;
  std::string part(prefix);
  part.append(text);
  parts.push_back(std::move(part));
}

// The name decides whether a profile is shown: without one the whole profile is skipped, even if
// its other fields are set. Blank details leave no gap, so with Pool blank the line reads "profile
// h100: H100 · 80 · premium".
void focusedWriteProfiles(std::string& out, const RealizationFacet& realization) {
  for (const GPUProfileFacet& profile : realization.Profiles) {
    const std::string_view name = base::trimSpace(profile.Name);
    if (name.empty()) continue;
    std::string line = "profile ";
    line.append(name);
    const std::string parts = focusedJoinPresent(
        {profile.Model, profile.MemoryGB, profile.Pool, profile.CostTier, profile.Fabric, profile.RDMA});
    // The colon is added only when a detail follows, so a profile with just a name reads "profile
    // l40s".
    if (!parts.empty()) {
      line.append(": ");
      line.append(parts);
    }
    appendFocusedContextLine(out, line);
  }
}

// The workload plays the part that the name plays for profiles: a claim without one is dropped.
// Each remaining part has a word in front, which tells the reader which field a value came from
// when others are absent.
void focusedWriteClaims(std::string& out, const RealizationFacet& realization) {
  for (const GPUClaimFacet& claim : realization.Claims) {
    const std::string_view workload = base::trimSpace(claim.Workload);
    if (workload.empty()) continue;
    std::vector<std::string> parts;
    appendFocusedPart(parts, "prefers ", base::trimSpace(claim.PreferredProfile));
    // Accepted profiles are joined with the same separator as the parts around them: "accepts h100
    // · l40s · priority 90". The line is for reading and can't be split back into fields by that
    // separator.
    if (!claim.AcceptableProfiles.empty()) {
      appendFocusedPart(parts, "accepts ", base::join(claim.AcceptableProfiles, " · "));
    }
    appendFocusedPart(parts, "priority ", base::trimSpace(claim.Priority));
    appendFocusedPart(parts, "reclaimable ", base::trimSpace(claim.Reclaimable));
    // The display form has to be applied here, because the context line writer below only escapes.
    // It turns "make_before_break" into "make before break".
    appendFocusedPart(parts, "continuity ", adaptationDisplayValue(claim.Continuity));
    std::string line(workload);
    if (!parts.empty()) {
      line.append(": ");
      line.append(base::join(parts, " · "));
    }
    appendFocusedContextLine(out, line);
  }
}

// The first facet that `inReferences` finds in the model's stages, in stage order.
template <typename Facet>
const Facet* firstFacetInModel(const Model& model, const Facet* (*inReferences)(const std::vector<Reference>&)) {
  // The search stops at the first hit, so facets from later stages are never merged in or used to
  // fill blank fields of an earlier one.
  for (const Stage& stage : model.Stages) {
    if (const Facet* facet = inReferences(stage.References)) return facet;
  }
  return nullptr;
}

// Floors take "≥" and ceilings take "≤": latency, cost and restore time are better when lower, the
// other limits when higher. The continuity mode at the end is a name rather than a limit, so it is
// a plain fact.
void focusedWriteObjectiveOutcomes(std::string& out, const ObjectiveFacet& objective) {
  focusedWriteBound(out, "availability", "≥", objective.AvailabilityMinimum);
  focusedWriteBound(out, "inference p99", "≤", objective.InferenceP99);
  focusedWriteBound(out, "embedding p99", "≤", objective.EmbeddingP99);
  focusedWriteBound(out, "GPU utilization", "≥", objective.MinimumGPUUtilization);
  focusedWriteBound(out, "GPU ROI", "≥", objective.MinimumGPURoi);
  focusedWriteBound(out, "cost/request", "≤", objective.MaximumCostPerRequest);
  focusedWriteBound(out, "checkpoint restore", "≤", objective.CheckpointRestore);
  focusedWriteFact(out, "continuity", objective.ContinuityMode);
}

}  // namespace

// Nothing is cached: each call walks the stages again. Callers must handle null.
const ObjectiveFacet* focusedObjectiveFacet(const Model& model) { return firstFacetInModel(model, lifeObjectiveFacet); }

const IdentityFacet* focusedIdentityFacet(const Model& model) { return firstFacetInModel(model, lifeIdentityFacet); }

// Lenses differ when facets are missing. Economics, continuity and security write their heading
// before any lookup, so the heading can stand alone. Objective and resources look up first and
// write nothing without their facet. A lens with no branch leaves `out` unchanged.
void renderFocusedAuthoredContext(std::string& out, const FocusedComposition& composition, const Model& model) {
  const TraversalKind lens = composition.Kind;
  if (lens == TraversalKind::Economics) {
    appendFocusedBlockHeading(out, "AUTHORED ECONOMIC EXECUTION CONTRACT");
    // The two facets of this block are independent: either may be absent and the other still
    // contributes its lines.
    if (const ObjectiveFacet* objective = focusedObjectiveFacet(model)) {
      focusedWriteBound(out, "GPU ROI", "≥", objective->MinimumGPURoi);
      focusedWriteBound(out, "cost/request", "≤", objective->MaximumCostPerRequest);
    }
    if (const RealizationFacet* realization = semanticRealizationFacet(model)) {
      focusedWriteFact(out, "economic objective", realization->EconomicsObjective);
      focusedWriteBound(out, "accelerator cost/hour", "≤", realization->MaximumAcceleratorCost);
      focusedWriteBound(out, "productive utilization", "≥", realization->MinimumProductiveUse);
      focusedWriteBound(out, "idle ratio", "≤", realization->MaximumIdleRatio);
      focusedWriteBound(out, "stranded capacity", "≤", realization->MaximumStrandedCapacity);
    }
  } else if (lens == TraversalKind::Objective) {
    const ObjectiveFacet* objective = focusedObjectiveFacet(model);
    // Returning before the heading keeps an empty block out of the text. The test is for the
    // facet, not its contents, so an objective with only blank fields still gets a heading.
    if (objective == nullptr) return;
    appendFocusedBlockHeading(out, "AUTHORED OUTCOMES");
    focusedWriteObjectiveOutcomes(out, *objective);
  } else if (lens == TraversalKind::Resources) {
    const RealizationFacet* realization = semanticRealizationFacet(model);
    if (realization == nullptr) return;
    appendFocusedBlockHeading(out, "AUTHORED REALIZATION CONTRACT");
    focusedWriteRealization(out, realization);
  } else if (lens == TraversalKind::Continuity) {
    appendFocusedBlockHeading(out, "AUTHORED CONTINUITY CONTRACT");
    if (const ObjectiveFacet* objective = focusedObjectiveFacet(model)) {
      focusedWriteFact(out, "continuity", objective->ContinuityMode);
      focusedWriteBound(out, "checkpoint restore", "≤", objective->CheckpointRestore);
    }
    if (const IdentityFacet* identity = focusedIdentityFacet(model)) {
      focusedWriteFact(out, "lineage", identity->Lineage);
    }
  } else if (lens == TraversalKind::Security) {
    appendFocusedBlockHeading(out, "SECURITY-BOUND EXECUTION");
    if (const IdentityFacet* identity = focusedIdentityFacet(model)) {
      focusedWriteFact(out, "service", identity->Service);
      focusedWriteFact(out, "namespace", identity->Namespace);
      focusedWriteFact(out, "trust domain", identity->TrustDomain);
      focusedWriteFact(out, "lineage", identity->Lineage);
    }
    // The lookup result needs no check here, since the policy writer returns at once on null.
    focusedWriteNetworkPolicy(out, semanticNetworkPolicyFacet(model));
  }
}

// The blank test comes before the first append, so a skipped fact never leaves a label without a
// value. The label itself is written unescaped.
void focusedWriteFact(std::string& out, std::string_view label, std::string_view value) {
  const std::string_view trimmed = base::trimSpace(value);
  if (trimmed.empty()) return;
  out.append("    ");
  out.append(label);
  out.append(": ");
  // Escaping comes last, so it also covers whatever the display form returns.
  appendSafeText(out, adaptationDisplayValue(trimmed));
  out.push_back('\n');
}

// This needs its own blank test: once the operator is in front, a blank value would become "≥" and
// the fact writer would no longer see it as blank. Trimming both sides makes " ≤ " and "80ms" into
// "≤ 80ms".
void focusedWriteBound(std::string& out, std::string_view label, std::string_view op, std::string_view value) {
  const std::string_view trimmed = base::trimSpace(value);
  if (trimmed.empty()) return;
  std::string bound(base::trimSpace(op));
  bound.push_back(' ');
  bound.append(trimmed);
  focusedWriteFact(out, label, bound);
}

void focusedWriteRealization(std::string& out, const RealizationFacet* realization) {
  if (realization == nullptr) return;
  // Composed lines, such as the envelope and the data plane, skip the display form that fact lines
  // get and are only escaped.
  if (const std::vector<std::string> envelope = focusedRealizationEnvelope(*realization); !envelope.empty()) {
    appendFocusedContextLine(out, "execution envelope: " + base::join(envelope, " · "));
  }
  focusedWriteProfiles(out, *realization);
  focusedWriteClaims(out, *realization);
  focusedWriteFact(out, "sharing", realization->SharingModel);
  focusedWriteBound(out, "maximum overcommit", "≤", realization->MaximumOvercommit);
  focusedWriteFact(out, "reclaim", realization->ReclaimMode);
  if (const std::string fabric = focusedRealizationFabric(*realization); !fabric.empty()) {
    appendFocusedContextLine(out, "data plane: " + fabric);
  }
}

void focusedWriteNetworkPolicy(std::string& out, const NetworkPolicyFacet* networkPolicy) {
  if (networkPolicy == nullptr) return;
  const NetworkPolicyFacet& network = *networkPolicy;
  // A list joins its entries as authored; the fact line trims the joined text.
  const auto list = [](const std::vector<std::string>& entries) { return base::join(entries, " · "); };
  focusedWriteFact(out, "locality", network.Locality);
  focusedWriteFact(out, "VCN", network.VCN);
  focusedWriteFact(out, "primary subnet", network.PrimarySubnet);
  focusedWriteFact(out, "standby subnet", network.StandbySubnet);
  focusedWriteFact(out, "storage subnet", network.StorageSubnet);
  // An empty list joins to an empty text, so its line is left out and no placeholder is printed.
  focusedWriteFact(out, "ingress", list(network.IngressAllow));
  focusedWriteFact(out, "approved egress", list(network.EgressAllow));
  focusedWriteFact(out, "default egress", network.DefaultEgress);
  focusedWriteFact(out, "SNI", list(network.SNIAllow));
  focusedWriteFact(out, "DNS", list(network.DNSAllow));
  focusedWriteFact(out, "preferred path", network.PreferredPathSet);
  focusedWriteFact(out, "backup path", network.BackupPathSet);
}

// Amounts stay text and are never parsed, so units remain as authored: "32Gi" becomes "32Gi
// memory".
std::vector<std::string> focusedRealizationEnvelope(const RealizationFacet& realization) {
  std::vector<std::string> items;
  appendFocusedItem(items, realization.CPU, " CPU");
  appendFocusedItem(items, realization.Memory, " memory");
  appendFocusedItem(items, realization.Storage, " storage");
  appendFocusedItem(items, realization.GPUCount, " GPU");
  return items;
}

// The NIC name anchors the chain: without it the result is empty even if the RoCE fields are set.
std::string focusedRealizationFabric(const RealizationFacet& realization) {
  const std::string_view nic = base::trimSpace(realization.NICName);
  if (nic.empty()) return {};
  std::string fabric(nic);
  for (std::string_view roce : {base::trimSpace(realization.RoCEInterface), base::trimSpace(realization.RoCEMode)}) {
    // A blank interface is passed over without breaking the chain: "ens5", " " and "lossless" give
    // "ens5 → lossless".
    if (roce.empty()) continue;
    fabric.append(" → ");
    fabric.append(roce);
  }
  return fabric;
}

std::string focusedJoinPresent(std::initializer_list<std::string_view> texts) {
  std::string joined;
  for (std::string_view text : texts) {
    const std::string_view trimmed = base::trimSpace(text);
    if (trimmed.empty()) continue;
    // The separator depends on what has been joined so far, not on position, so a blank first text
    // leaves no leading separator: " ", "80", "", "premium" give "80 · premium".
    if (!joined.empty()) joined.append(" · ");
    joined.append(trimmed);
  }
  return joined;
}

}  // namespace vorn::presentation
