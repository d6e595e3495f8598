// Carries the accepted products into the graph: each product's values are flattened into one
// field table and merged onto the element that stands for it. An element whose record the Vorn's
// products hold reads the Vorn's rows for it instead of flattening the record again.
#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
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
#include "projection/field_list_builder.h"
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
  // The last key's parent, when it lies below an element, with the element and the member just
  // below the element on its way up (kNoParent when it is the element): its siblings, which
  // follow it, are placed without walking up again.
  uint32_t knownParent = FieldTable::kNoParent;
  uint32_t knownElement = FieldTable::kNoParent;
  uint32_t knownChild = FieldTable::kNoParent;
  for (auto it = from; it != to; ++it) {
    const uint32_t path = it->path;
    // The key's member just below a known list key, and the one below that.
    uint32_t element = FieldTable::kNoParent;
    uint32_t child = FieldTable::kNoParent;
    const uint32_t parentOfPath = table.parentOf(path);
    if (parentOfPath != FieldTable::kNoParent && parentOfPath == knownParent) {
      element = knownElement;
      child = knownChild == FieldTable::kNoParent ? path : knownChild;
    } else {
      for (uint32_t at = path, under = FieldTable::kNoParent; at != FieldTable::kNoParent;
           under = at, at = table.parentOf(at)) {
        const uint32_t parent = table.parentOf(at);
        if (parent != FieldTable::kNoParent && std::find(lists.begin(), lists.end(), parent) != lists.end()) {
          element = at;
          child = under;
          break;
        }
      }
      // A list key's text is the list's, shorter than any key below one of its elements: a list
      // found later is never between a key and its element.
      if (element != FieldTable::kNoParent && element != path) {
        knownParent = parentOfPath;
        knownElement = element;
        knownChild = parentOfPath == element ? FieldTable::kNoParent : child;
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

// "[index]", written in `out` (room for any index).
std::string_view bracketedIndex(std::span<char, 24> out, size_t index) {
  out[0] = '[';
  char* end = std::to_chars(out.data() + 1, out.data() + out.size() - 1, index).ptr;
  *end++ = ']';
  return std::string_view(out.data(), static_cast<size_t>(end - out.data()));
}

// How the records of one list are merged: the key each goes under, the source its fields cite
// and the words of its failure, made from its position and name when the merge is carried out.
struct RecordList {
  enum class Naming : uint8_t {
    kIndexed,  // under "<prefix>[i]", citing "<source>[i]"
    kWhole,    // under "<prefix>", citing "<source>"
    kReflex,   // under "<prefix><name>", held at "<heldAt>[i]", citing "<source><name>]"
  };
  // What a failure names besides the inner error: the record's name, its position, or nothing.
  enum class Describe : uint8_t { kName, kIndex, kAlone };

  Naming naming;
  std::string_view prefix;
  std::string_view source;
  std::string_view level;
  std::string_view authority;
  std::string_view error;
  Describe describe;
  std::string heldAt;
};

// One record's merge, settled while the record lives: the node it goes onto, its rows in the
// Vorn's product and its survey; its list's texts and its name are made into its key, source and
// failure when the merge is carried out.
struct SettledRecord {
  Node* node;
  const AcceptedProductSurvey* survey;
  ProductRows rows;
  uint32_t list;
  uint32_t index;
  uint32_t nameFrom;
  uint32_t nameEnd;
};

constexpr char kErrorPrefix[] = "projection semantic preservation: ";

std::string rowError(std::string_view format, const base::Error& inner) {
  return kErrorPrefix + base::format(format, inner);
}

template <typename Arg>
std::string rowError(std::string_view format, const Arg& arg, const base::Error& inner) {
  return kErrorPrefix + base::format(format, arg, inner);
}

// The manifest's and the lifecycle semantics' element records, each merged onto the node that
// stands for it; a record whose node is missing is passed over. A record's merge is settled while
// its product lives and carried out once every product is flattened, so each product can go as
// soon as it is flattened and its records settled, while the merges, and the budget they are
// charged to, keep the order they always had.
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

  /// Adds a list whose records are settled next; its number.
  uint32_t addList(RecordList list) {
    recordLists_.push_back(std::move(list));
    return static_cast<uint32_t>(recordLists_.size() - 1);
  }

  /// Settles the merge onto `node` of the record at `index` of list `list`, named `name`, held
  /// as `rows` of the Vorn's products; `survey` is the record's as the product's walk took it,
  /// else null, and it is surveyed alone now.
  template <typename Record>
  void settle(uint32_t list, Node& node, size_t index, std::string_view name, const Record& record, ProductRows rows,
              const AcceptedProductSurvey* survey) {
    if (survey == nullptr) survey = &ownSurveys_.emplace_back(surveyProduct(recordSource(record)));
    const auto nameFrom = static_cast<uint32_t>(names_.size());
    names_.append(name);
    settled_.push_back(SettledRecord{&node, survey, rows, list, static_cast<uint32_t>(index), nameFrom,
                                     static_cast<uint32_t>(names_.size())});
  }

  /// Carries out the merges settled, in the order settled; the first failure ends them.
  base::Status mergeSettled() {
    std::string prefix;
    std::string heldAt;
    std::string sourcePath;
    std::array<char, 24> digits;
    for (const SettledRecord& settled : settled_) {
      const RecordList& list = recordLists_[settled.list];
      const std::string_view name = std::string_view(names_).substr(settled.nameFrom, settled.nameEnd - settled.nameFrom);
      // Held under its own key, but for a reflex.
      std::string_view heldPrefix;
      switch (list.naming) {
        case RecordList::Naming::kIndexed: {
          const std::string_view index = bracketedIndex(digits, settled.index);
          prefix.assign(list.prefix).append(index);
          heldPrefix = prefix;
          sourcePath.assign(list.source).append(index);
          break;
        }
        case RecordList::Naming::kWhole:
          prefix.assign(list.prefix);
          heldPrefix = prefix;
          sourcePath.assign(list.source);
          break;
        case RecordList::Naming::kReflex:
          // The key carries the identifier as authored (trimmed); the node has its normalised form.
          prefix.assign(list.prefix).append(name);
          heldPrefix = heldAt.assign(list.heldAt).append(bracketedIndex(digits, settled.index));
          sourcePath.assign(list.source).append(name).push_back(']');
          break;
      }
      base::Result<ProductRows> rows = heldRows(prefix, *settled.survey, settled.rows, heldPrefix);
      if (!rows.ok()) {
        const base::Error inner = std::move(rows).error();
        switch (list.describe) {
          case RecordList::Describe::kName: return base::Error(rowError(list.error, name, inner));
          case RecordList::Describe::kIndex:
            return base::Error(rowError(list.error, static_cast<size_t>(settled.index), inner));
          case RecordList::Describe::kAlone: return base::Error(rowError(list.error, inner));
        }
      }
      merge(*settled.node, prefix, *rows, RecordProof{list.level, list.authority, sourcePath});
    }
    return base::Ok();
  }

 private:
  // Merges the record's rows onto its node. The record mostly has the node's own source: its
  // fields then share the node's proof.
  void merge(Node& node, std::string_view prefix, ProductRows rows, const RecordProof& proof) {
    const Proof& own = node.Proof;
    const bool nodeCites =
        own.Level == proof.level && own.Authority == proof.authority && own.SourcePath == proof.sourcePath;
    lists_.merge(node.Semantics, rows, nodeCites ? node.Proof : keptProof(proof), prefix);
  }

  // A proof kept as long as the graph, its path cut from the element slab: thousands of records
  // cite a source of their own.
  SharedProof keptProof(const RecordProof& proof) {
    return Proof{proof.level, proof.authority, projection_.Lookup.ElementIDs.make(proof.sourcePath)};
  }

  // The record's rows are the held rows, under the record's own prefix: charged to the budget as
  // flattening the record again would be.
  base::Result<ProductRows> heldRows(std::string_view prefix, const AcceptedProductSurvey& survey, ProductRows rows,
                                     std::string_view heldPrefix) {
    const std::string_view key = base::trimSpace(prefix);
    if (key.empty()) return base::Error("semantic field prefix is empty");
    if (!budget_.spend(survey.treeBytes, survey.keyBytes + survey.fields * key.size())) {
      return base::errorf("semantic fields under %q are too large after flattening", key);
    }
    if (heldPrefix == key) return rows;
    return renamer_.rename(lists_.table(), rows, heldPrefix, key);
  }

  VornExecutionProjection& projection_;
  FieldListBuilder& lists_;
  FlattenBudget& budget_;
  HeldRowRenamer renamer_;
  std::string id_;
  std::vector<RecordList> recordLists_;
  std::vector<SettledRecord> settled_;
  // The names of the records settled, one after another.
  std::string names_;
  // The surveys of records the walks did not survey, at addresses that stay put.
  std::deque<AcceptedProductSurvey> ownSurveys_;
};

// The rows of one of the Vorn's products. The product encodes each element record the way the
// record alone encodes, under the element's own prefix (or, for a reflex, under its place in
// its class's list), so it holds every element record whole.
// The records a product holds as the elements of one of its lists.
struct HeldList {
  std::vector<ProductRows> rows;
  const ElementSurveys* surveys = nullptr;  // theirs, when the product's flattening took them

  // The survey of the element at `index`, when the product's flattening took it.
  const AcceptedProductSurvey* surveyAt(size_t index) const {
    return surveys != nullptr ? &surveys->elements[index] : nullptr;
  }
};

struct HeldIn {
  const FieldTable& table;
  ProductRows rows;
  // The product's prefix, and the surveys of the elements of some of its lists.
  std::string_view prefix;
  std::span<const ElementSurveys> surveys;

  // The rows of the record the product holds at `at`.
  ProductRows at(std::string_view at) const { return rowsUnder(table, rows, at); }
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

RecordList manifestList(RecordList::Naming naming, std::string_view prefix, std::string_view source,
                        std::string_view error, RecordList::Describe describe) {
  return RecordList{naming, prefix, source, kProofLevelManifestProjected, kAuthorityManifest, error, describe, {}};
}

// The records of one list of the manifest (`list` in the product, `source` in proofs), each
// settled onto the node `kind:<name>`; a record with a blank name has none.
template <typename Element, typename NameOf>
void settleElements(SemanticPreservation& step, const HeldIn& held, std::string_view list, std::string_view source,
                    std::string_view kind, const std::vector<Element>& elements, const NameOf& nameOf,
                    std::string_view error) {
  const HeldList rows = held.elements(list, elements.size());
  const uint32_t settled =
      step.addList(manifestList(RecordList::Naming::kIndexed, list, source, error, RecordList::Describe::kName));
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string_view name = base::trimSpace(nameOf(elements[i]));
    if (name.empty()) continue;
    Node* node = step.nodeOf(kind, {name});
    if (node == nullptr) continue;
    step.settle(settled, *node, i, name, elements[i], rows.rows[i], rows.surveyAt(i));
  }
}

// A record the manifest holds alone, settled onto `node` when there is one.
template <typename Record>
void settleWhole(SemanticPreservation& step, const HeldIn& held, Node* node, std::string_view prefix,
                 std::string_view source, std::string_view error, const Record& record) {
  if (node == nullptr) return;
  const uint32_t settled =
      step.addList(manifestList(RecordList::Naming::kWhole, prefix, source, error, RecordList::Describe::kAlone));
  step.settle(settled, *node, 0, {}, record, held.at(prefix), nullptr);
}

void settleManifestElements(SemanticPreservation& step, const manifest::Manifest& manifest, const HeldIn& held) {
  settleElements(step, held, "manifest.workloads", "Manifest.Workloads", "workload", manifest.Workloads,
                 [](const auto& workload) -> std::string_view { return workload.Name; }, "workload %q: %w");
  if (manifest.GPU) {
    const manifest::GPUProfile& gpu = *manifest.GPU;
    settleElements(step, held, "manifest.gpu.profiles", "Manifest.GPU.Profiles", "gpu-profile", gpu.Profiles,
                   [](const auto& profile) -> std::string_view { return profile.Name; }, "GPU profile %q: %w");
    settleElements(step, held, "manifest.gpu.claims", "Manifest.GPU.Claims", "gpu-claim", gpu.Claims,
                   [](const auto& claim) -> std::string_view { return claim.Workload; }, "GPU claim %q: %w");
    settleWhole(step, held, step.nodeOf("resource", {"gpu-execution"}), "manifest.gpu", "Manifest.GPU",
                "GPU realization: %w", gpu);
  }
  if (manifest.NICProfile) {
    std::string_view name = base::trimSpace(manifest.NICProfile->Name);
    settleWhole(step, held, name.empty() ? nullptr : step.nodeOf("nic", {name}), "manifest.nic_profile",
                "Manifest.NICProfile", "NIC: %w", *manifest.NICProfile);
  }
  if (manifest.RoCE) {
    std::string_view interface = base::trimSpace(manifest.RoCE->Interface);
    settleWhole(step, held, interface.empty() ? nullptr : step.nodeOf("roce", {interface}), "manifest.roce",
                "Manifest.RoCE", "RoCE: %w", *manifest.RoCE);
  }
  if (manifest.Network) {
    settleWhole(step, held, step.nodeOf("resource", {"network-execution"}), "manifest.network", "Manifest.Network",
                "network realization: %w", *manifest.Network);
  }
  if (manifest.Policies) {
    const std::vector<manifest::PolicyRule>& policies = *manifest.Policies;
    const HeldList policyRows = held.elements("manifest.policies", policies.size());
    const uint32_t settled = step.addList(manifestList(RecordList::Naming::kIndexed, "manifest.policies",
                                                       "Manifest.Policies", "policy[%d]: %w",
                                                       RecordList::Describe::kIndex));
    for (size_t i = 0; i < policies.size(); ++i) {
      const manifest::PolicyRule& policy = policies[i];
      const std::string index = std::to_string(i);
      Node* node = step.nodeOf("policy", {index, policy.Kind, policy.Target, policy.Action});
      if (node == nullptr) continue;
      step.settle(settled, *node, i, {}, policy, policyRows.rows[i], policyRows.surveyAt(i));
    }
  }
  const manifest::TelemetrySpec& telemetry = manifest.Telemetry;
  settleElements(step, held, "manifest.telemetry.metrics", "Manifest.Telemetry.Metrics", "observable",
                 telemetry.Metrics, [](const auto& metric) -> std::string_view { return metric.Name; },
                 "metric %q: %w");
  settleElements(step, held, "manifest.telemetry.signals", "Manifest.Telemetry.Signals", "observable",
                 telemetry.Signals, [](const auto& signal) -> std::string_view { return signal.Name; },
                 "signal %q: %w");
  settleElements(step, held, "manifest.telemetry.baselines", "Manifest.Telemetry.Baselines", "baseline",
                 telemetry.Baselines, [](const auto& baseline) -> std::string_view { return baseline.Signal; },
                 "baseline %q: %w");
  settleElements(step, held, "manifest.telemetry.drift", "Manifest.Telemetry.Drift", "drift", telemetry.Drift,
                 [](const auto& drift) -> std::string_view { return drift.Name; }, "drift %q: %w");
}

void settleReflexes(SemanticPreservation& step, const dsl::VornLifecycleReflexes& reflexes, const HeldIn& held) {
  struct Class {
    const std::vector<dsl::VornLifecycleRule>* rules;
    const char* name;
  };
  for (const Class& list : {Class{&reflexes.Scoped, "Scoped"}, Class{&reflexes.Movement, "Movement"},
                            Class{&reflexes.Decay, "Decay"}, Class{&reflexes.Unclassified, "Unclassified"}}) {
    std::string heldAt = std::string("vorn_lifecycle.Reflexes.").append(list.name);
    const HeldList rules = held.elements(heldAt, list.rules->size());
    const uint32_t settled = step.addList(RecordList{RecordList::Naming::kReflex, "vorn_lifecycle.reflexes.",
                                                     "VornLifecycle.Reflexes[", kProofLevelCompiled,
                                                     kAuthorityReflexProgram, "reflex %q: %w",
                                                     RecordList::Describe::kName, std::move(heldAt)});
    for (size_t i = 0; i < list.rules->size(); ++i) {
      const dsl::VornLifecycleRule& rule = (*list.rules)[i];
      std::string_view id = base::trimSpace(rule.ID);
      if (id.empty()) continue;
      Node* node = step.nodeOf("reflex", {id});
      if (node == nullptr) continue;
      step.settle(settled, *node, i, id, rule, rules.rows[i], rules.surveyAt(i));
    }
  }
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
    return flattenProductRows(lists.table(), prefix, treeSource(tree));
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
  CompiledRecords records(manifest, program, semantics, nullptr);
  return enrichSemanticPreservation(projection, records, surveyInWalk);
}

base::Status enrichSemanticPreservation(VornExecutionProjection* projection, CompiledRecords& records,
                                        bool surveyInWalk) {
  if (projection == nullptr) return base::Error("projection semantic preservation: projection is nil");
  if (records.manifest() == nullptr) return base::Error("projection semantic preservation: manifest is nil");
  if (records.program() == nullptr) return base::Error("projection semantic preservation: reflex program is nil");
  if (records.lifecycle() == nullptr) {
    return base::Error("projection semantic preservation: vorn lifecycle semantics is nil");
  }

  std::string vornID = projectionID("vorn", {base::trimSpace(records.manifest()->Name)});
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
    SemanticPreservation step(*projection, lists, budget);
    VORN_TRY(ProductRows manifestRows, flattenVorn("manifest", recordSource(*records.manifest()),
                                                   manifestProof("Manifest"), "manifest: %w", manifestLists));
    settleManifestElements(step, *records.manifest(),
                           HeldIn{lists.table(), manifestRows, "manifest", manifestLists});
    records.releaseManifest();
    VORN_CHECK(flattenVorn("reflex_program", recordSource(*records.program()),
                           Proof{kProofLevelCompiled, kAuthorityReflexProgram, "ReflexProgram"}, "reflex program: %w",
                           {}));
    records.releaseProgram();
    VORN_TRY(ProductRows lifecycleRows, flattenVorn("vorn_lifecycle", recordSource(*records.lifecycle()),
                                                    manifestProof("VornLifecycle"), "lifecycle semantics: %w",
                                                    reflexLists));
    settleReflexes(step, records.lifecycle()->Reflexes,
                   HeldIn{lists.table(), lifecycleRows, "vorn_lifecycle", reflexLists});
    records.releaseLifecycle();
    VORN_CHECK(step.mergeSettled());
    VORN_CHECK(preserveTransitions(*projection, lists));
    return base::Ok();
  };
  base::Status status = preserve();
  lists.finish();
  return status;
}

}  // namespace vorn::projection
