/*
 * Folds the paths of one focused composition into a single block of indented text per perspective,
 * appended to the caller's string. For evidence, resources and policy, a table of titles and
 * member pointers drives the output: each named list is merged across the paths and written as one
 * section. Drift goes path by path instead, because a departure is shown with the reflexes of the
 * path it came from. Economics merges no path lists; it seeds a bounded walk with the entrances
 * and sorts the nodes reached by kind. The first copy of a duplicate wins, so path order decides
 * both the output order and which copy is shown.
 */
#include "presentation/focused/focused_blocks.h"

#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "base/text.h"
#include "presentation/focused/focused_economic_walk.h"
#include "presentation/focused/focused_paths.h"
#include "presentation/focused/focused_sections.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

using FocusedPathList = std::vector<Reference> FocusedExecutionPath::*;

// One path list over all paths, path by path and in list order, one reference per kind and
// canonical identifier; the first occurrence keeps its place.
std::vector<Reference> focusedPathUnion(const std::vector<FocusedExecutionPath>& paths, FocusedPathList list) {
  // The key set lives outside the loop over paths, so a reference seen in the first path also
  // blocks its repeat in a later one. Path lists {a, b} and {b, c} give a, b, c.
  std::vector<Reference> result;
  std::unordered_set<std::string> keys;
  for (const FocusedExecutionPath& path : paths) {
    for (const Reference& reference : path.*list) appendUniqueFocusedReference(result, keys, reference);
  }
  return result;
}

// One section of a lens block: its title and the path list whose union over every path it shows.
struct FocusedUnionSection {
  // A view, not a copy: the callers pass string literals, which outlive the call.
  std::string_view Title;
  // Names a field of the path type and holds no data, so one table entry can be applied to each
  // path in turn through the member-pointer operator.
  FocusedPathList List;
};

// The sections in the order given, each the union of its list over every path.
void renderFocusedUnionSections(std::string& out, const std::vector<FocusedExecutionPath>& paths,
                                std::initializer_list<FocusedUnionSection> sections) {
  // A list that is empty on every path yields an empty union, for which the section writer puts
  // out nothing, not even the title. A union whose references lack display text still gets its
  // title.
  for (const FocusedUnionSection& section : sections) {
    renderFocusedReferenceSection(out, section.Title, focusedPathUnion(paths, section.List));
  }
}

// The close of every lens block: the downward connector, the block's boundary line, the
// downward connector again and the line that ends the focused text.
void appendFocusedBlockClose(std::string& out, std::string_view boundary) {
  // The four-space indent matches that of the section titles, so the boundary reads as one more
  // step in the downward chain. Each block calls this last, since the final line ends the whole
  // focused text.
  out.append(kFocusedDownwardConnector);
  out.append("    ");
  out.append(boundary);
  out.push_back('\n');
  out.append(kFocusedDownwardConnector);
  out.append("    continued Vorn execution\n");
}

// The key under which the drift block shows a departure once: its trimmed identifier, or its
// display text when the identifier is blank.
std::string focusedDriftKey(const Reference& reference) {
  // Trimming makes " drift:hot " and "drift:hot" the same key. The result is empty only when both
  // the identifier and the display text are, and the drift block skips such a reference.
  const std::string_view id = base::trimSpace(reference.CanonicalID());
  if (!id.empty()) return std::string(id);
  return focusedReferenceText(reference);
}

// The trimmed node kind of a reference; empty without a structure.
std::string_view focusedNodeKind(const Reference& reference) {
  // The result is a view of text held by the reference, so it must not be kept longer than the
  // reference itself.
  if (!reference.Structure()) return {};
  return base::trimSpace(reference.Structure()->Kind);
}

}  // namespace

// The departures appear here only as a merged list of what the evidence can establish; their
// reflex coverage belongs to the drift block.
void renderFocusedEvidenceComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths) {
  out.append(
      "\n"
      "  EXECUTION EVIDENCE\n"
      "    Canonical observations used by the Vorn to evaluate whether authored\n"
      "    execution remains inside its healthy operating envelope.\n");
  // The table order is the output order: what was observed, what was expected, then how the two
  // can part.
  renderFocusedUnionSections(out, paths,
                             {{"observed execution truth", &FocusedExecutionPath::Evidence},
                              {"applicable healthy expectation", &FocusedExecutionPath::HealthyExpectations},
                              {"named departures this evidence can establish", &FocusedExecutionPath::Drift}});
  appendFocusedBlockClose(out, "evidence remains bounded by authored healthy execution and Reflex Safety");
}

void renderFocusedDriftComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths) {
  out.append(
      "\n"
      "  NAMED EXECUTION DEPARTURES\n"
      "    Each departure below is canonical execution meaning. Authored Reflex\n"
      "    coverage is shown only where the selected relationships establish it.\n");
  // A drift that several paths reach is shown once, under the first of them.
  std::unordered_set<std::string> shown;
  for (const FocusedExecutionPath& path : paths) {
    for (const Reference& drift : path.Drift) {
      std::string key = focusedDriftKey(drift);
      // The empty test comes first, so a reference with neither identifier nor text never enters
      // the set. The insert then tests and records in one step: its second result is false for a
      // key already present.
      if (key.empty() || !shown.insert(std::move(key)).second) continue;
      // The blank line belongs to the departure that follows it, so a block without departures
      // runs straight from its heading to the close.
      out.push_back('\n');
      out.append("    ");
      // The display text comes from the authored contract, so it goes through the escaping writer;
      // a newline inside it is written as \x0a and cannot start a line of its own.
      appendSafeText(out, focusedReferenceText(drift));
      out.push_back('\n');
      renderFocusedReferenceMeaning(out, drift);
      // Coverage is recorded per path and not per drift, so two departures of the same path list
      // the same reflexes. The absence is spelled out here because an empty section would write
      // nothing.
      if (path.Reflexes.empty()) {
        out.append("        authored response coverage: none established by this focused path\n");
      } else {
        renderFocusedReferenceSection(out, "authored response coverage", path.Reflexes);
      }
    }
  }
  appendFocusedBlockClose(out, "continuity remains the Vorn-level preservation boundary");
}

void renderFocusedResourcesComposition(std::string& out, const std::vector<FocusedExecutionPath>& paths) {
  out.append(
      "\n"
      "  REALIZATION PARTICIPATION\n"
      "    Authored workloads inhabit authorized realization through canonical\n"
      "    claims, profile choice, sharing, binding, and execution-fabric relationships.\n");
  // Sections follow this table and not the order in which paths supply their lists: a dependency
  // on the first path still comes after a claim on the last.
  renderFocusedUnionSections(out, paths,
                             {{"workload claims", &FocusedExecutionPath::Claims},
                              {"preferred realization", &FocusedExecutionPath::Preferences},
                              {"accepted realization", &FocusedExecutionPath::Acceptance},
                              {"binding", &FocusedExecutionPath::Bindings},
                              {"realization participation", &FocusedExecutionPath::Participation},
                              {"sharing + reclaim bounds", &FocusedExecutionPath::Sharing},
                              {"execution bounds", &FocusedExecutionPath::Constraints},
                              {"protection", &FocusedExecutionPath::Protections},
                              {"execution isolation", &FocusedExecutionPath::Isolation},
                              {"execution fabric + locality", &FocusedExecutionPath::Dependencies}});
  appendFocusedBlockClose(out, "realization may change only inside the authored execution contract");
}

void renderFocusedPolicyComposition(std::string& out, const FocusedComposition& composition) {
  const std::vector<FocusedExecutionPath>& paths = composition.Paths;
  // Gathered before any text is written, because the envelope precedes the relationships and needs
  // the entrances of all paths at once.
  std::vector<Reference> entrances;
  std::unordered_set<std::string> entranceKeys;
  for (const FocusedExecutionPath& path : paths) {
    // A path can also start at a relationship; such an entrance is not a policy node and stays out
    // of the envelope, though the lists of its path still count below.
    if (path.Entrance.Kind() == kReferenceKindNode) {
      appendUniqueFocusedReference(entrances, entranceKeys, path.Entrance);
    }
  }
  out.append(
      "\n"
      "  AUTHORED EXECUTION BOUNDS\n"
      "    Policy preserves the authored boundaries within which Vorn execution\n"
      "    may be realized and changed. Resource, workload, network, reachability,\n"
      "    protection, and locality truth remain part of the same execution contract.\n");
  // Without a node entrance this adds nothing, and the relationships heading follows the bounds
  // heading directly.
  renderFocusedPolicyBounds(out, entrances);
  out.append(
      "\n"
      "  EXECUTION RELATIONSHIPS\n"
      "    Where canonical relationships exist, they explain how those authored\n"
      "    bounds participate in execution. Absence of an edge does not erase the\n"
      "    authored bound and does not permit presentation to manufacture one.\n");
  renderFocusedUnionSections(out, paths,
                             {{"binding", &FocusedExecutionPath::Bindings},
                              {"protection", &FocusedExecutionPath::Protections},
                              {"isolation", &FocusedExecutionPath::Isolation},
                              {"execution bounds", &FocusedExecutionPath::Constraints},
                              {"execution dependencies", &FocusedExecutionPath::Dependencies},
                              {"sharing", &FocusedExecutionPath::Sharing},
                              {"execution participation", &FocusedExecutionPath::Participation},
                              {"authorization", &FocusedExecutionPath::Authorization},
                              {"bounded change", &FocusedExecutionPath::Bounds},
                              {"preservation", &FocusedExecutionPath::Preservation}});
  appendFocusedBlockClose(out, "execution may change only inside the authored policy envelope");
}

void renderFocusedPolicyBounds(std::string& out, const std::vector<Reference>& entrances) {
  // Returning before the connector avoids a title with no entries when there are no entrances.
  if (entrances.empty()) return;
  out.append(kFocusedDownwardConnector);
  out.append("    authored policy envelope\n");
  std::unordered_set<std::string> written;
  for (const Reference& entrance : entrances) {
    std::string display = focusedReferenceText(entrance);
    // A second filter after the one by identifier: policy:a and policy:b can both read
    // "tenant_isolation=strict", and the envelope lists that bound once. The set holds the text
    // before escaping.
    if (display.empty() || written.count(display) != 0) continue;
    out.append("      ");
    appendSafeText(out, display);
    out.push_back('\n');
    // Recorded only after the text is written, since the move leaves the display string without
    // its content.
    written.insert(std::move(display));
  }
}

void renderFocusedEconomicsComposition(std::string& out, const FocusedComposition& composition) {
  // The relationships are plain pointers that own nothing. Together with the index they serve one
  // walk shared by all seeds.
  const std::vector<const Reference*> relationships = focusedCanonicalRelationships(composition);
  const FocusedReferenceIndex index = focusedCompositionReferenceIndex(composition);
  std::vector<std::string> seeds;
  std::unordered_set<std::string> seeded;
  for (const FocusedExecutionPath& path : composition.Paths) {
    const std::string_view id = base::trimSpace(path.Entrance.CanonicalID());
    // A blank identifier gives no seed, as there is no node to start from. The id is only a view;
    // both the set and the list store their own string, and the list keeps path order.
    if (!id.empty() && seeded.emplace(id).second) seeds.emplace_back(id);
  }
  std::vector<Reference> evidence;
  std::vector<Reference> expectations;
  std::vector<Reference> departures;
  std::vector<Reference> responses;
  // One key set per list, so that filing a reference in one section has no effect on the others.
  std::unordered_set<std::string> evidenceKeys;
  std::unordered_set<std::string> expectationKeys;
  std::unordered_set<std::string> departureKeys;
  std::unordered_set<std::string> responseKeys;
  for (const Reference& reached : focusedBoundedEconomicReferences(seeds, relationships, index)) {
    const std::string_view kind = focusedNodeKind(reached);
    // The node kind alone picks the section. Nodes of other kinds, such as a workload, are dropped
    // even if the walk reaches them. Each kept node is rebuilt for the stage that matches its
    // kind, so the text comes from that stage's reading and not from a proposition it already
    // carried.
    if (kind == projection::kNodeKindObservable) {
      appendUniqueFocusedReference(evidence, evidenceKeys,
                                   focusedReferenceForStage(TraversalStageKind::ExecutionAwareness, reached));
    } else if (kind == projection::kNodeKindBaseline) {
      appendUniqueFocusedReference(expectations, expectationKeys,
                                   focusedReferenceForStage(TraversalStageKind::HealthyEnvelope, reached));
    } else if (kind == projection::kNodeKindDrift) {
      // Departures are the one kind whose rebuilding also needs the drift domains of the
      // composition.
      appendUniqueFocusedReference(departures, departureKeys,
                                   focusedReferenceForStage(TraversalStageKind::Drift, reached,
                                                            composition.DriftDomains));
    } else if (kind == projection::kNodeKindReflex) {
      appendUniqueFocusedReference(responses, responseKeys,
                                   focusedReferenceForStage(TraversalStageKind::ReflexBehavior, reached));
    }
  }
  out.append(
      "\n"
      "  ECONOMIC EXECUTION PRESERVATION\n"
      "    Economic execution is evaluated from canonical evidence and may adapt\n"
      "    only through authored behavior while quality and continuity remain authoritative.\n");
  // Fixed order from evidence to response, whatever order the walk found the nodes in; a kind that
  // was not reached leaves no title.
  renderFocusedReferenceSection(out, "economic execution evidence", evidence);
  renderFocusedReferenceSection(out, "economic healthy expectation", expectations);
  renderFocusedReferenceSection(out, "economic execution departure", departures);
  renderFocusedReferenceSection(out, "authored economic response", responses);
  appendFocusedBlockClose(out, "quality + continuity remain the acceptance authority");
}

}  // namespace vorn::presentation
