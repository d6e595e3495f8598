/*
 * Table-driven tests for the manifest builders and the route intent check. A YAML snippet goes
 * through canonOf, mappingAt picks out the mapping under test, and the built record is compared as
 * JSON text, with "none" standing for no record. Network cases share networkOutcome, which folds
 * errors into the same string form. The validation test runs the builder first and then the
 * validator, and ends with records made by hand for states the tables do not reach.
 */
#include "dsl/emit_network.h"

#include <gtest/gtest.h>

#include "dsl/emit_test_support.h"

namespace vorn::dsl {
namespace {

using testing::canonOf;
using testing::jsonOf;
using testing::mappingAt;

// One table row. The meaning of the expected text depends on the test: JSON or "none" for the
// builders, "error: " plus a message for shape failures, and a bare message or an empty string for
// validation.
struct Case {
  const char* yaml;
  const char* want;
};

// Covers key preference, the label fallback and the empty cases of the NIC profile.
TEST(NICProfileTest, NamesFabricAndLocality) {
  // The builder does not know the key iface, so the first row also relies on canonOf renaming it.
  // Other rows pin that a null name yields to interface, that the quoted '25' reads as the number
  // 25, that min_bw_gbps: 100 beats bandwidth_gbps: 25, and that a mapping with just an unknown
  // key and empty labels gives no profile.
  const Case cases[] = {
      {"resources: {nic: {iface: eth0}}", R"({"name":"eth0"})"},
      {"resources: {nic: {name: a, interface: b}}", R"({"name":"a"})"},
      {"resources: {nic: {name: null, interface: b}}", R"({"name":"b"})"},
      {"resources: {nic: {labels: {fabric: ' roce ', locality: rack-1}}}",
       R"({"fabric":"roce","locality":"rack-1","labels":{"fabric":" roce ","locality":"rack-1"}})"},
      {"resources: {nic: {fabric: ib, labels: {fabric: roce}}}",
       R"({"fabric":"ib","labels":{"fabric":"roce"}})"},
      {"resources: {nic: {bandwidth_gbps: '25', policy: dedicated, priority: 2, class: smartnic}}",
       R"({"class":"smartnic","min_bw_gbps":25,"binding_policy":"dedicated","priority":2})"},
      {"resources: {nic: {min_bw_gbps: 100, bandwidth_gbps: 25}}", R"({"min_bw_gbps":100})"},
      {"resources: {nic: {}}", "none"},
      {"resources: {nic: {labels: {}, other: 1}}", "none"},
  };
  for (const Case& c : cases) {
    // Kept in a named local so that the mapping handed to the builder by pointer outlives the
    // call.
    base::Mapping canon = canonOf(c.yaml);
    auto nic = buildManifestNICProfile(mappingAt(canon, {"resources", "nic"}));
    // The left side is a std::string, so the comparison with the expected C string is by content
    // and not by address.
    EXPECT_EQ(nic ? jsonOf(*nic) : "none", c.want) << c.yaml;
  }
}

// Covers the policy derived from the mode, the preference of interface over name, and which inputs
// count as empty.
TEST(RoCEProfileTest, InterfaceAndBindingPolicy) {
  // The JSON of this profile shows interface, priority, qp_count and gid_index even when they are
  // unset, unlike the NIC JSON, so the expected texts carry the zeros. The mode is printed as
  // written: "Dedicated" keeps its capital though it yields "exclusive". An explicit preemptible:
  // false equals the default and therefore gives no profile.
  const Case cases[] = {
      {"roce: {mode: weighted}",
       R"({"interface":"","priority":0,"qp_count":0,"gid_index":0,"mode":"weighted","binding_policy":"shared"})"},
      {"roce: {mode: fair}", R"({"interface":"","priority":0,"qp_count":0,"gid_index":0,"mode":"fair"})"},
      {"roce: {mode: Dedicated}",
       R"({"interface":"","priority":0,"qp_count":0,"gid_index":0,"mode":"Dedicated","binding_policy":"exclusive"})"},
      {"roce: {name: a, iface: b, qps: 8, gid_index: 3, priority: 5, pin_base_path: /sys/fs/bpf, preempt: 1, "
       "labels: {x: y}}",
       R"({"interface":"b","priority":5,"qp_count":8,"gid_index":3,"labels":{"x":"y"},"pin_base_path":"/sys/fs/bpf","preemptible":true})"},
      {"roce: {name: a, policy: shared, preemptible: false}",
       R"({"interface":"a","priority":0,"qp_count":0,"gid_index":0,"binding_policy":"shared"})"},
      {"roce: {}", "none"},
      {"roce: {preemptible: false}", "none"},
  };
  for (const Case& c : cases) {
    // Rows hold just the roce member, so the wrapper is added here: "roce: {}" becomes "resources:
    // {roce: {}}".
    std::string yaml = std::string("resources: {") + c.yaml + "}";
    base::Mapping canon = canonOf(yaml);
    auto roce = buildManifestRoCEProfile(mappingAt(canon, {"resources", "roce"}));
    EXPECT_EQ(roce ? jsonOf(*roce) : "none", c.want) << c.yaml;
  }
}

// Reduces the three outcomes of buildManifestNetwork to one string, so success, absence and
// failure can sit in the same kind of table.
std::string networkOutcome(std::string_view yaml) {
  base::Mapping canon = canonOf(yaml);
  auto result = buildManifestNetwork(mappingAt(canon, {"network"}));
  // Has to come first, because the lines below read the result as a success.
  if (!result.ok()) return "error: " + result.error().message();
  // The result wraps an optional: the first dereference reaches the optional, the second the
  // network record.
  return result->has_value() ? jsonOf(**result) : "none";
}

// Checks what the sections contribute when their shapes are valid, including valid shapes that
// leave nothing to emit.
TEST(NetworkIntentTest, Sections) {
  // Several rows pin precedence or silence instead of plain copying. A locality beside a topology
  // mapping is ignored, and l7 is ignored beside l7_policy. An allow list directly under network
  // is not read as an ACL. In the acl row the plain string x is dropped, and block and permit
  // arrive as deny and allow. For BGP, -1 becomes 4294967295, while 4294967296 becomes 0 and is
  // left out of the JSON.
  const Case cases[] = {
      {"network: {locality: eu-1}", R"({"topology":{"locality":"eu-1"}})"},
      {"network: {topology: {vcn: v, vpc: p, labels: {a: b}, subnets: {s1: 10.0.0.0/24}}, locality: ignored}",
       R"({"topology":{"vcn":"v","vpc":"p","labels":{"a":"b"},"subnets":{"s1":"10.0.0.0/24"}}})"},
      {"network: {subnets: {}}", "none"},
      {"network: {allow: [{to: [a]}]}", "none"},
      {"network: {cidr_policy: {ingress_allow: [10.0.0.0/8], egress_allow: [0.0.0.0/0], deny: [10.9.0.0/16], "
       "default_egress: deny}}",
       R"({"cidr_policy":{"ingress_allow":["10.0.0.0/8"],"egress_allow":["0.0.0.0/0"],"deny":["10.9.0.0/16"],)"
       R"("default_egress":"deny"}})"},
      {"network: {cidr_policy: {default_egress: 5}}", "none"},
      {"network: {acl: {block: [{to: [10.0.0.0/8]}], permit: [x, {proto: tcp}]}}",
       R"({"acl":{"allow":[{"to_cidrs":null,"proto":"tcp","action":"allow"}],"deny":[{"to_cidrs":["10.0.0.0/8"],"action":"deny"}]}})"},
      {"network: {acl: {allow: {proto: tcp}}}", "none"},
      {"network: {l7_policy: {sni_allow: [a]}, l7: {dns_allow: [b]}}", R"({"l7":{"sni_allow":["a"]}})"},
      {"network: {l7: {http_path_allow: [/x], dns_allow: [b]}}",
       R"({"l7":{"http_path_allow":["/x"],"dns_allow":["b"]}})"},
      {"network: {route_intent: {destination_cidr: 10.0.0.0/8, mode: ecmp, expected_next_hops: [10.0.0.1, "
       "10.0.0.2], "
       "preferred_path_set: a, backup_path_set: b, max_ecmp_width: '4', asymmetry_tolerance_pct: 10}}",
       R"({"route_intent":{"destination":"10.0.0.0/8","mode":"ecmp","expected_next_hops":["10.0.0.1","10.0.0.2"],)"
       R"("preferred_path_set":"a","backup_path_set":"b","max_ecmp_width":4,"asymmetry_tolerance_pct":10}})"},
      {"network: {bgp_expectation: {local_asn: -1, peer_asn: 4294967296, accepted_communities: ['65000:1'], "
       "required_community: '65000:2', reject_communities: ['65000:3'], max_route_change_rate_per_min: 30}}",
       R"({"bgp_expectation":{"local_asn":4294967295,"accepted_communities":["65000:1"],"required_community":"65000:2",)"
       R"("reject_communities":["65000:3"],"max_route_change_rate_per_min":30}})"},
      {"network: {bgp_expectation: {peer_asn: 4294967296}}", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(networkOutcome(c.yaml), c.want) << c.yaml;
}

// Pins the exact messages for sections of the wrong kind. An explicit null has the short message;
// other kinds add the type name.
TEST(NetworkIntentTest, ShapeFailuresInSectionOrder) {
  // The l7_policy: null row proves that a usable l7 does not rescue it. The last row writes
  // bgp_expectation before topology and still expects the topology error, which fixes the build
  // order rather than the input order.
  const Case cases[] = {
      {"network: {topology: eu-1}", "error: network.topology must be an object; got string"},
      {"network: {topology: null}", "error: network.topology must be an object"},
      {"network: {topology: {subnets: [a]}}",
       "error: network.topology.subnets must be an object; got []interface {}"},
      {"network: {subnets: null}", "error: network.topology.subnets must be an object"},
      {"network: {cidr_policy: 5}", "error: network.cidr_policy must be an object; got int"},
      {"network: {cidr_policy: null}", "error: network.cidr_policy must be an object"},
      {"network: {acl: []}", "error: network.acl must be an object; got []interface {}"},
      {"network: {acl: null}", "error: network.acl must be an object"},
      {"network: {l7_policy: null, l7: {sni_allow: [a]}}", "error: network.l7_policy must be an object"},
      {"network: {l7_policy: x}", "error: network.l7_policy must be an object; got string"},
      {"network: {l7: null}", "error: network.l7 must be an object"},
      {"network: {l7: 1.5}", "error: network.l7 must be an object; got float64"},
      {"network: {route_intent: null}", "error: network.route_intent must be an object"},
      {"network: {route_intent: true}", "error: network.route_intent must be an object; got bool"},
      {"network: {bgp_expectation: null}", "error: network.bgp_expectation must be an object"},
      {"network: {bgp_expectation: [1]}",
       "error: network.bgp_expectation must be an object; got []interface {}"},
      {"network: {bgp_expectation: 1, topology: 1}", "error: network.topology must be an object; got int"},
  };
  for (const Case& c : cases) EXPECT_EQ(networkOutcome(c.yaml), c.want) << c.yaml;
}

// Builds and then validates, so the rows also depend on how the builder reads the intent. An empty
// expected text means the intent is accepted.
TEST(NetworkIntentTest, RouteIntentValidation) {
  // Rows follow the order of the checks, and since the validator stops at the first broken rule, a
  // row has to satisfy the rules before the one it targets. The tolerance rows, for example, need
  // a canonical destination and two distinct hops. The static row breaks several ECMP rules at
  // once and passes, and the last row shows that blanks around the destination and a mix of IPv6
  // and IPv4 hops are accepted.
  const Case cases[] = {
      {"{destination: 10.0.0.0/8}", "network.route_intent.mode is required"},
      {"{mode: ' ', destination: 10.0.0.0/8}", "network.route_intent.mode is required"},
      {"{mode: static, destination: nonsense, expected_next_hops: [x], asymmetry_tolerance_pct: 150}", ""},
      {"{mode: ECMP}", "network.route_intent.destination is required when mode is \"ecmp\""},
      {"{mode: ecmp, destination: 10.0.0.0}",
       "network.route_intent.destination \"10.0.0.0\" is not a valid CIDR: prefix \"10.0.0.0\" has no \"/\""},
      {"{mode: ecmp, destination: 10.0.0.0/33}",
       "network.route_intent.destination \"10.0.0.0/33\" is not a valid CIDR: prefix \"10.0.0.0/33\" has "
       "length 33, above 32"},
      {"{mode: ecmp, destination: 010.0.0.0/8}",
       "network.route_intent.destination \"010.0.0.0/8\" is not a valid CIDR: IPv4 address \"010.0.0.0\" has "
       "an octet "
       "with a leading zero"},
      {"{mode: ecmp, destination: 10.1.2.3/8}",
       "network.route_intent.destination \"10.1.2.3/8\" is not a canonical network prefix; use "
       "\"10.0.0.0/8\""},
      {"{mode: ecmp, destination: '2001:DB8::/32'}",
       "network.route_intent.destination \"2001:DB8::/32\" is not a canonical network prefix; use "
       "\"2001:db8::/32\""},
      {"{mode: ecmp, destination: '2001:db8:0:0::/64', expected_next_hops: ['2001:db8::1', '2001:db8::2']}",
       "network.route_intent.destination \"2001:db8:0:0::/64\" is not a canonical network prefix; use "
       "\"2001:db8::/64\""},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, ' 10.0.0.01 ']}",
       "network.route_intent.expected_next_hops[1] \"10.0.0.01\" is not a valid IP address"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 'fe80::1%eth0']}",
       "network.route_intent.expected_next_hops[1] \"fe80::1%eth0\" is not a valid IP address"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, '::ffff:10.0.0.1']}",
       "network.route_intent.expected_next_hops contains duplicate next hop \"10.0.0.1\""},
      {"{mode: ecmp, destination: '2001:db8::/32', expected_next_hops: ['2001:db8::1', '2001:DB8:0::1']}",
       "network.route_intent.expected_next_hops contains duplicate next hop \"2001:db8::1\""},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1]}",
       "network.route_intent.expected_next_hops requires at least two unique next hops for ECMP; got 1"},
      {"{mode: ecmp, destination: 10.0.0.0/8}",
       "network.route_intent.expected_next_hops requires at least two unique next hops for ECMP; got 0"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2], max_ecmp_width: -1}",
       "network.route_intent.max_ecmp_width must not be negative; got -1"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2, 10.0.0.3], "
       "max_ecmp_width: 2}",
       "network.route_intent.expected_next_hops count 3 exceeds max_ecmp_width 2"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2, 10.0.0.3], "
       "max_ecmp_width: 0}",
       ""},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2], max_ecmp_width: 2}",
       ""},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2], "
       "asymmetry_tolerance_pct: 150}",
       "network.route_intent.asymmetry_tolerance_pct must be between 0 and 100; got 150"},
      {"{mode: ecmp, destination: 10.0.0.0/8, expected_next_hops: [10.0.0.1, 10.0.0.2], "
       "asymmetry_tolerance_pct: -5}",
       "network.route_intent.asymmetry_tolerance_pct must be between 0 and 100; got -5"},
      {"{mode: ecmp, destination: ' 0.0.0.0/0 ', expected_next_hops: ['::1', 10.0.0.1], "
       "asymmetry_tolerance_pct: 100}",
       ""},
  };
  for (const Case& c : cases) {
    // Rows give just the route intent mapping; the rest of the document is the same for them.
    std::string yaml = std::string("network: {route_intent: ") + c.yaml + "}";
    base::Mapping canon = canonOf(yaml);
    auto built = buildManifestNetwork(mappingAt(canon, {"network"}));
    // Stops the test on a build error, since the next line dereferences the result. Bad values in
    // these rows are meant to surface in validation, not in building.
    ASSERT_TRUE(built.ok()) << yaml;
    base::Status status = validateManifestNetworkIntent(*built);
    EXPECT_EQ(status.ok() ? "" : status.error().message(), c.want) << c.yaml;
  }
  // No network at all is valid, because there is no intent to check.
  EXPECT_TRUE(validateManifestNetworkIntent(std::nullopt).ok());
  // The reader drops blank next hops, so only a hand-built intent can hold one.
  manifest::NetworkSpec record;
  // The optional has to be filled before its fields can be set through the arrow below.
  record.RouteIntent = manifest::RouteIntentSpec{};
  record.RouteIntent->Mode = "ecmp";
  record.RouteIntent->Destination = "10.0.0.0/8";
  // The second hop is blank but not empty, so this also shows that hops are trimmed before the
  // emptiness check. The list has two entries, which means the count rule would not have caught
  // it.
  record.RouteIntent->ExpectedNextHops = {"10.0.0.1", " "};
  base::Status status = validateManifestNetworkIntent(record);
  // An assertion rather than an expectation, because the next line reads the error and needs one
  // to exist.
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "network.route_intent.expected_next_hops[1] is empty");
  // A network that exists but has no route intent is accepted as well, which is a separate
  // condition from the missing network above.
  EXPECT_TRUE(validateManifestNetworkIntent(manifest::NetworkSpec{}).ok());
}

}  // namespace
}  // namespace vorn::dsl
