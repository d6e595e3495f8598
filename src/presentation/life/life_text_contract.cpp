/*
 * Writes the section that tells where the contract is realized: workloads, the authorized
 * realization with its claims, and the network bounds. The entry point looks up the three sources
 * and returns before writing if none exists, then hands each facet found to its own helper. The
 * helpers collect optional fields in a small parts builder, which drops blank values and escapes
 * the rest, so a line or group appears only when something survived. Fields are added in the order
 * they are to be read.
 */
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "presentation/life/life_facts.h"
#include "presentation/life/life_text.h"
#include "presentation/model/facet_finders.h"
#include "presentation/model/facets.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

// The trimmed, non-blank names unique ignoring case, first spelling kept; indexed so a long
// profile list stays linear.
std::vector<std::string> lifeUniqueProfileNames(const std::vector<GPUProfileFacet>& profiles) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const GPUProfileFacet& profile : profiles) {
    const std::string_view name = base::trimSpace(profile.Name);
    // The folded name is only the key for the duplicate test; the trimmed original is what gets
    // listed. Given "gpu-a", " GPU-A " and "gpu-b", the result is "gpu-a" and "gpu-b".
    if (name.empty() || !seen.insert(base::foldKey(name)).second) continue;
    names.emplace_back(name);
  }
  return names;
}

// Parts of one line, each a fixed word and a contract value written safely.
class LifeContractParts {
 public:
  // The separator is kept as a view and not copied, so it must outlive the object; the callers
  // here pass string literals.
  explicit LifeContractParts(std::string_view separator) : separator_(separator) {}

  // Adds before + value + after when the trimmed value is not blank.
  void add(std::string_view before, std::string_view value, std::string_view after = {}) {
    const std::string_view trimmed = base::trimSpace(value);
    if (trimmed.empty()) return;
    addRaw(before, trimmed, after);
  }
  // Adds before + the value's display token + after when the trimmed value is not blank. Only
  // the value is trimmed: an underscore at either end still shows as a space.
  void addToken(std::string_view before, std::string_view value, std::string_view after = {}) {
    // Trimming serves only as the blank test here, and the untrimmed value goes on to the display
    // conversion.
    if (base::trimSpace(value).empty()) return;
    addRaw(before, lifeDisplayToken(value), after);
  }
  // Adds before + value + after as given, even when the value is empty.
  void addRaw(std::string_view before, std::string_view value, std::string_view after = {}) {
    // Only the value is escaped. The words before and after it are copied as they are, so they
    // must be fixed text and never contract data.
    std::string part(before);
    appendSafeText(part, value);
    part.append(after);
    parts_.push_back(std::move(part));
  }
  // Adds before + the list's elements as they stand, joined by " · "; nothing for an empty list.
  void addList(std::string_view before, const std::vector<std::string>& values) {
    // The whole list becomes a single part, so a caller that writes one part per line keeps a long
    // list on one line. Blank elements are not filtered out.
    if (values.empty()) return;
    std::string part(before);
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) part.append(" · ");
      appendSafeText(part, values[i]);
    }
    parts_.push_back(std::move(part));
  }

  const std::vector<std::string>& parts() const { return parts_; }
  bool empty() const { return parts_.empty(); }

  // Writes prefix and the joined parts as one line; nothing when there is no part.
  void writeLine(std::string& out, std::string_view prefix) const {
    // Returning before the prefix is written keeps a label from standing alone when all its values
    // were blank.
    if (parts_.empty()) return;
    out.append(prefix);
    for (size_t i = 0; i < parts_.size(); ++i) {
      if (i > 0) out.append(separator_);
      out.append(parts_[i]);
    }
    out.push_back('\n');
  }

 private:
  std::string_view separator_;
  std::vector<std::string> parts_;
};

// The heading is written for any realization passed in, even if none of its fields yields a line;
// each group below decides for itself whether to appear.
void renderLifeRealization(std::string& out, const RealizationFacet& realization) {
  out.append("\n  Authorized realization\n");

  LifeContractParts envelope(" · ");
  envelope.add("", realization.CPU, " CPU");
  envelope.add("", realization.Memory, " memory");
  envelope.add("", realization.Storage, " storage");
  envelope.add("", realization.GPUCount, " GPU");
  // With CPU "8", blank memory, storage "1Ti" and a blank GPU count, the line reads "execution
  // envelope: 8 CPU · 1Ti storage".
  envelope.writeLine(out, "    execution envelope: ");

  LifeContractParts profiles(" · ");
  for (const std::string& name : lifeUniqueProfileNames(realization.Profiles)) profiles.add("", name);
  profiles.writeLine(out, "    authorized GPU profiles: ");

  LifeContractParts gpu(" · ");
  gpu.addToken("", realization.SharingModel);
  gpu.add("overcommit ≤ ", realization.MaximumOvercommit);
  gpu.addToken("", realization.ReclaimMode, " reclaim");
  gpu.writeLine(out, "    GPU execution: ");

  // Joined by arrows because the line reads as a path; a blank hop is left out and its neighbours
  // are joined directly.
  LifeContractParts fabric(" → ");
  fabric.add("", realization.NICName);
  fabric.add("", realization.RoCEInterface);
  fabric.addToken("", realization.RoCEMode);
  fabric.writeLine(out, "    execution fabric: ");

  const std::vector<std::string> claims = lifeClaimSummaries(realization);
  if (!claims.empty()) {
    out.append("\n  Workload protection + binding\n");
    for (const std::string& claim : claims) {
      out.append("    ");
      appendSafeText(out, claim);
      out.push_back('\n');
    }
  }
}

void renderLifeNetworkPolicy(std::string& out, const NetworkPolicyFacet& network) {
  out.append("\n  Network realization + policy bounds\n");

  // The parts are laid out by the loop below and not by writeLine, so the separator given here has
  // no effect on the output.
  LifeContractParts locality(" · ");
  locality.addToken("locality ", network.Locality);
  locality.add("VCN ", network.VCN);
  locality.add("primary ", network.PrimarySubnet);
  locality.add("standby ", network.StandbySubnet);
  locality.add("storage ", network.StorageSubnet);
  locality.add("observability ", network.ObservabilitySubnet);
  if (!locality.empty()) {
    out.append("    locality + network\n");
    const std::vector<std::string>& items = locality.parts();
    // Two parts share a line and an odd last one stands alone, so five parts give lines of 2, 2
    // and 1. Pairing follows the parts that remain, so a blank subnet shifts the later ones
    // forward.
    for (size_t i = 0; i < items.size(); i += 2) {
      out.append("      ").append(items[i]);
      if (i + 1 < items.size()) out.append(" · ").append(items[i + 1]);
      out.push_back('\n');
    }
  }

  LifeContractParts reachability(" · ");
  reachability.addList("ingress ", network.IngressAllow);
  reachability.addList("approved egress ", network.EgressAllow);
  reachability.addToken("default egress ", network.DefaultEgress);
  if (!reachability.empty()) {
    out.append("    reachability\n");
    // Each part gets its own line, since an allow list can be long by itself.
    for (const std::string& item : reachability.parts()) out.append("      ").append(item).push_back('\n');
  }

  LifeContractParts access(" · ");
  access.addList("SNI ", network.SNIAllow);
  access.addList("DNS ", network.DNSAllow);
  if (!access.empty()) {
    out.append("    approved service access\n");
    for (const std::string& item : access.parts()) out.append("      ").append(item).push_back('\n');
  }

  LifeContractParts paths(" · ");
  paths.add("preferred ", network.PreferredPathSet);
  paths.add("backup ", network.BackupPathSet);
  if (!paths.empty()) {
    out.append("    service paths\n");
    paths.writeLine(out, "      ");
  }
}

}  // namespace

void renderLifeExecution(std::string& out, const LifeSynthesis& synthesis) {
  const std::vector<std::string> workloads = lifeWorkloadNames(synthesis.Workloads);
  const RealizationFacet* realization = lifeRealizationFacet(synthesis.Realization);
  // A policy reference's network facet wins over the one the realization carries.
  const NetworkPolicyFacet* network = lifeNetworkPolicyFacet(synthesis.Policy, synthesis.Realization);
  // This test must stay ahead of the connector, otherwise an empty section would leave a stray
  // arrow in the page.
  if (workloads.empty() && realization == nullptr && network == nullptr) return;

  out.append(kLifeSectionConnector);
  out.append(
      "WHERE THE CONTRACT LIVES\n"
      "  Workload life remains inside Vorn life. Workloads inhabit only the\n"
      "  realization, protection, locality, and continuity relationships the\n"
      "  authored execution contract permits.\n");

  if (!workloads.empty()) {
    // The literal ends with the indent of the next line, so the names follow on that line, joined
    // without a leading separator.
    out.append("\n  Workload execution surfaces\n    ");
    for (size_t i = 0; i < workloads.size(); ++i) {
      if (i > 0) out.append(" · ");
      appendSafeText(out, workloads[i]);
    }
    out.push_back('\n');
  }
  if (realization != nullptr) renderLifeRealization(out, *realization);
  if (network != nullptr) renderLifeNetworkPolicy(out, *network);

  // Closes the section whichever of the three blocks above were written.
  out.append(
      "\n"
      "  Realization may change; these relationships remain subordinate to the\n"
      "  authored Vorn contract rather than becoming another scheduler.\n");
}

}  // namespace vorn::presentation
