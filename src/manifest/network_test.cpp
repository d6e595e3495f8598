/*
 * Pins the exact JSON text that the network records encode to. The tests build a record, turn it
 * into a tree with recordToJson, and pass that tree through encoded to get the text compared with
 * a literal. The comparison is byte for byte, so a renamed key, a changed member order or a key
 * that starts or stops being left out makes a test fail. Default-built records, filled ones and a
 * present but empty section are covered.
 */
#include "manifest/network.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::manifest {
namespace {

std::string encoded(const base::Json& j) {
  // A failed write comes back as text, so the comparison fails and prints the message, and the
  // result is never dereferenced without a value.
  auto bytes = base::writeJson(j);
  if (!bytes.ok()) return "error: " + bytes.error().message();
  return *bytes;
}

TEST(NetworkJson, EmptyRecords) {
  struct Case {
    const char* name;
    base::Json json;
    const char* want;
  };
  // These rows fix which keys survive when nothing is set. A port range, an exposure and a NAT
  // rule still write their zeros and empty strings, and the two optional lists, to_cidrs and
  // allowed_peers, appear as null. The other records shrink to {}.
  const Case cases[] = {
      {"network", recordToJson(NetworkSpec{}), R"({})"},
      {"acl", recordToJson(ACLSpec{}), R"({"to_cidrs":null})"},
      {"port range", recordToJson(PortRange{}), R"({"start":0,"end":0})"},
      {"exposure", recordToJson(ExposureSpec{}), R"({"nat_required":false,"gossip_scope":"","allowed_peers":null})"},
      {"nat rule", recordToJson(NATRule{}),
       R"({"type":"","src_ip4":0,"dst_ip4":0,"src_port":0,"dst_port":0,"exposure":"","ttl_seconds":0})"},
      {"topology", recordToJson(NetworkTopologySpec{}), R"({})"},
      {"cidr policy", recordToJson(CIDRPolicySpec{}), R"({})"},
      {"acl section", recordToJson(NetworkACLSection{}), R"({})"},
      {"l7", recordToJson(NetworkL7Spec{}), R"({})"},
      {"route intent", recordToJson(RouteIntentSpec{}), R"({})"},
      {"bgp", recordToJson(BGPExpectationSpec{}), R"({})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.json), c.want) << c.name;
}

TEST(NetworkJson, FullyPopulatedACLKeepsDeclarationOrder) {
  ACLSpec a;
  a.ToCIDRs = std::vector<std::string>{"10.0.0.0/8"};
  a.FromCIDRs = {"192.168.0.0/16"};
  a.ExceptToCIDRs = {"10.1.0.0/16"};
  a.Proto = "tcp";
  a.Ports = {443, 8443};
  a.PortRanges = {PortRange{9000, 9100}};
  a.Action = "allow";
  a.ToFQDNs = {"api.example.com"};
  a.DNSPatterns = {"*.example.com"};
  a.SNI = "api.example.com";
  a.ALPN = "h2";
  a.Method = "GET";
  a.Path = "/v1";
  a.Labels = {"app=api"};
  a.Namespaces = {"ml"};
  // Zero would not do here: the default-built rule above shows that policy_id is left out when it
  // is 0.
  a.PolicyID = 42;
  EXPECT_EQ(encoded(recordToJson(a)),
            R"({"to_cidrs":["10.0.0.0/8"],"from_cidrs":["192.168.0.0/16"],)"
            R"("except_to_cidrs":["10.1.0.0/16"],"proto":"tcp","ports":[443,8443],)"
            R"("port_ranges":[{"start":9000,"end":9100}],"action":"allow",)"
            R"("to_fqdns":["api.example.com"],"dns_patterns":["*.example.com"],)"
            R"("sni":"api.example.com","alpn":"h2","method":"GET","path":"/v1",)"
            R"("labels":["app=api"],"namespaces":["ml"],"policy_id":42})");
}

TEST(NetworkJson, FullyPopulatedNetworkIntent) {
  NetworkSpec n;
  // The values are matched to members by position, so swapping two string members of the struct
  // would still compile and only the expected text would catch it. Subnets are given as mgmt, data
  // but come out as data, mgmt, because std::map iterates in key order.
  n.Topology = NetworkTopologySpec{"metro", "vcn1", "vpc1", {{"tier", "edge"}},
                                   {{"mgmt", "10.2.0.0/24"}, {"data", "10.1.0.0/24"}}};
  n.CIDRPolicy = CIDRPolicySpec{{"10.0.0.0/8"}, {"0.0.0.0/0"}, {"172.16.0.0/12"}, "deny"};
  ACLSpec allow;
  // An engaged but empty list must give "to_cidrs":[], not the null that an unset one gives.
  allow.ToCIDRs = std::vector<std::string>{};
  allow.Action = "allow";
  ACLSpec deny;
  deny.ToCIDRs = std::vector<std::string>{"0.0.0.0/0"};
  deny.Action = "deny";
  n.ACL = NetworkACLSection{{allow}, {deny}};
  n.L7 = NetworkL7Spec{{"api.example.com"}, {"/v1"}, {"example.com"}};
  n.RouteIntent = RouteIntentSpec{"10.9.0.0/16", "ecmp", {"10.0.0.1", "10.0.0.2"}, "primary", "backup", 4, 10};
  n.BGPExpectation = BGPExpectationSpec{65001, 65002, {"65001:100"}, "65001:1", {"65001:666"}, 30};
  EXPECT_EQ(encoded(recordToJson(n)),
            R"({"topology":{"locality":"metro","vcn":"vcn1","vpc":"vpc1","labels":{"tier":"edge"},)"
            R"("subnets":{"data":"10.1.0.0/24","mgmt":"10.2.0.0/24"}},)"
            R"("cidr_policy":{"ingress_allow":["10.0.0.0/8"],"egress_allow":["0.0.0.0/0"],)"
            R"("deny":["172.16.0.0/12"],"default_egress":"deny"},)"
            R"("acl":{"allow":[{"to_cidrs":[],"action":"allow"}],)"
            R"("deny":[{"to_cidrs":["0.0.0.0/0"],"action":"deny"}]},)"
            R"("l7":{"sni_allow":["api.example.com"],"http_path_allow":["/v1"],)"
            R"("dns_allow":["example.com"]},)"
            R"("route_intent":{"destination":"10.9.0.0/16","mode":"ecmp",)"
            R"("expected_next_hops":["10.0.0.1","10.0.0.2"],"preferred_path_set":"primary",)"
            R"("backup_path_set":"backup","max_ecmp_width":4,"asymmetry_tolerance_pct":10},)"
            R"("bgp_expectation":{"local_asn":65001,"peer_asn":65002,)"
            R"("accepted_communities":["65001:100"],"required_community":"65001:1",)"
            R"("reject_communities":["65001:666"],"max_route_change_rate_per_min":30}})");
}

// An existing topology with nothing in it is still written: only absence leaves it out.
TEST(NetworkJson, PresentButEmptySectionIsWritten) {
  NetworkSpec n;
  // emplace() engages the optional with a default-built record, whose empty lists leave out their
  // own keys, hence the inner {}.
  n.L7.emplace();
  EXPECT_EQ(encoded(recordToJson(n)), R"({"l7":{}})");
}

}  // namespace
}  // namespace vorn::manifest
