#ifndef VORN_BASE_IP_H_
#define VORN_BASE_IP_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorn::base {

/// One IP address: four bytes for IPv4, sixteen for IPv6 (an IPv4-mapped address written in
/// IPv6 form stays IPv6 until it is unmapped).
struct IPAddress {
  bool isV4 = false;
  std::array<uint8_t, 16> bytes{};  ///< IPv4 uses the first four
  friend bool operator==(const IPAddress&, const IPAddress&) = default;
};

/// An address and a prefix length in bits.
struct IPPrefix {
  IPAddress addr;
  int bits = 0;
  friend bool operator==(const IPPrefix&, const IPPrefix&) = default;
};

/// Parses dotted-decimal IPv4 (no leading zeros) or IPv6 text without a zone.
Result<IPAddress> parseIPAddress(std::string_view text);

/// Parses "address/length"; the length is decimal digits without a leading zero.
Result<IPPrefix> parseIPPrefix(std::string_view text);

/// Whether an IPv6 address is IPv4-mapped (::ffff:a.b.c.d).
bool isIPv4Mapped(const IPAddress& addr);

/// The IPv4 address inside an IPv4-mapped one; any other address unchanged.
IPAddress unmapIPv4(const IPAddress& addr);

/// Canonical text: IPv4 dotted decimal; IPv6 in lower case with the longest run of two or
/// more zero groups shortened to "::" (RFC 5952), IPv4-mapped as "::ffff:" and dotted decimal.
std::string ipAddressText(const IPAddress& addr);

/// The prefix with every host bit cleared.
IPPrefix maskedPrefix(const IPPrefix& prefix);

/// Canonical text of a prefix: its masked address, "/" and the length.
std::string ipPrefixText(const IPPrefix& prefix);

}  // namespace vorn::base

#endif  // VORN_BASE_IP_H_
