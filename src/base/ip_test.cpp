/*
 * Checks address and prefix handling through tables of input text. Accepted inputs are parsed and
 * written again, and the result is compared with the one canonical spelling; refused inputs only
 * have to fail, whatever the message. The prefix cases also cover masking, since writing a prefix
 * clears its host bits.
 */
#include "base/ip.h"

#include <gtest/gtest.h>

namespace vorn::base {
namespace {

TEST(IPAddressTest, CanonicalText) {
  struct Case {
    const char* in;
    const char* want;      // canonical text as parsed
    const char* unmapped;  // canonical text after unmapping IPv4-mapped addresses
  };
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.1", "10.0.0.1"},
      {"0.0.0.0", "0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255", "255.255.255.255"},
      {"::", "::", "::"},
      {"::1", "::1", "::1"},
      {"1::", "1::", "1::"},
      {"2001:DB8::1", "2001:db8::1", "2001:db8::1"},
      {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1", "2001:db8::1"},
      // A single zero group is never shortened.
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
      // The longest run wins; on a tie the first.
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1", "2001:0:0:1::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", "2001:db8::1:0:0:1"},
      {"::ffff:10.0.0.1", "::ffff:10.0.0.1", "10.0.0.1"},
      {"::FFFF:a00:1", "::ffff:10.0.0.1", "10.0.0.1"},
      {"::10.0.0.1", "::a00:1", "::a00:1"},
  };
  for (const Case& c : cases) {
    auto addr = parseIPAddress(c.in);
    // Fatal, unlike the checks below, because the lines after it dereference the result.
    ASSERT_TRUE(addr.ok()) << c.in << ": " << addr.error().message();
    EXPECT_EQ(ipAddressText(*addr), c.want) << c.in;
    EXPECT_EQ(ipAddressText(unmapIPv4(*addr)), c.unmapped) << c.in;
  }
}

// The leading-zero and zone entries are stopped by the parser's own checks; the others get as far
// as inet_pton and fail there.
TEST(IPAddressTest, RejectsMalformedText) {
  const char* bad[] = {"",           "010.0.0.1",   "10.0.0.01",    "10.0.0",           "10.0.0.256",
                       "10.0.0.1.2", " 10.0.0.1",   "fe80::1%eth0", "::ffff:010.0.0.1", "1:2:3:4:5:6:7:8:9",
                       "12345::",    "example.com", "10.0.0.0/8"};
  for (const char* in : bad) EXPECT_FALSE(parseIPAddress(in).ok()) << in;
}

// The lengths that fall inside a byte test the partial mask: with /33, byte 4 keeps one bit, so
// 0xff becomes 0x80 and the group reads 8000.
TEST(IPPrefixTest, CanonicalText) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.0.0.0/8"},
      {"10.1.2.3/8", "10.0.0.0/8"},
      {"10.1.2.3/32", "10.1.2.3/32"},
      {"10.1.2.3/0", "0.0.0.0/0"},
      {"192.168.7.255/23", "192.168.6.0/23"},
      {"2001:DB8::1/32", "2001:db8::/32"},
      {"2001:db8:ffff::/33", "2001:db8:8000::/33"},
      {"::ffff:10.1.2.3/104", "::ffff:10.0.0.0/104"},
      {"::ffff:10.1.2.3/64", "::/64"},
      {"fe80::1/128", "fe80::1/128"},
  };
  for (const Case& c : cases) {
    auto prefix = parseIPPrefix(c.in);
    ASSERT_TRUE(prefix.ok()) << c.in << ": " << prefix.error().message();
    EXPECT_EQ(ipPrefixText(*prefix), c.want) << c.in;
  }
}

// Covers each way to fail: no slash, an empty or non-decimal length, a leading zero in it, a
// length above 32 or 128, and an address part that does not parse, which includes the empty one in
// "/8".
TEST(IPPrefixTest, RejectsMalformedText) {
  const char* bad[] = {"10.0.0.0",       "10.0.0.0/",   "10.0.0.0/33", "10.0.0.0/08",
                       "10.0.0.0/+8",    "10.0.0.0/-1", "010.0.0.0/8", "::/129",
                       "fe80::%eth0/64", "/8",          "10.0.0.0/8/8"};
  for (const char* in : bad) EXPECT_FALSE(parseIPPrefix(in).ok()) << in;
}

}  // namespace
}  // namespace vorn::base
