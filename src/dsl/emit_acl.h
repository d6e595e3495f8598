#ifndef VORN_DSL_EMIT_ACL_H_
#define VORN_DSL_EMIT_ACL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// Reads one access-control entry of network.acl with the given action ("allow" or "deny").
manifest::ACLSpec buildManifestACLSpecFromMap(const base::Mapping& entry, std::string_view action);

/// Collects the access-control rules of network.allow, the built network's ACL section and the
/// security section's l3_l4, dns and l7 groups, in that order. `network` and `security` are the
/// contract's sections (nullptr when not mappings); `allowTo` receives the to list of the last
/// network.allow element that has one, joined with ",".
std::vector<manifest::ACLSpec> collectManifestACLs(const base::Mapping* network,
                                                   const std::optional<manifest::NetworkSpec>& built,
                                                   const base::Mapping* security,
                                                   std::optional<std::string>& allowTo);

/// The first rule of each key, in input order; absent for an empty input.
std::optional<std::vector<manifest::ACLSpec>> dedupACLSpecs(std::vector<manifest::ACLSpec> rules);

/// The de-duplication key of a rule: its sixteen parts joined with "|", list parts sorted and
/// joined with ","; "\", "|", "," and "=" inside a part are backslash-escaped so that two
/// different rules never share a key.
std::string aclSpecKey(const manifest::ACLSpec& rule);

/// Key part of a port list: the ports in decimal, sorted as texts, joined with ",".
std::string intSliceKey(const std::vector<int64_t>& ports);
/// Key part of port ranges: "start-end" texts sorted, joined with ",".
std::string portRangesKey(const std::vector<manifest::PortRange>& ranges);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_ACL_H_
