/*
 * Builds the execution awareness text from up to four stages: drift, healthy envelope, signals and
 * metrics. Observation nodes of the first three are sorted into families, mainly by domain word,
 * and each family becomes a title with rows of aligned columns. The signals stage has two uses: it
 * fills its own block, and it is indexed by ID and name so that drift and baselines can borrow a
 * domain from it. The renderer writes a fixed prologue and then the blocks, and a builder that
 * returns no lines gets no block title.
 */
#include "presentation/semantic/semantic_awareness.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "presentation/model/facets.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"
#include "presentation/semantic/semantic_sections.h"

namespace vorn::presentation {

namespace {

// Words are compared exactly with trimmed, lower-cased domains, so they must be written in lower
// case. A family without words is never matched by a word; it is reached as a fallback or by its
// index.
struct SemanticFamily {
  std::string_view Title;
  std::vector<std::string_view> Words;
};

// Each table is written in its own order; the last family takes everything the others do not.
const std::array<SemanticFamily, 8>& semanticDriftFamilies() {
  // Order is priority here, because one drift can gather several domain words: "gpu" together with
  // "recovery" gives GPU execution. The titles must stay distinct, since drift items find their
  // family again by title.
  static const std::array<SemanticFamily, 8> families = {{
      {"Quality", {"quality"}},
      {"GPU execution", {"gpu"}},
      {"Economics", {"economics"}},
      {"Realization + continuity", {"lifecycle", "checkpoint", "continuity"}},
      {"Evidence + adaptation health", {"evidence", "adaptation", "operations"}},
      {"Fabric", {"roce", "fabric"}},
      {"Recovery", {"recovery"}},
      {"Execution state", {}},
  }};
  return families;
}

const std::array<SemanticFamily, 7>& semanticBaselineFamilies() {
  // A baseline is placed by a single word and no word stands in two families, so the order of the
  // families with words sets just the printed order. The family without words must stay last,
  // where the builder expects it. "recovery" is not listed, so such a baseline goes there.
  static const std::array<SemanticFamily, 7> families = {{
      {"Quality", {"quality"}},
      {"GPU execution", {"gpu"}},
      {"Economics", {"economics"}},
      {"Fabric", {"roce", "fabric"}},
      {"Readiness + continuity", {"lifecycle", "checkpoint", "continuity"}},
      {"Evidence + stability", {"evidence", "adaptation", "operations"}},
      {"Execution envelope", {}},
  }};
  return families;
}

// "continuity" is deliberately not a readiness word for signals.
const std::array<SemanticFamily, 8>& semanticSignalFamilies() {
  // The last two families have no words and are reached through the index constants below. A
  // signal whose domain is "continuity" therefore lands in "Other execution evidence".
  static const std::array<SemanticFamily, 8> families = {{
      {"GPU + admission", {"gpu"}},
      {"Quality", {"quality"}},
      {"Economics", {"economics"}},
      {"Fabric", {"roce", "fabric"}},
      {"Readiness + continuity", {"lifecycle", "checkpoint"}},
      {"Adaptation + evidence", {"adaptation", "evidence", "operations"}},
      {"Other execution evidence", {}},
      {"Available execution profiles", {}},
  }};
  return families;
}

// Both indexes must follow the table above. This one is also the number of families searched by
// word: the search covers 0 to 5 and returns 6 when nothing matches, which is already the right
// index.
constexpr size_t kSignalOtherFamily = 6;
constexpr size_t kSignalProfileFamily = 7;

bool familyHasWord(const SemanticFamily& family, std::string_view word) {
  return std::find(family.Words.begin(), family.Words.end(), word) != family.Words.end();
}

// The first family among the first `count` whose words hold `word`; `count` when none does.
template <size_t N>
size_t familyForWord(const std::array<SemanticFamily, N>& families, size_t count, std::string_view word) {
  // An empty word means that no domain is known. Returning `count` lets callers use the result
  // directly as the index of their fallback family.
  if (word.empty()) return count;
  for (size_t i = 0; i < count; ++i) {
    if (familyHasWord(families[i], word)) return i;
  }
  return count;
}

// Null means that the reference is not a node or carries no observation, and callers skip it. A
// non-null result also tells them that `Proposition()` is set, which the drift builder needs when
// it reads the subject.
const ObservationFacet* observationOf(const Reference& reference) {
  if (reference.Kind() != kReferenceKindNode || !reference.Proposition() || !reference.Proposition()->Observation()) {
    return nullptr;
  }
  return &*reference.Proposition()->Observation();
}

// Rows get two spaces here and four more from the block writer, so they end up two columns to the
// right of their family title.
void appendFamilyLines(std::vector<std::string>& lines, std::string_view title, const std::vector<std::string>& items,
                       int columns) {
  lines.emplace_back(title);
  for (const std::string& row : semanticTerminalColumns(items, columns)) lines.push_back("  " + row);
}

void dropTrailingEmptyLines(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

void writeSemanticAwarenessBlock(std::string& out, std::string_view title, const std::vector<std::string>& lines) {
  // Returning before the title is written keeps a heading without content out of the output.
  if (lines.empty()) return;
  out.append("\n  ").append(title).push_back('\n');
  for (const std::string& line : lines) {
    // Blank lines skip the indent, which would otherwise leave trailing spaces.
    if (base::trimSpace(line).empty()) {
      out.push_back('\n');
      continue;
    }
    out.append("    ").append(line).push_back('\n');
  }
}

constexpr std::string_view kSemanticAwarenessPrologue =
    "  The Vorn continuously evaluates execution evidence against its\n"
    "  authored healthy envelope.\n"
    "\n"
    "  Signals describe execution condition. Measured values provide the\n"
    "  evidence behind those observations. Healthy baselines define what\n"
    "  execution should preserve; named drift gives meaningful names to\n"
    "  departures that matter to authored reflex behavior.\n";

}  // namespace

semanticDomainIndex semanticObservationDomainIndex(const Stage* stage) {
  semanticDomainIndex index;
  // A missing stage gives an empty index, so drift and baselines can still be placed by their own
  // domains.
  if (stage == nullptr) return index;
  for (const Reference& reference : stage->References) {
    const ObservationFacet* observation = observationOf(reference);
    if (observation == nullptr) continue;
    const std::string word = base::lowerTrim(observation->Domain);
    // Observations without a domain are left out, so a lookup that succeeds gives a usable word.
    if (word.empty()) continue;
    // Each observation is entered under its ID and its name, because relationships are looked up
    // by endpoint ID and baselines by name. When a key repeats, the later reference replaces the
    // earlier one.
    if (const std::string_view id = base::trimSpace(reference.CanonicalID()); !id.empty()) {
      index.insert_or_assign(std::string(id), word);
    }
    if (const std::string_view name = base::trimSpace(observation->Name); !name.empty()) {
      index.insert_or_assign(std::string(name), word);
    }
  }
  return index;
}

std::string_view semanticDriftGroupForDomains(const std::set<std::string>& domains) {
  const auto& families = semanticDriftFamilies();
  // Families are the outer loop, so the table order decides and not the sorted order of the set:
  // {"evidence", "gpu"} gives GPU execution although "evidence" comes first in the set. The loop
  // stops before the last family, which is the fallback.
  for (size_t i = 0; i + 1 < families.size(); ++i) {
    for (const std::string_view word : families[i].Words) {
      if (domains.count(std::string(word)) > 0) return families[i].Title;
    }
  }
  return families.back().Title;
}

std::vector<std::string> semanticNamedDriftLines(const Stage* signals, const Stage* drift) {
  std::vector<std::string> lines;
  if (drift == nullptr) return lines;
  const semanticDomainIndex domains = semanticObservationDomainIndex(signals);

  // The other end of every relationship of the stage, by each endpoint, so each drift finds its
  // linked observables without scanning all relationships again.
  std::unordered_map<std::string, std::vector<std::string>> linked;
  for (const Reference& reference : drift->References) {
    if (reference.Kind() != kReferenceKindRelationship || !reference.Structure()) continue;
    // Both ends are trimmed because the lookup below uses a trimmed ID.
    const std::string to(base::trimSpace(reference.Structure()->ToCanonicalID));
    const std::string from(base::trimSpace(reference.Structure()->FromCanonicalID));
    linked[to].push_back(from);
    // Storing both directions makes the direction of a relationship irrelevant: one from A to B
    // lists A under B and B under A. The test keeps a self-relationship from being stored twice.
    if (from != to) linked[from].push_back(to);
  }

  const auto& families = semanticDriftFamilies();
  // One list for each family, at the same index as in the table.
  std::vector<std::vector<std::string>> items(families.size());
  std::unordered_set<std::string> seen;
  for (const Reference& reference : drift->References) {
    const ObservationFacet* observation = observationOf(reference);
    if (observation == nullptr) continue;
    std::string name(base::trimSpace(observation->Name));
    if (name.empty()) name = std::string(base::trimSpace(reference.Proposition()->Subject));
    // The first drift with a given name wins. A later one is dropped even if its domain or links
    // differ, and names are compared before `safeText` changes them.
    if (name.empty() || !seen.insert(name).second) continue;

    std::set<std::string> words;
    if (std::string own = base::lowerTrim(observation->Domain); !own.empty()) words.insert(std::move(own));
    // Domains of linked signals join the drift's own domain. A drift without a domain that is
    // linked to a signal with domain "gpu" is placed under GPU execution.
    if (const auto ends = linked.find(std::string(base::trimSpace(reference.CanonicalID()))); ends != linked.end()) {
      for (const std::string& other : ends->second) {
        const auto found = domains.find(other);
        if (found != domains.end() && !found->second.empty()) words.insert(found->second);
      }
    }
    const std::string_view title = semanticDriftGroupForDomains(words);
    // Turns the title back into its index, so that the item lands in the list of that family.
    for (size_t i = 0; i < families.size(); ++i) {
      if (families[i].Title == title) {
        items[i].push_back(safeText(name));
        break;
      }
    }
  }

  for (size_t i = 0; i < families.size(); ++i) {
    if (items[i].empty()) continue;
    appendFamilyLines(lines, families[i].Title, items[i], 3);
    // This blank line separates families; the one after the last family is removed below.
    lines.emplace_back();
  }
  dropTrailingEmptyLines(lines);
  return lines;
}

std::string semanticBaselinePhrase(std::string_view name, std::string_view expectation) {
  struct ShortForm {
    std::string_view Phrase;
    std::string_view Short;
  };
  static constexpr ShortForm kShortForms[] = {
      {"provider drop rate", "provider drop"},
      {"roce tx queue depth", "RoCE queue"},
      {"inference latency p99", "inference p99"},
      {"reflex evaluation lag", "reflex lag"},
      {"accelerator roi score", "ROI"},
      {"embedding latency p99", "embedding p99"},
      {"nccl allreduce latency", "collective latency"},
      {"watcher evaluation lag", "watcher lag"},
      {"checkpoint recovery time", "restore"},
      {"unresolved drift duration", "unresolved drift"},
      {"accelerator cost per successful request", "cost/request"},
  };
  // A short form applies only when the whole phrase matches an entry. With the phrase "provider
  // drop rate" and the expectation "< 1%", the result is "provider drop < 1%".
  std::string phrase = semanticPhraseToken(name);
  for (const ShortForm& form : kShortForms) {
    if (phrase == form.Phrase) {
      phrase = std::string(form.Short);
      break;
    }
  }
  // The space is added without looking at the expectation, so an empty one would leave it at the
  // end. The baseline builder skips such observations before calling this.
  phrase.push_back(' ');
  phrase.append(base::trimSpace(expectation));
  return phrase;
}

std::vector<std::string> semanticHealthyBaselineLines(const Stage* signals, const Stage* healthyEnvelope) {
  std::vector<std::string> lines;
  if (healthyEnvelope == nullptr) return lines;
  const semanticDomainIndex domains = semanticObservationDomainIndex(signals);
  const auto& families = semanticBaselineFamilies();
  const size_t envelope = families.size() - 1;
  std::vector<std::vector<std::string>> items(families.size());
  for (const Reference& reference : healthyEnvelope->References) {
    const ObservationFacet* observation = observationOf(reference);
    if (observation == nullptr) continue;
    const std::string name(base::trimSpace(observation->Name));
    const std::string_view expectation = base::trimSpace(observation->Expectation);
    // A baseline needs both a name and an expectation to be listed.
    if (name.empty() || expectation.empty()) continue;
    std::string word = base::lowerTrim(observation->Domain);
    // The baseline's own domain comes first, and the signal of the same name is asked only when it
    // is empty. Relationships are not followed here, unlike for drift.
    if (word.empty()) {
      if (const auto found = domains.find(name); found != domains.end()) word = found->second;
    }
    // An unknown word returns `envelope`, which is a valid index, so no separate case is needed.
    // Repeated names are all kept.
    items[familyForWord(families, envelope, word)].push_back(safeText(semanticBaselinePhrase(name, expectation)));
  }
  for (size_t i = 0; i < envelope; ++i) {
    if (items[i].empty()) continue;
    appendFamilyLines(lines, families[i].Title, items[i], 2);
    lines.emplace_back();
  }
  // The fallback family closes the block and adds no separator. When it is empty, the blank line
  // left by the loop is dropped below.
  if (!items[envelope].empty()) appendFamilyLines(lines, families[envelope].Title, items[envelope], 2);
  dropTrailingEmptyLines(lines);
  return lines;
}

std::vector<std::string> semanticExecutionSignalLines(const Stage* signals) {
  std::vector<std::string> lines;
  if (signals == nullptr) return lines;
  const auto& families = semanticSignalFamilies();
  std::vector<std::vector<std::string>> items(families.size());
  for (const Reference& reference : signals->References) {
    const ObservationFacet* observation = observationOf(reference);
    if (observation == nullptr) continue;
    const std::string_view name = base::trimSpace(observation->Name);
    if (name.empty()) continue;
    size_t family = kSignalProfileFamily;
    // The suffix is tested before the domain, so "gpu_profile_available" is listed with the
    // profiles even when its domain is "gpu".
    if (!base::endsWith(name, "_profile_available")) {
      family = familyForWord(families, kSignalOtherFamily, base::lowerTrim(observation->Domain));
    }
    items[family].push_back(safeText(name));
  }
  // The introduction is added for any stage that is not null, even if no signal is listed after
  // it.
  lines.emplace_back("These authored signals expose the execution condition used by the");
  lines.emplace_back("Vorn's baseline, drift, readiness, continuity, and adaptation semantics.");
  lines.emplace_back();
  for (size_t i = 0; i < families.size(); ++i) {
    if (items[i].empty()) continue;
    // Families follow each other without a blank line here, unlike in the drift and baseline
    // blocks.
    appendFamilyLines(lines, families[i].Title, items[i], 3);
  }
  return lines;
}

std::vector<std::string> semanticMeasuredValueLines(const Stage* metrics) {
  if (metrics == nullptr) return {};
  // The metrics only decide whether the fixed text below appears. One observation is enough, and
  // its name and value are not used.
  const bool observed = std::any_of(metrics->References.begin(), metrics->References.end(),
                                    [](const Reference& reference) { return observationOf(reference) != nullptr; });
  if (!observed) return {};
  return {
      "Runtime, SDK, provider, watcher, and evaluator surfaces supply the",
      "measured execution facts carried by this Vorn.",
      "",
      "The SDK is an authored evidence surface alongside runtime and",
      "execution-derived observation; measurements do not exist merely",
      "for reporting.",
      "",
      "Measured evidence becomes execution signals; those signals are evaluated",
      "against authored healthy baselines. Departures from that envelope become",
      "recognizable as named drift.",
      "",
      "Evidence → signals → healthy baselines → named drift → reflex evaluation.",
      "",
      "Reflex evaluation may then authorize bounded adaptation while preserving",
      "the Vorn's objectives and continuity contract.",
  };
}

std::vector<std::string> semanticTerminalColumns(const std::vector<std::string>& items, int columns) {
  std::vector<std::string> rows;
  if (items.empty()) return rows;
  // Zero or negative column counts become one, because a step of zero would keep the loop below
  // from advancing.
  const size_t perRow = static_cast<size_t>(std::max(columns, 1));
  size_t widest = 0;
  for (const std::string& item : items) widest = std::max(widest, base::trimSpace(item).size());
  // All rows share one column width. For "gpu", "latency" and "roce" in two columns the widest
  // item is 7, so the width is 11: the first row holds "gpu" padded to 11 and then "latency", the
  // second just "roce".
  const size_t width = widest + 4;
  for (size_t start = 0; start < items.size(); start += perRow) {
    const size_t end = std::min(start + perRow, items.size());
    std::string row;
    for (size_t i = start; i < end; ++i) {
      const std::string_view item = base::trimSpace(items[i]);
      // A blank item uses up its place in the row but adds no text, so the items after it move
      // left.
      if (item.empty()) continue;
      // The last item is not padded. If it is blank, the padding of the item before it remains,
      // and the loop below strips it.
      const bool lastOfRow = i + 1 == end;
      row.append(lastOfRow ? std::string(item) : base::padRight(item, width));
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // A row made up of blank items is left out.
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

bool renderSemanticExecutionAwarenessStage(std::string& out, const Stage* drift, const Stage* healthyEnvelope,
                                           const Stage* signals, const Stage* metrics) {
  // Null means that a stage is absent. With all four absent, `out` stays untouched and the result
  // is false; a single stage is enough for the prologue, even if its block turns out empty.
  if (drift == nullptr && healthyEnvelope == nullptr && signals == nullptr && metrics == nullptr) return false;
  out.append(kSemanticAwarenessPrologue);
  // `signals` may be null here, in which case linked domains are not found and the drift's own
  // domain decides.
  if (drift != nullptr) writeSemanticAwarenessBlock(out, "NAMED DRIFT", semanticNamedDriftLines(signals, drift));
  if (healthyEnvelope != nullptr) {
    writeSemanticAwarenessBlock(out, "HEALTHY BASELINES", semanticHealthyBaselineLines(signals, healthyEnvelope));
  }
  if (signals != nullptr) {
    writeSemanticAwarenessBlock(out, "SIGNALS USED BY EXECUTION", semanticExecutionSignalLines(signals));
  }
  if (metrics != nullptr) {
    writeSemanticAwarenessBlock(out, "MEASURED VALUES · EVIDENCE", semanticMeasuredValueLines(metrics));
  }
  return true;
}

}  // namespace vorn::presentation
