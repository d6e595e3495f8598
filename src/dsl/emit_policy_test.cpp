/*
 * Checks the policy rule builders, the workload name collector, the key and the de-duplication by
 * comparing readable one-line descriptions of the rules. Most inputs are short YAML texts run
 * through canonOf and then looked up by section, so these tests cover the builders together with
 * the canonical form of the keys; bindings and topology are filled in directly as structs. Because
 * describeAll keeps the order of the rules, a comparison fails on a wrong order as well as on
 * wrong content.
 */
#include "dsl/emit_policy.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "dsl/emit_test_support.h"
#include "dsl/value_readers.h"

namespace vorn::dsl {
namespace {

using manifest::PolicyRule;
using testing::canonOf;
using testing::mappingAt;

// "kind target action [w1,w2] {k=v,...}" — one line per rule, easy to compare in a table.
std::string describe(const PolicyRule& r) {
  // Nothing is escaped here, so different rules can print alike: a parameter x with value "1,y=2"
  // looks the same as x=1 and y=2. A test that must tell such rules apart has to check Params as
  // well.
  std::string out = r.Kind + " " + r.Target + " " + r.Action + " [" + base::join(r.Workloads, ",") + "] {";
  bool first = true;
  for (const auto& [k, v] : r.Params) {
    if (!first) out += ",";
    first = false;
    out += k + "=" + v;
  }
  return out + "}";
}

std::vector<std::string> describeAll(const std::vector<PolicyRule>& rules) {
  std::vector<std::string> out;
  for (const PolicyRule& r : rules) out.push_back(describe(r));
  return out;
}

// Expected rules follow the byte order of the canonical keys, not the authored order: zone, node,
// tier comes out as node, tier, zone, with node shown as target host.
TEST(PlacementPoliciesTest, RulesFollowKeyOrderAndRows) {
  struct Case {
    const char* yaml;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"placement: {zone: us-east, node: edge-a, tier: gold}",
       {"placement host affinity [] {value=edge-a}", "placement tier affinity [] {value=gold}",
        "placement zone affinity [] {value=us-east}"}},
      {"placement: {vnet: blue, vpc: ' v1 ', hostname: h}",
       {"placement host affinity [] {value=h}", "network_locality vnet bind [] {value=blue}",
        "network_locality vpc bind [] {value=v1}"}},
      // cidr, subnet and ip_range arrive as to_cidrs; host as to_fqdns: both take the last row.
      {"placement: {subnet: 10.0.0.0/24, host: a.example}",
       {"placement to_cidrs affinity [] {value=10.0.0.0/24}",
        "placement to_fqdns affinity [] {value=a.example}"}},
      // A blank value gives no rule; a number gives its text.
      {"placement: {zone: '  ', rack: 7}", {"placement rack affinity [] {value=7}"}},
  };
  for (const Case& c : cases) {
    // canonOf may rename keys before the builder sees them, which is why subnet is expected as
    // to_cidrs rather than under its authored name.
    base::Mapping canon = canonOf(c.yaml);
    auto placement = toStringMap(canon.find("placement"));
    // The YAML text is printed on failure, since all cases share this one assertion.
    EXPECT_EQ(describeAll(buildPlacementPolicies(placement)), c.want) << c.yaml;
  }
}

// GPU items come first, then NIC items, namespace and cgroup slice, in the order of the calls in
// the builder. A default spec gives no rules.
TEST(BindingPoliciesTest, AffinityItemsThenNamespaceThenCgroup) {
  manifest::BindingSpec b;
  b.GPUAffinity = std::vector<std::string>{"0", "1"};
  b.NICAffinity = std::vector<std::string>{"eth0"};
  b.Namespace = "ml";
  b.CgroupSlice = "vorn.slice";
  EXPECT_EQ(describeAll(buildBindingPolicies(b)),
            (std::vector<std::string>{
                "binding gpu affinity [] {value=0}", "binding gpu affinity [] {value=1}",
                "binding nic affinity [] {value=eth0}", "binding namespace bind [] {value=ml}",
                "binding cgroup bind [] {value=vorn.slice}"}));
  EXPECT_TRUE(buildBindingPolicies(manifest::BindingSpec{}).empty());
}

// The first case writes avoid, bind, economics, overcommit and expects bind, avoid, overcommit,
// economics, the order of the section table. In the priority case the value 10 is stored under
// "priority", so the authored parameter named value stands beside it.
TEST(LegacyPoliciesTest, SectionsInFixedOrder) {
  struct Case {
    const char* yaml;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // Section order, not authored order, decides; element order is kept within a section.
      {R"(policy:
  avoid: [{target: zone, value: z9}]
  bind: [{target: gpu, value: "0"}, {target: nic, value: eth1}]
  economics: [{target: cost, value: 3}]
  overcommit: [{target: gpu, value: "1.5"}]
)",
       {"binding gpu bind [] {value=0}", "binding nic bind [] {value=eth1}",
        "preference zone avoid [] {value=z9}", "overcommit gpu constrain [] {value=1.5}",
        "economics cost bound [] {value=3}"}},
      // Preemption is made without target or value.
      {"policy: {preemption: [{}]}", {"preemption workload preempt [] {}"}},
      {"policy: {preemption: [{value: high}]}", {"preemption workload preempt [] {value=high}"}},
      // Authored params override the first parameter.
      {"policy: {priority: [{target: api, value: 10, params: {value: x}}]}",
       {"priority api priority [] {priority=10,value=x}"}},
      {"policy: {fair_share: [{target: gpu, value: 2, params: {fair_share: 3}}]}",
       {"fair_share gpu fair_share [] {fair_share=3,value=2}"}},
      // Missing target or value, non-mapping elements and non-list sections give nothing.
      {"policy: {bind: [{target: gpu}, {value: 1}, text, 5], enforce: {target: a, value: b}}", {}},
      {"policy: {anti_affinity: [{target: host, value: h1, workload: api}]}",
       {"binding host anti_affinity [api] {value=h1}"}},
      {"policy: {require: [{target: tier, value: gold}], prefer: [{target: zone, value: a}]}",
       {"requirement tier require [] {value=gold}", "preference zone prefer [] {value=a}"}},
  };
  for (const Case& c : cases) {
    base::Mapping canon = canonOf(c.yaml);
    // Extra or missing rules fail too, as whole lists are compared; the case of incomplete
    // elements therefore expects an empty list.
    EXPECT_EQ(describeAll(buildLegacyPolicies(mappingAt(canon, {"policy"}))), c.want) << c.yaml;
  }
}

// Two of the five elements become rules. The others fail on a numeric action, on not being a
// mapping, and on a blank kind. Workloads authored as w2, w1 come back sorted.
TEST(PluralPoliciesTest, ElementsNeedTextKindTargetAndAction) {
  base::Mapping canon = canonOf(R"(policies:
  rules:
    - {kind: placement, target: zone, action: affinity, params: {value: a}}
    - {kind: placement, target: zone, action: 1}
    - {kind: binding, target: gpu, action: bind, workloads: [w2, w1]}
    - not-a-mapping
    - {kind: ' ', target: zone, action: affinity}
)");
  EXPECT_EQ(
      describeAll(buildPluralPolicies(mappingAt(canon, {"policies"}))),
      (std::vector<std::string>{"placement zone affinity [] {value=a}", "binding gpu bind [w1,w2] {}"}));
  // An empty list and, on the next statement, a mapping in place of the list both give no rules.
  // The temporary mapping lives until the end of the full expression, so the pointer into the call
  // is used while it still exists.
  EXPECT_TRUE(buildPluralPolicies(mappingAt(canonOf("policies: {rules: []}"), {"policies"})).empty());
  EXPECT_TRUE(buildPluralPolicies(mappingAt(canonOf("policies: {rules: {a: 1}}"), {"policies"})).empty());
}

TEST(PolicyWorkloadRefsTest, CollectsSplitsAndSorts) {
  struct Case {
    const char* yaml;
    std::map<std::string, std::string> params;
    std::vector<std::string> want;
  };
  // In the first case workload gives a and b, the list adds c and repeats a, and the params add d.
  // A null workloads is not treated as absent: its default text "<nil>" becomes a name. The long
  // case keeps w10, w11 and w1 to w6 first, which makes eight, so w7 is the first name to go
  // through the set; the later repeats of w2, w10, w9 and w1 must then be found there.
  const Case cases[] = {
      {"policy: {workload: 'a, b', workloads: [c, a]}", {{"workloads", "d"}}, {"a", "b", "c", "d"}},
      {"policy: {workloads: 'x ,y,,'}", {}, {"x", "y"}},
      {"policy: {workloads: null}", {}, {"<nil>"}},
      {"policy: {workloads: [' ', 7]}", {{"workload", "z"}}, {"7", "z"}},
      {"policy: {workload: 12}", {}, {"12"}},
      {"policy: {workloads: 'w1,w2,w3,w4,w5,w6,w7,w8,w9,w2,w10,w9', workload: 'w10, w11'}",
       {{"workload", "w1,w12"}},
       {"w1", "w10", "w11", "w12", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}},
      {"policy: {other: 1}", {}, {}},
  };
  for (const Case& c : cases) {
    base::Mapping canon = canonOf(c.yaml);
    const base::Mapping* entry = mappingAt(canon, {"policy"});
    // ASSERT rather than EXPECT, because the pointer is dereferenced next. A failure ends the
    // whole test, so later cases do not run.
    ASSERT_NE(entry, nullptr) << c.yaml;
    EXPECT_EQ(policyWorkloadRefs(*entry, c.params), c.want) << c.yaml;
  }
}

TEST(PolicyRuleKeyTest, JoinsPartsAndEscapesSeparators) {
  // Workloads are passed as b, a and must appear sorted; the parameters are ordered by std::map.
  EXPECT_EQ(policyRuleKey("placement", "zone", "affinity", {"b", "a"}, {{"value", "x"}, {"name", "n"}}),
            "placement|zone|affinity|a,b|name=n,value=x");
  EXPECT_EQ(policyRuleKey("k", "", "a", {}, {}), "k||a||");
  // Backslashes are doubled by the C++ literal; the actual key is k\|x|t\,\=\\|a||p=1\,q\=2. The
  // "=" after p is a separator and stays bare, while the one after q belongs to the value and is
  // escaped.
  EXPECT_EQ(policyRuleKey("k|x", "t,=\\", "a", {}, {{"p", "1,q=2"}}), "k\\|x|t\\,\\=\\\\|a||p=1\\,q\\=2");
}

TEST(DedupPolicyRulesTest, KeepsFirstOfEachKey) {
  // Builds a rule field by field, so the test can set workloads and odd texts that no builder has
  // to produce.
  auto rule = [](std::string kind, std::string target, std::string action, std::vector<std::string> workloads,
                 std::map<std::string, std::string> params) {
    PolicyRule r;
    r.Kind = std::move(kind);
    r.Target = std::move(target);
    r.Action = std::move(action);
    r.Workloads = std::move(workloads);
    r.Params = std::move(params);
    return r;
  };
  EXPECT_FALSE(dedupPolicyRules({}).has_value());

  std::vector<PolicyRule> rules = {
      rule("binding", "namespace", "bind", {}, {{"value", "ml"}}),
      rule("placement", "zone", "affinity", {}, {{"value", "a"}}),
      rule("binding", "namespace", "bind", {}, {{"value", "ml"}}),     // duplicate of the first
      rule("binding", "zone", "affinity", {}, {{"value", "a"}}),       // kind differs
      rule("binding", "namespace", "bind", {"w"}, {{"value", "ml"}}),  // workloads differ
      // Texts that an unescaped key would confuse stay apart.
      rule("k", "a|b", "c", {}, {}), rule("k", "a", "b|c", {}, {}), rule("k", "t", "a", {}, {{"x", "1,y=2"}}),
      rule("k", "t", "a", {}, {{"x", "1"}, {"y", "2"}}),
      rule("k", "t", "a", {}, {{"x", "1"}, {"y", "2"}}),  // true duplicate
  };
  // Passing rules by name copies the list. Of its ten rules eight remain, each at the place of its
  // first occurrence.
  auto kept = dedupPolicyRules(rules);
  // Must hold before kept is dereferenced below.
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(describeAll(*kept),
            (std::vector<std::string>{
                "binding namespace bind [] {value=ml}", "placement zone affinity [] {value=a}",
                "binding zone affinity [] {value=a}", "binding namespace bind [w] {value=ml}",
                "k a|b c [] {}", "k a b|c [] {}", "k t a [] {x=1,y=2}", "k t a [] {x=1,y=2}"}));
  // Entries 6 and 7 have the same description, so the number of parameters shows that they are
  // different rules: one value containing "1,y=2" against two separate parameters.
  EXPECT_EQ((*kept)[6].Params.size(), 1u);
  EXPECT_EQ((*kept)[7].Params.size(), 2u);
}

TEST(SecurityAndTopologyPoliciesTest, Rows) {
  // The boundary is given here under its second accepted name, and the domain key yields no rule
  // of its own.
  base::Mapping canon =
      canonOf("security: {security_boundary: tenant, policy_domain: prod, domain: x.example}");
  EXPECT_EQ(describeAll(buildSecurityPolicies(mappingAt(canon, {"security"}))),
            (std::vector<std::string>{"security boundary require [] {value=tenant}",
                                      "security policy_domain require [] {value=prod}"}));
  // With both names present the value of boundary is expected, so the order of the names in the
  // lookup matters.
  canon = canonOf("security: {boundary: a, security_boundary: b}");
  EXPECT_EQ(describeAll(buildSecurityPolicies(mappingAt(canon, {"security"}))),
            (std::vector<std::string>{"security boundary require [] {value=a}"}));

  manifest::NetworkTopologySpec topology;
  topology.Locality = "eu-1";
  topology.VPC = "vpc-a";
  topology.VCN = "vcn-a";
  // Written as b, a, c but expected as a, b: the map sorts the names, the address of b loses its
  // outer spaces, and c is dropped because its address is blank. VCN likewise comes before VPC
  // although it is assigned later, since the builder's order decides.
  topology.Subnets = {{"b", " 10.0.1.0/24 "}, {"a", "10.0.0.0/24"}, {"c", " "}};
  EXPECT_EQ(describeAll(buildTopologyPolicies(topology)),
            (std::vector<std::string>{"network_locality locality prefer [] {value=eu-1}",
                                      "network_locality vcn bind [] {value=vcn-a}",
                                      "network_locality vpc bind [] {value=vpc-a}",
                                      "network_locality subnet bind [] {name=a,value=10.0.0.0/24}",
                                      "network_locality subnet bind [] {name=b,value=10.0.1.0/24}"}));
}

}  // namespace
}  // namespace vorn::dsl
