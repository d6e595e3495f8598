#include "projection/build.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/format.h"
#include "base/text.h"
#include "projection/audit.h"
#include "projection/enrich.h"
#include "projection/integrity.h"

namespace vorn::projection {

namespace {

// A spine node and the relationship that attaches it cite the same source: they share one proof.
SharedProof manifestProof(std::string sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, std::move(sourcePath)};
}

// Appends the node; its position, else kNoElement.
ElementID appendSpineNode(VornExecutionProjection& projection, std::string_view id, std::string_view kind,
                          std::string_view name, std::string_view summary, const SharedProof& proof) {
  Node node;
  node.Kind = nodeText(projection, kind, &Node::Kind);
  node.Summary = nodeText(projection, summary, &Node::Summary);
  node.Proof = proof;
  const size_t before = projection.Nodes.size();
  appendProjectionNode(projection, id, name, std::move(node));
  return projection.Nodes.size() == before ? kNoElement : static_cast<ElementID>(before);
}

// The spine appends each end just before or keeps it from the start: `fromAt` and `toAt`, the
// ends' positions, spare looking them up (appending checks them). `id` is a buffer for the
// relationship's identifier, kept for the next.
void appendSpineRelationship(VornExecutionProjection& projection, std::string& id, std::string_view from,
                             ElementID fromAt, std::string_view word, std::string_view to, ElementID toAt,
                             std::string_view relationshipClass, std::string_view kind, std::string_view summary,
                             const SharedProof& proof) {
  Relationship relationship;
  relationship.Class = relationshipText(projection, relationshipClass, &Relationship::Class);
  relationship.Kind = relationshipText(projection, kind, &Relationship::Kind);
  setProjectionRelationshipEnd(projection, from, relationship.From, relationship.FromID, fromAt);
  setProjectionRelationshipEnd(projection, to, relationship.To, relationship.ToID, toAt);
  relationship.Summary = relationshipText(projection, summary, &Relationship::Summary);
  relationship.Proof = proof;
  assignProjectionRelationshipID(id, from, word, to);
  appendProjectionRelationship(projection, id, std::move(relationship));
}

}  // namespace

void reserveProjectionGrowth(VornExecutionProjection& projection, size_t nodes, size_t relationships) {
  constexpr size_t kHeadroom = 64;
  projection.Nodes.reserve(projection.Nodes.size() + nodes + kHeadroom);
  projection.SemanticOrder.reserve(projection.SemanticOrder.size() + nodes + kHeadroom);
  projection.Relationships.reserve(projection.Relationships.size() + relationships + kHeadroom);
}

std::string indexedSourcePath(std::string_view list, size_t index, std::string_view tail) {
  size_t digits = 1;
  for (size_t rest = index; rest >= 10; rest /= 10) ++digits;
  std::string out;
  out.reserve(list.size() + digits + 2 + tail.size());
  out.append(list).push_back('[');
  base::appendUint(out, index);
  out.push_back(']');
  out.append(tail);
  return out;
}

std::string keyedSourcePath(std::string_view list, std::string_view key, std::string_view tail) {
  std::string out;
  out.reserve(list.size() + key.size() + 2 + tail.size());
  out.append(list).push_back('[');
  out.append(key).push_back(']');
  out.append(tail);
  return out;
}

namespace {

// Copies an end that projectionID made to `at`, each ":" as "-"; false when a byte of it is
// beyond ASCII (what it wrote is then to be dropped). Written without a branch per byte: ends
// are short, and ten thousand relationships a run each write two.
bool copyMadeEnd(char* at, std::string_view end) {
  unsigned char seen = 0;
  for (char c : end) {
    seen |= static_cast<unsigned char>(c);
    *at++ = c == ':' ? '-' : c;
  }
  return seen < 0x80;
}

// Whether normalising the word as a part leaves it as it is: lower-case ASCII letters, digits,
// "_" and ".", and single "-" between them (the words the steps name relationships with).
bool isNormalWord(std::string_view word) {
  if (word.empty() || word.front() == '-' || word.back() == '-') return false;
  char before = 0;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!plain && !(c == '-' && before != '-')) return false;
    before = c;
  }
  return true;
}

}  // namespace

void assignProjectionRelationshipID(std::string& out, std::string_view from, std::string_view word,
                                    std::string_view to) {
  // An ASCII identifier projectionID made is a normalised kind and normalised parts joined by
  // ":", none of them starting or ending with "-" or white space: normalising it again as one
  // part only writes each ":" as "-". An end beyond ASCII, or a blank one, takes the whole path.
  if (!from.empty() && !to.empty()) {
    std::string normalized;
    std::string_view part = word;
    if (!isNormalWord(word)) {
      normalized = normalizeProjectionIDPart(word);
      part = normalized;
    }
    constexpr std::string_view kHead = "relationship:";
    // The whole identifier is sized once and written through a pointer.
    out.resize(kHead.size() + from.size() + (part.empty() ? 0 : 1 + part.size()) + 1 + to.size());
    char* at = out.data();
    std::memcpy(at, kHead.data(), kHead.size());
    at += kHead.size();
    bool ascii = copyMadeEnd(at, from);
    at += from.size();
    if (!part.empty()) {
      *at++ = ':';
      std::memcpy(at, part.data(), part.size());
      at += part.size();
    }
    *at++ = ':';
    ascii = copyMadeEnd(at, to) && ascii;
    if (ascii) return;
  }
  assignProjectionID(out, "relationship", {from, word, to});
}

ElementID addNodeOrMerge(VornExecutionProjection& projection, std::string_view id, std::string_view kind,
                         std::string_view name, std::string_view summary, SharedProof proof) {
  Node node;
  node.Kind = nodeText(projection, kind, &Node::Kind);
  node.Summary = nodeText(projection, summary, &Node::Summary);
  node.Proof = std::move(proof);
  return appendProjectionNodeIfMissing(projection, id, name, std::move(node));
}

void appendSummaryPart(std::string& out, std::string_view separator, std::string_view label, std::string_view text) {
  text = base::trimSpace(text);
  if (text.empty()) return;
  if (!out.empty()) out.append(separator);
  out.append(label).append(text);
}

void settleProjectionElements(VornExecutionProjection& projection) {
  // The pools only serve appends: the elements keep their texts, and the pools' tables are not
  // held through the semantic fields' build, the run's highest point.
  projection.Lookup.ElementTexts = base::SharedTextPool();
  projection.Lookup.ElementIDs.release();
  // Relationships are looked up by identifier only to append them once; a later reader that
  // asks indexes them afresh.
  projection.Lookup.Relationships = ProjectionIDIndex();
  // Room was reserved ahead for what each step might add. Giving back what is left copies the
  // lists, here and not at the end, where the field table is at its largest.
  projection.Nodes.shrink_to_fit();
  projection.SemanticOrder.shrink_to_fit();
  projection.Relationships.shrink_to_fit();
}

namespace {

base::Result<VornExecutionProjection> buildProjection(CompiledRecords& records) {
  if (records.manifest() == nullptr) return base::Error("projection build: manifest is nil");
  if (records.program() == nullptr) return base::Error("projection build: reflex program is nil");
  if (records.lifecycle() == nullptr) return base::Error("projection build: vorn lifecycle semantics is nil");

  VORN_TRY(VornExecutionProjection projection,
           BuildVornSemanticSpine(records.manifest()).wrapError("projection build: vorn semantic spine"));
  VORN_CHECK(EnrichWorkloadExecutionTopology(&projection, records.manifest(), records.program(), records.workloads())
                 .wrapError("projection build: workload execution topology"));
  records.releaseWorkloads();
  const dsl::VornLifecycleSemantics* lifecycle = records.lifecycle();
  VORN_CHECK(EnrichAdaptationTopology(&projection, lifecycle).wrapError("projection build: adaptation topology"));
  VORN_CHECK(EnrichLifecycleTopology(&projection, lifecycle).wrapError("projection build: lifecycle topology"));
  VORN_CHECK(EnrichAdaptiveExecutionClosure(&projection, lifecycle)
                 .wrapError("projection build: adaptive execution closure"));
  settleProjectionElements(projection);
  // Gives up each record as it is done with it: the field table grows through this step.
  VORN_CHECK(enrichSemanticPreservation(&projection, records, true).wrapError("projection build: semantic preservation"));
  // Some relationships were appended before the nodes they end at.
  resolveProjectionElementIDs(projection);
  VORN_CHECK(ValidateCrossPerspectiveIntegrity(&projection).wrapError("projection build: cross-perspective integrity"));
  // The integrity the audit starts from was checked just above.
  VORN_CHECK(auditPhase3AcceptanceOfIntact(projection).wrapError("projection build: Phase-3 acceptance"));
  return projection;
}

}  // namespace

base::Result<VornExecutionProjection> BuildVornExecutionProjection(const manifest::Manifest* manifest,
                                                                   const reflexspec::Program* program,
                                                                   const dsl::VornLifecycleSemantics* lifecycle,
                                                                   const dsl::WorkloadLifecycleSet* workloads) {
  CompiledRecords records(manifest, program, lifecycle, workloads);
  return buildProjection(records);
}

base::Result<VornExecutionProjection> BuildVornExecutionProjection(dsl::CompileResult compiled) {
  CompiledRecords records(std::move(compiled));
  return buildProjection(records);
}

base::Result<VornExecutionProjection> BuildVornSemanticSpine(const manifest::Manifest* manifest) {
  if (manifest == nullptr) return base::Error("projection: manifest is nil");
  std::string_view name = base::trimSpace(manifest->Name);
  if (name.empty()) return base::Error("projection: manifest vorn name is empty");

  VornExecutionProjection projection;
  projection.Vorn = ProjectionVorn{
      std::string(name),
      std::string(base::trimSpace(manifest->Intent)),
      std::string(base::trimSpace(manifest->Zone)),
      std::string(base::trimSpace(manifest->Role)),
      std::string(base::trimSpace(manifest->Lineage)),
      std::string(base::trimSpace(manifest->Continuity)),
  };
  const ProjectionVorn& vorn = projection.Vorn;
  projection.Nodes.reserve(manifest->Workloads.size() + 16);
  projection.SemanticOrder.reserve(manifest->Workloads.size() + 16);
  projection.Relationships.reserve(manifest->Workloads.size() + 16);

  std::string vornID = projectionID("vorn", {vorn.Name});
  const ElementID vornAt =
      appendSpineNode(projection, vornID, kNodeKindVorn, vorn.Name, vorn.Role, manifestProof("Manifest.Name"));
  std::string relationshipID;

  if (!vorn.Intent.empty()) {
    std::string intentID = projectionID("intent", {vorn.Intent});
    const SharedProof proof = manifestProof("Manifest.Intent");
    const ElementID intentAt =
        appendSpineNode(projection, intentID, kNodeKindIntent, vorn.Intent, "authored Vorn execution intent", proof);
    appendSpineRelationship(projection, relationshipID, vornID, vornAt, "preserves", intentID, intentAt,
                            kRelationshipClassStructural, kRelationshipKindPreserves,
                            "Vorn execution preserves its authored intent", proof);
  }

  if (manifest->Objectives) appendManifestObjectiveNodes(projection, vornID, *manifest->Objectives);

  if (!vorn.Lineage.empty()) {
    std::string lineageID = projectionID("lineage", {vorn.Lineage});
    const SharedProof proof = manifestProof("Manifest.Lineage");
    const ElementID lineageAt =
        appendSpineNode(projection, lineageID, kNodeKindLineage, vorn.Lineage, "Vorn continuity lineage", proof);
    appendSpineRelationship(projection, relationshipID, vornID, vornAt, "preserves-lineage", lineageID, lineageAt,
                            kRelationshipClassContinuity, kRelationshipKindPreservesLineage,
                            "Vorn execution remains attached to authored lineage", proof);
  }

  if (!vorn.Continuity.empty()) {
    std::string continuityID = projectionID("continuity", {vorn.Continuity});
    const SharedProof proof = manifestProof("Manifest.Continuity");
    const ElementID continuityAt = appendSpineNode(projection, continuityID, kNodeKindContinuityState,
                                                   vorn.Continuity, "authored Vorn continuity mode", proof);
    appendSpineRelationship(projection, relationshipID, vornID, vornAt, "constrained-by", continuityID, continuityAt,
                            kRelationshipClassContinuity, kRelationshipKindConstrainedBy,
                            "Vorn adaptation is bounded by authored continuity", proof);
  }

  std::string workloadID;
  for (size_t i = 0; i < manifest->Workloads.size(); ++i) {
    const auto& workload = manifest->Workloads[i];
    std::string_view workloadName = base::trimSpace(workload.Name);
    if (workloadName.empty()) continue;
    const SharedProof proof = manifestProof(indexedSourcePath("Manifest.Workloads", i));
    assignProjectionID(workloadID, "workload", {workloadName});
    const ElementID workloadAt = appendSpineNode(projection, workloadID, kNodeKindWorkload, workloadName,
                                                 base::trimSpace(manifest::workloadKindText(workload.Kind)), proof);
    appendSpineRelationship(projection, relationshipID, workloadID, workloadAt, "participates-in", vornID, vornAt,
                            kRelationshipClassStructural, kRelationshipKindParticipatesIn,
                            "workload participates in the authored Vorn", proof);
  }
  return projection;
}

void appendManifestObjectiveNodes(VornExecutionProjection& projection, std::string_view vornID,
                                  const manifest::ObjectiveSpec& objectives) {
  struct Objective {
    std::string_view key;
    std::string_view label;
    const std::string& value;
    std::string_view sourcePath;
  };
  const Objective authored[] = {
      {"availability.minimum", "availability", objectives.Availability.Minimum,
       "Manifest.Objectives.Availability.Minimum"},
      {"latency.inference-p99", "inference latency p99", objectives.Latency.InferenceP99,
       "Manifest.Objectives.Latency.InferenceP99"},
      {"latency.embedding-p99", "embedding latency p99", objectives.Latency.EmbeddingP99,
       "Manifest.Objectives.Latency.EmbeddingP99"},
      {"economics.minimum-gpu-roi", "minimum GPU ROI", objectives.Economics.MinimumGPURoi,
       "Manifest.Objectives.Economics.MinimumGPURoi"},
      {"economics.maximum-cost-per-request", "maximum cost per request", objectives.Economics.MaximumCostPerRequest,
       "Manifest.Objectives.Economics.MaximumCostPerRequest"},
      {"utilization.minimum-gpu-utilization", "minimum GPU utilization",
       objectives.Utilization.MinimumGPUUtilization, "Manifest.Objectives.Utilization.MinimumGPUUtilization"},
      {"continuity.mode", "continuity", objectives.Continuity.Mode, "Manifest.Objectives.Continuity.Mode"},
      {"recovery.checkpoint-restore", "checkpoint restore", objectives.Recovery.CheckpointRestore,
       "Manifest.Objectives.Recovery.CheckpointRestore"},
  };
  std::string relationshipID;
  for (const auto& objective : authored) {
    std::string_view value = base::trimSpace(objective.value);
    if (value.empty()) continue;
    std::string objectiveID = projectionID("objective", {objective.key});
    const SharedProof proof = manifestProof(std::string(objective.sourcePath));
    const ElementID objectiveAt =
        appendSpineNode(projection, objectiveID, kNodeKindObjective, objective.label, value, proof);
    appendSpineRelationship(projection, relationshipID, vornID, kNoElement, "preserves", objectiveID, objectiveAt,
                            kRelationshipClassStructural, kRelationshipKindPreserves,
                            "Vorn execution preserves authored objective", proof);
  }
}

}  // namespace vorn::projection
