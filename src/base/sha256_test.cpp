#include "base/sha256.h"

#include <string>

#include <gtest/gtest.h>

#include "base/exhausted_memory_test_support.h"
#include "base/sanitizer.h"

namespace vorn::base {
namespace {

TEST(Sha256Hex, StandardVectors) {
  struct Case {
    std::string input;
    const char* want;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
  };
  for (const auto& c : cases) {
    auto got = sha256Hex(c.input);
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(*got, c.want) << c.input.substr(0, 20);
  }
}

TEST(Sha256Hex, NoMemoryIsAnErrorNotAnEmptyDigest) {
  // The sanitizer's allocator does not fail an allocation under a limit; it stops the process.
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer stops at a failed allocation";
  // In a child whose heap holds only a few small blocks: enough for the error's text, not for
  // libcrypto's digest context. Readied first, so only the digest itself needs memory.
  auto child = [] {
    if (!sha256Hex("").ok() || !exhaustMemoryBut(16, 8)) std::_Exit(2);
    auto got = sha256Hex("abc");
    std::_Exit(!got.ok() && got.error().message() == "sha-256 digest failed" ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn::base
