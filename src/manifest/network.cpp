/*
 * Writes the network-related records of a manifest, from single port ranges up to the whole
 * network section. A nested record is passed to the writer like any other member and is encoded by
 * its own overload of `encodeRecord`. Keys come out in call order, and the choice between `field`
 * and `optField` decides whether an empty member is still written.
 */
#include "manifest/network.h"

namespace vorn::manifest {

// Both ends are written even when they are zero, so a range never appears with one bound missing.
void encodeRecord(base::RecordWriter& o, const PortRange& r) {
  o.field("start", r.Start);
  o.field("end", r.End);
}

void encodeRecord(base::RecordWriter& o, const ACLSpec& r) {
  // The only key of this record that is always present; a rule with just a destination and an
  // action encodes as {"to_cidrs":[...],"action":"allow"}.
  o.field("to_cidrs", r.ToCIDRs);
  o.optField("from_cidrs", r.FromCIDRs);
  o.optField("except_to_cidrs", r.ExceptToCIDRs);
  o.optField("proto", r.Proto);
  o.optField("ports", r.Ports);
  o.optField("port_ranges", r.PortRanges);
  o.optField("action", r.Action);
  o.optField("to_fqdns", r.ToFQDNs);
  o.optField("dns_patterns", r.DNSPatterns);
  o.optField("sni", r.SNI);
  o.optField("alpn", r.ALPN);
  o.optField("method", r.Method);
  o.optField("path", r.Path);
  o.optField("labels", r.Labels);
  o.optField("namespaces", r.Namespaces);
  o.optField("policy_id", r.PolicyID);
}

void encodeRecord(base::RecordWriter& o, const ExposureSpec& r) {
  o.field("nat_required", r.NATRequired);
  o.field("gossip_scope", r.GossipScope);
  // Null when no list was set, which differs from an empty list of peers.
  o.field("allowed_peers", r.AllowedPeers);
}

// Every member is written, so a zero address, port or lifetime is visible in the output.
void encodeRecord(base::RecordWriter& o, const NATRule& r) {
  o.field("type", r.Type);
  o.field("src_ip4", r.SrcIP4);
  o.field("dst_ip4", r.DstIP4);
  o.field("src_port", r.SrcPort);
  o.field("dst_port", r.DstPort);
  o.field("exposure", r.Exposure);
  o.field("ttl_seconds", r.TTLSeconds);
}

void encodeRecord(base::RecordWriter& o, const NetworkTopologySpec& r) {
  o.optField("locality", r.Locality);
  o.optField("vcn", r.VCN);
  o.optField("vpc", r.VPC);
  o.optField("labels", r.Labels);
  o.optField("subnets", r.Subnets);
}

void encodeRecord(base::RecordWriter& o, const CIDRPolicySpec& r) {
  o.optField("ingress_allow", r.IngressAllow);
  o.optField("egress_allow", r.EgressAllow);
  o.optField("deny", r.Deny);
  o.optField("default_egress", r.DefaultEgress);
}

void encodeRecord(base::RecordWriter& o, const NetworkACLSection& r) {
  o.optField("allow", r.Allow);
  o.optField("deny", r.Deny);
}

void encodeRecord(base::RecordWriter& o, const NetworkL7Spec& r) {
  o.optField("sni_allow", r.SNIAllow);
  o.optField("http_path_allow", r.HTTPPathAllow);
  o.optField("dns_allow", r.DNSAllow);
}

void encodeRecord(base::RecordWriter& o, const RouteIntentSpec& r) {
  o.optField("destination", r.Destination);
  o.optField("mode", r.Mode);
  o.optField("expected_next_hops", r.ExpectedNextHops);
  o.optField("preferred_path_set", r.PreferredPathSet);
  o.optField("backup_path_set", r.BackupPathSet);
  o.optField("max_ecmp_width", r.MaxECMPWidth);
  o.optField("asymmetry_tolerance_pct", r.AsymmetryTolerancePct);
}

void encodeRecord(base::RecordWriter& o, const BGPExpectationSpec& r) {
  o.optField("local_asn", r.LocalASN);
  o.optField("peer_asn", r.PeerASN);
  o.optField("accepted_communities", r.AcceptedCommunities);
  o.optField("required_community", r.RequiredCommunity);
  o.optField("reject_communities", r.RejectCommunities);
  o.optField("max_route_change_rate_per_min", r.MaxRouteChangeRatePerMin);
}

// Sections that are not set leave no key: a network with only a locality encodes as
// {"topology":{"locality":"metro"}}.
void encodeRecord(base::RecordWriter& o, const NetworkSpec& r) {
  o.optField("topology", r.Topology);
  o.optField("cidr_policy", r.CIDRPolicy);
  o.optField("acl", r.ACL);
  o.optField("l7", r.L7);
  o.optField("route_intent", r.RouteIntent);
  o.optField("bgp_expectation", r.BGPExpectation);
}

}  // namespace vorn::manifest
