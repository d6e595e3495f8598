#ifndef VORN_PROJECTION_ENRICH_H_
#define VORN_PROJECTION_ENRICH_H_

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "dsl/vorn_lifecycle.h"
#include "dsl/workload_lifecycle.h"
#include "manifest/manifest.h"
#include "projection/compiled_records.h"
#include "projection/projection.h"
#include "reflexspec/program.h"

namespace vorn::projection {

// The build steps that enrich the spine in place. Each fails on an absent argument with its own
// "projection <area>: ... is nil" message and leaves partial additions for the driver to drop.

/// Makes room for `nodes` more nodes and `relationships` more relationships, with headroom for
/// the few the later steps add: the lists of a large graph then grow once per step instead of
/// doubling (and copying every element) several times.
void reserveProjectionGrowth(VornExecutionProjection& projection, size_t nodes, size_t relationships);

/// Gives back the room reserved for nodes and relationships and the pools that served their
/// appends; later appends still work, only without the room and the texts shared so far.
void settleProjectionElements(VornExecutionProjection& projection);

/// `list` followed by "[index]" and `tail`: a proof's source path, made at its exact size since
/// the projection keeps one for each of tens of thousands of elements.
std::string indexedSourcePath(std::string_view list, size_t index, std::string_view tail = {});
/// `list` followed by "[key]" and `tail`, made at its exact size.
std::string keyedSourcePath(std::string_view list, std::string_view key, std::string_view tail = {});

/// projectionID("relationship", {from, word, to}) written over `out`, for ends that are
/// identifiers projectionID made, as every end a build step names is: such an end is normalised
/// already, and only its ":" is written again, as "-".
void assignProjectionRelationshipID(std::string& out, std::string_view from, std::string_view word,
                                    std::string_view to);

/// Appends `label` and the trimmed `text` to a summary of parts, after `separator` when it
/// holds one already; nothing for a blank text.
void appendSummaryPart(std::string& out, std::string_view separator, std::string_view label, std::string_view text);
/// The element pool's text with these bytes, made only when no element holds it yet: a build
/// step names its elements' kinds, classes and recurring summaries through it, so appending
/// them finds the pool's text instead of copying the bytes to be dropped for it.
inline base::SharedText elementText(VornExecutionProjection& projection, std::string_view text) {
  return projection.Lookup.ElementTexts.get(text);
}
/// elementText for a node's `field`. Steps append families of nodes alike but for their names:
/// the node appended last holds the pool's text, taken without hashing the bytes when equal.
inline base::SharedText nodeText(VornExecutionProjection& projection, std::string_view text,
                                 base::SharedText Node::*field) {
  if (!projection.Nodes.empty() && projection.Nodes.back().*field == text) return projection.Nodes.back().*field;
  return elementText(projection, text);
}
/// elementText for a relationship's `field`, as nodeText.
inline base::SharedText relationshipText(VornExecutionProjection& projection, std::string_view text,
                                         base::SharedText Relationship::*field) {
  if (!projection.Relationships.empty() && projection.Relationships.back().*field == text) {
    return projection.Relationships.back().*field;
  }
  return elementText(projection, text);
}

/// Adds the node `id` with this kind, name, summary and proof unless the graph has it, else
/// merges them into the node there; the node's position (kNoElement for a blank ID).
ElementID addNodeOrMerge(VornExecutionProjection& projection, std::string_view id, std::string_view kind,
                         std::string_view name, std::string_view summary, SharedProof proof);

/// Step 2: GPU profiles and claims, policies, realization resources and workload-acting reflexes.
/// `workloads`, when given, is the workload lifecycle semantics of this manifest and program
/// (the compile's); without it they are built here.
base::Status EnrichWorkloadExecutionTopology(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                             const reflexspec::Program* program,
                                             const dsl::WorkloadLifecycleSet* workloads = nullptr);

/// The GPU and network realization envelopes; called by the workload execution topology.
base::Status enrichAuthoredRealizationRelationships(VornExecutionProjection* projection,
                                                    const manifest::Manifest* manifest);

/// Step 3: awareness, reflexes, continuity values, authored decay and their relationships.
base::Status EnrichAdaptationTopology(VornExecutionProjection* projection,
                                      const dsl::VornLifecycleSemantics* semantics);

/// Step 4: the runtime-capable lifecycle states, transitions and the execution-continuity loop.
base::Status EnrichLifecycleTopology(VornExecutionProjection* projection, const dsl::VornLifecycleSemantics* semantics);

/// Step 5: ignition, reflex triggers, recovery transitions, transition bounds and their diagnostics.
base::Status EnrichAdaptiveExecutionClosure(VornExecutionProjection* projection,
                                            const dsl::VornLifecycleSemantics* semantics);

/// Step 6: the accepted products flattened into semantic fields on their elements.
base::Status EnrichSemanticPreservation(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                        const reflexspec::Program* program,
                                        const dsl::VornLifecycleSemantics* semantics);
/// The same, each element record surveyed alone for the budget when `surveyInWalk` is false,
/// as when the walk over its product could not take the record's survey.
base::Status enrichSemanticPreservation(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                        const reflexspec::Program* program,
                                        const dsl::VornLifecycleSemantics* semantics, bool surveyInWalk);
/// The same over records the step gives up as it goes: the reflex program once flattened, the
/// manifest and the lifecycle semantics once flattened and their element records' merges
/// settled (the merges are carried out after, in the same order).
base::Status enrichSemanticPreservation(VornExecutionProjection* projection, CompiledRecords& records,
                                        bool surveyInWalk);

}  // namespace vorn::projection

#endif  // VORN_PROJECTION_ENRICH_H_
