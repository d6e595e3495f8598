#include "presentation/model/model.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "presentation/model/canonicalize.h"
#include "presentation/model/carriage.h"
#include "presentation/model/fact_index.h"
#include "presentation/model/fact_key_shapes.h"
#include "presentation/model/labels.h"
#include "presentation/model/proposition.h"
#include "presentation/model/proposition_facts.h"
#include "presentation/model/resolution.h"
#include "presentation/model/validation.h"

namespace vorn::presentation {

namespace {

using projection::TraversalStageKind;

constexpr char kSceneID[] = "scene:0";
constexpr char kCompositionID[] = "composition:0";
constexpr char kVornPresentationID[] = "vorn-presentation:0";

struct VisualPresentation {
  const char* role;
  const char* emphasis;
};

VisualPresentation visualPresentationFor(TraversalStageKind kind) {
  using K = TraversalStageKind;
  switch (kind) {
    case K::AuthoredIntent: return {"authored_will", kEmphasisFocus};
    case K::Objectives: return {"objective", kEmphasisFocus};
    case K::VornLifecycle: return {"lifecycle", kEmphasisFocus};
    case K::IdentityContinuity: return {"identity", kEmphasisContext};
    case K::Drift: return {"drift", kEmphasisFocus};
    case K::HealthyEnvelope: return {"healthy_envelope", kEmphasisFocus};
    case K::Signals: return {"awareness", kEmphasisContext};
    case K::Metrics: return {"awareness", kEmphasisContext};
    case K::ReflexBehavior: return {"reflex", kEmphasisFocus};
    case K::ReflexSafety: return {"safety", kEmphasisFocus};
    case K::WorkloadLifecycle: return {"workload", kEmphasisFocus};
    case K::ExecutionSurfaces: return {"workload", kEmphasisContext};
    case K::RealizationTopology: return {"realization", kEmphasisContext};
    case K::PolicyRelationships: return {"policy", kEmphasisContext};
    case K::Metadata: return {"metadata", kEmphasisContext};
    case K::Operations: return {"operational", kEmphasisContext};
    case K::OperationalBounds: return {"operational", kEmphasisContext};
    case K::Security: return {"security", kEmphasisContext};
    case K::Economics: return {"economics", kEmphasisContext};
    case K::EstablishedExecution: return {"lifecycle", kEmphasisFocus};
    case K::ExecutionAwareness: return {"awareness", kEmphasisFocus};
    case K::BoundedAdaptation: return {"reflex", kEmphasisFocus};
    case K::ScopedExecution: return {"scoped_action", kEmphasisFocus};
    case K::MovementExecution: return {"movement", kEmphasisFocus};
    case K::ReadinessContinuity: return {"continuity", kEmphasisFocus};
    case K::Acceptance: return {"acceptance", kEmphasisFocus};
    case K::RecoveryHold: return {"recovery", kEmphasisFocus};
    case K::DecayRetirement: return {"decay", kEmphasisFocus};
    case K::ContinuedLife: return {"continued_life", kEmphasisFocus};
    case K::Ignition: return {"lifecycle", kEmphasisFocus};
    case K::StructuralRelationships: return {"relationship", kEmphasisContext};
    case K::EvidenceRelationships: return {"relationship", kEmphasisContext};
    case K::AdaptiveRelationships: return {"relationship", kEmphasisContext};
    case K::LifecycleRelationships: return {"relationship", kEmphasisContext};
    case K::ContinuityRelationships: return {"continuity", kEmphasisContext};
    case K::ProofRelationships: return {"proof", kEmphasisContext};
    case K::Diagnostics: return {"diagnostic", kEmphasisContext};
  }
  return {"participant", kEmphasisContext};
}

// Gives the references of a stage the element parts and the proposition last kept for their
// element when the two are equal. An element recurs in several stages, so its parts are held
// once; stages of different kinds often say the same of it (a transition in each lifecycle
// stage), so equal propositions are held once too.
void shareElementParts(Stage& stage, const StageResolutions& resolutions, ElementPresentations& elements) {
  std::vector<Reference>& references = stage.References.edit();
  for (size_t j = 0; j < references.size() && j < resolutions.size(); ++j) {
    Reference& reference = references[j];
    ElementPresentations::Shared& shared = elements.of(resolutions[j]);
    uint8_t& recipe = elements.propositionRecipeOf(resolutions[j]);
    if (reference.sharedElement().has_value()) {
      if (shared.Element.has_value() && std::as_const(shared.Element) == reference.sharedElement()) {
        reference.setSharedElement(shared.Element);
      } else {
        shared.Element = reference.sharedElement();
        // The kept proposition was made of other parts.
        recipe = kNoPropositionRecipe;
      }
    }
    const SharedOptional<Proposition>& proposition = reference.Proposition();
    if (!proposition.has_value()) continue;
    SharedOptional<Proposition>& kept = shared.Proposition;
    if (kept.has_value() && std::as_const(kept) == proposition) {
      reference.setProposition(kept);
    } else {
      kept = proposition;
    }
    // Whichever proposition is kept, it is the one this reference's way makes of these parts.
    recipe = propositionRecipe(stage.Kind, reference);
  }
}

}  // namespace

VisualRole visualRoleForStage(TraversalStageKind kind) { return visualPresentationFor(kind).role; }

Emphasis emphasisForStage(TraversalStageKind kind) { return visualPresentationFor(kind).emphasis; }

std::string presentationStageID(int64_t index, TraversalStageKind kind) {
  return base::format("stage:%d:%s", index, projection::traversalStageKindName(kind));
}

std::string presentationGroupID(std::string_view stageID, int64_t index) {
  return base::format("%s:group:%d", stageID, index);
}

void appendTraversalReferences(Stage& stage, std::string_view kind, const std::vector<base::SharedText>& ids) {
  for (const base::SharedText& id : ids) {
    Reference reference;
    reference.setKind(kind);
    reference.setCanonicalID(id);
    stage.References.push_back(std::move(reference));
  }
}

void assignPresentationReferenceIDs(Stage& stage) {
  std::vector<Reference>& references = stage.References.edit();
  // "%s:reference:%d:%s" of the stage identifier, position and kind. A stage named as a model
  // build names it gives each reference its place, and the text is made only when read: a model
  // holds tens of thousands of references and no renderer reads their identifiers.
  if (stage.ID == presentationStageID(stage.Order, stage.Kind)) {
    for (size_t j = 0; j < references.size(); ++j) references[j].setPlace(stage.Order, stage.Kind, j);
    return;
  }
  std::string id;
  for (size_t j = 0; j < references.size(); ++j) {
    Reference& reference = references[j];
    id.assign(stage.ID).append(":reference:").append(std::to_string(j)).push_back(':');
    id.append(reference.Kind());
    reference.setID(id);
  }
}

base::Status assignVisualPresentation(Stage* stage) {
  if (stage == nullptr) return base::Error("presentation visual: stage is nil");
  const VisualPresentation visual = visualPresentationFor(stage->Kind);
  // Coded once for the whole stage.
  Reference visualOf;
  visualOf.setRole(visual.role);
  visualOf.setEmphasis(visual.emphasis);
  for (Reference& reference : stage->References.edit()) reference.setVisualOf(visualOf);
  return base::Ok();
}

base::Status assignPresentationSequence(Stage* stage, int64_t* next) {
  if (stage == nullptr) return base::Error("presentation sequence: stage is nil");
  if (next == nullptr) return base::Error("presentation sequence: next sequence is nil");
  if (*next <= 0) return base::Error("presentation sequence: next sequence must be positive");
  for (Reference& reference : stage->References.edit()) reference.setSequence((*next)++);
  return base::Ok();
}

base::Status attachStagePropositions(Stage* stage, PropositionFactCache* facts, const DriftDomainTable* driftDomains,
                                     const std::vector<ResolvedReference>* resolutions,
                                     ElementPresentations* elements) {
  if (stage == nullptr) return base::Error("presentation proposition: stage is nil");
  PropositionFactCache own(&vornPropositionLookups());
  if (facts == nullptr) facts = &own;
  std::vector<Reference>& references = stage->References.edit();
  const bool resolved = resolutions != nullptr && elements != nullptr && resolutions->size() == references.size();
  for (size_t j = 0; j < references.size(); ++j) {
    Reference& reference = references[j];
    if (resolved) {
      // A proposition reads only the element's parts and the way its stage makes it: the same
      // parts made the same way give the proposition kept for the element, taken whole.
      const ResolvedReference& found = (*resolutions)[j];
      const uint8_t recipe = propositionRecipe(stage->Kind, reference);
      const ElementPresentations::Shared& shared = elements->of(found);
      if (recipe != kNoPropositionRecipe && shared.Proposition.has_value() && holdsPartsOf(reference, shared.Element) &&
          elements->propositionRecipeOf(found) == recipe) {
        reference.setProposition(shared.Proposition);
        continue;
      }
    }
    // Made in the block the reference then holds, never moved.
    SharedOptional<Proposition> made;
    Proposition& proposition = made.emplace();
    if (!fillPropositionForReference(proposition, stage->Kind, reference, facts, driftDomains) ||
        !canonicalizeMadeProposition(proposition, facts)) {
      made.reset();
    }
    reference.setProposition(std::move(made));
  }
  return base::Ok();
}

std::string_view DriftDomainTable::domainOf(std::string_view name) const {
  auto it = std::lower_bound(Entries.begin(), Entries.end(), name,
                             [](const auto& entry, std::string_view key) { return entry.first < key; });
  if (it == Entries.end() || it->first != name) return {};
  return it->second;
}

DriftDomainTable buildDriftDomainTable(const SemanticFieldList& vornFields) {
  static constexpr std::string_view kPrefix = "reflex_program.drifts[";
  // The name and domain of each program drift, by its position in the program's list.
  struct Drift {
    std::string Name;
    std::string Domain;
  };
  std::map<uint64_t, Drift> drifts;
  // In a list of ascending keys the drifts' keys lie together, from the first key not below the
  // prefix: the Vorn's list holds every flattened manifest value, and the drifts are a few of them.
  const bool ascending = vornFields.keysAscending();
  size_t from = 0;
  if (ascending) {
    size_t to = vornFields.size();
    while (from < to) {
      const size_t middle = from + (to - from) / 2;
      if (vornFields[middle].Key.view() < kPrefix) {
        from = middle + 1;
      } else {
        to = middle;
      }
    }
  }
  // Reads one field; false once the drifts' keys are passed.
  auto read = [&](std::string_view key, const base::SharedText& value) {
    if (!key.starts_with(kPrefix)) return !ascending;
    key.remove_prefix(kPrefix.size());
    uint64_t position = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), position);
    if (error != std::errc() || end == key.data()) return true;
    const std::string_view leaf = key.substr(static_cast<size_t>(end - key.data()));
    if (leaf == "].name") {
      drifts[position].Name = base::trimSpace(value);
    } else if (leaf == "].domain") {
      drifts[position].Domain = base::trimSpace(value);
    }
    return true;
  };
  if (!vornFields.empty()) {
    // The keys are written one after another from their members, each from the key before when
    // they share a parent, rather than each made whole and kept by the table.
    const projection::FieldTable& fieldTable = *vornFields.table();
    const projection::FieldTable::Rows& rows = fieldTable.rows();
    FieldKeyWriter keys(fieldTable);
    size_t position = 0;
    bool more = true;
    for (const projection::SemanticFieldList::Run& run : vornFields.runs()) {
      const size_t count = run.End - run.Begin;
      for (size_t at = from > position ? std::min(count, from - position) : 0; more && at < count; ++at) {
        const projection::FieldTable::Row field = rows[run.Begin + at];
        more = read(keys.write(field.path), fieldTable.value(field.value));
      }
      position += count;
      if (!more) break;
    }
  }
  DriftDomainTable table;
  for (auto& [position, drift] : drifts) {
    if (!drift.Name.empty()) table.Entries.emplace_back(std::move(drift.Name), std::move(drift.Domain));
  }
  // Stable, so the first drift of a name stays ahead of any later one, which is then dropped.
  std::stable_sort(table.Entries.begin(), table.Entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  table.Entries.erase(std::unique(table.Entries.begin(), table.Entries.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      table.Entries.end());
  std::erase_if(table.Entries, [](const auto& entry) { return entry.second.empty(); });
  return table;
}

base::Result<presentation::Vorn> buildPresentationVorn(const projection::VornExecutionProjection& projection) {
  const projection::Node* vornNode = nullptr;
  for (const projection::Node& node : projection.Nodes) {
    if (node.Kind != projection::kNodeKindVorn) continue;
    if (vornNode != nullptr) {
      return base::Error("presentation build: accepted projection contains multiple Vorn nodes");
    }
    vornNode = &node;
  }
  if (vornNode == nullptr) return base::Error("presentation build: accepted projection contains no Vorn node");
  if (base::trimSpace(vornNode->ID).empty()) return base::Error("presentation build: canonical Vorn node has empty ID");
  return presentation::Vorn{kVornPresentationID, vornNode->ID.str(), std::string(base::trimSpace(vornNode->Name))};
}

base::Result<Model> BuildModel(const projection::VornExecutionProjection* projection,
                               const projection::TraversalPlan* plan) {
  if (projection == nullptr) return base::Error("presentation build: projection is nil");
  if (plan == nullptr) return base::Error("presentation build: traversal plan is nil");
  VORN_TRY(presentation::Vorn vorn, buildPresentationVorn(*projection));

  Model model;
  model.Scene.ID = kSceneID;
  model.Vorn = std::move(vorn);
  model.Traversal = presentation::Traversal{plan->Request.Kind, plan->Request.Selector};
  model.Stages.reserve(plan->Stages.size());
  model.Composition = presentation::Composition{kCompositionID, "", 0, model.Scene.ID, {kVornPresentationID}};
  model.Composition.MemberIDs.reserve(plan->Stages.size() + 1);
  // buildPresentationVorn has made sure there is exactly one Vorn node.
  for (const projection::Node& node : projection->Nodes) {
    if (node.Kind != projection::kNodeKindVorn) continue;
    model.DriftDomains = buildDriftDomainTable(node.Semantics);
    break;
  }

  // Shared by every stage: the same elements, above all the Vorn's own node, recur across stages.
  CanonicalFieldLists fieldLists;
  PropositionFactCache facts(&vornPropositionLookups());
  ElementPresentations elements(*projection);
  const ReferenceResolver resolver(*projection);
  StageResolutions resolutions;
  int64_t next = 1;
  for (size_t i = 0; i < plan->Stages.size(); ++i) {
    const projection::TraversalStage& planStage = plan->Stages[i];
    Stage stage;
    stage.ID = presentationStageID(static_cast<int64_t>(i), planStage.Kind);
    stage.Kind = planStage.Kind;
    stage.Order = static_cast<int64_t>(i);
    const size_t count = planStage.NodeIDs.size() + planStage.RelationshipIDs.size() + planStage.TransitionIDs.size() +
                         planStage.LoopIDs.size() + planStage.DiagnosticCodes.size();
    stage.References.reserve(count);
    // Each reference is resolved as it is made, and one naming an element an earlier stage
    // finished takes that element's parts at once; a dangling identifier fails in the label
    // step, and the later steps read the resolutions.
    resolutions.clear();
    resolutions.reserve(count);
    appendResolvedReferences(stage, kReferenceKindNode, planStage.NodeIDs, resolver, resolutions, elements);
    appendResolvedReferences(stage, kReferenceKindRelationship, planStage.RelationshipIDs, resolver, resolutions,
                             elements);
    appendResolvedReferences(stage, kReferenceKindTransition, planStage.TransitionIDs, resolver, resolutions, elements);
    appendResolvedReferences(stage, kReferenceKindLoop, planStage.LoopIDs, resolver, resolutions, elements);
    appendResolvedReferences(stage, kReferenceKindDiagnostic, planStage.DiagnosticCodes, resolver, resolutions,
                             elements);
    assignPresentationReferenceIDs(stage);

    VORN_CHECK(attachResolvedLabels(&stage, resolutions, &elements).wrapError("presentation build: label presentation"));
    VORN_CHECK(attachCanonicalSemantics(&stage, projection, &fieldLists, &resolutions, &elements)
                   .wrapError("presentation build: semantic carriage"));
    VORN_CHECK(attachStagePropositions(&stage, &facts, &model.DriftDomains, &resolutions, &elements)
                   .wrapError("presentation build: stage proposition"));
    VORN_CHECK(attachCanonicalProofBadges(&stage, projection, &resolutions, &elements)
                   .wrapError("presentation build: proof presentation"));
    VORN_CHECK(assignVisualPresentation(&stage).wrapError("presentation build: visual presentation"));
    VORN_CHECK(assignPresentationSequence(&stage, &next).wrapError("presentation build: sequencing"));
    shareElementParts(stage, resolutions, elements);

    if (!stage.References.empty()) {
      // The group holds the stage's own list, shared rather than copied.
      stage.Groups.push_back(Group{presentationGroupID(stage.ID, 0), 0, "", kLaneDefault, stage.References});
    }
    model.Composition.MemberIDs.push_back(stage.ID);
    model.Stages.push_back(std::move(stage));
  }

  // Every reference resolved in its stage's label step, which fails on the first that does not,
  // and the groups hold their stage's own list: of the canonical references only the Vorn's own
  // record is left to check, and resolving every reference a second time would repeat the label
  // step's lookups.
  VORN_CHECK(validatePresentationVornReference(model.Vorn, *projection)
                 .wrapError("presentation build: canonical reference validation"));
  return model;
}

}  // namespace vorn::presentation
