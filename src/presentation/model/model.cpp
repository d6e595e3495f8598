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

// ---- Reference codes ----
//
// The packed word: bit 0 tags it as codes; bits 1-3 the kind's code, 4-8 the role's, 9-10 the
// emphasis's (0: empty); bit 11 set when the identifier is made from its place, then bits
// 12-14 the kind's code as it was when the place was set, 15-20 the stage kind, 21-31 the
// stage's order and 32-63 the position in the stage.

constexpr std::string_view kKindWords[] = {"", kReferenceKindNode, kReferenceKindRelationship,
                                           kReferenceKindTransition, kReferenceKindLoop, kReferenceKindDiagnostic};
constexpr std::string_view kRoleWords[] = {
    "",           "authored_will", "objective",   "lifecycle",     "identity",       "drift",
    "healthy_envelope", "awareness", "reflex",    "safety",        "workload",       "realization",
    "policy",     "metadata",      "operational", "security",      "economics",      "scoped_action",
    "movement",   "continuity",    "acceptance",  "recovery",      "decay",          "continued_life",
    "relationship", "proof",       "diagnostic",  "participant"};
constexpr std::string_view kEmphasisWords[] = {"", kEmphasisFocus, kEmphasisContext};
static_assert(std::size(kKindWords) <= 8 && std::size(kRoleWords) <= 32 && std::size(kEmphasisWords) <= 4);
static_assert(projection::kTraversalStageKindCount <= 64);

struct CodeField {
  unsigned shift;
  unsigned bits;
  uint64_t get(uint64_t word) const { return (word >> shift) & ((uint64_t{1} << bits) - 1); }
  uint64_t put(uint64_t word, uint64_t value) const {
    const uint64_t mask = ((uint64_t{1} << bits) - 1) << shift;
    return (word & ~mask) | ((value << shift) & mask);
  }
  bool fits(uint64_t value) const { return value < (uint64_t{1} << bits); }
};
constexpr CodeField kKindCode{1, 3};
constexpr CodeField kRoleCode{4, 5};
constexpr CodeField kEmphasisCode{9, 2};
constexpr CodeField kHasPlace{11, 1};
constexpr CodeField kPlaceKind{12, 3};
constexpr CodeField kPlaceStageKind{15, 6};
constexpr CodeField kPlaceStageOrder{21, 11};
constexpr CodeField kPlacePosition{32, 32};

// The code of a word in a vocabulary; none when it is not one of them.
template <size_t N>
std::optional<uint64_t> codeOf(const std::string_view (&words)[N], std::string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (words[i] == word) return i;
  }
  return std::nullopt;
}

// The identifier of a reference at a place.
std::string placeID(uint64_t codes) {
  const auto stageKind = static_cast<TraversalStageKind>(kPlaceStageKind.get(codes));
  std::string id = presentationStageID(static_cast<int64_t>(kPlaceStageOrder.get(codes)), stageKind);
  id.append(":reference:").append(std::to_string(kPlacePosition.get(codes))).push_back(':');
  id.append(kKindWords[kPlaceKind.get(codes)]);
  return id;
}

}  // namespace

Reference::Words& Reference::Tags::editWords() {
  if (box()->refs.load(std::memory_order_acquire) > 1) {
    Box* copy = new Box;
    copy->words = box()->words;
    release();
    word_ = reinterpret_cast<uintptr_t>(copy);
  }
  return box()->words;
}

void Reference::Tags::holdWords(Words words) {
  Box* made = new Box;
  made->words = std::move(words);
  release();
  word_ = reinterpret_cast<uintptr_t>(made);
}

Reference::Words& Reference::editWords() {
  if (!tags_.packed()) return tags_.editWords();
  tags_.holdWords(Words{base::SharedText(Kind()), base::SharedText(Role()), base::SharedText(Emphasis()),
                        base::SharedText(ID())});
  return tags_.editWords();
}

const ReferenceElement& Reference::element() const {
  static const ReferenceElement kNone;
  return element_.has_value() ? *element_ : kNone;
}

const ElementMarks& Reference::marks() const {
  static const ElementMarks kNone;
  const ReferenceElement& parts = element();
  return parts.Marks.has_value() ? *parts.Marks : kNone;
}

std::string Reference::ID() const {
  if (!tags_.packed()) return tags_.words().ID.str();
  if (kHasPlace.get(tags_.codes()) == 0) return {};
  return placeID(tags_.codes());
}

std::string_view Reference::Kind() const {
  return tags_.packed() ? kKindWords[kKindCode.get(tags_.codes())] : tags_.words().Kind.view();
}

std::string_view Reference::Role() const {
  return tags_.packed() ? kRoleWords[kRoleCode.get(tags_.codes())] : tags_.words().Role.view();
}

std::string_view Reference::Emphasis() const {
  return tags_.packed() ? kEmphasisWords[kEmphasisCode.get(tags_.codes())] : tags_.words().Emphasis.view();
}

void Reference::setID(std::string_view id) {
  if (id.empty() && tags_.packed()) {
    // No place: the place's fields are cleared with it, so equal references hold equal codes.
    tags_.setCodes(tags_.codes() & ((uint64_t{1} << kHasPlace.shift) - 1));
    return;
  }
  editWords().ID = id;
}

void Reference::setPlace(int64_t stageOrder, TraversalStageKind stageKind, size_t position) {
  if (tags_.packed() && stageOrder >= 0 && kPlaceStageOrder.fits(static_cast<uint64_t>(stageOrder)) &&
      kPlacePosition.fits(position) && static_cast<size_t>(stageKind) < projection::kTraversalStageKindCount) {
    uint64_t codes = tags_.codes();
    codes = kHasPlace.put(codes, 1);
    codes = kPlaceKind.put(codes, kKindCode.get(codes));
    codes = kPlaceStageKind.put(codes, static_cast<uint64_t>(stageKind));
    codes = kPlaceStageOrder.put(codes, static_cast<uint64_t>(stageOrder));
    codes = kPlacePosition.put(codes, position);
    tags_.setCodes(codes);
    return;
  }
  std::string id = presentationStageID(stageOrder, stageKind);
  id.append(":reference:").append(std::to_string(position)).push_back(':');
  id.append(Kind());
  setID(id);
}

void Reference::setKind(std::string_view kind) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kKindWords, kind)) {
      tags_.setCodes(kKindCode.put(tags_.codes(), *code));
      return;
    }
  }
  editWords().Kind = kind;
}

void Reference::setRole(std::string_view role) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kRoleWords, role)) {
      tags_.setCodes(kRoleCode.put(tags_.codes(), *code));
      return;
    }
  }
  editWords().Role = role;
}

void Reference::setEmphasis(std::string_view emphasis) {
  if (tags_.packed()) {
    if (std::optional<uint64_t> code = codeOf(kEmphasisWords, emphasis)) {
      tags_.setCodes(kEmphasisCode.put(tags_.codes(), *code));
      return;
    }
  }
  editWords().Emphasis = emphasis;
}

void Reference::setVisualOf(const Reference& other) {
  if (tags_.packed() && other.tags_.packed()) {
    uint64_t codes = kRoleCode.put(tags_.codes(), kRoleCode.get(other.tags_.codes()));
    tags_.setCodes(kEmphasisCode.put(codes, kEmphasisCode.get(other.tags_.codes())));
    return;
  }
  setRole(other.Role());
  setEmphasis(other.Emphasis());
}

bool operator==(const Reference& a, const Reference& b) {
  if (a.sequence_ != b.sequence_ || !(a.proposition_ == b.proposition_)) return false;
  if (a.tags_.packed() && b.tags_.packed()) {
    if (a.tags_.codes() != b.tags_.codes()) return false;
  } else if (a.Kind() != b.Kind() || a.Role() != b.Role() || a.Emphasis() != b.Emphasis() || a.ID() != b.ID()) {
    return false;
  }
  return a.element_ == b.element_ || a.element() == b.element();
}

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
