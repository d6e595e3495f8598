/*
 * Projects a canonical contract tree and its meta map onto a Manifest, section by section,
 * stopping at the first step that fails. Metadata entries and policy rules are not written to the
 * manifest at once but gathered in lists, because their order decides the outcome: a later
 * metadata entry replaces an earlier one with the same key, and the rules keep their source order
 * through de-duplication. Those lists are turned into manifest fields at the end. The step order
 * therefore settles both which error a faulty contract reports and which source wins a metadata
 * key.
 */
#include "dsl/emit_manifest.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "dsl/contract_reader.h"
#include "dsl/emit_acl.h"
#include "dsl/emit_gpu.h"
#include "dsl/emit_network.h"
#include "dsl/emit_policy.h"
#include "dsl/emit_sections.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using manifest::Manifest;
using StringMap = std::map<std::string, std::string>;

// Declared ahead because maps and values nest in each other, so the two writers call one another.
void appendStableValue(std::string& out, const base::Value& value);

// Entries are written in sorted key order, so two sections that differ only in authoring order
// give the same text: {service: api, labels: {tier: 1}} becomes
// {"labels":{"tier":1},"service":"api"}.
void appendStableMap(std::string& out, const base::Mapping& mapping) {
  out.push_back('{');
  bool first = true;
  for (const base::Mapping::Entry* entry : mapping.sorted()) {
    if (!first) out.push_back(',');
    first = false;
    base::appendQuoted(out, entry->first);
    out.push_back(':');
    appendStableValue(out, entry->second);
  }
  out.push_back('}');
}

// The output resembles JSON but is not strictly JSON: an infinite number, for instance, appears as
// a bare +Inf. List elements keep their order, since only map keys are sorted.
void appendStableValue(std::string& out, const base::Value& value) {
  switch (value.kind()) {
    case base::Value::Kind::Int:
      base::appendInt(out, value.asInt());
      return;
    case base::Value::Kind::Uint:
      base::appendUint(out, value.asUint());
      return;
    case base::Value::Kind::Bool:
      out.append(value.asBool() ? "true" : "false");
      return;
    case base::Value::Kind::Float:
      // Written without an exponent, so 1e21 comes out as a 1 followed by 21 zeros.
      base::appendFloatPlain(out, value.asFloat());
      return;
    case base::Value::Kind::String:
      base::appendQuoted(out, value.asString());
      return;
    case base::Value::Kind::List: {
      out.push_back('[');
      const base::List& list = value.asList();
      for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.push_back(',');
        appendStableValue(out, list[i]);
      }
      out.push_back(']');
      return;
    }
    case base::Value::Kind::Map:
      appendStableMap(out, value.asMap());
      return;
    default:
      // A null ends up here and is written as the quoted text "<nil>", not as a JSON null.
      base::appendQuoted(out, base::defaultText(value));
      return;
  }
}

// The workload kind's own name is its runtime type, except that containers run as "oci".
std::string typeForKind(manifest::WorkloadKind kind) {
  if (kind == manifest::WorkloadKind::Container) return "oci";
  return std::string(manifest::workloadKindText(kind));
}

// A mapping value under `key` with at least one entry, as text by default text; else empty.
StringMap nonEmptyStringMap(const base::Mapping& m, std::string_view key) {
  // Values are turned into text and not filtered, so a null value in env is stored as "<nil>".
  auto map = toStringMap(m.find(key));
  return map ? std::move(*map) : StringMap{};
}

// An absent key and an empty list both give an empty vector. Blank elements are dropped in the
// conversion, so [run, ' ', 7] gives "run" and "7".
std::vector<std::string> nonEmptyList(const base::Mapping& m, std::string_view key) {
  const base::List* list = listAt(&m, key);
  if (list == nullptr || list->empty()) return {};
  return toStringSlice(*list);
}

// Fills `w`, a workload already in place in the manifest's list, so that a workload is built
// where it stays instead of being moved there field by field.
base::Status buildWorkload(const base::Mapping& m, size_t index, std::string name, manifest::ManifestWorkload& w) {
  // The name is stored first because the error below quotes it from the workload.
  w.Name = std::move(name);
  // A workload without a kind reads as blank text, which the parser rejects, so the kind is in
  // effect required.
  WorkloadKindResult kind = parseWorkloadKind(getString(&m, {"kind"}));
  if (kind.error) return base::errorf("dsl emit: workloads[%d] name=%q: %w", index, w.Name, *kind.error);
  w.Kind = kind.kind;
  // An authored type or runtime takes precedence; the kind supplies one only when neither gives
  // text.
  w.Type = getString(&m, {"type", "runtime"});
  if (w.Type.empty()) w.Type = typeForKind(w.Kind);
  w.Image = getString(&m, {"image"});
  w.Command = nonEmptyList(m, "command");
  w.Args = nonEmptyList(m, "args");
  w.Env = nonEmptyStringMap(m, "env");
  w.Labels = nonEmptyStringMap(m, "labels");
  if (const base::List* ports = listAt(&m, "ports")) {
    // This is an upper bound, as unusable entries are skipped below.
    w.Ports.reserve(ports->size());
    for (const base::Value& element : *ports) {
      const base::Mapping* port = element.mapIf();
      // A bare number such as 443 in the list is passed over without an error.
      if (port == nullptr) continue;
      int64_t number = getInt(port, {"port"});
      // A missing port number also reads as zero, so zero stands for no port and the entry is
      // dropped, whatever its name.
      if (number == 0) continue;
      manifest::Port p;
      p.Name = getString(port, {"name"});
      p.Port = number;
      p.Protocol = getString(port, {"protocol"});
      w.Ports.push_back(std::move(p));
    }
  }
  // An empty mapping leaves Health unset, so that an empty check does not appear in the manifest.
  const base::Mapping* health = mapAt(&m, "health");
  if (health != nullptr && !health->empty()) {
    manifest::HealthCheck h;
    h.Type = getString(health, {"type"});
    h.Endpoint = getString(health, {"endpoint"});
    h.Interval = getString(health, {"interval"});
    h.Timeout = getString(health, {"timeout"});
    h.Command = nonEmptyList(*health, "command");
    w.Health = std::move(h);
  }
  if (const base::Mapping* resources = mapAt(&m, "resources")) {
    // Quantities stay text at workload level, whereas the manifest-wide CPU figure in
    // emitResources is an integer.
    w.Resources.CPU = getScalarStringAny(resources, {"cpu"});
    w.Resources.Memory = getScalarStringAny(resources, {"memory"});
    w.Resources.GPU = getScalarStringAny(resources, {"gpu"});
    w.Resources.Disk = getScalarStringAny(resources, {"disk", "storage"});
  }
  return base::Ok();
}

// Appends the workloads in list order and stops at the first faulty entry; those built before it
// remain in the list.
base::Status emitWorkloads(const base::List& list, Manifest& out) {
  // Maps a name to the index where it first appeared, which the duplicate message needs.
  std::unordered_map<std::string, size_t> firstIndex;
  firstIndex.reserve(list.size());
  out.Workloads.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const base::Mapping* m = list[i].mapIf();
    if (m == nullptr) return base::errorf("dsl emit: workloads[%d] must be an object", i);
    std::string name = getString(m, {"name"});
    if (name.empty()) return base::errorf("dsl emit: workloads[%d] missing name", i);
    // The map takes its own copy of the name, so moving the name into the workload below does not
    // disturb the key. When the name is already present, emplace leaves the old index in place.
    auto [it, inserted] = firstIndex.emplace(name, i);
    if (!inserted) {
      return base::errorf(
          "dsl emit: workloads[%d] duplicate workload name %q; first declared at workloads[%d]", i, name,
          it->second);
    }
    base::Status built = buildWorkload(*m, i, std::move(name), out.Workloads.emplace_back());
    if (!built.ok()) {
      // The slot was added before it was filled, so a failed build must take the half-filled
      // workload out again.
      out.Workloads.pop_back();
      return built;
    }
  }
  return base::Ok();
}

// Several sources can supply the same figure. For bandwidth the order is the resources' own value,
// then the nic minimum, then the fabric, each used only while the field is still empty.
base::Status emitResources(const base::Mapping& resources, Manifest& out) {
  out.Resources.CPU = getInt(&resources, {"cpu"});
  out.Resources.Memory = getScalarStringAny(&resources, {"memory"});
  out.Resources.NICBW = getScalarStringAny(&resources, {"nic_bw", "nic_bandwidth"});
  out.Resources.Storage = getScalarStringAny(&resources, {"storage", "disk"});
  out.Resources.GPU = 0;

  if (const base::Mapping* gpu = mapAt(&resources, "gpu")) {
    VORN_TRY(out.GPU, buildManifestGPUProfile(gpu).wrapError("dsl emit: gpu profile projection"));
    if (out.GPU) {
      // A positive count wins over the device list. Otherwise the number of ids is written to both
      // the resource total and the profile, so the two agree: a count of -1 with two ids gives 2
      // in both. Without ids the total stays 0 and the profile keeps its -1.
      if (out.GPU->Count >= 1) {
        out.Resources.GPU = out.GPU->Count;
      } else if (out.GPU->DeviceIDs && !out.GPU->DeviceIDs->empty()) {
        out.Resources.GPU = static_cast<int64_t>(out.GPU->DeviceIDs->size());
        out.GPU->Count = out.Resources.GPU;
      }
    }
  }
  if (const base::Mapping* nic = mapAt(&resources, "nic")) {
    out.NICProfile = buildManifestNICProfile(nic);
    if (out.NICProfile) {
      out.NIC = out.NICProfile->Name;
      // A minimum of 25 becomes "25Gbps", but only when no bandwidth was authored and the minimum
      // is positive.
      if (out.Resources.NICBW.empty() && out.NICProfile->MinBWGbps > 0) {
        out.Resources.NICBW.clear();
        base::appendInt(out.Resources.NICBW, out.NICProfile->MinBWGbps);
        out.Resources.NICBW.append("Gbps");
      }
    }
  }
  // The pointer is kept because the fabric step asks whether the section was authored, not whether
  // it gave a profile. An empty roce mapping thus still blocks the one under fabric.
  const base::Mapping* roce = mapAt(&resources, "roce");
  if (roce != nullptr) out.RoCE = buildManifestRoCEProfile(roce);
  if (const base::Mapping* fabric = mapAt(&resources, "fabric")) {
    if (out.Resources.NICBW.empty())
      out.Resources.NICBW = getScalarStringAny(fabric, {"nic_bw", "bandwidth"});
    if (roce == nullptr) {
      if (const base::Mapping* fabricRoce = mapAt(fabric, "roce"))
        out.RoCE = buildManifestRoCEProfile(fabricRoce);
    }
  }
  return base::Ok();
}

// Metadata entries in the order they are assigned; the manifest keeps the last of each key.
using MetadataAssignments = std::vector<manifest::TextMap::value_type>;

// Searches from the back because the last assignment of a key is the one the manifest keeps.
// Surrounding blanks are ignored, so " true " enforces; without an entry the answer is false.
bool securityEnforced(const MetadataAssignments& metadata) {
  for (auto it = metadata.rbegin(); it != metadata.rend(); ++it) {
    if (it->first == "dsl.security.enforce") return base::trimSpace(it->second) == "true";
  }
  return false;
}

// Canonical names of the observables that carry a name, sorted stably by name.
std::vector<std::pair<std::string, uint32_t>> canonicalObservables(
    const std::vector<TelemetryObservable>& observables) {
  std::vector<std::pair<std::string, uint32_t>> out;
  out.reserve(observables.size());
  for (const TelemetryObservable& o : observables) {
    std::string name = canonicalObservableName(o.Name);
    // The test follows canonicalisation, so a name that becomes blank there is dropped along with
    // its identifier.
    if (!name.empty()) out.emplace_back(std::move(name), o.ID);
  }
  // Stability matters for repeated names: their identifiers stay in contract order, and the later
  // one then wins the shared metadata key.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

void preserveObservables(MetadataAssignments& metadata, const std::vector<TelemetryObservable>& observables,
                         std::string_view singular, std::string_view plural) {
  auto sorted = canonicalObservables(observables);
  // Without named observables no list entry is written, rather than an empty one.
  if (sorted.empty()) return;
  std::string names;
  for (const auto& [name, id] : sorted) {
    // Zero means that no identifier was given. Such a name gets no ".id" entry but still joins the
    // list below.
    if (id != 0) {
      std::string key("dsl.telemetry.");
      key.append(singular).append(".").append(name).append(".id");
      std::string text;
      base::appendUint(text, id);
      metadata.emplace_back(std::move(key), std::move(text));
    }
    if (!names.empty()) names.push_back(',');
    names.append(name);
  }
  // Repeated names stay in the list, as in "a,b,b".
  metadata.emplace_back(std::string("dsl.telemetry.").append(plural), std::move(names));
}

void preserveTelemetryContractMetadata(MetadataAssignments& metadata, const TelemetryContract& contract) {
  preserveObservables(metadata, contract.Metrics, "metric", "metrics");
  preserveObservables(metadata, contract.Signals, "signal", "signals");
}

}  // namespace

std::string stableJSONMap(const base::Mapping& mapping) {
  std::string out;
  out.reserve(64);
  appendStableMap(out, mapping);
  return out;
}

std::string stableJSONValue(const base::Value& value) {
  std::string out;
  appendStableValue(out, value);
  return out;
}

void assignStructuredIdentity(Manifest& manifest, const base::Mapping* identity) {
  if (identity == nullptr) return;
  // Built aside so that an identity already in the manifest is untouched when this section yields
  // nothing.
  StringMap out;
  std::string service = getString(identity, {"service"});
  if (!service.empty()) out["service"] = std::move(service);
  std::string ns = getString(identity, {"namespace"});
  if (!ns.empty()) out["namespace"] = std::move(ns);
  std::string trust = getString(identity, {"trust_domain"});
  if (!trust.empty()) out["trust_domain"] = std::move(trust);
  if (auto labels = toStringMap(identity->find("labels"))) {
    for (auto& [key, value] : *labels) {
      // Trimming serves only the test. A value such as ' b ' is stored with its blanks.
      if (base::trimSpace(key).empty() || base::trimSpace(value).empty()) continue;
      // The prefix keeps labels apart from the fixed keys, so a label called service cannot
      // overwrite the service itself.
      out["label." + key] = std::move(value);
    }
  }
  if (!out.empty()) manifest.Identity = std::move(out);
}

void preserveTelemetryContractMetadata(Manifest& manifest, const TelemetryContract& contract) {
  // The map is created even when the contract has no observables to add.
  if (!manifest.Metadata) manifest.Metadata.emplace();
  MetadataAssignments metadata;
  preserveTelemetryContractMetadata(metadata, contract);
  manifest.Metadata->assign(std::move(metadata));
}

base::Result<Manifest> EmitManifest(const base::Mapping& canon, const StringMap& meta,
                                    const ManifestTelemetryProjection& toManifestTelemetry) {
  VORN_TRY(TelemetryContract telemetry,
           ExtractTelemetryContract(canon, meta).wrapError("dsl emit: extract telemetry contract"));
  return EmitManifest(canon, meta, telemetry, toManifestTelemetry);
}

base::Result<Manifest> EmitManifest(const base::Mapping& canon, const StringMap& meta,
                                    const TelemetryContract& telemetry,
                                    const ManifestTelemetryProjection& toManifestTelemetry) {
  Manifest out;
  // Order of appending is precedence: authored entries, the meta map, the contract name, then what
  // later sections add.
  MetadataAssignments metadata;

  if (const base::Value* section = canon.find("metadata")) {
    const base::Mapping* m = section->mapIf();
    // A metadata key holding null is an error too, since only an absent key skips this block.
    if (m == nullptr) {
      return base::errorf("metadata has type %T, want %s", *section, base::kindName(base::Value::Kind::Map));
    }
    for (const auto& [key, value] : m->entries()) {
      // Skipped explicitly, because the default text of a null is "<nil>" and would pass the blank
      // test below.
      if (value.isNull()) continue;
      std::string full = base::defaultText(value);
      std::string_view text = base::trimSpace(full);
      if (!text.empty()) metadata.emplace_back(key, std::string(text));
    }
  }
  for (const auto& [key, value] : meta) metadata.emplace_back(key, value);

  out.Name = getString(&canon, {"vorn"});
  out.Intent = getString(&canon, {"intent"});
  out.Zone = getString(&canon, {"zone"});
  out.Role = getString(&canon, {"role"});
  out.Lineage = getString(&canon, {"lineage"});
  out.Datacenter = getString(&canon, {"datacenter"});
  // Added after both earlier sources, so the contract's name replaces an authored dsl.vorn entry.
  if (!out.Name.empty()) metadata.emplace_back("dsl.vorn", out.Name);
  if (out.Intent.empty()) return base::Error("dsl emit: missing intent");
  if (out.Zone.empty()) return base::Error("dsl emit: missing zone");
  if (out.Role.empty()) return base::Error("dsl emit: missing role");
  if (out.Lineage.empty()) return base::Error("dsl emit: missing lineage");

  if (const base::Mapping* identity = mapAt(&canon, "identity")) {
    // The metadata keeps the whole section as text, including blank values that the structured
    // identity leaves out.
    metadata.emplace_back("dsl.identity", stableJSONMap(*identity));
    assignStructuredIdentity(out, identity);
  }
  out.Continuity = getScalarStringAny(&canon, {"continuity"});

  if (const base::Mapping* objectives = mapAt(&canon, "objectives")) {
    out.Objectives = buildManifestObjectives(objectives);
  }
  if (const base::Mapping* lifecycle = mapAt(&canon, "lifecycle")) {
    VORN_TRY(out.Lifecycle, buildManifestLifecycle(lifecycle).wrapError("dsl emit: lifecycle projection"));
  }
  if (const base::Mapping* operations = mapAt(&canon, "operations")) {
    VORN_TRY(out.Operations,
             buildManifestOperations(operations).wrapError("dsl emit: operations projection"));
  }
  if (const base::Mapping* resources = mapAt(&canon, "resources")) {
    VORN_CHECK(emitResources(*resources, out));
  }
  if (const base::List* workloads = listAt(&canon, "workloads")) {
    VORN_CHECK(emitWorkloads(*workloads, out));
  }

  // Policy rules are gathered in source order; the order survives de-duplication.
  std::vector<manifest::PolicyRule> policies;
  auto appendRules = [&policies](std::vector<manifest::PolicyRule> rules) {
    policies.insert(policies.end(), std::make_move_iterator(rules.begin()),
                    std::make_move_iterator(rules.end()));
  };
  if (mapAt(&canon, "placement") != nullptr) {
    out.Placement = toStringMap(canon.find("placement"));
    appendRules(buildPlacementPolicies(out.Placement));
  }
  if (const base::Mapping* bindings = mapAt(&canon, "bindings")) {
    out.Bindings.GPUAffinity = toStringSliceAny(bindings->find("gpu_affinity"));
    out.Bindings.NICAffinity = toStringSliceAny(bindings->find("nic_affinity"));
    out.Bindings.Namespace = getString(bindings, {"namespace"});
    out.Bindings.CgroupSlice = getString(bindings, {"cgroup_slice"});
    appendRules(buildBindingPolicies(out.Bindings));
  }
  // Both calls run without a presence test, so the builders receive a null pointer when the
  // section is absent.
  appendRules(buildLegacyPolicies(mapAt(&canon, "policy")));
  appendRules(buildPluralPolicies(mapAt(&canon, "policies")));

  const base::Mapping* security = mapAt(&canon, "security");
  // A metadata entry alone does not set the override; the security section must also exist, even
  // if it is empty.
  if (security != nullptr) {
    out.ACLOverride = securityEnforced(metadata);
    appendRules(buildSecurityPolicies(security));
  }

  const base::Mapping* network = mapAt(&canon, "network");
  if (network != nullptr) {
    VORN_TRY(out.Network, buildManifestNetwork(network).wrapError("dsl emit: network projection"));
    // Validation works on the projected network and precedes the topology rules, so no rule is
    // derived from an invalid one.
    VORN_CHECK(validateManifestNetworkIntent(out.Network).wrapError("dsl emit: validate network intent"));
    if (out.Network && out.Network->Topology) appendRules(buildTopologyPolicies(*out.Network->Topology));
  }

  if (toManifestTelemetry) out.Telemetry = toManifestTelemetry(telemetry);

  if (const base::Mapping* reflex = mapAt(&canon, "reflex")) {
    VORN_TRY(out.Reflex, buildManifestReflex(reflex).wrapError("dsl emit: reflex projection"));
  }

  std::optional<std::string> allowTo;
  // Needs the projected network as well as the raw sections, so it must follow the network step.
  // It also fills allowTo, which becomes a metadata entry below.
  std::vector<manifest::ACLSpec> acls = collectManifestACLs(network, out.Network, security, allowTo);
  if (security != nullptr) out.ACLOverride = securityEnforced(metadata);
  if (allowTo) metadata.emplace_back("dsl.network.allow.to", std::move(*allowTo));
  // De-duplication waits until the sources are merged, so a rule repeated between network and
  // security collapses into one.
  out.ACLs = dedupACLSpecs(std::move(acls));
  out.Policies = dedupPolicyRules(std::move(policies));

  preserveTelemetryContractMetadata(metadata, telemetry);
  // Consumes the list, so a step that reads or adds metadata has to come before this line.
  out.Metadata = manifest::TextMap::fromAssigned(std::move(metadata));
  return out;
}

}  // namespace vorn::dsl
