#ifndef VORN_MANIFEST_NETWORK_H_
#define VORN_MANIFEST_NETWORK_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record_writer.h"

namespace vorn::manifest {

/// An inclusive range of destination ports.
struct PortRange {
  int64_t Start = 0;
  int64_t End = 0;

  bool operator==(const PortRange&) const = default;
};

/// One access-control rule. Its destination blocks are always written, so an absent list
/// (null) stays apart from an empty one ([]).
struct ACLSpec {
  std::optional<std::vector<std::string>> ToCIDRs;
  std::vector<std::string> FromCIDRs;
  std::vector<std::string> ExceptToCIDRs;
  std::string Proto;
  std::vector<int64_t> Ports;
  std::vector<PortRange> PortRanges;
  std::string Action;
  std::vector<std::string> ToFQDNs;
  std::vector<std::string> DNSPatterns;
  std::string SNI;
  std::string ALPN;
  std::string Method;
  std::string Path;
  std::vector<std::string> Labels;
  std::vector<std::string> Namespaces;
  uint32_t PolicyID = 0;

  bool operator==(const ACLSpec&) const = default;
};

/// How the Vorn is exposed to its peers.
struct ExposureSpec {
  bool NATRequired = false;
  std::string GossipScope;
  std::optional<std::vector<std::string>> AllowedPeers;

  bool operator==(const ExposureSpec&) const = default;
};

/// One address translation rule.
struct NATRule {
  std::string Type;
  uint32_t SrcIP4 = 0;
  uint32_t DstIP4 = 0;
  uint16_t SrcPort = 0;
  uint16_t DstPort = 0;
  std::string Exposure;
  int64_t TTLSeconds = 0;

  bool operator==(const NATRule&) const = default;
};

/// Where the Vorn sits in the network: locality, cloud networks, labels and subnets by name.
struct NetworkTopologySpec {
  std::string Locality;
  std::string VCN;
  std::string VPC;
  std::map<std::string, std::string> Labels;
  std::map<std::string, std::string> Subnets;

  bool operator==(const NetworkTopologySpec&) const = default;
};

/// Address blocks allowed in, allowed out and denied, and the default for egress.
struct CIDRPolicySpec {
  std::vector<std::string> IngressAllow;
  std::vector<std::string> EgressAllow;
  std::vector<std::string> Deny;
  std::string DefaultEgress;

  bool operator==(const CIDRPolicySpec&) const = default;
};

/// The network's access-control section: rules that allow and rules that deny.
struct NetworkACLSection {
  std::vector<ACLSpec> Allow;
  std::vector<ACLSpec> Deny;

  bool operator==(const NetworkACLSection&) const = default;
};

/// Layer-7 allowances: server names, HTTP paths, DNS names.
struct NetworkL7Spec {
  std::vector<std::string> SNIAllow;
  std::vector<std::string> HTTPPathAllow;
  std::vector<std::string> DNSAllow;

  bool operator==(const NetworkL7Spec&) const = default;
};

/// The routes the Vorn expects towards one destination.
struct RouteIntentSpec {
  std::string Destination;
  std::string Mode;
  std::vector<std::string> ExpectedNextHops;
  std::string PreferredPathSet;
  std::string BackupPathSet;
  int64_t MaxECMPWidth = 0;
  int64_t AsymmetryTolerancePct = 0;

  bool operator==(const RouteIntentSpec&) const = default;
};

/// What the Vorn expects of its BGP session.
struct BGPExpectationSpec {
  uint32_t LocalASN = 0;
  uint32_t PeerASN = 0;
  std::vector<std::string> AcceptedCommunities;
  std::string RequiredCommunity;
  std::vector<std::string> RejectCommunities;
  int64_t MaxRouteChangeRatePerMin = 0;

  bool operator==(const BGPExpectationSpec&) const = default;
};

/// The network intent of the Vorn.
struct NetworkSpec {
  std::optional<NetworkTopologySpec> Topology;
  std::optional<CIDRPolicySpec> CIDRPolicy;
  std::optional<NetworkACLSection> ACL;
  std::optional<NetworkL7Spec> L7;
  std::optional<RouteIntentSpec> RouteIntent;
  std::optional<BGPExpectationSpec> BGPExpectation;

  bool operator==(const NetworkSpec&) const = default;
};

/// Every record below has its tree as well: `recordToJson` runs its encoding into one.
using base::recordToJson;
/// Serialised form of a port range.
void encodeRecord(base::RecordWriter& writer, const PortRange& r);
/// Serialised form of an access-control rule.
void encodeRecord(base::RecordWriter& writer, const ACLSpec& r);
/// Serialised form of the exposure.
void encodeRecord(base::RecordWriter& writer, const ExposureSpec& r);
/// Serialised form of an address translation rule.
void encodeRecord(base::RecordWriter& writer, const NATRule& r);
/// Serialised form of the network topology.
void encodeRecord(base::RecordWriter& writer, const NetworkTopologySpec& r);
/// Serialised form of the CIDR policy.
void encodeRecord(base::RecordWriter& writer, const CIDRPolicySpec& r);
/// Serialised form of the network's access-control section.
void encodeRecord(base::RecordWriter& writer, const NetworkACLSection& r);
/// Serialised form of the layer-7 allowances.
void encodeRecord(base::RecordWriter& writer, const NetworkL7Spec& r);
/// Serialised form of the route intent.
void encodeRecord(base::RecordWriter& writer, const RouteIntentSpec& r);
/// Serialised form of the BGP expectation.
void encodeRecord(base::RecordWriter& writer, const BGPExpectationSpec& r);
/// Serialised form of the network intent.
void encodeRecord(base::RecordWriter& writer, const NetworkSpec& r);

}  // namespace vorn::manifest

#endif  // VORN_MANIFEST_NETWORK_H_
