#include "projection/enrich_adaptation.h"

#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "projection/enrich.h"

namespace vorn::projection {

namespace {

std::string trimmed(std::string_view s) { return std::string(base::trimSpace(s)); }

SharedProof manifestProof(std::string_view sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, base::SharedText(sourcePath)};
}

// `list` followed by "[index]", written over `out`: a source path only read into a proof.
std::string_view writeIndexed(std::string& out, std::string_view list, size_t index) {
  out.assign(list).push_back('[');
  base::appendUint(out, index);
  out.push_back(']');
  return out;
}

// Adds the membership to the observable node `id`, or adds `node` (an observable whose own
// identifier and name are `id` and `name`) holding it; nothing for a node of another kind there.
void addObservableMembership(VornExecutionProjection& projection, std::string_view id, std::string_view name,
                             ObservableAuthoredMembership membership, Node node) {
  if (Node* existing = projectionNodeByID(projection, id)) {
    if (existing->Kind != kNodeKindObservable) return;
    for (const auto& have : existing->ObservableAuthoredMemberships) {
      if (have.Kind == membership.Kind) return;
    }
    existing->ObservableAuthoredMemberships.push_back(std::move(membership));
    return;
  }
  node.ObservableAuthoredMemberships.push_back(std::move(membership));
  appendProjectionNode(projection, id, name, std::move(node));
}

void appendObservables(VornExecutionProjection& projection, const std::vector<std::string>& names,
                       std::string_view membershipKind, std::string_view listPath) {
  // A node's identifier and name are cut for the graph only when it is added: the identifier is
  // written in a buffer kept for the next, the name read where it stands.
  const base::SharedText kind = elementText(projection, membershipKind);
  std::string sourcePath;
  std::string id;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = base::trimSpace(names[i]);
    if (name.empty()) continue;
    writeIndexed(sourcePath, listPath, i);
    assignProjectionID(id, "observable", {name});
    Node node;
    node.Kind = nodeText(projection, kNodeKindObservable, &Node::Kind);
    node.Summary = nodeText(projection, "authored telemetry observable", &Node::Summary);
    node.Proof = manifestProof(sourcePath);
    // The entry that gives the membership gave the node: its proof is the node's.
    ObservableAuthoredMembership membership{kind, node.Proof};
    addObservableMembership(projection, id, name, std::move(membership), std::move(node));
  }
}

void appendReflexNodes(VornExecutionProjection& projection, const std::vector<dsl::VornLifecycleRule>& rules) {
  std::string sourcePath;
  std::string nodeID;
  for (const auto& rule : rules) {
    std::string_view id = base::trimSpace(rule.ID);
    if (id.empty()) continue;
    assignProjectionID(nodeID, "reflex", {id});
    // The workload step has added most reflex nodes already, with a kind, a name and a proof:
    // merging into such a node takes only the summary, so no proof is built for it.
    Node* existing = base::trimSpace(nodeID).empty() ? nullptr : projectionNodeByID(projection, nodeID);
    if (existing != nullptr && !existing->Kind.empty() && !base::trimSpace(existing->Name).empty() &&
        !existing->Proof->Level.empty()) {
      const std::string summary = adaptationReflexSummary(rule);
      if (!base::trimSpace(summary).empty()) existing->Summary = nodeText(projection, summary, &Node::Summary);
      continue;
    }
    sourcePath.assign("ReflexProgram.Rules[").append(id).push_back(']');
    addNodeOrMerge(projection, nodeID, kNodeKindReflex, id, adaptationReflexSummary(rule),
                      Proof{kProofLevelCompiled, kAuthorityReflexProgram, base::SharedText(sourcePath)});
  }
}

void appendContinuityNode(VornExecutionProjection& projection, std::string_view value) {
  std::string v = trimmed(value);
  if (v.empty()) return;
  addNodeOrMerge(projection, projectionID("continuity", {v}), kNodeKindContinuityState, v,
                    "Vorn continuity semantic", manifestProof("VornLifecycle.Continuity"));
}

// One relationship family of the lifecycle semantics and how it is drawn in the graph.
struct AdaptationRelationshipFamily {
  const std::vector<dsl::VornLifecycleRelationship>& entries;
  std::string_view family;
  std::string_view word;
  std::string_view relationshipClass;
  std::string_view kind;
  std::string_view summary;
  std::string_view level;
  std::string_view authority;
  std::string_view sourcePath;
};

// The word an endpoint's kind is drawn as in the graph.
base::Result<std::string_view> adaptationEndpointWord(std::string_view k, std::string_view n) {
  if (k.empty() || n.empty()) return base::errorf("empty endpoint kind=%q name=%q", k, n);
  if (k == "drift") return std::string_view("drift");
  if (k == "metric" || k == "signal" || k == "derived") return std::string_view("observable");
  if (k == "reflex" || k == "baseline" || k == "workload" || k == "lifecycle" || k == "continuity") return k;
  return base::errorf("unsupported Phase-3 adaptation endpoint %s:%s", k, n);
}

// Writes into `out` the identifier adaptationLifecycleEndpointID returns, in a buffer the
// caller keeps for the next relationship.
base::Status writeAdaptationEndpointID(std::string& out, std::string_view kind, std::string_view name) {
  const std::string_view n = base::trimSpace(name);
  VORN_TRY(const std::string_view word, adaptationEndpointWord(base::trimSpace(kind), n));
  // The word is one of a few lower-case words, normalised as it is: only the name is normalised.
  out.assign(word);
  out.push_back(':');
  appendProjectionIDPart(out, n);
  // A name that normalises to nothing leaves the word alone.
  if (out.size() == word.size() + 1) out.pop_back();
  return base::Ok();
}

base::Status appendRelationshipFamily(VornExecutionProjection& projection, const AdaptationRelationshipFamily& f) {
  // A family's members differ only in their ends: they share the texts, taken from the pool
  // once, and one proof.
  const base::SharedText relationshipClass = elementText(projection, f.relationshipClass);
  const base::SharedText kind = elementText(projection, f.kind);
  const base::SharedText summary = elementText(projection, f.summary);
  const SharedProof proof = Proof{std::string(f.level), std::string(f.authority), std::string(f.sourcePath)};
  // The identifiers are only looked up and cut for the graph: one buffer each serves them all.
  std::string source;
  std::string target;
  std::string id;
  for (const auto& entry : f.entries) {
    if (auto st = writeAdaptationEndpointID(source, entry.FromKind, entry.From); !st.ok()) {
      return base::errorf("projection adaptation topology: %s source: %w", f.family, st.error());
    }
    if (auto st = writeAdaptationEndpointID(target, entry.ToKind, entry.To); !st.ok()) {
      return base::errorf("projection adaptation topology: %s target: %w", f.family, st.error());
    }
    VORN_TRY(auto ends, requireAdaptationProjectionEndpoints(projection, source, target, f.family));
    // The ends are the nodes just found: they give the relationship their own texts and
    // positions, so appending it looks for neither again.
    Relationship relationship;
    relationship.Class = relationshipClass;
    relationship.Kind = kind;
    relationship.From = ends.first->ID;
    relationship.To = ends.second->ID;
    relationship.FromID = static_cast<ElementID>(ends.first - projection.Nodes.data());
    relationship.ToID = static_cast<ElementID>(ends.second - projection.Nodes.data());
    relationship.Summary = summary;
    relationship.Proof = proof;
    assignProjectionRelationshipID(id, source, f.word, target);
    appendProjectionRelationshipIfMissing(projection, id, std::move(relationship));
  }
  return base::Ok();
}

}  // namespace

std::string adaptationReflexSummary(const dsl::VornLifecycleRule& rule) {
  std::string out;
  appendSummaryPart(out, " · ", "", rule.IntentType);
  appendSummaryPart(out, " · ", "", rule.AuthoredVerb);
  appendSummaryPart(out, " · ", "scope=", rule.IntentScope);
  appendSummaryPart(out, " · ", "", rule.Reason);
  return out;
}

base::Result<std::string> adaptationLifecycleEndpointID(std::string_view kind, std::string_view name) {
  std::string out;
  VORN_CHECK(writeAdaptationEndpointID(out, kind, name));
  return out;
}

base::Result<std::pair<const Node*, const Node*>> requireAdaptationProjectionEndpoints(
    const VornExecutionProjection& projection, std::string_view source, std::string_view target,
    std::string_view family) {
  const auto nodeOf = [&projection](std::string_view id) -> const Node* {
    std::string_view trimmed = base::trimSpace(id);
    return trimmed.empty() ? nullptr : projectionNodeByID(projection, trimmed);
  };
  const Node* from = nodeOf(source);
  if (from == nullptr) {
    return base::errorf("projection adaptation topology: %s relationship source node %q is missing", family, source);
  }
  const Node* to = nodeOf(target);
  if (to == nullptr) {
    return base::errorf("projection adaptation topology: %s relationship target node %q is missing", family, target);
  }
  return std::make_pair(from, to);
}

void appendProjectionObservableMembership(VornExecutionProjection& projection, std::string_view kind,
                                          std::string_view level, std::string_view authority,
                                          std::string_view sourcePath, Node node) {
  if (base::trimSpace(node.ID).empty() || node.Kind != kNodeKindObservable) return;
  // The entry that gives the membership mostly gave the node too: its proof is the node's.
  const Proof& nodeProof = node.Proof;
  const bool nodeCites = nodeProof.Level == level && nodeProof.Authority == authority && nodeProof.SourcePath == sourcePath;
  ObservableAuthoredMembership membership{
      elementText(projection, kind),
      nodeCites ? node.Proof : SharedProof(Proof{std::string(level), std::string(authority), std::string(sourcePath)})};
  const base::SharedText id = std::move(node.ID);
  const base::SharedText name = std::move(node.Name);
  addObservableMembership(projection, id, name, std::move(membership), std::move(node));
}

base::Status EnrichAdaptationTopology(VornExecutionProjection* projection,
                                      const dsl::VornLifecycleSemantics* semantics) {
  if (projection == nullptr) return base::Error("projection adaptation topology: projection is nil");
  if (semantics == nullptr) return base::Error("projection adaptation topology: vorn lifecycle semantics is nil");

  const dsl::VornLifecycleAwareness& awareness = semantics->Awareness;
  const dsl::VornLifecycleReflexes& reflexes = semantics->Reflexes;
  const dsl::VornLifecycleRelationships& r = semantics->Relationships;
  reserveProjectionGrowth(*projection,
                          awareness.Metrics.size() + awareness.Signals.size() + awareness.Baselines.size() +
                              awareness.Drifts.size() + reflexes.Scoped.size() + reflexes.Movement.size() +
                              reflexes.Decay.size() + reflexes.Unclassified.size(),
                          r.EvidenceBaseline.size() + r.EvidenceDrift.size() + r.DriftReflex.size() +
                              r.ReflexWorkload.size() + r.ReflexContinuity.size() + r.DecayClosure.size());
  appendObservables(*projection, awareness.Metrics, kObservableAuthoredKindMetric, "VornLifecycle.Awareness.Metrics");
  appendObservables(*projection, awareness.Signals, kObservableAuthoredKindSignal, "VornLifecycle.Awareness.Signals");

  std::string sourcePath;
  for (size_t i = 0; i < awareness.Baselines.size(); ++i) {
    const dsl::VornLifecycleBaseline& baseline = awareness.Baselines[i];
    std::string signal = trimmed(baseline.Signal);
    if (signal.empty()) continue;
    addNodeOrMerge(*projection, projectionID("baseline", {signal}), kNodeKindBaseline, signal,
                      trimmed(baseline.Expect),
                      manifestProof(writeIndexed(sourcePath, "VornLifecycle.Awareness.Baselines", i)));
  }
  for (size_t i = 0; i < awareness.Drifts.size(); ++i) {
    const dsl::VornLifecycleDrift& drift = awareness.Drifts[i];
    std::string name = trimmed(drift.Name);
    if (name.empty()) continue;
    addNodeOrMerge(*projection, projectionID("drift", {name}), kNodeKindDrift, name, trimmed(drift.When),
                      manifestProof(writeIndexed(sourcePath, "VornLifecycle.Awareness.Drifts", i)));
  }

  appendReflexNodes(*projection, reflexes.Scoped);
  appendReflexNodes(*projection, reflexes.Movement);
  appendReflexNodes(*projection, reflexes.Decay);
  appendReflexNodes(*projection, reflexes.Unclassified);

  const dsl::VornLifecycleContinuity& continuity = semantics->Continuity;
  appendContinuityNode(*projection, continuity.AuthoredMode);
  appendContinuityNode(*projection, continuity.LifecycleMode);
  if (continuity.RuleContinuities) {
    for (const auto& value : *continuity.RuleContinuities) appendContinuityNode(*projection, value);
  }
  if (continuity.Decay.Present) {
    addNodeOrMerge(*projection, projectionID("lifecycle", {"decay"}), kNodeKindLifecycleState, "decay",
                      "authored Vorn decay closure", manifestProof("VornLifecycle.Continuity.Decay"));
  }

  const AdaptationRelationshipFamily families[] = {
      {r.EvidenceBaseline, "evidence-baseline", "compared-against", kRelationshipClassEvidence,
       kRelationshipKindComparedAgainst, "observable is evaluated against authored baseline",
       kProofLevelManifestProjected, kAuthorityManifest, "VornLifecycle.Relationships.EvidenceBaseline"},
      {r.EvidenceDrift, "evidence-drift", "derives", kRelationshipClassEvidence, kRelationshipKindDerives,
       "observable contributes to derived drift truth", kProofLevelAuthored, kAuthorityTelemetryContract,
       "VornLifecycle.Relationships.EvidenceDrift"},
      {r.DriftReflex, "observable-reflex", "triggers", kRelationshipClassAdaptive, kRelationshipKindTriggers,
       "compiled reflex depends on this observable truth", kProofLevelCompiled, kAuthorityReflexProgram,
       "VornLifecycle.Relationships.DriftReflex"},
      {r.ReflexWorkload, "reflex-workload", "acts-on", kRelationshipClassAdaptive, kRelationshipKindActsOn,
       "compiled reflex acts on explicitly targeted workload", kProofLevelCompiled, kAuthorityReflexProgram,
       "VornLifecycle.Relationships.ReflexWorkload"},
      {r.ReflexContinuity, "reflex-continuity", "preserves", kRelationshipClassContinuity, kRelationshipKindPreserves,
       "reflex preserves compiled continuity semantics", kProofLevelCompiled, kAuthorityReflexProgram,
       "VornLifecycle.Relationships.ReflexContinuity"},
      {r.DecayClosure, "decay-closure", "closes-with", kRelationshipClassLifecycle, kRelationshipKindClosesWith,
       "decay reflex closes through authored Vorn decay lifecycle", kProofLevelManifestProjected, kAuthorityManifest,
       "VornLifecycle.Relationships.DecayClosure"},
  };
  for (const auto& family : families) VORN_CHECK(appendRelationshipFamily(*projection, family));
  return base::Ok();
}

}  // namespace vorn::projection
