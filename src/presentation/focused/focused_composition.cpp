#include "presentation/focused/focused_composition.h"

#include <algorithm>
#include <iterator>

#include "base/format.h"
#include "presentation/focused/focused_paths.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

// The slot a later stage of this kind fills; null for every kind that is no context.
const Stage** focusedContextSlot(FocusedExecutionContext& context, TraversalStageKind kind) {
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
  return static_cast<size_t>(kind) - static_cast<size_t>(TraversalKind::Objective);
}

// One record per focused lens, in the order of TraversalKind.
constexpr FocusedPerspectiveSpec kFocusedPerspectives[] = {
    {"objective", "OBJECTIVE", "OBJECTIVE AT A GLANCE", "Enter Vorn life through the outcomes execution must preserve.",
     "Objectives are authored execution outcomes, not placement instructions, scheduler preferences, or "
     "configuration."},
    {"workload", "WORKLOAD", "WORKLOAD AT A GLANCE",
     "Enter Vorn life through workload execution surfaces preserved by the Vorn.",
     "Workloads are execution surfaces inside Vorn life, not deployments, pods, jobs, or an independent "
     "workload lifecycle."},
    {"evidence", "EVIDENCE", "EVIDENCE AT A GLANCE",
     "Enter Vorn life through the execution truth used to determine whether authored outcomes remain "
     "preserved.",
     "Evidence is part of execution reasoning, not a monitoring dashboard, alert stream, or telemetry "
     "inventory."},
    {"drift", "DRIFT", "DRIFT AT A GLANCE",
     "Enter Vorn life through meaningful named departures from healthy execution.",
     "Drift is execution meaning derived from authoritative truth, not an alert, event list, or monitoring "
     "threshold catalogue."},
    {"reflex", "REFLEX", "REFLEX AT A GLANCE", "Enter Vorn life through authored autonomous execution behavior.",
     "A Reflex is authored execution behavior, not a policy rule, reconciliation controller, scheduler action, "
     "or automation script."},
    {"continuity", "CONTINUITY", "CONTINUITY AT A GLANCE",
     "Enter Vorn life through what must remain preserved while realization changes.",
     "Continuity is preservation of authored execution through change, not replica count, failover "
     "configuration, or deployment availability."},
    {"recovery", "RECOVERY", "RECOVERY AT A GLANCE",
     "Enter Vorn life through canonical consequences of failed or uncertain execution change.",
     "Recovery is a lifecycle consequence of execution failure or uncertainty, not a fourth Reflex response "
     "class or a separate recovery controller."},
    {"resources", "RESOURCES", "RESOURCES AT A GLANCE",
     "Enter Vorn life through the realization surfaces execution is authorized to inhabit and preserve.",
     "Resources are execution realization surfaces, not allocations, node inventory, placement output, or "
     "scheduler-owned capacity."},
    {"policy", "POLICY", "POLICY AT A GLANCE",
     "Enter Vorn life through authored relationships that bound realizable execution and permitted change.",
     "Policy constrains execution relationships; it is not a policy engine, scheduler, admission controller, "
     "or second execution authority."},
    {"economics", "ECONOMICS", "ECONOMICS AT A GLANCE",
     "Enter Vorn life through economic execution outcomes, evidence, and objective-bounded adaptation.",
     "Economics participates in execution preservation; it is not FinOps reporting, a cost dashboard, or an "
     "independent placement authority."},
    {"security", "SECURITY", "SECURITY AT A GLANCE",
     "Enter Vorn life through identity, trust, reachability, and protection relationships that must survive "
     "execution change.",
     "Security is bound to living execution identity and relationships, not an ACL dump, firewall "
     "configuration, or external security controller."},
    {"proof", "PROOF", "PROOF AT A GLANCE",
     "Enter Vorn life through what the accepted execution model can authoritatively establish and claim.",
     "Proof is evidence-backed execution authority, not a status report, compliance checklist, or "
     "presentation claim manufactured by the renderer."},
    {"diagnostics", "DIAGNOSTICS", "DIAGNOSTICS AT A GLANCE",
     "Enter Vorn life through canonical unresolved, contradictory, bounded, or informational execution truth.",
     "Diagnostics explain accepted execution truth; they are not logs, alerts, guessed root causes, or a "
     "troubleshooting control plane."},
};
static_assert(std::size(kFocusedPerspectives) == focusedIndex(TraversalKind::Diagnostics) + 1);

constexpr const FocusedPerspectiveSpec& perspective(TraversalKind kind) {
  return kFocusedPerspectives[focusedIndex(kind)];
}

}  // namespace

FocusedPerspectiveSpec objectivePerspectiveSpec() { return perspective(TraversalKind::Objective); }
FocusedPerspectiveSpec workloadPerspectiveSpec() { return perspective(TraversalKind::Workload); }
FocusedPerspectiveSpec evidencePerspectiveSpec() { return perspective(TraversalKind::Evidence); }
FocusedPerspectiveSpec driftPerspectiveSpec() { return perspective(TraversalKind::Drift); }
FocusedPerspectiveSpec reflexPerspectiveSpec() { return perspective(TraversalKind::Reflex); }
FocusedPerspectiveSpec continuityPerspectiveSpec() { return perspective(TraversalKind::Continuity); }
FocusedPerspectiveSpec recoveryPerspectiveSpec() { return perspective(TraversalKind::Recovery); }
FocusedPerspectiveSpec resourcesPerspectiveSpec() { return perspective(TraversalKind::Resources); }
FocusedPerspectiveSpec policyPerspectiveSpec() { return perspective(TraversalKind::Policy); }
FocusedPerspectiveSpec economicsPerspectiveSpec() { return perspective(TraversalKind::Economics); }
FocusedPerspectiveSpec securityPerspectiveSpec() { return perspective(TraversalKind::Security); }
FocusedPerspectiveSpec proofPerspectiveSpec() { return perspective(TraversalKind::Proof); }
FocusedPerspectiveSpec diagnosticsPerspectiveSpec() { return perspective(TraversalKind::Diagnostics); }

bool isFocusedLens(std::string_view kind) {
  return std::any_of(std::begin(kFocusedPerspectives), std::end(kFocusedPerspectives),
                     [kind](const FocusedPerspectiveSpec& lens) { return lens.Kind == kind; });
}

FocusedPerspectiveSpec focusedPerspectiveSpec(std::string_view kind) {
  for (const FocusedPerspectiveSpec& lens : kFocusedPerspectives) {
    if (lens.Kind == kind) return lens;
  }
  return {};
}

base::Result<FocusedComposition> BuildFocusedComposition(const Model* model) {
  if (model == nullptr) return base::Error("presentation focused composition: model is nil");
  std::string_view kind = projection::traversalKindName(model->Traversal.Kind);
  if (!isFocusedLens(kind)) {
    return base::errorf("presentation focused composition: traversal kind %q is not focused", kind);
  }
  FocusedComposition composition;
  composition.Kind = std::string(kind);
  composition.Selector = model->Traversal.Selector;
  composition.Spec = focusedPerspectiveSpec(kind);
  composition.DriftDomains = &model->DriftDomains;
  composition.Stages.reserve(model->Stages.size());
  for (const Stage& stage : model->Stages) {
    composition.Stages.push_back(&stage);
    // The entrance stage only enters; a context slot comes from the stages that follow it.
    if (composition.Entrance == nullptr) {
      composition.Entrance = &stage;
      continue;
    }
    if (const Stage** slot = focusedContextSlot(composition.Context, stage.Kind)) *slot = &stage;
  }
  // A Vorn that carries no diagnostic condition is healthy, not broken: its diagnostics lens
  // has no stage to enter by and shows that no condition is present.
  if (composition.Entrance == nullptr && composition.Kind != "diagnostics") {
    return base::errorf("presentation focused composition: traversal %q has no authoritative entrance", kind);
  }
  if (composition.Kind != "proof" && composition.Kind != "diagnostics") {
    composition.Paths = buildFocusedExecutionPaths(composition);
  }
  return composition;
}

}  // namespace vorn::presentation
