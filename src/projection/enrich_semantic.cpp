// Carries the accepted products into the graph: each product's values are flattened into one
// field table and merged onto the element that stands for it. An element whose record the Vorn's
// products hold reads the Vorn's rows for it instead of flattening the record again.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/json.h"
#include "base/text.h"
#include "projection/enrich.h"
#include "projection/held_rows.h"
#include "projection/semantic_fields.h"

namespace vorn::projection {

namespace {

using base::Json;

Proof manifestProof(std::string sourcePath) {
  return Proof{kProofLevelManifestProjected, kAuthorityManifest, std::move(sourcePath)};
}

// The rows of a sorted product whose keys lie below `prefix`: an element's record is held in
// its Vorn's product under the element's own prefix, so its fields are those rows.
ProductRows rowsUnder(const FieldTable& table, ProductRows rows, std::string_view prefix) {
  auto below = [&table](const FieldTable::Row& row, const std::string& key) { return table.comparePath(row.path, key) < 0; };
  const FieldTable::Rows& all = table.rows();
  auto first = all.begin() + rows.begin;
  auto last = all.begin() + rows.end;
  std::string member(prefix);
  member.push_back('.');
  auto from = std::lower_bound(first, last, member, below);
  member.back() = '.' + 1;
  auto to = std::lower_bound(from, last, member, below);
  return ProductRows{static_cast<uint32_t>(from - all.begin()), static_cast<uint32_t>(to - all.begin()), false};
}

// The element below `count` whose "[i]" the writer writes with `digits` (no leading zero), or
// `count` for none.
size_t indexOfDigits(std::string_view digits, size_t count) {
  if (digits.empty() || (digits[0] == '0' && digits.size() > 1)) return count;
  uint64_t index = 0;
  for (const char digit : digits) {
    if (index <= count) index = index * 10 + static_cast<uint64_t>(digit - '0');
  }
  return index < count ? static_cast<size_t>(index) : count;
}

// The element below `count` whose rows a key is among, from the text after the key's "list[":
// "i]." begins it; `count` for none.
size_t elementIndex(std::string_view rest, size_t count) {
  size_t at = 0;
  while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9') ++at;
  if (at + 1 >= rest.size() || rest[at] != ']' || rest[at + 1] != '.') return count;
  return indexOfDigits(rest.substr(0, at), count);
}

// The rows of each of the first `count` elements of the list a sorted product holds at `list`
// ("manifest.workloads"): for element i, the rows rowsUnder gives for "list[i]", found in one
// pass over the rows below the list instead of a search for each element.
std::vector<ProductRows> elementRows(const FieldTable& table, ProductRows rows, std::string_view list, size_t count) {
  std::string open(list);
  open.push_back('[');
  auto below = [&table](const FieldTable::Row& row, const std::string& key) { return table.comparePath(row.path, key) < 0; };
  const FieldTable::Rows& all = table.rows();
  auto first = all.begin() + rows.begin;
  auto last = all.begin() + rows.end;
  auto from = std::lower_bound(first, last, open, below);
  open.back() = '[' + 1;
  auto to = std::lower_bound(from, last, open, below);
  const auto none = static_cast<uint32_t>(from - all.begin());
  std::vector<ProductRows> out(count, ProductRows{none, none, false});
  // Every key here begins with "list[", and is mostly the list's own key, an element's "[i]"
  // and the members below it: the element is read from the members, each key's chain walked
  // up only to the list, and a key is made whole only when its members part elsewhere.
  std::vector<uint32_t> lists;  // keys whose text is the list's
  std::vector<uint32_t> chain;
  std::string key;
  // The last element member met, whether it is "[i]" as the writer writes it, and that i.
  uint32_t lastElement = FieldTable::kNoParent;
  bool lastWritten = false;
  size_t lastIndex = count;
  for (auto it = from; it != to; ++it) {
    const uint32_t path = it->path;
    // The key's member just below a known list key, and the one below that.
    uint32_t element = FieldTable::kNoParent;
    uint32_t child = FieldTable::kNoParent;
    for (uint32_t at = path, under = FieldTable::kNoParent; at != FieldTable::kNoParent;
         under = at, at = table.parentOf(at)) {
      const uint32_t parent = table.parentOf(at);
      if (parent != FieldTable::kNoParent && std::find(lists.begin(), lists.end(), parent) != lists.end()) {
        element = at;
        child = under;
        break;
      }
    }
    if (element == FieldTable::kNoParent && lists.size() < 8) {
      // The list's key ends where one of this key's members does: that key is the list's.
      chain.clear();
      for (uint32_t at = path; at != FieldTable::kNoParent; at = table.parentOf(at)) chain.push_back(at);
      size_t next = chain.size();
      size_t length = 0;
      while (next > 0 && length < list.size()) length += table.memberOf(chain[--next]).size();
      if (length == list.size() && next > 0) {
        lists.push_back(chain[next]);
        element = chain[next - 1];
        child = next > 1 ? chain[next - 2] : FieldTable::kNoParent;
      }
    }
    if (element != lastElement && element != FieldTable::kNoParent) {
      // "list[i]" then ".name" is element i; "list[i]" alone, or "list[i][j]", is no element's.
      const std::string_view member = table.memberOf(element);
      lastElement = element;
      lastWritten = member.size() >= 3 && member.front() == '[' && member.back() == ']' &&
                    member.find_first_not_of("0123456789", 1) == member.size() - 1;
      lastIndex = lastWritten ? indexOfDigits(member.substr(1, member.size() - 2), count) : count;
    }
    const std::string_view next = child == FieldTable::kNoParent ? std::string_view(".") : table.memberOf(child);
    size_t index = count;
    if (element != FieldTable::kNoParent && lastWritten && !next.empty()) {
      if (child != FieldTable::kNoParent && next.front() == '.') index = lastIndex;
    } else {
      key.clear();
      table.appendPath(key, path);
      index = elementIndex(std::string_view(key).substr(list.size() + 1), count);
    }
    if (index >= count) continue;
    const auto row = static_cast<uint32_t>(it - all.begin());
    ProductRows& held = out[index];
    if (held.begin == held.end) held.begin = row;
    held.end = row + 1;
  }
  return out;
}

// The proof of a record's fields before it is kept: most records cite their node's own source,
// and their fields then share the node's proof.
struct RecordProof {
  std::string_view level;
  std::string_view authority;
  std::string_view sourcePath;
};

// `list` followed by "[index]", written over `out`.
std::string_view writeIndexed(std::string& out, std::string_view list, size_t index) {
  out.assign(list).push_back('[');
  base::appendUint(out, index);
  out.push_back(']');
  return out;
}

// A record held whole in one of the Vorn's products: its rows there, and its prefix there.
struct HeldProduct {
  ProductRows rows;
  std::string_view heldPrefix;
  // The record's survey, when the product's flattening took it; else it is surveyed alone.
  const AcceptedProductSurvey* survey = nullptr;
};

// Row by row over the manifest's element records; a record whose node is missing is passed over.
class SemanticPreservation {
 public:
  SemanticPreservation(VornExecutionProjection& projection, FieldListBuilder& lists, FlattenBudget& budget)
      : projection_(projection), lists_(lists), budget_(budget) {}

  /// The node with the identifier projectionID(kind, parts), else nullptr; the identifier is
  /// only looked up, so it is written in a buffer kept for the next.
  Node* nodeOf(std::string_view kind, std::initializer_list<std::string_view> parts) {
    assignProjectionID(id_, kind, parts);
    return projectionNodeMutable(projection_, id_);
  }

  /// Merges `record`, which the Vorn's products hold (`held`), onto `node` under `prefix`, its
  /// fields proven by `proof`; `describe` names it in an error.
  template <typename Record, typename Describe>
  base::Status preserve(Node& node, std::string_view prefix, const Record& record, const RecordProof& proof,
                        const HeldProduct& held, Describe describe) {
    base::Result<ProductRows> rows =
        heldRows(prefix, held.survey != nullptr ? *held.survey : surveyProduct(recordSource(record)), held);
    if (!rows.ok()) return base::Error(describe(std::move(rows).error()));
    // The record mostly has the node's own source: its fields then share the node's proof.
    const Proof& own = node.Proof;
    const bool nodeCites =
        own.Level == proof.level && own.Authority == proof.authority && own.SourcePath == proof.sourcePath;
    lists_.merge(node.Semantics, *rows, nodeCites ? node.Proof : keptProof(proof), prefix);
    return base::Ok();
  }

 private:
  // A proof kept as long as the graph, its path cut from the element slab: thousands of records
  // cite a source of their own.
  SharedProof keptProof(const RecordProof& proof) {
    return Proof{proof.level, proof.authority, projection_.Lookup.ElementIDs.make(proof.sourcePath)};
  }

  // The record's rows are the held rows, under the record's own prefix: charged to the budget as
  // flattening the record again would be.
  base::Result<ProductRows> heldRows(std::string_view prefix, const AcceptedProductSurvey& survey,
                                     const HeldProduct& held) {
    const std::string_view key = base::trimSpace(prefix);
    if (key.empty()) return base::Error("semantic field prefix is empty");
    if (!budget_.spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
      return base::errorf("semantic fields under %q are too large after flattening", key);
    }
    if (held.heldPrefix == key) return held.rows;
    return renamer_.rename(lists_.table(), held.rows, held.heldPrefix, key);
  }

  VornExecutionProjection& projection_;
  FieldListBuilder& lists_;
  FlattenBudget& budget_;
  HeldRowRenamer renamer_;
  std::string id_;
};

constexpr char kErrorPrefix[] = "projection semantic preservation: ";

std::string rowError(std::string_view format, const base::Error& inner) {
  return kErrorPrefix + base::format(format, inner);
}

template <typename Arg>
std::string rowError(std::string_view format, const Arg& arg, const base::Error& inner) {
  return kErrorPrefix + base::format(format, arg, inner);
}

// The rows of one of the Vorn's products. The product encodes each element record the way the
// record alone encodes, under the element's own prefix (or, for a reflex, under its place in
// its class's list), so it holds every element record whole.
// The records a product holds as the elements of one of its lists.
struct HeldList {
  std::vector<ProductRows> rows;
  const ElementSurveys* surveys = nullptr;  // theirs, when the product's flattening took them

  HeldProduct at(size_t index, std::string_view prefix) const {
    return HeldProduct{rows[index], prefix, surveys != nullptr ? &surveys->elements[index] : nullptr};
  }
};

struct HeldIn {
  const FieldTable& table;
  ProductRows rows;
  // The product's prefix, and the surveys of the elements of some of its lists.
  std::string_view prefix;
  std::span<const ElementSurveys> surveys;

  // The record the product holds at `prefix`.
  HeldProduct at(std::string_view at) const { return HeldProduct{rowsUnder(table, rows, at), at}; }
  // The records the product holds as the first `count` elements of the list at `list`.
  HeldList elements(std::string_view list, size_t count) const {
    HeldList held{elementRows(table, rows, list, count)};
    for (const ElementSurveys& taken : surveys) {
      if (taken.found && taken.elements.size() == count && list.size() == prefix.size() + taken.list.size() &&
          list.starts_with(prefix) && list.ends_with(taken.list)) {
        held.surveys = &taken;
      }
    }
    return held;
  }
};

// The records of one list of the manifest (`list` in the product, `source` in proofs), each
// merged onto the node `kind:<name>`; a record with a blank name has none.
template <typename Element, typename NameOf>
base::Status preserveElements(SemanticPreservation& step, const HeldIn& held, std::string_view list,
                              std::string_view source, std::string_view kind, const std::vector<Element>& elements,
                              const NameOf& nameOf, std::string_view error) {
  const HeldList rows = held.elements(list, elements.size());
  std::string prefix;
  std::string sourcePath;
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string_view name = base::trimSpace(nameOf(elements[i]));
    if (name.empty()) continue;
    Node* node = step.nodeOf(kind, {name});
    if (node == nullptr) continue;
    writeIndexed(prefix, list, i);
    const RecordProof proof{kProofLevelManifestProjected, kAuthorityManifest, writeIndexed(sourcePath, source, i)};
    VORN_CHECK(step.preserve(*node, prefix, elements[i], proof, rows.at(i, prefix),
                             [&](const base::Error& e) { return rowError(error, name, e); }));
  }
  return base::Ok();
}

RecordProof manifestRecordProof(std::string_view sourcePath) {
  return RecordProof{kProofLevelManifestProjected, kAuthorityManifest, sourcePath};
}

base::Status preserveManifestElements(SemanticPreservation& step, const manifest::Manifest& manifest,
                                      const HeldIn& held) {
  VORN_CHECK(preserveElements(step, held, "manifest.workloads", "Manifest.Workloads", "workload", manifest.Workloads,
                              [](const auto& workload) -> std::string_view { return workload.Name; },
                              "workload %q: %w"));
  if (manifest.GPU) {
    const manifest::GPUProfile& gpu = *manifest.GPU;
    VORN_CHECK(preserveElements(step, held, "manifest.gpu.profiles", "Manifest.GPU.Profiles", "gpu-profile",
                                gpu.Profiles, [](const auto& profile) -> std::string_view { return profile.Name; },
                                "GPU profile %q: %w"));
    VORN_CHECK(preserveElements(step, held, "manifest.gpu.claims", "Manifest.GPU.Claims", "gpu-claim", gpu.Claims,
                                [](const auto& claim) -> std::string_view { return claim.Workload; },
                                "GPU claim %q: %w"));
    if (Node* node = step.nodeOf("resource", {"gpu-execution"})) {
      VORN_CHECK(step.preserve(*node, "manifest.gpu", gpu, manifestRecordProof("Manifest.GPU"), held.at("manifest.gpu"),
                               [&](const base::Error& e) { return rowError("GPU realization: %w", e); }));
    }
  }
  if (manifest.NICProfile) {
    std::string_view name = base::trimSpace(manifest.NICProfile->Name);
    Node* node = name.empty() ? nullptr : step.nodeOf("nic", {name});
    if (node != nullptr) {
      VORN_CHECK(step.preserve(*node, "manifest.nic_profile", *manifest.NICProfile,
                               manifestRecordProof("Manifest.NICProfile"), held.at("manifest.nic_profile"),
                               [&](const base::Error& e) { return rowError("NIC: %w", e); }));
    }
  }
  if (manifest.RoCE) {
    std::string_view interface = base::trimSpace(manifest.RoCE->Interface);
    Node* node = interface.empty() ? nullptr : step.nodeOf("roce", {interface});
    if (node != nullptr) {
      VORN_CHECK(step.preserve(*node, "manifest.roce", *manifest.RoCE, manifestRecordProof("Manifest.RoCE"),
                               held.at("manifest.roce"), [&](const base::Error& e) { return rowError("RoCE: %w", e); }));
    }
  }
  if (manifest.Network) {
    if (Node* node = step.nodeOf("resource", {"network-execution"})) {
      VORN_CHECK(step.preserve(*node, "manifest.network", *manifest.Network, manifestRecordProof("Manifest.Network"),
                               held.at("manifest.network"),
                               [&](const base::Error& e) { return rowError("network realization: %w", e); }));
    }
  }
  if (manifest.Policies) {
    const std::vector<manifest::PolicyRule>& policies = *manifest.Policies;
    const HeldList policyRows = held.elements("manifest.policies", policies.size());
    std::string prefix;
    std::string sourcePath;
    for (size_t i = 0; i < policies.size(); ++i) {
      const manifest::PolicyRule& policy = policies[i];
      const std::string index = std::to_string(i);
      Node* node = step.nodeOf("policy", {index, policy.Kind, policy.Target, policy.Action});
      if (node == nullptr) continue;
      writeIndexed(prefix, "manifest.policies", i);
      VORN_CHECK(step.preserve(*node, prefix, policy,
                               manifestRecordProof(writeIndexed(sourcePath, "Manifest.Policies", i)),
                               policyRows.at(i, prefix),
                               [&](const base::Error& e) { return rowError("policy[%d]: %w", i, e); }));
    }
  }
  const manifest::TelemetrySpec& telemetry = manifest.Telemetry;
  VORN_CHECK(preserveElements(step, held, "manifest.telemetry.metrics", "Manifest.Telemetry.Metrics", "observable",
                              telemetry.Metrics, [](const auto& metric) -> std::string_view { return metric.Name; },
                              "metric %q: %w"));
  VORN_CHECK(preserveElements(step, held, "manifest.telemetry.signals", "Manifest.Telemetry.Signals", "observable",
                              telemetry.Signals, [](const auto& signal) -> std::string_view { return signal.Name; },
                              "signal %q: %w"));
  VORN_CHECK(preserveElements(step, held, "manifest.telemetry.baselines", "Manifest.Telemetry.Baselines", "baseline",
                              telemetry.Baselines,
                              [](const auto& baseline) -> std::string_view { return baseline.Signal; },
                              "baseline %q: %w"));
  VORN_CHECK(preserveElements(step, held, "manifest.telemetry.drift", "Manifest.Telemetry.Drift", "drift",
                              telemetry.Drift, [](const auto& drift) -> std::string_view { return drift.Name; },
                              "drift %q: %w"));
  return base::Ok();
}

base::Status preserveReflexes(SemanticPreservation& step, const dsl::VornLifecycleReflexes& reflexes,
                              const HeldIn& held) {
  struct Class {
    const std::vector<dsl::VornLifecycleRule>* rules;
    const char* name;
  };
  std::string heldAt;
  std::string prefix;
  std::string heldPrefix;
  std::string sourcePath;
  for (const Class& list : {Class{&reflexes.Scoped, "Scoped"}, Class{&reflexes.Movement, "Movement"},
                            Class{&reflexes.Decay, "Decay"}, Class{&reflexes.Unclassified, "Unclassified"}}) {
    heldAt.assign("vorn_lifecycle.Reflexes.").append(list.name);
    const HeldList rules = held.elements(heldAt, list.rules->size());
    for (size_t i = 0; i < list.rules->size(); ++i) {
      const dsl::VornLifecycleRule& rule = (*list.rules)[i];
      std::string_view id = base::trimSpace(rule.ID);
      if (id.empty()) continue;
      Node* node = step.nodeOf("reflex", {id});
      if (node == nullptr) continue;
      // The key carries the identifier as authored (trimmed); the node has its normalised form.
      prefix.assign("vorn_lifecycle.reflexes.").append(id);
      sourcePath.assign("VornLifecycle.Reflexes[").append(id).push_back(']');
      writeIndexed(heldPrefix, heldAt, i);
      VORN_CHECK(step.preserve(*node, prefix, rule,
                               RecordProof{kProofLevelCompiled, kAuthorityReflexProgram, sourcePath},
                               rules.at(i, heldPrefix),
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

base::Status preserveTransitions(VornExecutionProjection& projection, FieldListBuilder& lists) {
  auto flatten = [&lists](std::string_view prefix, const Json& tree) {
    return flattenProductRows(lists.table(), prefix, tree, surveyAcceptedProduct(tree));
  };
  for (Transition& transition : projection.Transitions) {
    base::Result<ProductRows> rows = flatten("transition", transitionRecord(transition));
    if (!rows.ok()) return base::Error(rowError("transition %q: %w", transition.ID, std::move(rows).error()));
    lists.merge(transition.Semantics, *rows, SharedProof(transition.Proof), "transition");
    for (TransitionBound& bound : transition.Bounds) {
      rows = flatten("transition_bound", boundRecord(bound));
      if (!rows.ok()) {
        return base::Error(kErrorPrefix + base::format("transition %q bound %q: %w", transition.ID, bound.ID,
                                                       std::move(rows).error()));
      }
      lists.merge(bound.Semantics, *rows, SharedProof(bound.Proof), "transition_bound");
    }
  }
  return base::Ok();
}

std::vector<ElementSurveys> surveysOf(std::initializer_list<std::string_view> lists) {
  std::vector<ElementSurveys> out;
  out.reserve(lists.size());
  for (std::string_view list : lists) out.push_back(ElementSurveys{std::string(list), {}, false});
  return out;
}

}  // namespace

base::Status EnrichSemanticPreservation(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                        const reflexspec::Program* program,
                                        const dsl::VornLifecycleSemantics* semantics) {
  return enrichSemanticPreservation(projection, manifest, program, semantics, true);
}

base::Status enrichSemanticPreservation(VornExecutionProjection* projection, const manifest::Manifest* manifest,
                                        const reflexspec::Program* program,
                                        const dsl::VornLifecycleSemantics* semantics, bool surveyInWalk) {
  if (projection == nullptr) return base::Error("projection semantic preservation: projection is nil");
  if (manifest == nullptr) return base::Error("projection semantic preservation: manifest is nil");
  if (program == nullptr) return base::Error("projection semantic preservation: reflex program is nil");
  if (semantics == nullptr) return base::Error("projection semantic preservation: vorn lifecycle semantics is nil");

  std::string vornID = projectionID("vorn", {base::trimSpace(manifest->Name)});
  Node* vorn = projectionNodeMutable(*projection, vornID);
  if (vorn == nullptr) {
    return base::errorf("projection semantic preservation: canonical Vorn node %q is missing", vornID);
  }

  // One table for the whole graph: every element that carries a record repeats the values the
  // Vorn's products hold, and takes its rows from there.
  FieldListBuilder lists(std::make_shared<FieldTable>());
  FlattenBudget budget;
  // Fields merged before a failure stay where they were merged.
  auto preserve = [&]() -> base::Status {
    // The Vorn node carries the three whole products, each group sorted and in this order. The
    // three prefixes begin with different letters, so a product's keys can only meet the fields
    // the node carried before.
    auto flattenVorn = [&](std::string_view prefix, const ProductSource& product, const Proof& proof,
                           std::string_view describe, std::span<ElementSurveys> elements) -> base::Result<ProductRows> {
      base::Result<ProductRows> rows = flattenProductRows(lists.table(), prefix, product, &budget, elements);
      if (!rows.ok()) return base::Error(rowError(describe, std::move(rows).error()));
      const ProductRows merged = mergeRepeatedRows(lists.table(), *rows);
      lists.merge(vorn->Semantics, merged, SharedProof(proof), prefix, false);
      return merged;
    };
    // The element records are surveyed as their lists are flattened, not each walked again.
    std::vector<ElementSurveys> manifestLists;
    std::vector<ElementSurveys> reflexLists;
    if (surveyInWalk) {
      manifestLists = surveysOf({".workloads", ".gpu.profiles", ".gpu.claims", ".policies", ".telemetry.metrics",
                                 ".telemetry.signals", ".telemetry.baselines", ".telemetry.drift"});
      reflexLists = surveysOf({".Reflexes.Scoped", ".Reflexes.Movement", ".Reflexes.Decay", ".Reflexes.Unclassified"});
    }
    VORN_TRY(ProductRows manifestRows, flattenVorn("manifest", recordSource(*manifest), manifestProof("Manifest"),
                                                   "manifest: %w", manifestLists));
    VORN_CHECK(flattenVorn("reflex_program", recordSource(*program),
                           Proof{kProofLevelCompiled, kAuthorityReflexProgram, "ReflexProgram"}, "reflex program: %w",
                           {}));
    VORN_TRY(ProductRows lifecycleRows, flattenVorn("vorn_lifecycle", recordSource(*semantics),
                                                    manifestProof("VornLifecycle"), "lifecycle semantics: %w",
                                                    reflexLists));

    SemanticPreservation step(*projection, lists, budget);
    VORN_CHECK(preserveManifestElements(step, *manifest, HeldIn{lists.table(), manifestRows, "manifest", manifestLists}));
    VORN_CHECK(preserveReflexes(step, semantics->Reflexes,
                                HeldIn{lists.table(), lifecycleRows, "vorn_lifecycle", reflexLists}));
    VORN_CHECK(preserveTransitions(*projection, lists));
    return base::Ok();
  };
  base::Status status = preserve();
  lists.finish();
  return status;
}

}  // namespace vorn::projection
