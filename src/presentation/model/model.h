#ifndef VORN_PRESENTATION_MODEL_MODEL_H_
#define VORN_PRESENTATION_MODEL_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/shared_text.h"
#include "presentation/model/fact_list.h"
#include "presentation/model/reference.h"
#include "presentation/model/shared_list.h"
#include "projection/projection.h"
#include "projection/traversal_plan.h"
#include "projection/traversal_request.h"

namespace vorn::presentation {

// The model of one perspective is a list of stages, each holding references to projection
// elements (reference.h); a reference carries the proposition its stage makes of it
// (proposition.h), whose facets (facets.h) and facts (fact_list.h) say what the renderers show.

// ---- The model ----

/// Lane of a group; "default" is the only one.
using Lane = std::string;
inline constexpr char kLaneDefault[] = "default";

/// A group of a stage's references; a stage with references has exactly one.
struct Group {
  std::string ID;
  int64_t Order = 0;
  std::string Label;
  presentation::Lane Lane;
  /// The stage's own references: a model's group shares the stage's list.
  SharedList<Reference> References;

  bool operator==(const Group&) const = default;
};

/// One stage of the model, made from the plan stage of the same index.
struct Stage {
  std::string ID;
  projection::TraversalStageKind Kind = projection::TraversalStageKind::AuthoredIntent;
  int64_t Order = 0;
  std::string Label;
  std::vector<Group> Groups;
  SharedList<Reference> References;

  bool operator==(const Stage&) const = default;
};

/// The scene record.
struct Scene {
  std::string ID;

  bool operator==(const Scene&) const = default;
};

/// The model's record of the Vorn.
struct Vorn {
  std::string ID;
  /// The identifier of the projection's vorn node, as stored.
  std::string CanonicalID;
  /// That node's name, trimmed.
  std::string Label;

  bool operator==(const Vorn&) const = default;
};

/// The perspective the plan was made for.
struct Traversal {
  projection::TraversalKind Kind = projection::TraversalKind::Life;
  std::string Selector;

  bool operator==(const Traversal&) const = default;
};

/// The composition record listing the Vorn and the stages.
struct Composition {
  std::string ID;
  std::string ParentID;
  int64_t Order = 0;
  std::string SceneID;
  std::vector<std::string> MemberIDs;

  bool operator==(const Composition&) const = default;
};

/// The authored domain of each named drift. Drift nodes do not carry their domain; the reflex
/// program on the Vorn's own node does, so a drift's proposition finds its family here.
struct DriftDomainTable {
  /// (name, domain) pairs sorted by name, both trimmed and non-blank, one per name.
  std::vector<std::pair<std::string, std::string>> Entries;

  /// The domain of the drift of exactly this name; empty when it has none.
  std::string_view domainOf(std::string_view name) const;

  bool operator==(const DriftDomainTable&) const = default;
};

/// The presentation model of one perspective.
struct Model {
  presentation::Scene Scene;
  presentation::Vorn Vorn;
  presentation::Traversal Traversal;
  std::vector<Stage> Stages;
  presentation::Composition Composition;
  /// The drift families the Vorn's reflex program authors, for every drift row of the model and
  /// of the perspectives that restage its references.
  DriftDomainTable DriftDomains;

  bool operator==(const Model&) const = default;
};

// ---- Assembly (model.cpp) ----

class PropositionFactCache;
class ElementPresentations;
class ResolvedReference;

/// Builds the presentation model of one perspective from the accepted projection and its plan.
base::Result<Model> BuildModel(const projection::VornExecutionProjection* projection,
                               const projection::TraversalPlan* plan);

/// The drift name to domain table of the Vorn's reflex program, read from the fields
/// reflex_program.drifts[i].name and .domain of the Vorn's own node; the first of a name wins.
DriftDomainTable buildDriftDomainTable(const SemanticFieldList& vornFields);

/// The model's record of the projection's one vorn node.
base::Result<presentation::Vorn> buildPresentationVorn(const projection::VornExecutionProjection& projection);

/// "stage:%d:%s" of a plan index and stage kind.
std::string presentationStageID(int64_t index, projection::TraversalStageKind kind);
/// "%s:group:%d" of a stage identifier and group index.
std::string presentationGroupID(std::string_view stageID, int64_t index);
/// Appends one reference of `kind` per identifier, each holding only its kind and identifier.
void appendTraversalReferences(Stage& stage, std::string_view kind, const std::vector<base::SharedText>& ids);
/// Sets the identifier of every reference of a stage.
void assignPresentationReferenceIDs(Stage& stage);
/// Sets the role and emphasis of every reference of a stage from its kind.
base::Status assignVisualPresentation(Stage* stage);
/// The visual role of a stage kind.
VisualRole visualRoleForStage(projection::TraversalStageKind kind);
/// The emphasis of a stage kind.
Emphasis emphasisForStage(projection::TraversalStageKind kind);
/// Numbers the references of a stage from the caller's counter, which ends one past the last.
base::Status assignPresentationSequence(Stage* stage, int64_t* next);
/// Sets every reference's canonical proposition for the stage's kind; facts come from `facts`
/// when given, so a whole build reads each field list once. Drift rows take their domain from
/// `driftDomains` when given. With the label step's resolutions and the build's element parts, a
/// reference holding its element's kept parts takes the element's kept proposition when that was
/// made the same way, rather than making an equal one.
base::Status attachStagePropositions(Stage* stage, PropositionFactCache* facts = nullptr,
                                     const DriftDomainTable* driftDomains = nullptr,
                                     const std::vector<ResolvedReference>* resolutions = nullptr,
                                     ElementPresentations* elements = nullptr);

}  // namespace vorn::presentation

#endif  // VORN_PRESENTATION_MODEL_MODEL_H_
