/*
 * Turns already parsed network, NIC and RoCE mappings into manifest records, and checks the route
 * intent of a built network. The builders fill a default-constructed record and compare it with a
 * fresh default, so input that sets nothing usable gives no record at all. The network sections
 * are built one after another, and a section of the wrong kind ends the build with an error naming
 * its key. Building does not judge the values themselves: validateManifestNetworkIntent does that
 * afterwards, on the finished record, so callers that need a sound route intent run it second.
 */
#include "dsl/emit_network.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/ip.h"
#include "base/text.h"
#include "dsl/emit_acl.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

// Reads a list of strings and gives an empty one when the key is absent or toStringSliceAny yields
// nothing. Callers therefore cannot tell a missing list from an unusable one. The mapping must not
// be null.
std::vector<std::string> listOf(const base::Mapping* m, std::string_view key) {
  auto list = toStringSliceAny(m->find(key));
  return list ? std::move(*list) : std::vector<std::string>{};
}

// Map counterpart of listOf, with the same fallback to empty and the same need for a non-null
// mapping.
std::map<std::string, std::string> mapOf(const base::Mapping* m, std::string_view key) {
  auto map = toStringMap(m->find(key));
  return map ? std::move(*map) : std::map<std::string, std::string>{};
}

// Returns an owned copy of the trimmed label, or an empty string when the label is missing, so the
// result does not depend on the lifetime of the map.
std::string labelText(const std::map<std::string, std::string>& labels, const char* key) {
  auto it = labels.find(key);
  return it == labels.end() ? std::string() : std::string(base::trimSpace(it->second));
}

// A section of the network mapping that, when present, must be a mapping: a null value fails
// with `nullMessage`, any other kind with `kindMessage` (a "%T" format). Returns nullptr when
// the key is absent.
base::Result<const base::Mapping*> networkSection(const base::Mapping* m, std::string_view key,
                                                  std::string_view nullMessage,
                                                  std::string_view kindMessage) {
  const base::Value* value = m->find(key);
  // Absence is not an error. The cast gives the null pointer the type Result needs, and callers
  // test for it before reading the section.
  if (value == nullptr) return static_cast<const base::Mapping*>(nullptr);
  // An explicit null is a present value, so it is told apart from an absent key here and gets the
  // message without a type name.
  if (value->isNull()) return base::Error(std::string(nullMessage));
  const base::Mapping* section = value->mapIf();
  if (section == nullptr) return base::errorf(kindMessage, *value);
  return section;
}

// Needs a non-null network, as do the other section builders below; buildManifestNetwork checks
// that once for them.
base::Result<std::optional<manifest::NetworkTopologySpec>> buildTopology(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* topology,
           networkSection(network, "topology", "network.topology must be an object",
                          "network.topology must be an object; got %T"));
  // Without a topology mapping its keys are read from the network mapping itself.
  const base::Mapping* source = topology != nullptr ? topology : network;
  // A topology mapping replaces the flat form entirely rather than merging with it: with topology:
  // {vcn: v} and locality: x beside it, the locality is not picked up.
  manifest::NetworkTopologySpec record;
  record.Locality = getString(source, {"locality"});
  record.VCN = getString(source, {"vcn"});
  record.VPC = getString(source, {"vpc"});
  record.Labels = mapOf(source, "labels");
  // The kind check runs even in the flat form, so network: {subnets: null} fails with a message
  // that speaks of network.topology.subnets.
  VORN_TRY(const base::Mapping* subnets,
           networkSection(source, "subnets", "network.topology.subnets must be an object",
                          "network.topology.subnets must be an object; got %T"));
  // An empty subnets mapping leaves the field at its default, so on its own it does not make a
  // topology appear.
  if (subnets != nullptr && !subnets->empty()) record.Subnets = mapOf(source, "subnets");
  // Equality with a default record is the test for "nothing set". A new field in the spec has to
  // take part in its comparison, or a section holding just that field would be dropped here.
  if (record == manifest::NetworkTopologySpec{}) return std::optional<manifest::NetworkTopologySpec>();
  return std::optional<manifest::NetworkTopologySpec>(std::move(record));
}

base::Result<std::optional<manifest::CIDRPolicySpec>> buildCIDRPolicy(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* m,
           networkSection(network, "cidr_policy", "network.cidr_policy must be an object",
                          "network.cidr_policy must be an object; got %T"));
  if (m == nullptr) return std::optional<manifest::CIDRPolicySpec>();
  manifest::CIDRPolicySpec record;
  record.IngressAllow = listOf(m, "ingress_allow");
  record.EgressAllow = listOf(m, "egress_allow");
  record.Deny = listOf(m, "deny");
  record.DefaultEgress = getString(m, {"default_egress"});
  // Unusable values count as unset: default_egress: 5 is not a string, leaves the field blank, and
  // the section vanishes if nothing else is given.
  if (record == manifest::CIDRPolicySpec{}) return std::optional<manifest::CIDRPolicySpec>();
  return std::optional<manifest::CIDRPolicySpec>(std::move(record));
}

base::Result<std::optional<manifest::NetworkACLSection>> buildACLSection(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* m, networkSection(network, "acl", "network.acl must be an object",
                                                  "network.acl must be an object; got %T"));
  if (m == nullptr) return std::optional<manifest::NetworkACLSection>();
  manifest::NetworkACLSection record;
  // The key does double duty: it selects the list and is handed to the entry builder, which is how
  // an entry without an action under "allow" comes out with action "allow".
  auto read = [m](std::string_view key, std::vector<manifest::ACLSpec>& out) {
    const base::List* list = listAt(m, key);
    // A value that is not a list is passed over without an error, so allow: {proto: tcp} adds no
    // entries. The strict kind check covers the acl section, not its lists.
    if (list == nullptr) return;
    for (const base::Value& element : *list) {
      // Elements that are not mappings are skipped, so [x, {proto: tcp}] gives one entry.
      if (const base::Mapping* entry = element.mapIf()) {
        out.push_back(buildManifestACLSpecFromMap(*entry, key));
      }
    }
  };
  read("allow", record.Allow);
  read("deny", record.Deny);
  if (record.Allow.empty() && record.Deny.empty()) return std::optional<manifest::NetworkACLSection>();
  return std::optional<manifest::NetworkACLSection>(std::move(record));
}

base::Result<std::optional<manifest::NetworkL7Spec>> buildL7(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* m, networkSection(network, "l7_policy", "network.l7_policy must be an object",
                                                  "network.l7_policy must be an object; got %T"));
  // The key l7 is consulted only when l7_policy is absent. The two are not merged, and a null
  // l7_policy has already returned an error above instead of falling back to l7.
  if (m == nullptr && !network->contains("l7_policy")) {
    VORN_TRY(m, networkSection(network, "l7", "network.l7 must be an object",
                               "network.l7 must be an object; got %T"));
  }
  if (m == nullptr) return std::optional<manifest::NetworkL7Spec>();
  manifest::NetworkL7Spec record;
  record.SNIAllow = listOf(m, "sni_allow");
  record.HTTPPathAllow = listOf(m, "http_path_allow");
  record.DNSAllow = listOf(m, "dns_allow");
  if (record == manifest::NetworkL7Spec{}) return std::optional<manifest::NetworkL7Spec>();
  return std::optional<manifest::NetworkL7Spec>(std::move(record));
}

base::Result<std::optional<manifest::RouteIntentSpec>> buildRouteIntent(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* m,
           networkSection(network, "route_intent", "network.route_intent must be an object",
                          "network.route_intent must be an object; got %T"));
  if (m == nullptr) return std::optional<manifest::RouteIntentSpec>();
  manifest::RouteIntentSpec record;
  // Either spelling fills the same field. The text is stored as written; its prefix form is
  // checked later by validateManifestNetworkIntent, and just for ECMP.
  record.Destination = getString(m, {"destination", "destination_cidr"});
  record.Mode = getString(m, {"mode"});
  record.ExpectedNextHops = listOf(m, "expected_next_hops");
  record.PreferredPathSet = getString(m, {"preferred_path_set"});
  record.BackupPathSet = getString(m, {"backup_path_set"});
  record.MaxECMPWidth = getInt(m, {"max_ecmp_width"});
  record.AsymmetryTolerancePct = getInt(m, {"asymmetry_tolerance_pct"});
  if (record == manifest::RouteIntentSpec{}) return std::optional<manifest::RouteIntentSpec>();
  return std::optional<manifest::RouteIntentSpec>(std::move(record));
}

base::Result<std::optional<manifest::BGPExpectationSpec>> buildBGPExpectation(const base::Mapping* network) {
  VORN_TRY(const base::Mapping* m,
           networkSection(network, "bgp_expectation", "network.bgp_expectation must be an object",
                          "network.bgp_expectation must be an object; got %T"));
  if (m == nullptr) return std::optional<manifest::BGPExpectationSpec>();
  manifest::BGPExpectationSpec record;
  // Only the low 32 bits are kept, so -1 reads as 4294967295 and 2^32 as 0.
  record.LocalASN = static_cast<uint32_t>(static_cast<uint64_t>(getInt(m, {"local_asn"})));
  record.PeerASN = static_cast<uint32_t>(static_cast<uint64_t>(getInt(m, {"peer_asn"})));
  record.AcceptedCommunities = listOf(m, "accepted_communities");
  record.RejectCommunities = listOf(m, "reject_communities");
  record.RequiredCommunity = getString(m, {"required_community"});
  record.MaxRouteChangeRatePerMin = getInt(m, {"max_route_change_rate_per_min"});
  // The comparison sees the narrowed numbers, so a section holding nothing but peer_asn:
  // 4294967296 becomes 0 and counts as empty.
  if (record == manifest::BGPExpectationSpec{}) return std::optional<manifest::BGPExpectationSpec>();
  return std::optional<manifest::BGPExpectationSpec>(std::move(record));
}

}  // namespace

std::optional<manifest::NICProfile> buildManifestNICProfile(const base::Mapping* nic) {
  if (nic == nullptr) return std::nullopt;
  manifest::NICProfile p;
  // The keys are alternatives in order of preference: name wins over interface, and a null name
  // falls through to interface.
  p.Name = getScalarStringAny(nic, {"name", "interface"});
  p.Class = getScalarStringAny(nic, {"class"});
  p.Fabric = getScalarStringAny(nic, {"fabric"});
  p.Locality = getScalarStringAny(nic, {"locality"});
  p.MinBWGbps = getInt(nic, {"min_bw_gbps", "bandwidth_gbps"});
  p.BindingPolicy = getScalarStringAny(nic, {"binding_policy", "policy"});
  p.Priority = getInt(nic, {"priority"});
  p.Labels = mapOf(nic, "labels");
  // Labels are a fallback and never override an explicit value: fabric: ib stays "ib" beside a
  // label fabric: roce. The copied text is trimmed, while the label itself keeps its spaces.
  if (p.Fabric.empty() && !p.Labels.empty()) p.Fabric = labelText(p.Labels, "fabric");
  if (p.Locality.empty() && !p.Labels.empty()) p.Locality = labelText(p.Labels, "locality");
  if (p == manifest::NICProfile{}) return std::nullopt;
  return p;
}

std::string roceBindingPolicyForMode(std::string_view mode) {
  // Matching ignores case and surrounding blanks, so "Dedicated" gives "exclusive".
  std::string m = base::lowerTrim(mode);
  if (m == "shared" || m == "weighted") return "shared";
  if (m == "dedicated" || m == "exclusive") return "exclusive";
  return "";
}

std::optional<manifest::RoCEProfile> buildManifestRoCEProfile(const base::Mapping* roce) {
  if (roce == nullptr) return std::nullopt;
  manifest::RoCEProfile p;
  // The preference is the reverse of the NIC profile: here interface comes before name.
  p.Interface = getScalarStringAny(roce, {"interface", "name"});
  p.Priority = getInt(roce, {"priority"});
  p.QPCount = getInt(roce, {"qp_count"});
  p.GIDIndex = getInt(roce, {"gid_index"});
  p.Labels = mapOf(roce, "labels");
  p.PinBasePath = getScalarStringAny(roce, {"pin_base_path"});
  p.Mode = getScalarStringAny(roce, {"mode"});
  p.BindingPolicy = getScalarStringAny(roce, {"binding_policy", "policy"});
  p.Preemptible = getBool(roce, {"preemptible", "preempt"});
  // Must follow the reads of both Mode and BindingPolicy. An authored policy stands; otherwise
  // mode "weighted" yields "shared", and an unknown mode such as "fair" leaves the policy blank.
  if (p.BindingPolicy.empty()) p.BindingPolicy = roceBindingPolicyForMode(p.Mode);
  if (p == manifest::RoCEProfile{}) return std::nullopt;
  return p;
}

base::Result<std::optional<manifest::NetworkSpec>> buildManifestNetwork(const base::Mapping* network) {
  if (network == nullptr) return std::optional<manifest::NetworkSpec>();
  manifest::NetworkSpec record;
  // The first failing section ends the build, so this order decides which error is reported when
  // several are wrong: a bad topology hides a bad bgp_expectation, wherever they stand in the
  // input.
  VORN_TRY(record.Topology, buildTopology(network));
  VORN_TRY(record.CIDRPolicy, buildCIDRPolicy(network));
  VORN_TRY(record.ACL, buildACLSection(network));
  VORN_TRY(record.L7, buildL7(network));
  VORN_TRY(record.RouteIntent, buildRouteIntent(network));
  VORN_TRY(record.BGPExpectation, buildBGPExpectation(network));
  if (record == manifest::NetworkSpec{}) return std::optional<manifest::NetworkSpec>();
  return std::optional<manifest::NetworkSpec>(std::move(record));
}

// Reads the record without changing it and returns the first broken rule. A network without a
// route intent passes.
base::Status validateManifestNetworkIntent(const std::optional<manifest::NetworkSpec>& network) {
  if (!network || !network->RouteIntent) return base::Ok();
  const manifest::RouteIntentSpec& intent = *network->RouteIntent;
  std::string mode = base::lowerTrim(intent.Mode);
  if (mode.empty()) return base::Error("network.route_intent.mode is required");
  // The remaining rules apply to ECMP alone. A mode such as "static" passes even with an
  // unparsable destination or a tolerance of 150.
  if (mode != "ecmp") return base::Ok();

  std::string_view destination = base::trimSpace(intent.Destination);
  if (destination.empty()) {
    return base::errorf("network.route_intent.destination is required when mode is %q", mode);
  }
  auto prefix = base::parseIPPrefix(destination);
  if (!prefix.ok()) {
    return base::errorf("network.route_intent.destination %q is not a valid CIDR: %w", destination,
                        prefix.error());
  }
  std::string canonical = base::ipPrefixText(*prefix);
  if (canonical != destination) {
    return base::errorf("network.route_intent.destination %q is not a canonical network prefix; use %q",
                        destination, canonical);
  }

  std::unordered_set<std::string> seen;
  seen.reserve(intent.ExpectedNextHops.size());
  for (size_t i = 0; i < intent.ExpectedNextHops.size(); ++i) {
    std::string_view hop = base::trimSpace(intent.ExpectedNextHops[i]);
    if (hop.empty()) return base::errorf("network.route_intent.expected_next_hops[%d] is empty", i);
    auto addr = base::parseIPAddress(hop);
    if (!addr.ok()) {
      return base::errorf("network.route_intent.expected_next_hops[%d] %q is not a valid IP address", i, hop);
    }
    std::string text = base::ipAddressText(base::unmapIPv4(*addr));
    if (!seen.insert(text).second) {
      return base::errorf("network.route_intent.expected_next_hops contains duplicate next hop %q", text);
    }
  }
  // The loop has returned on any blank, invalid or repeated hop, so the list size is now also the
  // number of distinct hops.
  const size_t count = intent.ExpectedNextHops.size();
  if (count < 2) {
    return base::errorf(
        "network.route_intent.expected_next_hops requires at least two unique next hops for ECMP; got %d",
        count);
  }
  // Negative widths are refused before the size comparison below, which casts the width to an
  // unsigned type.
  if (intent.MaxECMPWidth < 0) {
    return base::errorf("network.route_intent.max_ecmp_width must not be negative; got %d",
                        intent.MaxECMPWidth);
  }
  // A width of 0, which is also what an absent key gives, sets no limit: three hops pass with 0
  // but fail with 2. A count equal to the width is allowed.
  if (intent.MaxECMPWidth > 0 && static_cast<size_t>(intent.MaxECMPWidth) < count) {
    return base::errorf("network.route_intent.expected_next_hops count %d exceeds max_ecmp_width %d", count,
                        intent.MaxECMPWidth);
  }
  // Both ends are allowed, so 0 and 100 pass.
  if (intent.AsymmetryTolerancePct < 0 || intent.AsymmetryTolerancePct > 100) {
    return base::errorf("network.route_intent.asymmetry_tolerance_pct must be between 0 and 100; got %d",
                        intent.AsymmetryTolerancePct);
  }
  return base::Ok();
}

}  // namespace vorn::dsl
