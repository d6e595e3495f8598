#ifndef VORN_DSL_EMIT_NETWORK_H_
#define VORN_DSL_EMIT_NETWORK_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/value.h"
#include "manifest/manifest.h"

namespace vorn::dsl {

/// The NIC profile of resources.nic; none when nothing usable was authored.
std::optional<manifest::NICProfile> buildManifestNICProfile(const base::Mapping* nic);
/// The RoCE profile of resources.roce (or resources.fabric.roce); none when nothing usable was authored.
std::optional<manifest::RoCEProfile> buildManifestRoCEProfile(const base::Mapping* roce);
/// The network intent: topology, CIDR policy, ACL section, layer-7 allowances, route intent and
/// BGP expectation; none when no section is set.
base::Result<std::optional<manifest::NetworkSpec>> buildManifestNetwork(const base::Mapping* network);
/// Checks the route intent of a built network; an ECMP intent needs a canonical destination
/// prefix and at least two distinct next-hop addresses within its width.
base::Status validateManifestNetworkIntent(const std::optional<manifest::NetworkSpec>& network);

/// The binding policy a RoCE mode implies ("shared"/"weighted" -> "shared",
/// "dedicated"/"exclusive" -> "exclusive"); blank for any other mode.
std::string roceBindingPolicyForMode(std::string_view mode);

}  // namespace vorn::dsl

#endif  // VORN_DSL_EMIT_NETWORK_H_
