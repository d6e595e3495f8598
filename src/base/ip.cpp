/*
 * Turns IP address and prefix text into bytes, and bytes back into one canonical spelling. Parsing
 * makes its own stricter checks first and leaves the rest of the grammar to inet_pton; a prefix is
 * split at its slash and its address part goes through the same address parser. Writing works from
 * the bytes alone, so different spellings of one address give the same text. A parsed prefix keeps
 * its host bits; they are cleared only when it is masked or written.
 */
#include "base/ip.h"

#include <arpa/inet.h>

#include "base/format.h"

namespace vorn::base {
namespace {

// inet_pton's acceptance of "010.0.0.1" differs between C libraries (some read octal), so
// leading zeros are refused here before it is asked.
bool hasLeadingZeroOctet(std::string_view dotted) {
  size_t start = 0;
  while (start <= dotted.size()) {
    size_t end = dotted.find('.', start);
    if (end == std::string_view::npos) end = dotted.size();
    std::string_view part = dotted.substr(start, end - start);
    if (part.size() > 1 && part[0] == '0') return true;
    start = end + 1;
  }
  return false;
}

void appendDotted(std::string& out, const uint8_t* b) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out.push_back('.');
    appendUint(out, b[i]);
  }
}

void appendHexGroup(std::string& out, unsigned group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  bool started = false;
  // Leading zero nibbles are dropped, but the last nibble is written even when zero: 0x0db8 gives
  // "db8" and 0 gives "0".
  for (int shift = 12; shift >= 0; shift -= 4) {
    unsigned nibble = (group >> shift) & 0xF;
    if (nibble != 0 || started || shift == 0) {
      out.push_back(kDigits[nibble]);
      started = true;
    }
  }
}

}  // namespace

Result<IPAddress> parseIPAddress(std::string_view text) {
  std::string buf(text);  // inet_pton needs a terminated string
  // inet_pton stops at the first NUL, so without this check it would accept a valid address and
  // ignore whatever follows it.
  if (buf.find('\0') != std::string::npos) return errorf("invalid IP address %q", text);
  IPAddress addr;
  if (buf.find(':') == std::string::npos) {
    if (hasLeadingZeroOctet(text)) {
      return errorf("IPv4 address %q has an octet with a leading zero", text);
    }
    if (inet_pton(AF_INET, buf.c_str(), addr.bytes.data()) != 1) {
      return errorf("invalid IP address %q", text);
    }
    // Only the first four bytes were filled; the other twelve stay zero, and equality depends on
    // that because it compares all sixteen.
    addr.isV4 = true;
    return addr;
  }
  if (buf.find('%') != std::string::npos) return errorf("IP address %q has a zone", text);
  size_t lastColon = buf.rfind(':');
  std::string_view tail = text.substr(lastColon + 1);
  if (tail.find('.') != std::string_view::npos && hasLeadingZeroOctet(tail)) {
    return errorf("IPv4 part of %q has an octet with a leading zero", text);
  }
  if (inet_pton(AF_INET6, buf.c_str(), addr.bytes.data()) != 1) {
    return errorf("invalid IP address %q", text);
  }
  return addr;
}

Result<IPPrefix> parseIPPrefix(std::string_view text) {
  size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) return errorf("prefix %q has no \"/\"", text);
  std::string_view lengthText = text.substr(slash + 1);
  // At most three digits keeps the number built below within 999, so it cannot overflow before the
  // range check.
  bool digits = !lengthText.empty() && lengthText.size() <= 3;
  for (char c : lengthText) digits = digits && c >= '0' && c <= '9';
  if (!digits || (lengthText.size() > 1 && lengthText[0] == '0')) {
    return errorf("prefix %q has a bad length %q", text, lengthText);
  }
  int bits = 0;
  for (char c : lengthText) bits = bits * 10 + (c - '0');
  VORN_TRY(IPAddress addr, parseIPAddress(text.substr(0, slash)));
  int maxBits = addr.isV4 ? 32 : 128;
  if (bits > maxBits) return errorf("prefix %q has length %d, above %d", text, bits, maxBits);
  return IPPrefix{addr, bits};
}

bool isIPv4Mapped(const IPAddress& addr) {
  if (addr.isV4) return false;
  for (int i = 0; i < 10; ++i) {
    if (addr.bytes[i] != 0) return false;
  }
  return addr.bytes[10] == 0xFF && addr.bytes[11] == 0xFF;
}

IPAddress unmapIPv4(const IPAddress& addr) {
  if (!isIPv4Mapped(addr)) return addr;
  IPAddress out;
  out.isV4 = true;
  for (int i = 0; i < 4; ++i) out.bytes[i] = addr.bytes[12 + i];
  return out;
}

std::string ipAddressText(const IPAddress& addr) {
  std::string out;
  out.reserve(41);
  if (addr.isV4) {
    appendDotted(out, addr.bytes.data());
    return out;
  }
  if (isIPv4Mapped(addr)) {
    out.append("::ffff:");
    appendDotted(out, addr.bytes.data() + 12);
    return out;
  }
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (unsigned(addr.bytes[2 * i]) << 8) | addr.bytes[2 * i + 1];
  // The first longest run of at least two zero groups becomes "::".
  int bestStart = -1, bestLen = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLen) {
      bestStart = i;
      bestLen = j - i;
    }
    i = j;
  }
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out.append("::");
      i += bestLen - 1;
      continue;
    }
    // The "::" already separates the group right after the run. With no run the sum is -1 + 1 = 0,
    // which i > 0 has excluded anyway.
    if (i > 0 && i != bestStart + bestLen) out.push_back(':');
    appendHexGroup(out, groups[i]);
  }
  return out;
}

IPPrefix maskedPrefix(const IPPrefix& prefix) {
  IPPrefix out = prefix;
  int size = prefix.addr.isV4 ? 4 : 16;
  for (int i = 0; i < size; ++i) {
    int keep = prefix.bits - 8 * i;
    if (keep >= 8) continue;
    uint8_t mask = keep <= 0 ? 0 : static_cast<uint8_t>(0xFF << (8 - keep));
    out.addr.bytes[i] &= mask;
  }
  return out;
}

std::string ipPrefixText(const IPPrefix& prefix) {
  std::string out = ipAddressText(maskedPrefix(prefix).addr);
  out.push_back('/');
  appendInt(out, prefix.bits);
  return out;
}

}  // namespace vorn::base
