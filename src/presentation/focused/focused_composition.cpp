/*
 * Turns a traversal model into the composition that a focused text is written from: a fixed text
 * record chosen by traversal kind, pointers to the model's stages and, for some lenses, execution
 * paths. The record table, the range test and the index arithmetic all rest on the focused kinds
 * being contiguous in the enum, and compile-time checks tie the table to that order. One pass over
 * the stages takes the first as the entrance and lets the later ones fill the context slots. Paths
 * are built last, from the otherwise finished composition. The result borrows from the model, and
 * failures come back as error results.
 */
#include "presentation/focused/focused_composition.h"

#include <iterator>

#include "base/format.h"
#include "presentation/focused/focused_paths.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

// The slot a later stage of this kind fills; null for every kind that is no context.
const Stage** focusedContextSlot(FocusedExecutionContext& context, TraversalStageKind kind) {
  // Returning the slot's address instead of its content lets the caller assign any context stage
  // with one statement. Kinds such as Drift or Objectives fall to the default and remain reachable
  // only through the stage list. A new context field needs a case here, or it stays null.
  switch (kind) {
    case TraversalStageKind::HealthyEnvelope:
      return &context.HealthyEnvelope;
    case TraversalStageKind::ReflexSafety:
      return &context.ReflexSafety;
    case TraversalStageKind::ReadinessContinuity:
      return &context.ReadinessContinuity;
    case TraversalStageKind::Acceptance:
      return &context.Acceptance;
    case TraversalStageKind::RecoveryHold:
      return &context.RecoveryHold;
    case TraversalStageKind::ContinuedLife:
      return &context.ContinuedLife;
    default:
      return nullptr;
  }
}

using projection::TraversalKind;

// A focused lens's place in the table: the focused kinds follow each other from Objective on.
constexpr size_t focusedIndex(TraversalKind kind) {
  // The table positions start at zero: Objective gives 0, Workload 1, Evidence 2. The subtraction
  // is unsigned, so a kind ordered before Objective would wrap round to a huge index; the range
  // has to be tested before the result is used on the table.
  return static_cast<size_t>(kind) - static_cast<size_t>(TraversalKind::Objective);
}

// One record per focused lens, in the order of TraversalKind.
constexpr FocusedPerspectiveSpec kFocusedPerspectives[] = {
    {TraversalKind::Objective, "OBJECTIVE", "OBJECTIVE AT A GLANCE",
     "Enter Vorn life through the outcomes execution must preserve.",
     "Objectives are authored execution outcomes, not placement instructions, scheduler preferences, or "
     "configuration.",
     "  AUTHORED OUTCOME\n"
     "          │\n"
     "          ▼\n"
     "  EXECUTION MUST PRESERVE IT\n"
     "          │\n"
     "          ▼\n"
     "  EVIDENCE + RESPONSE + CONTINUITY\n"},
    {TraversalKind::Workload, "WORKLOAD", "WORKLOAD AT A GLANCE",
     "Enter Vorn life through workload execution surfaces preserved by the Vorn.",
     "Workloads are execution surfaces inside Vorn life, not deployments, pods, jobs, or an independent "
     "workload lifecycle.",
     "  WORKLOAD EXECUTION SURFACE\n"
     "          │\n"
     "     realization + protection\n"
     "          │\n"
     "          ▼\n"
     "  EVIDENCE → DRIFT → BOUNDED RESPONSE\n"
     "          │\n"
     "  CONTINUITY → CONTINUED WORKLOAD LIFE\n"},
    {TraversalKind::Evidence, "EVIDENCE", "EVIDENCE AT A GLANCE",
     "Enter Vorn life through the execution truth used to determine whether authored outcomes remain "
     "preserved.",
     "Evidence is part of execution reasoning, not a monitoring dashboard, alert stream, or telemetry "
     "inventory.",
     "  EXECUTION TRUTH\n"
     "          │\n"
     "          ▼\n"
     "  HEALTHY EXPECTATION\n"
     "          │\n"
     "          ▼\n"
     "  MEANINGFUL DEPARTURE\n"
     "          │\n"
     "       REFLEX USE\n"},
    {TraversalKind::Drift, "DRIFT", "DRIFT AT A GLANCE",
     "Enter Vorn life through meaningful named departures from healthy execution.",
     "Drift is execution meaning derived from authoritative truth, not an alert, event list, or monitoring "
     "threshold catalogue.",
     "  NAMED EXECUTION DEPARTURE\n"
     "          │\n"
     "     evidence + expectation\n"
     "          │\n"
     "          ▼\n"
     "  AUTHORED REFLEX RESPONSE\n"
     "          │\n"
     "  CONTINUITY OF VORN LIFE\n"},
    {TraversalKind::Reflex, "REFLEX", "REFLEX AT A GLANCE",
     "Enter Vorn life through authored autonomous execution behavior.",
     "A Reflex is authored execution behavior, not a policy rule, reconciliation controller, scheduler action, "
     "or automation script.",
     "  AUTHORED REFLEX BEHAVIOR\n"
     "          │\n"
     "     trigger / condition\n"
     "          │\n"
     "    safety + permission\n"
     "          │\n"
     "          ▼\n"
     "  SCOPED · MOVEMENT · DECAY\n"
     "          │\n"
     "  CONTINUED VORN LIFE\n"},
    {TraversalKind::Continuity, "CONTINUITY", "CONTINUITY AT A GLANCE",
     "Enter Vorn life through what must remain preserved while realization changes.",
     "Continuity is preservation of authored execution through change, not replica count, failover "
     "configuration, or deployment availability.",
     "  EXECUTION MUST REMAIN THE SAME VORN\n"
     "          │\n"
     "   identity + lineage + workload\n"
     "          │\n"
     "          ▼\n"
     "  READINESS → CHANGE → ACCEPTANCE\n"
     "          │\n"
     "  CONTINUED VORN LIFE\n"},
    {TraversalKind::Recovery, "RECOVERY", "RECOVERY AT A GLANCE",
     "Enter Vorn life through canonical consequences of failed or uncertain execution change.",
     "Recovery is a lifecycle consequence of execution failure or uncertainty, not a fourth Reflex response "
     "class or a separate recovery controller.",
     "  FAILURE / UNCERTAINTY\n"
     "          │\n"
     "    rollback / hold /\n"
     "    corrective re-entry\n"
     "          │\n"
     "          ▼\n"
     "  LAST SAFE EXECUTION TRUTH\n"
     "          │\n"
     "  CONTINUED VORN LIFE\n"},
    {TraversalKind::Resources, "RESOURCES", "RESOURCES AT A GLANCE",
     "Enter Vorn life through the realization surfaces execution is authorized to inhabit and preserve.",
     "Resources are execution realization surfaces, not allocations, node inventory, placement output, or "
     "scheduler-owned capacity.",
     "  AUTHORED EXECUTION NEED\n"
     "          │\n"
     "  claims + profiles + fabric\n"
     "          │\n"
     "   binding + sharing + reclaim\n"
     "          │\n"
     "          ▼\n"
     "  AUTHORIZED CHANGING REALIZATION\n"},
    {TraversalKind::Policy, "POLICY", "POLICY AT A GLANCE",
     "Enter Vorn life through authored relationships that bound realizable execution and permitted change.",
     "Policy constrains execution relationships; it is not a policy engine, scheduler, admission controller, "
     "or second execution authority.",
     "  AUTHORED EXECUTION RELATIONSHIP\n"
     "          │\n"
     "  bind · protect · isolate · bound\n"
     "          │\n"
     "          ▼\n"
     "  AUTHORIZED EXECUTION CHANGE\n"
     "          │\n"
     "  SAME AUTHORED VORN\n"},
    {TraversalKind::Economics, "ECONOMICS", "ECONOMICS AT A GLANCE",
     "Enter Vorn life through economic execution outcomes, evidence, and objective-bounded adaptation.",
     "Economics participates in execution preservation; it is not FinOps reporting, a cost dashboard, or an "
     "independent placement authority.",
     "  ECONOMIC EXECUTION OUTCOME\n"
     "          │\n"
     "   objective-bounded execution\n"
     "          │\n"
     "          ▼\n"
     "  QUALITY + CONTINUITY REMAIN AUTHORITY\n"},
    {TraversalKind::Security, "SECURITY", "SECURITY AT A GLANCE",
     "Enter Vorn life through identity, trust, reachability, and protection relationships that must survive "
     "execution change.",
     "Security is bound to living execution identity and relationships, not an ACL dump, firewall "
     "configuration, or external security controller.",
     "  EXECUTION IDENTITY + TRUST\n"
     "          │\n"
     "  reachability + protection bounds\n"
     "          │\n"
     "          ▼\n"
     "  CHANGING REALIZATION\n"
     "          │\n"
     "  SAME SECURITY-BOUND EXECUTION\n"},
    {TraversalKind::Proof, "PROOF", "PROOF AT A GLANCE",
     "Enter Vorn life through what the accepted execution model can authoritatively establish and claim.",
     "Proof is evidence-backed execution authority, not a status report, compliance checklist, or "
     "presentation claim manufactured by the renderer.",
     "  AUTHORED / PROJECTED TRUTH\n"
     "          │\n"
     "       proof authority\n"
     "          │\n"
     "          ▼\n"
     "  WHAT EXECUTION MAY CLAIM\n"},
    {TraversalKind::Diagnostics, "DIAGNOSTICS", "DIAGNOSTICS AT A GLANCE",
     "Enter Vorn life through canonical unresolved, contradictory, bounded, or informational execution truth.",
     "Diagnostics explain accepted execution truth; they are not logs, alerts, guessed root causes, or a "
     "troubleshooting control plane.",
     "  ACCEPTED EXECUTION TRUTH\n"
     "          │\n"
     "  unresolved / bounded / informational\n"
     "          │\n"
     "          ▼\n"
     "  CURRENT AUTHORITATIVE CONSEQUENCE\n"},
};
// The last lens's position plus one must equal the number of records. A lens added between
// Objective and Diagnostics without its record therefore stops the build, where the lookup would
// otherwise return a neighbour's text or read past the end.
static_assert(std::size(kFocusedPerspectives) == focusedIndex(TraversalKind::Diagnostics) + 1);
// The count alone would accept two swapped records, so each position is checked as well. With
// Evidence and Drift exchanged, position 2 would hold Drift, whose index is 3, and the lambda,
// evaluated at compile time, would return false.
static_assert(
    [] {
      for (size_t i = 0; i < std::size(kFocusedPerspectives); ++i) {
        if (focusedIndex(kFocusedPerspectives[i].Kind) != i) return false;
      }
      return true;
    }(),
    "each focused record sits at its lens's place");

}  // namespace

// Two comparisons suffice because the lenses form one unbroken run of the enum. A kind inserted
// inside that run counts as focused at once, while one placed after Diagnostics does not, and
// neither does a number cast from beyond the range.
bool isFocusedLens(TraversalKind kind) {
  return kind >= TraversalKind::Objective && kind <= TraversalKind::Diagnostics;
}

// The range test guards the index, so an unfocused kind never touches the table. The record is
// returned by value, yet its views refer to string literals and stay valid for the whole run of
// the program.
FocusedPerspectiveSpec focusedPerspectiveSpec(TraversalKind kind) {
  return isFocusedLens(kind) ? kFocusedPerspectives[focusedIndex(kind)] : FocusedPerspectiveSpec{};
}

base::Result<FocusedComposition> BuildFocusedComposition(const Model* model) {
  // This must come before the traversal kind is read, which goes through the pointer.
  if (model == nullptr) return base::Error("presentation focused composition: model is nil");
  const TraversalKind kind = model->Traversal.Kind;
  // The kind is judged before the stages are looked at, so an unfocused model without stages is
  // reported for its kind and not for a missing entrance.
  if (!isFocusedLens(kind)) {
    return base::errorf("presentation focused composition: traversal kind %q is not focused",
                        projection::traversalKindName(kind));
  }
  FocusedComposition composition;
  composition.Kind = kind;
  // The selector is a copy with its spaces kept, so unlike the stage pointers it does not depend
  // on the model's lifetime.
  composition.Selector = model->Traversal.Selector;
  composition.Spec = focusedPerspectiveSpec(kind);
  // This borrows the model's own table, so it is set in every composition that is returned, even
  // for a model without stages.
  composition.DriftDomains = &model->DriftDomains;
  // Each stage adds exactly one pointer, so a single allocation is enough.
  composition.Stages.reserve(model->Stages.size());
  // The loop variable has to be a reference: its address is stored, and a by-value copy would
  // leave pointers to a variable that ends with each round.
  for (const Stage& stage : model->Stages) {
    // Appending before the entrance test keeps the entrance in the list too, so positions here
    // equal positions in the model.
    composition.Stages.push_back(&stage);
    // The entrance stage only enters; a context slot comes from the stages that follow it.
    if (composition.Entrance == nullptr) {
      composition.Entrance = &stage;
      continue;
    }
    // The assignment does not look at what the slot already holds, so a later stage replaces an
    // earlier one. For Objectives, HealthyEnvelope, Drift, HealthyEnvelope, stage 0 is the
    // entrance, stage 1 fills the slot, stage 2 has none, and stage 3 is what remains.
    if (const Stage** slot = focusedContextSlot(composition.Context, stage.Kind)) *slot = &stage;
  }
  // A Vorn that carries no diagnostic condition is healthy, not broken: its diagnostics lens
  // has no stage to enter by and shows that no condition is present.
  if (composition.Entrance == nullptr && kind != TraversalKind::Diagnostics) {
    return base::errorf("presentation focused composition: traversal %q has no authoritative entrance",
                        projection::traversalKindName(kind));
  }
  // The path builder receives the composition itself, so the entrance, stage list and context
  // slots are filled before this call. Leaving out diagnostics also means the builder is not
  // called with a null entrance, since every other lens has already failed without one. Proof gets
  // no paths even when its entrance stage holds nodes.
  if (kind != TraversalKind::Proof && kind != TraversalKind::Diagnostics) {
    composition.Paths = buildFocusedExecutionPaths(composition);
  }
  return composition;
}

}  // namespace vorn::presentation
