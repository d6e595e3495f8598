// Carries the accepted products into the graph: each product's JSON tree is flattened into
// semantic fields and merged onto the element that stands for it.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/json.h"
#include "base/text.h"
#include "projection/enrich.h"
#include "projection/semantic_fields.h"

namespace vorn::projection {

namespace {

using base::Json;

Proof manifestProof(std::string sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, std::move(sourcePath)};
}

std::string indexed(std::string_view text, size_t index) {
  std::string out;
  out.reserve(text.size() + 24);
  out.append(text).push_back('[');
  base::appendUint(out, index);
  out.push_back(']');
  return out;
}

// Row by row over the manifest's element records; a record whose node is missing is passed over.
class SemanticPreservation {
 public:
  /// Values come from `values`; a record's keys and values that the Vorn's own fields repeat (its
  /// products hold every record under the same path) share the Vorn's texts.
  SemanticPreservation(VornExecutionProjection* projection, base::SharedTextPool& values,
                       base::SharedTextSlab& newKeys, FlattenBudget& budget, const Node& vorn)
      : projection_(projection), values_(values), newKeys_(newKeys), budget_(budget), vorn_(vorn) {}

  /// Merges `record` onto the node `nodeID` under `prefix`; `describe` names it in an error.
  template <typename Record, typename Describe>
  base::Status preserve(const std::string& nodeID, std::string_view prefix, const Record& record, const Proof& proof,
                        Describe describe) {
    Node* node = projectionNodeMutable(projection_, nodeID);
    if (node == nullptr) return base::Ok();
    // The Vorn's fields are read while the node's change: never the same list.
    const FieldTexts texts(values_, node == &vorn_ ? nullptr : &vorn_.Semantics.items(), &newKeys_, &budget_);
    std::vector<SemanticField>& fields = node->Semantics.edit();
    const size_t start = fields.size();
    MergedKeys* merged = mergedKeys(*node, fields);
    // The first merge onto a node compares its keys with the node's own fields by a scan.
    size_t comparable = static_cast<size_t>(-1);
    if (merged != nullptr) comparable = merged->anyBeginsWith(base::trimSpace(prefix)) ? comparable : 0;
    base::Status status =
        mergeAcceptedProductFields(fields, prefix, base::JsonObject::toJson(record), proof, texts, comparable);
    if (!status.ok()) return base::Error(describe(std::move(status).error()));
    if (merged != nullptr) merged->add(fields, start);
    return base::Ok();
  }

 private:
  // The trimmed keys of a node's fields, sorted. A product's keys all begin with its prefix, so
  // they can only meet an earlier key that does too; asking the sorted keys instead of scanning
  // the list keeps many products merged onto one node (a workload's GPU claims) linear.
  class MergedKeys {
   public:
    bool anyBeginsWith(std::string_view prefix) const {
      auto it = keys_.lower_bound(prefix);
      return it != keys_.end() && it->starts_with(prefix);
    }
    // Keys view the fields' shared texts, which stay put when the list grows or is merged.
    void add(const std::vector<SemanticField>& fields, size_t from) {
      for (size_t i = from; i < fields.size(); ++i) keys_.insert(base::trimSpace(fields[i].Key));
    }

   private:
    std::set<std::string_view> keys_;
  };

  // The sorted keys of a node met before in this step, made on its second merge; null on its first.
  MergedKeys* mergedKeys(const Node& node, const std::vector<SemanticField>& fields) {
    auto [it, first] = merged_.try_emplace(&node);
    if (first) return nullptr;
    if (!it->second) {
      it->second = std::make_unique<MergedKeys>();
      it->second->add(fields, 0);
    }
    return it->second.get();
  }

  VornExecutionProjection* projection_;
  base::SharedTextPool& values_;
  base::SharedTextSlab& newKeys_;
  FlattenBudget& budget_;
  const Node& vorn_;
  std::unordered_map<const Node*, std::unique_ptr<MergedKeys>> merged_;  // looked up, never walked
};

constexpr char kErrorPrefix[] = "projection semantic preservation: ";

std::string rowError(std::string_view format, const base::Error& inner) {
  return kErrorPrefix + base::format(format, inner);
}

template <typename Arg>
std::string rowError(std::string_view format, const Arg& arg, const base::Error& inner) {
  return kErrorPrefix + base::format(format, arg, inner);
}

base::Status preserveManifestElements(SemanticPreservation& step, const manifest::Manifest& manifest) {
  for (size_t i = 0; i < manifest.Workloads.size(); ++i) {
    std::string_view name = base::trimSpace(manifest.Workloads[i].Name);
    if (name.empty()) continue;
    VORN_CHECK(step.preserve(projectionID("workload", {name}), indexed("manifest.workloads", i), manifest.Workloads[i],
                             manifestProof(indexed("Manifest.Workloads", i)),
                             [&](const base::Error& e) { return rowError("workload %q: %w", name, e); }));
  }
  if (manifest.GPU) {
    const manifest::GPUProfile& gpu = *manifest.GPU;
    for (size_t i = 0; i < gpu.Profiles.size(); ++i) {
      std::string_view name = base::trimSpace(gpu.Profiles[i].Name);
      if (name.empty()) continue;
      VORN_CHECK(step.preserve(projectionID("gpu-profile", {name}), indexed("manifest.gpu.profiles", i),
                               gpu.Profiles[i], manifestProof(indexed("Manifest.GPU.Profiles", i)),
                               [&](const base::Error& e) { return rowError("GPU profile %q: %w", name, e); }));
    }
    for (size_t i = 0; i < gpu.Claims.size(); ++i) {
      std::string_view workload = base::trimSpace(gpu.Claims[i].Workload);
      if (workload.empty()) continue;
      VORN_CHECK(step.preserve(projectionID("gpu-claim", {workload}), indexed("manifest.gpu.claims", i), gpu.Claims[i],
                               manifestProof(indexed("Manifest.GPU.Claims", i)),
                               [&](const base::Error& e) { return rowError("GPU claim %q: %w", workload, e); }));
    }
    VORN_CHECK(step.preserve(projectionID("resource", {"gpu-execution"}), "manifest.gpu", gpu,
                             manifestProof("Manifest.GPU"),
                             [&](const base::Error& e) { return rowError("GPU realization: %w", e); }));
  }
  if (manifest.NICProfile) {
    std::string_view name = base::trimSpace(manifest.NICProfile->Name);
    if (!name.empty()) {
      VORN_CHECK(step.preserve(projectionID("nic", {name}), "manifest.nic_profile", *manifest.NICProfile,
                               manifestProof("Manifest.NICProfile"),
                               [&](const base::Error& e) { return rowError("NIC: %w", e); }));
    }
  }
  if (manifest.RoCE) {
    std::string_view interface = base::trimSpace(manifest.RoCE->Interface);
    if (!interface.empty()) {
      VORN_CHECK(step.preserve(projectionID("roce", {interface}), "manifest.roce", *manifest.RoCE,
                               manifestProof("Manifest.RoCE"),
                               [&](const base::Error& e) { return rowError("RoCE: %w", e); }));
    }
  }
  if (manifest.Network) {
    VORN_CHECK(step.preserve(projectionID("resource", {"network-execution"}), "manifest.network", *manifest.Network,
                             manifestProof("Manifest.Network"),
                             [&](const base::Error& e) { return rowError("network realization: %w", e); }));
  }
  if (manifest.Policies) {
    const std::vector<manifest::PolicyRule>& policies = *manifest.Policies;
    for (size_t i = 0; i < policies.size(); ++i) {
      const manifest::PolicyRule& policy = policies[i];
      std::string index = std::to_string(i);
      VORN_CHECK(step.preserve(projectionID("policy", {index, policy.Kind, policy.Target, policy.Action}),
                               indexed("manifest.policies", i), policy, manifestProof(indexed("Manifest.Policies", i)),
                               [&](const base::Error& e) { return rowError("policy[%d]: %w", i, e); }));
    }
  }
  const manifest::TelemetrySpec& telemetry = manifest.Telemetry;
  for (size_t i = 0; i < telemetry.Metrics.size(); ++i) {
    std::string_view name = base::trimSpace(telemetry.Metrics[i].Name);
    if (name.empty()) continue;
    VORN_CHECK(step.preserve(projectionID("observable", {name}), indexed("manifest.telemetry.metrics", i),
                             telemetry.Metrics[i], manifestProof(indexed("Manifest.Telemetry.Metrics", i)),
                             [&](const base::Error& e) { return rowError("metric %q: %w", name, e); }));
  }
  for (size_t i = 0; i < telemetry.Signals.size(); ++i) {
    std::string_view name = base::trimSpace(telemetry.Signals[i].Name);
    if (name.empty()) continue;
    VORN_CHECK(step.preserve(projectionID("observable", {name}), indexed("manifest.telemetry.signals", i),
                             telemetry.Signals[i], manifestProof(indexed("Manifest.Telemetry.Signals", i)),
                             [&](const base::Error& e) { return rowError("signal %q: %w", name, e); }));
  }
  for (size_t i = 0; i < telemetry.Baselines.size(); ++i) {
    std::string_view signal = base::trimSpace(telemetry.Baselines[i].Signal);
    if (signal.empty()) continue;
    VORN_CHECK(step.preserve(projectionID("baseline", {signal}), indexed("manifest.telemetry.baselines", i),
                             telemetry.Baselines[i], manifestProof(indexed("Manifest.Telemetry.Baselines", i)),
                             [&](const base::Error& e) { return rowError("baseline %q: %w", signal, e); }));
  }
  for (size_t i = 0; i < telemetry.Drift.size(); ++i) {
    std::string_view name = base::trimSpace(telemetry.Drift[i].Name);
    if (name.empty()) continue;
    VORN_CHECK(step.preserve(projectionID("drift", {name}), indexed("manifest.telemetry.drift", i), telemetry.Drift[i],
                             manifestProof(indexed("Manifest.Telemetry.Drift", i)),
                             [&](const base::Error& e) { return rowError("drift %q: %w", name, e); }));
  }
  return base::Ok();
}

base::Status preserveReflexes(SemanticPreservation& step, const dsl::VornLifecycleReflexes& reflexes) {
  const Proof compiled{kProofLevelCompiled, kAuthorityReflexProgram, ""};
  for (const auto* list : {&reflexes.Scoped, &reflexes.Movement, &reflexes.Decay, &reflexes.Unclassified}) {
    for (const dsl::VornLifecycleRule& rule : *list) {
      std::string_view id = base::trimSpace(rule.ID);
      if (id.empty()) continue;
      // The key carries the identifier as authored (trimmed); the node has its normalised form.
      std::string prefix("vorn_lifecycle.reflexes.");
      prefix.append(id);
      Proof proof = compiled;
      proof.SourcePath.append("VornLifecycle.Reflexes[").append(id).push_back(']');
      VORN_CHECK(step.preserve(projectionID("reflex", {id}), prefix, rule, proof,
                               [&](const base::Error& e) { return rowError("reflex %q: %w", id, e); }));
    }
  }
  return base::Ok();
}

// The facts a transition and a bound carry of themselves, under their field names.
Json transitionRecord(const Transition& t) {
  return base::JsonObject()
      .field("From", t.From)
      .field("To", t.To)
      .field("Kind", t.Kind)
      .field("Triggers", t.Triggers)
      .done();
}

Json boundRecord(const TransitionBound& b) {
  return base::JsonObject().field("Bound", b.Bound).field("SemanticTarget", b.SemanticTarget).done();
}

base::Status preserveTransitions(VornExecutionProjection* projection, base::SharedTextPool& texts) {
  for (Transition& transition : projection->Transitions) {
    base::Status status = mergeAcceptedProductFields(transition.Semantics.edit(), "transition",
                                                     transitionRecord(transition), transition.Proof, texts);
    if (!status.ok()) return base::Error(rowError("transition %q: %w", transition.ID, std::move(status).error()));
    for (TransitionBound& bound : transition.Bounds) {
      status = mergeAcceptedProductFields(bound.Semantics.edit(), "transition_bound", boundRecord(bound), bound.Proof,
                                          texts);
      if (!status.ok()) {
        return base::Error(kErrorPrefix + base::format("transition %q bound %q: %w", transition.ID, bound.ID,
                                                       std::move(status).error()));
      }
    }
  }
  return base::Ok();
}

}  // namespace

base::Status EnrichSemanticPreservation(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                        const reflexspec::Program* program,
                                        const dsl::VornLifecycleSemantics* semantics) {
  if (projection == nullptr) return base::Error("projection semantic preservation: projection is nil");
  if (manifest == nullptr) return base::Error("projection semantic preservation: manifest is nil");
  if (program == nullptr) return base::Error("projection semantic preservation: reflex program is nil");
  if (semantics == nullptr) return base::Error("projection semantic preservation: vorn lifecycle semantics is nil");

  std::string vornID = projectionID("vorn", {base::trimSpace(manifest->Name)});
  Node* vorn = projectionNodeMutable(projection, vornID);
  if (vorn == nullptr) {
    return base::errorf("projection semantic preservation: canonical Vorn node %q is missing", vornID);
  }

  // The Vorn node carries the three whole products, each group sorted and in this order. The
  // trees are encoded first so that the node's fields, by far the largest list of the graph,
  // are reserved once instead of regrowing under each product. The three prefixes begin with
  // different letters, so a product's keys can only meet the fields the node carried before.
  Json manifestTree = recordToJson(*manifest);
  Json programTree = reflexspec::recordToJson(*program);
  Json lifecycleTree = dsl::recordToJson(*semantics);
  // Each tree is walked once for its size; the merges take that survey instead of a second walk.
  const AcceptedProductSurvey manifestSurvey = surveyAcceptedProduct(manifestTree);
  const AcceptedProductSurvey programSurvey = surveyAcceptedProduct(programTree);
  const AcceptedProductSurvey lifecycleSurvey = surveyAcceptedProduct(lifecycleTree);
  std::vector<SemanticField>& fields = vorn->Semantics.edit();
  const size_t carried = fields.size();
  // Every element that carries a record repeats the values the Vorn's products hold: one pool
  // for the whole graph gives each distinct value one text.
  base::SharedTextPool texts;
  // The Vorn's keys are each made once and kept for the whole run: cut from a few chunks.
  base::SharedTextSlab keys;
  FlattenBudget budget;
  const FieldTexts vornTexts(texts, nullptr, &keys, &budget);
  fields.reserve(carried + manifestSurvey.fields + programSurvey.fields + lifecycleSurvey.fields);
  base::Status status =
      mergeSurveyedProductFields(fields, "manifest", manifestTree, manifestSurvey, manifestProof("Manifest"), vornTexts,
                                 carried);
  if (!status.ok()) return base::Error(rowError("manifest: %w", std::move(status).error()));
  manifestTree = Json();  // each tree goes as soon as it is flattened
  status = mergeSurveyedProductFields(fields, "reflex_program", programTree, programSurvey,
                                      Proof{kProofLevelCompiled, kAuthorityReflexProgram, "ReflexProgram"}, vornTexts,
                                      carried);
  if (!status.ok()) return base::Error(rowError("reflex program: %w", std::move(status).error()));
  programTree = Json();
  status = mergeSurveyedProductFields(fields, "vorn_lifecycle", lifecycleTree, lifecycleSurvey,
                                      manifestProof("VornLifecycle"), vornTexts, carried);
  if (!status.ok()) return base::Error(rowError("lifecycle semantics: %w", std::move(status).error()));
  lifecycleTree = Json();

  SemanticPreservation step(projection, texts, keys, budget, *vorn);
  VORN_CHECK(preserveManifestElements(step, *manifest));
  VORN_CHECK(preserveReflexes(step, semantics->Reflexes));
  return preserveTransitions(projection, texts);
}

}  // namespace vorn::projection
