/*
 * Turns the model's realization facet into the sentences of the realization section, appended to
 * one output string. The parts run in a fixed order: resource envelope, one line for each usable
 * claim, sharing and reclaim, data plane, then a constant closing. The writers share nothing but
 * the facet and the output, and a blank field drops its words from a sentence instead of leaving a
 * gap. Sentences holding authored text go out through semanticAppendLine, which escapes control
 * characters last, after the sentence is complete.
 */
#include "presentation/semantic/semantic_realization.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/facts.h"
#include "presentation/model/model.h"
#include "presentation/model/text_safety.h"
#include "presentation/semantic/semantic_sections.h"
#include "presentation/semantic/semantic_text.h"

namespace vorn::presentation {

namespace {

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// The phrase of the execution envelope sentence's GPU part; empty when neither a count nor a
// profile name was authored.
std::string realizationGPUPhrase(const std::string& count, const std::vector<std::string>& names) {
  // The count is text and is never parsed, so any non-blank value is set before "-GPU": "8"
  // without names gives "8-GPU execution within the authored accelerator envelope". The caller
  // passes it trimmed, as a string of spaces would count as authored here.
  if (!count.empty() && !names.empty()) {
    return count + "-GPU execution across authorized " + semanticNaturalList(names) + " profiles";
  }
  if (!count.empty()) return count + "-GPU execution within the authored accelerator envelope";
  if (!names.empty()) return "GPU execution across authorized " + semanticNaturalList(names) + " profiles";
  return {};
}

void writeRealizationEnvelope(std::string& out, const RealizationFacet& facet) {
  std::vector<std::string> items;
  if (!base::trimSpace(facet.CPU).empty()) items.push_back(semanticPhraseToken(facet.CPU) + " CPU");
  if (!base::trimSpace(facet.Memory).empty()) items.push_back(semanticPhraseToken(facet.Memory) + " memory");
  if (!base::trimSpace(facet.Storage).empty()) items.push_back(semanticPhraseToken(facet.Storage) + " storage");

  // Profile names spelt differently only in letter case name one profile; the first spelling stays.
  std::vector<std::string> names;
  // Keys are taken from the phrase form, so names that become equal through semanticPhraseToken
  // also count as one.
  std::unordered_set<std::string> seen;
  for (const GPUProfileFacet& profile : facet.Profiles) {
    std::string name = semanticPhraseToken(profile.Name);
    // The empty test comes first, so a blank name neither reaches the list nor takes up a key.
    if (name.empty() || !seen.insert(base::foldKey(name)).second) continue;
    names.push_back(std::move(name));
  }
  const std::string gpu = realizationGPUPhrase(trimmed(facet.GPUCount), names);

  // With both parts present the sentence is split over two output lines, the first ending in a
  // comma. The fixed sentence in the last branch means the section has an opening even for a blank
  // facet.
  if (!items.empty() && !gpu.empty()) {
    semanticAppendLine(out, "  ",
                       "The Vorn requires " + semanticNaturalList(items) + " as its shared execution envelope,");
    semanticAppendLine(out, "  ", "with " + gpu + ".");
  } else if (!items.empty()) {
    semanticAppendLine(out, "  ",
                       "The Vorn requires " + semanticNaturalList(items) + " as its shared execution envelope.");
  } else if (!gpu.empty()) {
    semanticAppendLine(out, "  ", "The Vorn requires " + gpu + ".");
  } else {
    out.append("  The Vorn realizes its workload execution surfaces inside its authored resource envelope.\n");
  }
  out.push_back('\n');
}

void writeRealizationClaims(std::string& out, const RealizationFacet& facet) {
  for (const GPUClaimFacet& claim : facet.Claims) {
    const std::string workload = trimmed(claim.Workload);
    // The workload is the subject of the sentence, so a claim without one is passed over.
    if (workload.empty()) continue;
    const std::string preferred = trimmed(claim.PreferredProfile);
    std::vector<std::string> alternatives;
    std::unordered_set<std::string> seen;
    for (const std::string& entry : claim.AcceptableProfiles) {
      const std::string_view clean = base::trimSpace(entry);
      // Case is ignored here: with preferred "l40s", an accepted "L40S" is not offered as an
      // alternative to itself. When no profile is preferred, this test removes only blank entries.
      if (clean.empty() || base::equalFold(clean, preferred)) continue;
      std::string alternative = semanticPhraseToken(clean);
      if (!seen.insert(base::foldKey(alternative)).second) continue;
      alternatives.push_back(std::move(alternative));
    }
    if (preferred.empty() && alternatives.empty()) continue;

    // The workload keeps its authored spelling apart from trimming, unlike the profile names,
    // which are written as phrases.
    std::string line = workload;
    if (!preferred.empty() && !alternatives.empty()) {
      line.append(" is bound to the authorized ")
          .append(semanticPhraseToken(preferred))
          .append(" GPU profile and accepts ")
          .append(semanticNaturalList(alternatives))
          .append(" as authorized alternatives.");
    } else if (!preferred.empty()) {
      line.append(" is bound to the authorized ").append(semanticPhraseToken(preferred)).append(" GPU profile.");
    } else {
      // With no preferred profile there is nothing to be an alternative to, so the line just lists
      // what is accepted.
      line.append(" accepts ").append(semanticNaturalList(alternatives)).append(".");
    }
    semanticAppendLine(out, "  ", line);
    // The line already ends with its own break, so these two leave two blank lines after each
    // claim.
    out.append("\n\n");
  }
}

void writeRealizationSharing(std::string& out, const RealizationFacet& facet) {
  // Needed twice: as an entry of the first sentence and as the condition for writing the second.
  const bool graceful = base::equalFold(base::trimSpace(facet.ReclaimMode), "graceful");
  std::vector<std::string> items;
  // Any other sharing model adds no words; it is not written out as authored.
  if (semanticCompactToken(facet.SharingModel) == "weightedfairshare") items.push_back("weighted fair sharing");
  if (!base::trimSpace(facet.BurstCeilingPct).empty()) {
    items.push_back("burst bounded at " + semanticPhraseToken(facet.BurstCeilingPct) + "%");
  }
  if (!base::trimSpace(facet.MaximumOvercommit).empty()) {
    items.push_back("overcommit bounded at " + semanticPhraseToken(facet.MaximumOvercommit));
  }
  if (graceful) items.push_back("graceful reclaim");
  if (!items.empty()) semanticAppendLine(out, "  ", "GPU execution participates in " + semanticNaturalList(items) + ".");

  // The reclaim switches only mean something for a graceful reclaim.
  if (!graceful) return;
  // The list is reused, and without clearing it the sharing terms would turn up again in the
  // reclaim sentence.
  items.clear();
  // Both switches together give one joined phrase, so "before reclaim" is said once. A blank or
  // unknown value counts as off.
  const bool drain = semanticBoolEnabled(facet.DrainBeforeReclaim);
  const bool checkpoint = semanticBoolEnabled(facet.CheckpointReclaim);
  if (drain && checkpoint) {
    items.push_back("drains and checkpoints eligible execution before reclaim");
  } else if (drain) {
    items.push_back("drains eligible execution before reclaim");
  } else if (checkpoint) {
    items.push_back("checkpoints eligible execution before reclaim");
  }
  if (semanticBoolEnabled(facet.PreserveLineage)) items.push_back("preserves lineage");
  // The fallback is read only under this switch; authored alone, it leaves no text.
  if (semanticBoolEnabled(facet.RebindBeforeStop)) {
    const std::string fallback = semanticPhraseToken(facet.ReclaimFallback);
    items.push_back(fallback.empty() ? "prefers rebind over stopping execution"
                                     : "prefers rebind through " + fallback + " over stopping execution");
  }
  if (!items.empty()) semanticAppendLine(out, "  ", "Eligible reclaim " + semanticNaturalList(items) + ".");
}

void writeRealizationDataPlane(std::string& out, const RealizationFacet& facet) {
  // Grows from left to right, and whichever part comes first supplies the missing noun. Class
  // "rdma-capable" with bandwidth "100" gives "RDMA-capable NIC at 100 Gbps", bandwidth alone "NIC
  // at 100 Gbps", and a locality alone starts with "NIC execution in".
  std::string nic;
  if (const std::string_view nicClass = base::trimSpace(facet.NICClass); !nicClass.empty()) {
    nic = base::equalFold(nicClass, "rdma-capable") ? "RDMA-capable NIC" : semanticPhraseToken(nicClass) + " NIC";
  }
  if (!base::trimSpace(facet.NICName).empty()) {
    nic = (nic.empty() ? std::string("NIC") : nic) + " " + semanticPhraseToken(facet.NICName);
  }
  if (!base::trimSpace(facet.NICBandwidth).empty()) {
    nic = (nic.empty() ? std::string("NIC") : nic) + " at " + semanticPhraseToken(facet.NICBandwidth) + " Gbps";
  }
  if (!base::trimSpace(facet.NICLocality).empty()) {
    nic = (nic.empty() ? std::string("NIC execution") : nic) + " in " + semanticPhraseToken(facet.NICLocality);
  }

  std::string roce;
  // The interface decides whether RoCE is mentioned; a mode without one writes nothing.
  if (!base::trimSpace(facet.RoCEInterface).empty()) {
    roce = "RoCE";
    if (const std::string mode = semanticPhraseToken(facet.RoCEMode); !mode.empty()) roce.append(" ").append(mode);
    roce.append(" through ").append(semanticPhraseToken(facet.RoCEInterface));
  }
  if (nic.empty() && roce.empty()) return;
  std::string line = "The GPU data plane is realized through ";
  if (!nic.empty() && !roce.empty()) {
    line.append(nic).append(" and ").append(roce);
  } else {
    line.append(nic.empty() ? roce : nic);
  }
  line.push_back('.');
  semanticAppendLine(out, "  ", line);
}

}  // namespace

// Not the opposite of semanticBoolDisabled: for a blank or unknown word both return false. A
// caller that must tell "off" from "not stated" has to ask both.
bool semanticBoolEnabled(std::string_view text) {
  const std::string word = base::lowerTrim(text);
  return word == "1" || word == "yes" || word == "true" || word == "enabled";
}

bool semanticBoolDisabled(std::string_view text) {
  const std::string word = base::lowerTrim(text);
  return word == "0" || word == "no" || word == "false" || word == "disabled";
}

// Only the text is escaped; the indent goes out as it is. A line break within the text comes out
// escaped, so each output line needs its own call.
void semanticAppendLine(std::string& out, std::string_view indent, std::string_view text) {
  out.append(indent);
  appendSafeText(out, text);
  out.push_back('\n');
}

// Returns false with the output untouched when the model has no realization facet. A facet with
// blank fields still returns true, with the fallback opening and the closing lines written.
bool renderSemanticRealizationContractStage(std::string& out, const Model& model) {
  const RealizationFacet* facet = semanticRealizationFacet(model);
  if (facet == nullptr) return false;
  writeRealizationEnvelope(out, *facet);
  writeRealizationClaims(out, *facet);
  writeRealizationSharing(out, *facet);
  writeRealizationDataPlane(out, *facet);
  out.append(
      "\n"
      "  Resource realization remains subordinate to the authored execution contract.\n"
      "  Reflexes may change realization; they do not rewrite what the Vorn must preserve.\n");
  return true;
}

}  // namespace vorn::presentation
