#ifndef VORN_DSL_EMIT_POLICY_H_
#define VORN_DSL_EMIT_POLICY_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// Rules of the placement entries, visited in byte order of their keys.
std::vector<manifest::PolicyRule> buildPlacementPolicies(
    const std::optional<std::map<std::string, std::string>>& placement);
/// Rules of the bindings: GPU and NIC affinity items, namespace, cgroup slice.
std::vector<manifest::PolicyRule> buildBindingPolicies(const manifest::BindingSpec& bindings);
/// Rules of the singular policy section, section key by section key.
std::vector<manifest::PolicyRule> buildLegacyPolicies(const base::Mapping* policy);
/// Rules of policies.rules.
std::vector<manifest::PolicyRule> buildPluralPolicies(const base::Mapping* policies);
/// Rules of the security section: boundary and policy domain.
std::vector<manifest::PolicyRule> buildSecurityPolicies(const base::Mapping* security);
/// Rules of the network topology: locality, VCN, VPC and subnets in byte order of their names.
std::vector<manifest::PolicyRule> buildTopologyPolicies(const manifest::NetworkTopologySpec& topology);

/// The workload names a rule entry references (entry's workload and workloads, then the
/// params' workload and workloads), unique and in byte order; empty when there are none.
std::vector<std::string> policyWorkloadRefs(const base::Mapping& entry,
                                            const std::map<std::string, std::string>& params);

/// The de-duplication key of a rule: kind, target, action, sorted workloads and parameters
/// joined with "|"; "\", "|", "," and "=" inside a part are backslash-escaped so that two
/// different rules never share a key.
std::string policyRuleKey(std::string_view kind, std::string_view target, std::string_view action,
                          const std::vector<std::string>& workloads,
                          const std::map<std::string, std::string>& params);

/// The first rule of each key, in input order; absent for an empty input.
std::optional<std::vector<manifest::PolicyRule>> dedupPolicyRules(std::vector<manifest::PolicyRule> rules);

/// Appends `part` with "\", "|", "," and "=" backslash-escaped, so a de-duplication key's
/// separators stay unambiguous.
void appendKeyPart(std::string& out, std::string_view part);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_POLICY_H_
