/*
 * Writes the sections of the lifecycle text by appending to a string owned by the caller, so
 * sections appear in the order the caller invokes them. For the transition sections,
 * lifecycleTransitions first turns a stage's references into cleaned, deduplicated views; the
 * section then selects or groups them by the states at their two ends, and
 * renderLifecycleTransitionSet prints them. The workload section reads its stage directly and
 * draws a tree. A section with nothing to show returns before its heading is written. Nothing is
 * kept between calls, and names taken from the model pass through appendSafeText while fixed
 * wording is appended directly.
 */
#include "presentation/lifecycle/lifecycle_sections.h"

#include <string>
#include <unordered_set>

#include "base/text.h"
#include "presentation/model/facts.h"
#include "presentation/model/reference.h"
#include "presentation/model/text_safety.h"

namespace vorn::presentation {
namespace {

// The common shape of the five plain transition sections: nothing unless a view remains.
void renderLifecycleTransitionSection(std::string& out, std::string_view heading, std::string_view paragraph,
                                      const std::vector<lifecycleTransitionView>& views, bool showBounds) {
  // This test must stay ahead of the heading, or an empty stage would leave a heading and
  // paragraph with nothing below them.
  if (views.empty()) return;
  lifecycleSection(out, heading);
  lifecycleParagraph(out, paragraph);
  renderLifecycleTransitionSet(out, views, showBounds, "  ");
}

}  // namespace

// Views keep the order of the stage's references. A null stage gives an empty list, which is how
// callers skip an absent stage without testing for it. The list is returned by value, so callers
// are free to move views out of it.
std::vector<lifecycleTransitionView> lifecycleTransitions(const LifecycleLabels* labels, const Stage* stage) {
  std::vector<lifecycleTransitionView> views;
  if (stage == nullptr) return views;
  std::unordered_set<std::string> kept;
  for (const Reference& reference : stage->References) {
    if (reference.Kind() != kReferenceKindTransition) continue;
    // Both levels are optional and are dereferenced below. A transition reference without its
    // facet is skipped silently, and because this comes before the identifier is recorded, it
    // cannot block a later complete reference with the same identifier.
    if (!reference.Proposition().has_value() || !reference.Proposition()->Transition().has_value()) continue;
    // Identifiers are compared after trimming and the first one wins: given "t1" and then " t1 ",
    // the second reference is dropped even if its other fields differ.
    const std::string id(base::trimSpace(reference.CanonicalID()));
    // A blank identifier names nothing in particular, so such transitions are never merged.
    if (!id.empty() && !kept.insert(id).second) continue;

    const TransitionFacet& transition = *reference.Proposition()->Transition();
    lifecycleTransitionView view;
    view.ID = id;
    view.Kind = std::string(base::trimSpace(transition.Kind));
    view.Label = std::string(base::trimSpace(reference.Label()));
    // If the kind is blank too, the label stays empty and the printed view has no label row.
    if (view.Label.empty()) view.Label = view.Kind;
    // The ends are stored as display text, not as canonical identifiers. The section functions
    // later derive states from this text, so a change in how identities are displayed can also
    // change which section or group a transition falls into.
    view.From = lifecycleDisplayIdentity(transition.FromCanonicalID, labels);
    view.To = lifecycleDisplayIdentity(transition.ToCanonicalID, labels);
    // The set is new for each transition, so one trigger can be listed under several transitions.
    // It is given display text, and the resulting list length decides whether the summary shows
    // names or a count.
    std::unordered_set<std::string> seen;
    for (const std::string& trigger : transition.TriggerCanonicalIDs) {
      appendLifecycleUnique(view.Triggers, seen, lifecycleDisplayIdentity(trigger, labels));
    }
    view.Bounds = transition.Bounds;
    views.push_back(std::move(view));
  }
  return views;
}

// Each view starts with a newline, which makes a blank line because the text before it already
// ends in one. With a two-space indent, a view labelled "Start" from "absent" to "current" with
// trigger "go" prints "Start" at column 2, then "absent → current" and "entered by go" at column
// 4.
void renderLifecycleTransitionSet(std::string& out, const std::vector<lifecycleTransitionView>& views,
                                  bool showBounds, std::string_view indent) {
  for (const lifecycleTransitionView& view : views) {
    out.push_back('\n');
    // Views from lifecycleTransitions already have the kind in place of a blank label; repeating
    // the choice here gives views filled in another way the same result.
    std::string_view label = base::trimSpace(view.Label);
    if (label.empty()) label = base::trimSpace(view.Kind);
    if (!label.empty()) {
      out.append(indent);
      appendSafeText(out, label);
      out.push_back('\n');
    }
    out.append(indent);
    out.append("  ");
    appendSafeText(out, view.From);
    out.append(" → ");
    appendSafeText(out, view.To);
    out.push_back('\n');
    if (!view.Triggers.empty()) {
      out.append(indent);
      out.append("  entered by ");
      appendSafeText(out, lifecycleTriggerSummary(view.Triggers));
      out.push_back('\n');
    }
    if (showBounds && !view.Bounds.empty()) {
      const std::string summary = lifecycleBoundSummary(view.Bounds);
      if (!summary.empty()) {
        out.append(indent);
        out.append("  ");
        // The summary can skip the escaping used for names because it consists only of fixed
        // phrases and a number, never of bound text.
        out.append(summary);
        out.push_back('\n');
      }
    }
  }
}

// Up to three triggers are named, as in "a · b · c"; from four on only the number is given, as in
// "4 authored Reflexes", which keeps the row short.
std::string lifecycleTriggerSummary(const std::vector<std::string>& triggers) {
  if (triggers.size() >= 4) return std::to_string(triggers.size()) + " authored Reflexes";
  return base::join(triggers, " · ");
}

// Describes the whole list in one phrase. A recognised family takes precedence over the count, so
// one operational bound among five others still reads as operational controls; with no recognised
// bound, two bounds give "bounded by 2 authored transition bounds".
std::string lifecycleBoundSummary(const std::vector<BoundSemantics>& bounds) {
  if (bounds.empty()) return {};
  bool operations = false;
  bool safety = false;
  for (const BoundSemantics& bound : bounds) {
    // The name, target and rendered lines of a bound are joined into one lower-case string, so a
    // match in any of them counts whatever its case. The strings searched for below must therefore
    // be lower case. The spaces stop the end of one field and the start of the next from forming a
    // false match.
    std::string search = base::toLower(base::trimSpace(bound.Bound + " " + bound.SemanticTarget));
    for (const std::string& line : semanticBoundLines(bound)) {
      search.push_back(' ');
      search.append(base::toLower(line));
    }
    operations = operations || base::contains(search, "operations.control");
    safety = safety || base::contains(search, "reflex.safety");
  }
  // The combined case has to be tested first; either single test would otherwise return and hide
  // the other family.
  if (operations && safety) return "bounded by authored operational controls and Reflex Safety";
  if (operations) return "bounded by authored operational controls";
  if (safety) return "bounded by authored Reflex Safety";
  // The plural stays for a single bound: the phrase names the kind of bound, not a count noun.
  return "bounded by " + std::to_string(bounds.size()) + " authored transition bounds";
}

// Takes each view of the stage whatever its states, and leaves the bounds row out.
void renderLifecycleCreation(std::string& out, const LifecycleLabels* labels, const Stage* stage) {
  renderLifecycleTransitionSection(
      out, "CREATION + IGNITION",
      "When execution does not yet exist, ignition establishes the first authorized current execution. Creation "
      "enters Vorn life; it does not create a separate lifecycle authority.",
      lifecycleTransitions(labels, stage), false);
}

// Passes true for the bounds row because its paragraph speaks of staying inside authored bounds,
// and that row shows which kind applies to each transition.
void renderLifecycleScopedContinuation(std::string& out, const LifecycleLabels* labels, const Stage* stage) {
  renderLifecycleTransitionSection(
      out, "CONTINUATION IN PLACE",
      "Scoped correction changes the current execution boundary without generation movement. The affected "
      "execution remains current while that correction stays inside the Vorn's authored operational and Reflex "
      "Safety bounds.",
      lifecycleTransitions(labels, stage), true);
}

void renderLifecycleCandidatePreparation(std::string& out, const LifecycleLabels* labels, const Stage* stage) {
  std::vector<lifecycleTransitionView> selected;
  for (lifecycleTransitionView& view : lifecycleTransitions(labels, stage)) {
    // Selection looks only at the destination, so a transition from any state into candidate is
    // kept. The state is read before the view is moved, as the move may empty its text.
    if (lifecycleState(view.To) == "candidate") selected.push_back(std::move(view));
  }
  renderLifecycleTransitionSection(
      out, "CANDIDATE PREPARATION",
      "When continuation requires movement, current execution is not discarded. Authorized movement prepares "
      "candidate execution while the existing service continues to carry the Vorn's authored contract.",
      selected, true);
}

// The stage is not filtered by state here, so choosing which transitions count as readiness is up
// to whoever fills the stage.
void renderLifecycleReadinessContinuity(std::string& out, const LifecycleLabels* labels, const Stage* stage) {
  renderLifecycleTransitionSection(
      out, "READINESS + CONTINUITY",
      "Candidate workload execution must converge and prove readiness before continuity-sensitive cutover. "
      "Readiness gates replacement; a started candidate is not yet accepted continuing execution.",
      lifecycleTransitions(labels, stage), false);
}

void renderLifecycleCutoverAcceptance(std::string& out, const LifecycleLabels* labels, const Stage* stage) {
  renderLifecycleTransitionSection(
      out, "CUTOVER + ACCEPTANCE",
      "Cutover becomes continuing execution only through acceptance. Superseded execution is not eligible to "
      "disappear merely because a candidate became ready or traffic began to move.",
      lifecycleTransitions(labels, stage), false);
}

// Sorts the views into five groups by their two end states and prints each group under its own
// label. A view is moved into the first group that fits, so it is printed once at most.
void renderLifecycleFailureUncertainty(std::string& text, const LifecycleLabels* labels, const Stage* stage) {
  std::vector<lifecycleTransitionView> views = lifecycleTransitions(labels, stage);
  if (views.empty()) return;
  lifecycleSection(text, "FAILURE + UNCERTAINTY");
  lifecycleParagraph(text,
                     "Failure does not create a Recovery Reflex class. Canonical lifecycle consequences preserve the "
                     "safest known execution through rollback, conservative hold, or corrective re-entry.");

  std::vector<lifecycleTransitionView> beforeCutover, afterCutover, hold, scoped, other;
  for (lifecycleTransitionView& view : views) {
    // Both states are worked out before the branches because the view they come from is moved away
    // inside them.
    const std::string from = lifecycleState(view.From);
    const std::string to = lifecycleState(view.To);
    // Paths out of decay belong to the supersession section, which shows them itself.
    if (from == "decay") continue;
    if (from == "candidate" && to == "current") {
      beforeCutover.push_back(std::move(view));
    } else if (from == "cutover" && to == "current") {
      afterCutover.push_back(std::move(view));
    } else if (from == "degraded hold" || to == "degraded hold") {
      // One matching end is enough, so going into a hold (current to degraded hold) and coming out
      // of it (degraded hold to current) are shown together. A path from decay into a hold never
      // gets here because of the earlier skip.
      hold.push_back(std::move(view));
    } else if (from == "current" && to == "current") {
      scoped.push_back(std::move(view));
    } else {
      // Keeps combinations that no branch names, such as candidate to cutover, so they are still
      // printed.
      other.push_back(std::move(view));
    }
  }
  // The order of these calls fixes the order of the groups in the text, whatever the order in the
  // stage. Within a group the stage order remains.
  renderLifecycleFailureGroup(text, "Before cutover", beforeCutover);
  renderLifecycleFailureGroup(text, "After cutover", afterCutover);
  renderLifecycleFailureGroup(text, "Conservative hold + corrective re-entry", hold);
  renderLifecycleFailureGroup(text, "Scoped correction failure", scoped);
  renderLifecycleFailureGroup(text, "Other authoritative recovery paths", other);
}

// An empty group prints nothing, not even its label. The label sits at column 2 and the
// transitions use a four-space indent, so they read as nested below it.
void renderLifecycleFailureGroup(std::string& out, std::string_view label,
                                 const std::vector<lifecycleTransitionView>& views) {
  if (views.empty()) return;
  out.append("\n  ");
  out.append(label);
  out.push_back('\n');
  renderLifecycleTransitionSet(out, views, false, "    ");
}

void renderLifecycleDecayRetirement(std::string& out, const LifecycleLabels* labels, const Stage* decay,
                                    const Stage* recovery) {
  const std::vector<lifecycleTransitionView> views = lifecycleTransitions(labels, decay);
  // The decay stage alone decides whether the section exists; the recovery stage is read only
  // afterwards and can only add to it.
  if (views.empty()) return;
  lifecycleSection(out, "SUPERSESSION + DECAY");
  lifecycleParagraph(out,
                     "Superseded execution enters decay only after continuing execution is established. Proven "
                     "retirement may remove old execution; uncertainty preserves state instead of pretending "
                     "destruction succeeded.");
  renderLifecycleTransitionSet(out, views, false, "  ");

  std::vector<lifecycleTransitionView> uncertain;
  for (lifecycleTransitionView& view : lifecycleTransitions(labels, recovery)) {
    // This is the counterpart of the skip in renderLifecycleFailureUncertainty. When both
    // functions receive the same recovery stage, the two tests must stay the same, or a transition
    // out of decay could be printed twice or not at all.
    if (lifecycleState(view.From) == "decay") uncertain.push_back(std::move(view));
  }
  if (uncertain.empty()) return;
  out.append("\n  If retirement cannot be proved safe\n");
  renderLifecycleTransitionSet(out, uncertain, false, "    ");
}

// The continued stage acts only as a switch: it must hold at least one reference, but its content
// is not printed. The transitions shown come from the movement stage, and a null movement stage
// leaves just the heading and paragraph.
void renderLifecycleContinuedLife(std::string& out, const LifecycleLabels* labels, const Stage* continued,
                                  const Stage* movement) {
  if (continued == nullptr || continued->References.empty()) return;
  lifecycleSection(out, "CONTINUED LIFE");
  lifecycleParagraph(out,
                     "Successful acceptance or authoritative corrective re-entry returns execution to continued Vorn "
                     "life. Realization may change underneath it; the authored execution contract remains the "
                     "continuity anchor.");
  for (lifecycleTransitionView& view : lifecycleTransitions(labels, movement)) {
    if (lifecycleState(view.From) == "accepted" && lifecycleState(view.To) == "current") {
      // Printing one view at a time gives the same text as printing them as a list, since each
      // view brings its own leading blank line.
      renderLifecycleTransitionSet(out, {std::move(view)}, false, "  ");
    }
  }
}

// Goes through the stage once to collect workload names and to note which kinds of change occur,
// then draws the tree. Collecting first is necessary because the heading and the branch characters
// depend on what was found in the whole stage.
void renderLifecycleWorkloadLife(std::string& out, const Stage* stage) {
  if (stage == nullptr) return;
  std::vector<std::string> workloads;
  std::unordered_set<std::string> seen;
  bool scoped = false;
  bool movement = false;
  for (const Reference& reference : stage->References) {
    if (reference.Kind() == kReferenceKindNode && reference.Structure().has_value() &&
        reference.Structure()->Kind == projection::kNodeKindWorkload) {
      appendLifecycleUnique(workloads, seen, reference.Label());
    } else if (reference.Kind() == kReferenceKindTransition && reference.Proposition().has_value() &&
               reference.Proposition()->Transition().has_value()) {
      const std::string_view kind = base::trimSpace(reference.Proposition()->Transition()->Kind);
      // Kinds are trimmed but compared exactly, including case. Preparation and movement set the
      // same flag, so either one is enough to draw the full movement ladder.
      if (kind == projection::kTransitionKindScoped) scoped = true;
      if (kind == projection::kTransitionKindPrepare || kind == projection::kTransitionKindMovement) movement = true;
    }
  }
  if (workloads.empty() && !scoped && !movement) return;

  lifecycleSection(out, "WORKLOAD LIFE WITHIN THE VORN");
  lifecycleParagraph(out,
                     "Workload execution remains nested inside Vorn life. These execution surfaces participate in the "
                     "same correction, movement, readiness, continuity, acceptance, recovery, and decay story rather "
                     "than forming an independent workload lifecycle.");
  out.push_back('\n');
  appendLifecycleIndented(out, 2, "CURRENT VORN EXECUTION");
  if (!workloads.empty()) {
    appendLifecycleIndented(out, 10, "│");
    appendLifecycleIndented(out, 10, "│   workload execution carried inside Vorn life");
    for (size_t i = 0; i < workloads.size(); ++i) {
      out.append(10, ' ');
      // The last workload gets the closing corner and the others a tee: two workloads print as "├─
      // a" and "└─ b".
      out.append(i + 1 == workloads.size() ? "└─ " : "├─ ");
      appendSafeText(out, workloads[i]);
      out.push_back('\n');
    }
  }
  // The branch shape depends on whether movement follows. With movement, a tee and a continued
  // vertical bar keep the trunk open; without it, a corner closes the trunk. The inner corner
  // stays at column 17 both ways: in the first form the bar at column 10 and six spaces lead up to
  // it, in the second the indent does.
  if (scoped && movement) {
    appendLifecycleIndented(out, 10, "│");
    appendLifecycleIndented(out, 10, "├── scoped correction");
    appendLifecycleIndented(out, 10, "│      └─ affected workload remains inside current execution");
  } else if (scoped) {
    appendLifecycleIndented(out, 10, "│");
    appendLifecycleIndented(out, 10, "└── scoped correction");
    appendLifecycleIndented(out, 17, "└─ affected workload remains inside current execution");
  }
  if (movement) {
    appendLifecycleIndented(out, 10, "│");
    appendLifecycleIndented(out, 10, "└── movement required");
    // Rows are printed from top to bottom as listed. The indents roughly centre the words on the
    // arrows at column 20: "readiness" has nine letters and starts at 16, so its middle letter
    // falls on 20. Changing a word means adjusting its indent as well.
    static constexpr struct {
      size_t indent;
      std::string_view out;
    } kLadder[] = {
        {20, "│"}, {20, "▼"}, {13, "CANDIDATE EXECUTION"}, {20, "│"}, {13, "workload preparation"},
        {20, "│"}, {16, "readiness"}, {20, "│"}, {15, "continuity"}, {20, "│"}, {17, "cutover"},
        {20, "│"}, {15, "acceptance"}, {20, "│"}, {20, "▼"}, {12, "CONTINUED VORN LIFE"},
        {20, "│"}, {13, "superseded execution"}, {20, "│"}, {18, "decay"},
    };
    // Here line.out is the text of the row, while the first argument is the string being written
    // to.
    for (const auto& line : kLadder) appendLifecycleIndented(out, line.indent, line.out);
  }
}

}  // namespace vorn::presentation
