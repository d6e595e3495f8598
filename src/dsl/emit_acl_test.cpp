/*
 * Checks how access rules are read, collected and de-duplicated. The reading tests run YAML text
 * through canonOf, pick a section with mappingAt and compare the resulting rules as JSON text, so
 * field order and omitted fields count too. The collect helper also runs buildManifestNetwork
 * first, because the collector takes rules from the built network as well as from the raw
 * mappings. The key tests build ACLSpec values by hand and pin the exact key text.
 */
#include "dsl/emit_acl.h"

#include <gtest/gtest.h>

#include "dsl/emit_network.h"
#include "dsl/emit_test_support.h"

namespace vorn::dsl {
namespace {

using manifest::ACLSpec;
using testing::canonOf;
using testing::jsonOf;
using testing::mappingAt;

// The rules of a contract's network and security sections, as JSON, and the allow-to value.
struct Collected {
  std::vector<std::string> rules;
  std::optional<std::string> allowTo;
};

Collected collect(std::string_view yaml) {
  // The mapping must stay in a local variable, since network points into it. The rules leave as
  // JSON strings, so the result does not depend on it.
  base::Mapping canon = canonOf(yaml);
  const base::Mapping* network = mappingAt(canon, {"network"});
  auto built = buildManifestNetwork(network);
  EXPECT_TRUE(built.ok()) << yaml;
  Collected out;
  // ASSERT macros need a void function, so the check above only records a failure; falling back to
  // no record avoids reading the value of a failed result.
  std::optional<manifest::NetworkSpec> record = built.ok() ? *built : std::nullopt;
  for (const ACLSpec& rule :
       collectManifestACLs(network, record, mappingAt(canon, {"security"}), out.allowTo)) {
    out.rules.push_back(jsonOf(rule));
  }
  return out;
}

TEST(ACLSpecFromMapTest, ReadsEveryField) {
  struct Case {
    const char* yaml;
    const char* want;
  };
  // The expected JSON shows to_cidrs as null when absent, while other empty fields are left out.
  // In the first case five authored ports become four: '80' is read as a number, 8.9 is cut to 8,
  // and web and true together leave a single 0.
  const Case cases[] = {
      {"network: {e: {from: [10.1.0.0/16], to: [10.0.0.0/8], proto: tcp, ports: [443, '80', web, true, "
       "8.9]}}",
       R"({"to_cidrs":["10.0.0.0/8"],"from_cidrs":["10.1.0.0/16"],"proto":"tcp","ports":[443,80,0,8],"action":"allow"})"},
      // With from_cidrs (and to_cidrs) authored, from (and to) are ignored.
      {"network: {e: {from_cidrs: [a], from: [b], cidr: [c], to: [d]}}",
       R"({"to_cidrs":["c"],"from_cidrs":["a"],"action":"allow"})"},
      {"network: {e: {port_ranges: [{start: 0, end: 100}, {start: 900, end: 100}, {start: '10', end: 20}, "
       "x]}}",
       R"({"to_cidrs":null,"port_ranges":[{"start":900,"end":100},{"start":10,"end":20}],"action":"allow"})"},
      {"network: {e: {policy_id: '42'}}", R"({"to_cidrs":null,"action":"allow","policy_id":42})"},
      {"network: {e: {policy_id: 42}}", R"({"to_cidrs":null,"action":"allow"})"},
      {"network: {e: {policy_id: '4294967296'}}", R"({"to_cidrs":null,"action":"allow"})"},
      {"network: {e: {host: [a.example], dns_patterns: ['*.b'], sni: s, alpn: h2, method: GET, path: /x, "
       "labels: [app=a], namespaces: [ns], except_to_cidrs: [10.9.0.0/16]}}",
       R"({"to_cidrs":null,"except_to_cidrs":["10.9.0.0/16"],"action":"allow","to_fqdns":["a.example"],)"
       R"("dns_patterns":["*.b"],"sni":"s","alpn":"h2","method":"GET","path":"/x","labels":["app=a"],"namespaces":["ns"]})"},
  };
  for (const Case& c : cases) {
    // Canonical form comes first because the builder does not know short spellings: it never reads
    // cidr or host, yet the expected rules hold them as to_cidrs and to_fqdns.
    base::Mapping canon = canonOf(c.yaml);
    const base::Mapping* entry = mappingAt(canon, {"network", "e"});
    // Has to be an ASSERT, as the next line dereferences entry.
    ASSERT_NE(entry, nullptr) << c.yaml;
    EXPECT_EQ(jsonOf(buildManifestACLSpecFromMap(*entry, "allow")), c.want) << c.yaml;
  }
}

// The input lists block before allow and l3_l4.deny before l3_l4.allow, so the expected order can
// only come from the collector. The scalar element in network.allow must vanish without an error.
TEST(CollectACLsTest, SourcesInOrder) {
  Collected got = collect(R"(
network:
  allow:
    - {cidr: [10.0.0.0/8], tcp_ports: [22], to: [a]}
    - {to: [b, c]}
    - not-a-mapping
  acl:
    block: [{to: [10.1.0.0/16]}]
    allow: [{to_cidrs: [10.2.0.0/16], proto: udp}]
security:
  l3_l4:
    deny: [{proto: tcp, ports: [23]}]
    allow: [{to_fqdns: [x.example]}]
  dns: {allow_fqdns: [a.example], deny_fqdns: []}
  l7: {allow: [{sni: api.example}, {}, {sni: api.example}]}
)");
  // The first element's to list, [a], is overwritten by the later [b, c].
  EXPECT_EQ(got.allowTo, "b,c");
  // The second rule comes from {to: [b, c]} and has no destination. The two equal api.example
  // rules both remain, because collecting does not remove repeats.
  EXPECT_EQ(got.rules,
            (std::vector<std::string>{
                R"({"to_cidrs":["10.0.0.0/8"],"ports":[22],"action":"allow"})",
                R"({"to_cidrs":null,"action":"allow"})",
                R"({"to_cidrs":["10.2.0.0/16"],"proto":"udp","action":"allow"})",
                R"({"to_cidrs":["10.1.0.0/16"],"action":"deny"})",
                R"({"to_cidrs":null,"action":"allow","to_fqdns":["x.example"]})",
                R"({"to_cidrs":null,"proto":"tcp","ports":[23],"action":"deny"})",
                R"({"to_cidrs":null,"proto":"any","action":"allow","to_fqdns":["a.example"]})",
                R"({"to_cidrs":null,"proto":"tcp","ports":[443],"action":"allow","sni":"api.example"})",
                R"({"to_cidrs":null,"proto":"tcp","ports":[443],"action":"allow"})",
                R"({"to_cidrs":null,"proto":"tcp","ports":[443],"action":"allow","sni":"api.example"})",
            }));
  // Three rules go in, one dns deny and two equal l7 rules, and two stay. The temporary mapping
  // lives until the end of this statement, so the pointer taken from it is valid during the call.
  auto kept = dedupACLSpecs(collectManifestACLs(nullptr, std::nullopt,
                                                mappingAt(canonOf(R"(
security: {l7: {allow: [{sni: api.example}, {sni: api.example}]}, dns: {deny_fqdns: [z]}}
)"),
                                                          {"security"}),
                                                got.allowTo));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 2u);

  // Here allow is a mapping instead of a list, and the security groups are empty; neither adds a
  // rule.
  EXPECT_TRUE(
      collect("network: {allow: {to: [a]}}\nsecurity: {dns: {allow_fqdns: []}, l7: {}}").rules.empty());
}

TEST(DedupACLSpecsTest, KeysIgnoreListOrderButNotContent) {
  auto rule = [](std::vector<int64_t> ports, std::vector<std::string> fqdns) {
    ACLSpec r;
    r.Action = "allow";
    r.Proto = "tcp";
    r.Ports = std::move(ports);
    r.ToFQDNs = std::move(fqdns);
    return r;
  };
  EXPECT_FALSE(dedupACLSpecs({}).has_value());
  // Five rules share three keys. Both port orders give 443,80, and both orders of a and b give
  // a,b, while the single name "a,b" has its comma escaped and stays separate.
  auto kept = dedupACLSpecs({rule({80, 443}, {}), rule({443, 80}, {}), rule({80}, {"a,b"}),
                             rule({80}, {"a", "b"}), rule({80}, {"b", "a"})});
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->size(), 3u);
  EXPECT_EQ((*kept)[0].Ports, (std::vector<int64_t>{80, 443}));  // the first keeps its order
  EXPECT_EQ((*kept)[1].ToFQDNs, (std::vector<std::string>{"a,b"}));
  EXPECT_EQ((*kept)[2].ToFQDNs, (std::vector<std::string>{"a", "b"}));

  // An absent and an empty destination list are the same rule.
  ACLSpec absent = rule({}, {});
  ACLSpec empty = rule({}, {});
  empty.ToCIDRs = std::vector<std::string>{};
  EXPECT_EQ(aclSpecKey(absent), aclSpecKey(empty));
}

TEST(ACLSpecKeyTest, PartsInOrder) {
  ACLSpec r;
  r.Action = "allow";
  r.Proto = "tcp";
  r.ToCIDRs = std::vector<std::string>{"b", "a"};
  r.FromCIDRs = {"f"};
  r.ExceptToCIDRs = {"e"};
  // Out of order on purpose: as texts, 1000 sorts before 443 and 80.
  r.Ports = {443, 80, 1000};
  r.PortRanges = {{900, 100}, {10, 20}};
  r.ToFQDNs = {"x|y"};
  r.DNSPatterns = {"*.d"};
  r.SNI = "s";
  r.ALPN = "h2";
  r.Method = "GET";
  r.Path = "/p";
  r.Labels = {"l=1"};
  r.Namespaces = {"n"};
  r.PolicyID = 7;
  // Each doubled backslash in this literal is one character in the key: the bar in x|y and the
  // equals sign in l=1 are escaped, the separators are not.
  EXPECT_EQ(aclSpecKey(r), "allow|tcp|a,b|f|e|1000,443,80|10-20,900-100|x\\|y|*.d|s|h2|GET|/p|l\\=1|n|7");
  // Fifteen separators with nothing between them, then the policy id, which is a number and so is
  // never blank.
  EXPECT_EQ(aclSpecKey(ACLSpec{}), "|||||||||||||||0");
  EXPECT_EQ(intSliceKey({}), "");
  EXPECT_EQ(intSliceKey({-7}), "-7");
  EXPECT_EQ(portRangesKey({}), "");
}

}  // namespace
}  // namespace vorn::dsl
